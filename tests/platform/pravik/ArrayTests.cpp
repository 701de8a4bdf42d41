// Managed arrays: creation, bounds, copying.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace
{

TEST(Arrays, NewArraysAreZeroedAndKnowTheirClass)
{
    // Five doubles must start at zero, and the class must be the very pointer that the array class
    // lookup returns.
    System::Array* a = pravik_array_new(pravik::ClassOf<double>(), 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pravik_array_length(a), 5u);
    EXPECT_EQ(pravik_object_get_class(a), pravik_array_class_get(pravik::ClassOf<double>(), 1));
    EXPECT_EQ(a->ElementSize(), 8u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(*static_cast<double*>(a->ElementAddress(i)), 0.0);
    EXPECT_EQ(pravik_array_length(nullptr), 0u);
    EXPECT_EQ(pravik_array_new(pravik::ClassOf<int32_t>(), 0)->Length(), 0u);
    EXPECT_EQ(pravik_array_class_get(pravik::ClassOf<int32_t>(), 2), nullptr); // one dimension only

    auto* stats = pravik::Array<game::Stats>::New(2);
    (*stats)[1] = {9, 1.0f};
    EXPECT_EQ(static_cast<game::Stats*>(stats->ElementAddress(1))->health, 9);
}

TEST(Arrays, IndexingOutsideRaisesIndexOutOfRange)
{
    auto* a = pravik::Array<int32_t>::New(3);
    // The bad indices are one below the range, the length itself, and 2^33, which would turn into
    // the valid index 0 if it were cut to 32 bits.
    for (int64_t bad : {int64_t{-1}, int64_t{3}, int64_t{1} << 33})
    {
        try
        {
            (*a)[bad] = 1;
            ADD_FAILURE() << bad;
        }
        catch (const pravik::ManagedException& e)
        {
            EXPECT_NE(e.As<System::IndexOutOfRangeException>(), nullptr);
        }
    }
}

TEST(Arrays, CopyHandlesOverlapAndChecksTypesAndBounds)
{
    auto* a = pravik::Array<int32_t>::New({1, 2, 3, 4, 5});
    // The ranges overlap by three elements, and the result must be 1, 1, 2, 3, 4. A plain forward
    // copy would spread the first 1 over the whole array.
    System::Array::Copy(a, 0, a, 1, 4);
    EXPECT_EQ((*a)[0], 1);
    EXPECT_EQ((*a)[4], 4);
    auto* floats = pravik::Array<float>::New(5);
    // int32 and float have the same size, so this must be refused by type.
    EXPECT_THROW(System::Array::Copy(a, 0, floats, 0, 5), pravik::ManagedException);
    // Four elements from index 2 would end at 6, past the length of 5.
    EXPECT_THROW(System::Array::Copy(a, 2, a, 0, 4), pravik::ManagedException);
    // Arrays of references copy into arrays of a base class.
    auto* bosses = pravik::Array<game::Boss*>::New({pravik::New<game::Boss>()});
    auto* enemies = pravik::Array<game::Enemy*>::New(1);
    System::Array::Copy(bosses, 0, enemies, 0, 1);
    EXPECT_EQ((*enemies)[0], (*bosses)[0]);
    System::Array::Clear(enemies, 0, 1);
    EXPECT_EQ((*enemies)[0], nullptr);
}

} // namespace
