// The min-max filter: every pixel of a writable gray image, in place, the maximum or the minimum of the 2r + 1
// pixels around it along the rows, the columns or both (van Herk / Gil-Werman blocks of 2r, three comparisons
// a pixel whatever r; lines end in their border pixel repeated). Both passes run sixteen lines or more a step:
// the columns of all rows at once, the rows by strips of 16 transposed.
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

private:
    template <class TOp> void Apply(IImage* image, int direction, const int lines[3]);
    template <class TOp> void PassRows(IGrayImageWriter* writer);
    template <class TOp> void PassColumns(IGrayImageWriter* writer);
    // Filters lanes lines of n pixels at once: line j is rows[0][j], rows[1][j], ... rows[n - 1][j].
    template <class TOp> void PassLines(uint8_t* const* rows, int n, int lanes);
    // Sets the block length and count for lines of n pixels (a radius beyond the line acts as n - 1); gives r.
    int Prepare(int n);

    int width = 0;
    int height = 0;
    int radius;
    int blockLength = 0;
    int paddedLength = 0;
    int blockCount = 0;
    // Kept between passes and calls: two blocks of padded rows, a block of forward and one of backward extrema.
    std::vector<uint8_t> padded;
    std::vector<uint8_t> forward;
    std::vector<uint8_t> backward;
};

} // namespace Image
