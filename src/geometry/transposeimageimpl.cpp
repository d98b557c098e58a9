// Column-to-row copies of the transposition: gray pixels in 16 x 16 tiles through SSE2 registers, RGB pixels
// as 4-byte words in blocks of 16 rows; the source lines of the coming rows are asked for ahead.
#include "transposeimageimpl.h"
#include <cstring>
#include <emmintrin.h>

namespace Image {

namespace {

const int Tile = 16;
// Columns walked down all rows at once: one cache line of every source row, reused by the band's tiles.
const int Band = 64;
// The source segments of a strip are read once, each from another row: asking for those of a block this
// many rows ahead keeps the loads from waiting on memory one row after another.
const int PrefetchRows = 4 * Tile;

// The compiler deletes a loop that does nothing but prefetch, intrinsics included; a volatile asm stays.
inline void PrefetchLine(const char* p)
{
    asm volatile("prefetcht0 %0" : : "m"(*p));
}

// Its first, middle and last byte: every cache line of a segment up to 128 bytes, and the start of a longer
// one, which the processor then follows on its own.
template <class TColor>
inline void PrefetchSegments(const TColor* const* rows, int rowCount, int first, int column, int columnCount)
{
    const int bytes = static_cast<int>(sizeof(TColor)) * columnCount;
    for (int k = first; k < std::min(rowCount, first + Tile); ++k) {
        const char* segment = reinterpret_cast<const char*>(rows[k] + column);
        PrefetchLine(segment);
        PrefetchLine(segment + bytes / 2);
        PrefetchLine(segment + bytes - 1);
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

// Blocks of Tile source rows: each result row gets Tile pixels in a row while the block's source
// segments stay in the first-level cache.
template <class TColor>
void TransposeColumnsInBlocks(const TColor* const* rows, TColor* const* out, int rowCount, int column, int columnCount)
{
    for (int i0 = 0; i0 < rowCount; i0 += Tile) {
        const int i1 = std::min(rowCount, i0 + Tile);
        for (int j = 0; j < columnCount; ++j) {
            TColor* line = out[j];
            const int x = column + j;
            for (int i = i0; i < i1; ++i) {
                line[i] = rows[i][x];
            }
        }
    }
}

// out[j0 + j][i0 + i] = rows[i0 + i][x0 + j] for a 16 x 16 tile: four rounds of interleaving rows k and
// k + 8, each of which rotates the bits of the (row, column) index by one, so four of them swap row and
// column. Unrolled, so that the tile stays in registers.
inline __attribute__((always_inline)) void TransposeGrayTile(const CGrayColor* const* rows, int i0, int x0,
    CGrayColor* const* out, int j0)
{
    __m128i a[Tile];
    __m128i b[Tile];
#pragma GCC unroll 16
    for (int i = 0; i < Tile; ++i) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i0 + i] + x0));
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

} // namespace

void TransposeColumns(const CGrayColor* const* rows, CGrayColor* const* out, int rowCount, int column, int columnCount)
{
    if (rowCount < Tile || columnCount < Tile) {
        TransposeColumnsInBlocks(rows, out, rowCount, column, columnCount);
        return;
    }
    // The last tile of each direction is moved back to end at the edge; its overlap rewrites equal values.
    for (int b0 = 0; b0 < columnCount; b0 += Band) {
        const int b1 = std::min(columnCount, b0 + Band);
        for (int i0 = 0; i0 < rowCount; i0 += Tile) {
            const int i = std::min(i0, rowCount - Tile);
            PrefetchSegments(rows, rowCount, i0 + PrefetchRows, column + b0, b1 - b0);
            for (int j0 = b0; j0 < b1; j0 += Tile) {
                const int j = std::min(j0, columnCount - Tile);
                TransposeGrayTile(rows, i, column + j, out, j);
            }
        }
    }
}

void TransposeColumns(const CRGBColor* const* rows, CRGBColor* const* out, int rowCount, int column, int columnCount)
{
    for (int i0 = 0; i0 < rowCount; i0 += Tile) {
        const int i1 = std::min(rowCount, i0 + Tile);
        // Pixels move as 4-byte words; each word's last byte lands on the next pixel of the result row, which
        // is written after it, so only the row's last pixel is moved byte by byte.
        const int wordEnd = std::min(i1, rowCount - 1);
        PrefetchSegments(rows, rowCount, i0 + PrefetchRows, column, columnCount);
        for (int j = 0; j < columnCount; ++j) {
            const int x = column + j;
            CRGBColor* line = out[j];
            int i = i0;
            if (x > 0) {
                uint8_t* bytes = reinterpret_cast<uint8_t*>(line);
                for (; i < wordEnd; ++i) {
                    // Read from one byte before the pixel, so that the word stays inside the source row.
                    const uint32_t word = Load32(reinterpret_cast<const uint8_t*>(rows[i] + x) - 1) >> 8;
                    Store32(bytes + 3 * i, word);
                }
            }
            for (; i < i1; ++i) {
                line[i] = rows[i][x];
            }
        }
    }
}

} // namespace Image
