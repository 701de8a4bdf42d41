#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/persistentmanager/SerializedObjectIdentifier.h"

// Two-way map between persistent object identities and instance IDs.
// Persistent instance IDs are positive and even: each new identity gets the
// highest ID so far + 2. While one file is loaded whole, its objects get
// computed IDs from a preallocated range (start + 2 x local identifier), so a
// scene load adds nothing to the maps. The persistent manager's main mutex
// guards every call.
class InstanceIDRemapper
{
public:
    InstanceIDRemapper() = default;
    InstanceIDRemapper(const InstanceIDRemapper&) = delete;
    InstanceIDRemapper& operator=(const InstanceIDRemapper&) = delete;

    // 0 for file index -1.
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // {-1, 0} and false for an unknown ID.
    bool Find(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    // Whether the identity already has an ID (range or map); never creates one.
    bool FindInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) const;
    void Remove(int32_t instanceID);
    // Drops every mapping of one stream.
    void RemoveStream(int32_t serializedFileIndex);
    // Calls visit(instanceID, localIdentifier) for each mapping of one stream.
    template <class Visitor> void ForEachOfStream(int32_t serializedFileIndex, Visitor visit) const
    {
        SerializedObjectIdentifier first{serializedFileIndex, INT64_MIN};
        for (auto it = m_IdentifierToID.lower_bound(first);
             it != m_IdentifierToID.end() && it->first.serializedFileIndex == serializedFileIndex; ++it)
            visit(it->second, it->first.localIdentifierInFile);
    }

    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int32_t highest) { m_HighestInstanceID = highest; }

    // Gives one stream's objects the IDs start + 2 x local identifier, for
    // local identifiers 0 .. (end - start) / 2. The caller makes sure the range
    // fits in 32 bits.
    void SetPreallocatedRange(int32_t start, int32_t end, int32_t serializedFileIndex);
    void ClearPreallocatedRange();
    bool HasPreallocatedRange() const { return m_Range.serializedFileIndex != -1; }

    size_t GetMappingCount() const { return m_IdentifierToID.size(); }

private:
    struct Range
    {
        int32_t start = 0;
        int32_t end = 0;
        int32_t serializedFileIndex = -1;
    };
    bool InRange(const SerializedObjectIdentifier& identifier) const;

    using IdentifierMap =
        std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                 LabelAllocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerialization>>;
    using InstanceIDMapType =
        std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>,
                 LabelAllocator<std::pair<const int32_t, SerializedObjectIdentifier>, kMemSerialization>>;

    IdentifierMap m_IdentifierToID;
    InstanceIDMapType m_IDToIdentifier;
    int32_t m_HighestInstanceID = 0;
    Range m_Range;
};
