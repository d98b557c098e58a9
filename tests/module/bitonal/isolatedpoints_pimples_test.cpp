// The pimple filter through the loader and the factory, against a reference that applies its rules to plain
// pixel rows (bumps, notches, run starts and ends one column off between two aligned rows); strips, bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "isolatedpoints_support.h"
#include "support/transformertest.h"

using namespace TestSupport;
using namespace CleanupTest;

namespace {

// One byte per pixel, 0 for white and 1 for black. The sums and comparisons below depend on
// exactly these two values.
typedef std::vector<uint8_t> CRow;

// A pixel of a row; columns outside the row are white.
int At(const CRow& row, int x)
{
    return x >= 0 && x < static_cast<int>(row.size()) ? row[x] : 0;
}

// 0 all white, 1 all black, -1 mixed: the pixels x - 1 .. x + 1.
int Window(const CRow& row, int x)
{
    // In the first and last column one of the three pixels lies outside the row and counts as
    // white, so the sum never reaches 3 there. IsPimple is therefore false in both columns, and no
    // bump or notch is changed in them.
    const int sum = At(row, x - 1) + At(row, x) + At(row, x + 1);
    return sum == 0 ? 0 : (sum == 3 ? 1 : -1);
}

// One neighbouring row must be all white over the three columns and the other all black, which
// means x lies on a horizontal edge. Two white rows (open space) or two black ones give a == b and
// leave the pixel alone.
bool IsPimple(int x, const CRow& above, const CRow& below)
{
    const int a = Window(above, x);
    const int b = Window(below, x);
    return a >= 0 && b >= 0 && a != b;
}

// A start is the first black column of a run, an end the first white column after it. For "####.."
// they are 0 and 4, and a run that touches the right border ends at the row's width.
bool StartsAt(const CRow& row, int x) { return At(row, x) == 1 && At(row, x - 1) == 0; }
bool EndsAt(const CRow& row, int x) { return At(row, x - 1) == 1 && At(row, x) == 0; }

// Four passes in a fixed order: bumps, notches, run starts, run ends. Each sees what the earlier
// ones did to the row, while above and below stay the unfiltered source rows throughout.
CRow ExpectedRow(const CRow& line, const CRow& above, const CRow& below)
{
    const int w = static_cast<int>(line.size());
    CRow out = line;
    for (int x = 0; x < w; ++x) {
        if (At(line, x) == 1 && At(line, x - 1) == 0 && At(line, x + 1) == 0 && IsPimple(x, above, below)) {
            out[x] = 0;
        }
    }
    // Notches are judged on a copy taken after the bumps are gone, so a pixel filled in this pass
    // cannot help to fill another one.
    const CRow bumpsDone = out;
    for (int x = 1; x + 1 < w; ++x) {
        if (At(bumpsDone, x) == 0 && At(bumpsDone, x - 1) == 1 && At(bumpsDone, x + 1) == 1 && IsPimple(x, above, below)) {
            out[x] = 1;
        }
    }
    for (int c = 0; c < w; ++c) {
        // Only a column where both neighbouring rows start a run can serve as the line to align
        // to.
        if (!StartsAt(above, c) || !StartsAt(below, c)) {
            continue;
        }
        // The search begins one column to the left and takes the first start it meets. Only c - 1
        // and c + 1 lead to a change; c itself means the row is already aligned.
        int s = std::max(0, c - 1);
        while (s < w && !StartsAt(out, s)) {
            ++s;
        }
        // The run starts one column early. For ".#####" between two "..####", c is 2 and s is 1,
        // so column 1 turns white. Requiring black at c keeps a one-pixel run from being erased.
        if (s == c - 1 && At(above, c - 2) == 0 && At(below, c - 2) == 0 && At(out, c) == 1) {
            out[c - 1] = 0;
        } else if (s == c + 1 && At(out, c - 1) == 0 && At(above, c + 1) == 1 && At(below, c + 1) == 1) {
            // The run starts one column late: "...###" between two "..####" gives c = 2 and s = 3,
            // so column 2 turns black. White at c - 1 was required because filling would otherwise
            // join this run to the one before it.
            out[c] = 1;
        }
    }
    // An end lies one past the last black pixel, so c has to go up to w itself to cover runs that
    // touch the right border.
    for (int c = 1; c <= w; ++c) {
        if (!EndsAt(above, c) || !EndsAt(below, c)) {
            continue;
        }
        int e = std::max(1, c - 1);
        while (e <= w && !EndsAt(out, e)) {
            ++e;
        }
        // The run ends one column early: "###..." between two "####.." gives c = 4 and e = 3, so
        // column 3 turns black. White at c makes sure that no following run gets joined.
        if (e == c - 1 && At(above, c - 2) == 1 && At(below, c - 2) == 1 && At(out, c) == 0) {
            out[c - 1] = 1;
        } else if (e == c + 1 && At(above, c + 1) == 0 && At(below, c + 1) == 0 && At(out, c - 1) == 1) {
            // The run ends one column late, as "#####." does with c = 4 and e = 5. The write stays
            // inside the row: a found end is at most w, so c is below w, and a failed search with
            // c == w implies white at c - 1, which the condition rejects.
            out[c] = 0;
        }
    }
    return out;
}

CPixels ExpectedPixels(const CPixels& source)
{
    CPixels out = source;
    const CRow white(source.Width, 0);
    // Rows come from the source and never from out, so the result of one row cannot influence the
    // next. Rows beyond the page are white, which lets a bump on the last row count as one.
    auto row = [&](int y) {
        return y < 0 || y >= source.Height
            ? white
            : CRow(source.Data.begin() + static_cast<size_t>(y) * source.Width,
                  source.Data.begin() + static_cast<size_t>(y + 1) * source.Width);
    };
    for (int y = 0; y < source.Height; ++y) {
        const CRow result = ExpectedRow(row(y), row(y - 1), row(y + 1));
        std::copy(result.begin(), result.end(), out.Data.begin() + static_cast<size_t>(y) * source.Width);
    }
    return out;
}

// Filled rectangles with stray pixels flipped, so that edges carry bumps, notches and ragged starts and ends.
CPixels RaggedShapes(int width, int height, int rectangles, int flipsPercent, unsigned seed)
{
    crt_srand(seed);
    CPixels p = MakePixels(Image::C_BW, width, height);
    for (int i = 0; i < rectangles; ++i) {
        const int x0 = crt_rand() % width;
        const int y0 = crt_rand() % height;
        // The side is 1 to width / 3 pixels, cut at the page border; a width of 30 gives 1 to 10.
        // The inner max avoids a remainder by zero on pages narrower than three pixels.
        const int x1 = std::min(width, x0 + 1 + crt_rand() % std::max(1, width / 3));
        const int y1 = std::min(height, y0 + 1 + crt_rand() % std::max(1, height / 3));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                p.At(x, y) = 1;
            }
        }
    }
    for (uint8_t& v : p.Data) {
        if (crt_rand() % 100 < flipsPercent) {
            v ^= 1;
        }
    }
    return p;
}

class PimplesFiltration : public CTransformerTest<> {
protected:
    PimplesFiltration() : CTransformerTest(L"Image.PimplesFiltrationTransformer") {}
};

TEST_F(PimplesFiltration, AgreesWithThePixelRulesOnRaggedShapes)
{
    struct CCase {
        int Width, Height, Rectangles, Flips;
        unsigned Seed;
    };
    // The narrow pages leave little or no room for a full three-column window, and the last case
    // has no rectangles at all, only noise with half of the pixels black.
    const CCase cases[] = { { 1, 1, 1, 0, 1 }, { 2, 5, 2, 20, 2 }, { 5, 2, 2, 20, 3 }, { 30, 20, 4, 3, 4 },
        { 60, 40, 9, 5, 5 }, { 100, 60, 15, 2, 6 }, { 45, 45, 3, 30, 7 }, { 80, 50, 20, 10, 8 }, { 64, 64, 0, 50, 9 } };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed);
        const CPixels source = RaggedShapes(c.Width, c.Height, c.Rectangles, c.Flips, c.Seed);
        EXPECT_SAME_PIXELS(ReadPixels(Run(ImageFromPixels(source).Ptr()).Ptr()), ExpectedPixels(source));
    }
}

TEST_F(PimplesFiltration, HandWorkedEdges)
{
    struct CCase {
        const char* Name;
        CArt Source, Expected;
    };
    const CCase cases[] = {
        { "bump under a solid area", { "#####", "#####", "..#..", "....." }, { "#####", "#####", ".....", "....." } },
        { "pixel in open space", { ".....", "..#..", "....." }, { ".....", "..#..", "....." } },
        { "pixel between black rows", { "#####", "..#..", "#####" }, { "#####", "..#..", "#####" } },
        { "notch in an edge", { "#####", "##.##", "....." }, { "#####", "#####", "....." } },
        { "start sticking out", { "..####", ".#####", "..####" }, { "..####", "..####", "..####" } },
        { "one-pixel run sticking out", { "..####", ".#....", "..####" }, { "..####", ".#....", "..####" } },
        { "start falling back", { "..####", "...###", "..####" }, { "..####", "..####", "..####" } },
        { "end sticking out", { "####..", "#####.", "####.." }, { "####..", "####..", "####.." } },
        { "end falling back", { "####..", "###...", "####.." }, { "####..", "####..", "####.." } },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const LObj::CPtr<Image::IImage> result = Run(MakeBWImage(c.Source).Ptr());
        EXPECT_TRUE(ImageEqualsArt(result.Ptr(), c.Expected));
        // The hand-drawn result also vouches for the reference: the transformer must match both,
        // so a mistake in ExpectedRow shows up here and not only as a puzzling failure on random
        // pages.
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), ExpectedPixels(PixelsFromArt(c.Source)));
    }
}

TEST_F(PimplesFiltration, StripsComeOutTheSameInAnyOrder)
{
    // Each row is decided from the rows above and below it: strips of one and three rows cut every neighbourhood.
    const CPixels source = RaggedShapes(6000, 40, 60, 2, 23);
    // The page must be higher than one usual strip, otherwise the comparison below would cut
    // nothing.
    ASSERT_LT(UsualStripRows(Image::C_BW, 6000), 40);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(source).Ptr(), Runner()), ExpectedPixels(source));
}

TEST_F(PimplesFiltration, GrayAndRGBComeBackAsTheyAreAndParametersAreIgnored)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 9, 4, 3);
        EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
    }
    // The pixel in the last row has black above and only the white outside below, so it is a bump
    // and must go. The image then also takes the place of the parameters: an object of the wrong
    // kind causes no error here.
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#####", "#####", "..#.." });
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr);
    EXPECT_IMAGE_ART(result.Ptr(), { "#####", "#####", "....." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    Run(image.Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 5x3" });
}

TEST_F(PimplesFiltration, BadInputIsReported)
{
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, nullptr, nullptr), "pimplesfiltrationtransformer", 25);
    for (const CSize size : { CSize(0, 0), CSize(5, 0), CSize(0, 5) }) {
        const LObj::CPtr<Image::IImage> empty = Services()->CreateWritableBWImage(size.Width, size.Height, 300);
        EXPECT_EQ(Run(empty.Ptr())->GetImageInfo()->GetWidth(), size.Width);
    }
    // The rows at the top and bottom lie on an edge, but none of their pixels is a one-pixel run,
    // so nothing may change.
    const LObj::CPtr<Image::IImage> black = MakeBWImage({ "####", "####", "####" });
    EXPECT_SAME_IMAGE(Run(black.Ptr()).Ptr(), black.Ptr());
}

} // namespace
