// "Image.ImageInfoEditor": editable copies of infos, their setters, and views of images with another
// resolution or metadata entry.
#include <gesso/image.h>
#include "gessoerror.h"
#include "image.h"
#include "imageinfo.h"
#include "imagemetadata.h"
#include "registry.h"

namespace Gesso {

namespace {
// Changes image infos along two paths. Setters that take an info pass it through
// CImageInfo::Editable and alter that object in place, so a caller starts from CreateEditableCopy.
// Methods that take an image copy its info, alter the copy and give it to CImage::View for the
// returned image. On both paths a metadata change puts a new object from CImageMetadata in place
// of the old one.
const wchar_t orientationKey[] = L"orientation";
}

class CImageInfoEditor final : public Image::IImageInfoEditor {
public:
    LObj::CPtr<Image::IImageInfo> CreateEditableCopy(const Image::IImageInfo* info, bool, bool) override
    {
        Require(info != nullptr, 150);
        return LObj::CPtr<Image::IImageInfo>(CImageInfo::CopyOf(info, true).Ptr());
    }

    void SetOrientation(Image::IImageInfo* info, int code) override
    {
        CImageInfo* own = CImageInfo::Editable(info);
        Require(code >= 0 && code <= 8, 151);
        if (code == 0) {
            // Without builds a new object even when there is nothing to remove, so the key is
            // looked up first. If orientation was the only entry, the info ends up with null
            // metadata.
            if (own->GetMetadata() != nullptr && own->GetMetadata()->FindEntry(orientationKey) != nullptr) {
                own->SetMetadata(CImageMetadata::Without(own->GetMetadata(), orientationKey).Ptr());
            }
            return;
        }
        CMetadataEntry entry;
        entry.SetInt64(code);
        // Code 6, for example, replaces any earlier orientation entry with one holding 6. The
        // entry is a local, so this relies on With storing a copy and not the pointer.
        own->SetMetadata(CImageMetadata::With(own->GetMetadata(), orientationKey, &entry).Ptr());
    }

    void SetSize(Image::IImageInfo* info, int width, int height) override
    {
        CImageInfo::Editable(info)->SetSize(width, height);
    }
    void SetSize(Image::IImageInfo* info, const CSize& size) override { SetSize(info, size.Width, size.Height); }
    void SetWidth(Image::IImageInfo* info, int width) override
    {
        CImageInfo* own = CImageInfo::Editable(info);
        // SetSize takes both sides, so the current height is passed back in; a negative width is
        // refused before either side changes.
        own->SetSize(width, own->GetHeight());
    }
    void SetHeight(Image::IImageInfo* info, int height) override
    {
        CImageInfo* own = CImageInfo::Editable(info);
        own->SetSize(own->GetWidth(), height);
    }

    void SetResolution(Image::IImageInfo* info, int x, int y) override { CImageInfo::Editable(info)->SetResolution(x, y); }
    void SetHorizontalResolution(Image::IImageInfo* info, int resolution) override
    {
        CImageInfo* own = CImageInfo::Editable(info);
        own->SetResolution(resolution, own->GetVerticalResolution());
    }
    void SetVerticalResolution(Image::IImageInfo* info, int resolution) override
    {
        CImageInfo* own = CImageInfo::Editable(info);
        own->SetResolution(own->GetHorizontalResolution(), resolution);
    }

    LObj::CPtr<Image::IImage> SetImageResolution(const Image::IImage* image, int resolution) override
    {
        const CImage* own = CImage::Own(image);
        // A copy even if the image's info is already frozen: Frozen could return that very object,
        // and the next line would then change the source image. The copy is marked not editable
        // but can still be set here, before it is passed on.
        LObj::CPtr<CImageInfo> info = CImageInfo::CopyOf(own->Info(), false);
        info->SetResolution(resolution, resolution);
        return own->View(info.Ptr());
    }

    LObj::CPtr<Image::IImage> SetMetadataEntry(const Image::IImage* image, const LObj::CUnicodeString& key,
        const Image::IMetadataEntry* entry) override
    {
        const CImage* own = CImage::Own(image);
        Require(entry != nullptr, 152);
        LObj::CPtr<CImageInfo> info = CImageInfo::CopyOf(own->Info(), false);
        // The copied info still shares its metadata with the source image, so the entry goes into
        // a new metadata object, replacing any entry under the same key.
        info->SetMetadata(CImageMetadata::With(info->GetMetadata(), key, entry).Ptr());
        return own->View(info.Ptr());
    }

    LObj::CPtr<Image::IImage> RemoveMetadataEntry(const Image::IImage* image, const LObj::CUnicodeString& key) override
    {
        const CImage* own = CImage::Own(image);
        LObj::CPtr<CImageInfo> info = CImageInfo::CopyOf(own->Info(), false);
        if (info->GetMetadata() != nullptr && info->GetMetadata()->FindEntry(key) != nullptr) {
            info->SetMetadata(CImageMetadata::Without(info->GetMetadata(), key).Ptr());
        }
        return own->View(info.Ptr());
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(ImageInfoEditor, Gesso::CImageInfoEditor)
