// Garbage removal through the loader and the factory: the automatic size on a hand-worked page, removal
// against a flood-fill reference inside regions, the bounding-box centre rule, what is run by name, the
// parameters' archive form and bad input.
#include <climits>
#include <thread>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "igarbageremovalparams.h"
#include "isolatedpoints_support.h"
#include "support/scanpages.h"
#include "support/transformertest.h"
#include "oracles/connectedareas_reference.h"
#include "unit/bitonal/garbage_dots.h"

using namespace TestSupport;
using namespace CleanupTest;
using namespace GarbageTest;

namespace {

class GarbageRemoval : public CTransformerTest<Image::IGarbageRemovalParams> {
protected:
    GarbageRemoval() : CTransformerTest(L"Image.GarbageRemovalTransformer", L"Image.GarbageRemovalParams") {}

    // Isolated points in the region first, then areas of at most size pixels centred in the region.
    static CPixels Expected(const CPixels& source, int size, const Image::IRegion* region)
    {
        const CPixels mask = RegionMask(region, source.Width, source.Height);
        return AreaReference::RemoveSmallComponents(AreaReference::RemoveIsolatedPoints(source, mask), size, mask);
    }
};

// The page of the size statistics' own test at 300 dpi, with five isolated points added: the plain search
// gives 4 (specks of 2 and 3 pixels go), the repeated one 8 (those of 6 and 7 go too); blocks of 64 stay.
TEST_F(GarbageRemoval, AutomaticSizeOnAHandWorkedPage)
{
    CPixels page = SpeckPixels(120, { { 2, 10 }, { 3, 4 }, { 6, 8 }, { 7, 3 } }, { { 8, 3 } });
    const int bottom = page.Height;
    CPixels withPoints = MakePixels(Image::C_BW, page.Width, page.Height + 4);
    std::copy(page.Data.begin(), page.Data.end(), withPoints.Data.begin());
    for (int i = 0; i < 5; ++i) {
        withPoints.At(10 + 20 * i, bottom + 2) = 1;
    }
    const LObj::CPtr<Image::IImage> image = ImageAt(withPoints, 300);
    EXPECT_EQ(params->GetGarbageSize(), -1);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), Expected(withPoints, 4, nullptr));
    params->SetRepeatSizeSearch(true);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), Expected(withPoints, 8, nullptr));
    // A resolution of 0 counts as 200 dpi: 49 bins, L2 = 12, and the same valleys.
    params->SetRepeatSizeSearch(false);
    EXPECT_SAME_PIXELS(ReadPixels(Run(ImageAt(withPoints, 0).Ptr()).Ptr()), Expected(withPoints, 4, nullptr));
}

TEST_F(GarbageRemoval, AgreesWithTheReferenceInsideRegions)
{
    struct CCase {
        int Width, Height, Percent, Size;
        unsigned Seed;
    };
    const CCase cases[] = { { 1, 1, 100, 2, 1 }, { 30, 20, 10, 2, 2 }, { 60, 40, 20, 3, 3 }, { 90, 70, 35, 6, 4 },
        { 120, 50, 45, 15, 5 }, { 50, 80, 55, 40, 6 } };
    for (const CCase& c : cases) {
        const CPixels source = AreaReference::RandomPixels(c.Width, c.Height, c.Percent, c.Seed);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        params->SetGarbageSize(c.Size);
        for (const CRegionCase& region : RegionCases(c.Width, c.Height, c.Seed + 7)) {
            SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed << " " << region.Name);
            params->SetRegion(region.Region.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), Expected(source, c.Size, region.Region.Ptr()));
        }
    }
}

TEST_F(GarbageRemoval, SizeAndCentreRules)
{
    // Areas of 3 (left), 5 (right, box centre (9, 1)) and 3 pixels (bottom, touching diagonally).
    const CArt source = {
        "##......###.",
        "#.......##..",
        "............",
        ".....#......",
        "......##....",
    };
    const CArt rightOnly = {
        "........###.",
        "........##..",
        "............",
        "............",
        "............",
    };
    const LObj::CPtr<Image::IImage> image = MakeBWImage(source);
    // An area of exactly the size goes, one pixel more stays.
    params->SetGarbageSize(2);
    EXPECT_TRUE(ImageEqualsArt(Run(image.Ptr()).Ptr(), source));
    params->SetGarbageSize(3);
    EXPECT_TRUE(ImageEqualsArt(Run(image.Ptr()).Ptr(), rightOnly));
    params->SetGarbageSize(4);
    EXPECT_TRUE(ImageEqualsArt(Run(image.Ptr()).Ptr(), rightOnly));
    params->SetGarbageSize(5);
    EXPECT_IMAGE_ART(Run(image.Ptr()).Ptr(), { "............", "............", "............", "............", "............" });
    // Centred outside the region: kept whole though it overlaps the region.
    params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 9, 5)).Ptr());
    EXPECT_TRUE(ImageEqualsArt(Run(image.Ptr()).Ptr(), rightOnly));
    // Centred inside: removed whole, its runs outside the region too.
    params->SetRegion(MakeRectRegion(LObj::CRect(9, 1, 10, 2)).Ptr());
    EXPECT_IMAGE_ART(Run(image.Ptr()).Ptr(), {
        "##..........",
        "#...........",
        "............",
        ".....#......",
        "......##....",
    });
}

// A scan's dust and the dots of its 'i's go, by the given size and by the automatic one; the text stays.
TEST_F(GarbageRemoval, ASpeckledPageLosesItsDust)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(900, 700, 300, 3);
    CPixels source = MakePixels(Image::C_BW, page.Width, page.Height);
    source.Data = page.Speckled;
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
    params->SetGarbageSize(20);
    const CPixels cleaned = ReadPixels(Run(image.Ptr()).Ptr());
    EXPECT_SAME_PIXELS(cleaned, Expected(source, 20, nullptr));
    size_t dust = 0, dustLeft = 0;
    for (size_t i = 0; i < source.Data.size(); ++i) {
        const bool alone = page.Specks[i] && !page.Text[i];
        dust += alone ? 1 : 0;
        dustLeft += alone && cleaned.Data[i] ? 1 : 0;
    }
    ASSERT_GT(dust, 0u);
    // Blots and specks touching strokes stay: about one speck pixel in twelve here.
    EXPECT_LT(static_cast<double>(dustLeft) / dust, 0.2) << dustLeft << " of " << dust;
    params->SetGarbageSize(-1);
    EXPECT_NE(ReadPixels(Run(image.Ptr()).Ptr()).Data, source.Data);
}

TEST_F(GarbageRemoval, SizesZeroAndOneRemoveOnlyIsolatedPoints)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#...##", "......", "..#..#" });
    for (const int size : { 0, 1 }) {
        params->SetGarbageSize(size);
        const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
        EXPECT_NE(result.Ptr(), image.Ptr());
        EXPECT_IMAGE_ART(result.Ptr(), { "....##", "......", "......" });
    }
    // No size found on a white page, nor on a page without a valley: only isolated points go.
    params->SetGarbageSize(-1);
    EXPECT_IMAGE_ART(Run(image.Ptr()).Ptr(), { "....##", "......", "......" });
    const LObj::CPtr<Image::IImage> black = MakeBWImage({ "####", "####" });
    EXPECT_SAME_IMAGE(Run(black.Ptr()).Ptr(), black.Ptr());
}

TEST_F(GarbageRemoval, StripsComeOutTheSameInAnyOrder)
{
    const CPixels source = AreaReference::RandomPixels(3000, 60, 30, 41);
    ASSERT_LT(UsualStripRows(Image::C_BW, 3000), 50);
    const LObj::CRect frame(200, 10, 2500, 55);
    const CRegionCase regions[] = { { "no region", nullptr }, { "rectangle", MakeRectRegion(frame) },
        { "shape", RandomShape(frame, 42) } };
    for (const CRegionCase& region : regions) {
        params->SetRegion(region.Region.Ptr());
        for (const int size : { 4, 70 }) {
            SCOPED_TRACE(testing::Message() << region.Name << ", size " << size);
            params->SetGarbageSize(size);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(source).Ptr(), Runner()),
                Expected(source, size, region.Region.Ptr()));
        }
    }
}

// A size whose reach below a row passes the int limit removes every area centred in the region, in whatever
// order the strips are read, as the largest size that does not.
TEST_F(GarbageRemoval, SizesNearTheIntLimitReachOnlyToThePageEnd)
{
    const CPixels source = AreaReference::RandomPixels(700, 120, 30, 43);
    params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 600, 120)).Ptr());
    const CPixels expected = Expected(source, 700 * 120, params->GetRegion().Ptr());
    for (const int size : { INT_MAX, INT_MAX - 1, INT_MAX - 119, 700 * 120 }) {
        SCOPED_TRACE(size);
        params->SetGarbageSize(size);
        EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(source).Ptr(), Runner()), expected);
    }
}

// The fetchers' and the calculators' pools are shared by every thread: removals on several threads at once,
// automatic and given sizes mixed, give what they give alone.
TEST_F(GarbageRemoval, RunsOnSeveralThreadsAtOnce)
{
    const int threads = 6;
    std::vector<CPixels> sources;
    std::vector<CPixels> alone;
    for (int i = 0; i < threads; ++i) {
        sources.push_back(AreaReference::RandomPixels(2500, 120, 20 + 5 * i, 60 + i));
        params->SetGarbageSize(i % 2 == 0 ? -1 : 3 + i);
        alone.push_back(ReadPixels(Run(ImageFromPixels(sources.back()).Ptr()).Ptr()));
    }
    std::vector<CPixels> together(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            const auto own = Create<Image::IImageTransformer>(L"Image.GarbageRemovalTransformer");
            const auto ownParams = Create<Image::IGarbageRemovalParams>(L"Image.GarbageRemovalParams");
            ownParams->SetGarbageSize(i % 2 == 0 ? -1 : 3 + i);
            LObj::CPtr<Image::IImage> result;
            own->Transform(result, ImageFromPixels(sources[i]).Ptr(), ownParams.Ptr(), nullptr);
            together[i] = ReadPixels(result.Ptr());
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int i = 0; i < threads; ++i) {
        EXPECT_SAME_PIXELS(together[i], alone[i]);
    }
    EXPECT_SAME_PIXELS(alone[1], Expected(sources[1], 4, nullptr));
}

// The isolated points always run by name; the statistics take a cut only when the region is not the image.
TEST_F(GarbageRemoval, WhatRunsByName)
{
    const LObj::CPtr<Image::IImage> image = ImageAt(SpeckPixels(60, { { 2, 20 } }, { { 8, 2 } }), 300);
    auto names = [] {
        std::vector<std::string> list;
        for (const Gesso::Test::CRunByNameEntry& entry : Gesso::Test::GetRunByNameLog()) {
            list.push_back(entry.Transformer + " " + entry.ParamsClass);
        }
        return list;
    };
    Gesso::Test::ClearRunByNameLog();
    Run(image.Ptr());
    EXPECT_EQ(names(), std::vector<std::string>{ "Image.IsolatedPointsFilter Image.IsolatedPointsRemovalParams" });

    params->SetRegion(MakeRegion({ "####", "###." }).Ptr());
    Gesso::Test::ClearRunByNameLog();
    Run(image.Ptr());
    EXPECT_EQ(names(), (std::vector<std::string>{ "Image.IsolatedPointsFilter Image.IsolatedPointsRemovalParams",
                           "Image.CutTransformer Image.CutParams" }));
    params->SetGarbageSize(5);
    Gesso::Test::ClearRunByNameLog();
    Run(image.Ptr());
    EXPECT_EQ(names(), std::vector<std::string>{ "Image.IsolatedPointsFilter Image.IsolatedPointsRemovalParams" });
}

TEST_F(GarbageRemoval, AppendsOneIdentityConverter)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#..#", "....", "##.." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    params->SetGarbageSize(3);
    Run(image.Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 4x3" });
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(4, 3), params.Ptr(), size));
    EXPECT_EQ(size, CSize(4, 3));
}

TEST_F(GarbageRemoval, ParametersAndTheirArchiveForm)
{
    EXPECT_EQ(params->GetRegion(), nullptr);
    EXPECT_EQ(params->GetGarbageSize(), -1);
    EXPECT_FALSE(params->GetRepeatSizeSearch());
    EXPECT_EQ(Store(params.Ptr()), (std::vector<uint8_t>{ 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0 }));
    EXPECT_INTERNAL_ERROR(params->SetGarbageSize(-2), "garbageremovalparams", 35);
    EXPECT_EQ(params->GetGarbageSize(), -1);

    params->SetRegion(MakeRegion({ "#.", "##" }, LObj::CPoint(2, 3)).Ptr());
    params->SetGarbageSize(260);
    params->SetRepeatSizeSearch(true);
    const std::vector<uint8_t> bytes = Store(params.Ptr());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), (std::vector<uint8_t>{ 4, 1, 0, 0, 1 }));
    const auto loaded = Create<Image::IGarbageRemovalParams>(L"Image.GarbageRemovalParams");
    Load(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetGarbageSize(), 260);
    EXPECT_TRUE(loaded->GetRepeatSizeSearch());
    ASSERT_NE(loaded->GetRegion(), nullptr);
    EXPECT_EQ(RegionArt(loaded->GetRegion().Ptr(), LObj::CRect(2, 3, 4, 5)), (CArt{ "#.", "##" }));

    // The size is loaded unchecked; the version is not examined beyond the archive's own rule.
    Load(loaded.Ptr(), { 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0 });
    EXPECT_EQ(loaded->GetGarbageSize(), -5);
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), { 1, 0, 3, 0, 0, 0, 2 }), L"ERR_BAD_ARCHIVE", L"params archive");
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), { 1, 0, 3, 0, 0 }), L"ERR_BAD_ARCHIVE", L"params archive");
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), ArchiveWithForeignObject(1, { 3, 0, 0, 0, 0 })), L"ERR_BAD_ARCHIVE",
        L"params archive");
    EXPECT_CHECK_ERROR(Load(loaded.Ptr(), { 2, 0, 3, 0, 0, 0, 0 }), L"ERR_BAD_ARCHIVE_VERSION", L"params archive");
}

TEST_F(GarbageRemoval, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#..#", "....", "##.." });
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "garbageremovaltransformer", 28);
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> other = MakeRandomImage(colority, 4, 3, 1);
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, other.Ptr(), params.Ptr(), nullptr),
            "garbageremovaltransformer", 29);
    }
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "garbageremovaltransformer", 31);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr), "errors", 148);
    for (const LObj::CRect& rect : { LObj::CRect(-1, 0, 2, 2), LObj::CRect(0, -1, 2, 2), LObj::CRect(2, 0, 5, 2),
             LObj::CRect(0, 1, 2, 4) }) {
        params->SetRegion(MakeRectRegion(rect).Ptr());
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr),
            "garbageremovaltransformer", 36);
    }
    // With an automatic size an empty region is refused, and so is an image without rows or columns.
    params->SetRegion(Create<Image::IRegion>(L"Image.Region").Ptr());
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr),
        "garbageremovaltransformer", 73);
    params->SetRegion(nullptr);
    for (const CSize size : { CSize(0, 0), CSize(5, 0), CSize(0, 5) }) {
        const LObj::CPtr<Image::IImage> empty = Services()->CreateWritableBWImage(size.Width, size.Height, 300);
        params->SetGarbageSize(-1);
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, empty.Ptr(), params.Ptr(), nullptr),
            "garbageremovaltransformer", 73);
        params->SetGarbageSize(3);
        EXPECT_EQ(Run(empty.Ptr())->GetImageInfo()->GetWidth(), size.Width);
    }
    // The automatic size wants equal resolutions.
    params->SetGarbageSize(-1);
    const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(4, 3, 300, 150, nullptr, nullptr);
    const LObj::CPtr<Image::IImage> unequal = Services()->CreateWritableBWImage(info.Ptr());
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, unequal.Ptr(), params.Ptr(), nullptr), "garbagesizecalculator", 86);
}

} // namespace
