// The rows held by the readers of one image. Each reader claims a slot for its life and keeps its count there
// with plain stores, so that neither a take nor the making of a reader takes a lock once enough slots exist.
#pragma once
#include <atomic>
#include <mutex>

namespace Gesso {

class CHeldCounts {
public:
    struct CSlot {
        std::atomic<int> Count{0};
        std::atomic<bool> Busy{false};
    };

    CHeldCounts() = default;
    ~CHeldCounts();
    CHeldCounts(const CHeldCounts&) = delete;
    CHeldCounts& operator=(const CHeldCounts&) = delete;

    CSlot* Claim();
    // The reader's rows are no longer held.
    static void Free(CSlot* slot)
    {
        slot->Count.store(0, std::memory_order_relaxed);
        slot->Busy.store(false, std::memory_order_release);
    }
    int Total() const;

private:
    static const int localSlots = 4;
    static const int chunkSlots = 16;
    struct CChunk {
        CSlot Slots[chunkSlots];
        CChunk* Next = nullptr;
    };
    static CSlot* TryClaim(CSlot* slots, int count);

    CSlot local[localSlots];
    std::atomic<CChunk*> chunks{nullptr}; // more slots for many readers at once, kept until the image goes
    std::mutex growMutex;
};

} // namespace Gesso
