// The levels-to-settings conversion (with the parameter class registered for the test) and the fetcher's checks.
#include <gtest/gtest.h>
#include "tone/brightnesscontrastcorrectionparams.h"
#include "tone/brightnesscontrastcorrector.h"
#include "tone/brightnesscontrastparamscreator.h"
#include "tone/levelsadjustmentparams.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Checks that input black and white levels turn into the expected brightness and contrast, and
// that the gray and RGB correctors refuse wrong images and rows. The first test registers this
// function as the factory for the parameter class, feeds one reused levels object through the
// conversion and unregisters the class at the end. The second test builds the correctors directly,
// without the registration.
LObj::CPtr<LObj::IObject> CreateParams() { return new Image::CBrightnessContrastCorrectionParams(); }

TEST(BrightnessContrast, ConvertLevels)
{
    LObj::RegisterCreateObjectFunction(CreateParams, typeid(Image::CBrightnessContrastCorrectionParams),
        L"Image.BrightnessContrastCorrectionParams");
    const LObj::CPtr<Image::CLevelsAdjustmentParams> levels = new Image::CLevelsAdjustmentParams();
    // Black may equal or exceed white: 100, 200 and the reversed 200, 100 both expect brightness
    // -8, but contrast 94 against -100.
    const struct {
        int black, white, brightness, contrast;
    } cases[] = { { 0, 255, 0, 0 }, { 100, 200, -8, 94 }, { 0, 200, 11, 27 }, { 0, 1, 50, 100 }, { 90, 90, 15, 100 },
        { 200, 100, -8, -100 } };
    for (const auto& c : cases) {
        levels->SetInputBlackLevel(c.black);
        levels->SetInputWhiteLevel(c.white);
        // Starts empty on each pass and is dereferenced right after the call, so the conversion
        // has to supply the object itself.
        LObj::CPtr<Image::IBrightnessContrastCorrectionParams> p;
        Image::CBrightnessContrastParamsCreator::ConvertLevelsToBrightnessContrast(p, levels.Ptr());
        EXPECT_EQ(p->GetBrightness(), c.brightness) << c.black << " " << c.white;
        EXPECT_EQ(p->GetContrast(), c.contrast) << c.black << " " << c.white;
        // The OR is 0 only if all three settings are 0.
        EXPECT_EQ(p->GetExposure() | p->GetHighlights() | p->GetShadows(), 0);
    }
    LObj::UnregisterCreateObjectFunction(typeid(Image::CBrightnessContrastCorrectionParams));
}

TEST(BrightnessContrast, FetcherChecks)
{
    const LObj::CPtr<Image::CBrightnessContrastCorrectionParams> params = new Image::CBrightnessContrastCorrectionParams();
    EXPECT_INTERNAL_ERROR(Image::CGrayBrightnessContrastCorrector(MakeBWImage({ "#." }).Ptr(), params.Ptr()),
        "brightnesscontrastcorrector", 61);
    const LObj::CPtr<Image::CGrayBrightnessContrastCorrector> gray =
        new Image::CGrayBrightnessContrastCorrector(MakeRandomImage(Image::C_Gray, 4, 3, 1).Ptr(), params.Ptr());
    const LObj::CPtr<Image::CRGBBrightnessContrastCorrector> rgb =
        new Image::CRGBBrightnessContrastCorrector(MakeRandomImage(Image::C_RGB, 4, 3, 1).Ptr(), params.Ptr());
    // The rows just outside 0..2 of the three-row images. The writer is null, so the row check is
    // what has to fail here.
    for (int row : { -1, 3 }) {
        EXPECT_INTERNAL_ERROR(gray->Fetch(row, nullptr), "brightnesscontrastcorrector", 95);
        EXPECT_INTERNAL_ERROR(rgb->Fetch(row, nullptr), "brightnesscontrastcorrector", 95);
    }
}

} // namespace
