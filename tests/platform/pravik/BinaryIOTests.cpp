// The class library's binary reader and writer, Base64 and file API, as the
// save plug-in's bytes depend on them.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "platform/pravik/Convert.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/io/BinaryReader.h"
#include "platform/pravik/io/BinaryWriter.h"
#include "platform/pravik/io/File.h"
#include "tests/platform/pravik/ByteArrays.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
using System::String;
using System::IO::BinaryReader;
using System::IO::BinaryWriter;
using System::IO::MemoryStream;

// Copies by length and not up to a terminator, so zero bytes stay in the string.
std::string Bytes(pravik::Array<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
}

// True only if the managed exception can be seen as an E. A call that returns normally or raises
// another managed type gives false, and E has to be named by the caller.
template <typename E, typename F> bool Raises(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.As<E>() != nullptr;
    }
    return false;
}

TEST(BinaryWriter, WritesLittleEndianNumbersUtf8CharactersAndCountedStrings)
{
    auto* stream = pravik::New<MemoryStream>();
    auto* writer = pravik::New<BinaryWriter>(stream);
    writer->Write(int32_t{5});
    writer->Write(int16_t{-2});
    writer->Write(true);
    writer->Write(u'\u00e9');
    writer->Write(String::New("abc"));
    writer->Write(String::Empty());
    writer->Write(System::Decimal{1, 2, 3, 0x80020000u});
    // The bytes are the int32, the int16, the bool, two UTF-8 bytes for the character, the count 3
    // with its text, and a single zero for the empty string, 14 in all. The literal is split
    // before "abc" because those letters would otherwise be read as part of the hex escape. The
    // explicit length keeps the zero bytes.
    std::string expected("\x05\x00\x00\x00\xfe\xff\x01\xc3\xa9\x03"
                         "abc\x00",
                         14);
    // A decimal is written as its four 32-bit parts in the order they are given, each with the low
    // byte first.
    expected += std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\0\0\x02\x80", 16);
    EXPECT_EQ(Bytes(stream->ToArray()), expected);

    // Writer and reader work on the same stream and position, so it is rewound before reading.
    stream->set_Position(0);
    auto* reader = pravik::New<BinaryReader>(stream);
    EXPECT_EQ(reader->ReadInt32(), 5);
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadChar(), u'\u00e9');
    EXPECT_EQ(reader->ReadString()->ToUtf8(), "abc");
    EXPECT_EQ(reader->ReadString()->Length(), 0);
    EXPECT_EQ(reader->ReadDecimal(), (System::Decimal{1, 2, 3, 0x80020000u}));
}

TEST(BinaryWriter, LongStringsCountInSevenBitGroups)
{
    auto* stream = pravik::New<MemoryStream>();
    pravik::New<BinaryWriter>(stream)->Write(String::New(std::string(200, 'x')));
    std::string bytes = Bytes(stream->ToArray());
    ASSERT_EQ(bytes.size(), 202u);
    // 200 is 1 * 128 + 72. The low group 72 comes first with the top bit set to say that more
    // follows, 0x48 + 0x80 = 0xC8, and then comes 1.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xC8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x01);
}

// A writer over a memory stream appends straight into its array; growing,
// writing over bytes after a seek back, leaving a gap after a seek past the
// end, and refusing a read-only or closed stream all still hold.
TEST(BinaryWriter, OverAMemoryStreamGrowsOverwritesLeavesZeroGapsAndRefuses)
{
    auto* stream = pravik::New<MemoryStream>();
    auto* writer = pravik::New<BinaryWriter>(stream);
    for (int32_t i = 0; i < 100; ++i)
        writer->Write(i); // past the first array of 256 bytes
    EXPECT_EQ(stream->get_Length(), 400);
    // Position 4 is the start of the second number. Overwriting it moves the position to 8 and
    // leaves the length at 400.
    stream->set_Position(4);
    writer->Write(int32_t{-1});
    EXPECT_EQ(stream->get_Length(), 400);
    EXPECT_EQ(stream->get_Position(), 8);
    // Two bytes past the end, so the write must fill 400 and 401 with zeros and put 7 at 402, for
    // a length of 403.
    stream->set_Position(402);
    writer->Write(uint8_t{7});
    std::string bytes = Bytes(stream->ToArray());
    ASSERT_EQ(bytes.size(), 403u);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\0\0\0\0\xff\xff\xff\xff\x02\0\0\0", 12));
    // The tail starts with the last number, 99 or 0x63, followed by the two gap bytes and the 7.
    EXPECT_EQ(bytes.substr(396), std::string("\x63\0\0\0\0\0\x07", 7));

    auto* readOnly = pravik::New<MemoryStream>(pravik::Array<uint8_t>::New(8), false);
    EXPECT_TRUE(
        Raises<System::NotSupportedException>([&] { pravik::New<BinaryWriter>(readOnly)->Write(1); }));
    // A stream over a given array cannot grow: the int32 fills its four bytes and one more byte is
    // refused.
    auto* fixed = pravik::New<MemoryStream>(pravik::Array<uint8_t>::New(4));
    auto* fixedWriter = pravik::New<BinaryWriter>(fixed);
    fixedWriter->Write(int32_t{1});
    EXPECT_TRUE(Raises<System::NotSupportedException>([&] { fixedWriter->Write(uint8_t{2}); }));
    // The writer was made before the stream was closed, so the refusal has to come from the state
    // of the stream at the time of the write.
    stream->Close();
    EXPECT_TRUE(Raises<System::ObjectDisposedException>([&] { writer->Write(1); }));
}

TEST(BinaryReader, ReadsPastTheEndRaiseEndOfStreamBeforeAllocating)
{
    // The cases are three bytes where an int32 needs four, a string that claims five bytes but has
    // two, and a count whose groups add up to 0x7FFFFFFF. The last would ask for about 2 GB if the
    // count were not checked against the stream first.
    struct Case
    {
        std::string bytes;
        int what; // 0 int32, 1 string
    } cases[] = {{std::string("\x01\x02\x03", 3), 0},
                 {std::string("\x05"
                              "ab",
                              3),
                  1},
                 {std::string("\xff\xff\xff\xff\x07", 5), 1}};
    for (const Case& c : cases)
    {
        auto* reader = pravik::New<BinaryReader>(pravik::New<MemoryStream>(ArrayOf(c.bytes)));
        EXPECT_TRUE(Raises<System::IO::EndOfStreamException>(
            [&]
            {
                if (c.what == 0)
                    reader->ReadInt32();
                else
                    reader->ReadString();
            }))
            << c.what;
    }
}

TEST(Convert, Base64RoundTripsWithPaddingAndRejectsBadText)
{
    // Lengths 0 to 3 cover each amount of padding, and the last entry has bytes that are not text.
    for (const std::string& plain :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\0\xff", 3)})
    {
        String* text = System::Convert::ToBase64String(ArrayOf(plain));
        EXPECT_EQ(text->Length() % 4, 0);
        EXPECT_EQ(Bytes(System::Convert::FromBase64String(text)), plain);
    }
    EXPECT_EQ(System::Convert::ToBase64String(ArrayOf("foob"))->ToUtf8(), "Zm9vYg==");
    // In turn: a length that is not a multiple of four, a character outside the alphabet, padding
    // in the middle, and nothing but padding.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z=9v", "===="})
        EXPECT_TRUE(
            Raises<System::FormatException>([&] { System::Convert::FromBase64String(String::New(bad)); }))
            << bad;
}

TEST(File, FilesAndFoldersAreMadeListedReplacedAndRemoved)
{
    TemporaryFolder folder;
    using System::IO::Directory;
    using System::IO::File;
    String* sub = String::New(folder / "a/b");
    // Neither folder exists yet, so the missing parent has to be made as well.
    Directory::CreateDirectory(sub);
    EXPECT_TRUE(Directory::Exists(sub));
    WriteTestFile(folder / "a/b/one.txt", "1");
    WriteTestFile(folder / "a/b/two.dat", "22");
    pravik::Array<String*>* texts = Directory::GetFiles(sub, String::New("*.txt"));
    ASSERT_EQ(texts->Length(), 1u);
    EXPECT_EQ(System::IO::Path::GetFileName(texts->Data()[0])->ToUtf8(), "one.txt");
    // The first file takes the place of the second: one.txt now holds "22" and two.dat is gone.
    File::Replace(String::New(folder / "a/b/two.dat"), String::New(folder / "a/b/one.txt"));
    EXPECT_EQ(ReadTestFile(folder / "a/b/one.txt"), "22");
    EXPECT_FALSE(File::Exists(String::New(folder / "a/b/two.dat")));
    EXPECT_TRUE(Raises<System::IO::FileNotFoundException>(
        [&] { File::ReadAllBytes(String::New(folder / "missing")); }));
    File::Delete(String::New(folder / "missing")); // no error
    // The flag asks for the contents to go too, since the folder still holds b and its file.
    Directory::Delete(String::New(folder / "a"), true);
    EXPECT_FALSE(Directory::Exists(sub));
}

TEST(Path, SplitsFolderNameAndExtension)
{
    using System::IO::Path;
    // The stem ends at the last dot, so "c.d.bin" gives "c.d". A backslash separates like a slash,
    // a trailing separator leaves the name empty, and a path without a folder gives an empty
    // string and not null.
    struct Case
    {
        const char* path;
        const char* directory;
        const char* stem;
        const char* extension;
    } cases[] = {{"save.txt", "", "save", ".txt"},
                 {"/a/b/c.d.bin", "/a/b", "c.d", ".bin"},
                 {"dir\\name", "dir", "name", ""},
                 {"folder/", "folder", "", ""}};
    for (const Case& c : cases)
    {
        String* p = String::New(c.path);
        EXPECT_EQ(Path::GetDirectoryName(p)->ToUtf8(), c.directory) << c.path;
        EXPECT_EQ(Path::GetFileNameWithoutExtension(p)->ToUtf8(), c.stem) << c.path;
        EXPECT_EQ(Path::GetExtension(p)->ToUtf8(), c.extension) << c.path;
    }
}

TEST(Path, RandomFileNamesAreEightAndThreeNameCharactersAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = System::IO::Path::GetRandomFileName()->ToUtf8();
        ASSERT_EQ(name.size(), 12u) << name;
        // Position 8 is the dot between the eight and the three characters. The casts are needed
        // because islower and isdigit are undefined for negative char values.
        for (size_t c = 0; c < name.size(); ++c)
        {
            if (c == 8)
                EXPECT_EQ(name[c], '.') << name;
            else
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[c])) ||
                            std::isdigit(static_cast<unsigned char>(name[c])))
                    << name;
        }
        // The set drops repeats, so its final size counts the distinct names.
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 20u) << "36^11 names: a repeat means the draws are not random";
}

} // namespace
