// The conversion fetchers and their row routines against per-pixel references: the vector run encoder
// against the plain scan, strips in any order, the brightness fetcher's fixed-point replacement under
// forced statuses, and every failure of the fetchers.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include <ipp/ipp.h>
#include "color/rgbtograyinvertedfetcher.h"
#include "oracles/rle_reference.h"
#include "support/simdroads.h"
#include "support/testsupport.h"
#include "toolset/convertimageformatimpl.h"

using namespace TestSupport;

namespace {

// The weights add up to 32768, so the shift by 15 divides by their sum and equal channels return
// their own value: white stays 255. Adding 16384, half the divisor, rounds to nearest. Channels
// come in the order blue, green, red.
uint8_t Brightness(uint8_t b, uint8_t g, uint8_t r) { return static_cast<uint8_t>((3735 * b + 19235 * g + 9798 * r + 16384) >> 15); }

// The expected result of converting pixels to another colority, pixel by pixel.
CPixels Converted(const CPixels& source, int colority, uint8_t threshold)
{
    CPixels out = MakePixels(colority, source.Width, source.Height);
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            // Every source is first turned into ink, where 255 is black, and the target is then
            // derived from ink. This keeps the six conversions to one rule for reading and one for
            // writing.
            int ink = source.At(x, y);  // gray ink, or 255 for a black bitonal pixel
            if (source.Colority == Image::C_RGB) {
                ink = 255 - Brightness(source.At(x, y, 0), source.At(x, y, 1), source.At(x, y, 2));
            } else if (source.Colority == Image::C_BW) {
                ink = source.At(x, y) ? 255 : 0;
            }
            for (int c = 0; c < out.Channels(); ++c) {
                // Gray images store ink directly, and RGB stores its complement in all three
                // channels: ink 100 becomes gray 100 or RGB 155, 155, 155. A pixel is black when
                // its ink is equal to or above the threshold, which matters only for bitonal
                // results.
                out.At(x, y, c) = colority == Image::C_BW ? ink >= threshold : colority == Image::C_Gray ? ink : 255 - ink;
            }
        }
    }
    return out;
}

// A bitonal image whose every row is the given line, so that rows the image core refuses can be read.
class CFixedLineImage : public Image::IImage, public Image::IRLEImageReader {
public:
    // The line is taken as it is, without any check against the width. That is the point of the
    // class: broken runs reach the converters unchanged.
    CFixedLineImage(int width, int height, std::vector<int16_t> line) : line(std::move(line))
    {
        info = Services()->CreateImageInfo(width, height, 300, 300, nullptr, nullptr);
    }
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return info; }
    int GetColority() const override { return Image::C_BW; }
    LObj::CPtr<LObj::IObject> GetReader() const override
    {
        // The image is its own reader. The cast to the reader interface settles which of the two
        // bases is handed out as IObject, and the const_cast is needed because this getter is
        // const while the reader's methods are not.
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IRLEImageReader*>(const_cast<CFixedLineImage*>(this)));
    }
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }
    // The row number is ignored. The pointer leads into the member vector, which is not changed
    // after construction, so it stays valid as long as the image lives and ReleaseLine has nothing
    // to do.
    const int16_t* GetLine(int) override { return line.data(); }
    void ReleaseLine(int) override {}

private:
    LObj::CPtr<Image::IImageInfo> info;
    std::vector<int16_t> line;
};

} // namespace

// The scalar scan, and the vector step on either vector road (widths past their 16- and 32-pixel steps).
TEST(ConversionRows, EncodedRunsAreThePlainScansOnEveryRoad)
{
    for (const Image::Simd::TRoad road : { Image::Simd::TRoad::Sse2, Image::Simd::TRoad::Avx2 }) {
        // The scope object holds the chosen road for one pass of the loop, so the same seed below
        // gives both roads the same rows.
        const CRoadScope scope(road);
        crt_srand(21);
        for (int trial = 0; trial < 3000; ++trial) {
            const int width = 1 + crt_rand() % 160;
            // The first twenty trials alternate between the extreme thresholds. At 0 every pixel
            // is black, since the comparison includes equality; at 255 only full ink is.
            const uint8_t threshold = static_cast<uint8_t>(trial < 20 ? (trial % 2) * 255 : crt_rand() % 256);
            std::vector<Image::CGrayColor> ink(width);
            RLEReference::CBits black(width);
            const int spread = 1 + crt_rand() % 255;
            for (int x = 0; x < width; ++x) {
                // Values scatter around the threshold by up to spread on either side, so a small
                // spread puts many pixels right at the boundary. The cast may wrap past 0 or 255,
                // which does no harm because black is worked out from the stored byte.
                ink[x].Value = static_cast<uint8_t>(threshold + crt_rand() % (2 * spread + 1) - spread);
                black[x] = ink[x].Value >= threshold;
            }
            // The longest line comes from alternating pixels: at width 5 there are three runs, six
            // numbers, and the closing pair makes eight. Four spare elements are therefore enough
            // at every width.
            std::vector<int16_t> vector(width + 4), scalar(width + 4);
            const int16_t* vectorEnd = Image::EncodeInkRow(ink.data(), vector.data(), width, threshold);
            const int16_t* scalarEnd = Image::EncodeInkRowScalar(ink.data(), scalar.data(), width, threshold);
            ASSERT_EQ(RLEReference::Describe(vector.data()), RLEReference::Describe(RLEReference::LineFromBits(black))) << width;
            ASSERT_EQ(RLEReference::Describe(scalar.data()), RLEReference::Describe(vector.data()));
            // The returned ends must match too, as equal runs alone would not show a routine that
            // reports the wrong length.
            EXPECT_EQ(vectorEnd - vector.data(), scalarEnd - scalar.data());
        }
    }
}

TEST(ConversionRows, HandWorkedRuns)
{
    // Encodes one row of ink values and returns its runs as text, each written as a half-open
    // interval.
    const auto runs = [](std::vector<uint8_t> values, uint8_t threshold) {
        std::vector<Image::CGrayColor> ink(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            ink[i].Value = values[i];
        }
        std::vector<int16_t> out(values.size() + 4);
        Image::EncodeInkRow(ink.data(), out.data(), static_cast<int>(ink.size()), threshold);
        return LineText(out.data());
    };
    // The value equal to the threshold, 127, belongs to the run, so it covers pixels 1 and 2.
    EXPECT_EQ(runs({ 126, 127, 128, 126 }, 127), "[1,3)");
    EXPECT_EQ(runs({ 0, 0, 0, 200 }, 127), "[3,4)");  // a black last pixel ends its run at the width
    EXPECT_EQ(runs(std::vector<uint8_t>(40, 0), 127), "");
    std::vector<uint8_t> wide(37, 0);
    // Pixels 15 and 16 lie on either side of the first 16-pixel border, and 31 and 32 on either
    // side of the 32-pixel one. Each pair has to come out as one run. Pixel 36 is the last of the
    // row, in the remainder after the full steps.
    wide[15] = wide[16] = wide[31] = wide[32] = wide[36] = 255;  // boundaries at the vector step edges
    EXPECT_EQ(runs(wide, 1), "[15,17) [31,33) [36,37)");
}

TEST(ConversionFetchers, AgreeWithPixelsWhateverRowComesFirst)
{
    // 2000 pixels wide: strips of 130 gray, 43 RGB and 259 bitonal rows over 300 rows.
    for (int from : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(from, 2000, 300, 60 + from);
        const CPixels pixels = ReadPixels(source.Ptr());
        for (int to : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            if (from == to) {
                continue;
            }
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            LObj::CPtr<Image::IImage> image, again;
            if (from == Image::C_RGB && to == Image::C_Gray) {
                const LObj::CPtr<Image::CConvertRGBToGrayImpl> f = new Image::CConvertRGBToGrayImpl(source.Ptr());
                // Two lazy images share one fetcher. The first is read forwards and the second
                // backwards, so the second reading also shows that a fetcher which has already
                // served all its rows can start again at the bottom.
                image = LazyImageOf(f), again = LazyImageOf(f);
            } else if (from == Image::C_RGB) {
                const LObj::CPtr<Image::CConvertRGBToRLEImpl> f = new Image::CConvertRGBToRLEImpl(source.Ptr());
                // The threshold has to be the one given to Converted below, and it is set before
                // any row is asked for.
                f->SetThreshold(100);
                image = LazyImageOf(f), again = LazyImageOf(f);
            } else if (from == Image::C_Gray && to == Image::C_RGB) {
                const LObj::CPtr<Image::CConvertGrayToRGBImpl> f = new Image::CConvertGrayToRGBImpl(source.Ptr());
                image = LazyImageOf(f), again = LazyImageOf(f);
            } else if (from == Image::C_Gray) {
                const LObj::CPtr<Image::CConvertGrayToRLEImpl> f = new Image::CConvertGrayToRLEImpl(source.Ptr());
                f->SetThreshold(100);
                image = LazyImageOf(f), again = LazyImageOf(f);
            } else if (to == Image::C_RGB) {
                const LObj::CPtr<Image::CConvertRLEToRGBImpl> f = new Image::CConvertRLEToRGBImpl(source.Ptr());
                image = LazyImageOf(f), again = LazyImageOf(f);
            } else {
                const LObj::CPtr<Image::CConvertRLEToGrayImpl> f = new Image::CConvertRLEToGrayImpl(source.Ptr());
                image = LazyImageOf(f), again = LazyImageOf(f);
            }
            const CPixels expected = Converted(pixels, to, 100);
            EXPECT_SAME_PIXELS(ReadPixels(image.Ptr()), expected);
            EXPECT_SAME_PIXELS(ReadPixelsBackwards(again.Ptr()), expected);
            // The row count divided by the strip height, rounded up: 300 rows take 3 fetches to
            // gray, 7 to RGB and 2 to bitonal. More calls would mean that strips were produced
            // twice or cut short.
            EXPECT_EQ(Gesso::Test::GetFetchStats(image.Ptr()).FetchCalls,
                (300 + UsualStripRows(to, 2000) - 1) / UsualStripRows(to, 2000));
        }
    }
}

TEST(ConversionFetchers, ThresholdAndStripsWithoutATransformer)
{
    // Built directly, a fetcher to bitonal starts at 128.
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(2, 1, { 127, 128 });
    const LObj::CPtr<Image::CConvertGrayToRLEImpl> fetcher = new Image::CConvertGrayToRLEImpl(gray.Ptr());
    EXPECT_IMAGE_ART(LazyImageOf(fetcher).Ptr(), { ".#" });

    // One pixel wide RGB: strips of 260000 / 8 rows.
    const LObj::CPtr<Image::IImage> column = MakeRandomImage(Image::C_RGB, 1, 32600, 3);
    const LObj::CPtr<Image::CConvertRGBToRLEImpl> narrow = new Image::CConvertRGBToRLEImpl(column.Ptr());
    const LObj::CPtr<Image::IImage> image = LazyImageOf(narrow);
    TouchRow(image.Ptr(), 0);
    EXPECT_EQ(Gesso::Test::GetFetchStats(image.Ptr()).RowsProduced, 32500);
}

TEST(ConversionFetchers, Failures)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 6, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 8, 6, 1);
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 8, 6, 1);
    const char* file = "convertimageformatimpl";
    // A null source and a source of the wrong colority fail at different lines, so the two checks
    // are told apart.
    EXPECT_INTERNAL_ERROR(Image::CConvertRGBToGrayImpl(nullptr), file, 29);
    EXPECT_INTERNAL_ERROR(Image::CConvertRGBToGrayImpl(gray.Ptr()), file, 47);
    EXPECT_INTERNAL_ERROR(Image::CConvertRGBToRLEImpl(bw.Ptr()), file, 81);
    EXPECT_INTERNAL_ERROR(Image::CConvertGrayToRGBImpl(rgb.Ptr()), file, 249);
    EXPECT_INTERNAL_ERROR(Image::CConvertGrayToRLEImpl(bw.Ptr()), file, 281);
    // The image is gray, as this fetcher wants, but has no columns. It passes the colority check
    // and fails at the next one.
    EXPECT_INTERNAL_ERROR(Image::CConvertGrayToRLEImpl(Services()->CreateWritableGrayImage(0, 5, 300).Ptr()), file, 282);
    EXPECT_INTERNAL_ERROR(Image::CConvertRLEToRGBImpl(gray.Ptr()), file, 372);
    EXPECT_INTERNAL_ERROR(Image::CConvertRLEToGrayImpl(rgb.Ptr()), file, 420);

    const LObj::CPtr<Image::CConvertRGBToGrayImpl> rgbToGray = new Image::CConvertRGBToGrayImpl(rgb.Ptr());
    const LObj::CPtr<Image::CConvertRGBToRLEImpl> rgbToBW = new Image::CConvertRGBToRLEImpl(rgb.Ptr());
    const LObj::CPtr<Image::CConvertGrayToRGBImpl> grayToRGB = new Image::CConvertGrayToRGBImpl(gray.Ptr());
    const LObj::CPtr<Image::CConvertGrayToRLEImpl> grayToBW = new Image::CConvertGrayToRLEImpl(gray.Ptr());
    const LObj::CPtr<Image::CConvertRLEToRGBImpl> bwToRGB = new Image::CConvertRLEToRGBImpl(bw.Ptr());
    const LObj::CPtr<Image::CConvertRLEToGrayImpl> bwToGray = new Image::CConvertRLEToGrayImpl(bw.Ptr());
    // With six rows, -1 and 6 are the nearest invalid numbers on either side.
    for (int row : { -1, 6 }) {
        EXPECT_INTERNAL_ERROR(rgbToGray->Fetch(row, nullptr), file, 55);
        EXPECT_INTERNAL_ERROR(rgbToBW->Fetch(row, nullptr), file, 89);
        EXPECT_INTERNAL_ERROR(grayToRGB->Fetch(row, nullptr), file, 257);
        EXPECT_INTERNAL_ERROR(grayToBW->Fetch(row, nullptr), file, 289);
        EXPECT_INTERNAL_ERROR(bwToRGB->Fetch(row, nullptr), file, 380);
        EXPECT_INTERNAL_ERROR(bwToGray->Fetch(row, nullptr), file, 428);
    }
    // Row 0 is valid, so here the null destination alone is the error. It is reported at the same
    // line as a bad row.
    EXPECT_INTERNAL_ERROR(grayToBW->Fetch(0, nullptr), file, 289);

    // Malformed bitonal source rows: out of order, beyond the width, empty runs.
    const std::vector<std::vector<int16_t>> lines = {
        { 4, 6, 2, 3, Image::RLE_END, -1 }, { 5, 9, Image::RLE_END, -1 }, { 3, 3, Image::RLE_END, -1 }, { -1, 2, Image::RLE_END, -1 },
    };
    // In the first line the second run starts before the first ends, and 9 in the second line
    // passes the width of 8. The last line starts at -1, left of the image.
    for (const auto& line : lines) {
        const LObj::CPtr<Image::IImage> broken = new CFixedLineImage(8, 2, line);
        const LObj::CPtr<Image::CConvertRLEToRGBImpl> toRGB = new Image::CConvertRLEToRGBImpl(broken.Ptr());
        const LObj::CPtr<Image::CConvertRLEToGrayImpl> toGray = new Image::CConvertRLEToGrayImpl(broken.Ptr());
        // The fetchers are built without an error because the rows are not checked until they are
        // read. Reading the pixels is what brings the failure out.
        EXPECT_INTERNAL_ERROR(ReadPixels(LazyImageOf(toRGB).Ptr()), file, 390) << LineText(line.data());
        EXPECT_INTERNAL_ERROR(ReadPixels(LazyImageOf(toGray).Ptr()), file, 440) << LineText(line.data());
    }
    // Touching runs are read as they come.
    const LObj::CPtr<Image::IImage> touching = new CFixedLineImage(8, 1, { 1, 3, 3, 5, Image::RLE_END, -1 });
    const LObj::CPtr<Image::CConvertRLEToGrayImpl> toGray = new Image::CConvertRLEToGrayImpl(touching.Ptr());
    // The runs [1, 3) and [3, 5) share a border without overlapping, so pixels 1 to 4 are all full
    // ink. Only a start before the previous end is an error.
    EXPECT_EQ(ReadPixels(LazyImageOf(toGray).Ptr()).Data, std::vector<uint8_t>({ 0, 255, 255, 255, 255, 0, 0, 0 }));
}

class BrightnessFetcher : public ::testing::Test {
protected:
    // Forced statuses and call counts belong to the stub and not to a fixture object, so they
    // would carry over into the next test if they were not cleared here.
    void TearDown() override { ippStub_Reset(); }
};

TEST_F(BrightnessFetcher, PrimitivesOrTheFixedPointFormula)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 37, 5, 8);
    CPixels expected = MakePixels(Image::C_Gray, 37, 5);
    const CPixels pixels = ReadPixels(rgb.Ptr());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 37; ++x) {
            // The expected value is the brightness itself, without the 255 minus it that Converted
            // uses for gray images.
            expected.At(x, y) = Brightness(pixels.At(x, y, 0), pixels.At(x, y, 1), pixels.At(x, y, 2));
        }
    }
    // Success, an error and a warning: the same bytes, from the primitives or from the formula.
    for (IppStatus forced : { IppStatus(ippStsNoErr), IppStatus(ippStsSizeErr), IppStatus(7) }) {
        SCOPED_TRACE(forced);
        // The reset comes before the fetcher is built so that the counts below belong to this pass
        // alone.
        ippStub_Reset();
        if (forced != ippStsNoErr) {
            ippStub_ForceStatus("ippiColorToGray_8u_C3C1R", forced, -1);
        }
        const LObj::CPtr<Image::CRGBToGrayInvertedFetcher> fetcher = new Image::CRGBToGrayInvertedFetcher(rgb.Ptr());
        // Building the fetcher initializes the library once, before any row is fetched.
        EXPECT_EQ(ippStub_GetCallCount("ippInit"), 1);
        const LObj::CPtr<Image::IImage> image = Services()->CreateGrayImage(rgb->GetImageInfo().Ptr(), fetcher.Ptr());
        EXPECT_SAME_PIXELS(ReadPixelsBackwards(image.Ptr()), expected);
        // The primitive is called once for each of the five rows even while it is being forced to
        // fail. The formula steps in for the row at hand, and the next row tries the primitive
        // again.
        EXPECT_EQ(ippStub_GetCallCount("ippiColorToGray_8u_C3C1R"), 5);
        EXPECT_EQ(Gesso::Test::GetFetchStats(image.Ptr()).FetchCalls, 5);  // one row a fetch
    }
    // A forced error writes nothing, so only the formula can have given the bytes above.
    ippStub_Reset();
    ippStub_ForceStatus("ippiColorToGray_8u_C3C1R", ippStsNullPtrErr, 1);
    const LObj::CPtr<Image::CRGBToGrayInvertedFetcher> fetcher = new Image::CRGBToGrayInvertedFetcher(rgb.Ptr());
    const LObj::CPtr<Image::IImage> image = Services()->CreateGrayImage(rgb->GetImageInfo().Ptr(), fetcher.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(image.Ptr()), expected);
}

TEST_F(BrightnessFetcher, Failures)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 3, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 4, 3, 1);
    EXPECT_INTERNAL_ERROR(Image::CRGBToGrayInvertedFetcher(gray.Ptr()), "rgbtograyinvertedfetcher", 20);
    const LObj::CPtr<Image::CRGBToGrayInvertedFetcher> fetcher = new Image::CRGBToGrayInvertedFetcher(rgb.Ptr());
    // The image has three rows, so -1 and 3 are just outside it. Both must fail before the null
    // destination is written to.
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, nullptr), "rgbtograyinvertedfetcher", 32);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(3, nullptr), "rgbtograyinvertedfetcher", 32);
}
