// Parameters of painting, registered as "Image.PaintingParams".
#include "paintingparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CPaintingParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteObject(paintRegions.Ptr());
        return;
    }
    // An object of another interface loads as none, which is refused like none at all.
    const LObj::CPtr<LObj::IObject> object = archive.ReadObject();
    paintRegions = dynamic_cast<IPaintRegions*>(object.Ptr());
    if (paintRegions == nullptr) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE_VERSION, archive.UnicodeName(), L"", L"");
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPaintingParams)
