#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/SharedString.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/foundation/threads/Mutex.h"

class AssetBundle;

// Modes of AssetBundleManager::CollectPreloadData.
enum PreloadCollectMode : int
{
    kCollectAllPreloadObjects = 0,
    kCollectScriptsOnly = 1,
};

// Every loaded bundle by its name, and every scene a loaded streamed-scene
// bundle provides, so that scenes can be found inside bundles, a scene's
// preload list can be completed from the bundles it depends on, and loads can
// be checked against this runtime. One per process. The mutex guards both
// containers and is never held together with the object-map lock.
class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // A bundle registered under a name that is taken replaces the other; a
    // scene that another bundle provides already stays with that one (warned).
    void RegisterBundle(AssetBundle& bundle);
    void UnregisterBundle(AssetBundle& bundle);
    AssetBundle* FindBundle(const char* name);

    // archive:/<folder>/BuildPlayer-<scene> of the bundle providing the scene,
    // or empty.
    EngineString GetStreamedScenePath(const char* sceneName);

    // Completes a preload list with the preload ranges the given bundle (may
    // be null) and the named dependencies list for its objects that are not
    // loaded, following each bundle's own dependencies, then sorts it:
    // scripts first, then by serialized file and local identifier. Mode 1
    // keeps only scripts. Nothing is loaded. Loading thread.
    void CollectPreloadData(AssetBundle* bundle, const std::vector<SharedString>& dependencies,
                            PreloadCollectMode mode, dynamic_array<int32_t>& instanceIDs);

private:
    struct NamedBundle
    {
        SharedString name;
        AssetBundle* bundle;
    };
    using SceneMap = std::map<EngineString, AssetBundle*, std::less<EngineString>,
                              LabelAllocator<std::pair<const EngineString, AssetBundle*>, kMemFile>>;
    class VisitedSet;

    using BundleNames = std::vector<NamedBundle, LabelAllocator<NamedBundle, kMemManager>>;

    BundleNames::iterator LowerBound(const char* name);
    void CollectRecursive(AssetBundle* bundle, const std::vector<SharedString>& dependencies,
                          const dynamic_array<int32_t>& instanceIDs, VisitedSet& visited);

    BundleNames m_BundleNames; // sorted by strcmp
    SceneMap m_SceneNames;
    Mutex m_Mutex;
};

// The process-wide registry (a runtime static made by the initialization pass).
AssetBundleManager& GetAssetBundleManager();

// The scene names a bundle provides: its container's names without folders
// and extension when it is a streamed-scene bundle, else none.
EngineStringList GetBundleSceneNames(const AssetBundle& bundle);
// The folder under which a bundle's archive is mounted, from the path of its
// first file: "CAB..." and "CustomAssetBundle..." give the path and "/",
// "BuildPlayer..." the last component without its extension and "/", any
// other path nothing.
EngineString GetBundleFolderName(const char* firstFilePath);
// "archive:/" + GetBundleFolderName.
EngineString GetBundleMountPrefix(const char* firstFilePath);
// A path whose extension is empty, "assets" or "sharedAssets".
bool IsSerializedFileName(const char* path);
// Closes each path's serialized file, dropping its destroyed list.
void UnloadSerializedFiles(const EngineStringList& paths);

// Whether the bundle fits this runtime; the error text names it otherwise.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* name, EngineString& error);
// Whether a bundle file without type trees stores its classes and scripts
// with the layouts this build expects (a file with type trees always fits).
bool CheckTypeCompatibility(const char* serializedFilePath, const char* name, EngineString& error);
