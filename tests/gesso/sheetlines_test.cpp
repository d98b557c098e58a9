// The sheet-crop generator's own page lines: text lines and block edges on drawn curved pages, the script
// winning while set, pages with nothing to find, and its parameters.
#include <chrono>
#include <cmath>
#include <crt/crt.h>
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/curvedpages.h"
#include "support/scanpages.h"
#include "support/testarchives.h"
#include "support/testsupport.h"

using namespace TestSupport;
using CurvedPages::CImagePoint;

namespace {

typedef LObj::CArray<LObj::CPoint> CPolyline;

struct CFound {
    std::vector<CPolyline> Lines, Edges;
};

CFound Find(const Image::IImage* image, LObj::CPtr<Image::ISheetCropHypotesesGeneratorParamsNew> params = {})
{
    const LObj::CPtr<Image::ISheetCropHypotesesGeneratorNew> generator
        = Create<Image::ISheetCropHypotesesGeneratorNew>(L"Image.SheetCropHypotesesGeneratorNew");
    if (params == nullptr) {
        params = Create<Image::ISheetCropHypotesesGeneratorParamsNew>(L"Image.SheetCropHypotesesGeneratorParamsNew");
    }
    generator->Run(image, params.Ptr());
    CFound found;
    for (bool kind : { true, false }) {
        double a = 0, b = 0, c = 20;
        LObj::CArray<LObj::CPtr<Image::ISheetCropHypothesis>> hypotheses;
        generator->GetHypotheses(kind, &a, &b, &c, hypotheses);
        for (const LObj::CPtr<Image::ISheetCropHypothesis>& h : hypotheses) {
            (kind ? found.Lines : found.Edges).push_back(h->GetPoints());
        }
    }
    return found;
}

// The drawn curve's other coordinate where its coordinate along (x for lines, y for edges) is at.
double Across(const std::vector<CImagePoint>& curve, double at, bool alongX)
{
    double best = 1e9, value = 0;
    for (const CImagePoint& q : curve) {
        const double d = std::fabs((alongX ? q.X : q.Y) - at);
        if (d < best) {
            best = d;
            value = alongX ? q.Y : q.X;
        }
    }
    return best <= 2 ? value : 1e9;
}

// Every polyline point inside the image, a letter height or more from the next, and a twentieth of the mean side
// or more where a polyline has more than two (so that the dewarp's sampling keeps them), at most a few dozen
// polylines of a kind.
void ExpectSane(const std::vector<CPolyline>& polylines, int w, int h, double letter = CurvedPages::MinLetterHeight)
{
    EXPECT_LE(polylines.size(), 40u);
    for (const CPolyline& p : polylines) {
        ASSERT_GE(p.Size(), 2);
        for (int i = 0; i < p.Size(); ++i) {
            EXPECT_TRUE(p[i].x >= 0 && p[i].y >= 0 && p[i].x < w && p[i].y < h) << p[i].x << "," << p[i].y;
            if (i > 0) {
                const double gap = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
                EXPECT_GE(gap, letter);
                EXPECT_TRUE(p.Size() == 2 || gap >= (w + h) / 2 / 20) << gap;
            }
        }
    }
}

void ExpectLinesOfPage(const double p[7], const char* what)
{
    SCOPED_TRACE(what);
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(1500, 1250, p, 7);
    for (bool bitonal : { false, true }) {
        LObj::CPtr<Image::IImage> image = MakeGrayImage(page.Width, page.Height, page.Ink);
        if (bitonal) {
            LObj::CPtr<Image::IImage> black;
            Create<Image::IImageTransformer>(L"Image.MainBinarizer")->Transform(black, image.Ptr(), nullptr, nullptr);
            image = black;
        }
        const CFound found = Find(image.Ptr());
        ExpectSane(found.Lines, page.Width, page.Height);
        ExpectSane(found.Edges, page.Width, page.Height);
        // Every full line once, top to bottom, within a third of the lowest letter of its drawn middle; the
        // short last line, the rule and the picture not at all.
        ASSERT_EQ(static_cast<int>(found.Lines.size()), page.LineCount);
        const double tolerance = CurvedPages::MinLetterHeight / 3.0;
        for (int k = 0; k < page.LineCount; ++k) {
            const CPolyline& line = found.Lines[static_cast<size_t>(k)];
            EXPECT_GE(line[line.Size() - 1].x - line[0].x, page.Width / 2);
            for (const LObj::CPoint& q : line) {
                EXPECT_NEAR(q.y, Across(page.Middles[static_cast<size_t>(k)], q.x, true), tolerance)
                    << "line " << k << " at x " << q.x;
            }
        }
        // The block's left and right edges, each through every full line's end.
        ASSERT_EQ(found.Edges.size(), 2u);
        for (int side = 0; side < 2; ++side) {
            const CPolyline& edge = found.Edges[static_cast<size_t>(side)];
            const std::vector<CImagePoint>& drawn = side == 0 ? page.LeftEdge : page.RightEdge;
            EXPECT_LE(std::abs(edge[0].y - drawn.front().Y), tolerance);
            EXPECT_LE(std::abs(edge[edge.Size() - 1].y - drawn.back().Y), tolerance);
            for (const LObj::CPoint& q : edge) {
                EXPECT_NEAR(q.x, Across(side == 0 ? page.LeftEdge : page.RightEdge, q.y, false), tolerance)
                    << "edge " << side << " at y " << q.y;
            }
        }
    }
}

TEST(SheetLines, TextLinesAndBlockEdgesOfCurvedPages)
{
    const double flat[7] = { 0, 0, 0, 0, 0, 0, 0 };
    ExpectLinesOfPage(flat, "flat");
    const double gentle[7] = { 0, 0, 0, 0, 1.2e-4, 0, 0 };
    ExpectLinesOfPage(gentle, "gentle");
    const double strong[7] = { 0.02, -0.015, 0.01, 0.02, 2e-4, 1e-7, 0 };
    ExpectLinesOfPage(strong, "strong");
}

// The scan-like page (paragraphs in bold, normal and faint ink on drifting paper, specks and blots), gray, colour
// and its strokes and specks as a bitonal page, at 150 dpi (A4), 300 and 600 dpi (the top of A4): enough lines for the fit and nothing
// wild; the page binarized by one global threshold, which blackens the shadowed paper, nothing wild either.
TEST(SheetLines, ScanLikePagesGiveTheirParagraphs)
{
    for (const int dpi : { 150, 300, 600 }) {
        const int w = 2480 * dpi / 300, h = dpi == 150 ? 1754 : 1800;
        const double letter = 26.0 * dpi / 300; // x-height
        const ScanPages::CScanPage page = ScanPages::MakeScanPage(w, h, dpi, 11);
        const LObj::CPtr<Image::IImage> gray = MakeGrayImage(w, h, page.Ink, dpi);
        const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(w, h, page.BGR, dpi);
        const LObj::CPtr<Image::IImageTransformer> binarizer = Create<Image::IImageTransformer>(L"Image.MainBinarizer");
        std::vector<uint8_t> strokes(page.Speckled);
        for (uint8_t& v : strokes) {
            v = v != 0 ? 255 : 0;
        }
        LObj::CPtr<Image::IImage> clean, global;
        binarizer->Transform(clean, MakeGrayImage(w, h, strokes, dpi).Ptr(), nullptr, nullptr);
        const LObj::CPtr<Image::IBinarizationParams> otsu = Create<Image::IBinarizationParams>(L"Image.BinarizationParams");
        otsu->SetMethod(1);
        binarizer->Transform(global, gray.Ptr(), otsu.Ptr(), nullptr);
        for (const Image::IImage* image : { gray.Ptr(), rgb.Ptr(), clean.Ptr(), global.Ptr() }) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, colority " + std::to_string(image->GetColority()));
            const CFound found = Find(image);
            ExpectSane(found.Lines, w, h, letter);
            ExpectSane(found.Edges, w, h, letter);
            if (image != global.Ptr()) {
                EXPECT_GE(found.Lines.size(), dpi == 150 ? 30u : dpi == 300 ? 15u : 8u);
                EXPECT_GE(found.Edges.size(), dpi == 600 ? 1u : 2u);
            }
            // Text lines run across the text column, and block edges down it.
            for (const CPolyline& line : found.Lines) {
                EXPECT_LT(std::abs(line[line.Size() - 1].y - line[0].y), w / 40);
            }
            for (const CPolyline& edge : found.Edges) {
                EXPECT_LT(std::abs(edge[edge.Size() - 1].x - edge[0].x), h / 40);
            }
        }
    }
}

TEST(SheetLines, TheScriptWinsWhileSet)
{
    const double gentle[7] = { 0, 0, 0, 0, 1.2e-4, 0, 0 };
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(900, 700, gentle, 3);
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(page.Width, page.Height, page.Ink);
    const CFound own = Find(image.Ptr());
    EXPECT_GE(own.Lines.size(), 5u);
    EXPECT_EQ(own.Edges.size(), 2u);
    Gesso::Test::SetSheetCropHypotheses(true, {});
    CFound scripted = Find(image.Ptr());
    EXPECT_EQ(scripted.Lines.size(), 0u);
    EXPECT_EQ(scripted.Edges.size(), 0u);
    CPolyline line;
    line.Add(LObj::CPoint(1, 2));
    line.Add(LObj::CPoint(3, 4));
    Gesso::Test::SetSheetCropHypotheses(false, { line });
    scripted = Find(image.Ptr());
    EXPECT_EQ(scripted.Lines.size(), 0u);
    ASSERT_EQ(scripted.Edges.size(), 1u);
    EXPECT_EQ(scripted.Edges[0][1], LObj::CPoint(3, 4));
    Gesso::Test::ClearSheetCropHypotheses();
    EXPECT_EQ(Find(image.Ptr()).Lines.size(), own.Lines.size());
}

// Blank, noise, a photo-like page without text, one line, thin images: too few lines or none, points inside.
TEST(SheetLines, PagesWithoutTextGiveFewLinesOrNone)
{
    const int w = 800, h = 600;
    std::vector<uint8_t> blank(w * h, 12), noise(w * h), photo(w * h), one(w * h, 0);
    crt_srand(5);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(crt_rand() % 256);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Smooth shading with large round shapes.
            const double r1 = std::hypot(x - 250.0, y - 300.0), r2 = std::hypot(x - 600.0, y - 200.0);
            photo[y * w + x] = static_cast<uint8_t>(40 + x / 8 + (r1 < 150 ? 120 : 0) + (r2 < 90 ? 80 : 0));
        }
    }
    for (int x = 100; x < 700; ++x) {
        if (x % 30 < 18) {
            for (int y = 290; y < 314; ++y) {
                one[y * w + x] = 255;
            }
        }
    }
    for (const std::vector<uint8_t>* ink : { &blank, &noise, &photo, &one }) {
        const CFound found = Find(MakeGrayImage(w, h, *ink).Ptr());
        EXPECT_LE(found.Lines.size(), 1u);
        EXPECT_EQ(found.Edges.size(), 0u);
        ExpectSane(found.Lines, w, h);
    }
    for (const CSize size : { CSize(1, 500), CSize(500, 1), CSize(1, 1), CSize(31, 31) }) {
        const CFound found = Find(MakeGrayImage(size.Width, size.Height, std::vector<uint8_t>(size.Width * size.Height, 255)).Ptr());
        EXPECT_EQ(found.Lines.size() + found.Edges.size(), 0u);
    }
    const CFound rgb = Find(MakeRGBImage(w, h, std::vector<uint8_t>(3 * w * h, 200)).Ptr());
    EXPECT_EQ(rgb.Lines.size() + rgb.Edges.size(), 0u);
}

TEST(SheetLines, TenThousandSpecksTakeLinearTime)
{
    const int w = 2480, h = 3508;
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
    crt_srand(9);
    for (int i = 0; i < 10000; ++i) {
        const int x = crt_rand() % (w - 12), y = crt_rand() % (h - 12), side = 2 + crt_rand() % 10;
        for (int dy = 0; dy < side; ++dy) {
            for (int dx = 0; dx < side; ++dx) {
                ink[static_cast<size_t>(y + dy) * w + x + dx] = 255;
            }
        }
    }
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(w, h, ink);
    const auto start = std::chrono::steady_clock::now();
    const CFound found = Find(image.Ptr());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    ExpectSane(found.Lines, w, h);
    EXPECT_EQ(found.Edges.size(), 0u);
}

TEST(SheetLines, ParametersSetCheckAndArchive)
{
    const LObj::CPtr<Image::ISheetCropHypotesesGeneratorParamsNew> params
        = Create<Image::ISheetCropHypotesesGeneratorParamsNew>(L"Image.SheetCropHypotesesGeneratorParamsNew");
    EXPECT_EQ(params->GetMinLetterHeight(), 8);
    EXPECT_EQ(params->GetThreshold(), 24);
    EXPECT_INTERNAL_ERROR(params->SetMinLetterHeight(0), "gesso", 931);
    EXPECT_INTERNAL_ERROR(params->SetThreshold(256), "gesso", 932);
    EXPECT_INTERNAL_ERROR(params->SetThreshold(0), "gesso", 932);
    params->SetMinLetterHeight(20);
    params->SetThreshold(60);
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 1, 20, 0, 0, 0, 60, 0, 0, 0 }));
    const LObj::CPtr<Image::ISheetCropHypotesesGeneratorParamsNew> loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetMinLetterHeight(), 20);
    EXPECT_EQ(loaded->GetThreshold(), 60);
    DeserializeBytes(loaded.Ptr(), { 0 });
    EXPECT_EQ(loaded->GetMinLetterHeight(), 20) << "version 0 holds no fields";
    const LObj::CPtr<Image::ISheetCropHypotesesGeneratorParamsNew> old
        = Create<Image::ISheetCropHypotesesGeneratorParamsNew>(L"Image.SheetCropHypotesesGeneratorParamsNew");
    DeserializeBytes(old.Ptr(), { 0 });
    EXPECT_EQ(old->GetThreshold(), 24);
    EXPECT_CHECK_ERROR(DeserializeBytes(old.Ptr(), { 1, 0, 0, 0, 0, 60, 0, 0, 0 }), L"ERR_BAD_ARCHIVE", L"memory");
    EXPECT_CHECK_ERROR(DeserializeBytes(old.Ptr(), { 2 }), L"ERR_BAD_ARCHIVE_VERSION", L"memory");
    // Letters lower than the least height are not letters: the 18 to 30 pixel page has no lines for 40.
    const double flat[7] = { 0, 0, 0, 0, 0, 0, 0 };
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(900, 700, flat, 3);
    params->SetMinLetterHeight(40);
    EXPECT_EQ(Find(MakeGrayImage(page.Width, page.Height, page.Ink).Ptr(), params).Lines.size(), 0u);
    // A threshold above the ink finds no ink.
    params->SetMinLetterHeight(8);
    params->SetThreshold(255);
    std::vector<uint8_t> gray = page.Ink;
    for (uint8_t& v : gray) {
        v = v != 0 ? 200 : 0;
    }
    EXPECT_EQ(Find(MakeGrayImage(page.Width, page.Height, gray).Ptr(), params).Lines.size(), 0u);
}

} // namespace
