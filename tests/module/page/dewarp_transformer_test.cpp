// "Image.DewarpTransformer" as a host runs it: scripted page lines, the source back when nothing can be fitted,
// and a curved page drawn here through a camera-and-cylinder model coming out with straight lines.
#include <cmath>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "support/curvedpages.h"
#include "testconverters.h"
#include "testreports.h"
#include "transformertest.h"

namespace {

using namespace TestSupport;
// A list of page lines in one direction, one polyline per line in image pixels. The tests hand
// such lists to the hooks before running the transformer, so the length of a list is the number of
// lines it has to fit.
typedef std::vector<LObj::CArray<LObj::CPoint>> CLines;

// Copies the points in the order given and keeps repeated ones, which the case of repeated
// vertices below relies on.
LObj::CArray<LObj::CPoint> Polyline(std::initializer_list<LObj::CPoint> points)
{
    LObj::CArray<LObj::CPoint> line;
    for (const LObj::CPoint& p : points) {
        line.Add(p);
    }
    return line;
}

class DewarpTransformerTest : public CTransformerTest<> {
protected:
    DewarpTransformerTest() : CTransformerTest(L"Image.DewarpTransformer") {}
    // The script is set through free functions and not on the transformer, so it would outlast the
    // test that set it and reach the next one.
    void TearDown() override { Gesso::Test::ClearSheetCropHypotheses(); }

    // The hook's first argument picks the direction: true for horizontal lines, false for vertical
    // ones. Both are set in one call, empty lists too, so a case states its whole page and keeps
    // no direction from the case before.
    static void Script(const CLines& horizontal, const CLines& vertical)
    {
        Gesso::Test::SetSheetCropHypotheses(true, horizontal);
        Gesso::Test::SetSheetCropHypotheses(false, vertical);
    }
};

// Two straight axis-parallel lines of each kind on a w × h page.
void ScriptStraightLines(int w, int h)
{
    // The lines stand at a quarter and three quarters of the page and stop 5 pixels short of its
    // edges: on 300 × 260 that is rows 65 and 195, columns 75 and 225. The second horizontal line
    // has a vertex in its middle, so a straight line of more than two points is covered too.
    Gesso::Test::SetSheetCropHypotheses(true,
        { Polyline({ { 5, h / 4 }, { w - 5, h / 4 } }), Polyline({ { 5, 3 * h / 4 }, { w / 2, 3 * h / 4 }, { w - 5, 3 * h / 4 } }) });
    Gesso::Test::SetSheetCropHypotheses(false,
        { Polyline({ { w / 4, 5 }, { w / 4, h - 5 } }), Polyline({ { 3 * w / 4, 5 }, { 3 * w / 4, h - 5 } }) });
}

TEST_F(DewarpTransformerTest, TooFewLinesGiveTheSameImageAndLeaveTheChain)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 60, 40, 1);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<LObj::IObject> foreign = Create<LObj::IObject>(L"Image.CutParams");
    // In each case at least one direction has fewer than two lines. { 1, 5 } and { 5, 1 } show
    // that plenty of lines in one direction do not make up for the other, and { 2, 1 } is a single
    // line short of enough.
    const struct {
        int horizontal, vertical;
    } cases[] = { { 0, 0 }, { 1, 5 }, { 5, 1 }, { 2, 1 } };
    for (const auto& c : cases) {
        const LObj::CArray<LObj::CPoint> h = Polyline({ { 1, 10 }, { 50, 12 } });
        const LObj::CArray<LObj::CPoint> v = Polyline({ { 10, 1 }, { 12, 35 } });
        Script(CLines(c.horizontal, h), CLines(c.vertical, v));
        // The transformer is given no parameters and then an object of an unrelated kind; neither
        // may change the outcome or be refused.
        for (const LObj::IObject* params : { static_cast<const LObj::IObject*>(nullptr), static_cast<const LObj::IObject*>(foreign.Ptr()) }) {
            LObj::CPtr<Image::IImage> result;
            transformer->Transform(result, source.Ptr(), params, chain.Ptr());
            // The pointers are compared, not the pixels: the source object itself has to come
            // back, and an equal copy would fail.
            EXPECT_EQ(result.Ptr(), source.Ptr()) << c.horizontal << " " << c.vertical;
        }
    }
    // Lines shorter than a step leave one sample each: no segment to fit.
    Script(CLines(3, Polyline({ { 1, 10 }, { 2, 10 } })), CLines(3, Polyline({ { 10, 1 }, { 10, 2 } })));
    EXPECT_EQ(Run(source.Ptr(), chain.Ptr()).Ptr(), source.Ptr());
    // Repeated vertices have no samples of their own.
    Script(CLines(3, Polyline({ { 1, 10 }, { 1, 10 }, { 1, 10 } })), CLines(3, Polyline({ { 10, 1 }, { 10, 1 } })));
    EXPECT_EQ(Run(source.Ptr(), chain.Ptr()).Ptr(), source.Ptr());
    // The same chain went through the runs above, so one count at the end shows that none of them
    // appended a converter.
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 0u);
}

TEST_F(DewarpTransformerTest, StraightLinesKeepTheSizeAndShiftByHalfAPixel)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const int w = 300, h = 260;
        std::vector<uint8_t> data(w * h * (colority == Image::C_RGB ? 3 : 1));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < (colority == Image::C_RGB ? 3 : 1); ++k) {
                    // A ramp that rises by 1 a column and about 1 in four rows, then wraps from
                    // 127 to 0. The wrap is what makes half a pixel visible within a tolerance of
                    // 2.5: at x = 126, y = 8, k = 0 the four source pixels are 126, 127, 127 and
                    // 0, whose mean is 95, while an unshifted copy would hold 0 there.
                    data[(y * w + x) * (colority == Image::C_RGB ? 3 : 1) + k] = static_cast<uint8_t>((x * 2 + y / 2 + k * 40) % 256 / 2);
                }
            }
        }
        const LObj::CPtr<Image::IImage> source
            = colority == Image::C_RGB ? MakeRGBImage(w, h, data) : MakeGrayImage(w, h, data);
        ScriptStraightLines(w, h);
        const LObj::CPtr<LObj::IObject> foreign = Create<LObj::IObject>(L"Image.CutParams");
        params = foreign;
        const CPixels result = ExpectStripInvariant(source.Ptr(), Runner());
        // The sizes are asserted and not just expected, because the loops below index the result
        // by the source's width and height.
        ASSERT_EQ(result.Width, w);
        ASSERT_EQ(result.Height, h);
        const CPixels in = ReadPixels(source.Ptr());
        // About the mean of source pixels x − 1..x, y − 1..y: nodes on pixel edges, samples at pixel centres.
        for (int y = 1; y < h; y += 7) {
            // Both loops start at 1 because the mean reads column x − 1 and row y − 1.
            for (int x = 1; x < w; x += 5) {
                for (int k = 0; k < in.Channels(); ++k) {
                    const double mean = (in.At(x - 1, y - 1, k) + in.At(x, y - 1, k) + in.At(x - 1, y, k) + in.At(x, y, k)) / 4.0;
                    EXPECT_NEAR(result.At(x, y, k), mean, 2.5) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(DewarpTransformerTest, BadInputIsRefused)
{
    // The name and number given with each call pin down which check has to refuse the input, so a
    // refusal that comes from some other place fails the test as well.
    EXPECT_INTERNAL_ERROR(Run(nullptr), "dewarptransformer", 61);
    CSize size(10, 10);
    CSize resultSize;
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(size, nullptr), "dewarptransformer", 140);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(size, nullptr, resultSize), "dewarptransformer", 147);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 60, 40, 2);
    // Two lines in each direction satisfy the count, but the vertical ones have a single vertex.
    // That is refused, unlike the repeated vertices above, which give the source back.
    Script(CLines(2, Polyline({ { 1, 10 }, { 50, 12 } })), CLines(2, Polyline({ { 10, 1 } })));
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "dewarptransformer", 101);
    // The next two refusals come from stages behind the line fitting. They need a page whose lines
    // can be fitted, since with too few the source comes back and the straightening is not
    // reached. The script stays in force for both.
    ScriptStraightLines(60, 40);
    const LObj::CPtr<Image::IImage> bitonal = MakeRandomImage(Image::C_BW, 60, 40, 3);
    EXPECT_INTERNAL_ERROR(Run(bitonal.Ptr()), "gridstraightener", 101);
    // Unequal resolutions reach the straightening.
    const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(gray->GetImageInfo().Ptr(), false, false);
    editor->SetResolution(info.Ptr(), 300, 150);
    EXPECT_INTERNAL_ERROR(Run(services->CreateWritableGrayImage(info.Ptr(), 4).Ptr()), "image.imageinfo", 33);
}

TEST_F(DewarpTransformerTest, ThinImagesComeThrough)
{
    for (const CSize size : { CSize(1, 40), CSize(40, 1), CSize(1, 1) }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, size.Width, size.Height, 4);
        // Two equal diagonals in each direction, enough by count but degenerate by shape: on the 1
        // × 40 image both directions run along column 0, and on 1 × 1 every vertex is (0, 0).
        // Either the source or a new image may come back, as long as it has a pixel.
        Script(CLines(2, Polyline({ { 0, 0 }, { size.Width - 1, size.Height - 1 } })),
            CLines(2, Polyline({ { 0, size.Height - 1 }, { size.Width - 1, 0 } })));
        LObj::CPtr<Image::IImage> result;
        EXPECT_NO_REPORT(result = Run(source.Ptr()));
        ASSERT_TRUE(result != nullptr);
        const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
        EXPECT_GE(info->GetWidth(), 1);
        EXPECT_GE(info->GetHeight(), 1);
    }
}

TEST_F(DewarpTransformerTest, WildLinesGiveTheSourceOrADrawablePage)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_RGB, 120, 90, 8);
    const struct {
        CLines horizontal, vertical;
    } cases[] = {
        // Crossing diagonals of both kinds.
        { { Polyline({ { 0, 0 }, { 119, 89 } }), Polyline({ { 0, 89 }, { 119, 0 } }) },
            { Polyline({ { 0, 0 }, { 119, 89 } }), Polyline({ { 119, 0 }, { 0, 89 } }) } },
        // Every line through one point, zigzags, and points far outside the image.
        { { Polyline({ { 60, 45 }, { 0, 0 }, { 60, 45 }, { 119, 0 } }), Polyline({ { -100, 5 }, { 220, 80 } }) },
            { Polyline({ { 60, 45 }, { 60, 0 }, { 61, 89 }, { 59, 0 } }), Polyline({ { 5, -90 }, { 110, 180 } }) } },
        // Horizontal lines scripted as vertical ones and the reverse.
        { { Polyline({ { 30, 0 }, { 30, 89 } }), Polyline({ { 90, 0 }, { 90, 89 } }) },
            { Polyline({ { 0, 20 }, { 119, 20 } }), Polyline({ { 0, 70 }, { 119, 70 } }) } },
    };
    for (const auto& c : cases) {
        Script(c.horizontal, c.vertical);
        LObj::CPtr<Image::IImage> result;
        // A run that succeeds is made once. If it raises, the right side runs it again to see that
        // the error is the singular matrix, the one failure accepted here. The result then stays
        // null and the size checks below are skipped.
        EXPECT_TRUE(RaisesNothing([&] { result = Run(source.Ptr()); })
            || RaisesCheck([&] { result = Run(source.Ptr()); }, L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX"));
        if (result != nullptr && result.Ptr() != source.Ptr()) {
            const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
            EXPECT_GE(info->GetWidth(), 1);
            EXPECT_LE(info->GetWidth(), 65535);
            EXPECT_LE(info->GetHeight(), 65535);
            // The pixels are read only for the errors this might raise; their values are not
            // compared.
            ReadPixels(result.Ptr());
        }
    }
}

// Ink centroid rows of each horizontal line of the picture, per column away from vertical strokes: the largest
// spread over the columns of any line.
double LargestLineSpread(const CPixels& drawn, int lineCount)
{
    // Strokes only: the mid-gray where no source pixel was is not ink here.
    CPixels page = drawn;
    for (uint8_t& v : page.Data) {
        // Subtracting the level, and not just cutting at it, makes faint blurred edges weigh
        // little in the centroids: 255 becomes 115, 141 becomes 1, and 128 becomes 0. This works
        // on a copy, so the caller's picture is untouched.
        v = v > 140 ? static_cast<uint8_t>(v - 140) : 0;
    }
    std::vector<double> rowInk(page.Height), columnInk(page.Width);
    for (int y = 0; y < page.Height; ++y) {
        for (int x = 0; x < page.Width; ++x) {
            rowInk[y] += page.At(x, y);
            columnInk[x] += page.At(x, y);
        }
    }
    // Lines: the bands of rows whose ink stands out, found from the middle columns' profile.
    std::vector<int> centres;
    std::vector<double> middle(page.Height);
    for (int y = 0; y < page.Height; ++y) {
        // Seven columns around the middle are enough to find the lines, and they stay clear of the
        // vertical strokes, which are drawn near the sides.
        for (int x = page.Width / 2 - 3; x <= page.Width / 2 + 3; ++x) {
            middle[y] += page.At(x, y);
        }
    }
    for (int y = 0; y < page.Height; ++y) {
        // The limit of 280 over seven columns is an average of 40 after the subtraction, or 180 in
        // the picture. A row inked right across them has 7 × 115 = 805.
        if (middle[y] > 7 * 40) {
            int end = y;
            double sum = 0, weighted = 0;
            while (end < page.Height && middle[end] > 7 * 40) {
                sum += middle[end];
                weighted += middle[end] * end;
                ++end;
            }
            // The band's ink-weighted mean row, cut to a whole number: equal ink in rows 100 to
            // 102 gives 101. It is only the starting row for the walk below.
            centres.push_back(static_cast<int>(weighted / sum));
            // The loop's own increment then skips row end as well. Nothing is lost, as that row is
            // already known to be under the limit or past the bottom.
            y = end;
        }
    }
    EXPECT_EQ(static_cast<int>(centres.size()), lineCount);
    double columnLimit = 0;
    for (double v : columnInk) {
        columnLimit += v;
    }
    // Three times the mean ink of a column. A plain column crosses the lines with a few rows of
    // ink at each, while one along a vertical stroke is inked for much of its height and stands
    // far above the mean.
    columnLimit = 3 * columnLimit / page.Width;
    // Vertical strokes and their blurred edges are left out.
    std::vector<bool> stroke(page.Width, false);
    for (int x = 0; x < page.Width; ++x) {
        if (columnInk[x] > columnLimit) {
            for (int d = -5; d <= 5; ++d) {
                if (x + d >= 0 && x + d < page.Width) {
                    stroke[x + d] = true;
                }
            }
        }
    }
    double spread = 0;
    for (int centre : centres) {
        // The start values are out of order on purpose: if no column has ink, hi - lo is negative
        // and the spread keeps its value.
        double lo = 1e9, hi = -1e9;
        int cy = centre;
        // Follows the line's ink centre column by column from x to the stop, the row carried along.
        const auto follow = [&](int x, int stop, int step) {
            for (; x != stop; x += step) {
                // Beside a vertical stroke the window would hold the stroke's ink too, and the
                // centroid would no longer be the line's row.
                if (stroke[x]) {
                    continue;
                }
                double sum = 0, weighted = 0;
                // The window of 41 rows is centred on the row found in the previous column, so it
                // can follow a bend much deeper than 20 rows in total while leaving out
                // neighbouring lines farther away than that.
                for (int y = std::max(0, cy - 20); y < std::min(page.Height, cy + 21); ++y) {
                    sum += page.At(x, y);
                    weighted += page.At(x, y) * y;
                }
                // A column without ink leaves the row as it was, and the division by zero is
                // avoided.
                if (sum > 0) {
                    const double row = weighted / sum;
                    lo = std::min(lo, row);
                    hi = std::max(hi, row);
                    cy = static_cast<int>(std::lround(row));
                }
            }
        };
        follow(page.Width / 2, page.Width * 9 / 10, 1);
        // Both walks widen the same lo and hi, so the spread is that of the line as a whole. At a
        // width of 640 they take columns 320 to 575 and 320 down to 65; the outer tenths are not
        // measured.
        follow(page.Width / 2, page.Width / 10, -1);
        spread = std::max(spread, hi - lo);
    }
    return spread;
}

// Draws seven lines and two vertical strokes through the page model p, scripts the same curves as
// polylines, and measures the lines before and after the run. least is the bend the drawing must
// have at the start, without which the check on most, the bend allowed to remain, would prove
// little.
void ExpectStraightened(const CTransform& run, const double p[7], double least, double most)
{
    const int w = 640, h = 520;
    const CurvedPages::CPageModel model(p);
    std::vector<uint8_t> ink(w * h, 0);
    // Inks a 3 × 3 block around the nearest pixel, clipped at the picture's edges because the
    // model may project a point outside.
    auto stamp = [&](double x, double y) {
        const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (ix + dx >= 0 && ix + dx < w && iy + dy >= 0 && iy + dy < h) {
                    ink[(iy + dy) * w + ix + dx] = 255;
                }
            }
        }
    };
    CLines horizontal, vertical;
    const int lineCount = 7;
    for (int k = 0; k < lineCount; ++k) {
        // The lines lie at -180, -120 and so on up to 180, evenly about the middle of the page.
        const double Y = -180 + 60 * k;
        LObj::CArray<LObj::CPoint> line;
        for (double X = -270; X <= 270; X += 0.25) {
            const CurvedPages::CImagePoint q = model.ProjectPage(X, Y, w, h);
            const double x = q.X, y = q.Y;
            stamp(x, y);
            // Comparing a remainder with zero is reliable here because steps of 0.25 are exact in
            // a double. A vertex is kept at every 90 units, from -270 to 270, so a line is drawn
            // from 2161 points but scripted with seven.
            if (std::fmod(X + 270, 90) == 0) {
                line.Add(LObj::CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
            }
        }
        horizontal.push_back(line);
    }
    // At ±240 the strokes cross the horizontal lines, which reach ±270. The measurement leaves
    // their columns out.
    for (const double X : { -240.0, 240.0 }) {
        LObj::CArray<LObj::CPoint> line;
        for (double Y = -220; Y <= 220; Y += 0.25) {
            const CurvedPages::CImagePoint q = model.ProjectPage(X, Y, w, h);
            const double x = q.X, y = q.Y;
            stamp(x, y);
            // The same exact test at every 110 units: five vertices, from -220 to 220.
            if (std::fmod(Y + 220, 110) == 0) {
                line.Add(LObj::CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
            }
        }
        vertical.push_back(line);
    }
    const LObj::CPtr<Image::IImage> source = MakeGrayImage(w, h, ink);
    const double before = LargestLineSpread(ReadPixels(source.Ptr()), lineCount);
    EXPECT_GE(before, least);
    // The scripted vertices are rounded to whole pixels, so even here the fit works from points up
    // to half a pixel off the true curve.
    Gesso::Test::SetSheetCropHypotheses(true, horizontal);
    Gesso::Test::SetSheetCropHypotheses(false, vertical);
    const CPixels result = ReadPixels(run(source.Ptr()).Ptr());
    const double after = LargestLineSpread(result, lineCount);
    EXPECT_LE(after, most) << "before " << before;
}

TEST_F(DewarpTransformerTest, CurvedPageComesOutWithStraightLines)
{
    // The grid is bilinear over cells of 256 pixels: a bend of second derivative k in the image leaves up to
    // 256² k / 8 between nodes, about 1.3 pixels for the gentle page and 4 for the strong one.
    const double gentle[7] = { 0, 0, 0, 0, 4e-4, 0, 0 };
    ExpectStraightened(Runner(), gentle, 5, 2.5);
    const double strong[7] = { 0.03, -0.02, 0.01, 0.05, 1.2e-3, 1e-7, 0 };
    ExpectStraightened(Runner(), strong, 15, 6);
    // With no bend to remove, this run checks the reverse: the dewarp may not add more than one
    // pixel of its own.
    const double flat[7] = { 0, 0, 0, 0, 0, 0, 0 };
    ExpectStraightened(Runner(), flat, 0, 1);
}

} // namespace
