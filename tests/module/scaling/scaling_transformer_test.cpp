// The scaling transformers through the loader: halving (bitonal by the 2 x 2 count rule against a pixel
// reference, gray and RGB through the stretch), smoothed halving and doubling against references written
// from their row formulas, any row order, converters, resolutions, archives and bad input.
#include <algorithm>
#include <random>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "iresolutionadjustmentparams.h"
#include "iscaledowntwiceparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testimages.h"
#include "support/testmodule.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Creates the scaling transformers by name, runs them on generated images and compares the pixels
// with slow references that work on plain CPixels arrays. The references share no code with the
// transformers, so a change to a rounding rule or an edge weight has to be made in both places.
// Where a transformer hands its work to another one, the tests clear a hook log, run, and read
// from the log which one was called and with what parameters. Converter chains are checked by
// building the expected chain by hand and comparing descriptions.
const wchar_t* const ScaleDown = L"Image.ScaleDownTwiceTransformer";
const wchar_t* const Smoothed = L"Image.DownscaleTwiceWithSmoothingTransformer";
const wchar_t* const StretchTwice = L"Image.StretchTwiceTransformer";

class Scaling : public ::testing::Test {
protected:
    // Runs before each test body, because the classes are created by name and the module has to be
    // loaded by then.
    void SetUp() override { LoadTessel(); }

    // Makes a new transformer for each call, so nothing carries over between runs. Params and
    // chain default to null, which some transformers accept and others refuse; the tests below
    // rely on both.
    static LObj::CPtr<Image::IImage> Run(const wchar_t* name, const Image::IImage* image,
        const LObj::IObject* params = nullptr, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        Create<Image::IImageTransformer>(name)->Transform(result, image, params, chain);
        return result;
    }
    // Passes the count on without a range check, so tests can also ask for 0 or 5.
    static LObj::CPtr<Image::IScaleDownTwiceParams> Count(int count)
    {
        const auto params = Create<Image::IScaleDownTwiceParams>(L"Image.ScaleDownTwiceParams");
        params->SetMinBlackCount(count);
        return params;
    }
};

// The 2 x 2 count rule pixel by pixel, pixels beyond the source white.
CPixels HalvedByCount(const CPixels& s, int count)
{
    // Sizes round up, so an odd last column or row still gets a result pixel: 5 x 3 gives 3 x 2.
    CPixels d = MakePixels(Image::C_BW, (s.Width + 1) / 2, (s.Height + 1) / 2);
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            int black = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    // The bounds are tested before At is called, and the order matters, since &&
                    // stops at the first false. With a width of 5, result column 2 looks at source
                    // columns 4 and 5, and 5 adds nothing. A corner block may hold one real pixel,
                    // which can be black for a count of 1 but not for 2 or more.
                    black += sx < s.Width && sy < s.Height && s.At(sx, sy) != 0;
                }
            }
            d.At(x, y) = black >= count;
        }
    }
    return d;
}

// One smoothing pass along x, written from the formula: edge windows of four taps times 274 >> 12.
CPixels SmoothedPassAlongX(const CPixels& s)
{
    // Rounds down, unlike the bitonal halving: 11 columns give 5.
    const int dw = s.Width / 2;
    CPixels d = MakePixels(s.Colority, dw, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        for (int c = 0; c < s.Channels(); ++c) {
            auto v = [&](int x) { return int(s.At(x, y, c)); };
            // The first window has lost its leftmost tap, so its weights 4, 6, 4, 1 add up to 15
            // instead of 16. Multiplying by 274 and shifting by 12 stands in for dividing by 15:
            // white gives (15 * 255 * 274) >> 12 = 255.
            d.At(0, y, c) = uint8_t(std::min(255, ((4 * v(0) + 6 * v(1) + 4 * v(2) + v(3)) * 274) >> 12));
            for (int k = 1; k <= dw - 2; ++k) {
                // Weights 1, 4, 6, 4, 1 add up to 16, hence the shift by 4, which drops the
                // fraction. The loop stops at dw - 2, where the last tap 2k + 2 is still inside
                // the row.
                d.At(k, y, c) = uint8_t((v(2 * k - 2) + 4 * v(2 * k - 1) + 6 * v(2 * k) + 4 * v(2 * k + 1) + v(2 * k + 2)) >> 4);
            }
            const int w = s.Width;
            // The last window is tied to the end of the source row, with weight 6 on column w - 2.
            // For an even width that is the usual centre 2k; for a width of 11 it is column 9,
            // while 2k would be 8. The taps reach back to w - 4, so the row needs at least four
            // pixels.
            d.At(dw - 1, y, c) = uint8_t(std::min(255, ((v(w - 4) + 4 * v(w - 3) + 6 * v(w - 2) + 4 * v(w - 1)) * 274) >> 12));
        }
    }
    return d;
}

// Swaps rows and columns so that the pass along x can also serve for the columns.
CPixels Transposed(const CPixels& s)
{
    CPixels d = MakePixels(s.Colority, s.Height, s.Width);
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            for (int c = 0; c < s.Channels(); ++c) {
                d.At(y, x, c) = s.At(x, y, c);
            }
        }
    }
    return d;
}

// Smooths along x first, then along y through two transpositions: 11 x 13 becomes 5 x 13, 13 x 5,
// 6 x 5 and finally 5 x 6. The order of the passes is part of the reference, because each one cuts
// its results to whole bytes and swapping them can change a pixel.
CPixels SmoothedHalf(const CPixels& s)
{
    return Transposed(SmoothedPassAlongX(Transposed(SmoothedPassAlongX(s))));
}

// The doubling kernels, every tap with its clamped index.
CPixels Doubled(const CPixels& s)
{
    // Both kernels add up to 32768, which is 1 << 15, so a uniform area keeps its value after the
    // shift. W serves the points midway between two neighbours in a row or column, T the points in
    // the middle of four pixels.
    static const int W[4] = { -3393, 19777, 19777, -3393 };
    // The first index is the row and the second the column. The table is not its own mirror image
    // left to right, so reading the taps of one axis backwards would give different pixels.
    static const int T[4][4] = { { -1697, 0, -4096, 2399 }, { 0, 9889, 13985, -4096 }, { -4096, 13985, 9889, 0 },
        { 2399, -4096, 0, -1697 } };
    CPixels d = MakePixels(s.Colority, 2 * s.Width, 2 * s.Height);
    auto at = [&](int x, int y, int c) {
        // Taps past the border repeat the nearest edge pixel. In a 1 x 1 image all taps land on
        // the same pixel, and the four results equal it.
        return int(s.At(std::clamp(x, 0, s.Width - 1), std::clamp(y, 0, s.Height - 1), c));
    };
    // Adding 16384, half of 32768, rounds to nearest. The clamp is needed because negative weights
    // can push the sum below 0 or above 255.
    auto clamp = [](int sum) { return uint8_t(std::clamp((sum + 16384) >> 15, 0, 255)); };
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            for (int c = 0; c < s.Channels(); ++c) {
                int across = 0, down = 0, square = 0;
                for (int j = 0; j < 4; ++j) {
                    // The four taps run from x - 1 to x + 2, two on either side of the new point
                    // between x and x + 1.
                    across += W[j] * at(x - 1 + j, y, c);
                    down += W[j] * at(x, y - 1 + j, c);
                    for (int i = 0; i < 4; ++i) {
                        square += T[i][j] * at(x - 1 + j, y - 1 + i, c);
                    }
                }
                // Source pixels are copied unchanged to the even positions; the other three of
                // each 2 x 2 block are computed.
                d.At(2 * x, 2 * y, c) = s.At(x, y, c);
                d.At(2 * x + 1, 2 * y, c) = clamp(across);
                d.At(2 * x, 2 * y + 1, c) = clamp(down);
                d.At(2 * x + 1, 2 * y + 1, c) = clamp(square);
            }
        }
    }
    return d;
}

// Takes the remainder of the raw generator output instead of a standard distribution: the mt19937
// sequence is fixed by the standard, while distributions may differ between libraries. The same
// seed therefore gives the same page everywhere.
CPixels Sparse(int width, int height, unsigned seed, int percent)
{
    std::mt19937 random(seed);
    CPixels p = MakePixels(Image::C_BW, width, height);
    for (uint8_t& v : p.Data) {
        v = static_cast<int>(random() % 100) < percent;
    }
    return p;
}

// A writable copy with its own resolutions.
LObj::CPtr<Image::IImage> WithResolution(const Image::IImage* image, int xRes, int yRes)
{
    const auto editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    // The resolution is set on an editable copy of the image info before the new image is made
    // from it; the pixels follow last.
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(image->GetImageInfo().Ptr(), true, false);
    editor->SetResolution(info.Ptr(), xRes, yRes);
    // Anything that is not gray is made as RGB, so this helper does not suit bitonal images.
    const LObj::CPtr<Image::IImage> copy = image->GetColority() == Image::C_Gray
        ? Services()->CreateWritableGrayImage(info.Ptr())
        : Services()->CreateWritableRGBImage(info.Ptr());
    Services()->CopyImageData(image, copy.Ptr());
    return copy;
}

} // namespace

TEST_F(Scaling, BitonalHalvingFollowsTheCountRule)
{
    const struct {
        int Width, Height;
    } sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 5, 3 }, { 64, 40 }, { 301, 77 }, { 1000, 3 }, { 30001, 41 } };
    for (int count = 1; count <= 4; ++count) {
        for (const auto& size : sizes) {
            for (int percent : { 10, 50, 90 }) {
                // The wide page, whose strips are a few rows high, once.
                if (size.Width > 10000 && (count != 2 || percent != 50)) {
                    continue;
                }
                SCOPED_TRACE(::testing::Message() << "count " << count << ", " << size.Width << "x" << size.Height
                                                  << ", " << percent << "%");
                // The seed leaves out the count, so the four counts are tried on the same page for
                // a given size and percentage.
                const CPixels source = Sparse(size.Width, size.Height, size.Width * 7 + percent, percent);
                const auto params = Count(count);
                // The lambda runs on the image it is handed, not on the captured source, so that
                // the helper decides what is fed in.
                const CPixels result = ExpectStripInvariant(ImageFromPixels(source).Ptr(),
                    [&](const Image::IImage* image) { return Run(ScaleDown, image, params.Ptr()); });
                EXPECT_SAME_PIXELS(result, HalvedByCount(source, count));
            }
        }
    }
}

TEST_F(Scaling, BitonalHalvingHandWorked)
{
    // The last column and row come from source column 4 and row 2 alone.
    const LObj::CPtr<Image::IImage> corner = MakeBWImage({ ".....", ".....", "....#" });
    // The single black pixel is alone in its block, as column 5 and row 3 do not exist: enough for
    // a count of 1, too little for 2.
    EXPECT_IMAGE_ART(Run(ScaleDown, corner.Ptr(), Count(1).Ptr()).Ptr(), { "...", "..#" });
    EXPECT_IMAGE_ART(Run(ScaleDown, corner.Ptr(), Count(2).Ptr()).Ptr(), { "...", "..." });
    // Two black pixels of a block: black for counts 1 and 2, white for 3 and 4.
    const LObj::CPtr<Image::IImage> pair = MakeBWImage({ "#...", ".#..", "....", "...." });
    for (int count = 1; count <= 4; ++count) {
        EXPECT_IMAGE_ART(Run(ScaleDown, pair.Ptr(), Count(count).Ptr()).Ptr(), { count <= 2 ? "#." : "..", ".." });
    }
    // Touching result runs join into one.
    EXPECT_IMAGE_ART(Run(ScaleDown, MakeBWImage({ "##.##.##", "........" }).Ptr(), Count(1).Ptr()).Ptr(), { "####" });
}

TEST_F(Scaling, GrayAndRGBHalvingGoThroughTheStretch)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 11, 6, 3);
        Gesso::Test::ClearCallLog();
        const auto chain = MakeChain();
        // The params are not read for these colorities: a count of 0 does not matter.
        const LObj::CPtr<Image::IImage> result = Run(ScaleDown, source.Ptr(), Count(0).Ptr(), chain.Ptr());
        const auto log = Gesso::Test::GetCallLog();
        // Stops the test on a wrong log size, so the indexing below stays inside the vector.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Name, "Image.StretchTransformer");
        // 11 x 6 halves to 6 x 3 with the odd width rounded up, and the resolution goes from 300
        // to 150.
        EXPECT_EQ(log[0].Params, "size=6x3 res=150x150 mode=0");
        EXPECT_TRUE(log[0].ChainGiven);
        // The chain went to the stretch, and one step in it shows that the halving did not append
        // a second one of its own.
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
        EXPECT_EQ(result->GetImageInfo()->GetWidth(), 6);
        EXPECT_EQ(result->GetImageInfo()->GetHeight(), 3);
    }
}

TEST_F(Scaling, HalvingResolutionsConvertersAndArchive)
{
    const auto transformer = Create<Image::IImageTransformerResolution>(ScaleDown);
    // 301 halves to 150.5 and comes back as 151. Null params are accepted for this query and the
    // size query, though not for halving a bitonal image.
    EXPECT_EQ(transformer->GetResultResolution(301, nullptr), 151);
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(5, 3), nullptr, size));
    EXPECT_EQ(size, CSize(3, 2));
    const LObj::CPtr<Image::IImage> source = MakeBWImage({ "#....", ".....", "....#" }, 301);
    const auto chain = MakeChain();
    const LObj::CPtr<Image::IImage> result = Run(ScaleDown, source.Ptr(), Count(1).Ptr(), chain.Ptr());
    EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 151);
    EXPECT_EQ(DescribeChain(chain.Ptr()), DescribeChain([] {
        const auto expected = MakeChain();
        // The converter is built from the two real sizes, not from a factor of 2: with the width
        // rounded up, 5 columns map onto 3.
        expected->Append(ConvertersCreator()->CreateScaling(CSize(5, 3), CSize(3, 2)).Ptr());
        return expected;
    }().Ptr()));
    // Counts outside 1..4 are stored and archived, and refused when a bitonal image is halved.
    for (int count : { 0, 5 }) {
        const auto params = Count(count);
        EXPECT_EQ(RoundTrip(params.Ptr())->GetMinBlackCount(), count);
        EXPECT_INTERNAL_ERROR(Run(ScaleDown, source.Ptr(), params.Ptr()), "rlescaledowntwice", 24);
    }
    EXPECT_EQ(Create<Image::IScaleDownTwiceParams>(L"Image.ScaleDownTwiceParams")->GetMinBlackCount(), 2);
    EXPECT_INTERNAL_ERROR(Run(ScaleDown, nullptr, Count(2).Ptr()), "scaledowntwicetransformer", 43);
    EXPECT_INTERNAL_ERROR(Run(ScaleDown, source.Ptr()), "scaledowntwicetransformer", 75);
    // Params of another class are refused as well, with a different error from the one for missing
    // params.
    EXPECT_INTERNAL_ERROR(Run(ScaleDown, source.Ptr(), Create<LObj::IObject>(L"Image.MirrorParams").Ptr()), "errors", 148);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(0, 3), nullptr, size), "scaledowntwicetransformer", 29);
}

TEST_F(Scaling, SmoothedHalvingFollowsTheRowPasses)
{
    // 10 is the smallest side accepted. The odd sizes reach the case where the last window is not
    // centred on an even column or row.
    const struct {
        int Width, Height;
    } sizes[] = { { 10, 10 }, { 11, 13 }, { 20, 12 }, { 301, 37 } };
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, size.Width, size.Height, size.Height);
            const CPixels result = ExpectStripInvariant(source.Ptr(), [](const Image::IImage* image) { return Run(Smoothed, image); });
            EXPECT_SAME_PIXELS(result, SmoothedHalf(ReadPixels(source.Ptr())));
        }
    }
    // A uniform image stays uniform, edges included: (15 * 100 * 274) >> 12 = 100.
    const LObj::CPtr<Image::IImage> uniform =
        WithResolution(MakeGrayImage(14, 12, std::vector<uint8_t>(14 * 12, 100)).Ptr(), 300, 200);
    const LObj::CPtr<Image::IImage> result = Run(Smoothed, uniform.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), MakePixels(Image::C_Gray, 7, 6, 100));
    // The two resolutions start out different, 300 and 200, to show that each axis is halved from
    // its own value.
    EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 150);
    EXPECT_EQ(result->GetImageInfo()->GetVerticalResolution(), 100);
}

TEST_F(Scaling, SmoothedHalvingEdgeCases)
{
    // Bitonal images come back as they are, and the chain still gets the scaling.
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#..", ".#." });
    const auto chain = MakeChain();
    // Compares pointers, so an equal copy would not pass.
    EXPECT_EQ(Run(Smoothed, bitonal.Ptr(), nullptr, chain.Ptr()).Ptr(), bitonal.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 12, 12, 1);
    EXPECT_INTERNAL_ERROR(Run(Smoothed, nullptr), "downscaletwicewithsmoothingtransformer", 25);
    // This transformer takes no params: even a valid object of another transformer's class is
    // refused.
    EXPECT_INTERNAL_ERROR(Run(Smoothed, gray.Ptr(), Count(2).Ptr()), "downscaletwicewithsmoothingtransformer", 36);
    // One side below 10 is enough for a refusal, whichever side it is.
    for (const CSize& small : { CSize(9, 12), CSize(12, 9), CSize(1, 1) }) {
        EXPECT_INTERNAL_ERROR(Run(Smoothed, MakeRandomImage(Image::C_RGB, small.Width, small.Height, 2).Ptr()),
            "downscaletwicewithsmoothingtransformer", 109);
    }
    CSize size;
    EXPECT_TRUE(Create<Image::IImageTransformer>(Smoothed)->GetResultSize(CSize(11, 13), nullptr, size));
    // Both sides round down, 11 to 5 and 13 to 6, where the count-rule halving would give 6 and 7.
    EXPECT_EQ(size, CSize(5, 6));
}

TEST_F(Scaling, DoublingFollowsTheKernels)
{
    // Sides of 1 and 2 make most taps fall on clamped edge pixels; 16256 is the widest row that
    // can be doubled.
    const struct {
        int Width, Height;
    } sizes[] = { { 1, 1 }, { 1, 7 }, { 7, 1 }, { 5, 3 }, { 2, 2 }, { 4, 4 }, { 97, 31 }, { 16256, 6 }, { 10001, 5 } };
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : sizes) {
            // The widest rows make strips of a few rows, one of them starting at an odd row.
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, size.Width, size.Height, size.Width);
            const CPixels result = ExpectStripInvariant(source.Ptr(), [](const Image::IImage* image) { return Run(StretchTwice, image); });
            EXPECT_SAME_PIXELS(result, Doubled(ReadPixels(source.Ptr())));
        }
    }
    // The even row of (0, 255, 0, 0, 0, 0): 154 beside the 255, 0 where the sum is negative.
    const LObj::CPtr<Image::IImage> row = MakeGrayImage(6, 1, { 0, 255, 0, 0, 0, 0 });
    const CPixels doubled = ReadPixels(Run(StretchTwice, row.Ptr()).Ptr());
    // The 154 is (255 * 19777 + 16384) >> 15. Two positions further from the white pixel the
    // weight is -3393, so the sum is negative and clamps to 0.
    const std::vector<uint8_t> expected = { 0, 154, 255, 154, 0, 0, 0, 0, 0, 0, 0, 0 };
    // Compares the first 12 bytes, which are the upper of the two result rows.
    EXPECT_EQ(std::vector<uint8_t>(doubled.Data.begin(), doubled.Data.begin() + 12), expected);
    const LObj::CPtr<Image::IImage> uniform = MakeGrayImage(9, 5, std::vector<uint8_t>(45, 77));
    EXPECT_SAME_PIXELS(ReadPixels(Run(StretchTwice, uniform.Ptr()).Ptr()), MakePixels(Image::C_Gray, 18, 10, 77));
}

// Rows taken sixteen pixels a step and the rest one by one: every remainder of the steps, on random pixels
// and on black and white ones (the kernels' sums overshoot both ends).
TEST_F(Scaling, DoublingAtEveryRowRemainder)
{
    // One generator serves the whole test, so the black and white pixels depend on the order of
    // the loops; changing a loop changes the images that come after it.
    std::mt19937 random(5);
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        // These are 34 widths in a row, so each remainder of a division by 16 occurs at least
        // twice.
        for (int width = 18; width < 52; ++width) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", width " << width);
            const int height = 3 + width % 3;
            CPixels pixels = ReadPixels(MakeRandomImage(colority, width, height, width).Ptr());
            // Even widths are overwritten with pure black and white, while odd widths keep their
            // random pixels.
            if (width % 2 == 0) {
                for (uint8_t& v : pixels.Data) {
                    v = random() % 2 == 0 ? 0 : 255;
                }
            }
            const CPixels result = ReadPixels(Run(StretchTwice, ImageFromPixels(pixels).Ptr()).Ptr());
            EXPECT_SAME_PIXELS(result, Doubled(pixels));
        }
    }
}

TEST_F(Scaling, DoublingSizesResolutionsAndRoads)
{
    const auto transformer = Create<Image::IImageTransformerResolution>(StretchTwice);
    EXPECT_EQ(transformer->GetResultResolution(300, nullptr), 600);
    // 16256 doubles to the largest side; one more pixel is refused before any image exists.
    const LObj::CPtr<Image::IImage> widest = Services()->CreateWritableGrayImage(16256, 10, 300);
    const LObj::CPtr<Image::IImage> doubled = Run(StretchTwice, widest.Ptr());
    EXPECT_EQ(doubled->GetImageInfo()->GetWidth(), 32512);
    // Doubling 16257 would give 32514 columns, past the limit of 32512. The height is just 10, so
    // the width alone causes the refusal.
    const LObj::CPtr<Image::IImage> tooWide = Services()->CreateWritableGrayImage(16257, 10, 300);
    EXPECT_CHECK_ERROR(Run(StretchTwice, tooWide.Ptr()), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"32512 x 32512");
    // Bitonal images go to the stretch in mode 1, which appends its own converter; no size test here.
    Gesso::Test::ClearCallLog();
    const auto chain = MakeChain();
    const LObj::CPtr<Image::IImage> bitonal = Run(StretchTwice, MakeBWImage({ "#.", ".#" }).Ptr(), nullptr, chain.Ptr());
    const auto log = Gesso::Test::GetCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Params, "size=4x4 res=600x600 mode=1");
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    // Each source pixel becomes a 2 x 2 block of its own colour, with nothing blended.
    EXPECT_IMAGE_ART(bitonal.Ptr(), { "##..", "##..", "..##", "..##" });
    // Gray: its own converter, source pixels at the even positions.
    const auto grayChain = MakeChain();
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 5, 3, 9);
    // The result is dropped because this run is made for the step it appends to the chain.
    Run(StretchTwice, source.Ptr(), nullptr, grayChain.Ptr());
    const auto step = ConvertersCreator()->CreateScaling(CSize(5, 3), CSize(10, 6));
    const auto expected = MakeChain();
    expected->Append(step.Ptr());
    EXPECT_EQ(DescribeChain(grayChain.Ptr()), DescribeChain(expected.Ptr()));
    EXPECT_INTERNAL_ERROR(Run(StretchTwice, nullptr), "stretchtwicetransformer", 32);
}

namespace {

const wchar_t* const Adjustment = L"Image.ResolutionAdjustment";

// Sets the three values as given, without checks, so failing tests can pass a resolution of 0 or a
// negative mode. The paper size keeps its default.
LObj::CPtr<Image::IResolutionAdjustmentParams> Adjust(int mode, int xRes, int yRes)
{
    const auto params = Create<Image::IResolutionAdjustmentParams>(L"Image.ResolutionAdjustmentParams");
    params->SetMode(mode);
    params->SetHorizontalResolution(xRes);
    params->SetVerticalResolution(yRes);
    return params;
}

// Keeps the order of the log, so the first name is the transformer the adjustment ran first.
std::vector<std::string> TransformersRun()
{
    std::vector<std::string> names;
    for (const auto& entry : Gesso::Test::GetRunByNameLog()) {
        names.push_back(entry.Transformer);
    }
    return names;
}

} // namespace

TEST_F(Scaling, ResolutionAdjustmentChoosesItsRoad)
{
    // The sources are 100 x 80 at 150 dpi, so a target of 300 doubles a side: 300 x 300 gives 200
    // x 160, and 300 x 150 gives 200 x 80.
    const struct {
        int Colority, Mode, XRes, YRes;
        const char* Road; // the transformer run by name
        bool ChainGets;   // whether the caller's chain receives a step
        int Width, Height, Resolution;
    } cases[] = {
        // Exactly twice the size: the Fourier road for gray and RGB, with the caller's chain.
        { Image::C_Gray, 0, 300, 300, "Image.StretchTwiceTransformer", true, 200, 160, 300 },
        { Image::C_RGB, 0, 300, 300, "Image.StretchTwiceTransformer", true, 200, 160, 300 },
        // The same target for a bitonal image: the stretch, without the chain.
        { Image::C_BW, 0, 300, 300, "Image.StretchTransformer", false, 200, 160, 300 },
        // Twice the width only: the stretch even for gray.
        { Image::C_Gray, 0, 300, 150, "Image.StretchTransformer", false, 200, 80, 300 },
        // Relabel only: the stretch keeps the size, then the result resolution is set.
        { Image::C_Gray, 2, 600, 0, "Image.StretchTransformer", false, 100, 80, 600 },
        // A mode the image core does not know keeps size and resolution: the resampled image comes back.
        { Image::C_RGB, 7, 1, 1, "Image.StretchTransformer", false, 100, 80, 150 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "colority " << c.Colority << ", mode " << c.Mode << ", " << c.XRes << "x"
                                          << c.YRes);
        const LObj::CPtr<Image::IImage> source =
            Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")->SetImageResolution(MakeRandomImage(c.Colority, 100, 80, 5).Ptr(), 150);
        const auto chain = MakeChain();
        // Cleared after the source has been prepared, so that the log starts with what the
        // adjustment itself runs.
        Gesso::Test::ClearRunByNameLog();
        const LObj::CPtr<Image::IImage> result = Run(Adjustment, source.Ptr(), Adjust(c.Mode, c.XRes, c.YRes).Ptr(), chain.Ptr());
        const std::vector<std::string> run = TransformersRun();
        // Calling front() on an empty vector is undefined, so the test stops here if nothing was
        // run.
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(run.front(), c.Road);
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), c.ChainGets ? 1u : 0u);
        const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
        EXPECT_EQ(info->GetWidth(), c.Width);
        EXPECT_EQ(info->GetHeight(), c.Height);
        EXPECT_EQ(info->GetHorizontalResolution(), c.Resolution);
        // Both resolutions are held to one expected number. In the 300 x 150 case the result
        // therefore carries 300 vertically too, not the requested 150.
        EXPECT_EQ(info->GetVerticalResolution(), c.Resolution);
        EXPECT_EQ(result->GetColority(), c.Colority);
        if (c.Mode == 7) {
            // Stretching to an unchanged size must give back the source pixels exactly.
            EXPECT_SAME_IMAGE(result.Ptr(), source.Ptr());
        }
    }
}

TEST_F(Scaling, ResolutionAdjustmentFailures)
{
    const auto adjuster = Create<Image::IImageTransformer>(Adjustment);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 10, 8, 1);
    // The size starts with recognisable values, so the check after the failed query shows that it
    // was not written to.
    CSize size(3, 4);
    EXPECT_FALSE(adjuster->GetResultSize(CSize(10, 8), Adjust(0, 300, 300).Ptr(), size));
    EXPECT_EQ(size, CSize(3, 4));
    EXPECT_INTERNAL_ERROR(adjuster->CreateCoordinatesConverter(CSize(10, 8), Adjust(0, 300, 300).Ptr()),
        "resolutionadjuster", 65);
    EXPECT_INTERNAL_ERROR(Run(Adjustment, nullptr, Adjust(0, 300, 300).Ptr()), "resolutionadjuster", 24);
    EXPECT_INTERNAL_ERROR(Run(Adjustment, gray.Ptr()), "resolutionadjuster", 25);
    EXPECT_INTERNAL_ERROR(Run(Adjustment, gray.Ptr(), Count(2).Ptr()), "errors", 148);
    // A requested resolution <= 0: the image core's refusal reaches the caller.
    EXPECT_INTERNAL_ERROR(Run(Adjustment, gray.Ptr(), Adjust(0, 0, 300).Ptr()), "gesso", 414);
    // 150 x 300 dpi doubled on the Fourier road keeps unequal resolutions, which the adjuster refuses.
    const LObj::CPtr<Image::IImage> uneven = WithResolution(gray.Ptr(), 150, 300);
    // The request is exactly twice the source on both axes, 150 to 300 and 300 to 600, which is
    // what selects the doubling.
    EXPECT_INTERNAL_ERROR(Run(Adjustment, uneven.Ptr(), Adjust(0, 300, 600).Ptr()), "image.imageinfo", 33);
    // The archive keeps every field, unchecked.
    const auto params = Adjust(-4, 0, 72000);
    params->SetPaperSize(CSize(-1, 420));
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetMode(), -4);
    EXPECT_EQ(loaded->GetHorizontalResolution(), 0);
    EXPECT_EQ(loaded->GetVerticalResolution(), 72000);
    EXPECT_EQ(loaded->GetPaperSize(), CSize(-1, 420));
    // A new object shows the defaults, which the changed one above can no longer do.
    const auto fresh = Create<Image::IResolutionAdjustmentParams>(L"Image.ResolutionAdjustmentParams");
    EXPECT_EQ(fresh->GetPaperSize(), CSize(210, 297));
    EXPECT_EQ(fresh->GetHorizontalResolution(), 300);
}
