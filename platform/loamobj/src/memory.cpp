// The framework allocator: malloc-compatible blocks, counted for leak tests.
#include "loamobj/memory.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

// An open-addressing set of block addresses: no allocation per block, only when it grows.
class CAddressSet {
public:
    ~CAddressSet() { std::free(slots); }
    void Insert(uintptr_t address)
    {
        if ((used + 1) * 2 > capacity) {
            Grow();
        }
        size_t i = Home(address);
        while (slots[i] != Empty && slots[i] != Deleted) {
            i = (i + 1) & (capacity - 1);
        }
        used += slots[i] == Empty ? 1 : 0;
        slots[i] = address;
        ++count;
    }
    bool Erase(uintptr_t address)
    {
        if (capacity == 0) {
            return false;
        }
        for (size_t i = Home(address); slots[i] != Empty; i = (i + 1) & (capacity - 1)) {
            if (slots[i] == address) {
                slots[i] = Deleted;
                --count;
                return true;
            }
        }
        return false;
    }

private:
    static const uintptr_t Empty = 0;
    static const uintptr_t Deleted = 1; // no block starts at address 1

    size_t Home(uintptr_t address) const
    {
        return static_cast<size_t>((address >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (capacity - 1);
    }
    void Grow()
    {
        const size_t oldCapacity = capacity;
        uintptr_t* old = slots;
        // A power of two, for the probe mask.
        capacity = 64;
        while (capacity < count * 4) {
            capacity *= 2;
        }
        slots = static_cast<uintptr_t*>(std::calloc(capacity, sizeof(uintptr_t)));
        if (slots == nullptr) {
            throw std::bad_alloc();
        }
        used = 0;
        count = 0;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (old[i] != Empty && old[i] != Deleted) {
                Insert(old[i]);
            }
        }
        std::free(old);
    }

    uintptr_t* slots = nullptr;
    size_t capacity = 0;
    size_t used = 0;  // filled and deleted slots
    size_t count = 0; // filled slots
};

// Blocks from the global operator new reach doFree too (modules route their operator delete here),
// so the count only moves for blocks this allocator handed out.
class CLiveBlocks {
public:
    void Add(void* p)
    {
        CShard& shard = ShardOf(p);
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.blocks.Insert(reinterpret_cast<uintptr_t>(p));
        count.fetch_add(1, std::memory_order_relaxed);
    }
    void Remove(void* p)
    {
        CShard& shard = ShardOf(p);
        std::lock_guard<std::mutex> lock(shard.mutex);
        if (shard.blocks.Erase(reinterpret_cast<uintptr_t>(p))) {
            count.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    int64_t Count() const { return count.load(std::memory_order_relaxed); }

private:
    static const int ShardCount = 64;
    struct CShard {
        std::mutex mutex;
        CAddressSet blocks;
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

void* Counted(void* p)
{
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    LiveBlocks().Add(p);
    return p;
}

} // namespace

// malloc and calloc on x86-64 align to 16; a zero request still gets a block of its own.
void* doAlloc(size_t bytes)
{
    return Counted(std::malloc(bytes != 0 ? bytes : 1));
}

void* doAllocZeroed(size_t bytes)
{
    return Counted(std::calloc(bytes != 0 ? bytes : 1, 1));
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
