// The double-page split's detector: contrast enhancement, orientation, the two passes and the Hough peak search.
#include "doublepagesplitdetector.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <emmintrin.h>
#include "graycombination.h"
#include "pageanalysishelpers.h"

namespace Image {

namespace {

const char* const kFile = "doublepagesplitdetector";
const int kDetectionWidth = 800;
const int kStretchResolution = 50;

inline uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(std::min(255, std::max(0, v)));
}

} // namespace

CDetectionSize CalculateDetectionSize(int width, int height)
{
    CDetectionSize size;
    int basis = kDetectionWidth;
    if (width > height) {
        size.Width = kDetectionWidth;
        basis = static_cast<int>(static_cast<int64_t>(height) * kDetectionWidth / width);
    } else {
        size.Width = height > 0 ? static_cast<int>(static_cast<int64_t>(width) * kDetectionWidth / height) : 0;
    }
    size.Valid = size.Width >= 1 && basis >= 1;
    if (size.Valid) {
        // The whole part of the logarithm as the product gives it: for 64 just below 6.
        size.Height = 1 << static_cast<int>(std::log(static_cast<double>(basis)) * 1.4426950408889634);
    }
    return size;
}

CHoughPeak FindHoughPeak(const IImage* hough)
{
    const LObj::CPtr<IImageInfo> info = hough->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(hough);
    // 64 bits: the same quotients wherever the 32-bit products fit, and no overflow beyond.
    const int64_t area = static_cast<int64_t>(h) * w;
    int64_t best = 0;
    int bestX = 0;
    int bestRow = 0;
    for (int r = h / 4; r < 3 * h / 4; ++r) {
        const int d = r - h / 2;
        const int x0 = std::min(std::max((h / 2 - r) / 2 + w / 3, 0), w - 1);
        const int x1 = std::min(std::max((h / 2 - r) / 2 + w / 3 + w / 3, 0), w - 1);
        const int centre = (x0 + x1) / 2;
        const int64_t driftWeight = h - (4 * std::abs(d)) / 3;
        const auto* row = reinterpret_cast<const uint8_t*>(reader->GetLine(r));
        for (int x = x0; x < x1; ++x) {
            const int64_t value = row[x] * (w - 2 * std::abs(centre - x)) * driftWeight / area;
            if (value > best) {
                best = value;
                bestX = x;
                bestRow = r;
            }
        }
        reader->ReleaseLine(r);
    }
    CHoughPeak peak;
    peak.X = bestX;
    peak.Drift = bestRow - h / 2;
    peak.Score = static_cast<int>(best);
    return peak;
}

std::vector<int32_t> CalculateGapHistogram(const IImage* bitonal)
{
    const LObj::CPtr<IImageInfo> info = bitonal->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    std::vector<int32_t> histogram(static_cast<size_t>(w) + 1, 0);
    const int leftLimit = w * 10 / 100;
    // A tenth of the height, not of the width, on the right.
    const int rightLimit = w - h * 10 / 100;
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(bitonal);
    for (int y = h * 10 / 100; y < h - h * 10 / 100; ++y) {
        const int16_t* run = reader->GetLine(y);
        // The terminator's start, 32767, ends the walk.
        while (run[0] < rightLimit) {
            const int16_t* next = run + 2;
            if (run[1] > leftLimit && next[0] < rightLimit) {
                ++histogram[static_cast<size_t>(next[0] - run[1])];
            }
            run = next;
        }
        reader->ReleaseLine(y);
    }
    return histogram;
}

int DecideOrientationByGaps(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int m)
{
    int64_t sumA = 0;
    int64_t sumB = 0;
    double ratio = 1.0;
    // Within both histograms: past the last counter of the shorter one there is nothing to read.
    const int last = static_cast<int>(std::min(a.size(), b.size())) - 1;
    for (int length = m * 5 / 3000; length < m * 15 / 3000 && length <= last; ++length) {
        sumA += static_cast<int64_t>(a[static_cast<size_t>(length)]) * length;
        sumB += static_cast<int64_t>(b[static_cast<size_t>(length)]) * length;
        ratio = static_cast<double>(std::max(sumA, sumB) + 1) / static_cast<double>(std::min(sumA, sumB) + 1);
        if (ratio > 2.0) {
            break;
        }
    }
    if (ratio > 2.0) {
        return sumA <= sumB ? 2 : 1;
    }
    return 0;
}

CContrastEnhancement::CContrastEnhancement(int amount, int offset) : quotient(amount / 100), remainder(amount % 100),
    offset(offset)
{
    // s + k with s in 0 ... 255 clamps alike for any k beyond +-256: 64 bits keep every amount and offset exact.
    for (int d = 0; d < 256; ++d) {
        const int64_t k = static_cast<int64_t>(d) * amount / 100 - offset;
        shift[d] = static_cast<int16_t>(std::min<int64_t>(std::max<int64_t>(k, -256), 256));
    }
}

void CContrastEnhancement::ApplyRowScalar(const uint8_t* s, const uint8_t* m, uint8_t* out, int n) const
{
    for (int x = 0; x < n; ++x) {
        out[x] = Clamp255(s[x] + shift[std::abs(s[x] - m[x])]);
    }
}

void CContrastEnhancement::ApplyRow(const uint8_t* s, const uint8_t* m, uint8_t* out, int n) const
{
    // Sixteen at a time in 16-bit lanes where that is exact: d amount / 100 = d q + d r / 100 (q, r of one sign,
    // |d r| below 25500, where x / 100 = (x * 5243) >> 19); d q fits while |q| <= 128, and beyond the lanes' range
    // the saturated sums clamp as the true ones do.
    int x = 0;
    if (quotient >= -128 && quotient <= 128 && offset >= -1000 && offset <= 1000) {
        const __m128i q = _mm_set1_epi16(static_cast<int16_t>(quotient));
        const __m128i r = _mm_set1_epi16(static_cast<int16_t>(std::abs(remainder)));
        const __m128i magic = _mm_set1_epi16(5243);
        const __m128i o = _mm_set1_epi16(static_cast<int16_t>(offset));
        const __m128i zero = _mm_setzero_si128();
        const bool negative = remainder < 0;
        auto lanes = [&](__m128i d, __m128i sv) {
            const __m128i whole = _mm_mullo_epi16(d, q);
            const __m128i part = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(d, r), magic), 3);
            const __m128i gain = negative ? _mm_subs_epi16(whole, part) : _mm_adds_epi16(whole, part);
            return _mm_adds_epi16(_mm_subs_epi16(gain, o), sv);
        };
        for (; x + 16 <= n; x += 16) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(sv, mv), _mm_subs_epu8(mv, sv));
            const __m128i low = lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(sv, zero));
            const __m128i high = lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(sv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
        }
    }
    ApplyRowScalar(s + x, m + x, out + x, n - x);
}

LObj::CPtr<IImage> EnhanceContrast(const IImage* gray, int sigma, int amount, int offset)
{
    const LObj::CPtr<IImage> smooth = ApplyGaussSmoothing(gray, static_cast<double>(sigma));
    const CContrastEnhancement enhancement(amount, offset);
    return CombineGrayImages<1>(gray, { smooth.Ptr() }, kFile, 143,
        [&enhancement](uint8_t* row, const std::array<const uint8_t*, 1>& in, int n) {
            enhancement.ApplyRow(row, in[0], row, n);
        });
}

CHoughPeak RunFirstPass(const IImage* binarized, const CDetectionSize& size, LObj::CPtr<IImage>& stretched,
    LObj::CPtr<IImage>& work)
{
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(binarized, nullptr);
    ApplyStretchToSize(stretched, gray.Ptr(), CSize(size.Width, size.Height), kStretchResolution, kStretchResolution, 0,
        nullptr);
    const LObj::CPtr<IGrayMorphologyParams> morphology = CreateObject<IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    // The ink minus its opening by 11 (the thin strokes), then spread 3 rows up and down.
    morphology->SetRadius(5);
    morphology->SetOperation(GMO_WhiteTopHat);
    LObj::CPtr<IImage> t1;
    ApplyGrayMorphology(t1, stretched.Ptr(), morphology.Ptr());
    morphology->SetRadius(3);
    morphology->SetOperation(GMO_Dilation);
    morphology->SetDirection(2);
    LObj::CPtr<IImage> t2;
    ApplyGrayMorphology(t2, t1.Ptr(), morphology.Ptr());
    const LObj::CPtr<IImage> combined = CombineGrayImages<1>(t2.Ptr(), { t1.Ptr() }, kFile, 166,
        [](uint8_t* row, const std::array<const uint8_t*, 1>& in, int n) {
            for (int x = 0; x < n; ++x) {
                row[x] = Clamp255((2 * row[x] - in[0][x]) / 2);
            }
        });
    ApplyInversion(work, combined.Ptr(), nullptr);
    LObj::CPtr<IImage> hough;
    ApplyFastHough(hough, work.Ptr());
    return FindHoughPeak(hough.Ptr());
}

CHoughPeak RunSecondPass(const IImage* enhanced, const IImage* binarized, int width, int height,
    const CDetectionSize& size, LObj::CPtr<IImage>& work)
{
    const CSize reduced(size.Width, size.Height);
    LObj::CPtr<IImage> s1;
    ApplyStretchToSize(s1, enhanced, reduced, kStretchResolution, kStretchResolution, 0, nullptr);
    LObj::CPtr<IImage> gradient;
    ApplyGradientMagnitude(gradient, s1.Ptr());
    int n = std::max(std::max(width, height) * 6 / 800, 2);
    n += n % 2; // the filter takes even sizes only
    const LObj::CPtr<IMorphologicalFilteringParams> filtering =
        CreateObject<IMorphologicalFilteringParams>(L"Image.MorphologicalFilteringParams");
    filtering->SetOperation(MO_Dilation);
    filtering->SetSize(n);
    filtering->SetShape(SES_Square);
    LObj::CPtr<IImage> spread;
    ApplyMorphologicalFilter(spread, binarized, filtering.Ptr());
    LObj::CPtr<IImage> s2;
    ApplyStretchToSize(s2, ApplyColorityConversionToGray(spread.Ptr(), nullptr).Ptr(), reduced, kStretchResolution,
        kStretchResolution, 0, nullptr);
    const LObj::CPtr<IImage> inverted = ApplyInversion(gradient.Ptr(), nullptr);
    const LObj::CPtr<IImage> q = CombineGrayImages<1>(inverted.Ptr(), { s2.Ptr() }, kFile, 199,
        [](uint8_t* row, const std::array<const uint8_t*, 1>& in, int n) {
            for (int x = 0; x < n; ++x) {
                row[x] = static_cast<uint8_t>(std::min(row[x] + in[0][x] / 5, 255));
            }
        });
    const LObj::CPtr<IImage> c = ApplyInversion(q.Ptr(), nullptr);
    const LObj::CPtr<IImage> blur = ApplyGaussSmoothing(s2.Ptr(), 8.0);
    // The first pass's image P, the edges c and the reduced page s1 against the blurred ink spread.
    const LObj::CPtr<IImage> e = CombineGrayImages<3>(blur.Ptr(), { c.Ptr(), work.Ptr(), s1.Ptr() }, kFile, 208,
        [](uint8_t* row, const std::array<const uint8_t*, 3>& in, int n) {
            for (int x = 0; x < n; ++x) {
                row[x] = Clamp255(2 * (191 - in[1][x]) - in[0][x] - in[2][x] + row[x]);
            }
        });
    ApplyInversion(work, e.Ptr(), nullptr);
    LObj::CPtr<IImage> hough;
    ApplyFastHough(hough, work.Ptr());
    return FindHoughPeak(hough.Ptr());
}

CDoublePageSplitDetector::CDoublePageSplitDetector(const IImage* image, const IDoublePageSplitParams* params)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(kFile, 223);
        return;
    }
    const bool detect = CheckedPointer(params)->GetDetectOrientation();
    {
        // An orientation the detection would use must be one it knows; a tall page is turned whatever it says.
        const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
        if (!detect && static_cast<unsigned>(params->GetOrientation()) > 2
            && info->GetHeight() < 2 * static_cast<int64_t>(info->GetWidth())) {
            LObj::GenerateInternalError(kFile, 232);
            return;
        }
    }
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
    const LObj::CPtr<IImage> enhanced = EnhanceContrast(gray.Ptr(), params->GetEnhancementSigma(),
        params->GetEnhancementAmount(), params->GetEnhancementOffset());
    if (enhanced->GetColority() != C_Gray) {
        LObj::GenerateInternalError(kFile, 240);
        return;
    }
    {
        const LObj::CPtr<IImageInfo> info = enhanced->GetImageInfo();
        width = info->GetWidth();
        height = info->GetHeight();
    }
    LObj::CPtr<IImage> binarized;
    ApplyFastBinarizer(binarized, enhanced.Ptr());
    // A page at least twice as high as wide is turned whatever the estimate would say: it is not made, nor its
    // trial passes, which a frame that narrow may not take.
    const bool tall = height >= 2 * static_cast<int64_t>(width);
    const bool estimate = detect && !tall;
    if (estimate) {
        orientation = EstimateOrientation(binarized.Ptr());
        if (orientation < 0) {
            return;
        }
    } else {
        orientation = params->GetOrientation();
    }
    if (orientation == 0) {
        orientation = width < height ? 2 : 1;
    }
    if (tall) {
        orientation = 2;
    }
    if (orientation == 2) {
        std::swap(width, height);
        RotateByMinus90(enhancedImage, enhanced.Ptr());
        // The estimate has turned it already.
        if (!estimate) {
            RotateByMinus90(binarizedImage, binarized.Ptr());
        }
    } else {
        enhancedImage = enhanced;
        binarizedImage = binarized;
    }
    const CDetectionSize size = CalculateDetectionSize(width, height);
    if (!size.Valid) {
        return;
    }
    CHoughPeak peak = RunFirstPass(binarizedImage.Ptr(), size, stretchedImage, workImage);
    if (peak.Score < params->GetScoreThreshold() && params->GetUseSecondPass()) {
        peak = RunSecondPass(enhancedImage.Ptr(), binarizedImage.Ptr(), width, height, size, workImage);
    }
    score = peak.Score;
    const int scale = width > height ? kDetectionWidth : width * kDetectionWidth / height;
    splitTopX = width * peak.X / scale;
    splitBottomX = splitTopX + width * peak.Drift / scale;
    analysed = true;
}

// The gaps decide when the page as given and turned differ clearly; else trial first passes on both, reduced to
// the same size; -1 when that size cannot be made.
int CDoublePageSplitDetector::EstimateOrientation(const IImage* binarized)
{
    const std::vector<int32_t> gapsA = CalculateGapHistogram(binarized);
    RotateByMinus90(binarizedImage, binarized);
    const std::vector<int32_t> gapsB = CalculateGapHistogram(binarizedImage.Ptr());
    const int byGaps = DecideOrientationByGaps(gapsA, gapsB, std::max(width, height));
    if (byGaps != 0) {
        return byGaps;
    }
    const CDetectionSize size = CalculateDetectionSize(width, height);
    if (!size.Valid) {
        return -1;
    }
    const int s1 = RunFirstPass(binarized, size, stretchedImage, workImage).Score;
    const int s2 = RunFirstPass(binarizedImage.Ptr(), size, stretchedImage, workImage).Score;
    if (static_cast<double>(std::max(s1, s2) + 1) / static_cast<double>(std::min(s1, s2) + 1) > 2.0) {
        return s1 <= s2 ? 2 : 1;
    }
    return 0;
}

} // namespace Image
