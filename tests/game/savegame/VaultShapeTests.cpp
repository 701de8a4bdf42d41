// Typed writes and reads of every collection shape: their data sections,
// their round trips through storage, encryption of a whole section, and the
// copies the loaded-entry getters hand out.
#include <gtest/gtest.h>

#include <functional>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultCipher.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "platform/pravik/Exception.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace
{
using game::Vault;
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;
using System::Collections::Generic::Queue;
using System::Collections::Generic::Stack;

// The four bytes that the expected sections below carry where an element, key or value is an
// int32_t.
const std::string kInt32Hash("\x56\x08\xA8\xE2", 4);

// Copies the value's memory, so the bytes come in the host's order: on a little-endian machine
// Int(24) is 18 00 00 00. The expectations hold as long as the writer emits that same order.
std::string Int(int32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Fixture for the shape tests: one helper captures the bytes of a section in memory, the other
// supplies a stack whose order is known.
class VaultShapes : public VaultTest
{
protected:
    // What one tagged write puts into a memory writer.
    template <typename Write> std::string Written(Write&& write, const char* parameters = "")
    {
        // Without parameters the identifier is "mem?location=memory"; with some, they follow after
        // an "&". Callers therefore pass them without a leading "?" or "&".
        auto* settings = pravik::New<game::VaultSettings>(
            String::New(std::string("mem?location=memory") + (*parameters ? "&" : "") + parameters));
        game::VaultWriter* writer = game::VaultWriter::Create(settings);
        write(writer);
        // The stored bytes are fetched after Save and copied into a std::string before Dispose, so
        // the result does not depend on how long the writer lives.
        writer->Save(false);
        std::string bytes = Bytes(writer->GetStoredBytes());
        writer->Dispose();
        return bytes;
    }
    // Leaves 3 on top and 1 at the bottom. A new stack is built per call, so popping from one does
    // not affect the next.
    static Stack<int32_t>* OneTwoThree()
    {
        auto* stack = pravik::New<Stack<int32_t>>();
        for (int32_t v : {1, 2, 3})
            stack->Push(v);
        return stack;
    }
};

TEST_F(VaultShapes, AStackIsWrittenBottomFirstAndPopsBackTopFirst)
{
    std::string bytes = Written([](game::VaultWriter* w) { w->WriteStack(OneTwoThree(), Str("s")); });
    // The length 24 counts what follows the length field: 2 type bytes, 4 hash bytes, 1 zero byte,
    // 4 bytes of count, 12 of elements and 1 terminator. The zero byte is built by count because
    // the literal "\0" would convert to an empty string.
    EXPECT_EQ(bytes, std::string("\x7E\x01s", 3) + Int(24) + "\x56\xFF" + kInt32Hash + std::string(1, '\0') +
                         Int(3) + Int(1) + Int(2) + Int(3) + "\x7B");

    Vault::SaveStack(OneTwoThree(), Id("stack.txt", "tag=s"));
    // Pushing the stored elements in file order rebuilds the stack with 3 on top; a section
    // written top first would pop 1 first.
    Stack<int32_t>* loaded = Vault::LoadStack<int32_t>(Id("stack.txt", "tag=s"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Pop(), 3);
    EXPECT_EQ(loaded->Pop(), 2);
    EXPECT_EQ(loaded->Pop(), 1);
}

TEST_F(VaultShapes, EmptyCollectionsWriteTheirLeadBytesAndAZeroCount)
{
    std::string zero = Int(0);
    // Pairs a shape's expected body with the section the writer made for it. A dictionary leads
    // with two zero bytes, a list or queue with one and an array with none; the four-byte count
    // follows. The dictionary's literal passes its length of 2, because without it the string
    // would end at the first zero.
    struct Case
    {
        const char* name;
        std::string body;
        std::string written;
    } cases[] = {
        {"dictionary", std::string("\0\0", 2) + zero,
         Written([](game::VaultWriter* w)
                 { w->WriteDictionary(pravik::New<Dictionary<String*, int32_t>>(), Str("t")); })},
        {"list", std::string(1, '\0') + zero,
         Written([](game::VaultWriter* w) { w->WriteList(pravik::New<List<int32_t>>(), Str("t")); })},
        {"queue", std::string(1, '\0') + zero,
         Written([](game::VaultWriter* w) { w->WriteQueue(pravik::New<Queue<int32_t>>(), Str("t")); })},
        {"array", zero,
         Written([](game::VaultWriter* w) { w->WriteArray(pravik::Array<int32_t>::New(0), Str("t")); })},
    };
    for (const Case& c : cases)
    {
        // Marker, tag, length; then the header up to the hashes; then the body and terminator.
        ASSERT_GT(c.written.size(), c.body.size() + 1) << c.name;
        // The tail compared is the body plus one terminator byte: for the list 1 + 4 + 1, so the
        // last six bytes. The assertion above keeps the subtraction from wrapping round on a
        // section that is too short.
        EXPECT_EQ(c.written.substr(c.written.size() - c.body.size() - 1), c.body + "\x7B") << c.name;
    }
    // A dictionary's header names the value type first, then the key type.
    std::string dictionary = cases[0].written;
    // Offset 7 is the first header byte: three bytes of marker and tag and four of length come
    // before it.
    EXPECT_EQ(dictionary.substr(7, 2), "\x52\xFF");
    // The keys are strings, so finding the int32_t hash directly after the two type bytes shows
    // that the value type comes first.
    EXPECT_EQ(dictionary.substr(9, 4), kInt32Hash);
}

TEST_F(VaultShapes, AnEncryptedSectionHoldsExactlyThePlainSectionEncrypted)
{
    std::string bytes = Written([](game::VaultWriter* w) { w->WriteStack(OneTwoThree(), Str("s")); },
                                "encrypt=true&password=p");
    // A plain stack section has \x56 at offset 7. Here \x7F stands in front of it and moves the
    // rest of the header one byte on.
    EXPECT_EQ(bytes.substr(7, 2), "\x7F\x56");
    int32_t m;
    // The cipher text's length lies at offset 14: 7 bytes before the header, the added byte, 2
    // type bytes and 4 hash bytes. Copying it out avoids reading an int32_t through a pointer that
    // may be misaligned.
    std::memcpy(&m, bytes.data() + 14, 4);
    // 18 bytes stand before the cipher text and one terminator after it, hence the size minus 19.
    // A negative length would turn into a huge size_t and fail here, before substr and Decrypt use
    // it.
    ASSERT_EQ(static_cast<size_t>(m), bytes.size() - 19);
    auto* cipher = pravik::New<game::VaultCipher>(Str("p"));
    std::string plain = Bytes(cipher->Decrypt(ArrayOf(bytes.substr(18, m))));
    // What was encrypted is the zero byte, the count and the three elements, 1 + 4 + 12 = 17
    // bytes. The type byte checked above stays readable outside it.
    EXPECT_EQ(plain, std::string(1, '\0') + Int(3) + Int(1) + Int(2) + Int(3));
    EXPECT_EQ(plain.size(), 17u);

    Vault::SaveStack(OneTwoThree(), Id("hidden.txt", "tag=s&encrypt=true&password=p"));
    // The load gives the password but not encrypt=true, so the reader has to learn from the
    // section itself that it is encrypted.
    EXPECT_EQ(Vault::LoadStack<int32_t>(Id("hidden.txt", "tag=s&password=p"))->Peek(), 3);
}

TEST_F(VaultShapes, EveryShapeRoundTripsAndASecondTagKeepsTheFirst)
{
    auto* list = pravik::New<List<String*>>();
    list->Add(Str("a"));
    list->Add(Str("b"));
    auto* set = pravik::New<HashSet<int32_t>>();
    set->Add(4);
    set->Add(9);
    auto* queue = pravik::New<Queue<double>>();
    queue->Enqueue(1.5);
    queue->Enqueue(-2.0);
    auto* dictionary = pravik::New<Dictionary<String*, int32_t>>();
    dictionary->Add(Str("x"), 1);
    dictionary->Add(Str("y"), 2);
    // The five saves go to one file under different tags, and the loads start after the last of
    // them. A save that replaced the file instead of adding its entry would make the earlier tags
    // fail.
    Vault::SaveList(list, Id("all.txt", "tag=list"));
    Vault::SaveHashSet(set, Id("all.txt", "tag=set"));
    Vault::SaveQueue(queue, Id("all.txt", "tag=queue"));
    Vault::SaveDictionary(dictionary, Id("all.txt", "tag=dict"));
    Vault::SaveArray(pravik::Array<int64_t>::New({7, 8, 9}), Id("all.txt", "tag=array"));

    List<String*>* l = Vault::LoadList<String*>(Id("all.txt", "tag=list"));
    ASSERT_EQ(l->get_Count(), 2);
    EXPECT_EQ(l->get_Item(1)->ToUtf8(), "b");
    HashSet<int32_t>* s = Vault::LoadHashSet<int32_t>(Id("all.txt", "tag=set"));
    // Membership is checked and not order, because a hash set promises none.
    EXPECT_TRUE(s->Contains(4) && s->Contains(9));
    Queue<double>* q = Vault::LoadQueue<double>(Id("all.txt", "tag=queue"));
    EXPECT_EQ(q->Dequeue(), 1.5);
    EXPECT_EQ(q->Dequeue(), -2.0);
    Dictionary<String*, int32_t>* d = Vault::LoadDictionary<String*, int32_t>(Id("all.txt", "tag=dict"));
    EXPECT_EQ(d->get_Item(Str("y")), 2);
    pravik::Array<int64_t>* a = Vault::LoadArray<int64_t>(Id("all.txt", "tag=array"));
    // The length is asserted first because Data() is then indexed at 2 directly.
    ASSERT_EQ(a->Length(), 3u);
    EXPECT_EQ(a->Data()[2], 9);
}

TEST_F(VaultShapes, AStoredHashSetDropsEqualsAndADuplicateKeyRaises)
{
    Vault::SaveList(pravik::New<List<int32_t>>(), Id("dup.txt", "tag=x")); // placeholder entry
    // A set and a dictionary written by hand with repeated elements.
    std::string set = std::string("\x7E\x01h", 3) + Int(20) + "\x54\xFF" + kInt32Hash + std::string(1, '\0') +
                      Int(2) + Int(6) + Int(6) + "\x7B";
    // The literal is split after \x01 because "d" is a hexadecimal digit: joined, "\x01d" would be
    // read as one escape. The "h" of the set above is none and needs no split. The entries at the
    // end are 1 to 5 and 1 to 6, key before value.
    std::string dictionary = std::string("\x7E\x01"
                                         "d",
                                         3) +
                             Int(29) + "\x52\xFF" + kInt32Hash + kInt32Hash + std::string(2, '\0') + Int(2) +
                             Int(1) + Int(5) + Int(1) + Int(6) + "\x7B";
    WriteTestFile(PathOf("dup.txt"), set + dictionary);
    // The stored count is 2, but both elements are 6; the second equals the first, so the set ends
    // up with one.
    EXPECT_EQ(Vault::LoadHashSet<int32_t>(Id("dup.txt", "tag=h"))->get_Count(), 1);
    // The second pair repeats the key 1 with another value, and the load raises instead of
    // choosing between 5 and 6.
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [&] { Vault::LoadDictionary<int32_t, int32_t>(Id("dup.txt", "tag=d")); }));
}

TEST_F(VaultShapes, ReadingAnArrayIntoOneFillsWhatFitsThenRaises)
{
    Vault::SaveArray(pravik::Array<String*>::New({Str("a"), Str("b"), Str("c")}),
                     Id("into.txt", "tag=three"));
    Vault::SaveArray(pravik::Array<String*>::New(0), Id("into.txt", "tag=none"));
    // Strings have no read-into: the targets stay, but counts and bounds still hold.
    ReportCapture reports;
    auto* five = pravik::Array<String*>::New(5);
    // Three stored elements go into five slots: a target that is too long is no error.
    Vault::LoadArrayInto(Id("into.txt", "tag=three"), five);
    auto* two = pravik::Array<String*>::New(2);
    // The third element has no slot in an array of two, so this load raises even though the
    // elements themselves are not read into.
    EXPECT_TRUE(Raises<System::IndexOutOfRangeException>(
        [&] { Vault::LoadArrayInto(Id("into.txt", "tag=three"), two); }));
    // With no stored elements the target is not needed, so null is accepted. The element type is
    // spelled out because it cannot be deduced from nullptr.
    Vault::LoadArrayInto<String*>(Id("into.txt", "tag=none"), nullptr);
}

TEST_F(VaultShapes, AnEnumerationIsStoredAsItsInt32AndReadsBackAsAnyEnumeration)
{
    Vault::Save<game::VaultLocation>(game::VaultLocation::Memory, Id("enum.txt", "tag=e"));
    std::string bytes = ReadTestFile(PathOf("enum.txt"));
    // Memory has the value 3, so the section ends with the four bytes of 3 and the terminator.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), Int(3) + "\x7B");
    EXPECT_EQ(Vault::Load<game::VaultLocation>(Id("enum.txt", "tag=e")), game::VaultLocation::Memory);
}

TEST_F(VaultShapes, SettingsFormsWorkOnACopy)
{
    auto* settings = pravik::New<game::VaultSettings>(Str("unused?location=memory&tag=keep"));
    // The identifiers below name no location, and the last load reads one.txt without these
    // settings, so the saves have to land in a file and not in memory.
    settings->m_Location = game::VaultLocation::File;
    Vault::Save<int32_t>(1, Id("one.txt", "tag=a"), settings);
    Vault::Save<int32_t>(2, Id("two.txt", "tag=b"), settings);
    // The saves above carried the tags "a" and "b". Had either identifier been parsed into this
    // object, its tag would no longer be "keep", and the caller's settings would change from call
    // to call.
    EXPECT_EQ(settings->get_tag()->ToUtf8(), "keep");
    EXPECT_EQ(Vault::Load<int32_t>(Id("two.txt", "tag=b"), settings), 2);
    EXPECT_EQ(Vault::Load<int32_t>(Id("one.txt", "tag=a")), 1);
}

using VaultLoadedAll = VaultShapes;

TEST_F(VaultLoadedAll, GettersCopyEachShapeWithCastElements)
{
    Vault::SaveStack(OneTwoThree(), Id("all.txt", "tag=stack"));
    auto* list = pravik::New<List<String*>>();
    list->Add(Str("a"));
    Vault::SaveList(list, Id("all.txt", "tag=list"));
    Vault::Save<String*>(Str("text"), Id("all.txt", "tag=one"));
    auto* ints = pravik::New<List<int32_t>>();
    ints->Add(5);
    Vault::SaveList(ints, Id("all.txt", "tag=ints"));
    game::VaultLoadedEntries* all = Vault::LoadAll(Id("all.txt"));
    // The four tags are "stack", "list", "one" and "ints".
    EXPECT_EQ(all->GetTags()->Length(), 4u);
    EXPECT_EQ(all->Get<String*>(Str("one"))->ToUtf8(), "text");
    EXPECT_EQ(all->GetList<String*>(Str("list"))->get_Item(0)->ToUtf8(), "a");
    // The stack was saved with int32_t elements. Asked for as objects they come boxed, so the
    // popped 3 has to be unboxed.
    Stack<pravik::Object*>* stack = all->GetStack<pravik::Object*>(Str("stack"));
    EXPECT_EQ(pravik::Unbox<int32_t>(stack->Pop()), 3);
    // The copy is fresh: the stored stack still has its top.
    EXPECT_EQ(all->GetStack<pravik::Object*>(Str("stack"))->get_Count(), 3);

    ReportCapture reports;
    // A missing tag gives null and one log entry, not an exception, so callers of the getters have
    // to check the result.
    EXPECT_EQ(all->GetList<String*>(Str("missing")), nullptr);
    EXPECT_EQ(reports.CountContaining("no entry 'missing'"), 1);
    // The entry exists and is a list, but its boxed 5 is no String, so the cast of the element
    // raises.
    EXPECT_TRUE(Raises<System::InvalidCastException>([&] { all->GetList<String*>(Str("ints")); }));
    // Here the tag exists under another shape. Unlike a missing tag, that raises instead of
    // returning null.
    EXPECT_TRUE(Raises<System::NullReferenceException>([&] { all->GetQueue<String*>(Str("list")); }));
}

} // namespace

namespace
{

TEST_F(VaultShapes, ATwoDimensionalArrayIsWrittenRowByRowAndLoadAllLeavesItOut)
{
    auto* grid = pravik::New<pravik::Array2D<int32_t>>(2, 3);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j)
            grid->Set(i, j, 10 * i + j);
    std::string bytes = Written([&](game::VaultWriter* w) { w->Write2DArray(grid, Str("g")); });
    // The body starts with the rank 2 and then gives the highest index of each dimension, not its
    // length: 1 and 2 for a grid of 2 by 3.
    std::string body = Int(2) + Int(1) + Int(2);
    // Row 0 holds 0, 1, 2 and row 1 holds 10, 11, 12, so the expected order shows that the second
    // index runs fastest.
    for (int32_t v : {0, 1, 2, 10, 11, 12})
        body += Int(v);
    EXPECT_EQ(bytes.substr(bytes.size() - body.size() - 1), body + "\x7B");

    Vault::Save2DArray(grid, Id("grid.txt", "tag=g"));
    pravik::Array2D<int32_t>* loaded = Vault::Load2DArray<int32_t>(Id("grid.txt", "tag=g"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLength(0), 2);
    // Element (1, 2) is the last one written, 10 * 1 + 2 = 12; it comes back right only if both
    // the bounds and the row order are read as they were written.
    EXPECT_EQ(loaded->Get(1, 2), 12);

    // Loading every entry reads an array entry as one-dimensional; this one
    // does not end at its terminator that way, so it is logged and left out.
    ReportCapture reports;
    // Read as one-dimensional, the rank 2 is taken for the count and the bounds 1 and 2 for the
    // elements. That ends after 12 of the body's 36 bytes, where the first grid element lies and
    // not the terminator.
    game::VaultLoadedEntries* all = Vault::LoadAll(Id("grid.txt"));
    EXPECT_FALSE(all->TagExists(Str("g")));
    EXPECT_TRUE(reports.Contains("was not read to its end"));
}

TEST_F(VaultShapes, ARankOtherThanTwoIsLoggedAndReadAsTwo)
{
    // The length 27 is 2 type bytes, 4 hash bytes, five integers of 4 bytes and the terminator.
    // The rank says 3, but two bounds follow, 0 and 1, which describe a grid of 1 by 2 holding 5
    // and 6.
    std::string data = std::string("\x7E\x01g", 3) + Int(27) + "\x51\xFF" + kInt32Hash + Int(3) + Int(0) +
                       Int(1) + Int(5) + Int(6) + "\x7B";
    WriteTestFile(PathOf("rank.txt"), data);
    ReportCapture reports;
    pravik::Array2D<int32_t>* loaded = Vault::Load2DArray<int32_t>(Id("rank.txt", "tag=g"));
    // The odd rank is reported without stopping the load. Two bounds are read regardless, which
    // puts 6 at (0, 1).
    EXPECT_TRUE(reports.Contains("rank 3"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Get(0, 1), 6);
}

} // namespace

namespace VaultShapeTests
{
// Writes a byte of its value, then fails: what it wrote must never be stored.
class FailingSerialiser final : public game::VaultType
{
    PRAVIK_OBJECT(FailingSerialiser, game::VaultType)
public:
    // Serves VaultSettings, the type SaveEveryShape stores. The plug-in has no serialiser of its
    // own for it, so adding this one moves the failure from before the write into the middle of
    // it.
    void Ctor() { VaultType::Ctor(pravik::Typeof<game::VaultSettings>(), "game.VaultSettings", 255); }
    void Write(pravik::Object*, game::VaultWriter* writer) override
    {
        // The byte is in the writer before the exception starts, so a partial write that got
        // stored would show when the file is compared.
        writer->get_binaryWriter()->Write(uint8_t{0x55});
        pravik::Throw(pravik::NewException<System::InvalidOperationException>("the value cannot be written"));
    }
};
PRAVIK_DEFINE_CLASS(FailingSerialiser,
                    {.image = game::kGameImage, .nameSpace = "VaultShapeTests", .name = "FailingSerialiser"});

namespace
{
using game::Vault;
using game::VaultSettings;
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;
using System::Collections::Generic::Queue;
using System::Collections::Generic::Stack;

// Attempts the same failing save in eight shapes, so that two tests can run them with different
// expectations, and also hosts the tests that read into components.
class VaultShapeFailures : public VaultTest
{
protected:
    // Every shape's save of one value of a type the plug-in has no
    // serialiser for, under the tag "a" of the file.
    void SaveEveryShape(const std::function<void(const char*, const std::function<void()>&)>& check)
    {
        // The lambdas below capture this value and the identifier by reference, so check has to
        // run the save during its call and not keep it for later.
        VaultSettings* value = pravik::New<VaultSettings>();
        String* id = Id("kept.txt", "tag=a");
        check("single", [&] { Vault::Save<VaultSettings*>(value, id); });
        // One element is needed in each collection: an empty one would give a serialiser no value
        // to fail on.
        check("array", [&] { Vault::SaveArray(pravik::Array<VaultSettings*>::New({value}), id); });
        check("2-D array",
              [&]
              {
                  auto* grid = pravik::New<pravik::Array2D<VaultSettings*>>(1, 1);
                  grid->Set(0, 0, value);
                  Vault::Save2DArray(grid, id);
              });
        check("dictionary",
              [&]
              {
                  auto* d = pravik::New<Dictionary<String*, VaultSettings*>>();
                  d->Add(Str("k"), value);
                  Vault::SaveDictionary(d, id);
              });
        check("list",
              [&]
              {
                  auto* l = pravik::New<List<VaultSettings*>>();
                  l->Add(value);
                  Vault::SaveList(l, id);
              });
        check("hash set",
              [&]
              {
                  auto* h = pravik::New<HashSet<VaultSettings*>>();
                  h->Add(value);
                  Vault::SaveHashSet(h, id);
              });
        check("queue",
              [&]
              {
                  auto* q = pravik::New<Queue<VaultSettings*>>();
                  q->Enqueue(value);
                  Vault::SaveQueue(q, id);
              });
        check("stack",
              [&]
              {
                  auto* st = pravik::New<Stack<VaultSettings*>>();
                  st->Push(value);
                  Vault::SaveStack(st, id);
              });
    }
};

TEST_F(VaultShapeFailures, EveryShapeWithoutASerialiserIsRefusedBeforeItsTagIsRecorded)
{
    Vault::Save<String*>(Str("abc"), Id("kept.txt", "tag=a"));
    // The tag "a" already has an entry, so a refused save that had dropped the old one or begun a
    // new one would change these bytes.
    const std::string before = ReadTestFile(PathOf("kept.txt"));
    SaveEveryShape(
        [&](const char* shape, const std::function<void()>& save)
        {
            EXPECT_TRUE(Raises<System::ArgumentException>(save)) << shape;
            EXPECT_EQ(ReadTestFile(PathOf("kept.txt")), before) << shape;
        });
}

TEST_F(VaultShapeFailures, ASaveWhoseSerialiserFailsLeavesTheFileAsItWas)
{
    Vault::Save<String*>(Str("abc"), Id("kept.txt", "tag=a"));
    Vault::Save<int32_t>(5, Id("kept.txt", "tag=b"));
    const std::string before = ReadTestFile(PathOf("kept.txt"));
    // Added after the two good saves and the snapshot. The serialiser stays registered until
    // TearDown resets the plug-in.
    game::VaultTypeManager::Add(pravik::New<FailingSerialiser>());
    SaveEveryShape(
        [&](const char* shape, const std::function<void()>& save)
        {
            EXPECT_TRUE(Raises<System::InvalidOperationException>(save)) << shape;
            EXPECT_EQ(ReadTestFile(PathOf("kept.txt")), before) << shape;
        });
    // The entry that was not being replaced has to survive eight failed saves as well, and still
    // be readable.
    EXPECT_EQ(Vault::Load<int32_t>(Id("kept.txt", "tag=b")), 5);
}

TEST_F(VaultShapeFailures, CollidersAreReadIntoAnArrayAsFarAsItReaches)
{
    // The x size tells where a box came from: boxes(3, 1.0f) gives 1, 2, 3 and boxes(5, 9.0f)
    // gives 9 to 13.
    auto boxes = [&](int32_t count, float size)
    {
        auto* array = pravik::Array<TavroEngine::BoxCollider*>::New(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            array->Data()[i] = MakeGameObject("box")->AddComponent<TavroEngine::BoxCollider>();
            array->Data()[i]->set_size(TavroEngine::Vector3{size + i, 1, 1});
        }
        return array;
    };
    Vault::SaveArray(boxes(3, 1.0f), Id("boxes.txt", "tag=three"));
    Vault::SaveArray(boxes(5, 1.0f), Id("boxes.txt", "tag=five"));
    Vault::SaveArray(pravik::Array<TavroEngine::BoxCollider*>::New(0), Id("boxes.txt", "tag=none"));

    auto* five = boxes(5, 9.0f);
    Vault::LoadArrayInto(Id("boxes.txt", "tag=three"), five);
    // The first three boxes take the stored sizes; the last two keep their own, 9 + 3 and 9 + 4.
    const float filled[] = {1, 2, 3, 12, 13};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(five->Data()[i]->get_size().x, filled[i]) << i;

    auto* three = boxes(3, 9.0f);
    // The load raises at the fourth stored element, after the three existing boxes were filled, so
    // a caller that catches this is left with a changed array.
    EXPECT_TRUE(Raises<System::IndexOutOfRangeException>(
        [&] { Vault::LoadArrayInto(Id("boxes.txt", "tag=five"), three); }));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(three->Data()[i]->get_size().x, 1.0f + i) << i;
    Vault::LoadArrayInto<TavroEngine::BoxCollider*>(Id("boxes.txt", "tag=none"), nullptr);
}

TEST_F(VaultShapeFailures, AComponentToReadIntoIsTheNewObjectsOwnOrOneAdded)
{
    auto* transform = game::VaultReader::CreateComponentOnNewObject<TavroEngine::Transform>();
    ASSERT_NE(transform, nullptr);
    // A game object comes with its transform, so the one returned has to be that same object and
    // not a second one.
    EXPECT_EQ(transform->get_gameObject()->get_transform(), transform);
    auto* box = game::VaultReader::CreateComponentOnNewObject<TavroEngine::BoxCollider>();
    // op_Implicit asks the engine whether the object exists, which a comparison of the pointer
    // with null would not show.
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(box));
    EXPECT_EQ(box->get_gameObject()->GetComponent<TavroEngine::BoxCollider>(), box);
}

} // namespace
} // namespace VaultShapeTests
