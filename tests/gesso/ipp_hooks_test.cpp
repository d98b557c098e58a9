// Test hooks and allocation of the primitives stand-in: forced statuses, failing allocations, counters.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>
#include <ipp/ipp.h>

namespace {

const Ipp32f kWeights[3] = {0.113983154296875f, 0.587005615234375f, 0.29901123046875f};

class IppHooks : public ::testing::Test {
protected:
    void SetUp() override { ippStub_Reset(); }
    void TearDown() override { ippStub_Reset(); }

    // Converts one white pixel into a sentinel byte; returns the status.
    IppStatus Gray(uint8_t& out)
    {
        // The weights add up to exactly 1, so white converts to 255 and cannot be mistaken for the
        // sentinel.
        const uint8_t src[3] = {255, 255, 255};
        out = 7;
        return ippiColorToGray_8u_C3C1R(src, 3, &out, 1, {1, 1}, kWeights);
    }
};

TEST_F(IppHooks, ForcedErrorWritesNothingAndForcedWarningDoesTheWork)
{
    uint8_t out;
    ippStub_ForceStatus("ippiColorToGray_8u_C3C1R", -5, 2);
    EXPECT_EQ(-5, Gray(out));
    EXPECT_EQ(7, out);
    EXPECT_EQ(-5, Gray(out));
    EXPECT_EQ(0, Gray(out)); // two calls used up
    EXPECT_EQ(255, out);

    ippStub_ForceStatus("ippiColorToGray_8u_C3C1R", 3, 1);
    // Gray puts the sentinel back before each call, so this second 255 proves that the conversion
    // ran despite the warning.
    EXPECT_EQ(3, Gray(out));
    EXPECT_EQ(255, out);

    // Size queries: an error leaves the size alone, a warning fills it.
    int size = -1;
    ippStub_ForceStatus("ippiCannyGetSize", -2, 1);
    EXPECT_EQ(-2, ippiCannyGetSize({2, 2}, &size));
    EXPECT_EQ(-1, size);
    ippStub_ForceStatus("ippiCannyGetSize", 1, 1);
    EXPECT_EQ(1, ippiCannyGetSize({2, 2}, &size));
    EXPECT_EQ(9 * 4 + 64, size);
}

TEST_F(IppHooks, StarForcesEveryFunctionUntilReset)
{
    // A count of -1 does not run out, unlike the counts of 1 and 2 above.
    ippStub_ForceStatus("*", -4, -1);
    uint8_t out;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(-4, Gray(out));
    }
    EXPECT_EQ(-4, ippInit());
    int size = 0;
    EXPECT_EQ(-4, ippiFilterSobelHorizBorderGetBufferSize({4, 4}, 33, 1, 7, 1, &size));
    uint8_t src[4] = {};
    // The zero source would give zero derivatives, so a nonzero fill is needed to notice a write.
    Ipp16s dst[4] = {9, 9, 9, 9};
    uint8_t buffer[64];
    EXPECT_EQ(-4, ippiFilterSobelNegVertBorder_8u16s_C1R(src, 2, dst, 4, {2, 2}, 33, 1, 0, buffer));
    EXPECT_EQ(9, dst[0]);
    EXPECT_EQ(nullptr, ippsMalloc_8u(16)); // a forced error fails an allocation too
    // A named force takes precedence over "*".
    ippStub_ForceStatus("ippInit", 2, 1);
    EXPECT_EQ(2, ippInit());
    ippStub_Reset();
    EXPECT_EQ(0, Gray(out));
    EXPECT_EQ(255, out);
    EXPECT_EQ(0, ippInit());
}

TEST_F(IppHooks, CallCountsAndTheirReset)
{
    for (int i = 0; i < 3; i++) {
        ippInit();
    }
    uint8_t out;
    Gray(out);
    // Freeing null still counts as a call and brings the "*" total to 3 + 1 + 1 = 5.
    ippsFree(nullptr);
    EXPECT_EQ(3, ippStub_GetCallCount("ippInit"));
    EXPECT_EQ(1, ippStub_GetCallCount("ippiColorToGray_8u_C3C1R"));
    EXPECT_EQ(1, ippStub_GetCallCount("ippsFree"));
    EXPECT_EQ(5, ippStub_GetCallCount("*"));
    EXPECT_EQ(0, ippStub_GetCallCount("noSuchFunction"));
    ippStub_Reset();
    EXPECT_EQ(0, ippStub_GetCallCount("ippInit"));
}

TEST_F(IppHooks, AllocationsAreAlignedCountedAndCanBeFailed)
{
    const int live = ippStub_GetLiveAllocations();
    std::vector<void*> blocks;
    for (int len : {1, 3, 64, 1000, 4097}) {
        Ipp8u* a = ippsMalloc_8u(len);
        Ipp16s* b = ippsMalloc_16s(len);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 64);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 64);
        a[len - 1] = 1;
        // Lengths count elements, not bytes, so this touches the last two bytes of a 2 * len
        // block.
        b[len - 1] = 1;
        blocks.push_back(a);
        blocks.push_back(b);
    }
    EXPECT_EQ(live + 10, ippStub_GetLiveAllocations());
    EXPECT_EQ(nullptr, ippsMalloc_8u(0));
    EXPECT_EQ(nullptr, ippsMalloc_16s(-3));

    // Both allocation functions draw on the same budget of two failures, and the third request
    // succeeds.
    ippStub_FailNextAllocations(2);
    EXPECT_EQ(nullptr, ippsMalloc_8u(8));
    EXPECT_EQ(nullptr, ippsMalloc_16s(8));
    Ipp8u* ok = ippsMalloc_8u(8);
    EXPECT_NE(nullptr, ok);
    blocks.push_back(ok);

    for (void* p : blocks) {
        ippsFree(p);
    }
    ippsFree(nullptr);
    EXPECT_EQ(live, ippStub_GetLiveAllocations());
}

// Counters and forced calls are shared by threads without losing or doubling a call.
TEST_F(IppHooks, HooksAreThreadSafe)
{
    // The 16000 calls exceed the 5000 forced ones, so the force runs out while threads compete for
    // it; a lost or doubled decrement would change the failure total.
    const int threads = 8, calls = 2000, forced = 5000;
    ippStub_ForceStatus("ippInit", -1, forced);
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&] {
            for (int i = 0; i < calls; i++) {
                failures += ippInit() != 0;
                ippsFree(ippsMalloc_8u(16));
            }
        });
    }
    for (auto& t : pool) {
        t.join();
    }
    EXPECT_EQ(threads * calls, ippStub_GetCallCount("ippInit"));
    EXPECT_EQ(forced, failures.load());
    EXPECT_EQ(0, ippStub_GetLiveAllocations());
}

} // namespace
