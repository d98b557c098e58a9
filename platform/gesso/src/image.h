// The one image class of the image core: a frozen info over a pixel store (writable, lazy, or one colour).
// Views are further images over the same store.
#pragma once
#include <string>
#include <gesso/image.h>
#include "imageinfo.h"
#include "imagestore.h"

namespace Gesso {

class CImage final : public Image::IImage {
public:
    CImage(); // an empty writable image, filled by loading
    CImage(const Image::IImageInfo* info, CImageStore* store);

    // The image core's own image behind an interface; another implementation is an internal error.
    static const CImage* Own(const Image::IImage* image);
    static CImage* Own(Image::IImage* image);
    // An image over the same pixels with another info of the same size.
    LObj::CPtr<Image::IImage> View(const Image::IImageInfo* info) const;

    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override;
    int GetColority() const override { return store->Colority(); }
    LObj::CPtr<LObj::IObject> GetReader() const override;
    LObj::CPtr<LObj::IObject> GetWriter() override;
    void Serialize(LObj::CArchive& archive) override;

    CImageStore* Store() const { return store.Ptr(); }
    const CImageInfo* Info() const { return info.Ptr(); }
    bool IsWritable() const { return store->Kind() == CImageStore::K_Writable; }

    // The layer tag that the layer split gives its results, shown in the main binarizer's log.
    const std::string& LayerTag() const { return layerTag; }
    void SetLayerTag(const std::string& tag) { layerTag = tag; }

private:
    void Write(LObj::CArchive& archive) const;
    void Read(LObj::CArchive& archive);

    LObj::CPtr<CImageInfo> info;
    LObj::CPtr<CImageStore> store;
    std::string layerTag;
};

LObj::CPtr<LObj::IObject> NewReader(CImageStore* store);
// The store behind one of the image core's own bitonal readers; null for any other reader.
const CImageStore* StoreOfReader(const Image::IRLEImageReader* reader);
LObj::CPtr<LObj::IObject> NewWriter(CImageStore* store);

} // namespace Gesso
