// The steps of multiscale local contrast against references written here from the rules: the histogram bounds
// and mean, the colour balance, the gray step (ordinary, huge and extreme parameters) and the return into the
// colours, on random images and lazy inputs in any strips; the level compressions the curve allows; the failures.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "tone/multiscalecontrast.h"
#include "tone/multiscalelocalcontrastparams.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Takes 64 bits so that sums from extreme parameters are limited before they are narrowed to a
// byte.
int64_t Clamp(int64_t v)
{
    return std::min<int64_t>(255, std::max<int64_t>(0, v));
}

int Level(int r, int compression)
{
    // Traced for r = 128 and compression 40: k = 216, q = 127, (27648 + 32512) >> 8 = 235, 235 *
    // 127 >> 8 = 116, and 255 - 116 = 139. At r = 255 the factor q is 0, so the result is 255
    // whatever the compression.
    const int k = 256 - compression, q = 255 - r;
    return 255 - ((((r * k + q * 256) >> 8) * q) >> 8);
}

// The weight tables written again from their formula.
void Weights(int width, std::vector<int64_t>& shadows, std::vector<int64_t>& highlights)
{
    // The decay length grows with the width: 50 gives 5 * sqrt(50), about 35.4 levels. The root
    // needs 0.8 * width + 10 to be non-negative, so -12 still works and -13 does not.
    const double k = 5 * std::sqrt(0.8 * width + 10);
    for (int i = 0; i < 256; ++i) {
        // The cap at -0.1 makes the start of the table flat: at width 50 entries 0 ... 3 are all
        // 4561, and decay begins after them. The highlights table is the same curve mirrored,
        // highest at 255.
        shadows.push_back(static_cast<int64_t>(5041.23 * std::exp(std::min(-i / k, -0.1))));
        highlights.push_back(static_cast<int64_t>(5041.23 * std::exp(std::min((i - 255) / k, -0.1))));
    }
}

CPixels ReferenceGray(const CPixels& s, const CPixels& r, const CPixels& g, int gain, int amount, int width,
    int compression)
{
    std::vector<int64_t> shadows, highlights;
    Weights(width, shadows, highlights);
    CPixels out = g;
    for (int y = 0; y < g.Height; ++y) {
        for (int x = 0; x < g.Width; ++x) {
            const int64_t v = g.At(x, y);
            const int lv = Level(r.At(x, y), compression);
            // Computed in double because a gain of 2000000000 times the difference overflows 32
            // bits. Truncation is toward zero: a difference of -3 at gain 35 is -10.5 and gives
            // -10.
            const int64_t detail = static_cast<int64_t>(std::trunc(static_cast<double>(s.At(x, y) - lv) * gain * 0.1));
            // The weights are picked by the compressed level lv, not by the pixel's own value.
            // With width 50, amount 110, lv = 128 and v = 100 the shadows add 134 * 100 * 110 >>
            // 16 = 22 and the highlights take 138 * 155 * 110 >> 16 = 35, so v becomes 87 before
            // the detail. The two terms are shifted separately, and merging them would change the
            // rounding.
            out.At(x, y) = static_cast<uint8_t>(Clamp(
                v + ((shadows[lv] * v * amount) >> 16) - ((highlights[lv] * (255 - v) * amount) >> 16) + detail));
        }
    }
    return out;
}

CPixels ReferenceColours(const CPixels& c, const CPixels& m, const CPixels& g, int64_t n)
{
    CPixels out = c;
    for (int y = 0; y < c.Height; ++y) {
        for (int x = 0; x < c.Width; ++x) {
            const int b = c.At(x, y, 0), gr = c.At(x, y, 1), r = c.At(x, y, 2);
            // The spread of the three channels decides between neutral and coloured: up to n / 2
            // the pixel becomes gray at the processed brightness, from n on it keeps its colours
            // scaled, and between them the two are blended.
            const int64_t chroma = std::max({ b, gr, r }) - std::min({ b, gr, r });
            const int64_t bright = 255 - m.At(x, y);
            for (int k = 0; k < 3; ++k) {
                int64_t v = bright;
                if (chroma > n / 2) {
                    const int64_t t = std::max(bright, chroma);
                    // A factor in 1/65536 units that mixes the brightness ratio with 1, leaning to
                    // 1 as chroma grows. For bright 120, chroma 56 and g 156: (120 * 655 * 200 +
                    // 56 * 65536) >> 8 = 75742, about 1.156, so a channel of 100 becomes 115. The
                    // divisor is at least 1 as g stops at 255; there the product passes 32 bits.
                    const int64_t f = (t * (65536 / (256 - g.At(x, y))) * (256 - chroma) + chroma * 65536) >> 8;
                    v = std::min<int64_t>((c.At(x, y, k) * f) >> 16, 255);
                    if (chroma < n) {
                        // The weight runs from 0 at n / 2 to 256 at n: for n = 35 and chroma 26 it
                        // is (13312 - 8960) / 35 = 124. Since chroma is not negative, chroma < n
                        // implies n > 0, so n of 0 or below never divides.
                        const int64_t w = (chroma * 512 - n * 256) / n;
                        v = (v * w + bright * (256 - w)) >> 8;
                    }
                }
                out.At(x, y, k) = static_cast<uint8_t>(v);
            }
        }
    }
    return out;
}

// The arguments follow the order of the columns in the gray test's table.
LObj::CPtr<Image::CMultiscaleLocalContrastParams> Params(int gain, int amount, int width, int compression)
{
    const LObj::CPtr<Image::CMultiscaleLocalContrastParams> params = new Image::CMultiscaleLocalContrastParams();
    params->SetDetailGain(gain);
    params->SetToneAmount(amount);
    params->SetToneWidth(width);
    params->SetLevelCompression(compression);
    return params;
}

} // namespace

TEST(MultiscaleContrast, HistogramBounds)
{
    const struct {
        std::vector<std::pair<int, int32_t>> bins;
        int low, high;
    } cases[] = {
        { { { 100, 5000 } }, 100, 101 },                        // one bin: high one above low
        { { { 0, 1000 }, { 255, 1000 } }, 0, 255 },             // bin 255 counted from the top only
        { {}, 0, 255 },                                          // nothing passes the threshold 0
        { { { 3, 10 }, { 10, 1 }, { 250, 9989 } }, 10, 250 },    // threshold 10: sums of 10 do not pass it
        { { { 0, 20000 }, { 254, 1 } }, 0, 255 },                // from the top the sum passes only at bin 0: none
    };
    for (const auto& c : cases) {
        int32_t h[256] = {};
        for (const auto& bin : c.bins) {
            h[bin.first] = bin.second;
        }
        // Starting from -1, which is no valid bound, shows up an output that was not written.
        int low = -1, high = -1;
        Image::FindHistogramBounds(h, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // Counts that no image gives, for a top bound below the bottom one.
    int32_t h[256] = {};
    // The counts sum to 0. From the bottom the running sum first exceeds 0 at bin 200, from the
    // top at bin 10, so the bounds come out crossed and must raise the error.
    h[0] = -100;
    h[10] = 100;
    h[200] = 50;
    h[255] = -50;
    int low, high;
    EXPECT_INTERNAL_ERROR(Image::FindHistogramBounds(h, low, high), "multiscalecontrast", 78);
}

TEST(MultiscaleContrast, HistogramMean)
{
    int32_t h[256] = {};
    // An empty histogram has no count to divide by and yields 0.
    EXPECT_EQ(Image::HistogramMean(h), 0);
    h[10] = h[11] = 1;
    // The mean 10.5 rounds up.
    EXPECT_EQ(Image::HistogramMean(h), 11);
    h[10] = h[11] = 0;
    // Both the count and the weighted sum exceed 32 bits here; the mean 127.5 again rounds up.
    h[0] = h[255] = INT32_MAX;
    EXPECT_EQ(Image::HistogramMean(h), 128);
}

TEST(MultiscaleContrast, LevelCompressionsWhoseCurveStaysInRange)
{
    // The allowed set is found by trying the 256 levels for each compression. The upper end is
    // 257: with 258, k is -2 and level 254 gives (-508 + 256) >> 8 = -1, which ends at 256,
    // outside a byte and outside the 256-entry weight tables.
    for (int c = -1000; c <= 1000; ++c) {
        bool inside = true;
        for (int r = 0; r < 256; ++r) {
            inside = inside && Level(r, c) >= 0 && Level(r, c) <= 255;
        }
        ASSERT_EQ(Image::IsLevelCompressionInRange(c), inside) << c;
    }
    EXPECT_EQ(Level(0, 40), 1);
    EXPECT_EQ(Level(255, 40), 255);
    EXPECT_EQ(Level(128, 40), 139);
}

TEST(MultiscaleContrast, GrayStepLikeTheReference)
{
    const auto s = MakeRandomImage(Image::C_Gray, 77, 23, 1);
    const auto r = MakeRandomImage(Image::C_Gray, 77, 23, 2);
    const auto g = MakeRandomImage(Image::C_Gray, 77, 23, 3);
    const struct {
        // Beyond ordinary settings the rows cover a negative gain, zero and negative amounts,
        // compressions 257 and -307, and gains and an amount near the 32-bit limits, where the
        // step must agree with 64-bit arithmetic.
        int gain, amount, width, compression;
    } cases[] = { { 35, 110, 50, 40 }, { 20, 100, 40, 20 }, { 50, 120, 60, 50 }, { -35, 0, 1, 0 },
        { 35, 5000, 50, 40 }, { 35, INT32_MAX, 100, 257 }, { 2000000000, 110, 50, -307 }, { INT32_MIN, -7000, 50, 40 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << ", " << c.amount << ", " << c.width << ", " << c.compression);
        const CPixels expected = ReferenceGray(ReadPixels(s.Ptr()), ReadPixels(r.Ptr()), ReadPixels(g.Ptr()), c.gain,
            c.amount, c.width, c.compression);
        const auto params = Params(c.gain, c.amount, c.width, c.compression);
        // Only the gray image varies in how it is supplied; the other two stay as they are.
        // Comparing inside the callback checks each variant against the reference, not just
        // against the others.
        ExpectStripInvariant(g.Ptr(), [&](const Image::IImage* gray) {
            LObj::CPtr<Image::IImage> result;
            Image::ApplyMultiscaleContrastGray(result, s.Ptr(), r.Ptr(), gray, params.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
            return result;
        });
    }
}

TEST(MultiscaleContrast, ColoursLikeTheReference)
{
    const auto c = MakeRandomImage(Image::C_RGB, 61, 19, 4);
    const auto m = MakeRandomImage(Image::C_Gray, 61, 19, 5);
    // Gray values up to 255, where the scale of a nearly white pixel is largest.
    const auto g = MakeRandomImage(Image::C_Gray, 61, 19, 6);
    // The values reach the special cases: 0, -5 and 1 have no blending zone, 300 lies above the
    // largest chroma so no pixel gets its full scaled colour, and 100000000 turns the whole image
    // neutral.
    for (const int n : { 35, 25, 45, 7, 1, 0, -5, 255, 300, 100000000 }) {
        SCOPED_TRACE(n);
        const CPixels expected = ReferenceColours(ReadPixels(c.Ptr()), ReadPixels(m.Ptr()), ReadPixels(g.Ptr()), n);
        ExpectStripInvariant(c.Ptr(), [&](const Image::IImage* colours) {
            LObj::CPtr<Image::IImage> result;
            Image::TransferContrastToRGB(result, colours, m.Ptr(), g.Ptr(), n);
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
            return result;
        });
    }
    // A nearly neutral pixel becomes neutral at the processed brightness.
    LObj::CPtr<Image::IImage> result;
    // The chroma is 10, not above 35 / 2 = 17, so the three channels take 255 - 90 = 165 and the
    // gray value 150 has no effect.
    Image::TransferContrastToRGB(result, MakeRGBImage(1, 1, { 100, 105, 110 }).Ptr(), MakeGrayImage(1, 1, { 90 }).Ptr(),
        MakeGrayImage(1, 1, { 150 }).Ptr(), 35);
    EXPECT_EQ(ReadPixels(result.Ptr()).Data, std::vector<uint8_t>({ 165, 165, 165 }));
}

TEST(MultiscaleContrast, BalanceLikeTheReference)
{
    // Channels of different ranges and means: blue 30 ... 230, green 0 ... 255, red 60 ... 160.
    const int w = 64, h = 40;
    crt_srand(9);
    CPixels source = MakePixels(Image::C_RGB, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            source.At(x, y, 0) = static_cast<uint8_t>(30 + crt_rand() % 201);
            source.At(x, y, 1) = static_cast<uint8_t>(crt_rand() % 256);
            // The second factor is 0 for about half the pixels, which piles red up at 60 and pulls
            // its mean well below the middle of its range.
            source.At(x, y, 2) = static_cast<uint8_t>(60 + (crt_rand() % 101) * (crt_rand() % 2));
        }
    }
    // The reference: bounds, stretch, means and curves from the pixels' own histograms (red, green, blue).
    int32_t hist[3][256] = {};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Pixels store blue first while the histograms start with red, hence 2 - c; the
                // same index turns up wherever the two meet.
                ++hist[c][source.At(x, y, 2 - c)];
            }
        }
    }
    // The weights add up to 32768, so three equal inputs return unchanged; 16384 is half of that
    // and rounds to nearest.
    const auto Y = [](int r, int g, int b) { return (9798 * r + 19235 * g + 3735 * b + 16384) >> 15; };
    int low[3], high[3], mean[3];
    for (int c = 0; c < 3; ++c) {
        Image::FindHistogramBounds(hist[c], low[c], high[c]);
    }
    const int yLow = Y(low[0], low[1], low[2]), dY = Y(high[0], high[1], high[2]) - yLow;
    int v[3][256];
    for (int c = 0; c < 3; ++c) {
        int32_t bins[256] = {};
        for (int i = 0; i < 256; ++i) {
            // Maps the channel's own bounds onto a range common to the three channels. Levels
            // outside the bounds are extrapolated and may leave 0 ... 255: they are clamped for
            // the histogram only, and the curve below takes them unclamped.
            v[c][i] = yLow + ((i - low[c]) * dY) / (high[c] - low[c]);
            bins[std::min(255, std::max(0, v[c][i]))] += hist[c][i];
        }
        // Held within 1 ... 254 so that neither mean nor 255 - mean, both divisors below, can be
        // 0.
        mean[c] = std::min(254, std::max(1, Image::HistogramMean(bins)));
    }
    const int yMean = Y(mean[0], mean[1], mean[2]);
    CPixels expected = source;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int s = v[c][source.At(x, y, 2 - c)];
                // Two straight pieces that fix 0 and 255 and move the channel's mean to the common
                // one. With mean 100 and yMean 120, 50 becomes 60 and 150 becomes 255 - 135 * 105
                // / 155 = 164.
                const int e = s < mean[c] ? yMean * s / mean[c] : 255 - (255 - yMean) * (255 - s) / (255 - mean[c]);
                expected.At(x, y, 2 - c) = static_cast<uint8_t>(Clamp(e));
            }
        }
    }
    const auto image = ImageFromPixels(source);
    const auto copy = Services()->CreateWritableCopy(image.Ptr(), 4);
    int colority = Image::C_RGB;
    Image::BalanceColors(image.Ptr(), copy.Ptr(), colority);
    EXPECT_EQ(colority, Image::C_RGB);
    EXPECT_SAME_PIXELS(ReadPixels(copy.Ptr()), expected);
    EXPECT_NE(low[2], 0); // the blue bound moved: the stretch is not the identity
}

TEST(MultiscaleContrast, ANarrowChannelLeavesTheColoursAndAsksForGray)
{
    // Blue spans 40 levels.
    CPixels source = MakePixels(Image::C_RGB, 50, 50);
    for (int i = 0; i < 2500; ++i) {
        // Blue takes the values 100 ... 140, about 61 pixels each, while green and red cover the
        // full range, so blue alone triggers the refusal.
        source.Data[3 * i] = static_cast<uint8_t>(100 + i % 41);
        source.Data[3 * i + 1] = static_cast<uint8_t>(i % 256);
        source.Data[3 * i + 2] = static_cast<uint8_t>(255 - i % 256);
    }
    const auto image = ImageFromPixels(source);
    const auto copy = Services()->CreateWritableCopy(image.Ptr(), 4);
    int colority = Image::C_RGB;
    Image::BalanceColors(image.Ptr(), copy.Ptr(), colority);
    // The refusal is reported through the in-out argument without an error, and the copy must
    // still hold the source pixels, so a caller has to look at the returned value.
    EXPECT_EQ(colority, Image::C_Gray);
    EXPECT_SAME_PIXELS(ReadPixels(copy.Ptr()), source);
}

TEST(MultiscaleContrast, Failures)
{
    const auto gray = MakeGrayImage(4, 4, std::vector<uint8_t>(16, 9));
    const auto other = MakeGrayImage(4, 5, std::vector<uint8_t>(20, 9));
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(Image::ApplyMultiscaleContrastGray(result, other.Ptr(), gray.Ptr(), gray.Ptr(), Params(35, 110, 50, 40).Ptr()),
        "multiscalecontrast", 160);
    EXPECT_INTERNAL_ERROR(Image::ApplyMultiscaleContrastGray(result, gray.Ptr(), other.Ptr(), gray.Ptr(), Params(35, 110, 50, 40).Ptr()),
        "multiscalecontrast", 161);
    EXPECT_INTERNAL_ERROR(Image::ApplyMultiscaleContrastGray(result, gray.Ptr(), gray.Ptr(), gray.Ptr(), Params(35, 110, 50, 258).Ptr()),
        "multiscalecontrast", 165);
    // At width -13 the root's argument is 0.8 * -13 + 10 = -0.4. The expected source name shows
    // that the error comes from building the weight tables.
    EXPECT_INTERNAL_ERROR(Image::ApplyMultiscaleContrastGray(result, gray.Ptr(), gray.Ptr(), gray.Ptr(), Params(35, 110, -13, 40).Ptr()),
        "shadowshighlightstables", 27);
    const auto rgb = MakeRandomImage(Image::C_RGB, 4, 4, 1);
    // The wrong size moves from one gray input to the other between the two calls, so each check
    // is reached with the remaining inputs valid.
    EXPECT_INTERNAL_ERROR(Image::TransferContrastToRGB(result, rgb.Ptr(), other.Ptr(), gray.Ptr(), 35), "multiscalecontrast", 209);
    EXPECT_INTERNAL_ERROR(Image::TransferContrastToRGB(result, rgb.Ptr(), gray.Ptr(), other.Ptr(), 35), "multiscalecontrast", 210);
}
