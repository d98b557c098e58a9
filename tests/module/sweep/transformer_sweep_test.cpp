// Every registered transformer through the loader, found by its registry row: random images of every side
// from 1 to 64 and a few long ones in each colority, default parameters and each field of its own parameter
// class set in turn to an extreme its host field accepts (0, negative, the largest value, NaN). Each run gives
// an image whose every row reads, or an internal error or check; never another exception or a crash.
// TESSEL_SWEEP_TRACE=1 names each run on stderr before it starts, to find the one that crashes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "fieldtable.h"
#include "module/frame/frame_support.h"
#include "sweep_support.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

const int kColorities[] = { Image::C_BW, Image::C_Gray, Image::C_RGB };

struct CSetting {
    std::string Text; // "Field=value", empty for the defaults
    LObj::CPtr<LObj::IObject> Params;
};

struct CSwept {
    LObj::CUnicodeString Name;
    LObj::CPtr<Image::IImageTransformer> Transformer;
    std::vector<CSetting> Settings; // the defaults first
};

// Values of the field's syntax at the edges; the parser refuses those beyond the setter's type.
std::vector<std::string> ExtremeTexts(const Host::CField& field)
{
    switch (field.Syntax) {
    case Host::VS_Integer:
        return { "0", "-1", "-2147483648", "2147483647", "32767", "65535", "255", "-128" };
    case Host::VS_Number:
        return { "0", "-1", "1e308", "-1e308", "1e-300", "nan", "inf" };
    case Host::VS_Flag:
        return { "true" };
    case Host::VS_Rational:
        return { "0", "-1", "2147483647", "-2147483647/3", "1/2147483647" };
    case Host::VS_Size:
        return { "0x0", "1x1", "-1x-1", "2147483647x2147483647" };
    case Host::VS_Point:
        return { "0,0", "-1,-1", "2147483647,2147483647", "-2147483648,-2147483648" };
    case Host::VS_Colour:
        return { "#000000", "#FFFFFF" };
    case Host::VS_Rectangle:
        return { "0,0,0,0", "0,0,1,1", "-1,-1,2,2", "5,5,2,2", "-2147483648,-2147483648,2147483647,2147483647" };
    case Host::VS_List:
        return { "", "0", "-1,2147483647", "nan,inf" };
    case Host::VS_Enumeration: {
        std::vector<std::string> names;
        for (const Host::CEnumValue& value : field.Values) {
            names.push_back(value.Name);
        }
        return names;
    }
    case Host::VS_Matrix:
    case Host::VS_Object:
    case Host::VS_File:
        break;
    }
    return {};
}

// The registered transformers, each with its settings: the defaults (its own parameter object, or none), then
// every extreme a field takes, one field at a time.
std::vector<CSwept> SweptTransformers()
{
    std::vector<CSwept> swept;
    for (const LObj::CUnicodeString& name : FrameTest::RegisteredRegistryNames()) {
        const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
        Image::IImageTransformer* transformer = dynamic_cast<Image::IImageTransformer*>(object.Ptr());
        if (transformer == nullptr) {
            continue;
        }
        CSwept entry{ name, LObj::CPtr<Image::IImageTransformer>(transformer), {} };
        const Host::CParamsClass* paramsClass = Host::FindOwnParamsClass(name);
        entry.Settings.push_back({ "", paramsClass != nullptr ? LObj::DoCreateObject(paramsClass->Name) : nullptr });
        if (paramsClass != nullptr) {
            entry.Settings.push_back({ "no parameter object", nullptr });
        }
        for (const Host::CField& field : paramsClass != nullptr ? paramsClass->Fields : std::vector<Host::CField>()) {
            for (const std::string& text : ExtremeTexts(field)) {
                LObj::CPtr<LObj::IObject> params = LObj::DoCreateObject(paramsClass->Name);
                try {
                    if (field.Set(params.Ptr(), text) != Host::SR_Done) {
                        continue;
                    }
                } catch (const LObj::CException&) {
                    continue; // the setter's own refusal
                }
                entry.Settings.push_back({ field.Name + "=" + text, params });
            }
        }
        swept.push_back(entry);
    }
    return swept;
}

const char* ColorityName(int colority)
{
    return colority == Image::C_BW ? "bitonal" : colority == Image::C_Gray ? "gray" : "RGB";
}

// A random image at the resolution asked for (0 for none), horizontal and vertical apart.
LObj::CPtr<Image::IImage> RandomImage(int colority, int width, int height, unsigned seed, int xRes, int yRes)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, width, height, seed);
    if (xRes == 300 && yRes == 300) {
        return image;
    }
    const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(image->GetImageInfo().Ptr(), false, false);
    editor->SetResolution(info.Ptr(), xRes, yRes);
    const LObj::CPtr<Image::IImage> copy = colority == Image::C_BW ? Services()->CreateWritableBWImage(info.Ptr())
        : colority == Image::C_Gray                                 ? Services()->CreateWritableGrayImage(info.Ptr(), 4)
                                                                    : Services()->CreateWritableRGBImage(info.Ptr(), 4);
    Services()->CopyImageData(image.Ptr(), copy.Ptr());
    return copy;
}

// Runs one transform and reads every row of its result; the text of what went wrong, or empty.
std::string RunOnce(const CSwept& swept, const CSetting& setting, int colority, int width, int height, unsigned seed,
    int xRes = 300, int yRes = 300)
{
    const std::string what = swept.Name.ToUtf8() + " " + (setting.Text.empty() ? "defaults" : setting.Text) + " on "
        + ColorityName(colority) + " " + std::to_string(width) + "x" + std::to_string(height) + " at "
        + std::to_string(xRes) + "x" + std::to_string(yRes) + " dpi";
    static const bool trace = std::getenv("TESSEL_SWEEP_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, "sweep: %s\n", what.c_str());
    }
    const LObj::CPtr<Image::IImage> image = RandomImage(colority, width, height, seed, xRes, yRes);
    std::string failure;
    const std::string thrown = SweepTest::UnexpectedFailure(
        [&] {
            LObj::CPtr<Image::IImage> result;
            swept.Transformer->Transform(result, image.Ptr(), setting.Params.Ptr(), nullptr);
            if (result.IsNull()) {
                failure = what + ": no result";
                return;
            }
            const CPixels pixels = ReadPixels(result.Ptr());
            if (pixels.Width < 0 || pixels.Height < 0) {
                failure = what + ": a result of negative size";
            }
        },
        what, true);
    return failure.empty() ? thrown : failure;
}

void ExpectNoFailure(const std::string& failure)
{
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
    }
}

// Every side from 1 to 64 in each direction, the other side stepping through the same range.
std::vector<CSize> SmallSizes()
{
    std::vector<CSize> sizes;
    for (int side = 1; side <= 64; ++side) {
        sizes.push_back(CSize(side, 1 + (side * 7) % 64));
        sizes.push_back(CSize(1 + (side * 13) % 64, side));
    }
    return sizes;
}

// The defaults of every transformer on every small size of one colority.
void SweepDefaults(int colority)
{
    LoadTessel();
    const std::vector<CSwept> swept = SweptTransformers();
    ASSERT_FALSE(swept.empty());
    for (const CSwept& transformer : swept) {
        unsigned seed = 1;
        for (const CSize& size : SmallSizes()) {
            ExpectNoFailure(RunOnce(transformer, transformer.Settings.front(), colority, size.Width, size.Height, seed++));
        }
    }
}

} // namespace

TEST(TransformerSweep, DefaultsOnBitonalImagesOfEverySmallSize)
{
    SweepDefaults(Image::C_BW);
}

TEST(TransformerSweep, DefaultsOnGrayImagesOfEverySmallSize)
{
    SweepDefaults(Image::C_Gray);
}

TEST(TransformerSweep, DefaultsOnRGBImagesOfEverySmallSize)
{
    SweepDefaults(Image::C_RGB);
}

// Each extreme on a few sizes, the smallest among them; the long images only with the defaults and the
// largest values, which reach furthest.
TEST(TransformerSweep, ExtremeParametersAndLongImages)
{
    LoadTessel();
    // Small: a resolution or scale at its largest multiplies the sides by thousands.
    const CSize sizes[] = { CSize(1, 1), CSize(3, 2), CSize(1, 5), CSize(5, 1), CSize(17, 9) };
    const CSize longSizes[] = { CSize(1, 3000), CSize(3000, 1) };
    for (const CSwept& transformer : SweptTransformers()) {
        for (const CSetting& setting : transformer.Settings) {
            const bool largest = setting.Text.empty() || setting.Text.find("2147483647") != std::string::npos
                || setting.Text.find("1e308") != std::string::npos;
            for (const int colority : kColorities) {
                unsigned seed = 100;
                if (!setting.Text.empty()) {
                    for (const CSize& size : sizes) {
                        ExpectNoFailure(RunOnce(transformer, setting, colority, size.Width, size.Height, seed++));
                    }
                }
                if (largest) {
                    for (const CSize& size : longSizes) {
                        ExpectNoFailure(RunOnce(transformer, setting, colority, size.Width, size.Height, seed++));
                    }
                }
                // Resolutions no scanner gives: none, one dot per inch, the largest, the two sides apart.
                const int resolutions[][2] = { { 0, 0 }, { 1, 1 }, { 65535, 65535 }, { 2147483647, 2147483647 },
                    { 300, 150 }, { -1, -1 } };
                for (const auto& res : resolutions) {
                    if (setting.Text.empty()) {
                        ExpectNoFailure(RunOnce(transformer, setting, colority, 17, 9, seed++, res[0], res[1]));
                    }
                }
            }
        }
    }
}
