// The min-max pyramid of a gray image: 2 x 2 minimum, maximum and rounded-mean halvings, and the full-size level
// image rebuilt from the coarsest level outward, each finer level joining only where its range is large enough.
// Every image made here is a new writable gray image (rows aligned to 4) without metadata; a halving halves the
// resolution and an expansion doubles it, so deep levels may reach resolution 0.
#pragma once
#include <cstdint>
#include <vector>
#include "tesselapi.h"

namespace Image {

class CMinMaxPyramid {
public:
    // levels from 0 to CountPyramidLevels(image): the image padded to multiples of 2^levels; level 0 (built even
    // when levels is 0) is the padded image halved once, level i halved i + 1 times.
    CMinMaxPyramid(const IImage* image, int levels, int rangeThreshold);
    ~CMinMaxPyramid();
    CMinMaxPyramid(const CMinMaxPyramid&) = delete;
    CMinMaxPyramid& operator=(const CMinMaxPyramid&) = delete;

    LObj::CPtr<IImage> GetMinLevel(int level) const;
    LObj::CPtr<IImage> GetMaxLevel(int level) const;
    LObj::CPtr<IImage> GetMeanLevel(int level) const;
    int GetLevelCount() const { return levels; }
    int GetRangeThreshold() const { return rangeThreshold; }

    // The level image of the source's size: the coarsest level's mid-range, then at every level from there down
    // to startLevel the blend of mean and mid-range (meanWeight in 1/256) where the range exceeds the threshold,
    // expanded twice after each level. startLevel must be below the level count.
    LObj::CPtr<IImage> BuildLevelImage(int startLevel, int meanWeight) const;

private:
    const LObj::CPtr<IImage>& Level(const std::vector<LObj::CPtr<IImage>>& pyramid, int level) const;

    int width = 0;
    int height = 0;
    int levels = 0;
    int rangeThreshold = 0;
    std::vector<LObj::CPtr<IImage>> minimum;
    std::vector<LObj::CPtr<IImage>> maximum;
    std::vector<LObj::CPtr<IImage>> mean;
};

// Halvings of a gray image of even sides by its 2 x 2 blocks (a b / c d): the smallest, the largest, and
// (((a + b + 1) >> 1) + ((c + d + 1) >> 1) + 1) >> 1.
LObj::CPtr<IImage> ReduceMin(const IImage* image);
LObj::CPtr<IImage> ReduceMax(const IImage* image);
LObj::CPtr<IImage> ReduceMean(const IImage* image);

// n = 2m outputs from m inputs: each input twice, weighted 3 : 1 with its neighbour on that side, the ends kept;
// one input is given twice.
void InterpolateLineTwice(uint8_t* out, const uint8_t* in, int n);
// Twice the width and height: every column through InterpolateLineTwice, then every row.
LObj::CPtr<IImage> ExpandTwice(const IImage* image);

// The smallest L with 2^L at least the smaller side; 0 below 2.
int CountPyramidLevels(const IImageInfo* info);

// One level into target (of the level images' size), in place: at the coarsest level the mid-range everywhere;
// at the others, where max - min exceeds the pyramid's threshold, the blend of the mean and the mid-range.
void CombinePyramidLevel(const CMinMaxPyramid& pyramid, IImage* target, const IImage* minLevel,
    const IImage* maxLevel, const IImage* meanLevel, int level, int meanWeight);

} // namespace Image
