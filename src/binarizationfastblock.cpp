// Per-block statistics and per-row run output of the block-threshold binarizer.
#include "binarizationfastblock.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstdlib>
#include "rle/rleline.h"

namespace Image {

namespace {

// Measures blocks of gray pixels and turns gray rows into black runs by comparing each pixel with
// its block's threshold. The plain and the SSE2 measurement both gather a pixel sum, a sum of
// squares and the sums of 4x4 cells, then share one finishing step, so they differ only in how
// they add. The root table has to be filled before a block is measured. Row output carries the
// current colour from span to span, so a run may cross block borders.
const int CellsPerBlockSide = BinarizationBlockSize / 4;

// Everything after the sums: N pixels with sum s and sum of squares q, and the 16-pixel sums of the cells.
void FinishBlock(int n, int32_t s, int32_t q, const int32_t* cellSums, int cellsAcross, int cellsDown,
    const int32_t* sqrtTable, CBlockInfo& block)
{
    block.Mean = s / n;
    // The mean is the starting threshold.
    block.Threshold = block.Mean;
    // A full white block has a sum of 261120, whose square does not fit in 32 bits.
    const int64_t square = static_cast<int64_t>(s) * s;
    // Never negative, since the mean of the squares is at least the square of the mean. A full
    // block, half 0 and half 255, gives 32512 - 16256 = 16256, still inside the table, and a
    // deviation of 127.
    const int32_t variance = q / n - static_cast<int32_t>(square / (static_cast<int64_t>(n) * n));
    block.Deviation = sqrtTable[variance];

    const int cells = cellsAcross * cellsDown;
    int32_t horizontal = 0;
    int32_t vertical = 0;
    int32_t above = 0;
    int32_t below = 0;
    const int32_t m = block.Mean;
    int32_t values[CellsPerBlockSide * CellsPerBlockSide];
    for (int i = 0; i < cells; i++) {
        // Adding 8 rounds to the nearest mean: a cell sum of 40 is 2.5 per pixel and becomes 3.
        values[i] = (cellSums[i] + 8) >> 4;
    }
    for (int cy = 0; cy < cellsDown; cy++) {
        for (int cx = 0; cx < cellsAcross; cx++) {
            const int32_t c = values[cy * cellsAcross + cx];
            if (cx > 0) {
                horizontal += std::abs(c - values[cy * cellsAcross + cx - 1]);
            }
            if (cy > 0) {
                vertical += std::abs(c - values[(cy - 1) * cellsAcross + cx]);
            }
            // Squares on the two sides of the mean are kept apart: their sum gives the spread,
            // their difference the asymmetry.
            if (c >= m) {
                above += (c - m) * (c - m);
            } else {
                below += (m - c) * (m - c);
            }
        }
    }
    int32_t asymmetry = 0;
    int32_t spread = 0;
    // A block narrower or lower than 4 pixels has no cells; the guard avoids a division by zero
    // and leaves the cell measures at 0.
    if (cells > 0) {
        asymmetry = (above - below) / cells;
        spread = (above + below) / cells;
    }
    const int32_t last = BinarizationSqrtTableSize - 1;
    block.HorizontalVariation = horizontal;
    block.VerticalVariation = vertical;
    // Cells may leave out edge pixels that the block mean includes, so the spread is not bounded
    // like the variance and is capped at the last entry.
    block.CellDeviation = sqrtTable[std::min(spread, last)];
    // The table takes no negative index, so the root is taken of the magnitude and the sign put
    // back.
    block.Asymmetry = asymmetry >= 0 ? sqrtTable[std::min(asymmetry, last)] : -sqrtTable[std::min(-asymmetry, last)];
}

// The pixel rule over count pixels from x0: a value above the threshold is black.
int16_t* BinarizeSpan(const uint8_t* pixels, int x0, int count, int threshold, bool& inside, int16_t* out)
{
    for (int i = 0; i < count; i++) {
        const bool black = pixels[i] > threshold;
        // Only colour changes are written, so positions alternate between the start of a black run
        // and the position just past its end. From x0 = 32 with threshold 100 and white before,
        // pixels 50, 120, 130, 90 give 33 and 35.
        if (black != inside) {
            *out++ = static_cast<int16_t>(x0 + i);
            inside = black;
        }
    }
    return out;
}

// The same rule with a byte mask and a bit scan over the 32 pixels from x0; threshold already in 0 .. 255.
int16_t* BinarizeSpanSSE2(const uint8_t* pixels, int x0, int threshold, bool& inside, int16_t* out)
{
    const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    // A pixel at or below the threshold saturates to zero.
    const uint32_t whiteA = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(a, t), zero)));
    const uint32_t whiteB = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(b, t), zero)));
    const uint32_t black = ~(whiteA | (whiteB << 16));
    // Each bit is compared with the pixel to its left, and bit 0 with the last pixel of the
    // previous span. Black at bits 2 to 4 is 0x1C; XOR with 0x38 gives 0x24, so changes at 2 and
    // 5.
    uint32_t changes = black ^ ((black << 1) | (inside ? 1u : 0u));
    inside = (black >> 31) != 0;
    while (changes != 0) {
        *out++ = static_cast<int16_t>(x0 + __builtin_ctz(changes));
        // Clears the lowest set bit, so positions come out in ascending order.
        changes &= changes - 1;
    }
    return out;
}

} // namespace

void FillBinarizationSqrtTable(int32_t table[BinarizationSqrtTableSize])
{
    // Step k fills the entries whose root is k - 1; the last one covers 16129 to 16383 and so ends
    // exactly at the table size.
    for (int k = 1; k <= 128; k++) {
        for (int n = (k - 1) * (k - 1); n < k * k; n++) {
            table[n] = k - 1;
        }
    }
}

// Needs at least one pixel, as the finishing step divides by w * h, and at most 32 pixels each way
// to fit the cell array.
void MeasureBlock(const uint8_t* const* rows, int x0, int w, int h, const int32_t* sqrtTable, CBlockInfo& block)
{
    int32_t s = 0;
    int32_t q = 0;
    for (int y = 0; y < h; y++) {
        const uint8_t* p = rows[y] + x0;
        for (int x = 0; x < w; x++) {
            s += p[x];
            q += p[x] * p[x];
        }
    }
    // Leftover columns and rows count in the mean but in no cell: with w = 10, columns 8 and 9
    // belong to none.
    const int cellsAcross = w / 4;
    const int cellsDown = h / 4;
    int32_t cellSums[CellsPerBlockSide * CellsPerBlockSide] = {};
    for (int cy = 0; cy < cellsDown; cy++) {
        for (int cx = 0; cx < cellsAcross; cx++) {
            int32_t sum = 0;
            for (int y = 4 * cy; y < 4 * cy + 4; y++) {
                for (int x = 4 * cx; x < 4 * cx + 4; x++) {
                    sum += rows[y][x0 + x];
                }
            }
            cellSums[cy * cellsAcross + cx] = sum;
        }
    }
    FinishBlock(w * h, s, q, cellSums, cellsAcross, cellsDown, sqrtTable, block);
}

void MeasureFullBlockSSE2(const uint8_t* const* rows, int x0, const int32_t* sqrtTable, CBlockInfo& block)
{
    const __m128i zero = _mm_setzero_si128();
    // Keeps the first four bytes of each half, so that a byte-sum gives the left cell of each pair.
    const __m128i leftCells = _mm_set_epi32(0, -1, 0, -1);
    __m128i squares = zero;
    __m128i total = zero;
    int32_t cellSums[CellsPerBlockSide * CellsPerBlockSide];
    for (int cy = 0; cy < CellsPerBlockSide; cy++) {
        __m128i pairsA = zero;
        __m128i leftA = zero;
        __m128i pairsB = zero;
        __m128i leftB = zero;
        for (int r = 0; r < 4; r++) {
            const uint8_t* p = rows[4 * cy + r] + x0;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            // The byte-sum against zero adds 8 neighbouring bytes per half, which over four rows
            // is two cells side by side.
            pairsA = _mm_add_epi64(pairsA, _mm_sad_epu8(a, zero));
            leftA = _mm_add_epi64(leftA, _mm_sad_epu8(_mm_and_si128(a, leftCells), zero));
            pairsB = _mm_add_epi64(pairsB, _mm_sad_epu8(b, zero));
            leftB = _mm_add_epi64(leftB, _mm_sad_epu8(_mm_and_si128(b, leftCells), zero));
            const __m128i a0 = _mm_unpacklo_epi8(a, zero);
            const __m128i a1 = _mm_unpackhi_epi8(a, zero);
            const __m128i b0 = _mm_unpacklo_epi8(b, zero);
            const __m128i b1 = _mm_unpackhi_epi8(b, zero);
            // Bytes are widened to 16 bits, then multiplied by themselves and added in pairs into
            // 32-bit lanes.
            squares = _mm_add_epi32(squares, _mm_add_epi32(_mm_madd_epi16(a0, a0), _mm_madd_epi16(a1, a1)));
            squares = _mm_add_epi32(squares, _mm_add_epi32(_mm_madd_epi16(b0, b0), _mm_madd_epi16(b1, b1)));
        }
        total = _mm_add_epi64(total, _mm_add_epi64(pairsA, pairsB));
        int32_t* cells = cellSums + cy * CellsPerBlockSide;
        const __m128i halves[4] = { pairsA, leftA, pairsB, leftB };
        int32_t lanes[4][2];
        for (int i = 0; i < 4; i++) {
            // The low 32 bits suffice, as a pair of cells sums to at most 8160.
            lanes[i][0] = _mm_cvtsi128_si32(halves[i]);
            lanes[i][1] = _mm_cvtsi128_si32(_mm_srli_si128(halves[i], 8));
        }
        for (int half = 0; half < 2; half++) {
            const int32_t* pairs = lanes[2 * half];
            const int32_t* left = lanes[2 * half + 1];
            cells[4 * half + 0] = left[0];
            // The right cell is what remains of the pair: a pair of 900 with a left cell of 400
            // leaves 500.
            cells[4 * half + 1] = pairs[0] - left[0];
            cells[4 * half + 2] = left[1];
            cells[4 * half + 3] = pairs[1] - left[1];
        }
    }
    const int32_t s = _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8));
    const __m128i q2 = _mm_add_epi32(squares, _mm_srli_si128(squares, 8));
    const int32_t q = _mm_cvtsi128_si32(_mm_add_epi32(q2, _mm_srli_si128(q2, 4)));
    FinishBlock(BinarizationBlockSize * BinarizationBlockSize, s, q, cellSums, CellsPerBlockSide, CellsPerBlockSide,
        sqrtTable, block);
}

// blockRow needs an entry for each span begun: a width of 70 uses three, the last covering 6
// pixels.
int16_t* BinarizeRow(const uint8_t* row, int width, const CBlockInfo* blockRow, bool vectorPath, int16_t* out)
{
    bool inside = false;
    for (int x0 = 0, bx = 0; x0 < width; x0 += BinarizationBlockSize, bx++) {
        const int threshold = blockRow[bx].Threshold;
        const int count = std::min(BinarizationBlockSize, width - x0);
        if (count < BinarizationBlockSize) {
            out = BinarizeSpan(row + x0, x0, count, threshold, inside, out);
        } else if (vectorPath) {
            // The vector compare holds the threshold in a byte, where 300 would wrap to 44;
            // clamped to 255, it correctly leaves no pixel black.
            out = BinarizeSpanSSE2(row + x0, x0, std::min(255, std::max(0, threshold)), inside, out);
        } else {
            out = BinarizeSpan(row + x0, x0, count, std::min(255, std::max(0, threshold)), inside, out);
        }
    }
    // A run still open at the right edge is closed at width, so that positions stay in pairs.
    if (inside) {
        *out++ = static_cast<int16_t>(width);
    }
    return RLEWriteTerminator(out);
}

} // namespace Image
