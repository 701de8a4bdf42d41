#pragma once

#include "runtime/foundation/math/Vector3f.h"

class Matrix4x4f;

// A 3x3 float matrix, column-major: element (row r, column c) is m_Data[c*3 + r].
// 36 bytes; not serialized.
class Matrix3x3f
{
public:
    Matrix3x3f() = default;                   // uninitialized, like every plain value
    explicit Matrix3x3f(const Matrix4x4f& m); // the upper-left 3x3
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
               float m22);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // x, y and z become columns 0, 1 and 2.
    Matrix3x3f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& scale);

    // Inverts through the general 4x4 inverse; on failure the matrix becomes all zeros.
    bool Invert();
    // Invert, then transpose (whatever the result): the normal matrix.
    bool InvertTranspose();
    Matrix3x3f& Transpose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& operator*=(const Matrix3x3f& other); // M := M * other
    bool operator==(const Matrix3x3f& other) const;

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;

    float m_Data[9];
};
static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

namespace MatrixConstants
{
constexpr Matrix3x3f MakeDiagonal3x3(float d)
{
    Matrix3x3f m{};
    m.m_Data[0] = m.m_Data[4] = m.m_Data[8] = d;
    return m;
}
} // namespace MatrixConstants
inline constexpr Matrix3x3f Matrix3x3f::identity = MatrixConstants::MakeDiagonal3x3(1.0f);
inline constexpr Matrix3x3f Matrix3x3f::zero = MatrixConstants::MakeDiagonal3x3(0.0f);

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// Euler angles in radians to a rotation; Z applied first, then X, then Y.
void EulerToMatrix3x3(const Vector3f& angles, Matrix3x3f& out);

// A rotation whose Z axis looks along view with Y towards up. False with the
// identity for a degenerate view or up; false with out untouched when the
// rebuilt up axis is not of unit length.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
