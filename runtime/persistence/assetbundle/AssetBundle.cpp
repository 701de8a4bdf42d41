/*
 * Moves an asset bundle's tables between the object and its serialized form, and answers which
 * objects to load before an asset. Transfer picks the current layout or, for TolerantReadTransfer,
 * one chosen by the data's version, and then rebuilds both lookups from m_Container. The asset
 * index points into m_Container's nodes, so code that changes the container by other means must
 * call BuildLookups before the next lookup.
 */
#include "runtime/persistence/assetbundle/AssetBundle.h"

#include <type_traits>

#include "runtime/foundation/strings/EngineStringList.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(AssetBundle, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

namespace
{
constexpr int32_t kAssetBundleVersion = 3;

void ToSharedStrings(const EngineStringList& texts, std::vector<SharedString>& out)
{
    out.clear();
    out.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        out[i].Assign(texts[i].c_str(), kMemString);
}
} // namespace

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // dense_hash_map needs both reserved keys set before its first insert or lookup. BuildLookups
    // and GetPreloadRange filter out the same two values.
    m_AssetIndex.set_empty_key(0);
    m_AssetIndex.set_deleted_key(-1);
    SetHideFlags(kHideFlags);
}

AssetBundle::~AssetBundle() = default;

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAssetBundleVersion);
    if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
        TransferTolerant(transfer);
    else
        TransferCurrentLayout(transfer);
    // Runs for every kind of transfer, not just reads: remapping changes the references whose
    // instance IDs key the index and whose copies fill the name index.
    BuildLookups();
}

template <class TransferFunction> void AssetBundle::TransferCurrentLayout(TransferFunction& transfer)
{
    // Remapping visits only the object references, so names, preload ranges and flags stay
    // untouched.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        for (PPtr<Object>& entry : m_PreloadTable)
            transfer.Transfer(entry, "data");
        for (auto& [name, info] : m_Container)
            transfer.Transfer(info.asset, "data");
        transfer.Transfer(m_MainAsset.asset, "asset");
        return;
    }
    else
    {
        TRANSFER(m_PreloadTable);
        // The container is a multimap, so entries left from before would sit beside the ones read,
        // even under equal names.
        if constexpr (TransferFunction::IsReading())
            m_Container.clear();
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        if constexpr (TransferFunction::IsReading())
            m_RuntimeCompatibility = 0;
        TRANSFER(m_RuntimeCompatibility);
        EngineString name;
        EngineStringList dependencies;
        // Fills the locals from the members first, which gives writers their data; on reading, the
        // second call below copies the result back.
        TransferNames(name, dependencies, false);
        transfer.Transfer(name, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        TRANSFER(m_IsStreamedSceneAssetBundle);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            TransferNames(name, dependencies, true);
    }
}

// Writers and tools outside this file transfer bundles directly.
template void AssetBundle::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void AssetBundle::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void AssetBundle::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);
template void AssetBundle::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);
template void AssetBundle::Transfer<SwappedReadTransfer>(SwappedReadTransfer&);
template void AssetBundle::Transfer<TolerantReadTransfer>(TolerantReadTransfer&);

// Bridges the SharedString members and the plain strings that are transferred. With reading false
// it copies members to locals, with reading true locals to members.
void AssetBundle::TransferNames(EngineString& name, EngineStringList& dependencies, bool reading)
{
    if (reading)
    {
        m_AssetBundleName.Assign(name.c_str(), kMemString);
        ToSharedStrings(dependencies, m_Dependencies);
        return;
    }
    name = m_AssetBundleName.c_str();
    dependencies.clear();
    for (const SharedString& dependency : m_Dependencies)
        dependencies.emplace_back(dependency.c_str());
}

// Reads data whose layout may be older. Names are loaded into the locals beforehand, so a field
// the transfer leaves alone keeps its present value.
void AssetBundle::TransferTolerant(TolerantReadTransfer& transfer)
{
    // Data without the field (versions 1 and 2) loads as not compatible.
    m_RuntimeCompatibility = 0;
    if (transfer.FieldVersionAtMost(1))
    {
        // The first layout: assets and the main asset as bare references.
        std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                      LabelAllocator<std::pair<const EngineString, PPtr<Object>>, kMemFile>>
            oldContainer;
        PPtr<Object> oldMainAsset = m_MainAsset.asset;
        transfer.Transfer(oldContainer, "m_Container");
        transfer.Transfer(oldMainAsset, "m_MainAsset");
        m_Container.clear();
        for (const auto& [name, asset] : oldContainer)
        {
            // Bare references carry no preload range, so the zero defaults stay and
            // GetPreloadRange finds such an asset but appends nothing.
            AssetInfo info;
            info.asset = asset;
            m_Container.emplace(name, info);
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = oldMainAsset;
    }
    else
    {
        TRANSFER(m_PreloadTable);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        // Version 2 already has the preload table and AssetInfo entries but not this field, so the
        // 0 set above stands.
        if (!transfer.FieldVersionEquals(2))
            TRANSFER(m_RuntimeCompatibility);
    }
    EngineString name;
    EngineStringList dependencies;
    TransferNames(name, dependencies, false);
    transfer.Transfer(name, "m_AssetBundleName");
    transfer.Transfer(dependencies, "m_Dependencies");
    TRANSFER(m_IsStreamedSceneAssetBundle);
    TransferNames(name, dependencies, true);
}

void AssetBundle::BuildLookups()
{
    m_NameIndex.clear();
    m_AssetIndex.clear();
    for (const auto& [name, info] : m_Container)
    {
        // An asset named "assets/ui/icon.png" is entered as "icon". This index holds copies of the
        // AssetInfo, unlike the asset index.
        m_NameIndex.emplace(PathRemoveExtension(PathLastComponent(name)), info);
        int32_t instanceID = info.asset.GetInstanceID();
        if (instanceID == 0 || instanceID == -1)
            continue;
        // insert leaves an existing key alone, so an asset listed under several names keeps the
        // entry whose name sorts first. Multimap nodes do not move, which keeps &info valid until
        // its entry is erased.
        m_AssetIndex.insert(AssetIndex::value_type(instanceID, &info));
    }
}

// Entries are added behind whatever out already holds. A listed asset with an empty range still
// returns true, so false means only that the ID is not in the index.
bool AssetBundle::GetPreloadRange(int32_t instanceID, dynamic_array<int32_t>& out) const
{
    if (instanceID == 0 || instanceID == -1)
        return false;
    AssetIndex::const_iterator found = m_AssetIndex.find(instanceID);
    if (found == m_AssetIndex.end())
        return false;
    const AssetInfo& info = *found->second;
    int64_t first = info.preloadIndex;
    // Summed in 64 bits, so an index and size near the 32-bit maximum cannot wrap past the range
    // check.
    int64_t end = first + int64_t(info.preloadSize);
    int64_t tableSize = int64_t(m_PreloadTable.size());
    if (info.preloadSize > 0 && (first < 0 || end > tableSize))
    {
        ErrorFormat(
            "The preload range %d..%lld of an asset of AssetBundle '%s' reaches past its preload table "
            "of %lld entries; only the entries inside the table are loaded.",
            info.preloadIndex, (long long)end - 1, m_AssetBundleName.c_str(), (long long)tableSize);
        // With 10 table entries, index 8 and size 5 give the range 8 to 13, which is cut to 10, so
        // entries 8 and 9 are appended. A range wholly outside the table leaves end at or below
        // first, and the loop does not run.
        first = first < 0 ? 0 : first;
        end = end > tableSize ? tableSize : end;
    }
    for (int64_t i = first; i < end; ++i)
        out.push_back(m_PreloadTable[uint64_t(i)].GetInstanceID());
    return true;
}

// Hands ownership to the caller and leaves null behind, so a second call cannot return the same
// archive again.
ArchiveStorageReader* AssetBundle::TakeArchive()
{
    ArchiveStorageReader* archive = m_Archive;
    m_Archive = nullptr;
    return archive;
}

void AssetBundle::SetExtractionFolder(const EngineString& folder, bool cached)
{
    m_ExtractionFolder = folder;
    m_ExtractionFolderIsCached = cached;
}
