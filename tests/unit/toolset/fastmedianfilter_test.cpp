// The fast median against sorted windows (histogram and vector roads, images lower and narrower than the
// window), the SSE2 and AVX2 roads on every width remainder, the left-edge window, hand-worked pixels, each source row read once and given back once, and every failure.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "support/simdroads.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "toolset/fastmedianfilter.h"
#include "oracles/boxsmooth_reference.h"

using namespace TestSupport;

namespace {

CPixels Median(const Image::IImage* image, int radius, bool faster = true)
{
    Image::CFastMedianFilter filter;
    filter.UseFasterRoads = faster;
    LObj::CPtr<Image::IImage> result;
    filter.Apply(result, image, radius);
    EXPECT_NE(result->GetWriter(), nullptr);
    return ReadPixels(result.Ptr());
}

// A gray reader that counts the takes and gives of every row and the most rows held at once.
class CCountingReader : public Image::IGrayImageReader {
public:
    CCountingReader(LObj::CPtr<Image::IGrayImageReader> real, int height)
        : real(real), taken(height, 0), given(height, 0) {}
    const Image::CGrayColor* GetLine(int y) override
    {
        ++taken[y];
        mostHeld = std::max(mostHeld, ++held);
        return real->GetLine(y);
    }
    void ReleaseLine(int y) override
    {
        ++given[y];
        --held;
        real->ReleaseLine(y);
    }
    LObj::CPtr<Image::IGrayImageReader> real;
    std::vector<int> taken, given;
    int held = 0, mostHeld = 0;
};

class CCountingImage : public CStubImage {
public:
    CCountingImage(const Image::IImage* real, int height)
        : CStubImage(real, Image::C_Gray),
          reader(new CCountingReader(LObj::CPtr<Image::IGrayImageReader>(dynamic_cast<Image::IGrayImageReader*>(real->GetReader().Ptr())), height)) {}
    LObj::CPtr<LObj::IObject> GetReader() const override { return LObj::CPtr<LObj::IObject>(reader.Ptr()); }
    LObj::CPtr<CCountingReader> reader;
};

} // namespace

TEST(FastMedianFilter, BothRoadsGiveTheSortedWindowsMedian)
{
    const struct {
        int width, height;
    } sizes[] = { { 1, 12 }, { 2, 9 }, { 3, 7 }, { 4, 6 }, { 7, 11 }, { 11, 13 }, { 15, 4 }, { 16, 16 }, { 17, 5 },
        { 33, 12 }, { 40, 27 } };
    unsigned seed = 1;
    for (int r : { 1, 2, 3, 5 }) {
        // Heights r + 1 ... 2r are lower than the window.
        std::vector<CSize> cases;
        for (int h = r + 1; h <= 2 * r + 1; ++h) {
            cases.push_back(CSize(2 * r + 20, h));
            cases.push_back(CSize(r, h));
        }
        for (const auto& s : sizes) {
            if (s.height > r) {
                cases.push_back(CSize(s.width, s.height));
            }
        }
        for (const CSize size : cases) {
            SCOPED_TRACE(testing::Message() << "radius " << r << ", " << size.Width << " x " << size.Height);
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, size.Width, size.Height, seed++);
            const CPixels expected = BoxSmoothReference::Median(ReadPixels(image.Ptr()), r);
            EXPECT_SAME_PIXELS(Median(image.Ptr(), r, false), expected);
            EXPECT_SAME_PIXELS(Median(image.Ptr(), r, true), expected);
        }
    }
}

// The widest road takes 32 pixels a step: widths leaving every remainder 1 ... 31 beyond whole steps, one
// and two steps wide, and heights below and above the window.
TEST(FastMedianFilter, SseAndAvxRoadsGiveTheSameBytes)
{
    TESSEL_SKIP_WITHOUT_AVX2();
    unsigned seed = 100;
    for (int r : { 1, 2 }) {
        for (int width = 1; width <= 72; ++width) {
            const int height = r + 1 + width % 9;
            SCOPED_TRACE(testing::Message() << "radius " << r << ", " << width << " x " << height);
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, width, height, seed++);
            const auto roads = OnBothRoads([&] { return Median(image.Ptr(), r); });
            EXPECT_SAME_PIXELS(roads.first, roads.second);
            EXPECT_SAME_PIXELS(roads.second, BoxSmoothReference::Median(ReadPixels(image.Ptr()), r));
        }
    }
}

TEST(FastMedianFilter, HandWorkedPixels)
{
    // The window of column 0 holds column 0 r + 1 times, then columns 1 ... r.
    for (bool vector : { false, true }) {
        SCOPED_TRACE(vector);
        const LObj::CPtr<Image::IImage> edge = MakeGrayImageFromArt({ ".##", ".##", ".##" });
        EXPECT_SAME_PIXELS(Median(edge.Ptr(), 1, vector), ReadPixels(MakeGrayImageFromArt({ ".##", ".##", ".##" }).Ptr()));
        const LObj::CPtr<Image::IImage> dot = MakeGrayImageFromArt({ ".....", ".....", "..#..", ".....", "....." });
        EXPECT_SAME_PIXELS(Median(dot.Ptr(), 1, vector), ReadPixels(MakeGrayImageFromArt({ ".....", ".....", ".....", ".....", "....." }).Ptr()));
        const LObj::CPtr<Image::IImage> square = MakeGrayImageFromArt({ ".....", ".###.", ".###.", ".###.", "....." });
        EXPECT_SAME_PIXELS(Median(square.Ptr(), 1, vector), ReadPixels(MakeGrayImageFromArt({ ".....", "..#..", ".###.", "..#..", "....." }).Ptr()));
    }
}

TEST(FastMedianFilter, EverySourceRowIsReadOnceAndGivenBackOnce)
{
    for (int r : { 1, 2, 4 }) {
        for (int height : { r + 1, 2 * r + 1, 30 }) {
            for (bool vector : { false, true }) {
                SCOPED_TRACE(testing::Message() << "radius " << r << ", height " << height << ", vector " << vector);
                const LObj::CPtr<Image::IImage> real = MakeRandomImage(1, 19, height, 3);
                const LObj::CPtr<CCountingImage> image = new CCountingImage(real.Ptr(), height);
                const CPixels result = Median(image.Ptr(), r, vector);
                EXPECT_EQ(image->reader->taken, std::vector<int>(height, 1));
                EXPECT_EQ(image->reader->given, std::vector<int>(height, 1));
                // The window's rows and the next one, taken before the first is given back.
                EXPECT_LE(image->reader->mostHeld, 2 * r + 2);
                EXPECT_EQ(Gesso::Test::GetHeldRowCount(real.Ptr()), 0);
                EXPECT_SAME_PIXELS(result, BoxSmoothReference::Median(ReadPixels(real.Ptr()), r));
            }
        }
    }
}

TEST(FastMedianFilter, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 10, 3, 1);
    LObj::CPtr<Image::IImage> result;
    Image::CFastMedianFilter filter;
    EXPECT_INTERNAL_ERROR(filter.Apply(result, nullptr, 1), "fastmedianfilter", 18);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, MakeRandomImage(2, 10, 10, 1).Ptr(), 1), "fastmedianfilter", 19);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, MakeBWImage({ "#.", ".#" }).Ptr(), 1), "fastmedianfilter", 19);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, gray.Ptr(), 3), "fastmedianfilter", 20);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, MakeRandomImage(1, 10, 1, 1).Ptr(), 1), "fastmedianfilter", 20);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, gray.Ptr(), 0), "fastmedianfilter", 21);
    EXPECT_INTERNAL_ERROR(filter.Apply(result, gray.Ptr(), -4), "fastmedianfilter", 21);
}

// Radius 23170: a window of (2r + 1)² = 2147488281 values, more than 31 bits count. On images one and two
// pixels wide the window holds each column's values a known number of times, so the reference is a count.
TEST(FastMedianFilter, WindowsBeyondThirtyOneBitsAreCountedWide)
{
    const int r = 23170;
    const int height = r + 2;
    for (int width : { 1, 2 }) {
        SCOPED_TRACE(width);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, width, height, 8);
        const CPixels source = ReadPixels(image.Ptr());
        const CPixels result = Median(image.Ptr(), r);
        // weight[x][c]: the columns of the window at x clamped to column c.
        std::vector<std::vector<uint64_t>> weight(width, std::vector<uint64_t>(width, 0));
        for (int x = 0; x < width; ++x) {
            for (int dx = -r; dx <= r; ++dx) {
                ++weight[x][BoxSmoothReference::Clamp(x + dx, width)];
            }
        }
        std::vector<std::vector<uint64_t>> counts(width, std::vector<uint64_t>(256, 0));
        for (int dy = -r; dy <= r; ++dy) {
            for (int c = 0; c < width; ++c) {
                ++counts[c][source.At(c, BoxSmoothReference::Clamp(dy, height))];
            }
        }
        const uint64_t rank = 2 * static_cast<uint64_t>(r) * (r + 1);
        for (int y = 0; y < height; ++y) {
            if (y > 0) {
                for (int c = 0; c < width; ++c) {
                    --counts[c][source.At(c, BoxSmoothReference::Clamp(y - r - 1, height))];
                    ++counts[c][source.At(c, BoxSmoothReference::Clamp(y + r, height))];
                }
            }
            for (int x = 0; x < width; ++x) {
                uint64_t below = 0;
                int median = 0;
                for (;; ++median) {
                    uint64_t here = 0;
                    for (int c = 0; c < width; ++c) {
                        here += weight[x][c] * counts[c][median];
                    }
                    if (below + here > rank) {
                        break;
                    }
                    below += here;
                }
                ASSERT_EQ(result.At(x, y), median) << x << ", " << y;
            }
        }
    }
}

// The column road counts its window in 16 bits up to radius 127 ((2r + 1)² = 65025) and in 32 from 128.
TEST(FastMedianFilter, ColumnRoadEitherSideOfSixteenBitWindows)
{
    for (int r : { 126, 127, 128 }) {
        SCOPED_TRACE(r);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 300, r + 40, static_cast<unsigned>(r));
        EXPECT_SAME_PIXELS(Median(image.Ptr(), r, true), Median(image.Ptr(), r, false));
    }
}
