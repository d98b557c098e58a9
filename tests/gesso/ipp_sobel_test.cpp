// Sobel derivatives of the primitives stand-in against the clamped-border formulas.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <vector>
#include <crt/crt.h>
#include <ipp/ipp.h>

namespace {

// Compares the two 3 x 3 derivative filters with plain reference sums, then checks signs, range,
// buffer size queries and refused arguments. RandomPlane builds the input, and the reference
// functions read it through At, which clamps both coordinates so that a position past an edge
// repeats the edge pixel, as the replicated border asked of the filters does. The NegVert filter
// yields dx and the Horiz filter dy. Steps passed to the filters are in bytes, while the tests
// index the output in 16-bit words.
struct CPlane {
    int width;
    int height;
    int step;
    std::vector<uint8_t> pixels;
    int At(int x, int y) const
    {
        x = std::min(std::max(x, 0), width - 1);
        y = std::min(std::max(y, 0), height - 1);
        return pixels[y * step + x];
    }
};

CPlane RandomPlane(int width, int height, int padding)
{
    CPlane p{width, height, width + padding, {}};
    p.pixels.resize(static_cast<size_t>(p.step) * height);
    for (auto& v : p.pixels) {
        // About a third of the values are forced to 0 or 255 so that steep edges are common. The
        // row padding is random too, so a filter that read it as pixels would disagree with the
        // reference.
        v = static_cast<uint8_t>(crt_rand() % 3 == 0 ? 255 * (crt_rand() & 1) : crt_rand());
    }
    return p;
}

// Right column minus left column, with the rows weighted 1, 2, 1. In a plane one pixel wide both
// neighbours clamp to the same pixel, so the result is 0.
int ReferenceDx(const CPlane& p, int x, int y)
{
    const int w[3] = {1, 2, 1};
    int s = 0;
    for (int j = -1; j <= 1; j++) {
        s += w[j + 1] * (p.At(x + 1, y + j) - p.At(x - 1, y + j));
    }
    return s;
}

// The same sum with the axes exchanged: lower row minus upper row.
int ReferenceDy(const CPlane& p, int x, int y)
{
    const int w[3] = {1, 2, 1};
    int s = 0;
    for (int i = -1; i <= 1; i++) {
        s += w[i + 1] * (p.At(x + i, y + 1) - p.At(x + i, y - 1));
    }
    return s;
}

class IppSobel : public ::testing::Test {
protected:
    void SetUp() override { ippStub_Reset(); }
};

TEST_F(IppSobel, DerivativesMatchTheClampedFormulasOnEverySize)
{
    const IppiSize sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 3}, {17, 9}, {64, 33}};
    crt_srand(11);
    uint8_t buffer[64];
    for (const IppiSize& roi : sizes) {
        const CPlane p = RandomPlane(roi.width, roi.height, 3);
        // Two spare words follow each row. Their fill, 12345, lies outside the ±1020 a derivative
        // can reach, so a write just past the width shows.
        const int dstWords = roi.width + 2;
        std::vector<Ipp16s> dx(static_cast<size_t>(dstWords) * roi.height, 12345);
        std::vector<Ipp16s> dy(dx);
        ASSERT_EQ(0, ippiFilterSobelNegVertBorder_8u16s_C1R(p.pixels.data(), p.step, dx.data(), 2 * dstWords, roi,
                         kIppMask3x3, kIppBorderRepl, 0, buffer));
        // The border value 99 has no part in the reference, so a filter that used it under
        // replication would fail at the edges.
        ASSERT_EQ(0, ippiFilterSobelHorizBorder_8u16s_C1R(p.pixels.data(), p.step, dy.data(), 2 * dstWords, roi,
                         kIppMask3x3, kIppBorderRepl, 99, buffer));
        for (int y = 0; y < roi.height; y++) {
            for (int x = 0; x < roi.width; x++) {
                ASSERT_EQ(ReferenceDx(p, x, y), dx[y * dstWords + x]) << roi.width << "x" << roi.height << " @" << x << "," << y;
                ASSERT_EQ(ReferenceDy(p, x, y), dy[y * dstWords + x]) << roi.width << "x" << roi.height << " @" << x << "," << y;
            }
            EXPECT_EQ(12345, dx[y * dstWords + roi.width]);
            EXPECT_EQ(12345, dy[y * dstWords + roi.width]);
        }
    }
}

// Brightness growing right gives positive dx, growing down positive dy; extremes reach ±1020.
TEST_F(IppSobel, SignsAndRange)
{
    const uint8_t step[3 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255};
    Ipp16s dx[9], dy[9];
    uint8_t buffer[64];
    ASSERT_EQ(0, ippiFilterSobelNegVertBorder_8u16s_C1R(step, 3, dx, 6, {3, 3}, 33, 1, 0, buffer));
    ASSERT_EQ(0, ippiFilterSobelHorizBorder_8u16s_C1R(step, 3, dy, 6, {3, 3}, 33, 1, 0, buffer));
    // At the centre the right column is 255 and the left 0, giving (1 + 2 + 1) * 255 = 1020. At
    // the top left corner the clamped left column and the middle column are both 0.
    EXPECT_EQ(1020, dx[4]);
    EXPECT_EQ(0, dx[0]);
    EXPECT_EQ(0, dy[4]);
    const uint8_t rows[3 * 3] = {255, 255, 255, 255, 255, 255, 0, 0, 0};
    ASSERT_EQ(0, ippiFilterSobelHorizBorder_8u16s_C1R(rows, 3, dy, 6, {3, 3}, 33, 1, 0, buffer));
    EXPECT_EQ(-1020, dy[4]);
}

TEST_F(IppSobel, BufferSizeQueries)
{
    // A flag stands for the null pointer because the size variable is created afresh for each
    // query.
    struct {
        IppiSize roi;
        int mask, srcType, dstType, channels;
        bool nullSize;
        IppStatus status;
    } cases[] = {
        {{10, 10}, 33, 1, 7, 1, false, ippStsNoErr},
        {{10, 10}, 33, 1, 7, 1, true, ippStsNullPtrErr},
        {{0, 10}, 33, 1, 7, 1, false, ippStsSizeErr},
        {{10, -1}, 33, 1, 7, 1, false, ippStsSizeErr},
        {{10, 10}, 55, 1, 7, 1, false, ippStsBadArgErr},
        {{10, 10}, 33, 7, 7, 1, false, ippStsBadArgErr},
        {{10, 10}, 33, 1, 1, 1, false, ippStsBadArgErr},
        {{10, 10}, 33, 1, 7, 3, false, ippStsBadArgErr},
    };
    for (const auto& c : cases) {
        for (int which = 0; which < 2; which++) {
            int size = -7;
            auto query = which == 0 ? ippiFilterSobelNegVertBorderGetBufferSize : ippiFilterSobelHorizBorderGetBufferSize;
            EXPECT_EQ(c.status, query(c.roi, c.mask, c.srcType, c.dstType, c.channels, c.nullSize ? nullptr : &size));
            // A refused query must leave the -7 in place.
            EXPECT_EQ(c.status == ippStsNoErr ? 64 : -7, size);
        }
    }
}

TEST_F(IppSobel, BadArgumentsGiveTheirStatusAndWriteNothing)
{
    uint8_t src[16] = {};
    Ipp16s dst[16];
    uint8_t buffer[64];
    // A row of four 16-bit results takes 8 bytes, so a step of 7 is too short, and 9 is long
    // enough but not a whole number of words.
    struct {
        const uint8_t* src;
        int srcStep;
        Ipp16s* dst;
        int dstStep;
        IppiSize roi;
        int mask, border;
        uint8_t* buffer;
        IppStatus status;
    } cases[] = {
        {nullptr, 4, dst, 8, {4, 4}, 33, 1, buffer, ippStsNullPtrErr},
        {src, 4, nullptr, 8, {4, 4}, 33, 1, buffer, ippStsNullPtrErr},
        {src, 4, dst, 8, {4, 4}, 33, 1, nullptr, ippStsNullPtrErr},
        {src, 4, dst, 8, {0, 4}, 33, 1, buffer, ippStsSizeErr},
        {src, 3, dst, 8, {4, 4}, 33, 1, buffer, ippStsStepErr},
        {src, 4, dst, 7, {4, 4}, 33, 1, buffer, ippStsStepErr},
        {src, 4, dst, 9, {4, 4}, 33, 1, buffer, ippStsStepErr},
        {src, 4, dst, 8, {4, 4}, 55, 1, buffer, ippStsBadArgErr},
        {src, 4, dst, 8, {4, 4}, 33, 0, buffer, ippStsBadArgErr},
    };
    for (const auto& c : cases) {
        for (int which = 0; which < 2; which++) {
            // The refill keeps the check of one filter independent of the other, and 777 differs
            // from the 0 that the blank source would produce.
            std::fill(dst, dst + 16, 777);
            auto filter = which == 0 ? ippiFilterSobelNegVertBorder_8u16s_C1R : ippiFilterSobelHorizBorder_8u16s_C1R;
            EXPECT_EQ(c.status, filter(c.src, c.srcStep, c.dst, c.dstStep, c.roi, c.mask, c.border, 0, c.buffer));
            EXPECT_EQ(777, dst[0]);
        }
    }
}

} // namespace
