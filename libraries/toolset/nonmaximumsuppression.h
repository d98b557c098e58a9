// The isolated local maxima of a gray image: pixels strictly the greatest within (2 radiusX + 1) x (2 radiusY + 1),
// found block by block (blocks of radiusX + 1 by radiusY + 1), so each pixel meets few others.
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
    // a non-empty output, is an internal error.
    void FindLocalMaxima(const IImage* image, LObj::CArray<CLocalMaximum>& maxima);

private:
    bool HasLaterTieAround(int mx, int my, int x0, int x1, int y0, int y1) const;
    void RowWindowMaxima(const uint8_t* row, uint8_t* out);

    int radiusX;
    int radiusY;
    int width = 0;
    int height = 0;
    // Rows of the bands in work, null where not held.
    std::vector<const uint8_t*> rows;
    // A row padded with zeros for its window maxima.
    std::vector<uint8_t> scratch;
};

} // namespace Image
