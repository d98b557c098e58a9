// The recursions of the horizontal bands, written once for either vector width: W gives the vector type V,
// its integer type I and Add, Sub, Mul and Round (to nearest, ties to even); k holds the coefficients
// broadcast (a0 .. b2, causalGain, anticausalGain). Templates only, so that each road instantiates them
// with its own types in its own file, built for its own instruction set.
#pragma once

namespace Image {
namespace RecursiveGaussianBandSteps {

// The feed-forward products added first, then the two feedback products subtracted.
template <class W, class K>
inline typename W::V Recursion(typename W::V ka, typename W::V kb, typename W::V x1, typename W::V x2, const K& k,
    typename W::V y1, typename W::V y2)
{
    const typename W::V feed = W::Add(W::Mul(ka, x1), W::Mul(kb, x2));
    return W::Sub(W::Sub(feed, W::Mul(k.b1, y1)), W::Mul(k.b2, y2));
}

// One pixel position of every chain (channel and band): the newest output replaces older, which
// thereby becomes the newest; the caller swaps the two arrays' roles for the next position.
template <class W, int C, int G, class K>
inline void CausalBandStep(const K& k, const typename W::V* xs, typename W::V* ys, int at, int atPrev,
    const typename W::V (&newest)[C][G], typename W::V (&older)[C][G])
{
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch) {
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const int v = ch * G + g;
            older[ch][g] = Recursion<W>(k.a0, k.a1, xs[at + v], xs[atPrev + v], k, newest[ch][g], older[ch][g]);
            ys[at + v] = older[ch][g];
        }
    }
}

// The anticausal twin, from the inputs one and two positions on; stores the rounded sum with the causal value.
template <class W, int C, int G, class K>
inline void AnticausalBandStep(const K& k, const typename W::V* xs, typename W::V* ys, int at, int atNext,
    int atNext2, const typename W::V (&newest)[C][G], typename W::V (&older)[C][G])
{
    typename W::I* out = reinterpret_cast<typename W::I*>(ys);
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch) {
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const int v = ch * G + g;
            older[ch][g] = Recursion<W>(k.a2, k.a3, xs[atNext + v], xs[atNext2 + v], k, newest[ch][g], older[ch][g]);
            out[at + v] = W::Round(W::Add(ys[at + v], older[ch][g]));
        }
    }
}

// xs[i * C * G + ch * G + g]: the inputs of chain (ch, g) at position i; ys receives the rounded sums as W::I.
// The chains are independent; taking several together only hides the recursion's latency.
template <class W, int C, int G, class K>
inline void BandRecursions(const K& k, const typename W::V* xs, typename W::V* ys, int width)
{
    typedef typename W::V V;
    // The two newest outputs of every chain stay in registers and trade places each step, so that
    // steps go in pairs; the inputs are read from xs.
    V y1[C][G], y2[C][G];
    for (int ch = 0; ch < C; ++ch) {
        for (int g = 0; g < G; ++g) {
            y1[ch][g] = y2[ch][g] = W::Mul(k.causalGain, xs[ch * G + g]);
        }
    }
    constexpr int P = C * G; // vectors per pixel position
    CausalBandStep<W, C, G>(k, xs, ys, 0, 0, y1, y2); // the left edge repeats the first pixel
    int i = 1;
    for (; i + 1 < width; i += 2) {
        CausalBandStep<W, C, G>(k, xs, ys, i * P, (i - 1) * P, y2, y1);
        CausalBandStep<W, C, G>(k, xs, ys, (i + 1) * P, i * P, y1, y2);
    }
    if (i < width) {
        CausalBandStep<W, C, G>(k, xs, ys, i * P, (i - 1) * P, y2, y1);
    }

    const int last = (width - 1) * P;
    for (int ch = 0; ch < C; ++ch) {
        for (int g = 0; g < G; ++g) {
            y1[ch][g] = y2[ch][g] = W::Mul(k.anticausalGain, xs[last + ch * G + g]);
        }
    }
    // The right edge repeats the last pixel; width is at least 16 here.
    AnticausalBandStep<W, C, G>(k, xs, ys, last, last, last, y1, y2);
    AnticausalBandStep<W, C, G>(k, xs, ys, last - P, last, last, y2, y1);
    i = width - 3;
    for (; i >= 1; i -= 2) {
        AnticausalBandStep<W, C, G>(k, xs, ys, i * P, (i + 1) * P, (i + 2) * P, y1, y2);
        AnticausalBandStep<W, C, G>(k, xs, ys, (i - 1) * P, i * P, (i + 1) * P, y2, y1);
    }
    if (i == 0) {
        AnticausalBandStep<W, C, G>(k, xs, ys, 0, P, 2 * P, y1, y2);
    }
}

} // namespace RecursiveGaussianBandSteps
} // namespace Image
