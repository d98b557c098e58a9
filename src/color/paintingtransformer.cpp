// The painting transformer, registered as "Image.PaintingTransformer".
#include "paintingtransformer.h"
#include "common/lazyimage.h"
#include "frame/registration.h"
#include "paintimagefetcher.h"
#include "regionpainter.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Checks a painting request and picks the fetcher that will do the work when the lazy image is
// read. A list that is empty or holds only empty regions counts as painting nothing, and then the
// source is handed back before its colority is looked at. Otherwise the colority chooses the pixel
// type and the number of regions chooses the painter.
bool PaintsNothing(const IPaintRegions* regions)
{
    for (int i = 0; i < regions->GetCount(); ++i) {
        if (!CheckedPointer(CheckedPointer(regions->GetItem(i))->GetRegion())->IsEmpty()) {
            return false;
        }
    }
    return true;
}

template <class TColor> LObj::CPtr<IImage> Painted(const IImage* image, const IPaintRegions* regions)
{
    // The count includes empty regions, so one filled and one empty region still go through the
    // sweep line.
    if (regions->GetCount() == 1) {
        return LazyImage(new CRegionPainter<TColor>(image, regions->GetItem(0)));
    }
    return LazyImage(new CPaintImageFetcher<TColor>(image, regions));
}

} // namespace

void CPaintingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("paintingtransformer", 40);
    }
    // The converter is appended before the early return, so an unpainted result has its coordinate
    // step too.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("paintingtransformer", 44);
    }
    const LObj::CPtr<IPaintRegions> regions = CheckCast<IPaintingParams>(params)->GetPaintRegions();
    if (regions == nullptr) {
        LObj::GenerateInternalError("paintingtransformer", 48);
    }
    if (PaintsNothing(regions.Ptr())) {
        result = const_cast<IImage*>(image);
        return;
    }
    switch (image->GetColority()) {
    case C_BW:
        result = Painted<int16_t>(image, regions.Ptr());
        break;
    case C_Gray:
        result = Painted<CGrayColor>(image, regions.Ptr());
        break;
    case C_RGB:
        result = Painted<CRGBColor>(image, regions.Ptr());
        break;
    default:
        // Cleared before the error is raised, so the caller's pointer does not keep an earlier
        // image.
        result = nullptr;
        LObj::GenerateInternalError("paintingtransformer", 66);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPaintingTransformer)
