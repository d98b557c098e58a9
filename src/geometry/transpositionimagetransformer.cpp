// The transposition transformer, registered as "Image.TranspositionImageTransformer". Bitonal images go
// to the bitonal transposer by name; gray and RGB ones become lazy images over the tiled fetcher.
#include "transpositionimagetransformer.h"
#include "frame/registration.h"
#include "common/runbyname.h"
#include "transposeimageimpl.h"

namespace Image {

// Adds the transposition to the converter chain, then chooses the road by colority. Gray and RGB
// images get a fetcher that holds the source and computes result rows when they are requested, so
// little pixel work happens here. The size swap of GetResultSize also feeds the coordinates
// converter.
void CTranspositionImageTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("transpositionimagetransformer", 24);
        return;
    }
    AppendConverter(converters, this, image, params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    switch (image->GetColority()) {
    // This call gets no converter chain, since a second entry would transpose the coordinates
    // back.
    case C_BW:
        // The chain already holds the transposition.
        result = ApplyBWImageTransposing(image);
        break;
    case C_Gray: {
        const LObj::CPtr<CTransposeGrayImage> fetcher = new CTransposeGrayImage(image);
        // The info comes from the fetcher, not the source, because its sides and resolutions are
        // already exchanged.
        result = services->CreateGrayImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_RGB: {
        const LObj::CPtr<CTransposeRGBImage> fetcher = new CTransposeRGBImage(image);
        result = services->CreateRGBImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    default:
        LObj::GenerateInternalError("transpositionimagetransformer", 85);
        return;
    }
}

LObj::CPtr<ICoordinatesConverter> CTranspositionImageTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    // The converter needs both sizes, and taking the second from GetResultSize keeps the swap in
    // one place.
    CSize resultSize;
    GetResultSize(sourceSize, params, resultSize);
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    return creator->CreateTransposition(sourceSize, resultSize);
}

// The parameters are ignored, so null is accepted. A source of 200 x 100 gives 100 x 200.
bool CTranspositionImageTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    resultSize = CSize(sourceSize.Height, sourceSize.Width);
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CTranspositionImageTransformer)
