// The Gabor filtering transformer, registered as "Image.GaborFilteringTransformer".
#include "gaborfilteringtransformer.h"
#include <cstring>
#include "frame/registration.h"
#include "igaborfilteringparams.h"
#include "recursivegabor.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGaborFilteringTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("gaborfilteringtransformer", 26);
    }
    // Comes before the early returns, so the bitonal and the blank result are also covered by a
    // converter.
    AppendConverter(converters, this, image, params);
    if (image->GetColority() == C_BW) {
        // No copy is made: result and source are one object, and writing to one changes the other.
        // The parameters are not examined on this path, so null is accepted for bitonal images.
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("gaborfilteringtransformer", 37);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = CheckedPointer(info.Ptr())->GetWidth();
    const int height = info->GetHeight();
    // Too small for the engine on both sides: a blank result, whatever the parameters are.
    if (width <= 3 && height <= 3) {
        const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
        LObj::CPtr<IImage> blank = services->CreateWritableGrayImage(info.Ptr(), 4);
        const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(blank.Ptr());
        for (int y = 0; y < height; ++y) {
            std::memset(writer->GetLineBuffer(y), 0, static_cast<size_t>(width));
            writer->ReleaseLine(y);
        }
        result = blank;
        return;
    }
    const IGaborFilteringParams* gabor = CheckCast<IGaborFilteringParams>(params);
    // The constructor checks the parameters and derives all coefficients, so bad values fail
    // before any pixel is read.
    CRecursiveGabor engine(gabor->GetWavelength(), gabor->GetAngle(), gabor->GetSigma(), gabor->GetAspectRatio());
    // Apply has its own demands, a gray image with both sides at least 4, and raises an internal
    // error otherwise.
    engine.Apply(result, image);
    // Gives back the working buffer of 16 bytes per pixel; the destructor then finds it already
    // released.
    engine.ReleaseBuffer();
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGaborFilteringTransformer)
