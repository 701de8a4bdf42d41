#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/math/KernelPath.h"
#include "runtime/foundation/math/Quaternionf.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#endif

// The product a * (0, 0, s, c), a followed by the turn about z whose
// half-angle sine and cosine are s and c, as the managed quaternion product
// writes it, term for term with its zero factors kept (they decide the signs
// of zeros), b's zero parts being +0:
//   x = ((a.w * bx + a.x * c) + a.y * s) - a.z * by
//   y = ((a.w * by + a.y * c) + a.z * bx) - a.x * s
//   z = ((a.w * s + a.z * c) + a.x * by) - a.y * bx
//   w = ((a.w * c - a.x * bx) - a.y * by) - a.z * s
// A quaternion and a turn are held as four lanes (x, y, z, w) and (s, c, +0,
// +0): a register on SSE, where each lane of the four-wide steps is the
// scalar sum's own operation in its own order, so the bits are the same in
// about half the instructions of the scalar form the compiler makes of it;
// the numbers themselves elsewhere.
static_assert(sizeof(Quaternionf) == 4 * sizeof(float) && offsetof(Quaternionf, w) == 3 * sizeof(float));

// The plain per-float form, for targets without SSE (tests hold the two to
// the same bits).
inline Quaternionf TurnedAboutZPlain(const Quaternionf& a, float s, float c)
{
    const float bx = 0.0f, by = 0.0f;
    return Quaternionf(
        ((a.w * bx + a.x * c) + a.y * s) - a.z * by, ((a.w * by + a.y * c) + a.z * bx) - a.x * s,
        ((a.w * s + a.z * c) + a.x * by) - a.y * bx, ((a.w * c - a.x * bx) - a.y * by) - a.z * s);
}

#if TAVRO_KERNELS_SSE

using QuaternionLanes = __m128;

[[gnu::always_inline]] inline QuaternionLanes LoadQuaternionLanes(const Quaternionf& q)
{
    return _mm_loadu_ps(q.GetPtr());
}
[[gnu::always_inline]] inline void StoreQuaternionLanes(Quaternionf& q, QuaternionLanes lanes)
{
    _mm_storeu_ps(q.GetPtr(), lanes);
}
// Quaternionf's ==, lane by lane.
[[gnu::always_inline]] inline bool QuaternionLanesEqual(QuaternionLanes a, QuaternionLanes b)
{
    return _mm_movemask_ps(_mm_cmpeq_ps(a, b)) == 0xF;
}
[[gnu::always_inline]] inline QuaternionLanes TurnAboutZLanes(float s, float c)
{
    return _mm_unpacklo_ps(_mm_set_ss(s), _mm_set_ss(c));
}
// The same of a sine with its cosine after it in memory: one load.
[[gnu::always_inline]] inline QuaternionLanes TurnAboutZLanes(const float* sineThenCosine)
{
    uint64_t both;
    std::memcpy(&both, sineThenCosine, sizeof(both));
    return _mm_castsi128_ps(_mm_cvtsi64_si128(int64_t(both)));
}

[[gnu::always_inline]] inline QuaternionLanes TurnedAboutZ(QuaternionLanes q, QuaternionLanes turn)
{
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

#else

using QuaternionLanes = Quaternionf;

inline QuaternionLanes LoadQuaternionLanes(const Quaternionf& q)
{
    return q;
}
inline void StoreQuaternionLanes(Quaternionf& q, QuaternionLanes lanes)
{
    q = lanes;
}
inline bool QuaternionLanesEqual(QuaternionLanes a, QuaternionLanes b)
{
    return a == b;
}
inline QuaternionLanes TurnAboutZLanes(float s, float c)
{
    return Quaternionf(s, c, 0.0f, 0.0f);
}
inline QuaternionLanes TurnAboutZLanes(const float* sineThenCosine)
{
    return Quaternionf(sineThenCosine[0], sineThenCosine[1], 0.0f, 0.0f);
}
inline QuaternionLanes TurnedAboutZ(QuaternionLanes a, QuaternionLanes turn)
{
    return TurnedAboutZPlain(a, turn.x, turn.y);
}

#endif

inline Quaternionf TurnedAboutZ(const Quaternionf& a, float s, float c)
{
    Quaternionf out;
    StoreQuaternionLanes(out, TurnedAboutZ(LoadQuaternionLanes(a), TurnAboutZLanes(s, c)));
    return out;
}
