// Dewarping on the A4 pages: the straightening through a curved page's node grid beside cv::remap of the same
// positions (fixed-point maps made outside the timing), the whole transformer on scripted page lines, its time
// split into the fit, the grid and the straightening; and on an A4 page of text drawn curved, the image core's
// page lines beside Leptonica's text-line centres on the same bitonal page, and the whole dewarp on its own lines
// beside dewarpSinglePage, with how straight each leaves the lines (printed by the checks).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gesso/test_hooks.h>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "math/levenbergmarquardtalgorithm.h"
#include "page/dewarplossfunction.h"
#include "page/dewarptransformer.h"
#include "page/gridstraightener.h"
#include "support/curvedpages.h"

namespace {

using Bench::CBytes;

const Image::CFixedSizeVector& CurvedParameters()
{
    static const Image::CFixedSizeVector p{ 0.05, -0.03, 0.01, 0.0, 1e-4, 0.0, 0.0 };
    return p;
}

// The grid, the scripted lines and the fit's lines all start from this model, so they describe the
// same curved page. It is returned by value, leaving each caller free to pass on its own copy.
Image::CDewarpModel CurvedModel()
{
    Image::CDewarpModel model;
    model.Focal = 1000.0;
    Image::SetDewarpModelParameters(model, CurvedParameters());
    return model;
}

// Built on first use and then shared by the straightening and Maps. BuildGrid repeats the same
// construction without keeping it, so that the step can be timed alone.
const Image::CDewarpNodeGrid& Grid()
{
    static const Image::CDewarpNodeGrid grid = [] {
        Image::CDewarpModel model = CurvedModel();
        Image::CDewarpNodeGrid g;
        // A shift of 8 puts the nodes 1 << 8 = 256 pixels apart, the step Maps uses when it reads
        // the grid.
        const int shifts[2] = { 8, 8 };
        Image::BuildDewarpNodeGrid(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight), model, shifts, g);
        return g;
    }();
    return grid;
}

// The state is new for every call, so nothing is carried from one run to the next.
LObj::CPtr<Image::IImage> OurStraightening(const Image::IImage* page)
{
    Image::CGridStraightener state;
    LObj::CPtr<Image::IImage> result;
    Image::StraightenImageByGrid(state, result, page, Grid());
    return result;
}

// The straightening's source position of every result pixel, in OpenCV's convention (pixel centres at whole
// numbers), and whether it lies two pixels or more inside the page.
struct CMaps {
    // X and Y hold the positions as floats; Fixed and Fraction are the same positions split by
    // convertMaps into whole pixels and an interpolation index, the form remap is given.
    cv::Mat X, Y, Fixed, Fraction;
    // One byte for each result pixel, row by row, so its index times the channel count finds the
    // pixel's bytes in Agreement.
    std::vector<uint8_t> Inside;
    int Width = 0, Height = 0;
};

// Repeats in plain code the interpolation between grid nodes, so that OpenCV samples the positions
// our straightening uses.
const CMaps& Maps()
{
    static const CMaps maps = [] {
        CMaps m;
        const Image::CDewarpNodeGrid& g = Grid();
        // Must stay equal to 1 << shift of Grid, or cells and offsets would be read wrongly.
        const int S = 256;
        // The cells cover the result and its margins: 11 node columns span 10 * 256 = 2560 pixels,
        // and margins of 40 and 40 leave a width of 2480.
        m.Width = (g.ColumnCount - 1) * S - g.LeftMargin - g.RightMargin;
        m.Height = (g.RowCount - 1) * S - g.TopMargin - g.BottomMargin;
        m.X.create(m.Height, m.Width, CV_32FC1);
        m.Y.create(m.Height, m.Width, CV_32FC1);
        m.Inside.assign(static_cast<size_t>(m.Width) * m.Height, 0);
        for (int y = 0; y < m.Height; ++y) {
            const int r = (y + g.TopMargin) / S, fy = (y + g.TopMargin) % S;
            for (int x = 0; x < m.Width; ++x) {
                // The quotient picks the cell and the remainder the place in it: x = 300 with a
                // left margin of 40 gives 340, so cell 1 at offset 84.
                const int c = (x + g.LeftMargin) / S, fx = (x + g.LeftMargin) % S;
                const Image::CDewarpGridNode &a = g.Rows[r][c], &b = g.Rows[r][c + 1], &cc = g.Rows[r + 1][c],
                                             &d = g.Rows[r + 1][c + 1];
                // The four weights add up to 256 * 256 = 65536, which the shift by 16 divides out.
                // They are 64-bit because a node coordinate in 1/256 pixel times such a weight
                // does not fit 32 bits.
                const int64_t w00 = (S - fy) * (S - fx), w01 = (S - fy) * fx, w10 = fy * (S - fx), w11 = fy * fx;
                const int sx = static_cast<int>((a.x * w00 + b.x * w01 + cc.x * w10 + d.x * w11) >> 16);
                const int sy = static_cast<int>((a.y * w00 + b.y * w01 + cc.y * w10 + d.y * w11) >> 16);
                // Node positions count in 1/256 pixel from the pixel's edge, OpenCV's from its
                // centre: 640 is 2.5, which becomes 2.0, the centre of pixel 2.
                const float fxs = sx / 256.0f - 0.5f, fys = sy / 256.0f - 0.5f;
                m.X.at<float>(y, x) = fxs;
                m.Y.at<float>(y, x) = fys;
                // Pixels at or beyond the border are left out, since there the result depends on
                // how each side fills the outside.
                m.Inside[static_cast<size_t>(y) * m.Width + x]
                    = fxs >= 2 && fys >= 2 && fxs <= Bench::PageWidth - 3 && fys <= Bench::PageHeight - 3;
            }
        }
        cv::convertMaps(m.X, m.Y, m.Fixed, m.Fraction, CV_16SC2);
        return m;
    }();
    return maps;
}

cv::Mat OpenCVRemap(const cv::Mat& page)
{
    cv::Mat out;
    // Positions outside the page give 128, a value Agreement does not look at because those pixels
    // are not Inside.
    cv::remap(page, out, Maps().Fixed, Maps().Fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(128));
    return out;
}

// Both interpolate bilinearly, ours with 8-bit weights truncated, OpenCV's with 5-bit fractions rounded. Our four
// weights may sum to 253 and the value is truncated, so on bright paper ours lies up to 3 levels below.
std::string Agreement(const CBytes& ours, const CBytes& theirs, int channels)
{
    const CMaps& m = Maps();
    size_t count = 0, far = 0;
    for (size_t i = 0; i < m.Inside.size(); ++i) {
        if (!m.Inside[i]) {
            continue;
        }
        for (int k = 0; k < channels; ++k) {
            // The bytes are promoted to int before the subtraction, so a negative difference does
            // not wrap.
            far += std::abs(ours[i * channels + k] - theirs[i * channels + k]) > 3 ? 1 : 0;
            ++count;
        }
    }
    // Up to one byte in a thousand may be off: of 10,000,000 compared, 10,000 pass and 10,001
    // fail. Comparing nothing at all counts as a failure.
    if (count == 0 || far * 1000 > count) {
        return std::to_string(far) + " of " + std::to_string(count) + " bytes differ by more than 3";
    }
    return "";
}

// The page and the Mat come as functions, called when a run or check starts and not at
// registration. The lambdas copy them because the parameters are gone by then.
Bench::CComparison Straightening(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), bool gray)
{
    return Bench::CComparison(operation)
        .Ours([page] { OurStraightening(page()); }, "tessel-routine")
        .Theirs("opencv", [mat] { OpenCVRemap(mat()); })
        .Check([page, mat, gray] {
            const CBytes ours = Bench::Bytes(OurStraightening(page()).Ptr());
            return Agreement(gray ? Bench::Inverted(ours) : ours, Bench::Bytes(OpenCVRemap(mat())), gray ? 1 : 3);
        });
}

// Text lines and two block edges of the curved page, projected into the image as the generator would trace them;
// scripted before every run, as the drawn pages' runs clear the script.
void ScriptLines()
{
    static bool made = false;
    static std::vector<LObj::CArray<LObj::CPoint>> lines[2];
    // Later calls skip the tracing and only hand the kept lines over again.
    if (made) {
        Gesso::Test::SetSheetCropHypotheses(true, lines[1]);
        Gesso::Test::SetSheetCropHypotheses(false, lines[0]);
        return;
    }
    made = true;
    Image::CDewarpModel model = CurvedModel();
    // Model coordinates start at the page's middle, so lines run from minus to plus these values
    // and stay 200 short of the edges before projection.
    const double halfWidth = Bench::PageWidth / 2 - 200, halfHeight = Bench::PageHeight / 2 - 200;
    for (int kind = 0; kind < 2; ++kind) {
        // Kind 1 is the 40 text lines and kind 0 the two block edges. The count must be at least
        // 2, because the spacing divides by count - 1.
        const int count = kind == 1 ? 40 : 2;
        for (int l = 0; l < count; ++l) {
            LObj::CArray<LObj::CPoint> line;
            for (int j = 0; j <= 12; ++j) {
                Image::CDewarpLinePoint p;
                // Both run from -1 to 1: j = 0, 6, 12 gives along -1, 0, 1, while the first line
                // has across -1 and the last 1.
                const double along = -1 + j / 6.0, across = -1 + 2.0 * l / (count - 1);
                p.X = kind == 1 ? along * halfWidth : across * halfWidth;
                p.Y = kind == 1 ? across * halfHeight : along * halfHeight;
                // The depth depends on X alone and has to be set before the projection, which
                // reads the point and fills its image position x, y.
                p.Z = model.Surface.Profile.Evaluate(p.X);
                Image::ProjectDewarpPoint(p, model);
                // Projected positions are relative to the page's middle; adding half the page
                // turns them into pixels.
                line.Add(LObj::CPoint(static_cast<int>(p.x + Bench::PageWidth / 2), static_cast<int>(p.y + Bench::PageHeight / 2)));
            }
            lines[kind].push_back(line);
        }
    }
    Gesso::Test::SetSheetCropHypotheses(true, lines[1]);
    Gesso::Test::SetSheetCropHypotheses(false, lines[0]);
}

// Times the solver on lines made from the known curve. The static sets are prepared on the first
// call, so repeated runs cover only the copies, the loss function and the solve.
void Fit()
{
    static const std::vector<Image::CDewarpLineSet> sets = [] {
        Image::CDewarpModel model = CurvedModel();
        std::vector<Image::CDewarpLineSet> s(2);
        const double halfWidth = Bench::PageWidth / 2 - 200, halfHeight = Bench::PageHeight / 2 - 200;
        for (int kind = 0; kind < 2; ++kind) {
            const int count = kind == 1 ? 40 : 2;
            for (int l = 0; l < count; ++l) {
                Image::CDewarpPolyline polyline;
                for (int j = 0; j <= 12; ++j) {
                    Image::CDewarpLinePoint p;
                    const double along = -1 + j / 6.0, across = -1 + 2.0 * l / (count - 1);
                    p.X = kind == 1 ? along * halfWidth : across * halfWidth;
                    p.Y = kind == 1 ? across * halfHeight : along * halfHeight;
                    p.Z = model.Surface.Profile.Evaluate(p.X);
                    Image::ProjectDewarpPoint(p, model);
                    polyline.Add(LObj::CPoint(static_cast<int>(p.x + Bench::PageWidth / 2), static_cast<int>(p.y + Bench::PageHeight / 2)));
                }
                // Resampling works in page pixels, so it comes before the points are moved back to
                // the centre.
                Image::ResampleDewarpPolyline(polyline, Bench::PageWidth, Bench::PageHeight);
                Image::CDewarpLine line;
                for (const LObj::CPoint& q : polyline) {
                    Image::CDewarpLinePoint p;
                    // Undoes the shift to page pixels, as the fit takes positions relative to the
                    // page's middle.
                    p.x = q.x - Bench::PageWidth / 2;
                    p.y = q.y - Bench::PageHeight / 2;
                    line.Add(p);
                }
                s[kind].Add(line);
            }
        }
        return s;
    }();
    // Fresh copies let every run start from the same lines.
    Image::CDewarpLineSet a = sets[0], b = sets[1];
    // Only the focal length is given. The curve's parameters are left for the solver to find, and
    // its answer is not kept because just the time matters here.
    Image::CDewarpModel initial;
    initial.Focal = 1000.0;
    const LObj::CPtr<Image::ILMFunction> loss(new Image::CDewarpLossFunction(a, b, initial));
    Image::CFixedSizeVector p;
    Image::LevenbergMarquardtSolve(loss, p);
}

// Covers line lookup, fit, grid and straightening in one figure, beside the parts timed
// separately. Reading every row brings the pixel work into the time.
void WholeDewarp()
{
    ScriptLines();
    Bench::ReadEveryRow(Bench::RunByName(L"Image.DewarpTransformer", Bench::GrayPage(), nullptr).Ptr());
}

void BuildGrid()
{
    Image::CDewarpModel model = CurvedModel();
    Image::CDewarpNodeGrid g;
    const int shifts[2] = { 8, 8 };
    Image::BuildDewarpNodeGrid(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight), model, shifts, g);
}

// The A4 text page drawn curved, gently and strongly, as our gray and bitonal images and Leptonica's 8 and 1 bpp.
struct CDrawnPage {
    CurvedPages::CCurvedPage Page;
    // Gray holds ink and GrayPix brightness; the two bitonal forms both mark every pixel with any
    // ink as black.
    LObj::CPtr<Image::IImage> Gray, Bitonal;
    PIX* GrayPix = nullptr;
    PIX* BitonalPix = nullptr;
};

// Draws each page once and keeps it. The pix are owned by the static array, so callers must not
// destroy them; a non-null GrayPix marks the page as made.
const CDrawnPage& Drawn(bool strong)
{
    static CDrawnPage pages[2];
    CDrawnPage& d = pages[strong ? 1 : 0];
    if (d.GrayPix != nullptr) {
        return d;
    }
    const double gentle[7] = { 0, 0, 0, 0, 1.5e-5, 0, 0 };
    const double bent[7] = { 0.02, -0.015, 0.01, 0.01, 4e-5, 1e-8, 0 };
    d.Page = CurvedPages::MakeCurvedPage(Bench::PageWidth, Bench::PageHeight, strong ? bent : gentle, 31);
    const int w = d.Page.Width, h = d.Page.Height;
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    d.Gray = services->CreateWritableGrayImage(w, h, 300);
    d.Bitonal = services->CreateWritableBWImage(w, h, 300);
    const auto gray = LObj::CPtr<Image::IGrayImageWriter>(dynamic_cast<Image::IGrayImageWriter*>(d.Gray->GetWriter().Ptr()));
    const auto rle = LObj::CPtr<Image::IRLEImageWriter>(dynamic_cast<Image::IRLEImageWriter*>(d.Bitonal->GetWriter().Ptr()));
    d.GrayPix = pixCreate(w, h, 8);
    d.BitonalPix = pixCreate(w, h, 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* ink = d.Page.Ink.data() + static_cast<size_t>(y) * w;
        Image::CGrayColor* row = gray->GetLineBuffer(y);
        int16_t* runs = rle->GetLineBuffer(y);
        l_uint32* grayRow = pixGetData(d.GrayPix) + y * pixGetWpl(d.GrayPix);
        l_uint32* bitRow = pixGetData(d.BitonalPix) + y * pixGetWpl(d.BitonalPix);
        for (int x = 0; x < w; ++x) {
            row[x].Value = ink[x];
            // Leptonica's page is brightness, so blank paper with ink 0 becomes 255 and ink 200
            // becomes 55.
            SET_DATA_BYTE(grayRow, x, 255 - ink[x]);
            if (ink[x] != 0) {
                SET_DATA_BIT(bitRow, x);
                // A run starts where the left neighbour is blank. Testing x == 0 first avoids
                // reading before the row.
                if (x == 0 || ink[x - 1] == 0) {
                    *runs++ = static_cast<int16_t>(x);
                }
                // The end is one past the last ink pixel, so a lone pixel at x = 5 passes both
                // tests and writes 5 and 6. At the right edge the first test spares a read beyond
                // the row.
                if (x + 1 == w || ink[x + 1] == 0) {
                    *runs++ = static_cast<int16_t>(x + 1);
                }
            }
        }
        *runs++ = Image::RLE_END;
        *runs++ = -1;
        // The pointer now stands past the terminator pair, which tells the writer how much of the
        // buffer the line uses; it is set before the line is released.
        rle->SetLineEnd(y, runs);
        gray->ReleaseLine(y);
        rle->ReleaseLine(y);
    }
    return d;
}

void OurPageLines(bool strong)
{
    static const auto generator = Bench::Create<Image::ISheetCropHypotesesGeneratorNew>(L"Image.SheetCropHypotesesGeneratorNew");
    static const auto params = Bench::Create<Image::ISheetCropHypotesesGeneratorParamsNew>(L"Image.SheetCropHypotesesGeneratorParamsNew");
    // Lines scripted by an earlier WholeDewarp run would be returned in place of those found on
    // the drawn page.
    Gesso::Test::ClearSheetCropHypotheses();
    generator->Run(Drawn(strong).Bitonal.Ptr(), params.Ptr());
    // Both kinds are fetched, true for text lines and false for block edges as in ScriptLines, so
    // that the time covers getting the results out too.
    for (bool kind : { true, false }) {
        double a = 0, b = 0, c = 20;
        LObj::CArray<LObj::CPtr<Image::ISheetCropHypothesis>> hypotheses;
        generator->GetHypotheses(kind, &a, &b, &c, hypotheses);
    }
}

// The centres are destroyed at once, so their release is part of the measured time.
void LeptonicaLineCentres(bool strong)
{
    PTAA* centres = dewarpGetTextlineCenters(Drawn(strong).BitonalPix, 0);
    ptaaDestroy(&centres);
}

// The script is cleared so that the dewarp works from the lines of the drawn page itself. Rows are
// read before returning, which puts the pixel work inside the timing.
LObj::CPtr<Image::IImage> OurDrawnDewarp(bool strong)
{
    Gesso::Test::ClearSheetCropHypotheses();
    const LObj::CPtr<Image::IImage> result = Bench::RunByName(L"Image.DewarpTransformer", Drawn(strong).Gray.Ptr(), nullptr);
    Bench::ReadEveryRow(result.Ptr());
    return result;
}

PIX* LeptonicaDewarp(bool strong)
{
    // Stays null if the call delivers no page, a case DrawnCheck tests for. Otherwise the caller
    // owns the result.
    PIX* out = nullptr;
    dewarpSinglePage(Drawn(strong).GrayPix, 0, 1, 1, 0, &out, nullptr, 0);
    return out;
}

// The largest spread of the letters' middles along any line (ink at least 192), as the tests measure it.
double Spread(const Bench::CBytes& ink, int width, int height, int& lines)
{
    return CurvedPages::LargestMiddleSpread(ink, width, height, 192, 20, lines);
}

std::string DrawnCheck(bool strong)
{
    const CDrawnPage& d = Drawn(strong);
    int ourLines = 0, theirLines = 0;
    const LObj::CPtr<Image::IImage> ours = OurDrawnDewarp(strong);
    // The dewarped image need not have the drawn page's size, so its own width and height go into
    // the measurement.
    const LObj::CPtr<Image::IImageInfo> info = ours->GetImageInfo();
    const double our = Spread(Bench::Bytes(ours.Ptr()), info->GetWidth(), info->GetHeight(), ourLines);
    PIX* theirs = LeptonicaDewarp(strong);
    // Printed as it is when Leptonica gives no result, since a real spread is not negative.
    double their = -1;
    if (theirs != nullptr) {
        // The spread is measured on ink, so Leptonica's brightness is inverted first.
        their = Spread(Bench::Inverted(Bench::Bytes(theirs)), pixGetWidth(theirs), pixGetHeight(theirs), theirLines);
        pixDestroy(&theirs);
    }
    std::printf("%s page, drawn lines bend by %.1f px: after ours %.1f px (%d of %d lines seen), after dewarpSinglePage %.1f px"
                " (%d lines seen)\n",
        strong ? "strongly bent" : "gently bent", CurvedPages::DrawnSpread(d.Page), our, ourLines, d.Page.LineCount, their,
        theirLines);
    // Only our side can fail: Leptonica's figure is just printed. Counting the lines keeps a
    // result that lost some from passing on the rest: with 40 drawn, 39 seen fails even at a bend
    // of 1 px.
    return ourLines >= d.Page.LineCount && our <= 3 ? "" : "our dewarp leaves the drawn lines bent by " + std::to_string(our) + " px";
}

// The && chain goes on to the next comparison only while Add returns true. Each part of the whole
// dewarp carries its own label, so the split of the time shows beside the total.
const bool registered = Bench::Add(Straightening("gray_dewarp_straighten", Bench::GrayPage, Bench::GrayMat, true))
    && Bench::Add(Straightening("rgb_dewarp_straighten", Bench::RGBPage, Bench::RGBMat, false))
    && Bench::Add(Bench::CComparison("gray_dewarp_whole")
                      .Ours(Fit, "tessel-fit")
                      .Ours(BuildGrid, "tessel-grid")
                      .Ours([] { OurStraightening(Bench::GrayPage()); }, "tessel-straighten")
                      .Ours(WholeDewarp, "tessel")
                      .Requires(L"Image.DewarpTransformer"))
    && Bench::Add(Bench::CComparison("bw_dewarp_pagelines")
                      .Ours([] { OurPageLines(true); })
                      .Theirs("leptonica", [] { LeptonicaLineCentres(true); }))
    && Bench::Add(Bench::CComparison("gray_dewarp_drawn_gentle")
                      .Ours([] { OurDrawnDewarp(false); })
                      .Theirs("leptonica", [] { PIX* out = LeptonicaDewarp(false); pixDestroy(&out); })
                      .Check([] { return DrawnCheck(false); })
                      .Requires(L"Image.DewarpTransformer"))
    && Bench::Add(Bench::CComparison("gray_dewarp_drawn_strong")
                      .Ours([] { OurDrawnDewarp(true); })
                      .Theirs("leptonica", [] { PIX* out = LeptonicaDewarp(true); pixDestroy(&out); })
                      .Check([] { return DrawnCheck(true); })
                      .Requires(L"Image.DewarpTransformer"));

} // namespace
