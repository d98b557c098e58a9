// The min-max filter's passes. A line of n pixels is padded to B = (n - 1 + L) / L + 1 blocks of L = 2r:
// r copies of its first pixel in front, its last pixel repeated behind; running extrema forward and backward
// inside each block; then p[x] = extremum(backward[x], forward[x + L]) covers the padded x ... x + 2r.
#include "minmaxfilter.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

struct CMax {
    static uint8_t Of(uint8_t a, uint8_t b) { return std::max(a, b); }
    static __m128i Of(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

struct CMin {
    static uint8_t Of(uint8_t a, uint8_t b) { return std::min(a, b); }
    static __m128i Of(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
};

// target[i] = extremum(a[i], b[i]) over a row of n bytes.
template <class TOp> void Combine(uint8_t* target, const uint8_t* a, const uint8_t* b, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), TOp::Of(va, vb));
    }
    for (; i < n; ++i) {
        target[i] = TOp::Of(a[i], b[i]);
    }
}

// The arrays grow, never shrink: they serve later passes and images.
void Reserve(std::vector<uint8_t>& array, size_t bytes)
{
    if (array.size() < bytes) {
        array.resize(bytes);
    }
}

const int MaxLines[3] = { 29, 30, 48 };
const int MinLines[3] = { 68, 69, 87 };

} // namespace

CMinMaxFilter::CMinMaxFilter(int radius) : radius(radius), blockLength(0)
{
    if (radius < 1) {
        LObj::GenerateInternalError("minmaxfilter", 17);
    }
    blockLength = 2 * radius;
}

void CMinMaxFilter::ApplyMax(IImage* image, int direction)
{
    Apply<CMax>(image, direction, MaxLines);
}

void CMinMaxFilter::ApplyMin(IImage* image, int direction)
{
    Apply<CMin>(image, direction, MinLines);
}

template <class TOp> void CMinMaxFilter::Apply(IImage* image, int direction, const int lines[3])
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
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(image);
    if (direction != 2) {
        PassRows<TOp>(writer.Ptr());
    }
    if (direction != 1) {
        PassColumns<TOp>(writer.Ptr());
    }
}

int CMinMaxFilter::Prepare(int n, size_t count)
{
    // A window wider than the line covers all of it: the same pixels with r = n - 1, and 2r cannot overflow.
    const int r = std::max(1, std::min(radius, n - 1));
    blockLength = 2 * r;
    blockCount = (n - 1 + blockLength) / blockLength + 1;
    paddedLength = blockCount * blockLength;
    Reserve(padded, static_cast<size_t>(paddedLength) * count);
    Reserve(forward, static_cast<size_t>(paddedLength) * count);
    Reserve(backward, static_cast<size_t>(paddedLength) * count);
    return r;
}

template <class TOp> void CMinMaxFilter::FilterLine(uint8_t* p, int n)
{
    const int r = blockLength / 2;
    const int L = blockLength;
    uint8_t* f = padded.data();
    uint8_t* g = forward.data();
    uint8_t* h = backward.data();
    std::memset(f, p[0], r);
    std::memcpy(f + r, p, n);
    std::memset(f + r + n, p[n - 1], paddedLength - r - n);
    for (int s = 0; s < paddedLength; s += L) {
        g[s] = f[s];
        for (int k = 1; k < L; ++k) {
            g[s + k] = TOp::Of(g[s + k - 1], f[s + k]);
        }
        h[s + L - 1] = f[s + L - 1];
        for (int k = L - 2; k >= 0; --k) {
            h[s + k] = TOp::Of(h[s + k + 1], f[s + k]);
        }
    }
    for (int x = 0; x < n; ++x) {
        p[x] = TOp::Of(h[x], g[x + L]);
    }
}

template <class TOp> void CMinMaxFilter::PassRows(IGrayImageWriter* writer)
{
    Prepare(width, 1);
    for (int y = 0; y < height; ++y) {
        FilterLine<TOp>(reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), width);
        writer->ReleaseLine(y);
    }
}

// The columns' blocks as rows of the image's width, all columns at once: block b's backward rows and block
// b + 1's forward rows give the output rows of block b. The padded rows of a block are copied before any output
// row is written, as an output row may still be an input of the block after it.
template <class TOp> void CMinMaxFilter::PassColumns(IGrayImageWriter* writer)
{
    std::vector<uint8_t*> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
    }
    const int r = Prepare(height, 0);
    const int L = blockLength;
    const size_t block = static_cast<size_t>(L) * width;
    Reserve(padded, 2 * block);
    Reserve(forward, block);
    Reserve(backward, block);
    uint8_t* current = padded.data();   // padded rows of block b
    uint8_t* next = current + block;    // of block b + 1
    uint8_t* g = forward.data();
    uint8_t* h = backward.data();
    const auto copyBlock = [&](uint8_t* target, int b) {
        for (int k = 0; k < L; ++k) {
            const int y = std::min(height - 1, std::max(0, b * L + k - r));
            std::memcpy(target + static_cast<size_t>(k) * width, rows[y], width);
        }
    };
    const auto at = [&](uint8_t* base, int k) { return base + static_cast<size_t>(k) * width; };
    copyBlock(current, 0);
    for (int b = 0; b + 1 < blockCount && b * L < height; ++b) {
        copyBlock(next, b + 1);
        std::memcpy(at(h, L - 1), at(current, L - 1), width);
        for (int k = L - 2; k >= 0; --k) {
            Combine<TOp>(at(h, k), at(h, k + 1), at(current, k), width);
        }
        std::memcpy(at(g, 0), at(next, 0), width);
        for (int k = 1; k < L; ++k) {
            Combine<TOp>(at(g, k), at(g, k - 1), at(next, k), width);
        }
        for (int k = 0; k < L && b * L + k < height; ++k) {
            Combine<TOp>(rows[b * L + k], at(h, k), at(g, k), width);
        }
        std::swap(current, next);
    }
    for (int y = 0; y < height; ++y) {
        writer->ReleaseLine(y);
    }
}

} // namespace Image
