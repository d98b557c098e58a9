// The cut points of a brightness histogram shared by auto contrast and auto levels: the first bin from the
// bottom and the count of bins from the top at which a running sum passes its threshold.
#pragma once
#include <cstdint>

namespace Image {

// low: the first i in 0..last at which h[0] + ... + h[i] exceeds lowThreshold (0 if none), at most 254.
// kHigh: the first k in 0..last at which h[255] + ... + h[255 - k] exceeds highThreshold (255 if none), one
// less when 255 - kHigh would equal low.
void FindHistogramCuts(const int32_t histogram[256], int last, int64_t lowThreshold, int64_t highThreshold, int& low,
    int& kHigh);

// floor(count * percent * 0.01) as a 64-bit integer, saturated, NaN to 0.
int64_t ClipThreshold(double count, double percent);

} // namespace Image
