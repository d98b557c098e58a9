// The colour filtration transformer, registered as "Image.ColorFiltrationTransformer".
#include "colorfiltrationtransformer.h"
#include "colorfilter.h"
#include "common/checkedregion.h"
#include "frame/registration.h"

namespace Image {

// Checks the image, parameters and region in turn, then hands an RGB image to a `CColorFilter`
// built for this one call. The converter is appended before the parameters are looked at, and
// nothing is kept in the object between calls.
void CColorFiltrationTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("colorfiltrationtransformer", 16);
    }
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("colorfiltrationtransformer", 20);
    }
    const IColorFiltrationParams* filtration = CheckCast<IColorFiltrationParams>(params);
    const LObj::CPtr<IRegion> region =
        CheckedRegionOrWholeImage(image, filtration->GetRegion().Ptr(), "colorfiltrationtransformer", 24);
    if (image->GetColority() != C_RGB) {
        // The result is the source object itself, not a copy, so changes made through the result
        // also reach the source.
        result = const_cast<IImage*>(image);
        return;
    }
    CColorFilter(image, region.Ptr(), filtration->GetColorIndex(), filtration->GetMode()).Run(result);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorFiltrationTransformer)
