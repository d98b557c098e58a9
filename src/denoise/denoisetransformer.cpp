// The denoise transformer, registered as "Image.DenoiseTransformer".
#include "denoisetransformer.h"
#include "denoisefilter.h"
#include "frame/registration.h"
#include "idenoisefilterparams.h"
#include "toolset/objectmodel.h"

namespace Image {

// Decides whether an image needs the denoise filter and runs it if so. The converter is appended
// before the early returns, so images handed back unchanged get theirs as well.
void CDenoiseTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("denoisetransformer", 27);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("denoisetransformer", 28);
    }
    AppendConverter(converters, this, image, params);
    const IDenoiseFilterParams* denoise = CheckCast<IDenoiseFilterParams>(params);
    const int colority = image->GetColority();
    if (colority == C_BW || colority == C_Gray) {
        // The result is the very object passed in, so writing to it would change the source.
        result = const_cast<IImage*>(image);
        return;
    }
    if (colority != C_RGB) {
        LObj::GenerateInternalError("denoisetransformer", 58);
    }
    // A new profile that a failed measurement left at zero ends here, and the image stays
    // unfiltered.
    if (denoise->GetProfile()->IsEmpty()) {
        result = const_cast<IImage*>(image);
        return;
    }
    CDenoiseFilter filter;
    filter.SetImage(image);
    filter.Run(denoise);
    result = filter.GetResult();
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseTransformer)
