/*
 * Translates between identities and instance IDs from two sources: the preallocated range, which
 * is plain arithmetic, and two maps that mirror each other. Lookups try the range first, so while
 * it is set, an identity inside it answers with its computed ID even if the maps hold another.
 * GetOrCreateInstanceID adds to both maps together; Remove and RemoveStream erase from both and
 * leave the range alone.
 */
#include "runtime/persistence/persistentmanager/InstanceIDRemapper.h"

bool InstanceIDRemapper::InRange(const SerializedObjectIdentifier& identifier) const
{
    if (m_Range.serializedFileIndex == -1 || identifier.serializedFileIndex != m_Range.serializedFileIndex)
        return false;
    // Only the local identifiers the range was sized for; anything else of that
    // file would compute an ID outside it (or outside 32 bits).
    int64_t last = (int64_t(m_Range.end) - int64_t(m_Range.start)) / 2;
    // With start 1000 and end 1020, last is 10: local identifier 10 gets ID 1020, while 11 is left
    // to the maps.
    return identifier.localIdentifierInFile >= 0 && identifier.localIdentifierInFile <= last;
}

int32_t InstanceIDRemapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (InRange(identifier))
        return int32_t(int64_t(m_Range.start) + 2 * identifier.localIdentifierInFile);

    IdentifierMap::iterator found = m_IdentifierToID.find(identifier);
    if (found != m_IdentifierToID.end())
        return found->second;

    // Removing a mapping does not lower this counter, so a freed ID is not handed out again unless
    // SetHighestInstanceID sets it back. Starting from 0, the first IDs are 2 and 4.
    m_HighestInstanceID += 2;
    int32_t instanceID = m_HighestInstanceID;
    m_IdentifierToID.emplace(identifier, instanceID);
    m_IDToIdentifier.emplace(instanceID, identifier);
    return instanceID;
}

bool InstanceIDRemapper::Find(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_Range.serializedFileIndex != -1 && instanceID >= m_Range.start && instanceID <= m_Range.end)
    {
        identifier.serializedFileIndex = m_Range.serializedFileIndex;
        // Undoes start + 2 x local identifier: with start 1000, ID 1006 gives 3. It is computed
        // without asking whether the file has such an object.
        identifier.localIdentifierInFile = (int64_t(instanceID) - int64_t(m_Range.start)) / 2;
        return true;
    }
    InstanceIDMapType::const_iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    identifier = found->second;
    return true;
}

// On failure instanceID is left untouched, whereas Find resets its output.
bool InstanceIDRemapper::FindInstanceID(const SerializedObjectIdentifier& identifier,
                                        int32_t& instanceID) const
{
    if (InRange(identifier))
    {
        instanceID = int32_t(int64_t(m_Range.start) + 2 * identifier.localIdentifierInFile);
        return true;
    }
    IdentifierMap::const_iterator found = m_IdentifierToID.find(identifier);
    if (found == m_IdentifierToID.end())
        return false;
    instanceID = found->second;
    return true;
}

void InstanceIDRemapper::Remove(int32_t instanceID)
{
    InstanceIDMapType::iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
        return;
    // Goes first because its key is read from the entry the next line destroys.
    m_IdentifierToID.erase(found->second);
    m_IDToIdentifier.erase(found);
}

void InstanceIDRemapper::RemoveStream(int32_t serializedFileIndex)
{
    // The lowest possible key of the stream. The walk relies on identifiers being ordered by file
    // index first, which keeps one stream's entries side by side.
    SerializedObjectIdentifier first{serializedFileIndex, INT64_MIN};
    IdentifierMap::iterator it = m_IdentifierToID.lower_bound(first);
    while (it != m_IdentifierToID.end() && it->first.serializedFileIndex == serializedFileIndex)
    {
        m_IDToIdentifier.erase(it->second);
        it = m_IdentifierToID.erase(it);
    }
}

void InstanceIDRemapper::SetPreallocatedRange(int32_t start, int32_t end, int32_t serializedFileIndex)
{
    m_Range = Range{start, end, serializedFileIndex};
}

// IDs computed from the range were never put in the maps, so Find stops recognising them here.
void InstanceIDRemapper::ClearPreallocatedRange()
{
    m_Range = Range{};
}
