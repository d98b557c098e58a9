// The denoise measurement through the loader and the factory: its parameters and archive, the statuses of bad,
// flat and small images, a measured page and photo, filtering with the measured profile, and the creator.
#include <cmath>
#include <cstring>
#include <random>
#include <gtest/gtest.h>
#include "idenoisemeasure.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// A page photo: paper whose brightness falls from 235 to 120 across the page in steps of a few bands, dark text
// strokes, a blue stamp and a screened picture, with sensor noise of deviation sigma on each channel.
LObj::CPtr<Image::IImage> PhotoPage(int w, int h, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double paper = 235.0 - 115.0 * x / w;
            double b = paper, g = paper, r = paper - 5;
            // Text lines in the upper third only: the rest is paper.
            const bool text = y < h / 3 && y % 40 > 5 && y % 40 < 16;
            const bool stroke = text && ((y % 40 > 12 && x % 37 < 25) || x % 37 == 3);
            // A printed picture below: a fine screen of dots over the paper's shading.
            if (y > 2 * h / 3 && x < w / 2) {
                b = g = r = paper - 30 + 10 * std::sin(2 * M_PI * x / 5) * std::sin(2 * M_PI * y / 5);
            }
            if (stroke) {
                b = g = r = 40;
            }
            if (std::hypot(x - w * 0.7, y - h * 0.3) < h * 0.1) {
                b = 200;
                g = r = 90;
            }
            const double c[3] = { b, g, r };
            for (int k = 0; k < 3; ++k) {
                bgr[(static_cast<size_t>(y) * w + x) * 3 + k] = static_cast<uint8_t>(std::min(std::max(c[k] + noise(random), 0.0), 255.0));
            }
        }
    }
    return MakeRGBImage(w, h, bgr);
}

class DenoiseMeasure : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        params = Create<Image::IDenoiseMeasureParams>(L"Image.DenoiseMeasureParams");
        module = Create<Image::IDenoiseMeasureModule>(L"Image.DenoiseMeasureModule");
    }
    int Measure(const Image::IImage* image)
    {
        module->SetImage(image);
        return module->Measure(params.Ptr(), result);
    }
    LObj::CPtr<Image::IDenoiseMeasureParams> params;
    LObj::CPtr<Image::IDenoiseMeasureModule> module;
    LObj::CPtr<Image::IDenoiseFilterParams> result;
};

// The noise deviation of a region from the differences of vertical neighbours, blind to the paper's shading
// across the page.
double FlatDeviation(const CPixels& p, int x0, int x1, int y0, int y1, int channel)
{
    double square = 0;
    int n = 0;
    for (int y = y0; y + 1 < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double d = p.At(x, y + 1, channel) - p.At(x, y, channel);
            square += d * d;
            ++n;
        }
    }
    return std::sqrt(square / n / 2);
}

TEST_F(DenoiseMeasure, PhotoIsMeasuredAndFilteringLowersItsNoise)
{
    const LObj::CPtr<Image::IImage> photo = PhotoPage(400, 300, 4.0, 1);
    EXPECT_EQ(Measure(photo.Ptr()), 0);
    ASSERT_NE(result, nullptr);
    const LObj::CPtr<Image::IDenoiseProfile> profile = result->GetProfile();
    for (int c = 0; c < 3; ++c) {
        const LObj::CPtr<Image::IDenoiseProfileChannel> channel = profile->GetChannel(c);
        for (int b = 0; b < 9; ++b) {
            for (int row = 0; row < 4; ++row) {
                EXPECT_GT(channel->GetValue(row, b), 0.0) << c << " " << row << " " << b;
                EXPECT_LT(channel->GetValue(row, b), 20.0);
            }
            EXPECT_EQ(channel->GetValue(4, b), 0.0);
        }
    }
    // The module keeps its profile; each measurement hands out a copy.
    LObj::CPtr<Image::IDenoiseFilterParams> again;
    EXPECT_EQ(module->Measure(params.Ptr(), again), 0);
    EXPECT_NE(again.Ptr(), result.Ptr());
    EXPECT_EQ(again->GetProfile()->GetChannel(1)->GetValue(2, 4), profile->GetChannel(1)->GetValue(2, 4));

    const LObj::CPtr<Image::IImageTransformer> transformer = Create<Image::IImageTransformer>(L"Image.DenoiseTransformer");
    LObj::CPtr<Image::IImage> filtered;
    transformer->Transform(filtered, photo.Ptr(), result.Ptr(), nullptr);
    const CPixels before = ReadPixels(photo.Ptr());
    const CPixels after = ReadPixels(filtered.Ptr());
    // Flat paper of the middle third, away from the stamp: every channel loses at least a quarter of its deviation.
    for (int c = 0; c < 3; ++c) {
        const double was = FlatDeviation(before, 20, 180, 110, 190, c);
        const double is = FlatDeviation(after, 20, 180, 110, 190, c);
        EXPECT_LT(is, 0.75 * was) << "channel " << c << ": " << was << " -> " << is;
    }
}

TEST_F(DenoiseMeasure, StatusesOfImagesThatCannotBeMeasured)
{
    // A gray image sets no plane: invalid input, and an empty profile.
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 64, 64, 1);
    EXPECT_EQ(Measure(gray.Ptr()), 2);
    EXPECT_TRUE(result->GetProfile()->IsEmpty());
    EXPECT_EQ(result->GetStrength(), 30);
    // 32 rows hold no strip; a uniform image has no gradient in either pass.
    EXPECT_EQ(Measure(PhotoPage(100, 32, 4.0, 2).Ptr()), 1);
    EXPECT_TRUE(result->GetProfile()->IsEmpty());
    EXPECT_EQ(Measure(MakeRGBImage(96, 80, std::vector<uint8_t>(96 * 80 * 3, 180)).Ptr()), 1);
    EXPECT_EQ(Measure(MakeRGBImage(96, 80, std::vector<uint8_t>(96 * 80 * 3, 0)).Ptr()), 1);
    EXPECT_TRUE(result->GetProfile()->IsEmpty());
    // Planes of the wrong colority or size, and a classification level outside 0..5.
    const LObj::CPtr<Image::IImage> rgb = PhotoPage(64, 64, 4.0, 3);
    module->SetImage(rgb.Ptr());
    params->SetClassificationLevel(6);
    EXPECT_EQ(module->Measure(params.Ptr(), result), 2);
    params->SetClassificationLevel(-1);
    EXPECT_EQ(module->Measure(params.Ptr(), result), 2);
    params->SetMode(0);
    module->SetPlaneCb(MakeRandomImage(Image::C_Gray, 64, 63, 4).Ptr());
    EXPECT_EQ(module->Measure(params.Ptr(), result), 2);
    module->SetPlaneCb(rgb.Ptr());
    EXPECT_EQ(module->Measure(params.Ptr(), result), 2);
    module->SetPlaneCb(nullptr);
    EXPECT_INTERNAL_ERROR(module->Measure(params.Ptr(), result), "denoisemeasuremodule", 97);
    EXPECT_INTERNAL_ERROR(module->Measure(nullptr, result), "denoisemeasuremodule", 71);
    EXPECT_INTERNAL_ERROR(module->SetImage(nullptr), "denoisemeasuremodule", 52);
}

TEST_F(DenoiseMeasure, ParametersModesAndArchive)
{
    EXPECT_EQ(params->GetMode(), 0);
    EXPECT_EQ(params->GetClassificationLevel(), 3);
    params->SetMode(1);
    EXPECT_EQ(params->GetClassificationLevel(), 5);
    params->SetClassificationLevel(4);
    EXPECT_INTERNAL_ERROR(params->SetMode(2), "denoiseinternaltypes", 190);
    EXPECT_INTERNAL_ERROR(params->SetMode(-1), "denoiseinternaltypes", 190);
    // Version, then the level before the mode.
    EXPECT_EQ(SerializeBytes(params.Ptr()), std::vector<uint8_t>({ 0, 4, 1 }));
    const LObj::CPtr<Image::IDenoiseMeasureParams> loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetMode(), 1);
    EXPECT_EQ(loaded->GetClassificationLevel(), 4);
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 4, 2 }, L"measure"), L"ERR_BAD_ARCHIVE", L"measure");
    EXPECT_NO_REPORT(DeserializeBytes(loaded.Ptr(), { 0, 200, 0 }));
    EXPECT_EQ(loaded->GetClassificationLevel(), 200);
}

TEST_F(DenoiseMeasure, CreatorMeasuresAndSetsTheSelectors)
{
    const LObj::CPtr<Image::IDenoiseParamsCreator> creator = Create<Image::IDenoiseParamsCreator>(L"Image.DenoiseParamsCreator");
    const LObj::CPtr<Image::IImage> photo = PhotoPage(400, 300, 4.0, 1);
    const LObj::CPtr<Image::IDenoiseFilterParams> made = creator->CreateParams(photo.Ptr(), 44, 1, 1);
    EXPECT_EQ(made->GetStrength(), 44);
    EXPECT_EQ(made->GetMode(), 1);
    EXPECT_EQ(made->GetPresetFlag(), 1);
    EXPECT_EQ(made->GetLumaSmoothingPasses(0), 4); // preset row 7
    EXPECT_FALSE(made->GetProfile()->IsEmpty());
    const LObj::CPtr<Image::IDenoiseFilterParams> standard = creator->CreateParamsWithDefaultStrength(photo.Ptr(), 0, 0);
    EXPECT_EQ(standard->GetStrength(), 31);
    EXPECT_EQ(standard->GetLumaSmoothingPasses(0), 3); // preset row 4
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 40, 40, 1);
    EXPECT_TRUE(creator->CreateParams(gray.Ptr(), 10, 0, 0)->GetProfile()->IsEmpty());
    EXPECT_INTERNAL_ERROR(creator->CreateParams(nullptr, 10, 0, 0), "denoiseparamscreator", 24);
    EXPECT_INTERNAL_ERROR(creator->CreateParamsWithDefaultStrength(nullptr, 0, 0), "denoiseparamscreator", 49);
    EXPECT_INTERNAL_ERROR(creator->CreateParams(photo.Ptr(), 10, 2, 0), "denoiseinternaltypes", 190);
}

} // namespace
