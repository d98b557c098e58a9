// The patch classifier: every kept patch through the model, the two probabilities weighted by patch area, the
// heavier class (a tie to class 1) answered when it beats its threshold, class 0 otherwise.
#include "rqsimagepatchclassifier.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Refuses null, so a model set earlier stays in place. The model's class and feature counts are
// not tested here but in Classify, so the model and the calculator can be set in either order.
void CRQSImagePatchClassifier::SetModel(LML::IModel* value)
{
    if (value == nullptr) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 52);
        return;
    }
    model = value;
}

void CRQSImagePatchClassifier::SetFeaturesCalculator(IRQSPatchFeaturesCalculator* value)
{
    if (value == nullptr) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 61);
        return;
    }
    calculator = value;
}

void CRQSImagePatchClassifier::SetThresholds(const CThresholds& values)
{
    thresholds[0] = values[0];
    thresholds[1] = values[1];
}

// The record made here starts empty, which the overload requires; the patch list and weights
// gathered in it are dropped.
int CRQSImagePatchClassifier::Classify(const IImage* image) const
{
    CPatchClassification details;
    return Classify(image, details);
}

int CRQSImagePatchClassifier::Classify(const IImage* image, CPatchClassification& details) const
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 80);
        return 0;
    }
    // Patches are appended below, so a record reused from an earlier call would mix the patches of
    // two images.
    if (!details.Patches.IsEmpty()) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 84);
        return 0;
    }
    if (model == nullptr || calculator == nullptr) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 88);
        return 0;
    }
    // The weights and the thresholds have two entries each, indexed by class.
    if (model->GetClassCount() != 2) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 92);
        return 0;
    }
    // A model of another length than the calculator's vectors is refused before any feature is made.
    if (model->GetFeatureCount() != calculator->GetFeatureCount()) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 97);
        return 0;
    }
    // Cleared before the patches are made, so an image with no kept patch still leaves defined
    // weights.
    details.ClassWeights[0] = 0.0;
    details.ClassWeights[1] = 0.0;
    LObj::CArray<CPatchFeatures> patches;
    calculator->CalculateFeatures(image, patches);
    // Without patches the answer is class 0, and the division by the total area further down is
    // never reached with a zero total.
    if (patches.IsEmpty()) {
        return 0;
    }
    int32_t total = 0;
    LML::CClassificationResult result;
    for (const CPatchFeatures& patch : patches) {
        model->Classify(patch.Features.SparseVector(), result);
        if (result.Probabilities.Size() != 2) {
            LObj::GenerateInternalError("rqsimagepatchclassifier", 112);
            return 0;
        }
        CPatchClass patchClass;
        patchClass.Rect = patch.Rect;
        patchClass.Class = result.PreferredClass;
        details.Patches.Add(patchClass);
        const int32_t area = patch.Rect.Area();
        // Areas 100 and 300 with class 1 probabilities 0.2 and 0.6 add 20 and 180; divided by the
        // total of 400, class 1 weighs 0.5.
        for (int c = 0; c < 2; ++c) {
            details.ClassWeights[c] += area * result.Probabilities[c];
        }
        total += area;
    }
    const double scale = 1.0 / total;
    details.ClassWeights[0] *= scale;
    details.ClassWeights[1] *= scale;
    // The second comparison runs against the first weight, so equal weights move the choice to
    // class 1. A NaN weight fails its comparison; if both fail, the index stays -1 and is
    // reported.
    double best = 0.0;
    int index = -1;
    if (details.ClassWeights[0] >= best) {
        best = details.ClassWeights[0];
        index = 0;
    }
    if (details.ClassWeights[1] >= best) {
        best = details.ClassWeights[1];
        index = 1;
    }
    if (index < 0) {
        LObj::GenerateInternalError("rqsimagepatchclassifier", 139);
        return 0;
    }
    // The comparison is strict: weights 0.4 and 0.6 with a class 1 threshold of 0.6 give 0. When
    // class 0 is heavier both branches give 0, so only the class 1 threshold can alter the answer.
    return best > thresholds[index] ? index : 0;
}

// The order of these calls is the archive's layout; a further field belongs after the thresholds,
// under a higher version number.
void CRQSImagePatchClassifier::Serialize(LObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(1);
    SerializeObject(archive, model);
    SerializeObject(archive, calculator);
    if (version >= 1) {
        SerializeRaw(archive, thresholds[0]);
        SerializeRaw(archive, thresholds[1]);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRQSImagePatchClassifier)
