// The inversion fetchers and their row operations: the vector road against the scalar one, the boundary
// merge against a bit-array reference, strips, and the failures of each fetcher.
#include <algorithm>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "tone/fastinversionfetcher.h"
#include "oracles/inversion_reference.h"
#include "oracles/rle_reference.h"
#include "support/fixedlineregion.h"
#include "support/simdroads.h"
#include "support/testsupport.h"
#include "toolset/invert.h"
#include "toolset/invertrle.h"
#include "toolset/invertrow.h"

using namespace TestSupport;
using InversionReference::InvertedInside;

namespace {

// A gray image whose rows lie where a table puts them in one buffer of just their bytes: some one after
// another, some after a gap, some before the row above them.
class CScatteredGrayImage : public Image::IImage {
public:
    // The buffer ends with the last byte of the row placed furthest, so the table needs at least
    // one entry, and a read past that row leaves the buffer. The image info is borrowed from a
    // random image of the same size. The bytes come from a seeded generator, so a failure can be
    // repeated.
    CScatteredGrayImage(int width, const std::vector<size_t>& offsets, unsigned seed)
        : info(MakeRandomImage(Image::C_Gray, width, static_cast<int>(offsets.size()), seed)->GetImageInfo()),
          offsets(offsets), bytes(*std::max_element(offsets.begin(), offsets.end()) + width)
    {
        crt_srand(seed);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(crt_rand());
        }
    }
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return info; }
    int GetColority() const override { return Image::C_Gray; }
    LObj::CPtr<LObj::IObject> GetReader() const override { return LObj::CPtr<LObj::IObject>(new CReader(this)); }
    // Offers no writer, as the image serves only as a source.
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }
    // Reads the buffer directly rather than through the reader, so that expected values do not
    // depend on the path under test.
    uint8_t At(int x, int y) const { return bytes[offsets[y] + x]; }

private:
    // Hands out pointers straight into the image's buffer, so releasing a line has nothing to
    // undo. The CPtr member keeps the image, and with it the buffer, alive as long as the reader
    // exists.
    class CReader : public Image::IGrayImageReader {
    public:
        explicit CReader(const CScatteredGrayImage* image) : image(image) {}
        const Image::CGrayColor* GetLine(int y) override
        {
            // For a row outside the table at() throws instead of using a stray offset.
            return reinterpret_cast<const Image::CGrayColor*>(image->bytes.data() + image->offsets.at(y));
        }
        void ReleaseLine(int) override {}

    private:
        LObj::CPtr<const CScatteredGrayImage> image;
    };

    LObj::CPtr<Image::IImageInfo> info;
    std::vector<size_t> offsets;
    std::vector<uint8_t> bytes;
};

} // namespace

// Both vector roads, every remainder of their 16- and 32-byte steps and 128-byte rounds.
TEST(InvertRow, VectorRoadsGiveTheScalarBytes)
{
    for (const Image::Simd::TRoad road : { Image::Simd::TRoad::Sse2, Image::Simd::TRoad::Avx2 }) {
        const CRoadScope scope(road);
        crt_srand(5);
        // The lengths run from an empty row to two rounds of 128 bytes with 44 left over, so each
        // remainder from 0 to 127 occurs.
        for (int n = 0; n <= 300; ++n) {
            std::vector<uint8_t> src(n + 1);
            for (uint8_t& b : src) {
                b = static_cast<uint8_t>(crt_rand());
            }
            // One byte more than asked for, filled with 7: it shows a write past the end, and it
            // gives the zero-length row real storage to point at.
            std::vector<uint8_t> vector(n + 1, 7), scalar(n + 1, 7);
            Image::InvertBytes(src.data(), vector.data(), n);
            Image::InvertBytesScalar(src.data(), scalar.data(), n);
            EXPECT_EQ(vector, scalar) << n;
            EXPECT_EQ(vector[n], 7) << "wrote beyond " << n;
            // Checked against the arithmetic as well, since the two functions could share a
            // mistake.
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(vector[i], 255 - src[i]);
            }
            // Source and target are the same buffer here. This comes last because it overwrites
            // src, and only n bytes are compared because src[n] still holds its own random byte.
            Image::InvertBytes(src.data(), src.data(), n);
            EXPECT_TRUE(std::equal(src.begin(), src.begin() + n, vector.begin())) << "in place " << n;
        }
    }
}

TEST(InvertRow, VectorShareOfARow)
{
    // The vector share is the largest multiple of 16 below the length, so a non-empty row leaves
    // at least one byte over: 16 gives 0 and 17 gives 16.
    const int cases[][2] = { { 0, 0 }, { 1, 0 }, { 16, 0 }, { 17, 16 }, { 32, 16 }, { 33, 32 }, { 48, 32 }, { 49, 48 } };
    for (const auto& c : cases) {
        EXPECT_EQ(Image::InvertVectorBytes(c[0]), c[1]) << c[0];
    }
}

TEST(InvertRLE, MergedBoundariesAreTheExclusiveOr)
{
    using namespace RLEReference;
    // Each line lists run starts and ends in turn. A boundary found in both lines cancels out:
    // 2..5 with 5..8 loses the 5 and becomes 2..8, and two equal lines give an empty one.
    const struct {
        CLine a, b, expected;
    } cases[] = {
        { LineOf({ 2, 5 }), LineOf({ 5, 8 }), LineOf({ 2, 8 }) },
        { LineOf({ 2, 5 }), LineOf({ 2, 5 }), LineOf({}) },
        { LineOf({}), LineOf({ 0, 9 }), LineOf({ 0, 9 }) },
        { LineOf({ 1, 3, 6, 9 }), LineOf({ 0, 9 }), LineOf({ 0, 1, 3, 6 }) },
    };
    // The first line padded as the image core pads its lines, with values that must not leak into the merge.
    auto padded = [](CLine line) {
        line.insert(line.end(), 8, 0);
        return line;
    };
    for (const auto& c : cases) {
        std::vector<int16_t> out(32);
        Image::MergeRLEBoundaries(padded(c.a).data(), c.b.data(), out.data());
        EXPECT_EQ(Describe(out.data()), Describe(c.expected));
    }
    crt_srand(9);
    for (int trial = 0; trial < 2000; ++trial) {
        const int width = 1 + crt_rand() % 300;
        const CBits a = RandomBits(width);
        CBits b = RandomBits(width);
        if (trial % 2 == 0) { // one run, as a rectangle's: long stretches of the first line's boundaries below it
            // The end may equal x0, which gives an empty run, and may reach the width: with width
            // 10 and x0 4 it lies in 4..10.
            const int x0 = crt_rand() % width, x1 = x0 + crt_rand() % (width - x0 + 1);
            for (int x = 0; x < width; ++x) {
                b[x] = x >= x0 && x < x1;
            }
        }
        CBits either(width);
        for (int x = 0; x < width; ++x) {
            either[x] = a[x] ^ b[x];
        }
        // A line has at most width + 1 boundaries (a single set pixel of width 1 has 0 and 1); the
        // places left over take the end of the line.
        std::vector<int16_t> out(width + 4);
        Image::MergeRLEBoundaries(padded(LineFromBits(a)).data(), LineFromBits(b).data(), out.data());
        // Stops at the first mismatch rather than reporting up to 2000 of them.
        ASSERT_EQ(Describe(out.data()), Describe(LineFromBits(either)));
    }
}

TEST(InversionFetchers, AgreeWithPixelsWhateverRowComesFirst)
{
    // Wide rows, so that the 40 rows take several strips of every colority.
    const LObj::CPtr<Image::IRegion> region =
        MakeRegion({ "..####......", ".######...##", "............", "#..........#" }, LObj::CPoint(3, 5));
    // Adds a wide block to the ragged shape, so that different kinds of row occur: rows 0 to 4
    // have no run, row 5 has a short one, and rows 10 to 34 have one long run from 100 to 8000.
    region->Union(MakeRectRegion(LObj::CRect(100, 10, 8000, 35)).Ptr());
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 9000, 40, 17);
        const CPixels pixels = ReadPixels(source.Ptr());
        // Two images over one fetcher: one read from the top, one from the bottom.
        LObj::CPtr<Image::IImage> forwards, backwards;
        if (colority == Image::C_Gray) {
            const LObj::CPtr<Image::CInvertGray> fetcher = new Image::CInvertGray(source.Ptr(), region.Ptr());
            // Both images draw on one fetcher, so anything it wrongly carried over from one fetch
            // to the next would show in at least one of the two reading orders.
            forwards = LazyImageOf(fetcher), backwards = LazyImageOf(fetcher);
        } else if (colority == Image::C_RGB) {
            const LObj::CPtr<Image::CInvertRGB> fetcher = new Image::CInvertRGB(source.Ptr(), region.Ptr());
            forwards = LazyImageOf(fetcher), backwards = LazyImageOf(fetcher);
        } else {
            const LObj::CPtr<Image::CInvertRLE> fetcher = new Image::CInvertRLE(source.Ptr(), region.Ptr());
            forwards = LazyImageOf(fetcher), backwards = LazyImageOf(fetcher);
        }
        const CPixels expected = InvertedInside(pixels, region.Ptr());
        EXPECT_SAME_PIXELS(ReadPixels(forwards.Ptr()), expected);
        EXPECT_SAME_PIXELS(ReadPixelsBackwards(backwards.Ptr()), expected);
    }
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 9000, 40, 18);
    const LObj::CPtr<Image::CFastGrayInversionFetcher> fast = new Image::CFastGrayInversionFetcher(gray.Ptr());
    // The fast fetcher takes no region and inverts the whole image, which the null region stands
    // for in the reference.
    EXPECT_SAME_PIXELS(ReadPixelsBackwards(LazyImageOf(fast).Ptr()), InvertedInside(ReadPixels(gray.Ptr()), nullptr));
}

// Each row is inverted from its own place: a run taken across a gap or a row laid out above its predecessor
// would take the wrong bytes (or bytes beyond the buffer).
TEST(InversionFetchers, FastFetcherReadsEachRowWhereItLies)
{
    // Width 40: the result's rows lie one after another; 41: 44 bytes apart.
    for (const int width : { 40, 41 }) {
        std::vector<size_t> offsets(40);
        size_t place = 0;
        for (int y = 0; y < 40; ++y, place += width) {
            // A gap of 5 bytes comes before rows 3, 10, 17 and so on: at width 40, rows 0 to 2
            // start at 0, 40 and 80, and row 3 at 125.
            place += y % 7 == 3 ? 5 : 0;
            offsets[y] = place;
        }
        // After the swaps row 21 lies before row 20 and row 32 before row 31, so the offsets no
        // longer rise with the row number.
        std::swap(offsets[20], offsets[21]);
        std::swap(offsets[31], offsets[32]);
        const LObj::CPtr<CScatteredGrayImage> source = new CScatteredGrayImage(width, offsets, 70);
        for (const Image::Simd::TRoad road : { Image::Simd::TRoad::Sse2, Image::Simd::TRoad::Avx2 }) {
            const CRoadScope scope(road);
            const LObj::CPtr<Image::CFastGrayInversionFetcher> fetcher = new Image::CFastGrayInversionFetcher(source.Ptr());
            const CPixels inverted = ReadPixels(LazyImageOf(fetcher).Ptr());
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(inverted.At(x, y), 255 - source->At(x, y)) << "width " << width << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(InversionFetchers, StripHeights)
{
    // One fetch produces the whole strip holding the row asked for.
    const struct {
        int colority;
        int width;
        int rows;
    } cases[] = {
        { Image::C_Gray, 1000, 260 }, { Image::C_RGB, 1000, 86 }, { Image::C_BW, 1000, 129 }, { Image::C_RGB, 1, 86666 },
    };
    for (const auto& c : cases) {
        // Five rows more than one strip, so that producing the whole image would be noticed. The
        // cap of 1000 makes the one-pixel-wide image shorter than its strip, and the fetch is then
        // expected to stop at the image's height.
        const int height = std::min(c.rows + 5, 1000);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(c.colority, c.width, height, 3);
        const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(0, 0, c.width, height));
        LObj::CPtr<Image::IImage> image;
        if (c.colority == Image::C_BW) {
            image = LazyImageOf(LObj::CPtr<Image::CInvertRLE>(new Image::CInvertRLE(source.Ptr(), region.Ptr())));
        } else if (c.colority == Image::C_Gray) {
            image = LazyImageOf(LObj::CPtr<Image::CFastGrayInversionFetcher>(new Image::CFastGrayInversionFetcher(source.Ptr())));
        } else {
            image = LazyImageOf(LObj::CPtr<Image::CInvertRGB>(new Image::CInvertRGB(source.Ptr(), region.Ptr())));
        }
        TouchRow(image.Ptr(), 0);
        EXPECT_EQ(Gesso::Test::GetFetchStats(image.Ptr()).RowsProduced, std::min(c.rows, height)) << c.width;
    }
}

TEST(InversionFetchers, Failures)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 6, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 8, 6, 1);
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 8, 6, 1);
    // Right and bottom are exclusive: 8 and 6 touch the edges of the 8 by 6 image and are
    // accepted, while a right edge of 9 and a top of -1 each go one too far.
    const LObj::CPtr<Image::IRegion> inside = MakeRectRegion(LObj::CRect(1, 1, 8, 6));
    const LObj::CPtr<Image::IRegion> outside = MakeRectRegion(LObj::CRect(1, 1, 9, 6));
    const LObj::CPtr<Image::IRegion> above = MakeRectRegion(LObj::CRect(0, -1, 3, 2));

    // These four must be built without a failure, so that the row checks in the loop are reached.
    const LObj::CPtr<Image::CFastGrayInversionFetcher> fastGray = new Image::CFastGrayInversionFetcher(gray.Ptr());
    const LObj::CPtr<Image::CFastRGBInversionFetcher> fastRGB = new Image::CFastRGBInversionFetcher(rgb.Ptr());
    const LObj::CPtr<Image::CInvertGray> regionGray = new Image::CInvertGray(gray.Ptr(), inside.Ptr());
    const LObj::CPtr<Image::CInvertRLE> regionBW = new Image::CInvertRLE(bw.Ptr(), inside.Ptr());
    for (int row : { -1, 6 }) {
        EXPECT_INTERNAL_ERROR(fastGray->Fetch(row, nullptr), "fastinversionfetcher", 46);
        EXPECT_INTERNAL_ERROR(fastRGB->Fetch(row, nullptr), "fastinversionfetcher", 46);
        EXPECT_INTERNAL_ERROR(regionGray->Fetch(row, nullptr), "invert", 33);
        EXPECT_INTERNAL_ERROR(regionBW->Fetch(row, nullptr), "invertrle", 35);
    }
    EXPECT_INTERNAL_ERROR(Image::CInvertGray(gray.Ptr(), outside.Ptr()), "invert", 26);
    EXPECT_INTERNAL_ERROR(Image::CInvertRGB(rgb.Ptr(), above.Ptr()), "invert", 26);
    EXPECT_INTERNAL_ERROR(Image::CInvertRLE(bw.Ptr(), outside.Ptr()), "invertrle", 29);

    // A run that is not a run, given by a region that breaks the line format.
    const LObj::CPtr<Image::IRegion> broken = new CFixedLineRegion(LObj::CRect(3, 0, 4, 6), { 3, 3, Image::RLE_END, -1 });
    // The region's bounds, columns 3 to 4, lie within the image, so the constructor accepts it,
    // and the empty run 3, 3 is only met when a row is read.
    const LObj::CPtr<Image::CInvertGray> brokenGray = new Image::CInvertGray(gray.Ptr(), broken.Ptr());
    EXPECT_INTERNAL_ERROR(ReadPixels(LazyImageOf(brokenGray).Ptr()), "invert", 50);
}
