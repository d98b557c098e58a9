// The min-max filter's passes. A line of n pixels is padded to B = (n - 1 + L) / L + 1 blocks of L = 2r:
// r copies of its first pixel in front, its last pixel repeated behind; running extrema forward and backward
// inside each block; then p[x] = extremum(backward[x], forward[x + L]) covers the padded x ... x + 2r.
// Lines are taken many at a time, as the lanes of rows of bytes.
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
template <class TOp> inline void Combine(uint8_t* target, const uint8_t* a, const uint8_t* b, int n)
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

// target[i] = source[i] over a row of n bytes (mostly 16: one step, no call).
inline void CopyRow(uint8_t* target, const uint8_t* source, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    }
    for (; i < n; ++i) {
        target[i] = source[i];
    }
}

// The arrays grow, never shrink: they serve later passes and images.
void Reserve(std::vector<uint8_t>& array, size_t bytes)
{
    if (array.size() < bytes) {
        array.resize(bytes);
    }
}

// The 16 x 16 bytes at rows[k] + x (k = 0 ... 15) into lines[j] (j = 0 ... 15): line j is column x + j.
// Four rounds of interleaving: bytes, pairs, quads, halves.
void Transpose16(uint8_t* const* rows, int x, uint8_t* const* lines)
{
    __m128i a[16], b[16];
    for (int k = 0; k < 16; ++k) {
        a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
    }
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[2 * i + 1] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    for (int q = 0; q < 4; ++q) { // a[4q + j]: rows 4q ... 4q + 3 of columns 4j ... 4j + 3
        a[4 * q] = _mm_unpacklo_epi16(b[4 * q], b[4 * q + 2]);
        a[4 * q + 1] = _mm_unpackhi_epi16(b[4 * q], b[4 * q + 2]);
        a[4 * q + 2] = _mm_unpacklo_epi16(b[4 * q + 1], b[4 * q + 3]);
        a[4 * q + 3] = _mm_unpackhi_epi16(b[4 * q + 1], b[4 * q + 3]);
    }
    for (int o = 0; o < 2; ++o) { // b[8o + m]: rows 8o ... 8o + 7 of columns 2m, 2m + 1
        for (int j = 0; j < 4; ++j) {
            b[8 * o + 2 * j] = _mm_unpacklo_epi32(a[8 * o + j], a[8 * o + 4 + j]);
            b[8 * o + 2 * j + 1] = _mm_unpackhi_epi32(a[8 * o + j], a[8 * o + 4 + j]);
        }
    }
    for (int m = 0; m < 8; ++m) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[2 * m]), _mm_unpacklo_epi64(b[m], b[8 + m]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[2 * m + 1]), _mm_unpackhi_epi64(b[m], b[8 + m]));
    }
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

int CMinMaxFilter::Prepare(int n)
{
    // A window wider than the line covers all of it: the same pixels with r = n - 1, and 2r cannot overflow.
    const int r = std::max(1, std::min(radius, n - 1));
    blockLength = 2 * r;
    blockCount = (n - 1 + blockLength) / blockLength + 1;
    paddedLength = blockCount * blockLength;
    return r;
}

// Rows in strips of 16: a strip transposed into 16-byte lines, one per column, filtered down those lines by
// the vertical pass (16 rows a step), and transposed back.
template <class TOp> void CMinMaxFilter::PassRows(IGrayImageWriter* writer)
{
    const int Strip = 16;
    std::vector<uint8_t> transposed(static_cast<size_t>(width) * Strip);
    std::vector<uint8_t*> lines(width);
    for (int x = 0; x < width; ++x) {
        lines[x] = transposed.data() + static_cast<size_t>(x) * Strip;
    }
    uint8_t* rows[Strip];
    for (int top = 0; top < height; top += Strip) {
        const int count = std::min(Strip, height - top);
        for (int k = 0; k < count; ++k) {
            rows[k] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(top + k));
        }
        for (int k = count; k < Strip; ++k) {
            rows[k] = rows[count - 1]; // lanes beyond the image, read and not written back
        }
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            Transpose16(rows, x, lines.data() + x);
        }
        for (; x < width; ++x) {
            for (int k = 0; k < Strip; ++k) {
                lines[x][k] = rows[k][x];
            }
        }
        PassLines<TOp>(lines.data(), width, Strip);
        uint8_t block[Strip][Strip];
        uint8_t* blockRows[Strip];
        for (int k = 0; k < Strip; ++k) {
            blockRows[k] = block[k];
        }
        for (x = 0; x + 16 <= width; x += 16) {
            Transpose16(lines.data() + x, 0, blockRows);
            for (int k = 0; k < count; ++k) {
                std::memcpy(rows[k] + x, block[k], Strip);
            }
        }
        for (; x < width; ++x) {
            for (int k = 0; k < count; ++k) {
                rows[k][x] = lines[x][k];
            }
        }
        for (int k = 0; k < count; ++k) {
            writer->ReleaseLine(top + k);
        }
    }
}

template <class TOp> void CMinMaxFilter::PassColumns(IGrayImageWriter* writer)
{
    std::vector<uint8_t*> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
    }
    PassLines<TOp>(rows.data(), height, width);
    for (int y = 0; y < height; ++y) {
        writer->ReleaseLine(y);
    }
}

// The lines' blocks as rows of bytes, all lanes at once: block b's backward rows and block b + 1's forward
// rows give the output rows of block b. The padded rows of a block are copied before any output row is
// written, as an output row may still be an input of the block after it.
template <class TOp> void CMinMaxFilter::PassLines(uint8_t* const* rows, int n, int lanes)
{
    const int r = Prepare(n);
    const int L = blockLength;
    const size_t block = static_cast<size_t>(L) * lanes;
    Reserve(padded, 2 * block);
    Reserve(forward, block);
    Reserve(backward, block);
    uint8_t* current = padded.data(); // padded rows of block b
    uint8_t* next = current + block;  // of block b + 1
    uint8_t* g = forward.data();
    uint8_t* h = backward.data();
    const auto at = [lanes](uint8_t* base, int k) { return base + static_cast<size_t>(k) * lanes; };
    const auto copyBlock = [&](uint8_t* target, int b) {
        for (int k = 0; k < L; ++k) {
            const int i = std::min(n - 1, std::max(0, b * L + k - r));
            CopyRow(at(target, k), rows[i], lanes);
        }
    };
    copyBlock(current, 0);
    for (int b = 0; b + 1 < blockCount && b * L < n; ++b) {
        copyBlock(next, b + 1);
        CopyRow(at(h, L - 1), at(current, L - 1), lanes);
        for (int k = L - 2; k >= 0; --k) {
            Combine<TOp>(at(h, k), at(h, k + 1), at(current, k), lanes);
        }
        CopyRow(at(g, 0), at(next, 0), lanes);
        for (int k = 1; k < L; ++k) {
            Combine<TOp>(at(g, k), at(g, k - 1), at(next, k), lanes);
        }
        for (int k = 0; k < L && b * L + k < n; ++k) {
            Combine<TOp>(rows[b * L + k], at(h, k), at(g, k), lanes);
        }
        std::swap(current, next);
    }
}

} // namespace Image
