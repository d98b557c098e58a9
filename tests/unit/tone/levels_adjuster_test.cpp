// The levels table against its formula and the worked values, the parameter checks in their order,
// the gray and RGB fetchers against a per-pixel reference with their strips, and the run-by-name helper.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "tone/levelsadjuster.h"
#include "tone/levelsadjustmentparams.h"
#include "tone/levelsadjustmenttransformer.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Checks the levels table, the parameter checks, the gray and RGB fetchers and the helper that
// applies an adjustment. This struct holds one setting; MakeParams turns it into the parameter
// object the tested code takes, while FormulaTable computes the expected table from it directly.
// Reference maps pixels through that expected table and FetchRows collects what a fetcher writes
// for the rows asked for, so the pixel tests compare the two. The last test registers two classes
// and runs the adjustment through the helper.
struct CLevels {
    int inputBlack = 0;
    // The middle of 0..1, where the exponent is exactly 1. Lower values lighten the image and
    // higher ones darken it.
    double midtone = 0.5;
    int inputWhite = 255;
    int outputBlack = 0;
    int outputWhite = 255;
    // 3 selects all the colour channels; 0, 1 and 2 pick red, green and blue.
    int channel = 3;
};

// Passes the values on as they are, because the tests also need settings that the checks refuse.
LObj::CPtr<Image::CLevelsAdjustmentParams> MakeParams(const CLevels& l)
{
    LObj::CPtr<Image::CLevelsAdjustmentParams> p = new Image::CLevelsAdjustmentParams();
    p->SetInputBlackLevel(l.inputBlack);
    p->SetMidtone(l.midtone);
    p->SetInputWhiteLevel(l.inputWhite);
    p->SetOutputBlackLevel(l.outputBlack);
    p->SetOutputWhiteLevel(l.outputWhite);
    p->SetChannel(static_cast<Image::TLevelsChannel>(l.channel));
    return p;
}

// Widens the bytes to int, so that the result compares with FormulaTable and prints as numbers.
std::vector<int> Table(const CLevels& l)
{
    uint8_t table[256];
    Image::BuildLevelsTable(MakeParams(l).Ptr(), table);
    return std::vector<int>(table, table + 256);
}

// The formula, step by step in double precision; K = 0.00392156862745098 as a literal.
std::vector<int> FormulaTable(const CLevels& l)
{
    const double K = 0.00392156862745098;
    const double m = l.midtone;
    // The exponent is the inverse of this. Midtone 0.25 gives 10^0.5 = 3.162, so p is about 0.316
    // and 64 rises to 164. Midtone 0.75 gives 1 - 0.45 = 0.55, so p is about 1.818 and 64 drops to
    // 20. At midtone 1 it is still 0.1, so the division holds over the whole range.
    const double e = m >= 0.5 ? 1 - ((m - 0.5) * 0.9 + (m - 0.5) * 0.9) : std::pow(10.0, (0.5 - m) + (0.5 - m));
    const double p = 1 / e;
    const double a = l.inputBlack * K, b = l.inputWhite * K, c = l.outputBlack * K, r = l.outputWhite * K - c;
    std::vector<int> table(256);
    for (int i = 0; i < 256; ++i) {
        // Clamping to the input range keeps the base of the power from going negative, which would
        // give NaN for a fractional exponent.
        const double x = std::min(std::max(i * K, a), b);
        const double v = std::floor((std::pow((x - a) * (1 / (b - a)), p) * r + c) * 255.0);
        // With equal input levels, 0 is multiplied by an infinite 1 / (b - a), which gives NaN.
        // Converting that to int is undefined, so it is mapped to 0 explicitly.
        table[i] = std::isnan(v) ? 0 : static_cast<int>(v);
    }
    return table;
}

TEST(LevelsTable, DefaultsMapTwentyFourValuesOneLower)
{
    // For these values the way through K and back to 255 lands just under the whole number, and
    // rounding down then loses one: 33 becomes 32.
    const std::vector<int> lower = { 33, 37, 41, 45, 49, 53, 57, 61, 66, 74, 82, 90, 98, 106, 114, 122, 132, 148, 164,
        180, 196, 212, 228, 244 };
    const std::vector<int> table = Table(CLevels());
    for (int i = 0; i < 256; ++i) {
        const bool isLower = std::find(lower.begin(), lower.end(), i) != lower.end();
        EXPECT_EQ(table[i], isLower ? i - 1 : i) << "entry " << i;
    }
}

TEST(LevelsTable, WorkedValues)
{
    // Each pair is an input value and its table entry. With input levels 50 and 200, the value 125
    // lies halfway: 75 / 150 * 255 = 127.5, rounded down to 127.
    const struct {
        CLevels levels;
        std::vector<std::pair<int, int>> values;
    } cases[] = {
        { { 50, 0.5, 200, 0, 255 }, { { 0, 0 }, { 50, 0 }, { 51, 1 }, { 125, 127 }, { 199, 253 }, { 200, 255 }, { 255, 255 } } },
        { { 0, 0.25, 255, 0, 255 }, { { 1, 44 }, { 64, 164 }, { 128, 205 } } },
        { { 0, 0.75, 255, 0, 255 }, { { 64, 20 }, { 128, 72 }, { 255, 255 } } },
        { { 0, 0.5, 255, 0, 255 }, { { 0, 0 }, { 128, 128 }, { 255, 255 }, { 33, 32 } } },
    };
    for (const auto& c : cases) {
        const std::vector<int> table = Table(c.levels);
        for (const auto& v : c.values) {
            EXPECT_EQ(table[v.first], v.second) << "midtone " << c.levels.midtone << ", entry " << v.first;
        }
    }
    // Equal input levels: nothing is a number, every entry 0. Both output levels 255: every entry 255.
    EXPECT_EQ(Table({ 100, 0.5, 100, 0, 255 }), std::vector<int>(256, 0));
    // The output black of 10 does not lift the entries, because NaN survives the scaling to the
    // output range.
    EXPECT_EQ(Table({ 0, 0.3, 0, 10, 200 }), std::vector<int>(256, 0));
    EXPECT_EQ(Table({ 0, 0.5, 255, 255, 255 }), std::vector<int>(256, 255));
}

TEST(LevelsTable, AgreesWithTheFormula)
{
    crt_srand(17);
    for (int n = 0; n < 300; ++n) {
        CLevels l;
        l.inputBlack = crt_rand() % 256;
        // White never falls below black, as the parameter checks require: black 200 adds 0..55,
        // and black 255 takes a remainder by 1, not by 0.
        l.inputWhite = l.inputBlack + crt_rand() % (256 - l.inputBlack);
        l.outputBlack = crt_rand() % 256;
        l.outputWhite = l.outputBlack + crt_rand() % (256 - l.outputBlack);
        // Every tenth trial takes an end of the midtone range, 0 and 1 in turn; the others take a
        // multiple of a thousandth.
        l.midtone = n % 10 == 0 ? (n % 20 == 0 ? 0.0 : 1.0) : (crt_rand() % 1001) / 1000.0;
        EXPECT_EQ(Table(l), FormulaTable(l)) << l.inputBlack << " " << l.midtone << " " << l.inputWhite << " "
                                              << l.outputBlack << " " << l.outputWhite;
    }
}

TEST(LevelsParams, CheckedInOrderWhenAFetcherIsBuilt)
{
    // Ordered comparisons with NaN are false, so a check that only looked for values below 0 or
    // above 1 would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        CLevels levels;
        // The line of the check expected to fail, which tells the checks apart. They run in the
        // order midtone, input black, input white, output black, output white, and a black level
        // above its white is reported as an error of the black.
        int line;
    } cases[] = {
        { { 0, 1.5, 255, 0, 255 }, 41 },
        { { 0, -0.1, 255, 0, 255 }, 41 },
        { { 0, nan, 255, 0, 255 }, 41 },
        { { -1, nan, 300, -5, 400 }, 41 }, // the midtone is checked first
        { { -1, 0.5, 255, 0, 255 }, 43 },
        { { 200, 0.5, 100, 0, 255 }, 43 },
        { { 0, 0.5, 256, 0, 255 }, 45 },
        { { 0, 0.5, 255, -1, 255 }, 47 },
        { { 0, 0.5, 255, 100, 99 }, 47 },
        { { 0, 0.5, 255, 0, 256 }, 49 },
    };
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 3, 1);
    for (const auto& c : cases) {
        const auto params = MakeParams(c.levels);
        EXPECT_INTERNAL_ERROR(Image::CheckLevelsAdjustmentParams(params.Ptr()), "levelsadjuster", c.line);
        // Building a fetcher must fail in the same check as the direct call, before a row is ever
        // asked for.
        EXPECT_INTERNAL_ERROR(LObj::CPtr<Image::CGrayLevelsAdjuster>(new Image::CGrayLevelsAdjuster(gray.Ptr(), params.Ptr())),
            "levelsadjuster", c.line);
    }
    // The full ranges pass.
    EXPECT_NO_REPORT(Image::CheckLevelsAdjustmentParams(MakeParams({ 0, 0.0, 0, 0, 0 }).Ptr()));
    EXPECT_NO_REPORT(Image::CheckLevelsAdjustmentParams(MakeParams({ 255, 1.0, 255, 255, 255 }).Ptr()));
}

// Fills a writable image of the source's kind by asking the fetcher for the given rows.
template <class Fetcher, class Writer>
CPixels FetchRows(Fetcher* fetcher, int colority, int width, int height, const std::vector<int>& rows)
{
    // The fill of 7 marks pixels that no fetch has written.
    const LObj::CPtr<Image::IImage> target = ImageFromPixels(MakePixels(colority, width, height, 7));
    LObj::CPtr<Writer> writer(dynamic_cast<Writer*>(target->GetWriter().Ptr()));
    for (int row : rows) {
        fetcher->Fetch(row, writer.Ptr());
    }
    // The writer is given up before the pixels are read back from the same image.
    writer.Release();
    return ReadPixels(target.Ptr());
}

CPixels Reference(const CPixels& source, const CLevels& l)
{
    const std::vector<int> table = FormulaTable(l);
    CPixels out = source;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            if (source.Colority == Image::C_Gray) {
                // Gray bytes hold ink, so the value is turned into lightness for the lookup and
                // back afterwards: ink 0 looks up entry 255, and a 255 found there gives ink 0
                // again.
                out.At(x, y) = static_cast<uint8_t>(255 - table[255 - source.At(x, y)]);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // Channel 0 is red, the third byte; 2 is blue, the first.
                if (l.channel == 3 || c == 2 - l.channel) {
                    out.At(x, y, c) = static_cast<uint8_t>(table[source.At(x, y, c)]);
                }
            }
        }
    }
    return out;
}

TEST(LevelsAdjuster, MapsPixelsThroughTheTable)
{
    const CLevels levels[] = { {}, { 30, 0.35, 220, 10, 240 }, { 0, 0.9, 255, 0, 128 }, { 90, 0.5, 90, 0, 255 } };
    for (const CLevels& base : levels) {
        const CPixels gray = ReadPixels(MakeRandomImage(Image::C_Gray, 23, 9, 3).Ptr());
        const LObj::CPtr<Image::CGrayLevelsAdjuster> grayFetcher =
            new Image::CGrayLevelsAdjuster(ImageFromPixels(gray).Ptr(), MakeParams(base).Ptr());
        // One fetch is enough, since a strip of this width holds far more than nine rows. The
        // extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_SAME_PIXELS((FetchRows<Image::CGrayLevelsAdjuster, Image::IGrayImageWriter>(grayFetcher.Ptr(), Image::C_Gray, 23, 9, { 0 })),
            Reference(gray, base));
        for (int channel = 0; channel < 4; ++channel) {
            CLevels l = base;
            l.channel = channel;
            const CPixels rgb = ReadPixels(MakeRandomImage(Image::C_RGB, 19, 6, 4).Ptr());
            const LObj::CPtr<Image::CRGBLevelsAdjuster> fetcher =
                new Image::CRGBLevelsAdjuster(ImageFromPixels(rgb).Ptr(), MakeParams(l).Ptr());
            // Asks for the last row; its strip still begins at row 0, so all six rows must be
            // written.
            EXPECT_SAME_PIXELS((FetchRows<Image::CRGBLevelsAdjuster, Image::IRGBImageWriter>(fetcher.Ptr(), Image::C_RGB, 19, 6, { 5 })),
                Reference(rgb, l))
                << "channel " << channel;
        }
    }
}

// Strips of max(1, 260000 / row bytes) rows: a fetch writes its whole strip and nothing else.
TEST(LevelsAdjuster, WritesTheStripHoldingTheRow)
{
    // The last two widths sit on either side of a step: 43333 pixels take 129999 bytes and two
    // rows fit, while 43334 take 130002 and only one does.
    const struct {
        int colority;
        int width;
        int height;
        int strip;
    } cases[] = { { Image::C_RGB, 100, 1000, 866 }, { Image::C_Gray, 100, 2700, 2600 }, { Image::C_Gray, 65535, 5, 3 },
        { Image::C_RGB, 65535, 3, 1 }, { Image::C_RGB, 43334, 3, 1 }, { Image::C_RGB, 43333, 3, 2 } };
    for (const auto& c : cases) {
        const CPixels source = MakePixels(c.colority, c.width, c.height, 0);
        const CLevels inverted = { 0, 0.5, 255, 255, 255 }; // every selected byte becomes 255
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        const int asked = c.height - 1;
        // Strips start at multiples of their height: 999 / 866 * 866 = 866, so asking for row 999
        // must write rows 866 to 999, a strip cut short by the end of the image.
        const int begin = asked / c.strip * c.strip;
        CPixels result;
        if (c.colority == Image::C_Gray) {
            const LObj::CPtr<Image::CGrayLevelsAdjuster> f = new Image::CGrayLevelsAdjuster(image.Ptr(), MakeParams(inverted).Ptr());
            result = FetchRows<Image::CGrayLevelsAdjuster, Image::IGrayImageWriter>(f.Ptr(), Image::C_Gray, c.width, c.height, { asked });
        } else {
            const LObj::CPtr<Image::CRGBLevelsAdjuster> f = new Image::CRGBLevelsAdjuster(image.Ptr(), MakeParams(inverted).Ptr());
            result = FetchRows<Image::CRGBLevelsAdjuster, Image::IRGBImageWriter>(f.Ptr(), Image::C_RGB, c.width, c.height, { asked });
        }
        // Written rows hold the mapped value (gray: ink 0 stays 0; RGB: 255), the others the target's fill 7.
        const uint8_t written = c.colority == Image::C_Gray ? 0 : 255;
        for (int y = 0; y < c.height; ++y) {
            const bool inStrip = y >= begin && y < std::min(begin + c.strip, c.height);
            // The first and last columns show whether a row was written from end to end.
            EXPECT_EQ(result.At(0, y), inStrip ? written : 7) << c.width << " wide, row " << y;
            EXPECT_EQ(result.At(c.width - 1, y), inStrip ? written : 7) << c.width << " wide, row " << y;
        }
    }
}

TEST(LevelsAdjuster, TableIsFixedButChannelIsReadPerRow)
{
    const CPixels rgb = ReadPixels(MakeRandomImage(Image::C_RGB, 10, 4, 8).Ptr());
    const CLevels first = { 20, 0.4, 200, 0, 255, 3 };
    const LObj::CPtr<Image::CLevelsAdjustmentParams> params = MakeParams(first);
    const LObj::CPtr<Image::CRGBLevelsAdjuster> fetcher = new Image::CRGBLevelsAdjuster(ImageFromPixels(rgb).Ptr(), params.Ptr());
    // These changes come after construction. The black level and midtone must have no effect
    // because the table is already built, while the new channel must be used by the fetch that
    // follows.
    params->SetInputBlackLevel(0);
    params->SetMidtone(0.9);
    params->SetChannel(Image::LC_Green);
    CLevels expected = first;
    expected.channel = 1;
    EXPECT_SAME_PIXELS((FetchRows<Image::CRGBLevelsAdjuster, Image::IRGBImageWriter>(fetcher.Ptr(), Image::C_RGB, 10, 4, { 0 })),
        Reference(rgb, expected));
}

TEST(LevelsAdjuster, BadInput)
{
    const LObj::CPtr<Image::CLevelsAdjustmentParams> params = MakeParams({});
    EXPECT_INTERNAL_ERROR(Image::CGrayLevelsAdjuster(nullptr, params.Ptr()), "levelsadjuster", 73);
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#.", ".#" });
    EXPECT_INTERNAL_ERROR(Image::CGrayLevelsAdjuster(bw.Ptr(), params.Ptr()), "levelsadjuster", 73);
    EXPECT_INTERNAL_ERROR(Image::CRGBLevelsAdjuster(bw.Ptr(), params.Ptr()), "levelsadjuster", 73);
    // A channel beyond 3 fails on the first RGB row and is ignored by gray images.
    params->SetChannel(static_cast<Image::TLevelsChannel>(4));
    const LObj::CPtr<Image::CRGBLevelsAdjuster> rgb = new Image::CRGBLevelsAdjuster(MakeRandomImage(Image::C_RGB, 5, 5, 1).Ptr(), params.Ptr());
    EXPECT_INTERNAL_ERROR((FetchRows<Image::CRGBLevelsAdjuster, Image::IRGBImageWriter>(rgb.Ptr(), Image::C_RGB, 5, 5, { 0 })),
        "levelsadjuster", 129);
    params->SetChannel(static_cast<Image::TLevelsChannel>(-1));
    EXPECT_INTERNAL_ERROR((FetchRows<Image::CRGBLevelsAdjuster, Image::IRGBImageWriter>(rgb.Ptr(), Image::C_RGB, 5, 5, { 0 })),
        "levelsadjuster", 129);
    const CPixels gray = ReadPixels(MakeRandomImage(Image::C_Gray, 5, 5, 2).Ptr());
    // The channel is still -1 here, yet the result must be the one for default settings.
    const LObj::CPtr<Image::CGrayLevelsAdjuster> g = new Image::CGrayLevelsAdjuster(ImageFromPixels(gray).Ptr(), params.Ptr());
    EXPECT_SAME_PIXELS((FetchRows<Image::CGrayLevelsAdjuster, Image::IGrayImageWriter>(g.Ptr(), Image::C_Gray, 5, 5, { 0 })),
        Reference(gray, {}));
    // Row 5 is one past the last of the five rows.
    EXPECT_INTERNAL_ERROR((FetchRows<Image::CGrayLevelsAdjuster, Image::IGrayImageWriter>(g.Ptr(), Image::C_Gray, 5, 5, { 5 })),
        "levelsadjuster", 112);
}

// The run-by-name helper, with the two classes registered for the test.
LObj::CPtr<LObj::IObject> CreateTransformer() { return new Image::CLevelsAdjustmentTransformer(); }
LObj::CPtr<LObj::IObject> CreateParams() { return new Image::CLevelsAdjustmentParams(); }

TEST(LevelsAdjustment, ApplyRunsTheTransformerByName)
{
    LObj::RegisterCreateObjectFunction(CreateTransformer, typeid(Image::CLevelsAdjustmentTransformer),
        L"Image.LevelsAdjustmentTransformer");
    LObj::RegisterCreateObjectFunction(CreateParams, typeid(Image::CLevelsAdjustmentParams), L"Image.LevelsAdjustmentParams");
    // The last value selects channel 0, so only the red bytes may change.
    const CLevels l = { 40, 0.6, 210, 5, 250, 0 };
    const CPixels rgb = ReadPixels(MakeRandomImage(Image::C_RGB, 30, 7, 5).Ptr());
    LObj::CPtr<Image::IImage> result;
    Image::ApplyLevelsAdjustment(result, ImageFromPixels(rgb).Ptr(), MakeParams(l).Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(rgb, l));
    // No parameter object: the transformer's failed cast.
    EXPECT_INTERNAL_ERROR(Image::ApplyLevelsAdjustment(result, ImageFromPixels(rgb).Ptr(), nullptr), "errors", 140);
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#." });
    Image::ApplyLevelsAdjustment(result, bw.Ptr(), MakeParams(l).Ptr());
    // A black and white image comes back as the very same object, not as a copy, and replaces the
    // earlier result.
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    // The registrations are made outside the test's own objects, so both are taken back here to
    // keep them from reaching later tests.
    LObj::UnregisterCreateObjectFunction(typeid(Image::CLevelsAdjustmentTransformer));
    LObj::UnregisterCreateObjectFunction(typeid(Image::CLevelsAdjustmentParams));
}

} // namespace
