// The brightness and contrast transformer, registered as "Image.BrightnessContrastCorrectionTransformer".
#include "brightnesscontrastcorrectiontransformer.h"
#include "brightnesscontrastcorrector.h"
#include "common/lazyimage.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Picks the corrector for the image's colority and returns it as a lazy image. The corrector's
// constructor reads the settings and folds them into a table during this call, so a setting out of
// range is reported here and not at the first row, and later changes to params do not reach the
// result.
void CBrightnessContrastCorrectionTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("brightnesscontrastcorrectiontransformer", 17);
    }
    // The converter goes on the chain before the parameters are looked at.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("brightnesscontrastcorrectiontransformer", 22);
    }
    const IBrightnessContrastCorrectionParams* settings = CheckCast<IBrightnessContrastCorrectionParams>(params);
    switch (image->GetColority()) {
    case C_BW:
        // The source itself is the result, with no copy.
        result = const_cast<IImage*>(image);
        break;
    case C_Gray:
        result = LazyImage(new CGrayBrightnessContrastCorrector(image, settings));
        break;
    case C_RGB:
        result = LazyImage(new CRGBBrightnessContrastCorrector(image, settings));
        break;
    default:
        // Cleared first, so that an image left in result by the caller is not taken for the
        // outcome.
        result = nullptr;
        LObj::GenerateInternalError("brightnesscontrastcorrectiontransformer", 37);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBrightnessContrastCorrectionTransformer)
