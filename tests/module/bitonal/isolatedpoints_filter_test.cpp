// The isolated-point filter through the loader and the factory, against the pixel rule "black, inside the
// region, eight white neighbours" on random images and regions; strips, converters, archive form, bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "iisolatedpointsremovalparams.h"
#include "isolatedpoints_support.h"
#include "unit/toolset/connectedareas_reference.h"

using namespace TestSupport;
using namespace CleanupTest;

namespace {

class IsolatedPointsFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        transformer = Create<Image::IImageTransformer>(L"Image.IsolatedPointsFilter");
        params = Create<Image::IIsolatedPointsRemovalParams>(L"Image.IsolatedPointsRemovalParams");
    }

    LObj::CPtr<Image::IImage> Filter(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image, params.Ptr(), chain);
        return result;
    }

    CPixels Expected(const CPixels& source, const Image::IRegion* region)
    {
        const CPixels mask = region != nullptr ? AreaReference::RegionMask(region, source.Width, source.Height)
                                               : MakePixels(Image::C_BW, source.Width, source.Height, 1);
        return AreaReference::RemoveIsolatedPoints(source, mask);
    }

    LObj::CPtr<Image::IImageTransformer> transformer;
    LObj::CPtr<Image::IIsolatedPointsRemovalParams> params;
};

// Sparse pixels give many isolated points, diagonal pairs and short runs.
CPixels SparsePixels(int width, int height, int percent, unsigned seed)
{
    crt_srand(seed);
    CPixels p = MakePixels(Image::C_BW, width, height);
    for (uint8_t& v : p.Data) {
        v = crt_rand() % 100 < percent ? 1 : 0;
    }
    return p;
}

TEST_F(IsolatedPointsFilter, AgreesWithThePixelRuleOnRandomImagesAndRegions)
{
    struct CCase {
        int Width, Height, Percent;
        unsigned Seed;
    };
    const CCase cases[] = { { 1, 1, 100, 1 }, { 3, 1, 40, 2 }, { 1, 9, 40, 3 }, { 40, 30, 5, 4 }, { 40, 30, 12, 5 },
        { 120, 70, 25, 6 }, { 77, 51, 50, 7 } };
    for (const CCase& c : cases) {
        const CPixels source = SparsePixels(c.Width, c.Height, c.Percent, c.Seed);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed << " region " << kind);
            LObj::CPtr<Image::IRegion> region;
            if (kind == 1) {
                region = MakeRectRegion(LObj::CRect(c.Width / 4, c.Height / 3, c.Width - c.Width / 5, c.Height));
            } else if (kind == 2) {
                crt_srand(c.Seed + 100);
                CArt art(c.Height, std::string(c.Width, '.'));
                for (std::string& row : art) {
                    for (char& ch : row) {
                        ch = crt_rand() % 3 == 0 ? '#' : '.';
                    }
                }
                region = MakeRegion(art);
            }
            params->SetRegion(region.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(Filter(image.Ptr()).Ptr()), Expected(source, region.Ptr()));
        }
    }
}

TEST_F(IsolatedPointsFilter, HandWorkedNeighbourhoods)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({
        "#.........#",
        "...........",
        "...#...##..",
        "....#......",
        "#.........#",
    });
    // Corners and the pixel of the lower right are alone; the diagonal pair and the two-pixel run stay.
    EXPECT_IMAGE_ART(Filter(image.Ptr()).Ptr(), {
        "...........",
        "...........",
        "...#...##..",
        "....#......",
        "...........",
    });
    // Outside the region a lone pixel stays.
    params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 6, 5)).Ptr());
    EXPECT_IMAGE_ART(Filter(image.Ptr()).Ptr(), {
        "..........#",
        "...........",
        "...#...##..",
        "....#......",
        "..........#",
    });
}

TEST_F(IsolatedPointsFilter, StripsComeOutTheSameInAnyOrder)
{
    // Wide, so that the strips are a few rows high; a lazy source serves its own strips.
    const CPixels source = SparsePixels(6000, 40, 3, 17);
    const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(ImageFromPixels(source).Ptr(), 5);
    params->SetRegion(MakeRectRegion(LObj::CRect(100, 3, 5000, 39)).Ptr());
    const CPixels expected = Expected(source, params->GetRegion().Ptr());
    ASSERT_LT(UsualStripRows(Image::C_BW, 6000), 40);
    EXPECT_SAME_PIXELS(ReadPixelsBackwards(Filter(lazy.Ptr()).Ptr()), expected);
    EXPECT_SAME_PIXELS(ReadPixels(Filter(lazy.Ptr()).Ptr()), expected);
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(lazy.Ptr()), 0);
}

TEST_F(IsolatedPointsFilter, GrayAndRGBComeBackAsTheyAre)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 12, 7, 3);
        // Parameters are not even looked at.
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), nullptr, nullptr);
        EXPECT_EQ(result.Ptr(), image.Ptr());
    }
}

TEST_F(IsolatedPointsFilter, IdentityConverterAndSameSize)
{
    for (int colority : { Image::C_BW, Image::C_Gray }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 21, 13, 2);
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        Filter(image.Ptr(), chain.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 21x13" });
    }
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(21, 13), nullptr, size));
    EXPECT_EQ(size, CSize(21, 13));
}

TEST_F(IsolatedPointsFilter, ParametersArchiveTheRegion)
{
    EXPECT_EQ(Store(params.Ptr()), (std::vector<uint8_t>{ 0, 0 }));
    params->SetRegion(MakeRegion({ "##.", ".##" }, LObj::CPoint(3, 1)).Ptr());
    const auto loaded = Create<Image::IIsolatedPointsRemovalParams>(L"Image.IsolatedPointsRemovalParams");
    Load(loaded.Ptr(), Store(params.Ptr()));
    ASSERT_NE(loaded->GetRegion(), nullptr);
    EXPECT_EQ(RegionArt(loaded->GetRegion().Ptr(), LObj::CRect(3, 1, 6, 3)), (CArt{ "##.", ".##" }));
    Load(loaded.Ptr(), { 0, 0 });
    EXPECT_EQ(loaded->GetRegion(), nullptr);
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), ArchiveWithForeignObject(0, {})), L"ERR_BAD_ARCHIVE", L"params archive");
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), { 1, 0 }), L"ERR_BAD_ARCHIVE_VERSION", L"params archive");
}

TEST_F(IsolatedPointsFilter, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#...", "....", "..#." });
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "isolatedpointsfilter", 26);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "isolatedpointsfilter", 37);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr), "errors", 148);
    for (const LObj::CRect& rect : { LObj::CRect(-1, 0, 2, 2), LObj::CRect(0, -1, 2, 2), LObj::CRect(2, 0, 5, 2),
             LObj::CRect(0, 1, 2, 4) }) {
        params->SetRegion(MakeRectRegion(rect).Ptr());
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr), "isolatedpointsfilter", 44);
    }
    // Images without rows or columns, and an all-black page, pass through whole.
    params->SetRegion(nullptr);
    for (const CSize size : { CSize(0, 0), CSize(5, 0), CSize(0, 5) }) {
        const LObj::CPtr<Image::IImage> empty = Services()->CreateWritableBWImage(size.Width, size.Height, 300);
        EXPECT_EQ(Filter(empty.Ptr())->GetImageInfo()->GetHeight(), size.Height);
    }
    const LObj::CPtr<Image::IImage> black = MakeBWImage({ "###", "###" });
    EXPECT_SAME_IMAGE(Filter(black.Ptr()).Ptr(), black.Ptr());
}

} // namespace
