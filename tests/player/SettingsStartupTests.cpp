/*
 * Writes global managers files into memory, starts the persistent manager on them and checks what
 * the loaded records hold. Start stores the file, maps the plain names to memory paths and runs
 * the two load steps, the second only when the first gave no error text. Stop has to follow before
 * the next Start, as it empties the manager table, deletes the loaded objects and restores the id
 * counter. One test writes the loaded records back and compares the bytes, one stores values out
 * of range, and the last cuts the file short and flips bits in it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/persistentmanager/GlobalManagerLoading.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/settings/InputManager.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"

// The global managers file as the data builder writes it, loaded by the two
// start-up steps (the loader repairs, then wakes every record) and written
// again from what was loaded.
namespace
{
// The loader is given these plain names; the path remaps in Start lead them to the memory files
// below.
constexpr const char* kManagersName = "globalgamemanagers";
constexpr const char* kPreloadName = "globalgamemanagers.assets";
constexpr const char* kManagersFile = "mem:/settings/globalgamemanagers";
constexpr const char* kPreloadFile = "mem:/settings/globalgamemanagers.assets";

class SettingsStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first write, as both files have paths in this memory file system.
        GetFileSystem().AcquireMemoryFileSystem();
        SerializedFileWriter preload{SerializedFileWriter::Settings()};
        // A preload record as constructed is enough for the second load step. It is written once
        // for each test, since only the managers file differs between starts.
        PreloadData data(kMemBaseObject, kCreateObjectFromNonMainThread);
        preload.AddValue(1, PreloadData::kClassID, "PreloadData", data);
        WriteMemoryFile(kPreloadFile, WrittenFile(preload));
        // Taken before any start, so that Stop can bring the counter back to the same value each
        // time.
        m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
    }

    // The files live in memory: the damage test starts thousands of times.
    static void WriteMemoryFile(const char* path, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves this helper only; the caller goes on with the failure recorded.
        FileAccessor file;
        ASSERT_TRUE(file.Open(path, kFileOpenWrite));
        uint64_t written = 0;
        ASSERT_TRUE(file.Write(bytes.size(), bytes.data(), written));
        // A short write would look like a truncated managers file to the loader, so the count is
        // checked as well as the answer.
        ASSERT_EQ(written, bytes.size());
        file.Close();
    }

    // Writes the managers file, then runs both start-up steps on it in a
    // fresh persistent manager. Answers the first step's error text, or the
    // second's.
    std::string Start(const std::vector<uint8_t>& managers)
    {
        WriteMemoryFile(kManagersFile, managers);
        CreatePathNamePersistentManager();
        // The remaps belong to the manager just created, so they are set again on each start and
        // before the first load asks for the names.
        GetPersistentManager().SetPathRemap(kManagersName, kManagersFile);
        GetPersistentManager().SetPathRemap(kPreloadName, kPreloadFile);
        // An empty text means success. With an error the second step is skipped and the text goes
        // back as it is.
        std::string error = LoadGlobalManagersWithoutGraphics(kManagersName);
        if (!error.empty())
            return error;
        return LoadGlobalManagersWithGraphics(kManagersName, kPreloadName, -1);
    }

    // Undoes Start, also one that ended with an error. The table is emptied first so that no slot
    // points at a deleted object, and objects still waiting from threaded loading are integrated
    // so that the deletion reaches them. The persistent manager goes after the objects, and the id
    // counter is put back last.
    void Stop()
    {
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            SetManagerPtrInTable(slot, nullptr);
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
        SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
    }

    // The cast checks nothing, so the caller must name the type that belongs to the slot.
    template <class T> T& Manager(int slot)
    {
        Object* manager = GetManagerFromTable(slot);
        EXPECT_NE(manager, nullptr) << slot;
        return *static_cast<T*>(manager);
    }
    // Instance ids are handed out while loading, so the object is found by its local id in the
    // managers file, which is fixed.
    template <class T> T& AssetOf(int64_t local)
    {
        int32_t id = GetPersistentManager().InstanceIDForPathAndLocalID(kManagersName, local);
        Object* asset = InstanceIDToObject(id);
        EXPECT_NE(asset, nullptr) << local;
        return *static_cast<T*>(asset);
    }

    // The managers file again, from the loaded objects, with references
    // written relative to the managers file itself.
    std::vector<uint8_t> WriteLoadedManagers()
    {
        PersistentManager& manager = GetPersistentManager();
        manager.SetActiveNameSpace(manager.InsertPathName(kManagersName, false));
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        // Managers first, then the assets they refer to, under the same ids and class names as in
        // the sample file: the result is compared with it byte for byte.
        AddGlobalManager(writer, kManagerPlayerSettings, Manager<PlayerSettings>(kManagerPlayerSettings));
        AddGlobalManager(writer, kManagerInputManager, Manager<InputManager>(kManagerInputManager));
        AddGlobalManager(writer, kManagerGraphicsSettings,
                         Manager<GraphicsSettings>(kManagerGraphicsSettings));
        AddGlobalManager(writer, kManagerBuildSettings, Manager<BuildSettings>(kManagerBuildSettings));
        AddGlobalManager(writer, kManagerQualitySettings, Manager<QualitySettings>(kManagerQualitySettings));
        AddGlobalManager(writer, kManagerResourceManager, Manager<ResourceManager>(kManagerResourceManager));
        AddGlobalManager(writer, kManagerRuntimeInitializeOnLoadManager,
                         Manager<RuntimeInitializeOnLoadManager>(kManagerRuntimeInitializeOnLoadManager));
        writer.AddValue(kCursorTextureLocalID, TextureStandIn::kClassID, "Texture2D",
                        AssetOf<TextureStandIn>(kCursorTextureLocalID));
        writer.AddValue(kTitlePrefabLocalID, MaterialStandIn::kClassID, "Material",
                        AssetOf<MaterialStandIn>(kTitlePrefabLocalID));
        writer.AddValue(kPlayerPrefabLocalID, MaterialStandIn::kClassID, "Material",
                        AssetOf<MaterialStandIn>(kPlayerPrefabLocalID));
        writer.AddValue(kPlayerScriptLocalID, PravikScript::kClassID, "PravikScript",
                        AssetOf<PravikScript>(kPlayerScriptLocalID));
        std::vector<uint8_t> bytes = WrittenFile(writer);
        // Reset only once WrittenFile has produced the bytes, so that the name space holds for the
        // whole write.
        manager.SetActiveNameSpace(-1);
        return bytes;
    }

    RecordingGraphicsModules m_Modules;
    RecordingPlatform m_Platform;
    int32_t m_SavedRuntimeCounter = 0;
};

TEST_F(SettingsStartup, TheBuilderWrittenFileLoadsWakesAndWritesBackByteForByte)
{
    std::vector<uint8_t> file = WriteSampleManagersFile();
    ReportCapture log;
    ASSERT_EQ(Start(file), "");

    // After-load steps ran: level file names, the quality level pushed out
    // (level 2 with the stripped floor of 1), the cursor left for graphics start.
    BuildSettings& build = Manager<BuildSettings>(kManagerBuildSettings);
    EXPECT_EQ(build.GetLevelFileName(2), "level2");
    EXPECT_EQ(build.FindSceneIndex("levels/battle"), 2);
    // The whole list is compared, so a setting pushed twice or in another order fails too.
    EXPECT_EQ(m_Modules.calls, (std::vector<std::string>{"anisotropic 1", "texture limit 0", "lod bias 0.7",
                                                         "maximum lod 1"}));
    EXPECT_EQ(GetQualitySettings().GetCurrentIndex(), 2);

    PlayerSettings& player = GetPlayerSettings();
    EXPECT_EQ(player.companyName, "Tavro Samples");
    // The file stores this reference by local id; after loading it must be the instance id that
    // the manager gives for that id.
    EXPECT_EQ(player.defaultCursor.instanceID,
              GetPersistentManager().InstanceIDForPathAndLocalID(kManagersName, kCursorTextureLocalID));

    ASSERT_NE(GetResourceManager(), nullptr);
    ResourceManager::Range range = GetResourceManager()->GetPathRange("Prefabs/Player");
    // Two resources share the path, which is why the lookup answers with a range. The length is
    // checked before the first entry is read.
    ASSERT_EQ(std::distance(range.first, range.second), 2);
    EXPECT_EQ(range.first->second.GetInstanceID(),
              GetPersistentManager().InstanceIDForPathAndLocalID(kManagersName, kPlayerPrefabLocalID));
    // An intact file must load without a single report, not merely without an error text.
    EXPECT_EQ(log.Count(), 0u);

    // Runs before Stop, because it reads the loaded objects that Stop deletes.
    EXPECT_EQ(WriteLoadedManagers(), file);
    Stop();
}

// Out-of-range values in the stored records are repaired by the loader's
// consistency step before anything reads them.
TEST_F(SettingsStartup, StoredValuesOutOfRangeArriveRepaired)
{
    FixtureReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    PlayerSettings player(kMemBaseObject, kCreateObjectFromNonMainThread);
    player.Reset();
    // Set after Reset, which would overwrite them. The valid ranges are 0 to 3 and 0 to 1, so 7
    // must arrive as 3 and -2 as 0.
    player.m_RenderingPath = 7;
    player.m_ActiveColorSpace = -2;
    AddGlobalManager(writer, kManagerPlayerSettings, player);
    InputManager input(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The other managers are stored as constructed, so that the file holds the same seven managers
    // that WriteLoadedManagers writes.
    AddGlobalManager(writer, kManagerInputManager, input);
    GraphicsSettings graphics(kMemBaseObject, kCreateObjectFromNonMainThread);
    AddGlobalManager(writer, kManagerGraphicsSettings, graphics);
    BuildSettings build(kMemBaseObject, kCreateObjectFromNonMainThread);
    AddGlobalManager(writer, kManagerBuildSettings, build);
    QualitySettings quality(kMemBaseObject, kCreateObjectFromNonMainThread);
    quality.m_CurrentQuality = 3; // and no levels at all
    AddGlobalManager(writer, kManagerQualitySettings, quality);
    ResourceManager resources(kMemBaseObject, kCreateObjectFromNonMainThread);
    AddGlobalManager(writer, kManagerResourceManager, resources);
    RuntimeInitializeOnLoadManager onLoad(kMemBaseObject, kCreateObjectFromNonMainThread);
    AddGlobalManager(writer, kManagerRuntimeInitializeOnLoadManager, onLoad);

    ASSERT_EQ(Start(WrittenFile(writer)), "");
    EXPECT_EQ(GetPlayerSettings().m_RenderingPath, 3);
    EXPECT_EQ(GetPlayerSettings().m_ActiveColorSpace, 0);
    // An empty list is repaired with one level, named Good. The stored index 3 then has to drop to
    // 0, the only index that one level allows.
    ASSERT_EQ(GetQualitySettings().GetLevels().size(), 1u);
    EXPECT_EQ(GetQualitySettings().GetCurrent().name, "Good");
    EXPECT_EQ(GetQualitySettings().GetCurrentIndex(), 0);
    Stop();
}

// Whatever the damage, start-up either stops with the loader's message or
// runs on records whose values are all within their ranges.
void ExpectRepairedRecords(const char* what)
{
    // Adds the damage's description to each failure below, as the checks carry no text of their
    // own.
    SCOPED_TRACE(what);
    const PlayerSettings& player = GetPlayerSettings();
    EXPECT_TRUE(player.m_RenderingPath >= 0 && player.m_RenderingPath <= 3);
    EXPECT_TRUE(player.m_ActiveColorSpace == 0 || player.m_ActiveColorSpace == 1);
    const QualitySettings& quality = GetQualitySettings();
    // Without a level no index can be valid, so this ends the checks here.
    ASSERT_FALSE(quality.GetLevels().empty());
    EXPECT_TRUE(quality.GetCurrentIndex() >= 0 &&
                size_t(quality.GetCurrentIndex()) < quality.GetLevels().size());
    for (const QualitySetting& level : quality.GetLevels())
    {
        EXPECT_TRUE(level.shadows >= 0 && level.shadows <= 2);
        // Being between 1 and 4 is not enough: 3 must have been repaired. The same goes for odd
        // antiAliasing counts below.
        EXPECT_TRUE(level.shadowCascades == 1 || level.shadowCascades == 2 || level.shadowCascades == 4);
        EXPECT_TRUE(level.antiAliasing == 0 || level.antiAliasing == 2 || level.antiAliasing == 4 ||
                    level.antiAliasing == 8);
        EXPECT_TRUE(level.lodBias >= 0.0f); // NaN fails this as well
        EXPECT_TRUE(level.maximumLODLevel >= 0 && level.maximumLODLevel <= 7);
    }
    const BuildSettings& build = GetBuildSettings();
    if (!build.scenes.empty())
    {
        // With three scenes the last name is "level2". Asking for the last one shows that the
        // names were built for the whole list.
        std::string last = "level" + std::to_string(build.scenes.size() - 1);
        EXPECT_EQ(build.GetLevelFileName(int32_t(build.scenes.size()) - 1).c_str(), last);
    }
    // This getter answers with a pointer, and a null one skips the order check.
    if (const ResourceManager* resources = GetResourceManager())
    {
        // The entries must be in ascending order: none may be less than the one before it, while
        // equal neighbours pass. Starting at 1 lets an empty or single-entry list pass.
        for (size_t i = 1; i < resources->m_DependentAssets.size(); ++i)
            EXPECT_FALSE(resources->m_DependentAssets[i].m_Object <
                         resources->m_DependentAssets[i - 1].m_Object);
    }
}

// Searching backwards from position 0 can match only at the start, so the error must begin with
// the loader's words; another text fails, even one that holds them further on.
void ExpectCleanOutcome(const std::string& error, const char* what)
{
    if (error.empty())
        ExpectRepairedRecords(what);
    else
        EXPECT_EQ(error.rfind("Failed to load ", 0), 0u) << what << ": " << error;
}

TEST_F(SettingsStartup, EveryTruncationAndSeededBitFlipsFailCleanlyOrRepair)
{
    // Converters are shared by the whole process, so they are registered for this test and cleared
    // at its end.
    RegisterAllowedTypeConversions();
    const std::vector<uint8_t> file = WriteSampleManagersFile();
    ReportCapture log; // damaged files report a great deal
    // Runs from an empty file to one that lacks only its last byte; the whole file is loaded in
    // the first test.
    for (size_t size = 0; size < file.size(); ++size)
    {
        std::vector<uint8_t> truncated(file.begin(), file.begin() + std::ptrdiff_t(size));
        std::string what = "truncated to " + std::to_string(size);
        ExpectCleanOutcome(Start(truncated), what.c_str());
        Stop();
        // Stops at the first size that fails, so that its description is not buried under those of
        // later sizes.
        if (HasFailure())
            break;
    }
    // The seed is fixed and mt19937 gives the same numbers with every standard library, so a
    // round's number is enough to repeat its damage.
    std::mt19937 random(20240611u);
    for (int round = 0; round < 400 && !HasFailure(); ++round)
    {
        std::vector<uint8_t> flipped = file;
        int flips = 1 + int(random() % 4);
        // Each flip inverts one bit of one byte. Two flips can hit the same bit and cancel out,
        // which leaves the file intact; that passes as well, since a start without an error is an
        // accepted outcome.
        for (int i = 0; i < flips; ++i)
            flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
        std::string what = "flip round " + std::to_string(round);
        ExpectCleanOutcome(Start(flipped), what.c_str());
        Stop();
    }
    ClearConverters();
}
} // namespace
