// Colour to gray of the primitives stand-in against the double formula and the fixed-point form.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include <crt/crt.h>
#include <ipp/ipp.h>

namespace {

const Ipp32f kModuleWeights[3] = {0.113983154296875f, 0.587005615234375f, 0.29901123046875f};

uint8_t ReferenceGray(const Ipp32f c[3], const uint8_t p[3])
{
    double v = std::floor(static_cast<double>(c[0]) * p[0] + static_cast<double>(c[1]) * p[1]
        + static_cast<double>(c[2]) * p[2] + 0.5);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

class IppColorToGray : public ::testing::Test {
protected:
    void SetUp() override { ippStub_Reset(); }
};

// Every one of the 2^24 colours, in one 4096 x 4096 call.
TEST_F(IppColorToGray, ModuleWeightsEqualFixedPointOnEveryColour)
{
    const int side = 4096;
    std::vector<uint8_t> src(static_cast<size_t>(side) * side * 3);
    for (uint32_t c = 0; c < (1u << 24); c++) {
        src[3 * c] = static_cast<uint8_t>(c);
        src[3 * c + 1] = static_cast<uint8_t>(c >> 8);
        src[3 * c + 2] = static_cast<uint8_t>(c >> 16);
    }
    std::vector<uint8_t> dst(static_cast<size_t>(side) * side, 0xAA);
    ASSERT_EQ(0, ippiColorToGray_8u_C3C1R(src.data(), 3 * side, dst.data(), side, IppiSize{side, side}, kModuleWeights));
    uint32_t mismatches = 0;
    for (uint32_t c = 0; c < (1u << 24); c++) {
        const uint32_t b = c & 255, g = (c >> 8) & 255, r = c >> 16;
        const uint8_t fixed = static_cast<uint8_t>((3735 * b + 19235 * g + 9798 * r + 16384) >> 15);
        mismatches += dst[c] != fixed || dst[c] != ReferenceGray(kModuleWeights, &src[3 * c]);
    }
    EXPECT_EQ(0u, mismatches);
}

// The module's weights on a width with a tail, weights off the 1/32768 grid, negative weights and sums above one, on random pixels with row padding.
TEST_F(IppColorToGray, OtherWeightsFollowTheDoubleFormulaAndSaturate)
{
    const Ipp32f table[][3] = {
        {0.113983154296875f, 0.587005615234375f, 0.29901123046875f}, // vector road and its scalar tail
        {0.1f, 0.6f, 0.3f},
        {0.333f, 0.333f, 0.334f},
        {-0.5f, 1.25f, 0.75f},          // on the grid, negative and above one: the integer road saturates
        {-0.3f, 0.9f, 0.7f},            // off the grid, negative
        {0.5f, 0.5f, 0.0f},             // exact halves hit the +0.5 boundary
        {1.0f, 0.0f, 0.0f},
        {2.0f, 2.0f, 2.0f},
    };
    const int width = 37, height = 11, srcStep = 3 * width + 5, dstStep = width + 3;
    crt_srand(7);
    std::vector<uint8_t> src(static_cast<size_t>(srcStep) * height);
    for (auto& v : src) {
        v = static_cast<uint8_t>(crt_rand());
    }
    for (const auto& c : table) {
        std::vector<uint8_t> dst(static_cast<size_t>(dstStep) * height, 0xAA);
        ASSERT_EQ(0, ippiColorToGray_8u_C3C1R(src.data(), srcStep, dst.data(), dstStep, IppiSize{width, height}, c));
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                ASSERT_EQ(ReferenceGray(c, &src[y * srcStep + 3 * x]), dst[y * dstStep + x])
                    << "weights " << c[0] << "," << c[1] << "," << c[2] << " at " << x << "," << y;
            }
            for (int x = width; x < dstStep; x++) {
                ASSERT_EQ(0xAA, dst[y * dstStep + x]) << "padding written";
            }
        }
    }
}

// Every width around the vector steps of both roads (16 and 32 pixels), one row in a block of exactly its
// size so that a read past either end of the row is caught by the address checker.
TEST_F(IppColorToGray, EveryShortWidthReadsOnlyItsRowOnEitherRoad)
{
    for (int road : {0, 1}) {
        const int taken = ippStub_ForceRoad(road);
        EXPECT_LE(taken, road);
        crt_srand(11);
        for (int width = 1; width <= 140; width++) {
            std::vector<uint8_t> src(3 * static_cast<size_t>(width));
            for (auto& v : src) {
                v = static_cast<uint8_t>(crt_rand());
            }
            std::vector<uint8_t> dst(width);
            ASSERT_EQ(0, ippiColorToGray_8u_C3C1R(src.data(), 3 * width, dst.data(), width, IppiSize{width, 1}, kModuleWeights));
            for (int x = 0; x < width; x++) {
                const uint8_t* p = &src[3 * x];
                ASSERT_EQ((3735 * p[0] + 19235 * p[1] + 9798 * p[2] + 16384) >> 15, dst[x])
                    << "road " << taken << ", width " << width << " at " << x;
            }
        }
    }
    ippStub_Reset();
}

TEST_F(IppColorToGray, BadArgumentsGiveTheirStatusAndWriteNothing)
{
    uint8_t src[12] = {};
    uint8_t dst[4] = {7, 7, 7, 7};
    struct {
        const uint8_t* src;
        int srcStep;
        uint8_t* dst;
        int dstStep;
        IppiSize roi;
        const Ipp32f* coeffs;
        IppStatus status;
    } cases[] = {
        {nullptr, 12, dst, 4, {4, 1}, kModuleWeights, ippStsNullPtrErr},
        {src, 12, nullptr, 4, {4, 1}, kModuleWeights, ippStsNullPtrErr},
        {src, 12, dst, 4, {4, 1}, nullptr, ippStsNullPtrErr},
        {src, 12, dst, 4, {0, 1}, kModuleWeights, ippStsSizeErr},
        {src, 12, dst, 4, {4, -1}, kModuleWeights, ippStsSizeErr},
        {src, 11, dst, 4, {4, 1}, kModuleWeights, ippStsStepErr},
        {src, 12, dst, 3, {4, 1}, kModuleWeights, ippStsStepErr},
        {src, -12, dst, 4, {4, 1}, kModuleWeights, ippStsStepErr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status, ippiColorToGray_8u_C3C1R(c.src, c.srcStep, c.dst, c.dstStep, c.roi, c.coeffs));
    }
    for (uint8_t v : dst) {
        EXPECT_EQ(7, v);
    }
}

} // namespace
