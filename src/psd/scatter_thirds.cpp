#include "psd/scatter_thirds.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PFG_SCATTER_SSSE3 1
#include <immintrin.h>
#endif

namespace pfg {

namespace {

void ScatterPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t x = 0; x < count; ++x) out[3 * x] = in[x];
}

#if defined(PFG_SCATTER_SSSE3)
// Sixteen channel bytes spread over 48 row bytes at a time: each third of
// the 48 takes its bytes by a shuffle, the others it keeps by a mask. A
// compiler cannot do this from the plain loop, which may not write the bytes
// between; here they are read and written back unchanged.
__attribute__((target("ssse3"))) void ScatterSsse3(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    const __m128i take0 = _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
    const __m128i take1 = _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
    const __m128i take2 = _mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i mine0 = _mm_cmpeq_epi8(_mm_shuffle_epi8(ones, take0), ones);
    const __m128i mine1 = _mm_cmpeq_epi8(_mm_shuffle_epi8(ones, take1), ones);
    const __m128i mine2 = _mm_cmpeq_epi8(_mm_shuffle_epi8(ones, take2), ones);
    std::size_t x = 0;
    // The 48 bytes reach out[3 x + 47], two past the last channel byte of the
    // block: one pixel more must follow for them to lie within the row.
    for (; x + 17 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        auto* o = reinterpret_cast<__m128i*>(out + 3 * x);
        const __m128i d0 = _mm_loadu_si128(o);
        const __m128i d1 = _mm_loadu_si128(o + 1);
        const __m128i d2 = _mm_loadu_si128(o + 2);
        _mm_storeu_si128(o, _mm_or_si128(_mm_andnot_si128(mine0, d0), _mm_shuffle_epi8(v, take0)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_andnot_si128(mine1, d1), _mm_shuffle_epi8(v, take1)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_andnot_si128(mine2, d2), _mm_shuffle_epi8(v, take2)));
    }
    ScatterPlain(in + x, count - x, out + 3 * x);
}
#endif

}  // namespace

void ScatterThirds(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
#if defined(PFG_SCATTER_SSSE3)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        ScatterSsse3(in, count, out);
        return;
    }
#endif
    ScatterPlain(in, count, out);
}

}  // namespace pfg
