/*
 * Keeps a name-sorted list of registered bundles and a map from scene name to the bundle that
 * provides it, both guarded by one mutex. Registering fills the two and unregistering empties
 * them, while lookups and path building read them. Collecting preload data walks from object to
 * owning bundle to that bundle's dependencies, gathers instance IDs in a visited set and sorts
 * them for loading. The free functions at the end derive scene names and mount paths from a
 * bundle's contents and compare a bundle with the running build.
 */
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/foundation/object/ClassTable.h"

#include <algorithm>
#include <cstring>

#include <sparsehash/dense_hash_map>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"

namespace
{
constexpr char kStreamedScenePrefix[] = "BuildPlayer-";

RuntimeStatic<AssetBundleManager> g_AssetBundleManager("AssetBundle", "AssetBundleManager", kMemManager,
                                                       kRuntimeStaticCreateOnInit, 1);

// One entry of the preload sort.
struct PreloadSortRecord
{
    int32_t instanceID;
    int32_t serializedFileIndex;
    int64_t localIdentifier;
    int32_t scriptFlag; // -1 for a script, else 0
};

} // namespace

// The instance IDs the preload collection has seen, set up as a bundle's
// asset index is (IDs 0 and -1 are its reserved keys and never entered).
class AssetBundleManager::VisitedSet
    : public google::dense_hash_map<int32_t, uint8_t, InstanceIDHash, std::equal_to<int32_t>,
                                    InstanceIDMapAllocator<std::pair<const int32_t, uint8_t>>>
{
public:
    // dense_hash_map must know its empty key before the first insert, so both reserved keys are
    // set on construction. CollectRecursive skips the same two values before inserting.
    VisitedSet()
    {
        set_empty_key(0);
        set_deleted_key(-1);
    }
};

AssetBundleManager::AssetBundleManager() = default;
AssetBundleManager::~AssetBundleManager() = default;

AssetBundleManager& GetAssetBundleManager()
{
    // Programs that never run the initialization pass (tools, fuzz targets)
    // still get one.
    if (!g_AssetBundleManager.Exists())
        g_AssetBundleManager.Create();
    return *g_AssetBundleManager.Get();
}

// Gives the first entry whose name is not less than the one asked for, which may be the end or a
// different name, so callers compare the name again. With "a" and "c" registered, "b" yields the
// slot of "c": not found, but the right place to insert. The caller holds m_Mutex.
AssetBundleManager::BundleNames::iterator AssetBundleManager::LowerBound(const char* name)
{
    return std::lower_bound(m_BundleNames.begin(), m_BundleNames.end(), name,
                            [](const NamedBundle& entry, const char* key)
                            { return std::strcmp(entry.name.c_str(), key) < 0; });
}

void AssetBundleManager::RegisterBundle(AssetBundle& bundle)
{
    // Scene names come from the bundle alone, so they are worked out before the lock is taken.
    EngineStringList scenes = GetBundleSceneNames(bundle);
    AutoLock lock(m_Mutex);
    const char* name = bundle.m_AssetBundleName.c_str();
    // A bundle without a name is not entered in the name list, but its scenes are still
    // registered.
    if (name[0] != '\0')
    {
        BundleNames::iterator slot = LowerBound(name);
        if (slot == m_BundleNames.end() || std::strcmp(slot->name.c_str(), name) != 0)
        {
            NamedBundle entry;
            entry.name.CopyFrom(bundle.m_AssetBundleName);
            entry.bundle = &bundle;
            // Inserting at the lower bound keeps the vector in strcmp order, which the binary
            // search depends on.
            m_BundleNames.insert(slot, entry);
        }
        else
        {
            slot->bundle = &bundle;
        }
    }
    // emplace leaves an existing entry untouched and reports false, so the first provider of a
    // scene keeps it.
    for (const EngineString& scene : scenes)
        if (!m_SceneNames.emplace(scene, &bundle).second)
            ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                                "Level '%s' is already registered with another AssetBundle", scene.c_str());
}

// The scene names are computed again from the bundle, so its container and streamed-scene flag
// must still be what they were at registration; otherwise entries pointing to this bundle would
// stay in the map.
void AssetBundleManager::UnregisterBundle(AssetBundle& bundle)
{
    EngineStringList scenes = GetBundleSceneNames(bundle);
    AutoLock lock(m_Mutex);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0')
    {
        BundleNames::iterator slot = LowerBound(name);
        if (slot != m_BundleNames.end() && std::strcmp(slot->name.c_str(), name) == 0)
            m_BundleNames.erase(slot);
    }
    for (const EngineString& scene : scenes)
    {
        SceneMap::iterator found = m_SceneNames.find(scene);
        // The pointer check spares a scene that another bundle registered first; this bundle's own
        // attempt to add it had no effect.
        if (found != m_SceneNames.end() && found->second == &bundle)
            m_SceneNames.erase(found);
    }
}

AssetBundle* AssetBundleManager::FindBundle(const char* name)
{
    AutoLock lock(m_Mutex);
    BundleNames::iterator slot = LowerBound(name);
    if (slot == m_BundleNames.end() || std::strcmp(slot->name.c_str(), name) != 0)
        return nullptr;
    return slot->bundle;
}

// For scene "Town" in an archive whose first file is "BuildPlayer-Town.sharedAssets", the mount
// prefix is "archive:/BuildPlayer-Town/" and the result is
// "archive:/BuildPlayer-Town/BuildPlayer-Town".
EngineString AssetBundleManager::GetStreamedScenePath(const char* sceneName)
{
    AutoLock lock(m_Mutex);
    SceneMap::iterator found = m_SceneNames.find(EngineString(sceneName));
    if (found == m_SceneNames.end())
        return EngineString();
    ArchiveStorageReader* archive = found->second->GetArchive();
    // The first directory entry decides the mount folder, so a directory that is not ready or is
    // empty gives an empty path; front() needs at least one entry.
    if (archive == nullptr || !archive->IsDirectoryReady() || archive->GetDirectory().empty())
        return EngineString();
    const char* firstFile = archive->GetDirectory().front().m_Path.c_str();
    return PathAppend(GetBundleMountPrefix(firstFile), EngineString(kStreamedScenePrefix) + sceneName);
}

void AssetBundleManager::CollectPreloadData(AssetBundle* bundle,
                                            const std::vector<SharedString>& dependencies,
                                            PreloadCollectMode mode, dynamic_array<int32_t>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    // Without dependencies the list is only filtered and sorted: the bundle is not consulted, and
    // repeated IDs stay repeated.
    if (dependencies.empty())
    {
        candidates = instanceIDs;
    }
    else
    {
        VisitedSet visited;
        CollectRecursive(bundle, dependencies, instanceIDs, visited);
        candidates.reserve(visited.size());
        // The hash map yields its keys in no useful order; the sort below makes the result
        // independent of it.
        for (const auto& [instanceID, seen] : visited)
            candidates.push_back(instanceID);
    }

    PersistentManager& manager = GetPersistentManager();
    dynamic_array<PreloadSortRecord> records(kMemTempAlloc);
    records.reserve(candidates.size());
    for (int32_t instanceID : candidates)
    {
        int32_t classID = manager.GetSerializedClassID(instanceID);
        // In script-only mode other objects are dropped here, after the walk, because a script may
        // be reachable only through an object that is not one.
        if (classID != ClassID::kPravikScript && mode == kCollectScriptsOnly)
            continue;
        SerializedObjectIdentifier identifier;
        manager.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
        records.push_back(PreloadSortRecord{instanceID, identifier.serializedFileIndex,
                                            identifier.localIdentifierInFile,
                                            classID == ClassID::kPravikScript ? -1 : 0});
    }
    // Flag -1 sorts before 0, which puts scripts ahead of the objects. A script in file 3 with two
    // objects in file 1, identifiers 5 and 2, comes out as script, 2, 5. Within a file,
    // identifiers ascend, and records with equal keys keep their input order.
    std::stable_sort(records.begin(), records.end(),
                     [](const PreloadSortRecord& a, const PreloadSortRecord& b)
                     {
                         if (a.scriptFlag != b.scriptFlag)
                             return a.scriptFlag < b.scriptFlag;
                         if (a.serializedFileIndex != b.serializedFileIndex)
                             return a.serializedFileIndex < b.serializedFileIndex;
                         return a.localIdentifier < b.localIdentifier;
                     });
    // The new size can be smaller or larger than the input; the loop below writes each slot, so
    // leaving them uninitialized is fine.
    instanceIDs.resize_uninitialized(records.size());
    for (uint64_t i = 0; i < records.size(); ++i)
        instanceIDs[i] = records[i].instanceID;
}

// Walks depth first and shares one visited set across all levels. That set is both the result and
// what ends the recursion when bundles or objects refer to each other in a circle.
void AssetBundleManager::CollectRecursive(AssetBundle* bundle, const std::vector<SharedString>& dependencies,
                                          const dynamic_array<int32_t>& instanceIDs, VisitedSet& visited)
{
    dynamic_array<int32_t> preload(kMemTempAlloc);
    for (int32_t instanceID : instanceIDs)
    {
        if (instanceID == 0 || instanceID == -1)
            continue;
        // The ID is entered before the loaded check, so an object already in memory is still part
        // of the result; just its preload range is not followed.
        if (!visited.insert(VisitedSet::value_type(instanceID, 1)).second)
            continue;
        bool loaded;
        {
            // This scope ends the object-map lock before m_Mutex is taken below, as the two are
            // never held together.
            ObjectMapLock objectLock;
            loaded = FindLiveObjectByInstanceID(instanceID) != nullptr;
        }
        if (loaded)
            continue;

        // The bundle that lists the object, and its dependencies, found under
        // the manager's mutex; the walk below them runs without it.
        AssetBundle* owner = nullptr;
        std::vector<SharedString> ownerDependencies;
        {
            AutoLock lock(m_Mutex);
            // The bundle at hand is asked first, then its dependencies in their listed order, and
            // the first one that lists the object becomes the owner. A dependency name that is not
            // registered is passed over.
            if (bundle != nullptr && bundle->GetPreloadRange(instanceID, preload))
                owner = bundle;
            for (size_t i = 0; owner == nullptr && i < dependencies.size(); ++i)
            {
                BundleNames::iterator slot = LowerBound(dependencies[i].c_str());
                if (slot != m_BundleNames.end() &&
                    std::strcmp(slot->name.c_str(), dependencies[i].c_str()) == 0 &&
                    slot->bundle->GetPreloadRange(instanceID, preload))
                    owner = slot->bundle;
            }
            if (owner != nullptr)
                ownerDependencies = owner->m_Dependencies;
        }
        if (owner == nullptr)
            continue;
        // The owner and its own dependencies replace the current ones, so the next level's IDs are
        // looked up from the bundle that listed them.
        CollectRecursive(owner, ownerDependencies, preload, visited);
        // The buffer is shared by all rounds of the loop and is emptied before the next object's
        // range is fetched.
        preload.clear();
    }
}

EngineStringList GetBundleSceneNames(const AssetBundle& bundle)
{
    EngineStringList scenes;
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return scenes;
    // A container name such as "levels/town.scene" becomes "town".
    for (const auto& [name, info] : bundle.m_Container)
        scenes.push_back(PathRemoveExtension(PathLastComponent(name)));
    return scenes;
}

EngineString GetBundleFolderName(const char* firstFilePath)
{
    if (firstFilePath == nullptr)
        return EngineString();
    // The whole path is kept here, extension included: "CAB-1a" gives "CAB-1a/".
    if (StrBeginsWith(firstFilePath, "CustomAssetBundle") || StrBeginsWith(firstFilePath, "CAB"))
        return EngineString(firstFilePath) + "/";
    // Here the extension goes, so "BuildPlayer-Town.sharedAssets" and "BuildPlayer-Town" share the
    // folder "BuildPlayer-Town/".
    if (StrBeginsWith(firstFilePath, "BuildPlayer"))
        return PathRemoveExtension(PathLastComponent(firstFilePath)) + "/";
    return EngineString();
}

EngineString GetBundleMountPrefix(const char* firstFilePath)
{
    // A first file with an unrecognized or null path adds no folder, which leaves plain
    // "archive:/".
    return EngineString("archive:/") + GetBundleFolderName(firstFilePath);
}

bool IsSerializedFileName(const char* path)
{
    // A null path counts as one without extension and therefore passes. "CAB-1a" and
    // "Town.sharedAssets" pass too, while "CAB-1a.resource" does not.
    EngineString extension = PathGetExtension(path != nullptr ? path : "");
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

void UnloadSerializedFiles(const EngineStringList& paths)
{
    PersistentManager& manager = GetPersistentManager();
    for (const EngineString& path : paths)
        manager.UnloadStream(path.c_str(), true);
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* name, EngineString& error)
{
    // Cleared up front so that a successful check leaves no text from an earlier failure.
    error.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error = PrintfToString("The AssetBundle '%s' could not be loaded because it is not compatible with this "
                           "newer version of the Tavro runtime. Rebuild the AssetBundle to fix this error.",
                           name);
    return false;
}

bool CheckTypeCompatibility(const char* serializedFilePath, const char* name, EngineString& error)
{
    error.clear();
    SerializedFile* file = GetPersistentManager().GetSerializedFile(serializedFilePath);
    // With no serialized file under this path there is nothing to compare, and the check passes.
    if (file == nullptr || file->HasTypeTrees())
        return true;
    IAssetBundleBuildInfo& hooks = GetAssetBundleBuildInfo();
    for (const auto& [typeKey, type] : file->GetTypes())
    {
        // The sign of the key selects the comparison: a negative key marks a script, looked up by
        // its scriptID, while any other key is itself the class ID passed to GetRuntimeClassHash.
        // The first differing hash ends the check and picks the message.
        bool isScript = typeKey < 0;
        Hash128 expected = isScript ? hooks.GetScriptHash(type.scriptID) : hooks.GetRuntimeClassHash(typeKey);
        if (type.oldTypeHash == expected)
            continue;
        error = PrintfToString(
            isScript ? "The AssetBundle '%s' could not be loaded because it references scripts that are not "
                       "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                     : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                       "incompatible version. Rebuild the AssetBundle to fix this error.",
            name);
        return false;
    }
    return true;
}
