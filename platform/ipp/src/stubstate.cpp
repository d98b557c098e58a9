// The state behind the test hooks: per-function call counters and forced statuses, thread-safe.
#include "stubstate.h"
#include <atomic>
#include <cstring>
#include <mutex>

namespace IppStub {

namespace {

// Indexed by TFunction, so the order must follow the enum. A name left out at the end would be a
// null pointer, which strcmp in Find cannot take.
const char* const names[F_Count] = {
    "ippInit",
    "ippiColorToGray_8u_C3C1R",
    "ippiFilterSobelNegVertBorderGetBufferSize",
    "ippiFilterSobelHorizBorderGetBufferSize",
    "ippiCannyGetSize",
    "ippsMalloc_8u",
    "ippsMalloc_16s",
    "ippsFree",
    "ippiFilterSobelNegVertBorder_8u16s_C1R",
    "ippiFilterSobelHorizBorder_8u16s_C1R",
    "ippiCanny_16s8u_C1R",
};

// remaining < 0 means until reset.
struct CForce {
    IppStatus status = 0;
    int remaining = 0;
};

// The mutex guards the forces, whose status and remaining count must change together. The counters
// are atomic and are updated without it.
struct CState {
    std::mutex mutex;
    CForce forces[F_Count];
    CForce all;
    std::atomic<int> calls[F_Count];
    std::atomic<int> failAllocations{0};
    std::atomic<int> liveAllocations{0};

    CState()
    {
        for (auto& c : calls) {
            c.store(0);
        }
    }
};

CState& State()
{
    // Built on first use, and once only even when several threads arrive together.
    static CState state;
    return state;
}

int Find(const char* function)
{
    if (function == nullptr) {
        return -1;
    }
    for (int i = 0; i < F_Count; i++) {
        if (std::strcmp(function, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// Writes status only when a force is active, and must be called with the mutex held. A force with
// remaining 2 serves two calls and is then spent; a negative count is never decremented.
bool Take(CForce& force, IppStatus& status)
{
    if (force.remaining == 0) {
        return false;
    }
    if (force.remaining > 0) {
        force.remaining--;
    }
    status = force.status;
    return true;
}

} // namespace

void Count(TFunction function)
{
    State().calls[function].fetch_add(1, std::memory_order_relaxed);
}

// The call is counted first, so calls that are forced to fail appear in the counts too.
IppStatus Enter(TFunction function)
{
    CState& state = State();
    Count(function);
    std::lock_guard<std::mutex> lock(state.mutex);
    IppStatus status = 0;
    // A named force wins over "*"; each call uses up at most one.
    if (!Take(state.forces[function], status)) {
        Take(state.all, status);
    }
    return status;
}

bool TakeAllocationFailure()
{
    std::atomic<int>& pending = State().failAllocations;
    int n = pending.load();
    // A failed exchange reloads n, so the test is repeated on the current value. With 2 failures
    // pending and three threads racing, exactly two get true and the count never drops below 0.
    while (n > 0) {
        if (pending.compare_exchange_weak(n, n - 1)) {
            return true;
        }
    }
    return false;
}

void CountAllocation(int delta)
{
    State().liveAllocations.fetch_add(delta);
}

} // namespace IppStub

using namespace IppStub;

extern "C" {

// Replaces the earlier force for that name, and zero calls cancels it. An unknown or null name
// changes nothing.
void ippStub_ForceStatus(const char* function, IppStatus status, int calls)
{
    CState& state = State();
    CForce force;
    force.status = status;
    force.remaining = calls < 0 ? -1 : calls;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (function != nullptr && std::strcmp(function, "*") == 0) {
        state.all = force;
        return;
    }
    int index = Find(function);
    if (index >= 0) {
        state.forces[index] = force;
    }
}

void ippStub_FailNextAllocations(int n)
{
    // Sets the pending number rather than adding to it.
    State().failAllocations.store(n > 0 ? n : 0);
}

// "*" gives the total over all functions; an unknown name gives 0.
int ippStub_GetCallCount(const char* function)
{
    CState& state = State();
    if (function != nullptr && std::strcmp(function, "*") == 0) {
        int total = 0;
        // The counters are read one by one, so the total is exact only while no other thread is
        // making calls.
        for (auto& c : state.calls) {
            total += c.load();
        }
        return total;
    }
    int index = Find(function);
    return index < 0 ? 0 : state.calls[index].load();
}

int ippStub_GetLiveAllocations(void)
{
    return State().liveAllocations.load();
}

// Live blocks stay counted: they are still allocated.
void ippStub_Reset(void)
{
    // Holding the lock keeps Enter from taking a force halfway through, but Count does not lock,
    // so calls running meanwhile may still leave counts behind.
    CState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (int i = 0; i < F_Count; i++) {
        state.forces[i] = CForce();
        state.calls[i].store(0);
    }
    state.all = CForce();
    state.failAllocations.store(0);
    IppStub::ResetRoad();
}

IppStatus ippInit(void)
{
    return Enter(F_Init);
}

} // extern "C"
