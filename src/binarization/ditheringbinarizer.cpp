// The dithering binarizer, registered as "Image.DitheringBinarizer".
#include "ditheringbinarizer.h"
#include "bayerdithering.h"
#include "errordiffusiondithering.h"
#include "frame/registration.h"
#include "iditheringbinarizationparams.h"
#include "common/runbyname.h"

namespace Image {

// Turns a gray or RGB image into a bitonal one, with the method and target resolution taken from
// the parameter object. Missing arguments are refused before the converter is appended, and the
// converter is appended before the bitonal shortcut, so that path adds its entry to the chain too.
void CDitheringBinarizer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("ditheringbinarizer", 23);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("ditheringbinarizer", 24);
        return;
    }
    // The identity even when a target resolution changes the result's size.
    AppendConverter(converters, this, image, params);
    if (image->GetColority() == C_BW) {
        // The input object itself becomes the result, so a target resolution has no effect on an
        // image that is already bitonal.
        result = const_cast<IImage*>(image);
        return;
    }
    const IDitheringBinarizationParams* dithering = CheckCast<IDitheringBinarizationParams>(params);
    switch (dithering->GetMethod()) {
    case DM_Bayer:
        ApplyBayerDithering(result, image, dithering->GetTargetResolution());
        break;
    case DM_ErrorDiffusion:
        ApplyErrorDiffusionDithering(result, image, dithering->GetTargetResolution());
        break;
    default:
        LObj::GenerateInternalError("ditheringbinarizer", 54);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDitheringBinarizer)
