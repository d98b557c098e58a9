// Histogram cut points.
#include "histogramcuts.h"
#include <algorithm>
#include <cmath>

namespace Image {

// Finds a cut bin at either end of a 256-bin histogram by running sums, and turns a percentage of
// a count into a threshold for such a sum.
void FindHistogramCuts(const int32_t histogram[256], int last, int64_t lowThreshold, int64_t highThreshold, int& low,
    int& kHigh)
{
    low = 0;
    int64_t sum = 0;
    for (int i = 0; i <= last; ++i) {
        sum += histogram[i];
        if (sum > lowThreshold) {
            low = i;
            break;
        }
    }
    low = std::min(low, 254);
    kHigh = 255;
    sum = 0;
    for (int k = 0; k <= last; ++k) {
        sum += histogram[255 - k];
        if (sum > highThreshold) {
            kHigh = k;
            break;
        }
    }
    // Keeps the cuts on different bins: low = 100 with kHigh = 155 would name bin 100 twice, so
    // kHigh becomes 154, bin 101. As low is at most 254, kHigh is at least 1 here.
    if (255 - kHigh == low) {
        --kHigh;
    }
}

int64_t ClipThreshold(double count, double percent)
{
    const double t = count * percent * 0.01;
    if (std::isnan(t)) {
        return 0;
    }
    // Beyond the 64-bit range the threshold saturates rather than wrapping.
    if (t >= 9.2233720368547758e18) {
        return INT64_MAX;
    }
    if (t <= -9.2233720368547758e18) {
        return INT64_MIN;
    }
    // The cast drops the fraction: 5.5 gives 5.
    return static_cast<int64_t>(t);
}

} // namespace Image
