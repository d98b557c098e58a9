// The box filter's row kernels on AVX2: the templates of boxsmoothlanes.h, eight column sums a step. Built with
// -mavx2; only those templates, instantiated on this file's own type, are compiled here.
#include "toolset/avx2rows.h"
#include <immintrin.h>
#include "boxsmoothlanes.h"

namespace Image {

namespace {

struct CAvx2 {
    using Vector = __m256i;
    static constexpr int Lanes = 8;
    static __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    static __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
    // The middle stretch of an RGB row but its last pixel (each step reads and writes one value beyond its
    // pixel): the three sums as lanes, a pixel's bytes widened in one step. Returns the first pixel left.
    static int PixelSums(const uint8_t* v, int w, int r, uint32_t* h, uint32_t* s)
    {
        const auto pixel = [v](int i) {
            return _mm_cvtepu8_epi32(_mm_loadu_si32(v + i));
        };
        __m128i sums = _mm_setr_epi32(static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]), 0);
        int x = r + 1;
        for (; x < w - r - 1; ++x) {
            sums = _mm_add_epi32(sums, _mm_sub_epi32(pixel((x + r) * 3), pixel((x - r - 1) * 3)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + x * 3), sums);
        }
        s[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
        s[1] = static_cast<uint32_t>(_mm_extract_epi32(sums, 1));
        s[2] = static_cast<uint32_t>(_mm_extract_epi32(sums, 2));
        return x;
    }
    struct Divisor {
        Divisor(uint64_t multiplier, int shift)
            : m(_mm256_set1_epi64x(static_cast<long long>(multiplier))), k(_mm_cvtsi32_si128(shift)) {}
        __m256i m;
        __m128i k;
    };
    static __m256i Quotients(__m256i s, const Divisor& d)
    {
        const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(s, d.m), d.k);
        const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), d.m), d.k);
        return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
    }
    static void StoreBytes(uint8_t* out, const __m256i q[4])
    {
        // The packs work within each half: four bytes of q[0], q[1], q[2], q[3] in each, put back in order.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(packed, order));
    }
};

} // namespace

void BoxRowSumsAvx2(const uint8_t* v, int w, int r, int channels, bool squares, uint32_t* h)
{
    if (channels == 1) {
        if (squares) {
            BoxSmoothLanes::RowSums<CAvx2, 1, true>(v, w, r, h);
        } else {
            BoxSmoothLanes::RowSums<CAvx2, 1, false>(v, w, r, h);
        }
    } else {
        BoxSmoothLanes::RowSums<CAvx2, 3, false>(v, w, r, h);
    }
}

void BoxColumnStepAvx2(uint32_t* c, const uint32_t* incoming, const uint32_t* outgoing, uint8_t* out, int n,
    uint64_t multiplier, int shift)
{
    BoxSmoothLanes::ColumnStep<CAvx2>(c, incoming, outgoing, out, n, multiplier, shift);
}

} // namespace Image
