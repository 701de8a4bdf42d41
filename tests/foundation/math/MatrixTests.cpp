/*
 * Checks matrix layout, projections, inversion, composition, scale classification, bulk point
 * transforms and rotation builders, along with the robust vector normalisation. Expected values
 * come from hand-worked numbers or from a second route to the same matrix, such as an explicit
 * product. Functions that can fail are given outputs filled with other values first, so the tests
 * also establish what is written on failure. Exact comparison is kept for results that must match
 * bit for bit, and tolerances are used where rounding may differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// Values are given in reading order although storage is by column: the fifth value has i = 4 and
// goes to row 1, column 0. The list must not exceed 16 values, or the row index passes 3.
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

// The scale factors multiply to 2 * 0.5 * 3 = 3, which is the determinant expected further down,
// since rotation and translation leave it unchanged.
Matrix4x4f SampleTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f)), Vector3f(2, 0.5f, 3));
    return m;
}

void ExpectAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m_Data[i], 0.0f) << "entry " << i;
}

Vector3f ProjectToNdc(const Matrix4x4f& projection, const Vector3f& p)
{
    Vector3f out;
    // EXPECT is used because the ASSERT macros return without a value and so cannot appear in a
    // function that returns one.
    EXPECT_TRUE(projection.PerspectiveMultiplyPoint3(p, out));
    return out;
}
} // namespace

TEST(Matrix4x4f, ElementRowColumnLivesAtColumnMajorIndex)
{
    Matrix4x4f m = Matrix4x4f::zero;
    m.Get(1, 2) = 5.0f;
    // Column 2, row 1 is entry 2 * 4 + 1 = 9. The translation is column 3, hence entries 12 to 14.
    // In the 3x3 matrix the column step is 3, so row 2 of column 0 is entry 2.
    EXPECT_EQ(m.m_Data[2 * 4 + 1], 5.0f);
    m.SetTranslate(Vector3f(7, 8, 9));
    EXPECT_EQ(m.m_Data[12], 7.0f);
    EXPECT_EQ(m.m_Data[14], 9.0f);
    EXPECT_EQ(m.GetPosition(), Vector3f(7, 8, 9));

    Matrix3x3f r = Matrix3x3f::zero;
    r.Get(2, 0) = 4.0f;
    EXPECT_EQ(r.m_Data[2], 4.0f);
}

TEST(Matrix4x4f, PerspectiveOfSixtyDegreesMatchesReference)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // This is 1 / tan(30 degrees), taken from half the field of view. The depth terms are -(1000.3
    // / 999.7) and -(600 / 999.7).
    EXPECT_FLOAT_EQ(m.Get(1, 1), 1.7320508f);
    EXPECT_FLOAT_EQ(m.Get(0, 0), 1.7320508f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), -1.0006001f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), -0.60018003f);
    // The -1 makes w equal to -z, so points in front of the viewer have negative z and a positive
    // w.
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_EQ(m.Get(3, 0), 0.0f);

    m.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
    // The aspect ratio divides only the x scale; the y scale stays tied to the vertical angle.
    EXPECT_FLOAT_EQ(m.Get(0, 0), 1.7320508f / 2.0f);
    // The near plane maps to -w and the far plane to +w.
    EXPECT_NEAR(ProjectToNdc(m, Vector3f(0, 0, -0.3f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(ProjectToNdc(m, Vector3f(0, 0, -1000.0f)).z, 1.0f, 1e-4f);
}

TEST(Matrix4x4f, OrthoAndFrustumMapTheirVolumeToTheUnitCube)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 2, -1, 3, 0.5f, 10);
    // The volume is 6 wide, 4 high and 9.5 deep, and each axis is scaled by 2 over its size. The x
    // offset is -(2 + -4) / 6 = 2 / 6.
    EXPECT_FLOAT_EQ(ortho.Get(0, 0), 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(ortho.Get(0, 3), 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 3), -2.0f / 4.0f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -2.0f / 9.5f);
    EXPECT_EQ(ortho.Get(3, 3), 1.0f);
    // The near distance 0.5 lies at z = -0.5, because the view runs along negative z.
    Vector3f lowCorner = ortho.MultiplyPoint3(Vector3f(-4, -1, -0.5f));
    EXPECT_NEAR(lowCorner.x, -1.0f, 1e-6f);
    EXPECT_NEAR(lowCorner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(lowCorner.z, -1.0f, 1e-6f);

    // Top comes before bottom in the argument list.
    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, 2, -1, 0.5f, 20);
    Vector3f nearLow = ProjectToNdc(frustum, Vector3f(-1, -1, -0.5f));
    Vector3f nearHigh = ProjectToNdc(frustum, Vector3f(3, 2, -0.5f));
    EXPECT_NEAR(nearLow.x, -1.0f, 1e-5f);
    EXPECT_NEAR(nearLow.y, -1.0f, 1e-5f);
    EXPECT_NEAR(nearLow.z, -1.0f, 1e-5f);
    EXPECT_NEAR(nearHigh.x, 1.0f, 1e-5f);
    EXPECT_NEAR(nearHigh.y, 1.0f, 1e-5f);
    EXPECT_NEAR(ProjectToNdc(frustum, Vector3f(0, 0, -20)).z, 1.0f, 1e-5f);
}

TEST(Matrix4x4f, InvertGeneralHandlesIdentitySingularAndPivoting)
{
    Matrix4x4f out;
    ASSERT_TRUE(InvertMatrixGeneral(Matrix4x4f::identity, out));
    EXPECT_EQ(out, Matrix4x4f::identity);

    Matrix4x4f zeroColumn = SampleTRS();
    for (int row = 0; row < 4; ++row)
        zeroColumn.Get(row, 1) = 0.0f;
    // Filling the output with identity first shows that a failed inversion overwrites it with
    // zeros and does not leave it alone.
    out = Matrix4x4f::identity;
    EXPECT_FALSE(InvertMatrixGeneral(zeroColumn, out));
    ExpectAllZero(out);

    // First column (0, 0, 0, 5): row 3 must become the pivot.
    Matrix4x4f pivot = FromRows({0, 1, 2, 0, //
                                 0, 0, 1, 3, //
                                 0, 4, 0, 1, //
                                 5, 0, 0, 2});
    ASSERT_TRUE(InvertMatrixGeneral(pivot, out));
    // Both products are checked, so an error that shows on just one side of the multiplication is
    // caught too.
    EXPECT_TRUE(CompareApproximately(pivot * out, Matrix4x4f::identity, 1e-5f));
    EXPECT_TRUE(CompareApproximately(out * pivot, Matrix4x4f::identity, 1e-5f));

    // In place.
    Matrix4x4f inPlace = pivot;
    // Input and output are the same object, so the function must not read entries it has already
    // overwritten. The result has to equal the separate-output result exactly.
    ASSERT_TRUE(InvertMatrixGeneral(inPlace, inPlace));
    EXPECT_EQ(inPlace, out);
    ASSERT_TRUE(inPlace.Invert_Full());
    EXPECT_TRUE(CompareApproximately(inPlace, pivot, 1e-5f));
}

TEST(Matrix4x4f, InvertAffineRejectsTinyDeterminantsAndAgreesWithGeneral)
{
    struct Case
    {
        float determinant;
        bool invertible;
    };
    const Case kCases[] = {
        {1e-13f, false}, // square 1e-26 < 1e-25
        {1e-12f, true},  // square 1e-24
        {-1e-12f, true},
        {0.0f, false},
    };
    for (const Case& c : kCases)
    {
        Matrix4x4f m;
        // With 1 on the other two axes the determinant is the x scale itself. The translation set
        // next does not change it.
        m.SetScale(Vector3f(c.determinant, 1.0f, 1.0f));
        m.Get(0, 3) = 2.0f;
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(InvertMatrixAffine(m, out), c.invertible) << c.determinant;
        if (c.invertible)
        {
            EXPECT_FLOAT_EQ(out.Get(0, 0), 1.0f / c.determinant);
        }
        else
            ExpectAllZero(out);
    }

    Matrix4x4f trs = SampleTRS();
    Matrix4x4f affine, general;
    ASSERT_TRUE(InvertMatrixAffine(trs, affine));
    ASSERT_TRUE(InvertMatrixGeneral(trs, general));
    EXPECT_TRUE(CompareApproximately(affine, general, 1e-5f));
    EXPECT_TRUE(CompareApproximately(trs * affine, Matrix4x4f::identity, 1e-5f));
    // An affine inverse has exactly this last row, so it is compared without tolerance.
    EXPECT_EQ(affine.GetRow(3), Vector4f(0, 0, 0, 1));
}

TEST(Matrix4x4f, CompositionHelpersEqualTheirMatrixProducts)
{
    Vector3f position(1, -2, 3);
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    Vector3f scale(2, 0.5f, 3);

    Matrix4x4f t, r, s;
    t.SetTranslate(position);
    QuaternionToMatrix4x4(rotation, r);
    s.SetScale(scale);
    // The rightmost factor acts first: a point is scaled, then rotated, then moved.
    EXPECT_TRUE(CompareApproximately(SampleTRS(), t * r * s, 1e-6f));

    Matrix4x4f tr, trInverse;
    tr.SetTR(position, rotation);
    trInverse.SetTRInverse(position, rotation);
    EXPECT_TRUE(CompareApproximately(tr * trInverse, Matrix4x4f::identity, 1e-5f));

    Matrix4x4f scaled = tr;
    // Scale and Translate multiply on the right, so they act in the matrix's own space: the offset
    // (4, 5, 6) is turned by the rotation before it is added.
    scaled.Scale(scale);
    EXPECT_TRUE(CompareApproximately(scaled, tr * s, 1e-6f));
    Matrix4x4f translated = tr;
    translated.Translate(Vector3f(4, 5, 6));
    Matrix4x4f t2;
    t2.SetTranslate(Vector3f(4, 5, 6));
    EXPECT_TRUE(CompareApproximately(translated, tr * t2, 1e-5f));

    Matrix4x4f affine;
    MultiplyAffineMatrices(tr, SampleTRS(), affine);
    EXPECT_TRUE(CompareApproximately(affine, tr * SampleTRS(), 1e-5f));

    // operator*= may be given the matrix itself.
    Matrix4x4f square = SampleTRS();
    Matrix4x4f expected = SampleTRS() * SampleTRS();
    // Each result entry needs a full row and column of the old values, so writing directly into
    // the operand while still reading it would spoil later entries.
    square *= square;
    EXPECT_EQ(square, expected);

    Matrix4x4f basis;
    basis.SetPositionAndBasis(position, Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(basis.GetAxisY(), Vector3f(4, 5, 6));
    EXPECT_EQ(basis.GetPosition(), position);
    Matrix4x4f transposedBasis;
    // Here the three vectors become rows, while SetBasis places them in columns.
    transposedBasis.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    Matrix4x4f plainBasis;
    plainBasis.SetBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(transposedBasis, plainBasis.Transpose());
}

TEST(Matrix4x4f, DeterminantIsComputedInDouble)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(m.GetDeterminant(), 24.0f);
    EXPECT_NEAR(SampleTRS().GetDeterminant(), 3.0f, 1e-5f);
    // This is the identity with its first two rows exchanged, which flips the sign of the
    // determinant.
    Matrix4x4f swapped = FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(swapped.GetDeterminant(), -1.0f);
}

TEST(Matrix4x4f, ClassifyScale)
{
    struct Case
    {
        Vector3f columnLengths;
        MatrixScaleKind expected;
    };
    // Lengths within 0.0001 of 1 count as unscaled, as 1.00005 does. Three zero lengths are equal,
    // yet the expected answer is non-uniform, so a collapsed matrix is not taken for a uniform
    // scale.
    const Case kCases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},         {Vector3f(1.00005f, 0.99995f, 1), kNoScaleTransform},
        {Vector3f(2, 2, 2), kUniformScaleTransform},    {Vector3f(1, 2, 1), kNonUniformScaleTransform},
        {Vector3f(1, 0, 1), kNonUniformScaleTransform}, {Vector3f(0, 0, 0), kNonUniformScaleTransform},
    };
    Quaternionf rotation = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    for (const Case& c : kCases)
    {
        Matrix4x4f m;
        // The rotation spreads each length over a whole column, so reading the diagonal alone
        // would give the wrong class.
        m.SetTRS(Vector3f(5, 6, 7), rotation, c.columnLengths);
        EXPECT_EQ(ClassifyMatrixScale(m, 0.0001f), c.expected)
            << c.columnLengths.x << "," << c.columnLengths.y << "," << c.columnLengths.z;
    }
}

TEST(Matrix4x4f, PointTransformsHonourStridesAndEmptyCounts)
{
    Matrix4x4f m = SampleTRS();
    struct Strided
    {
        Vector3f point;
        float padding;
    };
    // Input padding is -1 and output padding starts at 0, so a transform that copied or wrote past
    // a point would change the zeros checked below.
    Strided in[3] = {{Vector3f(1, 2, 3), -1}, {Vector3f(-4, 0.5f, 2), -1}, {Vector3f(0, 0, 0), -1}};
    Strided out[3] = {};
    TransformPoints3x4(m, &in[0].point, sizeof(Strided), &out[0].point, sizeof(Strided), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(out[i].point, m.MultiplyPoint3(in[i].point));
        EXPECT_EQ(out[i].padding, 0.0f);
    }
    // The 3x3 form leaves out the translation: the third point, the origin, stays at zero here but
    // went to the matrix position above.
    TransformPoints3x3(m, &in[0].point, sizeof(Strided), &out[0].point, sizeof(Strided), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i].point, m.MultiplyVector3(in[i].point));

    Vector3f packedIn[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    Vector3f packedOut[2] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    // Zero and negative counts must write nothing, so the 9s remain. An unsigned count or a loop
    // that runs before testing would break this.
    TransformPointsPacked3x3(m, packedIn, packedOut, 0);
    TransformPointsPacked3x3(m, packedIn, packedOut, -3);
    EXPECT_EQ(packedOut[0], Vector3f(9, 9, 9));
    TransformPointsPacked3x3(m, packedIn, packedOut, 2);
    EXPECT_EQ(packedOut[0], m.GetAxisX());
    EXPECT_EQ(packedOut[1], m.GetAxisY());
}

TEST(Matrix3x3f, InvertGoesThroughTheGeneralInverse)
{
    Matrix3x3f m;
    EulerToMatrix3x3(Vector3f(0.3f, 0.5f, 0.7f), m);
    Matrix3x3f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    // Rotation combined with unequal scale makes the inverse differ from the transpose, so a
    // shortcut meant for pure rotations would fail.
    m *= scale;
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m * inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m_Data[i], Matrix3x3f::identity.m_Data[i], 1e-5f);

    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    EXPECT_EQ(normal, Matrix3x3f(inverse).Transpose());

    Matrix3x3f singular;
    // The second axis is twice the first, so the determinant is 0 and the failed inversion must
    // leave the zero matrix.
    singular.SetAxes(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 1, 0));
    EXPECT_FALSE(singular.Invert());
    EXPECT_EQ(singular, Matrix3x3f::zero);
}

TEST(Matrix3x3f, EulerMatrixMatchesTheZxyQuaternion)
{
    // The last case turns x by a quarter turn, where the y and z turns act about the same line.
    // Comparing matrices also avoids the sign ambiguity of quaternions, since q and -q give one
    // rotation.
    const Vector3f kAngles[] = {Vector3f(0.3f, 0.5f, 0.7f), Vector3f(-1.2f, 2.5f, 0.1f),
                                Vector3f(kPI / 2, 0, 0.4f)};
    for (const Vector3f& angles : kAngles)
    {
        Matrix3x3f fromEuler, fromQuaternion;
        EulerToMatrix3x3(angles, fromEuler);
        QuaternionToMatrix3x3(EulerToQuaternion(angles, kOrderZXY), fromQuaternion);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(fromEuler.m_Data[i], fromQuaternion.m_Data[i], 1e-6f) << i;
    }
}

TEST(Matrix3x3f, LookRotation)
{
    Matrix3x3f m;
    // The scale of 5 is there to be replaced: a failed call has to write identity itself. A view
    // parallel to up fails, and so does one that is too short.
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m, Matrix3x3f::identity);
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0.000001f), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m, Matrix3x3f::identity);

    Vector3f view(1, 0, 1);
    ASSERT_TRUE(LookRotationToMatrix(view, Vector3f(0, 1, 0), m));
    Vector3f z = m.MultiplyVector3(Vector3f(0, 0, 1));
    EXPECT_TRUE(CompareApproximately(z, Normalize(view)));
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 1, 0)));
    // The x axis is up cross view: (0, 1, 0) x (1, 0, 1) = (1, 0, -1), then normalised.
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(1, 0, 0)), Normalize(Vector3f(1, 0, -1))));
}

TEST(Vector3f, NormalizeRobust)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float invLength;
    };
    // Inputs that are too short give (0, 1, 0) with an inverse length of 0, which lets callers
    // tell the fallback from a real result. For (3, 0, -4) the length is 5, hence 0.2. Squaring
    // 1e30 would overflow a float, so the last row needs the components scaled down before the
    // length is taken.
    const Case kCases[] = {
        {Vector3f(0.000005f, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(3, 0, -4), Vector3f(0.6f, 0, -0.8f), 0.2f},
        {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0), 0.5f},
        {Vector3f(0, 5, 0.000001f), Vector3f(0, 1, 0), 0.2f},
        // Equal magnitudes.
        {Vector3f(-1, 1, 1), Vector3f(-0.57735026f, 0.57735026f, 0.57735026f), 0.57735026f},
        {Vector3f(1e30f, 1e30f, 0), Vector3f(0.70710677f, 0.70710677f, 0), 0.70710677e-30f},
    };
    for (const Case& c : kCases)
    {
        // No valid inverse length is negative, so -1 remaining here would show that the output was
        // not written.
        float invLength = -1.0f;
        Vector3f result = NormalizeRobust(c.input, invLength);
        EXPECT_FLOAT_EQ(result.x, c.expected.x);
        EXPECT_FLOAT_EQ(result.y, c.expected.y);
        EXPECT_FLOAT_EQ(result.z, c.expected.z);
        EXPECT_FLOAT_EQ(invLength, c.invLength);
    }
}
