// The preprocessing by image class: gray conversion, the classifier from the model cache, the class's chain.
#include "rqspreprocessingtransformer.h"
#include "frame/registration.h"
#include "irqspreprocessor.h"
#include "tesselpatternsmanager.h"
#include "toolset/objectmodel.h"

namespace Image {

void CRQSPreprocessingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject*,
    ICompoundCoordinatesConverter*)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rqspreprocessingtransformer", 30);
        return;
    }
    // One gray image serves both the classifier and the chain, so the class is decided on the very
    // pixels that are then processed.
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
    LObj::CPtr<IRQSImagePatchClassifier> classifier;
    {
        // The block gives up this call's manager reference before the longer work starts; the
        // classifier is held by its own pointer.
        const LObj::CPtr<CTesselPatternsManager> manager = GetPatternsManager();
        classifier = LoadClassifier(manager.Ptr());
    }
    if (classifier == nullptr) {
        LObj::GenerateInternalError("rqspreprocessingtransformer", 41);
        return;
    }
    // Class 0 also stands for an image with no kept patch, so such an image comes out merely gray.
    const int imageClass = classifier->Classify(gray.Ptr());
    CreateObject<IRQSPreprocessor>(L"Image.Private.RQSPreprocessor")->Preprocess(result, gray.Ptr(), imageClass);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRQSPreprocessingTransformer)
