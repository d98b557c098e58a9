// The straightening by grid, one template over the pixel type. Along a result row inside one cell the position
// sums are linear in the column fraction, so they are stepped by their exact 64-bit difference and shifted per
// pixel: the same integers as the product formula, bit for bit.
#include "gridstraightener.h"
#include <algorithm>
#include <cstdint>
#include "common/runbyname.h"
#include "toolset/objectmodel.h"
#include "toolset/pixeltraits.h"

namespace Image {

namespace {

// Resamples an image through a grid of nodes that hold source positions in 1/256 pixel, one node
// per corner of a 256 x 256 result cell. StraightenImageByGrid sizes the result, fills the
// fraction and weight tables in the state and picks Remap for the pixel type. Remap goes down the
// grid one cell row at a time, holding just the rows that band needs, and FillCellRow blends
// source pixels for each result pixel. The state must arrive with FirstRows and LastRows empty and
// no rows held, or Remap stops with an internal error.
LObj::CPtr<IImage> CreateEmpty(const IImageInfo* info, const CSize& size, int resolution, int colority)
{
    return colority == C_Gray ? CreateEmptyGrayImage(info, size, resolution) : CreateEmptyRGBImage(info, size, resolution);
}

// Rounds towards minus infinity where plain division rounds towards zero: with b = 256, a = -1
// gives -((1 + 255) / 256) = -1, not 0. b must be positive. Negating both the argument and the
// result gives the ceiling.
int64_t FloorDivide(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// What a cell row reads of the source: the rows of both its node rows, [lo, hi) clipped to the image.
void GetBandRows(const CGridStraightener& s, int r, int& lo, int& hi)
{
    // Starts as an empty range, so two node rows without a valid node leave lo above hi and the
    // caller fetches nothing.
    lo = INT32_MAX;
    hi = INT32_MIN;
    for (int k = r; k <= r + 1; ++k) {
        if (s.FirstRows[k] < s.LastRows[k]) {
            lo = std::min(lo, s.FirstRows[k]);
            hi = std::max(hi, s.LastRows[k]);
        }
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, s.SourceHeight);
}

// Sampling constants copied from the state, in 1/256 pixel: half is 128, mask 255, shift 8.
// weights is borrowed from the state and not owned.
struct CSamplerSetup {
    int shiftedWidth, shiftedHeight, half, mask, shift;
    const int* weights;
};

// One cell's part of one result row. rows: the held source rows by index, null where not held.
template <int Channels>
void FillCellRow(uint8_t* out, int count, int64_t sumX, int64_t stepX, int64_t sumY, int64_t stepY, int weightShift,
    const CSamplerSetup& s, const uint8_t* const* rows, const uint8_t* background)
{
    const int one = 1 << s.shift;
    for (int i = 0; i < count; ++i, out += Channels, sumX += stepX, sumY += stepY) {
        // The sums carry the cell weights, which total 256 * 256, so a shift by 16 brings them
        // back to 1/256 pixel.
        const int sx = static_cast<int32_t>(sumX >> weightShift);
        const int sy = static_cast<int32_t>(sumY >> weightShift);
        const int lastX = s.shiftedWidth - s.half;
        const int lastY = s.shiftedHeight - s.half;
        // Positions up to half a pixel outside the image are still accepted, as the clamps below
        // repeat the edge pixel for them.
        if (sx < -s.half || sx > lastX || sy < -s.half || sy > lastY) {
            for (int c = 0; c < Channels; ++c) {
                out[c] = background[c];
            }
            continue;
        }
        // Pixel k has its centre at 256 k + 128, so ix is the right neighbour and ix - 1 the left.
        // For sx = 700, ix = 828 >> 8 = 3, the pair is 2 and 3, and the fraction 188 gives pixel 2
        // the weight 384 - 188 = 196.
        const int ix = (s.half + sx) >> s.shift;
        const int iy = (s.half + sy) >> s.shift;
        // At sx = lastX, ix equals the image width, one past the last column; stepping back keeps
        // the read inside the row. On the left, ix = 0 makes both neighbours column 0.
        const int x1 = sx >= lastX ? ix - 1 : ix;
        const int x0 = ix >= 1 ? ix - 1 : ix;
        const int y1 = sy >= lastY ? iy - 1 : iy;
        const int y0 = iy >= 1 ? iy - 1 : iy;
        const uint8_t* r0 = rows[y0];
        const uint8_t* r1 = rows[y1];
        if (r0 == nullptr || r1 == nullptr) {
            for (int c = 0; c < Channels; ++c) {
                out[c] = background[c];
            }
            continue;
        }
        const int wx = s.weights[sx & s.mask];
        const int wy = s.weights[sy & s.mask];
        // Each product is cut down separately, so the four weights add up to 256 at most and the
        // blended value cannot exceed 255.
        const int w00 = (wy * wx) >> s.shift;
        const int w01 = ((one - wx) * wy) >> s.shift;
        const int w10 = ((one - wy) * wx) >> s.shift;
        const int w11 = ((one - wy) * (one - wx)) >> s.shift;
        const uint8_t* p00 = r0 + x0 * Channels;
        const uint8_t* p01 = r0 + x1 * Channels;
        const uint8_t* p10 = r1 + x0 * Channels;
        const uint8_t* p11 = r1 + x1 * Channels;
        for (int c = 0; c < Channels; ++c) {
            out[c] = static_cast<uint8_t>((p00[c] * w00 + p01[c] * w01 + p10[c] * w10 + p11[c] * w11) >> s.shift);
        }
    }
}

// Works in two passes: first the source rows each node row can reach, then the cells band by band.
// result is assigned only at the end, so an early return leaves it null.
template <class TPixel>
void Remap(CGridStraightener& s, LObj::CPtr<IImage>& result, const IImage* image, const CDewarpNodeGrid& grid)
{
    typedef CPixelTraits<TPixel> TTraits;
    const int channels = TTraits::Channels;
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int resolution = GetResolution(info.Ptr());
    LObj::CPtr<IImage> straightened
        = CreateEmpty(info.Ptr(), CSize(s.ResultWidth, s.ResultHeight), resolution, TTraits::Colority);
    if (!s.FirstRows.IsEmpty() || !s.LastRows.IsEmpty()) {
        LObj::GenerateInternalError("gridstraightener", 131);
        return;
    }
    for (int r = 0; r < grid.RowCount; ++r) {
        int64_t smallest = INT64_MAX, largest = INT64_MIN;
        for (const CDewarpGridNode& node : grid.Rows[r]) {
            if (node.valid) {
                smallest = std::min<int64_t>(smallest, node.y);
                largest = std::max<int64_t>(largest, node.y);
            }
        }
        // No valid node in this row: an empty range is added all the same, so that the indices
        // stay in step with the grid rows.
        if (smallest > largest) {
            s.FirstRows.Add(0);
            s.LastRows.Add(0);
        } else {
            // The extra row either side covers the blend's neighbours. A smallest y of 512 gives
            // first row 1, and there iy = 640 >> 8 = 2 reads rows 1 and 2; a largest y of 512
            // gives the exclusive end 3.
            s.FirstRows.Add(static_cast<int>(std::max<int64_t>(FloorDivide(smallest, s.One) - 1, INT32_MIN)));
            s.LastRows.Add(static_cast<int>(std::min<int64_t>(-FloorDivide(-largest, s.One) + 1, INT32_MAX)));
        }
    }
    LObj::CArray<const uint8_t*> sourceRows;
    sourceRows.SetSize(s.SourceHeight);
    LObj::CArray<uint8_t*> resultRows;
    resultRows.SetSize(s.ResultHeight);
    LObj::CPtr<typename TTraits::Reader> reader;
    LObj::CPtr<typename TTraits::Writer> writer;
    GetImageReader(image, reader);
    GetImageWriter(straightened.Ptr(), writer);
    uint8_t background[3] = { s.Background.Blue, s.Background.Green, s.Background.Red };
    if (channels == 1) {
        background[0] = s.Background.InkDensity;
    }
    const CSamplerSetup setup = { s.ShiftedWidth, s.ShiftedHeight, s.Half, s.FractionMask, s.FractionShift, s.Weights };
    const int S = s.CellSize;
    const uint8_t* const* rows = sourceRows.GetPtr();
    for (int r = grid.SkipFirstRows; r < grid.RowCount - grid.SkipLastRows - 1; ++r) {
        if (s.HeldSourceRows[0] < s.HeldSourceRows[1] || s.HeldResultRows[0] < s.HeldResultRows[1]) {
            LObj::GenerateInternalError("gridstraightener", 176);
            return;
        }
        int lo, hi;
        GetBandRows(s, r, lo, hi);
        // The held ranges are noted before the lines are fetched and reset once they are released;
        // the max turns a reversed range into an empty one.
        s.HeldSourceRows[0] = lo;
        s.HeldSourceRows[1] = std::max(lo, hi);
        for (int y = lo; y < hi; ++y) {
            sourceRows[y] = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        }
        // Result row where this cell row begins, negative when the top margin cuts into it: with a
        // margin of 10 the first band covers rows 0 to 245 and the second starts at 246.
        const int ys = (r - grid.SkipFirstRows) * S - grid.TopMargin;
        const int yLo = std::max(0, ys), yHi = std::min(ys + S, s.ResultHeight);
        s.HeldResultRows[0] = yLo;
        s.HeldResultRows[1] = std::max(yLo, yHi);
        for (int y = yLo; y < yHi; ++y) {
            resultRows[y] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        }
        const CDewarpGridNode* top = grid.Rows[r].GetPtr();
        const CDewarpGridNode* bottom = grid.Rows[r + 1].GetPtr();
        for (int y = yLo; y < yHi; ++y) {
            const int fy = s.RowFraction[y];
            for (int c = grid.SkipFirstColumns; c < grid.ColumnCount - grid.SkipLastColumns - 1; ++c) {
                const int xs = (c - grid.SkipFirstColumns) * S - grid.LeftMargin;
                const int xLo = std::max(0, xs), xHi = std::min(xs + S, s.ResultWidth);
                if (xLo >= xHi) {
                    continue;
                }
                uint8_t* out = resultRows[y] + xLo * channels;
                const CDewarpGridNode& a = top[c];
                const CDewarpGridNode& b = top[c + 1];
                const CDewarpGridNode& cc = bottom[c];
                const CDewarpGridNode& d = bottom[c + 1];
                // One invalid corner is enough to give the whole cell the background, since its
                // position would enter every sum.
                if (!(a.valid && b.valid && cc.valid && d.valid)) {
                    for (int x = xLo; x < xHi; ++x, out += channels) {
                        for (int k = 0; k < channels; ++k) {
                            out[k] = background[k];
                        }
                    }
                    continue;
                }
                // The fraction is taken at the clipped start xLo, so a first cell cut by the left
                // margin begins at the right place inside the cell.
                const int fx = s.ColumnFraction[xLo];
                const int32_t upper = (S - fy) * (S - fx), upperRight = (S - fy) * fx;
                const int32_t lower = fy * (S - fx), lowerRight = fy * fx;
                const int64_t sumX = int64_t{ a.x } * upper + int64_t{ b.x } * upperRight + int64_t{ cc.x } * lower
                    + int64_t{ d.x } * lowerRight;
                const int64_t sumY = int64_t{ a.y } * upper + int64_t{ b.y } * upperRight + int64_t{ cc.y } * lower
                    + int64_t{ d.y } * lowerRight;
                // The change of sumX when fx grows by 1, with fy fixed: the top edge's difference
                // weighted by S - fy plus the bottom edge's by fy.
                const int64_t stepX = (int64_t{ b.x } - a.x) * (S - fy) + (int64_t{ d.x } - cc.x) * fy;
                const int64_t stepY = (int64_t{ b.y } - a.y) * (S - fy) + (int64_t{ d.y } - cc.y) * fy;
                FillCellRow<channels>(out, xHi - xLo, sumX, stepX, sumY, stepY, s.WeightShift, setup, rows, background);
            }
        }
        for (int y = lo; y < hi; ++y) {
            reader->ReleaseLine(y);
            // Cleared so that a later band finds null, which FillCellRow paints as background, and
            // not a released line.
            sourceRows[y] = nullptr;
        }
        for (int y = yLo; y < yHi; ++y) {
            writer->ReleaseLine(y);
            resultRows[y] = nullptr;
        }
        s.HeldSourceRows[0] = s.HeldSourceRows[1] = 0;
        s.HeldResultRows[0] = s.HeldResultRows[1] = 0;
    }
    result = straightened;
}

} // namespace

CGridStraightener::CGridStraightener()
    : One(256), FractionMask(255), FractionShift(8), Half(128), CellSize(256), WeightShift(16),
      Background(CColor::FromPacked(0x808080))
{
    // Gray images take their background from InkDensity, color ones from the three components.
    Background.InkDensity = 127;
    Background.IsLight = 0;
}

// Cells are one fewer than the nodes kept, and the margins come off the total: 5 columns, none
// skipped, with margins 10 and 20 give 4 * 256 - 30 = 994. The 64-bit results let the caller test
// the range before narrowing.
void GetStraightenedSize(const CGridStraightener& state, const CDewarpNodeGrid& grid, int64_t& width, int64_t& height)
{
    width = (int64_t{ grid.ColumnCount } - grid.SkipLastColumns - grid.SkipFirstColumns - 1) * state.CellSize
        - grid.RightMargin - grid.LeftMargin;
    height = (int64_t{ grid.RowCount } - grid.SkipLastRows - grid.SkipFirstRows - 1) * state.CellSize
        - grid.BottomMargin - grid.TopMargin;
}

void StraightenImageByGrid(CGridStraightener& state, LObj::CPtr<IImage>& result, const IImage* image,
    const CDewarpNodeGrid& grid)
{
    // Cleared first, so a failed call does not leave an earlier image in result.
    result = nullptr;
    if (image == nullptr) {
        LObj::GenerateInternalError("gridstraightener", 64);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    state.SourceWidth = info->GetWidth();
    state.SourceHeight = info->GetHeight();
    state.ShiftedWidth = state.SourceWidth << state.FractionShift;
    state.ShiftedHeight = state.SourceHeight << state.FractionShift;
    int64_t width, height;
    GetStraightenedSize(state, grid, width, height);
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
        LObj::GenerateInternalError("gridstraightener", 78);
        return;
    }
    state.ResultWidth = static_cast<int>(width);
    state.ResultHeight = static_cast<int>(height);
    state.RowFraction.SetSize(state.ResultHeight);
    for (int i = 0; i < state.ResultHeight; ++i) {
        state.RowFraction[i] = (grid.TopMargin + i) % state.CellSize;
    }
    state.ColumnFraction.SetSize(state.ResultWidth);
    for (int j = 0; j < state.ResultWidth; ++j) {
        state.ColumnFraction[j] = (grid.LeftMargin + j) % state.CellSize;
    }
    // Weight of the left or upper neighbour by fraction: 256 at 128, a pixel's centre, falling to
    // 129 at 255, 128 at 0 and 1 at 127, after which the pair moves on by one pixel.
    for (int f = 0; f < 256; ++f) {
        state.Weights[f] = f < 128 ? 128 - f : 384 - f;
    }
    switch (image->GetColority()) {
    case C_Gray:
        Remap<CGrayColor>(state, result, image, grid);
        break;
    case C_RGB:
        Remap<CRGBColor>(state, result, image, grid);
        break;
    default:
        LObj::GenerateInternalError("gridstraightener", 101);
        break;
    }
}

} // namespace Image
