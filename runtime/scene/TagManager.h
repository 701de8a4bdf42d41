#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"

// One sorting layer: its name and the unique ID renderers store (0 = "Default").
struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

// Names the numbers used elsewhere: tags, the 32 layers and the sorting
// layers. The built-in tags and layers are fixed; the project's own come from
// the stored data (tags from 20000 up, layers 8..31). Read-only after loading.
class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 78)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int32_t kFirstUserTag = 20000;
    static constexpr int32_t kLastUserTag = 30000;
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;

    using StringList = std::vector<EngineString, LabelAllocator<EngineString, kMemManager>>;
    using SortingLayerList = std::vector<SortingLayerEntry, LabelAllocator<SortingLayerEntry, kMemManager>>;

    TagManager(MemLabelId label, ObjectCreationMode mode);
    ~TagManager() override;

    void Reset() override;
    bool HasClassTrait() const override { return true; }
    // The manager's own operation after those of GameManager.
    virtual void TagManagerOperation() {}

    // -1 when the name is not registered.
    int32_t TagFromName(const EngineString& name) const;
    // Empty when the number is not registered.
    const EngineString& TagToName(int32_t tag) const;
    // Reports "Layer index out of bounds" for 32 and above.
    const EngineString& LayerToName(uint32_t layer) const;
    // 0 (the default layer) for an empty or unknown name.
    uint32_t SortingLayerIDFromName(const EngineString& name) const;
    // The layer's index minus the default layer's; 0 for unknown IDs.
    int32_t SortingLayerIndexOfID(uint32_t uniqueID) const;
    bool HasSortingLayerID(uint32_t uniqueID) const;
    void RegisterDefaultTag(int32_t tag, const EngineString& name);
    void RegisterDefaultLayer(uint32_t layer, const EngineString& name);
    void EnsureDefaultSortingLayer();

    const SortingLayerList& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

private:
    using NameToNumber = std::map<EngineString, int32_t, std::less<EngineString>,
                                  LabelAllocator<std::pair<const EngineString, int32_t>, kMemManager>>;
    using NumberToName = std::map<int32_t, EngineString, std::less<int32_t>,
                                  LabelAllocator<std::pair<const int32_t, EngineString>, kMemManager>>;
    using LayerByName = std::map<EngineString, uint32_t, std::less<EngineString>,
                                 LabelAllocator<std::pair<const EngineString, uint32_t>, kMemManager>>;

    void UpdateDefaultSortingLayerIndex();

    NameToNumber m_TagByName;
    NumberToName m_NameByTag;
    LayerByName m_LayerByName;
    EngineString m_LayerNames[kLayerCount];
    SortingLayerList m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The manager in slot 2, or null before the global managers are loaded.
TagManager* GetTagManager();

// The built-in tags and layers, in registration order.
struct BuiltinNameRow
{
    int32_t number;
    const char* name;
};
extern const BuiltinNameRow kBuiltinTags[];
extern const int kBuiltinTagCount;
extern const BuiltinNameRow kBuiltinLayers[];
extern const int kBuiltinLayerCount;
