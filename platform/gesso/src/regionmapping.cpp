// Exact moves of region pixels.
#include "regionmapping.h"
#include <algorithm>
#include "gessoerror.h"

namespace Gesso {

namespace {

// Moves a region's pixels by rewriting its run lists. Rows are taken out with GetRows, rebuilt as
// new lines and handed to SetRows with the index of their first row. TransposeRegion turns columns
// into rows, and the other two functions lean on it: the affine map transposes first when the axes
// swap, and a vertical shift becomes a horizontal one between two transpositions. Moved x
// coordinates are computed in 64 bits and pass through Coordinate, so a value outside the region's
// x range fails with 520 before the cast to int16_t could wrap it.
int16_t Coordinate(int64_t x)
{
    Require(x >= CRegion::lowestX && x <= CRegion::highestX, 520);
    return static_cast<int16_t>(x);
}

} // namespace

void TransposeRegion(const CRegion& in, CRegion& out)
{
    int top = 0;
    CRegion::CRows rows;
    in.GetRows(top, rows);
    const LObj::CRect box = in.GetBoundingRect();
    if (rows.empty()) {
        out.SetRows(0, rows);
        return;
    }
    // Column runs open where a column turns on from one row to the next and close where it turns off;
    // only the columns whose state changes are visited.
    const int width = box.right - box.left;
    std::vector<int64_t> openSince(static_cast<size_t>(width), -1);
    CRegion::CRows columns(static_cast<size_t>(width));
    CLine previous, opened, closed;
    Terminate(previous);
    auto close = [&](int x, int64_t y) {
        CLine& column = columns[static_cast<size_t>(x - box.left)];
        column.push_back(Coordinate(openSince[static_cast<size_t>(x - box.left)]));
        column.push_back(Coordinate(y));
        openSince[static_cast<size_t>(x - box.left)] = -1;
    };
    // The extra pass at i == rows.size() compares the last row with an empty line, so runs still
    // open are closed there. A column set in rows 5 and 6 opens at 5, closes at 7 and yields [5,
    // 7).
    for (size_t i = 0; i <= rows.size(); ++i) {
        const int64_t y = int64_t(top) + int64_t(i);
        CLine current;
        if (i < rows.size()) {
            current = rows[i];
        } else {
            Terminate(current);
        }
        LineSubtraction(previous.data(), current.data(), closed);
        LineSubtraction(current.data(), previous.data(), opened);
        for (size_t k = 0; closed[k] != Image::RLE_END; k += 2) {
            for (int x = closed[k]; x < closed[k + 1]; ++x) {
                close(x, y);
            }
        }
        for (size_t k = 0; opened[k] != Image::RLE_END; k += 2) {
            for (int x = opened[k]; x < opened[k + 1]; ++x) {
                openSince[static_cast<size_t>(x - box.left)] = y;
            }
        }
        previous.swap(current);
    }
    for (CLine& column : columns) {
        Terminate(column);
    }
    out.SetRows(box.left, columns);
}

void MapRegionPixels(const CRegion& in, const CPixelMap& map, CRegion& out)
{
    CRegion swapped;
    const CRegion* source = &in;
    if (map.Swap) {
        TransposeRegion(in, swapped);
        source = &swapped;
    }
    int top = 0;
    CRegion::CRows rows;
    source->GetRows(top, rows);
    CRegion::CRows moved(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CLine& line = rows[i];
        CLine& to = moved[map.D > 0 ? i : rows.size() - 1 - i];
        to.clear();
        // The last pair is the terminator: a line of 6 values has 6 / 2 - 1 = 2 runs.
        const size_t runs = line.size() / 2 - 1;
        for (size_t r = 0; r < runs; ++r) {
            // Mirrored runs come in reverse order; pixel x goes to tx - x, so [s, e) becomes [tx - e + 1, tx - s + 1).
            const size_t k = 2 * (map.A > 0 ? r : runs - 1 - r);
            const int64_t s = line[k], e = line[k + 1];
            if (map.A > 0) {
                to.push_back(Coordinate(s + map.Tx));
                to.push_back(Coordinate(e + map.Tx));
            } else {
                // With Tx = 10 the run [2, 5) holds pixels 2, 3, 4, which land on 8, 7, 6, and the
                // formula gives [6, 9).
                to.push_back(Coordinate(map.Tx - e + 1));
                to.push_back(Coordinate(map.Tx - s + 1));
            }
        }
        Terminate(to);
    }
    if (rows.empty()) {
        out.SetRows(0, moved);
        return;
    }
    // When rows are mirrored, the last source row becomes the first. Rows 2 to 4 with Ty = 10 land
    // on 8, 7, 6, so first = 10 - (2 + 3 - 1) = 6.
    const int64_t first = map.D > 0 ? int64_t(top) + map.Ty : map.Ty - (int64_t(top) + int64_t(rows.size()) - 1);
    Require(first >= INT32_MIN && first + int64_t(rows.size()) - 1 <= INT32_MAX, 521);
    out.SetRows(static_cast<int>(first), moved);
}

void ShiftRegionPixels(const CRegion& in, bool horizontal, const std::function<int64_t(int64_t)>& shift, CRegion& out)
{
    if (!horizontal) {
        CRegion swapped, shifted;
        // After the transposition a row index is the old x, so shift receives the column number it
        // expects. The inner call passes true and so recurses no further.
        TransposeRegion(in, swapped);
        ShiftRegionPixels(swapped, true, shift, shifted);
        TransposeRegion(shifted, out);
        return;
    }
    int top = 0;
    CRegion::CRows rows;
    in.GetRows(top, rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t by = shift(int64_t(top) + int64_t(i));
        CLine& line = rows[i];
        for (size_t k = 0; line[k] != Image::RLE_END; k += 2) {
            // Both ends move by the same amount, so run lengths and gaps stay as they were and the
            // line needs no sorting or merging.
            line[k] = Coordinate(line[k] + by);
            line[k + 1] = Coordinate(line[k + 1] + by);
        }
    }
    out.SetRows(top, rows);
}

} // namespace Gesso
