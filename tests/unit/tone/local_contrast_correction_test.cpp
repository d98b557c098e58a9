// The local contrast: the gain table's worked values and its shape, the threshold's noise term and saturation,
// the pixel step and the whole transformer against a per-pixel reference over the filters' outputs, and values
// that would overflow 32 bits.
#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include "morphology/minmaxfilter.h"
#include "tone/localcontrastcorrection.h"
#include "tone/localcontrastparams.h"
#include "tone/localcontrasttransformer.h"
#include "toolset/boxsmoothfilter.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Returns a copy of the 256 gains as a vector, so the tests can compare entries and search for the
// maximum without holding the raw array.
std::vector<int64_t> Gains(int range, int threshold)
{
    int64_t gain[256];
    Image::BuildLocalContrastGains(range, threshold, gain);
    return std::vector<int64_t>(gain, gain + 256);
}

TEST(LocalContrastGains, WorkedValuesWithTheDefaults)
{
    // A sigma of 0 removes the noise term, so T is 90 and R is 255. Traced for 45: 45 * 255 / 90 =
    // 127, 127 - 45 + 90 = 172, 172 * 45 / 90 = 86, and 86 * 256 / 45 = 489. From 90 up to 254 the
    // target stays at 255, so the gain falls as 65280 / d.
    const std::vector<int64_t> gain = Gains(255, Image::LocalContrastThreshold(90, 100, 0.0));
    const std::pair<int, int> worked[] = { { 0, 0 }, { 1, 256 }, { 5, 256 }, { 45, 489 }, { 89, 719 }, { 90, 725 },
        { 128, 510 }, { 255, 256 } };
    for (const auto& w : worked) {
        EXPECT_EQ(gain[w.first], w.second) << "gain[" << w.first << "]";
    }
    // The peak sits exactly at the threshold: 719 just below it, 725 on it, and falling after it.
    EXPECT_EQ(std::max_element(gain.begin(), gain.end()) - gain.begin(), 90);
}

TEST(LocalContrastGains, TheTargetRangeRisesToRAtTheThresholdAndKeepsLargerRanges)
{
    // Table of (range, threshold): v = gain d / 256 within the rounding of the division.
    for (const auto& c : { std::make_pair(255, 90), std::make_pair(200, 40), std::make_pair(100, 200), std::make_pair(30, 1) }) {
        SCOPED_TRACE(testing::Message() << "R " << c.first << " T " << c.second);
        const int r = c.first, t = c.second;
        const std::vector<int64_t> gain = Gains(r, t);
        // Starts at 1 because the check divides by d; the gain for 0 is covered by the worked
        // values above.
        for (int d = 1; d < 256; ++d) {
            // The order of the integer divisions matters, since each one truncates. At d = t the
            // first branch would give r * t / t = r, so for t < r the curve meets the flat part
            // without a step.
            const int v = d < t ? (((d * r) / t - d + t) * d) / t : (d < r ? r : d);
            ASSERT_EQ(gain[d], (v * 256) / d) << d;
        }
        // With t at or above r the entry at t maps to itself and its gain is 256, so the peak
        // formula holds only for t < r.
        if (t < 256 && t < r) {
            EXPECT_EQ(gain[t], r * 256 / t);
        }
        EXPECT_EQ(gain[255], r <= 255 ? 256 : r * 256 / 255);
    }
}

TEST(LocalContrastGains, AFlatPageGetsNoAmplification)
{
    // No window mean in 52 ... 203: the noise estimate is its largest value.
    const double sigma = std::sqrt(2147483647 * (1 / 441.0));
    const int32_t t = Image::LocalContrastThreshold(90, 100, sigma);
    // Sigma is about 2206.7, which puts T at 22157, far above any possible range, so the whole
    // table comes from the rising branch.
    EXPECT_EQ(t, static_cast<int32_t>(90 + 100 * sigma * 0.1));
    const std::vector<int64_t> gain = Gains(255, t);
    // Truncation takes at least one level off the target: for 128 it is 1 - 128 + 22157 = 22030,
    // times 128 / 22157 = 127, and 127 * 256 / 128 = 254. A gain under 256 shrinks a deviation.
    EXPECT_EQ(*std::max_element(gain.begin(), gain.end()), 254);
    EXPECT_EQ(gain[128], 254);
}

TEST(LocalContrastThreshold, NoiseTermTruncatedAndSaturated)
{
    // The noise term is 100 * 1.55 * 0.1 = 15.5. The sum is truncated as a whole: 105.5 gives 105
    // here, and 74.5 gives 74 with the negative factor.
    EXPECT_EQ(Image::LocalContrastThreshold(90, 100, 1.55), 105);
    EXPECT_EQ(Image::LocalContrastThreshold(90, -100, 1.55), 74);
    EXPECT_EQ(Image::LocalContrastThreshold(INT_MAX, INT_MAX, 1e6), INT_MAX);
    EXPECT_EQ(Image::LocalContrastThreshold(INT_MIN, INT_MAX, -1e6), INT_MIN);
    EXPECT_EQ(Image::LocalContrastThreshold(INT_MAX, 0, 0.0), INT_MAX);
    // NaN has no ordering, so clamping alone does not settle it; the expected result is pinned to
    // 0.
    EXPECT_EQ(Image::LocalContrastThreshold(90, 100, std::nan("")), 0);
}

// One set of filter outputs feeds both the reference and the tested function, so a mismatch points
// to the pixel step and not to the filters.
struct CInputs {
    LObj::CPtr<Image::IImage> Gray, Max, Min, Smoothed;
    double Sigma = 0.0;
};

// The filters as the transformer runs them, radius r.
CInputs FilterOutputs(const Image::IImage* gray, int r)
{
    CInputs in;
    // The cast only lets the pointer field hold a const image; the filters below work on copies or
    // take it as const.
    in.Gray = const_cast<Image::IImage*>(gray);
    // Extrema and box means share one window, 2r + 1 pixels wide: radius 7 gives 15 x 15.
    const int n = 2 * r + 1;
    Image::CMinMaxFilter extrema(r);
    Image::CBoxSmoothFilter box(CSize(n, n));
    // The extrema filter works in place, so it gets a writable copy. The gray image must stay
    // intact for the second extremum, the smoothing and the noise estimate.
    const auto mx = Services()->CreateWritableCopy(gray, 4);
    extrema.ApplyMax(mx.Ptr(), 0);
    box.Smooth(in.Max, mx.Ptr());
    const auto mn = Services()->CreateWritableCopy(gray, 4);
    extrema.ApplyMin(mn.Ptr(), 0);
    box.Smooth(in.Min, mn.Ptr());
    box.Smooth(in.Smoothed, gray);
    // The noise is estimated on the unfiltered gray image, since smoothing or extrema would change
    // it.
    box.EstimateNoiseSigma(gray, in.Sigma);
    return in;
}

// The pixel rule in 32-bit arithmetic, as it stands for ordinary parameter values.
CPixels Reference(const CInputs& in, const Image::ILocalContrastParams* p)
{
    const CPixels g = ReadPixels(in.Gray.Ptr()), hi = ReadPixels(in.Max.Ptr()), lo = ReadPixels(in.Min.Ptr()),
                  s = ReadPixels(in.Smoothed.Ptr());
    const int R = p->GetTargetRange(), W = p->GetMeanWeight(), B = p->GetTargetBrightness();
    // Converted to int by truncation after the whole sum. A negative noise factor can make T zero
    // or negative; then d < T is never true, and the division by T below is not reached.
    const int T = static_cast<int>(p->GetRangeThreshold() + (p->GetNoiseFactor() * in.Sigma) * 0.1);
    int gain[256];
    for (int d = 0; d < 256; ++d) {
        const int v = d < T ? (((d * R) / T - d + T) * d) / T : (d < R ? R : d);
        // The divisor is held at 1 for d = 0, where v / d has no value.
        gain[d] = (v * 256) / std::max(d, 1);
    }
    // Constant part of the sum: the target brightness with weight W out of 256, plus half the
    // weight. For W = 76 and B = 127 it is 38 + 9652 = 9690.
    const int K = W / 2 + W * B;
    CPixels out = g;
    for (size_t i = 0; i < g.Data.size(); ++i) {
        const int sv = s.Data[i], gv = g.Data[i];
        // Works in brightness, 255 minus ink. With W = 76, B = 127, s = 155, g = 145 and a gain of
        // 489: 100 * 180 + 9690 + 10 * 489 = 32580, shifted to 127, so the ink is 128. The index
        // stays in 0 ... 255 because the averaged maximum is not below the averaged minimum.
        const int value = 255 - (((255 - sv) * (256 - W) + K + (sv - gv) * gain[hi.Data[i] - lo.Data[i]]) >> 8);
        // Clamped before the narrowing, which would otherwise wrap a strong deviation round to the
        // opposite end.
        out.Data[i] = static_cast<uint8_t>(std::min(255, std::max(0, value)));
    }
    return out;
}

LObj::CPtr<Image::IImage> Correct(const CInputs& in, const Image::ILocalContrastParams* p)
{
    LObj::CPtr<Image::IImage> result;
    Image::CorrectLocalContrastGray(result, in.Gray.Ptr(), in.Max.Ptr(), in.Min.Ptr(), in.Smoothed.Ptr(), p, in.Sigma);
    return result;
}

TEST(LocalContrastCorrection, MatchesThePixelRuleOverTheFiltersOutputs)
{
    const LObj::CPtr<Image::CLocalContrastParams> p = new Image::CLocalContrastParams();
    const struct {
        int w, h, r, range, weight, brightness, threshold, factor;
    } cases[] = { { 130, 120, 7, 255, 76, 127, 90, 100 }, { 101, 140, 20, 180, 200, 40, 30, 0 },
        { 150, 100, 3, 300, 0, 255, 250, 300 }, { 120, 120, 1, 20, -30, 500, 5, -50 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " r " << c.r);
        // The parameter object is reused between cases, so a field added to the table needs its
        // setter here, or it keeps the value of the case before.
        p->SetTargetRange(c.range);
        p->SetMeanWeight(c.weight);
        p->SetTargetBrightness(c.brightness);
        p->SetRangeThreshold(c.threshold);
        p->SetNoiseFactor(c.factor);
        const auto gray = MakeRandomImage(Image::C_Gray, c.w, c.h, unsigned(c.w + c.r));
        const CInputs in = FilterOutputs(gray.Ptr(), c.r);
        const CPixels expected = Reference(in, p.Ptr());
        EXPECT_SAME_PIXELS(ReadPixels(Correct(in, p.Ptr()).Ptr()), expected);
        // Lazy inputs in any strips give the same rows.
        const CPixels whole = ExpectStripInvariant(gray.Ptr(), [&](const Image::IImage* g) {
            CInputs lazy = in;
            // The copied struct shares the images with the original, so replacing two pointers
            // leaves the other inputs and the expected result as they were.
            lazy.Gray = const_cast<Image::IImage*>(g);
            lazy.Max = MakeLazyCopy(in.Max.Ptr(), 3);
            return Correct(lazy, p.Ptr());
        });
        EXPECT_SAME_PIXELS(whole, expected);
    }
}

TEST(LocalContrastCorrection, ValuesBeyond32BitsSaturateAndClamp)
{
    const auto gray = MakeRandomImage(Image::C_Gray, 110, 100, 3);
    const CInputs in = FilterOutputs(gray.Ptr(), 5);
    const CPixels g = ReadPixels(gray.Ptr()), s = ReadPixels(in.Smoothed.Ptr());
    const LObj::CPtr<Image::CLocalContrastParams> p = new Image::CLocalContrastParams();
    // The mean weight times the target brightness alone leaves 31 bits: with a huge positive product every
    // pixel's brightness sum is huge, so every pixel is white (ink 0); a huge negative one makes it black.
    p->SetMeanWeight(INT_MAX);
    // The product is near 4.6e18, which still fits 64 bits, while the mean term reaches only about
    // 5.5e11 in magnitude and cannot change its sign.
    p->SetTargetBrightness(INT_MAX);
    EXPECT_SAME_PIXELS(ReadPixels(Correct(in, p.Ptr()).Ptr()), MakePixels(Image::C_Gray, 110, 100, 0));
    p->SetTargetBrightness(INT_MIN);
    EXPECT_SAME_PIXELS(ReadPixels(Correct(in, p.Ptr()).Ptr()), MakePixels(Image::C_Gray, 110, 100, 255));
    // A huge target range, threshold and noise factor: the gains follow the 64-bit rule.
    p->SetMeanWeight(0);
    // Zero weight and brightness remove the constant part and give the local mean its full weight
    // of 256, which is why the expected formula below has neither.
    p->SetTargetBrightness(0);
    p->SetTargetRange(INT_MAX);
    p->SetRangeThreshold(INT_MAX);
    p->SetNoiseFactor(INT_MAX);
    const CPixels hi = ReadPixels(in.Max.Ptr()), lo = ReadPixels(in.Min.Ptr());
    // With a sigma of 0 or more the threshold saturates to INT_MAX, equal to the range. Then v = d
    // and the gain is 256 for d > 0, but only if T * d, up to 5.5e11, is computed in 64 bits.
    const std::vector<int64_t> gain = Gains(INT_MAX, Image::LocalContrastThreshold(INT_MAX, INT_MAX, in.Sigma));
    CPixels expected = g;
    for (size_t i = 0; i < g.Data.size(); ++i) {
        const int64_t v = 255 - ((int64_t{ 255 - s.Data[i] } * 256 + (s.Data[i] - g.Data[i]) * gain[hi.Data[i] - lo.Data[i]]) >> 8);
        expected.Data[i] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v)));
    }
    EXPECT_SAME_PIXELS(ReadPixels(Correct(in, p.Ptr()).Ptr()), expected);
}

TEST(LocalContrastCorrection, ImagesOfAnotherSizeAreRefused)
{
    const auto gray = MakeRandomImage(Image::C_Gray, 30, 30, 1);
    const auto other = MakeRandomImage(Image::C_Gray, 30, 29, 1);
    const LObj::CPtr<Image::CLocalContrastParams> p = new Image::CLocalContrastParams();
    LObj::CPtr<Image::IImage> result;
    const auto correct = [&](const Image::IImage* mx, const Image::IImage* mn, const Image::IImage* s) {
        Image::CorrectLocalContrastGray(result, gray.Ptr(), mx, mn, s, p.Ptr(), 0.0);
    };
    // Only one argument has the wrong height in each call, so each size check must report its own
    // number.
    EXPECT_INTERNAL_ERROR(correct(other.Ptr(), gray.Ptr(), gray.Ptr()), "localcontrastcorrection", 64);
    EXPECT_INTERNAL_ERROR(correct(gray.Ptr(), other.Ptr(), gray.Ptr()), "localcontrastcorrection", 65);
    EXPECT_INTERNAL_ERROR(correct(gray.Ptr(), gray.Ptr(), other.Ptr()), "localcontrastcorrection", 66);
}

TEST(LocalContrastTransformer, TheWindowRadiusFollowsTheSmallerSide)
{
    // Radius min(MaxRadius, min(w, h) / 2 - 1), at least 1.
    const struct {
        // For 100 x 100 the radius is 100 / 2 - 1 = 49, a window of 99 that still fits the smaller
        // side; for 400 x 360 the limit 85 wins over 179.
        int w, h, maxRadius, r;
    } cases[] = { { 100, 100, 85, 49 }, { 240, 130, 85, 64 }, { 400, 360, 85, 85 }, { 120, 100, 0, 1 },
        { 110, 150, -5, 1 }, { 130, 101, 12, 12 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " MaxRadius " << c.maxRadius);
        const LObj::CPtr<Image::CLocalContrastParams> p = new Image::CLocalContrastParams();
        p->SetMaxRadius(c.maxRadius);
        const auto gray = MakeRandomImage(Image::C_Gray, c.w, c.h, unsigned(c.w * c.h));
        // The radius itself is not visible from outside, so it is checked through the pixels: the
        // output must match filters run with the expected radius.
        const CPixels expected = Reference(FilterOutputs(gray.Ptr(), c.r), p.Ptr());
        Image::CLocalContrastTransformer transformer;
        LObj::CPtr<Image::IImage> result;
        transformer.Transform(result, gray.Ptr(), p.Ptr(), nullptr);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
    }
}

TEST(LocalContrastTransformer, ANearlyWhitePageIsNotAmplified)
{
    // Inks 0 ... 20: no 21 x 21 window has a mean in 52 ... 203, so the noise estimate is its largest value and
    // every gain stays below 256.
    CPixels page = ReadPixels(MakeRandomImage(Image::C_Gray, 140, 120, 8).Ptr());
    for (uint8_t& v : page.Data) {
        v = static_cast<uint8_t>(v % 21);
    }
    const auto gray = ImageFromPixels(page);
    // 59 is 120 / 2 - 1, what the transformer picks as long as the default MaxRadius is not
    // smaller.
    const CInputs in = FilterOutputs(gray.Ptr(), 59);
    EXPECT_EQ(in.Sigma, std::sqrt(2147483647 * (1 / 441.0)));
    const LObj::CPtr<Image::CLocalContrastParams> p = new Image::CLocalContrastParams();
    Image::CLocalContrastTransformer transformer;
    LObj::CPtr<Image::IImage> result;
    transformer.Transform(result, gray.Ptr(), p.Ptr(), nullptr);
    const CPixels out = ReadPixels(result.Ptr());
    EXPECT_SAME_PIXELS(out, Reference(in, p.Ptr()));
    // Each pixel's deviation from its local mean shrinks.
    const CPixels s = ReadPixels(in.Smoothed.Ptr());
    // Passing the smoothed image as the gray one makes s - g zero, which leaves the mean and
    // target part alone. Subtracting it from the output isolates the scaled deviation.
    const CPixels mean = ReadPixels(Correct(CInputs{ in.Smoothed, in.Max, in.Min, in.Smoothed, in.Sigma }, p.Ptr()).Ptr());
    for (size_t i = 0; i < page.Data.size(); ++i) {
        // The extra 1 covers the rounding of the two shifts; clamping can only bring the two
        // values closer.
        ASSERT_LE(std::abs(out.Data[i] - mean.Data[i]), std::abs(page.Data[i] - s.Data[i]) + 1) << i;
    }
}

} // namespace
