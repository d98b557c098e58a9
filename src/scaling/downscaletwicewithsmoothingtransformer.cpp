// The smoothed halving transformer. Both passes run along rows; the vertical one on the transposed image.
#include "downscaletwicewithsmoothingtransformer.h"
#include <emmintrin.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "frame/registration.h"
#include "scaling/smoothfiveavx2.h"
#include "toolset/simdroad.h"

namespace Image {

namespace {

// Rounds down for negative values too, where integer division would round towards zero: 101 gives
// 50, -3 gives -2.
inline int Half(int value) { return static_cast<int>(std::floor(0.5 * value)); }

// An edge window lacks one outer tap, so its weights add up to 15 and not 16. 274 / 4096 lies just
// above 1 / 15, which keeps flat areas exact after truncation: for 200 the sum is 3000, and 3000 ·
// 274 >> 12 = 200. With 273 it would come out as 199. The largest sum, 15 · 255 = 3825, still
// gives 255.
inline uint8_t EdgeValue(int sum) { return static_cast<uint8_t>(std::min(255, (sum * 274) >> 12)); }

// The window of every byte from its channel's neighbours, sixteen bytes a step (32 on the AVX2 road).
void SmoothFive(const uint8_t* s, uint8_t* t, int n, int stride)
{
    // Bytes are widened to 16 bits because the weighted sum reaches 16 · 255 = 4080. The shift by
    // 4 truncates and brings it back to at most 255, so the pack at the end never saturates. The
    // caller must have 2 · stride readable bytes before s and after s + n, since the taps reach
    // that far.
    const __m128i zero = _mm_setzero_si128();
    const auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)); };
    const auto sum = [](__m128i a, __m128i b, __m128i c, __m128i d, __m128i e) {
        const __m128i c6 = _mm_add_epi16(_mm_slli_epi16(c, 2), _mm_slli_epi16(c, 1));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, e), _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(b, d), 2), c6)), 4);
    };
    // The wide road returns how many bytes it has done; the loops below carry on from there with
    // the same truncating arithmetic.
    int i = Simd::UseAvx2() ? SmoothFiveAvx2(s, t, n, stride) : 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = at(i - 2 * stride), b = at(i - stride), c = at(i), d = at(i + stride), e = at(i + 2 * stride);
        const __m128i low = sum(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero),
            _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(e, zero));
        const __m128i high = sum(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero),
            _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(e, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), _mm_packus_epi16(low, high));
    }
    // The last n % 16 bytes go one at a time, so nothing is written beyond t + n.
    for (; i < n; ++i) {
        t[i] = static_cast<uint8_t>(
            (s[i - 2 * stride] + 4 * s[i - stride] + 6 * s[i] + 4 * s[i + stride] + s[i + 2 * stride]) >> 4);
    }
}

// d[j] = t[2j], sixteen a step.
void PickEven(const uint8_t* t, uint8_t* d, int n)
{
    // Clearing the odd bytes leaves each even byte as a 16-bit value of at most 255, which the
    // saturating pack then narrows unchanged. The odd byte at the very end of a load may be one
    // the filter never wrote; the mask discards it.
    const __m128i low = _mm_set1_epi16(0xFF);
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 2 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 2 * j + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
    for (; j < n; ++j) {
        d[j] = t[2 * j];
    }
}

// The inner windows are filtered at every source pixel into the work row, then every second pixel is kept:
// twice the arithmetic, but in whole vectors whatever the channel count.
template <int C> void RowPass(const uint8_t* s, int sw, uint8_t* d, int dw, uint8_t* work)
{
    // The first and last result pixels take their four taps from inside the row, so no pixel
    // beyond the border is read or made up.
    for (int ch = 0; ch < C; ++ch) {
        d[ch] = EdgeValue(4 * s[ch] + 6 * s[C + ch] + 4 * s[2 * C + ch] + s[3 * C + ch]);
        const uint8_t* t = s + (sw - 4) * C + ch;
        d[(dw - 1) * C + ch] = EdgeValue(t[0] + 4 * t[C] + 6 * t[2 * C] + 4 * t[3 * C]);
    }
    // Centres 2 .. 2·dw - 4 of the result pixels 1 .. dw - 2.
    SmoothFive(s + 2 * C, work + 2 * C, (2 * dw - 5) * C, C);
    // With dw = 5 the filter covers the centres 2 to 6, and pixels 2, 4 and 6 of the work row
    // become results 1, 2 and 3. For one channel a pixel is a byte, so the picking can be done in
    // vectors.
    if (C == 1) {
        PickEven(work + 2, d + 1, dw - 2);
        return;
    }
    for (int k = 1; k <= dw - 2; ++k) {
        std::memcpy(d + k * C, work + 2 * k * C, C);
    }
}

// Halves the width only and keeps the row count; Transform gets the other direction by transposing
// between two calls. The colour type's size serves as the channel count, and so as the distance
// between neighbouring samples of a channel.
template <class TReader, class TWriter, class TColor> void PassRows(const IImage* source, IImage* target)
{
    const LObj::CPtr<IImageInfo> sourceInfo = source->GetImageInfo();
    const LObj::CPtr<IImageInfo> targetInfo = target->GetImageInfo();
    const int sw = sourceInfo->GetWidth();
    const int dw = targetInfo->GetWidth();
    const int height = sourceInfo->GetHeight();
    // Five result pixels mean a source row of at least ten, enough for both edge windows and a
    // non-empty inner run.
    if (dw < 5) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 109);
        return;
    }
    if (dw != sw / 2 || height != targetInfo->GetHeight()) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 111);
        return;
    }
    LObj::CPtr<TReader> reader;
    GetImageReader(source, reader);
    LObj::CPtr<TWriter> writer;
    GetImageWriter(target, writer);
    const int channels = static_cast<int>(sizeof(TColor));
    // One work row serves every line, as each call fills the part it reads before reading it.
    std::vector<uint8_t> work(static_cast<size_t>(sw) * channels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        DownscaleRowTwice(s, sw, reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), dw, channels, work.data());
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

LObj::CPtr<IImage> CreateWritable(IImageServices* services, int colority, const IImageInfo* info)
{
    if (colority == C_Gray) {
        return services->CreateWritableGrayImage(info, 4);
    }
    if (colority == C_RGB) {
        return services->CreateWritableRGBImage(info, 4);
    }
    LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 190);
    return nullptr;
}

void PassRows(int colority, const IImage* source, IImage* target)
{
    if (colority == C_Gray) {
        PassRows<IGrayImageReader, IGrayImageWriter, CGrayColor>(source, target);
    } else {
        PassRows<IRGBImageReader, IRGBImageWriter, CRGBColor>(source, target);
    }
}

} // namespace

// Turns the run-time channel count into a template constant. Any count other than 1 is taken as 3,
// so callers must pass 1 or 3.
void DownscaleRowTwice(const uint8_t* s, int sw, uint8_t* d, int dw, int channels, uint8_t* work)
{
    if (channels == 1) {
        RowPass<1>(s, sw, d, dw, work);
    } else {
        RowPass<3>(s, sw, d, dw, work);
    }
}

bool CDownscaleTwiceWithSmoothingTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    resultSize = CSize(Half(sourceSize.Width), Half(sourceSize.Height));
    return true;
}

// A gray image of 100 × 60 goes through 50 × 60 after the first pass, 60 × 50 turned, 30 × 50
// after the second pass and 50 × 30 turned back.
void CDownscaleTwiceWithSmoothingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 25);
        return;
    }
    // The chain gets the scaling even when the image comes back unchanged.
    AppendConverter(converters, this, image, params);
    const int colority = image->GetColority();
    if (colority == C_BW) {
        // The result is the caller's own image, not a copy. This return comes before the check of
        // params, so bitonal images pass with any parameters.
        result = const_cast<IImage*>(image);
        return;
    }
    if (params != nullptr) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 36);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int hw = Half(info->GetWidth()), hh = Half(info->GetHeight());
    const int hxr = Half(info->GetHorizontalResolution()), hyr = Half(info->GetVerticalResolution());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    const LObj::CPtr<IImageInfo> passInfo = editor->CreateEditableCopy(info.Ptr(), true, false);
    // The first pass changes only the width and the horizontal resolution; PassRows insists that
    // the heights of its two images agree.
    editor->SetWidth(passInfo.Ptr(), hw);
    editor->SetHorizontalResolution(passInfo.Ptr(), hxr);
    const LObj::CPtr<IImage> across = CreateWritable(services.Ptr(), colority, passInfo.Ptr());
    PassRows(colority, image, across.Ptr());
    const LObj::CPtr<IImage> turned = ApplyTransposition(across.Ptr());
    // The second target is described in the turned frame: its width is the halved height, its
    // height the halved width, and the two resolutions change places likewise. The last
    // transposition puts them upright again.
    editor->SetSize(passInfo.Ptr(), hh, hw);
    editor->SetResolution(passInfo.Ptr(), hyr, hxr);
    const LObj::CPtr<IImage> down = CreateWritable(services.Ptr(), colority, passInfo.Ptr());
    PassRows(colority, turned.Ptr(), down.Ptr());
    result = ApplyTransposition(down.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDownscaleTwiceWithSmoothingTransformer)
