// The patch features calculator ("Image.Private.RQSPatchFeaturesCalculator"): a grid of square patches inside a
// margin, each patch whose share of black pixels is neither too small nor too large described by its four
// run-length histograms (white row runs, white column runs, black row runs, black column runs), normalised.
#pragma once
#include <lml/lml.h>
#include "tesselapi.h"

namespace Image {

// One kept patch.
struct CPatchFeatures {
    LObj::CRect Rect;           // right and bottom exclusive
    LML::CFloatVector Features; // GetFeatureCount() floats
};

class TESSEL_API IRQSPatchFeaturesCalculator : public virtual LObj::IObject {
public:
    // The five settings from the section "FeaturesCalculator"; every key required.
    virtual void LoadFromIniFile(const LObj::CUnicodeString& path) = 0;
    // 4 * MaxStrokeLength.
    virtual int GetFeatureCount() const = 0;
    // Appends the kept patches of an image of any colority in grid order, column by column.
    virtual void CalculateFeatures(const IImage* image, LObj::CArray<CPatchFeatures>& patches) const = 0;
};

} // namespace Image
