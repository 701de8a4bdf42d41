/*
 * Writes scene objects into a serialized file in memory, opens the bytes again and reads them into
 * fresh objects, checking values, references and older stored layouts. AddObject hands the writer
 * a type tree and a byte block for each object, and reading goes back through an ObjectTarget
 * around the copy. References pass through two global maps, one filled before writing and one as
 * the copies are made, so each has to be complete before the step that uses it. The fixture
 * installs the reference lookup and the converters after the scene's own set-up and removes them
 * before its tear-down.
 */
#include "SceneTest.h"
#include "StandIns.h"

#include <map>
#include <memory>
#include <vector>

#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/TagManager.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// Reads into an engine object through its transfer redirects.
class ObjectTarget : public SerializedObjectTarget
{
public:
    explicit ObjectTarget(Object& object) : m_Object(object) {}
    int32_t GetClassID() const override { return m_Object.GetClassID(); }
    const char* GetClassName() const override
    {
        return GetObjectRegistry().ClassNameOf(m_Object.GetClassID());
    }
    void GenerateTypeTree(TypeTree& tree, uint32_t flags) override
    {
        tree.Reset();
        // The layout is found by running the object's own transfer, the same redirect that reads
        // and writes the data, so tree and bytes cannot drift apart. The root field is opened
        // before the redirect and closed after it to make the object's fields its children.
        TypeTreeBuildTransfer transfer(tree, flags, &m_Object, 4096);
        transfer.BeginField("Base", GetClassName(), &m_Object, 0);
        m_Object.VirtualRedirectTransfer(transfer);
        transfer.EndField();
    }
    void Reset() override { m_Object.Reset(); }
    // Does nothing, so this call leaves the object's persistent state as it was.
    void SetPersistent(bool) override {}
    // The three readers differ only in the type of transfer they pass on; the object's own
    // redirect does the reading in each.
    void ReadNative(BinaryReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }
    void ReadSwapped(SwappedReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }
    void ReadTolerant(TolerantReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }

private:
    // Borrowed: the target neither creates nor destroys the object, which has to outlive it.
    Object& m_Object;
};

// Instance IDs <-> local identifiers of the one file being written or read.
std::map<int32_t, int64_t> g_ToLocal;
// The two maps lead to different objects: the first knows the originals, the second the copies.
// Root's reference to its transform is written as local identifier 2 and comes back as the
// instance ID of the transform's copy.
std::map<int64_t, int32_t> g_ToInstance;

class FileReferences : public IObjectPersistence
{
public:
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        auto found = g_ToLocal.find(instanceID);
        FileAndPathID id;
        // An object that was given no local identifier yields a default reference and no error, so
        // a forgotten entry shows up only later, as a lost link in the copy.
        if (found != g_ToLocal.end())
            id.pathID = found->second;
        return id;
    }
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override
    {
        // Only the path ID is looked at, since one file is in use at a time. An identifier without
        // an entry gives instance ID 0.
        auto found = g_ToInstance.find(reference.pathID);
        return found != g_ToInstance.end() ? found->second : 0;
    }
};
FileReferences g_FileReferences;

void AddObject(SerializedFileWriter& writer, int64_t localID, Object& object)
{
    // The tree and the bytes come from two separate transfers over the same object, so it must not
    // change between them.
    TypeTree tree;
    ObjectTarget(object).GenerateTypeTree(tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetupWrite(cache);
    object.VirtualRedirectTransfer(transfer);
    // The bytes reach the array through the cache writer, so the transfer is ended before the
    // array is handed on.
    transfer.EndWriting();
    writer.AddObject(localID, object.GetClassID(), tree, bytes);
}

struct FileCloser
{
    // A unique_ptr would delete the file by default; this gives it up through Release instead.
    void operator()(SerializedFile* file) const
    {
        if (file != nullptr)
            file->Release();
    }
};

// The written bytes opened as a file, as the player opens a downloaded one;
// null, and a failure, when they do not open.
std::unique_ptr<SerializedFile, FileCloser> OpenWritten(const dynamic_array<uint8_t>& bytes)
{
    // Starts at a failing value, so a call that left it untouched would not pass for a success.
    int32_t result = -5;
    // The callers declare the byte array before the file pointer, so the array is destroyed after
    // the file that was opened on it. Keep that order.
    std::unique_ptr<SerializedFile, FileCloser> file(
        OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result));
    EXPECT_EQ(result, 0);
    // A file that came with an error is let go here, so callers need only test for null.
    if (result != 0)
        file.reset();
    return file;
}

// Fresh objects of the originals' classes, each known by the local identifier
// its original was written under (its place, from 1).
void MakeCopies(Object* const* originals, Object** copies, int count)
{
    // All copies are made and entered before the first one is read, because references run both
    // ways: Root (1) names its transform (2), and the transform names its game object.
    for (int i = 0; i < count; ++i)
    {
        copies[i] = CreateObjectOfClass(originals[i]->GetClassID());
        g_ToInstance[i + 1] = copies[i]->GetInstanceID();
    }
}

// Each copy read from its entry; whether each read was tolerant.
std::vector<bool> ReadCopies(SerializedFile& file, Object* const* copies, int count)
{
    std::vector<bool> tolerant;
    for (int i = 0; i < count; ++i)
    {
        ObjectTarget target(*copies[i]);
        // Starts true, so a read that never sets it stands out where false is expected.
        bool entryTolerant = true;
        // A failed read is recorded but does not stop the loop, so the result still has one
        // element for each copy.
        EXPECT_TRUE(file.ReadObject(i + 1, false, 0, nullptr, &entryTolerant, target)) << i;
        tolerant.push_back(entryTolerant);
    }
    return tolerant;
}

class SerializationTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        RegisterAllowedTypeConversions();
        SetObjectPersistence(&g_FileReferences);
    }
    void TearDown() override
    {
        // The lookup is taken away before the maps are emptied, so no reference is resolved
        // against half-cleared maps.
        SetObjectPersistence(nullptr);
        ClearConverters();
        g_ToLocal.clear();
        g_ToInstance.clear();
        SceneTest::TearDown();
    }
};
} // namespace

TEST_F(SerializationTest, SceneObjectsRoundTripThroughAFile)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        // The original objects.
        GameObject& root = MakeObject("Root");
        root.SetLayer(5);
        root.SetTag(3);
        Transform& rootTransform = TransformOf(root);
        rootTransform.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::yAxis, 0.5f),
                                  Vector3f(2, 2, 2));
        GameObject* child = CreateGameObject("Child", "RectTransform", nullptr);
        // The cast relies on the child having been created with a RectTransform, which makes its
        // transform a rectangle's from the start.
        RectTransform& rect = *static_cast<RectTransform*>(child->FindTransform());
        rect.SetParent(&rootTransform);
        rect.SetAnchorMin(Vector2f(0.25f, 0));
        rect.SetSizeDelta(Vector2f(40, 30));
        rect.SetPivot(Vector2f(0, 1));
        EngineString error;
        Behaviour* canvas = static_cast<Behaviour*>(AddComponentByName(*child, "Canvas", error));
        ASSERT_NE(canvas, nullptr) << error;
        canvas->SetEnabled(false);
        TagManager* tags = dynamic_object_cast<TagManager>(CreateObjectOfClass(TagManager::kClassID));
        tags->Reset();
        tags->RegisterDefaultTag(20000, EngineString("Enemy"));
        tags->RegisterDefaultTag(20001, EngineString("Trap"));
        tags->RegisterDefaultLayer(9, EngineString("Board"));

        Object* originals[] = {&root, &rootTransform, child, &rect, canvas, tags};
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        // Every original gets its identifier before any is written; otherwise a reference to a
        // later object, such as Root's to its transform, would be written as a default one.
        for (int i = 0; i < 6; ++i)
            g_ToLocal[originals[i]->GetInstanceID()] = i + 1;
        for (int i = 0; i < 6; ++i)
            AddObject(writer, i + 1, *originals[i]);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));

        // Fresh objects of the same classes read the file.
        Object* copies[6];
        MakeCopies(originals, copies, 6);
        std::unique_ptr<SerializedFile, FileCloser> file = OpenWritten(bytes);
        ASSERT_NE(file, nullptr);
        ReportCapture log;
        // The entries carry the layouts of these same classes, so neither byte order may need the
        // tolerant path.
        EXPECT_EQ(ReadCopies(*file, copies, 6), std::vector<bool>(6, false)) << "no entry read tolerantly";
        // The message is streamed only when the check fails, that is, when there is at least one
        // report, so index 0 exists whenever it is used.
        EXPECT_EQ(log.Reports().size(), 0u) << log.Reports()[0].message;

        GameObject& rootCopy = *static_cast<GameObject*>(copies[0]);
        Transform& transformCopy = *static_cast<Transform*>(copies[1]);
        GameObject& childCopy = *static_cast<GameObject*>(copies[2]);
        RectTransform& rectCopy = *static_cast<RectTransform*>(copies[3]);
        Behaviour& canvasCopy = *static_cast<Behaviour*>(copies[4]);
        TagManager& tagsCopy = *static_cast<TagManager*>(copies[5]);
        EXPECT_STREQ(rootCopy.GetName(), "Root");
        EXPECT_EQ(rootCopy.GetLayer(), 5u);
        EXPECT_EQ(rootCopy.GetTag(), 3);
        EXPECT_TRUE(rootCopy.IsSelfActive());
        ASSERT_EQ(rootCopy.GetComponentCount(), 1);
        // Links are compared by address: the originals are still alive, and a copy that pointed at
        // one of them would hold equal values and yet be wrong.
        EXPECT_EQ(rootCopy.GetComponentAt(0), &transformCopy);
        EXPECT_EQ(transformCopy.GetGameObjectPtr(), &rootCopy);
        EXPECT_EQ(transformCopy.GetLocalPosition(), rootTransform.GetLocalPosition());
        EXPECT_EQ(transformCopy.GetLocalRotation(), rootTransform.GetLocalRotation());
        EXPECT_EQ(transformCopy.GetLocalScale(), Vector3f(2, 2, 2));
        // Follows from the scale (2, 2, 2), which is equal on all three axes.
        EXPECT_EQ(transformCopy.GetLocalType(), kUniformScaleTransformType);
        ASSERT_EQ(transformCopy.GetChildCount(), 1);
        EXPECT_EQ(transformCopy.GetChild(0), &rectCopy);
        EXPECT_EQ(rectCopy.GetParent(), &transformCopy);
        ASSERT_EQ(childCopy.GetComponentCount(), 2);
        EXPECT_EQ(childCopy.GetComponentAt(0), &rectCopy);
        EXPECT_EQ(childCopy.GetComponentAt(1), &canvasCopy);
        EXPECT_EQ(childCopy.GetComponentClassIDAt(1), CanvasStandIn::kClassID);
        EXPECT_EQ(rectCopy.GetAnchorMin(), Vector2f(0.25f, 0));
        EXPECT_EQ(rectCopy.GetSizeDelta(), Vector2f(40, 30));
        EXPECT_EQ(rectCopy.GetPivot(), Vector2f(0, 1));
        EXPECT_EQ(rectCopy.GetAnchoredPosition(), rect.GetAnchoredPosition());
        EXPECT_FALSE(canvasCopy.GetEnabled());
        EXPECT_EQ(canvasCopy.GetGameObjectPtr(), &childCopy);
        EXPECT_EQ(tagsCopy.TagFromName(EngineString("Trap")), 20001);
        EXPECT_EQ(tagsCopy.LayerToName(9), "Board");
        // Player is a built-in tag that this test never registers; it has to resolve to 6 after
        // the read all the same.
        EXPECT_EQ(tagsCopy.TagFromName(EngineString("Player")), 6);

        // The copies are not on any game object list yet: detach them by hand.
        for (Object* copy : copies)
            if (Component* component = dynamic_object_cast<Component>(copy))
                component->SetGameObjectInternal(nullptr);
        // Every link is cut from both ends, component and object as well as parent and child, so
        // that no copy is destroyed while another still points to it.
        rootCopy.GetComponentContainerInternal().clear();
        childCopy.GetComponentContainerInternal().clear();
        transformCopy.GetChildrenInternal().clear();
        rectCopy.SetParentInternal(nullptr);
        for (Object* copy : copies)
            DestroyObjectUnchecked(copy);
        // The manager is a component of no game object, so it is destroyed on its own.
        DestroyObjectUnchecked(tags);
        DestroyAllGameObjects();
        // The next pass makes new objects, so the entries of the destroyed ones must not stay
        // behind.
        g_ToLocal.clear();
        g_ToInstance.clear();
    }
}

// A file may say any class for a component entry: an entry read names the
// class of the component it holds, so that nothing (the transform lookup the
// read itself makes, the lookups before the consistency check) takes a
// component for a class it is not.
TEST_F(SerializationTest, AComponentEntryReadTakesTheClassOfItsComponentWhateverTheFileSays)
{
    GameObject& original = MakeObject("Tampered");
    EngineString error;
    Behaviour* canvas = static_cast<Behaviour*>(AddComponentByName(original, "Canvas", error));
    ASSERT_NE(canvas, nullptr) << error;
    // Looked up only after the add, since the canvas decides which kind of transform the object
    // has.
    Transform& transform = TransformOf(original); // a rectangle's, as the canvas asks
    Object* originals[] = {&original, &transform, canvas};
    for (int i = 0; i < 3; ++i)
        g_ToLocal[originals[i]->GetInstanceID()] = i + 1;
    // The game object is written with its transform's entry naming the
    // canvas (local identifier 3), as a damaged or hostile file has it.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // Changing the map for this single write is enough to bend the reference: object 1 is stored
    // with component entries 3 and 3 instead of 2 and 3. The true identifier is put back before
    // the other two objects are written, so their own entries stay correct.
    g_ToLocal[transform.GetInstanceID()] = 3;
    AddObject(writer, 1, original);
    g_ToLocal[transform.GetInstanceID()] = 2;
    for (int i = 1; i < 3; ++i)
        AddObject(writer, i + 1, *originals[i]);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));

    Object* copies[3];
    MakeCopies(originals, copies, 3);
    std::unique_ptr<SerializedFile, FileCloser> file = OpenWritten(bytes);
    ASSERT_NE(file, nullptr);
    // Whether the reads were tolerant does not matter here; ReadCopies itself checks that each one
    // succeeds.
    ReadCopies(*file, copies, 3);
    GameObject& copy = *static_cast<GameObject*>(copies[0]);
    ASSERT_EQ(copy.GetComponentCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // Both entries lead to the one canvas copy and both carry the canvas's class ID, so
        // neither passes for a transform and the lookup after the loop finds none.
        EXPECT_EQ(copy.GetComponentAt(i), copies[2]) << i;
        EXPECT_EQ(copy.GetComponentClassIDAt(i), CanvasStandIn::kClassID) << i;
    }
    EXPECT_EQ(copy.FindTransform(), nullptr);

    // The check then drops the second entry and gives the object a transform.
    {
        ReportCapture log;
        copy.CheckConsistency();
        Transform* mended = copy.FindTransform();
        ASSERT_NE(mended, nullptr);
        EXPECT_NE(dynamic_object_cast<Transform>(static_cast<Object*>(mended)), nullptr);
        EXPECT_EQ(copy.FindComponentExact(CanvasStandIn::kClassID), copies[2]);
        // A lower bound, so further reports from the check do not fail the test.
        EXPECT_GE(log.Reports().size(), 2u);
    }
    // No component entry names the transform's copy, as the only one that should have was
    // redirected to the canvas, so it is destroyed by itself.
    DestroyObjectUnchecked(copies[1]);
    g_ToLocal.clear();
    g_ToInstance.clear();
}

namespace
{
// The manager's first stored form: one string field per layer.
struct TagManagerVersion1
{
    std::vector<std::string> tags;
    std::string layers[32];
    std::vector<SortingLayerEntry> sortingLayers;
    // Gives the name of the class in use, so the entry is taken for a TagManager's and differs
    // only in its version and fields.
    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
        {
            char name[32];
            // The field names belong to the stored form: index 7 gives "Builtin Layer 7" and index
            // 8 gives "User Layer 8". Changing either text or the limit of 8 would make this a
            // different form.
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};
} // namespace

TEST_F(SerializationTest, TagManagerReadsItsFirstStoredForm)
{
    TagManagerVersion1 old;
    // The empty string uses up no number: A becomes 20000, B 20001 and the second Player 20002.
    old.tags = {"A", "", "B", "Player"};
    old.layers[3] = "Hack";
    old.layers[8] = "Lava";
    old.sortingLayers = {SortingLayerEntry{EngineString("Back"), 7},
                         SortingLayerEntry{EngineString("Default"), 0},
                         SortingLayerEntry{EngineString("Front"), 3}};
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddValue(1, TagManager::kClassID, "TagManager", old);
    // The first entry has already been added with three sorting layers; the second keeps Back
    // alone, which leaves it without a layer of ID 0.
    old.sortingLayers = {SortingLayerEntry{EngineString("Back"), 7}};
    writer.AddValue(2, TagManager::kClassID, "TagManager", old);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    std::unique_ptr<SerializedFile, FileCloser> file = OpenWritten(bytes);
    ASSERT_NE(file, nullptr);

    TagManager* tags = dynamic_object_cast<TagManager>(CreateObjectOfClass(TagManager::kClassID));
    ObjectTarget target(*tags);
    // Starts at the opposite of what is expected, so the read itself has to set it.
    bool tolerant = false;
    ReportCapture log;
    ASSERT_TRUE(file->ReadObject(1, false, 0, nullptr, &tolerant, target));
    EXPECT_TRUE(tolerant);
    EXPECT_EQ(tags->TagFromName(EngineString("A")), 20000);
    EXPECT_EQ(tags->TagFromName(EngineString("B")), 20001);
    // The two directions differ for a duplicate: the name keeps its built-in number 6, while
    // number 20002 still gives the name Player.
    EXPECT_EQ(tags->TagFromName(EngineString("Player")), 6);
    EXPECT_EQ(tags->TagToName(20002), "Player");
    EXPECT_EQ(log.CountContaining("Default GameObject Tag: Player already registered"), 1);
    // Layer 3 lies in the built-in range, and its stored text "Hack" is not taken over; layer 8 is
    // a user layer, and its text is.
    EXPECT_EQ(tags->LayerToName(3), "");
    EXPECT_EQ(tags->LayerToName(8), "Lava");
    struct Case
    {
        uint32_t id;
        int32_t value;
    };
    // Indices count from the default layer, not from the start of the list. Default stands at
    // place 1, so Back is 0 - 1 = -1 and Front is 2 - 1 = 1. The unknown ID 99 gives 0 just as
    // Default does, so only HasSortingLayerID tells them apart.
    const Case cases[] = {{7, -1}, {0, 0}, {3, 1}, {99, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tags->SortingLayerIndexOfID(c.id), c.value) << c.id;
    EXPECT_EQ(tags->SortingLayerIDFromName(EngineString("Front")), 3u);
    EXPECT_FALSE(tags->HasSortingLayerID(99));

    // Without an entry of ID 0 the default layer is put in front.
    ASSERT_TRUE(file->ReadObject(2, false, 0, nullptr, &tolerant, target));
    // The same manager is read into again: its three earlier layers are replaced, and Back plus
    // the added Default makes two. With Default now at place 0, Back moves from -1 to 1.
    ASSERT_EQ(tags->GetSortingLayers().size(), 2u);
    EXPECT_EQ(tags->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(tags->SortingLayerIndexOfID(7), 1);
    DestroyObjectUnchecked(tags);
}

namespace
{
// A rect transform stored before its anchored position was renamed.
struct OldRectTransform
{
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale = Vector3f::one;
    Vector2f m_Position;
    static const char* GetTypeString() { return "RectTransform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The stored fields are named after the members, so renaming a member here would change
        // the old form under test.
        TRANSFER(m_LocalRotation);
        TRANSFER(m_LocalPosition);
        TRANSFER(m_LocalScale);
        TRANSFER(m_Position);
    }
};
} // namespace

TEST_F(SerializationTest, OldAnchoredPositionNameIsRead)
{
    OldRectTransform old;
    old.m_Position = Vector2f(12, -7);
    old.m_LocalScale = Vector3f(-2, -2, -2);
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddValue(1, RectTransform::kClassID, "RectTransform", old);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    std::unique_ptr<SerializedFile, FileCloser> file = OpenWritten(bytes);
    ASSERT_NE(file, nullptr);
    RectTransform* rect = dynamic_object_cast<RectTransform>(CreateObjectOfClass(RectTransform::kClassID));
    ObjectTarget target(*rect);
    bool tolerant = false;
    ASSERT_TRUE(file->ReadObject(1, false, 0, nullptr, &tolerant, target));
    EXPECT_TRUE(tolerant);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(12, -7));
    // The old form stores no type, so this value has to be worked out from the scale (-2, -2, -2)
    // that was read.
    EXPECT_EQ(rect->GetLocalType(), 6);
    DestroyObjectUnchecked(rect);
}
