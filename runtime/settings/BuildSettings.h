#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// A table held as one array of (key, hash) pairs sorted by key and stored as
// a map. Unlike a tree map, reading keeps the stored entries and their order
// exactly, so a record is written back as it was read; lookups binary-search
// the order the data was stored in.
template <class Key>
struct SortedHashTable
    : std::vector<std::pair<Key, Hash128>, LabelAllocator<std::pair<Key, Hash128>, kMemManager>>
{
};

template <class Key> struct SerializeContainer<SortedHashTable<Key>>
{
    static constexpr SerializeContainerKind kKind = kArrayContainer;
    static constexpr bool kContiguous = true;
    using Element = std::pair<Key, Hash128>;
    static const char* GetTypeString() { return "map"; }
};

// What was built into this player: the scenes in build order and the level
// file each is stored in, the data version, the build's feature switches, the
// graphics interfaces in order of preference and the layout hashes asset
// bundles are checked against. One instance, in manager slot 10; it does not
// change after loading.
class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
    DECLARE_OBJECT_SERIALIZE()
public:
    using StringList = std::vector<EngineString, LabelAllocator<EngineString, kMemManager>>;
    using IntList = std::vector<int32_t, LabelAllocator<int32_t, kMemManager>>;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Builds the level file names and the packed version, whatever the mode.
    void OnLoaded(int awakeMode) override;
    void UpdateLevelFileNames();

    // The index in scenes of a scene given by its short name ("Main") or its
    // path below the first folder without extension ("Scenes/Main"), ASCII
    // case ignored, first match in build order; -1 when none matches.
    int32_t FindSceneIndex(std::string_view name) const;
    // "level<index>"; empty for an index outside scenes.
    EngineString GetLevelFileName(int32_t index) const;
    // The stored hash, all zeros when the key is absent.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& scriptTypeHash) const;
    uint32_t GetPackedVersion() const { return m_PackedVersion; }

    // The stored record, in stored order. The reserved flags are not used by
    // this system; they are kept so that the record round-trips.
    StringList scenes;
    StringList preloadedPlugins;
    bool reservedFlags[6] = {};
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool reservedFlag6 = false;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    EngineString m_Version;
    EngineString m_AuthToken;
    // Ascending by signed class ID.
    SortedHashTable<int32_t> runtimeClassHashes;
    // Ascending by the key's first then second little-endian 64-bit word, unsigned.
    SortedHashTable<Hash128> scriptHashes;
    // 8 OpenGL ES 2.0, 11 OpenGL ES 3.0, 16 Metal; others are ignored here.
    IntList m_GraphicsAPIs;

private:
    StringList m_LevelFileNames;
    uint32_t m_PackedVersion = 0;
};

// The manager in slot 10 (null before the global managers are loaded).
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

// The order the script hash table is sorted in.
bool ScriptHashLess(const Hash128& a, const Hash128& b);

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(scenes);
    TRANSFER(preloadedPlugins);
    static const char* const kReservedNames[6] = {"reservedFlag0", "reservedFlag1", "reservedFlag2",
                                                  "reservedFlag3", "reservedFlag4", "reservedFlag5"};
    for (int i = 0; i < 6; ++i)
        transfer.Transfer(reservedFlags[i], kReservedNames[i]);
    TRANSFER(hasShadows);
    TRANSFER(hasSoftShadows);
    TRANSFER(hasLocalLightShadows);
    TRANSFER(reservedFlag6);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    TRANSFER(hasClusterRendering);
    transfer.Align();
    TRANSFER(m_Version);
    TRANSFER(m_AuthToken);
    TRANSFER(runtimeClassHashes);
    TRANSFER(scriptHashes);
    TRANSFER(m_GraphicsAPIs);
}
