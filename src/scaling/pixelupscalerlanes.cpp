// The corner rules in 16-bit lanes (SSE2): each condition a mask, each assignment a selection, in the rules'
// order, so that every lane ends with the bytes of the scalar rules.
#include "scaling/pixelupscalerlanes.h"
#include <emmintrin.h>

namespace Image {

namespace {

// Eight signed 16-bit lanes, one per source pixel. The largest value formed from bytes is 8 * 255
// = 2040 (in e, i and Seven), so neither the sums nor the signed comparisons can overflow.
typedef __m128i V;

inline V Wide(const uint8_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()); }
inline V Ones() { return _mm_set1_epi16(-1); }
inline V Not(V a) { return _mm_xor_si128(a, Ones()); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Eq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V Ne(V a, V b) { return Not(Eq(a, b)); }
inline V Lt(V a, V b) { return _mm_cmpgt_epi16(b, a); }
inline V Le(V a, V b) { return Not(_mm_cmpgt_epi16(a, b)); }
// A bitwise choice, so it needs mask lanes that are all ones or all zeros, as the comparisons
// above give them.
inline V Sel(V mask, V a, V b) { return Or(And(mask, a), _mm_andnot_si128(mask, b)); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Twice(V a) { return _mm_slli_epi16(a, 1); }
// SSE2 has no 16-bit absolute value, so |a - b| is taken as the larger of d and -d.
inline V D(V a, V b)
{
    const V d = _mm_sub_epi16(a, b);
    return _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
}
// (3a + b) >> 2, (7a + b) >> 3 and (a + b) >> 1.
inline V Three(V a, V b) { return _mm_srli_epi16(Add(Add(Twice(a), a), b), 2); }
inline V Seven(V a, V b) { return _mm_srli_epi16(Add(_mm_sub_epi16(_mm_slli_epi16(a, 3), a), b), 3); }
// Truncates: Mean(3, 4) is 3, where _mm_avg_epu16 would round up to 4.
inline V Mean(V a, V b) { return _mm_srli_epi16(Add(a, b), 1); }

// A corner in its quarter-turned frame, as CCorner of pixelupscalerimpl.cpp, over eight pixels' blocks.
template <int A, int B, int C, int Dy, int F> struct CLaneCorner {
    const uint8_t* const* Rows;
    int X;
    V (&Block)[3][3];

    // Reads the source rows, not the block, so a corner's conditions do not depend on what earlier
    // corners wrote. Under <0, 1, -1, 0> the offset (1, 0) becomes column 0, row -1: the pixel
    // above plays the part of right.
    V P(int dx, int dy) const { return Wide(Rows[2 + C * dx + Dy * dy] + X + A * dx + B * dy); }
    V& Q(int bx, int by) const
    {
        // Doubled coordinates centred on 0 let one turn serve both block sizes. With F = 2 under
        // <0, 1, -1, 0>, Q(1, 1) has u = v = 1 and lands in Block[0][1], the top-right cell.
        const int u = 2 * bx - (F - 1), v = 2 * by - (F - 1);
        return Block[(C * u + Dy * v + F - 1) / 2][(A * u + B * v + F - 1) / 2];
    }
};

template <class TCorner, int F> void ApplyLaneCorner(const TCorner& k)
{
    const V p = k.P(0, 0), right = k.P(1, 0), below = k.P(0, 1), p11 = k.P(1, 1), p20 = k.P(2, 0), p02 = k.P(0, 2);
    const V p1u = k.P(1, -1), pl1 = k.P(-1, 1), p21 = k.P(2, 1), p0u = k.P(0, -1), p12 = k.P(1, 2), pl0 = k.P(-1, 0);
    const V active = And(Ne(p, below), Ne(p, right));
    // e sums differences along the diagonal that joins below and right, i those across it; e < i
    // means that the edge follows this diagonal and cuts the corner off.
    const V e = Add(Add(Add(D(p11, p20), D(p11, p02)), _mm_slli_epi16(D(below, right), 2)), Add(D(p, p1u), D(p, pl1)));
    const V i = Add(Add(Add(D(right, p21), D(right, p0u)), Add(D(below, p12), D(below, pl0))), _mm_slli_epi16(D(p, p11), 2));
    // The neighbour closer in value is blended in; a tie takes right.
    const V v = Sel(Le(D(p, right), D(p, below)), right, below);
    const V accepted = Or(Or(And(Ne(right, p0u), Ne(below, pl0)), And(Eq(p, p11), And(Ne(right, p21), Ne(below, p12)))),
        Or(Eq(p, pl1), Eq(p, p1u)));
    // ke compares the ends of a flat line through the corner, ki those of a steep one; the one at
    // most half the other decides which way the blend is drawn out.
    const V ke = D(right, pl1), ki = D(below, p1u);
    const V gL = And(Ne(p, pl1), Ne(pl0, pl1));
    const V gU = And(Ne(p, p1u), Ne(p0u, p1u));
    const V edge = And(active, And(Lt(e, i), accepted));
    V& q = k.Q(F - 1, F - 1);
    if (F == 2) {
        V& qu = k.Q(1, 0);
        V& ql = k.Q(0, 1);
        // caseL and caseU meet in one lane only when ke = ki = 0. The q of caseU then builds on
        // that of caseL: from q = 0 and v = 160 with both far tests true, 40 and then 70.
        const V caseL = And(edge, And(Le(Twice(ke), ki), gL));
        const V caseU = And(edge, And(Le(Twice(ki), ke), gU));
        q = Sel(_mm_andnot_si128(Or(caseL, caseU), edge), Mean(q, v), q);
        const V farL = Le(D(p1u, p20), ke);
        ql = Sel(_mm_andnot_si128(farL, caseL), Three(ql, v), ql);
        q = Sel(caseL, Sel(farL, Three(q, v), Mean(q, v)), q);
        const V farU = Le(D(pl1, p02), ki);
        qu = Sel(_mm_andnot_si128(farU, caseU), Three(qu, v), qu);
        q = Sel(caseU, Sel(farU, Three(q, v), Mean(q, v)), q);
        // Active lanes without an edge still take a quarter of v, whatever e and i are; the 3x
        // rules ask for e <= i here.
        q = Sel(_mm_andnot_si128(edge, active), Three(q, v), q);
        return;
    }
    V& qu = k.Q(2, 1);
    V& quu = k.Q(2, 0);
    V& ql = k.Q(1, 2);
    V& qll = k.Q(0, 2);
    // Both inequalities hold together only for ke = ki = 0. The four cases exclude one another,
    // and c2 and c3 compare strictly: ke = 3, ki = 6 falls to c4, though factor 2 can count it as
    // caseL.
    const V c1 = And(edge, And(And(Le(Twice(ke), ki), Le(Twice(ki), ke)), And(gL, gU)));
    const V c2 = _mm_andnot_si128(c1, And(edge, And(Lt(Twice(ke), ki), gL)));
    const V c3 = _mm_andnot_si128(Or(c1, c2), And(edge, And(Lt(Twice(ki), ke), gU)));
    const V c4 = _mm_andnot_si128(Or(Or(c1, c2), c3), edge);
    const V other = And(_mm_andnot_si128(edge, active), Le(e, i));
    const V q0 = q, qu0 = qu, quu0 = quu, ql0 = ql, qll0 = qll;
    // Case 1 copies its new left pixels upwards.
    const V ql1 = Three(ql0, v), qll1 = Seven(qll0, v);
    // From q0 = 0 and v = 160 the corner becomes 80 in case 1, 160 in cases 2 and 3, and 120 in
    // case 4.
    q = Sel(Or(c1, other), Mean(q0, v), Sel(Or(c2, c3), v, Sel(c4, Three(v, q0), q0)));
    ql = Sel(Or(c1, c3), ql1, Sel(c2, Three(v, ql0), Sel(c4, Seven(ql0, v), ql0)));
    qll = Sel(c1, qll1, Sel(c2, Three(qll0, v), qll0));
    qu = Sel(c1, ql1, Sel(c2, Three(qu0, v), Sel(c3, Three(v, qu0), Sel(c4, Seven(qu0, v), qu0))));
    quu = Sel(c1, qll1, Sel(c3, Three(quu0, v), quu0));
}

template <int F> void UpscaleEight(const uint8_t* const rows[5], int x, uint8_t* const* out)
{
    // Only F x F cells get filled. With F = 2 the rest stays unset, so ApplyLaneCorner must return
    // before its 3x part.
    V block[3][3];
    const V p = Wide(rows[2] + x);
    for (int j = 0; j < F; ++j) {
        for (int i = 0; i < F; ++i) {
            block[j][i] = p;
        }
    }
    // Bottom-right, top-right, top-left, bottom-left, each seeing what the earlier ones changed.
    ApplyLaneCorner<CLaneCorner<1, 0, 0, 1, F>, F>(CLaneCorner<1, 0, 0, 1, F>{rows, x, block});
    ApplyLaneCorner<CLaneCorner<0, 1, -1, 0, F>, F>(CLaneCorner<0, 1, -1, 0, F>{rows, x, block});
    ApplyLaneCorner<CLaneCorner<-1, 0, 0, -1, F>, F>(CLaneCorner<-1, 0, 0, -1, F>{rows, x, block});
    ApplyLaneCorner<CLaneCorner<0, -1, 1, 0, F>, F>(CLaneCorner<0, -1, 1, 0, F>{rows, x, block});
    for (int j = 0; j < F; ++j) {
        if (F == 2) {
            // Each 16-bit lane becomes the pixel's two bytes, left one first.
            const V pair = Or(block[j][0], _mm_slli_epi16(block[j][1], 8));
            // The shifted Or works because the blends keep each lane within 0..255; a larger left
            // value would spill into the right byte.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j] + 2 * x), pair);
            continue;
        }
        // _mm_store_si128 needs the 16-byte alignment.
        alignas(16) uint16_t columns[3][8];
        for (int i = 0; i < 3; ++i) {
            _mm_store_si128(reinterpret_cast<__m128i*>(columns[i]), block[j][i]);
        }
        uint8_t* to = out[j] + 3 * x;
        for (int n = 0; n < 8; ++n) {
            to[3 * n] = static_cast<uint8_t>(columns[0][n]);
            to[3 * n + 1] = static_cast<uint8_t>(columns[1][n]);
            to[3 * n + 2] = static_cast<uint8_t>(columns[2][n]);
        }
    }
}

} // namespace

int UpscaleRowInLanes(const uint8_t* const rows[5], int width, int factor, uint8_t* const* out)
{
    // A width of 12 allows one step and returns 10, leaving columns 10 and 11 as copies; a width
    // below 12 returns 2 with nothing done.
    int x = 2;
    // The window reads two pixels either side of the eight.
    for (; x + 10 <= width; x += 8) {
        if (factor == 2) {
            UpscaleEight<2>(rows, x, out);
        } else {
            UpscaleEight<3>(rows, x, out);
        }
    }
    return x;
}

} // namespace Image
