/*
 * Tests the two steps that bring up the global managers, run against small serialized files
 * written into a temporary folder. The first step reads the managers file and fills six slots of
 * the manager table; the second needs the first to have run, loads the preload file and moves the
 * instance ID counters. Both return an empty string on success and a message on failure. The
 * fixture builds a new PersistentManager for each test, maps the two short file names to the
 * temporary paths, and restores the shared table and counter afterwards.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/persistentmanager/GlobalManagerLoading.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace GlobalManagerLoadingTests
{
namespace
{
// While it lives, an instance ID written as file * 10000 + path stores {file, path}.
class FixtureReferences : public IObjectPersistence
{
public:
    // The current persistence is remembered in the initializer, before the body installs this one.
    // The destructor puts it back, so nested instances must end in reverse order.
    FixtureReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~FixtureReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        // 30002 becomes file 3, path 2. A small ID such as 3 becomes file 0, path 3, which refers
        // to the file being written.
        return FileAndPathID{instanceID / 10000, instanceID % 10000};
    }

private:
    IObjectPersistence* m_Previous;
};

// Writes a freshly constructed T under the given identifier, with the class name taken from the
// object registry.
template <class T> void AddObject(SerializedFileWriter& writer, int64_t localIdentifier)
{
    T object(kMemBaseObject, kCreateObjectFromNonMainThread);
    writer.AddValue(localIdentifier, T::kClassID, GetObjectRegistry().ClassNameOf(T::kClassID), object);
}

enum class Slot0To19
{
    kStandard,
    kQualityInBuildSettingsPlace,
    kNoInputManager,
};

bool WriteManagersFile(const std::string& path, Slot0To19 layout)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    // The manager of slot n is stored under local identifier n + 1. The loading test computes the
    // expected instance IDs by the same rule.
    AddObject<PlayerSettings>(writer, kManagerPlayerSettings + 1);
    if (layout != Slot0To19::kNoInputManager)
        AddObject<InputManager>(writer, kManagerInputManager + 1);
    AddObject<GraphicsSettings>(writer, kManagerGraphicsSettings + 1);
    // QualitySettings is written here and also at its own place below, so the BuildSettings place
    // is the one thing wrong with this layout.
    if (layout == Slot0To19::kQualityInBuildSettingsPlace)
        AddObject<QualitySettings>(writer, kManagerBuildSettings + 1);
    else
        AddObject<BuildSettings>(writer, kManagerBuildSettings + 1);
    AddObject<QualitySettings>(writer, kManagerQualitySettings + 1);
    AddObject<RuntimeInitializeOnLoadManager>(writer, kManagerRuntimeInitializeOnLoadManager + 1);
    return writer.WriteToFile(path.c_str());
}

// PreloadData at 1 naming the assets 3 and 2 of its own file; 4 is not named.
bool WritePreloadFile(const std::string& path)
{
    // Must be alive while the PreloadData is written, because that is when the references 3 and 2
    // are turned into file and path.
    FixtureReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    // 3 stands before 2, so the order of the list differs from the order of the identifiers and a
    // reader can tell which one was kept.
    preload.m_Assets.push_back(PPtr<Object>(3));
    preload.m_Assets.push_back(PPtr<Object>(2));
    writer.AddValue(1, PreloadData::kClassID, "PreloadData", preload);
    for (int64_t local = 2; local <= 4; ++local)
    {
        TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        asset.SetScriptText(EngineString(std::to_string(local * 100).c_str()));
        writer.AddValue(local, TextAsset::kClassID, "TextAsset", asset);
    }
    return writer.WriteToFile(path.c_str());
}

class GlobalManagers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
        CreatePathNamePersistentManager();
        // The loading functions are given short names; the remap leads them to the files in the
        // temporary folder. The files themselves need not exist yet, as each test writes those it
        // wants.
        GetPersistentManager().SetPathRemap("globalgamemanagers", Managers().c_str());
        GetPersistentManager().SetPathRemap("globalgamemanagers.assets", Preload().c_str());
    }
    // The order matters. The slots are cleared first so that the table does not point at deleted
    // objects, and objects still waiting from threaded loading are integrated so that the deletion
    // reaches them too. The PersistentManager goes after the objects, and the saved counter is
    // restored last.
    void TearDown() override
    {
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            SetManagerPtrInTable(slot, nullptr);
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
        SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
    }
    std::string Managers() const { return m_Folder / "globalgamemanagers"; }
    std::string Preload() const { return m_Folder / "globalgamemanagers.assets"; }

    TemporaryFolder m_Folder;
    ReportCapture m_Log;
    int32_t m_SavedRuntimeCounter = 0;
};

TEST_F(GlobalManagers, TheFirstStepFillsTheSixSlotsGraphicsNeeds)
{
    ASSERT_TRUE(WriteManagersFile(Managers(), Slot0To19::kStandard));
    EXPECT_EQ(LoadGlobalManagersWithoutGraphics("globalgamemanagers"), "");
    struct Expected
    {
        int slot;
        int32_t classID;
    };
    const Expected rows[] = {
        {kManagerPlayerSettings, PlayerSettings::kClassID},
        {kManagerInputManager, InputManager::kClassID},
        {kManagerBuildSettings, BuildSettings::kClassID},
        {kManagerGraphicsSettings, GraphicsSettings::kClassID},
        {kManagerQualitySettings, QualitySettings::kClassID},
        {kManagerRuntimeInitializeOnLoadManager, RuntimeInitializeOnLoadManager::kClassID},
    };
    for (const Expected& row : rows)
    {
        Object* manager = GetManagerFromTable(row.slot);
        ASSERT_NE(manager, nullptr) << row.slot;
        EXPECT_EQ(manager->GetClassID(), row.classID);
        // Being of the right class is not enough: the instance ID shows that the object came from
        // identifier slot + 1 of this file.
        EXPECT_EQ(manager->GetInstanceID(),
                  GetPersistentManager().InstanceIDForPathAndLocalID("globalgamemanagers", row.slot + 1));
    }
    // This slot is not among the six, so the first step leaves it empty.
    EXPECT_EQ(GetManagerFromTable(kManagerTagManager), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(GlobalManagers, AManagerOfTheWrongKindOrAMissingOneStopsTheFirstStep)
{
    struct Row
    {
        Slot0To19 layout;
        const char* className;
        // Loading stops here. Slots handled earlier stay filled, while later ones stay empty even
        // where the file holds a valid object for them, as with GraphicsSettings in both rows.
        int failingSlot;
        std::vector<int> filledSlots;
        std::vector<int> emptySlots;
    };
    const Row rows[] = {
        {Slot0To19::kQualityInBuildSettingsPlace,
         "BuildSettings",
         kManagerBuildSettings,
         {kManagerPlayerSettings, kManagerInputManager},
         {kManagerGraphicsSettings, kManagerQualitySettings, kManagerRuntimeInitializeOnLoadManager}},
        {Slot0To19::kNoInputManager,
         "InputManager",
         kManagerInputManager,
         {kManagerPlayerSettings},
         {kManagerInputManager, kManagerBuildSettings, kManagerGraphicsSettings}},
    };
    for (const Row& row : rows)
    {
        // Called by hand so that each row starts with empty slots and a new PersistentManager. The
        // folder belongs to the fixture object and survives, so the second row writes over the
        // first row's file.
        TearDown();
        SetUp();
        ASSERT_TRUE(WriteManagersFile(Managers(), row.layout));
        // The message names the expected class and the slot number, not the local identifier,
        // which is one higher. Its line breaks are carriage return plus line feed.
        std::string expected =
            std::string("Failed to load ") + row.className + " (internal index #" +
            std::to_string(row.failingSlot) +
            ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and "
            "platform support versions.";
        EXPECT_EQ(LoadGlobalManagersWithoutGraphics("globalgamemanagers"), expected);
        for (int slot : row.filledSlots)
            EXPECT_NE(GetManagerFromTable(slot), nullptr) << row.className << " slot " << slot;
        for (int slot : row.emptySlots)
            EXPECT_EQ(GetManagerFromTable(slot), nullptr) << row.className << " slot " << slot;
    }
}

TEST_F(GlobalManagers, TheSecondStepLoadsThePreloadListAndReservesTheLowIDs)
{
    ASSERT_TRUE(WriteManagersFile(Managers(), Slot0To19::kStandard));
    ASSERT_TRUE(WritePreloadFile(Preload()));
    ASSERT_EQ(LoadGlobalManagersWithoutGraphics("globalgamemanagers"), "");
    // Kept to show that the second step does not replace a manager loaded by the first.
    Object* playerSettings = GetManagerFromTable(kManagerPlayerSettings);

    // Slots without a class in this build keep whatever they hold.
    Object* marker = CreateObjectOfClass(TextAsset::kClassID);
    const int untouched[] = {15, 17, 18, 20, 21, 22};
    for (int slot : untouched)
        SetManagerPtrInTable(slot, marker);

    EXPECT_EQ(LoadGlobalManagersWithGraphics("globalgamemanagers", "globalgamemanagers.assets", -1), "");
    EXPECT_EQ(GetManagerFromTable(kManagerPlayerSettings), playerSettings);
    for (int slot : untouched)
        EXPECT_EQ(GetManagerFromTable(slot), marker) << slot;
    EXPECT_EQ(GetManagerFromTable(kManagerTimeManager), nullptr); // not in the file

    PersistentManager& manager = GetPersistentManager();
    // Object 4 must be live as well although the preload list does not name it, so the step loads
    // the whole file and not just the listed assets.
    for (int64_t local = 1; local <= 4; ++local)
        EXPECT_NE(FindLiveObjectByInstanceID(
                      manager.InstanceIDForPathAndLocalID("globalgamemanagers.assets", local)),
                  nullptr)
            << local;
    auto* preload = dynamic_object_cast<PreloadData>(
        FindLiveObjectByInstanceID(manager.InstanceIDForPathAndLocalID("globalgamemanagers.assets", 1)));
    ASSERT_NE(preload, nullptr);
    dynamic_array<int32_t> assets(kMemTempAlloc);
    preload->GetAssets(assets);
    ASSERT_EQ(assets.size(), 2u);
    // The list keeps its stored order, with 3 first.
    EXPECT_EQ(assets[0], manager.InstanceIDForPathAndLocalID("globalgamemanagers.assets", 3));

    // A path and identifier not seen before get a new ID. File objects count upwards and runtime
    // objects downwards, and the step has moved both counters past 10000 in their own direction,
    // so new IDs stay out of the low range.
    EXPECT_EQ(manager.InstanceIDForPathAndLocalID("somewhere", 1), 10002);
    EXPECT_EQ(NextRuntimeInstanceID(), -10002);
    DeleteObjectLocked(marker);
}

TEST_F(GlobalManagers, AMissingPreloadFileFailsTheSecondStepAndLeavesTheCountersAlone)
{
    ASSERT_TRUE(WriteManagersFile(Managers(), Slot0To19::kStandard));
    ASSERT_EQ(LoadGlobalManagersWithoutGraphics("globalgamemanagers"), "");
    // Read after the first step, so the comparison covers the second one alone.
    int32_t runtimeBefore = GetRuntimeInstanceIDCounter();
    EXPECT_EQ(LoadGlobalManagersWithGraphics("globalgamemanagers", "globalgamemanagers.assets", -1),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(GetRuntimeInstanceIDCounter(), runtimeBefore);
    // Still below 10000: the low range is not reserved when the PreloadData cannot be loaded.
    EXPECT_LT(GetPersistentManager().InstanceIDForPathAndLocalID("somewhere", 1), 10000);
}
} // namespace
} // namespace GlobalManagerLoadingTests
