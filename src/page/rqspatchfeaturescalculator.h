// The patch features calculator, registered as "Image.Private.RQSPatchFeaturesCalculator": the grid of square
// patches inside the margins, each patch cut out by name, its run-length histograms, the black-part test and the
// normalised feature vector. Settings only; a call keeps everything it makes local, so calls may run at once.
#pragma once
#include "irqspatchfeaturescalculator.h"

namespace Image {

class CRQSPatchFeaturesCalculator : public IRQSPatchFeaturesCalculator {
public:
    void LoadFromIniFile(const LObj::CUnicodeString& path) override;
    // A count beyond 32 bits is an internal error.
    int GetFeatureCount() const override;
    // MaxStrokeLength or PatchSize below 1, or a feature count beyond 32 bits (values an archive may hold), are
    // internal errors before anything is made.
    void CalculateFeatures(const IImage* image, LObj::CArray<CPatchFeatures>& patches) const override;
    // Version 0, the five fields raw in declaration order, unchecked.
    void Serialize(LObj::CArchive& archive) override;

private:
    int32_t maxStrokeLength = -1;
    int32_t patchSize = -1;
    double offset = 0.0;
    double minBlackPart = 0.0;
    int32_t binarizationThreshold = -1;
};

} // namespace Image
