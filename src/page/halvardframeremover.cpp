// The frame remover.
#include "halvardframeremover.h"
#include "frame/registration.h"
#include "toolset/bwimagehelper.h"

namespace Image {

namespace {

// Whitens the narrow leftovers around a page in three steps. Transform gets a mask of the page
// from the large light areas, subtracts it from the image's rectangle, and keeps those parts of
// the remainder that are too narrow to survive an opening. That region is then painted white in a
// writable copy, so the source stays as it was. The steps pass regions to one another and share no
// other state.
const unsigned char kInkThreshold = 10;
const double kPageAreaShare = 0.15;
const int kMaskOpening = 10;
const double kFrameOpening = 0.1;

} // namespace

void CHalvardFrameRemover::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    static_cast<void>(params);
    if (image == nullptr) {
        LObj::GenerateInternalError("halvardframeremover", 31);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const CSize size(info->GetWidth(), info->GetHeight());
    const LObj::CPtr<IRegion> page = BuildPageMask(image);
    const LObj::CPtr<IRegion> frame = BuildFrameRegion(page.Ptr(), size);
    result = FillRegionWithWhite(image, frame.Ptr());
    if (converters != nullptr) {
        converters->Append(CreateCoordinatesConverter(size, nullptr).Ptr());
    }
}

LObj::CPtr<IRegion> BuildPageMask(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CRect whole(0, 0, info->GetWidth(), info->GetHeight());
    const LObj::CPtr<IImage> bitonal = ApplyColorityConversionToRLE(image, kInkThreshold);
    // Ink and paper swap here, so the connected areas split off below are pieces of paper rather
    // than of ink.
    const LObj::CPtr<IImage> paper = ApplyInversion(bitonal.Ptr(), CreateRegionFromRect(whole).Ptr());
    LObj::CArray<LObj::CPtr<IRegion>> areas;
    SplitIntoConnectedAreaRegions(paper.Ptr(), areas);
    RemoveSmallAreas(areas, RoundToInt(kPageAreaShare * whole.Area()));
    LObj::CPtr<IRegion> page = CreateRegion();
    for (int i = 0; i < areas.Size(); ++i) {
        page->Union(areas[i].Ptr());
    }
    // Filling comes before the opening: print leaves holes in the paper, and shrinking first would
    // widen them by kMaskOpening and eat the narrow paper between them.
    page->FillHoles();
    page->Inflate(-kMaskOpening, -kMaskOpening);
    page->Inflate(kMaskOpening, kMaskOpening);
    return page;
}

void RemoveSmallAreas(LObj::CArray<LObj::CPtr<IRegion>>& areas, int minimumArea)
{
    int kept = 0;
    for (int i = 0; i < areas.Size(); ++i) {
        if (areas[i]->GetArea() >= minimumArea) {
            if (kept != i) {
                areas[kept] = areas[i];
            }
            ++kept;
        }
    }
    // Kept areas have moved to the front, so the tail goes: sizes 400, 100, 300 with a minimum of
    // 300 become 400, 300 and one element is deleted.
    areas.DeleteAt(kept, areas.Size() - kept);
}

LObj::CPtr<IRegion> BuildFrameRegion(const IRegion* pageMask, const CSize& size)
{
    LObj::CPtr<IRegion> thick = CreateRegionFromRect(LObj::CRect(0, 0, size.Width, size.Height));
    thick->Subtract(pageMask);
    LObj::CPtr<IRegion> frame = thick->Clone();
    const int dx = RoundToInt(kFrameOpening * size.Width);
    const int dy = RoundToInt(kFrameOpening * size.Height);
    // Shrinking takes dx from both sides, so at width 1000 (dx 100) a side strip less than 200
    // pixels across vanishes from thick and stays in frame. With an empty page mask the full
    // rectangle shrinks and grows back, which leaves frame empty and the image unpainted.
    thick->Inflate(-dx, -dy);
    thick->Inflate(dx, dy);
    frame->Subtract(thick.Ptr());
    return frame;
}

LObj::CPtr<IImage> FillRegionWithWhite(const IImage* image, const IRegion* region)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> copy = services->CreateWritableCopy(image, 4);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    LObj::CPtr<IImage> white;
    switch (image->GetColority()) {
    case C_BW:
        white = services->CreateFilledBWImage(info.Ptr(), BWC_White);
        break;
    case C_Gray:
        white = services->CreateFilledGrayImage(info.Ptr(), 0);
        break;
    case C_RGB:
        white = services->CreateFilledRGBImage(info.Ptr(), CColor::FromBGR(255, 255, 255));
        break;
    default:
        LObj::GenerateInternalError("halvardframeremover", 118);
        return nullptr;
    }
    services->CopyImageRegion(white.Ptr(), copy.Ptr(), LObj::CPoint(0, 0), region);
    return copy;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CHalvardFrameRemover)
