// The fast quality estimate of a gray page: 28 features measured over 64 x 64 blocks inside margins of a
// hundredth of each side, in integers per block and turned into floats only at the end.
#pragma once
#include <loamobj/array.h>
#include "tesselapi.h"

namespace Image {

enum TFastQualityFeature {
    FQF_OrientationRatioHorizontal,
    FQF_OrientationRatioVertical,
    FQF_OrientationRatioDiagonal1,
    FQF_OrientationRatioDiagonal2,
    FQF_MeanRatio,
    FQF_LowDynamicRangeBlocksRatio,
    FQF_DarkBlocksRatio,
    FQF_TextBlocksRatio,
    FQF_Perimeter,
    FQF_DynamicRange,
    FQF_LowDRMeanLuminance,
    FQF_Impulse,
    FQF_Minimum,
    FQF_Maximum,
    FQF_HorLettersStrokesWidth,
    FQF_VertLettersStrokesWidth,
    FQF_LettersWidth,
    FQF_LettersHeight,
    FQF_WhiteStrokes,
    FQF_WhiteSpace,
    FQF_SuspiciousBlocksRatio,
    FQF_SigmaRatio,
    FQF_SigmaRatioTextToNonText,
    FQF_SigmaRatioGlobalToNonText,
    FQF_SigmaRatioGlobalToText,
    FQF_AverageSigmaLuminanceTextBlock,
    FQF_AverageSigmaLuminanceGlobal,
    FQF_AverageSigmaLuminanceNonTextBlock,
    FQF_Count
};

struct CFastQualityFeatureName {
    int Index;
    const char* Name;
};
// The features' names in index order ("FQF_MeanRatio", ...).
extern const CFastQualityFeatureName FastQualityFeatureNames[FQF_Count];

// 0: features holds the FQF_Count features; -1: the image is not gray; -2: no complete block lies inside the
// margins. In the last two cases features is left as it was. Holds at most 66 source rows at a time.
int FastQualityDetectorOld(const IImage* image, LObj::CArray<float>& features);

// One block's dark-pixel masks, bit i of row y for pixel (x0 + i, y0 + y); the scalar reference of the vector
// road, which must give the same bits.
void DarkMasksScalar(const CGrayColor* const* rows, int x0, int threshold, uint64_t* masks, int count);
void DarkMasks(const CGrayColor* const* rows, int x0, int threshold, uint64_t* masks, int count);

} // namespace Image
