// The min-max filter: every pixel of a gray image the maximum or the minimum of the 2r + 1 pixels around it
// along the rows, the columns or both (lines end in their border pixel repeated), in place, or as a stream of
// result rows from a stream of source rows. Rows one at a time in cache, by doubling windows of shifted loads;
// columns over whole rows of bytes, for r <= 2 straight from the 2r + 1 rows, beyond by van Herk / Gil-Werman
// blocks of 2r (three comparisons a pixel whatever r).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include "tesselapi.h"

namespace Image {

class CMinMaxFilter {
public:
    // r >= 1.
    explicit CMinMaxFilter(int radius);

    // direction 0: rows, then columns; 1: rows only; 2: columns only. In place on a writable gray image.
    void ApplyMax(IImage* image, int direction);
    void ApplyMin(IImage* image, int direction);

    // Copies source row i (0, 1, ... in turn, each once) into a buffer of the image's width.
    using CRowSource = std::function<void(int i, uint8_t* into)>;
    // The filter as a stream over rows of the image's size (the image is checked as by ApplyMax / ApplyMin, not
    // read): each Next writes the next result row. Result row y asks for source rows up to y + r only, and
    // none of them again, so it may overwrite source row y.
    void StartMax(const IImage* image, int direction, CRowSource source);
    void StartMin(const IImage* image, int direction, CRowSource source);
    void Next(uint8_t* target);
    int Width() const { return width; }
    int Height() const { return height; }

    // The kernels of one extremum on one vector road.
    struct CKernels {
        void (*Window)(uint8_t* work, int end, int span);
        void (*Combine)(uint8_t* target, const uint8_t* const* sources, int count, int width);
        void (*BlockStep)(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width);
    };

private:
    enum class TMode { Rows, Direct, Blocks };

    void Start(const IImage* image, int direction, const int lines[3], bool maximum, CRowSource rowSource);
    void Apply(IImage* image, int direction, const int lines[3], bool maximum);
    // The next source row into w, with its own row pass where rows are filtered.
    void PullRow(uint8_t* w);
    // The next padded row of the blocks (rows before the first and after the last repeat them), in work.
    const uint8_t* NextPaddedRow();
    uint8_t* Slot(int i) { return slots.data() + static_cast<size_t>(i) * slotBytes; }

    int width = 0;
    int height = 0;
    int radius;
    CKernels kernels = {};
    CRowSource source;
    TMode mode = TMode::Rows;
    bool rowsToo = false;
    int rowRadius = 1;    // r along the rows, clamped to the width
    int columnRadius = 1; // along the columns, clamped to the height
    int y = 0;            // the next result row
    int pulled = 0;       // source rows taken
    int padded = 0;       // padded rows of the blocks taken
    size_t slotBytes = 0;
    // Kept between passes and calls: a padded row (work); for the columns a ring of 2r + 1 rows (each its own
    // work), or a block of 2r rows holding backward extrema as they pass to the next block, and the forward
    // extrema.
    std::vector<uint8_t> work;
    std::vector<uint8_t> slots;
    std::vector<uint8_t> forward;
};

// out[x] = 255 - (minuend[x] - subtrahend[x]) modulo 256, on the dispatched vector road; out may be either
// input.
void StoreInvertedDifferenceRow(uint8_t* out, const uint8_t* minuend, const uint8_t* subtrahend, int width);

} // namespace Image
