// The histogram clusterizer: stretches of bins around the peaks of a smoothed histogram, grown from the highest
// peak down until the curve has fallen far enough or flattened, then negligible clusters and shoulders of a
// neighbour dropped. Pure integer work on at most 256 bins; sorts keep the order of equal values.
#pragma once
#include <cstdint>
#include <loamobj/loamobj.h>

namespace Image {

// Bins first <= b <= last hold a peak for skipping; the raw peak lies in first <= b < last; last may equal n.
struct CHistogramCluster {
    int32_t first;
    int32_t last;
    int32_t peak;
    int32_t peakCount;
};

struct CHistogramPeak {
    int bin;
    int value;
};

// histogram: bins 0..255 raw, 256..511 smoothed; n in 1..256 (else an internal error). Appends the clusters by
// first bin.
void ClusterizeHistogram(const int32_t histogram[512], int n, LObj::CArray<CHistogramCluster>& clusters);

// The peaks of the first n bins of s, left to right.
LObj::CArray<CHistogramPeak> FindHistogramPeaks(const int32_t* s, int n);
// Where the cluster of peak (P, V) begins, walking left no further than L; scale = 256 / the highest peak.
int GrowClusterLeft(const int32_t* s, int L, int P, int V, double scale);
// Where it ends (exclusive), walking right no further than R.
int GrowClusterRight(const int32_t* s, int R, int P, int V, double scale);
// Drops negligible clusters and shoulders, then sorts by first bin.
void FinalizeHistogramClusters(const int32_t* s, LObj::CArray<CHistogramCluster>& clusters);
// The height of a cluster's own peak on s: 0 for a cluster that only falls away from a neighbour.
int MeasureClusterPeak(const int32_t* s, const CHistogramCluster& c);

} // namespace Image
