// The garbage-size statistics on hand-worked pages: the bins by resolution, coarsening and merging, the
// plain and the repeated threshold search, pages without a valley, and bad input.
#include <gtest/gtest.h>
#include "unit/bitonal/garbage_dots.h"
#include "support/testsupport.h"
#include "toolset/garbageconnectedarea.h"
#include "toolset/garbagesizecalculator.h"

using namespace TestSupport;
using namespace GarbageTest;

namespace {

std::vector<int> Bins(const Image::CGarbageSizeCalculator& calculator)
{
    const auto& histogram = calculator.GetHistogram();
    return std::vector<int>(histogram.GetPtr(), histogram.GetPtr() + histogram.Size());
}

} // namespace

TEST(GarbageSizeCalculator, BinCountFollowsTheResolution)
{
    struct CCase {
        int Resolution, Bins;
    };
    for (const CCase c : { CCase{ 0, 49 }, CCase{ 200, 49 }, CCase{ 300, 105 }, CCase{ 400, 185 }, CCase{ 600, 401 },
             CCase{ 1, 9 }, CCase{ 84, 9 }, CCase{ 85, 17 } }) {
        SCOPED_TRACE(c.Resolution);
        const Image::CGarbageSizeCalculator calculator(MakeBWImage({ "#." }, c.Resolution).Ptr());
        EXPECT_EQ(calculator.GetHistogram().Size(), c.Bins);
        EXPECT_EQ(calculator.GetResult(), -1);
    }
}

// At 300 dpi (105 bins, no coarsening, no merge): a first peak of specks of 2 and 3 pixels, a second of 6
// and 7, and three blocks of 64. The plain search stops in the first valley (bin 4), the repeated one in the
// second (bin 8).
TEST(GarbageSizeCalculator, HandWorkedPageAt300Dpi)
{
    const CPixels page = SpeckPixels(120, { { 2, 10 }, { 3, 4 }, { 6, 8 }, { 7, 3 } }, { { 8, 3 } });
    const LObj::CPtr<Image::IImage> image = ImageAt(page, 300);
    Image::CGarbageSizeCalculator calculator(image.Ptr());
    calculator.Calculate();
    EXPECT_EQ(calculator.GetResult(), 4);
    EXPECT_EQ(calculator.GetBinWidth(), 1);
    EXPECT_EQ(calculator.GetTotal(), 28);
    std::vector<int> expected(105, 0);
    expected[2] = 10;
    expected[3] = 4;
    expected[6] = 8;
    expected[7] = 3;
    expected[64] = 3;
    EXPECT_EQ(Bins(calculator), expected);

    calculator.CalculateRepeated();
    EXPECT_EQ(calculator.GetResult(), 8);
    // The histogram is given back as the plain search left it.
    EXPECT_EQ(Bins(calculator), expected);
}

// At 200 dpi every non-empty bin (8 and the last, 48) is a multiple of 8: bins of 8 pixels, threshold bin 2.
TEST(GarbageSizeCalculator, CoarsensByEightWhenEveryBinAllows)
{
    const LObj::CPtr<Image::IImage> image = ImageAt(SpeckPixels(120, { { 8, 5 } }, { { 10, 3 } }), 200);
    Image::CGarbageSizeCalculator calculator(image.Ptr());
    calculator.Calculate();
    EXPECT_EQ(calculator.GetBinWidth(), 8);
    EXPECT_EQ(Bins(calculator), (std::vector<int>{ 0, 5, 0, 0, 0, 0 }));
    EXPECT_EQ(calculator.GetTotal(), 8);
    EXPECT_EQ(calculator.GetResult(), 3 * 8 - 1);
    calculator.CalculateRepeated();
    EXPECT_EQ(calculator.GetResult(), 3 * 8 - 1);
}

// At 400 dpi with bin width 1 the bins are merged by 4. The first peak is bin 0 and the valley bin 1: the
// plain search gives (1 + 1) * 4 - 1, the repeated one w - 1.
TEST(GarbageSizeCalculator, MergesByFourAt400DpiAndTheRepeatedSearchFallsBackToTheBinWidth)
{
    const LObj::CPtr<Image::IImage> image = ImageAt(SpeckPixels(200, { { 2, 10 }, { 3, 5 }, { 9, 2 } }, { { 20, 3 } }), 400);
    Image::CGarbageSizeCalculator calculator(image.Ptr());
    calculator.Calculate();
    EXPECT_EQ(calculator.GetBinWidth(), 4);
    EXPECT_EQ(calculator.GetHistogram().Size(), 185 / 4);
    EXPECT_EQ(calculator.GetHistogram()[0], 15);
    EXPECT_EQ(calculator.GetHistogram()[2], 2);
    // The blocks of 400 pixels went to bin 184, which the merge drops; they still count as areas.
    EXPECT_EQ(calculator.GetTotal(), 20);
    EXPECT_EQ(calculator.GetResult(), 7);
    calculator.CalculateRepeated();
    EXPECT_EQ(calculator.GetResult(), 3);
}

TEST(GarbageSizeCalculator, PagesWithoutAThreshold)
{
    std::vector<CPiece> rising;
    for (int size = 2; size <= 27; ++size) {
        rising.push_back({ size, size - 1 });
    }
    struct CCase {
        const char* Name;
        CPixels Page;
    };
    const CCase cases[] = {
        { "white page", MakePixels(Image::C_BW, 50, 30) },
        { "black page", MakePixels(Image::C_BW, 50, 30, 1) },
        { "no valley within the limit", SpeckPixels(400, rising) },
        { "blocks only", SpeckPixels(100, {}, { { 12, 6 } }) },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Image::CGarbageSizeCalculator calculator(ImageAt(c.Page, 300).Ptr());
        calculator.Calculate();
        EXPECT_EQ(calculator.GetResult(), -1);
        calculator.CalculateRepeated();
        EXPECT_EQ(calculator.GetResult(), -1);
    }
}

TEST(GarbageSizeCalculator, EmptyImagesHaveNoAreas)
{
    for (const CSize size : { CSize(0, 0), CSize(7, 0), CSize(0, 7) }) {
        Image::CGarbageSizeCalculator calculator(Services()->CreateWritableBWImage(size.Width, size.Height, 300).Ptr());
        calculator.Calculate();
        EXPECT_EQ(calculator.GetTotal(), 0);
        EXPECT_EQ(calculator.GetResult(), -1);
    }
}

TEST(GarbageSizeCalculator, PoolLivesWithItsCalculators)
{
    EXPECT_EQ(Image::GarbageAreaPool.GetLiveCount(), 0);
    {
        Image::CGarbageSizeCalculator first(ImageAt(SpeckPixels(60, { { 3, 30 } }), 300).Ptr());
        Image::CGarbageSizeCalculator second(ImageAt(SpeckPixels(60, { { 5, 20 } }), 300).Ptr());
        first.Calculate();
        second.CalculateRepeated();
        // Every complete area went back to the pool.
        EXPECT_EQ(Image::GarbageAreaPool.GetLiveCount(), 0);
    }
    EXPECT_EQ(Image::GarbageAreaPool.GetLiveCount(), 0);
}

TEST(GarbageSizeCalculator, BadInput)
{
    EXPECT_INTERNAL_ERROR(Image::CGarbageSizeCalculator calculator(nullptr), "garbagesizecalculator", 84);
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        EXPECT_INTERNAL_ERROR(Image::CGarbageSizeCalculator calculator(MakeRandomImage(colority, 4, 4, 1).Ptr()),
            "garbagesizecalculator", 85);
    }
    const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(10, 10, 300, 200, nullptr, nullptr);
    const LObj::CPtr<Image::IImage> unequal = Services()->CreateWritableBWImage(info.Ptr());
    EXPECT_INTERNAL_ERROR(Image::CGarbageSizeCalculator calculator(unequal.Ptr()), "garbagesizecalculator", 86);
    // A resolution no page has would ask for more bins than memory holds.
    EXPECT_INTERNAL_ERROR(Image::CGarbageSizeCalculator calculator(MakeBWImage({ "#" }, 2000000000).Ptr()),
        "garbagesizecalculator", 86);
    EXPECT_EQ(Image::GarbageAreaPool.GetLiveCount(), 0);
}
