// The smoothed halving's row pass against its formula, on both vector roads, at every width whose inner
// bytes leave each remainder of the 16- and 32-byte steps, gray and RGB.
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "scaling/downscaletwicewithsmoothingtransformer.h"
#include "support/simdroads.h"

namespace {

std::vector<uint8_t> Reference(const std::vector<uint8_t>& s, int sw, int channels)
{
    const int dw = sw / 2;
    std::vector<uint8_t> d(static_cast<size_t>(dw) * channels);
    for (int c = 0; c < channels; ++c) {
        // Both helpers take pixel indexes and stay within channel c, so RGB channels are filtered
        // independently.
        const auto v = [&](int x) { return int(s[static_cast<size_t>(x) * channels + c]); };
        const auto at = [&](int k) -> uint8_t& { return d[static_cast<size_t>(k) * channels + c]; };
        // The leftmost weight falls outside the row, leaving 4 + 6 + 4 + 1 = 15. The factor 274 /
        // 4096 is close to 1 / 15 and restores the level: a white row gives 3825 * 274 >> 12 =
        // 255, where a plain shift by 4 would give 239.
        at(0) = uint8_t(std::min(255, ((4 * v(0) + 6 * v(1) + 4 * v(2) + v(3)) * 274) >> 12));
        for (int k = 1; k <= dw - 2; ++k) {
            at(k) = uint8_t((v(2 * k - 2) + 4 * v(2 * k - 1) + 6 * v(2 * k) + 4 * v(2 * k + 1) + v(2 * k + 2)) >> 4);
        }
        // Counted from the row's end, not from 2k. For an even width the centre sw - 2 is the
        // usual one; for an odd width it lies one pixel further right, so the last source column
        // still contributes.
        at(dw - 1) = uint8_t(std::min(255, ((v(sw - 4) + 4 * v(sw - 3) + 6 * v(sw - 2) + 4 * v(sw - 1)) * 274) >> 12));
    }
    return d;
}

} // namespace

TEST(DownscaleRowTwice, BothRoadsFollowTheFormula)
{
    std::mt19937 random(7);
    for (int channels : { 1, 3 }) {
        // Widths 10 to 91 give 3 to 43 inner pixels, 41 consecutive counts, which covers each
        // remainder of 32 for gray and, as 3 and 32 share no factor, for RGB as well.
        for (int sw = 10; sw <= 10 + 2 * 40 + 1; ++sw) {
            SCOPED_TRACE(testing::Message() << channels << " channels, width " << sw);
            // Saturated rows as well as random ones: the sums reach 16 · 255.
            for (int kind = 0; kind < 3; ++kind) {
                std::vector<uint8_t> s(static_cast<size_t>(sw) * channels);
                for (uint8_t& v : s) {
                    // Kind 0 takes any byte, kind 1 is all white, and kind 2 mixes only 0 and 255
                    // for the largest jumps between neighbours.
                    v = kind == 0 ? uint8_t(random()) : kind == 1 ? 255 : uint8_t(random() % 2 * 255);
                }
                // Each run gets its own result and work rows, so nothing written on one road can
                // hide an error on the other.
                const auto roads = TestSupport::OnBothRoads([&] {
                    std::vector<uint8_t> d(static_cast<size_t>(sw / 2) * channels);
                    std::vector<uint8_t> work(s.size());
                    Image::DownscaleRowTwice(s.data(), sw, d.data(), sw / 2, channels, work.data());
                    return d;
                });
                const std::vector<uint8_t> expected = Reference(s, sw, channels);
                EXPECT_TRUE(roads.first == expected) << "SSE2 road";
                EXPECT_TRUE(roads.second == expected) << "AVX2 road";
            }
        }
    }
}
