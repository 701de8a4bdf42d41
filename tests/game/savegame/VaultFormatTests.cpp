// The stored bytes of entries: layout, replacement, deletion, renaming and
// encryption, as files and preferences hold them.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/savegame/VaultTypeHash.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/security/Cryptography.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace VaultFormatTests
{
namespace
{
using game::Vault;
using System::String;

// The length field 0A 00 00 00 counts what follows it: 0xFF, four hash bytes, a four-byte body
// (count 3, then "abc") and the terminator 0x7B, so 1 + 4 + 4 + 1 = 10. The explicit size 17 is
// needed because the bytes include zeros, and a std::string built from the literal alone would
// stop at the first one.
const std::string kAbcUnderA("\x7E\x01\x61\x0A\x00\x00\x00\xFF\xEE\xF1\xE9\xFD\x03\x61\x62\x63\x7B", 17);
// The body is the int32 5, low byte first. It takes four bytes like the text body above, so the
// length is again 10.
const std::string kFiveUnderB("\x7E\x01\x62\x0A\x00\x00\x00\xFF\x56\x08\xA8\xE2\x05\x00\x00\x00\x7B", 17);

TEST(VaultTypeHash, HashesTheUtf16UnitsOfTheName)
{
    EXPECT_EQ(static_cast<uint32_t>(game::VaultTypeHash::Get(u"abc")), 0x7AAF7D48u);
    EXPECT_EQ(game::VaultTypeHash::Get(u""), 0);
    // The headers of the stored examples name these two.
    EXPECT_EQ(static_cast<uint32_t>(game::VaultTypeHash::Get(u"System.String")), 0xFDE9F1EEu);
    // Headers store the hash low byte first, so 0xE2A80856 appears as 56 08 A8 E2 in kFiveUnderB.
    EXPECT_EQ(static_cast<uint32_t>(game::VaultTypeHash::Get(u"System.Int32")), 0xE2A80856u);
}

using VaultFormat = VaultTest;

TEST_F(VaultFormat, ATextUnderATagIsOneEntryOfMarkerTagLengthHeaderBodyAndTerminator)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), kAbcUnderA);
    EXPECT_EQ(Vault::Load<String*>(Id("save.txt", "tag=a"))->ToUtf8(), "abc");
}

// Short ASCII tags and the others (long, or with characters beyond ASCII)
// take different paths into the header; both store the tag as the binary
// writer stores a string: its byte count (7 bits a byte), then its UTF-8 bytes.
TEST_F(VaultFormat, EveryTagIsStoredAsItsByteCountThenItsUtf8Bytes)
{
    // The sizes lie on both sides of 100 and of 128, where the count starts to need a second byte.
    // The last tag has three characters but four UTF-8 bytes, so a count of characters would be
    // caught.
    for (const std::string& tag : {std::string("a"), std::string(100, 't'), std::string(101, 'u'),
                                   std::string(200, 'v'), std::string("t\xC3\xBCr")})
    {
        SCOPED_TRACE(tag.size());
        // Without this the entries of earlier tags would stay in the file behind the new one, and
        // both the whole-file comparison and the tag count of 1 would fail.
        std::remove(PathOf("tags.txt").c_str());
        game::VaultWriter* writer = Vault::CreateWriter(Id("tags.txt"));
        writer->Write<String*>(Str("abc"), String::New(tag));
        writer->Save(true);
        writer->Dispose();
        // The low seven bits go first, with the top bit set to say that another byte follows. For
        // 200 this gives 0x80 | 0x48 = 0xC8, then 200 >> 7 = 1. Two bytes are enough for tags
        // below 16384 bytes.
        const std::string count = tag.size() < 0x80
                                      ? std::string(1, char(tag.size()))
                                      : std::string{char(0x80 | (tag.size() & 0x7F)), char(tag.size() >> 7)};
        // substr(3) drops the marker, the count and the tag "a". The rest fits any tag unchanged,
        // because the length field counts from the header on and leaves the tag out.
        EXPECT_EQ(ReadTestFile(PathOf("tags.txt")), "\x7E" + count + tag + kAbcUnderA.substr(3));
        pravik::Array<String*>* tags = Vault::GetTags(Id("tags.txt"));
        ASSERT_EQ(tags->Length(), 1u);
        EXPECT_EQ(tags->Data()[0]->ToUtf8(), tag);
    }
}

TEST_F(VaultFormat, PreferencesHoldTheSameBytesAsOneBase64Text)
{
    Vault::Save<String*>(Str("abc"), Str("save.txt?tag=a&location=playerprefs"));
    // The key is the part of the identifier before the '?'. The 17 bytes of kAbcUnderA encode to
    // 24 characters, with one '=' because the last group has two bytes.
    EXPECT_EQ(m_Preferences.m_Strings["save.txt"], "fgFhCgAAAP/u8en9A2FiY3s=");
    EXPECT_EQ(Vault::Load<String*>(Str("save.txt?tag=a&location=playerprefs"))->ToUtf8(), "abc");
}

TEST_F(VaultFormat, ANewTagGoesInFrontAndARewrittenTagReplacesItsEntry)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    Vault::Save<int32_t>(5, Id("save.txt", "tag=b"));
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), kFiveUnderB + kAbcUnderA);

    // Replacing does not happen in place: the old entry is dropped and the new one goes in front,
    // so the order turns from b, a into a, b.
    Vault::Save<String*>(Str("xyz"), Id("save.txt", "tag=a"));
    pravik::Array<String*>* tags = Vault::GetTags(Id("save.txt"));
    ASSERT_EQ(tags->Length(), 2u);
    EXPECT_EQ(tags->Data()[0]->ToUtf8(), "a");
    EXPECT_EQ(tags->Data()[1]->ToUtf8(), "b");
    EXPECT_EQ(Vault::Load<String*>(Id("save.txt", "tag=a"))->ToUtf8(), "xyz");
    EXPECT_EQ(Vault::Load<int32_t>(Id("save.txt", "tag=b")), 5);
}

TEST_F(VaultFormat, AnEncryptedEntryKeepsItsHeaderReadableAndLoadsWithThePasswordAlone)
{
    Vault::Save<int32_t>(5, Id("secret.txt", "tag=e&encrypt=true&password=p"));
    std::string bytes = ReadTestFile(PathOf("secret.txt"));
    // The length 27 counts 0x7F, 0xFF, the hash (4), the size C (4), 16 encrypted bytes and the
    // terminator. Marker, tag and length field add 7, which makes 34. The four-byte body has grown
    // to 16 bytes, while the type hash can still be read without the password.
    ASSERT_EQ(bytes.size(), 34u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x7E\x01\x65\x1B\x00\x00\x00", 7)); // L 27
    EXPECT_EQ(bytes.substr(7, 6), std::string("\x7F\xFF\x56\x08\xA8\xE2", 6));
    EXPECT_EQ(bytes.substr(13, 4), std::string("\x10\x00\x00\x00", 4)); // C 16
    EXPECT_EQ(bytes.back(), '\x7B');

    // The identifier leaves out encrypt=true, so the load has to learn from the stored entry that
    // the body is encrypted.
    EXPECT_EQ(Vault::Load<int32_t>(Id("secret.txt", "tag=e&password=p")), 5);
    // Equal bodies under one password encrypt alike.
    Vault::Save<int32_t>(5, Id("again.txt", "tag=e&encrypt=true&password=p"));
    EXPECT_EQ(ReadTestFile(PathOf("again.txt")), bytes);
}

TEST_F(VaultFormat, EncryptionIsDecidedPerEntry)
{
    Vault::Save<int32_t>(7, Id("mixed.txt", "tag=plain"));
    Vault::Save<int32_t>(8, Id("mixed.txt", "tag=hidden&encrypt=true&password=p"));
    // One reader with one password serves both entries. The password must not be applied to
    // "plain", whose header lacks the 0x7F.
    game::VaultReader* reader = Vault::CreateReader(Id("mixed.txt", "password=p"));
    EXPECT_EQ(reader->Read<int32_t>(Str("hidden")), 8);
    EXPECT_EQ(reader->Read<int32_t>(Str("plain")), 7);
    reader->Dispose();
}

TEST_F(VaultFormat, AWrongPasswordFailsAndLoadsNothing)
{
    Vault::Save<int32_t>(5, Id("secret.txt", "tag=e&encrypt=true&password=p"));
    // The exception passes out of Load to the caller, unlike a missing tag or a wrong type, which
    // are logged and give the default value.
    EXPECT_TRUE(Raises<System::Security::Cryptography::CryptographicException>(
        [&] { Vault::Load<int32_t>(Id("secret.txt", "tag=e&password=q")); }));
}

TEST_F(VaultFormat, RenamingATagKeepsItsLengthAndTheEntriesAfterIt)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    Vault::Save<int32_t>(5, Id("save.txt", "tag=b"));
    Vault::Rename(Id("save.txt", "tag=b"), Id("save.txt", "tag=c"));
    std::string renamed = kFiveUnderB;
    // Index 2 is the tag's single character, after the marker and the count. The new tag is as
    // long as the old one, so no other byte may change.
    renamed[2] = 'c';
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), renamed + kAbcUnderA);
    EXPECT_EQ(Vault::Load<String*>(Id("save.txt", "tag=a"))->ToUtf8(), "abc");

    // Renaming a tag that is not stored changes nothing and creates no entry "d".
    Vault::Rename(Id("save.txt", "tag=missing"), Id("save.txt", "tag=d"));
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), renamed + kAbcUnderA);
}

TEST_F(VaultFormat, DeletingATagKeepsTheOthersAndDeletingNothingStoredMakesNoFile)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    Vault::Save<int32_t>(5, Id("save.txt", "tag=b"));
    Vault::Delete(Id("save.txt", "tag=b"));
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), kAbcUnderA);
    Vault::Delete(Id("save.txt", "tag=a"));
    // Deleting the last entry leaves an empty file, not an absent one; for an absent file
    // ReadTestFile gives "<missing>".
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), "");

    Vault::Delete(Id("never.txt", "tag=a"));
    EXPECT_FALSE(Vault::Exists(Id("never.txt")));
    Vault::Delete(Str("never.txt?tag=a&location=playerprefs"));
    EXPECT_TRUE(m_Preferences.m_Strings.empty());
}

TEST_F(VaultFormat, AppendsToPreferencesLeaveOneBase64TextOfBothParts)
{
    Vault::AppendRaw(ArrayOf(std::string("\x01\x00", 2)), Str("log?location=prefs"));
    Vault::AppendRaw(ArrayOf("xyz"), Str("log?location=prefs"));
    // The stored text has to be decoded, extended and encoded again. Joining the two encodings
    // would give "AQA=eHl6", with padding in the middle.
    EXPECT_EQ(m_Preferences.m_Strings["log"], "AQB4eXo=");
    // Exact bytes come back, zero bytes included.
    Vault::SaveRaw(ArrayOf(std::string("ab\0\0", 4)), Str("zeros?location=prefs"));
    EXPECT_EQ(Bytes(Vault::LoadRaw(Str("zeros?location=prefs"))), std::string("ab\0\0", 4));
}

TEST_F(VaultFormat, AppendsToAFileAddTheBytesAfterTheOldOnes)
{
    Vault::SaveRaw(Str("one"), Id("raw.bin"));
    Vault::AppendRaw(Str("two"), Id("raw.bin"));
    EXPECT_EQ(ReadTestFile(PathOf("raw.bin")), "onetwo");
    EXPECT_FALSE(Vault::Exists(Id("raw.bin.vaultstore")));
}

TEST_F(VaultFormat, ADataSetEndsAtAZeroByteWhereAnEntryWouldBegin)
{
    // The entry fills the first 17 bytes. At offset 17, where a marker 0x7E would begin the next
    // entry, stands a zero, so the eight padding bytes are not taken for entries.
    WriteTestFile(PathOf("padded.txt"), kAbcUnderA + std::string(8, '\0'));
    pravik::Array<String*>* tags = Vault::GetTags(Id("padded.txt"));
    ASSERT_EQ(tags->Length(), 1u);
    EXPECT_EQ(Vault::Load<String*>(Id("padded.txt", "tag=a"))->ToUtf8(), "abc");
}

TEST_F(VaultFormat, TheHeaderTableTakesOldKeysAndSkipsTerminatorBytes)
{
    // An old one-byte header (key 2: int32) and a header with 0x7B among its codes.
    WriteTestFile(PathOf("old.txt"),
                  std::string("\x7E\x01o\x06\x00\x00\x00\x02\x09\x00\x00\x00\x7B"
                              "\x7E\x01n\x0A\x00\x00\x00\x7B\xFF\x56\x08\xA8\xE2\x03\x00\x00\x00",
                              31) +
                      "\x7B");
    // The length 6 of "o" covers the one-byte key, the four-byte body and the terminator; there is
    // no 0xFF and no hash. The entry "n" therefore begins at offset 7 + 6 = 13.
    EXPECT_EQ(Vault::Load<int32_t>(Id("old.txt", "tag=o")), 9);
    EXPECT_EQ(Vault::Load<int32_t>(Id("old.txt", "tag=n")), 3);
}

TEST_F(VaultFormat, AMismatchedOrMissingEntryIsLoggedAndGivesTheDefaultUnread)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    ReportCapture reports;
    // The body 03 61 62 63 read as an int32 would give 0x63626103, so a 0 shows that the stored
    // bytes were not taken for a number.
    EXPECT_EQ(Vault::Load<int32_t>(Id("save.txt", "tag=a")), 0);
    EXPECT_TRUE(reports.Contains("not System.Int32"));
    EXPECT_EQ(Vault::Load<String*>(Id("save.txt", "tag=zz")), nullptr);
    EXPECT_TRUE(reports.Contains("no entry 'zz'"));
}

TEST_F(VaultFormat, AValueWithoutASerialiserIsRefusedBeforeAnythingIsStored)
{
    Vault::Save<String*>(Str("abc"), Id("save.txt", "tag=a"));
    ReportCapture reports;
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&]
        { Vault::Save<game::VaultSettings*>(pravik::New<game::VaultSettings>(), Id("save.txt", "tag=a")); }));
    EXPECT_TRUE(reports.Contains("no serialiser writes"));
    // The refused save used the same tag, so a writer that dropped the old entry before looking
    // for a serialiser would have lost "abc".
    EXPECT_EQ(ReadTestFile(PathOf("save.txt")), kAbcUnderA);
}

} // namespace
} // namespace VaultFormatTests
