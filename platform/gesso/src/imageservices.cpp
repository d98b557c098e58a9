// "Image.ImageServices": the image core's factory of images, copies, background estimate, adjusted sizes and
// the stored orientation code.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <gesso/image.h>
#include <gesso/region.h>
#include "gessoerror.h"
#include "image.h"
#include "imageinfo.h"
#include "imagerows.h"
#include "registry.h"
#include "rleline.h"
#include "rounding.h"

namespace Gesso {

namespace {

// Makes images over writable, lazy or constant stores, and copies or measures existing ones. The
// creating methods end in Lazy, Writable or Filled, which build a store of the info's size and
// wrap it in a CImage; overloads that take a plain size first make an info here. The copying
// methods write straight into the store of a writable CImage and read their source through
// CImageRows, so the source may be of any origin. The background estimate, the adjusted size and
// the orientation only read their input.
LObj::CPtr<Image::IImageInfo> InfoOfSize(int width, int height, int resolution)
{
    return LObj::CPtr<Image::IImageInfo>(new CImageInfo(width, height, resolution, resolution, nullptr, nullptr, true));
}

// Calls no fetcher yet: the store marks every row missing and asks for one when it is first
// prepared. The colority given here later decides which fetch writer the store makes, so it must
// fit the fetcher's type.
LObj::CPtr<Image::IImage> Lazy(int colority, const Image::IImageInfo* info, LObj::IObject* fetcher)
{
    Require(info != nullptr && fetcher != nullptr, 401);
    LObj::CPtr<CImageStore> store = CImageStore::CreateLazy(colority, info->GetWidth(), info->GetHeight(), fetcher);
    return LObj::CPtr<Image::IImage>(new CImage(info, store.Ptr()));
}

// For gray and RGB the store accepts only a power of two from 1 to 64 as alignment.
LObj::CPtr<Image::IImage> Writable(int colority, const Image::IImageInfo* info, int rowAlignment)
{
    Require(info != nullptr, 402);
    return LObj::CPtr<Image::IImage>(NewWritableImage(colority, info, rowAlignment).Ptr());
}

// The store copies the pixel's bytes, so callers may pass a pointer to a local. It reads 3 bytes
// for RGB and 1 otherwise.
LObj::CPtr<Image::IImage> Filled(int colority, const Image::IImageInfo* info, const uint8_t* pixel)
{
    Require(info != nullptr, 403);
    LObj::CPtr<CImageStore> store = CImageStore::CreateFill(colority, info->GetWidth(), info->GetHeight(), pixel);
    return LObj::CPtr<Image::IImage>(new CImage(info, store.Ptr()));
}

int BitonalBlack(int bwColor)
{
    Require(bwColor == Image::BWC_Black || bwColor == Image::BWC_White, 404);
    return bwColor == Image::BWC_Black ? 1 : 0;
}

} // namespace

// Declares no fields, so a call's result depends on its arguments alone.
class CImageServices final : public Image::IImageServices {
public:
    LObj::CPtr<Image::IImageInfo> CreateImageInfo(int width, int height, int xRes, int yRes,
        const Image::IImageMetadata* metadata, const LObj::IObject* attached) override
    {
        return LObj::CPtr<Image::IImageInfo>(new CImageInfo(width, height, xRes, yRes, metadata, attached, true));
    }

    LObj::CPtr<Image::IImage> CreateGrayImage(const Image::IImageInfo* info, Image::IGrayImageFetcher* fetcher) override
    {
        return Lazy(Image::C_Gray, info, fetcher);
    }
    LObj::CPtr<Image::IImage> CreateRGBImage(const Image::IImageInfo* info, Image::IRGBImageFetcher* fetcher) override
    {
        return Lazy(Image::C_RGB, info, fetcher);
    }
    LObj::CPtr<Image::IImage> CreateBWImage(const Image::IImageInfo* info, Image::IRLEImageFetcher* fetcher) override
    {
        return Lazy(Image::C_BW, info, fetcher);
    }

    LObj::CPtr<Image::IImage> CreateWritableGrayImage(const Image::IImageInfo* info, int rowAlignment) override
    {
        return Writable(Image::C_Gray, info, rowAlignment);
    }
    LObj::CPtr<Image::IImage> CreateWritableGrayImage(int width, int height, int resolution, int rowAlignment) override
    {
        // The temporary pointer keeps the new info alive until the whole call has returned.
        return Writable(Image::C_Gray, InfoOfSize(width, height, resolution).Ptr(), rowAlignment);
    }
    LObj::CPtr<Image::IImage> CreateWritableRGBImage(const Image::IImageInfo* info, int rowAlignment) override
    {
        return Writable(Image::C_RGB, info, rowAlignment);
    }
    LObj::CPtr<Image::IImage> CreateWritableRGBImage(int width, int height, int resolution, int rowAlignment) override
    {
        return Writable(Image::C_RGB, InfoOfSize(width, height, resolution).Ptr(), rowAlignment);
    }
    LObj::CPtr<Image::IImage> CreateWritableBWImage(const Image::IImageInfo* info) override
    {
        // The alignment has no effect here, as a bitonal store holds line pointers instead of a
        // plane.
        return Writable(Image::C_BW, info, 4);
    }
    LObj::CPtr<Image::IImage> CreateWritableBWImage(int width, int height, int resolution) override
    {
        return Writable(Image::C_BW, InfoOfSize(width, height, resolution).Ptr(), 4);
    }

    // The new store takes its colority and size from the source, which gives CopyRows the match it
    // relies on.
    LObj::CPtr<Image::IImage> CreateWritableCopy(const Image::IImage* image, int rowAlignment) override
    {
        Require(image != nullptr, 405);
        LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        LObj::CPtr<CImage> copy = NewWritableImage(image->GetColority(), info.Ptr(), rowAlignment);
        CopyRows(image, copy->Store());
        return LObj::CPtr<Image::IImage>(copy.Ptr());
    }

    void CopyImageData(const Image::IImage* source, Image::IImage* target) override
    {
        Require(source != nullptr && target != nullptr, 406);
        CImage* own = CImage::Own(target);
        Require(own->IsWritable(), 407);
        LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
        // CopyRows trusts sizes and colority, so a mismatch has to stop here, before any row of
        // the target is overwritten.
        Require(source->GetColority() == own->GetColority() && info->GetWidth() == own->Store()->Width()
                && info->GetHeight() == own->Store()->Height(),
            408);
        const CImage* sourceOwn = dynamic_cast<const CImage*>(source);
        // Two images may share one store, and then each row would be copied onto itself.
        if (sourceOwn != nullptr && sourceOwn->Store() == own->Store()) {
            return; // the same pixels
        }
        CopyRows(source, own->Store());
    }

    // The byte is an amount of ink: 0 is white and 255 black, the reverse of brightness.
    LObj::CPtr<Image::IImage> CreateFilledGrayImage(const Image::IImageInfo* info, uint8_t ink) override
    {
        return Filled(Image::C_Gray, info, &ink);
    }
    LObj::CPtr<Image::IImage> CreateFilledRGBImage(const Image::IImageInfo* info, const Image::CColor& colour) override
    {
        // Pixels are stored blue first, so pure red becomes 0, 0, 255.
        const uint8_t pixel[3] = {colour.Blue, colour.Green, colour.Red};
        return Filled(Image::C_RGB, info, pixel);
    }
    LObj::CPtr<Image::IImage> CreateFilledBWImage(const Image::IImageInfo* info, int bwColor) override
    {
        const uint8_t black = static_cast<uint8_t>(BitonalBlack(bwColor));
        return Filled(Image::C_BW, info, &black);
    }
    LObj::CPtr<Image::IImage> CreateFilledBWImage(int width, int height, int resolution, int bwColor) override
    {
        return CreateFilledBWImage(InfoOfSize(width, height, resolution).Ptr(), bwColor);
    }

    void CopyImageRegion(const Image::IImage* source, Image::IImage* target, const LObj::CPoint& offset,
        const Image::IRegion* region) override;
    Image::CColor EstimateBackgroundColor(const Image::IImage* image, int margin, int reserved) override;
    void CalculateAdjustedSize(const Image::IImageInfo* info, int mode, int horizontalResolution,
        int verticalResolution, const CSize& paperSize, Image::CAdjustedSize& result) override;
    int GetOrientation(const Image::IImage* image) override;
};

// Puts source pixel (x, y) at (x + offset.x, y + offset.y) of the target for each pixel of the
// region, which is given in source coordinates. Parts that fall outside either image are dropped
// without an error, and target pixels outside the moved region stay as they are.
void CImageServices::CopyImageRegion(const Image::IImage* source, Image::IImage* target, const LObj::CPoint& offset,
    const Image::IRegion* region)
{
    Require(source != nullptr && target != nullptr && region != nullptr, 409);
    CImage* own = CImage::Own(target);
    Require(own->IsWritable(), 410);
    Require(source->GetColority() == own->GetColority(), 411);
    LObj::CPtr<Image::IImage> sourceHeld(const_cast<Image::IImage*>(source));
    const CImage* sourceOwn = dynamic_cast<const CImage*>(source);
    // Without a copy, rows already written would be read again: with offset.y = 1, row 0 lands on
    // row 1, which would then be the source for row 2, and so on down the image.
    if (sourceOwn != nullptr && sourceOwn->Store() == own->Store()) {
        sourceHeld = CreateWritableCopy(source, 4); // reading and writing the same pixels
    }
    CImageStore* store = own->Store();
    CImageRows rows(sourceHeld.Ptr());
    // Region pixels x with 0 <= x < source width and 0 <= x + offset.x < target width.
    const int64_t low = std::max<int64_t>(0, -int64_t(offset.x));
    // With a source 100 wide, a target 80 wide and offset.x = 30, the range is 0 to 50; with
    // offset.x = -20 it is 20 to 100. The 64-bit sums keep extreme offsets from overflowing.
    const int64_t high = std::min<int64_t>(rows.Width(), int64_t(store->Width()) - offset.x);
    const LObj::CRect box = region->GetBoundingRect();
    // The region's bounding box also limits the rows, so its lines are asked for only inside the
    // box. When nothing overlaps, top is not below bottom and the loop does not run.
    const int64_t top = std::max<int64_t>({0, box.top, -int64_t(offset.y)});
    const int64_t bottom = std::min<int64_t>({rows.Height(), box.bottom, int64_t(store->Height()) - offset.y});
    // Must come before the casts to int: only a range that is not empty is known to lie within 0
    // and the source width.
    if (low >= high) {
        return;
    }
    const int x0 = static_cast<int>(low);
    const int x1 = static_cast<int>(high);
    const size_t bpp = static_cast<size_t>(store->BytesPerPixel());
    CLine runs, shifted, picked, kept, merged;
    for (int64_t y = top; y < bottom; ++y) {
        const int sy = static_cast<int>(y);
        const int ty = static_cast<int>(y + offset.y);
        // After this clip every run lies inside both images, so the code below uses the
        // coordinates without further checks.
        LineClip(region->GetLine(sy), x0, x1, runs);
        if (IsEmptyLine(runs.data())) {
            continue;
        }
        if (store->Colority() != Image::C_BW) {
            const uint8_t* from = rows.Row(sy);
            uint8_t* to = store->Row(ty);
            for (size_t i = 0; runs[i] != Image::RLE_END; i += 2) {
                // Runs are pairs of start and end, the end not included. Run 10 to 20 with
                // offset.x = 5 and 3 bytes per pixel copies 30 bytes from byte 30 to byte 45.
                std::memcpy(to + (runs[i] + offset.x) * bpp, from + runs[i] * bpp,
                    static_cast<size_t>(runs[i + 1] - runs[i]) * bpp);
            }
            continue;
        }
        // Target minus the region's runs, plus the source's pixels inside them.
        LineIntersection(rows.Line(sy), runs.data(), picked);
        // Holds the region's runs in target coordinates. The runs themselves stay in source
        // coordinates, as the intersection above needs them.
        shifted.clear();
        for (size_t i = 0; runs[i] != Image::RLE_END; i += 2) {
            AppendRun(shifted, runs[i] + offset.x, runs[i + 1] + offset.x);
        }
        Terminate(shifted);
        // Moves the picked runs in place and stops at the terminator, which must keep its value.
        for (size_t i = 0; picked[i] != Image::RLE_END; i += 2) {
            picked[i] = static_cast<int16_t>(picked[i] + offset.x);
            picked[i + 1] = static_cast<int16_t>(picked[i + 1] + offset.x);
        }
        // Subtracting first lets white source pixels clear black ones. With target black 0 to 10,
        // moved region 3 to 6 and source black 4 to 5 after the move, kept is 0 to 3 and 6 to 10,
        // and merged adds 4 to 5.
        LineSubtraction(store->Line(ty), shifted.data(), kept);
        LineUnion(kept.data(), picked.data(), merged);
        store->CommitLine(ty, merged.data(), merged.size());
    }
}

// Finds the most frequent exact colour on a frame along the image's edges; near shades count as
// different. An empty image gives white.
Image::CColor CImageServices::EstimateBackgroundColor(const Image::IImage* image, int margin, int)
{
    Require(image != nullptr, 412);
    CImageRows rows(image);
    const int width = rows.Width();
    const int height = rows.Height();
    if (width == 0 || height == 0) {
        return Image::CColor::White();
    }
    // A margin below 1 still gives a frame one pixel wide. With width 10 and ring 2, columns 0, 1,
    // 8 and 9 belong to it; a large margin takes in the whole image.
    const int ring = std::max(1, margin);
    auto onRing = [&](int y, int x) { return y < ring || y >= height - ring || x < ring || x >= width - ring; };
    if (rows.Colority() == Image::C_BW) {
        int64_t black = 0, white = 0;
        std::vector<uint8_t> bytes(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            ExpandLineToBytes(rows.Line(y), width, bytes.data());
            for (int x = 0; x < width; ++x) {
                if (onRing(y, x)) {
                    (bytes[static_cast<size_t>(x)] != 0 ? black : white) += 1;
                }
            }
        }
        // A tie counts as white.
        return black > white ? Image::CColor::Black() : Image::CColor::White();
    }
    std::vector<uint32_t> packed;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows.Row(y);
        for (int x = 0; x < width; ++x) {
            if (!onRing(y, x)) {
                // The loop's own increment then lands on the right edge: with width 100 and ring
                // 5, x goes from 5 to 94 and on to 95.
                x = width - ring - 1; // skip the inside of the row
                continue;
            }
            if (rows.Colority() == Image::C_Gray) {
                // Ink is turned into brightness, so ink 0 becomes 255 in all three channels.
                const uint32_t v = 255u - row[x];
                packed.push_back(v | (v << 8) | (v << 16));
            } else {
                const uint8_t* p = row + 3 * static_cast<size_t>(x);
                // Blue goes into the high byte and red into the low one, the order in which the
                // result is unpacked at the end.
                packed.push_back(uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16));
            }
        }
    }
    // Sorting puts equal colours side by side, so one pass over the runs is enough to count them.
    std::sort(packed.begin(), packed.end());
    // There is always a first element here: the image is not empty and the frame is at least 1
    // wide, so pixel (0, 0) was added.
    uint32_t best = packed[0];
    size_t bestCount = 0;
    for (size_t i = 0; i < packed.size();) {
        size_t j = i;
        while (j < packed.size() && packed[j] == packed[i]) {
            ++j;
        }
        if (j - i > bestCount) { // the first of equal counts is the smaller value
            bestCount = j - i;
            best = packed[i];
        }
        i = j;
    }
    return Image::CColor::FromBGR(static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8),
        static_cast<uint8_t>(best));
}

// Mode 0 keeps the physical size at the new resolution, mode 1 fills the paper size, mode 2 keeps
// the pixels and changes only the resulting resolution, and other modes keep both as they are.
void CImageServices::CalculateAdjustedSize(const Image::IImageInfo* info, int mode, int horizontalResolution,
    int verticalResolution, const CSize& paperSize, Image::CAdjustedSize& result)
{
    Require(info != nullptr, 413);
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const int rx = info->GetHorizontalResolution();
    const int ry = info->GetVerticalResolution();
    if (mode >= 0 && mode <= 2) {
        // Mode 2 does not use the vertical resolution, so it may be anything there.
        Require(horizontalResolution > 0 && (mode == 2 || verticalResolution > 0), 414);
    }
    result.Width = width;
    result.Height = height;
    switch (mode) {
    case 0: {
        // An info without a positive resolution is taken to have the requested one, which leaves
        // that dimension unscaled.
        const double fromX = rx > 0 ? rx : horizontalResolution;
        const double fromY = ry > 0 ? ry : verticalResolution;
        // 1000 pixels at 200 become 1500 at 300. The lower bound keeps a thin image from
        // vanishing: 1 pixel going from 600 to 200 would round to 0.
        result.Width = std::max(1, RoundHalfAway(width * double(horizontalResolution) / fromX));
        result.Height = std::max(1, RoundHalfAway(height * double(verticalResolution) / fromY));
        result.StretchResolution = result.ResultResolution = horizontalResolution;
        break;
    }
    case 1:
        // Paper sizes are in millimetres, 25.4 to the inch: 210 at 300 gives 2480 pixels.
        result.Width = std::max(1, RoundHalfAway(paperSize.Width * double(horizontalResolution) / 25.4));
        result.Height = std::max(1, RoundHalfAway(paperSize.Height * double(verticalResolution) / 25.4));
        result.StretchResolution = result.ResultResolution = horizontalResolution;
        break;
    case 2:
        result.StretchResolution = rx;
        result.ResultResolution = horizontalResolution;
        break;
    default:
        result.StretchResolution = result.ResultResolution = rx;
        break;
    }
}

// Returns the stored code as it is, without checking that it names a known orientation. Missing
// metadata, a missing entry or one that gives no integer yields 0.
int CImageServices::GetOrientation(const Image::IImage* image)
{
    Require(image != nullptr, 415);
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    const Image::IImageMetadata* metadata = info->GetMetadata();
    const Image::IMetadataEntry* entry = metadata == nullptr ? nullptr : metadata->FindEntry(L"orientation");
    int64_t code = 0;
    if (entry == nullptr || !entry->GetInt64(code)) {
        return 0;
    }
    // A value that int cannot hold becomes -1 instead of being cut down to some other code.
    return code < INT32_MIN || code > INT32_MAX ? -1 : static_cast<int>(code);
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(ImageServices, Gesso::CImageServices)
