/*
 * Exercises the registry of run-time bundles, the pairing of scenes with bundles, preload
 * collection and the two compatibility checks. Bundles are created as live objects by MakeBundle,
 * filled by List or by direct field writes, and then registered with the manager that
 * GetAssetBundleManager returns. Tests that compare instance IDs write serialized files first,
 * because ID turns a file path and a local identifier into the number that bundles and
 * expectations share. The type check takes the build's hashes from a hook object installed through
 * SetAssetBundleBuildInfo, so that test installs the object and removes it again itself.
 */
#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include <algorithm>

#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
// Run-time bundles made by a test, unregistered and deleted at its end.
class AssetBundleManagerTest : public PersistentManagerTest
{
protected:
    void TearDown() override
    {
        // The order matters: a bundle is unregistered while it still exists, its archive is then
        // taken out and released, and the object is deleted last. The base fixture is torn down
        // only after the loop, since the deletions still work on objects made under its setup.
        for (AssetBundle* bundle : m_Bundles)
        {
            GetAssetBundleManager().UnregisterBundle(*bundle);
            if (ArchiveStorageReader* archive = bundle->TakeArchive())
                ThreadSharedObject::Release(archive, kMemFile);
            DeleteObjectLocked(bundle);
        }
        PersistentManagerTest::TearDown();
    }
    AssetBundle* MakeBundle(const char* name, std::vector<const char*> dependencies = {})
    {
        // The bundle is a real registered object rather than a local variable, so it must be
        // deleted through DeleteObjectLocked. Adding it to m_Bundles hands that duty to TearDown;
        // a test that deleted it itself would leave a dangling pointer there.
        auto* bundle = dynamic_object_cast<AssetBundle>(CreateObjectOfClass(AssetBundle::kClassID));
        bundle->m_AssetBundleName.Assign(name, kMemString);
        for (const char* dependency : dependencies)
        {
            bundle->m_Dependencies.emplace_back();
            bundle->m_Dependencies.back().Assign(dependency, kMemString);
        }
        m_Bundles.push_back(bundle);
        return bundle;
    }
    // Lists asset with the given objects to load before it.
    static void List(AssetBundle& bundle, int32_t asset, const std::vector<int32_t>& preload)
    {
        AssetInfo info;
        // The start index is read before the new entries are appended, so ranges of successive
        // calls lie one after another. With three entries already in the table and two in preload,
        // the asset gets index 3 and size 2.
        info.preloadIndex = int32_t(bundle.m_PreloadTable.size());
        info.preloadSize = int32_t(preload.size());
        info.asset = PPtr<Object>(asset);
        for (int32_t id : preload)
            bundle.m_PreloadTable.push_back(PPtr<Object>(id));
        // The key is built from the instance ID, so listing asset 12 gives "Assets/12". The
        // lookups are rebuilt after the insertion because the container was changed directly, not
        // by a read.
        bundle.m_Container.emplace(EngineString("Assets/") + std::to_string(asset).c_str(), info);
        bundle.BuildLookups();
    }
    int32_t ID(const std::string& file, int64_t local)
    {
        // The result is an instance ID, which need not equal the local identifier. It belongs to
        // the path as Path forms it, so the file must have been written under the same name for
        // the object to be loadable.
        return Manager().InstanceIDForPathAndLocalID(Path(file).c_str(), local);
    }

    // Raw pointers in order of creation, kept even after a test has unregistered a bundle;
    // TearDown then unregisters it a second time.
    std::vector<AssetBundle*> m_Bundles;
};

struct ScriptStandIn
{
    int32_t m_Value = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(m_Value); }
};

bool WriteScriptFile(const std::string& path, const std::vector<int64_t>& locals)
{
    // Objects are added in the order of locals, and class 115 is what the collection tests below
    // rely on to have these objects treated as scripts.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    for (int64_t local : locals)
    {
        ScriptStandIn script;
        writer.AddValue(local, 115, "PravikScript", script);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    return writer.Write(bytes) && WriteBytes(path, bytes);
}

std::vector<int32_t> Collect(AssetBundle* bundle, const std::vector<const char*>& names,
                             PreloadCollectMode mode, const std::vector<int32_t>& ids)
{
    // Converts plain test data to the containers that CollectPreloadData takes. The list is both
    // input and output: it starts with the wanted IDs and comes back extended, filtered and
    // sorted, so the copy returned here is the whole result and not just the additions.
    std::vector<SharedString> dependencies(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        dependencies[i].Assign(names[i], kMemString);
    dynamic_array<int32_t> list(kMemTempAlloc);
    for (int32_t id : ids)
        list.push_back(id);
    GetAssetBundleManager().CollectPreloadData(bundle, dependencies, mode, list);
    return std::vector<int32_t>(list.begin(), list.end());
}

class HashHooks : public IAssetBundleBuildInfo
{
public:
    // Only class 21 has a build hash; another class gets zeros, just as a script other than the
    // configured one does below.
    Hash128 GetRuntimeClassHash(int32_t classID) override { return classID == 21 ? classHash : Hash128(); }
    Hash128 GetScriptHash(const Hash128& scriptID) override
    {
        return scriptID == script ? scriptHash : Hash128();
    }
    Hash128 classHash;
    Hash128 script;
    Hash128 scriptHash;
};

Hash128 HashOf(uint8_t first)
{
    // Only the first byte is set, which is enough to tell the hashes apart: HashOf(1) and
    // HashOf(9) differ, and HashOf(0) would equal a default hash.
    Hash128 hash;
    hash.bytes[0] = first;
    return hash;
}
} // namespace

TEST_F(AssetBundleManagerTest, BundlesAreFoundByNameAndALaterOneReplacesAnEarlier)
{
    AssetBundle* b = MakeBundle("b");
    AssetBundle* a = MakeBundle("a");
    AssetBundle* again = MakeBundle("a");
    AssetBundle* unnamed = MakeBundle("");
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.RegisterBundle(*b);
    manager.RegisterBundle(*a);
    manager.RegisterBundle(*unnamed);
    EXPECT_EQ(manager.FindBundle("a"), a);
    EXPECT_EQ(manager.FindBundle("b"), b);
    // The unnamed bundle was registered too, yet an empty name finds nothing.
    EXPECT_EQ(manager.FindBundle(""), nullptr);
    manager.RegisterBundle(*again);
    EXPECT_EQ(manager.FindBundle("a"), again);
    // The name goes whichever bundle it points to.
    manager.UnregisterBundle(*a);
    // By now the name leads to the later bundle, but unregistering the earlier one still removes
    // the entry, because removal goes by name and not by pointer.
    EXPECT_EQ(manager.FindBundle("a"), nullptr);
    EXPECT_EQ(manager.FindBundle("b"), b);
}

TEST_F(AssetBundleManagerTest, AScenePairsWithTheFirstBundleThatProvidesIt)
{
    AssetBundle* first = MakeBundle("levels");
    first->m_IsStreamedSceneAssetBundle = true;
    List(*first, 1, {});
    first->m_Container.clear();
    // Both keys reduce to the scene name Level1 once folder and extension are dropped, so this
    // bundle collides with itself and registering it alone already gives one report.
    first->m_Container.emplace(EngineString("Assets/A/Level1.x"), AssetInfo());
    first->m_Container.emplace(EngineString("Assets/B/Level1.y"), AssetInfo());
    AssetBundle* second = MakeBundle("more");
    second->m_IsStreamedSceneAssetBundle = true;
    second->m_Container.emplace(EngineString("Level1.scene"), AssetInfo());
    second->m_Container.emplace(EngineString("Level2.scene"), AssetInfo());

    // The archive the scenes are served from.
    std::string archivePath = Path("levels.tavro");
    // The node names share the stem BuildPlayer-Level1, which becomes the mount folder in the
    // scene path expected below.
    std::vector<TestNode> nodes{{"BuildPlayer-Level1.sharedAssets", Bytes(16, 1), 4},
                                {"BuildPlayer-Level1", Bytes(16, 2), 4}};
    ASSERT_TRUE(WriteTestArchive(archivePath, nodes, WriterLayout()));
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->OpenArchive(archivePath.c_str(), 0), 0);
    // The bundle now holds the reader; TearDown gets it back through TakeArchive and releases it.
    first->SetArchive(reader);

    AssetBundleManager& manager = GetAssetBundleManager();
    {
        // One capture spans both registrations, so the counts add up: one report from the first
        // bundle's own duplicate, then a second when the other bundle offers Level1 again.
        ReportCapture log;
        manager.RegisterBundle(*first);
        EXPECT_EQ(log.CountContaining("Level 'Level1' is already registered with another AssetBundle"), 1);
        manager.RegisterBundle(*second);
        EXPECT_EQ(log.CountContaining("Level 'Level1' is already registered with another AssetBundle"), 2);
    }
    EXPECT_EQ(std::string(manager.GetStreamedScenePath("Level1")),
              "archive:/BuildPlayer-Level1/BuildPlayer-Level1");
    EXPECT_EQ(std::string(manager.GetStreamedScenePath("Level2")), ""); // its bundle has no archive
    EXPECT_EQ(std::string(manager.GetStreamedScenePath("Level3")), "");
    // Unregistering another bundle leaves the first one's scene alone.
    manager.UnregisterBundle(*second);
    EXPECT_NE(std::string(manager.GetStreamedScenePath("Level1")), "");
    manager.UnregisterBundle(*first);
    EXPECT_EQ(std::string(manager.GetStreamedScenePath("Level1")), "");
}

TEST_F(AssetBundleManagerTest, MountFoldersAndSerializedFileNames)
{
    struct FolderCase
    {
        const char* path;
        const char* folder;
    };
    // The folder is the name up to its first extension, so a scene and its sharedAssets file land
    // in the same one. Names without a known prefix get no folder, and the prefix is
    // case-sensitive: CAB- matches while cab- does not.
    const FolderCase folders[] = {
        {"CAB-ab12", "CAB-ab12/"},
        {"CustomAssetBundle-1", "CustomAssetBundle-1/"},
        {"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"},
        {"BuildPlayer-Level1", "BuildPlayer-Level1/"},
        {"Data/level0", ""},
        {"cab-lower", ""},
    };
    for (const FolderCase& c : folders)
    {
        EXPECT_EQ(std::string(GetBundleFolderName(c.path)), c.folder) << c.path;
        EXPECT_EQ(std::string(GetBundleMountPrefix(c.path)), std::string("archive:/") + c.folder) << c.path;
    }
    struct NameCase
    {
        const char* path;
        bool serialized;
    };
    // A missing extension counts as serialized. In "dir.v2/file" the dot belongs to the directory,
    // so it must not be taken for an extension.
    const NameCase names[] = {
        {"BuildPlayer-Level1.sharedAssets", true},
        {"CAB-1234", true},
        {"x.assets", true},
        {"x.resource", false},
        {"x.resS", false},
        {"dir.v2/file", true},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(IsSerializedFileName(c.path), c.serialized) << c.path;
}

TEST_F(AssetBundleManagerTest, PreloadCollectionFollowsBundlesAndTheirDependencies)
{
    ASSERT_TRUE(WriteAssetFile(Path("shared"), {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}));
    ASSERT_TRUE(WriteScriptFile(Path("scripts"), {20, 10}));
    AssetBundle* a = MakeBundle("a", {"b"});
    AssetBundle* b = MakeBundle("b");
    // Starting from asset 2, this range brings in 4, 3 and script 20. Asset 4 is listed in b,
    // reached through the dependency of a, and adds 5 and script 10. Asset 6 is never reached, so
    // neither it nor its entry 1 appears in the result.
    List(*a, ID("shared", 2), {ID("shared", 4), ID("shared", 3), ID("scripts", 20)});
    List(*b, ID("shared", 4), {ID("shared", 5), ID("scripts", 10)});
    List(*b, ID("shared", 6), {ID("shared", 1)});
    GetAssetBundleManager().RegisterBundle(*a);
    GetAssetBundleManager().RegisterBundle(*b);

    // Scripts first, then by file and local identifier.
    std::vector<int32_t> expected{ID("scripts", 10), ID("scripts", 20), ID("shared", 2),
                                  ID("shared", 3),   ID("shared", 4),   ID("shared", 5)};
    EXPECT_EQ(Collect(nullptr, {"a"}, kCollectAllPreloadObjects, {ID("shared", 2)}), expected);
    EXPECT_EQ(Collect(nullptr, {"a"}, kCollectScriptsOnly, {ID("shared", 2)}),
              (std::vector<int32_t>{ID("scripts", 10), ID("scripts", 20)}));
    // The given bundle comes before the names; unknown names are skipped.
    EXPECT_EQ(Collect(b, {"missing"}, kCollectAllPreloadObjects, {ID("shared", 6)}).size(), 2u);
    // Without dependencies only the sort remains; duplicates stay.
    EXPECT_EQ(Collect(nullptr, {}, kCollectAllPreloadObjects,
                      {ID("shared", 3), ID("scripts", 20), ID("shared", 3)}),
              (std::vector<int32_t>{ID("scripts", 20), ID("shared", 3), ID("shared", 3)}));
    // Nothing is gathered for its own sake: with no starting IDs, the registered bundles
    // contribute nothing.
    EXPECT_TRUE(Collect(nullptr, {"a"}, kCollectAllPreloadObjects, {}).empty());

    // A loaded object's preload range is not followed.
    ASSERT_NE(InstanceIDToObject(ID("shared", 2)), nullptr);
    EXPECT_EQ(Collect(nullptr, {"a"}, kCollectAllPreloadObjects, {ID("shared", 2)}),
              (std::vector<int32_t>{ID("shared", 2)}));
    // The reserved IDs 0 and -1 are dropped from the input itself.
    EXPECT_EQ(Collect(nullptr, {"a"}, kCollectAllPreloadObjects, {0, -1}).size(), 0u);
}

TEST_F(AssetBundleManagerTest, RuntimeCompatibilityNamesTheBundle)
{
    AssetBundle* bundle = MakeBundle("x");
    // Starts non-empty to show that a successful check clears the text left by an earlier failure.
    EngineString error("stale");
    EXPECT_TRUE(CheckRuntimeCompatibility(*bundle, "x.bundle", error));
    EXPECT_TRUE(error.empty());
    bundle->m_RuntimeCompatibility = 0;
    EXPECT_FALSE(CheckRuntimeCompatibility(*bundle, "x.bundle", error));
    EXPECT_EQ(std::string(error),
              "The AssetBundle 'x.bundle' could not be loaded because it is not compatible "
              "with this newer version of the Tavro runtime. Rebuild the AssetBundle to fix "
              "this error.");
}

TEST_F(AssetBundleManagerTest, TypeCompatibilityHoldsStoredHashesAgainstTheBuild)
{
    // One class and one script type, written without type trees.
    auto writeFile = [&](const std::string& name, const Hash128& classHash, const Hash128& scriptHash)
    {
        // Without type trees the reader cannot adapt to a changed layout, so the stored hashes
        // decide whether the file fits.
        SerializedFileWriter::Settings settings;
        settings.typeTrees = false;
        SerializedFileWriter writer(settings);
        PersistentTestAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        writer.AddValue(1, 21, "Material", asset);
        writer.SetTypeHashes(21, Hash128(), classHash);
        TypeTree tree;
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.resize_initialized(4, 0);
        writer.AddObject(2, 114, tree, bytes, 0, -1);
        // The script type is addressed by index -1 and carries its script identifier, which the
        // hook matches against HashOf(7), next to the hash to be compared.
        writer.SetTypeHashes(-1, HashOf(7), scriptHash);
        dynamic_array<uint8_t> file(kMemSerialization);
        ASSERT_TRUE(writer.Write(file));
        ASSERT_TRUE(WriteBytes(Path(name), file));
    };
    // Each of the two failing files differs from this one in a single hash, so a failure can be
    // traced to the class or to the script.
    writeFile("fits", HashOf(1), HashOf(2));
    writeFile("old-class", HashOf(9), HashOf(2));
    writeFile("old-script", HashOf(1), HashOf(9));
    ASSERT_TRUE(WriteAssetFile(Path("with-trees"), {{1, 1}}));

    HashHooks hooks;
    hooks.classHash = HashOf(1);
    hooks.script = HashOf(7);
    hooks.scriptHash = HashOf(2);
    // The hook object lives on this stack frame. No ASSERT follows this line, so the reset to null
    // below is reached before the object goes away.
    SetAssetBundleBuildInfo(&hooks);
    EngineString error;
    EXPECT_TRUE(CheckTypeCompatibility(Path("fits").c_str(), "b", error));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(CheckTypeCompatibility(Path("with-trees").c_str(), "b", error));
    EXPECT_FALSE(CheckTypeCompatibility(Path("old-class").c_str(), "b", error));
    EXPECT_EQ(std::string(error),
              "The AssetBundle 'b' could not be loaded because it contains run-time classes "
              "of incompatible version. Rebuild the AssetBundle to fix this error.");
    EXPECT_FALSE(CheckTypeCompatibility(Path("old-script").c_str(), "b", error));
    EXPECT_EQ(std::string(error),
              "The AssetBundle 'b' could not be loaded because it references scripts that "
              "are not compatible with the currently loaded ones. Rebuild the AssetBundle to "
              "fix this error.");
    // Without the build's hashes every expected hash is zeros.
    SetAssetBundleBuildInfo(nullptr);
    // The file that passed above now fails, since its stored HashOf(1) is held against zeros.
    EXPECT_FALSE(CheckTypeCompatibility(Path("fits").c_str(), "b", error));
}
