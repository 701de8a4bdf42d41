#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/object/SharedString.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

class ArchiveStorageReader;

// One asset of a bundle: the asset and the range of the preload table that
// must be loaded before it.
struct AssetInfo
{
    int32_t preloadIndex = 0; // first entry of the preload table
    int32_t preloadSize = 0;  // number of entries
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr uint64_t kMinimumStreamSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preloadIndex);
        TRANSFER(preloadSize);
        TRANSFER(asset);
    }
};

// A loaded asset-bundle archive as an engine object: its assets by full
// name (several may share one), the objects to load before each, its main
// asset, its name and the bundles it depends on, and whether it carries
// scenes. Stored at local identifier 1 or 2 of the bundle's first serialized
// file. While it lives it owns the open archive and knows the folder the
// archive's data lies in; unloading the bundle, not its destructor, releases
// both.
class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, 142)
public:
    using AssetMap = std::multimap<EngineString, AssetInfo, std::less<EngineString>,
                                   LabelAllocator<std::pair<const EngineString, AssetInfo>, kMemFile>>;
    // The assets' instance IDs, empty key 0 and deleted key -1 (so neither ID
    // is ever entered), buckets under the STL label.
    using AssetIndex =
        google::dense_hash_map<int32_t, const AssetInfo*, InstanceIDHash, std::equal_to<int32_t>,
                               InstanceIDMapAllocator<std::pair<const int32_t, const AssetInfo*>>>;
    static constexpr int32_t kHideFlags = 61;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;
    DECLARE_OBJECT_SERIALIZE()
public:
    bool HasClassTrait() const override { return true; }

    // Rebuilds the name index and the asset index from the container.
    void BuildLookups();
    // Appends the preload entries of the asset with that instance ID; false
    // when the bundle does not list it. A range reaching past the preload
    // table is clipped to it (and reported).
    bool GetPreloadRange(int32_t instanceID, dynamic_array<int32_t>& out) const;

    const AssetMap& GetNameIndex() const { return m_NameIndex; }
    const AssetIndex& GetAssetIndex() const { return m_AssetIndex; }

    // The archive (owned) and the folder its data is in.
    ArchiveStorageReader* GetArchive() const { return m_Archive; }
    void SetArchive(ArchiveStorageReader* archive) { m_Archive = archive; }
    ArchiveStorageReader* TakeArchive();
    const EngineString& GetExtractionFolder() const { return m_ExtractionFolder; }
    bool IsExtractionFolderCached() const { return m_ExtractionFolderIsCached; }
    void SetExtractionFolder(const EngineString& folder, bool cached);

    dynamic_array<PPtr<Object>> m_PreloadTable{kMemDynamicArray};
    AssetMap m_Container;
    AssetInfo m_MainAsset;
    uint32_t m_RuntimeCompatibility = 1; // 0: not compatible with this runtime
    SharedString m_AssetBundleName;
    std::vector<SharedString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    template <class TransferFunction> void TransferCurrentLayout(TransferFunction& transfer);
    void TransferTolerant(TolerantReadTransfer& transfer);
    void TransferNames(EngineString& name, EngineStringList& dependencies, bool reading);

    // Built from m_Container by BuildLookups: assets by file name (no folders,
    // no extension) and by instance ID (the first entry of an ID wins).
    AssetMap m_NameIndex;
    AssetIndex m_AssetIndex;
    EngineString m_ExtractionFolder;
    ArchiveStorageReader* m_Archive = nullptr;
    bool m_ExtractionFolderIsCached = false;
};
