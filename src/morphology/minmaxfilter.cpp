// The min-max filter's passes. A row is copied into work padded with r copies of its first pixel in front and
// its last pixel repeated behind, filtered there, and copied back. Columns of r <= 2 keep the r rows above
// before they are overwritten. Beyond, a line of n pixels is padded to blocks of L = 2r: running extrema
// forward and backward inside each block; then p[x] = extremum(backward[x], forward[x + L]) covers the padded
// x ... x + 2r. The columns are taken all at once, as the lanes of rows.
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
        return maximum ? CMinMaxFilter::CKernels { MinMaxFilterAvx2::WindowMax, MinMaxFilterAvx2::CombineMax }
                       : CMinMaxFilter::CKernels { MinMaxFilterAvx2::WindowMin, MinMaxFilterAvx2::CombineMin };
    }
    return maximum ? CMinMaxFilter::CKernels { MinMaxLanes::WindowExtrema<CMax>, MinMaxLanes::CombineRows<CMax> }
                   : CMinMaxFilter::CKernels { MinMaxLanes::WindowExtrema<CMin>, MinMaxLanes::CombineRows<CMin> };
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

void CMinMaxFilter::Apply(IImage* image, int direction, const int lines[3], bool maximum)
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
    if (width <= 0 || height <= 0) {
        return;
    }
    kernels = KernelsFor(maximum);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(image);
    std::vector<uint8_t*> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
    }
    const bool rowsToo = direction != 2 && width > 1;
    const int r = RadiusFor(radius, height);
    if (direction == 1 || height == 1) {
        if (rowsToo) {
            PassRows(rows.data());
        }
    } else if (r <= 2) {
        PassColumnsDirect(rows.data(), r, rowsToo);
    } else {
        PassColumnBlocks(rows.data(), rowsToo);
    }
    for (int y = 0; y < height; ++y) {
        writer->ReleaseLine(y);
    }
}

void CMinMaxFilter::FilterRow(uint8_t* row)
{
    const int r = RadiusFor(radius, width);
    const size_t bytes = MinMaxLanes::WorkBytes(width, r);
    Reserve(work, bytes);
    uint8_t* w = work.data();
    std::memset(w, row[0], r);
    std::memcpy(w + r, row, width);
    std::memset(w + r + width, row[width - 1], bytes - r - width);
    kernels.Window(w, width, 2 * r + 1);
    std::memcpy(row, w, width);
}

void CMinMaxFilter::PassRows(uint8_t* const* rows)
{
    for (int y = 0; y < height; ++y) {
        FilterRow(rows[y]);
    }
}

// Row y from rows y - r ... y + r (clamped), the rows above as they were, kept in a ring of r + 1; with the
// rows, each row's own pass runs just before its first use, while it is in cache.
void CMinMaxFilter::PassColumnsDirect(uint8_t* const* rows, int r, bool rowsToo)
{
    const int slots = r + 1;
    Reserve(padded, static_cast<size_t>(slots) * width);
    const auto kept = [&](int i) { return padded.data() + static_cast<size_t>(i % slots) * width; };
    if (rowsToo) {
        for (int i = 0; i < std::min(r, height); ++i) {
            FilterRow(rows[i]);
        }
    }
    const uint8_t* sources[5];
    for (int y = 0; y < height; ++y) {
        if (rowsToo && y + r < height) {
            FilterRow(rows[y + r]);
        }
        std::memcpy(kept(y), rows[y], width);
        for (int k = -r; k <= r; ++k) {
            const int i = std::min(height - 1, std::max(0, y + k));
            sources[k + r] = i <= y ? kept(i) : rows[i];
        }
        kernels.Combine(rows[y], sources, 2 * r + 1, width);
    }
}

// The columns' blocks as rows of bytes, all lanes at once: block b's backward rows and block b + 1's forward
// rows give the output rows of block b. Block b + 1's backward rows are made before block b is written, so
// they read the rows as they were; the forward rows read only rows below those written, but for the last row,
// kept aside. With the rows, each row's own pass runs as the columns first reach it, while it is in cache.
void CMinMaxFilter::PassColumnBlocks(uint8_t* const* rows, bool rowsToo)
{
    const int n = height;
    const int lanes = width;
    const int r = RadiusFor(radius, n);
    const int L = 2 * r;
    const size_t block = static_cast<size_t>(L) * lanes;
    Reserve(padded, 2 * block);
    Reserve(forward, 3 * static_cast<size_t>(lanes));
    uint8_t* h = padded.data();     // backward rows of block b
    uint8_t* hNext = h + block;     // of block b + 1
    uint8_t* g[2] = { forward.data(), forward.data() + lanes };
    uint8_t* last = forward.data() + 2 * static_cast<size_t>(lanes);
    int ready = 0; // rows before it had their own pass
    const auto prepare = [&](int p) { // the rows up to padded row p
        for (; ready <= std::min(n - 1, p - r); ++ready) {
            if (rowsToo) {
                FilterRow(rows[ready]);
            }
            if (ready == n - 1) {
                std::memcpy(last, rows[n - 1], lanes);
            }
        }
    };
    const auto at = [lanes](uint8_t* base, int k) { return base + static_cast<size_t>(k) * lanes; };
    const auto row = [&](int p) { // padded row p
        const int i = std::max(0, p - r);
        return i >= n - 1 ? last : rows[i];
    };
    const auto combine = [&](uint8_t* target, const uint8_t* a, const uint8_t* b) {
        const uint8_t* sources[2] = { a, b };
        kernels.Combine(target, sources, 2, lanes);
    };
    const auto backward = [&](uint8_t* target, int b) {
        prepare(b * L + L - 1);
        std::memcpy(at(target, L - 1), row(b * L + L - 1), lanes);
        for (int k = L - 2; k >= 0; --k) {
            combine(at(target, k), at(target, k + 1), row(b * L + k));
        }
    };
    backward(h, 0);
    for (int b = 0; b * L < n; ++b) {
        backward(hNext, b + 1);
        for (int k = 0; k < L && b * L + k < n; ++k) {
            if (k == 0) {
                std::memcpy(g[0], row((b + 1) * L), lanes);
            } else {
                combine(g[k % 2], g[1 - k % 2], row((b + 1) * L + k));
            }
            combine(rows[b * L + k], at(h, k), g[k % 2]);
        }
        std::swap(h, hNext);
    }
}

} // namespace Image
