// The conversion to bitonal, registered as "Image.ColorityConversionToRLETransformer".
#include "colorityconvertertorle.h"
#include "frame/registration.h"
#include "icolorityconversionparams.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"
#include "toolset/convertimageformatimpl.h"

namespace Image {

// Reduces gray and RGB sources to bitonal through a fetcher that carries the threshold, and hands
// a bitonal source straight back. The parameters are required even for a bitonal source, although
// the threshold then has no effect.
void CColorityConverterToRLE::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("colorityconvertertorle", 26);
        return;
    }
    if (image == nullptr) {
        LObj::GenerateInternalError("colorityconvertertorle", 35);
        return;
    }
    AppendConverter(converters, this, image, params);
    const uint8_t threshold = CheckCast<IColorityConversionParams>(params)->GetThreshold();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    switch (image->GetColority()) {
    case C_BW:
        result = const_cast<IImage*>(image);
        break;
    case C_Gray: {
        const LObj::CPtr<CConvertGrayToRLEImpl> fetcher = new CConvertGrayToRLEImpl(image);
        // The fetcher has to know the threshold before it goes to CreateBWImage, which takes no
        // threshold of its own; the RGB branch keeps the same order.
        fetcher->SetThreshold(threshold);
        result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_RGB: {
        const LObj::CPtr<CConvertRGBToRLEImpl> fetcher = new CConvertRGBToRLEImpl(image);
        fetcher->SetThreshold(threshold);
        // The image info comes from the fetcher, since the result differs in colority from the
        // source.
        result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    default:
        LObj::GenerateInternalError("colorityconvertertorle", 59);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorityConverterToRLE)
