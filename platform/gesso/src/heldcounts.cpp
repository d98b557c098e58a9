// The rows held by the readers of one image.
#include "heldcounts.h"

namespace Gesso {

// Gives each reader its own counter slot, first from a few inside the object, then from chunks in
// a list that only grows. Claim marks a slot busy, and Free zeroes its count before releasing it,
// so Total can add up every slot without asking which are in use. Destruction takes no lock, so no
// reader may still be using a slot by then.
CHeldCounts::~CHeldCounts()
{
    for (CChunk* chunk = chunks.load(std::memory_order_relaxed); chunk != nullptr;) {
        CChunk* next = chunk->Next;
        delete chunk;
        chunk = next;
    }
}

CHeldCounts::CSlot* CHeldCounts::TryClaim(CSlot* slots, int count)
{
    for (int i = 0; i < count; ++i) {
        // The plain load skips busy slots without writing to them; the exchange then decides
        // between threads that saw the same slot free.
        if (!slots[i].Busy.load(std::memory_order_relaxed)
            && !slots[i].Busy.exchange(true, std::memory_order_acquire)) {
            return &slots[i];
        }
    }
    return nullptr;
}

CHeldCounts::CSlot* CHeldCounts::Claim()
{
    if (CSlot* slot = TryClaim(local, localSlots)) {
        return slot;
    }
    for (CChunk* chunk = chunks.load(std::memory_order_acquire); chunk != nullptr; chunk = chunk->Next) {
        if (CSlot* slot = TryClaim(chunk->Slots, chunkSlots)) {
            return slot;
        }
    }
    std::lock_guard<std::mutex> lock(growMutex);
    CChunk* chunk = new CChunk;
    chunk->Slots[0].Busy.store(true, std::memory_order_relaxed);
    chunk->Next = chunks.load(std::memory_order_relaxed);
    // Published last: the release store lets threads walking the list without the lock see the
    // chunk's link and its already claimed first slot.
    chunks.store(chunk, std::memory_order_release);
    return &chunk->Slots[0];
}

int CHeldCounts::Total() const
{
    int total = 0;
    for (const CSlot& slot : local) {
        total += slot.Count.load(std::memory_order_relaxed);
    }
    for (const CChunk* chunk = chunks.load(std::memory_order_acquire); chunk != nullptr; chunk = chunk->Next) {
        for (const CSlot& slot : chunk->Slots) {
            total += slot.Count.load(std::memory_order_relaxed);
        }
    }
    return total;
}

} // namespace Gesso
