// Watermark retrieval: erosion by the letters size clamped to 1..6, stretch to the fit size at 300 dpi, Gauss
// 0.5, unsharp mask 4 / 10 / 0, the fast binarizer.
#include "watermarkretrievalimagetransformer.h"
#include <algorithm>
#include "frame/registration.h"
#include "imagepreprocessor.h"
#include "pageanalysishelpers.h"

namespace Image {

// Runs a fixed chain of image steps, each reading the previous step's output, from the gray page
// to a binarized one. The letters size is measured at full resolution, before the stretch, because
// the erosion works at that scale.
void CWatermarkRetrievalImageTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    const LObj::CPtr<IImage> gray = StartGray(image, params, converters);
    // An estimate of 0 (nothing measured) becomes radius 1, 4 stays 4, and 9 becomes 6.
    const int size = std::min(6, std::max(1, EstimateLettersSize(gray.Ptr())));
    const auto morphology = CreateObject<IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    morphology->SetOperation(GMO_Erosion);
    morphology->SetRadius(size);
    const CSize fit = FitSize(image, params);
    LObj::CPtr<IImage> current;
    ApplyGrayMorphology(current, gray.Ptr(), morphology.Ptr());
    LObj::CPtr<IImage> next;
    ApplyStretchToSize(next, current.Ptr(), fit, 300, 300, 0, nullptr);
    // From here current and next swap roles, so no step reads the image it writes.
    ApplyGaussSmoothing(current, next.Ptr(), 0.5);
    const auto sharpening = CreateObject<IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    sharpening->SetSigma(4.0);
    sharpening->SetAmount(10.0);
    sharpening->SetThreshold(0);
    ApplyUnsharpMask(next, current.Ptr(), sharpening.Ptr());
    ApplyFastBinarizer(result, next.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CWatermarkRetrievalImageTransformer)
