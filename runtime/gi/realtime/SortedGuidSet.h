#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/foundation/utility/SpookyHash.h"

// A 16-byte key as two words, ordered by the first, then the second, unsigned.
struct GuidKey
{
    uint64_t first = 0;
    uint64_t second = 0;
    bool operator<(const GuidKey& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
    bool operator==(const GuidKey& other) const { return first == other.first && second == other.second; }
};

template <class T> GuidKey KeyOf(const T& entry)
{
    static_assert(sizeof(T) >= 16);
    uint64_t words[2];
    std::memcpy(words, &entry, 16);
    return GuidKey{words[0], words[1]};
}

// The flat set of entries keyed by their first 16 bytes that the GI code keeps
// its registrations in. Appending is cheap; the entries are sorted, with
// repeated keys dropped (the first stays), when next read. Its content hash
// chains SpookyHash over the keys in order; an empty set hashes to {0, 0}.
template <class T> class SortedGuidSet
{
public:
    void Append(const T& entry)
    {
        m_Entries.push_back(entry);
        m_NeedsSorting = true;
        m_HashStale = true;
    }

    // Moves the last entry into the removed one's place.
    bool Remove(const GuidKey& key)
    {
        for (uint64_t i = 0; i < m_Entries.size(); ++i)
            if (KeyOf(m_Entries[i]) == key)
            {
                m_Entries[i] = m_Entries.back();
                m_Entries.pop_back();
                m_NeedsSorting = true;
                m_HashStale = true;
                return true;
            }
        return false;
    }

    const T* Find(const GuidKey& key)
    {
        const T* first = begin();
        const T* last = end();
        const T* found = std::lower_bound(first, last, key,
                                          [](const T& entry, const GuidKey& k) { return KeyOf(entry) < k; });
        return found != last && KeyOf(*found) == key ? found : nullptr;
    }

    void Clear()
    {
        m_Entries.clear_dealloc();
        m_NeedsSorting = false;
        m_HashStale = true;
    }

    const T* begin()
    {
        Sort();
        return m_Entries.data();
    }
    const T* end()
    {
        Sort();
        return m_Entries.data() + m_Entries.size();
    }
    uint64_t size()
    {
        Sort();
        return m_Entries.size();
    }
    bool empty() { return size() == 0; }

    Hash128 GetContentHash()
    {
        Sort();
        if (m_HashStale)
        {
            uint64_t words[2] = {0, 0};
            for (uint64_t i = 0; i < m_Entries.size(); ++i)
                ComputeSpookyHash128(&m_Entries[i], 16, &words[0], &words[1]);
            std::memcpy(m_Hash.bytes, words, 16);
            m_HashStale = false;
        }
        return m_Hash;
    }

private:
    void Sort()
    {
        if (!m_NeedsSorting)
            return;
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](const T& a, const T& b) { return KeyOf(a) < KeyOf(b); });
        uint64_t kept = 0;
        for (uint64_t i = 0; i < m_Entries.size(); ++i)
            if (kept == 0 || !(KeyOf(m_Entries[i]) == KeyOf(m_Entries[kept - 1])))
                m_Entries[kept++] = m_Entries[i];
        while (m_Entries.size() > kept)
            m_Entries.pop_back();
        m_NeedsSorting = false;
    }

    dynamic_array<T> m_Entries{kMemDynamicArray};
    bool m_NeedsSorting = false;
    Hash128 m_Hash;
    bool m_HashStale = false;
};

// What changes bring current to wanted: keys only in wanted (to add) and whole
// entries only in current (to remove). Returns the sum of both counts; equal
// content hashes answer 0 at once.
template <class T>
uint64_t DiffSets(SortedGuidSet<T>& current, SortedGuidSet<Hash128>& wanted, dynamic_array<Hash128>& toAdd,
                  dynamic_array<T>& toRemove)
{
    toAdd.clear();
    toRemove.clear();
    if (current.GetContentHash() == wanted.GetContentHash())
        return 0;
    const T* have = current.begin();
    const T* haveEnd = current.end();
    const Hash128* want = wanted.begin();
    const Hash128* wantEnd = wanted.end();
    while (have != haveEnd || want != wantEnd)
    {
        if (want == wantEnd || (have != haveEnd && KeyOf(*have) < KeyOf(*want)))
            toRemove.push_back(*have++);
        else if (have == haveEnd || KeyOf(*want) < KeyOf(*have))
            toAdd.push_back(*want++);
        else
        {
            ++have;
            ++want;
        }
    }
    return toAdd.size() + toRemove.size();
}
