// Parameters of the gray morphology, registered as "Image.GrayMorphologyParams".
#include "graymorphologyparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGrayMorphologyParams::Serialize(LObj::CArchive& archive)
{
    // 0 lies below the operations, where the unsigned range check does not look.
    if (archive.IsStoring() && operation == 0) {
        LObj::GenerateInternalError("graymorphologyparams", 31);
    }
    // Version 0 gave no layout of these fields: refused rather than read as this one.
    if (archive.SerializeVersion(1) != 1) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
    }
    int value = operation;
    SerializeEnumValue(archive, value, GMO_WhiteTopHat, "graymorphologyparams", 31);
    if (value == 0) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
    }
    operation = static_cast<TGrayMorphologyOperation>(value);
    SerializeRaw(archive, radius);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(direction);
    } else {
        direction = archive.ReadSmallValue();
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGrayMorphologyParams)
