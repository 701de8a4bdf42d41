// Damaged save data: every cut and every flipped byte of a stored data set
// either loads or fails with a logged error and an exception, and a save
// over damaged data leaves the file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "game/savegame/VaultInvalidDataException.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace VaultCorruptionTests
{
namespace
{
using game::Vault;
using System::String;

using VaultCorruption = VaultTest;

// A data set of several shapes, encrypted and plain.
std::string StoredDataSet(VaultTest& test, const std::string& path, String* id, String* idEncrypted)
{
    (void)test;
    // The three saves go into one file under different tags. With an identifier ending in "tag=a",
    // the appended "x" makes the second tag "ax". The path must name the same file as both
    // identifiers, since the bytes are read back from it.
    Vault::Save<String*>(String::New("abc"), id);
    auto* list = pravik::New<System::Collections::Generic::List<int32_t>>();
    list->Add(1);
    list->Add(2);
    Vault::SaveList(list, String::Concat(id, String::New("x")));
    Vault::Save<int32_t>(5, idEncrypted);
    return ReadTestFile(path);
}

// Loads everything; true when it loaded, false when it failed as damaged
// data may (an exception of the plug-in or the class library).
bool LoadsOrFailsCleanly(String* id)
{
    // Only managed exceptions count as a proper failure. Anything else thrown from here leaves the
    // function and fails the test.
    try
    {
        Vault::LoadAll(id);
        // Listing the tags is a second way through the same bytes, so it is tried whenever loading
        // the values got through.
        Vault::GetTags(id);
        return true;
    }
    catch (const pravik::ManagedException&)
    {
        return false;
    }
}

TEST_F(VaultCorruption, EveryCutOfADataSetLoadsOrFailsWithAnException)
{
    std::string bytes = StoredDataSet(*this, PathOf("whole.txt"), Id("whole.txt", "tag=a"),
                                      Id("whole.txt", "tag=e&encrypt=true&password=p"));
    // The loop below would prove little on a nearly empty file, so the length is checked first.
    ASSERT_GT(bytes.size(), 40u);
    int failed = 0;
    // The cuts run from one byte up to one byte short of the whole, so neither an empty nor an
    // undamaged file is tried.
    for (size_t cut = 1; cut < bytes.size(); ++cut)
    {
        WriteTestFile(PathOf("cut.txt"), bytes.substr(0, cut));
        // A new capture for each cut ties the logged error to this very failure and not to an
        // earlier one.
        ReportCapture reports;
        // The password is passed so that the encrypted entry can be decrypted and its damage is
        // met as well.
        if (!LoadsOrFailsCleanly(Id("cut.txt", "password=p")))
        {
            ++failed;
            EXPECT_GT(reports.Reports().size(), 0u) << "a failure without a logged error at cut " << cut;
        }
    }
    // Some cuts may load, for instance if one falls between two entries, so the test asks only
    // that not all of them do.
    EXPECT_GT(failed, 0);
}

TEST_F(VaultCorruption, EveryFlippedByteLoadsOrFailsWithAnException)
{
    std::string bytes = StoredDataSet(*this, PathOf("whole.txt"), Id("whole.txt", "tag=a"),
                                      Id("whole.txt", "tag=e&encrypt=true&password=p"));
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        // Each round starts from the undamaged bytes, so exactly one byte is wrong at a time.
        std::string flipped = bytes;
        // The exclusive or with 0xFF inverts all eight bits, so the byte is certain to change:
        // 0x7E becomes 0x81.
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        WriteTestFile(PathOf("flipped.txt"), flipped);
        ReportCapture reports;
        // A changed byte inside a value can load as merely another value, so success is accepted
        // here and no number of failures is demanded.
        if (!LoadsOrFailsCleanly(Id("flipped.txt", "password=p")))
        {
            EXPECT_GT(reports.Reports().size(), 0u) << "a failure without a logged error, byte " << at;
        }
    }
}

TEST_F(VaultCorruption, ALengthPastTheEndIsInvalidDataAndASaveOverItChangesNothing)
{
    // An entry that claims 1000 bytes of 10.
    std::string damaged("\x7E\x01\x61\xE8\x03\x00\x00\xFF\xEE\xF1\xE9\xFD\x03\x61\x62\x63\x7B", 17);
    WriteTestFile(PathOf("damaged.txt"), damaged);
    ReportCapture reports;
    EXPECT_TRUE(
        Raises<game::VaultInvalidDataException>([&] { Vault::Load<String*>(Id("damaged.txt", "tag=a")); }));
    EXPECT_TRUE(reports.Contains("claims 1000 bytes"));
    // The save uses another tag than the damaged entry, yet it has to read the existing entries to
    // keep them. It must fail on them before it writes anything, which the comparison of the bytes
    // confirms.
    EXPECT_TRUE(Raises<game::VaultInvalidDataException>(
        [&] { Vault::Save<int32_t>(1, Id("damaged.txt", "tag=b")); }));
    EXPECT_EQ(ReadTestFile(PathOf("damaged.txt")), damaged);
}

TEST_F(VaultCorruption, CountsThatCannotFitAreRefusedBeforeAllocating)
{
    // A list of int32 claiming 0x7FFFFFFF elements, and a header code no header has.
    const std::string cases[] = {
        std::string("\x7E\x01l\x0F\x00\x00\x00\x53\xFF\x56\x08\xA8\xE2\x00\xFF\xFF\xFF\x7F\x7B", 19),
        std::string("\x7E\x01h\x06\x00\x00\x00\x90\xFF\x00\x00\x00\x00\x7B", 14),
        std::string("\x41\x00\x00", 3),
    };
    for (const std::string& data : cases)
    {
        WriteTestFile(PathOf("counts.txt"), data);
        ReportCapture reports;
        EXPECT_TRUE(Raises<game::VaultInvalidDataException>([&] { Vault::LoadAll(Id("counts.txt")); }));
        // The exception alone would not show that the refusal was also logged, so the message is
        // looked for separately.
        EXPECT_TRUE(reports.Contains(game::VaultInvalidDataException::kMessage));
    }
}

// Each shape saved with two elements under the tag "t", then a count in its
// body raised past what the entry holds: the load is refused as invalid data
// before anything that size is allocated.
TEST_F(VaultCorruption, ACountPastTheEntryIsRefusedForEveryShape)
{
    using namespace System::Collections::Generic;
    struct Case
    {
        const char* shape;
        std::function<void(String*)> save;
        std::function<void(String*)> load;
        // The offsets fit only the one-letter tag "t" and the element types used below. A longer
        // tag or another type would move the count to a different place.
        size_t countAt; // from the entry's start: 0x7E, the tag, L, the header
        // For the two-dimensional array 0xFFFF is an upper bound, so each side claims 0x10000
        // elements. Their product is 2^32, which would wrap to 0 in 32-bit arithmetic and look
        // harmless.
        uint32_t count;
        int fields = 1; // a two-dimensional array's two upper bounds
    };
    // The values 1 and 2 differ, so dictionary and hash set really hold two elements. Returning
    // the collection lets the call stand directly inside a save.
    auto pair = [](auto* collection, auto add)
    {
        add(collection, 1);
        add(collection, 2);
        return collection;
    };
    // The grid is captured by reference in the table below, so it has to be declared before it.
    auto* grid = pravik::New<pravik::Array2D<int32_t>>(1, 2);
    const Case cases[] = {
        {"array", [](String* id) { Vault::SaveArray(pravik::Array<int32_t>::New(2), id); },
         [](String* id) { Vault::LoadArray<int32_t>(id); }, 13, 0x7FFFFFFFu},
        {"two-dimensional array", [&](String* id) { Vault::Save2DArray(grid, id); },
         [](String* id) { Vault::Load2DArray<int32_t>(id); }, 17, 0xFFFFu, 2},
        {"dictionary",
         [&](String* id)
         {
             Vault::SaveDictionary(
                 pair(pravik::New<Dictionary<int32_t, int32_t>>(), [](auto* d, int32_t v) { d->Add(v, v); }),
                 id);
         },
         [](String* id) { Vault::LoadDictionary<int32_t, int32_t>(id); }, 19, 0x7FFFFFFFu},
        {"list",
         [&](String* id)
         { Vault::SaveList(pair(pravik::New<List<int32_t>>(), [](auto* l, int32_t v) { l->Add(v); }), id); },
         [](String* id) { Vault::LoadList<int32_t>(id); }, 14, 0x7FFFFFFFu},
        {"hash set",
         [&](String* id) {
             Vault::SaveHashSet(pair(pravik::New<HashSet<int32_t>>(), [](auto* s, int32_t v) { s->Add(v); }),
                                id);
         },
         [](String* id) { Vault::LoadHashSet<int32_t>(id); }, 14, 0x7FFFFFFFu},
        {"queue",
         [&](String* id) {
             Vault::SaveQueue(pair(pravik::New<Queue<int32_t>>(), [](auto* q, int32_t v) { q->Enqueue(v); }),
                              id);
         },
         [](String* id) { Vault::LoadQueue<int32_t>(id); }, 14, 0x7FFFFFFFu},
        {"stack",
         [&](String* id) {
             Vault::SaveStack(pair(pravik::New<Stack<int32_t>>(), [](auto* s, int32_t v) { s->Push(v); }),
                              id);
         },
         [](String* id) { Vault::LoadStack<int32_t>(id); }, 14, 0x7FFFFFFFu},
        {"encrypted body",
         [](String* id) { Vault::Save<int32_t>(7, String::Concat(id, Str("&encrypt=true"))); },
         [](String* id) { Vault::Load<int32_t>(String::Concat(id, Str("&encrypt=true"))); }, 13, 0x7FFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        // A save keeps the other entries of an existing file. The file of the previous shape is
        // removed so that the new entry starts at byte 0, from where the offsets are counted.
        std::remove(PathOf("shape.txt").c_str());
        // Every shape gets the password, but only the last case adds "encrypt=true" to its
        // identifiers.
        String* id = Id("shape.txt", "tag=t&password=p");
        c.save(id);
        std::string bytes = ReadTestFile(PathOf("shape.txt"));
        ASSERT_GT(bytes.size(), c.countAt + 4);
        // The first byte must be the entry's marker, otherwise the offset would point at something
        // other than the count.
        ASSERT_EQ(static_cast<uint8_t>(bytes[0]), 0x7Eu);
        // The count is written with its lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The
        // second bound of the two-dimensional array follows four bytes after the first, at 21.
        for (int f = 0; f < c.fields; ++f)
            for (size_t b = 0; b < 4; ++b)
                bytes[c.countAt + 4 * f + b] = static_cast<char>((c.count >> (8 * b)) & 0xFF);
        WriteTestFile(PathOf("shape.txt"), bytes);
        ReportCapture reports;
        EXPECT_TRUE(Raises<game::VaultInvalidDataException>([&] { c.load(id); }));
        // The logged text shows that the count itself was refused, and not some later consequence
        // of it.
        EXPECT_TRUE(reports.Contains("runs past")) << "no logged count";
    }
}

TEST_F(VaultCorruption, ARelativeIdentifierThatClimbsOutIsRefused)
{
    ReportCapture reports;
    // Both a save and a raw load are tried, because writing and reading must each refuse such a
    // path. The second one first enters a folder and then climbs two levels, so looking only at
    // the start of the identifier would not catch it.
    EXPECT_TRUE(
        Raises<System::ArgumentException>([&] { Vault::Save<int32_t>(1, Str("../escape.txt?tag=a")); }));
    EXPECT_TRUE(Raises<System::ArgumentException>([&] { Vault::LoadRaw(Str("saves/../../x")); }));
    EXPECT_TRUE(reports.Contains("leaves its folder"));
}

} // namespace
} // namespace VaultCorruptionTests
