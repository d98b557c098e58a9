// The choice of the vector road, made on first use and kept for the process.
#include "toolset/simdroad.h"
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Image {
namespace Simd {

namespace {

// -1: no forced road; else the forced road's number.
std::atomic<int> forced{ -1 };

TRoad Chosen()
{
    // A function-local constant: initialised once, the other threads wait for it.
    static const TRoad road = RoadFor(std::getenv("TESSEL_SIMD"), ProcessorHasAvx2());
    return road;
}

} // namespace

bool ProcessorHasAvx2()
{
    // The features may be asked for before the compiler's own start-up code has read them.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

TRoad RoadFor(const char* variable, bool hasAvx2)
{
    if (variable != nullptr && std::strcmp(variable, "sse2") == 0) {
        return TRoad::Sse2;
    }
    return hasAvx2 ? TRoad::Avx2 : TRoad::Sse2;
}

const char* RoadName(TRoad road)
{
    return road == TRoad::Avx2 ? "avx2" : "sse2";
}

TRoad Road()
{
    const int road = forced.load(std::memory_order_relaxed);
    return road < 0 ? Chosen() : static_cast<TRoad>(road);
}

namespace Test {

TRoad ForceRoad(TRoad road)
{
    const TRoad taken = road == TRoad::Avx2 && !ProcessorHasAvx2() ? TRoad::Sse2 : road;
    forced.store(static_cast<int>(taken), std::memory_order_relaxed);
    return taken;
}

void ResetRoad()
{
    forced.store(-1, std::memory_order_relaxed);
}

} // namespace Test

} // namespace Simd
} // namespace Image
