// Byte-order conversion: reversal only between differing resolved orders,
// reads range-checked before they touch the array.
#include <gtest/gtest.h>

#include "game/plugins/photo_metadata/EndianConverter.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace EndianConverterTests
{
namespace
{
using game::EndianConverter;
using game::Endianness;
using photo_test::Managed;
using photo_test::Native;
using photo_test::Raises;

// Native stands for the host's order and is resolved before the two orders are compared. On a
// little-endian host Native to Little therefore copies the bytes as they are, while Native to Big
// reverses them.
TEST(EndianConverter, ReversesOnlyWhenTheResolvedOrdersDiffer)
{
    struct Case
    {
        Endianness from, to;
        bool reversed;
    } cases[] = {
        {Endianness::Native, Endianness::Little, false}, {Endianness::Little, Endianness::Native, false},
        {Endianness::Native, Endianness::Big, true},     {Endianness::Big, Endianness::Little, true},
        {Endianness::Big, Endianness::Big, false},       {Endianness::Native, Endianness::Native, false},
    };
    ASSERT_EQ(EndianConverter::NativeOrder(), Endianness::Little) << "the tests assume a little-endian host";
    for (const Case& c : cases)
    {
        // The 9s on either side are guards. Start 1 and count 3 must select 1, 2, 3 and nothing
        // else, so a wrong offset or length would put a 9 into the result or change its size.
        auto* copy = EndianConverter::Reorder(Managed({9, 1, 2, 3, 9}), 1, 3, c.from, c.to);
        EXPECT_EQ(Native(copy), c.reversed ? photo_test::Bytes({3, 2, 1}) : photo_test::Bytes({1, 2, 3}))
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    }
}

TEST(EndianConverter, ReadsAndWritesValuesInEitherOrder)
{
    auto* bytes = Managed({0x12, 0x34});
    EXPECT_EQ(EndianConverter::ToUInt16(bytes, 0, Endianness::Big, Endianness::Native), 0x1234);
    EXPECT_EQ(EndianConverter::ToUInt16(bytes, 0, Endianness::Little, Endianness::Native), 0x3412);
    // The width of the result follows from the argument's type: 8u is a 32-bit value and gives
    // four bytes, the char16_t below gives two.
    EXPECT_EQ(Native(EndianConverter::GetBytes(8u, Endianness::Native, Endianness::Big)),
              photo_test::Bytes({0, 0, 0, 8}));
    EXPECT_EQ(Native(EndianConverter::GetBytes(char16_t{0x0102}, Endianness::Native, Endianness::Big)),
              photo_test::Bytes({1, 2}));
    // 0x3FF0 followed by six zero bytes is 1.0 as an IEEE 754 double: sign 0, biased exponent
    // 0x3FF, empty mantissa.
    auto* wide = Managed({0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(EndianConverter::ToFloat64(wide, 0, Endianness::Big, Endianness::Native), 1.0);
    EXPECT_EQ(EndianConverter::BigSource()->ToInt32(Managed({0xFF, 0xFF, 0xFF, 0xFE}), 0), -2);
    // The last byte, 0x80, must end up as bits 56 to 63, which fails if the upper half is
    // assembled in 32 bits.
    EXPECT_EQ(EndianConverter::LittleSource()->ToUInt64(Managed({1, 0, 0, 0, 0, 0, 0, 0x80}), 0),
              0x8000000000000001ull);
}

TEST(EndianConverter, AReadPastTheEndRaisesAndReadsNothing)
{
    // With four bytes, a 4-byte read at 1 would end at 5, and index 4 is already one past the last
    // byte.
    auto* bytes = Managed({1, 2, 3, 4});
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&] { EndianConverter::ToUInt32(bytes, 1, Endianness::Big, Endianness::Native); }));
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&] { EndianConverter::ToUInt16(bytes, 4, Endianness::Big, Endianness::Native); }));
    // 2^40 cut down to 32 bits is 0, a valid index, so the range check has to use the full 64-bit
    // value.
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&] { EndianConverter::ToUInt16(bytes, int64_t{1} << 40, Endianness::Big, Endianness::Native); }));
    EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>(
        [&] { EndianConverter::ToUInt16(bytes, -1, Endianness::Big, Endianness::Native); }));
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&] { EndianConverter::Reorder(bytes, 2, 3, Endianness::Big, Endianness::Native); }));
}

} // namespace
} // namespace EndianConverterTests
