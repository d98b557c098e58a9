// The Gaussian smoothing transformer, registered as "Image.GaussSmoothingTransformer".
#include "gausssmoothingtransformer.h"
#include "frame/registration.h"
#include "igausssmoothingparams.h"
#include "toolset/objectmodel.h"
#include "recursivegaussian.h"
#include "common/runbyname.h"

namespace Image {

// Passes gray and RGB images to a CRecursiveGaussian built from the sigma in params, and returns
// bitonal images unsmoothed, after the converter call that both kinds share.
void CGaussSmoothingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("gausssmoothingtransformer", 21);
    }
    AppendConverter(converters, this, image, params);
    // The colority comes first: a bitonal image needs no parameters.
    if (image->GetColority() == C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("gausssmoothingtransformer", 32);
    }
    const IGaussSmoothingParams* gauss = CheckCast<IGaussSmoothingParams>(params);
    // Built anew for each call, because Apply may switch off the engine's UseVectorPath to suit
    // the size of the image at hand.
    CRecursiveGaussian engine(gauss->GetSigma());
    engine.Apply(result, image);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGaussSmoothingTransformer)
