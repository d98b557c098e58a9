// The node grid of a fitted page and the straightening by grid, against a sampler written here from the rules.
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "page/gridstraightener.h"
#include "stripinvariance.h"
#include "testimages.h"
#include "testreports.h"

namespace {

using namespace Image;
using namespace TestSupport;

// Checks how a page model becomes a grid of nodes and how an image is redrawn through such a grid.
// Node positions are in 1/256 of a source pixel, and each cell between four nodes covers 256 x 256
// output pixels, less the margins cut at the sides. The first tests build grids from a flat model
// and check counts, spacing, margins and final size. The later ones skip the model, lay out nodes
// by hand and compare the straightener with ReferenceStraighten or with the source itself.
CDewarpModel FlatModel()
{
    CDewarpModel model;
    model.Focal = 1000.0;
    SetDewarpModelParameters(model, CFixedSizeVector(7));
    return model;
}

CDewarpNodeGrid FlatGrid(int width, int height)
{
    CDewarpModel model = FlatModel();
    CDewarpNodeGrid grid;
    // A shift of 8 puts the nodes 2^8 = 256 pixels apart, which is 65536 in node units.
    const int shifts[2] = { 8, 8 };
    EXPECT_TRUE(BuildDewarpNodeGrid(LObj::CRect(0, 0, width, height), model, shifts, grid));
    return grid;
}

TEST(DewarpNodeGridTest, FlatGridHasItsCountsAndSpacing)
{
    const CDewarpNodeGrid grid = FlatGrid(1000, 700);
    // 1000 pixels need 4 cells of 256 and 700 need 3, and there is one node more than cells each
    // way. The counts are asserted because the loops index by them.
    ASSERT_EQ(grid.ColumnCount, 5);
    ASSERT_EQ(grid.RowCount, 4);
    ASSERT_EQ(grid.Rows.Size(), 4);
    for (int r = 0; r < grid.RowCount; ++r) {
        ASSERT_EQ(grid.Rows[r].Size(), 5);
        for (int c = 0; c < grid.ColumnCount; ++c) {
            EXPECT_TRUE(grid.Rows[r][c].valid);
            if (c > 0) {
                EXPECT_NEAR(grid.Rows[r][c].x - grid.Rows[r][c - 1].x, 65536, 2);
                EXPECT_EQ(grid.Rows[r][c].y, grid.Rows[r][c - 1].y);
            }
            if (r > 0) {
                EXPECT_NEAR(grid.Rows[r][c].y - grid.Rows[r - 1][c].y, 65536, 2);
            }
        }
    }
    // The first row at the top, each row starting at the left; the last nodes on the image's far edges.
    // Rows span v = -350 + 256 r: the top row's largest v, 418, lies 68 pixels above the image.
    EXPECT_NEAR(grid.Rows[0][0].y, -68 * 256, 2);
    // The grid ends on the image's far edge and overshoots at the near one: 3 * 256 = 768 rows for
    // 700 pixels start 68 above the image.
    EXPECT_NEAR(grid.Rows[3][0].y, 700 * 256, 2);
    EXPECT_NEAR(grid.Rows[0][4].x, 1000 * 256, 2);
}

TEST(DewarpNodeGridTest, FlatPagesKeepTheirSize)
{
    const struct {
        int width, height;
    } cases[] = { { 1000, 1000 }, { 512, 512 }, { 100, 80 }, { 2480, 3508 } };
    for (const auto& c : cases) {
        const CDewarpNodeGrid grid = FlatGrid(c.width, c.height);
        int64_t width, height;
        GetStraightenedSize(CGridStraightener(), grid, width, height);
        // The overshoot must come back as left and top margins: 1000 pixels take 4 cells, 1024, of
        // which 24 are cut, and 100 pixels take one cell, of which 156 are cut.
        EXPECT_EQ(width, c.width) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.height) << c.width << " x " << c.height;
        // The far sides' nodes lie on the image edge: nothing of them is cut.
        EXPECT_EQ(grid.RightMargin, 0);
        EXPECT_EQ(grid.BottomMargin, 0);
    }
}

TEST(DewarpNodeGridTest, MarginsAreTheLeastPositiveOvershootOrNone)
{
    CDewarpNodeGrid grid;
    grid.RowCount = grid.ColumnCount = 2;
    grid.Rows.SetSize(2);
    for (int r = 0; r < 2; ++r) {
        grid.Rows[r].SetSize(2);
        for (int c = 0; c < 2; ++c) {
            // 2560 units are 10 pixels, so the single cell covers the image exactly.
            grid.Rows[r][c].x = c * 2560;
            grid.Rows[r][c].y = r * 2560;
        }
    }
    // Nodes 10 pixels apart (scale 256) over an image of 10 × 10 pixels: nothing overshoots.
    CalculateDewarpGridMargins(LObj::CRect(0, 0, 10, 10), 256, 256, grid);
    EXPECT_EQ(grid.LeftMargin + grid.RightMargin + grid.TopMargin + grid.BottomMargin, 0);
    // Left nodes 2.5 and 5 pixels outside: the least ratio, 640 / 3200 of the cell, is cut; at the bottom one node
    // on the edge (ratio 0, nothing outside) and one far below.
    grid.Rows[0][0].x = -640;
    grid.Rows[1][0].x = -1280;
    grid.Rows[1][1].y = 2560 + 99999;
    CalculateDewarpGridMargins(LObj::CRect(0, 0, 10, 10), 256, 256, grid);
    // 640 / 3200 of 256 is 51.2, and the fraction is dropped. The second node's ratio, 1280 /
    // 3840, is larger and has no effect.
    EXPECT_EQ(grid.LeftMargin, 51);
    EXPECT_EQ(grid.BottomMargin, 249); // 99999 / 102559 of a cell
    EXPECT_EQ(grid.TopMargin, 0);
    EXPECT_EQ(grid.RightMargin, 0);
}

// The straightening's rules, pixel by pixel, reading any source row.
CPixels ReferenceStraighten(const CPixels& source, const CDewarpNodeGrid& grid)
{
    const int S = 256;
    // Cells fill the output completely and the margins are then taken off, so a grid must keep at
    // least one row and column after the cut.
    const int width = (grid.ColumnCount - 1) * S - grid.LeftMargin - grid.RightMargin;
    const int height = (grid.RowCount - 1) * S - grid.TopMargin - grid.BottomMargin;
    CPixels result = MakePixels(source.Colority, width, height);
    const int W = source.Width * 256, H = source.Height * 256;
    // Share of the left or upper of the two pixels for a position f within a pixel. Centres lie at
    // f = 128, where that pixel gets all 256; at f = 0, on the border, both get 128.
    auto weight = [](int f) { return f < 128 ? 128 - f : 384 - f; };
    for (int y = 0; y < height; ++y) {
        // The margin shifts the output into the grid. As the far margin is already taken from the
        // height, r + 1 is still a row of nodes.
        const int r = (y + grid.TopMargin) / S, fy = (y + grid.TopMargin) % S;
        for (int x = 0; x < width; ++x) {
            const int c = (x + grid.LeftMargin) / S, fx = (x + grid.LeftMargin) % S;
            const CDewarpGridNode& a = grid.Rows[r][c];
            const CDewarpGridNode& b = grid.Rows[r][c + 1];
            const CDewarpGridNode& cc = grid.Rows[r + 1][c];
            const CDewarpGridNode& d = grid.Rows[r + 1][c + 1];
            for (int k = 0; k < source.Channels(); ++k) {
                // The background, 127 for gray and 128 for RGB, is written first, so every early
                // continue below leaves it standing.
                result.At(x, y, k) = source.Colority == C_Gray ? 127 : 128;
            }
            // One invalid corner is enough to blank the whole cell.
            if (!(a.valid && b.valid && cc.valid && d.valid)) {
                continue;
            }
            // The four weights add up to 65536, which the shift by 16 divides out. A node position
            // times such a weight can exceed 32 bits, hence the 64-bit sums.
            const int32_t w00 = (S - fy) * (S - fx), w01 = (S - fy) * fx, w10 = fy * (S - fx), w11 = fy * fx;
            const int sx = static_cast<int>((int64_t(a.x) * w00 + int64_t(b.x) * w01 + int64_t(cc.x) * w10 + int64_t(d.x) * w11) >> 16);
            const int sy = static_cast<int>((int64_t(a.y) * w00 + int64_t(b.y) * w01 + int64_t(cc.y) * w10 + int64_t(d.y) * w11) >> 16);
            // Both limits are inclusive: -128 lies half a pixel outside the near edge, and W - 128
            // is the centre of the last pixel.
            if (sx < -128 || sx > W - 128 || sy < -128 || sy > H - 128) {
                continue;
            }
            const int ix = (128 + sx) >> 8, iy = (128 + sy) >> 8;
            // The sample falls between pixels ix - 1 and ix. At the near edge ix is 0 and both
            // reads take pixel 0; at the last centre ix is one past the end and both take the last
            // pixel.
            const int x0 = ix >= 1 ? ix - 1 : ix, x1 = sx >= W - 128 ? ix - 1 : ix;
            const int y0 = iy >= 1 ? iy - 1 : iy, y1 = sy >= H - 128 ? iy - 1 : iy;
            const int wx = weight(sx & 255), wy = weight(sy & 255);
            // Each product is cut to 8 bits on its own, so the four can add up to less than 256.
            // With wx = wy = 129 they are 65, 63, 63 and 63, in all 254, and a flat 200 becomes
            // 198. Rounding here would break the equality of the bytes.
            const int p00 = (wy * wx) >> 8, p01 = ((256 - wx) * wy) >> 8, p10 = ((256 - wy) * wx) >> 8,
                      p11 = ((256 - wy) * (256 - wx)) >> 8;
            for (int k = 0; k < source.Channels(); ++k) {
                result.At(x, y, k) = static_cast<uint8_t>((source.At(x0, y0, k) * p00 + source.At(x1, y0, k) * p01
                                                              + source.At(x0, y1, k) * p10 + source.At(x1, y1, k) * p11)
                    >> 8);
            }
        }
    }
    return result;
}

// Starts from a fresh state each time, so no call depends on an earlier one.
LObj::CPtr<IImage> Straighten(const IImage* image, const CDewarpNodeGrid& grid)
{
    CGridStraightener state;
    LObj::CPtr<IImage> result;
    StraightenImageByGrid(state, result, image, grid);
    return result;
}

// A regular grid whose output pixels land on source pixel centres: the 128 added is half a pixel,
// and neighbouring output pixels are 256 units apart. At a centre one pixel has the full weight,
// so the source is copied exactly. Validity and margins keep their defaults, and tests change them
// where needed.
CDewarpNodeGrid LatticeGrid(int rows, int columns)
{
    CDewarpNodeGrid grid;
    grid.RowCount = rows;
    grid.ColumnCount = columns;
    grid.Rows.SetSize(rows);
    for (int r = 0; r < rows; ++r) {
        grid.Rows[r].SetSize(columns);
        for (int c = 0; c < columns; ++c) {
            grid.Rows[r][c].x = c * 65536 + 128;
            grid.Rows[r][c].y = r * 65536 + 128;
        }
    }
    return grid;
}

TEST(GridStraightenerTest, RegularLatticeReproducesTheSource)
{
    for (int colority : { C_Gray, C_RGB }) {
        const LObj::CPtr<IImage> source = MakeRandomImage(colority, 300, 270, 5);
        CDewarpNodeGrid grid = LatticeGrid(3, 3);
        // Two cells give 512 pixels each way; the margins of 212 and 242 cut that down to the
        // source's 300 x 270.
        grid.RightMargin = 512 - 300;
        grid.BottomMargin = 512 - 270;
        const CPixels result = ExpectStripInvariant(source.Ptr(), [&](const IImage* s) { return Straighten(s, grid); });
        EXPECT_SAME_PIXELS(result, ReadPixels(source.Ptr()));
    }
}

TEST(GridStraightenerTest, InvalidNodeGivesTheBackgroundToItsCells)
{
    for (int colority : { C_Gray, C_RGB }) {
        const LObj::CPtr<IImage> source = MakeRandomImage(colority, 300, 270, 6);
        CDewarpNodeGrid grid = LatticeGrid(3, 3);
        // Node (0, 0) is a corner of the first cell only. Output 255 is the last position in that
        // cell and 256 the first in the next, which must show the source again.
        grid.Rows[0][0].valid = false;
        const CPixels result = ReadPixels(Straighten(source.Ptr(), grid).Ptr());
        const CPixels sourcePixels = ReadPixels(source.Ptr());
        for (int y : { 0, 255, 256 }) {
            for (int x : { 0, 255, 256, 299 }) {
                for (int k = 0; k < result.Channels(); ++k) {
                    const int expected = x < 256 && y < 256 ? (colority == C_Gray ? 127 : 128) : sourcePixels.At(x, y, k);
                    EXPECT_EQ(result.At(x, y, k), expected) << x << ", " << y;
                }
            }
        }
        // Beyond the source's last pixel centre: the background.
        EXPECT_EQ(result.At(400, 400, 0), colority == C_Gray ? 127 : 128);
    }
}

TEST(GridStraightenerTest, InsideTestIsHalfAPixelBeforeTheFirstCentreUpToTheLastCentre)
{
    const int W = 5, H = 4;
    const LObj::CPtr<IImage> source = MakeGrayImage(W, H, std::vector<uint8_t>(W * H, 200));
    const struct {
        int position;
        bool inside;
    } cases[] = { { -128, true }, { -129, false }, { W * 256 - 128, true }, { W * 256 - 127, false } };
    for (const auto& c : cases) {
        CDewarpNodeGrid grid = LatticeGrid(2, 2);
        for (auto& row : grid.Rows) {
            for (CDewarpGridNode& node : row) {
                // All four nodes share one position, so interpolation gives exactly that position
                // for any output pixel, and each limit is tested together with its neighbour one
                // unit away.
                node.x = c.position;
                node.y = 256;
            }
        }
        // Cuts the cell of 256 x 256 down to a single output pixel.
        grid.RightMargin = grid.BottomMargin = 255;
        const CPixels result = ReadPixels(Straighten(source.Ptr(), grid).Ptr());
        ASSERT_EQ(result.Width, 1);
        EXPECT_EQ(result.At(0, 0), c.inside ? 200 : 127) << c.position;
    }
}

// A smooth random warp of a lattice: each node moved by a slowly varying field and some noise.
CDewarpNodeGrid SmoothGrid(std::mt19937& random, int rows, int columns, bool upsideDown)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    CDewarpNodeGrid grid = LatticeGrid(rows, columns);
    // The fields move nodes by up to 3000 units, nearly 12 pixels, and the noise below adds up to
    // 500, about 2 pixels.
    const double a = unit(random) * 3000, b = unit(random) * 3000, phase = unit(random);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CDewarpGridNode& node = grid.Rows[r][c];
            // At most 102 + 3000 + 500 - 4000 = -398 for the first column, so its nodes always lie
            // left of the source and the background rule is exercised too.
            node.x = static_cast<int32_t>(node.x * 0.8 + a * std::sin(r + phase) + unit(random) * 500 - 4000);
            node.y = static_cast<int32_t>(node.y * 0.7 + b * std::cos(c + phase) + unit(random) * 500 - 3000);
            if (upsideDown) {
                // Mirrors the nodes about y = 100 pixels, so source rows are needed from the
                // bottom up while the output is drawn from the top down.
                node.y = 200 * 256 - node.y;
            }
        }
    }
    grid.LeftMargin = 17;
    grid.TopMargin = 9;
    grid.RightMargin = 100;
    grid.BottomMargin = 3;
    return grid;
}

TEST(GridStraightenerTest, AgreesWithTheRulesOnRandomSmoothGrids)
{
    std::mt19937 random(21);
    for (bool upsideDown : { false, true }) {
        for (int colority : { C_Gray, C_RGB }) {
            const LObj::CPtr<IImage> source = MakeRandomImage(colority, 230, 190, 9);
            const CDewarpNodeGrid grid = SmoothGrid(random, 3, 3, upsideDown);
            // The generator runs on through the loops, so each case gets its own grid, while the
            // grid itself stays the same for all calls made on one source.
            const CPixels result = ExpectStripInvariant(source.Ptr(), [&](const IImage* s) { return Straighten(s, grid); });
            EXPECT_SAME_PIXELS(result, ReferenceStraighten(ReadPixels(source.Ptr()), grid)) << upsideDown;
        }
    }
}

TEST(GridStraightenerTest, RefusesWhatItCannotDraw)
{
    const CDewarpNodeGrid grid = LatticeGrid(2, 2);
    CGridStraightener state;
    LObj::CPtr<IImage> result;
    EXPECT_INTERNAL_ERROR(StraightenImageByGrid(state, result, nullptr, grid), "gridstraightener", 64);
    const LObj::CPtr<IImage> bitonal = MakeRandomImage(C_BW, 20, 20, 1);
    // A second state, so that the failed call before can't influence this one.
    CGridStraightener other;
    EXPECT_INTERNAL_ERROR(StraightenImageByGrid(other, result, bitonal.Ptr(), grid), "gridstraightener", 101);
    // Neither failure may leave a partly drawn image behind in result.
    EXPECT_TRUE(result == nullptr);
}

} // namespace
