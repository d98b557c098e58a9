// The patch classifier, registered as "Image.Private.RQSImagePatchClassifier": a two-class model, a features
// calculator and a threshold per class. Classify only reads them, so one classifier serves many threads at once.
#pragma once
#include "irqsimagepatchclassifier.h"

namespace Image {

class CRQSImagePatchClassifier : public IRQSImagePatchClassifier {
public:
    LObj::CPtr<LML::IModel> GetModel() const override { return model; }
    void SetModel(LML::IModel* value) override;
    LObj::CPtr<IRQSPatchFeaturesCalculator> GetFeaturesCalculator() const override { return calculator; }
    void SetFeaturesCalculator(IRQSPatchFeaturesCalculator* value) override;
    const CThresholds& GetThresholds() const override { return thresholds; }
    void SetThresholds(const CThresholds& values) override;
    int Classify(const IImage* image) const override;
    int Classify(const IImage* image, CPatchClassification& details) const override;
    // Version 1: the model and the calculator as objects (another interface raises ERR_BAD_ARCHIVE), then the
    // thresholds raw; a version-0 archive leaves the thresholds as they are.
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<LML::IModel> model;
    LObj::CPtr<IRQSPatchFeaturesCalculator> calculator;
    double thresholds[2] = { 0.0, 0.0 };
};

} // namespace Image
