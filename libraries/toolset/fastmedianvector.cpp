// The vector road of the fast median for radius 1 and 2, sixteen pixels a step (SSE2). Each output row first
// sorts every column of its 2r + 1 window rows (shared by the 2r + 1 windows that hold the column); then a
// min/max network takes the median of the window's sorted columns: for 3 x 3 the median of the columns' least
// values' largest, their middles' median and their largest values' least; for 5 x 5 Batcher's odd-even merges
// of the five columns (each padded to 8 with the largest value) cut down to the comparisons that reach rank 12.
#include "fastmedianvector.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>

namespace Image {

namespace {

inline void Sort2(__m128i& a, __m128i& b)
{
    const __m128i low = _mm_min_epu8(a, b);
    b = _mm_max_epu8(a, b);
    a = low;
}

inline __m128i Median3(__m128i a, __m128i b, __m128i c)
{
    return _mm_max_epu8(_mm_min_epu8(a, b), _mm_min_epu8(_mm_max_epu8(a, b), c));
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Sorts the columns of the window rows into sorted[k] (rank k), 16 columns a step over the padded width.
template <int R> void SortColumns(const uint8_t* const* rows, int paddedWidth, uint8_t* const* sorted)
{
    for (int p = 0; p + 16 <= paddedWidth; p += 16) {
        __m128i v[2 * R + 1];
        for (int k = 0; k <= 2 * R; ++k) {
            v[k] = Load(rows[k] + p);
        }
        if (R == 1) {
            Sort2(v[0], v[1]);
            Sort2(v[1], v[2]);
            Sort2(v[0], v[1]);
        } else {
            Sort2(v[0], v[3]);
            Sort2(v[1], v[4]);
            Sort2(v[0], v[2]);
            Sort2(v[1], v[3]);
            Sort2(v[0], v[1]);
            Sort2(v[2], v[4]);
            Sort2(v[1], v[2]);
            Sort2(v[3], v[4]);
            Sort2(v[2], v[3]);
        }
        for (int k = 0; k <= 2 * R; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sorted[k] + p), v[k]);
        }
    }
}

__m128i Median9(const uint8_t* const* s, int x)
{
    const __m128i low = _mm_max_epu8(_mm_max_epu8(Load(s[0] + x), Load(s[0] + x + 1)), Load(s[0] + x + 2));
    const __m128i middle = Median3(Load(s[1] + x), Load(s[1] + x + 1), Load(s[1] + x + 2));
    const __m128i high = _mm_min_epu8(_mm_min_epu8(Load(s[2] + x), Load(s[2] + x + 1)), Load(s[2] + x + 2));
    return Median3(low, middle, high);
}

// Two sorted columns of five merged into one sorted run of ten.
void MergeColumns(const __m128i a[5], const __m128i b[5], __m128i m[10])
{
    const __m128i t0 = _mm_min_epu8(a[0], b[0]);
    const __m128i t1 = _mm_max_epu8(a[0], b[0]);
    const __m128i t2 = _mm_min_epu8(a[4], b[4]);
    const __m128i t3 = _mm_max_epu8(a[4], b[4]);
    const __m128i t4 = _mm_min_epu8(t2, t1);
    const __m128i t5 = _mm_max_epu8(t2, t1);
    const __m128i t6 = _mm_min_epu8(a[2], b[2]);
    const __m128i t7 = _mm_max_epu8(a[2], b[2]);
    const __m128i t8 = _mm_min_epu8(t6, t4);
    const __m128i t9 = _mm_max_epu8(t6, t4);
    const __m128i t10 = _mm_min_epu8(t7, t5);
    const __m128i t11 = _mm_max_epu8(t7, t5);
    const __m128i t12 = _mm_min_epu8(a[1], b[1]);
    const __m128i t13 = _mm_max_epu8(a[1], b[1]);
    const __m128i t14 = _mm_min_epu8(a[3], b[3]);
    const __m128i t15 = _mm_max_epu8(a[3], b[3]);
    const __m128i t16 = _mm_min_epu8(t14, t13);
    const __m128i t17 = _mm_max_epu8(t14, t13);
    const __m128i t18 = _mm_min_epu8(t12, t8);
    const __m128i t19 = _mm_max_epu8(t12, t8);
    const __m128i t20 = _mm_min_epu8(t16, t9);
    const __m128i t21 = _mm_max_epu8(t16, t9);
    const __m128i t22 = _mm_min_epu8(t17, t10);
    const __m128i t23 = _mm_max_epu8(t17, t10);
    const __m128i t24 = _mm_min_epu8(t15, t11);
    const __m128i t25 = _mm_max_epu8(t15, t11);
    const __m128i merged[10] = { t0, t18, t19, t20, t21, t22, t23, t24, t25, t3 };
    std::copy(merged, merged + 10, m);
}

// c[d][k]: rank k of window column d.
__m128i Median25(const uint8_t* const* s, int x)
{
    __m128i c[5][5];
    for (int d = 0; d < 5; ++d) {
        for (int k = 0; k < 5; ++k) {
            c[d][k] = Load(s[k] + x + d);
        }
    }
    __m128i m01[10], m23[10];
    MergeColumns(c[0], c[1], m01);
    MergeColumns(c[2], c[3], m23);
    const __m128i t52 = _mm_min_epu8(c[4][2], c[4][4]);
    const __m128i t53 = _mm_max_epu8(c[4][2], c[4][4]);
    const __m128i t54 = _mm_min_epu8(c[4][1], t52);
    const __m128i t55 = _mm_max_epu8(c[4][1], t52);
    const __m128i t56 = _mm_min_epu8(c[4][3], t53);
    const __m128i t57 = _mm_max_epu8(c[4][3], t53);
    const __m128i t58 = _mm_min_epu8(m01[0], m23[0]);
    const __m128i t59 = _mm_max_epu8(m01[0], m23[0]);
    const __m128i t60 = _mm_min_epu8(m01[8], m23[8]);
    const __m128i t61 = _mm_max_epu8(m01[8], m23[8]);
    const __m128i t62 = _mm_min_epu8(t60, t59);
    const __m128i t63 = _mm_max_epu8(t60, t59);
    const __m128i t64 = _mm_min_epu8(m01[4], m23[4]);
    const __m128i t65 = _mm_max_epu8(m01[4], m23[4]);
    const __m128i t66 = _mm_min_epu8(t64, t62);
    const __m128i t67 = _mm_max_epu8(t64, t62);
    const __m128i t68 = _mm_min_epu8(t65, t63);
    const __m128i t69 = _mm_max_epu8(t65, t63);
    const __m128i t70 = _mm_min_epu8(m01[2], m23[2]);
    const __m128i t71 = _mm_max_epu8(m01[2], m23[2]);
    const __m128i t72 = _mm_min_epu8(m01[6], m23[6]);
    const __m128i t73 = _mm_max_epu8(m01[6], m23[6]);
    const __m128i t74 = _mm_min_epu8(t72, t71);
    const __m128i t75 = _mm_max_epu8(t72, t71);
    const __m128i t76 = _mm_min_epu8(t70, t66);
    const __m128i t77 = _mm_max_epu8(t70, t66);
    const __m128i t78 = _mm_min_epu8(t74, t67);
    const __m128i t79 = _mm_max_epu8(t74, t67);
    const __m128i t80 = _mm_min_epu8(t75, t68);
    const __m128i t81 = _mm_max_epu8(t75, t68);
    const __m128i t82 = _mm_min_epu8(t73, t69);
    const __m128i t83 = _mm_max_epu8(t73, t69);
    const __m128i t84 = _mm_min_epu8(m01[1], m23[1]);
    const __m128i t85 = _mm_max_epu8(m01[1], m23[1]);
    const __m128i t86 = _mm_min_epu8(m01[9], m23[9]);
    const __m128i t87 = _mm_max_epu8(m01[9], m23[9]);
    const __m128i t88 = _mm_min_epu8(t86, t85);
    const __m128i t89 = _mm_max_epu8(t86, t85);
    const __m128i t90 = _mm_min_epu8(m01[5], m23[5]);
    const __m128i t91 = _mm_max_epu8(m01[5], m23[5]);
    const __m128i t92 = _mm_min_epu8(t90, t88);
    const __m128i t93 = _mm_max_epu8(t90, t88);
    const __m128i t94 = _mm_min_epu8(t91, t89);
    const __m128i t95 = _mm_max_epu8(t91, t89);
    const __m128i t96 = _mm_min_epu8(m01[3], m23[3]);
    const __m128i t97 = _mm_max_epu8(m01[3], m23[3]);
    const __m128i t98 = _mm_min_epu8(m01[7], m23[7]);
    const __m128i t99 = _mm_max_epu8(m01[7], m23[7]);
    const __m128i t100 = _mm_min_epu8(t98, t97);
    const __m128i t101 = _mm_max_epu8(t98, t97);
    const __m128i t102 = _mm_min_epu8(t96, t92);
    const __m128i t103 = _mm_max_epu8(t96, t92);
    const __m128i t104 = _mm_min_epu8(t100, t93);
    const __m128i t105 = _mm_max_epu8(t100, t93);
    const __m128i t106 = _mm_min_epu8(t101, t94);
    const __m128i t107 = _mm_max_epu8(t101, t94);
    const __m128i t108 = _mm_min_epu8(t99, t95);
    const __m128i t109 = _mm_max_epu8(t99, t95);
    const __m128i t110 = _mm_min_epu8(t84, t76);
    const __m128i t111 = _mm_max_epu8(t84, t76);
    const __m128i t112 = _mm_min_epu8(t102, t77);
    const __m128i t113 = _mm_max_epu8(t102, t77);
    const __m128i t114 = _mm_max_epu8(t103, t78);
    const __m128i t115 = _mm_min_epu8(t104, t79);
    const __m128i t116 = _mm_max_epu8(t104, t79);
    const __m128i t117 = _mm_min_epu8(t105, t80);
    const __m128i t118 = _mm_max_epu8(t105, t80);
    const __m128i t119 = _mm_min_epu8(t106, t81);
    const __m128i t120 = _mm_max_epu8(t106, t81);
    const __m128i t121 = _mm_min_epu8(t107, t82);
    const __m128i t122 = _mm_max_epu8(t108, t83);
    const __m128i t123 = _mm_min_epu8(t109, t61);
    const __m128i t124 = _mm_max_epu8(t109, t61);
    const __m128i t125 = _mm_min_epu8(t55, t57);
    const __m128i t126 = _mm_max_epu8(t55, t57);
    const __m128i t127 = _mm_min_epu8(t54, t125);
    const __m128i t128 = _mm_max_epu8(t54, t125);
    const __m128i t129 = _mm_min_epu8(t56, t126);
    const __m128i t130 = _mm_max_epu8(t56, t126);
    const __m128i t131 = _mm_max_epu8(t58, c[4][0]);
    const __m128i t132 = _mm_min_epu8(t122, t131);
    const __m128i t133 = _mm_max_epu8(t116, t132);
    const __m128i t134 = _mm_max_epu8(t113, t130);
    const __m128i t135 = _mm_min_epu8(t120, t134);
    const __m128i t136 = _mm_min_epu8(t135, t133);
    const __m128i t137 = _mm_max_epu8(t111, t128);
    const __m128i t138 = _mm_min_epu8(t124, t137);
    const __m128i t139 = _mm_min_epu8(t118, t138);
    const __m128i t140 = _mm_max_epu8(t114, t139);
    const __m128i t141 = _mm_max_epu8(t140, t136);
    const __m128i t142 = _mm_max_epu8(t110, t127);
    const __m128i t143 = _mm_min_epu8(t123, t142);
    const __m128i t144 = _mm_max_epu8(t117, t143);
    const __m128i t145 = _mm_min_epu8(t121, t144);
    const __m128i t146 = _mm_max_epu8(t112, t129);
    const __m128i t147 = _mm_min_epu8(t87, t146);
    const __m128i t148 = _mm_min_epu8(t119, t147);
    const __m128i t149 = _mm_max_epu8(t115, t148);
    const __m128i t150 = _mm_min_epu8(t149, t145);
    const __m128i t151 = _mm_max_epu8(t150, t141);
    return t151;
}

template <int R> void MedianRow(const uint8_t* const* rows, int width, uint8_t* out, uint8_t* scratch)
{
    const int paddedWidth = MedianVectorPaddedWidth(width, R);
    uint8_t* sorted[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k) {
        sorted[k] = scratch + static_cast<size_t>(k) * paddedWidth;
    }
    SortColumns<R>(rows, paddedWidth, sorted);
    for (int x = 0; x < width; x += 16) {
        const __m128i median = R == 1 ? Median9(sorted, x) : Median25(sorted, x);
        if (x + 16 <= width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), median);
        } else {
            alignas(16) uint8_t last[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), median);
            std::memcpy(out + x, last, width - x);
        }
    }
}

} // namespace

void MedianRowVector(const uint8_t* const* rows, int radius, int width, uint8_t* out, uint8_t* scratch)
{
    if (radius == 1) {
        MedianRow<1>(rows, width, out, scratch);
    } else {
        MedianRow<2>(rows, width, out, scratch);
    }
}

} // namespace Image
