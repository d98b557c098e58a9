// The allocator's live count and the fixed-size block pools.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

// Exercises the allocator by balance: a test reads the live count first, allocates, and expects
// the same figure back after freeing. Threads share that count, so the checks compare with the
// starting figure and not with zero. Two pool tests rely on the pool's own live count, and the
// last test links both: memory taken by a pool shows in the allocator's count until the pool is
// destroyed. The vectors holding the pointers must not show there, or the exact sums would be off.
TEST(MemoryTest, AllocationsAreAlignedUniqueAndCounted)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    std::vector<void*> blocks;
    // The two requests for 0 bytes must get addresses of their own: if both came back null, the
    // set below would hold 7 entries against 8 blocks.
    for (size_t bytes : {0, 0, 1, 15, 16, 17, 1000, 1 << 20}) {
        void* p = LObj::doAlloc(bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        blocks.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before + static_cast<int64_t>(blocks.size()));
    for (void* p : blocks) {
        LObj::doFree(p);
    }
    LObj::doFree(nullptr);
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

// Zeroed blocks, small ones from reused memory and one large enough for fresh pages, after blocks
// filled with ones were freed.
TEST(MemoryTest, ZeroedAllocationsAreZeroAlignedAndCounted)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    for (size_t bytes : {size_t(64), size_t(4096), size_t(40) << 20}) {
        void* dirty = LObj::doAlloc(bytes);
        // Dirties the memory before it is freed, so a zeroed block that reuses it uncleared shows
        // up as nonzero bytes.
        std::memset(dirty, 1, bytes);
        LObj::doFree(dirty);
    }
    std::vector<void*> blocks;
    for (size_t bytes : {size_t(0), size_t(1), size_t(64), size_t(4096), size_t(40) << 20}) {
        uint8_t* p = static_cast<uint8_t*>(LObj::doAllocZeroed(bytes));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        // Totals the bad bytes, so a failing 40 MiB block gives one message instead of millions.
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; ++i) {
            nonzero += p[i] != 0;
        }
        EXPECT_EQ(nonzero, 0u) << bytes << " bytes";
        blocks.push_back(p);
    }
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before + static_cast<int64_t>(blocks.size()));
    for (void* p : blocks) {
        LObj::doFree(p);
    }
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

TEST(MemoryTest, ManyLiveBlocksOnSeveralThreadsAreCountedExactly)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t] {
            std::vector<void*> blocks;
            for (int i = 0; i < 50000; ++i) {
                blocks.push_back(LObj::doAlloc(static_cast<size_t>(i % 100)));
            }
            // Freed in a scrambled order, foreign blocks among them.
            for (size_t i = 0; i < blocks.size(); ++i) {
                // Swaps just reorder the vector, so each block is still freed exactly once. With t
                // = 0 and i = 7 the partner is 55433 % 50000 = 5433; t shifts the pattern from
                // thread to thread.
                std::swap(blocks[i], blocks[(i * 7919 + static_cast<size_t>(t)) % blocks.size()]);
            }
            for (void* block : blocks) {
                LObj::doFree(block);
                // A foreign block between two counted ones: counting its release would push the
                // final figure below the start.
                LObj::doFree(std::malloc(8));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

TEST(MemoryTest, BlocksFromMallocMayBeFreedWithoutMovingTheCount)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    LObj::doFree(std::malloc(24));
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

TEST(MemoryTest, ExhaustionThrowsBadAlloc)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation";
#endif
    EXPECT_THROW(LObj::doAlloc(SIZE_MAX / 2), std::bad_alloc);
}

TEST(MemoryTest, BlockManagerHandsOutDistinctAlignedBlocksAndTakesThemBack)
{
    // 70000 exceeds the 4096 passed beside it, so the pool must also serve blocks larger than that
    // argument; 1 checks that tiny blocks still start on 16-byte boundaries.
    for (int blockSize : {1, 24, 48, 100, 70000}) {
        SCOPED_TRACE(blockSize);
        LObj::CBlockManager pool(blockSize, 4096);
        std::vector<char*> blocks;
        for (int i = 0; i < 300; ++i) {
            char* block = static_cast<char*>(pool.Alloc());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            std::fill(block, block + blockSize, static_cast<char>(i));
            blocks.push_back(block);
        }
        EXPECT_EQ(pool.GetLiveCount(), 300);
        // No block overlaps another: each still holds its own fill.
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(blocks[i][blockSize - 1], static_cast<char>(i));
        }
        for (int i = 0; i < 300; i += 2) {
            pool.Free(blocks[i]);
        }
        pool.Free(nullptr);
        EXPECT_EQ(pool.GetLiveCount(), 150);
        std::set<char*> reused;
        for (int i = 0; i < 150; ++i) {
            reused.insert(static_cast<char*>(pool.Alloc()));
        }
        // A block handed out twice would leave fewer than 150 addresses in the set.
        EXPECT_EQ(reused.size(), 150u);
        EXPECT_EQ(pool.GetLiveCount(), 300);
    }
}

TEST(MemoryTest, ABlockOfAnotherPoolIsAnInternalError)
{
    LObj::CBlockManager a(32);
    LObj::CBlockManager b(32);
    char* block = static_cast<char*>(a.Alloc());
    // Both pools have 32-byte blocks, so the size cannot tell whose block it is. In the right
    // pool, an address 8 bytes past the block's start is refused as well.
    EXPECT_INTERNAL_ERROR(b.Free(block), "loamobj", 11);
    EXPECT_INTERNAL_ERROR(a.Free(block + 8), "loamobj", 11);
    int onTheStack = 0;
    EXPECT_INTERNAL_ERROR(a.Free(&onTheStack), "loamobj", 11);
    EXPECT_EQ(a.GetLiveCount(), 1);
    a.Free(block);
    EXPECT_EQ(a.GetLiveCount(), 0);
    EXPECT_INTERNAL_ERROR(LObj::CBlockManager(0), "loamobj", 10);
}

TEST(MemoryTest, PoolPagesGoBackWithThePool)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    {
        LObj::CBlockManager pool(40, 1024);
        // None of the 100 blocks is freed, so the return to the starting count below rests on the
        // pool's destructor alone.
        for (int i = 0; i < 100; ++i) {
            pool.Alloc();
        }
        EXPECT_GT(LObj::Test::GetLiveAllocationCount(), before);
    }
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
    LObj::CMemoryManagerSwitcher switcher;
}

} // namespace
