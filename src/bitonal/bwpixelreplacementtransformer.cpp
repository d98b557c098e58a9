// The pixel replacement transformer. With an expansion anywhere the mask is first widened along its columns
// (on the transposed mask, then transposed back); the row fetcher widens along rows.
#include "bwpixelreplacementtransformer.h"
#include "expandstrokesfetcher.h"
#include "frame/registration.h"
#include "ibwpixelreplacementparams.h"
#include "common/lazyimage.h"
#include "replacepixelsimagefetcher.h"

namespace Image {

namespace {

// Chooses the mask through which a gray or RGB image is painted and leaves the painting to a row
// fetcher behind a lazy image. Transform first settles the cases that need no painting, then sends
// the replacement mask through a widening fetcher between two transpositions if a region asks for
// expansion. The paint regions go to both stages, since each widens in one direction only. Mode 0
// selects the black mask pixels and other modes the white ones, and both stages must get the same
// choice.
bool AllPaintRegionsEmpty(const IPaintRegions* regions)
{
    for (int i = 0; i < regions->GetCount(); ++i) {
        if (!CheckedPointer(regions->GetItem(i)->GetRegion())->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool HasStrokeExpansion(const IPaintRegions* regions)
{
    for (int i = 0; i < regions->GetCount(); ++i) {
        if (regions->GetItem(i)->GetExpansion() > 0) {
            return true;
        }
    }
    return false;
}

// The regions are in image coordinates, but the widening fetcher sees the mask with rows and
// columns exchanged, so x and y swap here. A rectangle with left 10, top 20, right 30, bottom 25
// becomes left 20, top 10, right 25, bottom 30. The expansion is a plain distance and stays as it
// is.
LObj::CArray<CExpandRect> CollectTransposedRects(const IPaintRegions* regions, int width, int height)
{
    LObj::CArray<CExpandRect> transposed;
    for (const CReplaceRegionRect& record : CollectRegionRects(regions, width, height)) {
        const LObj::CRect& r = record.Rect;
        transposed.Add(CExpandRect{LObj::CRect(r.top, r.left, r.bottom, r.right), record.Expansion});
    }
    return transposed;
}

LObj::CPtr<IImage> ExpandReplacementStrokes(const IImage* replacement, const IPaintRegions* regions, bool useBlack,
    int width, int height)
{
    const LObj::CPtr<IImage> transposed = ApplyBWImageTransposing(replacement);
    const LObj::CPtr<CExpandStrokesFetcher> fetcher =
        new CExpandStrokesFetcher(transposed.Ptr(), CollectTransposedRects(regions, width, height), useBlack);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // The size must come from the transposed mask, whose rows are the columns of the original; the
    // second transposition restores the orientation that the painting needs.
    const LObj::CPtr<IImage> widened = services->CreateBWImage(transposed->GetImageInfo().Ptr(), fetcher.Ptr());
    return ApplyBWImageTransposing(widened.Ptr());
}

template <class TFetcher>
LObj::CPtr<IImage> CreateReplaced(const IImage* source, const IImage* mask, const IPaintRegions* regions, bool useBlack)
{
    const LObj::CPtr<TFetcher> fetcher = new TFetcher(source, mask, regions, useBlack);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    return CreateLazyImage(services.Ptr(), source->GetImageInfo().Ptr(), fetcher.Ptr());
}

} // namespace

void CBWPixelReplacementTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("bwpixelreplacementtransformer", 43);
        return;
    }
    // Appended ahead of the early returns below, so a call that hands the image back unchanged
    // still adds its step to the converters.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("bwpixelreplacementtransformer", 49);
        return;
    }
    const IBWPixelReplacementParams* typed = CheckCast<IBWPixelReplacementParams>(params);
    const bool useBlack = typed->GetMode() == 0;
    const LObj::CPtr<IReplacePaintRegions> regions = typed->GetPaintRegions();
    if (regions == nullptr) {
        LObj::GenerateInternalError("bwpixelreplacementtransformer", useBlack ? 80 : 103);
        return;
    }
    if (AllPaintRegionsEmpty(regions.Ptr())) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImage> replacement = typed->GetImage();
    if (replacement == nullptr) {
        LObj::GenerateInternalError("bwpixelreplacementtransformer", useBlack ? 81 : 104);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // Without expansion the replacement serves as the mask directly, which saves two
    // transpositions. The rectangles are collected with the size of the image, not that of the
    // mask.
    const LObj::CPtr<IImage> mask = HasStrokeExpansion(regions.Ptr())
        ? ExpandReplacementStrokes(replacement.Ptr(), regions.Ptr(), useBlack, info->GetWidth(), info->GetHeight())
        : replacement;
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (colority == C_Gray) {
        result = CreateReplaced<CReplacePixelsGrayImageFetcher>(image, mask.Ptr(), regions.Ptr(), useBlack);
    } else {
        result = CreateReplaced<CReplacePixelsRGBImageFetcher>(image, mask.Ptr(), regions.Ptr(), useBlack);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBWPixelReplacementTransformer)
