/*
 * Builds tiny levels and asset files out of real engine objects, writes them to a temporary folder
 * and puts the engine back as it was around each test. Objects are collected in a builder, and
 * while its bytes are written a temporary reference resolver turns made-up instance IDs into file
 * and object pairs. The fixture then points the build's level names at those files and starts from
 * a new persistent manager. Probes and hooks append to lists in the order things happen, which is
 * what tests compare. Teardown goes from the loaders down to the persistent manager, since
 * deleting objects still needs the latter.
 */
#include "tests/player/SceneLoadingSupport.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/player/SceneUnload.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// The unchecked cast holds because this handler is registered for LevelProbe's class ID alone. A
// probe on "Arena" receiving 1 adds "Arena: level 1".
void OnLevelWasLoaded(Object* receiver, int, MessageData& data)
{
    Component* probe = static_cast<Component*>(receiver);
    LevelEvents().push_back(std::string(probe->GetName()) + ": level " + std::to_string(data.intValue));
}

// Both application messages end here and are dropped while no observer is set; the message ID
// passed on lets an observer tell them apart.
void OnApplicationBroadcast(Object* receiver, int messageID, MessageData& data)
{
    if (LevelProbeBroadcastObserver() != nullptr)
        LevelProbeBroadcastObserver()(receiver, messageID, data);
}

// Handed to the class macro below as the class's initializer. The parameter kind given for each
// message has to fit what its handler reads, such as intValue for the level message.
void LevelProbeInitialize()
{
    AddMessageHandler(LevelProbe::kClassID, kOnLevelWasLoaded, &OnLevelWasLoaded,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(LevelProbe::kClassID, kOnApplicationFocus, &OnApplicationBroadcast,
                      MessageIdentifier::kBoolParameter);
    AddMessageHandler(LevelProbe::kClassID, kOnApplicationQuit, &OnApplicationBroadcast, 0);
}

// While it lives, an instance ID written as Ref(file, local) stores {file, local}.
class BuilderReferences : public IObjectPersistence
{
public:
    // Replaces the process-wide resolver for as long as the object lives, so nested instances must
    // end in reverse order for the right one to come back.
    BuilderReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~BuilderReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        // The reverse of Ref: 100002 gives file 1, object 2, while a plain 6 gives file 0, object
        // 6, meaning the file being written. Local identifiers must therefore stay below 100000.
        return FileAndPathID{instanceID / 100000, instanceID % 100000};
    }

private:
    IObjectPersistence* m_Previous;
};

} // namespace

IMPLEMENT_STAND_IN_CLASS(LevelProbe, &LevelProbeInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LevelProbe)
IMPLEMENT_STAND_IN_CLASS(LevelTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LevelTexture)
// Like the row's own supply, the stand-in makes the built-in textures when
// graphics start.
IMPLEMENT_STAND_IN_CLASS(LevelRenderSettings, nullptr, &InitializeBuiltinTextures, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LevelRenderSettings)

template <class TransferFunction> void LevelProbe::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first and the own ones follow; the stored layout depends on
    // this order, for writing and reading alike.
    Super::Transfer(transfer);
    TRANSFER(m_Asset);
    TRANSFER(m_Partner);
    TRANSFER(m_Value);
}

template <class TransferFunction> void LevelTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Size);
}

template <class TransferFunction> void LevelRenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Fog);
}

// The base class finishes its own work before the event is noted. The raw mode number goes into
// the text, so tests compare strings such as "Arena: awake 3".
void LevelProbe::OnLoaded(int awakeMode)
{
    Component::OnLoaded(awakeMode);
    LevelEvents().push_back(std::string(GetName()) + ": awake " + std::to_string(awakeMode));
}

// Returns a reference so that a test can assign through it. The value lasts for the whole process,
// so whoever sets it must reset it.
MessageHandlerFunction& LevelProbeBroadcastObserver()
{
    static MessageHandlerFunction observer = nullptr;
    return observer;
}

// One list for the whole process: SetUp clears it, and tests clear it again to look at a later
// load by itself.
std::vector<std::string>& LevelEvents()
{
    static std::vector<std::string> events;
    return events;
}

// ---------------------------------------------------------------------------
// SceneFileBuilder

SceneFileBuilder::SceneFileBuilder() = default;

// The builder owns its objects and frees them directly, as they were never registered as live.
// References handed out by the Add methods end here.
SceneFileBuilder::~SceneFileBuilder()
{
    for (auto& entry : m_Objects)
        DestructAndFreeObject(entry.second);
}

// With the local identifier as instance ID, a pointer between two objects of one builder resolves
// to file 0 and that identifier. The list also fixes the order in which objects are written.
void SceneFileBuilder::Keep(Object* object, int64_t local)
{
    object->SetInstanceID(int32_t(local));
    m_Objects.emplace_back(local, object);
}

GameObject& SceneFileBuilder::AddGameObject(int64_t local, const char* name, bool active, uint16_t tag)
{
    GameObject& gameObject = AddObject<GameObject>(local);
    gameObject.SetName(name);
    if (active)
    {
        // The stored flag only: the object must not join the live scene.
        gameObject.SetActive(true);
        gameObject.GetActiveListNode().RemoveFromList();
    }
    // Tag 0 means untagged and needs no call. After setting another tag the object is taken off
    // the active list again, whether or not it was created active.
    if (tag != 0)
    {
        gameObject.SetTag(tag);
        gameObject.GetActiveListNode().RemoveFromList();
    }
    return gameObject;
}

Transform& SceneFileBuilder::AddTransform(GameObject& gameObject, int64_t local, Transform* parent)
{
    Transform& transform = AddObject<Transform>(local);
    gameObject.AttachComponentNoNotify(&transform);
    // The container keeps an instance ID next to each component. It is set by hand to the local
    // identifier, and back() is the right entry because the attach has just appended it.
    gameObject.GetComponentContainerInternal().back().instanceID = int32_t(local);
    if (parent != nullptr)
    {
        // Both directions are linked by hand, as the child's parent and the parent's child list
        // are stored separately.
        transform.SetParentInternal(parent);
        parent->GetChildrenInternal().push_back(&transform);
    }
    return transform;
}

LevelProbe& SceneFileBuilder::AddProbe(GameObject& gameObject, int64_t local, int32_t value)
{
    LevelProbe& probe = AddObject<LevelProbe>(local);
    probe.m_Value = value;
    gameObject.AttachComponentNoNotify(&probe);
    gameObject.GetComponentContainerInternal().back().instanceID = int32_t(local);
    return probe;
}

void SceneFileBuilder::AddExternal(const char* pathName)
{
    m_Externals.push_back(pathName);
}

// The resolver must live until Write returns, since references are translated during writing. A
// failed write fails the test but still returns whatever bytes there are.
dynamic_array<uint8_t> SceneFileBuilder::Bytes()
{
    BuilderReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // The order of adding gives the file numbers: the first external is file 1 in Ref.
    for (const std::string& external : m_Externals)
    {
        FileIdentifier identifier;
        identifier.pathName = external.c_str();
        writer.AddExternal(identifier);
    }
    for (auto& entry : m_Objects)
        writer.AddEngineObject(entry.first, *entry.second);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

bool SceneFileBuilder::Write(const std::string& path)
{
    dynamic_array<uint8_t> bytes = Bytes();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it also happens after a short write; data
    // that fails to flush then counts as a failure too.
    return std::fclose(file) == 0 && written;
}

// ---------------------------------------------------------------------------
// SampleLevels

namespace
{
// Tests rely on these numbers: two roots, since Cell hangs under Board, and three objects each for
// Board and Cell.
void BuildLevel0(SceneFileBuilder& level)
{
    level.AddExternal("sharedassets0.assets");
    GameObject& camera = level.AddGameObject(1, "Main Camera", true, 5);
    level.AddTransform(camera, 2, nullptr);
    level.AddProbe(camera, 3, 1);
    GameObject& board = level.AddGameObject(4, "Board");
    Transform& boardTransform = level.AddTransform(board, 5, nullptr);
    LevelProbe& boardProbe = level.AddProbe(board, 6, 2);
    // Ref(1, 2) is 100002, which is stored as object 2 of the first external,
    // sharedassets0.assets.
    boardProbe.m_Asset = PPtr<Object>(SceneFileBuilder::Ref(1, 2));
    GameObject& cell = level.AddGameObject(7, "Cell");
    level.AddTransform(cell, 8, &boardTransform);
    LevelProbe& cellProbe = level.AddProbe(cell, 9, 3);
    cellProbe.m_Asset = PPtr<Object>(SceneFileBuilder::Ref(1, 3));
    // A plain 6 stays within this file and names Board's probe.
    cellProbe.m_Partner = PPtr<Object>(6);
    // One half is exact in binary, so it can be compared for equality after loading.
    level.AddObject<LevelRenderSettings>(10).m_Fog = 0.5f;
    level.AddObject<TagManager>(11);
}
} // namespace

// Each file gets a builder of its own scope, so local identifiers may repeat: both shared files
// have a texture 2, told apart by size. The folder is kept by reference and must outlive this
// object.
SampleLevels::SampleLevels(TemporaryFolder& testFolder) : folder(testFolder)
{
    EXPECT_TRUE(WriteLevel0(Path("level0")));
    {
        SceneFileBuilder shared;
        PreloadData& preload = shared.AddObject<PreloadData>(1);
        preload.m_Assets.push_back(PPtr<Object>(2));
        shared.AddObject<LevelTexture>(2).m_Size = 64;
        shared.AddObject<LevelTexture>(3).m_Size = 128;
        EXPECT_TRUE(shared.Write(Path("sharedassets0.assets")));
    }
    {
        SceneFileBuilder level;
        level.AddExternal("sharedassets1.assets");
        GameObject& arena = level.AddGameObject(1, "Arena");
        level.AddTransform(arena, 2, nullptr);
        level.AddProbe(arena, 3, 4).m_Asset = PPtr<Object>(SceneFileBuilder::Ref(1, 2));
        EXPECT_TRUE(level.Write(Path("level1")));
    }
    {
        SceneFileBuilder shared;
        shared.AddObject<LevelTexture>(2).m_Size = 256;
        EXPECT_TRUE(shared.Write(Path("sharedassets1.assets")));
    }
}

void SampleLevels::Remap() const
{
    for (const char* name : {"level0", "level1", "sharedassets0.assets", "sharedassets1.assets"})
        GetPersistentManager().SetPathRemap(name, Path(name).c_str());
}

bool SampleLevels::WriteLevel0(const std::string& path) const
{
    SceneFileBuilder level;
    BuildLevel0(level);
    return level.Write(path);
}

dynamic_array<uint8_t> SampleLevels::Level0Bytes() const
{
    SceneFileBuilder level;
    BuildLevel0(level);
    return level.Bytes();
}

// ---------------------------------------------------------------------------
// TestPlayerHooks

namespace
{
// The global callbacks are plain static functions, so they reach the current hooks through this
// pointer; only one instance may be in use at a time.
TestPlayerHooks* g_TestHooks = nullptr;
} // namespace

TestPlayerHooks::TestPlayerHooks()
{
    SetLevelChange(this);
    g_TestHooks = this;
    GlobalCallbacks::Get().levelUnloaded.Register(&LevelUnloaded);
    GlobalCallbacks::Get().levelLoaded.Register(&LevelLoaded);
    m_Build.scenes.push_back("Assets/Level0.scene");
    m_Build.scenes.push_back("Assets/Level1.scene");
    m_Build.UpdateLevelFileNames();
    // The slot points at a member of this object, so it must not outlast it.
    SetManagerPtrInTable(kManagerBuildSettings, &m_Build);
}

TestPlayerHooks::~TestPlayerHooks()
{
    // A test may have put its own build settings or hooks in place, so each is cleared only if it
    // is still this object's.
    if (GetManagerFromTable(kManagerBuildSettings) == &m_Build)
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
    GlobalCallbacks::Get().levelLoaded.Unregister(&LevelLoaded);
    GlobalCallbacks::Get().levelUnloaded.Unregister(&LevelUnloaded);
    g_TestHooks = nullptr;
    if (&GetLevelChange() == this)
        SetLevelChange(nullptr);
}

void TestPlayerHooks::BeforeLevelChange()
{
    ++asked;
    calls.push_back("hide keyboard");
    calls.push_back("audio");
}

void TestPlayerHooks::AfterLevelLoad()
{
    ++asked;
    // Noted before the player's after-load work runs, so whatever that work triggers is listed
    // later.
    calls.push_back("post level load");
    AfterSceneLoad();
}

void TestPlayerHooks::LevelUnloaded()
{
    if (g_TestHooks != nullptr)
        g_TestHooks->calls.push_back("destroy previous level");
}

void TestPlayerHooks::LevelLoaded()
{
    if (g_TestHooks != nullptr)
        g_TestHooks->calls.push_back("level loaded");
}

// ---------------------------------------------------------------------------
// SceneLoadingFixture

void SceneLoadingFixture::SetUp()
{
    m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
    // Objects alive before the test form the baseline, which the later deletion spares.
    for (const auto& entry : *GetInstanceIDMap())
        m_Baseline.insert(entry.first);
    CreatePathNamePersistentManager();
    m_Levels.Remap();
    DestroyRuntimeSceneManager();
    LevelEvents().clear();
}

void SceneLoadingFixture::TearDown()
{
    // The loaders go before the objects and managers they work on. Slots are emptied before the
    // deletion so that none points at a deleted manager, and the persistent manager stays until
    // the deletion has used it.
    DestroyPreloadManager();
    DestroyRuntimeSceneManager();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        SetManagerPtrInTable(slot, nullptr);
    DeleteObjectsMadeByTheTest(true);
    DestroyPersistentManager();
    SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
}

void SceneLoadingFixture::DeleteObjectsMadeByTheTest(bool persistentToo, const std::set<int32_t>& keep)
{
    // Objects loaded on another thread but not yet integrated are brought in first, so that they
    // are found and deleted as well.
    GetPersistentManager().IntegrateAllThreadedObjects();
    std::vector<Object*> objects;
    for (const auto& entry : *GetInstanceIDMap())
        if (m_Baseline.count(entry.first) == 0 && keep.count(entry.first) == 0 &&
            (persistentToo || !entry.second->IsPersistent()))
            objects.push_back(entry.second);
    // Deleting changes the instance-ID map, so the objects are gathered first and deleted only
    // after the walk over it has ended.
    for (Object* object : objects)
        DeleteObjectLocked(object);
}
