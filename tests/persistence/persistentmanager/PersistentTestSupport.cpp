/*
 * Gives the persistence tests their files, their event record and their fixture. Fixture
 * descriptions are turned into real asset objects, written through the serialized file writer to a
 * byte array, and saved to disk for the manager to load. While loading, the test classes report
 * their callbacks to one shared event list, which the tests compare with the expected order. SetUp
 * and TearDown give each test a new manager and put the process-wide state back.
 */
#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include <mutex>

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_STAND_IN_CLASS(PersistentTestAsset, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestAsset)
IMPLEMENT_STAND_IN_CLASS(PersistentTestManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestManager)

bool PersistentTestAsset::s_DereferenceWhileReading = false;
Object* PersistentTestAsset::s_DereferencedWhileReading = nullptr;
// Static, so it applies to every asset in the process; a hook has to tell the objects apart
// itself.
void (*PersistentTestAsset::s_OnLoadedHook)(PersistentTestAsset&) = nullptr;

// Returns the list itself, so callers can clear it. Reading takes no lock and belongs after a load
// has finished.
std::vector<LoadEvent>& LoadEvents()
{
    static std::vector<LoadEvent> events;
    return events;
}

void RecordLoadEvent(int32_t instanceID, int32_t classID, int mode)
{
    static std::mutex mutex;
    // Loading callbacks may come from different threads, and an unguarded push_back could corrupt
    // the list.
    std::lock_guard<std::mutex> lock(mutex);
    LoadEvents().push_back(LoadEvent{instanceID, classID, mode});
}

void PersistentTestAsset::OnLoaded(int mode)
{
    // Recorded before the hook runs, so when a hook loads another object, this object's event
    // comes before those of the nested load.
    RecordLoadEvent(GetInstanceID(), GetClassID(), mode);
    if (s_OnLoadedHook != nullptr)
        s_OnLoadedHook(*this);
}

void PersistentTestAsset::OnLoadedThreaded()
{
    // The negative modes here and in CheckConsistency keep these calls apart from the OnLoaded
    // modes in the one list.
    RecordLoadEvent(GetInstanceID(), GetClassID(), -1);
}

void PersistentTestAsset::CheckConsistency()
{
    RecordLoadEvent(GetInstanceID(), GetClassID(), -2);
}

void PersistentTestManager::OnLoaded(int mode)
{
    RecordLoadEvent(GetInstanceID(), GetClassID(), mode);
}

dynamic_array<uint8_t> AssetFileBytes(const std::vector<FixtureAsset>& assets,
                                      const std::vector<std::string>& externals)
{
    FixtureReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // The order matters: the first path becomes file index 1 in references, the second 2, and so
    // on.
    for (const std::string& external : externals)
    {
        FileIdentifier identifier;
        identifier.pathName = external.c_str();
        writer.AddExternal(identifier);
    }
    for (const FixtureAsset& fixture : assets)
    {
        PersistentTestAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        asset.m_Value = fixture.value;
        asset.m_Ref = PPtr<Object>(FixtureReferences::Ref(fixture.refFile, fixture.refPath));
        for (const auto& entry : fixture.list)
            asset.m_List.push_back(PPtr<Object>(FixtureReferences::Ref(entry.first, entry.second)));
        writer.AddValue(fixture.localIdentifier, PersistentTestAsset::kClassID,
                        GetObjectRegistry().ClassNameOf(PersistentTestAsset::kClassID), asset);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // A failed write marks the test as failed but still returns the bytes, so the caller carries
    // on.
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

bool WriteBytes(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && ok;
}

bool WriteAssetFile(const std::string& path, const std::vector<FixtureAsset>& assets,
                    const std::vector<std::string>& externals)
{
    return WriteBytes(path, AssetFileBytes(assets, externals));
}

void DeleteAllPersistentObjects()
{
    if (GetPersistentManagerPtr() != nullptr)
        GetPersistentManager().IntegrateAllThreadedObjects();
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    // Collected first and deleted afterwards, since deleting an object can change the map while it
    // is being walked. Positive IDs are the persistent ones; runtime objects have negative IDs and
    // are left alone.
    std::vector<Object*> objects;
    for (const auto& entry : *map)
        if (entry.first > 0 && entry.second != nullptr)
            objects.push_back(entry.second);
    for (Object* object : objects)
        DeleteObjectLocked(object);
}

void PersistentManagerTest::SetUp()
{
    LoadEvents().clear();
    PersistentTestAsset::s_DereferenceWhileReading = false;
    PersistentTestAsset::s_DereferencedWhileReading = nullptr;
    PersistentTestAsset::s_OnLoadedHook = nullptr;
    // Tests such as the one reserving low IDs move this counter, which outlives the manager, so
    // TearDown restores it.
    m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
    CreatePathNamePersistentManager();
}

void PersistentManagerTest::TearDown()
{
    // Has to come before the manager is destroyed, because it integrates pending objects through
    // it.
    DeleteAllPersistentObjects();
    DestroyPersistentManager();
    SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
    PersistentTestAsset::s_OnLoadedHook = nullptr;
}
