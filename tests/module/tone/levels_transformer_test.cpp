// Levels adjustment through the loader and the factory: lazy gray and RGB results against a per-pixel
// reference in any row order, bitonal images and converter chains, the parameters' archive form, bad input.
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "ilevelsadjustmentparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Checks the levels transformer by comparing its lazy results with a table computed here from the
// formula. Set fills the fixture's shared params, FormulaTable turns them into 256 entries, and
// Reference applies that table to the source bytes, so both sides read the same settings and Set
// must come before either. Gray bytes are ink and are reversed around the table, while RGB bytes
// use it directly on the selected channels. Further tests cover worked values, empty and bitonal
// images, converter chains, the stored parameters, and which errors appear when a result is made
// and which only when it is read.
class LevelsAdjustment : public CTransformerTest<Image::ILevelsAdjustmentParams> {
protected:
    LevelsAdjustment() : CTransformerTest(L"Image.LevelsAdjustmentTransformer", L"Image.LevelsAdjustmentParams") {}

    // Channel 3 selects all three channels. The cast lets through numbers that no channel has, and
    // the setters store them unchecked.
    void Set(int inputBlack, double midtone, int inputWhite, int outputBlack, int outputWhite, int channel = 3)
    {
        params->SetInputBlackLevel(inputBlack);
        params->SetMidtone(midtone);
        params->SetInputWhiteLevel(inputWhite);
        params->SetOutputBlackLevel(outputBlack);
        params->SetOutputWhiteLevel(outputWhite);
        params->SetChannel(static_cast<Image::TLevelsChannel>(channel));
    }
};

// The table from the formula, in double precision with levels multiplied by 1/255.
std::vector<int> FormulaTable(const Image::ILevelsAdjustmentParams* p)
{
    const double K = 0.00392156862745098;
    const double m = p->GetMidtone();
    // The two branches meet at midtone 0.5, where e is 1 and the curve is a straight line. Midtone
    // 0.75 gives 1 - 0.45 = 0.55, and 0.25 gives the square root of 10, about 3.16. The power used
    // below is 1 / e, so a low midtone brightens and a high one darkens.
    const double e = m >= 0.5 ? 1 - ((m - 0.5) * 0.9 + (m - 0.5) * 0.9) : std::pow(10.0, (0.5 - m) + (0.5 - m));
    const double a = p->GetInputBlackLevel() * K, b = p->GetInputWhiteLevel() * K;
    const double c = p->GetOutputBlackLevel() * K, r = p->GetOutputWhiteLevel() * K - c;
    std::vector<int> table(256);
    for (int i = 0; i < 256; ++i) {
        // Holding x between the input levels keeps the fraction below within 0..1, so inputs
        // outside them land on the output levels.
        const double x = std::min(std::max(i * K, a), b);
        const double v = std::floor((std::pow((x - a) / (b - a), 1 / e) * r + c) * 255.0);
        // Equal input levels make the fraction 0 / 0 for every i. The result is not a number, and
        // converting that to int is undefined, so the whole table becomes 0.
        table[i] = std::isnan(v) ? 0 : static_cast<int>(v);
    }
    return table;
}

CPixels Reference(const CPixels& source, const Image::ILevelsAdjustmentParams* p)
{
    const std::vector<int> table = FormulaTable(p);
    CPixels out = source;
    for (size_t i = 0; i < out.Data.size(); ++i) {
        if (source.Colority == Image::C_Gray) {
            // Ink is turned into brightness and back: with the defaults 222 looks up entry 33,
            // finds 32 and becomes 223. The channel setting plays no part here.
            out.Data[i] = static_cast<uint8_t>(255 - table[255 - source.Data[i]]);
        } else if (p->GetChannel() == 3 || static_cast<int>(i % 3) == 2 - p->GetChannel()) {
            // The bytes of a pixel lie in the order blue, green, red, so channel 0 is byte 2 and
            // channel 2 is byte 0. Bytes of other channels keep the source value copied above.
            out.Data[i] = static_cast<uint8_t>(table[source.Data[i]]);
        }
    }
    return out;
}

TEST_F(LevelsAdjustment, LazyResultsAgreeWithTheReferenceInAnyRowOrder)
{
    // The cases run from the defaults through narrowed levels and both midtone branches, take each
    // single channel once, and end with equal input levels.
    const struct {
        int inputBlack;
        double midtone;
        int inputWhite, outputBlack, outputWhite, channel;
    } cases[] = { { 0, 0.5, 255, 0, 255, 3 }, { 50, 0.5, 200, 0, 255, 3 }, { 12, 0.25, 240, 20, 230, 0 },
        { 0, 0.75, 255, 0, 255, 1 }, { 100, 0.1, 180, 0, 100, 2 }, { 70, 0.5, 70, 0, 255, 3 } };
    unsigned seed = 30;
    for (const auto& c : cases) {
        Set(c.inputBlack, c.midtone, c.inputWhite, c.outputBlack, c.outputWhite, c.channel);
        for (int colority : { Image::C_Gray, Image::C_RGB }) {
            SCOPED_TRACE(testing::Message() << "colority " << colority << ", midtone " << c.midtone << ", channel " << c.channel);
            // Tall enough for several strips of a 40000-pixel-wide RGB row (2 rows a strip).
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, colority == Image::C_Gray ? 300 : 40000, 5, seed++);
            // Worked out after Set, because the reference reads the levels from params.
            const CPixels expected = Reference(ReadPixels(image.Ptr()), params.Ptr());
            // A result without a writer is one whose rows are made on reading, which is why the
            // order of reading is worth testing.
            EXPECT_EQ(Run(image.Ptr())->GetWriter(), nullptr);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), expected);
        }
    }
}

TEST_F(LevelsAdjustment, WorkedValues)
{
    // Defaults: RGB 33 becomes 32, 0, 128 and 255 stay; gray 222 becomes 223.
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, { 33, 0, 128, 255, 244, 66 });
    // 33 times the rounded 1/255, scaled back by 255, falls just short of 33, and the floor makes
    // it 32. The same happens to 244 and 66, while 128 comes back whole.
    EXPECT_SAME_PIXELS(ReadPixels(Run(rgb.Ptr()).Ptr()), ReadPixels(MakeRGBImage(2, 1, { 32, 0, 128, 255, 243, 65 }).Ptr()));
    EXPECT_EQ(ReadPixels(Run(MakeGrayImage(1, 1, { 222 }).Ptr()).Ptr()).At(0, 0), 223);
    // Equal input levels: selected RGB channels 0, gray ink 255. Channel 0 changes only red.
    Set(90, 0.5, 90, 0, 255, 0);
    // Only bytes 2 and 5, the red ones, change: 128 and 66 both become 0.
    EXPECT_SAME_PIXELS(ReadPixels(Run(rgb.Ptr()).Ptr()), ReadPixels(MakeRGBImage(2, 1, { 33, 0, 0, 255, 244, 0 }).Ptr()));
    // Channel 0 is still set, yet both gray pixels change: a table of zeros gives ink 255 - 0.
    EXPECT_EQ(ReadPixels(Run(MakeGrayImage(2, 1, { 0, 200 }).Ptr()).Ptr()).Data, (std::vector<uint8_t>{ 255, 255 }));
    // Both output levels 255: every selected channel 255.
    Set(0, 0.5, 255, 255, 255, 3);
    EXPECT_EQ(ReadPixels(Run(rgb.Ptr()).Ptr()).Data, std::vector<uint8_t>(6, 255));
}

TEST_F(LevelsAdjustment, EmptyImages)
{
    // One size has no columns and the other no rows; both must run and read back as zero bytes
    // without a report.
    for (const CSize size : { CSize(0, 4), CSize(6, 0) }) {
        const LObj::CPtr<Image::IImage> gray = Services()->CreateWritableGrayImage(size.Width, size.Height, 300);
        const LObj::CPtr<Image::IImage> rgb = Services()->CreateWritableRGBImage(size.Width, size.Height, 300);
        EXPECT_EQ(ReadPixels(Run(gray.Ptr()).Ptr()).Data.size(), 0u);
        EXPECT_EQ(ReadPixels(Run(rgb.Ptr()).Ptr()).Data.size(), 0u);
    }
}

TEST_F(LevelsAdjustment, ResultKeepsTheSourceInfo)
{
    // The resolution of 150 differs from the 300 used for the empty images above, so it shows that
    // the value really comes from the source.
    const LObj::CPtr<Image::IImage> source = MakeGrayImage(7, 3, std::vector<uint8_t>(21, 9), 150);
    const LObj::CPtr<Image::IImageInfo> info = Run(source.Ptr())->GetImageInfo();
    EXPECT_EQ(info->GetWidth(), 7);
    EXPECT_EQ(info->GetHeight(), 3);
    EXPECT_EQ(info->GetHorizontalResolution(), 150);
}

TEST_F(LevelsAdjustment, BitonalImagesAndConverterChains)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // A bitonal source comes back as the same object, but its identity step is still added to the
    // chain.
    EXPECT_EQ(Run(bw.Ptr(), chain.Ptr()).Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 4x2" });
    // The chain is used again on purpose: steps are appended, and the earlier one has to remain in
    // front.
    Run(MakeRandomImage(Image::C_RGB, 12, 5, 1).Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), (std::vector<std::string>{ "identity 4x2", "identity 12x5" }));
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(12, 5), params.Ptr(), size));
    EXPECT_EQ(size, CSize(12, 5));
}

TEST_F(LevelsAdjustment, ParametersStartAtTheDefaultsAndStoreAnyValue)
{
    EXPECT_EQ(params->GetInputBlackLevel(), 0);
    EXPECT_EQ(params->GetMidtone(), 0.5);
    EXPECT_EQ(params->GetInputWhiteLevel(), 255);
    EXPECT_EQ(params->GetOutputBlackLevel(), 0);
    EXPECT_EQ(params->GetOutputWhiteLevel(), 255);
    EXPECT_EQ(params->GetChannel(), Image::LC_All);
    // Midtone 1.5 and input white 256 are values that a run would report, so this shows that the
    // setters themselves check nothing.
    Set(-7, 1.5, 256, 300, -2, 9);
    EXPECT_EQ(params->GetInputBlackLevel(), -7);
    EXPECT_EQ(params->GetMidtone(), 1.5);
    EXPECT_EQ(params->GetInputWhiteLevel(), 256);
    EXPECT_EQ(params->GetOutputBlackLevel(), 300);
    EXPECT_EQ(params->GetOutputWhiteLevel(), -2);
    EXPECT_EQ(params->GetChannel(), 9);
}

// Given to the archive on loading and expected again in the error report.
const wchar_t* const archiveName = L"levels archive";

TEST_F(LevelsAdjustment, ParametersArchive)
{
    // The white level of 999 is out of range and must still survive storing and loading; among
    // these values only the channel is checked by the archive.
    Set(-3, 0.3125, 999, 7, 128, 2);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // A version byte, the black level, the midtone as an 8-byte double, three more levels and the
    // channel in one byte: 26 in all. The midtone therefore starts at byte 5, unaligned, and is
    // copied out with memcpy.
    ASSERT_EQ(bytes.size(), 1u + 4 + 8 + 4 + 4 + 4 + 1);
    EXPECT_EQ(bytes[0], 0);
    int32_t inputBlack = 0;
    double midtone = 0;
    std::memcpy(&inputBlack, &bytes[1], 4);
    std::memcpy(&midtone, &bytes[5], 8);
    EXPECT_EQ(inputBlack, -3);
    EXPECT_EQ(midtone, 0.3125);
    EXPECT_EQ(bytes.back(), 2);
    const LObj::CPtr<Image::ILevelsAdjustmentParams> loaded = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    DeserializeBytes(loaded.Ptr(), bytes, archiveName);
    EXPECT_EQ(loaded->GetInputBlackLevel(), -3);
    EXPECT_EQ(loaded->GetMidtone(), 0.3125);
    EXPECT_EQ(loaded->GetInputWhiteLevel(), 999);
    EXPECT_EQ(loaded->GetOutputBlackLevel(), 7);
    EXPECT_EQ(loaded->GetOutputWhiteLevel(), 128);
    EXPECT_EQ(loaded->GetChannel(), Image::LC_Blue);

    // A stored channel above 3 is refused on loading; saving one is an internal error.
    std::vector<uint8_t> seven = bytes;
    // The channel is the last byte, so changing it leaves the rest of the archive valid.
    seven.back() = 7;
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), seven, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    // 4 and -1 are the nearest numbers outside the channels 0 to 3.
    params->SetChannel(static_cast<Image::TLevelsChannel>(4));
    EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "levelsadjustmentparams", 21);
    params->SetChannel(static_cast<Image::TLevelsChannel>(-1));
    EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "levelsadjustmentparams", 21);
    // Cut short: the version byte is followed by two of the four bytes of the black level.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 1, 2 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
}

TEST_F(LevelsAdjustment, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 20, 10, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "levelsadjustmenttransformer", 16);
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, strange.Ptr(), params.Ptr(), nullptr), "levelsadjustmenttransformer", 39);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 140);
    // A bitonal image would be handed back unchanged, but its parameters are still required.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeBWImage({ "#" }).Ptr(), nullptr, nullptr), "errors", 140);
    const LObj::CPtr<Image::IGaussSmoothingParams> other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), other.Ptr(), nullptr), "errors", 140);
    // Out of range values are accepted by the setters and reported when Transform builds the fetcher.
    params->SetMidtone(1.5);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "levelsadjuster", 41);
    // NaN compares false with everything, so a test for values below or above the range would let
    // it pass; it must be reported in the same place as 1.5.
    params->SetMidtone(std::numeric_limits<double>::quiet_NaN());
    EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "levelsadjuster", 41);
    // Set back to a valid midtone so that the next report can come only from the white level.
    params->SetMidtone(0.5);
    params->SetInputWhiteLevel(256);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "levelsadjuster", 45);
    params->SetInputWhiteLevel(255);
    // A channel of 4: the first RGB row reports it, gray images ignore it.
    params->SetChannel(static_cast<Image::TLevelsChannel>(4));
    // Making the result succeeds, since the channel is looked at only when a row is produced; the
    // error waits for ReadPixels.
    const LObj::CPtr<Image::IImage> lazy = Run(rgb.Ptr());
    EXPECT_INTERNAL_ERROR(ReadPixels(lazy.Ptr()), "levelsadjuster", 129);
    EXPECT_NO_REPORT(ReadPixels(Run(gray.Ptr()).Ptr()));
}

} // namespace
