// Parameters of the bitonal pixel replacement, registered as "Image.BWPixelReplacementParams".
#include "bwpixelreplacementparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// An object of another interface loads as none, which the caller then refuses.
template <class T> void SerializeOrDrop(LObj::CArchive& archive, LObj::CPtr<T>& member)
{
    if (archive.IsStoring()) {
        archive.WriteObject(member.Ptr());
        return;
    }
    const LObj::CPtr<LObj::IObject> object = archive.ReadObject();
    member = dynamic_cast<T*>(object.Ptr());
}

} // namespace

void CBWPixelReplacementParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeEnumValue(archive, mode, 1, "bwpixelreplacementparams", 54);
    SerializeOrDrop(archive, image);
    SerializeOrDrop(archive, paintRegions);
    if (!archive.IsStoring() && (image == nullptr || paintRegions == nullptr)) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE_VERSION, archive.UnicodeName(), L"", L"");
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBWPixelReplacementParams)
