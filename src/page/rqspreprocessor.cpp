// The class 1 chain, each step by registered name on the previous result, none given a converter chain.
#include "rqspreprocessor.h"
#include "frame/registration.h"
#include "imagepreprocessor.h"
#include "iunsharpmaskparams.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Fixed settings of the class 1 chain; changing one alters the output of every class 1 image.
const double smoothingSigma = 0.9;
const double unsharpSigma = 3.5;
const double unsharpAmount = 1.0;
const int unsharpThreshold = 0;

} // namespace

void CRQSPreprocessor::Preprocess(LObj::CPtr<IImage>& result, const IImage* image, int imageClass)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rqspreprocessor", 40);
        return;
    }
    if (imageClass == 0) {
        // The result points to the caller's own image, not a copy, so writing through it would
        // change the input too.
        result = const_cast<IImage*>(image);
        return;
    }
    if (imageClass != 1) {
        LObj::GenerateInternalError("rqspreprocessor", 48);
        return;
    }
    // Any image is accepted here, not just the gray one the preprocessing transformer passes.
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
    LObj::CPtr<IImage> smoothed;
    // Smoothing comes first because sharpening would otherwise amplify fine noise, which the
    // binarizer could then turn into specks.
    ApplyGaussSmoothing(smoothed, gray.Ptr(), smoothingSigma);
    const LObj::CPtr<IUnsharpMaskParams> unsharp = CreateObject<IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    unsharp->SetSigma(unsharpSigma);
    unsharp->SetAmount(unsharpAmount);
    unsharp->SetThreshold(unsharpThreshold);
    LObj::CPtr<IImage> sharpened;
    ApplyUnsharpMask(sharpened, smoothed.Ptr(), unsharp.Ptr());
    // Nothing is set on the new object, so the binarizer works with its defaults.
    const LObj::CPtr<IBinarizationParams> binarization = CreateObject<IBinarizationParams>(L"Image.BinarizationParams");
    ApplyMainBinarizer(result, sharpened.Ptr(), binarization.Ptr(), nullptr);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRQSPreprocessor)
