// The min-max filter: every pixel of a writable gray image, in place, the maximum or the minimum of the 2r + 1
// pixels around it along the rows, the columns or both (lines end in their border pixel repeated). Rows one at
// a time in cache, by doubling windows of shifted loads; columns over whole rows of bytes, for r <= 2 straight
// from the 2r + 1 rows, beyond by van Herk / Gil-Werman blocks of 2r (three comparisons a pixel whatever r).
#pragma once
#include <cstdint>
#include <vector>
#include "tesselapi.h"

namespace Image {

class CMinMaxFilter {
public:
    // r >= 1.
    explicit CMinMaxFilter(int radius);

    // direction 0: rows, then columns; 1: rows only; 2: columns only.
    void ApplyMax(IImage* image, int direction);
    void ApplyMin(IImage* image, int direction);

    // The kernels of one extremum on one vector road.
    struct CKernels {
        void (*Window)(uint8_t* work, int end, int span);
        void (*Combine)(uint8_t* target, const uint8_t* const* sources, int count, int width);
    };

private:
    void Apply(IImage* image, int direction, const int lines[3], bool maximum);
    void FilterRow(uint8_t* row);
    void PassRows(uint8_t* const* rows);
    // The columns for r <= 2, each row's own pass first where rows too.
    void PassColumnsDirect(uint8_t* const* rows, int r, bool rowsToo);
    // The columns for r > 2, each row's own pass first where rows too.
    void PassColumnBlocks(uint8_t* const* rows, bool rowsToo);

    int width = 0;
    int height = 0;
    int radius;
    CKernels kernels = {};
    // Kept between passes and calls: a padded row (work); for the columns a ring of r + 1 rows (padded), or two
    // blocks of backward extrema (padded), two rows of forward ones and the last row (forward).
    std::vector<uint8_t> padded;
    std::vector<uint8_t> forward;
    std::vector<uint8_t> work;
};

} // namespace Image
