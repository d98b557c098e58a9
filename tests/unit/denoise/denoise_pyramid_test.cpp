// The denoise tables, the pyramid's line and plane operations, the decomposition with its detail bands, and the
// Sobel gradient planes, against references written from the line rules in denoise_reference.h.
#include <cstring>
#include <random>
#include <thread>
#include <gtest/gtest.h>
#include "algorithms/sobelgradient.h"
#include "oracles/denoise_reference.h"
#include "support/testreports.h"
#include "toolset/denoiselookuptables.h"
#include "toolset/pyramiddecomposition.h"

using Image::CDenoiseLookupTables;
using namespace DenoiseReference;

namespace {

// Both ends of lo..hi are included. A given seed repeats the same plane within one standard
// library, but the distribution's mapping may differ between libraries, so tests compare these
// planes with the reference and not with literal values.
CPlane RandomPlane(int w, int h, unsigned seed, int lo = 0, int hi = 255)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(lo, hi);
    CPlane p{ w, h, std::vector<int>(static_cast<size_t>(w) * h) };
    for (int& v : p.V) {
        v = value(random);
    }
    return p;
}

// Each value is narrowed to eight bits by the copy, so the plane has to hold 0..255. A larger size
// pads the end with zeros; a smaller one has no effect.
std::vector<uint8_t> Bytes(const CPlane& p, size_t size = 0)
{
    std::vector<uint8_t> bytes(std::max(size, p.V.size()));
    std::copy(p.V.begin(), p.V.end(), bytes.begin());
    return bytes;
}

// Widening to int lets the bytes be compared directly with a CPlane's V and makes a failure print
// numbers instead of characters. At least n bytes must be readable.
std::vector<int> Ints(const uint8_t* bytes, size_t n)
{
    return std::vector<int>(bytes, bytes + n);
}

class DenoisePyramid : public ::testing::Test {
protected:
    // Reductions and expansions move the cursor of the random sequence on, so without this reset
    // the result of a test would depend on which tests ran before it.
    void SetUp() override { CDenoiseLookupTables::ResetRandomSequence(); }
};

TEST_F(DenoisePyramid, OffsetTablesComeFromTheGeneratorSeededWithOne)
{
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    tables.BuildOffsets();
    const uint8_t t32[] = { 9, 3, 30, 4, 1 };
    const uint8_t t16[] = { 9, 3, 14, 4, 1 };
    // In these five entries T16 is the low four bits of T32: only 30 changes, to 14.
    EXPECT_EQ(0, std::memcmp(tables.Offsets32(), t32, 5));
    EXPECT_EQ(0, std::memcmp(tables.Offsets16(), t16, 5));
    // Each start reads T32 at the cursor; after 32,768 starts the cursor continues at T32[32768].
    EXPECT_EQ(tables.StartRandomSequence(), 9);
    EXPECT_EQ(tables.StartRandomSequence(), 3);
    // The two starts checked above count towards the total, so the loop begins at 2 and ends after
    // exactly 32,768 starts.
    for (int i = 2; i < 32768; ++i) {
        tables.StartRandomSequence();
    }
    // The cursor takes the value stored in the table, not the index 32768, so T32 needs more than
    // 32,768 entries.
    EXPECT_EQ(CDenoiseLookupTables::GetCursor(), tables.Offsets32()[32768]);
}

TEST_F(DenoisePyramid, LookupTablesHoldTheirRules)
{
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    tables.Build();
    ASSERT_TRUE(tables.IsBuilt());
    // Code 0 is a mainly horizontal gradient and 2 a mainly vertical one; equal sizes give 1 for
    // like signs and 3 for opposite signs. A zero gradient takes code 0.
    const struct {
        int gx, gy, code;
    } directions[] = { { 10, 3, 0 }, { 3, 10, 2 }, { 5, 5, 1 }, { 5, -5, 3 }, { 0, 0, 0 }, { -255, 256, 3 },
        { 256, 256, 1 }, { 0, -7, 2 } };
    for (const auto& d : directions) {
        // Both gradients run from -255 to 256, so adding 255 gives 0..511 and a row holds 512
        // entries. For (10, 3) the index is 265 + 512 * 258 = 132361.
        EXPECT_EQ(tables.Direction()[(d.gx + 255) + 512 * (d.gy + 255)], d.code) << d.gx << ", " << d.gy;
    }
    // The roots are truncated, not rounded, so the last index, 9999, gives 99.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(tables.SquareRoot()[i], static_cast<int>(std::sqrt(static_cast<double>(i)))) << i;
    }
    EXPECT_EQ(tables.DistanceFrom127()[0], 127);
    EXPECT_EQ(tables.DistanceFrom127()[255], 128);
    // The largest sum of three bytes is 765; the table goes on to 767, which still divides down to
    // 255.
    EXPECT_EQ(tables.DivisionByThree()[767], 255);
    // The shift is 128: 127 would become -1 and is clamped to 0, 200 becomes 72, and 511 would
    // become 383 and is clamped to 255.
    EXPECT_EQ(tables.ShiftedClamp()[127], 0);
    EXPECT_EQ(tables.ShiftedClamp()[200], 72);
    EXPECT_EQ(tables.ShiftedClamp()[511], 255);
}

TEST_F(DenoisePyramid, ConcurrentFirstUsersShareOneBuild)
{
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    // The tables have to be dropped before any thread starts, otherwise tables left by an earlier
    // test would leave nothing to build.
    tables.Reset();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            tables.Build();
            tables.BuildOffsets();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(tables.IsBuilt());
    EXPECT_EQ(tables.Offsets32()[0], 9);
    EXPECT_EQ(tables.SquareRoot()[9999], 99);
}

TEST_F(DenoisePyramid, ReduceAndExpandAgreeWithTheLineRules)
{
    const int sizes[][2] = { { 2, 2 }, { 2, 6 }, { 4, 4 }, { 6, 2 }, { 8, 10 }, { 16, 16 }, { 18, 34 }, { 64, 30 },
        { 130, 66 } };
    unsigned seed = 1;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const CPlane plane = RandomPlane(w, h, seed++);
        std::vector<uint8_t> bytes = Bytes(plane);
        // One dither object serves both the reduction and the expansion, because the expansion
        // takes up the offsets where the reduction stopped. It starts afresh for each size, which
        // is why the library's sequence is reset beside it.
        CDither dither;
        CDenoiseLookupTables::ResetRandomSequence();
        Image::PyramidReduce(bytes.data(), w, h);
        const CPlane reduced = Reduce(plane, dither);
        // The reduction works in place: the smaller image is packed at the front of the buffer,
        // and only that part is compared.
        ASSERT_EQ(Ints(bytes.data(), reduced.V.size()), reduced.V);
        // The expansion of the reduced image, continuing the same sequence.
        Image::PyramidExpand(bytes.data(), w, h);
        ASSERT_EQ(Ints(bytes.data(), plane.V.size()), Expand(reduced, w, h, dither).V);
    }
}

// A uniform row sums to 32 * v in the reduction, and an offset below 32 is lost in the division:
// for 255, (8160 + 31) / 32 is still 255. The extremes 0 and 255 would also show a wrap below or
// above the byte range.
TEST_F(DenoisePyramid, UniformPlanesStayUniform)
{
    for (int v : { 0, 1, 127, 254, 255 }) {
        std::vector<uint8_t> bytes(32 * 16, static_cast<uint8_t>(v));
        Image::PyramidReduce(bytes.data(), 32, 16);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16 * 8), std::vector<uint8_t>(16 * 8, v));
        Image::PyramidExpand(bytes.data(), 32, 16);
        EXPECT_EQ(bytes, std::vector<uint8_t>(32 * 16, v));
    }
}

TEST_F(DenoisePyramid, FourByFourReducesToTwoByTwoAtTheStart)
{
    // Rows and columns of 0, 32, 64, 96: the kernel with mirrored ends and the first offsets of the sequence.
    CPlane plane{ 4, 4, std::vector<int>(16) };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The kernel is 1, 8, 14, 8, 1 over 32, and the ends mirror without repeating the edge
            // sample. Sample 2 therefore reads 0, 32, 64, 96 and again 64: 0 + 256 + 896 + 768 +
            // 64 = 1984.
            plane.At(x, y) = 32 * x;
        }
    }
    std::vector<uint8_t> bytes = Bytes(plane);
    Image::PyramidReduce(bytes.data(), 4, 4);
    CDither dither;
    const CPlane expected = Reduce(plane, dither);
    EXPECT_EQ(Ints(bytes.data(), 4), expected.V);
    // Sample 0 of a row: 64 + 8 * 32 + 0 + 8 * 32 + 64 = 640 = 20 * 32, sample 2: 1984 = 62 * 32, so no offset
    // below 32 changes them, and the uniform columns keep them.
    EXPECT_EQ(Ints(bytes.data(), 4), std::vector<int>({ 20, 62, 20, 62 }));
}

TEST_F(DenoisePyramid, DecompositionKeepsTheSourceAndCopiesTheLevels)
{
    const CPlane plane = RandomPlane(32, 16, 7);
    const std::vector<uint8_t> source = Bytes(plane);
    std::vector<uint8_t> work;
    Image::CPyramidDecomposition pyramid;
    pyramid.Build(1, source.data(), 32, 16, &work);
    EXPECT_EQ(pyramid.GetLevelCount(), 1);
    // Level 0 points at the caller's own bytes, so the source must outlive the pyramid; the work
    // buffer receives a copy.
    EXPECT_EQ(pyramid.Level(0).Bytes, source.data());
    EXPECT_EQ(work, source);

    pyramid.Build(4, source.data(), 32, 16, &work);
    // The build above has already used offsets. Resetting before building again on the same object
    // lets the levels be compared with a fresh dither, and also shows that a pyramid can be
    // rebuilt.
    CDenoiseLookupTables::ResetRandomSequence();
    pyramid.Build(4, source.data(), 32, 16, &work);
    CDither dither;
    CPlane expected = plane;
    for (int k = 1; k < 4; ++k) {
        expected = Reduce(expected, dither);
        const Image::CPyramidLevel& level = pyramid.Level(k);
        ASSERT_EQ(level.Width, 32 >> k);
        ASSERT_EQ(level.Height, 16 >> k);
        // The levels are read after the whole build, so each needs bytes of its own: the work
        // buffer is reduced in place and ends up with only the smallest level at its front.
        EXPECT_EQ(Ints(level.Bytes, expected.V.size()), expected.V);
    }
    EXPECT_EQ(Ints(work.data(), expected.V.size()), expected.V);
    EXPECT_INTERNAL_ERROR(pyramid.Level(4), "loamobj", 300);
    EXPECT_INTERNAL_ERROR(pyramid.Level(-1), "loamobj", 300);

    // The detail of level 2 against the expansion of level 3.
    std::vector<uint8_t> band;
    // These 8 bytes hold all of level 3, but expanding it in place to the 8 x 4 of level 2 takes
    // 32, so the call must be refused. It must also use no offsets, or the expansion below would
    // no longer match the reference.
    std::vector<uint8_t> small(work.begin(), work.begin() + 4 * 2);
    EXPECT_INTERNAL_ERROR(Image::GetPyramidDetailBand(pyramid, band, 2, small), "pyramiddecomposition", 134);
    // The dither has already served three reductions and continues from there, as the library's
    // sequence does after the build.
    const CPlane expanded = Expand(expected, 8, 4, dither);
    const Image::CPyramidLevel& level2 = pyramid.Level(2);
    Image::GetPyramidDetailBand(pyramid, band, 2, work);
    ASSERT_GE(band.size(), source.size());
    for (int i = 0; i < 32; ++i) {
        // Equal values give 127, and differences that leave the byte range are clamped: 200
        // against 50 would be 277 and becomes 255.
        EXPECT_EQ(band[i], std::min(std::max(level2.Bytes[i] - expanded.V[i] + 127, 0), 255)) << i;
    }
}

TEST_F(DenoisePyramid, GradientPlanesAgreeWithTheSobelReference)
{
    const int sizes[][3] = { { 1, 1, 1 }, { 1, 5, 1 }, { 5, 1, 8 }, { 16, 10, 16 }, { 17, 33, 32 } };
    unsigned seed = 11;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1], stride = size[2];
        SCOPED_TRACE(testing::Message() << w << " x " << h << " stride " << stride);
        const CPlane plane = RandomPlane(w, h, seed++);
        // The bytes between the width and the stride stay 0. A gradient that took them for
        // right-hand neighbours would differ from the reference, which knows only the plane.
        std::vector<uint8_t> source(static_cast<size_t>(stride) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                source[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(plane.At(x, y));
            }
        }
        std::vector<uint8_t> magnitude(source.size()), direction(source.size());
        Image::CalculateGradientMagnitudeAndDirection(magnitude.data(), direction.data(), source.data(), w, h, stride);
        CPlane m, d;
        Gradient(plane, m, d);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(magnitude[static_cast<size_t>(y) * stride + x], m.At(x, y)) << x << ", " << y;
                ASSERT_EQ(direction[static_cast<size_t>(y) * stride + x], d.At(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(DenoisePyramid, GradientOfAStepAndOfAUniformPlane)
{
    // Columns 0..3 black, 4..7 white: dx = 255 at columns 3 and 4, so the magnitude there is 99.
    std::vector<uint8_t> step(8 * 4), magnitude(8 * 4), direction(8 * 4);
    for (int y = 0; y < 4; ++y) {
        std::memset(step.data() + y * 8 + 4, 255, 4);
    }
    Image::CalculateGradientMagnitudeAndDirection(magnitude.data(), direction.data(), step.data(), 8, 4, 8);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(magnitude[y * 8 + 3], 99);
        EXPECT_EQ(magnitude[y * 8 + 4], 99);
        EXPECT_EQ(magnitude[y * 8 + 1], 0);
        EXPECT_EQ(direction[y * 8 + 3], 0);
    }
    std::vector<uint8_t> flat(6 * 6, 77);
    // The outputs start at 1, so the zeros expected below prove that every pixel was written.
    magnitude.assign(36, 1);
    direction.assign(36, 1);
    Image::CalculateGradientMagnitudeAndDirection(magnitude.data(), direction.data(), flat.data(), 6, 6, 6);
    EXPECT_EQ(std::vector<uint8_t>(magnitude.begin(), magnitude.begin() + 36), std::vector<uint8_t>(36, 0));
    EXPECT_EQ(std::vector<uint8_t>(direction.begin(), direction.begin() + 36), std::vector<uint8_t>(36, 0));
}

// Every run resets the sequence and works on its own buffer. If the threads advanced one common
// cursor, their offsets would depend on the interleaving, so equal bytes need a cursor for each
// thread. Twenty round trips carry an early difference forward and give the threads time to
// overlap.
TEST_F(DenoisePyramid, TwoThreadsGiveTheSerialBytes)
{
    const CPlane plane = RandomPlane(64, 64, 3);
    auto run = [&] {
        CDenoiseLookupTables::ResetRandomSequence();
        std::vector<uint8_t> bytes = Bytes(plane);
        for (int k = 0; k < 20; ++k) {
            Image::PyramidReduce(bytes.data(), 64, 64);
            Image::PyramidExpand(bytes.data(), 64, 64);
        }
        return bytes;
    };
    const std::vector<uint8_t> serial = run();
    std::vector<uint8_t> a, b;
    std::thread first([&] { a = run(); });
    std::thread second([&] { b = run(); });
    first.join();
    second.join();
    EXPECT_EQ(a, serial);
    EXPECT_EQ(b, serial);
}

} // namespace

namespace {

TEST(DenoiseGradientRoads, VectorGradientIsTheScalarTwinsBytes)
{
    // Every (gx, gy) pair reached: planes of random values, steps of 255 and flat runs, widths about the step.
    std::mt19937 random(9);
    for (int w : { 9, 10, 11, 17, 18, 64, 129 }) {
        const int h = 12;
        std::vector<uint8_t> source(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < source.size(); ++i) {
            const int kind = static_cast<int>(random() % 3);
            // Values of only 0 and 255 produce the largest gradients, while 128 gives neighbours a
            // chance to be equal.
            source[i] = static_cast<uint8_t>(kind == 0 ? random() % 256 : (kind == 1 ? 255 * (random() % 2) : 128));
        }
        std::vector<uint8_t> magnitude[2], direction[2];
        for (int road = 0; road < 2; ++road) {
            magnitude[road].assign(source.size(), 0);
            direction[road].assign(source.size(), 0);
            // The class is driven directly because the free function has no argument for choosing
            // the road: 0 is scalar, 1 is vector. It holds bare pointers, so the vectors must stay
            // alive and keep their size until both calls are done.
            Image::CSobelGradient gradient;
            gradient.Magnitude = magnitude[road].data();
            gradient.Direction = direction[road].data();
            gradient.Source = source.data();
            gradient.Width = w;
            gradient.Height = h;
            gradient.Stride = w;
            gradient.Vector = road == 1;
            gradient.ComputeSums();
            gradient.ComputeMagnitudeAndDirection();
        }
        EXPECT_EQ(magnitude[0], magnitude[1]) << w;
        EXPECT_EQ(direction[0], direction[1]) << w;
    }
}

} // namespace
