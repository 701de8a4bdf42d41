// Matrix element access, point transforms, products and both equalities.
#include <gtest/gtest.h>

#include <limits>

#include "managed/engine/math/Matrix4x4.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "tests/managed/engine/TestHelpers.h"

namespace MatrixTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RaisedClass;

Matrix4x4 Numbered()
{
    Matrix4x4 m{};
    for (int i = 0; i < 16; ++i)
        m.set_Item(i, static_cast<float>(i % 7) - 2.5f);
    return m;
}

TEST(Matrices, BadIndicesRaise)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    EXPECT_EQ(RaisedClass([&] { m.get_Item(16); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { m.get_Item(-1); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { m.GetColumn(4); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { m.SetColumn(4, Vector4(9, 9, 9, 9)); }), "IndexOutOfRangeException");
    EXPECT_TRUE(m.Equals(pravik::Box(Matrix4x4::get_identity()))); // nothing changed
    m.m33 = 7.0f;
    EXPECT_EQ(m.get_Item(3, 3), m.get_Item(15));
    EXPECT_EQ(m.get_Item(15), 7.0f);
}

TEST(Matrices, TransformPointDividesByW)
{
    Vector3 p(1, -2, 3);
    EXPECT_TRUE(Matrix4x4::get_identity().TransformPoint(p).Equals(pravik::Box(p)));
    Matrix4x4 halving = Matrix4x4::get_identity();
    halving.m33 = 2.0f;
    EXPECT_TRUE(halving.TransformPoint(p).Equals(pravik::Box(Vector3(0.5f, -1.0f, 1.5f))));
    Matrix4x4 moved = Matrix4x4::get_identity();
    moved.m03 = 10.0f;
    EXPECT_EQ(moved.TransformPointAffine(p).x, 11.0f);
    EXPECT_EQ(moved.TransformVector(p).x, 1.0f);
}

TEST(Matrices, ProductMatchesTheEnginesMatrixBitForBit)
{
    Matrix4x4 a = Numbered();
    Matrix4x4 b = Numbered();
    b.SetColumn(1, Vector4(0.25f, 3.0f, -1.0f, 0.5f));
    Matrix4x4 managed = a * b;
    Matrix4x4f na(a.Data()), nb(b.Data());
    Matrix4x4f native = na * nb;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(managed.get_Item(i), native[i]) << i;
}

TEST(Matrices, EqualityIsPerColumnWithToleranceAndEqualsIsExact)
{
    Matrix4x4 a = Numbered();
    Matrix4x4 b = a;
    b.m12 += 1e-06f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(pravik::Box(b)));
    EXPECT_FALSE(a.Equals(pravik::Box(Vector4(0, 0, 0, 0))));
    b.m12 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(b.Equals(pravik::Box(b)));
    EXPECT_EQ(a.GetHashCode(), a.GetColumn(0).GetHashCode() ^ (a.GetColumn(1).GetHashCode() << 2) ^
                                   (a.GetColumn(2).GetHashCode() >> 2) ^ (a.GetColumn(3).GetHashCode() >> 1));
}

} // namespace
} // namespace MatrixTests
