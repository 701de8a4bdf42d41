/*
 * Multiplies column-major 4x4 matrices singly, pairwise over arrays, or as base * b[i] * c[i] over
 * arrays. Each operation has a scalar form, and an SSE form where TAVRO_KERNELS_SSE is set. The
 * three MultiplyMatri... entry points at the end are bound to one form at compile time, while
 * GetMatrixMultiplyKernels hands out a table of either form by path. Nothing is kept between
 * calls, so the forms differ only in when they read and write memory.
 */
#include "runtime/foundation/math/MatrixMultiply.h"

#include "runtime/foundation/math/Matrix4x4f.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#endif

// Every product sums a's columns weighted by one column of b, in column order:
// ((a0*b0j + a1*b1j) + a2*b2j) + a3*b3j. The SSE form does exactly the same per
// lane, so both forms give identical bits.
namespace
{
// Writes out while a and b are still being read, so out overlapping either operand would feed
// finished entries back into later sums.
void MultiplyScalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    const float* am = a->m_Data;
    const float* bm = b->m_Data;
    float* om = out->m_Data;
    for (int column = 0; column < 4; ++column)
    {
        // Column 1, row 2, for example, lands in om[6] as am[2]*bm[4] + am[6]*bm[5] + am[10]*bm[6]
        // + am[14]*bm[7].
        const float* bc = bm + column * 4;
        for (int row = 0; row < 4; ++row)
            om[column * 4 + row] =
                am[row] * bc[0] + am[4 + row] * bc[1] + am[8 + row] * bc[2] + am[12 + row] * bc[3];
    }
}

void MultiplyArrayScalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyScalar(a + i, b + i, out + i);
}

// Base is read again for each i, so it must not lie inside the output range.
void MultiplyArrayWithBaseScalar(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c,
                                 Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f temp;
        MultiplyScalar(base, b + i, &temp);
        // The second product goes to a local and is copied out last, which lets out[i] be the same
        // matrix as b[i] or c[i]; MultiplyScalar straight into out + i would overwrite c[i] while
        // reading it.
        Matrix4x4f result;
        MultiplyScalar(&temp, c + i, &result);
        out[i] = result;
    }
}

const MatrixMultiplyKernels kScalarKernels = {MultiplyScalar, MultiplyArrayScalar,
                                              MultiplyArrayWithBaseScalar};

#if TAVRO_KERNELS_SSE
struct Columns
{
    __m128 c0, c1, c2, c3;
};

// Unaligned loads, because a Matrix4x4f is a plain float array with no 16-byte alignment promised.
inline Columns LoadColumns(const Matrix4x4f* m)
{
    const float* d = m->m_Data;
    return Columns{_mm_loadu_ps(d), _mm_loadu_ps(d + 4), _mm_loadu_ps(d + 8), _mm_loadu_ps(d + 12)};
}

// The shuffle mask has to be a compile-time constant, so a variable lane needs one case per mask.
// Lanes 0 to 2 have their own case and anything else gives lane 3.
inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
    case 0:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// a * column.
inline __m128 MultiplyColumn(const Columns& a, __m128 column)
{
    // The additions must stay in this order: regrouping them, say into two pairs, would round
    // differently and break the bit match with MultiplyScalar.
    __m128 r = _mm_mul_ps(a.c0, Splat(column, 0));
    r = _mm_add_ps(r, _mm_mul_ps(a.c1, Splat(column, 1)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, Splat(column, 2)));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, Splat(column, 3)));
}

inline Columns Multiply(const Columns& a, const Columns& b)
{
    return Columns{MultiplyColumn(a, b.c0), MultiplyColumn(a, b.c1), MultiplyColumn(a, b.c2),
                   MultiplyColumn(a, b.c3)};
}

inline void StoreColumns(Matrix4x4f* m, const Columns& c)
{
    float* d = m->m_Data;
    _mm_storeu_ps(d, c.c0);
    _mm_storeu_ps(d + 4, c.c1);
    _mm_storeu_ps(d + 8, c.c2);
    _mm_storeu_ps(d + 12, c.c3);
}

// Both operands are in registers before the first store, unlike in MultiplyScalar, so callers
// can't rely on this form's tolerance of overlap.
void MultiplySSE(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    StoreColumns(out, Multiply(LoadColumns(a), LoadColumns(b)));
}

void MultiplyArraySSE(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        StoreColumns(out + i, Multiply(LoadColumns(a + i), LoadColumns(b + i)));
}

void MultiplyArrayWithBaseSSE(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c,
                              Matrix4x4f* out, size_t count)
{
    // The first b is loaded ahead of the loop, so an empty array has to leave here or b[0] would
    // be read.
    if (count == 0)
        return;
    Columns baseColumns = LoadColumns(base);
    // The next b is loaded while the current product finishes; the last
    // iteration loads nothing past the end.
    Columns current = LoadColumns(b);
    for (size_t i = 0; i < count; ++i)
    {
        // With count 3, the passes load b[1], then b[2], then nothing; on the last pass next just
        // repeats current and is not used again. Loading b[i + 1] before out[i] is stored also
        // keeps out == b working.
        Columns next = current;
        if (i + 1 < count)
            next = LoadColumns(b + i + 1);
        Columns result = Multiply(Multiply(baseColumns, current), LoadColumns(c + i));
        StoreColumns(out + i, result);
        current = next;
    }
}

const MatrixMultiplyKernels kSSEKernels = {MultiplySSE, MultiplyArraySSE, MultiplyArrayWithBaseSSE};
#endif
} // namespace

// Any path other than kSSE gets the scalar table. The reference is to a constant with static
// storage, so it can be kept.
const MatrixMultiplyKernels& GetMatrixMultiplyKernels(KernelPath path)
{
#if TAVRO_KERNELS_SSE
    if (path == KernelPath::kSSE)
        return kSSEKernels;
#else
    (void)path;
#endif
    return kScalarKernels;
}

// Takes no KernelPath: the choice is fixed by the build, which saves the indirect call through the
// table.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
#if TAVRO_KERNELS_SSE
    MultiplySSE(a, b, out);
#else
    MultiplyScalar(a, b, out);
#endif
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
#if TAVRO_KERNELS_SSE
    MultiplyArraySSE(a, b, out, count);
#else
    MultiplyArrayScalar(a, b, out, count);
#endif
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c,
                                    Matrix4x4f* out, size_t count)
{
#if TAVRO_KERNELS_SSE
    MultiplyArrayWithBaseSSE(base, b, c, out, count);
#else
    MultiplyArrayWithBaseScalar(base, b, c, out, count);
#endif
}
