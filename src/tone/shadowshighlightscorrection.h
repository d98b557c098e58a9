// The pixel step of shadows/highlights on a gray image and its two smoothed masks: each pixel brightened by the
// shadow weight of its shadows mask times its own brightness, darkened by the highlight weight of its highlights
// mask times its own ink.
#pragma once
#include "tesselapi.h"

namespace Image {

// result: a new writable gray image, g - lift + drop clamped to 0..255, with
// lift = (S[255 - a] (255 - g) shadowsAmount) >> 16 and drop = (H[255 - b] g highlightsAmount) >> 16 in 64 bits,
// S and H the weight tables of the two tone widths, a and b the masks' pixels. The three images have one size.
void CorrectShadowsHighlightsGray(LObj::CPtr<IImage>& result, const IImage* gray, const IImage* shadowsMask,
    const IImage* highlightsMask, int shadowsToneWidth, int shadowsAmount, int highlightsToneWidth, int highlightsAmount);

} // namespace Image
