// 64-byte aligned blocks, counted so that tests can check that every block is freed.
#include <cstdlib>
#include "stubstate.h"

using namespace IppStub;

namespace {

// A forced error or a forced allocation failure gives null; a forced warning is ignored.
void* Allocate(TFunction function, int len, size_t elementSize)
{
    IppStatus forced = Enter(function);
    if (forced < 0 || len <= 0 || TakeAllocationFailure()) {
        return nullptr;
    }
    size_t bytes = (static_cast<size_t>(len) * elementSize + 63) & ~static_cast<size_t>(63);
    void* p = nullptr;
    if (posix_memalign(&p, 64, bytes) != 0) {
        return nullptr;
    }
    CountAllocation(1);
    return p;
}

} // namespace

extern "C" {

Ipp8u* ippsMalloc_8u(int len)
{
    return static_cast<Ipp8u*>(Allocate(F_Malloc8u, len, sizeof(Ipp8u)));
}

Ipp16s* ippsMalloc_16s(int len)
{
    return static_cast<Ipp16s*>(Allocate(F_Malloc16s, len, sizeof(Ipp16s)));
}

void ippsFree(void* p)
{
    Count(F_Free);
    if (p != nullptr) {
        std::free(p);
        CountAllocation(-1);
    }
}

} // extern "C"
