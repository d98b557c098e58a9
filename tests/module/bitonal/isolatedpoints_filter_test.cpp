// The isolated-point filter through the loader and the factory, against the pixel rule "black, inside the
// region, eight white neighbours" on random images and regions; strips, converters, archive form, bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "iisolatedpointsremovalparams.h"
#include "isolatedpoints_support.h"
#include "support/transformertest.h"
#include "oracles/connectedareas_reference.h"

using namespace TestSupport;
using namespace CleanupTest;

namespace {

// googletest builds a new fixture for each test, so a region set on the shared params object never
// leaks into another test, but within one test it stays in force until the next SetRegion.
class IsolatedPointsFilter : public CTransformerTest<Image::IIsolatedPointsRemovalParams> {
protected:
    IsolatedPointsFilter() : CTransformerTest(L"Image.IsolatedPointsFilter", L"Image.IsolatedPointsRemovalParams") {}

    // The region is first flattened to a mask of the page's size, so the reference looks up single
    // pixels and shares no run handling with the filter it checks.
    static CPixels Expected(const CPixels& source, const Image::IRegion* region)
    {
        return AreaReference::RemoveIsolatedPoints(source, RegionMask(region, source.Width, source.Height));
    }
};

// Sparse pixels give many isolated points, diagonal pairs and short runs.
CPixels SparsePixels(int width, int height, int percent, unsigned seed)
{
    // Seeding right before the draw makes the picture depend on the arguments alone, whichever
    // tests ran earlier.
    crt_srand(seed);
    CPixels p = MakePixels(Image::C_BW, width, height);
    for (uint8_t& v : p.Data) {
        // The remainder runs from 0 to 99, so 100 percent gives an all-black page and 0 percent an
        // all-white one.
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
    // The one-row and one-column pages have most neighbours outside the page. Density decides how
    // much there is to remove: at 5 percent a black pixel is alone with a chance of about 0.95^8,
    // or 66 percent, while at 50 percent it is 1 in 256, which leaves roughly eight such pixels on
    // the 77x51 page.
    const CCase cases[] = { { 1, 1, 100, 1 }, { 3, 1, 40, 2 }, { 1, 9, 40, 3 }, { 40, 30, 5, 4 }, { 40, 30, 12, 5 },
        { 120, 70, 25, 6 }, { 77, 51, 50, 7 } };
    for (const CCase& c : cases) {
        const CPixels source = SparsePixels(c.Width, c.Height, c.Percent, c.Seed);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        for (const CRegionCase& region : RegionCases(c.Width, c.Height, c.Seed + 100)) {
            SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed << " " << region.Name);
            // The same params object serves every region; each call replaces the region of the
            // previous round.
            params->SetRegion(region.Region.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), Expected(source, region.Region.Ptr()));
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
    EXPECT_IMAGE_ART(Run(image.Ptr()).Ptr(), {
        "...........",
        "...........",
        "...#...##..",
        "....#......",
        "...........",
    });
    // Outside the region a lone pixel stays.
    params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 6, 5)).Ptr());
    // The rectangle covers columns 0 to 5, as its right edge is exclusive. The two corners in
    // column 0 go and the two in column 10 stay, although all four are equally alone.
    EXPECT_IMAGE_ART(Run(image.Ptr()).Ptr(), {
        "..........#",
        "...........",
        "...#...##..",
        "....#......",
        "..........#",
    });
}

TEST_F(IsolatedPointsFilter, StripsComeOutTheSameInAnyOrder)
{
    // Wide, so that the strips are a few rows high.
    const CPixels source = SparsePixels(6000, 40, 3, 17);
    // With 40 or more rows to a strip the page would be a single strip and no neighbourhood would
    // be cut, so the test stops here instead of passing without having tested anything.
    ASSERT_LT(UsualStripRows(Image::C_BW, 6000), 40);
    std::vector<CRegionCase> regions = RegionCases(LObj::CRect(100, 3, 5000, 39), 18);
    // The plain rectangle covers rows 3 to 38 and leaves margins on all four sides, so strips at
    // the top and bottom of the page also hold rows that must not change.
    regions.push_back({ "frame", MakeRectRegion(LObj::CRect(100, 3, 5000, 39)) });
    for (const CRegionCase& region : regions) {
        SCOPED_TRACE(region.Name);
        params->SetRegion(region.Region.Ptr());
        // Strips that agree with each other could still all be wrong, so the common result is
        // compared with the reference as well.
        EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(source).Ptr(), Runner()),
            Expected(source, region.Region.Ptr()));
    }
}

TEST_F(IsolatedPointsFilter, GrayAndRGBComeBackAsTheyAre)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 12, 7, 3);
        // Parameters are not even looked at.
        LObj::CPtr<Image::IImage> result;
        // Null parameters are an error for a black-and-white image, as BadInputIsReported shows.
        // Passing them here proves that the colour check comes before the parameter check.
        transformer->Transform(result, image.Ptr(), nullptr, nullptr);
        // Pointers are compared, not pixels: the caller gets the very same image object and no
        // copy.
        EXPECT_EQ(result.Ptr(), image.Ptr());
    }
}

TEST_F(IsolatedPointsFilter, IdentityConverterAndSameSize)
{
    for (int colority : { Image::C_BW, Image::C_Gray }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 21, 13, 2);
        // A new chain for each image keeps the expected list at one step. The gray image is handed
        // back unprocessed, yet its step must still be recorded.
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        Run(image.Ptr(), chain.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 21x13" });
    }
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(21, 13), nullptr, size));
    EXPECT_EQ(size, CSize(21, 13));
}

TEST_F(IsolatedPointsFilter, ParametersArchiveTheRegion)
{
    // The first byte is the version and the second stands for the absent region; the loads of { 0,
    // 0 } and { 1, 0 } below rely on this layout.
    EXPECT_EQ(Store(params.Ptr()), (std::vector<uint8_t>{ 0, 0 }));
    // The region lies away from the origin, so an archive that lost its position would be noticed
    // as well as one that lost its shape.
    params->SetRegion(MakeRegion({ "##.", ".##" }, LObj::CPoint(3, 1)).Ptr());
    const auto loaded = Create<Image::IIsolatedPointsRemovalParams>(L"Image.IsolatedPointsRemovalParams");
    Load(loaded.Ptr(), Store(params.Ptr()));
    ASSERT_NE(loaded->GetRegion(), nullptr);
    EXPECT_EQ(RegionArt(loaded->GetRegion().Ptr(), LObj::CRect(3, 1, 6, 3)), (CArt{ "##.", ".##" }));
    // The object still holds the region loaded above. Loading an archive without one must clear
    // it, not leave the old region in place.
    Load(loaded.Ptr(), { 0, 0 });
    EXPECT_EQ(loaded->GetRegion(), nullptr);
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), ArchiveWithForeignObject(0, {})), L"ERR_BAD_ARCHIVE", L"params archive");
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), { 1, 0 }), L"ERR_BAD_ARCHIVE_VERSION", L"params archive");
}

TEST_F(IsolatedPointsFilter, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#...", "....", "..#." });
    LObj::CPtr<Image::IImage> result;
    // The expected error names the module source and the position of the check in it, so moving
    // code in that source means updating these numbers.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "isolatedpointsfilter", 26);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "isolatedpointsfilter", 37);
    // An image passed as parameters is an object of the wrong interface. It is reported from the
    // shared error code, before the filter's own region check.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr), "errors", 148);
    // Each rectangle leaves the 4x3 page on one side only: left, top, right (5 > 4) and bottom (4
    // > 3). A missing comparison therefore shows up by itself.
    for (const LObj::CRect& rect : { LObj::CRect(-1, 0, 2, 2), LObj::CRect(0, -1, 2, 2), LObj::CRect(2, 0, 5, 2),
             LObj::CRect(0, 1, 2, 4) }) {
        params->SetRegion(MakeRectRegion(rect).Ptr());
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr), "isolatedpointsfilter", 44);
    }
    // Images without rows or columns, and an all-black page, pass through whole.
    params->SetRegion(nullptr);
    // The region had to be reset first, because the last rectangle tried would make every further
    // run fail.
    for (const CSize size : { CSize(0, 0), CSize(5, 0), CSize(0, 5) }) {
        const LObj::CPtr<Image::IImage> empty = Services()->CreateWritableBWImage(size.Width, size.Height, 300);
        EXPECT_EQ(Run(empty.Ptr())->GetImageInfo()->GetHeight(), size.Height);
    }
    const LObj::CPtr<Image::IImage> black = MakeBWImage({ "###", "###" });
    EXPECT_SAME_IMAGE(Run(black.Ptr()).Ptr(), black.Ptr());
}

} // namespace
