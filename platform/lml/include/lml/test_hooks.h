// Test hooks of the machine-learning stand-in: load counts, emptying every cache, a delay that widens races.
#pragma once
#include "lml.h"

namespace LML {
namespace Test {

LML_API int GetLoadCount(const CModelDataCache& cache, const LObj::CUnicodeString& name);
// The loads of the name summed over every live cache of the process (for caches a test cannot name).
LML_API int GetLoadCount(const LObj::CUnicodeString& name);
// Empties every live cache of the process.
LML_API void ClearAllCaches();
// Each load waits this long before it reads the file.
LML_API void SetLoadDelayMilliseconds(int milliseconds);

} // namespace Test
} // namespace LML
