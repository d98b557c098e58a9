// Quarter turns: gray pixels transposed in 16 x 16 tiles through SSE2 registers, RGB pixels as 4-byte words in
// tiles of 16 x 16, both walked in bands of 64 source columns so that each source row's cache line serves all
// the band's tiles; rows reversed 16 gray pixels, or one RGB word, at a time.
#include "quarterturn.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include <emmintrin.h>

namespace Gesso {

namespace {

const int Tile = 16;
const int Band = 64;
// Source segments are read once each from another row: asking for those this many rows ahead keeps the loads
// from waiting on memory one row after another.
const int PrefetchRows = 4 * Tile;

// A loop of prefetch intrinsics alone may be dropped by the compiler; a volatile asm stays.
inline void PrefetchLine(const uint8_t* p)
{
    asm volatile("prefetcht0 %0" : : "m"(*p));
}

void PrefetchSegments(const uint8_t* const* rows, int rowCount, int first, int offset, int bytes)
{
    for (int k = first; k < std::min(rowCount, first + Tile); ++k) {
        for (int b = 0; b < bytes; b += 64) {
            PrefetchLine(rows[k] + offset + b);
        }
        PrefetchLine(rows[k] + offset + bytes - 1);
    }
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, sizeof(v));
}

// Four rounds of interleaving vectors k and k + 8: each rotates the 8 bits of (vector, byte) by one, so four
// of them swap row and column.
inline __attribute__((always_inline)) void TransposeGrayTile(const uint8_t* const* rows, int i0, int j0,
    uint8_t* const* out)
{
    __m128i a[Tile];
    __m128i b[Tile];
#pragma GCC unroll 16
    for (int i = 0; i < Tile; ++i) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i0 + i] + j0));
    }
#pragma GCC unroll 2
    for (int round = 0; round < 2; ++round) {
#pragma GCC unroll 8
        for (int k = 0; k < Tile / 2; ++k) {
            b[2 * k] = _mm_unpacklo_epi8(a[k], a[k + Tile / 2]);
            b[2 * k + 1] = _mm_unpackhi_epi8(a[k], a[k + Tile / 2]);
        }
#pragma GCC unroll 8
        for (int k = 0; k < Tile / 2; ++k) {
            a[2 * k] = _mm_unpacklo_epi8(b[k], b[k + Tile / 2]);
            a[2 * k + 1] = _mm_unpackhi_epi8(b[k], b[k + Tile / 2]);
        }
    }
#pragma GCC unroll 16
    for (int j = 0; j < Tile; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j0 + j] + i0), a[j]);
    }
}

void TransposeGrayPart(const uint8_t* const* rows, uint8_t* const* out, int i0, int i1, int j0, int j1)
{
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            out[j][i] = rows[i][j];
        }
    }
}

// Each word's last byte lands on the next pixel of the result row, which is written after it (later in the
// tile or in the next band of rows), so only a row's last pixel, and source column 0, move byte by byte.
void TransposeRGBTile(const uint8_t* const* rows, uint8_t* const* out, int rowCount, int i0, int i1, int j0, int j1)
{
    const int wordEnd = std::min(i1, rowCount - 1);
    for (int j = j0; j < j1; ++j) {
        uint8_t* line = out[j];
        int i = i0;
        if (j > 0) {
            for (; i < wordEnd; ++i) {
                // From one byte before the pixel, so that the word stays inside the source row.
                Store32(line + 3 * i, Load32(rows[i] + 3 * j - 1) >> 8);
            }
        }
        for (; i < i1; ++i) {
            std::memcpy(line + 3 * i, rows[i] + 3 * j, 3);
        }
    }
}

inline __m128i ReverseBytes(__m128i v)
{
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

} // namespace

void TransposePixels(const uint8_t* const* rows, uint8_t* const* out, int rowCount, int columnCount, int bytes)
{
    for (int b0 = 0; b0 < columnCount; b0 += Band) {
        const int b1 = std::min(columnCount, b0 + Band);
        for (int i0 = 0; i0 < rowCount; i0 += Tile) {
            const int i1 = std::min(rowCount, i0 + Tile);
            PrefetchSegments(rows, rowCount, i0 + PrefetchRows, b0 * bytes, (b1 - b0) * bytes);
            for (int j0 = b0; j0 < b1; j0 += Tile) {
                const int j1 = std::min(b1, j0 + Tile);
                if (bytes == 3) {
                    TransposeRGBTile(rows, out, rowCount, i0, i1, j0, j1);
                } else if (i1 - i0 == Tile && j1 - j0 == Tile) {
                    TransposeGrayTile(rows, i0, j0, out);
                } else {
                    TransposeGrayPart(rows, out, i0, i1, j0, j1);
                }
            }
        }
    }
}

void ReversePixels(const uint8_t* row, uint8_t* out, int width, int bytes)
{
    int x = 0;
    if (bytes == 1) {
        for (; x + Tile <= width; x += Tile) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + width - Tile - x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), ReverseBytes(v));
        }
        for (; x < width; ++x) {
            out[x] = row[width - 1 - x];
        }
        return;
    }
    // Words as in the transposition: source pixel 0, the last one written, moves byte by byte.
    for (; x < width - 1; ++x) {
        Store32(out + 3 * x, Load32(row + 3 * (width - 1 - x) - 1) >> 8);
    }
    for (; x < width; ++x) {
        std::memcpy(out + 3 * x, row + 3 * (width - 1 - x), 3);
    }
}

void TurnQuarter(const uint8_t* const* rows, int w, int h, int bytes, int quarter, uint8_t* const* out)
{
    if (quarter == 2) {
        for (int y = 0; y < h; ++y) {
            ReversePixels(rows[h - 1 - y], out[y], w, bytes);
        }
        return;
    }
    if (quarter == 1) {
        // out[r][c] = in[h - 1 - c][r]: the transposition of the source rows taken bottom up.
        std::vector<const uint8_t*> upwards(rows, rows + h);
        std::reverse(upwards.begin(), upwards.end());
        TransposePixels(upwards.data(), out, h, w, bytes);
        return;
    }
    // out[w - 1 - c][r] = in[r][c]: the transposition into the result rows taken bottom up.
    std::vector<uint8_t*> upwards(out, out + w);
    std::reverse(upwards.begin(), upwards.end());
    TransposePixels(rows, upwards.data(), h, w, bytes);
}

} // namespace Gesso
