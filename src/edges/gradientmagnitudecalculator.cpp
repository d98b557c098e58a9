// The gradient magnitude calculator, registered as "Image.GradientMagnitudeCalculator".
#include "gradientmagnitudecalculator.h"
#include "algorithms/gradientcalculator.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGradientMagnitudeCalculator::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("gradientmagnitudecalculator", 27);
    }
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, converters);
    AppendConverter(converters, this, image, params);
    // The counts are not wanted here; the parameter object is never looked at.
    unsigned int inside[256];
    unsigned int outside[256];
    CalculateGradientMagnitudeImage(result, gray.Ptr(), LObj::CRect(), inside, outside);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGradientMagnitudeCalculator)
