// The automatic garbage size of a bitonal image: a histogram of the pixel counts of its 8-connected black
// areas, with bins scaled by the resolution, and the valley after its first peak.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

class CGarbageSizeCalculator {
public:
    explicit CGarbageSizeCalculator(const IImage* image);
    ~CGarbageSizeCalculator();
    CGarbageSizeCalculator(const CGarbageSizeCalculator&) = delete;
    CGarbageSizeCalculator& operator=(const CGarbageSizeCalculator&) = delete;

    // Each leaves the size, or -1 when none is found, in the result.
    void Calculate();
    void CalculateRepeated();
    int GetResult() const { return result; }

    // The state after the last calculation: the bins, the pixel counts one bin covers, the number of areas.
    const LObj::CFastArray<int32_t, 400>& GetHistogram() const { return histogram; }
    int GetBinWidth() const { return binWidth; }
    int GetTotal() const { return total; }

private:
    int64_t InitialBinCount() const;
    void BuildHistogram();
    void MergeBins(int64_t factor);
    bool FindThreshold(int& threshold) const;
    // Ceiling of r^2 times the constant, over the bin width.
    int64_t ScaledSquare(const LObj::rational& constant) const;

    LObj::CPtr<const IImage> image;
    int32_t resolution = 200;
    int32_t result = -1;
    LObj::CFastArray<int32_t, 400> histogram;
    int32_t total = 0;
    int32_t binWidth = 1;
};

} // namespace Image
