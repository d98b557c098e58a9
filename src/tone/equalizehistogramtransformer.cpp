// The equalization transformer. It reads neither the parameter object nor the converter chain.
#include "equalizehistogramtransformer.h"
#include "common/lazyimage.h"
#include "equalizehistogramimpl.h"
#include "frame/registration.h"

namespace Image {

// Picks the equalizing fetcher by colority and wraps it in a lazy image that carries the source's
// own image info. The histogram is read during this call, because constructing the fetcher builds
// its table, while the rows are mapped later, as they are fetched.
void CEqualizeHistogramTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* /*params*/, ICompoundCoordinatesConverter* /*converters*/)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("equalizehistogramtransformer", 24);
        return;
    }
    const int colority = image->GetColority();
    // Bitonal images are refused, not passed through. Both checks come before any assignment, so
    // result keeps its earlier value here.
    if (colority != C_Gray && colority != C_RGB) {
        LObj::GenerateInternalError("equalizehistogramtransformer", 29);
        return;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (colority == C_Gray) {
        result = CreateLazyImage(services.Ptr(), info.Ptr(), LObj::CPtr<CEqualizeHistogramGrayImpl>(new CEqualizeHistogramGrayImpl(image)).Ptr());
    } else {
        result = CreateLazyImage(services.Ptr(), info.Ptr(), LObj::CPtr<CEqualizeHistogramRGBImpl>(new CEqualizeHistogramRGBImpl(image)).Ptr());
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CEqualizeHistogramTransformer)
