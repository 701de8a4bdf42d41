/*
 * Pins the byte layout of the math records at compile time, and the names and order of their
 * serialized fields at run time. Each type's own Transfer is run with a recorder in place of a
 * real transfer, and the recorded list is compared. A change of field order, field name or type
 * string breaks these tests before it breaks stored data.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "tests/foundation/math/TransferRecorder.h"

// Managed code and stored files read these records directly.
static_assert(offsetof(Vector3f, z) == 8);
// The last field's offset is enough to fix the layout before it: w at 12 leaves room for exactly
// three floats in front.
static_assert(offsetof(Quaternionf, w) == 12);
static_assert(offsetof(Rectf, width) == 8 && offsetof(Rectf, height) == 12);
// The centre takes the first 12 bytes, with no padding before the extent.
static_assert(offsetof(AABB, m_Extent) == 12);
// Both properties are needed for copying a matrix as raw bytes and for reading it through another
// language's matching struct.
static_assert(std::is_trivially_copyable_v<Matrix4x4f> && std::is_standard_layout_v<Matrix4x4f>);

namespace
{
// Works on its own copy, because Transfer takes its fields by non-const reference.
template <class T> std::vector<std::string> FieldNames(T value)
{
    math_tests::TransferRecorder recorder;
    value.Transfer(recorder);
    return recorder.names;
}

using Names = std::vector<std::string>;
} // namespace

TEST(ValueTypeLayout, SerializedFieldsFollowMemoryOrder)
{
    EXPECT_EQ(FieldNames(Vector2f(1, 2)), (Names{"x", "y"}));
    EXPECT_EQ(FieldNames(Vector3f(1, 2, 3)), (Names{"x", "y", "z"}));
    EXPECT_EQ(FieldNames(Vector4f(1, 2, 3, 4)), (Names{"x", "y", "z", "w"}));
    EXPECT_EQ(FieldNames(Quaternionf(1, 2, 3, 4)), (Names{"x", "y", "z", "w"}));
    EXPECT_EQ(FieldNames(Rectf(1, 2, 3, 4)), (Names{"x", "y", "width", "height"}));
    // A nested value records its own name and type first and then its fields, so the list shows
    // the nesting depth first.
    EXPECT_EQ(FieldNames(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))),
              (Names{"m_Center:Vector3f", "x", "y", "z", "m_Extent:Vector3f", "x", "y", "z"}));

    EXPECT_STREQ(Vector2f::GetTypeString(), "Vector2f");
    EXPECT_STREQ(Vector3f::GetTypeString(), "Vector3f");
    EXPECT_STREQ(Vector4f::GetTypeString(), "Vector4f");
    EXPECT_STREQ(Quaternionf::GetTypeString(), "Quaternionf");
    EXPECT_STREQ(Rectf::GetTypeString(), "Rectf");
    EXPECT_STREQ(AABB::GetTypeString(), "AABB");
    EXPECT_STREQ(Matrix4x4f::GetTypeString(), "Matrix4x4f");
}

TEST(ValueTypeLayout, MatrixFieldsAreWrittenRowByRowOverColumnMajorMemory)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    m.m_Data[4] = 7.0f;

    math_tests::TransferRecorder recorder;
    m.Transfer(recorder);
    ASSERT_EQ(recorder.names.size(), 16u);
    EXPECT_EQ(recorder.names[0], "e00");
    EXPECT_EQ(recorder.names[1], "e01");
    EXPECT_EQ(recorder.names[4], "e10");
    EXPECT_EQ(recorder.names[15], "e33");
    // "e01" (row 0, column 1) is float index 4, "e10" float index 1.
    EXPECT_EQ(recorder.values[1], 7.0f);
    EXPECT_EQ(recorder.values[4], 1.0f);
    // Fields are written by row while memory runs by column, so field row * 4 + column comes from
    // float column * 4 + row.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(recorder.values[row * 4 + column], m.m_Data[column * 4 + row]);
}

namespace
{
// Just enough of the type-tree builder's surface for the flag hook.
struct FakeNode
{
    uint32_t m_MetaFlag = 0;
};
struct FakeIterator
{
    FakeNode* node;
    // Hands out a reference through the pointer, so a flag set on a temporary iterator still lands
    // in the transfer's own node.
    FakeNode& GetNode() const { return *node; }
};
struct FakeTypeTreeTransfer
{
    FakeNode own;
    FakeNode child;
    FakeIterator GetCurrent() { return FakeIterator{&own}; }
    // A field's node takes over the flag its parent has at that moment. A flag set before the
    // fields are written would therefore show up in child.
    void Transfer(float&, const char*) { child.m_MetaFlag = own.m_MetaFlag; }
};
} // namespace

TEST(ValueTypeLayout, Vector2fMarksOnlyItsOwnTypeTreeNode)
{
    FakeTypeTreeTransfer transfer;
    Vector2f v(1, 2);
    v.Transfer(transfer);
    EXPECT_EQ(transfer.own.m_MetaFlag, 0x200000u);
    // This stays 0 only if the flag is set after x and y have been transferred.
    EXPECT_EQ(transfer.child.m_MetaFlag, 0u);
}
