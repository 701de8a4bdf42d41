/*
 * Keeps two-way tables between names and numbers for tags and layers, plus an ordered list of
 * sorting layers. Reset fills in the built-in rows; reading data calls it first and then adds the
 * project's own names through the same two register methods. The first registration wins in each
 * table, so stored names can't displace built-in ones. Sorting layers come last, because the
 * default layer's index depends on their final order.
 */
#include "runtime/scene/TagManager.h"

#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/TransferInstantiation.h"

// Tag 4 is not used.
const BuiltinNameRow kBuiltinTags[] = {
    {0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
const int kBuiltinTagCount = int(sizeof(kBuiltinTags) / sizeof(kBuiltinTags[0]));

// Layers 3, 6 and 7 stay unnamed; 0..7 are never taken from data.
const BuiltinNameRow kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};
const int kBuiltinLayerCount = int(sizeof(kBuiltinLayers) / sizeof(kBuiltinLayers[0]));

namespace
{
// The empty result of failed lookups; lives for the whole process.
const EngineString& EmptyName()
{
    // Allocated once and not freed, so references handed out stay valid even while static objects
    // are destroyed at exit.
    static const EngineString* empty = new EngineString();
    return *empty;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(TagManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

TagManager::~TagManager() = default;

void TagManager::Reset()
{
    Super::Reset();
    m_TagByName.clear();
    m_NameByTag.clear();
    m_LayerByName.clear();
    for (EngineString& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    // The one entry sits at index 0, which is what the default index is set to next.
    m_SortingLayers.push_back(SortingLayerEntry{EngineString("Default"), 0});
    m_DefaultSortingLayerIndex = 0;
    for (int i = 0; i < kBuiltinTagCount; ++i)
        RegisterDefaultTag(kBuiltinTags[i].number, EngineString(kBuiltinTags[i].name));
    for (int i = 0; i < kBuiltinLayerCount; ++i)
        RegisterDefaultLayer(uint32_t(kBuiltinLayers[i].number), EngineString(kBuiltinLayers[i].name));
}

// The two maps are filled independently and insert leaves an existing entry alone. If the data
// names tag 20000 "Player", that name still leads to the built-in 6, while 20000 leads back to
// "Player", and the repeated name is reported.
void TagManager::RegisterDefaultTag(int32_t tag, const EngineString& name)
{
    if (!m_TagByName.insert(std::make_pair(name, tag)).second && !name.empty())
    {
        EngineString text = "Default GameObject Tag: " + name + " already registered";
        ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID());
    }
    if (!m_NameByTag.insert(std::make_pair(tag, name)).second)
    {
        EngineString text = "Default GameObject Tag for name: " + name + " already registered";
        ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID());
    }
}

void TagManager::RegisterDefaultLayer(uint32_t layer, const EngineString& name)
{
    // Unnamed layers arrive with empty names and share one key in this map, so a repeated empty
    // name is expected and goes unreported.
    if (!m_LayerByName.insert(std::make_pair(name, layer)).second && !name.empty())
    {
        EngineString text = "Default GameObject BitMask: " + name + " already registered";
        ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID());
    }
    if (layer >= uint32_t(kLayerCount))
        return;
    if (!m_LayerNames[layer].empty())
    {
        EngineString text = "Default GameObject BitMask for name: " + name + " already registered";
        ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID());
        return;
    }
    m_LayerNames[layer] = name;
}

// Inserting at the front moves the other layers up by one, so the default index has to be worked
// out after this call.
void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == 0)
            return;
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{EngineString("Default"), 0});
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr bool kReading = TransferFunction::IsReading();
    // The built-in names must be in place before any stored ones are registered; otherwise a
    // stored name could take theirs.
    if constexpr (kReading)
        Reset();

    StringList tags;
    // Only the names are written, in ascending order of number; a reader counts the numbers up
    // again from 20000.
    if constexpr (!kReading)
        for (const auto& entry : m_NameByTag)
            if (entry.first >= kFirstUserTag && entry.first <= kLastUserTag)
                tags.push_back(entry.second);
    transfer.Transfer(tags, "tags", 0x800);
    if constexpr (kReading)
    {
        if (transfer.DidReadLastField())
        {
            // Empty entries are skipped and take no number.
            int32_t next = kFirstUserTag;
            // Stored names "A", "", "B" become A = 20000 and B = 20001.
            for (const EngineString& name : tags)
                if (!name.empty())
                    RegisterDefaultTag(next++, name);
        }
    }

    // Version 1 data holds one field per layer, from "Builtin Layer 0" to "User Layer 31"; the
    // values of the first eight are read but not registered.
    if (kReading && transfer.FieldVersionEquals(1))
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            char fieldName[32];
            std::snprintf(fieldName, sizeof(fieldName),
                          i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
            EngineString value = m_LayerNames[i];
            transfer.Transfer(value, fieldName);
            if (i >= kFirstUserLayer && transfer.DidReadLastField())
                RegisterDefaultLayer(uint32_t(i), value);
        }
    }
    else
    {
        StringList layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", 0x800);
        if constexpr (kReading)
        {
            if (transfer.DidReadLastField())
            {
                // A stored list longer than 32 is cut off there, and a shorter one leaves the
                // remaining layers unnamed.
                size_t count = layers.size() < size_t(kLayerCount) ? layers.size() : size_t(kLayerCount);
                for (size_t j = kFirstUserLayer; j < count; ++j)
                    RegisterDefaultLayer(uint32_t(j), layers[j]);
            }
        }
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if constexpr (kReading)
    {
        // The order matters: the first call may insert an entry that the second has to count.
        EnsureDefaultSortingLayer();
        UpdateDefaultSortingLayerIndex();
    }
}
INSTANTIATE_OBJECT_TRANSFER(TagManager)

int32_t TagManager::TagFromName(const EngineString& name) const
{
    auto found = m_TagByName.find(name);
    return found != m_TagByName.end() ? found->second : -1;
}

const EngineString& TagManager::TagToName(int32_t tag) const
{
    auto found = m_NameByTag.find(tag);
    return found != m_NameByTag.end() ? found->second : EmptyName();
}

const EngineString& TagManager::LayerToName(uint32_t layer) const
{
    if (layer >= uint32_t(kLayerCount))
    {
        ReportMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, 0);
        return EmptyName();
    }
    return m_LayerNames[layer];
}

uint32_t TagManager::SortingLayerIDFromName(const EngineString& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

// With the IDs 5, 0, 9 in list order the default index is 1, so they give -1, 0 and 1. An unknown
// ID therefore sorts level with the default layer.
int32_t TagManager::SortingLayerIndexOfID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::HasSortingLayerID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == uniqueID)
            return true;
    return false;
}

TagManager* GetTagManager()
{
    return dynamic_object_cast<TagManager>(GetManagerFromTable(kManagerTagManager));
}
