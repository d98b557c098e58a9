// Row access to images of any origin, and byte planes.
#include "imagerows.h"
#include <cstring>
#include "gessoerror.h"
#include "rleline.h"

namespace Gesso {

// Reads images row by row through their readers, and moves whole images between readers, byte
// planes and writable stores. The constructor picks the one reader interface that fits the
// colority, and Row and Line go through it, giving the held row back before asking for the next. A
// returned pointer is therefore good only until the next Row or Line call or the object's end.
// ReadPlane and CopyRows are loops over such an object, while ImageFromPlane goes the other way.
CImageRows::CImageRows(const Image::IImage* image)
{
    Require(image != nullptr, 140);
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    Require(info != nullptr, 141);
    colority = image->GetColority();
    width = info->GetWidth();
    height = info->GetHeight();
    own = dynamic_cast<const CImage*>(image) != nullptr;
    // Keeps the object behind the raw interface pointers below alive for as long as they are used.
    reader = image->GetReader();
    switch (colority) {
    case Image::C_BW:
        rle = dynamic_cast<Image::IRLEImageReader*>(reader.Ptr());
        Require(rle != nullptr, 142);
        break;
    case Image::C_Gray:
        gray = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr());
        Require(gray != nullptr, 148);
        break;
    case Image::C_RGB:
        rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr());
        Require(rgb != nullptr, 149);
        break;
    default:
        Fail(143);
    }
}

void CImageRows::Give()
{
    if (held < 0) {
        return;
    }
    const int y = held;
    // Cleared before the release, so that a release that throws is not repeated by the destructor.
    held = -1;
    if (gray != nullptr) {
        gray->ReleaseLine(y);
    } else if (rgb != nullptr) {
        rgb->ReleaseLine(y);
    } else {
        rle->ReleaseLine(y);
    }
}

const uint8_t* CImageRows::Row(int y)
{
    Require(colority != Image::C_BW, 144);
    Give();
    const uint8_t* row = gray != nullptr ? reinterpret_cast<const uint8_t*>(gray->GetLine(y))
                                         : reinterpret_cast<const uint8_t*>(rgb->GetLine(y));
    // Set only after GetLine has returned: if that throws, there is no row to give back.
    held = y;
    return row;
}

const int16_t* CImageRows::Line(int y)
{
    Require(colority == Image::C_BW, 156);
    Give();
    const int16_t* line = rle->GetLine(y);
    held = y;
    // A foreign line comes without a length, so it is parsed up to its terminator under a huge
    // limit. The row already counts as held, so the destructor gives it back if the check throws.
    if (!own) {
        Require(ParseLine(line, static_cast<size_t>(-1) / 4, 0, width) != 0, 145);
    }
    return line;
}

CPlane ReadPlane(const Image::IImage* image)
{
    CImageRows rows(image);
    CPlane plane;
    plane.Width = rows.Width();
    plane.Height = rows.Height();
    plane.Channels = rows.Colority() == Image::C_RGB ? 3 : 1;
    // The first factor is widened so that the product is not formed in int: 40000 x 40000 x 3 is
    // 4.8 billion.
    plane.Data.resize(static_cast<size_t>(plane.Width) * plane.Height * plane.Channels);
    for (int y = 0; y < plane.Height; ++y) {
        if (rows.Colority() == Image::C_BW) {
            uint8_t* out = plane.Row(y);
            ExpandLineToBytes(rows.Line(y), plane.Width, out);
            for (int x = 0; x < plane.Width; ++x) {
                out[x] = out[x] != 0 ? 255 : 0;
            }
        } else {
            std::memcpy(plane.Row(y), rows.Row(y), static_cast<size_t>(plane.Width) * plane.Channels);
        }
    }
    return plane;
}

LObj::CPtr<CImage> NewWritableImage(int colority, const Image::IImageInfo* info, int rowAlignment)
{
    Require(info != nullptr, 146);
    LObj::CPtr<CImageStore> store
        = CImageStore::CreateWritable(colority, info->GetWidth(), info->GetHeight(), rowAlignment);
    return LObj::CPtr<CImage>(new CImage(info, store.Ptr()));
}

// Sizes and colority are not compared here, so the caller must have matched them.
void CopyRows(const Image::IImage* source, CImageStore* target)
{
    CImageRows rows(source);
    for (int y = 0; y < rows.Height(); ++y) {
        if (rows.Colority() == Image::C_BW) {
            const int16_t* line = rows.Line(y);
            target->CommitLine(y, line, LineLength(line));
        } else {
            // Copies the pixels without the padding that the target's row alignment may add.
            std::memcpy(target->Row(y), rows.Row(y), target->RowBytes());
        }
    }
}

LObj::CPtr<Image::IImage> ImageFromPlane(int colority, const CPlane& plane, const Image::IImageInfo* info)
{
    LObj::CPtr<CImage> image = NewWritableImage(colority, info);
    CImageStore* store = image->Store();
    Require(store->Width() == plane.Width && store->Height() == plane.Height, 147);
    Require(plane.Channels == (colority == Image::C_RGB ? 3 : 1), 157);
    // Reused over the rows, so its buffer need not be allocated for each one.
    CLine line;
    for (int y = 0; y < plane.Height; ++y) {
        if (colority == Image::C_BW) {
            EncodeBytesToLine(plane.Row(y), plane.Width, line);
            store->CommitLine(y, line.data(), line.size());
        } else {
            std::memcpy(store->Row(y), plane.Row(y), store->RowBytes());
        }
    }
    return LObj::CPtr<Image::IImage>(image.Ptr());
}

} // namespace Gesso
