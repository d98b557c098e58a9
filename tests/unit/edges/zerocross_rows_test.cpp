// The zero-cross detector's vector row against its rule list pixel by pixel, for rows either side of the
// vector step, with and without the rows at the distance.
#include <vector>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "edges/zerocrossedgedetector.h"

namespace {

using Image::CZeroCrossEdgeDetector;

TEST(ZeroCrossRows, VectorRowGivesTheRuleListsBytes)
{
    // A fixed seed gives the same rows on each run, so a failing combination can be repeated.
    crt_srand(11);
    for (int n = 1; n <= 3; ++n) {
        for (int width = 1; width <= 80; ++width) {
            for (int spread : { 2, 40, 127 }) {
                std::vector<std::vector<uint8_t>> rows(2 * n + 1, std::vector<uint8_t>(width));
                for (auto& row : rows) {
                    for (auto& v : row) {
                        // Values lie evenly around 128: a spread of 2 gives 126 to 130, with many
                        // small differences near the thresholds, while 127 gives 1 to 255.
                        v = static_cast<uint8_t>(128 - spread + crt_rand() % (2 * spread + 1));
                    }
                }
                for (bool column : { false, true }) {
                    std::vector<const uint8_t*> window;
                    for (auto& row : rows) {
                        window.push_back(row.data());
                    }
                    // A null last pointer stands for a missing row at distance n below the middle
                    // one. Both functions get the same window, so they must agree on how to treat
                    // the gap.
                    if (!column) {
                        window.back() = nullptr;
                    }
                    const CZeroCrossEdgeDetector::CWindow w = { window.data(), n };
                    for (int t : { 0, 3, 60 }) {
                        // The two buffers start with different bytes, 7 and 9, so a pixel that
                        // neither function writes fails the comparison instead of passing by
                        // chance.
                        std::vector<uint8_t> vector(width, 7), scalar(width, 9);
                        CZeroCrossEdgeDetector::DetectRow(w, width, static_cast<uint8_t>(t), vector.data());
                        CZeroCrossEdgeDetector::DetectRowScalar(w, width, static_cast<uint8_t>(t), scalar.data());
                        ASSERT_EQ(vector, scalar) << "distance " << n << ", width " << width << ", threshold " << t;
                    }
                }
            }
        }
    }
}

} // namespace
