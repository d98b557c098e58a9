// The min-max filter's passes. A row is copied into work padded with r copies of its first pixel in front and
// its last pixel repeated behind, and filtered there. Columns of r <= 2 take each result row from a ring of the
// 2r + 1 filtered rows around it. Beyond, the line of n rows is padded to blocks of L = 2r: running extrema
// forward and backward inside each block; then p[x] = extremum(backward[x], forward[x + L]) covers the padded
// x ... x + 2r. The columns are taken all at once, as the lanes of rows; a block's backward extrema are made
// in place over its padded rows, whose slots then take the next block's rows as its forward extrema pass.
#include "minmaxfilter.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "minmaxfilteravx2.h"
#include "minmaxlanes.h"
#include "toolset/objectmodel.h"
#include "toolset/simdroad.h"

namespace Image {

namespace {

struct CLoads {
    static constexpr int Lanes = 16;
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // 255 - (a - b) = b + ~a, modulo 256.
    static __m128i InvertedDifference(__m128i a, __m128i b)
    {
        return _mm_add_epi8(b, _mm_xor_si128(a, _mm_set1_epi8(-1)));
    }
};

struct CMax : CLoads {
    static uint8_t Of(uint8_t a, uint8_t b) { return std::max(a, b); }
    static __m128i Of(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

struct CMin : CLoads {
    static uint8_t Of(uint8_t a, uint8_t b) { return std::min(a, b); }
    static __m128i Of(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
};

CMinMaxFilter::CKernels KernelsFor(bool maximum)
{
    if (Simd::UseAvx2()) {
        return maximum ? CMinMaxFilter::CKernels { MinMaxFilterAvx2::WindowMax, MinMaxFilterAvx2::CombineMax,
                                                   MinMaxFilterAvx2::BlockStepMax }
                       : CMinMaxFilter::CKernels { MinMaxFilterAvx2::WindowMin, MinMaxFilterAvx2::CombineMin,
                                                   MinMaxFilterAvx2::BlockStepMin };
    }
    return maximum ? CMinMaxFilter::CKernels { MinMaxLanes::WindowExtrema<CMax>, MinMaxLanes::CombineRows<CMax>,
                                               MinMaxLanes::BlockStep<CMax> }
                   : CMinMaxFilter::CKernels { MinMaxLanes::WindowExtrema<CMin>, MinMaxLanes::CombineRows<CMin>,
                                               MinMaxLanes::BlockStep<CMin> };
}

// The arrays grow, never shrink: they serve later passes and images.
void Reserve(std::vector<uint8_t>& array, size_t bytes)
{
    if (array.size() < bytes) {
        array.resize(bytes);
    }
}

// A radius beyond the line acts as n - 1: the same pixels, and 2r cannot overflow.
int RadiusFor(int radius, int n)
{
    return std::max(1, std::min(radius, n - 1));
}

const int MaxLines[3] = { 29, 30, 48 };
const int MinLines[3] = { 68, 69, 87 };

} // namespace

CMinMaxFilter::CMinMaxFilter(int radius) : radius(radius)
{
    if (radius < 1) {
        LObj::GenerateInternalError("minmaxfilter", 17);
    }
    // The block length waits for the line: twice a radius near the int limit would overflow.
}

void CMinMaxFilter::ApplyMax(IImage* image, int direction)
{
    Apply(image, direction, MaxLines, true);
}

void CMinMaxFilter::ApplyMin(IImage* image, int direction)
{
    Apply(image, direction, MinLines, false);
}

void CMinMaxFilter::StartMax(const IImage* image, int direction, CRowSource rowSource)
{
    Start(image, direction, MaxLines, true, std::move(rowSource));
}

void CMinMaxFilter::StartMin(const IImage* image, int direction, CRowSource rowSource)
{
    Start(image, direction, MinLines, false, std::move(rowSource));
}

void CMinMaxFilter::Start(const IImage* image, int direction, const int lines[3], bool maximum, CRowSource rowSource)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("minmaxfilter", lines[0]);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("minmaxfilter", lines[1]);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    if (direction < 0 || direction > 2) {
        LObj::GenerateInternalError("minmaxfilter", lines[2]);
    }
    source = std::move(rowSource);
    y = 0;
    pulled = 0;
    padded = 0;
    if (width <= 0 || height <= 0) {
        return;
    }
    kernels = KernelsFor(maximum);
    rowsToo = direction != 2 && width > 1;
    rowRadius = RadiusFor(radius, width);
    columnRadius = RadiusFor(radius, height);
    const size_t workBytes = MinMaxLanes::WorkBytes(width, rowRadius);
    Reserve(work, workBytes);
    if (direction == 1 || height == 1) {
        mode = TMode::Rows;
    } else if (columnRadius <= 2) {
        mode = TMode::Direct;
        slotBytes = workBytes;
        Reserve(slots, static_cast<size_t>(2 * columnRadius + 1) * slotBytes);
    } else {
        mode = TMode::Blocks;
        // Whole vectors of the widest road: the block steps run past the width.
        slotBytes = (static_cast<size_t>(width) + 31) / 32 * 32;
        Reserve(slots, static_cast<size_t>(2 * columnRadius) * slotBytes);
        Reserve(forward, slotBytes);
    }
}

void CMinMaxFilter::Apply(IImage* image, int direction, const int lines[3], bool maximum)
{
    std::vector<uint8_t*> rows;
    Start(image, direction, lines, maximum, [&rows, this](int i, uint8_t* into) { std::memcpy(into, rows[i], width); });
    if (width > 0 && height > 0) {
        const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(image);
        rows.resize(height);
        for (int i = 0; i < height; ++i) {
            rows[i] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(i));
        }
        for (int i = 0; i < height; ++i) {
            Next(rows[i]);
        }
        for (int i = 0; i < height; ++i) {
            writer->ReleaseLine(i);
        }
    }
    source = nullptr;
}

void CMinMaxFilter::PullRow(uint8_t* w)
{
    if (!rowsToo) {
        source(pulled++, w);
        return;
    }
    const int r = rowRadius;
    source(pulled++, w + r);
    std::memset(w, w[r], r);
    std::memset(w + r + width, w[r + width - 1], MinMaxLanes::WorkBytes(width, r) - r - width);
    kernels.Window(w, width, 2 * r + 1);
}

// Padded row p is row p - r, clamped: the filtered row stays in work while the clamping repeats it.
const uint8_t* CMinMaxFilter::NextPaddedRow()
{
    const int i = std::min(height - 1, std::max(0, padded++ - columnRadius));
    if (i >= pulled) {
        PullRow(work.data());
    }
    return work.data();
}

void CMinMaxFilter::Next(uint8_t* target)
{
    switch (mode) {
    case TMode::Rows:
        PullRow(work.data());
        std::memcpy(target, work.data(), width);
        break;
    case TMode::Direct: {
        // Row i in slot i modulo 2r + 1: the rows y - r ... y + r, clamped, are all held.
        const int r = columnRadius;
        const int count = 2 * r + 1;
        while (pulled <= std::min(height - 1, y + r)) {
            PullRow(Slot(pulled % count));
        }
        const uint8_t* sources[5];
        for (int k = -r; k <= r; ++k) {
            sources[k + r] = Slot(std::min(height - 1, std::max(0, y + k)) % count);
        }
        kernels.Combine(target, sources, count, width);
        break;
    }
    case TMode::Blocks: {
        // Result row b L + k: backward extrema of block b in slot k, forward ones of block b + 1 to its row k.
        const int L = 2 * columnRadius;
        const int k = y % L;
        if (k == 0) {
            if (y == 0) {
                for (int p = 0; p < L; ++p) {
                    std::memcpy(Slot(p), NextPaddedRow(), slotBytes);
                }
            }
            for (int i = L - 2; i >= 0; --i) {
                const uint8_t* pair[2] = { Slot(i), Slot(i + 1) };
                kernels.Combine(Slot(i), pair, 2, static_cast<int>(slotBytes));
            }
        }
        const uint8_t* row = NextPaddedRow();
        if (k == 0) {
            std::memcpy(forward.data(), row, slotBytes);
        }
        kernels.BlockStep(target, Slot(k), forward.data(), row, width);
        break;
    }
    }
    ++y;
}

void StoreInvertedDifferenceRow(uint8_t* out, const uint8_t* minuend, const uint8_t* subtrahend, int width)
{
    if (Simd::UseAvx2()) {
        MinMaxFilterAvx2::InvertedDifference(out, minuend, subtrahend, width);
    } else {
        MinMaxLanes::InvertedDifference<CLoads>(out, minuend, subtrahend, width);
    }
}

} // namespace Image
