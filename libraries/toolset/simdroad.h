// The vector road of the module's widened kernels: the SSE2 baseline of x86-64, always built, or AVX2
// where the processor has it. Chosen once per process; TESSEL_SIMD=sse2 in the environment forces the
// baseline. Both roads give the same bytes: only how many lanes a step takes differs.
#pragma once

namespace Image {
namespace Simd {

enum class TRoad { Sse2, Avx2 };

// The road the kernels take. The first call reads the processor's features and the environment, once,
// also when several threads make it together.
TRoad Road();
inline bool UseAvx2() { return Road() == TRoad::Avx2; }

// What the processor allows: AVX2 only where it has it, whatever is asked for.
bool ProcessorHasAvx2();
// The choice from the variable's value (null when unset): "sse2" forces the baseline, anything else
// leaves the best road the processor has.
TRoad RoadFor(const char* variable, bool hasAvx2);
const char* RoadName(TRoad road);

namespace Test {
// Puts every kernel on road (AVX2 only where the processor has it; returns the road taken) until reset.
TRoad ForceRoad(TRoad road);
void ResetRoad();
} // namespace Test

} // namespace Simd
} // namespace Image
