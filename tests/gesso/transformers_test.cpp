// The image core's transformers: sizes, pixels against references, converters appended, call-log entries.
#include <cmath>
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Each test builds its params, runs a transformer created by class name through Apply and compares
// the result with pixels computed in the test itself or written out by hand. Where a converter
// chain is passed, the transformer adds its mapping to it, and the test checks that the mapping
// and the pixels tell the same story. The call log is state shared by the whole process, so
// LastEntry must be read straight after the run it is meant to describe. Failures are checked by
// module name and error number.
LObj::CPtr<Image::IImage> Apply(const wchar_t* name, const Image::IImage* image, const LObj::IObject* params,
    Image::ICompoundCoordinatesConverter* chain = nullptr)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(name)->Transform(result, image, params, chain);
    return result;
}

// Every target size made here carries the resolution 200 by 100, two different numbers, so swapped
// axes would show in the result's info and in the log's "res=200x100".
LObj::CPtr<Image::IStretchParams> StretchToSize(int w, int h, int mode)
{
    LObj::CPtr<Image::IStretchParams> params = Create<Image::IStretchParams>(L"Image.StretchParams");
    params->SetResultSize(CSize(w, h), 200, 100);
    params->SetMode(mode);
    return params;
}

// The angle is a rational in degrees, so a fraction such as -25/2 arrives exactly. Whole numbers
// convert implicitly, which lets callers write Turn(90).
LObj::CPtr<Image::IImageRotationParams> Turn(const LObj::rational& angle)
{
    LObj::CPtr<Image::IImageRotationParams> params = Create<Image::IImageRotationParams>(L"Image.RotationParams");
    params->SetAngle(angle);
    return params;
}

// An empty log gives a default entry instead of calling back() on an empty vector, which would be
// undefined. A transformer that logged nothing then shows up as a failed comparison of names or
// params.
Gesso::Test::CCallLogEntry LastEntry()
{
    const std::vector<Gesso::Test::CCallLogEntry> log = Gesso::Test::GetCallLog();
    return log.empty() ? Gesso::Test::CCallLogEntry() : log.back();
}

// 37x23 goes to 50x11, growing one side and shrinking the other in a single call, and both modes
// must give the same size, chain entry and log layout.
TEST(StretchTransformer, ResultsHaveTheExactSizeAndTheRoadsAgree)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_RGB, 37, 23, 1);
    for (int mode : {0, 1}) {
        LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        // Clearing first means that the entry read below can only come from the run that follows,
        // not from the previous mode or from another test.
        Gesso::Test::ClearCallLog();
        LObj::CPtr<Image::IImage> result = Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(50, 11, mode).Ptr(), chain.Ptr());
        EXPECT_EQ(result->GetImageInfo()->GetWidth(), 50);
        EXPECT_EQ(result->GetImageInfo()->GetHeight(), 11);
        EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 200);
        EXPECT_EQ(DescribeChain(chain.Ptr()), "scaling 37x23->50x11");
        const Gesso::Test::CCallLogEntry entry = LastEntry();
        EXPECT_EQ(entry.Name, "Image.StretchTransformer");
        EXPECT_EQ(entry.Params, "size=50x11 res=200x100 mode=" + std::to_string(mode));
        EXPECT_EQ(entry.ResultSize, CSize(50, 11));
        EXPECT_TRUE(entry.ChainGiven);
        // At equal size both modes copy.
        EXPECT_SAME_IMAGE(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(37, 23, mode).Ptr()).Ptr(), source.Ptr());
    }
    LObj::CPtr<Image::IStretchParams> scale = Create<Image::IStretchParams>(L"Image.StretchParams");
    // A scale takes the place of a target size, so the sides come from rounding: 37 · 0.5 = 18.5
    // gives 19 and 23 · 0.5 = 11.5 gives 12. The log then prints the scale and no size or
    // resolution.
    scale->SetScale(0.5);
    LObj::CPtr<Image::IImage> half = Apply(L"Image.StretchTransformer", source.Ptr(), scale.Ptr());
    EXPECT_EQ(half->GetImageInfo()->GetWidth(), 19); // 18.5 rounds away from zero
    EXPECT_EQ(half->GetImageInfo()->GetHeight(), 12);
    EXPECT_EQ(half->GetImageInfo()->GetVerticalResolution(), 150);
    EXPECT_EQ(LastEntry().Params, "scale=0.5 mode=0");
    CSize size;
    // GetResultSize answers without an image: for 3x1 at 0.5 the sides 1.5 and 0.5 become 2 and 1.
    EXPECT_TRUE(Create<Image::IImageTransformer>(L"Image.StretchTransformer")->GetResultSize(CSize(3, 1), scale.Ptr(), size));
    EXPECT_EQ(size, CSize(2, 1)) << "every side at least 1";
    // The size query answers null params with false, while the transform below raises error 740
    // for the same input. Callers that only ask for a size must therefore test the returned value.
    EXPECT_FALSE(Create<Image::IImageTransformer>(L"Image.StretchTransformer")->GetResultSize(CSize(3, 1), nullptr, size));
    // The four refusals have numbers of their own: no params, params of another class, a side of
    // zero, and a mode other than 0 and 1. The params are built inside the checked expression, so
    // an error raised by a setter would count as well.
    EXPECT_INTERNAL_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), nullptr), "gesso", 740);
    EXPECT_INTERNAL_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), Turn(0).Ptr()), "gesso", 741);
    EXPECT_INTERNAL_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(0, 4, 0).Ptr()), "gesso", 742);
    EXPECT_INTERNAL_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(4, 4, 2).Ptr()), "gesso", 745);
}

// A result beyond the image limit is refused with the size asked for before anything is allocated; a scale
// whose product passes the int range asks for the largest int, not a wrapped size.
TEST(StretchTransformer, ResultsBeyondTheImageLimitAreRefused)
{
    // The source is small, so the sizes expected below come from the scale alone: 40 · 1000 =
    // 40000 and 30 · 1000 = 30000. At 1e9 both products pass 2147483647 and are held there, and
    // 1e300 must end at the same value.
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 40, 30, 2);
    LObj::CPtr<Image::IStretchParams> scale = Create<Image::IStretchParams>(L"Image.StretchParams");
    const struct {
        double Scale;
        const wchar_t* Size;
    } cases[] = { { 1e3, L"40000 x 30000" }, { 1e9, L"2147483647 x 2147483647" }, { 1e300, L"2147483647 x 2147483647" } };
    for (const auto& c : cases) {
        scale->SetScale(c.Scale);
        EXPECT_CHECK_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), scale.Ptr()), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", c.Size);
    }
    // An explicit target size meets the same limit as a scale. One row of 65536 pixels is little
    // data, so a single long side is enough for a refusal.
    EXPECT_CHECK_ERROR(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(65536, 1, 0).Ptr()),
        L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"65536 x 1");
    // A bitonal source is no exception, although its pixels need the least memory: 20 · 1639 =
    // 32780 columns are refused.
    scale->SetScale(1639.0);
    EXPECT_CHECK_ERROR(Apply(L"Image.StretchTransformer", MakeRandomImage(Image::C_BW, 20, 1, 3).Ptr(), scale.Ptr()),
        L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"32780 x 1639");
}

// The formulas, pixel by pixel: the covered area's weighted mean, and the four-neighbour mix.
double AreaMean(const CPixels& in, int W2, int H2, int X, int Y, int c)
{
    // Result column X covers the source span from X·W/W2 to (X+1)·W/W2. From 12 columns to 5,
    // column 1 covers 2.4 to 4.8, so source pixels 2, 3 and 4 count with weights 0.6, 1 and 0.8.
    const double x0 = double(X) * in.Width / W2, x1 = double(X + 1) * in.Width / W2;
    const double y0 = double(Y) * in.Height / H2, y1 = double(Y + 1) * in.Height / H2;
    double sum = 0, area = 0;
    for (int y = 0; y < in.Height; ++y) {
        for (int x = 0; x < in.Width; ++x) {
            // The weight is the overlap in x times the overlap in y. A pixel outside the span has
            // a negative overlap, which the outer max turns into 0; without it, two negative
            // overlaps would multiply into a positive weight.
            const double a = std::max(0.0, std::min(x + 1.0, x1) - std::max(double(x), x0))
                * std::max(0.0, std::min(y + 1.0, y1) - std::max(double(y), y0));
            sum += a * in.At(x, y, c);
            area += a;
        }
    }
    // Dividing by the summed weights, not by a computed W·H/(W2·H2), keeps the mean consistent
    // with the weights actually added. The sum is above zero for a source that has pixels.
    return sum / area;
}

// The mode 0 cases only shrink, with whole blocks (6x3), fractional spans on both axes (5x4) and
// an untouched width (12x2). The mode 1 cases include one that enlarges both sides and one that
// shrinks the width while enlarging the height.
TEST(StretchTransformer, AreaAveragingAndBilinearMatchTheirFormulas)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 12, 9, 2);
    const CPixels in = ReadPixels(source.Ptr());
    struct CCase {
        int w, h, mode;
    } cases[] = {{6, 3, 0}, {5, 4, 0}, {12, 2, 0}, {25, 17, 1}, {7, 20, 1}};
    for (const CCase& c : cases) {
        const CPixels out = ReadPixels(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(c.w, c.h, c.mode).Ptr()).Ptr());
        int far = 0;
        for (int Y = 0; Y < c.h; ++Y) {
            for (int X = 0; X < c.w; ++X) {
                double v;
                if (c.mode == 0) {
                    v = AreaMean(in, c.w, c.h, X, Y, 0);
                } else {
                    // Pixel centres are mapped, hence the half added before scaling and taken off
                    // after it. From 12 columns to 25, X = 0 gives -0.26 and X = 24 gives 11.26;
                    // clamping to 0 and 11 repeats the edge pixel instead of reading outside the
                    // source.
                    const double sx = std::min(std::max((X + 0.5) * in.Width / c.w - 0.5, 0.0), in.Width - 1.0);
                    const double sy = std::min(std::max((Y + 0.5) * in.Height / c.h - 0.5, 0.0), in.Height - 1.0);
                    // At the last column the right neighbour would be one past the end, so it is
                    // clamped too. The fraction is 0 there, and the repeated pixel adds nothing.
                    const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, in.Width - 1), y1 = std::min(y0 + 1, in.Height - 1);
                    const double fx = sx - x0, fy = sy - y0;
                    v = (1 - fy) * ((1 - fx) * in.At(x0, y0) + fx * in.At(x1, y0)) + fy * ((1 - fx) * in.At(x0, y1) + fx * in.At(x1, y1));
                }
                // Sums taken in another order may round a value lying within 1e-9 of a half the other way.
                const double expected = std::floor(v + 0.5);
                if (std::fabs(out.At(X, Y) - expected) > (std::fabs(v - std::floor(v) - 0.5) < 1e-9 ? 1 : 0)) {
                    // Deviating pixels are counted and reported once per case, so a broken formula
                    // gives one line with its size and mode instead of hundreds.
                    ++far;
                }
            }
        }
        EXPECT_EQ(far, 0) << c.w << "x" << c.h << " mode " << c.mode;
    }
    // Exact halves: two by two blocks average exactly.
    const LObj::CPtr<Image::IImage> blocks = MakeGrayImage(4, 2, {0, 2, 10, 11, 4, 6, 20, 20});
    // The left block holds 0, 2, 4 and 6, which average to 3. The right one holds 10, 11, 20 and
    // 20, whose mean of 15.25 rounds down to 15.
    EXPECT_SAME_PIXELS(ReadPixels(Apply(L"Image.StretchTransformer", blocks.Ptr(), StretchToSize(2, 1, 0).Ptr()).Ptr()),
        ReadPixels(MakeGrayImage(2, 1, {3, 15}).Ptr()));
}

TEST(StretchTransformer, ExactHalvesInIntegersGiveTheAreaMeanBytes)
{
    // The integer road of even sides against the double formula: floor(sum / 4 + 0.5), every colority;
    // result widths of every remainder of the 16-pixel steps.
    std::vector<CSize> sizes = {CSize(2, 2), CSize(64, 10), CSize(302, 38)};
    // Even widths from 34 to 64 give result widths 17 to 32, sixteen neighbouring values and so
    // each remainder by 16 once. The height changes along with them: width 34 gets 6 rows, 36 gets
    // 4 and 38 gets 8.
    for (int width = 34; width < 66; width += 2) {
        sizes.push_back(CSize(width, 4 + width % 3 * 2));
    }
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        for (const CSize& size : sizes) {
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, size.Width, size.Height, size.Width);
            const CPixels in = ReadPixels(source.Ptr());
            CPixels expected = MakePixels(colority, size.Width / 2, size.Height / 2);
            for (int y = 0; y < expected.Height; ++y) {
                for (int x = 0; x < expected.Width; ++x) {
                    for (int c = 0; c < in.Channels(); ++c) {
                        // Bitonal pixels read back as 0 or 1, so they are raised to full ink 255
                        // before averaging, which lets one formula serve the three colorities.
                        const int one = colority == Image::C_BW ? 255 : 1;
                        const double sum = one * (in.At(2 * x, 2 * y, c) + in.At(2 * x + 1, 2 * y, c)
                            + in.At(2 * x, 2 * y + 1, c) + in.At(2 * x + 1, 2 * y + 1, c));
                        const double v = std::floor(sum / 4 + 0.5);
                        // For bitonal images a tie goes to black: two set pixels of four give
                        // floor(127.5 + 0.5) = 128, above the cut, while one gives 64 and stays
                        // white. Gray and RGB keep the rounded mean, so a sum of 62 gives 16 and
                        // 61 gives 15.
                        expected.At(x, y, c) = static_cast<uint8_t>(colority == Image::C_BW ? v >= 127.5 : v);
                    }
                }
            }
            EXPECT_SAME_PIXELS(ReadPixels(Apply(L"Image.StretchTransformer", source.Ptr(),
                                   StretchToSize(size.Width / 2, size.Height / 2, 0).Ptr()).Ptr()),
                expected);
        }
    }
}

TEST(StretchTransformer, BitonalTakesTheCoveredMajorityOrTheNearestPixel)
{
    const LObj::CPtr<Image::IImage> source = MakeBWImage({"##..#.", "#...##", "......", "###..."});
    // The lower left block has two black pixels of four and still comes out black, so half
    // coverage is enough. Its right neighbour has one of four and stays white.
    EXPECT_IMAGE_ART(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(3, 2, 0).Ptr()).Ptr(), {"#.#", "#.."});
    EXPECT_IMAGE_ART(Apply(L"Image.StretchTransformer", source.Ptr(), StretchToSize(3, 2, 1).Ptr()).Ptr(), {"..#", "#.."}); // pixels 1, 3, 5 of rows 1, 3
}

// Where pixel (x, y) of a W×H image goes under a quarter turn, as the converters define it.
LObj::CPoint Turned(int quarter, int x, int y, int W, int H)
{
    // Quarters count clockwise with y pointing down: in a 9x5 image one quarter takes the top left
    // pixel (0, 0) to (4, 0), the top right of the 5x9 result. Callers must pass the source's
    // sides, not the result's, and a quarter from 0 to 3.
    switch (quarter) {
    case 1: return LObj::CPoint(H - 1 - y, x);
    case 2: return LObj::CPoint(W - 1 - x, H - 1 - y);
    case 3: return LObj::CPoint(y, W - 1 - x);
    default: return LObj::CPoint(x, y);
    }
}

TEST(RotationalImageTransformer, QuarterTurnsAreExactAndAgreeWithTheirConverter)
{
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 9, 5, 3);
        const CPixels in = ReadPixels(source.Ptr());
        for (int angle : {0, 90, 180, 270, -90, -270, 450}) {
            // The remainder of a negative number is negative in C++, so 360 is added and the
            // remainder taken again. -90 becomes 270 and quarter 3, and 450 becomes 90 and quarter
            // 1.
            const int quarter = ((angle % 360) + 360) % 360 / 90;
            LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
            const CPixels out = ReadPixels(Apply(L"Image.RotationalImageTransformer", source.Ptr(), Turn(angle).Ptr(), chain.Ptr()).Ptr());
            CPixels expected = MakePixels(colority, quarter % 2 ? 5 : 9, quarter % 2 ? 9 : 5);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 9; ++x) {
                    const LObj::CPoint to = Turned(quarter, x, y, 9, 5);
                    // The converter and the pixels are both held against Turned. If only one of
                    // them turned the wrong way, just one of the two checks would fail, which
                    // tells where to look.
                    EXPECT_EQ(Forward(chain.Ptr(), LObj::CPoint(x, y)), to);
                    for (int c = 0; c < in.Channels(); ++c) {
                        expected.At(to.x, to.y, c) = in.At(x, y, c);
                    }
                }
            }
            EXPECT_SAME_PIXELS(out, expected) << colority << " " << angle;
        }
    }
    // Turning twice by +90 and back by 180 gives the source.
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    LObj::CPtr<Image::IImage> image = source;
    // The turns add up to 360 degrees and each one works on the previous result, so a pixel lost
    // or shifted in any of them would reach the final comparison.
    for (int angle : {90, 90, 180}) {
        image = Apply(L"Image.RotationalImageTransformer", image.Ptr(), Turn(angle).Ptr());
    }
    EXPECT_SAME_IMAGE(image.Ptr(), source.Ptr());
}

TEST(RotationalImageTransformer, QuarterTurnsAcrossTileAndBandEdgesFromAnySource)
{
    // Sides below, at and past the 16-pixel tiles and 64-column bands of the one-pass turn.
    const CSize sizes[] = { CSize(1, 1), CSize(1, 40), CSize(40, 1), CSize(16, 16), CSize(17, 33), CSize(64, 65),
        CSize(131, 18), CSize(70, 130) };
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        for (const CSize& size : sizes) {
            const int W = size.Width, H = size.Height;
            const LObj::CPtr<Image::IImage> writable = MakeRandomImage(colority, W, H, unsigned(W * 7 + H));
            const CPixels in = ReadPixels(writable.Ptr());
            for (int angle : {90, 180, -90}) {
                const int quarter = ((angle % 360) + 360) % 360 / 90;
                SCOPED_TRACE(std::to_string(colority) + ": " + std::to_string(W) + "x" + std::to_string(H) + " by "
                    + std::to_string(angle));
                CPixels expected = MakePixels(colority, quarter % 2 ? H : W, quarter % 2 ? W : H);
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        const LObj::CPoint to = Turned(quarter, x, y, W, H);
                        for (int c = 0; c < in.Channels(); ++c) {
                            expected.At(to.x, to.y, c) = in.At(x, y, c);
                        }
                    }
                }
                const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(writable.Ptr(), 3);
                // The same turn runs from the writable image and from its lazy copy, and both must
                // match the one expected array, so the way the source hands out its rows cannot
                // change the result.
                for (const Image::IImage* source : { writable.Ptr(), lazy.Ptr() }) {
                    EXPECT_SAME_PIXELS(ReadPixels(Apply(L"Image.RotationalImageTransformer", source, Turn(angle).Ptr()).Ptr()),
                        expected);
                    // Rows taken from the source must all have been given back once the transform
                    // is over; a count above 0 means that a path through the turn forgot to
                    // release one.
                    EXPECT_EQ(Gesso::Test::GetHeldRowCount(source), 0);
                }
            }
        }
    }
}

TEST(RotationalImageTransformer, OtherAnglesSampleInsideAndTakeTheBackgroundOutside)
{
    // With a source of one even value, any sample taken inside is 200 whatever the sampling
    // method. The background's 179 differs from it, so the two areas can be told apart.
    const LObj::CPtr<Image::IImage> source = MakeGrayImage(10, 6, std::vector<uint8_t>(60, 200));
    LObj::CPtr<Image::IImageRotationParams> params = Turn(LObj::rational(30));
    params->SetBackgroundColor(Image::CColor::FromBGR(0, 0, 255)); // red: ink 179
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    Gesso::Test::ClearCallLog();
    const CPixels out = ReadPixels(Apply(L"Image.RotationalImageTransformer", source.Ptr(), params.Ptr(), chain.Ptr()).Ptr());
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // The result is the bounding box of the turned image, rounded: 10 · 0.866 + 6 · 0.5 = 11.66
    // gives 12 columns, and 10 · 0.5 + 6 · 0.866 = 10.20 gives 10 rows.
    EXPECT_EQ(out.Width, static_cast<int>(10 * c + 6 * s + 0.5));
    EXPECT_EQ(out.Height, static_cast<int>(10 * s + 6 * c + 0.5));
    EXPECT_EQ(DescribeChain(chain.Ptr()), "rotation 10x6->" + std::to_string(out.Width) + "x" + std::to_string(out.Height) + " 30");
    // The corner of the box lies outside the turned rectangle and takes the background as ink,
    // because the image is gray. The centre lies inside and keeps the source value.
    EXPECT_EQ(out.At(0, 0), Image::CColor::FromBGR(0, 0, 255).InkDensity);
    EXPECT_EQ(out.At(out.Width / 2, out.Height / 2), 200);
    EXPECT_EQ(LastEntry().Params, "angle=30 bg=0x000000FF opt=0,0");
    // Each result pixel takes the source pixel under its back-mapped centre.
    const LObj::CPtr<Image::IImage> random = MakeRandomImage(Image::C_RGB, 11, 7, 5);
    const CPixels in = ReadPixels(random.Ptr());
    LObj::CPtr<Image::IImageRotationParams> turn = Turn(LObj::rational(-25, 2));
    LObj::CPtr<Image::ICompoundCoordinatesConverter> back = MakeChain();
    const CPixels turned = ReadPixels(Apply(L"Image.RotationalImageTransformer", random.Ptr(), turn.Ptr(), back.Ptr()).Ptr());
    for (int y = 0; y < turned.Height; ++y) {
        for (int x = 0; x < turned.Width; ++x) {
            // The chain itself says where each result pixel comes from, so this loop ties the
            // pixels to the converter and needs no rotation formula of its own.
            const LObj::CPoint p = Back(back.Ptr(), LObj::CPoint(x, y));
            const bool inside = p.x >= 0 && p.x < in.Width && p.y >= 0 && p.y < in.Height;
            for (int ch = 0; ch < 3; ++ch) {
                // No background was set for this turn, so outside pixels must be 255 in all three
                // channels. The range test also keeps At from being called with coordinates
                // outside the source.
                ASSERT_EQ(turned.At(x, y, ch), inside ? in.At(p.x, p.y, ch) : 255) << x << "," << y;
            }
        }
    }
    EXPECT_INTERNAL_ERROR(Apply(L"Image.RotationalImageTransformer", source.Ptr(), nullptr), "gesso", 750);
    // The setter refuses the mode at once, so this error appears before any transform runs.
    EXPECT_INTERNAL_ERROR(params->SetInterpolationMode(2), "gesso", 710);
}

TEST(MainBinarizer, BlackWhereInkReachesTheThreshold)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(5, 1, {0, 127, 128, 129, 255});
    // Without params the threshold is 128 and is inclusive: ink 128 turns black and 127 stays
    // white.
    EXPECT_IMAGE_ART(Apply(L"Image.MainBinarizer", gray.Ptr(), nullptr).Ptr(), {"..###"});
    LObj::CPtr<Image::IBinarizationParams> params = Create<Image::IBinarizationParams>(L"Image.BinarizationParams");
    params->SetThreshold(129);
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    Gesso::Test::ClearCallLog();
    EXPECT_IMAGE_ART(Apply(L"Image.MainBinarizer", gray.Ptr(), params.Ptr(), chain.Ptr()).Ptr(), {"...##"});
    EXPECT_EQ(DescribeChain(chain.Ptr()), "identity 5x1");
    EXPECT_EQ(LastEntry().Params, "method=0 threshold=129");
    // RGB through the ink formula: pure red has ink 179.
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, {0, 0, 255, 255, 255, 255});
    // The same red pixel is tried at 179 and at 180, which pins both its ink value and the
    // inclusive comparison. The white pixel has no ink and stays white both times.
    params->SetThreshold(179);
    EXPECT_IMAGE_ART(Apply(L"Image.MainBinarizer", rgb.Ptr(), params.Ptr()).Ptr(), {"#."});
    params->SetThreshold(180);
    EXPECT_IMAGE_ART(Apply(L"Image.MainBinarizer", rgb.Ptr(), params.Ptr()).Ptr(), {".."});
    // Otsu splits two clusters between them.
    params->SetMethod(1);
    const LObj::CPtr<Image::IImage> two = MakeGrayImage(6, 1, {10, 12, 14, 200, 202, 204});
    // Any cut from 15 to 200 gives this picture, so the test fixes the separation of the two
    // clusters and not the exact threshold found.
    EXPECT_IMAGE_ART(Apply(L"Image.MainBinarizer", two.Ptr(), params.Ptr()).Ptr(), {"...###"});
    EXPECT_NE(LastEntry().Params.find("method=1"), std::string::npos);
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({"#."});
    // The pointers are compared, not the pixels: a bitonal source comes back as the very same
    // object. Code that goes on to write into a binarized result must reckon with sharing it with
    // the source.
    EXPECT_EQ(Apply(L"Image.MainBinarizer", bitonal.Ptr(), nullptr).Ptr(), bitonal.Ptr());
    EXPECT_INTERNAL_ERROR(params->SetThreshold(256), "gesso", 721);
    EXPECT_INTERNAL_ERROR(Apply(L"Image.MainBinarizer", gray.Ptr(), Turn(0).Ptr()), "gesso", 760);
}

TEST(TextureSmoother, GivesAWritableCopyAndTheIdentity)
{
    const LObj::CPtr<Image::IImage> source = MakeLazyCopy(MakeRandomImage(Image::C_RGB, 8, 3, 1).Ptr());
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result = Apply(L"Image.TextureSmoother", source.Ptr(), nullptr, chain.Ptr());
    EXPECT_SAME_IMAGE(result.Ptr(), source.Ptr());
    // Equal pixels alone would also be met by handing back the source, so the writer is asked for
    // as well.
    EXPECT_FALSE(result->GetWriter().IsNull());
    EXPECT_EQ(DescribeChain(chain.Ptr()), "identity 8x3");
    EXPECT_EQ(LastEntry().Name, "Image.TextureSmoother");
}

TEST(ImageCoreTransformers, ResultsCarryTheSourceMetadata)
{
    LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImage> source = editor->SetMetadataEntry(MakeRandomImage(Image::C_Gray, 4, 4, 1).Ptr(),
        L"isPhoto", MakeInt64Entry(1).Ptr());
    LObj::CPtr<Image::IStretchParams> scale = Create<Image::IStretchParams>(L"Image.StretchParams");
    scale->SetScale(2);
    // All four results are made before the loop starts. The scale of 2 and the angle of 90 make
    // the first two do real work, since an equal-size stretch would only copy.
    for (LObj::CPtr<Image::IImage> result : {Apply(L"Image.StretchTransformer", source.Ptr(), scale.Ptr()),
             Apply(L"Image.RotationalImageTransformer", source.Ptr(), Turn(90).Ptr()),
             Apply(L"Image.MainBinarizer", source.Ptr(), nullptr), Apply(L"Image.TextureSmoother", source.Ptr(), nullptr)}) {
        // A missing metadata object ends the test here, because the next line calls a method on
        // it.
        ASSERT_NE(result->GetImageInfo()->GetMetadata(), nullptr);
        EXPECT_NE(result->GetImageInfo()->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
    }
    EXPECT_INTERNAL_ERROR(Apply(L"Image.TextureSmoother", nullptr, nullptr), "gesso", 762);
}

} // namespace
