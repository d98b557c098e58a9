// The double-page split through the loader: drawn spreads at three skews and turned a quarter, the passes and
// steps the run-by-name log shows, the orientation rules, the unanalysed result, images too small or too long,
// the same result whatever strips the source comes in, and the failures.
#include <cmath>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "idoublepagesplit.h"
#include "support/spreadpages.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

using Trellis::Geometry::CFQuadrangle;

class DoublePageSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        split = Create<Image::IDoublePageSplit>(L"Image.DoublePageSplit");
        params = Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
    }
    LObj::CPtr<Image::IDoublePageSplitResult> Detect(const Image::IImage* image, const LObj::IObject* with) const
    {
        LObj::CPtr<Image::IDoublePageSplitResult> result;
        split->Detect(result, image, with);
        return result;
    }
    LObj::CPtr<Image::IDoublePageSplitResult> Detect(const Image::IImage* image) const
    {
        return Detect(image, params.Ptr());
    }

    LObj::CPtr<Image::IDoublePageSplit> split;
    LObj::CPtr<Image::IDoublePageSplitParams> params;
};

LObj::CPtr<Image::IImage> SpreadImage(const ScanPages::CSpread& spread)
{
    return MakeGrayImage(spread.Width, spread.Height, spread.Ink);
}

std::vector<CFQuadrangle> Pages(const Image::IDoublePageSplitResult* result)
{
    LObj::CArray<CFQuadrangle> pages;
    result->GetPages(pages);
    return { pages[0], pages[1] };
}

std::vector<LObj::CRect> Rects(const Image::IDoublePageSplitResult* result)
{
    LObj::CArray<LObj::CRect> rects;
    result->GetPageRects(rects);
    return { rects[0], rects[1] };
}

// Every field, for comparing two results.
std::string Text(const Image::IDoublePageSplitResult* result)
{
    std::string text = std::to_string(result->GetAngle()) + " " + std::to_string(result->GetLeftPageWidth());
    for (const CFQuadrangle& page : Pages(result)) {
        for (int i = 0; i < 4; ++i) {
            text += " " + std::to_string(page[i].x) + "," + std::to_string(page[i].y);
        }
    }
    for (const LObj::CRect& r : Rects(result)) {
        text += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom);
    }
    return text + " " + std::to_string(result->GetSplitTopX()) + " " + std::to_string(result->GetSplitBottomX()) + " "
        + std::to_string(result->GetScore()) + " " + std::to_string(result->GetOrientation());
}

void ExpectUnanalysed(const Image::IDoublePageSplitResult* result, const std::string& what)
{
    ASSERT_NE(result, nullptr) << what;
    EXPECT_EQ(result->GetAngle(), 180.0) << what;
    EXPECT_EQ(result->GetLeftPageWidth(), -1) << what;
    EXPECT_EQ(result->GetSplitTopX(), -1) << what;
    EXPECT_EQ(result->GetSplitBottomX(), -1) << what;
    EXPECT_EQ(result->GetScore(), 0) << what;
    EXPECT_EQ(result->GetOrientation(), 0) << what;
    for (const LObj::CRect& r : Rects(result)) {
        EXPECT_EQ(r, LObj::CRect(0, 0, 0, 0)) << what;
    }
    for (const CFQuadrangle& page : Pages(result)) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(page[i], CFPoint(0, 0)) << what;
        }
    }
}

// The signed distance of p from the line through a and b, and the cosine between two directions.
double Off(const CFPoint& a, const CFPoint& b, const CFPoint& p)
{
    return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}
double Cosine(const CFPoint& p1, const CFPoint& p2, const CFPoint& q1, const CFPoint& q2)
{
    const double ux = p2.x - p1.x, uy = p2.y - p1.y, vx = q2.x - q1.x, vy = q2.y - q1.y;
    return (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
}

// Pages whose inner edge is the split line from a to b (in the detection frame's corner order top-right and
// bottom-right of the first page, top-left and bottom-left of the second) and whose other edges along it are square
// to it; first is the index the frame's top-left corner has (3 once turned back: the corners start at the second).
void ExpectPagesOnTheSplitLine(const std::vector<CFQuadrangle>& pages, const CFPoint& a, const CFPoint& b,
    const std::string& what, int first = 0)
{
    auto at = [first](const CFQuadrangle& page, int corner) { return page[(corner + first) % 4]; };
    for (const CFPoint& p : { at(pages[0], 1), at(pages[0], 2), at(pages[1], 0), at(pages[1], 3) }) {
        EXPECT_NEAR(Off(a, b, p), 0.0, 1e-6) << what;
    }
    for (const CFQuadrangle& page : pages) {
        EXPECT_NEAR(Cosine(at(page, 0), at(page, 1), a, b), 0.0, 1e-6) << what;
        EXPECT_NEAR(Cosine(at(page, 3), at(page, 2), a, b), 0.0, 1e-6) << what;
    }
}

std::vector<std::string> RunByNameLog()
{
    std::vector<std::string> names;
    for (const auto& entry : Gesso::Test::GetRunByNameLog()) {
        names.push_back(entry.Transformer);
    }
    return names;
}

int Count(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

} // namespace

TEST_F(DoublePageSplit, DrawnSpreadsAtThreeSkews)
{
    for (const double degrees : { -2.0, 0.0, 1.5 }) {
        const std::string what = "turned by " + std::to_string(degrees);
        const ScanPages::CSpread spread = ScanPages::MakeSpread(2000, 1400, 960, degrees, 7);
        const auto result = Detect(SpreadImage(spread).Ptr());
        EXPECT_EQ(result->GetOrientation(), 1) << what;
        EXPECT_NEAR(result->GetSplitTopX(), spread.FoldTopX, 20) << what;
        EXPECT_NEAR(result->GetSplitBottomX(), spread.FoldBottomX, 20) << what;
        const double drawn = std::atan((spread.FoldBottomX - spread.FoldTopX) / 1400) * 57.29577951308232;
        EXPECT_NEAR(result->GetAngle(), drawn, 0.3) << what;
        EXPECT_GT(result->GetScore(), 0) << what;
        const CFPoint top(result->GetSplitTopX(), 0), bottom(result->GetSplitBottomX(), 1400);
        ExpectPagesOnTheSplitLine(Pages(result.Ptr()), top, bottom, what);
        // The left page's width is the split line's distance from the farther left corner.
        const CFPoint corner = result->GetSplitTopX() < result->GetSplitBottomX() ? CFPoint(0, 1400) : CFPoint(0, 0);
        EXPECT_EQ(result->GetLeftPageWidth(), static_cast<int>(std::fabs(Off(top, bottom, corner)) + 0.5)) << what;
    }
}

TEST_F(DoublePageSplit, SpreadTurnedAQuarter)
{
    const ScanPages::CSpread spread = ScanPages::MakeSpread(2000, 1400, 960, 1.5, 7);
    const ScanPages::CSpread turned = ScanPages::TurnSpreadQuarter(spread);
    for (const bool detect : { true, false }) {
        params->SetDetectOrientation(detect); // false: Orientation 0, by the aspect: portrait
        const auto result = Detect(SpreadImage(turned).Ptr());
        EXPECT_EQ(result->GetOrientation(), 2);
        EXPECT_NEAR(result->GetSplitTopX(), spread.FoldTopX, 20);
        EXPECT_NEAR(result->GetSplitBottomX(), spread.FoldBottomX, 20);
        const double drawn = std::atan((spread.FoldBottomX - spread.FoldTopX) / 1400) * 57.29577951308232;
        EXPECT_NEAR(result->GetAngle(), drawn - 90, 0.3);
        // In the image as given: the split line runs from the right edge at y = SplitTopX to the left edge at
        // y = SplitBottomX.
        ExpectPagesOnTheSplitLine(Pages(result.Ptr()), CFPoint(1400, result->GetSplitTopX()),
            CFPoint(0, result->GetSplitBottomX()), "turned", 3);
    }
}

TEST_F(DoublePageSplit, SecondPassRunsOnlyBelowTheThreshold)
{
    const ScanPages::CSpread spread = ScanPages::MakeSpread(1000, 700, 480, 1.0, 3);
    const auto image = SpreadImage(spread);
    params->SetDetectOrientation(false);
    params->SetScoreThreshold(0);
    Gesso::Test::ClearRunByNameLog();
    const auto first = Detect(image.Ptr());
    std::vector<std::string> log = RunByNameLog();
    EXPECT_EQ(Count(log, "Image.GradientMagnitudeCalculator"), 0);
    EXPECT_EQ(Count(log, "Image.FastHoughTransformerTransformer"), 2); // the first pass, the page geometry
    // At the first pass's score: no second pass either.
    params->SetScoreThreshold(first->GetScore());
    Gesso::Test::ClearRunByNameLog();
    EXPECT_EQ(Text(Detect(image.Ptr()).Ptr()), Text(first.Ptr()));
    EXPECT_EQ(Count(RunByNameLog(), "Image.GradientMagnitudeCalculator"), 0);
    // Above it the second pass runs, and its line and score are kept whatever they are.
    params->SetScoreThreshold(first->GetScore() + 1);
    Gesso::Test::ClearRunByNameLog();
    const auto second = Detect(image.Ptr());
    log = RunByNameLog();
    EXPECT_EQ(Count(log, "Image.GradientMagnitudeCalculator"), 1);
    EXPECT_EQ(Count(log, "Image.MorphologicalFilter"), 1);
    EXPECT_EQ(Count(log, "Image.FastHoughTransformerTransformer"), 3);
    params->SetScoreThreshold(1000000);
    EXPECT_EQ(Text(Detect(image.Ptr()).Ptr()), Text(second.Ptr()));
    EXPECT_NE(second->GetScore(), first->GetScore());
    // Switched off, whatever the threshold.
    params->SetUseSecondPass(false);
    Gesso::Test::ClearRunByNameLog();
    EXPECT_EQ(Text(Detect(image.Ptr()).Ptr()), Text(first.Ptr()));
    EXPECT_EQ(Count(RunByNameLog(), "Image.GradientMagnitudeCalculator"), 0);
}

TEST_F(DoublePageSplit, OrientationRules)
{
    const ScanPages::CSpread spread = ScanPages::MakeSpread(1000, 700, 480, 0.0, 5);
    const auto image = SpreadImage(spread);
    params->SetDetectOrientation(false);
    // Given as 1 or 2, it is used; 2 turns the frame: the angle near -90 and the pages in the image as given.
    params->SetOrientation(1);
    EXPECT_EQ(Detect(image.Ptr())->GetOrientation(), 1);
    params->SetOrientation(2);
    const auto turned = Detect(image.Ptr());
    EXPECT_EQ(turned->GetOrientation(), 2);
    EXPECT_NEAR(turned->GetAngle(), -90, 45);
    for (const CFQuadrangle& page : Pages(turned.Ptr())) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(page[i].x, -50);
            EXPECT_LE(page[i].x, 1050);
        }
    }
    // 0: by the aspect.
    params->SetOrientation(0);
    EXPECT_EQ(Detect(image.Ptr())->GetOrientation(), 1);
    const auto portrait = MakeGrayImage(700, 1000, ScanPages::TurnSpreadQuarter(spread).Ink);
    EXPECT_EQ(Detect(portrait.Ptr())->GetOrientation(), 2);
    // At least twice as high as wide: 2 whatever the parameters say, an unknown orientation too.
    const ScanPages::CSpread tall = ScanPages::TurnSpreadQuarter(ScanPages::MakeSpread(1000, 500, 480, 0.0, 5));
    const auto tallImage = SpreadImage(tall);
    for (const int orientation : { 0, 1, 2, 7, -1 }) {
        params->SetOrientation(orientation);
        for (const bool detect : { false, true }) {
            params->SetDetectOrientation(detect);
            EXPECT_EQ(Detect(tallImage.Ptr())->GetOrientation(), 2) << orientation << " " << detect;
        }
    }
    // An unknown orientation the detection would use is refused before any work; detected, it is not read.
    for (const int orientation : { 3, -1, 2147483647 }) {
        params->SetOrientation(orientation);
        params->SetDetectOrientation(false);
        Gesso::Test::ClearRunByNameLog();
        EXPECT_INTERNAL_ERROR(Detect(image.Ptr()), "doublepagesplitdetector", 232);
        EXPECT_TRUE(RunByNameLog().empty());
        params->SetDetectOrientation(true);
        EXPECT_EQ(Detect(image.Ptr())->GetOrientation(), 1);
    }
}

TEST_F(DoublePageSplit, UnanalysedResult)
{
    // Bitonal: whatever the parameters, none included.
    const auto bitonal = MakeRandomImage(Image::C_BW, 60, 40, 3);
    ExpectUnanalysed(Detect(bitonal.Ptr()).Ptr(), "bitonal");
    ExpectUnanalysed(Detect(bitonal.Ptr(), nullptr).Ptr(), "bitonal, no parameters");
    ExpectUnanalysed(Detect(bitonal.Ptr(), Create<LObj::IObject>(L"Image.GaussSmoothingParams").Ptr()).Ptr(),
        "bitonal, other parameters");
    // A frame whose reduced size would have no row or no column.
    for (const auto& size : { std::make_pair(1, 1000), std::make_pair(1000, 1), std::make_pair(2, 3000) }) {
        for (const bool detect : { true, false }) {
            params->SetDetectOrientation(detect);
            for (const int colority : { Image::C_Gray, Image::C_RGB }) {
                const auto image = MakeRandomImage(colority, size.first, size.second, 5);
                ExpectUnanalysed(Detect(image.Ptr()).Ptr(),
                    std::to_string(size.first) + "x" + std::to_string(size.second) + (detect ? " detected" : ""));
            }
        }
    }
}

TEST_F(DoublePageSplit, SmallAndLongImages)
{
    // Each gives a result of its frame; a page at least twice as high as wide is turned without an estimate.
    for (const auto& size : { std::make_pair(8, 8), std::make_pair(1, 1), std::make_pair(1, 300),
             std::make_pair(300, 1), std::make_pair(10, 4000), std::make_pair(4000, 10) }) {
        for (const int colority : { Image::C_Gray, Image::C_RGB }) {
            const std::string what = std::to_string(size.first) + "x" + std::to_string(size.second);
            const auto result = Detect(MakeRandomImage(colority, size.first, size.second, 9).Ptr());
            EXPECT_EQ(result->GetOrientation(), size.second >= 2 * size.first ? 2 : 1) << what;
            EXPECT_GE(result->GetSplitTopX(), 0) << what;
            EXPECT_LE(result->GetSplitTopX(), std::max(size.first, size.second)) << what;
        }
    }
    // A frame of one row (its reduced height is 1) finds nothing: score 0 at x 0. The second pass that follows
    // stops at the gradient calculator, which takes no image of one row.
    const auto row = MakeRandomImage(Image::C_Gray, 800, 1, 2);
    EXPECT_INTERNAL_ERROR(Detect(row.Ptr()), "gradienthelper", 27);
    params->SetUseSecondPass(false);
    const auto oneRow = Detect(row.Ptr());
    EXPECT_EQ(oneRow->GetScore(), 0);
    EXPECT_EQ(oneRow->GetSplitTopX(), 0);
    EXPECT_EQ(oneRow->GetSplitBottomX(), 0);
    // 4000 x 10 taken as pages one above the other makes a frame 10 wide and 4000 high, narrower than half its
    // reduced height: the fast Hough refuses it. So does a page 3.5 times wider than high.
    params->SetDetectOrientation(false);
    params->SetOrientation(2);
    EXPECT_INTERNAL_ERROR(Detect(MakeRandomImage(Image::C_Gray, 4000, 10, 2).Ptr()), "fasthoughtransformer", 83);
    EXPECT_INTERNAL_ERROR(Detect(MakeRandomImage(Image::C_Gray, 700, 200, 2).Ptr()), "fasthoughtransformer", 83);
    params->SetOrientation(1);
    EXPECT_EQ(Detect(MakeRandomImage(Image::C_Gray, 700, 200, 2).Ptr())->GetOrientation(), 1);
}

TEST_F(DoublePageSplit, ExtremeParameters)
{
    // The enhancement's extremes give a result or the Gaussian's report of its sigma, never a crash; gain and
    // offset at their ends push every pixel to one side, and the pages still give a line.
    const auto image = SpreadImage(ScanPages::MakeSpread(300, 200, 140, 1.0, 8));
    for (const int sigma : { 0, -1, 2147483647 }) {
        params->SetEnhancementSigma(sigma);
        try {
            EXPECT_EQ(Detect(image.Ptr())->GetOrientation(), 1) << sigma;
        } catch (const LObj::CException&) {
        }
    }
    params->SetEnhancementSigma(41);
    for (void (Image::IDoublePageSplitParams::*setter)(int) :
        { &Image::IDoublePageSplitParams::SetEnhancementAmount, &Image::IDoublePageSplitParams::SetEnhancementOffset }) {
        for (const int value : { -2147483647 - 1, 2147483647 }) {
            const auto p = Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
            (p.Ptr()->*setter)(value);
            EXPECT_EQ(Detect(image.Ptr(), p.Ptr())->GetOrientation(), 1) << value;
        }
    }
}

TEST_F(DoublePageSplit, SameResultWhateverStripsTheSourceComesIn)
{
    const ScanPages::CSpread spread = ScanPages::MakeSpread(600, 420, 290, -1.0, 4);
    const auto image = SpreadImage(spread);
    const std::string whole = Text(Detect(image.Ptr()).Ptr());
    for (const int strip : { 1, 7, 0 }) {
        EXPECT_EQ(Text(Detect(MakeLazyCopy(image.Ptr(), strip).Ptr()).Ptr()), whole) << strip;
    }
    // And an RGB page: as its gray conversion.
    std::vector<uint8_t> bgr;
    for (const uint8_t ink : spread.Ink) {
        bgr.insert(bgr.end(), 3, static_cast<uint8_t>(255 - ink));
    }
    EXPECT_EQ(Text(Detect(MakeLazyCopy(MakeRGBImage(600, 420, bgr).Ptr(), 3).Ptr()).Ptr()), whole);
}

TEST_F(DoublePageSplit, Failures)
{
    EXPECT_INTERNAL_ERROR(Detect(nullptr), "doublepagesplit", 65);
    EXPECT_INTERNAL_ERROR(Detect(nullptr, nullptr), "doublepagesplit", 65);
    const auto gray = MakeRandomImage(Image::C_Gray, 40, 30, 1);
    EXPECT_INTERNAL_ERROR(Detect(gray.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(Detect(gray.Ptr(), Create<LObj::IObject>(L"Image.GaussSmoothingParams").Ptr()), "errors",
        148);
    EXPECT_INTERNAL_ERROR(Detect(MakeRandomImage(Image::C_RGB, 40, 30, 1).Ptr(), nullptr), "errors", 148);
}

// The diagnostic transformer: the page geometry's edge-contrast image of an RGB page.
class DoublePageSplitTestTransformer : public CTransformerTest<Image::IDoublePageSplitParams> {
protected:
    DoublePageSplitTestTransformer()
        : CTransformerTest(L"Image.DoublePageSplitTestTransformer", L"Image.DoublePageSplitParamsClass")
    {
    }
};

TEST_F(DoublePageSplitTestTransformer, SizesAndColorities)
{
    struct {
        CSize source, result;
    } sizes[] = { { CSize(1000, 2000), CSize(400, 512) }, { CSize(2000, 1000), CSize(800, 256) },
        { CSize(1600, 128), CSize(800, 32) }, { CSize(800, 800), CSize(800, 512) } };
    for (const auto& s : sizes) {
        CSize result;
        EXPECT_TRUE(transformer->GetResultSize(s.source, nullptr, result));
        EXPECT_EQ(result.Width, s.result.Width);
        EXPECT_EQ(result.Height, s.result.Height);
    }
    // Gray and bitonal come back themselves, no converter appended.
    for (const int colority : { Image::C_Gray, Image::C_BW }) {
        const auto image = MakeRandomImage(colority, 30, 20, 2);
        const auto chain = MakeChain();
        EXPECT_EQ(Run(image.Ptr(), chain.Ptr()).Ptr(), image.Ptr());
        EXPECT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), 0);
    }
    EXPECT_INTERNAL_ERROR(Run(nullptr), "doublepagesplittesttransformer", 19);
}

TEST_F(DoublePageSplitTestTransformer, EdgeContrastOfAnRGBPage)
{
    const ScanPages::CSpread spread = ScanPages::MakeSpread(500, 250, 240, 1.0, 6);
    std::vector<uint8_t> bgr;
    for (const uint8_t ink : spread.Ink) {
        bgr.insert(bgr.end(), 3, static_cast<uint8_t>(255 - ink));
    }
    const auto image = MakeRGBImage(500, 250, bgr);
    const auto chain = MakeChain();
    const auto result = Run(image.Ptr(), chain.Ptr());
    // Detection size 800 x 256: the Hough of a page padded by 256 either side.
    EXPECT_EQ(result->GetColority(), Image::C_Gray);
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 800 + 2 * 256);
    EXPECT_EQ(result->GetImageInfo()->GetHeight(), 2 * 256 - 1);
    EXPECT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), 1);
    // The same image whatever strips the source comes in; default parameters when none are given.
    const CPixels pixels = ExpectStripInvariant(image.Ptr(), Runner());
    LObj::CPtr<Image::IImage> withDefaults;
    transformer->Transform(withDefaults, image.Ptr(), nullptr, nullptr);
    EXPECT_SAME_PIXELS(ReadPixels(withDefaults.Ptr()), pixels);
    // A page whose frame cannot be reduced has no reduced image to read the pages' lean from.
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_RGB, 1, 1000, 3).Ptr()), "doublepagesplitgeometry", 309);
    // Parameters of another kind.
    EXPECT_INTERNAL_ERROR(transformer->Transform(withDefaults, image.Ptr(),
                              Create<LObj::IObject>(L"Image.GaussSmoothingParams").Ptr(), nullptr),
        "errors", 148);
}
