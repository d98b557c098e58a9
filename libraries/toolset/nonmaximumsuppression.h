// The isolated local maxima of a gray image: pixels strictly the greatest within (2 radiusX + 1) x (2 radiusY + 1),
// which are the greatest of their blocks (radiusX + 1 by radiusY + 1), listed block by block.
#pragma once
#include <cstdint>
#include <vector>
#include <loamobj/array.h>
#include "objectmodel.h"

namespace Image {

struct CLocalMaximum {
    int32_t x;
    int32_t y;
    uint8_t value;
};

class CNonMaximumSuppression {
public:
    CNonMaximumSuppression(int radiusX, int radiusY) : radiusX(radiusX), radiusY(radiusY) {}

    // Order: the greater value; on equal values the greater x + y; on equal sums the greater x. In band order (bands
    // of radiusY + 1 rows, ceil((H - 1) / (radiusY + 1)) of them), blocks left to right. A null or non-gray image, or
    // a non-empty output, is an internal error; so is a negative radius. The cost per pixel grows with radiusY, and
    // with radiusX as its logarithm.
    void FindLocalMaxima(const IImage* image, LObj::CArray<CLocalMaximum>& maxima);

private:
    // Row i's maxima over 1, 2, 4 ... columns from each padded column (k < levels), and over the window's width
    // (k = levels).
    uint8_t* Level(int i, int k) { return tables.data() + (static_cast<size_t>(i % ring) * (levels + 1) + k) * stride; }
    void TakeRow(int i, const uint8_t* row);

    int radiusX;
    int radiusY;
    int width = 0;
    int height = 0;
    int levels = 1;
    int ring = 1;
    size_t stride = 0;
    // The levels of the 2 radiusY + 1 rows around the current one, in a ring.
    std::vector<uint8_t> tables;
};

} // namespace Image
