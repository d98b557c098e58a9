// The primitives' vector road, chosen once per process like the module's: AVX2 where the processor has
// it, unless TESSEL_SIMD=sse2 forces the SSE2 baseline; a test hook may force either.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "stubstate.h"

namespace IppStub {

namespace {

std::atomic<int> forcedRoad{ -1 };

bool ProcessorHasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

bool ChosenAvx2()
{
    // Initialised once, also when several threads call first together.
    static const bool avx2 = [] {
        const char* variable = std::getenv("TESSEL_SIMD");
        return ProcessorHasAvx2() && !(variable != nullptr && std::strcmp(variable, "sse2") == 0);
    }();
    return avx2;
}

} // namespace

bool UseAvx2()
{
    const int road = forcedRoad.load(std::memory_order_relaxed);
    return road < 0 ? ChosenAvx2() : road == 1;
}

void ResetRoad()
{
    forcedRoad.store(-1, std::memory_order_relaxed);
}

} // namespace IppStub

int ippStub_ForceRoad(int road)
{
    const int taken = road < 0 ? -1 : (road == 1 && IppStub::ProcessorHasAvx2() ? 1 : 0);
    IppStub::forcedRoad.store(taken, std::memory_order_relaxed);
    return IppStub::UseAvx2() ? 1 : 0;
}
