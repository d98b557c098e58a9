// The sigma filter transformer.
#include "sigmafilter.h"
#include <cmath>
#include "downsampledcomponentsmerger.h"
#include "frame/registration.h"
#include "isigmafilterparams.h"
#include "sigmafilterplane.h"

namespace Image {

namespace {

// Runs a gray image, or the three planes split from an RGB image, through the plane filter and
// marks the result with a metadata entry. Transform first checks its input and looks for that
// entry, so filtering a result again returns it as it is. Filtered measures the noise of the plane
// it is given, so luma, Cb and Cr get separate thresholds from one factor. The merger then
// supplies the RGB result from the three filtered planes.
const wchar_t* const Mark = L"wasSigmaFilterApplied";

int ThresholdOf(const IImage* plane, double factor)
{
    // Rounds half away from zero: noise 2.3 times 2.5 is 5.75 and gives 6. Noise 0.1 times 4 gives
    // 0, at which the plane comes back unfiltered.
    const double t = EstimateNoiseLevel(plane) * factor;
    return static_cast<int>(t < 0 ? t - 0.5 : t + 0.5);
}

LObj::CPtr<IImage> Filtered(const IImage* plane, int radius, double factor)
{
    LObj::CPtr<IImage> result;
    ApplySigmaFilterToPlane(result, plane, radius, ThresholdOf(plane, factor));
    return result;
}

} // namespace

void CSigmaFilter::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("sigmafilter", 50);
        return;
    }
    // Comes before the early returns below, so it also runs for images handed back unchanged.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("sigmafilter", 55);
        return;
    }
    const ISigmaFilterParams* typed = CheckCast<ISigmaFilterParams>(params);
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight(), r = typed->GetRadius();
    const double factor = typed->GetSigmaFactor();
    // Values loaded from an archive are not checked there; past 50 the 16-bit window counters could overflow.
    if (r < 1 || r > 50) {
        LObj::GenerateInternalError("sigmafilter", 66);
        return;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(factor >= 1.0 && factor <= 6.0)) {
        LObj::GenerateInternalError("sigmafilter", 67);
        return;
    }
    // RGB needs twice the size because its chroma planes are halved: at r = 25 a width of 101
    // gives chroma 51 wide, just the window's 2 * 25 + 1.
    const bool tooSmall = colority == C_RGB ? !(w > 4 * r && h > 4 * r) : !(w > 2 * r + 1 && h > 2 * r + 1);
    const IImageMetadata* metadata = info->GetMetadata();
    if (tooSmall || (metadata != nullptr && metadata->FindEntry(Mark) != nullptr)) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> filtered;
    if (colority == C_Gray) {
        filtered = Filtered(image, r, factor);
    } else {
        const LObj::CPtr<IImage> y = services->CreateWritableGrayImage(w, h, 0, 4);
        const LObj::CPtr<IImage> cb = services->CreateWritableGrayImage(w / 2 + 1, h / 2 + 1, 0, 4);
        const LObj::CPtr<IImage> cr = services->CreateWritableGrayImage(w / 2 + 1, h / 2 + 1, 0, 4);
        SplitToLumaAndChroma(image, y.Ptr(), cb.Ptr(), cr.Ptr());
        const LObj::CPtr<IImage> fy = Filtered(y.Ptr(), r, factor);
        const LObj::CPtr<IImage> fcb = Filtered(cb.Ptr(), r, factor);
        const LObj::CPtr<IImage> fcr = Filtered(cr.Ptr(), r, factor);
        const LObj::CPtr<CDownsampledComponentsMerger> merger = new CDownsampledComponentsMerger(fy.Ptr(), fcb.Ptr(), fcr.Ptr());
        filtered = services->CreateRGBImage(info.Ptr(), merger.Ptr());
    }
    if (filtered == nullptr) {
        LObj::GenerateInternalError("sigmafilter", 140);
        return;
    }
    // The check above tests for the entry's presence alone, so no value is set on it.
    const auto entry = CreateObject<IMetadataEntry>(L"Image.MetadataEntry");
    result = CreateImageInfoEditor()->SetMetadataEntry(filtered.Ptr(), Mark, entry.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CSigmaFilter)
