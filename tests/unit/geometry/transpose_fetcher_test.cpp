// The gray and RGB transposition on its own: the tiled column copies against the per-pixel rule on every
// edge of the 16 x 16 tiles, and the fetcher's pixels, strips, result info and bad rows.
#include <cstring>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "support/testsupport.h"
#include "geometry/transposeimageimpl.h"

using namespace TestSupport;

namespace {

// rows[i][column + j] for out[j][i], over plain arrays of rowCount rows of `width` pixels.
template <class TColor> void CheckColumns(int rowCount, int width, int column, int columnCount)
{
    // The seed depends on the shape alone, so a failing case can be repeated with the same pixels.
    crt_srand(static_cast<unsigned>(rowCount * 1000 + width));
    std::vector<std::vector<TColor>> source(rowCount, std::vector<TColor>(width));
    for (auto& row : source) {
        for (TColor& pixel : row) {
            // Filling by bytes serves both pixel types without naming their channels.
            uint8_t* bytes = reinterpret_cast<uint8_t*>(&pixel);
            for (size_t k = 0; k < sizeof(TColor); ++k) {
                bytes[k] = static_cast<uint8_t>(crt_rand());
            }
        }
    }
    // These pointers lead into the vectors of source, which must not be resized from here on.
    std::vector<const TColor*> rows;
    for (const auto& row : source) {
        rows.push_back(row.data());
    }
    for (bool tiled : { true, false }) {
        // One pixel of guard on the right of every result row catches writes beyond the rows asked for.
        std::vector<std::vector<uint8_t>> out(columnCount, std::vector<uint8_t>((rowCount + 1) * sizeof(TColor), 0xA5));
        // The result rows are set up anew for each variant, so the plain copy cannot pass on
        // pixels or guard bytes left by the tiled one.
        std::vector<TColor*> outRows;
        for (auto& row : out) {
            outRows.push_back(reinterpret_cast<TColor*>(row.data()));
        }
        if (tiled) {
            Image::TransposeColumns(rows.data(), outRows.data(), rowCount, column, columnCount);
        } else {
            Image::TransposeColumnsScalar(rows.data(), outRows.data(), rowCount, column, columnCount);
        }
        for (int j = 0; j < columnCount; ++j) {
            // The guard pixel sits at index rowCount, just past the pixels asked for, and must
            // still hold its fill bytes.
            ASSERT_EQ(std::memcmp(&outRows[j][rowCount], std::vector<uint8_t>(sizeof(TColor), 0xA5).data(), sizeof(TColor)), 0);
            for (int i = 0; i < rowCount; ++i) {
                // Result row j is source column column + j, so the offset applies to the source
                // alone. The bytes are compared directly, which needs no comparison operator on
                // the pixel type.
                ASSERT_EQ(std::memcmp(&outRows[j][i], &source[i][column + j], sizeof(TColor)), 0)
                    << (tiled ? "tiled" : "plain") << " i " << i << " j " << j;
            }
        }
    }
}

CPixels Transposed(const CPixels& source)
{
    // The result is as wide as the source is high, so the two sizes change places here.
    CPixels result = MakePixels(source.Colority, source.Height, source.Width);
    for (int y = 0; y < result.Height; ++y) {
        for (int x = 0; x < result.Width; ++x) {
            for (int c = 0; c < source.Channels(); ++c) {
                result.At(x, y, c) = source.At(y, x, c);
            }
        }
    }
    return result;
}

LObj::CPtr<Image::IImage> Transpose(const Image::IImage* source)
{
    // Anything that is not gray is taken as RGB, so callers must not pass a bitonal image.
    if (source->GetColority() == Image::C_Gray) {
        return LazyImageOf(LObj::CPtr<Image::CTransposeGrayImage>(new Image::CTransposeGrayImage(source)));
    }
    return LazyImageOf(LObj::CPtr<Image::CTransposeRGBImage>(new Image::CTransposeRGBImage(source)));
}

} // namespace

TEST(TransposeFetcher, TiledColumnsAgreeWithThePixelRule)
{
    // Counts below, at and across the tile size, from the first column and from one off the tile grid.
    for (int rowCount : { 1, 2, 15, 16, 17, 31, 32, 33, 50 }) {
        for (int columnCount : { 1, 7, 15, 16, 17, 40 }) {
            SCOPED_TRACE(::testing::Message() << rowCount << " rows, " << columnCount << " columns");
            // The source rows are columnCount + column pixels wide, so the last column asked for
            // is also the last one that exists. With an offset of 5 the copy starts within a
            // tile's width.
            for (int column : { 0, 5 }) {
                CheckColumns<Image::CGrayColor>(rowCount, columnCount + column, column, columnCount);
                CheckColumns<Image::CRGBColor>(rowCount, columnCount + column, column, columnCount);
            }
        }
    }
}

TEST(TransposeFetcher, PixelsAndStripsOfBothColorities)
{
    // The two large cases need more than one strip: a gray result row of 3000 bytes allows 86 rows
    // of the 300, and an RGB row of 3900 bytes allows 66 of the 70. The small ones fit into one
    // strip.
    struct {
        int Colority, Width, Height;
    } cases[] = { { Image::C_Gray, 37, 21 }, { Image::C_RGB, 37, 21 }, { Image::C_Gray, 1, 40 }, { Image::C_Gray, 40, 1 },
        { Image::C_RGB, 1, 1 }, { Image::C_RGB, 19, 1 }, { Image::C_Gray, 300, 3000 }, { Image::C_RGB, 70, 1300 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Colority << " " << c.Width << "x" << c.Height);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(c.Colority, c.Width, c.Height, 3);
        const LObj::CPtr<Image::IImage> result = Transpose(source.Ptr());
        // Row 0 makes exactly the first strip of max(1, 260000 / result row bytes) rows, none committed.
        const int strip = std::min(c.Width, UsualStripRows(c.Colority, c.Height));
        TouchRow(result.Ptr(), 0);
        // The counters must be read before ReadPixels below, which makes further strips for the
        // large cases.
        const Gesso::Test::CFetchStats stats = Gesso::Test::GetFetchStats(result.Ptr());
        EXPECT_EQ(stats.FetchCalls, 1);
        EXPECT_EQ(stats.RowsProduced, strip);
        EXPECT_EQ(stats.RowsKeptWithoutCommit, strip);
        // Once the strip is made, the fetcher must have given back all the source rows it took.
        EXPECT_EQ(Gesso::Test::GetHeldRowCount(source.Ptr()), 0);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Transposed(ReadPixels(source.Ptr())));
    }
}

TEST(TransposeFetcher, SameRowsWhicheverRowIsAskedFirst)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 200, 2000, 9);
    const CPixels expected = Transposed(ReadPixels(source.Ptr()));
    const int strip = UsualStripRows(Image::C_Gray, 2000);
    // A result row has 2000 bytes, so a strip has 130 rows. The first requests are thus the last
    // row, both sides of the strip boundary (129 and 130), and the first row.
    for (int first : { 199, strip - 1, strip, 0 }) {
        // A new lazy image is needed each time, as rows made for an earlier request would hide the
        // effect of the order.
        const LObj::CPtr<Image::IImage> result = Transpose(source.Ptr());
        TouchRow(result.Ptr(), first);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
    }
}

TEST(TransposeFetcher, ResultInfoSwapsSizeAndResolutions)
{
    // The editor returns the marked image, whose metadata is then carried into a new info. That
    // info has different resolutions, 300 and 200, since equal ones would not show whether they
    // are swapped.
    const LObj::CPtr<Image::IImage> pixels = MakeRandomImage(Image::C_RGB, 5, 3, 1);
    const LObj::CPtr<Image::IMetadataEntry> entry = MakeInt64Entry(7);
    const LObj::CPtr<Image::IImage> marked =
        Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")->SetMetadataEntry(pixels.Ptr(), L"isPhoto", entry.Ptr());
    const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(5, 3, 300, 200,
        marked->GetImageInfo()->GetMetadata(), nullptr);
    const LObj::CPtr<Image::IImage> source = Services()->CreateWritableRGBImage(info.Ptr());
    Services()->CopyImageData(pixels.Ptr(), source.Ptr());
    // The pointer keeps the info alive after the temporary lazy image is gone.
    const LObj::CPtr<Image::IImageInfo> result = Transpose(source.Ptr())->GetImageInfo();
    EXPECT_EQ(result->GetWidth(), 3);
    EXPECT_EQ(result->GetHeight(), 5);
    EXPECT_EQ(result->GetHorizontalResolution(), 200);
    EXPECT_EQ(result->GetVerticalResolution(), 300);
    // Stops the test here if there is no metadata, because the next line dereferences it.
    ASSERT_NE(result->GetMetadata(), nullptr);
    EXPECT_NE(result->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
}

TEST(TransposeFetcher, BadInput)
{
    EXPECT_INTERNAL_ERROR(Image::CTransposeGrayImage fetcher(nullptr), "transposeimageimpl", 17);
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    const LObj::CPtr<Image::CTransposeGrayImage> fetcher = new Image::CTransposeGrayImage(source.Ptr());
    // The 6 x 4 source gives a 4 x 6 result with rows 0 to 5, so -1 and 6 are the nearest bad rows
    // on either side.
    const LObj::CPtr<Image::IImage> target = Services()->CreateWritableGrayImage(4, 6, 300);
    const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(target->GetWriter().Ptr()));
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, writer.Ptr()), "transposeimageimpl", 39);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(6, writer.Ptr()), "transposeimageimpl", 39);
    // A refused fetch must not leave source rows held.
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(source.Ptr()), 0);
}
