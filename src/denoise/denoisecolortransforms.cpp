// The YCbCr split and merge of the denoise family.
#include "denoisecolortransforms.h"
#include <algorithm>
#include "common/runbyname.h"
#include "toolset/bgrlanes.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// The integer part toward zero, as the tables are specified.
int IntegerPart(double x)
{
    // The cast drops the fraction, so -2.7 gives -2 where a floor would give -3. This decides the
    // table entries for chroma below 127.
    return static_cast<int>(x);
}

} // namespace

void CYCbCrPlanes::Set(const LObj::CPtr<IImage>& newY, const LObj::CPtr<IImage>& newCb, const LObj::CPtr<IImage>& newCr)
{
    cr = newCr;
    cb = newCb;
    y = newY;
}

namespace {

// One of the three weighted sums of 8 pixels (16-bit lanes): (first * f1 + second * f2 + third * f3 + constant) >> 12,
// in 32-bit lanes; every sum is non-negative.
inline __m128i WeightedEight(__m128i first, __m128i second, __m128i third, __m128i pair, __m128i single, __m128i constant)
{
    // The multiply-add works on pairs, so first and second are interleaved and third is paired
    // with zeros. The low and high four pixels are summed apart and packed back in their original
    // order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(first, second), pair),
        _mm_madd_epi16(_mm_unpacklo_epi16(third, zero), single)), constant);
    const __m128i hi = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(first, second), pair),
        _mm_madd_epi16(_mm_unpackhi_epi16(third, zero), single)), constant);
    return _mm_packs_epi32(_mm_srai_epi32(lo, 12), _mm_srai_epi32(hi, 12));
}

inline __m128i PairOf(int a, int b)
{
    // The factor a goes to the low half, matching first in the interleaving. The casts to uint16_t
    // keep the sign bits of a negative a from spilling into b and avoid shifting a negative
    // number.
    return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16) | static_cast<uint16_t>(a)));
}

} // namespace

void SplitRGBRowToYCbCr(const CRGBColor* source, int width, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    // The row is read as packed bytes, blue first, which is why pixel x starts at byte 3 * x.
    const uint8_t* bytes = &source->Blue;
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i blue, green, red;
        LoadBGR16(bytes + 3 * x, blue, green, red);
        __m128i planes[3][2];
        for (int half = 0; half < 2; ++half) {
            const __m128i b = half == 0 ? _mm_unpacklo_epi8(blue, zero) : _mm_unpackhi_epi8(blue, zero);
            const __m128i g = half == 0 ? _mm_unpacklo_epi8(green, zero) : _mm_unpackhi_epi8(green, zero);
            const __m128i r = half == 0 ? _mm_unpacklo_epi8(red, zero) : _mm_unpackhi_epi8(red, zero);
            // The luma weights add up to 4096, so white stays 255, and 2048 rounds to nearest. The
            // chroma weights add up to 0, so any gray gives 2048 * 255 >> 12 = 127. Their extremes
            // are 0 and 255, so the packing never has to clip.
            planes[0][half] = WeightedEight(r, g, b, PairOf(1224, 2403), PairOf(469, 0), _mm_set1_epi32(2048));
            planes[1][half] = WeightedEight(b, g, r, PairOf(2048, -1357), PairOf(-691, 0), _mm_set1_epi32(2048 * 255));
            planes[2][half] = WeightedEight(r, g, b, PairOf(2048, -1713), PairOf(-335, 0), _mm_set1_epi32(2048 * 255));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_packus_epi16(planes[0][0], planes[0][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x), _mm_packus_epi16(planes[1][0], planes[1][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x), _mm_packus_epi16(planes[2][0], planes[2][1]));
    }
    for (; x < width; ++x) {
        const int b = source[x].Blue;
        const int g = source[x].Green;
        const int r = source[x].Red;
        // Must give the same bytes as the vector loop, or the last columns would differ from the
        // rest. Pure red 255, 0, 0 gives y 76, cb 84 and cr 255.
        y[x] = static_cast<uint8_t>((1224 * r + 2403 * g + 469 * b + 2048) >> 12);
        cb[x] = static_cast<uint8_t>((2048 * (b + 255) - 1357 * g - 691 * r) >> 12);
        cr[x] = static_cast<uint8_t>((2048 * (r + 255) - 1713 * g - 335 * b) >> 12);
    }
}

// Writes the three planes row by row at the source's size and resolution. A null image, a colority
// other than RGB or a plane that could not be made is an internal error.
void SplitRGBToYCbCrPlanes(CYCbCrPlanes& planes, const IImage* image)
{
    if (CheckedPointer(image)->GetColority() != C_RGB) {
        LObj::GenerateInternalError("denoisecolortransforms", 22);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const int resolution = GetResolution(info.Ptr());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> made[3];
    for (LObj::CPtr<IImage>& plane : made) {
        plane = services->CreateWritableGrayImage(width, height, resolution, 4);
        if (plane == nullptr) {
            LObj::GenerateInternalError("denoisecolortransforms", 33);
        }
    }
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(image);
    LObj::CPtr<IGrayImageWriter> writers[3];
    for (int c = 0; c < 3; ++c) {
        writers[c] = GetGrayWriter(made[c].Ptr());
    }
    for (int row = 0; row < height; ++row) {
        const CRGBColor* source = reader->GetLine(row);
        uint8_t* y = &writers[0]->GetLineBuffer(row)->Value;
        uint8_t* cb = &writers[1]->GetLineBuffer(row)->Value;
        uint8_t* cr = &writers[2]->GetLineBuffer(row)->Value;
        SplitRGBRowToYCbCr(source, width, y, cb, cr);
        // Row pointers are used only between getting and releasing the line, so the release has to
        // follow the split.
        reader->ReleaseLine(row);
        for (const LObj::CPtr<IGrayImageWriter>& writer : writers) {
            writer->ReleaseLine(row);
        }
    }
    // The caller's planes are replaced only once all rows are written.
    planes.Set(made[0], made[1], made[2]);
}

// MergeRow indexes these tables without checking their size, so they must be filled before it
// runs.
void CYCbCrToRGBConverter::BuildTables()
{
    red.resize(65536);
    blue.resize(65536);
    greenShift.resize(65536);
    // The green index is y - shift + 256. With y in 0..255 and shift in -256..256 it runs from 0
    // to 767, which is exactly this size.
    greenClamp.resize(768);
    for (int y = 0; y < 256; ++y) {
        for (int c = 0; c < 256; ++c) {
            // Chroma 127 is neutral: the offset is the integer part of 0.5, which is 0. For y 100
            // and c 227 the offset is 140 and red is 240. At c 126 the sum is about -0.9, which
            // also truncates to 0.
            red[y * 256 + c] = static_cast<uint8_t>(std::min(std::max(y + IntegerPart(1.4022 * (c - 127) + 0.5), 0), 255));
            blue[y * 256 + c] = static_cast<uint8_t>(std::min(std::max(y + IntegerPart(1.7708 * (c - 127) + 0.5), 0), 255));
        }
    }
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const int shift = IntegerPart(0.7145 * (cr - 127) + 0.3456 * (cb - 127) + 0.5);
            // The clamp guards the index range of greenClamp; with these factors the shift stays
            // within about -134..136.
            greenShift[cb * 256 + cr] = static_cast<int16_t>(std::min(std::max(shift, -256), 256));
        }
    }
    for (int i = 0; i < 768; ++i) {
        greenClamp[i] = static_cast<uint8_t>(std::min(std::max(i - 256, 0), 255));
    }
}

void CYCbCrToRGBConverter::MergeRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width,
    CRGBColor* target) const
{
    // The look-ups fill planes of 16, which go out interleaved at once.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(target);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // The aligned loads below need 16-byte alignment. The planes are in blue, green, red
        // order, as StoreBGR16 takes them.
        alignas(16) uint8_t planes[3][16];
        for (int i = 0; i < 16; ++i) {
            const int luma = y[x + i] * 256;
            planes[2][i] = red[luma + cr[x + i]];
            // With y 100 and both chromas 127 the shift is 0, the index is 356 and the entry is
            // 100, so gray passes through unchanged.
            planes[1][i] = greenClamp[y[x + i] - greenShift[cb[x + i] * 256 + cr[x + i]] + 256];
            planes[0][i] = blue[luma + cb[x + i]];
        }
        StoreBGR16(_mm_load_si128(reinterpret_cast<const __m128i*>(planes[0])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2])), bytes + 3 * x);
    }
    for (; x < width; ++x) {
        const int luma = y[x] * 256;
        target[x].Red = red[luma + cr[x]];
        target[x].Green = greenClamp[y[x] - greenShift[cb[x] * 256 + cr[x]] + 256];
        target[x].Blue = blue[luma + cb[x]];
    }
}

// The Y plane alone sets the width and height of the loop, so the Cb and Cr planes must cover at
// least that area.
void CYCbCrToRGBConverter::MergePlanes(const IImage* y, const IImage* cb, const IImage* cr)
{
    if (y == nullptr || cb == nullptr || cr == nullptr) {
        LObj::GenerateInternalError("denoisecolortransforms", 115);
    }
    const LObj::CPtr<IImageInfo> info = y->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // sourceInfo, when set, describes the new image in place of the Y plane's size and resolution.
    // The rows are still walked by the Y plane's size, so the two have to agree.
    result = sourceInfo != nullptr ? services->CreateWritableRGBImage(sourceInfo.Ptr(), 4)
                                   : services->CreateWritableRGBImage(width, height, GetResolution(info.Ptr()), 4);
    if (result == nullptr) {
        LObj::GenerateInternalError("denoisecolortransforms", 132);
    }
    const LObj::CPtr<IGrayImageReader> readers[3] = { GetGrayReader(y), GetGrayReader(cb), GetGrayReader(cr) };
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    for (int row = 0; row < height; ++row) {
        const uint8_t* planeY = &readers[0]->GetLine(row)->Value;
        const uint8_t* planeCb = &readers[1]->GetLine(row)->Value;
        const uint8_t* planeCr = &readers[2]->GetLine(row)->Value;
        MergeRow(planeY, planeCb, planeCr, width, writer->GetLineBuffer(row));
        for (const LObj::CPtr<IGrayImageReader>& reader : readers) {
            reader->ReleaseLine(row);
        }
        writer->ReleaseLine(row);
    }
}

} // namespace Image
