#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>

#include "runtime/foundation/math/Quaternionf.h"

// The product a * (0, 0, s, c), a followed by the turn about z whose
// half-angle sine and cosine are s and c, as the managed quaternion product
// writes it, term for term with its zero factors kept (they decide the signs
// of zeros): each lane of the four-wide steps is the scalar sum's own
// operation in its own order, so the bits are the same, in about half the
// instructions of the scalar form the compiler makes of it. The quaternion
// goes in and comes out as its four lanes x, y, z, w, the turn as the lanes
// (s, c, +0, +0).
[[gnu::always_inline]] inline __m128 TurnedAboutZ(__m128 q, __m128 turn)
{
    // b = (0, 0, s, c):
    //   x = ((a.w * bx + a.x * c) + a.y * s) - a.z * by
    //   y = ((a.w * by + a.y * c) + a.z * bx) - a.x * s
    //   z = ((a.w * s + a.z * c) + a.x * by) - a.y * bx
    //   w = ((a.w * c - a.x * bx) - a.y * by) - a.z * s
    // Every factor of b's parts is one shuffle of the turn: no lane is
    // gathered or spread one at a time.
    const __m128 w = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 first = _mm_mul_ps(w, _mm_shuffle_ps(turn, turn, _MM_SHUFFLE(1, 0, 2, 2))); // (0, 0, s, c)
    const __m128 second = _mm_mul_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 2, 1, 0)),
                                     _mm_shuffle_ps(turn, turn, _MM_SHUFFLE(2, 1, 1, 1))); // (c, c, c, 0)
    const __m128 third = _mm_mul_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 0, 2, 1)),
                                    _mm_shuffle_ps(turn, turn, _MM_SHUFFLE(2, 2, 2, 0))); // (s, 0, 0, 0)
    const __m128 fourth = _mm_mul_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 1, 0, 2)),
                                     _mm_shuffle_ps(turn, turn, _MM_SHUFFLE(0, 2, 0, 2))); // (0, s, 0, s)
    // Lanes x, y and z add the second and third terms, w subtracts them:
    // both are formed and w's lane taken from the difference.
    auto addThenW = [](__m128 sum, __m128 term)
    {
        const __m128 added = _mm_add_ps(sum, term);
        const __m128 taken = _mm_sub_ps(sum, term);
        const __m128 zw =
            _mm_shuffle_ps(added, taken, _MM_SHUFFLE(3, 3, 2, 2)); // added.z, added.z, taken.w, taken.w
        return _mm_shuffle_ps(added, zw, _MM_SHUFFLE(2, 0, 1, 0));
    };
    return _mm_sub_ps(addThenW(addThenW(first, second), third), fourth);
}

// The turn's lanes of its sine and cosine as numbers.
[[gnu::always_inline]] inline __m128 TurnAboutZLanes(float s, float c)
{
    return _mm_unpacklo_ps(_mm_set_ss(s), _mm_set_ss(c));
}

// The same of a sine with its cosine after it in memory: one load.
[[gnu::always_inline]] inline __m128 TurnAboutZLanes(const float* sineThenCosine)
{
    uint64_t both;
    std::memcpy(&both, sineThenCosine, sizeof(both));
    return _mm_castsi128_ps(_mm_cvtsi64_si128(int64_t(both)));
}

[[gnu::always_inline]] inline Quaternionf TurnedAboutZ(const Quaternionf& a, float s, float c)
{
    static_assert(sizeof(Quaternionf) == 4 * sizeof(float) && offsetof(Quaternionf, w) == 3 * sizeof(float));
    Quaternionf out;
    _mm_storeu_ps(out.GetPtr(), TurnedAboutZ(_mm_loadu_ps(a.GetPtr()), TurnAboutZLanes(s, c)));
    return out;
}
