// The managed value types are the engine's own records byte for byte: the
// sizes and field offsets of each pair, the offsets the runtime's metadata
// reports, and the native records the marshaling routines make.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Gradient.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/RectOffset.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector4.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "tests/managed/engine/TestHelpers.h"

namespace LayoutTests
{
namespace
{
using namespace TavroEngine;

static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, y) == offsetof(Vector3f, y) &&
              offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Vector4) == sizeof(Vector4f) && offsetof(Vector4, w) == offsetof(Vector4f, w));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) &&
              offsetof(Quaternion, x) == offsetof(Quaternionf, x) &&
              offsetof(Quaternion, y) == offsetof(Quaternionf, y) &&
              offsetof(Quaternion, z) == offsetof(Quaternionf, z) &&
              offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && offsetof(Color, r) == offsetof(ColorRGBAf, r) &&
              offsetof(Color, g) == offsetof(ColorRGBAf, g) &&
              offsetof(Color, b) == offsetof(ColorRGBAf, b) && offsetof(Color, a) == offsetof(ColorRGBAf, a));
static_assert(sizeof(Color32) == sizeof(ColorRGBA) && offsetof(Color32, a) == offsetof(ColorRGBA, a));
static_assert(sizeof(Rect) == sizeof(Rectf) && offsetof(Rect, x) == offsetof(Rectf, x) &&
              offsetof(Rect, y) == offsetof(Rectf, y) && offsetof(Rect, width) == offsetof(Rectf, width) &&
              offsetof(Rect, height) == offsetof(Rectf, height));
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));

TEST(ValueLayouts, MatrixElementsSitAtColumnTimesFourPlusRow)
{
    Matrix4x4 managed{};
    for (int i = 0; i < 16; ++i)
        managed.set_Item(i, static_cast<float>(i + 1));
    Matrix4x4f native;
    std::memcpy(&native, &managed, sizeof(native));
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(native.Get(row, column), managed.get_Item(row, column)) << row << column;
    }
    EXPECT_EQ(native.Get(0, 3), managed.m03);
    EXPECT_EQ(native.Get(3, 0), managed.m30);
}

TEST(ValueLayouts, MetadataOffsetsAndNativeRecordsMatchTheEngine)
{
    struct Case
    {
        const char* name;
        size_t size;
        const char* lastField;
        size_t lastOffset;
    };
    const Case kCases[] = {
        {"Vector2", sizeof(Vector2f), "y", offsetof(Vector2f, y)},
        {"Vector3", sizeof(Vector3f), "z", offsetof(Vector3f, z)},
        {"Vector4", sizeof(Vector4f), "w", offsetof(Vector4f, w)},
        {"Quaternion", sizeof(Quaternionf), "w", offsetof(Quaternionf, w)},
        {"Matrix4x4", sizeof(Matrix4x4f), "m33", 15 * sizeof(float)},
        {"Color", sizeof(ColorRGBAf), "a", offsetof(ColorRGBAf, a)},
        {"Color32", sizeof(ColorRGBA), "a", offsetof(ColorRGBA, a)},
        {"Rect", sizeof(Rectf), "height", offsetof(Rectf, height)},
        {"Bounds", sizeof(AABB), "m_Extents", offsetof(AABB, m_Extent)},
    };
    PravikImage* image =
        pravik_assembly_get_image(pravik_domain_assembly_open(pravik_domain_get(), "TavroEngine.dll"));
    ASSERT_NE(image, nullptr);
    for (const Case& c : kCases)
    {
        PravikClass* klass = pravik_class_from_name(image, "TavroEngine", c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        EXPECT_TRUE(pravik_class_is_valuetype(klass)) << c.name;
        EXPECT_EQ(static_cast<size_t>(pravik_class_instance_size(klass)), 16 + c.size) << c.name;
        PravikField* last = pravik_class_get_field_from_name(klass, c.lastField);
        ASSERT_NE(last, nullptr) << c.name;
        EXPECT_EQ(pravik_field_get_offset(last), 16 + c.lastOffset) << c.name; // boxed: after the header
        EXPECT_EQ(pravik::NativeSizeOf(klass), c.size) << c.name;
    }
}

TEST(ValueLayouts, NativeRecordsAreTheSameBytes)
{
    Bounds box(Vector3(1, 2, 3), Vector3(4, 6, 8));
    AABB native;
    pravik::StructureToNative(box, &native);
    EXPECT_EQ(native.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(native.m_Extent, Vector3f(2, 3, 4));
    Bounds back{};
    pravik::StructureFromNative(&native, back);
    EXPECT_EQ(std::memcmp(&back, &box, sizeof(box)), 0);
}

TEST(HandleLayouts, RectOffsetHasNoNativeFormAndGradientIsItsPointer)
{
    // Made without running the constructor, which would reach the engine.
    auto* offset =
        static_cast<TavroEngine::RectOffset*>(pravik_object_new(pravik::ClassOf<TavroEngine::RectOffset>()));
    char native[32] = {};
    const char* kMarshal = "MarshalDirectiveException";
    const char* kMessage = "Cannot marshal field 'm_SourceStyle' of type 'RectOffset': Reference type field "
                           "marshaling is not supported.";
    EXPECT_EQ(managed_tests::RaisedMessage([&] { pravik::StructureToNative(*offset, native); }, kMarshal),
              kMessage);
    EXPECT_EQ(managed_tests::RaisedMessage([&] { pravik::StructureFromNative(native, *offset); }, kMarshal),
              kMessage);

    auto* gradient =
        static_cast<TavroEngine::Gradient*>(pravik_object_new(pravik::ClassOf<TavroEngine::Gradient>()));
    int marker = 0;
    gradient->m_Ptr.m_value = &marker;
    void* pointer = nullptr;
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<TavroEngine::Gradient>()), sizeof(void*));
    pravik::StructureToNative(*gradient, &pointer);
    EXPECT_EQ(pointer, &marker);
    gradient->m_Ptr.m_value = nullptr; // its finaliser must not free the marker
}

} // namespace
} // namespace LayoutTests
