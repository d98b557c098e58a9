// Box smoothing and the noise estimates: horizontal running sums per row, a ring of 2·ry + 1 rows of them,
// running column sums; the quotient by the area through a multiply and a shift. The row kernels take the
// SSE2 road here or the AVX2 one (boxsmoothfilteravx2.cpp), the same bytes.
#include "boxsmoothfilter.h"
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include "avx2rows.h"
#include "boxsmoothlanes.h"
#include "objectmodel.h"
#include "simdroad.h"

namespace Image {

namespace {

// Windows from this area on have sums that leave 31 bits: they are counted in 64 bits and divided plainly.
const int64_t WideArea = int64_t(1) << 23;

// Side and area of the noise windows.
const int NoiseSide = 21;
// Over such a window the sum reaches at most 441 · 255 = 112455 and the sum of squares 441 · 255²
// = 28676025, so both fit an int32_t.
const int NoiseArea = NoiseSide * NoiseSide;

// The SSE2 type for the templates of boxsmoothlanes.h. With four lanes, ColumnStep takes 16 values
// a step and leaves the remainder to its scalar loop.
struct CSse2 {
    using Vector = __m128i;
    static constexpr int Lanes = 4;
    static __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
    // Without a one-step widening of bytes, the three chains of scalar sums are as fast.
    static int PixelSums(const uint8_t*, int, int r, uint32_t*, uint32_t*) { return r + 1; }
    // Built once per ColumnStep call: the multiplier in both 64-bit halves, the shift as the
    // 64-bit count _mm_srl_epi64 reads.
    struct Divisor {
        Divisor(uint64_t multiplier, int shift)
            : m(_mm_set1_epi64x(static_cast<int64_t>(multiplier))), k(_mm_cvtsi32_si128(shift)) {}
        __m128i m, k;
    };
    static __m128i Quotients(__m128i s, const Divisor& d)
    {
        // _mm_mul_epu32 multiplies lanes 0 and 2 alone, giving 64-bit products, so lanes 1 and 3
        // are moved down for a second multiplication. Quotients below 256 leave the upper half of
        // each 64-bit lane zero, so the two results merge by OR without overlap.
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(s, d.m), d.k);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(s, 32), d.m), d.k);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }
    static void StoreBytes(uint8_t* out, const __m128i q[4])
    {
        // Both packs saturate, which changes nothing for quotients below 256; within one 128-bit
        // register they also keep the values in order.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
};

// Square goes with C == 1: BoxRowSumsAvx2 looks at its squares argument for one channel alone.
template <int C, bool Square> void RowSums(const uint8_t* v, int w, int r, uint32_t* h)
{
    if (Simd::UseAvx2()) {
        BoxRowSumsAvx2(v, w, r, C, Square, h);
    } else {
        BoxSmoothLanes::RowSums<CSse2, C, Square>(v, w, r, h);
    }
}

// On entry c holds area / 2 plus the sums of the window's rows without the incoming one; on return
// it has also lost the outgoing row and is ready for the next output row.
void ColumnStep(uint32_t* c, const uint32_t* incoming, const uint32_t* outgoing, uint8_t* out, int n,
    uint64_t multiplier, int shift)
{
    if (Simd::UseAvx2()) {
        BoxColumnStepAvx2(c, incoming, outgoing, out, n, multiplier, shift);
    } else {
        BoxSmoothLanes::ColumnStep<CSse2>(c, incoming, outgoing, out, n, multiplier, shift);
    }
}

// The same for windows whose sums need 64 bits.
void WideColumnStep(uint64_t* c, const uint32_t* incoming, const uint32_t* outgoing, uint8_t* out, int n,
    uint64_t area)
{
    for (int i = 0; i < n; ++i) {
        // s is at most 255 · area + area / 2, so the quotient stays within a byte.
        const uint64_t s = c[i] + incoming[i];
        out[i] = static_cast<uint8_t>(s / area);
        c[i] = s - outgoing[i];
    }
}

// The row as plain bytes, channels interleaved; the caller pairs each call with ReleaseLine.
template <class TWriter> uint8_t* RowBytes(TWriter* writer, int y)
{
    return reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
}

} // namespace

CBoxSmoothFilter::CBoxSmoothFilter(CSize window)
{
    if (window.Width % 2 == 0) {
        LObj::GenerateInternalError("boxsmoothfilter", 25);
    }
    if (window.Height % 2 == 0) {
        LObj::GenerateInternalError("boxsmoothfilter", 26);
    }
    // Also catches negative odd sides, whose remainder by 2 is -1 and so passes the two checks
    // above.
    if (window.Width < 3 || window.Height < 3) {
        LObj::GenerateInternalError("boxsmoothfilter", 27);
    }
    rx = window.Width / 2;
    ry = window.Height / 2;
    area = int64_t(window.Width) * window.Height;
    if (area < WideArea) {
        // The least shift with 2^shift >= 256·area²: then the rounded-up reciprocal is exact for every
        // sum below 256·area and still fits 32 bits.
        const uint64_t bound = 256 * static_cast<uint64_t>(area) * static_cast<uint64_t>(area);
        // For a 3 x 3 window area is 9 and bound 20736, so shift becomes 15 and multiplier 3641.
        // The largest sum, 9 · 255 + 4 = 2299, gives (2299 · 3641) >> 15 = 255.
        shift = 0;
        while ((uint64_t(1) << shift) < bound) {
            ++shift;
        }
        multiplier = ((uint64_t(1) << shift) + area - 1) / area;
    }
}

// The smoothing runs in place on the writable copy, so image itself is only read; result is set
// once the copy is finished.
void CBoxSmoothFilter::Smooth(LObj::CPtr<IImage>& result, const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("boxsmoothfilter", 50);
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        LObj::GenerateInternalError("boxsmoothfilter", 53);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> copy = services->CreateWritableCopy(image, 4);
    const LObj::CPtr<IImageInfo> info = copy->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    if (colority == C_Gray) {
        SmoothInPlace<CGrayColor>(GetGrayWriter(copy.Ptr()).Ptr());
    } else {
        SmoothInPlace<CRGBColor>(GetRGBWriter(copy.Ptr()).Ptr());
    }
    result = copy;
}

// Works in place because the ring keeps horizontal sums of source rows: row y + ry is summed
// before row y is overwritten, and rows already overwritten are needed only through their stored
// sums.
template <class TColor> void CBoxSmoothFilter::SmoothInPlace(typename CPixelTraits<TColor>::Writer* writer)
{
    constexpr int Channels = static_cast<int>(sizeof(TColor));
    // RowSums needs more than 2 · rx pixels, as its left and right border stretches must not
    // overlap.
    if (width <= 2 * rx) {
        LObj::GenerateInternalError("boxsmoothfilter", 306);
    }
    if (height <= 2 * ry) {
        LObj::GenerateInternalError("boxsmoothfilter", 307);
    }
    const int n = Channels * width;
    const int slots = 2 * ry + 1;
    sums.assign(static_cast<size_t>(slots) * n, 0);
    const auto slot = [this, n](int index) { return sums.data() + static_cast<size_t>(index) * n; };
    const auto takeSums = [&](int y, int index) {
        RowSums<Channels, false>(RowBytes(writer, y), width, rx, slot(index));
        writer->ReleaseLine(y);
    };

    // Row 0 stands for itself and the ry rows above the image; rows 1 ... ry - 1 join before the loop.
    takeSums(0, 0);
    // With ry = 2 there are five slots: 0, 1 and 2 get row 0, slot 3 gets row 1, and slot 4 is
    // left for row 2, which the first step of the main loop brings in.
    for (int s = 1; s <= ry; ++s) {
        std::copy(slot(0), slot(1), slot(s));
    }
    for (int y = 1; y < ry; ++y) {
        takeSums(std::min(height - 1, y), ry + y);
    }
    // Starting the column sums at area / 2 turns the truncating division into rounding. The offset
    // stays in them throughout, since each step adds and removes row sums alone. As area is odd, a
    // mean never lies exactly halfway.
    const uint32_t half = static_cast<uint32_t>(area / 2);
    const bool wide = area >= WideArea;
    std::vector<uint32_t> column;
    std::vector<uint64_t> wideColumn;
    if (wide) {
        wideColumn.assign(n, area / 2);
    } else {
        column.assign(n, half);
    }
    // The last slot is left out: it is still empty and joins as the first incoming row.
    for (int s = 0; s < 2 * ry; ++s) {
        for (int i = 0; i < n; ++i) {
            if (wide) {
                wideColumn[i] += slot(s)[i];
            } else {
                column[i] += slot(s)[i];
            }
        }
    }

    for (int y = 0; y < height; ++y) {
        // The incoming row's sums go in the slot the last step emptied; its pixels are still the source's.
        const int incoming = (y + 2 * ry) % slots;
        // Near the bottom the last row is summed again for the rows below the image. At y = height
        // - 1 that is the very row about to be written, so its sums must be taken, and the line
        // released, before the output buffer is fetched.
        takeSums(std::min(height - 1, y + ry), incoming);
        uint8_t* out = RowBytes(writer, y);
        // Slot y % slots holds row y - ry, the top of the window; the next step refills this same
        // slot.
        const uint32_t* outgoing = slot(y % slots);
        if (wide) {
            WideColumnStep(wideColumn.data(), slot(incoming), outgoing, out, n, static_cast<uint64_t>(area));
        } else {
            ColumnStep(column.data(), slot(incoming), outgoing, out, n, multiplier, shift);
        }
        writer->ReleaseLine(y);
    }
}

// Calls visit(mean, d) for the window around each pixel, row by row, d being the sum of squares
// less mean · sum. It overwrites width, height and the sums ring that Smooth uses too, and ignores
// rx and ry. The image must be more than 20 pixels wide and high, which both callers check.
template <class TVisit> void CBoxSmoothFilter::VisitNoiseWindows(const IImage* image, const TVisit& visit)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    const int r = NoiseSide / 2;
    const int n = width;
    sums.assign(static_cast<size_t>(NoiseSide) * n, 0);
    squares.assign(static_cast<size_t>(NoiseSide) * n, 0);
    std::vector<uint32_t> s(n, 0);
    std::vector<uint32_t> q(n, 0);
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const auto take = [&](int y, int index) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        RowSums<1, false>(row, n, r, sums.data() + static_cast<size_t>(index) * n);
        RowSums<1, true>(row, n, r, squares.data() + static_cast<size_t>(index) * n);
        reader->ReleaseLine(y);
    };
    const auto add = [&](int index) {
        const uint32_t* hs = sums.data() + static_cast<size_t>(index) * n;
        const uint32_t* hq = squares.data() + static_cast<size_t>(index) * n;
        for (int x = 0; x < n; ++x) {
            s[x] += hs[x];
            q[x] += hq[x];
        }
    };
    // Slot j holds window row j - r of the image (row 0 repeated above it), as in the smoothing.
    take(0, 0);
    for (int j = 1; j <= r; ++j) {
        std::copy(sums.begin(), sums.begin() + n, sums.begin() + static_cast<size_t>(j) * n);
        std::copy(squares.begin(), squares.begin() + n, squares.begin() + static_cast<size_t>(j) * n);
    }
    for (int y = 1; y < r; ++y) {
        take(std::min(height - 1, y), r + y);
    }
    // Twenty of the 21 slots; the last is filled and added by the first step below.
    for (int j = 0; j < 2 * r; ++j) {
        add(j);
    }
    for (int y = 0; y < height; ++y) {
        const int incoming = (y + 2 * r) % NoiseSide;
        take(std::min(height - 1, y + r), incoming);
        add(incoming);
        const int outgoing = y % NoiseSide;
        const uint32_t* hs = sums.data() + static_cast<size_t>(outgoing) * n;
        const uint32_t* hq = squares.data() + static_cast<size_t>(outgoing) * n;
        for (int x = 0; x < n; ++x) {
            const int32_t sum = static_cast<int32_t>(s[x]);
            // The mean is rounded down, so d is never below 441 times the variance and never
            // negative. A flat window of value 100 gives sum 44100, squares 4410000 and d = 0.
            const int32_t mean = sum / NoiseArea;
            visit(mean, static_cast<int32_t>(q[x]) - mean * sum);
            s[x] -= hs[x];
            q[x] -= hq[x];
        }
    }
}

void CBoxSmoothFilter::EstimateNoiseSigma(const IImage* image, double* sigma)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("boxsmoothfilter", 74);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("boxsmoothfilter", 77);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info->GetWidth() < 22) {
        LObj::GenerateInternalError("boxsmoothfilter", 82);
    }
    if (info->GetHeight() < 22) {
        LObj::GenerateInternalError("boxsmoothfilter", 83);
    }
    CheckedPointer(sigma);
    // Stays as it is when no window mean lies in 52 ... 203; the result is then about 2206.7.
    int32_t least = 2147483647;
    VisitNoiseWindows(image, [&least](int32_t mean, int32_t d) {
        if (mean >= 52 && mean <= 203 && d < least) {
            least = d;
        }
    });
    *sigma = std::sqrt(std::max(0.0, least / 441.0));
}

void CBoxSmoothFilter::EstimateBandDispersions(const IImage* image, LObj::CArray<double>& bands)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("boxsmoothfilter", 193);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("boxsmoothfilter", 196);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info->GetWidth() <= 20) {
        LObj::GenerateInternalError("boxsmoothfilter", 201);
    }
    if (info->GetHeight() <= 20) {
        LObj::GenerateInternalError("boxsmoothfilter", 202);
    }
    const int count = bands.Size();
    if (count == 0) {
        return; // no band to fill
    }
    int band[256];
    for (int m = 0; m < 256; ++m) {
        // Splits 0 ... 255 evenly and stays below count: with four bands, mean 63 gives 252 >> 8 =
        // 0, mean 64 gives 1 and mean 255 gives 3. Beyond 256 bands some get no mean at all and
        // end as -1.0.
        band[m] = static_cast<int>((static_cast<int64_t>(m) * count) >> 8);
    }
    std::vector<int32_t> least(count, 2147483647);
    VisitNoiseWindows(image, [&](int32_t mean, int32_t d) {
        int32_t& slot = least[band[mean]];
        if (d < slot) {
            slot = d;
        }
    });
    for (int b = 0; b < count; ++b) {
        // The start value marks an untouched band unmistakably, as d cannot exceed 28676025.
        bands[b] = least[b] == 2147483647 ? -1.0 : std::sqrt(std::max(0.0, least[b] / 441.0));
    }
}

} // namespace Image
