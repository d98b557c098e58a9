// A Laplacian pyramid of a gray image in 8-bit integers: Gaussian levels reduced by (1, 8, 14, 8, 1) / 32 and
// detail levels (a level minus the next one expanded, biased by 127), the rounding dithered from a table drawn
// from the C runtime's generator reseeded with 0; detail levels scaled in place; the image rebuilt.
#pragma once
#include <cstdint>
#include <vector>
#include "tesselapi.h"
#include "toolset/padimagetopyramidsize.h"

namespace Image {

class CLaplacianPyramid {
public:
    // levels from 1 to k - 1, 2^k the least power of two not below the smaller side.
    CLaplacianPyramid(const IImage* image, int levels);

    LObj::CPtr<IImage> Reduce(const IImage* image);
    LObj::CPtr<IImage> Expand(const IImage* image);
    // n even, at least 4: n / 2 outputs; d the dither (0 ... 31) from position 0.
    static void ReduceLine(uint8_t* out, const uint8_t* in, int n, const uint8_t* d);
    // n even, at least 4: n outputs from n / 2 inputs.
    static void ExpandLine(uint8_t* out, const uint8_t* in, int n, const uint8_t* d);
    // clamp(A - B + 127) and clamp(A + B - 127) into a new image.
    LObj::CPtr<IImage> SubtractLevels(const IImage* a, const IImage* b);
    LObj::CPtr<IImage> AddLevels(const IImage* a, const IImage* b);
    // Detail level l (0 ... levels - 1) about the bias: a gain above 1 leaves values within t of it alone.
    void AmplifyLevel(double gain, int level, int threshold);
    // The gain that stretches the level, less 0.2 % of tails, to the full range, times factor.
    void AmplifyLevelAuto(double factor, int level, int threshold);
    static int CalculateHistogram(const IImage* image, int histogram[256]);
    // The rebuilt image, of the source's size.
    LObj::CPtr<IImage> Collapse();

    int GetLevelCount() const { return levelCount; }
    const IImage* GetGaussianLevel(int level) const { return gaussian[level].Ptr(); }
    const IImage* GetDetailLevel(int level) const { return detail[level].Ptr(); }

private:
    int width;
    int height;
    int levelCount;
    std::vector<uint8_t> dither;
    std::vector<LObj::CPtr<IImage>> gaussian;
    std::vector<LObj::CPtr<IImage>> detail;
};

} // namespace Image
