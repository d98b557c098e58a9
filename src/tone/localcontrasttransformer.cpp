// The local contrast transformer: the envelopes, the smoothings and the noise estimate, then the pixel step.
#include "localcontrasttransformer.h"
#include <algorithm>
#include "frame/registration.h"
#include "graychangetransfer.h"
#include "localcontrastcorrection.h"
#include "morphology/minmaxfilter.h"
#include "photosettings.h"
#include "toolset/boxsmoothfilter.h"
#include "toolset/convertimageformatimpl.h"

namespace Image {

namespace {

// A gray image itself; of a colour image the gray form, read five times, so made once.
LObj::CPtr<IImage> GrayForm(const IImage* image, const IImageInfo* info, IImageServices* services)
{
    if (image->GetColority() == C_Gray) {
        // This shares the caller's image, so whoever changes pixels in place must copy it first,
        // as Transform does for the extrema.
        return LObj::CPtr<IImage>(const_cast<IImage*>(image));
    }
    const LObj::CPtr<CConvertRGBToGrayImpl> converter = new CConvertRGBToGrayImpl(image);
    const LObj::CPtr<IImage> lazy = services->CreateGrayImage(info, converter.Ptr());
    return services->CreateWritableCopy(lazy.Ptr(), 4);
}

} // namespace

// Works on the gray form throughout: smoothed maxima and minima, the smoothed gray and the noise
// estimate feed one pixel step, and only at the end is the change carried into the colours of an
// RGB image. result is assigned just on the pass-through path and in the last line.
void CLocalContrastTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("localcontrasttransformer", 19);
        return;
    }
    // Appended ahead of the pass-through below, so the chain is extended even when the image comes
    // back unchanged.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("localcontrasttransformer", 24);
        return;
    }
    const int colority = image->GetColority();
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    // The size limit also keeps min(w, h) / 2 - 1 at 49 or more for the radius below. The cast to
    // ILocalContrastParams is reached only by images that get past this test.
    if (!PhotoSettings().UseLocalContrast.Get() || (colority != C_Gray && colority != C_RGB) || w < 100 || h < 100) {
        result = const_cast<IImage*>(image);
        return;
    }
    const ILocalContrastParams* typed = CheckCast<ILocalContrastParams>(params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImage> gray = GrayForm(image, info.Ptr(), services.Ptr());
    if (gray == nullptr) {
        LObj::GenerateInternalError("localcontrasttransformer", 45);
        return;
    }
    // Below the smaller side, as w and h are at least 100.
    const int r = std::max(1, std::min(typed->GetMaxRadius(), std::min(w, h) / 2 - 1));
    // The window is odd and centred: radius 85 gives 171, and on a 100 by 200 image radius 49
    // gives 99, still inside the smaller side. A radius setting of zero or less becomes 1, a
    // window of 3.
    const int n = 2 * r + 1;
    LObj::CPtr<IImage> maxEnvelope;
    LObj::CPtr<IImage> minEnvelope;
    LObj::CPtr<IImage> smoothed;
    double sigma = 0.0;
    {
        // Both filters are destroyed at the end of this block, before the pixel step creates its
        // output.
        CMinMaxFilter extrema(r);
        CBoxSmoothFilter box(CSize(n, n));
        LObj::CPtr<IImage> extreme = services->CreateWritableCopy(gray.Ptr(), 4);
        // The filter works in place, hence the copy: gray must stay intact for the minima, the
        // smoothing and the noise estimate.
        extrema.ApplyMax(extreme.Ptr(), 0);
        box.Smooth(maxEnvelope, extreme.Ptr());
        // Starts again from gray, since the minima must not be taken over the maxima.
        extreme = services->CreateWritableCopy(gray.Ptr(), 4);
        extrema.ApplyMin(extreme.Ptr(), 0);
        box.Smooth(minEnvelope, extreme.Ptr());
        extreme = nullptr;
        box.Smooth(smoothed, gray.Ptr());
        box.EstimateNoiseSigma(gray.Ptr(), sigma);
    }
    LObj::CPtr<IImage> corrected;
    CorrectLocalContrastGray(corrected, gray.Ptr(), maxEnvelope.Ptr(), minEnvelope.Ptr(), smoothed.Ptr(), typed, sigma);
    if (colority == C_RGB && corrected != nullptr) {
        LObj::CPtr<IImage> colour;
        // The reference must be the same gray the correction started from: where the step changed
        // nothing the difference is 0 and the colours come through exactly.
        TransferGrayChangeToRGB(colour, image, corrected.Ptr(), gray.Ptr());
        corrected = colour;
    }
    // By now corrected holds the gray result or, for RGB, the transferred one, so one test covers
    // both.
    if (corrected == nullptr) {
        LObj::GenerateInternalError("localcontrasttransformer", 78);
        return;
    }
    result = corrected;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CLocalContrastTransformer)
