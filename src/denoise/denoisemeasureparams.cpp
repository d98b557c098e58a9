// Parameters of the denoise measurement, registered as "Image.DenoiseMeasureParams".
#include "denoisemeasureparams.h"
#include "denoiseinternaltypes.h"
#include "frame/registration.h"

namespace Image {

// Keeps the measurement mode and its classification level together and stores both. SetMode
// overwrites the level, so a level chosen separately must be set after the mode.
void CDenoiseMeasureParams::SetMode(int value)
{
    const CDenoiseMeasureSettings& settings = GetDenoiseMeasureSettings(value);
    mode = value;
    classificationLevel = settings.ClassificationLevel;
}

void CDenoiseMeasureParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // The level comes before the mode.
    if (archive.IsStoring()) {
        // The unsigned cast turns a negative mode into a large number, so this single comparison
        // admits just 0 and 1.
        if (static_cast<unsigned>(mode) > 1) {
            LObj::GenerateInternalError("denoisemeasureparams", 62);
        }
        archive.WriteSmallValue(classificationLevel);
        archive.WriteSmallValue(mode);
        return;
    }
    classificationLevel = archive.ReadSmallValue();
    mode = archive.ReadSmallValue();
    if (static_cast<unsigned>(mode) > 1) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseMeasureParams)
