// Byte positions that native code reads directly.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace
{

// Pins object layouts by comparing raw reads at fixed byte offsets with what the typed members and
// the pravik_* accessors give for the same object. At steps from the object's address by the
// offset and converts what it finds to int32_t, which suits characters and integers of up to 32
// bits; pointers and the unsigned count are read through direct casts instead. Each test builds
// its own object, so none relies on another having run.
template <typename T> int32_t At(void* obj, size_t offset)
{
    return static_cast<int32_t>(*reinterpret_cast<T*>(static_cast<char*>(obj) + offset));
}

TEST(Layout, HeaderIsDispatchPointerThenClassRecord)
{
    pravik::Object* e = pravik_object_new(pravik::ClassOf<game::Enemy>());
    auto* words = reinterpret_cast<void**>(e);
    EXPECT_EQ(words[1], pravik::ClassOf<game::Enemy>());
    EXPECT_EQ(pravik_object_get_class(e), pravik::ClassOf<game::Enemy>());
    EXPECT_NE(words[0], nullptr); // dispatch pointer
}

TEST(Layout, StringHoldsLengthAt16AndCharsFrom20WithTerminator)
{
    System::String* s = System::String::New("h\xC3\xA9llo");
    auto* bytes = reinterpret_cast<char*>(s);
    // The UTF-8 pair C3 A9 becomes one char16_t, so six input bytes give a length of 5 and the
    // terminator sits at 20 + 2 * 5 = 30.
    EXPECT_EQ(At<int32_t>(bytes, 16), 5);
    EXPECT_EQ(At<char16_t>(bytes, 20), u'h');
    EXPECT_EQ(At<char16_t>(bytes, 22), u'\u00e9');
    EXPECT_EQ(At<char16_t>(bytes, 20 + 2 * 5), 0);
    EXPECT_EQ(pravik_string_chars(s), reinterpret_cast<char16_t*>(bytes + 20));
}

TEST(Layout, ArrayHoldsNullBoundsCountAt24AndElementsFrom32)
{
    auto* ints = pravik::Array<int32_t>::New({7, 8, 9});
    auto* bytes = reinterpret_cast<char*>(ints);
    EXPECT_EQ(*reinterpret_cast<void**>(bytes + 16), nullptr);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(bytes + 24), 3u);
    EXPECT_EQ(At<int32_t>(bytes, 32), 7);
    EXPECT_EQ(At<int32_t>(bytes, 36), 8);

    System::String* text = pravik::Str("x");
    auto* refs = pravik::Array<System::String*>::New({nullptr, text});
    // References take 8 bytes each and the null at index 0 keeps its slot, so index 1 is at 32 + 8
    // = 40.
    EXPECT_EQ(*reinterpret_cast<System::String**>(reinterpret_cast<char*>(refs) + 32 + 8), text);
    EXPECT_EQ(pravik_array_addr_with_size(refs, 8, 1), reinterpret_cast<char*>(refs) + 40);
}

TEST(Layout, EngineObjectHoldsInstanceIdAt16AndCachedPointerAt24)
{
    auto* e = pravik::New<game::Enemy>();
    e->m_InstanceID = -1234;
    int native = 0;
    e->m_CachedPtr.m_value = &native;
    EXPECT_EQ(At<int32_t>(e, 16), -1234);
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(e) + 24), &native);
    PravikClass* k = pravik::ClassOf<TavroEngine::Object>();
    EXPECT_EQ(pravik_field_get_offset(pravik_class_get_field_from_name(k, "m_InstanceID")), 16u);
    EXPECT_EQ(pravik_field_get_offset(pravik_class_get_field_from_name(k, "m_CachedPtr")), 24u);
}

TEST(Layout, BoxedValueStartsAt16)
{
    game::Stats stats{40, 1.5f};
    pravik::Object* box = pravik_value_box(pravik::ClassOf<game::Stats>(), &stats);
    EXPECT_EQ(pravik_object_unbox(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(At<int32_t>(box, 16), 40);
    // The int and the float take 4 bytes each after the 16-byte header: 24 in all, with speed at
    // 16 + 4 = 20.
    EXPECT_EQ(pravik_class_instance_size(pravik::ClassOf<game::Stats>()), 16 + 8);
    // Field offsets of a value type count the header, as in its boxed form.
    EXPECT_EQ(
        pravik_field_get_offset(pravik_class_get_field_from_name(pravik::ClassOf<game::Stats>(), "speed")),
        20u);
}

} // namespace
