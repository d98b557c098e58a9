// Quarter turns of gray, RGB and expanded bitonal pixels in one pass from the source rows into the result rows:
// the turns by 90 degrees are transpositions with the source or the result rows taken in reverse order, moved
// tile by tile so that reads and writes stay in cache; the half turn reverses each row.
#pragma once
#include <cstdint>

namespace Gesso {

// out[j][i] = rows[i][j] for i < rowCount and j < columnCount, pixels of `bytes` bytes (1 or 3).
void TransposePixels(const uint8_t* const* rows, uint8_t* const* out, int rowCount, int columnCount, int bytes);

// out[x] = row[width - 1 - x].
void ReversePixels(const uint8_t* row, uint8_t* out, int width, int bytes);

// The w x h source rows turned by quarter (1: +90, (x, y) -> (h - 1 - y, x); 2: 180; 3: -90,
// (x, y) -> (y, w - 1 - x)) into the result rows.
void TurnQuarter(const uint8_t* const* rows, int w, int h, int bytes, int quarter, uint8_t* const* out);

} // namespace Gesso
