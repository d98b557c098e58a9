// The one image class of the image core, with its archive form "Image.Private.Image".
#include "image.h"
#include <cstring>
#include <vector>
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "imagelimits.h"
#include "imagemetadata.h"
#include "imagewriter.h"
#include "registry.h"

namespace Gesso {

// Pairs an image info with a pixel store that several images may share, and moves both to and from
// an archive. View puts another info over the same store, while GetReader and GetWriter wrap the
// store in an object that suits its colority. Serialize branches into Write and Read, which must
// agree step by step: colority, size and resolutions, metadata, then the rows from top to bottom.
LObj::CPtr<LObj::IObject> NewWriter(CImageStore* store)
{
    switch (store->Colority()) {
    case Image::C_BW:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IRLEImageWriter*>(new CLineWriter(store, false)));
    case Image::C_Gray:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IGrayImageWriter*>(new CGrayWriter(store, false)));
    default:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IRGBImageWriter*>(new CRGBWriter(store, false)));
    }
}

// An empty gray image, so that info and store are non-null from the start; Read later replaces
// both.
CImage::CImage()
    : info(new CImageInfo(0, 0, 0, 0, nullptr, nullptr, false)),
      store(CImageStore::CreateWritable(Image::C_Gray, 0, 0, 4))
{
}

CImage::CImage(const Image::IImageInfo* source, CImageStore* pixels) : info(CImageInfo::Frozen(source)), store(pixels)
{
    // The sizes must agree because Write takes width and height from the store but the resolutions
    // from the info.
    Require(info->GetWidth() == store->Width() && info->GetHeight() == store->Height(), 130);
}

const CImage* CImage::Own(const Image::IImage* image)
{
    const CImage* own = dynamic_cast<const CImage*>(image);
    Require(own != nullptr, 131); // null, or an image of another implementation
    return own;
}

CImage* CImage::Own(Image::IImage* image)
{
    CImage* own = dynamic_cast<CImage*>(image);
    Require(own != nullptr, 132);
    return own;
}

// The pixels are shared, not copied, so a change made through one image shows in the other. The
// new info may differ in resolution or metadata, but another size fails with error 130.
LObj::CPtr<Image::IImage> CImage::View(const Image::IImageInfo* viewInfo) const
{
    LObj::CPtr<CImage> view(new CImage(viewInfo, store.Ptr()));
    view->layerTag = layerTag;
    return LObj::CPtr<Image::IImage>(view.Ptr());
}

LObj::CPtr<Image::IImageInfo> CImage::GetImageInfo() const { return LObj::CPtr<Image::IImageInfo>(info.Ptr()); }

LObj::CPtr<LObj::IObject> CImage::GetReader() const { return NewReader(store.Ptr()); }

LObj::CPtr<LObj::IObject> CImage::GetWriter()
{
    if (!IsWritable()) {
        return nullptr;
    }
    return NewWriter(store.Ptr());
}

void CImage::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        Write(archive);
    } else {
        Read(archive);
    }
}

void CImage::Write(LObj::CArchive& archive) const
{
    const int colority = store->Colority();
    const int width = store->Width();
    const int height = store->Height();
    archive.WriteSmallValue(colority);
    archive << int32_t(width) << int32_t(height) << int32_t(info->GetHorizontalResolution())
            << int32_t(info->GetVerticalResolution());
    const Image::IImageMetadata* metadata = info->GetMetadata();
    if (metadata != nullptr && dynamic_cast<const CImageMetadata*>(metadata) == nullptr) {
        archive.WriteObject(CImageMetadata::CopyOf(metadata).Ptr()); // metadata of another origin
    } else {
        archive.WriteObject(metadata);
    }
    LObj::CPtr<LObj::IObject> reader = NewReader(store.Ptr());
    if (colority == Image::C_BW) {
        Image::IRLEImageReader* lines = dynamic_cast<Image::IRLEImageReader*>(reader.Ptr());
        for (int y = 0; y < height; ++y) {
            const int16_t* line = lines->GetLine(y);
            const size_t length = LineLength(line);
            // The closing pair is left out of the count and of the data. A line with 3 runs has 8
            // values: 8 / 2 - 1 = 3 is stored, followed by 6 values, which is 12 bytes.
            archive.WriteSmallValue(static_cast<int>(length / 2 - 1));
            archive.Write(line, static_cast<int>((length - 2) * sizeof(int16_t)));
            // Each line is given back before the next is taken, so this loop holds no more than
            // one at a time.
            lines->ReleaseLine(y);
        }
        return;
    }
    const int rowBytes = static_cast<int>(store->RowBytes());
    for (int y = 0; y < height; ++y) {
        if (colority == Image::C_Gray) {
            Image::IGrayImageReader* rows = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr());
            archive.Write(rows->GetLine(y), rowBytes);
            rows->ReleaseLine(y);
        } else {
            Image::IRGBImageReader* rows = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr());
            archive.Write(rows->GetLine(y), rowBytes);
            rows->ReleaseLine(y);
        }
    }
}

void CImage::Read(LObj::CArchive& archive)
{
    const int colority = archive.ReadSmallValue();
    int32_t width = 0, height = 0, xRes = 0, yRes = 0;
    archive >> width >> height >> xRes >> yRes;
    // A size no image may have is a malformed archive, refused before anything is allocated.
    if (colority < Image::C_BW || colority > Image::C_RGB || !ImageSizeAllowed(colority, width, height)) {
        BadArchive(archive);
    }
    LObj::CPtr<LObj::IObject> object = archive.ReadObject();
    const Image::IImageMetadata* metadata = dynamic_cast<const Image::IImageMetadata*>(object.Ptr());
    // A null object is valid and means an image without metadata; an object of some other type is
    // not.
    if (object != nullptr && metadata == nullptr) {
        BadArchive(archive);
    }
    LObj::CPtr<CImageStore> pixels = CImageStore::CreateWritable(colority, width, height, 4);
    if (colority == Image::C_BW) {
        std::vector<int16_t> line;
        for (int y = 0; y < height; ++y) {
            const int runs = archive.ReadSmallValue();
            // Black runs need a white pixel between them, so a width of 5 allows at most (5 + 1) /
            // 2 = 3. Checking first also bounds the buffer below.
            if (runs < 0 || runs > (width + 1) / 2) {
                BadArchive(archive);
            }
            line.resize(2 * static_cast<size_t>(runs) + 2);
            archive.Read(line.data(), runs * 2 * static_cast<int>(sizeof(int16_t)));
            // Puts back the closing pair that Write left out; ParseLine and CommitLine get the
            // line in its complete form.
            line[line.size() - 2] = Image::RLE_END;
            line[line.size() - 1] = -1;
            // Anything but the full length is refused, for example an end mark sitting among the
            // stored runs.
            if (ParseLine(line.data(), line.size(), 0, width) != line.size()) {
                BadArchive(archive);
            }
            pixels->CommitLine(y, line.data(), line.size());
        }
    } else {
        for (int y = 0; y < height; ++y) {
            archive.Read(pixels->Row(y), static_cast<int>(pixels->RowBytes()));
        }
    }
    // The members change only after every row has been read, so a malformed archive leaves the
    // image as it was. The attached object is not part of the archive form and becomes null.
    info = LObj::CPtr<CImageInfo>(new CImageInfo(width, height, xRes, yRes, metadata, nullptr, false));
    store = pixels;
    // The tag is not stored either, and one left from the earlier pixels would not belong to the
    // new ones.
    layerTag.clear();
}

} // namespace Gesso

// The Id Image must match its row in the module's class table, where it is tied to the name used
// in archives.
GESSO_CREATE_FUNCTION(Image, Gesso::CImage)
