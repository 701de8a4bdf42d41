/*
 * Checks that a version text packs into a 32-bit number with one decimal digit or type code to
 * each nibble, so that plain integer comparison orders versions. Expected values are put together
 * by a helper from separate fields, which keeps the tables readable.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/strings/VersionNumber.h"

namespace
{
// Builds the expected number from its eight nibbles, highest field first.
uint32_t Nibbles(uint32_t majorTens, uint32_t majorUnits, uint32_t minor, uint32_t patch, uint32_t type,
                 uint32_t hundreds, uint32_t tens, uint32_t units)
{
    return majorTens << 28 | majorUnits << 24 | minor << 20 | patch << 16 | type << 12 | hundreds << 8 |
           tens << 4 | units;
}
} // namespace

TEST(VersionNumber, PacksEachFieldIntoItsNibble)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // "10.1.2a7" becomes 0x10124007. A text without a type letter packs like "f" with the code 8,
    // an unknown letter such as "x" gives 0, and of "1234" only the first three digits are kept.
    const Case cases[] = {
        {"3.4.2f5", Nibbles(0, 3, 4, 2, 8, 0, 0, 5)},    {"5.0.0b12", Nibbles(0, 5, 0, 0, 6, 0, 1, 2)},
        {"10.1.2a7", Nibbles(1, 0, 1, 2, 4, 0, 0, 7)},   {"5", Nibbles(0, 5, 0, 0, 8, 0, 0, 0)},
        {"5.", Nibbles(0, 5, 0, 0, 8, 0, 0, 0)},         {"2.6.1p123", Nibbles(0, 2, 6, 1, 10, 1, 2, 3)},
        {"2.6.1r1234", Nibbles(0, 2, 6, 1, 8, 1, 2, 3)}, {"4.6.9D1", Nibbles(0, 4, 6, 9, 2, 0, 0, 1)},
        {"4.6.9x1", Nibbles(0, 4, 6, 9, 0, 0, 0, 1)},    {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackVersionString(c.text), c.expected) << c.text;
    // A second digit '9' is not taken into the major number.
    EXPECT_EQ(PackVersionString("19.1") >> 24, 0x01u);
}

TEST(VersionNumber, PackedNumbersCompareInVersionOrder)
{
    const char* ordered[] = {"3.4.2a1", "3.4.2b1", "3.4.2f1", "3.4.2p1",
                             "3.4.3a1", "3.5.0f1", "4.0.0f1", "10.0.0f1"};
    // Comparing neighbours is enough, since less-than carries over along the list.
    for (size_t i = 1; i < sizeof(ordered) / sizeof(ordered[0]); ++i)
        EXPECT_LT(PackVersionString(ordered[i - 1]), PackVersionString(ordered[i])) << ordered[i];
    EXPECT_EQ(PackVersionString("3.4.2f1"), PackVersionString("3.4.2r1"));
}
