// Parameters of the colority conversions, registered as "Image.ColorityConversionParams".
#include "colorityconversionparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CColorityConversionParams::Serialize(LObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(1);
    if (archive.IsLoading() && version == 0) {
        // Version 0 began with a small value of three possible values, no longer used.
        const int discarded = archive.ReadSmallValue();
        if (static_cast<unsigned>(discarded) > 2) {
            LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
        }
    }
    SerializeRaw(archive, threshold);
    SerializeBool(archive, invertedGray);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorityConversionParams)
