// Column-to-row copies of the transposition: 16 x 16 tiles, through SSE2 registers for gray pixels.
#include "transposeimageimpl.h"
#include <emmintrin.h>

namespace Image {

namespace {

const int Tile = 16;

// Blocks of Tile source rows: each result row gets Tile pixels in a row while the block's source
// segments stay in the first-level cache.
template <class TColor>
void TransposeColumnsInBlocks(const TColor* const* rows, int rowCount, int column, int columnCount, TColor* const* out)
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

// out[j][i0 + i] = rows[i0 + i][x0 + j] for a 16 x 16 tile: four rounds of interleaving rows k and k + 8,
// each of which rotates the bits of the (row, column) index by one, so four of them swap row and column.
inline void TransposeGrayTile(const CGrayColor* const* rows, int i0, int x0, CGrayColor* const* out, int j0)
{
    __m128i a[Tile];
    __m128i b[Tile];
    for (int i = 0; i < Tile; ++i) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i0 + i] + x0));
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < Tile / 2; ++k) {
            b[2 * k] = _mm_unpacklo_epi8(a[k], a[k + Tile / 2]);
            b[2 * k + 1] = _mm_unpackhi_epi8(a[k], a[k + Tile / 2]);
        }
        for (int k = 0; k < Tile / 2; ++k) {
            a[2 * k] = _mm_unpacklo_epi8(b[k], b[k + Tile / 2]);
            a[2 * k + 1] = _mm_unpackhi_epi8(b[k], b[k + Tile / 2]);
        }
    }
    for (int j = 0; j < Tile; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j0 + j] + i0), a[j]);
    }
}

} // namespace

void TransposeColumns(const CGrayColor* const* rows, int rowCount, int column, int columnCount, CGrayColor* const* out)
{
    if (rowCount < Tile || columnCount < Tile) {
        TransposeColumnsInBlocks(rows, rowCount, column, columnCount, out);
        return;
    }
    // The last tile of each direction is moved back to end at the edge; its overlap rewrites equal values.
    for (int i0 = 0; i0 < rowCount; i0 += Tile) {
        const int i = std::min(i0, rowCount - Tile);
        for (int j0 = 0; j0 < columnCount; j0 += Tile) {
            const int j = std::min(j0, columnCount - Tile);
            TransposeGrayTile(rows, i, column + j, out, j);
        }
    }
}

void TransposeColumns(const CRGBColor* const* rows, int rowCount, int column, int columnCount, CRGBColor* const* out)
{
    TransposeColumnsInBlocks(rows, rowCount, column, columnCount, out);
}

} // namespace Image
