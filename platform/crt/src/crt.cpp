// The C runtime's 15-bit linear congruential generator, with one state per thread.
#include "crt/crt.h"
#include <cstdint>

namespace {

// Trivially destructible, so a module that draws from it can still be unloaded.
thread_local uint32_t randomState = 1;

} // namespace

extern "C" {

int crt_rand(void)
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>(randomState >> 16 & 0x7FFF);
}

void crt_srand(unsigned seed)
{
    randomState = seed;
}

}
