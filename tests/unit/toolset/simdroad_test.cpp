// The choice of the vector road: the variable's values, a processor without AVX2, forcing for tests, and
// a first call made by several threads at once.
#include <cstdlib>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "support/simdroads.h"

using Image::Simd::TRoad;

TEST(SimdRoad, VariableAndProcessorDecide)
{
    const struct {
        const char* variable;
        bool hasAvx2;
        TRoad road;
    } cases[] = {
        { nullptr, true, TRoad::Avx2 }, { nullptr, false, TRoad::Sse2 }, { "sse2", true, TRoad::Sse2 },
        { "sse2", false, TRoad::Sse2 }, { "avx2", true, TRoad::Avx2 }, { "avx2", false, TRoad::Sse2 },
        { "", true, TRoad::Avx2 }, { "SSE2 ", true, TRoad::Avx2 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Image::Simd::RoadFor(c.variable, c.hasAvx2), c.road)
            << (c.variable != nullptr ? c.variable : "unset") << ", AVX2 " << c.hasAvx2;
    }
    EXPECT_STREQ(Image::Simd::RoadName(TRoad::Sse2), "sse2");
    EXPECT_STREQ(Image::Simd::RoadName(TRoad::Avx2), "avx2");
}

// The process's own choice follows its environment (CI runs the suite once with TESSEL_SIMD=sse2).
TEST(SimdRoad, ProcessFollowsItsEnvironment)
{
    EXPECT_EQ(Image::Simd::Road(), Image::Simd::RoadFor(std::getenv("TESSEL_SIMD"), Image::Simd::ProcessorHasAvx2()));
}

TEST(SimdRoad, ForcingKeepsToWhatTheProcessorHas)
{
    const TRoad dispatched = Image::Simd::Road();
    {
        TestSupport::CRoadScope scope(TRoad::Sse2);
        EXPECT_EQ(Image::Simd::Road(), TRoad::Sse2);
    }
    EXPECT_EQ(Image::Simd::Road(), dispatched);
    EXPECT_EQ(Image::Simd::Test::ForceRoad(TRoad::Avx2), Image::Simd::ProcessorHasAvx2() ? TRoad::Avx2 : TRoad::Sse2);
    Image::Simd::Test::ResetRoad();
    EXPECT_EQ(Image::Simd::Road(), dispatched);
}

TEST(SimdRoad, ThreadsAgreeOnTheRoad)
{
    std::vector<TRoad> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = Image::Simd::Road(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (TRoad road : seen) {
        EXPECT_EQ(road, Image::Simd::Road());
    }
}
