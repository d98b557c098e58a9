// The multiscale local contrast transformer. The pyramid has one level fewer than the source allows, so that its
// coarsest level is at least 2 x 2; a start level from there on is the pyramid's error.
#include "multiscalelocalcontrasttransformer.h"
#include "frame/registration.h"
#include "imultiscalelocalcontrastparams.h"
#include "multiscalecontrast.h"
#include "toolset/convertimageformatimpl.h"
#include "toolset/minmaxpyramid.h"

namespace Image {

namespace {

// Runs the whole multiscale contrast chain on one image. The source is copied, balanced if it is
// RGB and the parameters ask for it, and turned to gray; the gray is smoothed, a pyramid over it
// yields the level image, and the gray step combines the three. Only an image still working in
// colour then gets its channels scaled by the result.
const char* const File = "multiscalelocalcontrasttransformer";

LObj::CPtr<IImage> SmoothedOrCopy(IImageServices* services, const IImage* image, double sigma)
{
    return sigma > 0 ? ApplyGaussSmoothing(image, sigma) : services->CreateWritableCopy(image, 4);
}

} // namespace

void CMultiscaleLocalContrastTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(File, 30);
    }
    // Comes before the early return, so an image handed back unchanged goes through this step too.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError(File, 33);
    }
    const int colority = image->GetColority();
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if ((colority != C_Gray && colority != C_RGB) || info->GetWidth() < 33 || info->GetHeight() < 33) {
        // No copy is made here: result refers to the caller's own image.
        result = const_cast<IImage*>(image);
        return;
    }
    const IMultiscaleLocalContrastParams* typed = CheckCast<IMultiscaleLocalContrastParams>(params);
    if (!IsLevelCompressionInRange(typed->GetLevelCompression())) {
        LObj::GenerateInternalError(File, 45); // the level curve would index the weight tables outside 0 ... 255
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // Starts as the source's colority and becomes gray when BalanceColors finds a channel too
    // narrow, which skips the return to colour at the end.
    int working = colority;
    LObj::CPtr<IImage> colours;
    LObj::CPtr<IImage> gray;
    if (colority == C_RGB) {
        colours = services->CreateWritableCopy(image, 4);
        if (typed->GetColorBalance()) {
            BalanceColors(image, colours.Ptr(), working);
        }
        // The gray is made from the colour copy after balancing, not from the source, because
        // TransferContrastToRGB relates the new brightness to the gray of these same pixels.
        const LObj::CPtr<CConvertRGBToGrayImpl> fetcher = new CConvertRGBToGrayImpl(colours.Ptr());
        gray = services->CreateGrayImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
    } else {
        gray = services->CreateWritableCopy(image, 4);
    }
    if (gray == nullptr) {
        LObj::GenerateInternalError(File, 62);
    }
    const int levels = CountPyramidLevels(info.Ptr());
    const LObj::CPtr<IImage> smoothed = SmoothedOrCopy(services.Ptr(), gray.Ptr(), typed->GetPreSmoothingSigma());
    LObj::CPtr<IImage> level;
    {
        // The block ends the pyramid's life once the level image is built, before the smoothing
        // below runs.
        const CMinMaxPyramid pyramid(smoothed.Ptr(), levels - 1, typed->GetLevelRangeThreshold());
        level = pyramid.BuildLevelImage(typed->GetStartLevel(), typed->GetLevelMeanWeight());
    }
    if (typed->GetLevelSmoothingSigma() > 0) {
        level = ApplyGaussSmoothing(level.Ptr(), typed->GetLevelSmoothingSigma());
    }
    if (working == C_RGB) {
        LObj::CPtr<IImage> processed;
        ApplyMultiscaleContrastGray(processed, smoothed.Ptr(), level.Ptr(), gray.Ptr(), typed);
        TransferContrastToRGB(result, colours.Ptr(), processed.Ptr(), gray.Ptr(), typed->GetNeutralChroma());
    } else {
        ApplyMultiscaleContrastGray(result, smoothed.Ptr(), level.Ptr(), gray.Ptr(), typed);
    }
    if (result == nullptr) {
        LObj::GenerateInternalError(File, 83);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMultiscaleLocalContrastTransformer)
