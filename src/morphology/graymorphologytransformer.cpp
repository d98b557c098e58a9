// The gray morphology transformer, registered as "Image.GrayMorphologyTransformer".
#include "graymorphologytransformer.h"
#include "frame/registration.h"
#include "igraymorphologyparams.h"
#include "minmaxfilter.h"
#include "toolset/colorcomponentsmerger.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGrayMorphologyTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("graymorphologytransformer", 34);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("graymorphologytransformer", 35);
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    AppendConverter(converters, this, image, params);
    const IGrayMorphologyParams* morphology = CheckCast<IGrayMorphologyParams>(params);
    const int radius = morphology->GetRadius();
    const int operation = morphology->GetOperation();
    const int direction = morphology->GetDirection();
    result = ProcessInvertedPlanes(image, [&](IImage* plane) { ApplyOperation(plane, operation, radius, direction); });
}

void CGrayMorphologyTransformer::ApplyOperation(IImage* image, int operation, int radius, int direction)
{
    CMinMaxFilter filter(radius);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const auto copy = [&] { return services->CreateWritableCopy(image, 4); };
    LObj::CPtr<IImage> t;
    switch (operation) {
    case GMO_Dilation:
        filter.ApplyMax(image, direction);
        break;
    case GMO_Erosion:
        filter.ApplyMin(image, direction);
        break;
    case GMO_Closing:
        filter.ApplyMax(image, direction);
        filter.ApplyMin(image, direction);
        break;
    case GMO_Opening:
        filter.ApplyMin(image, direction);
        filter.ApplyMax(image, direction);
        break;
    case GMO_Gradient:
        t = copy();
        filter.ApplyMax(t.Ptr(), direction);
        filter.ApplyMin(image, direction);
        StoreInvertedDifference(image, t.Ptr());
        break;
    case GMO_ExternalGradient:
        t = copy();
        filter.ApplyMax(t.Ptr(), direction);
        StoreInvertedDifference(image, t.Ptr());
        break;
    case GMO_InternalGradient:
        t = copy();
        filter.ApplyMin(image, direction);
        StoreInvertedDifference(image, t.Ptr());
        break;
    case GMO_BlackTopHat:
        t = copy();
        filter.ApplyMax(t.Ptr(), direction);
        filter.ApplyMin(t.Ptr(), direction);
        StoreInvertedDifference(image, t.Ptr());
        break;
    case GMO_WhiteTopHat:
        t = copy();
        filter.ApplyMin(image, direction);
        filter.ApplyMax(image, direction);
        StoreInvertedDifference(image, t.Ptr());
        break;
    default:
        LObj::GenerateInternalError("graymorphologytransformer", 158);
    }
}

void CGrayMorphologyTransformer::StoreInvertedDifference(IImage* target, const IImage* subtrahend)
{
    const LObj::CPtr<IImageInfo> targetInfo = CheckedPointer(target)->GetImageInfo();
    const LObj::CPtr<IImageInfo> subtrahendInfo = CheckedPointer(subtrahend)->GetImageInfo();
    const int width = targetInfo->GetWidth();
    const int height = targetInfo->GetHeight();
    if (subtrahendInfo->GetWidth() != width) {
        LObj::GenerateInternalError("graymorphologytransformer", 171);
    }
    if (subtrahendInfo->GetHeight() != height) {
        LObj::GenerateInternalError("graymorphologytransformer", 172);
    }
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(subtrahend);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target);
    for (int y = 0; y < height; ++y) {
        const uint8_t* t = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        uint8_t* i = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            i[x] = static_cast<uint8_t>(i[x] + 255 - t[x]);
        }
        writer->ReleaseLine(y);
        reader->ReleaseLine(y);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGrayMorphologyTransformer)
