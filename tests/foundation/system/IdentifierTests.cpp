/*
 * Checks the text forms of GUIDs and 128-bit hashes, the CRC-32 and string hash values, the
 * splitting of file times into words, and the process-wide copy buffer. The expected values are
 * fixed constants, except for created GUIDs, where only the marker bits and the lack of duplicates
 * can be checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/foundation/system/Checksums.h"
#include "runtime/foundation/system/FileTime.h"
#include "runtime/foundation/system/GUID.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/foundation/system/SystemCopyBuffer.h"

TEST(Identifiers, GUIDTextIsTheFourWordsInMachineOrder)
{
    TavroGUID guid;
    guid.data[0] = 0x01234567u;
    guid.data[1] = 0x89abcdefu;
    guid.data[2] = 0u;
    guid.data[3] = 0xFFFFFFFFu;
    // Each word prints as a number of eight digits, highest first and with leading zeros, however
    // its bytes lie in memory.
    EXPECT_EQ(GUIDToHexString(guid), "0123456789abcdef00000000ffffffff");
}

TEST(Identifiers, CreatedGUIDsDifferAndCarryTheRandomVersion)
{
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i)
    {
        TavroGUID guid = CreateGUID();
        unsigned char bytes[16];
        std::memcpy(bytes, guid.data, 16);
        // These masks look at the bytes in memory order. The high half of byte 6 holds version 4,
        // and the top two bits of byte 8 must be 10, so that byte ranges from 0x80 to 0xBF.
        EXPECT_EQ(bytes[6] & 0xF0, 0x40);
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);
        seen.insert(std::string(GUIDToHexString(guid)));
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST(Identifiers, Hash128TextIsOneByteAfterAnother)
{
    Hash128 hash;
    EXPECT_EQ(std::string(Hash128ToHexString(hash)), std::string(32, '0'));
    // 17 is 0x11, so each byte shows its index twice: byte 10 is 170, or "aa". A swapped pair of
    // bytes would show at once.
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(i * 17);
    EXPECT_EQ(Hash128ToHexString(hash), "00112233445566778899aabbccddeeff");
}

TEST(Checksums, CRC32MatchesTheStandardCheckValue)
{
    const char* check = "123456789";
    EXPECT_EQ(CRC32Finalize(CRC32Update(CRC32Init(), check, 9)), 0xCBF43926u);
    // Fed in pieces it gives the same.
    uint32_t crc = CRC32Update(CRC32Init(), check, 4);
    // The running value is passed on unfinalized; finalizing comes once, after the last piece.
    crc = CRC32Update(crc, check + 4, 5);
    EXPECT_EQ(CRC32Finalize(crc), 0xCBF43926u);
    EXPECT_EQ(CRC32Finalize(CRC32Update(CRC32Init(), "", 0)), 0u);
}

TEST(Checksums, StringHashIsFnv1aWithTheFinalMix)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Values worked out separately from the published FNV-1a constants and the mix.
    const Case cases[] = {
        {"", 0x5902879eu},
        {"a", 0xd94aa0cfu},
        {"\xe9", 0xf0a9d8ecu}, // a byte above 127 is taken sign-extended
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeStringHash32(c.text), c.expected) << c.text;
}

TEST(FileTimes, SecondsSplitIntoHighAndLowWords)
{
    FileTime time = FileTimeFromSeconds(0x0000123456789ABCll);
    EXPECT_EQ(time.secondsHigh, 0x1234u);
    EXPECT_EQ(time.fraction, 0u);
    EXPECT_EQ(time.secondsLow, 0x56789ABCu);
    EXPECT_EQ(time.Seconds(), 0x0000123456789ABCll);
    EXPECT_EQ(FileTime(), FileTimeFromSeconds(0));
}

TEST(SystemCopyBuffer, KeepsOneTextForTheProcess)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("copied");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied");
    // Empties the buffer again, because the first check expects it empty and would fail when the
    // test is repeated in the same process.
    SetSystemCopyBuffer("");
}
