// The mirror fetchers on their own: the row reversal on both roads, the run rewriting of bitonal lines
// (hand-worked lines, in place), strips, the rows each fetch writes, and rows asked out of range.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "geometry/mirrorimagehorizontally.h"
#include "geometry/mirrorimagehorizontallyrle.h"
#include "geometry/mirrorimagevertically.h"
#include "geometry/mirrorimageverticallyrle.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Compares mirrored rows and run lines with results worked out independently. CheckReversal runs
// the vector and the scalar routine on the same random row and holds both against plain indexing.
// Mirrored encodes a line drawn as text, mirrors it and turns the runs back into text.
// RowsMadeByOneFetch puts a fetcher under a lazy image and reads one row, while the range test
// calls Fetch directly with a writer of its own.
template <class TColor> void CheckReversal(int width)
{
    std::vector<TColor> source(static_cast<size_t>(width));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(source.data());
    // Filling byte by byte gives the channels of an RGB pixel separate values, so a routine that
    // reversed bytes instead of whole pixels would be caught.
    for (size_t k = 0; k < source.size() * sizeof(TColor); ++k) {
        bytes[k] = static_cast<uint8_t>(crt_rand());
    }
    // A guard pixel behind the row catches writes beyond the width.
    std::vector<TColor> vector(source.size() + 1, TColor());
    std::vector<TColor> plain(source.size() + 1, TColor());
    Image::ReversePixels(source.data(), vector.data(), width);
    Image::ReversePixelsScalar(source.data(), plain.data(), width);
    for (int x = 0; x <= width; ++x) {
        // The loop runs one step past the row to look at the guard pixel, which must still be a
        // default pixel. With width 3, x 0 to 2 expect source pixels 2, 1, 0 and x 3 expects the
        // guard. With width 0 only the guard is checked.
        const TColor expected = x < width ? source[width - 1 - x] : TColor();
        ASSERT_EQ(std::memcmp(&vector[x], &expected, sizeof(TColor)), 0) << "vector road, x " << x;
        ASSERT_EQ(std::memcmp(&plain[x], &expected, sizeof(TColor)), 0) << "plain road, x " << x;
    }
}

// Mirroring turns a run [a, b) into [width - b, width - a) and reverses the order of the runs.
// Their number stays the same, so the mirrored line is exactly as long as the original.
std::string Mirrored(const std::string& art)
{
    const std::vector<int16_t> line = EncodeLine(art);
    // The filler is not zero, so values the routine failed to write stand out in the text.
    std::vector<int16_t> out(line.size() + 2, 0x5555);
    const int16_t* end = Image::MirrorRLELine(line.data(), out.data(), static_cast<int>(art.size()));
    // The returned pointer is one past the last value written.
    EXPECT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(line.size()));
    return LineText(out.data());
}

// Asks one row of a lazy image over the fetcher and returns the rows that fetch produced.
template <class TFetcher> int RowsMadeByOneFetch(const Image::IImage* source, int row)
{
    const LObj::CPtr<Image::IImage> image = LazyImageOf(LObj::CPtr<TFetcher>(new TFetcher(source)));
    TouchRow(image.Ptr(), row);
    // After the fetch no row of the source may still be held, so the fetcher has to give back what
    // it read.
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(source), 0);
    const Gesso::Test::CFetchStats stats = Gesso::Test::GetFetchStats(image.Ptr());
    // Exactly one call is required; otherwise the number of rows returned below would not describe
    // a single fetch.
    EXPECT_EQ(stats.FetchCalls, 1);
    EXPECT_EQ(stats.RowsKeptWithoutCommit, 0);
    return stats.RowsProduced;
}

} // namespace

TEST(MirrorFetchers, RowReversalOnBothRoads)
{
    crt_srand(5);
    // Consecutive widths make the row end at many different distances from a full vector block,
    // and the leftover pixels there are where a vector routine most easily goes wrong.
    for (int width = 0; width <= 70; ++width) {
        SCOPED_TRACE(width);
        CheckReversal<Image::CGrayColor>(width);
        CheckReversal<Image::CRGBColor>(width);
    }
}

TEST(MirrorFetchers, BitonalLinesMirrorRunByRun)
{
    EXPECT_EQ(Mirrored("###....###"), "[0,3) [7,10)");
    EXPECT_EQ(Mirrored("..###....."), "[5,8)");
    EXPECT_EQ(Mirrored(".........."), "");
    EXPECT_EQ(Mirrored("##########"), "[0,10)");
    // Width 9: the runs [0, 1), [2, 4) and [7, 8) become [8, 9), [5, 7) and [1, 2), and are
    // written from left to right.
    EXPECT_EQ(Mirrored("#.##...#."), "[1,2) [5,7) [8,9)");
    EXPECT_EQ(Mirrored("#"), "[0,1)");
    // In place: the buffer holding the line receives its mirror.
    std::vector<int16_t> line = EncodeLine("#.##....#.###");
    // The first run written, [0, 3), comes from the last run of the line and lands on [0, 1),
    // which is still needed for the last run of the result. The routine therefore has to read both
    // ends before it overwrites either.
    Image::MirrorRLELine(line.data(), line.data(), 13);
    EXPECT_EQ(LineText(line.data()), "[0,3) [4,5) [9,11) [12,13)");
}

TEST(MirrorFetchers, HorizontalStripsAndVerticalSingleRows)
{
    // Strips are counted from row 0, not from the row asked for. Gray rows of 1000 bytes give
    // strips of 260, and row 300 lies in the second one, 260 to 519. RGB gives strips of 86; eight
    // of them end at row 688, so row 699 is in a last strip of 12. In the 1 by 3 image the strip
    // is cut to the 3 rows there are.
    struct {
        int Colority, Width, Height, Row, Rows;
    } cases[] = { { Image::C_Gray, 1000, 700, 300, 260 }, { Image::C_RGB, 1000, 700, 699, 700 - 86 * 8 },
        { Image::C_BW, 1000, 300, 0, 129 }, { Image::C_Gray, 1, 3, 2, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Colority << " " << c.Width << "x" << c.Height);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(c.Colority, c.Width, c.Height, 2);
        int horizontal = 0;
        int vertical = 0;
        if (c.Colority == Image::C_BW) {
            horizontal = RowsMadeByOneFetch<Image::CMirrorImageHorizontallyRLE>(source.Ptr(), c.Row);
            vertical = RowsMadeByOneFetch<Image::CMirrorImageVerticallyRLE>(source.Ptr(), c.Row);
        } else if (c.Colority == Image::C_Gray) {
            horizontal = RowsMadeByOneFetch<Image::CMirrorGrayImageHorizontally>(source.Ptr(), c.Row);
            vertical = RowsMadeByOneFetch<Image::CMirrorGrayImageVertically>(source.Ptr(), c.Row);
        } else {
            horizontal = RowsMadeByOneFetch<Image::CMirrorRGBImageHorizontally>(source.Ptr(), c.Row);
            vertical = RowsMadeByOneFetch<Image::CMirrorRGBImageVertically>(source.Ptr(), c.Row);
        }
        EXPECT_EQ(horizontal, c.Rows);
        // The vertical mirrors write only the row asked for, whatever the width.
        EXPECT_EQ(vertical, 1);
    }
}

TEST(MirrorFetchers, RowsOutOfRange)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 5, 4, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 5, 4, 1);
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 5, 4, 1);
    const LObj::CPtr<Image::IImage> grayTarget = Services()->CreateWritableGrayImage(5, 4, 300);
    const LObj::CPtr<Image::IImage> rgbTarget = Services()->CreateWritableRGBImage(5, 4, 300);
    const LObj::CPtr<Image::IImage> bwTarget = Services()->CreateWritableBWImage(5, 4, 300);
    // The temporary returned by GetWriter lives until the end of this declaration, so the writer
    // still exists when the new pointer takes it up.
    const LObj::CPtr<Image::IGrayImageWriter> grayWriter(dynamic_cast<Image::IGrayImageWriter*>(grayTarget->GetWriter().Ptr()));
    const LObj::CPtr<Image::IRGBImageWriter> rgbWriter(dynamic_cast<Image::IRGBImageWriter*>(rgbTarget->GetWriter().Ptr()));
    const LObj::CPtr<Image::IRLEImageWriter> bwWriter(dynamic_cast<Image::IRLEImageWriter*>(bwTarget->GetWriter().Ptr()));
    // The images have rows 0 to 3. A vertical mirror would turn -1 into 4 and 4 into -1, so
    // neither row becomes valid by being mirrored.
    for (int row : { -1, 4 }) {
        SCOPED_TRACE(row);
        EXPECT_INTERNAL_ERROR(Image::CMirrorGrayImageHorizontally(gray.Ptr()).Fetch(row, grayWriter.Ptr()), "mirrorimagehorizontally", 45);
        EXPECT_INTERNAL_ERROR(Image::CMirrorRGBImageHorizontally(rgb.Ptr()).Fetch(row, rgbWriter.Ptr()), "mirrorimagehorizontally", 45);
        EXPECT_INTERNAL_ERROR(Image::CMirrorGrayImageVertically(gray.Ptr()).Fetch(row, grayWriter.Ptr()), "mirrorimagevertically", 42);
        EXPECT_INTERNAL_ERROR(Image::CMirrorRGBImageVertically(rgb.Ptr()).Fetch(row, rgbWriter.Ptr()), "mirrorimagevertically", 42);
        EXPECT_INTERNAL_ERROR(Image::CMirrorImageHorizontallyRLE(bw.Ptr()).Fetch(row, bwWriter.Ptr()), "mirrorimagehorizontallyrle", 31);
        EXPECT_INTERNAL_ERROR(Image::CMirrorImageVerticallyRLE(bw.Ptr()).Fetch(row, bwWriter.Ptr()), "mirrorimageverticallyrle", 29);
    }
}
