/*
 * Builds, combines and inverts 3x3 matrices and turns Euler angles or a view direction into
 * rotations. Formulas go through Get(row, column), which hides the column-major storage. Inversion
 * is handed to the general 4x4 routine. Inversion and LookRotationToMatrix report success as a
 * bool, and a failure may still have overwritten the matrix.
 */
#include "runtime/foundation/math/Matrix3x3f.h"

#include <cmath>

#include "runtime/foundation/math/Matrix4x4f.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

// Arguments come row by row while storage runs by column, so m01 lands in m_Data[3].
Matrix3x3f::Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
{
    Get(0, 0) = m00;
    Get(0, 1) = m01;
    Get(0, 2) = m02;
    Get(1, 0) = m10;
    Get(1, 1) = m11;
    Get(1, 2) = m12;
    Get(2, 0) = m20;
    Get(2, 1) = m21;
    Get(2, 2) = m22;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* axes[3] = {&x, &y, &z};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*axes[column])[row];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    *this = zero;
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The fourth row and column come from the identity, so the upper-left part of the 4x4 inverse
    // is the inverse wanted here.
    Matrix4x4f expanded(*this);
    bool success = InvertMatrixGeneral(expanded, expanded);
    *this = Matrix3x3f(expanded);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    // For scale (2, 1, 1) this gives (0.5, 1, 1), which keeps normals perpendicular to a stretched
    // surface. After a failure the zero matrix is transposed, which changes nothing.
    bool success = Invert();
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Starting right of the diagonal swaps each pair once; a full loop would swap it back.
    for (int row = 0; row < 3; ++row)
        for (int column = row + 1; column < 3; ++column)
        {
            float t = Get(row, column);
            Get(row, column) = Get(column, row);
            Get(column, row) = t;
        }
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // The separate result lets operator*= pass its own matrix as an operand.
    Matrix3x3f out;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                   a.Get(row, 2) * b.Get(2, column);
    return out;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

bool Matrix3x3f::operator==(const Matrix3x3f& other) const
{
    for (int i = 0; i < 9; ++i)
        if (m_Data[i] != other.m_Data[i])
            return false;
    return true;
}

void EulerToMatrix3x3(const Vector3f& angles, Matrix3x3f& out)
{
    // With angles (0, pi/2, 0), column 2 becomes (1, 0, 0): the Z axis turns to +X.
    float sx, cx, sy, cy, sz, cz;
    sincosf(angles.x, &sx, &cx);
    sincosf(angles.y, &sy, &cy);
    sincosf(angles.z, &sz, &cz);

    // Ry * Rx * Rz: Z applied first, then X, then Y.
    out.Get(0, 0) = cy * cz + sx * sy * sz;
    out.Get(0, 1) = sy * (sx * cz) - cy * sz;
    out.Get(0, 2) = cx * sy;
    out.Get(1, 0) = cx * sz;
    out.Get(1, 1) = cx * cz;
    out.Get(1, 2) = -sx;
    out.Get(2, 0) = sx * cy * sz - sy * cz;
    out.Get(2, 1) = sx * (cy * cz) + sy * sz;
    out.Get(2, 2) = cx * cy;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    float length = Magnitude(view);
    if (length < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z(view.x / length, view.y / length, view.z / length);
    // This is up cross z: view (0, 0, 1) with up (0, 1, 0) gives (1, 0, 0). An up parallel to view
    // gives length 0 and takes the identity exit below.
    Vector3f x(z.z * up.y - z.y * up.z, z.x * up.z - z.z * up.x, z.y * up.x - z.x * up.y);
    float xLength = Magnitude(x);
    if (xLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    x = Vector3f(x.x / xLength, x.y / xLength, x.z / xLength);
    // z and x are perpendicular unit vectors here, so y needs no normalising.
    Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    out.SetAxes(x, y, z);
    return true;
}
