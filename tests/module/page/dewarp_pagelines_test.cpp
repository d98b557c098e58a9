// "Image.DewarpTransformer" on the lines the image core finds itself: drawn curved pages come out straight, in
// the process and through the host, a flat page stays straight, and pages with too few lines come back as they
// are.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/curvedpages.h"
#include "transformertest.h"

namespace {

using namespace TestSupport;

const double flat[7] = { 0, 0, 0, 0, 0, 0, 0 };
const double gentle[7] = { 0, 0, 0, 0, 1.2e-4, 0, 0 };
const double strong[7] = { 0.02, -0.015, 0.01, 0.02, 2e-4, 1e-7, 0 };

class DewarpPageLinesTest : public CTransformerTest<> {
protected:
    DewarpPageLinesTest() : CTransformerTest(L"Image.DewarpTransformer") {}
    void SetUp() override
    {
        CTransformerTest::SetUp();
        Gesso::Test::ClearSheetCropHypotheses();
    }

    // The letters' middles after the dewarp: at most most pixels apart along every line, and every full line
    // there.
    static void ExpectStraight(const CurvedPages::CCurvedPage& page, const CPixels& result, double most)
    {
        int lines = 0;
        const double after = CurvedPages::LargestMiddleSpread(result.Data, result.Width, result.Height, 192, 20, lines);
        EXPECT_LE(after, most) << "drawn " << CurvedPages::DrawnSpread(page);
        EXPECT_GE(lines, page.LineCount);
    }
};

TEST_F(DewarpPageLinesTest, DrawnCurvedPagesComeOutStraight)
{
    for (const double* p : { gentle, strong }) {
        const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(1500, 1250, p, 21);
        EXPECT_GE(CurvedPages::DrawnSpread(page), p == gentle ? 15 : 35);
        const LObj::CPtr<Image::IImage> source = MakeGrayImage(page.Width, page.Height, page.Ink);
        const LObj::CPtr<Image::IImage> result = Run(source.Ptr());
        ASSERT_NE(result.Ptr(), source.Ptr());
        ExpectStraight(page, ReadPixels(result.Ptr()), 3);
    }
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(1500, 1250, flat, 22);
    EXPECT_EQ(CurvedPages::DrawnSpread(page), 0);
    ExpectStraight(page, ReadPixels(Run(MakeGrayImage(page.Width, page.Height, page.Ink).Ptr()).Ptr()), 1);
}

TEST_F(DewarpPageLinesTest, TooFewLinesGiveTheSourceItself)
{
    const int w = 900, h = 700;
    std::vector<uint8_t> blank(w * h, 10), one(w * h, 0);
    for (int x = 100; x < 800; ++x) {
        for (int y = 340; y < 364 && x % 30 < 18; ++y) {
            one[y * w + x] = 255;
        }
    }
    for (const std::vector<uint8_t>* ink : { &blank, &one }) {
        const LObj::CPtr<Image::IImage> source = MakeGrayImage(w, h, *ink);
        EXPECT_EQ(Run(source.Ptr()).Ptr(), source.Ptr());
    }
    // A scripted page wins over the lines of the page: an empty script leaves a curved page as it is.
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(900, 700, gentle, 23);
    const LObj::CPtr<Image::IImage> source = MakeGrayImage(page.Width, page.Height, page.Ink);
    Gesso::Test::SetSheetCropHypotheses(true, {});
    EXPECT_EQ(Run(source.Ptr()).Ptr(), source.Ptr());
    Gesso::Test::ClearSheetCropHypotheses();
    EXPECT_NE(Run(source.Ptr()).Ptr(), source.Ptr());
}

// The host with no option but the names: a photographed page file in, a straight page file out.
TEST_F(DewarpPageLinesTest, TheHostStraightensAPageFile)
{
    char pattern[] = "/tmp/dewarp_pagelines_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern, in = folder + "/curved.png", out = folder + "/straight.png";
    const CurvedPages::CCurvedPage page = CurvedPages::MakeCurvedPage(1500, 1250, strong, 24);
    const LObj::CPtr<Image::IImageFileServices> files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
    files->SaveImage(MakeGrayImage(page.Width, page.Height, page.Ink).Ptr(), LObj::CUnicodeString::FromUtf8(in));
    const int status = std::system((ProgramFolder() + "tessel run Image.DewarpTransformer " + in + " " + out + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectStraight(page, ReadPixels(files->LoadImage(LObj::CUnicodeString::FromUtf8(out)).Ptr()), 3);
    std::system(("rm -rf " + folder).c_str());
}

} // namespace
