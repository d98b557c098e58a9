// The skew through the loader: the worked shift tables, both directions against a pixel reference, the converter
// and result size, sides too long for run lines, bad input and the archive.
#include <random>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "iskewparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the skew transformer created through the loader on bitonal images and holds its output
// against a shear worked out pixel by pixel here. Nearest rounds the shift of a line, Sheared
// moves the black pixels by it, and the tests compare pixels, reported size and converter with
// that result. The params object stays the same through a test, so a slope or direction holds
// until it is set again.
class Skew : public CTransformerTest<Image::ISkewParams> {
protected:
    Skew() : CTransformerTest(L"Image.SkewTransformer", L"Image.SkewParams") {}
};

// Nearest integer, halves towards zero, of a / b (b > 0).
int64_t Nearest(int64_t a, int64_t b)
{
    const double v = double(a) / double(b);
    const double r = std::floor(std::fabs(v) + 0.5);
    // A tie keeps the floor of the magnitude, so 3/2 gives 1 and -3/2 gives -1, while 5/3 goes up
    // to 2.
    const double nearest = (std::fabs(v) - std::floor(std::fabs(v)) == 0.5) ? std::floor(std::fabs(v)) : r;
    return static_cast<int64_t>(v < 0 ? -nearest : nearest);
}

// Moves whole rows (horizontal) or whole columns by a shift that depends on the line's index, with
// the slope given as n/d and d positive.
CPixels Sheared(const CPixels& s, int n, int d, bool horizontal)
{
    const int lines = horizontal ? s.Height : s.Width;
    // A negative slope counts from the last line, which keeps every shift at zero or above. With
    // -1/2 and six lines the shifts are 2, 2, 1, 1, 0, 0.
    const auto shift = [&](int i) { return n > 0 ? Nearest(int64_t(n) * i, d) : Nearest(int64_t(-n) * (lines - 1 - i), d); };
    // The largest shift falls on the last line for a positive slope and on the first otherwise;
    // the sheared side grows by just that much.
    const int64_t growth = std::llabs(n > 0 ? shift(lines - 1) : shift(0));
    CPixels out = MakePixels(Image::C_BW, s.Width + (horizontal ? int(growth) : 0), s.Height + (horizontal ? 0 : int(growth)));
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            if (s.At(x, y)) {
                out.At(horizontal ? x + int(shift(y)) : x, horizontal ? y : y + int(shift(x))) = 1;
            }
        }
    }
    return out;
}

} // namespace

TEST_F(Skew, WorkedShiftTables)
{
    // One black pixel per row, so the place where it lands is the shift of that row.
    const LObj::CPtr<Image::IImage> column = MakeBWImage(CArt(6, "#"));
    const struct {
        int N, D;
        std::vector<int> Starts;
    } cases[] = { { 1, 2, { 0, 0, 1, 1, 2, 2 } }, { -1, 2, { 2, 2, 1, 1, 0, 0 } }, { 3, 2, { 0, 1, 3, 4, 6, 7 } },
        { 2, 3, { 0, 1, 1, 2, 3, 3 } } };
    for (const auto& c : cases) {
        params->SetSlope(LObj::rational(c.N, c.D));
        const CPixels result = ReadPixels(Run(column.Ptr()).Ptr());
        // The width has to be right before the loop below indexes the result by the expected
        // starts.
        ASSERT_EQ(result.Width, 1 + *std::max_element(c.Starts.begin(), c.Starts.end()));
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(result.At(c.Starts[y], y), 1) << c.N << "/" << c.D << " line " << y;
        }
    }
    params->SetSlope(LObj::rational(0));
    EXPECT_SAME_IMAGE(Run(column.Ptr()).Ptr(), column.Ptr());
}

TEST_F(Skew, BothDirectionsAgainstPixelsAndTheirConverters)
{
    const LObj::CPtr<Image::IImage> page = MakeRandomImage(Image::C_BW, 57, 23, 8);
    const CPixels source = ReadPixels(page.Ptr());
    // Direction 5 is expected to act like 1: the reference takes everything but 0 as vertical.
    for (int direction : { 0, 1, 5 }) {
        // The slope 1/50 moves no row of this page, since 22/50 rounds to 0, but moves columns 26
        // to 56 down by one. With -7/3 the first row moves by 51, as 154/3 is 51.33.
        for (const auto& slope : { std::make_pair(1, 50), std::make_pair(-7, 3), std::make_pair(5, 4) }) {
            SCOPED_TRACE(::testing::Message() << "direction " << direction << ", slope " << slope.first << "/" << slope.second);
            params->SetDirection(direction);
            params->SetSlope(LObj::rational(slope.first, slope.second));
            const auto chain = MakeChain();
            const LObj::CPtr<Image::IImage> result = Run(page.Ptr(), chain.Ptr());
            const CPixels expected = Sheared(source, slope.first, slope.second, direction == 0);
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
            CSize size;
            EXPECT_TRUE(transformer->GetResultSize(CSize(57, 23), params.Ptr(), size));
            EXPECT_EQ(size, CSize(expected.Width, expected.Height));
            const auto step = ConvertersCreator()->CreateSkew(CSize(57, 23), direction == 0, LObj::rational(slope.first, slope.second));
            // The chain must hold one step, described just like a converter built directly for the
            // same size, direction and slope.
            EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ Gesso::Test::DescribeConverter(step.Ptr()) });
        }
    }
}

TEST_F(Skew, RefusedInputAndArchive)
{
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_Gray, 4, 4, 1).Ptr()), "skewtransformer", 61);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "skewtransformer", 57);
    LObj::CPtr<Image::IImage> result;
    const LObj::CPtr<Image::IImage> page = MakeBWImage({ "#.", ".#" });
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), nullptr, nullptr), "skewtransformer", 59);
    CSize size;
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(2, 2), nullptr, size), "skewtransformer", 89);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(2, 2), nullptr), "skewtransformer", 106);
    // A side grown past the run lines' range is refused before anything is made.
    params->SetSlope(LObj::rational(40000));
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "skewtransformer", 75);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(2, 2), params.Ptr(), size), "skewtransformer", 75);
    // Back to a small slope, so the next refusal can't come from the grown side.
    params->SetSlope(LObj::rational(1, 2));
    // Unequal resolutions.
    const auto editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(page->GetImageInfo().Ptr(), true, false);
    editor->SetResolution(info.Ptr(), 300, 200);
    const LObj::CPtr<Image::IImage> uneven = Services()->CreateWritableBWImage(info.Ptr());
    EXPECT_INTERNAL_ERROR(Run(uneven.Ptr()), "image.imageinfo", 33);
    // The archive: the direction as a small value, the slope as the framework writes it.
    params->SetDirection(5);
    params->SetSlope(LObj::rational(-3, 7));
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetDirection(), 5);
    EXPECT_EQ(loaded->GetSlope(), LObj::rational(-3, 7));
}
