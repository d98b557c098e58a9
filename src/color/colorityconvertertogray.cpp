// The conversion to gray, registered as "Image.ColorityConversionToGrayTransformer".
#include "colorityconvertertogray.h"
#include "frame/registration.h"
#include "icolorityconversionparams.h"
#include "toolset/objectmodel.h"
#include "rgbtograyinvertedfetcher.h"
#include "common/runbyname.h"
#include "toolset/convertimageformatimpl.h"

namespace Image {

// Picks a route to gray by the colority of the source, then inverts where the route's natural
// output is the opposite of what the parameters ask for. The bitonal and RGB routes build a
// fetcher and let the image services create the image from it; a gray source needs no fetcher.
void CColorityConverterToGray::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("colorityconvertertogray", 26);
        return;
    }
    if (image == nullptr) {
        LObj::GenerateInternalError("colorityconvertertogray", 35);
        return;
    }
    AppendConverter(converters, this, image, params);
    const bool brightness = CheckCast<IColorityConversionParams>(params)->GetInvertedGray();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    switch (image->GetColority()) {
    case C_BW: {
        const LObj::CPtr<CConvertRLEToGrayImpl> fetcher = new CConvertRLEToGrayImpl(image);
        result = services->CreateGrayImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        // The bitonal route yields ink density, so it is brightness that needs the extra
        // inversion; the RGB route below tests the opposite condition.
        if (brightness) {
            result = ApplyInversion(result.Ptr(), nullptr);
        }
        break;
    }
    case C_Gray:
        // A gray source is taken to hold ink density already. Without inversion the caller gets
        // the source object itself, not a copy.
        result = brightness ? ApplyInversion(image, nullptr) : LObj::CPtr<IImage>(const_cast<IImage*>(image));
        break;
    case C_RGB: {
        // The primitives give brightness; ink density is its inversion.
        const LObj::CPtr<CRGBToGrayInvertedFetcher> fetcher = new CRGBToGrayInvertedFetcher(image);
        result = services->CreateGrayImage(image->GetImageInfo().Ptr(), fetcher.Ptr());
        if (!brightness) {
            result = ApplyInversion(result.Ptr(), nullptr);
        }
        break;
    }
    default:
        LObj::GenerateInternalError("colorityconvertertogray", 66);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorityConverterToGray)
