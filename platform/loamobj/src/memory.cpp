// The framework allocator: malloc-compatible blocks, counted for leak tests.
#include "loamobj/memory.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

// Blocks from the global operator new reach doFree too (modules route their operator delete here),
// so the count only moves for blocks this allocator handed out.
class CLiveBlocks {
public:
    void Add(void* p)
    {
        CShard& shard = ShardOf(p);
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.blocks.insert(p);
        count.fetch_add(1, std::memory_order_relaxed);
    }
    void Remove(void* p)
    {
        CShard& shard = ShardOf(p);
        std::lock_guard<std::mutex> lock(shard.mutex);
        if (shard.blocks.erase(p) != 0) {
            count.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    int64_t Count() const { return count.load(std::memory_order_relaxed); }

private:
    static const int ShardCount = 64;
    struct CShard {
        std::mutex mutex;
        std::unordered_set<void*> blocks;
    };
    CShard& ShardOf(void* p)
    {
        const uintptr_t bits = reinterpret_cast<uintptr_t>(p);
        return shards[(bits >> 4 ^ bits >> 12) % ShardCount];
    }

    CShard shards[ShardCount];
    std::atomic<int64_t> count{0};
};

// Never destroyed: modules may free blocks while the process exits.
CLiveBlocks& LiveBlocks()
{
    static CLiveBlocks* blocks = new CLiveBlocks;
    return *blocks;
}

} // namespace

void* doAlloc(size_t bytes)
{
    // malloc on x86-64 aligns to 16; a zero request still gets a block of its own.
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    LiveBlocks().Add(p);
    return p;
}

void doFree(void* p)
{
    if (p == nullptr) {
        return;
    }
    LiveBlocks().Remove(p);
    std::free(p);
}

namespace Test {

int64_t GetLiveAllocationCount()
{
    return LiveBlocks().Count();
}

int GetRefCount(const IObject* object)
{
    return object != nullptr ? object->RefCount() : 0;
}

} // namespace Test

} // namespace LObj
