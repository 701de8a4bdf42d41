#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scripting/PravikScript.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A persistent manager over files of the test's own folder; every object
// loaded meanwhile is deleted at the end.
class PersistentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything in the test can take a runtime ID. The teardown restores it last,
        // once the loaded objects are gone, so that no ID is handed out again while its object is
        // alive.
        m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
        CreatePathNamePersistentManager();
        LoadedAssets().clear();
    }
    void TearDown() override
    {
        // Threaded loads are completed first, so that their objects are among those deleted next.
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
        SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
    }
    // Writes the file and makes path name it.
    void Install(const char* path, const SerializedFileWriter& writer)
    {
        // Each file gets a new number, so a second Install in the same test does not overwrite the
        // first file.
        std::string file = m_Folder / ("file" + std::to_string(m_FileCount++));
        ASSERT_TRUE(writer.WriteToFile(file.c_str()));
        GetPersistentManager().SetPathRemap(path, file.c_str());
    }
    // Works from the path and local identifier alone: the object need not be loaded, nor even be
    // in the file, as the preload test's identifier 99 shows.
    int32_t IDOf(const char* path, int64_t local)
    {
        return GetPersistentManager().InstanceIDForPathAndLocalID(path, local);
    }

    TemporaryFolder m_Folder;
    int m_FileCount = 0;
    int32_t m_SavedRuntimeCounter = 0;
};

// Lists the instance IDs stored under a path, in container order, and gives an empty list for an
// unknown path. No object is loaded for this.
std::vector<int32_t> RangeIDs(const ResourceManager& manager, const char* path)
{
    std::vector<int32_t> ids;
    ResourceManager::Range range = manager.GetPathRange(path);
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

TEST(ResourceManager, PathRangesFoldOnlyASCIILettersAndKeepTheStoredOrder)
{
    // The same path is added with 7 and then 3, so reading back {7, 3} shows that equal keys keep
    // their order and are not sorted by ID. "prefabs/players" is there to show that a longer key
    // is not matched.
    ResourceManager stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    stored.m_Container.insert({"prefabs/player", PPtr<Object>(7)});
    stored.m_Container.insert({"prefabs/players", PPtr<Object>(8)});
    stored.m_Container.insert({"prefabs/player", PPtr<Object>(3)});
    stored.m_Container.insert({"menus/\xC3\xA9t\xC3\xA9", PPtr<Object>(9)}); // "été"
    FixtureReferences references;
    std::vector<uint8_t> file = SingleObjectFile(stored, ResourceManager::kClassID, "ResourceManager");
    ResourceManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_TRUE(ReadObjectFromFileBytes(file, manager));

    struct Row
    {
        const char* query;
        std::vector<int32_t> ids;
    };
    // A query has to match a whole key: the parent "prefabs" finds nothing, and neither does the
    // path with a slash added.
    const Row rows[] = {
        {"Prefabs/Player", {7, 3}},      {"PREFABS/player", {7, 3}},
        {"prefabs/player", {7, 3}},      {"prefabs", {}},
        {"prefabs/player/", {}},         {"menus/\xC3\xA9t\xC3\xA9", {9}},
        {"Menus/\xC3\x89t\xC3\x89", {}}, // "ÉtÉ": non-ASCII letters keep their case
    };
    for (const Row& row : rows)
        EXPECT_EQ(RangeIDs(manager, row.query), row.ids) << row.query;
    EXPECT_TRUE(manager.HasClassTrait());
}

TEST(ResourceManager, ReadingSortsTheDependencyRecordsAndWritingDoesNot)
{
    FixtureReferences references;
    ResourceManager stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The records go in as 30, 10, 20, each depending on its own number plus one. Finding 31 at
    // the last place after reading shows that the dependencies moved along with their record.
    for (int32_t object : {30, 10, 20})
    {
        ResourceManager::Dependency record;
        record.m_Object = PPtr<Object>(object);
        record.m_Dependencies.push_back(PPtr<Object>(object + 1));
        stored.m_DependentAssets.push_back(record);
    }
    std::vector<uint8_t> unsorted = WrittenBytes(stored);
    ResourceManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_TRUE(ReadObjectFromFileBytes(
        SingleObjectFile(stored, ResourceManager::kClassID, "ResourceManager"), manager));
    ASSERT_EQ(manager.m_DependentAssets.size(), 3u);
    EXPECT_EQ(manager.m_DependentAssets[0].m_Object.GetInstanceID(), 10);
    EXPECT_EQ(manager.m_DependentAssets[2].m_Dependencies[0].GetInstanceID(), 31);
    // Writing again gives the same bytes as the write made before the file was produced, so
    // serializing left the stored order alone.
    EXPECT_EQ(WrittenBytes(stored), unsorted);
}

// Notes, in order, every object the main thread's loads produced.
class LoadOrder : public IObjectPersistence
{
public:
    // The current persistence is remembered before this one replaces it, so the destructor can put
    // it back. Instances must therefore end in the reverse order of their creation.
    LoadOrder() : m_Installed(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~LoadOrder() override { SetObjectPersistence(m_Installed); }

    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        m_Installed->MakeObjectUnpersistent(instanceID, mode);
    }
    Object* LoadObjectMainThread(int32_t instanceID) override
    {
        // An ID is noted only after its load has returned an object, so failed loads leave no
        // entry.
        Object* object = m_Installed->LoadObjectMainThread(instanceID);
        if (object != nullptr)
            loaded.push_back(instanceID);
        return object;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override
    {
        return m_Installed->LoadObjectThreaded(instanceID);
    }
    Object* FindThreadedObject(int32_t instanceID) override
    {
        return m_Installed->FindThreadedObject(instanceID);
    }
    bool IsObjectAvailable(int32_t instanceID) override { return m_Installed->IsObjectAvailable(instanceID); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return m_Installed->InstanceIDToLocalReference(instanceID);
    }
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override
    {
        return m_Installed->LocalReferenceToInstanceID(reference);
    }

    std::vector<int32_t> loaded;

private:
    // Does the real work for every call; it is not owned and must outlive this object.
    IObjectPersistence* m_Installed;
};

// A depends on B and a script; B depends back on A, on C and on another
// script; C has no record; a dependency on an object no file holds is skipped.
TEST_F(PersistentFiles, PreloadingLoadsEveryScriptOfTheClosureFirstAndEndsCycles)
{
    const char* path = "assets";
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    AddStandIn<MaterialStandIn>(writer, 1, "A");
    AddStandIn<MaterialStandIn>(writer, 2, "B");
    AddStandIn<PravikScript>(writer, 3, "ScriptOfA");
    AddStandIn<PravikScript>(writer, 4, "ScriptOfB");
    AddStandIn<MaterialStandIn>(writer, 5, "C");
    Install(path, writer);
    int32_t a = IDOf(path, 1), b = IDOf(path, 2), scriptA = IDOf(path, 3), scriptB = IDOf(path, 4);
    int32_t c = IDOf(path, 5), missing = IDOf(path, 99);

    ResourceManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    auto depend = [&](int32_t object, std::vector<int32_t> dependencies)
    {
        ResourceManager::Dependency record;
        record.m_Object = PPtr<Object>(object);
        for (int32_t dependency : dependencies)
            record.m_Dependencies.push_back(PPtr<Object>(dependency));
        manager.m_DependentAssets.push_back(record);
    };
    depend(a, {b, scriptA});
    depend(b, {a, missing, c, scriptB});
    // Reading a file leaves the records sorted by object. These are added by hand, so the test
    // puts them in the same order itself.
    std::sort(manager.m_DependentAssets.begin(), manager.m_DependentAssets.end(),
              [](const auto& x, const auto& y) { return x.m_Object < y.m_Object; });

    // The root is loaded before LoadOrder is installed, so it is missing from order.loaded but
    // present in LoadedAssets.
    ASSERT_NE(InstanceIDToObject(a), nullptr); // the caller loads the root
    ReportCapture log;
    LoadOrder order;
    manager.PreloadDependencies(a);
    // B comes first in A's list, so its script is met before A's own, and both scripts are loaded
    // before B and C. B's reference back to A ends there without a second load, and the missing
    // object leaves no entry.
    EXPECT_EQ(order.loaded, (std::vector<int32_t>{scriptB, scriptA, b, c}));
    EXPECT_EQ(LoadedAssets(), (std::vector<int32_t>{a, b, c}));

    // An object without a record has nothing to preload.
    LoadedAssets().clear();
    manager.PreloadDependencies(c);
    EXPECT_TRUE(LoadedAssets().empty());
}

// The built-in resource file: a few of the table's objects, and one object of
// another class than its row names.
class BuiltinResources : public PersistentFiles
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because Install needs its persistent manager.
        PersistentFiles::SetUp();
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        AddStandIn<MaterialStandIn>(writer, 10100, "Arial material");
        AddStandIn<FontStandIn>(writer, 10102, "Arial");
        AddStandIn<TextureStandIn>(writer, 10103, "Arial glyphs");
        AddStandIn<MaterialStandIn>(writer, 10754, "Sprites-Default");
        AddStandIn<ShaderStandIn>(writer, 102, "Flare");
        AddStandIn<ShaderStandIn>(writer, 105, "Halo");
        // The "Soft.psd" row expects a texture at this identifier, so the material here makes the
        // class mismatch in the lookup test.
        AddStandIn<MaterialStandIn>(writer, 10001, "not a texture");
        Install("library/tavro default resources", writer);
        // Switched off before the table is filled; the table test then finds it on, which shows
        // that filling the table turns it on.
        GetBuiltinResourceManager().SetAllowAll(false);
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        // The built-in resources are unloaded while the persistent manager still exists; the base
        // teardown then destroys it.
        GetBuiltinResourceManager().UnloadAllResources();
        PersistentFiles::TearDown();
    }
    BuiltinResourceManager& Builtins() { return GetBuiltinResourceManager(); }
    static std::string NotLoaded(const char* name)
    {
        return std::string("The resource ") + name + " could not be loaded from the resource file!";
    }
};

TEST_F(BuiltinResources, TheTableIsSortedByNameThenClassAndLoadsNothing)
{
    const dynamic_array<BuiltinResourceManager::Resource>& rows = Builtins().GetResources();
    ASSERT_EQ(rows.size(), 73u);
    for (size_t i = 1; i < rows.size(); ++i)
    {
        int byName = std::strcmp(rows[i - 1].name, rows[i].name);
        // The comparison is strict, so it also rules out two rows with the same name and class.
        // Names are compared byte by byte, which puts capitals before small letters.
        EXPECT_TRUE(byName < 0 || (byName == 0 && rows[i - 1].classID < rows[i].classID)) << rows[i].name;
    }
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        EXPECT_EQ(row.instanceID, IDOf(BuiltinResourceManager::kResourcePath, row.localIdentifier))
            << row.name;
        // Looking up an ID must not load the object, which the next check confirms for every row.
        EXPECT_EQ(Builtins().GetResourceInstanceID(row.classID, row.name), row.instanceID) << row.name;
        EXPECT_EQ(FindLiveObjectByInstanceID(row.instanceID), nullptr) << row.name;
    }
    EXPECT_TRUE(Builtins().GetAllowAll());
    // The name has rows, but none of this class, so the answer is ID 0.
    EXPECT_EQ(Builtins().GetResourceInstanceID(48, "Arial.ttf"), 0);
}

TEST_F(BuiltinResources, ALookupNeedsTheExactNameAndClassOfARow)
{
    ReportCapture log;
    // One name has two rows, and the class decides between them: the font is the object at 10102,
    // whose own name is "Arial" and not the row's "Arial.ttf".
    Object* font = Builtins().GetResource(FontStandIn::kClassID, "Arial.ttf");
    Object* glyphs = Builtins().GetResource(TextureStandIn::kClassID, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_NE(font, glyphs);
    EXPECT_EQ(std::string(font->GetName()), "Arial");
    EXPECT_NE(Builtins().GetResource(MaterialStandIn::kClassID, "Sprites-Default.mat"), nullptr);
    EXPECT_EQ(log.Count(), 0u);

    struct Row
    {
        int32_t classID;
        const char* name;
    };
    const Row failures[] = {
        {ShaderStandIn::kClassID, "Arial.ttf"},   // no row of that class
        {0, "Sprites-Default.mat"},               // a base class is not the row's class
        {TextureStandIn::kClassID, "Soft.psd"},   // the file holds a material there
        {ShaderStandIn::kClassID, "Font.shader"}, // the file lacks the object
        {MaterialStandIn::kClassID, "arial.ttf"}, // names are exact
    };
    for (const Row& row : failures)
    {
        // Cleared for each row, so that every failed lookup must give exactly one error of its
        // own.
        log.Clear();
        EXPECT_EQ(Builtins().GetResource(row.classID, row.name), nullptr) << row.name;
        ASSERT_EQ(log.Count(), 1u) << row.name;
        EXPECT_EQ(log.Reports()[0].message, NotLoaded(row.name));
        EXPECT_EQ(log.Reports()[0].mode, uint32_t(kLogModeError));
    }
}

TEST_F(BuiltinResources, WithoutAllowAllOnlyTheSixShippedNamesMayBeAskedFor)
{
    Builtins().SetAllowAll(false);
    ReportCapture log;
    EXPECT_NE(Builtins().GetResource(ShaderStandIn::kClassID, "Internal-Halo.shader"), nullptr);
    // A name that is not allowed gives null without a report, even though the file has a Flare
    // shader.
    EXPECT_EQ(Builtins().GetResource(ShaderStandIn::kClassID, "Internal-Flare.shader"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // This name is allowed but the file has no such object, so the load is tried and fails with a
    // report. The report is what tells a failed load from a refusal.
    EXPECT_EQ(Builtins().GetResource(ShaderStandIn::kClassID, "UI/UI-Default.shader"), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Reports()[0].message, NotLoaded("UI/UI-Default.shader"));
}

TEST_F(BuiltinResources, UnloadingDestroysTheLoadedResourcesAndEmptiesTheTable)
{
    Object* font = Builtins().GetResource(FontStandIn::kClassID, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    // The ID is kept because the pointer is dead after the unload.
    int32_t fontID = font->GetInstanceID();
    Builtins().UnloadAllResources();
    EXPECT_EQ(FindLiveObjectByInstanceID(fontID), nullptr);
    EXPECT_EQ(Builtins().GetResources().size(), 0u);
    ReportCapture log;
    // With the table empty, a name that worked before fails with the same report as a resource
    // that cannot be loaded.
    EXPECT_EQ(Builtins().GetResource(FontStandIn::kClassID, "Arial.ttf"), nullptr);
    EXPECT_EQ(log.CountContaining(NotLoaded("Arial.ttf")), 1);

    // Filled again, the table loads what the unloading destroyed.
    log.Clear();
    // The persistent manager and its path remap are still in place, so filling the table is all
    // that is needed to load again.
    InitializeBuiltinResources();
    Object* again = Builtins().GetResource(FontStandIn::kClassID, "Arial.ttf");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string(again->GetName()), "Arial");
    // The streamed message is evaluated only when the check fails, that is when there is at least
    // one report, so index 0 exists whenever it is read.
    EXPECT_EQ(log.Count(), 0u) << log.Reports()[0].message;
}
} // namespace
