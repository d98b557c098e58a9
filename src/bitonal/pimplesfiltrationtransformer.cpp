// The pimple filter, registered as "Image.PimplesFiltrationTransformer". It takes no parameters; gray and
// RGB images come back as they are.
#include "pimplesfiltrationtransformer.h"
#include "filterpimples.h"
#include "frame/registration.h"
#include "common/runbyname.h"

namespace Image {

void CPimplesFiltrationTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("pimplesfiltrationtransformer", 25);
    }
    AppendConverter(converters, this, image, params);
    if (image->GetColority() != C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<CFilterPimples> fetcher = new CFilterPimples(image);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPimplesFiltrationTransformer)
