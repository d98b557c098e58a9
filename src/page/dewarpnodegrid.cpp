// The node grid of a fitted page model and its margins.
#include "dewarpnodegrid.h"
#include <algorithm>
#include <cmath>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Lays a regular grid over the unrolled page and finds where each node falls in the source image.
// The image corners are back-projected to bound the page, the bounds fix the numbers of rows and
// columns, and each node is then projected back into the image. The margins come last, because
// they compare the finished outer nodes with the image edges.
int CountSteps(int delta, int step)
{
    // Nodes, not cells: the cells are rounded up to cover delta, and one closing node is added.
    // With a step of 256, a delta of 600 gives 3 cells and 4 nodes, and a delta of 0 gives a
    // single node.
    return (delta > 0 ? (delta + step - 1) / step : delta / step) + 1;
}

// Halves away from zero; false when not finite or beyond the 32-bit range.
bool RoundToInt32(double value, int32_t& result)
{
    result = RoundToInt(value);
    const double r = value > 0 ? value + 0.5 : value - 0.5;
    return r > -2147483649.0 && r < 2147483648.0;
}

// Ratios that are zero, negative or NaN are passed over, and the start value of 1 caps the result.
// From −0.2, 0.4 and 0.7 it returns 0.4; with no positive ratio it returns 0.
template <class TRatio> double LeastPositiveRatio(int count, TRatio ratio)
{
    double m = 1.0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const double r = ratio(i);
        if (r > 0) {
            m = std::min(m, r);
            any = true;
        }
    }
    return any ? m : 0.0;
}

} // namespace

void BackProjectDewarpPageCorners(const LObj::CRect& imageRect, const CDewarpModel& model, CDewarpLinePoint corners[4])
{
    // The centre is truncated to whole pixels: a width of 1001 from 0 gives cx = 500, hence
    // corners at −500 and 501.
    const int cx = (imageRect.left + imageRect.right) / 2;
    const int cy = (imageRect.top + imageRect.bottom) / 2;
    const int left = imageRect.left - cx, right = imageRect.right - cx;
    const int top = imageRect.top - cy, bottom = imageRect.bottom - cy;
    const int xs[4] = { left, right, right, left };
    const int ys[4] = { top, top, bottom, bottom };
    for (int i = 0; i < 4; ++i) {
        corners[i] = CDewarpLinePoint();
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        corners[i].t = 1.0;
        BackProjectDewarpPoint(corners[i], model);
    }
}

LObj::CRect CalculateDewarpPageBounds(const LObj::CRect& imageRect, CDewarpModel& model)
{
    CDewarpLinePoint corners[4];
    BackProjectDewarpPageCorners(imageRect, model, corners);
    // Starts inverted, largest against smallest, so that the first corner replaces all four sides.
    LObj::CRect bounds(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1);
    for (const CDewarpLinePoint& corner : corners) {
        // u is the length along the bent cross-section, which unrolls the page. The surface is
        // straight along Y, so v is Y itself.
        const int u = RoundToInt(model.Surface.ArcLength.GetArcLength(corner.X));
        const int v = RoundToInt(corner.Y);
        bounds.left = std::min(bounds.left, u);
        bounds.right = std::max(bounds.right, u);
        bounds.top = std::min(bounds.top, v);
        bounds.bottom = std::max(bounds.bottom, v);
    }
    return bounds;
}

bool BuildDewarpNodeGrid(const LObj::CRect& imageRect, CDewarpModel& model, const int shifts[2], CDewarpNodeGrid& grid)
{
    const int step = 1 << shifts[0];
    const int scale = 1 << shifts[1];
    const LObj::CRect bounds = CalculateDewarpPageBounds(imageRect, model);
    const int rows = CountSteps(bounds.bottom - bounds.top, step);
    const int columns = CountSteps(bounds.right - bounds.left, step);
    // The division is still an integer one, although cx is a double. It must give the same centre
    // that the corners were taken from; a fractional half would shift every node for odd sums.
    const double cx = (imageRect.left + imageRect.right) / 2;
    const double cy = (imageRect.top + imageRect.bottom) / 2;
    bool representable = true;
    grid.Rows.DeleteAll();
    grid.Rows.SetSize(rows);
    // Filled in reverse, so that the first row holds the largest v and each row starts with the largest u: the
    // page axes point against the image axes.
    for (int r = 0; r < rows; ++r) {
        LObj::CArray<CDewarpGridNode>& row = grid.Rows[rows - 1 - r];
        row.SetSize(columns);
        for (int c = 0; c < columns; ++c) {
            CDewarpLinePoint point;
            point.u = bounds.left + c * step;
            point.v = bounds.top + r * step;
            // Runs the unrolling backwards: from the arc length u to X, then to the height Z of
            // the profile there, then into the image.
            point.X = model.Surface.ArcLength.GetPosition(point.u);
            point.Y = point.v;
            point.Z = model.Surface.Profile.Evaluate(point.X);
            ProjectDewarpPoint(point, model);
            CDewarpGridNode& node = row[columns - 1 - c];
            // The &= operator does not short-circuit, so the remaining nodes are still computed
            // after one has failed.
            representable &= RoundToInt32((cx + point.x) * scale, node.x);
            representable &= RoundToInt32((cy + point.y) * scale, node.y);
            node.valid = true;
        }
    }
    // Set before the margins are calculated, since that function takes its counts from the grid.
    grid.RowCount = rows;
    grid.ColumnCount = columns;
    CalculateDewarpGridMargins(imageRect, scale, step, grid);
    return representable;
}

void CalculateDewarpGridMargins(const LObj::CRect& imageRect, int scale, int step, CDewarpNodeGrid& grid)
{
    grid.LeftMargin = grid.RightMargin = grid.TopMargin = grid.BottomMargin = 0;
    const int rows = grid.RowCount;
    const int columns = grid.ColumnCount;
    // Margins need two nodes a side; a grid of one row or column has none.
    if (rows < 2 || columns < 2) {
        return;
    }
    const double left = double(imageRect.left) * scale, right = double(imageRect.right) * scale;
    const double top = double(imageRect.top) * scale, bottom = double(imageRect.bottom) * scale;
    const auto& g = grid.Rows;
    // The share of the outermost cell that lies beyond the edge. With left = 0 and nodes at −6400
    // and 59136 it is 6400 / 65536, about 0.098, which for a step of 256 gives a margin of 25.
    // Subtracting as doubles keeps distant nodes from overflowing 32 bits.
    const double mLeft = LeastPositiveRatio(rows, [&](int r) {
        return (left - g[r][0].x) / (double(g[r][1].x) - g[r][0].x);
    });
    const double mRight = LeastPositiveRatio(rows, [&](int r) {
        return (g[r][columns - 1].x - right) / (double(g[r][columns - 1].x) - g[r][columns - 2].x);
    });
    const double mTop = LeastPositiveRatio(columns, [&](int c) {
        return (top - g[0][c].y) / (double(g[1][c].y) - g[0][c].y);
    });
    const double mBottom = LeastPositiveRatio(columns, [&](int c) {
        return (g[rows - 1][c].y - bottom) / (double(g[rows - 1][c].y) - g[rows - 2][c].y);
    });
    // Rounded down, so a margin does not exceed the least overshoot found on its side, nor one
    // step.
    grid.LeftMargin = static_cast<int>(std::floor(step * mLeft));
    grid.RightMargin = static_cast<int>(std::floor(step * mRight));
    grid.TopMargin = static_cast<int>(std::floor(step * mTop));
    grid.BottomMargin = static_cast<int>(std::floor(step * mBottom));
}

} // namespace Image
