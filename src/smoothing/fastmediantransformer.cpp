// The fast median transformer, registered as "Image.FastMedianTransformer".
#include "fastmediantransformer.h"
#include "frame/registration.h"
#include "ifastmediantransformerparams.h"
#include "toolset/fastmedianfilter.h"
#include "toolset/objectmodel.h"

namespace Image {

void CFastMedianImageTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* /*converters*/)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("fastmediantransformer", 31);
    }
    // The radius comes from params, so they are needed for every image.
    const IFastMedianTransformerParams* median = CheckCast<IFastMedianTransformerParams>(params);
    CFastMedianFilter filter;
    // A radius of 2 means a 5 x 5 window. The image goes to the filter whatever its size or
    // colority, and result is whatever Apply puts there.
    filter.Apply(result, image, median->GetRadius());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFastMedianImageTransformer)
