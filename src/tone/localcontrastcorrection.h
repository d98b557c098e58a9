// The pixel step of the local contrast on a gray image: every pixel's deviation from its local mean multiplied
// by a gain read by the local range (smoothed maximum minus smoothed minimum), the local mean moved toward a
// target brightness.
#pragma once
#include <cstdint>
#include "ilocalcontrastparams.h"

namespace Image {

// T0 + (noiseFactor sigma) / 10 truncated toward zero, saturated to the int range (not a number gives 0).
int32_t LocalContrastThreshold(int rangeThreshold, int noiseFactor, double noiseSigma);
// gain[d] = 256 v / max(d, 1), the ratio of the target range v to the local range d in 1/256: below the
// threshold v rises from 0 with slope 1 to targetRange at d = threshold, up to targetRange every range is
// stretched to it, from there on v = d. In 64 bits, so that no value of the two overflows.
void BuildLocalContrastGains(int targetRange, int32_t threshold, int64_t gain[256]);

// result: a new writable gray image, 255 - (((255 - s)(256 - W) + W / 2 + W B + (s - g) gain[hi - lo]) >> 8)
// clamped to 0..255, with g, s, hi, lo the pixels of gray, smoothedGray, maxEnvelope and minEnvelope, W the mean
// weight and B the target brightness; the sums in 64 bits. A smoothed maximum below the smoothed minimum counts as
// range 0. The four images have one size.
void CorrectLocalContrastGray(LObj::CPtr<IImage>& result, const IImage* gray, const IImage* maxEnvelope,
    const IImage* minEnvelope, const IImage* smoothedGray, const ILocalContrastParams* params, double noiseSigma);

} // namespace Image
