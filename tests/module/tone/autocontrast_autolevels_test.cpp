// Auto contrast and auto levels through the loader: the levels they choose on hand-made pages (as the levels
// adjustment run with those levels), the presets, what comes back as it is, and what is refused.
#include <cmath>
#include <gtest/gtest.h>
#include "iautocontrastparams.h"
#include "iautolevelsparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// A gray page of the brightness counts given (ink = 255 - brightness), one row.
LObj::CPtr<Image::IImage> Page(std::initializer_list<std::pair<int, int>> counts)
{
    // Order within the row follows the counts: { 100, 500 }, { 200, 500 } gives a 1000x1 image,
    // 500 pixels of ink 155 and then 500 of ink 55.
    std::vector<uint8_t> inks;
    for (const auto& c : counts) {
        inks.insert(inks.end(), static_cast<size_t>(c.second), static_cast<uint8_t>(255 - c.first));
    }
    return MakeGrayImage(static_cast<int>(inks.size()), 1, inks);
}

// Builds the expected image with the levels transformer itself, so a comparison against it tests
// which levels were chosen and not how levels map pixels.
LObj::CPtr<Image::IImage> Leveled(const Image::IImage* image, int black, int white)
{
    const auto levels = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    levels->SetInputBlackLevel(black);
    levels->SetInputWhiteLevel(white);
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(L"Image.LevelsAdjustmentTransformer")->Transform(result, image, levels.Ptr(), nullptr);
    return result;
}

class AutoContrast : public CTransformerTest<Image::IAutoContrastParams> {
protected:
    AutoContrast() : CTransformerTest(L"Image.AutoContrastTransformer", L"Image.AutoContrastParams") {}
};

class AutoLevels : public CTransformerTest<Image::IAutoLevelsTransformerParams> {
protected:
    AutoLevels() : CTransformerTest(L"Image.AutoLevelsTransformer", L"Image.AutoLevelsTransformerParamsClass") {}
    // Lets the tests ask for levels directly, without running the transformer.
    LObj::CPtr<Image::IAutoLevelsParamsCreator> creator;
    void SetUp() override
    {
        // The override replaces the base setup, which runs only because it is called here.
        CTransformerTest::SetUp();
        creator = Create<Image::IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    }
};

// Black first, then white, so one comparison covers both levels.
std::pair<int, int> Input(const LObj::CPtr<Image::ILevelsAdjustmentParams>& levels)
{
    return { levels->GetInputBlackLevel(), levels->GetInputWhiteLevel() };
}

} // namespace

TEST_F(AutoContrast, LevelsOfTheWorkedPages)
{
    // Strength moves the levels from 0 and 255 towards the ones found. At 50, black 100 becomes
    // 50, and white 200 becomes 255 - 55 / 2 = 227.5, expected as 228. A page all at brightness 0
    // still expects white one above black, and the negative clip expects the full range.
    const struct {
        std::initializer_list<std::pair<int, int>> Counts;
        double Clip;
        int Strength, Black, White;
    } cases[] = {
        { { { 100, 500 }, { 200, 500 } }, 0.1, 100, 100, 200 },
        { { { 100, 500 }, { 200, 500 } }, 0.1, 50, 50, 228 },
        { { { 0, 300 } }, 0.1, 100, 0, 1 },
        { { { 255, 300 } }, 0.1, 100, 0, 255 },
        { { { 100, 500 }, { 200, 500 } }, -2, 100, 0, 255 },
    };
    for (const auto& c : cases) {
        params->SetClipPercent(c.Clip);
        params->SetStrength(c.Strength);
        const LObj::CPtr<Image::IImage> page = Page(c.Counts);
        EXPECT_SAME_IMAGE(Run(page.Ptr()).Ptr(), Leveled(page.Ptr(), c.Black, c.White).Ptr()) << c.Black << " " << c.White;
    }
    // RGB takes the same levels on every channel; the result is lazy and strip invariant.
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 300, 40, 5);
    // The last case left the clip at -2, so both values are set again for this run.
    params->SetClipPercent(5);
    params->SetStrength(100);
    ExpectStripInvariant(rgb.Ptr(), Runner());
}

TEST_F(AutoContrast, GivenBackAndRefused)
{
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    const auto chain = MakeChain();
    // Pointers are compared: the very same image object must come back, not an equal copy.
    EXPECT_EQ(Run(bitonal.Ptr(), chain.Ptr()).Ptr(), bitonal.Ptr());
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 8, 1);
    // Strength 0 also gives the image back, but unlike the bitonal case it records a step. The
    // clip of 50 passes here and is refused below at strength 100, so zero strength must be
    // settled before the clip is checked.
    params->SetStrength(0);
    params->SetClipPercent(50);
    EXPECT_EQ(Run(gray.Ptr(), chain.Ptr()).Ptr(), gray.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    params->SetStrength(100);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "autocontrasttransformer", 52);
    params->SetClipPercent(std::nan(""));
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "autocontrasttransformer", 52);
    // The clip is still NaN here, so the missing image has to be reported ahead of the bad clip.
    EXPECT_INTERNAL_ERROR(Run(nullptr), "autocontrasttransformer", 31);
    LObj::CPtr<Image::IImage> result;
    // Missing parameters are refused even for a bitonal image, which would otherwise be handed
    // back.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, bitonal.Ptr(), nullptr, nullptr), "autocontrasttransformer", 32);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), Create<LObj::IObject>(L"Image.MirrorParams").Ptr(), nullptr),
        "errors", 148);
    // A strength of -3 must survive storing and loading unchanged, neither clamped nor refused.
    params->SetClipPercent(1.5);
    params->SetStrength(-3);
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetClipPercent(), 1.5);
    EXPECT_EQ(loaded->GetStrength(), -3);
}

TEST_F(AutoLevels, PresetsOnTheWorkedPages)
{
    const struct {
        std::initializer_list<std::pair<int, int>> Counts;
        std::pair<int, int> First, Strong;
    } cases[] = {
        { { { 100, 500 }, { 200, 500 } }, { 100, 200 }, { 100, 200 } },
        { { { 0, 100 }, { 200, 900 } }, { 0, 200 }, { 0, 200 } },
        { { { 0, 1000 } }, { 0, 1 }, { 0, 1 } },
    };
    for (const auto& c : cases) {
        const LObj::CPtr<Image::IImage> page = Page(c.Counts);
        EXPECT_EQ(Input(creator->CreateLevelsParams(page.Ptr())), c.First);
        EXPECT_EQ(Input(creator->CreateStrongLevelsParams(page.Ptr())), c.Strong);
    }
    // Ten pixels of every brightness.
    std::vector<uint8_t> inks;
    // Each brightness holds 10 of 2560 pixels, about 0.39 percent. The first preset is expected to
    // keep the whole range, the strong one to drop a single level at each end.
    for (int v = 0; v < 256; ++v) {
        inks.insert(inks.end(), 10, static_cast<uint8_t>(v));
    }
    const LObj::CPtr<Image::IImage> flat = MakeGrayImage(2560, 1, inks);
    EXPECT_EQ(Input(creator->CreateLevelsParams(flat.Ptr())), std::make_pair(0, 255));
    EXPECT_EQ(Input(creator->CreateStrongLevelsParams(flat.Ptr())), std::make_pair(1, 254));
    EXPECT_EQ(Input(creator->CreateIdentityLevelsParams()), std::make_pair(0, 255));
    // A bitonal image gets identity levels before the parameters are read.
    EXPECT_EQ(Input(creator->CalculateLevelsParams(MakeBWImage({ "#" }).Ptr(), nullptr)), std::make_pair(0, 255));
    EXPECT_INTERNAL_ERROR(creator->CalculateLevelsParams(flat.Ptr(), nullptr), "errors", 148);
}

TEST_F(AutoLevels, TransformerRunsTheCreatorThenTheLevels)
{
    const LObj::CPtr<Image::IImage> page = Page({ { 0, 100 }, { 200, 900 } });
    // Of 1000 pixels, 100 are at brightness 0 and 900 at 200. The main clip of 12 percent is 120
    // pixels, more than the dark group holds, and the tail clip of 1.1 percent is 11. The expected
    // 0 and 200 fit the tail clip at the dark end and the main clip at the bright end.
    params->SetSkewedMainClipPercent(12.0);
    params->SetSkewedTailClipPercent(1.1);
    params->SetSkewThreshold(75.0);
    EXPECT_SAME_IMAGE(Run(page.Ptr()).Ptr(), Leveled(page.Ptr(), 0, 200).Ptr());
    // A threshold that is not a number counts as balanced.
    params->SetSkewThreshold(std::nan(""));
    // 0.1 percent is one pixel of 1000, fewer than either group holds, so the levels stay at 0 and
    // 200.
    params->SetBalancedClipPercent(0.1);
    EXPECT_SAME_IMAGE(Run(page.Ptr()).Ptr(), Leveled(page.Ptr(), 0, 200).Ptr());
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    const auto chain = MakeChain();
    EXPECT_EQ(Run(bitonal.Ptr(), chain.Ptr()).Ptr(), bitonal.Ptr());
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    EXPECT_INTERNAL_ERROR(Run(nullptr), "autolevelstransformer", 28);
    LObj::CPtr<Image::IImage> result;
    // The transformer reports missing parameters under its own name, whereas the creator called
    // directly on a gray image gives the error from "errors".
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), nullptr, nullptr), "autolevelstransformer", 29);
    // NaN never equals itself, so the threshold left from above must be replaced before the round
    // trip can be compared.
    params->SetSkewThreshold(45);
    EXPECT_EQ(RoundTrip(params.Ptr())->GetSkewThreshold(), 45);
}
