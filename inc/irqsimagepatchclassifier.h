// The patch classifier ("Image.Private.RQSImagePatchClassifier"): a two-class model over the kept patches of a
// features calculator, the probabilities weighted by patch area; the best class wins when it beats its threshold.
#pragma once
#include "irqspatchfeaturescalculator.h"

namespace Image {

// One classified patch and the class the model prefers for it.
struct CPatchClass {
    LObj::CRect Rect;
    int Class = -1;
};

struct CPatchClassification {
    LObj::CArray<CPatchClass> Patches;  // in patch order
    double ClassWeights[2] = { 0, 0 }; // area-weighted probability of each class
};

class TESSEL_API IRQSImagePatchClassifier : public virtual LObj::IObject {
public:
    typedef double CThresholds[2];

    virtual LObj::CPtr<LML::IModel> GetModel() const = 0;
    // Null is an internal error.
    virtual void SetModel(LML::IModel* model) = 0;
    virtual LObj::CPtr<IRQSPatchFeaturesCalculator> GetFeaturesCalculator() const = 0;
    // Null is an internal error.
    virtual void SetFeaturesCalculator(IRQSPatchFeaturesCalculator* calculator) = 0;
    virtual const CThresholds& GetThresholds() const = 0;
    virtual void SetThresholds(const CThresholds& thresholds) = 0;
    // 0 or 1; 0 when no patch is kept or the best weight does not beat its threshold.
    virtual int Classify(const IImage* image) const = 0;
    // The same, with every classified patch and the class weights; details must hold no patches.
    virtual int Classify(const IImage* image, CPatchClassification& details) const = 0;
};

} // namespace Image
