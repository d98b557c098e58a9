// Per-block statistics and per-row run output of the block-threshold binarizer.
#include "binarizationfastblock.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstdlib>
#include "rle/rleline.h"

namespace Image {

namespace {

// Measures the gray statistics of one block and turns one pixel row into black runs. MeasureBlock
// takes blocks of any size up to 32x32 with plain loops, while MeasureFullBlock gets the same
// numbers for a full block with SSE2. Both store mean and deviation first, because the 4x4 cells
// are then compared with that mean. For output, BinarizeRow walks the blocks of a row, carries the
// current colour from one to the next and writes the positions where it changes. The plain and the
// vector forms must be changed together to keep giving equal results.
const int CellsPerBlockSide = BinarizationBlockSize / 4;

// The sums the block record is made of.
struct CBlockSums {
    int32_t Horizontal = 0; // sum of |c - left neighbour|
    int32_t Vertical = 0;   // sum of |c - cell above|
    int32_t Above = 0;      // sum of (c - m)^2 over cells with c >= m
    int32_t Below = 0;      // sum of (m - c)^2 over cells with c < m
};

void SetMeanAndDeviation(int n, int32_t s, int32_t q, const int32_t* sqrtTable, CBlockInfo& block)
{
    block.Mean = s / n;
    // The mean is the starting threshold, and it remains where no contrast block reaches.
    block.Threshold = block.Mean;
    // In 64 bits, since s can reach 1024 * 255 = 261120, whose square does not fit 32.
    const int64_t square = static_cast<int64_t>(s) * s;
    // Mean of the squares minus square of the mean, taken from the sums and not from the truncated
    // Mean. Half 0 and half 255 in a full block gives 32512 - 16256 = 16256, the largest case, and
    // deviation 127. It cannot be negative, so it is a valid table index.
    const int32_t variance = q / n - static_cast<int32_t>(square / (static_cast<int64_t>(n) * n));
    block.Deviation = sqrtTable[variance];
}

void SetCellStatistics(const CBlockSums& sums, int cells, const int32_t* sqrtTable, CBlockInfo& block)
{
    int32_t asymmetry = 0;
    int32_t spread = 0;
    // A block less than 4 pixels wide or high has no whole cell, so its cell statistics are 0.
    if (cells > 0) {
        asymmetry = (sums.Above - sums.Below) / cells;
        spread = (sums.Above + sums.Below) / cells;
    }
    const int32_t last = BinarizationSqrtTableSize - 1;
    block.HorizontalVariation = sums.Horizontal;
    block.VerticalVariation = sums.Vertical;
    // The cap is needed because pixels outside whole cells still count in the mean. In a 7x7 block
    // with its one cell at 255 and the rest 0, the mean is 83 and the spread 172 * 172 = 29584,
    // beyond the table.
    block.CellDeviation = sqrtTable[std::min(spread, last)];
    // The root is taken of the magnitude and the sign put back: -400 gives -20. It is negative
    // when the cells below the mean deviate more.
    block.Asymmetry = asymmetry >= 0 ? sqrtTable[std::min(asymmetry, last)] : -sqrtTable[std::min(-asymmetry, last)];
}

// Sum of the eight 16-bit lanes, taken as signed.
inline int32_t SumOfLanes(__m128i v)
{
    // Multiplying by 1 adds neighbouring lanes into 32 bits, and the two shifts fold the rest: 1
    // to 8 becomes 3, 7, 11, 15, then 14 and 22, then 36.
    const __m128i pairs = _mm_madd_epi16(v, _mm_set1_epi16(1));
    const __m128i two = _mm_add_epi32(pairs, _mm_srli_si128(pairs, 8));
    return _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_srli_si128(two, 4)));
}

inline __m128i AbsoluteDifference(__m128i a, __m128i b)
{
    // SSE2 has no absolute value for 16-bit lanes, so the smaller value is taken from the larger.
    return _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b));
}

// The cells of a full block, one row of eight 16-bit cell values per vector.
CBlockSums SumCells(const __m128i* rows, int32_t mean)
{
    const __m128i m = _mm_set1_epi16(static_cast<int16_t>(mean));
    const __m128i zero = _mm_setzero_si128();
    // The last lane has no right neighbour.
    const __m128i firstSeven = _mm_srli_si128(_mm_set1_epi16(-1), 2);
    __m128i horizontal = zero;
    __m128i vertical = zero;
    __m128i above = zero;
    __m128i below = zero;
    for (int cy = 0; cy < CellsPerBlockSide; cy++) {
        const __m128i c = rows[cy];
        // Shifting by one lane puts each cell under its left neighbour. The totals fit 16 bits:
        // eight rows of at most 255 make 2040.
        horizontal = _mm_add_epi16(horizontal, _mm_and_si128(AbsoluteDifference(_mm_srli_si128(c, 2), c), firstSeven));
        if (cy > 0) {
            vertical = _mm_add_epi16(vertical, AbsoluteDifference(c, rows[cy - 1]));
        }
        const __m128i d = _mm_sub_epi16(c, m);
        // Splits the differences by sign, with 0 in the lanes of the other side, so that each
        // square lands in one sum only.
        const __m128i up = _mm_max_epi16(d, zero);
        const __m128i down = _mm_min_epi16(d, zero);
        above = _mm_add_epi32(above, _mm_madd_epi16(up, up));
        below = _mm_add_epi32(below, _mm_madd_epi16(down, down));
    }
    CBlockSums sums;
    sums.Horizontal = SumOfLanes(horizontal);
    sums.Vertical = SumOfLanes(vertical);
    const __m128i a2 = _mm_add_epi32(above, _mm_srli_si128(above, 8));
    sums.Above = _mm_cvtsi128_si32(_mm_add_epi32(a2, _mm_srli_si128(a2, 4)));
    const __m128i b2 = _mm_add_epi32(below, _mm_srli_si128(below, 8));
    sums.Below = _mm_cvtsi128_si32(_mm_add_epi32(b2, _mm_srli_si128(b2, 4)));
    return sums;
}

// The pixel rule over count pixels from x0: a value above the threshold is black.
int16_t* BinarizeSpan(const uint8_t* pixels, int x0, int count, int threshold, bool& inside, int16_t* out)
{
    for (int i = 0; i < count; i++) {
        const bool black = pixels[i] > threshold;
        // Only changes are written. With x0 = 32, threshold 100, pixels 90, 120, 130, 80 and
        // inside false, the output is 33 and 35. Since inside outlives the call, a run crossing
        // into the next block is not cut.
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
    // A bit is set where a pixel differs from the one before it, and inside stands in for the
    // pixel before the first. Black bits 0110 shifted are 1100, and the exclusive or 1010 marks
    // positions 1 and 3.
    uint32_t changes = black ^ ((black << 1) | (inside ? 1u : 0u));
    // Must follow the line above, which still needs the colour from the previous span.
    inside = (black >> 31) != 0;
    // Takes the lowest set bit and clears it, so positions come out in ascending order.
    while (changes != 0) {
        *out++ = static_cast<int16_t>(x0 + __builtin_ctz(changes));
        changes &= changes - 1;
    }
    return out;
}

} // namespace

void FillBinarizationSqrtTable(int32_t table[BinarizationSqrtTableSize])
{
    // Stores the truncated root for 0 to 16383: k = 3 fills 4 to 8 with 2, and k = 128 ends with
    // 127.
    for (int k = 1; k <= 128; k++) {
        for (int n = (k - 1) * (k - 1); n < k * k; n++) {
            table[n] = k - 1;
        }
    }
}

// Needs w and h from 1 to 32: their product is a divisor, and the cell array holds 8 x 8 values.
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
    SetMeanAndDeviation(w * h, s, q, sqrtTable, block);
    // Incomplete cells are dropped: with w = 30 there are 7 cells across, and the last two columns
    // count only in mean and deviation.
    const int across = w / 4;
    const int down = h / 4;
    int32_t values[CellsPerBlockSide * CellsPerBlockSide];
    for (int cy = 0; cy < down; cy++) {
        for (int cx = 0; cx < across; cx++) {
            int32_t sum = 0;
            for (int y = 4 * cy; y < 4 * cy + 4; y++) {
                for (int x = 4 * cx; x < 4 * cx + 4; x++) {
                    sum += rows[y][x0 + x];
                }
            }
            // Mean of 16 pixels, rounded: a sum of 24 gives 2, and 4080 gives 255.
            values[cy * across + cx] = (sum + 8) >> 4;
        }
    }
    CBlockSums sums;
    const int32_t m = block.Mean;
    for (int cy = 0; cy < down; cy++) {
        for (int cx = 0; cx < across; cx++) {
            const int32_t c = values[cy * across + cx];
            if (cx > 0) {
                sums.Horizontal += std::abs(c - values[cy * across + cx - 1]);
            }
            if (cy > 0) {
                sums.Vertical += std::abs(c - values[(cy - 1) * across + cx]);
            }
            if (c >= m) {
                sums.Above += (c - m) * (c - m);
            } else {
                sums.Below += (m - c) * (m - c);
            }
        }
    }
    SetCellStatistics(sums, across * down, sqrtTable, block);
}

void MeasureFullBlockScalar(const uint8_t* const* rows, int x0, const int32_t* sqrtTable, CBlockInfo& block)
{
    MeasureBlock(rows, x0, BinarizationBlockSize, BinarizationBlockSize, sqrtTable, block);
}

// Four rows at a time: column sums in 16 bits, then pairs of columns twice over make the 4x4 cell sums.
void MeasureFullBlock(const uint8_t* const* rows, int x0, const int32_t* sqrtTable, CBlockInfo& block)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    __m128i squares = zero;
    __m128i cellRows[CellsPerBlockSide];
    __m128i total = zero;
    for (int cy = 0; cy < CellsPerBlockSide; cy++) {
        __m128i columns[4] = { zero, zero, zero, zero };
        for (int r = 0; r < 4; r++) {
            const uint8_t* p = rows[4 * cy + r] + x0;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            // Bytes are widened to 16 bits by pairing them with zeros. Four rows add up to at most
            // 1020 per column.
            const __m128i words[4] = { _mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                _mm_unpackhi_epi8(b, zero) };
            for (int i = 0; i < 4; i++) {
                columns[i] = _mm_add_epi16(columns[i], words[i]);
                squares = _mm_add_epi32(squares, _mm_madd_epi16(words[i], words[i]));
            }
        }
        // Column pairs (at most 2040), then pairs of pairs (at most 4080): the eight cell sums of the row.
        const __m128i pairsA = _mm_packs_epi32(_mm_madd_epi16(columns[0], ones), _mm_madd_epi16(columns[1], ones));
        const __m128i pairsB = _mm_packs_epi32(_mm_madd_epi16(columns[2], ones), _mm_madd_epi16(columns[3], ones));
        const __m128i sums = _mm_packs_epi32(_mm_madd_epi16(pairsA, ones), _mm_madd_epi16(pairsB, ones));
        // Adds the cell sums before they are rounded below, so the block mean is exact and equals
        // that of MeasureBlock.
        total = _mm_add_epi32(total, _mm_madd_epi16(sums, ones));
        cellRows[cy] = _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(8)), 4);
    }
    const __m128i s2 = _mm_add_epi32(total, _mm_srli_si128(total, 8));
    const int32_t s = _mm_cvtsi128_si32(_mm_add_epi32(s2, _mm_srli_si128(s2, 4)));
    const __m128i q2 = _mm_add_epi32(squares, _mm_srli_si128(squares, 8));
    const int32_t q = _mm_cvtsi128_si32(_mm_add_epi32(q2, _mm_srli_si128(q2, 4)));
    SetMeanAndDeviation(BinarizationBlockSize * BinarizationBlockSize, s, q, sqrtTable, block);
    SetCellStatistics(SumCells(cellRows, block.Mean), CellsPerBlockSide * CellsPerBlockSide, sqrtTable, block);
}

namespace {

// Full spans through fullSpan(pixels, x0, clamped threshold, inside, out), the last narrower one plainly.
template <class TFullSpan>
int16_t* BinarizeRowWith(const uint8_t* row, const CBlockInfo* blockRow, int16_t* out, int width, TFullSpan fullSpan)
{
    // Each row starts white, whatever colour the row before ended in.
    bool inside = false;
    for (int x0 = 0, bx = 0; x0 < width; x0 += BinarizationBlockSize, bx++) {
        const int threshold = blockRow[bx].Threshold;
        const int count = std::min(BinarizationBlockSize, width - x0);
        if (count < BinarizationBlockSize) {
            out = BinarizeSpan(row + x0, x0, count, threshold, inside, out);
        } else {
            // The vector form compares bytes, so the threshold must fit one: 300 would wrap to 44.
            out = fullSpan(row + x0, x0, std::min(255, std::max(0, threshold)), inside, out);
        }
    }
    // Closes a run that reaches the right edge, so positions come in pairs: black from 90 in a
    // width of 100 gives 90 and 100.
    if (inside) {
        *out++ = static_cast<int16_t>(width);
    }
    return RLEWriteTerminator(out);
}

} // namespace

// The buffer must hold the worst case of alternating pixels: width 5 with black at 0, 2 and 4
// gives six positions before the terminator.
int16_t* BinarizeRow(const uint8_t* row, const CBlockInfo* blockRow, int16_t* out, int width)
{
    return BinarizeRowWith(row, blockRow, out, width,
        [](const uint8_t* pixels, int x0, int threshold, bool& inside, int16_t* to) {
            return BinarizeSpanSSE2(pixels, x0, threshold, inside, to);
        });
}

int16_t* BinarizeRowScalar(const uint8_t* row, const CBlockInfo* blockRow, int16_t* out, int width)
{
    return BinarizeRowWith(row, blockRow, out, width,
        [](const uint8_t* pixels, int x0, int threshold, bool& inside, int16_t* to) {
            return BinarizeSpan(pixels, x0, BinarizationBlockSize, threshold, inside, to);
        });
}

} // namespace Image
