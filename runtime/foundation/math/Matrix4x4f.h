#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"

class Matrix3x3f;
struct Quaternionf;

// A 4x4 float matrix, column-major: element (row r, column c) is m_Data[c*4 + r].
// Columns 0-2 of an affine matrix are the transformed axes, column 3 the
// translation; points are column vectors (M * (p, 1)). 64 bytes, serialized as
// "Matrix4x4f" with fields e00, e01, ... e33 in row order.
class Matrix4x4f
{
public:
    Matrix4x4f() = default; // uninitialized, like every plain value
    explicit Matrix4x4f(const float data[16]);
    // Upper-left 3x3 copied, column 3 and row 3 of the identity.
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector4f GetColumn(int column) const { return Vector4f(&m_Data[column * 4]); }
    Vector4f GetRow(int row) const
    {
        return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]);
    }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetColumn(int column, const Vector4f& v);
    void SetRow(int row, const Vector4f& v);

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // x, y, z become columns 0-2; translation 0.
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // x, y, z become rows 0-2 of the upper-left 3x3; translation 0.
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                    const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& Scale(const Vector3f& scale); // M := M * S
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    Matrix4x4f& Translate(const Vector3f& translation); // M := M * T
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR with the same arguments, for a unit rotation.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Vertical field of view in degrees; clip-space z from -w (near) to +w (far).
    Matrix4x4f& SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The top edge comes before the bottom edge.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    Matrix4x4f& operator*=(const Matrix4x4f& other); // M := M * other; other may be M
    bool operator==(const Matrix4x4f& other) const;
    bool operator!=(const Matrix4x4f& other) const { return !(*this == other); }

    // Computed in double from all 16 entries, rounded to float.
    float GetDeterminant() const;
    Matrix4x4f& Transpose();
    // General inverse in place; false (all zeros) when singular.
    bool Invert_Full();

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // M * (p, 1) divided by the resulting w; false when w is 0 (out gets (0, 0, 0)).
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;

    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr uint64_t kMinimumStreamSize = 64;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Field eRC is row R, column C, written in row order over column-major memory.
        static const char* const kFieldNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                    "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kFieldNames[row * 4 + column]);
    }

    static const Matrix4x4f identity;
    static const Matrix4x4f zero;

    float m_Data[16];
};
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

namespace MatrixConstants
{
constexpr Matrix4x4f MakeDiagonal4x4(float d)
{
    Matrix4x4f m{};
    m.m_Data[0] = m.m_Data[5] = m.m_Data[10] = m.m_Data[15] = d;
    return m;
}
} // namespace MatrixConstants
inline constexpr Matrix4x4f Matrix4x4f::identity = MatrixConstants::MakeDiagonal4x4(1.0f);
inline constexpr Matrix4x4f Matrix4x4f::zero = MatrixConstants::MakeDiagonal4x4(0.0f);

// True when every entry differs by at most epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);

// Both take and leave their arguments untouched on failure except out, which
// becomes all zeros. in and out may be the same matrix for the general inverse.
bool InvertMatrixGeneral(const Matrix4x4f& in, Matrix4x4f& out);
// For matrices whose row 3 is (0, 0, 0, 1).
bool InvertMatrixAffine(const Matrix4x4f& in, Matrix4x4f& out);

// out = a * b with both bottom rows taken as (0, 0, 0, 1); out must not alias a or b.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// Scale kinds of the upper 3x3.
enum MatrixScaleKind : int32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
MatrixScaleKind ClassifyMatrixScale(const Matrix4x4f& m, float epsilon);

// Point transforms; count <= 0 does nothing. Strides are in bytes.
void TransformPointsPacked3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, int inStride, Vector3f* out, int outStride,
                        int count);
// m * (p, 1), keeping x, y and z (no division by w).
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, int inStride, Vector3f* out, int outStride,
                        int count);
