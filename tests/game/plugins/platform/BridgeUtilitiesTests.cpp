// The plug-ins' general utilities: files renamed and folders copied on real
// files, relative addresses, paths found or made in the scene's hierarchy,
// collections as arrays, key paths and flags, the process-wide event, and the
// inspector attributes' command texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "game/plugins/platform/BridgeUtilities.h"
#include "game/plugins/platform/InspectorAttributes.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace BridgeUtilitiesTests
{

// These tests check helpers that have little in common, so most stand alone with their own data.
// File tests work on real files in a temporary folder, and hierarchy tests on a scene. Collection
// tests use a small managed collection and enumerator declared here, with class data that names
// their interfaces. Failures are compared by exception type name through RaisedFailure, while
// conditions that are merely logged are counted with ReportCapture. The static event and its call
// counter are shared by the whole process, so the event test resets the counter and empties the
// handler list itself.
enum class Bits : int32_t
{
    One = 1,
    Two = 2,
    Four = 4,
    // Equal to Two | Four, so it shares bits with other names; the flag test needs that overlap.
    Six = 6,
};
PRAVIK_ENUM(Bits);
const pravik::EnumValue kBitNames[] = {{"One", 1}, {"Two", 2}, {"Four", 4}, {"Six", 6}};
PRAVIK_DEFINE_ENUM(Bits, {.image = "Assembly - Game.dll",
                          .name = "BridgeUtilitiesBits",
                          .enumBase = &pravik::ClassOf<int32_t>,
                          .enumValues = kBitNames});

// A collection as the class library's interfaces see one: three items.
class Three final : public pravik::Object,
                    public System::Collections::ICollection,
                    public System::Collections::IEnumerable
{
    PRAVIK_OBJECT(Three, pravik::Object)
public:
    // Has to agree with the number of items Counting yields.
    int32_t get_Count() override { return 3; }
    // Defined further down, because it creates a Counting, which is not yet declared at this
    // point.
    System::Collections::IEnumerator* GetEnumerator() override;
};

// Yields the boxed numbers 1, 2, 3.
class Counting final : public pravik::Object, public System::Collections::IEnumerator
{
    PRAVIK_OBJECT(Counting, pravik::Object)
public:
    // Steps before comparing: from 0, three calls give true at 1, 2 and 3, and the fourth gives
    // false.
    bool MoveNext() override { return ++at <= 3; }
    pravik::Object* get_Current() override { return pravik::Box(at); }
    void Reset() override { at = 0; }
    // Has no initialiser of its own; the tests count on pravik::New handing it out as 0.
    int32_t at;
};

System::Collections::IEnumerator* Three::GetEnumerator()
{
    return pravik::New<Counting>();
}

// The C++ base classes alone do not put the interfaces into the class data. They are named here
// too, for conversions that start from a plain Object.
const pravik::ClassGetter kThreeInterfaces[] = {&pravik::ClassOf<System::Collections::ICollection>,
                                                &pravik::ClassOf<System::Collections::IEnumerable>};
const pravik::ClassGetter kCountingInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerator>};
PRAVIK_DEFINE_CLASS(Three, {.image = "Assembly - Game.dll",
                            .nameSpace = "BridgeUtilitiesTests",
                            .name = "Three",
                            .interfaces = kThreeInterfaces});
PRAVIK_DEFINE_CLASS(Counting, {.image = "Assembly - Game.dll",
                               .nameSpace = "BridgeUtilitiesTests",
                               .name = "Counting",
                               .interfaces = kCountingInterfaces});

namespace
{
using game::BridgeDictionaryPaths;
using game::BridgeDirectory;
using game::BridgeFile;
using game::BridgeStaticEvent;
using game::CollectionConversion;
using game::GameObjectHierarchy;
using System::String;
using System::IO::FileAttributes;
using TavroEngine::GameObject;

String* S(const std::string& text)
{
    return String::New(text);
}

// A null string becomes a visible text, so a failed comparison prints it and does not read through
// null.
std::string Utf8(String* text)
{
    return text ? text->ToUtf8() : "<none>";
}

// Reads the owner's write bit and does not try to open the file, so the answer does not depend on
// which user runs the tests. A missing file also gives false.
bool Writable(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

// True for files and folders alike.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

TEST(BridgeFiles, RenameChangesOnlyTheLastPartAndReplacesAFileOfTheNewName)
{
    TemporaryFolder folder;
    ::mkdir((folder / "x").c_str(), 0755);
    WriteTestFile(folder / "x/x.txt", "moved");
    WriteTestFile(folder / "x/y.txt", "old");
    ::mkdir((folder / "y.txt").c_str(), 0755);

    // The folder and the file both have x in their names, so a rename done by replacing text in
    // the whole path would go wrong. The result must be x/y.txt, over the file already there.
    BridgeFile::Rename(S(folder / "x/x.txt"), S("y.txt"));
    EXPECT_EQ(ReadTestFile(folder / "x/y.txt"), "moved");
    EXPECT_FALSE(Exists(folder / "x/x.txt"));
    EXPECT_FALSE(Exists(folder / "y.txt/y.txt")) << "a folder named like the file is no part of the rename";

    // A missing source raises nothing and creates nothing.
    BridgeFile::Rename(S(folder / "x/missing.txt"), S("z.txt"));
    EXPECT_FALSE(Exists(folder / "x/z.txt"));

    // The text helpers read back what they wrote, a byte-order mark dropped.
    System::IO::StreamWriter* writer = BridgeFile::CreateText(S(folder / "t.txt"));
    writer->WriteLine(S("h\xC3\xA9llo"));
    // The writer must be closed before the file is read back, or its text may still be in the
    // buffer.
    writer->Close();
    // The accented letter comes back as the same two UTF-8 bytes, and WriteLine ends the line with
    // a single newline.
    EXPECT_EQ(Utf8(BridgeFile::ReadAllText(S(folder / "t.txt"))), "h\xC3\xA9llo\n");
    WriteTestFile(folder / "bom.txt", "\xEF\xBB\xBFtext");
    EXPECT_EQ(Utf8(BridgeFile::ReadAllText(S(folder / "bom.txt"))), "text");
}

TEST(BridgeFiles, CopyDirectoryKeepsOrEmptiesTheTargetAsAskedAndLeavesExcludedFiles)
{
    TemporaryFolder folder;
    // Parents are listed before their children, because mkdir makes one level at a time.
    for (const char* dir : {"src", "src/sub", "dst", "dst/sub"})
        ::mkdir((folder / dir).c_str(), 0755);
    WriteTestFile(folder / "src/a.txt", "a");
    WriteTestFile(folder / "src/skip.tmp", "tmp");
    WriteTestFile(folder / "src/sub/b.txt", "b");
    WriteTestFile(folder / "dst/kept.txt", "kept");
    WriteTestFile(folder / "dst/sub/stale.txt", "stale");

    // The first flag leaves out skip.tmp, and the second, being false, keeps what the target's top
    // folder already holds.
    BridgeDirectory::CopyDirectory(S(folder / "src"), S(folder / "dst"), true, false);
    EXPECT_EQ(ReadTestFile(folder / "dst/a.txt"), "a");
    EXPECT_EQ(ReadTestFile(folder / "dst/kept.txt"), "kept") << "without replace the target keeps its files";
    EXPECT_FALSE(Exists(folder / "dst/skip.tmp"));
    EXPECT_EQ(ReadTestFile(folder / "dst/sub/b.txt"), "b");
    EXPECT_FALSE(Exists(folder / "dst/sub/stale.txt")) << "folders below are always emptied first";

    // Both flags are turned round: kept.txt goes with the emptied target, and skip.tmp is now
    // copied.
    BridgeDirectory::CopyDirectory(S(folder / "src"), S(folder / "dst"), false, true);
    EXPECT_FALSE(Exists(folder / "dst/kept.txt"));
    EXPECT_EQ(ReadTestFile(folder / "dst/skip.tmp"), "tmp");

    // A missing source folder raises, whereas CopyFile below only logs a missing file.
    EXPECT_EQ(RaisedFailure(
                  [&] { BridgeDirectory::CopyDirectory(S(folder / "none"), S(folder / "d"), false, false); }),
              "DirectoryNotFoundException");
}

TEST(BridgeFiles, CopyFileKeepsAReadOnlySourceReadOnlyAndAttributesSpreadDown)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "ro.txt", "ro");
    ::chmod((folder / "ro.txt").c_str(), 0444);
    BridgeDirectory::CopyFile(S(folder / "ro.txt"), S(folder / "copy.txt"), false);
    EXPECT_EQ(ReadTestFile(folder / "copy.txt"), "ro");
    EXPECT_FALSE(Writable(folder / "ro.txt"));
    // The read-only mode is not passed on to the copy.
    EXPECT_TRUE(Writable(folder / "copy.txt"));
    // copy.txt exists from the call above and overwriting is not allowed, so the second copy is
    // refused.
    EXPECT_EQ(RaisedFailure(
                  [&] { BridgeDirectory::CopyFile(S(folder / "ro.txt"), S(folder / "copy.txt"), false); }),
              "IOException");

    {
        ReportCapture reports;
        BridgeDirectory::CopyFile(S(folder / "none.txt"), S(folder / "n.txt"), true);
        EXPECT_EQ(reports.CountContaining("does not exist"), 1);
        EXPECT_FALSE(Exists(folder / "n.txt"));
    }

    ::mkdir((folder / "tree").c_str(), 0755);
    ::mkdir((folder / "tree/deep").c_str(), 0755);
    WriteTestFile(folder / "tree/deep/f.txt", "f");
    WriteTestFile(folder / "tree/g.txt", "g");
    // Starts at tree/deep, so f.txt is reached while g.txt, one level up, keeps its mode.
    EXPECT_TRUE(BridgeDirectory::SetAttributesRecursively(S(folder / "tree/deep"), FileAttributes::ReadOnly));
    EXPECT_FALSE(Writable(folder / "tree/deep/f.txt"));
    EXPECT_TRUE(Writable(folder / "tree/g.txt"));
    ::chmod((folder / "tree/deep").c_str(), 0755);
    ::chmod((folder / "tree/deep/f.txt").c_str(), 0644);
    ::chmod((folder / "ro.txt").c_str(), 0644);

    ReportCapture reports;
    // A missing folder is reported through the false result and one log line, not by raising.
    EXPECT_FALSE(BridgeDirectory::SetAttributesRecursively(S(folder / "none"), FileAttributes::ReadOnly));
    EXPECT_EQ(reports.CountContaining("does not exist"), 1);
}

TEST(BridgeFiles, RelativePathsBetweenAddresses)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* relative;
    };
    // The last part of the starting address counts as a file unless it ends in a slash. From
    // /a/b/c.txt the base is /a/b/, so /a/d/e.txt needs one step up: "../d/e.txt". An address
    // compared with itself gives its file name, not an empty text. Escapes are decoded, so %20
    // becomes a space. Where scheme or host differ there is no relative form, and the target comes
    // back unchanged.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/d/e.txt", "../d/e.txt"},
        {"/a/b/", "/a/b/c/d.txt", "c/d.txt"},
        {"/a/b/c.txt", "/a/b/c.txt", "c.txt"},
        {"file:///a/b/c", "file:///a/x%20y", "../x y"},
        {"http://host/x/y", "http://host/x/z", "z"},
        {"/a/b.txt", "http://host/a/b.txt", "http://host/a/b.txt"},
        {"http://one/a", "http://two/a", "http://two/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(BridgeDirectory::GetRelativePath(S(c.from), S(c.to))), c.relative)
            << c.from << " " << c.to;
    EXPECT_EQ(RaisedFailure([] { BridgeDirectory::GetRelativePath(nullptr, S("/a")); }),
              "ArgumentNullException");
    EXPECT_EQ(RaisedFailure([] { BridgeDirectory::GetRelativePath(S("/a"), nullptr); }),
              "ArgumentNullException");
    // The starting address has to be absolute.
    EXPECT_EQ(RaisedFailure([] { BridgeDirectory::GetRelativePath(S("relative/path"), S("/a")); }),
              "FormatException");
}

// Adds nothing to GameSceneTest and just gives the hierarchy test a suite name of its own.
class Hierarchy : public GameSceneTest
{
};

TEST_F(Hierarchy, FindOrCreateAtPathMakesTheMissingChildrenOnceAtScaleOne)
{
    GameObject* a = MakeGameObject("A");
    // Slashes at either end are ignored. A is found, B and C are made below it, and the last one
    // is returned.
    GameObject* c = GameObjectHierarchy::FindOrCreateAtPath(S("/A/B/C/"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Utf8(c->get_name()), "C");
    TavroEngine::Transform* b = c->get_transform()->get_parent();
    EXPECT_EQ(Utf8(b->get_gameObject()->get_name()), "B");
    EXPECT_EQ(b->get_parent(), a->get_transform());
    EXPECT_EQ(c->get_transform()->get_localScale().x, 1.0f) << "made children are seen";
    EXPECT_EQ(b->get_localScale().y, 1.0f);
    EXPECT_EQ(a->get_transform()->get_childCount(), 1);

    // The same path without the outer slashes must find the objects made before; the child counts
    // show that nothing was doubled.
    EXPECT_EQ(GameObjectHierarchy::FindOrCreateAtPath(S("A/B/C")), c);
    EXPECT_EQ(a->get_transform()->get_childCount(), 1);
    EXPECT_EQ(b->get_childCount(), 1);
    // A path without any names leads to nothing, so null comes back and no object is made.
    EXPECT_EQ(GameObjectHierarchy::FindOrCreateAtPath(S("//")), nullptr);
    EXPECT_EQ(Utf8(GameObjectHierarchy::GetPath(c)), "/A/B/C");
    EXPECT_EQ(GameObjectHierarchy::GetPath(nullptr), nullptr);

    // No object called Fresh exists, so the topmost part is made as well.
    GameObject* root = GameObjectHierarchy::FindOrCreateAtPath(S("Fresh/Leaf"));
    EXPECT_EQ(Utf8(root->get_transform()->get_parent()->get_gameObject()->get_name()), "Fresh");

    GameObject* child = MakeGameObject("Child");
    // A scale other than one makes it visible that AttachChild resets it.
    child->get_transform()->set_localScale(TavroEngine::Vector3(4, 4, 4));
    EXPECT_EQ(GameObjectHierarchy::AttachChild(a, child), child);
    EXPECT_EQ(child->get_transform()->get_parent(), a->get_transform());
    EXPECT_EQ(child->get_transform()->get_localScale().z, 1.0f);
}

TEST(BridgeCollections, ArraysFromEnumeratorsListsAndCollections)
{
    auto* counting = pravik::New<Counting>();
    // Uses up the first item, so the conversion starts at 2 and yields 2 and 3.
    counting->MoveNext();
    pravik::Array<pravik::Object*>* rest =
        CollectionConversion::ToArray(static_cast<System::Collections::IEnumerator*>(counting));
    ASSERT_EQ(rest->Length(), 2u) << "an enumerator gives what is left of it";
    EXPECT_EQ(pravik::Unbox<int32_t>(rest->Data()[0]), 2);

    auto* list = pravik::New<CollectionConversion::List>();
    list->Add(S("x"));
    // A null element still takes a place in the array.
    list->Add(nullptr);
    EXPECT_EQ(CollectionConversion::ToArray(list)->Length(), 2u);

    // The cast picks the overload for a plain Object, which has to find out at run time that it
    // was given a collection.
    pravik::Array<pravik::Object*>* three =
        CollectionConversion::ToArray(static_cast<pravik::Object*>(pravik::New<Three>()));
    ASSERT_EQ(three->Length(), 3u);
    EXPECT_EQ(pravik::Unbox<int32_t>(three->Data()[2]), 3);

    // The casts choose an overload for each null. All three give null and not an empty array.
    EXPECT_EQ(CollectionConversion::ToArray(static_cast<System::Collections::IEnumerator*>(nullptr)),
              nullptr);
    EXPECT_EQ(CollectionConversion::ToArray(static_cast<CollectionConversion::List*>(nullptr)), nullptr);
    EXPECT_EQ(CollectionConversion::ToArray(static_cast<pravik::Object*>(nullptr)), nullptr);

    auto* wrapper = pravik::New<game::EnumeratorWrapper>(
        static_cast<System::Collections::IEnumerator*>(pravik::New<Counting>()));
    EXPECT_TRUE(wrapper->MoveNext());
    // The wrapper steps the inner enumerator but does not pass on its item: Counting itself would
    // give a boxed 1 here.
    EXPECT_EQ(wrapper->get_Current(), nullptr);
    EXPECT_FALSE(wrapper->IsFinished);
}

TEST(BridgeCollections, KeyPathsAndMatchingFlags)
{
    using Untyped = BridgeDictionaryPaths::Untyped;
    auto* inner = pravik::New<Untyped>();
    inner->set_Item(S("b"), pravik::Box(int32_t(1)));
    auto* top = pravik::New<Untyped>();
    top->set_Item(S("a"), inner);
    struct Case
    {
        const char* path;
        bool found;
    };
    // Each part but the last must lead to another dictionary. "a/b" goes through inner to the
    // number 1; "a/b/c" would have to go on through that number and is simply not found, without
    // raising.
    const Case cases[] = {{"a/b", true},  {"a", true}, {"a/b/c", false},
                          {"a/x", false}, {"", false}, {"x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(BridgeDictionaryPaths::ContainsKeyPath(top, S(c.path)), c.found) << c.path;
    EXPECT_FALSE(BridgeDictionaryPaths::ContainsKeyPath(top, nullptr));
    EXPECT_FALSE(BridgeDictionaryPaths::ContainsKeyPath(nullptr, S("a")));

    // A name matches when it shares any bit with the value, and its whole value is then added. For
    // 3, One, Two and Six overlap (6 & 3 is 2) and Four does not, so 1 | 2 | 6 gives 7.
    EXPECT_EQ(BridgeDictionaryPaths::GetMatchingFlags(pravik::Box(Bits(3))), 7) << "1 | 2 | 6";
    // Four and Six share the bit 4, so 4 | 6 gives 6, with a bit the value itself lacks.
    EXPECT_EQ(BridgeDictionaryPaths::GetMatchingFlags(pravik::Box(Bits::Four)), 6);
    EXPECT_EQ(BridgeDictionaryPaths::GetMatchingFlags(pravik::Box(Bits(0))), 0);
}

// Counts across the whole process, so the test sets it to zero before each count.
int g_StaticCalls = 0;
void CountStatic()
{
    ++g_StaticCalls;
}

class Listener final : public pravik::Object
{
    PRAVIK_OBJECT(Listener, pravik::Object)
public:
    void Heard() { ++calls; }
    int32_t calls;
};

TEST(BridgeStaticEvents, StaticHandlersRunAndAnInstanceHandlerStopsTheRest)
{
    g_StaticCalls = 0;
    auto* counter = pravik::NewDelegate<BridgeStaticEvent::Handler, &CountStatic>();
    BridgeStaticEvent::AddHandler(counter);
    // Adding the same handler twice makes it run twice; the list does not merge duplicates.
    BridgeStaticEvent::AddHandler(counter);
    BridgeStaticEvent::Raise();
    EXPECT_EQ(g_StaticCalls, 2);

    auto* listener = pravik::New<Listener>();
    auto* onInstance = pravik::NewDelegate<BridgeStaticEvent::Handler, &Listener::Heard>(listener);
    // Takes away one of the two entries. With the additions that follow, the order is counter,
    // onInstance, counter, which is why exactly one call is counted below.
    BridgeStaticEvent::RemoveHandler(counter);
    BridgeStaticEvent::AddHandler(onInstance);
    BridgeStaticEvent::AddHandler(counter);
    g_StaticCalls = 0;
    EXPECT_EQ(RaisedFailure([] { BridgeStaticEvent::Raise(); }), "TargetException");
    EXPECT_EQ(g_StaticCalls, 1) << "the handler before the instance one ran, the one after did not";
    // The instance handler was refused before its method ran.
    EXPECT_EQ(listener->calls, 0);

    // A delegate of another signature is refused when it is added, not later when the event is
    // raised.
    auto* other = pravik::NewDelegate<pravik::DelegateOf<void(int32_t)>>([](int32_t) {});
    EXPECT_EQ(RaisedFailure([&] { BridgeStaticEvent::AddHandler(other); }), "InvalidCastException");
    // The list outlives the test, so it is emptied here; raising with no list at all must do
    // nothing.
    BridgeStaticEvent::s_Handlers = nullptr;
    BridgeStaticEvent::Raise();
}

TEST(BridgeRecords, FloatArgumentsAndCommandTexts)
{
    auto* key = S("key");
    game::FloatArgumentRegistry::Set(key, 2.5f, 4.0f);
    // The form with one value fills the second place and sets the first to 0. Nothing of the
    // earlier 2.5 and 4 remains.
    game::FloatArgumentRegistry::Set(key, 7.0f);
    game::FloatArgumentRegistry::Arguments* arguments =
        game::FloatArgumentRegistry::get_Entries()->get_Item(key);
    EXPECT_EQ(arguments->get_Count(), 2) << "a later Set replaces the key's map";
    EXPECT_EQ(arguments->get_Item(S(game::FloatArgumentRegistry::kFirstName)), 0.0f);
    EXPECT_EQ(arguments->get_Item(S(game::FloatArgumentRegistry::kSecondName)), 7.0f);

    auto* texts = pravik::Array<String*>::New(2);
    texts->Data()[0] =
        S("Refresh Simulator;Updates simulator data with current config values.;RefreshEditorGameCenter");
    // The parts are label, description and method name, split at semicolons; a fourth part is
    // ignored.
    texts->Data()[1] =
        S("Reset Achievements;Resets all achievement progress.;ResetEditorGameCenterAchievements;extra");
    auto* buttons = pravik::New<game::CommandButtonsAttribute>(int32_t(1), texts);
    ASSERT_EQ(buttons->Commands->Length(), 2u);
    EXPECT_EQ(buttons->Option, 1);
    game::CommandButton* reset = buttons->Commands->Data()[1];
    EXPECT_EQ(Utf8(reset->Label), "Reset Achievements");
    EXPECT_EQ(Utf8(reset->Description), "Resets all achievement progress.");
    EXPECT_EQ(Utf8(reset->MethodName), "ResetEditorGameCenterAchievements");
    EXPECT_EQ(Utf8(buttons->Commands->Data()[0]->MethodName), "RefreshEditorGameCenter");

    // Two parts leave no method name to read, so building the attribute raises.
    texts->Data()[1] = S("only;two");
    EXPECT_EQ(RaisedFailure([&] { pravik::New<game::CommandButtonsAttribute>(int32_t(1), texts); }),
              "IndexOutOfRangeException");
    auto* none = pravik::New<game::CommandButtonsAttribute>();
    // Without arguments the command list is empty and not null, so callers can walk it without a
    // check.
    EXPECT_EQ(none->Commands->Length(), 0u);
    EXPECT_EQ(none->Option, 1);

    EXPECT_TRUE(pravik::New<game::EnumTypeAttribute>(pravik::Typeof<Bits>())->IsEnum());
    EXPECT_FALSE(pravik::New<game::EnumTypeAttribute>(pravik::Typeof<String>())->IsEnum());
    // With a null type the outcome is an exception, not the answer false.
    EXPECT_EQ(RaisedFailure(
                  []
                  { pravik::New<game::EnumTypeAttribute>(static_cast<System::Type*>(nullptr))->IsEnum(); }),
              "NullReferenceException");
}

} // namespace
} // namespace BridgeUtilitiesTests

// Written at file scope, so Listener needs its qualified name, which also reaches into the unnamed
// namespace where it is declared.
PRAVIK_DEFINE_CLASS(BridgeUtilitiesTests::Listener, {.image = "Assembly - Game.dll",
                                                     .nameSpace = "BridgeUtilitiesTests",
                                                     .name = "Listener"});
