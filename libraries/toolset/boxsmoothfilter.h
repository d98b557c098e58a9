// Box smoothing of gray and RGB images over an odd window by running sums (cost flat in the window), and
// the noise estimate of a gray image from its flattest 21 x 21 windows, as one value or per brightness band.
#pragma once
#include <cstdint>
#include <vector>
#include "pixeltraits.h"

namespace Image {

class CBoxSmoothFilter {
public:
    // Both sides odd and at least 3.
    explicit CBoxSmoothFilter(CSize window);

    // A writable copy of a gray or RGB image, every value (each channel apart) the rounded mean of the
    // window around it, rows and columns beyond the border repeating the border ones.
    void Smooth(LObj::CPtr<IImage>& result, const IImage* image);
    // The least dispersion of the 21 x 21 windows whose mean lies in 52 ... 203.
    void EstimateNoiseSigma(const IImage* image, double* sigma);
    void EstimateNoiseSigma(const IImage* image, double& sigma) { EstimateNoiseSigma(image, &sigma); }
    // The least dispersion per band of window mean; bands.Size() bands, -1.0 where no window fell.
    void EstimateBandDispersions(const IImage* image, LObj::CArray<double>& bands);

private:
    template <class TColor> void SmoothInPlace(typename CPixelTraits<TColor>::Writer* writer);
    template <class TVisit> void VisitNoiseWindows(const IImage* image, const TVisit& visit);

    int width = 0;
    int height = 0;
    int rx = 0;
    int ry = 0;
    int64_t area = 0;
    // (s * multiplier) >> shift = s / area for every window sum s + area / 2 (0 when the sums count wide).
    uint64_t multiplier = 0;
    int shift = 0;
    // Rings of rows of horizontal sums (and sums of squares), scratch of each call.
    std::vector<uint32_t> sums;
    std::vector<uint32_t> squares;
};

} // namespace Image
