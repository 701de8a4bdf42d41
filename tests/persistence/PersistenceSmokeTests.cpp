#include <gtest/gtest.h>

#include "runtime/foundation/containers/dynamic_array.h"

TEST(DynamicArray, GrowsOneTwoFour)
{
    dynamic_array<int> values(kMemSerialization);
    values.emplace_back(1);
    EXPECT_EQ(values.capacity(), 1u);
    values.emplace_back(2);
    EXPECT_EQ(values.capacity(), 2u);
    values.emplace_back(3);
    EXPECT_EQ(values.capacity(), 4u);
    EXPECT_EQ(values.get_label(), kMemSerialization);
}
