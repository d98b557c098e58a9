// The C runtime's 15-bit generator: known draws, reseeding, and one state per thread.
#include <thread>
#include <vector>
#include <crt/crt.h>
#include <gtest/gtest.h>

namespace {

// Each call advances the calling thread's generator, so the result depends on the last seed and on
// draws already taken. The values stand in draw order, and a count of zero gives an empty vector.
std::vector<int> Draws(int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(crt_rand());
    }
    return draws;
}

TEST(CrtTest, KnownDrawsAfterEachSeed)
{
    crt_srand(1);
    // The first value can be worked by hand with the step used in the next test: 1 * 214013 +
    // 2531011 = 2745024, and shifting that right by 16 leaves 41. Seed 0 gives 2531011, hence 38.
    EXPECT_EQ(Draws(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    crt_srand(0);
    EXPECT_EQ(Draws(5), (std::vector<int>{38, 7719, 21238, 2437, 8855}));
    crt_srand(3);
    EXPECT_EQ(Draws(5), (std::vector<int>{48, 7196, 9294, 9091, 7031}));
}

TEST(CrtTest, DrawsFollowTheGeneratorAndStayInRange)
{
    crt_srand(0xDEADBEEFu);
    uint32_t state = 0xDEADBEEFu;
    for (int i = 0; i < 100000; ++i) {
        // The unsigned 32-bit state wraps modulo 2^32, which the generator relies on; a signed
        // type would overflow here.
        state = state * 214013u + 2531011u;
        const int draw = crt_rand();
        // The shift binds tighter than the mask, so this keeps bits 16 to 30 and the result lies
        // between 0 and 32767.
        ASSERT_EQ(draw, static_cast<int>(state >> 16 & 0x7FFF));
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, CRT_RAND_MAX);
    }
}

TEST(CrtTest, EveryThreadHasItsOwnStateStartingAtOne)
{
    crt_srand(3);
    // This uses up the first draw of seed 3, which is 48, so the draws taken here later must go on
    // at 7196.
    crt_rand();
    std::vector<int> fresh, seeded;
    // This thread never seeds, so its draws must be those of seed 1, although the main thread has
    // just been seeded with 3.
    std::thread first([&] { fresh = Draws(3); });
    first.join();
    std::thread second([&] {
        crt_srand(3);
        seeded = Draws(2);
    });
    // Draws here do not disturb the other thread's sequence.
    const std::vector<int> here = Draws(2);
    second.join();
    EXPECT_EQ(fresh, (std::vector<int>{41, 18467, 6334}));
    EXPECT_EQ(seeded, (std::vector<int>{48, 7196}));
    EXPECT_EQ(here, (std::vector<int>{7196, 9294}));
}

} // namespace

namespace {

TEST(CrtTest, CriticalSectionsAreRecursiveAndExclusive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // A second enter by the owner must not block, and it takes two leaves to free the section.
    // With one level left over, the workers below would wait for ever.
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    int counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            // Four workers adding 20000 each give 80000; without the section, increments that
            // overlap could be lost.
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&section);
                ++counter;
                LeaveCriticalSection(&section);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&section);
}

TEST(CrtDeathTest, MisusedCriticalSectionsAbort)
{
    CRITICAL_SECTION never = {};
    // A death test runs its statement in a child process and matches what that prints to stderr,
    // so the test itself goes on after each abort.
    EXPECT_DEATH(EnterCriticalSection(&never), "not initialised");
    CRITICAL_SECTION gone;
    InitializeCriticalSection(&gone);
    DeleteCriticalSection(&gone);
    EXPECT_DEATH(EnterCriticalSection(&gone), "deleted");
    EXPECT_DEATH(LeaveCriticalSection(nullptr), "null");
}

} // namespace
