// The histogram clusterizer.
#include "histogramclusterizer.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Image {

namespace {

void CheckBinCount(int n)
{
    if (n < 1 || n > 256) {
        LObj::GenerateInternalError("histogramclusterizer", 15);
    }
}

// A drop from V to a at distance k shallow enough to call the curve flat there.
bool Flattened(int a, int V, int k, double scale)
{
    // The slope is an integer quotient, truncated before it is scaled. With V = 256 as the highest
    // peak (scale 1), a = 80 at k = 60 gives 2 and counts as flat; at k = 50 it gives 3 and does
    // not. k is negative on the left walk and must not be 0.
    return 3LL * a <= V && std::abs((a - V) / k) * scale <= 2.7;
}

// Ties keep their order, so of two equally high peaks the left one is grown first.
template <class T, class TLess> void StableSort(LObj::CArray<T>& items, TLess less)
{
    std::vector<T> sorted(items.begin(), items.end());
    std::stable_sort(sorted.begin(), sorted.end(), less);
    for (int i = 0; i < items.Size(); ++i) {
        items[i] = sorted[static_cast<size_t>(i)];
    }
}

} // namespace

// Rises and falls alternate, and equal neighbours stay in the current run, so a plateau yields one
// peak at its last bin: 1 3 3 2 4 gives bin 2 with 3 and bin 4 with 4. A constant curve has no
// peaks.
LObj::CArray<CHistogramPeak> FindHistogramPeaks(const int32_t* s, int n)
{
    CheckBinCount(n);
    LObj::CArray<CHistogramPeak> peaks;
    int i = 0;
    while (i < n && s[i] == s[0]) {
        ++i;
    }
    if (i == n) {
        return peaks;
    }
    bool rising = s[i] > s[0];
    if (!rising) {
        peaks.Add(CHistogramPeak{i - 1, s[i - 1]});
    }
    while (i < n) {
        int d = i + 1;
        if (rising) {
            while (d < n && s[d] >= s[d - 1]) {
                ++d;
            }
            peaks.Add(CHistogramPeak{d - 1, s[d - 1]});
        } else {
            while (d < n && s[d] <= s[d - 1]) {
                ++d;
            }
        }
        rising = !rising;
        i = d;
    }
    return peaks;
}

int GrowClusterLeft(const int32_t* s, int L, int P, int V, double scale)
{
    int i = P - 1, k = -1;
    if (i <= L) {
        return L;
    }
    for (;;) {
        const int a = s[i];
        if (12LL * a < V || Flattened(a, V, k, scale)) {
            break;
        }
        --i;
        --k;
        if (i <= L) {
            return L;
        }
    }
    // Still falling outwards: go on to the first bin at or below V / 50 or to the foot of the
    // slope, whichever is nearer the peak. j may pass L by one, but m stays at L or above, so the
    // result does too.
    if (s[i + 1] > s[i]) {
        int j = i - 1;
        while (j >= L && s[j] > V / 50) {
            --j;
        }
        int m = i - 1;
        while (m > L && s[m] > s[m - 1]) {
            --m;
        }
        return std::max(j, m);
    }
    // A dip between i and the peak: its bottom.
    int m = i + 1;
    while (m < P && s[m] < s[m - 1]) {
        ++m;
    }
    return m;
}

int GrowClusterRight(const int32_t* s, int R, int P, int V, double scale)
{
    int i = P + 1, k = 1;
    if (i >= R) {
        return R;
    }
    for (;;) {
        const int a = s[i];
        if (12LL * a <= V || Flattened(a, V, k, scale)) {
            break;
        }
        ++i;
        ++k;
        if (i >= R) {
            return R;
        }
    }
    // The curve climbs again, so step back to the bottom of the dip. That bin becomes the
    // exclusive end.
    if (s[i - 1] < s[i]) {
        int m = i - 1;
        while (m > P && s[m] > s[m - 1]) {
            --m;
        }
        return m;
    }
    int j = i;
    while (j < R && s[j] > V / 50) {
        ++j;
    }
    int m = i + 1;
    while (m < R && s[m] < s[m - 1]) {
        ++m;
    }
    return std::min(j, m);
}

int MeasureClusterPeak(const int32_t* s, const CHistogramCluster& c)
{
    // A peak on the border may be the slope of a neighbour. Skip the bins that fall away from it
    // and take the highest one after them: 9 7 5 6 gives 6, while 9 7 5 gives 0.
    if (c.peak == c.first) {
        int m = c.first + 1;
        while (m < c.last && s[m] <= s[m - 1]) {
            ++m;
        }
        return m >= c.last ? 0 : *std::max_element(s + m, s + c.last);
    }
    if (c.peak == c.last) {
        int m = c.last - 1;
        while (m > c.first && s[m] >= s[m - 1]) {
            --m;
        }
        return m <= c.first ? 0 : *std::max_element(s + c.first, s + m);
    }
    return c.peakCount;
}

void FinalizeHistogramClusters(const int32_t* s, LObj::CArray<CHistogramCluster>& clusters)
{
    if (clusters.IsEmpty()) {
        return;
    }
    // Highest first, so the cut below can drop the whole tail at the first cluster under 1/160 of
    // the top: for 1600, a count of 10 stays and 9 goes.
    StableSort(clusters, [](const CHistogramCluster& a, const CHistogramCluster& b) { return a.peakCount > b.peakCount; });
    const int64_t c0 = clusters[0].peakCount;
    for (int i = 1; i < clusters.Size(); ++i) {
        if (160 * static_cast<int64_t>(clusters[i].peakCount) < c0) {
            while (clusters.Size() > i) {
                clusters.DeleteAt(clusters.Size() - 1);
            }
            break;
        }
    }
    // Lowest first and by falling index, so a deletion leaves the indices still to come intact,
    // and a dropped cluster no longer counts as a neighbour of a higher one. Cluster 0 is not
    // tested.
    for (int i = clusters.Size() - 1; i >= 1; --i) {
        const CHistogramCluster c = clusters[i];
        if (12 * static_cast<int64_t>(c.peakCount) >= c0) {
            continue;
        }
        bool neighboured = false;
        int m = 0;
        for (int x = 0; x < clusters.Size(); ++x) {
            if (x != i && (clusters[x].last == c.first || clusters[x].first == c.last)) {
                m = neighboured ? std::min(m, clusters[x].peakCount) : clusters[x].peakCount;
                neighboured = true;
            }
        }
        // m is the lower of the touching neighbours' counts. An own peak of 5 rounds from 7.5 to 8
        // and is dropped from m = 9 up.
        if (neighboured && std::llround(1.5 * MeasureClusterPeak(s, c)) < m) {
            clusters.DeleteAt(i);
        }
    }
    StableSort(clusters, [](const CHistogramCluster& a, const CHistogramCluster& b) { return a.first < b.first; });
}

void ClusterizeHistogram(const int32_t histogram[512], int n, LObj::CArray<CHistogramCluster>& clusters)
{
    CheckBinCount(n);
    const int32_t* r = histogram;
    const int32_t* s = histogram + 256;
    LObj::CArray<CHistogramPeak> peaks = FindHistogramPeaks(s, n);
    if (peaks.IsEmpty()) {
        return;
    }
    StableSort(peaks, [](const CHistogramPeak& a, const CHistogramPeak& b) { return a.value > b.value; });
    // For non-negative counts the divisor is at least 1: a curve with a peak is not constant, so
    // its highest value is above 0.
    const double scale = 256.0 / peaks[0].value;
    LObj::CArray<CHistogramCluster> found;
    for (const CHistogramPeak& p : peaks) {
        const int P = p.bin, V = p.value;
        int L = 0, R = n;
        bool inside = false;
        for (const CHistogramCluster& c : found) {
            // Both borders count as inside. A peak that passes lies strictly between its
            // neighbours, which become the limits L and R of its growth.
            inside = inside || (c.first <= P && P <= c.last);
            if (c.last < P) {
                L = std::max(L, c.last);
            }
            if (c.first > P) {
                R = std::min(R, c.first);
            }
        }
        if (inside) {
            continue;
        }
        const int left = P == L ? L : GrowClusterLeft(s, L, P, V, scale);
        const int right = P == R ? R : GrowClusterRight(s, R, P, V, scale);
        int peak = left;
        for (int b = left; b < right; ++b) {
            if (r[b] > r[peak]) {
                peak = b;
            }
        }
        found.Add(CHistogramCluster{left, right, peak, r[peak]});
    }
    FinalizeHistogramClusters(s, found);
    for (const CHistogramCluster& c : found) {
        clusters.Add(c);
    }
}

} // namespace Image
