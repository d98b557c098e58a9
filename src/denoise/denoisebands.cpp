// The band rules of the denoise filter; every per-pixel step is integer arithmetic and table look-up. The
// neighbourhood counts go 16 pixels a step; their scalar twin (vector false) is the reference.
#include "denoisebands.h"
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include "idenoiseprofile.h"
#include "toolset/denoiselookuptables.h"

namespace Image {

// Turns a double into a table byte in two steps, truncation toward zero and then the low 8 bits.
// Casting a double outside the int range is undefined in C++, so the range tests come before the
// cast. 300.7 becomes 300 and gives 44; a huge positive value saturates to INT_MAX and gives 255,
// a huge negative one to INT_MIN and gives 0.
int LowByteOfTruncation(double x)
{
    int value = 0;
    if (std::isnan(x)) {
        value = 0;
    } else if (x >= 2147483647.0) {
        value = INT_MAX;
    } else if (x <= -2147483648.0) {
        value = INT_MIN;
    } else {
        value = static_cast<int>(x);
    }
    // The unsigned cast makes a negative value wrap modulo 2^32, so the mask is the same on any
    // platform: -1 gives 255.
    return static_cast<int>(static_cast<unsigned>(value) & 255u);
}

// Both band rules turn their structure limits into integers here, so that the pixel loops compare
// integers only. It rounds down, not toward zero: -0.5 gives -1.
int FloorOfLimit(double x)
{
    const double f = std::floor(x);
    if (std::isnan(f)) {
        return 0;
    }
    return f >= 2147483647.0 ? INT_MAX : (f <= -2147483648.0 ? INT_MIN : static_cast<int>(f));
}

void BuildThresholdTable(const IDenoiseProfileChannel* channel, int k, double factor, double divisor, uint8_t table[256])
{
    for (int v = 0; v < 256; ++v) {
        // The channel is asked for one of nine bands of 28 values. The cap at 251 makes 252..255
        // share band 8 with 224..251; without it 252 / 28 would ask for a band 9.
        const double s = channel->GetValue(k, std::min(v, 251) / 28);
        table[v] = static_cast<uint8_t>(LowByteOfTruncation(s * factor / divisor + 0.5));
    }
}

void CDenoiseBands::Resize(int width, int height)
{
    const size_t size = static_cast<size_t>(width) * height;
    for (std::vector<uint8_t>* buffer : { &T1, &T2, &Magnitude, &Direction, &S1, &Coh, &S2, &EdgeMarks, &scratch }) {
        // Only the size is set here; old contents may remain, so the level's thresholds and
        // gradient must be filled before the band rules read them.
        buffer->resize(size);
    }
    // A pixel's parent is (x / 2, y / 2) on a level of (width / 2) columns; odd sides reach one row or column past it.
    const size_t parents = static_cast<size_t>(width / 2 + 1) * ((height + 1) / 2) + 4;
    // With a zero mask and direction 4 the first level processed finds no parent edge, and nothing
    // carries over from the strip before.
    ParentMask.assign(parents, 0);
    // DenoiseLumaBand copies a whole level into this buffer, level 0 included, so it needs the
    // full size as well as the parent area.
    ParentDirection.assign(std::max(size, parents), 4);
}

namespace {

// A level's rows with one repeated pixel each side, so that the 3 x 3 neighbourhoods need no border test:
// the neighbours of x are at x, x + 1 and x + 2 of the padded rows above, at and below (rows clamped).
void PadRows(const uint8_t* plane, int w, int h, std::vector<uint8_t>& padded)
{
    // Pixel x of the plane lands at x + 1 of its padded row. With w = 3 the row 7 8 9 becomes 7 7
    // 8 9 9. The width must be at least 1, as the first and last pixels are read unconditionally.
    const size_t pw = static_cast<size_t>(w) + 2;
    padded.resize(pw * h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = padded.data() + y * pw;
        const uint8_t* source = plane + static_cast<size_t>(y) * w;
        row[0] = source[0];
        std::memcpy(row + 1, source, w);
        row[w + 1] = source[w - 1];
    }
}

// The pointers look into the padded vectors, so they hold only until the next PadRows call, which
// may reallocate them.
struct CRows {
    const uint8_t* M[3]; // padded magnitude rows above, at, below
    const uint8_t* D[3]; // padded direction rows
};

// Clamping the row index takes the place of padding above and below: at y = 0 the row above is row
// 0 itself, and on a level one row high all three pointers are the same.
CRows RowsAt(const std::vector<uint8_t>& magnitude, const std::vector<uint8_t>& direction, int y, int w, int h)
{
    const size_t pw = static_cast<size_t>(w) + 2;
    const size_t at[3] = { std::max(y - 1, 0) * pw, y * pw, std::min(y + 1, h - 1) * pw };
    CRows rows;
    for (int r = 0; r < 3; ++r) {
        rows.M[r] = magnitude.data() + at[r];
        rows.D[r] = direction.data() + at[r];
    }
    return rows;
}

// One pixel: neighbours at or above t; the dominant code (ties to the higher) and its count.
inline void NeighbourhoodAt(const CRows& rows, int x, int t, int& strong, int& dominant, int& count)
{
    int bins[4] = { 0, 0, 0, 0 };
    strong = 0;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            strong += rows.M[r][x + k] >= t ? 1 : 0;
            // The mask keeps the index inside the four bins; codes 0..3 pass through it unchanged.
            ++bins[rows.D[r][x + k] & 3];
        }
    }
    // Starting at code 3 and replacing only on a strictly greater count is what sends ties to the
    // higher code. Bins 4, 1, 4, 0 give code 2 with count 4: code 2 beats 3, and code 0 only
    // equals it.
    dominant = 3;
    for (int code = 2; code >= 0; --code) {
        if (bins[code] > bins[dominant]) {
            dominant = code;
        }
    }
    count = bins[dominant];
}

inline int StrongAt(const CRows& rows, int x, int t)
{
    int strong = 0;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            strong += rows.M[r][x + k] >= t ? 1 : 0;
        }
    }
    return strong;
}

// SSE2 has no byte multiply, so 11n is built as 8n + 2n + n. A count is at most 9, so the result
// is at most 99 and fits the byte.
inline __m128i Times11(__m128i n)
{
    const __m128i two = _mm_add_epi8(n, n);
    const __m128i eight = _mm_add_epi8(_mm_add_epi8(two, two), _mm_add_epi8(two, two));
    return _mm_add_epi8(_mm_add_epi8(eight, two), n);
}

// Takes a where the mask is all ones and b where it is zero. The mask must come from a comparison,
// since a partly set lane would mix the bits of both.
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// 16 pixels from x: the count of neighbours at or above t (0..9 per byte).
inline __m128i StrongVector(const CRows& rows, int x, __m128i t)
{
    __m128i strong = _mm_setzero_si128();
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            // The furthest load ends at padded byte x + 17. With x + 16 <= w that is at most w +
            // 1, the last byte of the padded row.
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.M[r] + x + k));
            // SSE2 compares bytes only as signed, so m >= t is tested as max(m, t) == m. A true
            // lane is -1, and subtracting it adds one to the count.
            strong = _mm_sub_epi8(strong, _mm_cmpeq_epi8(_mm_max_epu8(m, t), m));
        }
    }
    return strong;
}

} // namespace

void CDenoiseBands::PadPlanes(int w, int h)
{
    // Working from copies matters for the directions: MeasureNeighbourhoods overwrites Direction
    // as it goes, and later pixels must still count the original codes of their neighbours.
    PadRows(Magnitude.data(), w, h, paddedMagnitude);
    PadRows(Direction.data(), w, h, paddedDirection);
}

// Expects gradient codes 0..3 in Direction and leaves 0..4 there, so a second run needs the
// gradient filled again. With 6 strong neighbours and 5 sharing the dominant code, S1 is 66 and
// Coh is 55; their product 3630 is what the band rules compare with the structure limit.
void CDenoiseBands::MeasureNeighbourhoods(int w, int h, const uint8_t* threshold, bool vector)
{
    PadPlanes(w, h);
    const __m128i codes[4] = { _mm_set1_epi8(0), _mm_set1_epi8(1), _mm_set1_epi8(2), _mm_set1_epi8(3) };
    const __m128i none = _mm_set1_epi8(4);
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        const CRows rows = RowsAt(paddedMagnitude, paddedDirection, y, w, h);
        const size_t offset = static_cast<size_t>(y) * w;
        const uint8_t* t = threshold + offset;
        uint8_t* s1 = S1.data() + offset;
        uint8_t* coh = Coh.data() + offset;
        uint8_t* direction = Direction.data() + offset;
        int x = 0;
        // Whole groups of 16 go through the vectors and the scalar loop takes the rest: at w = 37
        // it handles x = 32..36. Both must give the same bytes.
        for (; vector && x + 16 <= w; x += 16) {
            const __m128i strong = StrongVector(rows, x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x)));
            __m128i bins[4] = { zero, zero, zero, zero };
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k) {
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.D[r] + x + k));
                    for (int c = 0; c < 3; ++c) {
                        bins[c] = _mm_sub_epi8(bins[c], _mm_cmpeq_epi8(d, codes[c]));
                    }
                }
            }
            // Codes are 0..3, so the nine neighbours not counted yet hold code 3.
            bins[3] = _mm_sub_epi8(_mm_set1_epi8(9), _mm_add_epi8(_mm_add_epi8(bins[0], bins[1]), bins[2]));
            __m128i best = bins[3];
            __m128i code = codes[3];
            for (int c = 2; c >= 0; --c) {
                // The signed comparison is enough because counts are 0..9. As in NeighbourhoodAt,
                // going down from code 3 with a strict test keeps the higher code on a tie.
                const __m128i above = _mm_cmpgt_epi8(bins[c], best);
                best = Select(above, bins[c], best);
                code = Select(above, codes[c], code);
            }
            // Padded x + 1 is the pixel itself. Where its magnitude is 0 there is no direction to
            // follow, so both counts are cleared and the code becomes 4, which smoothing leaves
            // alone.
            const __m128i flat = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.M[1] + x + 1)), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s1 + x), _mm_andnot_si128(flat, Times11(strong)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(coh + x), _mm_andnot_si128(flat, Times11(best)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(direction + x), Select(flat, none, code));
        }
        for (; x < w; ++x) {
            if (rows.M[1][x + 1] == 0) {
                s1[x] = coh[x] = 0;
                direction[x] = 4;
                continue;
            }
            int strong = 0, dominant = 0, count = 0;
            NeighbourhoodAt(rows, x, t[x], strong, dominant, count);
            s1[x] = static_cast<uint8_t>(11 * strong);
            coh[x] = static_cast<uint8_t>(11 * count);
            direction[x] = static_cast<uint8_t>(dominant);
        }
    }
}

void CDenoiseBands::CountStrongNeighbours(int w, int h, const uint8_t* reference, bool vector)
{
    PadRows(Magnitude.data(), w, h, paddedMagnitude);
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        // The magnitude rows stand in for the direction rows, which StrongVector and StrongAt do
        // not read. Direction is untouched here, so this count may run before or after
        // MeasureNeighbourhoods.
        const CRows rows = RowsAt(paddedMagnitude, paddedMagnitude, y, w, h);
        const size_t offset = static_cast<size_t>(y) * w;
        const uint8_t* t = reference + offset;
        uint8_t* s2 = S2.data() + offset;
        int x = 0;
        for (; vector && x + 16 <= w; x += 16) {
            const __m128i strong = StrongVector(rows, x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x)));
            const __m128i flat = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.M[1] + x + 1)), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s2 + x), _mm_andnot_si128(flat, Times11(strong)));
        }
        for (; x < w; ++x) {
            s2[x] = rows.M[1][x + 1] == 0 ? 0 : static_cast<uint8_t>(11 * StrongAt(rows, x, t[x]));
        }
    }
}

namespace {

// Reads exactly 8 bytes and widens them to 16-bit lanes, leaving room for sums of three pixels and
// for products of two counts.
inline __m128i Load8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// 8 inner pixels of a row: the mean of each with its two neighbours along its code; floor(s / 3) for s up to 765
// is (s * 43691) >> 17.
inline void SmoothEight(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* direction, uint8_t* out)
{
    const __m128i centre = Load8(row);
    const __m128i code = Load8(direction);
    // The pairs follow the codes in order: above and below, upper right and lower left, left and
    // right, lower right and upper left. They must match the switch in SmoothAlongEdges.
    const __m128i sums[4] = { _mm_add_epi16(Load8(up), Load8(down)), _mm_add_epi16(Load8(up + 1), Load8(down - 1)),
        _mm_add_epi16(Load8(row - 1), Load8(row + 1)), _mm_add_epi16(Load8(down + 1), Load8(up - 1)) };
    __m128i sum = _mm_setzero_si128();
    for (int c = 0; c < 4; ++c) {
        // At most one comparison is true per lane, so the OR picks a single pair; code 4 matches
        // none.
        sum = _mm_or_si128(sum, _mm_and_si128(_mm_cmpeq_epi16(code, _mm_set1_epi16(static_cast<int16_t>(c))), sums[c]));
    }
    // The high half of the product is the shift by 16 and the last shift makes it 17. For a sum of
    // 10, 436910 >> 16 is 6, and 6 >> 1 is 3. The factor looks negative as int16_t, but the
    // multiply is unsigned.
    const __m128i mean = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sum, centre), _mm_set1_epi16(static_cast<int16_t>(43691))), 1);
    const __m128i still = _mm_cmpgt_epi16(code, _mm_set1_epi16(3));
    const __m128i result = _mm_or_si128(_mm_and_si128(still, centre), _mm_andnot_si128(still, mean));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(result, result));
}

} // namespace

// A pass reads only band and writes only scratch, which is copied back at its end. Writing in
// place would let a pixel average neighbours already smoothed in the same pass, and the result
// would depend on scan order.
void CDenoiseBands::SmoothAlongEdges(uint8_t* band, int w, int h, int passes, bool vector)
{
    const uint8_t* third = CDenoiseLookupTables::Instance().DivisionByThree();
    const uint8_t* direction = Direction.data();
    uint8_t* out = scratch.data();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            // On the first and last rows the vertical step is 0, on the first and last columns the horizontal.
            const int dy = y == 0 || y == h - 1 ? 0 : w;
            auto pixel = [&](int x) {
                const int dx = x == 0 || x == w - 1 ? 0 : 1;
                const int i = y * w + x;
                int a = 0, b = 0;
                switch (direction[i]) {
                // With w = 100, code 1 on an inner pixel gives a = -99 and b = 99, the upper right
                // and lower left. On the first row dy is 0, so the same code averages left and
                // right instead; in a corner both offsets are 0 and the pixel is averaged with
                // itself.
                case 0: a = -dy; b = dy; break;
                case 1: a = dx - dy; b = dy - dx; break;
                case 2: a = -dx; b = dx; break;
                case 3: a = dx + dy; b = -dx - dy; break;
                default: out[i] = band[i]; return;
                }
                out[i] = third[band[i] + band[i + a] + band[i + b]];
            };
            int x = 0;
            // SmoothEight reads the rows above and below and one pixel to either side, so border
            // rows and end columns stay with the scalar code. Ten columns are the fewest that hold
            // eight inner pixels.
            if (vector && dy != 0 && w >= 10) {
                pixel(0);
                const size_t i = static_cast<size_t>(y) * w;
                for (x = 1; x + 8 <= w - 1; x += 8) {
                    SmoothEight(band + i - w + x, band + i + x, band + i + w + x, direction + i + x, out + i + x);
                }
            }
            for (; x < w; ++x) {
                pixel(x);
            }
        }
        // A pass that changes nothing is a fixed point: the passes left would give the same bytes, so a huge pass
        // count costs no more than reaching it.
        if (std::memcmp(band, out, static_cast<size_t>(w) * h) == 0) {
            break;
        }
        std::memcpy(band, out, static_cast<size_t>(w) * h);
    }
}

// Counts the neighbourhoods, then sorts pixels into three cases: edge structure keeps its detail,
// small detail elsewhere is kept or cored depending on the parent level, and larger detail is left
// as it is. Levels must run from coarse to fine, with UpdateParentMask between them, because the
// parent buffers describe the level processed just before.
void CDenoiseBands::DenoiseLumaBand(int k, int w, int h, uint8_t* band, double structure, double divisor, int passes,
    int edgeDensityLimit, int edgeStrengthLimit, bool vector)
{
    const size_t size = static_cast<size_t>(w) * h;
    // The scalar code only sets marks, so old ones must be cleared first. Level 0 has no finer
    // level to read its marks and skips them.
    if (k > 0) {
        std::memset(EdgeMarks.data(), 0, size);
    }
    CountStrongNeighbours(w, h, T2.data(), vector);
    MeasureNeighbourhoods(w, h, T1.data(), vector);
    // S1 and Coh are near-percentages, hence the scale of 10000 for their product. A structure of
    // 0.25 gives 2500, which a product of 3630 passes; nine of nine on both counts gives 99 * 99 =
    // 9801, the highest product possible.
    const int p0 = FloorOfLimit(structure * 10000.0);
    // A zero divisor gives limit 0, so a marked parent alone is then enough to keep a small
    // detail.
    const int q0 = divisor != 0.0 ? FloorOfLimit(structure / divisor * 10000.0) : 0;
    const uint8_t* distance = CDenoiseLookupTables::Instance().DistanceFrom127();
    const int parentWidth = w / 2;
    // The limits as 16-bit lanes: products reach 99 x 99 and counts 99, so a limit beyond is the same
    // limit clamped just past them.
    auto lane = [](int limit, int top) { return _mm_set1_epi16(static_cast<int16_t>(std::min(std::max(limit, 0), top + 1))); };
    // A limit of 20000 becomes 9802, still above any product, and a negative one becomes 0, which
    // any product reaches. The comparisons therefore come out as in the scalar code.
    const __m128i p0s = lane(p0, 9801), q0s = lane(q0, 9801), strengthLimit = lane(edgeStrengthLimit, 9801);
    // S1 is at least 0 and at most 99, so -1 lets any count exceed the limit and 99 lets none.
    const __m128i densityLimit = _mm_set1_epi16(static_cast<int16_t>(std::min(std::max(edgeDensityLimit, -1), 99)));
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(127), none = _mm_set1_epi16(4);
    const __m128i mark = _mm_set1_epi16(k > 0 ? 1 : 0);
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        const size_t parentRow = static_cast<size_t>(y / 2) * parentWidth;
        auto pixel = [&](int x) {
            const size_t i = row + x;
            const int p = S1[i] * Coh[i];
            const size_t j = x / 2 + parentRow;
            if (p >= p0) {
                if (k > 0) {
                    EdgeMarks[i] = 1;
                }
                // A weak but dense edge keeps its detail and its mark, but loses its direction, so
                // smoothing leaves the pixel alone.
                if (p < edgeStrengthLimit && S1[i] > edgeDensityLimit) {
                    Direction[i] = 4;
                }
            } else if (distance[band[i]] < T1[i]) {
                // For band value 130 and T1 5, the distance 3 is small. If the parent is marked
                // and S2 * Coh reaches q0, the detail stays and takes the parent's direction for
                // smoothing; otherwise it becomes 127, the value of no detail.
                if (ParentMask[j] != 0 && S2[i] * Coh[i] >= q0) {
                    Direction[i] = ParentDirection[j];
                } else {
                    band[i] = 127;
                    Direction[i] = 4;
                }
            }
        };
        int x = 0;
        for (; vector && w % 2 == 0 && x + 8 <= w; x += 8) {
            const size_t i = row + x;
            const size_t j = x / 2 + parentRow;
            const __m128i s1 = Load8(&S1[i]), coh = Load8(&Coh[i]), s2 = Load8(&S2[i]), t1 = Load8(&T1[i]);
            const __m128i d = Load8(band + i), dir = Load8(&Direction[i]);
            int32_t parents = 0, parentCodes = 0;
            std::memcpy(&parents, &ParentMask[j], 4);
            std::memcpy(&parentCodes, &ParentDirection[j], 4);
            // Doubling the bytes gives both pixels of a pair their common parent: A B C D becomes
            // A A B B C C D D before widening.
            const __m128i pm = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(parents), _mm_cvtsi32_si128(parents)), zero);
            const __m128i pd = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(parentCodes), _mm_cvtsi32_si128(parentCodes)), zero);
            const __m128i p = _mm_mullo_epi16(s1, coh);
            // There is only a greater-than comparison, so p >= p0 is written as the inverse of p0
            // > p. Products stay at or below 9801, so the signed lanes hold them.
            const __m128i edge = _mm_andnot_si128(_mm_cmpgt_epi16(p0s, p), _mm_set1_epi16(-1));
            const __m128i loseDirection = _mm_and_si128(edge,
                _mm_and_si128(_mm_cmpgt_epi16(strengthLimit, p), _mm_cmpgt_epi16(s1, densityLimit)));
            const __m128i dist = _mm_sub_epi16(_mm_max_epi16(d, bias), _mm_min_epi16(d, bias));
            const __m128i small = _mm_andnot_si128(edge, _mm_cmpgt_epi16(t1, dist));
            const __m128i supported = _mm_andnot_si128(_mm_cmpeq_epi16(pm, zero),
                _mm_andnot_si128(_mm_cmpgt_epi16(q0s, _mm_mullo_epi16(s2, coh)), _mm_set1_epi16(-1)));
            const __m128i keep = _mm_and_si128(small, supported);
            const __m128i core = _mm_andnot_si128(supported, small);
            __m128i newDirection = Select(keep, pd, dir);
            // loseDirection lies inside edge and keep outside it, so the order of the two
            // selections cannot change a pixel's result.
            newDirection = Select(_mm_or_si128(loseDirection, core), none, newDirection);
            const __m128i newBand = Select(core, bias, d);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&Direction[i]), _mm_packus_epi16(newDirection, newDirection));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(band + i), _mm_packus_epi16(newBand, newBand));
            if (k > 0) {
                const __m128i marks = _mm_and_si128(edge, mark);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&EdgeMarks[i]), _mm_packus_epi16(marks, marks));
            }
        }
        for (; x < w; ++x) {
            pixel(x);
        }
    }
    // This must wait until the loop is done, since pixels still read the coarser level's codes
    // from this buffer. It saves the codes after the rules have changed them.
    std::memcpy(ParentDirection.data(), Direction.data(), size);
    if (passes > 0) {
        SmoothAlongEdges(band, w, h, passes, vector);
    }
}

// Runs after DenoiseLumaBand has finished the level, as it replaces the mask that call reads and
// needs its final band and marks. Cored pixels hold 127 and so drop out even if marked. The planes
// have no gaps between rows, so one loop runs across row ends.
void CDenoiseBands::UpdateParentMask(const uint8_t* band, int w, int h)
{
    const size_t size = static_cast<size_t>(w) * h;
    const __m128i bias = _mm_set1_epi8(127), zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i detail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(band + i));
        const __m128i marks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&EdgeMarks[i]));
        const __m128i unmarked = _mm_or_si128(_mm_cmpeq_epi8(detail, bias), _mm_cmpeq_epi8(marks, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&ParentMask[i]), _mm_andnot_si128(unmarked, _mm_set1_epi8(-1)));
    }
    for (; i < size; ++i) {
        ParentMask[i] = band[i] != 127 && EdgeMarks[i] != 0 ? 255 : 0;
    }
}

// Simpler than the luma rule: no parent level and no smoothing. With limit 2500, S1 33 and Coh 44
// give 1452, so a value of 125 under threshold 3 becomes 127. It overwrites S1, Coh and Direction.
void CDenoiseBands::DenoiseChromaBand(int w, int h, uint8_t* band, double structure)
{
    MeasureNeighbourhoods(w, h, T1.data());
    const int limit = FloorOfLimit(structure * 10000.0);
    const uint8_t* distance = CDenoiseLookupTables::Instance().DistanceFrom127();
    const size_t size = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < size; ++i) {
        if (S1[i] * Coh[i] < limit && distance[band[i]] < T1[i]) {
            band[i] = 127;
        }
    }
}

} // namespace Image
