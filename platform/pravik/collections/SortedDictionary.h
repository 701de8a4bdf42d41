/*
 * Maps keys to values in an array whose first m_Count entries stay sorted, with no two equal keys.
 * Lookups, removals and both ways of writing go through Find, which refuses a null key and
 * searches by LowerBound; Insert asks LowerBound again for the place of a new key. DefaultKeyLess
 * is the sole measure of order and of equality, so a change to it affects everything here. Each
 * change raises m_Version, which Iterator compares at every step.
 */
#pragma once
// System.Collections.Generic.SortedDictionary<K, V>: a map enumerated in
// ascending key order, whatever order its entries came in. Numbers and enums
// compare by value, strings ordinally (character codes), any other key by the
// C++ operator< of its type.
//
// The entries are one array kept sorted: lookups are a binary search, an
// addition shifts the entries after it, which suits the small tables of
// game data the map holds.
#include <cstdint>

#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/CollectionClass.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/Equality.h"

namespace System::Collections::Generic
{

pravik::ClassInfo* SortedDictionaryDefinition();

// Must be a strict order: Find takes two keys as equal when neither is less than the other.
template <typename K> bool DefaultKeyLess(const K& a, const K& b)
{
    if constexpr (std::is_same_v<K, System::String*>)
        return System::String::CompareOrdinal(a, b) < 0;
    else
        return a < b;
}

template <typename K, typename V> class SortedDictionary final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(SortedDictionary const*) { return StaticClass(); }
    using Pair = KeyValuePair<K, V>;

    void Ctor() {}

    int32_t get_Count() const { return m_Count; }
    int32_t Count() const { return m_Count; }

    // Adding a key that is present raises ArgumentException.
    void Add(K key, V value) { Insert(key, value, true); }
    // Overwrites the value of a present key or adds a missing one; either way m_Version rises, so
    // assigning during a loop over the map makes its next step throw.
    void set_Item(K key, V value) { Insert(key, value, false); }
    // A missing key raises KeyNotFoundException.
    V get_Item(K key) const
    {
        int32_t i = Find(key);
        if (i < 0)
            pravik::ThrowKeyNotFound();
        return m_Entries[i].value;
    }
    // A missing key stores V{} in *value, so the caller's earlier content is lost even when the
    // result is false. A null key still throws, through Find.
    bool TryGetValue(K key, V* value) const
    {
        int32_t i = Find(key);
        *value = i >= 0 ? m_Entries[i].value : V{};
        return i >= 0;
    }
    bool ContainsKey(K key) const { return Find(key) >= 0; }
    bool Remove(K key)
    {
        int32_t i = Find(key);
        if (i < 0)
            return false;
        // Shifts the later entries down one place to keep the array dense and sorted.
        for (int32_t j = i; j + 1 < m_Count; ++j)
            m_Entries[j] = m_Entries[j + 1];
        // Blanks the leftover copy of the last entry, so the array keeps no reference to a removed
        // key or value.
        m_Entries[--m_Count] = Pair{};
        ++m_Version;
        return true;
    }
    // Keeps the array and m_Capacity, so refilling needs no new allocation up to the old size.
    void Clear()
    {
        for (int32_t i = 0; i < m_Count; ++i)
            m_Entries[i] = Pair{};
        m_Count = 0;
        ++m_Version;
    }

    // C# `foreach`: pairs in ascending key order; a change raises
    // InvalidOperationException.
    class Iterator
    {
    public:
        Iterator(const SortedDictionary* d, int32_t index) : m_Map(d), m_Index(index), m_Version(d->m_Version)
        {
        }
        // Hands out a copy, so changing the pair in a loop leaves the map as it was.
        Pair operator*() const
        {
            Check();
            return m_Map->m_Entries[m_Index];
        }
        Iterator& operator++()
        {
            Check();
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& end) const
        {
            Check();
            // m_Count is what ends the loop; INT32_MAX in end() is no entry's index.
            return m_Index < m_Map->m_Count && m_Index != end.m_Index;
        }

    private:
        void Check() const
        {
            if (m_Map->m_Version != m_Version)
                pravik::ThrowCollectionModified();
        }
        const SortedDictionary* m_Map;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, INT32_MAX); }

    static pravik::ClassInfo* StaticClass();

private:
    // The first entry whose key is not below `key`.
    int32_t LowerBound(const K& key) const
    {
        // Entries before low are below the key, and entries from high on are not. With keys 10,
        // 20, 30 and key 25, the middle 1 moves low to 2, then the middle 2 moves high to 2, and
        // the result is 2. A key above all others gives m_Count, which is no entry.
        int32_t low = 0;
        int32_t high = m_Count;
        while (low < high)
        {
            int32_t middle = low + (high - low) / 2;
            if (DefaultKeyLess(m_Entries[middle].key, key))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    int32_t Find(const K& key) const
    {
        if (pravik::IsNullReference(key))
            pravik::ThrowArgumentNull("key");
        int32_t i = LowerBound(key);
        // LowerBound has ruled out an entry below the key, so one further comparison settles
        // equality: for 25 it lands on 30, 25 is less than 30, and the result is -1.
        return i < m_Count && !DefaultKeyLess(key, m_Entries[i].key) ? i : -1;
    }
    void Insert(const K& key, const V& value, bool add)
    {
        // Comes before any change, so a null or duplicate key throws with the map intact.
        int32_t i = Find(key);
        if (i >= 0)
        {
            if (add)
                pravik::ThrowArgument("An element with the same key already exists in the dictionary.");
            m_Entries[i].value = value;
            ++m_Version;
            return;
        }
        // Grows 0, 4, 8, 16. The old array is read until the copy is complete, and only then
        // replaced.
        if (m_Count == m_Capacity)
        {
            int32_t capacity = m_Capacity == 0 ? 4 : m_Capacity * 2;
            Pair* entries = pravik::AllocateElements<Pair>(static_cast<size_t>(capacity));
            for (int32_t j = 0; j < m_Count; ++j)
                entries[j] = m_Entries[j];
            m_Entries = entries;
            m_Capacity = capacity;
        }
        // Find reports a missing key only as -1, so the insertion place is searched for here.
        int32_t at = LowerBound(key);
        // Goes from the end down so that no entry is overwritten before it is copied: adding 25 to
        // 10, 20, 30 moves 30 from slot 2 to 3 and frees slot 2.
        for (int32_t j = m_Count; j > at; --j)
            m_Entries[j] = m_Entries[j - 1];
        m_Entries[at] = Pair{key, value};
        ++m_Count;
        ++m_Version;
    }

public:
    // Collector memory: the entries in ascending key order.
    Pair* m_Entries;
    int32_t m_Capacity;
    // Entries in use; slots from here up to m_Capacity are spare and not part of the map.
    int32_t m_Count;
    int32_t m_Version;
};

template <typename K, typename V> pravik::ClassInfo* SortedDictionary<K, V>::StaticClass()
{
    using D = SortedDictionary<K, V>;
    constexpr uint16_t kPublic = pravik::kMethodPublic;
    constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
    static pravik::MethodInfo methods[] = {
        pravik::MakeConstructor<D>(kPublic),   PRAVIK_METHOD(D, get_Count, kAccessor),
        PRAVIK_METHOD(D, get_Item, kAccessor), PRAVIK_METHOD(D, set_Item, kAccessor),
        PRAVIK_METHOD(D, Add, kPublic),        PRAVIK_METHOD(D, ContainsKey, kPublic),
        PRAVIK_METHOD(D, Remove, kPublic),     PRAVIK_METHOD(D, Clear, kPublic),
    };
    return detail::MakeCollectionClass<D, System::Collections::IDictionary, K, V>(
        "SortedDictionary`2", &SortedDictionaryDefinition, methods);
}

} // namespace System::Collections::Generic

namespace pravik
{
template <typename K, typename V>
using SortedDictionary = System::Collections::Generic::SortedDictionary<K, V>;
}
