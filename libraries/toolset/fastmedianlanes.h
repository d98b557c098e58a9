// The fast median's vector road for radius 1 and 2 as templates over a vector width (V: Vector, Lanes, Load,
// Store, Min, Max), instantiated by the SSE2 road (fastmedianvector.cpp) and the AVX2 road
// (fastmedianvectoravx2.cpp) on their own types; nothing else with inline code is shared, as code built for
// AVX2 may not reach the baseline. Each output row first sorts every column of its 2r + 1 window rows (shared
// by the 2r + 1 windows that hold the column); then a min/max network takes the median of the window's sorted
// columns: for 3 x 3 the median of the columns' least values' largest, their middles' median and their
// largest values' least; for 5 x 5 Batcher's odd-even merges of the five columns (each padded to 8 with the
// largest value) cut down to the comparisons that reach rank 12. Every lane's comparisons are the same on
// both roads, so are the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Image {
namespace MedianLanes {

template <class V, class W> inline void Sort2(W& a, W& b)
{
    const W low = V::Min(a, b);
    b = V::Max(a, b);
    a = low;
}

template <class V, class W> inline W Median3(W a, W b, W c)
{
    return V::Max(V::Min(a, b), V::Min(V::Max(a, b), c));
}

// Sorts the columns of the window rows into sorted[k] (rank k), V::Lanes columns a step over the padded width.
template <int R, class V> void SortColumns(const uint8_t* const* rows, int paddedWidth, uint8_t* const* sorted)
{
    using W = typename V::Vector;
    for (int p = 0; p + V::Lanes <= paddedWidth; p += V::Lanes) {
        W v[2 * R + 1];
        for (int k = 0; k <= 2 * R; ++k) {
            v[k] = V::Load(rows[k] + p);
        }
        if (R == 1) {
            Sort2<V>(v[0], v[1]);
            Sort2<V>(v[1], v[2]);
            Sort2<V>(v[0], v[1]);
        } else {
            Sort2<V>(v[0], v[3]);
            Sort2<V>(v[1], v[4]);
            Sort2<V>(v[0], v[2]);
            Sort2<V>(v[1], v[3]);
            Sort2<V>(v[0], v[1]);
            Sort2<V>(v[2], v[4]);
            Sort2<V>(v[1], v[2]);
            Sort2<V>(v[3], v[4]);
            Sort2<V>(v[2], v[3]);
        }
        for (int k = 0; k <= 2 * R; ++k) {
            V::Store(sorted[k] + p, v[k]);
        }
    }
}

template <class V> typename V::Vector Median9(const uint8_t* const* s, int x)
{
    using W = typename V::Vector;
    const W low = V::Max(V::Max(V::Load(s[0] + x), V::Load(s[0] + x + 1)), V::Load(s[0] + x + 2));
    const W middle = Median3<V>(V::Load(s[1] + x), V::Load(s[1] + x + 1), V::Load(s[1] + x + 2));
    const W high = V::Min(V::Min(V::Load(s[2] + x), V::Load(s[2] + x + 1)), V::Load(s[2] + x + 2));
    return Median3<V>(low, middle, high);
}

// Two sorted columns of five merged into one sorted run of ten.
template <class V, class W> [[gnu::always_inline]] inline void MergeColumns(const W a[5], const W b[5], W m[10])
{
    const W t0 = V::Min(a[0], b[0]);
    const W t1 = V::Max(a[0], b[0]);
    const W t2 = V::Min(a[4], b[4]);
    const W t3 = V::Max(a[4], b[4]);
    const W t4 = V::Min(t2, t1);
    const W t5 = V::Max(t2, t1);
    const W t6 = V::Min(a[2], b[2]);
    const W t7 = V::Max(a[2], b[2]);
    const W t8 = V::Min(t6, t4);
    const W t9 = V::Max(t6, t4);
    const W t10 = V::Min(t7, t5);
    const W t11 = V::Max(t7, t5);
    const W t12 = V::Min(a[1], b[1]);
    const W t13 = V::Max(a[1], b[1]);
    const W t14 = V::Min(a[3], b[3]);
    const W t15 = V::Max(a[3], b[3]);
    const W t16 = V::Min(t14, t13);
    const W t17 = V::Max(t14, t13);
    const W t18 = V::Min(t12, t8);
    const W t19 = V::Max(t12, t8);
    const W t20 = V::Min(t16, t9);
    const W t21 = V::Max(t16, t9);
    const W t22 = V::Min(t17, t10);
    const W t23 = V::Max(t17, t10);
    const W t24 = V::Min(t15, t11);
    const W t25 = V::Max(t15, t11);
    const W merged[10] = { t0, t18, t19, t20, t21, t22, t23, t24, t25, t3 };
    for (int k = 0; k < 10; ++k) {
        m[k] = merged[k];
    }
}

// c[d][k]: rank k of window column d.
template <class V> typename V::Vector Median25(const uint8_t* const* s, int x)
{
    using W = typename V::Vector;
    W c[5][5];
    for (int d = 0; d < 5; ++d) {
        for (int k = 0; k < 5; ++k) {
            c[d][k] = V::Load(s[k] + x + d);
        }
    }
    W m01[10], m23[10];
    MergeColumns<V>(c[0], c[1], m01);
    MergeColumns<V>(c[2], c[3], m23);
    const W t52 = V::Min(c[4][2], c[4][4]);
    const W t53 = V::Max(c[4][2], c[4][4]);
    const W t54 = V::Min(c[4][1], t52);
    const W t55 = V::Max(c[4][1], t52);
    const W t56 = V::Min(c[4][3], t53);
    const W t57 = V::Max(c[4][3], t53);
    const W t58 = V::Min(m01[0], m23[0]);
    const W t59 = V::Max(m01[0], m23[0]);
    const W t60 = V::Min(m01[8], m23[8]);
    const W t61 = V::Max(m01[8], m23[8]);
    const W t62 = V::Min(t60, t59);
    const W t63 = V::Max(t60, t59);
    const W t64 = V::Min(m01[4], m23[4]);
    const W t65 = V::Max(m01[4], m23[4]);
    const W t66 = V::Min(t64, t62);
    const W t67 = V::Max(t64, t62);
    const W t68 = V::Min(t65, t63);
    const W t69 = V::Max(t65, t63);
    const W t70 = V::Min(m01[2], m23[2]);
    const W t71 = V::Max(m01[2], m23[2]);
    const W t72 = V::Min(m01[6], m23[6]);
    const W t73 = V::Max(m01[6], m23[6]);
    const W t74 = V::Min(t72, t71);
    const W t75 = V::Max(t72, t71);
    const W t76 = V::Min(t70, t66);
    const W t77 = V::Max(t70, t66);
    const W t78 = V::Min(t74, t67);
    const W t79 = V::Max(t74, t67);
    const W t80 = V::Min(t75, t68);
    const W t81 = V::Max(t75, t68);
    const W t82 = V::Min(t73, t69);
    const W t83 = V::Max(t73, t69);
    const W t84 = V::Min(m01[1], m23[1]);
    const W t85 = V::Max(m01[1], m23[1]);
    const W t86 = V::Min(m01[9], m23[9]);
    const W t87 = V::Max(m01[9], m23[9]);
    const W t88 = V::Min(t86, t85);
    const W t89 = V::Max(t86, t85);
    const W t90 = V::Min(m01[5], m23[5]);
    const W t91 = V::Max(m01[5], m23[5]);
    const W t92 = V::Min(t90, t88);
    const W t93 = V::Max(t90, t88);
    const W t94 = V::Min(t91, t89);
    const W t95 = V::Max(t91, t89);
    const W t96 = V::Min(m01[3], m23[3]);
    const W t97 = V::Max(m01[3], m23[3]);
    const W t98 = V::Min(m01[7], m23[7]);
    const W t99 = V::Max(m01[7], m23[7]);
    const W t100 = V::Min(t98, t97);
    const W t101 = V::Max(t98, t97);
    const W t102 = V::Min(t96, t92);
    const W t103 = V::Max(t96, t92);
    const W t104 = V::Min(t100, t93);
    const W t105 = V::Max(t100, t93);
    const W t106 = V::Min(t101, t94);
    const W t107 = V::Max(t101, t94);
    const W t108 = V::Min(t99, t95);
    const W t109 = V::Max(t99, t95);
    const W t110 = V::Min(t84, t76);
    const W t111 = V::Max(t84, t76);
    const W t112 = V::Min(t102, t77);
    const W t113 = V::Max(t102, t77);
    const W t114 = V::Max(t103, t78);
    const W t115 = V::Min(t104, t79);
    const W t116 = V::Max(t104, t79);
    const W t117 = V::Min(t105, t80);
    const W t118 = V::Max(t105, t80);
    const W t119 = V::Min(t106, t81);
    const W t120 = V::Max(t106, t81);
    const W t121 = V::Min(t107, t82);
    const W t122 = V::Max(t108, t83);
    const W t123 = V::Min(t109, t61);
    const W t124 = V::Max(t109, t61);
    const W t125 = V::Min(t55, t57);
    const W t126 = V::Max(t55, t57);
    const W t127 = V::Min(t54, t125);
    const W t128 = V::Max(t54, t125);
    const W t129 = V::Min(t56, t126);
    const W t130 = V::Max(t56, t126);
    const W t131 = V::Max(t58, c[4][0]);
    const W t132 = V::Min(t122, t131);
    const W t133 = V::Max(t116, t132);
    const W t134 = V::Max(t113, t130);
    const W t135 = V::Min(t120, t134);
    const W t136 = V::Min(t135, t133);
    const W t137 = V::Max(t111, t128);
    const W t138 = V::Min(t124, t137);
    const W t139 = V::Min(t118, t138);
    const W t140 = V::Max(t114, t139);
    const W t141 = V::Max(t140, t136);
    const W t142 = V::Max(t110, t127);
    const W t143 = V::Min(t123, t142);
    const W t144 = V::Max(t117, t143);
    const W t145 = V::Min(t121, t144);
    const W t146 = V::Max(t112, t129);
    const W t147 = V::Min(t87, t146);
    const W t148 = V::Min(t119, t147);
    const W t149 = V::Max(t115, t148);
    const W t150 = V::Min(t149, t145);
    const W t151 = V::Max(t150, t141);
    return t151;
}

// out[x] for x < width from the sorted columns; the last step through a buffer where the width is not a
// multiple of the lanes.
template <int R, class V>
void MedianRow(const uint8_t* const* rows, int width, int paddedWidth, uint8_t* out, uint8_t* scratch)
{
    using W = typename V::Vector;
    uint8_t* sorted[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k) {
        sorted[k] = scratch + static_cast<size_t>(k) * paddedWidth;
    }
    SortColumns<R, V>(rows, paddedWidth, sorted);
    for (int x = 0; x < width; x += V::Lanes) {
        const W median = R == 1 ? Median9<V>(sorted, x) : Median25<V>(sorted, x);
        if (x + V::Lanes <= width) {
            V::Store(out + x, median);
        } else {
            uint8_t last[V::Lanes];
            V::Store(last, median);
            std::memcpy(out + x, last, static_cast<size_t>(width - x));
        }
    }
}

} // namespace MedianLanes
} // namespace Image
