// Exact moves of region pixels: integer affine maps whose matrix swaps or mirrors axes, and per-row shifts.
#pragma once
#include <functional>
#include "region.h"

namespace Gesso {

// Pixel (x, y) goes to (a·u + tx, d·v + ty), where (u, v) = (y, x) when swap, else (x, y); a and d are ±1.
struct CPixelMap {
    bool Swap = false;
    int A = 1;
    int D = 1;
    int64_t Tx = 0;
    int64_t Ty = 0;
};
void MapRegionPixels(const CRegion& in, const CPixelMap& map, CRegion& out);

// Row y's pixels moved by shift(y) along x (horizontal), or column x's pixels moved by shift(x) along y.
void ShiftRegionPixels(const CRegion& in, bool horizontal, const std::function<int64_t(int64_t)>& shift, CRegion& out);

// Columns become rows: pixel (x, y) goes to (y, x).
void TransposeRegion(const CRegion& in, CRegion& out);

} // namespace Gesso
