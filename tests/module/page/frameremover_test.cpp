// The frame remover through the loader: random framed pages against the reference in all three colorities; the
// worked pages (a thin band all whitened, a wide margin kept, the area share's rounding, the fills); bad input.
#include <gtest/gtest.h>
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/frameremover_reference.h"

using namespace TestSupport;

namespace {

class FrameRemover : public CTransformerTest<> {
protected:
    FrameRemover() : CTransformerTest(L"Image.HalvardFrameRemover") {}
};

int Draw(int n) { return n > 0 ? crt_rand() % n : 0; }

void FillRect(CPixels& p, int left, int top, int right, int bottom, uint8_t ink)
{
    for (int y = std::max(0, top); y < std::min(p.Height, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(p.Width, right); ++x) {
            for (int c = 0; c < p.Channels(); ++c) {
                p.At(x, y, c) = p.Colority == Image::C_RGB ? 255 - ink : ink;
            }
        }
    }
}

// Light paper (ink below 10, some specks of 10), dark bands of random widths on each side, marks on the paper
// and some touching an edge.
CPixels FramedPage(int colority, int width, int height)
{
    CPixels p = MakePixels(colority == Image::C_BW ? Image::C_Gray : colority, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            FillRect(p, x, y, x + 1, y + 1, static_cast<uint8_t>(Draw(40) == 0 ? 10 : Draw(10)));
        }
    }
    const int left = Draw(width / 3), top = Draw(height / 4), right = Draw(width / 5), bottom = Draw(height / 5);
    FillRect(p, 0, 0, left, height, static_cast<uint8_t>(60 + Draw(196)));
    FillRect(p, 0, 0, width, top, static_cast<uint8_t>(60 + Draw(196)));
    FillRect(p, width - right, 0, width, height, 200);
    FillRect(p, 0, height - bottom, width, height, 255);
    for (int k = Draw(6); k > 0; --k) {
        const int x = Draw(width), y = Draw(height);
        FillRect(p, x, y, x + 1 + Draw(12), y + 1 + Draw(12), static_cast<uint8_t>(100 + Draw(156)));
    }
    if (colority == Image::C_BW) {
        CPixels bw = MakePixels(Image::C_BW, width, height);
        for (size_t i = 0; i < bw.Data.size(); ++i) {
            bw.Data[i] = p.Data[i] >= 10;
        }
        return bw;
    }
    return p;
}

} // namespace

TEST_F(FrameRemover, RandomFramedPagesLikeTheReference)
{
    crt_srand(34);
    for (int round = 0; round < 12; ++round) {
        for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            const int width = 40 + Draw(50), height = 40 + Draw(50);
            SCOPED_TRACE(testing::Message() << "round " << round << ", colority " << colority << ", " << width << "x" << height);
            const CPixels page = FramedPage(colority, width, height);
            const LObj::CPtr<Image::IImage> image = ImageFromPixels(page);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), FrameReference::Remove(page));
        }
    }
}

TEST_F(FrameRemover, ThinBandsGoWideMarginsAndThePageStay)
{
    // A 30-pixel band around a 1000 x 1400 page (dx = 100, dy = 140): all white; a block on the paper stays.
    CPixels banded = MakePixels(Image::C_Gray, 1000, 1400, 180);
    FillRect(banded, 30, 30, 970, 1370, 0);
    FillRect(banded, 400, 500, 600, 700, 230);
    CPixels expected = MakePixels(Image::C_Gray, 1000, 1400, 0);
    FillRect(expected, 400, 500, 600, 700, 230);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(banded).Ptr(), Runner()), expected);
    // A dark margin of 300 of 1000 columns stays; the 30-pixel bands elsewhere go.
    CPixels margin = MakePixels(Image::C_Gray, 1000, 700, 150);
    FillRect(margin, 300, 30, 970, 670, 0);
    CPixels kept = MakePixels(Image::C_Gray, 1000, 700, 0);
    FillRect(kept, 0, 0, 300, 700, 150);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(margin).Ptr(), Runner()), kept);
}

TEST_F(FrameRemover, AreaShareRoundingAndFills)
{
    // 30 x 1: 0.15 x 30 = 4.5 rounds to 5. Paper of 5 pixels is the page; of 4 it is not, and the dark
    // rest (thicker than the opening by round(3.0) and 0) is left dark too, so nothing changes.
    const auto line = [](int paper) {
        CPixels p = MakePixels(Image::C_Gray, 30, 1, 200);
        FillRect(p, 10, 0, 10 + paper, 1, 0);
        return p;
    };
    for (int paper : { 4, 5 }) {
        SCOPED_TRACE(testing::Message() << "paper " << paper);
        const CPixels p = line(paper);
        EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(p).Ptr(), Runner()), FrameReference::Remove(p));
    }
    // The fills on a framed 60 x 50 page: bitonal white, gray 0, RGB 255.
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        CPixels p = MakePixels(colority, 60, 50, colority == Image::C_RGB ? 255 : 0);
        FillRect(p, 0, 0, 60, 3, colority == Image::C_BW ? 1 : 255);
        if (colority == Image::C_BW) {
            for (int x = 0; x < 60; ++x) {
                for (int y = 0; y < 3; ++y) {
                    p.At(x, y) = 1;
                }
            }
        }
        EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(p).Ptr(), Runner()),
            MakePixels(colority, 60, 50, colority == Image::C_RGB ? 255 : 0));
    }
}

TEST_F(FrameRemover, AllDarkAndAllPaperPagesComeBackAsCopies)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (uint8_t fill : { 0, 200 }) {
            const CPixels p = MakePixels(colority, 37, 23, colority == Image::C_RGB ? 255 - fill : fill);
            const LObj::CPtr<Image::IImage> image = ImageFromPixels(p);
            const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
            EXPECT_NE(result.Ptr(), image.Ptr());
            EXPECT_NE(result->GetWriter(), nullptr);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), p);
        }
    }
}

TEST_F(FrameRemover, ParametersChainAndBadInput)
{
    const CPixels page = FramedPage(Image::C_Gray, 50, 40);
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(page);
    const CPixels expected = FrameReference::Remove(page);
    const auto other = Create<LObj::IObject>(L"Image.InversionParams");
    for (const LObj::IObject* params : { static_cast<LObj::IObject*>(nullptr), other.Ptr() }) {
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), params, chain.Ptr());
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 50x40" });
    }
    EXPECT_INTERNAL_ERROR(Run(nullptr), "halvardframeremover", 31);
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : { std::make_pair(1, 17), std::make_pair(17, 1), std::make_pair(1, 1) }) {
            SCOPED_TRACE(testing::Message() << "colority " << colority << ", " << size.first << "x" << size.second);
            // Too narrow for the page mask's opening: all non-page, and as thick as its own opening.
            const LObj::CPtr<Image::IImage> tiny = MakeRandomImage(colority, size.first, size.second, 7);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(tiny.Ptr(), Runner()), ReadPixels(tiny.Ptr()));
        }
    }
}
