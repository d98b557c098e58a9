// Image infos.
#include "imageinfo.h"
#include "gessoerror.h"

namespace Gesso {

// Keeps the size, resolutions, metadata and attached object of an image and controls who may
// change them. CopyOf reads through the interface's getters, so it accepts infos of other classes,
// and it shares the metadata and attached object instead of duplicating them. The setters don't
// look at the editable flag, so code handed an info from outside has to pass it through Editable
// first.
CImageInfo::CImageInfo(int width, int height, int xRes, int yRes, const Image::IImageMetadata* metadata,
    const LObj::IObject* attached, bool editable)
    : width(0), height(0), xRes(xRes), yRes(yRes), metadata(metadata), attached(attached), editable(editable)
{
    // These names mean the parameters, which hide the members; the members stay 0 until SetSize
    // has checked the values.
    SetSize(width, height);
}

void CImageInfo::SetSize(int w, int h)
{
    Require(w >= 0 && h >= 0, 120);
    width = w;
    height = h;
}

LObj::CPtr<LObj::IObject> CImageInfo::GetAttachedObject() const
{
    // The object is passed on unread, so handing it out without const is harmless.
    return LObj::CPtr<LObj::IObject>(const_cast<LObj::IObject*>(attached.Ptr()));
}

LObj::CPtr<CImageInfo> CImageInfo::CopyOf(const Image::IImageInfo* info, bool editable)
{
    Require(info != nullptr, 121);
    LObj::CPtr<LObj::IObject> attachedObject = info->GetAttachedObject();
    return LObj::CPtr<CImageInfo>(new CImageInfo(info->GetWidth(), info->GetHeight(), info->GetHorizontalResolution(),
        info->GetVerticalResolution(), info->GetMetadata(), attachedObject.Ptr(), editable));
}

LObj::CPtr<CImageInfo> CImageInfo::Frozen(const Image::IImageInfo* info)
{
    const CImageInfo* own = dynamic_cast<const CImageInfo*>(info);
    // Only a frozen info can be shared as it is; an editable one could still change under its new
    // holder.
    if (own != nullptr && !own->editable) {
        return LObj::CPtr<CImageInfo>(const_cast<CImageInfo*>(own));
    }
    return CopyOf(info, false);
}

CImageInfo* CImageInfo::Editable(Image::IImageInfo* info)
{
    CImageInfo* own = dynamic_cast<CImageInfo*>(info);
    Require(own != nullptr && own->editable, 122);
    return own;
}

} // namespace Gesso
