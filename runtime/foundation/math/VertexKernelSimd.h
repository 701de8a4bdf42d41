#pragma once

// Building blocks shared by the vertex kernels (not part of the math interface).
// Loads read exactly the bytes of the field; stores are either exact or 16 bytes
// wide where the bytes past the field are rewritten afterwards.

#include <cstdint>
#include <cstring>

#include "runtime/foundation/math/KernelPath.h"
#include "runtime/foundation/math/Matrix4x4f.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>

namespace VertexKernelSimd
{
struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const Matrix4x4f& m)
{
    return Columns{_mm_loadu_ps(m.m_Data), _mm_loadu_ps(m.m_Data + 4), _mm_loadu_ps(m.m_Data + 8),
                   _mm_loadu_ps(m.m_Data + 12)};
}

// ((c0 x + c1 y) + c2 z) + c3: the same order as the scalar kernels.
inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_load1_ps(p));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_load1_ps(p + 1)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_load1_ps(p + 2)));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* d)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_load1_ps(d));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_load1_ps(d + 1)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_load1_ps(d + 2)));
}

// (r.x, r.y, r.z, t.w) for a tangent t.
inline __m128 TransformTangent(const Columns& m, const float* t)
{
    __m128 r = TransformDirection(m, t);
    __m128 source = _mm_loadu_ps(t);
    __m128 zw = _mm_shuffle_ps(r, source, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

inline void StoreExact3(void* dst, __m128 v)
{
    float* out = static_cast<float*>(dst);
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(out + 2, _mm_movehl_ps(v, v));
}

// Three floats, or sixteen bytes when the fourth lands on bytes written later.
template <bool kExact> inline void Store3(void* dst, __m128 v)
{
    if constexpr (kExact)
        StoreExact3(dst, v);
    else
        _mm_storeu_ps(static_cast<float*>(dst), v);
}

inline void Store4(void* dst, __m128 v)
{
    _mm_storeu_ps(static_cast<float*>(dst), v);
}

// Weighted sums of bone matrices, summed in index order.
inline Columns Scale(const Columns& m, __m128 w)
{
    return Columns{_mm_mul_ps(m.c0, w), _mm_mul_ps(m.c1, w), _mm_mul_ps(m.c2, w), _mm_mul_ps(m.c3, w)};
}
inline Columns AddScaled(const Columns& sum, const Columns& m, __m128 w)
{
    return Columns{_mm_add_ps(sum.c0, _mm_mul_ps(m.c0, w)), _mm_add_ps(sum.c1, _mm_mul_ps(m.c1, w)),
                   _mm_add_ps(sum.c2, _mm_mul_ps(m.c2, w)), _mm_add_ps(sum.c3, _mm_mul_ps(m.c3, w))};
}
} // namespace VertexKernelSimd
#endif

namespace VertexKernelScalar
{
// ((m0 x + m4 y) + m8 z) + m12 per row: the same order as the SSE kernels.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    float x = p[0], y = p[1], z = p[2];
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    std::memcpy(out, r, sizeof(r));
}

inline void TransformDirection(const float* m, const float* d, float* out)
{
    float x = d[0], y = d[1], z = d[2];
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z;
    std::memcpy(out, r, sizeof(r));
}

inline void TransformTangent(const float* m, const float* t, float* out)
{
    float w = t[3];
    TransformDirection(m, t, out);
    out[3] = w;
}
} // namespace VertexKernelScalar
