// An image's description: size, resolutions, the attached object passed on unread, and metadata.
// Editable copies come from the info editor; images keep frozen ones.
#pragma once
#include <gesso/image.h>

namespace Gesso {

class CImageInfo final : public Image::IImageInfo {
public:
    CImageInfo(int width, int height, int xRes, int yRes, const Image::IImageMetadata* metadata,
        const LObj::IObject* attached, bool editable);
    // A copy of an info of any origin.
    static LObj::CPtr<CImageInfo> CopyOf(const Image::IImageInfo* info, bool editable);
    // The info itself when already frozen, else a frozen copy.
    static LObj::CPtr<CImageInfo> Frozen(const Image::IImageInfo* info);
    // An editable info of this library, else an internal error.
    static CImageInfo* Editable(Image::IImageInfo* info);

    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetHorizontalResolution() const override { return xRes; }
    int GetVerticalResolution() const override { return yRes; }
    LObj::CPtr<LObj::IObject> GetAttachedObject() const override;
    const Image::IImageMetadata* GetMetadata() const override { return metadata.Ptr(); }

    bool IsEditable() const { return editable; }
    void SetSize(int w, int h);
    void SetResolution(int x, int y)
    {
        xRes = x;
        yRes = y;
    }
    void SetMetadata(const Image::IImageMetadata* m) { metadata = m; }

private:
    int width;
    int height;
    int xRes;
    int yRes;
    LObj::CPtr<const Image::IImageMetadata> metadata;
    LObj::CPtr<const LObj::IObject> attached;
    bool editable;
};

} // namespace Gesso
