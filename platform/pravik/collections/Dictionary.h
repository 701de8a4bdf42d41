#pragma once
// System.Collections.Generic.Dictionary<K, V> and KeyValuePair<K, V>.
//
// Entries live in one array in the order they were added; enumeration walks
// that array, so it yields insertion order as long as nothing was removed
// (a removed entry's slot is reused by the next addition, as in the class
// library).
#include <cstdint>

#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/CollectionClass.h"
#include "platform/pravik/collections/CollectionEnumerator.h"
#include "platform/pravik/collections/Equality.h"

namespace System::Collections::Generic
{

pravik::ClassInfo* DictionaryDefinition();
pravik::ClassInfo* KeyValuePairDefinition();

template <typename K, typename V> struct KeyValuePair
{
    K key;
    V value;

    K get_Key() const { return key; }
    V get_Value() const { return value; }
    static pravik::ClassInfo* StaticClass();
    friend pravik::ClassInfo* PravikClassOf(KeyValuePair const*) { return StaticClass(); }
};

// Primes the bucket counts step through (the class library's growth).
int32_t NextBucketCount(int32_t atLeast);

template <typename K, typename V> class Dictionary final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(Dictionary const*) { return StaticClass(); }
    using Pair = KeyValuePair<K, V>;

    void Ctor() {}
    // Keys compared by the comparer's Equals and GetHashCode; null keeps the
    // default equality.
    void Ctor(IEqualityComparer<K>* comparer) { m_Comparer = comparer; }
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            pravik::ThrowArgumentOutOfRange("capacity");
        if (capacity > 0)
            Initialize(capacity);
    }

    int32_t get_Count() const { return m_Count - m_FreeCount; }
    int32_t Count() const { return get_Count(); }

    // Adding a key that is present raises ArgumentException.
    void Add(K key, V value) { Insert(key, value, true); }
    void set_Item(K key, V value) { Insert(key, value, false); }
    // A missing key raises KeyNotFoundException.
    V get_Item(K key) const
    {
        int32_t i = FindEntry(key);
        if (i < 0)
            pravik::ThrowKeyNotFound();
        return m_Entries[i].value;
    }
    bool TryGetValue(K key, V* value) const
    {
        int32_t i = FindEntry(key);
        if (i < 0)
        {
            *value = V{};
            return false;
        }
        *value = m_Entries[i].value;
        return true;
    }
    bool ContainsKey(K key) const { return FindEntry(key) >= 0; }
    bool ContainsValue(V value) const
    {
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].hashCode >= 0 && pravik::DefaultEquals(m_Entries[i].value, value))
                return true;
        }
        return false;
    }
    bool Remove(K key)
    {
        if (pravik::IsNullReference(key))
            pravik::ThrowArgumentNull("key");
        if (!m_Buckets)
            return false;
        int32_t hash = Hash(key);
        int32_t bucket = hash % m_BucketCount;
        int32_t last = -1;
        for (int32_t i = m_Buckets[bucket] - 1; i >= 0; last = i, i = m_Entries[i].next)
        {
            if (m_Entries[i].hashCode == hash && Same(m_Entries[i].key, key))
            {
                if (last < 0)
                {
                    m_Buckets[bucket] = m_Entries[i].next + 1;
                }
                else
                {
                    m_Entries[last].next = m_Entries[i].next;
                }
                m_Entries[i] = Entry{-1, m_FreeList, K{}, V{}};
                m_FreeList = i;
                ++m_FreeCount;
                ++m_Version;
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        if (m_Count == 0)
            return;
        for (int32_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i] = 0;
        for (int32_t i = 0; i < m_Count; ++i)
            m_Entries[i] = Entry{};
        m_Count = 0;
        m_FreeList = -1;
        m_FreeCount = 0;
        ++m_Version;
    }

    // C# `foreach`: pairs in entry order; a change raises
    // InvalidOperationException.
    class Iterator
    {
    public:
        Iterator(const Dictionary* d, int32_t index)
            : m_Dictionary(d), m_Index(index), m_Version(d->m_Version)
        {
            Skip();
        }
        Pair operator*() const
        {
            Check();
            const Entry& e = m_Dictionary->m_Entries[m_Index];
            return Pair{e.key, e.value};
        }
        Iterator& operator++()
        {
            Check();
            ++m_Index;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& end) const
        {
            Check();
            return m_Index < m_Dictionary->m_Count && m_Index != end.m_Index;
        }

    private:
        void Skip()
        {
            while (m_Index < m_Dictionary->m_Count && m_Dictionary->m_Entries[m_Index].hashCode < 0)
                ++m_Index;
        }
        void Check() const
        {
            if (m_Dictionary->m_Version != m_Version)
                pravik::ThrowCollectionModified();
        }
        const Dictionary* m_Dictionary;
        int32_t m_Index;
        int32_t m_Version;
    };
    // An enumerator over the entries as they are now, in enumeration order.
    System::Collections::CollectionEnumerator* GetEnumerator() const
    {
        const auto count = static_cast<uint32_t>(get_Count());
        auto* keys = pravik::Array<pravik::Object*>::New(count);
        auto* values = pravik::Array<pravik::Object*>::New(count);
        uint32_t i = 0;
        for (const Pair& pair : *this)
        {
            keys->Data()[i] = System::Collections::CollectionEnumerator::AsObject(pair.key);
            values->Data()[i] = System::Collections::CollectionEnumerator::AsObject(pair.value);
            ++i;
        }
        return pravik::New<System::Collections::CollectionEnumerator>(values, keys);
    }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, INT32_MAX); }

    static pravik::ClassInfo* StaticClass();

private:
    struct Entry
    {
        int32_t hashCode; // -1 for a free entry
        int32_t next;     // next entry in the bucket, -1 at the end
        K key;
        V value;
    };

    int32_t Hash(const K& key) const
    {
        return (m_Comparer ? m_Comparer->GetHashCode(key) : pravik::DefaultHash(key)) & 0x7FFFFFFF;
    }
    bool Same(const K& a, const K& b) const
    {
        return m_Comparer ? m_Comparer->Equals(a, b) : pravik::DefaultEquals(a, b);
    }

    void Initialize(int32_t capacity)
    {
        m_BucketCount = NextBucketCount(capacity);
        m_Buckets = static_cast<int32_t*>(pravik::gc::AllocPointerFree(sizeof(int32_t) * m_BucketCount));
        m_Entries = pravik::AllocateElements<Entry>(static_cast<size_t>(m_BucketCount));
        m_FreeList = -1;
    }

    int32_t FindEntry(const K& key) const
    {
        if (pravik::IsNullReference(key))
            pravik::ThrowArgumentNull("key");
        if (!m_Buckets)
            return -1;
        int32_t hash = Hash(key);
        for (int32_t i = m_Buckets[hash % m_BucketCount] - 1; i >= 0; i = m_Entries[i].next)
        {
            if (m_Entries[i].hashCode == hash && Same(m_Entries[i].key, key))
                return i;
        }
        return -1;
    }

    void Insert(const K& key, const V& value, bool add)
    {
        if (pravik::IsNullReference(key))
            pravik::ThrowArgumentNull("key");
        if (!m_Buckets)
            Initialize(0);
        int32_t hash = Hash(key);
        int32_t bucket = hash % m_BucketCount;
        for (int32_t i = m_Buckets[bucket] - 1; i >= 0; i = m_Entries[i].next)
        {
            if (m_Entries[i].hashCode == hash && Same(m_Entries[i].key, key))
            {
                if (add)
                    pravik::ThrowArgument("An element with the same key already exists in the dictionary.");
                m_Entries[i].value = value;
                ++m_Version;
                return;
            }
        }
        int32_t index;
        if (m_FreeCount > 0)
        {
            index = m_FreeList;
            m_FreeList = m_Entries[index].next;
            --m_FreeCount;
        }
        else
        {
            if (m_Count == m_BucketCount)
            {
                Resize();
                bucket = hash % m_BucketCount;
            }
            index = m_Count++;
        }
        m_Entries[index] = Entry{hash, m_Buckets[bucket] - 1, key, value};
        m_Buckets[bucket] = index + 1;
        ++m_Version;
    }

    void Resize()
    {
        int32_t newCount = NextBucketCount(m_Count * 2);
        auto* buckets = static_cast<int32_t*>(pravik::gc::AllocPointerFree(sizeof(int32_t) * newCount));
        Entry* entries = pravik::AllocateElements<Entry>(static_cast<size_t>(newCount));
        for (int32_t i = 0; i < m_Count; ++i)
            entries[i] = m_Entries[i];
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (entries[i].hashCode < 0)
                continue;
            int32_t b = entries[i].hashCode % newCount;
            entries[i].next = buckets[b] - 1;
            buckets[b] = i + 1;
        }
        m_Buckets = buckets;
        m_Entries = entries;
        m_BucketCount = newCount;
    }

public:
    // Collector memory: bucket heads (entry index + 1, 0 = empty) and entries.
    int32_t* m_Buckets;
    Entry* m_Entries;
    int32_t m_BucketCount;
    int32_t m_Count; // entries used, free ones included
    int32_t m_FreeList;
    int32_t m_FreeCount;
    int32_t m_Version;
    IEqualityComparer<K>* m_Comparer; // null: the default equality
};

template <typename K, typename V> pravik::ClassInfo* KeyValuePair<K, V>::StaticClass()
{
    using P = KeyValuePair<K, V>;
    static pravik::FieldInfo fields[] = {
        PRAVIK_FIELD(P, key, pravik::kFieldPrivate),
        PRAVIK_FIELD(P, value, pravik::kFieldPrivate),
    };
    static pravik::MethodInfo methods[] = {
        PRAVIK_METHOD(P, get_Key, pravik::kMethodPublic | pravik::kMethodSpecialName),
        PRAVIK_METHOD(P, get_Value, pravik::kMethodPublic | pravik::kMethodSpecialName),
    };
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<K>, &pravik::ElementClassOf<V>};
    static pravik::ClassInfo klass{
        pravik::ValueDecl<P>(pravik::ClassDecl{.nameSpace = "System.Collections.Generic",
                                               .name = "KeyValuePair`2",
                                               .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                               .fields = fields,
                                               .methods = methods}),
        []
        {
            pravik::ClassShape s = pravik::ShapeOfClass<P>();
            s.genericDefinition = &KeyValuePairDefinition;
            s.genericArguments = arguments;
            return s;
        }()};
    return &klass;
}

template <typename K, typename V> pravik::ClassInfo* Dictionary<K, V>::StaticClass()
{
    using D = Dictionary<K, V>;
    constexpr uint16_t kPublic = pravik::kMethodPublic;
    constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
    static pravik::MethodInfo methods[] = {
        pravik::MakeConstructor<D>(kPublic),      PRAVIK_METHOD(D, get_Count, kAccessor),
        PRAVIK_METHOD(D, get_Item, kAccessor),    PRAVIK_METHOD(D, set_Item, kAccessor),
        PRAVIK_METHOD(D, Add, kPublic),           PRAVIK_METHOD(D, ContainsKey, kPublic),
        PRAVIK_METHOD(D, Remove, kPublic),        PRAVIK_METHOD(D, Clear, kPublic),
        PRAVIK_METHOD(D, GetEnumerator, kPublic),
    };
    return detail::MakeCollectionClass<D, System::Collections::IDictionary, K, V>(
        "Dictionary`2", &DictionaryDefinition, methods);
}

} // namespace System::Collections::Generic

namespace pravik
{
template <typename K, typename V> using Dictionary = System::Collections::Generic::Dictionary<K, V>;
}
