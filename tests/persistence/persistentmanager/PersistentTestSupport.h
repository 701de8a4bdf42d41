#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "tests/persistence/serialize/TestObjects.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// What the loading tests observe: every OnLoaded and OnLoadedThreaded call.
struct LoadEvent
{
    int32_t instanceID;
    int32_t classID;
    int mode; // -1 for OnLoadedThreaded, -2 for CheckConsistency
};
std::vector<LoadEvent>& LoadEvents();
// Appends under a lock: objects are read on the loading thread in some tests.
void RecordLoadEvent(int32_t instanceID, int32_t classID, int mode);

// An asset with a value, one reference and a list of references. While
// reading it can dereference its reference (which must fail: no nested
// loads), and OnLoaded can run a hook.
class PersistentTestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(PersistentTestAsset, NamedObject, 21)
public:
    PersistentTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
public:
    void OnLoaded(int mode) override;
    void OnLoadedThreaded() override;
    void CheckConsistency() override;

    int32_t m_Value = 0;
    PPtr<Object> m_Ref;
    std::vector<PPtr<Object>> m_List;

    // Test switches (not serialized).
    static bool s_DereferenceWhileReading;
    static Object* s_DereferencedWhileReading;
    static void (*s_OnLoadedHook)(PersistentTestAsset& asset);
};

template <class TransferFunction> void PersistentTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Ref);
    TRANSFER(m_List);
    if constexpr (TransferFunction::IsReading())
        if (s_DereferenceWhileReading)
            s_DereferencedWhileReading = InstanceIDToObject(m_Ref.GetInstanceID());
}

// A global manager kind (GameManager-derived in the class table).
class PersistentTestManager : public Object
{
    DECLARE_OBJECT_CLASS(PersistentTestManager, Object, 5)
public:
    PersistentTestManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
public:
    void OnLoaded(int mode) override;
    int32_t m_Setting = 0;
};

template <class TransferFunction> void PersistentTestManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Setting);
}

// Builds reference values for fixture files: while it lives, writing an
// instance ID Ref(file, path) stores the file reference {file, path}.
class FixtureReferences : public IObjectPersistence
{
public:
    FixtureReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~FixtureReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return FileAndPathID{instanceID / 10000, instanceID % 10000};
    }
    static int32_t Ref(int32_t fileID, int32_t pathID) { return fileID * 10000 + pathID; }

private:
    IObjectPersistence* m_Previous;
};

// One object of a fixture file.
struct FixtureAsset
{
    FixtureAsset(int64_t local, int32_t v, int32_t file = 0, int32_t path = 0,
                 std::vector<std::pair<int32_t, int32_t>> references = {})
        : localIdentifier(local), value(v), refFile(file), refPath(path), list(std::move(references))
    {
    }
    int64_t localIdentifier;
    int32_t value;
    int32_t refFile;
    int32_t refPath;
    std::vector<std::pair<int32_t, int32_t>> list;
};

// Writes a file of PersistentTestAssets (with optional externals) through the
// serialized-file writer.
bool WriteAssetFile(const std::string& path, const std::vector<FixtureAsset>& assets,
                    const std::vector<std::string>& externals = {});
dynamic_array<uint8_t> AssetFileBytes(const std::vector<FixtureAsset>& assets,
                                      const std::vector<std::string>& externals = {});
bool WriteBytes(const std::string& path, const dynamic_array<uint8_t>& bytes);

// A fresh persistent manager per test; every persistent object is deleted and
// the run-time ID counter restored afterwards.
class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    PersistentManager& Manager() { return GetPersistentManager(); }
    std::string Path(const std::string& name) const { return m_Folder / name; }

    TemporaryFolder m_Folder;
    ReportCapture m_Log;
    int32_t m_SavedRuntimeCounter = 0;
};

void DeleteAllPersistentObjects();
