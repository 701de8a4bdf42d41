/*
 * Tears a bundle down in a fixed order: registry, serialized files, bundle object, remembered
 * instance IDs, archive mount, then the folder on disk. File paths and everything else the later
 * steps need are read while the bundle and its archive still exist.
 */
#include "runtime/persistence/assetbundle/AssetBundleUnload.h"

#include <set>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/AssetBundleFileSystem.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadObjects)
{
    // Done first, while the bundle's name and container can still be read, so lookups stop finding
    // it. It also happens when the archive turns out to be gone.
    GetAssetBundleManager().UnregisterBundle(bundle);
    ArchiveStorageReader* archive = bundle.GetArchive();
    if (archive == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }

    EngineStringList files;
    if (archive->IsDirectoryReady() && !archive->GetDirectory().empty())
    {
        EngineString mount = GetBundleMountPrefix(archive->GetDirectory().front().m_Path.c_str());
        for (const ArchiveNode& node : archive->GetDirectory())
            if ((node.m_Flags & kArchiveNodeSerializedFile) != 0)
                files.push_back(PathAppend(mount, node.m_Path));
    }

    PersistentManager& manager = GetPersistentManager();
    int32_t bundleID = bundle.GetInstanceID();
    for (const EngineString& path : files)
    {
        if (unloadObjects)
        {
            // The live objects are collected before UnloadStream closes the file they are looked
            // up by.
            PersistentManager::InstanceIDSet loaded;
            manager.CollectLiveInstanceIDsOfPath(path.c_str(), loaded);
            // The bundle object lives in its first file; it goes last, below.
            loaded.erase(bundleID);
            ObjectMapLock lock;
            for (int32_t instanceID : loaded)
                DeleteObjectInternal(FindLiveObjectByInstanceID(instanceID));
        }
        manager.UnloadStream(path.c_str(), true);
    }

    // Everything the bundle object holds is taken before it is deleted.
    bundle.TakeArchive();
    EngineString folder = bundle.GetExtractionFolder();
    bool cached = bundle.IsExtractionFolderCached();
    // The bundle reference is invalid from here on, so the remaining steps use only the copies
    // taken above.
    DeleteObjectByInstanceID(bundleID);

    for (const EngineString& path : files)
        manager.ForgetInstanceIDsOfPath(path.c_str());
    // Unmounting comes before the release, which may drop the last reference to the archive.
    GetAssetBundleFileSystem()->UnmountArchive(archive);
    ThreadSharedObject::Release(archive, kMemFile);

    if (folder.empty())
        return;
    // A cached folder stays on disk and merely loses its in-use mark, which lets the cache evict
    // it later. Any other extraction folder is deleted.
    if (cached)
        GetCachingManager().ReleaseInUse(folder.c_str());
    else
        DeletePathRecursive(folder.c_str());
}
