#pragma once

#include <cstddef>

#include "runtime/foundation/math/KernelPath.h"

class Matrix4x4f;

// out = a * b (column j of out is a times column j of b); out must not alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i < count.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = (base * b[i]) * c[i]; out may be b (each b[i] is read before out[i] is written).
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c,
                                    Matrix4x4f* out, size_t count);

// The same three operations in one form of the kernels.
struct MatrixMultiplyKernels
{
    void (*multiply)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
    void (*multiplyArray)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
    void (*multiplyArrayWithBase)(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c,
                                  Matrix4x4f* out, size_t count);
};
// The SSE form falls back to the scalar one where it was not built.
const MatrixMultiplyKernels& GetMatrixMultiplyKernels(KernelPath path);
