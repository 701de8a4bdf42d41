// The analytics client's data folder on the disk, its event queues and its
// value store: what reaches the files, what a damaged file gives, and that a
// write replaces its file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "game/plugins/analytics/AnalyticsDirectory.h"
#include "game/plugins/analytics/EventQueue.h"
#include "game/plugins/analytics/PersistentDictionary.h"
#include "platform/pravik/Boxing.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/TemporaryFolder.h"

namespace AnalyticsStoreTests
{
namespace
{
using namespace game;
using System::String;

String* Str(const std::string& s)
{
    return String::New(s);
}

class AnalyticsStore : public ::testing::Test
{
protected:
    // Making the object also makes the folder on the disk. A test that writes a file into m_Root
    // by hand must therefore call this first; a repeated call opens the existing folder and keeps
    // its files.
    AnalyticsDirectory* Root()
    {
        return pravik::New<AnalyticsDirectory>(pravik::New<DiskFileSystem>(), Str(m_Root));
    }
    // Gives the permission bits alone, without the file type, or -1 when the path cannot be read.
    // The -1 lets the tests use it to see that a folder is gone.
    static int Mode(const std::string& path)
    {
        // The word struct is needed here because stat is also the name of the function called
        // below.
        struct stat s
        {
        };
        return ::stat(path.c_str(), &s) == 0 ? static_cast<int>(s.st_mode & 0777) : -1;
    }

    TemporaryFolder m_Folder;
    // Two levels deep, so that the parent "data" has to be made as well. It must stay declared
    // after m_Folder, which its initial value uses.
    std::string m_Root = m_Folder / "data/analytics";
};

TEST_F(AnalyticsStore, TheFolderIsMadeWithItsParentsOwnerOnlyAndMissingFilesReadAsNone)
{
    AnalyticsDirectory* root = Root();
    EXPECT_EQ(Mode(m_Root), 0700);
    EXPECT_EQ(Mode(m_Folder / "data"), 0700);
    EXPECT_EQ(String::ToUtf8(root->get_Name()), "analytics");
    // Null, not an empty text, marks a missing file, so a caller can tell it from a file that is
    // there but empty.
    EXPECT_EQ(root->ReadAllText(Str("missing")), nullptr);
    EXPECT_EQ(root->ReadAllLines(Str("missing")), nullptr);
    EXPECT_FALSE(root->FileExists(Str("missing")));

    root->WriteAllText(Str("state"), Str("{\"a\":1}"));
    EXPECT_EQ(ReadTestFile(m_Root + "/state"), "{\"a\":1}");
    EXPECT_EQ(Mode(m_Root + "/state"), 0600);
    EXPECT_TRUE(Root()->FileExists(Str("state")));
    // The name is what follows the last slash, so a path ending in one has an empty name.
    EXPECT_EQ(pravik::New<AnalyticsDirectory>(pravik::New<DiskFileSystem>(), Str(m_Root + "/"))
                  ->get_Name()
                  ->get_Length(),
              0);
}

TEST_F(AnalyticsStore, AWriteReplacesItsFileWholeAndAFolderGoneBehindItsBackRaisesNothing)
{
    AnalyticsDirectory* root = Root();
    // The old text is the longer one and ends in the word "contents": writing three letters over
    // its start would leave "new contents", so the exact match below shows that nothing of it
    // remains.
    WriteTestFile(m_Root + "/state", "old contents");
    root->WriteAllText(Str("state"), Str("new"));
    EXPECT_EQ(ReadTestFile(m_Root + "/state"), "new");
    AnalyticsDirectory* batch = root->Subdirectory(Str("1462104000000"));
    batch->WriteAllText(Str("header"), Str("h"));
    auto* folders = root->GetDirectories();
    ASSERT_NE(folders, nullptr);
    // The file "state" lies in the same folder and is not counted; the list holds folders alone.
    EXPECT_EQ(folders->Length(), 1u);

    root->DeleteSubdirectory(Str("1462104000000"));
    batch->WriteAllText(Str("header"), Str("h")); // its folder is gone: nothing, quietly
    // The object still holds the path of the removed folder, and writing through it does not make
    // that folder again. ReadTestFile gives "<missing>" where there is no file.
    EXPECT_EQ(ReadTestFile(m_Root + "/1462104000000/header"), "<missing>");
    // The file "state" is still inside, so the folder goes together with its contents.
    root->Delete();
    EXPECT_EQ(Mode(m_Root), -1);
}

TEST_F(AnalyticsStore, AnEventQueueSavesItsLinesAndLoadsThemBack)
{
    AnalyticsDirectory* root = Root();
    EventQueue* queue = pravik::New<EventQueueFactory>()->Create();
    // An empty queue peeks as null, not as an array of length 0, so callers have to test for null
    // before reading the length.
    EXPECT_EQ(queue->Peek(1), nullptr);
    queue->Save(root, Str("empty"));
    EXPECT_EQ(ReadTestFile(m_Root + "/empty"), "");
    auto* fromEmpty = pravik::New<EventQueue>();
    // An empty file is a valid queue without lines and loads as true; a missing file, at the end
    // of this test, gives false.
    EXPECT_TRUE(fromEmpty->Load(root, Str("empty")));
    EXPECT_EQ(fromEmpty->get_Count(), 0);

    // The first line holds a backslash and the letter n, not a line break. The file keeps one
    // event per line, so a real line break inside an event would split it in two at the next load.
    // The "@1|" mark is part of the line and passes through unchanged.
    for (const char* line : {"@1|{\"a\":\"x\\ny\"}", "{\"b\":2}", "{\"c\":3}"})
        queue->Enqueue(Str(line));
    auto* two = queue->Peek(2);
    ASSERT_EQ(two->Length(), 2u);
    EXPECT_EQ(String::ToUtf8(two->Data()[1]), "{\"b\":2}");
    queue->Save(root, Str("events"));
    EXPECT_EQ(ReadTestFile(m_Root + "/events"), "@1|{\"a\":\"x\\ny\"}\n{\"b\":2}\n{\"c\":3}\n");

    auto* loaded = pravik::New<EventQueue>();
    ASSERT_TRUE(loaded->Load(root, Str("events")));
    EXPECT_EQ(loaded->get_Count(), 3);
    EXPECT_EQ(String::ToUtf8(loaded->Peek(1)->Data()[0]), "@1|{\"a\":\"x\\ny\"}");
    // Counts of zero and below remove nothing and raise nothing.
    loaded->RemoveFirst(0);
    loaded->RemoveFirst(-4);
    EXPECT_EQ(loaded->get_Count(), 3);
    loaded->RemoveFirst(1);
    EXPECT_EQ(String::ToUtf8(loaded->Peek(5)->Data()[0]), "{\"b\":2}");
    // Two lines are left and five are asked for: the queue is emptied without a failure.
    loaded->RemoveFirst(5);
    EXPECT_EQ(loaded->get_Count(), 0);
    EXPECT_EQ(loaded->Peek(1), nullptr);

    auto* missing = pravik::New<EventQueue>();
    EXPECT_FALSE(missing->Load(root, Str("missing")));
    // After a failed Load the queue has no list behind it, and even asking for its count raises.
    // The result of Load must be tested before the queue is used.
    EXPECT_EQ(RaisedFailure([&] { missing->get_Count(); }), "NullReferenceException");
}

TEST_F(AnalyticsStore, TheValueStoreLoadsWhatItCanAndWritesOnlyAChange)
{
    AnalyticsDirectory* root = Root();
    auto* store = pravik::New<PersistentDictionary>(root, Str("values"));
    EXPECT_EQ(store->values->get_Count(), 0);
    // The last argument saves at once, so the file can be read right after the call.
    store->Set(Str("count"), pravik::Box(int64_t{5}), true);
    EXPECT_EQ(ReadTestFile(m_Root + "/values"), "{\"count\":5}");

    // In order: no text, a list in place of an object, an object cut off after its colon, a member
    // without a colon, and a text with a broken escape. Each gives an empty store instead of a
    // failure, and the next saved value replaces the damaged text.
    for (const char* damaged : {"", "[1,2]", "{\"a\":", "{\"a\"1}", "\"\\u00zz\""})
    {
        WriteTestFile(m_Root + "/damaged", damaged);
        auto* read = pravik::New<PersistentDictionary>(root, Str("damaged"));
        EXPECT_EQ(read->values->get_Count(), 0) << damaged;
        read->Set(Str("k"), Str("v"), true);
        EXPECT_EQ(ReadTestFile(m_Root + "/damaged"), "{\"k\":\"v\"}") << damaged;
    }

    WriteTestFile(m_Root + "/values", "{\"count\":5,\"name\":null,\"inner\":{\"x\":1},\"list\":[1,2,2]}");
    store = pravik::New<PersistentDictionary>(root, Str("values"));
    // The file is replaced only by a text other than the one loaded: a
    // marker written behind its back stays through a save without a change.
    WriteTestFile(m_Root + "/values", "marker");
    store->Save();
    EXPECT_EQ(ReadTestFile(m_Root + "/values"), "marker");
    store->SetAll(pravik::New<PersistentDictionary::Values>(), true);
    EXPECT_EQ(ReadTestFile(m_Root + "/values"), "marker");

    int64_t count = 0;
    EXPECT_TRUE(store->TryGetInt64(Str("count"), &count));
    EXPECT_EQ(count, 5);
    // Starts as true so that the absent key can be seen to leave it alone. A present key of the
    // wrong type is a different matter: it raises instead of returning false.
    bool flag = true;
    EXPECT_EQ(RaisedFailure([&] { store->TryGetBoolean(Str("count"), &flag); }), "InvalidCastException");
    EXPECT_FALSE(store->TryGetBoolean(Str("absent"), &flag));
    EXPECT_TRUE(flag);
    // Starts as a real text so that the stored null can be seen to replace it. A key with a null
    // value counts as found, which is also why Get returns null below and not the fallback.
    String* name = Str("before");
    EXPECT_TRUE(store->TryGetText(Str("name"), &name));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(store->Get(Str("absent"), Str("fallback"))->ToString()->ToUtf8(), "fallback");
    EXPECT_EQ(store->Get(Str("name"), Str("fallback")), nullptr);

    PersistentDictionary::Loose* list = nullptr;
    ASSERT_TRUE(store->TryGetList(Str("list"), &list));
    auto* numbers = PersistentDictionary::ToInt64Array(list);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->Length(), 3u);
    EXPECT_EQ(numbers->Data()[2], 2);
    // An empty list converts to null rather than to an array of length 0.
    EXPECT_EQ(PersistentDictionary::ToInt64Array(pravik::New<PersistentDictionary::Loose>()), nullptr);

    PersistentDictionary* inner = nullptr;
    ASSERT_TRUE(store->TryGetDictionary(Str("inner"), &inner));
    // The failed call leaves inner as it was, and the next line still uses it.
    EXPECT_EQ(RaisedFailure([&] { store->TryGetDictionary(Str("count"), &inner); }), "InvalidCastException");
    // The inner store works on the outer store's own table: asking for a save writes nothing, but
    // the new member appears in the outer text at the next Save, which now differs from the loaded
    // text and so replaces the marker.
    inner->Set(Str("y"), pravik::Box(int64_t{2}), true); // no file of its own
    EXPECT_EQ(ReadTestFile(m_Root + "/values"), "marker");
    store->Save();
    EXPECT_EQ(ReadTestFile(m_Root + "/values"),
              "{\"count\":5,\"name\":null,\"inner\":{\"x\":1,\"y\":2},\"list\":[1,2,2]}");
}

} // namespace
} // namespace AnalyticsStoreTests
