/*
 * Builds, multiplies, inverts and classifies 4x4 transforms and runs arrays of points through
 * them. Vectors are columns: a * b applies b first, the basis axes sit in columns 0 to 2 and the
 * translation in column 3. The position and rotation setters start from the matrix of the
 * quaternion and add scale and position to it, while the projections start from zero. There is a
 * general inverse by elimination and a shorter one for affine matrices; both zero their output
 * when they fail.
 */
#include "runtime/foundation/math/Matrix4x4f.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/math/Quaternionf.h"

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

// Starting from the identity leaves no translation and a bottom row of 0, 0, 0, 1.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = identity;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

void Matrix4x4f::SetColumn(int column, const Vector4f& v)
{
    for (int row = 0; row < 4; ++row)
        Get(row, column) = v[row];
}

void Matrix4x4f::SetRow(int row, const Vector4f& v)
{
    for (int column = 0; column < 4; ++column)
        Get(row, column) = v[column];
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f::zero, x, y, z);
}

// The axes become rows, so for perpendicular unit axes this is the inverse of SetBasis: it takes a
// vector to its coordinates along x, y and z.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    *this = identity;
    const Vector3f* rows[3] = {&x, &y, &z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = (*rows[row])[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    // A fourth component of 0 keeps the axes free of translation, and 1 marks the position as a
    // point.
    SetColumn(0, Vector4f(x, 0.0f));
    SetColumn(1, Vector4f(y, 0.0f));
    SetColumn(2, Vector4f(z, 0.0f));
    SetColumn(3, Vector4f(position, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    *this = zero;
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    Get(3, 3) = 1.0f;
    return *this;
}

// Multiplies by the scale on the right, so the scale acts before the transform already held.
// Column 3 stays as it is, and the position is not scaled.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    *this = identity;
    Get(0, 3) = translation.x;
    Get(1, 3) = translation.y;
    Get(2, 3) = translation.z;
    return *this;
}

// Multiplies by the translation on the right, so the offset is measured along the matrix's own
// axes: in a matrix that scales by 2, translating by (1, 0, 0) moves column 3 by 2. Columns 0 to 2
// are read but not written, which makes the update in place possible.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& translation)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) +=
            Get(row, 0) * translation.x + Get(row, 1) * translation.y + Get(row, 2) * translation.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

// A point is scaled, then rotated, then moved. With scale 2, no rotation and position (5, 0, 0),
// the point (1, 0, 0) goes to 2 + 5 = 7 on x.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse must subtract the position before undoing the rotation. Translate acts first on
    // a point, so calling it after the rotation is set gives that order. The conjugate equals the
    // inverse for a unit quaternion only.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    return Translate(-position);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 90 degrees gives pi/4 and a cotangent of 1.
    float angle = (((fieldOfViewDegrees * 0.5f) / 360.0f) * 2.0f) * kPI;
    float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which writes the plain cotangent here. The field of view is
    // thus vertical, and aspect is width over height: at 90 degrees and aspect 2 the x factor is
    // 0.5.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    *this = zero;
    // The view looks down negative z, and w becomes -z. With zNear 1 and zFar 3 the two depth
    // terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The two planes
    // must differ, or the terms divide by zero.
    float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = ((zNear + zNear) * zFar) / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    *this = zero;
    // Each axis is mapped to -1..1 by a factor and an offset. For left 0 and right 10 these are
    // 0.2 and -1, so x = 10 gives 1. Opposite borders must differ.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

// Takes top before bottom, the reverse of SetOrtho.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    *this = zero;
    Get(0, 0) = (zNear + zNear) / (right - left);
    // The off-centre shift sits in column 2 so that it grows with depth and survives the division
    // by w. It is 0 for a window symmetric about the axis.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = (zNear + zNear) / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -((zFar + zFar) * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // The product goes to a temporary because this matrix is also the left operand.
    Matrix4x4f temp;
    MultiplyMatrices4x4(this, &other, &temp);
    *this = temp;
    return *this;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

bool Matrix4x4f::operator==(const Matrix4x4f& other) const
{
    for (int i = 0; i < 16; ++i)
        if (m_Data[i] != other.m_Data[i])
            return false;
    return true;
}

float Matrix4x4f::GetDeterminant() const
{
    // Doubles keep more of the digits that are lost when large products of opposite sign cancel.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = double(Get(row, column));

    // Leibniz expansion over the 24 permutations, grouped by the first row.
    double det = 0.0;
    // Row i of the matrix gives its factor from column c[i]. The signs below run in the same
    // order: 1 for an even number of exchanges, -1 for an odd one, so {0, 1, 3, 2} has -1.
    static const int kPermutations[24][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
        {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
        {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
        {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0},
    };
    static const int kSigns[24] = {1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1,
                                   1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1};
    for (int p = 0; p < 24; ++p)
    {
        const int* c = kPermutations[p];
        det += kSigns[p] * (m[0][c[0]] * m[1][c[1]] * m[2][c[2]] * m[3][c[3]]);
    }
    return float(det);
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

bool Matrix4x4f::Invert_Full()
{
    // Input and output may be one matrix here, since the elimination works on a copy. On failure
    // this matrix becomes zero.
    return InvertMatrixGeneral(*this, *this);
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    Vector3f result = MultiplyPoint3(p);
    float w = Get(3, 0) * p.x + Get(3, 1) * p.y + Get(3, 2) * p.z + Get(3, 3);
    // The size of w is tested, not its sign, so a point with negative w, behind a perspective
    // camera, still succeeds. A w near 0 has no finite projection and yields the zero vector and
    // false.
    if (std::fabs(w) > 1.0e-7f)
    {
        float invW = 1.0f / w;
        out = Vector3f(result.x * invW, result.y * invW, result.z * invW);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The tolerance is absolute and per element. A NaN fails the comparison, so matrices holding
    // one count as different.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

// Gauss-Jordan elimination with partial pivoting over [row i of in | row i of I].
// Rows are exchanged only when the lower one is strictly larger, so ties keep the
// upper row; zero entries of the pivot row's right half are skipped.
bool InvertMatrixGeneral(const Matrix4x4f& in, Matrix4x4f& out)
{
    float work[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            work[row][column] = in.Get(row, column);
            work[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    // Exchanges swap these pointers and leave the numbers in place, so r0 to r3 name the rows in
    // pivot order.
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];
    auto swapWhenGreater = [](float*& upper, float*& lower, int element)
    {
        if (std::fabs(lower[element]) > std::fabs(upper[element]))
            std::swap(upper, lower);
    };
    auto fail = [&out]()
    {
        out = Matrix4x4f::zero;
        return false;
    };

    // Column 0.
    swapWhenGreater(r2, r3, 0);
    swapWhenGreater(r1, r2, 0);
    swapWhenGreater(r0, r1, 0);
    // Only an exact zero pivot counts as singular, so a nearly singular matrix succeeds with very
    // large values.
    if (r0[0] == 0.0f)
        return fail();
    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    // Starts at 1 because column 0 of the lower rows is not read again.
    for (int k = 1; k < 4; ++k)
    {
        r1[k] -= m1 * r0[k];
        r2[k] -= m2 * r0[k];
        r3[k] -= m3 * r0[k];
    }
    for (int k = 4; k < 8; ++k)
        if (r0[k] != 0.0f)
        {
            r1[k] -= m1 * r0[k];
            r2[k] -= m2 * r0[k];
            r3[k] -= m3 * r0[k];
        }

    // Column 1.
    swapWhenGreater(r2, r3, 1);
    swapWhenGreater(r1, r2, 1);
    if (r1[1] == 0.0f)
        return fail();
    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int k = 2; k < 4; ++k)
    {
        r2[k] -= m2 * r1[k];
        r3[k] -= m3 * r1[k];
    }
    for (int k = 4; k < 8; ++k)
        if (r1[k] != 0.0f)
        {
            r2[k] -= m2 * r1[k];
            r3[k] -= m3 * r1[k];
        }

    // Column 2.
    swapWhenGreater(r2, r3, 2);
    if (r2[2] == 0.0f)
        return fail();
    m3 = r3[2] / r2[2];
    for (int k = 3; k < 8; ++k)
        r3[k] -= m3 * r2[k];

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    // From here on just the right half is updated. The left half still supplies the factors, and
    // column 3 is cleared first, then 2, then 1, so a row is finished before the rows above use
    // it.
    for (int k = 4; k < 8; ++k)
        r3[k] *= s;

    m2 = r2[3];
    s = 1.0f / r2[2];
    for (int k = 4; k < 8; ++k)
        r2[k] = s * (r2[k] - r3[k] * m2);
    m1 = r1[3];
    for (int k = 4; k < 8; ++k)
        r1[k] -= r3[k] * m1;
    float m0 = r0[3];
    for (int k = 4; k < 8; ++k)
        r0[k] -= r3[k] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int k = 4; k < 8; ++k)
        r1[k] = s * (r1[k] - r2[k] * m1);
    m0 = r0[2];
    for (int k = 4; k < 8; ++k)
        r0[k] -= r2[k] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int k = 4; k < 8; ++k)
        r0[k] = s * (r0[k] - r1[k] * m0);

    const float* rows[4] = {r0, r1, r2, r3};
    // Writing out this late is what allows in and out to be the same matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = rows[row][column + 4];
    return true;
}

// The bottom row of in is not read and is taken to be 0, 0, 0, 1; a projection needs
// InvertMatrixGeneral.
bool InvertMatrixAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);

    // Positive and negative contributions are summed apart, then combined once.
    float positive = 0.0f;
    float negative = 0.0f;
    auto add = [&](float product)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    };
    // Subtracting a positive product makes the negative sum lower, and subtracting a negative one
    // raises the positive sum, so each sum keeps its sign.
    auto subtract = [&](float product)
    {
        if (product > 0.0f)
            negative -= product;
        else
            positive -= product;
    };
    add(m00 * m11 * m22);
    add(m10 * m21 * m02);
    add(m20 * m01 * m12);
    subtract(m20 * m11 * m02);
    subtract(m10 * m01 * m22);
    subtract(m00 * m21 * m12);
    float det = positive + negative;

    // The limit is a determinant of about 3.2e-13 in size. A uniform scale of 0.0001 has 1e-12 and
    // passes; 0.00005 has 1.25e-13 and is refused.
    if (double(det * det) < 1e-25)
    {
        out = Matrix4x4f::zero;
        return false;
    }

    float inv = 1.0f / det;
    Vector3f t(in.Get(0, 3), in.Get(1, 3), in.Get(2, 3));
    Matrix4x4f result;
    // Each entry is a cofactor of the transposed position divided by the determinant.
    result.Get(0, 0) = inv * (m11 * m22 - m21 * m12);
    result.Get(0, 1) = -inv * (m01 * m22 - m21 * m02);
    result.Get(0, 2) = inv * (m01 * m12 - m11 * m02);
    result.Get(1, 0) = -inv * (m10 * m22 - m20 * m12);
    result.Get(1, 1) = inv * (m00 * m22 - m20 * m02);
    result.Get(1, 2) = -inv * (m00 * m12 - m10 * m02);
    result.Get(2, 0) = inv * (m10 * m21 - m20 * m11);
    result.Get(2, 1) = -inv * (m00 * m21 - m20 * m01);
    result.Get(2, 2) = inv * (m00 * m11 - m10 * m01);
    // The new translation is the old one taken through the inverted 3x3 part and negated, so that
    // part must be complete. Scale 2 with translation 6 gives scale 0.5 and translation -3.
    for (int row = 0; row < 3; ++row)
        result.Get(row, 3) =
            -(t.x * result.Get(row, 0) + t.y * result.Get(row, 1) + t.z * result.Get(row, 2));
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

// Results go straight to out while a and b are still being read, so out must be a different matrix
// from both. The bottom rows of a and b are ignored.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            out.Get(i, j) = a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j) + a.Get(i, 2) * b.Get(2, j);
        out.Get(i, 3) =
            a.Get(i, 3) + (a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3) + a.Get(i, 2) * b.Get(2, 3));
    }
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

MatrixScaleKind ClassifyMatrixScale(const Matrix4x4f& m, float epsilon)
{
    // The length of a column is the scale along that axis. Lengths have no sign, so a mirrored
    // matrix is classed like its unmirrored form.
    float lengths[3];
    for (int column = 0; column < 3; ++column)
    {
        float x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
        lengths[column] = std::sqrt(x * x + y * y + z * z);
    }
    float minimum = std::fmin(std::fmin(lengths[0], lengths[1]), lengths[2]);
    float maximum = std::fmax(std::fmax(lengths[0], lengths[1]), lengths[2]);

    double eps = double(epsilon);
    if (double(minimum) >= 1.0 - eps && double(maximum) <= 1.0 + eps)
        return kNoScaleTransform;
    // Tested before the division below, which needs a nonzero minimum.
    if (minimum == 0.0f)
        return kNonUniformScaleTransform;
    // The ratio makes the tolerance relative: with epsilon 0.01, lengths 2, 2 and 2.01 give 1.005
    // and count as uniform.
    if (double(maximum / minimum) < 1.0 + eps)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

namespace
{
// Strides are in bytes, so a point can be one member of a larger vertex record. The conditional
// type keeps a const pointer const.
template <class T> T* Advance(T* p, int bytes)
{
    return reinterpret_cast<T*>(
        reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(p) + bytes);
}
} // namespace

void TransformPointsPacked3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, int(sizeof(Vector3f)), out, int(sizeof(Vector3f)), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, int inStride, Vector3f* out, int outStride,
                        int count)
{
    // Just the 3x3 part is used, so translation has no effect, as suits directions. The copy also
    // keeps the matrix steady if out overlaps m.
    Matrix3x3f rotation(m);
    for (int i = 0; i < count; ++i)
    {
        *out = rotation.MultiplyVector3(*in);
        in = Advance(in, inStride);
        out = Advance(out, outStride);
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, int inStride, Vector3f* out, int outStride,
                        int count)
{
    // As above, a copy guards against writes through out, but here the translation is applied.
    // Points may be transformed in place when both pointers and strides match.
    Matrix4x4f local = m;
    for (int i = 0; i < count; ++i)
    {
        *out = local.MultiplyPoint3(*in);
        in = Advance(in, inStride);
        out = Advance(out, outStride);
    }
}
