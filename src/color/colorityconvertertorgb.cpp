// The conversion to RGB, registered as "Image.ColorityConversionToRGBTransformer".
#include "colorityconvertertorgb.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"
#include "toolset/convertimageformatimpl.h"

namespace Image {

// Turns bitonal and gray sources into RGB through a fetcher that also supplies the image info of
// the result, and hands an RGB source straight back. An unknown colority raises an internal error.
void CColorityConverterToRGB::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("colorityconvertertorgb", 29);
        return;
    }
    // The parameters are merely passed on here; nothing below reads them, so there is no null
    // check on them as in the other two conversions.
    AppendConverter(converters, this, image, params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    switch (image->GetColority()) {
    case C_BW: {
        const LObj::CPtr<CConvertRLEToRGBImpl> fetcher = new CConvertRLEToRGBImpl(image);
        result = services->CreateRGBImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_Gray: {
        const LObj::CPtr<CConvertGrayToRGBImpl> fetcher = new CConvertGrayToRGBImpl(image);
        result = services->CreateRGBImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_RGB:
        // Source and result are then one object.
        result = const_cast<IImage*>(image);
        break;
    default:
        LObj::GenerateInternalError("colorityconvertertorgb", 52);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorityConverterToRGB)
