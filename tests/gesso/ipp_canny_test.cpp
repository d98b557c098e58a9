// Canny of the primitives stand-in against a naive reference (suppression per pixel, hysteresis by relaxation).
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <crt/crt.h>
#include <ipp/ipp.h>

namespace {

// A derivative field stored row by row without padding: pixel (x, y) is at y * width + x, and both
// vectors must hold width * height values. The row step passed to the primitives is therefore 2 *
// width bytes.
struct CField {
    int width;
    int height;
    std::vector<Ipp16s> dx;
    std::vector<Ipp16s> dy;
};

// Works straight from the definition in three stages: thin ridges to survivors, mark the strong
// survivors, then spread the marks through weak ones until nothing changes. Thresholds are strict,
// so a magnitude equal to high is still only weak.
std::vector<uint8_t> ReferenceCanny(const CField& f, float low, float high)
{
    const int w = f.width, h = f.height;
    auto mag = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            // Outside the image the magnitude is 0, so a border pixel above low always wins
            // against a missing neighbour.
            return 0;
        }
        // The 16-bit values are promoted to int before abs, so -32768 gives 32768 and the sum can
        // reach 65536 without overflow.
        return std::abs(f.dx[y * w + x]) + std::abs(f.dy[y * w + x]);
    };
    std::vector<int> survivor(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const int gx = f.dx[y * w + x], gy = f.dy[y * w + x];
            const double ax = std::abs(gx), ay = std::abs(gy);
            int ox, oy; // offset of A; B is the opposite side
            // The factors are the tangents of 22.5 and 67.5 degrees. With gx = 10, gy = 4 compares
            // left and right (4 <= 4.14), gy = 5 takes a diagonal, and gy = 25 compares above and
            // below (25 >= 24.14).
            if (ay <= 0.41421356237309503 * ax) {
                ox = -1, oy = 0;
            } else if (ay >= 2.414213562373095 * ax) {
                // On the diagonals, equal signs of gx and gy pair the upper left with the lower
                // right neighbour; opposite signs pair the upper right with the lower left.
                ox = 0, oy = -1;
            } else if (gx * gy > 0) {
                ox = -1, oy = -1;
            } else {
                ox = 1, oy = -1;
            }
            const int m = mag(x, y);
            // Strict against A but not against B, so of two equal neighbours across an edge
            // exactly one stays: the left or upper one. Two strict tests would drop both, two
            // loose ones would keep both.
            survivor[y * w + x] = m > low && m > mag(x + ox, y + oy) && m >= mag(x - ox, y - oy);
        }
    }
    std::vector<uint8_t> edge(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < w * h; i++) {
        edge[i] = survivor[i] && mag(i % w, i / w) > high ? 255 : 0;
    }
    // Marks are only ever added, so the loop ends, and the result does not depend on the sweep
    // order. The last pass is the one that finds nothing to add.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (!survivor[y * w + x] || edge[y * w + x]) {
                    continue;
                }
                for (int j = -1; j <= 1 && !edge[y * w + x]; j++) {
                    for (int i = -1; i <= 1; i++) {
                        const int nx = x + i, ny = y + j;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && edge[ny * w + nx]) {
                            edge[y * w + x] = 255;
                            changed = true;
                            // Leaves only the inner loop; the edge test in the condition of the j
                            // loop ends the outer one.
                            break;
                        }
                    }
                }
            }
        }
    }
    return edge;
}

std::vector<uint8_t> RunCanny(CField& f, float low, float high, IppStatus expected = 0)
{
    int size = 0;
    EXPECT_EQ(0, ippiCannyGetSize({f.width, f.height}, &size));
    // An odd start checks that the buffer need not be aligned.
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1);
    // The filler 77 is neither 0 nor 255, so a pixel the call leaves unwritten shows up as a
    // mismatch.
    std::vector<uint8_t> edges(static_cast<size_t>(f.width) * f.height, 77);
    EXPECT_EQ(expected, ippiCanny_16s8u_C1R(f.dx.data(), 2 * f.width, f.dy.data(), 2 * f.width, edges.data(), f.width,
                            {f.width, f.height}, low, high, buffer.data() + 1));
    return edges;
}

class IppCanny : public ::testing::Test {
protected:
    void SetUp() override { ippStub_Reset(); }
};

TEST_F(IppCanny, MatchesTheReferenceOnRandomFields)
{
    // A fixed seed repeats the same fields on each run, so a failure can be reproduced.
    crt_srand(5);
    const struct {
        int width, height, range;
        float low, high;
    } cases[] = {
        {1, 1, 9, 0, 0}, {7, 1, 9, 1, 4}, {1, 9, 9, 1, 4}, {23, 17, 5, 1, 6}, {40, 31, 60, 10, 50}, {64, 64, 3, 0, 2.5f},
    };
    for (const auto& c : cases) {
        CField f{c.width, c.height, {}, {}};
        // Small ranges make many plateaus and ties.
        for (int i = 0; i < c.width * c.height; i++) {
            // A range of 9 gives rand % 19 - 9, that is -9 to 9.
            f.dx.push_back(static_cast<Ipp16s>(crt_rand() % (2 * c.range + 1) - c.range));
            f.dy.push_back(static_cast<Ipp16s>(crt_rand() % (2 * c.range + 1) - c.range));
        }
        EXPECT_EQ(ReferenceCanny(f, c.low, c.high), RunCanny(f, c.low, c.high)) << c.width << "x" << c.height;
    }
}

// Derivatives over the whole 16-bit range, -32768 included, where the direction tests meet their extremes.
TEST_F(IppCanny, MatchesTheReferenceOverTheWholeRange)
{
    crt_srand(9);
    for (const int width : {5, 6, 9, 33}) {
        CField f{width, 19, {}, {}};
        for (int i = 0; i < width * 19; i++) {
            // For draws of 0 to 32767, doubling and adding one random low bit covers 0 to 65535,
            // which shifts to -32768 to 32767.
            f.dx.push_back(static_cast<Ipp16s>(crt_rand() * 2 + crt_rand() % 2 - 32768));
            f.dy.push_back(static_cast<Ipp16s>(i % 7 == 0 ? -32768 : crt_rand() * 2 + crt_rand() % 2 - 32768));
        }
        // One component alone reaches at most 32768, so a magnitude above 40000 needs both, and it
        // no longer fits a signed 16-bit value.
        EXPECT_EQ(ReferenceCanny(f, 9000, 40000), RunCanny(f, 9000, 40000)) << width;
    }
}

// From smooth blobs through the Sobel filters, as the edge detector uses it.
TEST_F(IppCanny, MatchesTheReferenceOnSobelOfAPicture)
{
    const int w = 96, h = 80;
    std::vector<uint8_t> img(w * h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const double d1 = std::hypot(x - 30.0, y - 25.0), d2 = std::hypot(x - 70.0, y - 55.0);
            // The discs do not overlap, so values stay at or below 202 and fit a byte. The (x + y)
            // % 3 ripple adds faint gradients to the flat areas.
            img[y * w + x] = static_cast<uint8_t>((d1 < 18 ? 200 : 40) + (d2 < 14 ? 50 : 0) + (x + y) % 3);
        }
    }
    CField f{w, h, std::vector<Ipp16s>(w * h), std::vector<Ipp16s>(w * h)};
    uint8_t buffer[64];
    ASSERT_EQ(0, ippiFilterSobelNegVertBorder_8u16s_C1R(img.data(), w, f.dx.data(), 2 * w, {w, h}, 33, 1, 0, buffer));
    ASSERT_EQ(0, ippiFilterSobelHorizBorder_8u16s_C1R(img.data(), w, f.dy.data(), 2 * w, {w, h}, 33, 1, 0, buffer));
    const std::vector<uint8_t> edges = RunCanny(f, 60, 150);
    EXPECT_EQ(ReferenceCanny(f, 60, 150), edges);
    int count = 0;
    for (uint8_t e : edges) {
        count += e == 255;
    }
    // Two empty edge maps would also compare equal; this makes sure that real edges were found.
    EXPECT_GT(count, 100);
}

// Hand-worked: a plateau pair keeps its left pixel; a weak pixel lives only beside a strong one.
TEST_F(IppCanny, PlateauAndHysteresisByHand)
{
    CField f{6, 1, {0, 10, 10, 0, 3, 0}, {0, 0, 0, 0, 0, 0}};
    // Pixel 1 passes 10 > 0 and 10 >= 10, while pixel 2 fails 10 > 10. The 3 survives thinning but
    // is not above 5 and touches no edge.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 0, 0, 0}), RunCanny(f, 1, 5));
    // Weak 4 beside strong 9 along a vertical gradient's ridge (a row of horizontal edges).
    CField g{4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 9, 4, 4, 0, 0, 0, 0, 0}};
    // The second 4 does not touch the 9; it is reached only through the first 4, so marks must
    // spread from weak pixels too.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0}), RunCanny(g, 1, 5));
    CField weak{4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0}};
    EXPECT_EQ(std::vector<uint8_t>(12, 0), RunCanny(weak, 1, 5));
}

// One survivor per row of a tall column: a chain of 200000 pixels grows without recursion.
TEST_F(IppCanny, LongChainIsFollowedIteratively)
{
    const int w = 2, h = 200000;
    CField f{w, h, std::vector<Ipp16s>(w * h, 0), std::vector<Ipp16s>(w * h, 0)};
    for (int y = 0; y < h; y++) {
        f.dx[y * w] = 5;
    }
    // The only strong pixel is at the bottom, so the mark has to climb the whole column.
    // ReferenceCanny would gain one row per pass here, hence the expected values are written out
    // directly.
    f.dx[(h - 1) * w] = 9;
    const std::vector<uint8_t> edges = RunCanny(f, 1, 8);
    for (int y = 0; y < h; y++) {
        ASSERT_EQ(255, edges[y * w]) << y;
        ASSERT_EQ(0, edges[y * w + 1]) << y;
    }
}

TEST_F(IppCanny, SizeQueryAndBadArguments)
{
    int size = -1;
    EXPECT_EQ(0, ippiCannyGetSize({10, 7}, &size));
    // Nine bytes per pixel plus 64: 694 for 10 x 7. By the same formula 20000 x 20000 needs 3.6
    // billion bytes, more than an int holds.
    EXPECT_EQ(9 * 70 + 64, size);
    EXPECT_EQ(ippStsSizeErr, ippiCannyGetSize({20000, 20000}, &size));
    EXPECT_EQ(ippStsSizeErr, ippiCannyGetSize({0, 7}, &size));
    EXPECT_EQ(ippStsNullPtrErr, ippiCannyGetSize({10, 7}, nullptr));
    // The failed queries must leave the earlier result untouched.
    EXPECT_EQ(9 * 70 + 64, size);

    Ipp16s d[4] = {};
    uint8_t e[4] = {1, 1, 1, 1};
    uint8_t buffer[9 * 4 + 64];
    // Each row breaks one argument of an otherwise valid 4 x 1 call. Steps are in bytes: four
    // 16-bit values need 8, so 6 and 7 are too short, and four edge bytes need 4. NAN compares
    // false with everything, so a plain low < 0 or low > high test would let it through.
    struct {
        Ipp16s* dx;
        int dxStep;
        Ipp16s* dy;
        int dyStep;
        uint8_t* edges;
        int edgeStep;
        IppiSize roi;
        float low, high;
        uint8_t* buffer;
        IppStatus status;
    } cases[] = {
        {nullptr, 8, d, 8, e, 4, {4, 1}, 1, 2, buffer, ippStsNullPtrErr},
        {d, 8, nullptr, 8, e, 4, {4, 1}, 1, 2, buffer, ippStsNullPtrErr},
        {d, 8, d, 8, nullptr, 4, {4, 1}, 1, 2, buffer, ippStsNullPtrErr},
        {d, 8, d, 8, e, 4, {4, 1}, 1, 2, nullptr, ippStsNullPtrErr},
        {d, 8, d, 8, e, 4, {4, 0}, 1, 2, buffer, ippStsSizeErr},
        {d, 6, d, 8, e, 4, {4, 1}, 1, 2, buffer, ippStsStepErr},
        {d, 8, d, 7, e, 4, {4, 1}, 1, 2, buffer, ippStsStepErr},
        {d, 8, d, 8, e, 3, {4, 1}, 1, 2, buffer, ippStsStepErr},
        {d, 8, d, 8, e, 4, {4, 1}, -1, 2, buffer, ippStsBadArgErr},
        {d, 8, d, 8, e, 4, {4, 1}, 3, 2, buffer, ippStsBadArgErr},
        {d, 8, d, 8, e, 4, {4, 1}, NAN, 2, buffer, ippStsBadArgErr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status, ippiCanny_16s8u_C1R(c.dx, c.dxStep, c.dy, c.dyStep, c.edges, c.edgeStep, c.roi, c.low,
                                c.high, c.buffer));
    }
    // The edge output still holds its initial 1, so a rejected call must return before writing
    // there.
    EXPECT_EQ(1, e[0]);
}

} // namespace
