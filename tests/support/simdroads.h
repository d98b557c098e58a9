// Running a computation on each vector road of the module (unit tests, which link its routines): both
// roads' results, for tests that find their bytes equal. Where the processor has no AVX2 there is one road.
#pragma once
#include <utility>
#include "toolset/simdroad.h"

namespace TestSupport {

// Every kernel on the road while the scope lasts.
class CRoadScope {
public:
    explicit CRoadScope(Image::Simd::TRoad road) { Image::Simd::Test::ForceRoad(road); }
    ~CRoadScope() { Image::Simd::Test::ResetRoad(); }
    CRoadScope(const CRoadScope&) = delete;
    CRoadScope& operator=(const CRoadScope&) = delete;
};

template <class F> auto OnRoad(Image::Simd::TRoad road, F run)
{
    CRoadScope scope(road);
    return run();
}

// The SSE2 and the AVX2 results of run.
template <class F> auto OnBothRoads(F run)
{
    auto sse2 = OnRoad(Image::Simd::TRoad::Sse2, run);
    auto avx2 = OnRoad(Image::Simd::TRoad::Avx2, run);
    return std::make_pair(std::move(sse2), std::move(avx2));
}

#define TESSEL_SKIP_WITHOUT_AVX2()                                                                                     \
    if (!Image::Simd::ProcessorHasAvx2()) {                                                                            \
        GTEST_SKIP() << "the processor has no AVX2: one road only";                                                    \
    }

} // namespace TestSupport
