// Porous watermark retrieval: top-hat 1 inverted, dilation 2, erosion 3 with one parameter object set anew
// for each run, stretch to the fit size at 300 dpi, the fast binarizer.
#include "porouswatermarkretrievalimagetransformer.h"
#include "frame/registration.h"
#include "pageanalysishelpers.h"

namespace Image {

void CPorousWatermarkRetrievalImageTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    const LObj::CPtr<IImage> gray = StartGray(image, params, converters);
    const auto morphology = CreateObject<IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    morphology->SetOperation(GMO_WhiteTopHat);
    morphology->SetRadius(1);
    LObj::CPtr<IImage> current;
    ApplyGrayMorphology(current, gray.Ptr(), morphology.Ptr());
    LObj::CPtr<IImage> next;
    ApplyInversion(next, current.Ptr(), nullptr);
    morphology->SetOperation(GMO_Dilation);
    morphology->SetRadius(2);
    ApplyGrayMorphology(current, next.Ptr(), morphology.Ptr());
    morphology->SetOperation(GMO_Erosion);
    morphology->SetRadius(3);
    const CSize fit = FitSize(image, params);
    ApplyGrayMorphology(next, current.Ptr(), morphology.Ptr());
    ApplyStretchToSize(current, next.Ptr(), fit, 300, 300, 0, nullptr);
    ApplyFastBinarizer(result, current.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPorousWatermarkRetrievalImageTransformer)
