/*
 * Keeps a set of elements as the keys of a Dictionary<T, bool>, whose values are filler that
 * nothing here reads back. Hashing and enumeration order are left to that dictionary; the set adds
 * the duplicate test on the way in and drops the value on the way out. Ctor creates the
 * dictionary, and the other instance methods use it without a null test, so Ctor must run first.
 */
#pragma once
// System.Collections.Generic.HashSet<T>: a set over the dictionary's hashing
// (same element equality, same enumeration order).
#include "platform/pravik/collections/CollectionClass.h"
#include "platform/pravik/collections/Dictionary.h"

namespace System::Collections::Generic
{

pravik::ClassInfo* HashSetDefinition();

template <typename T> class HashSet final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(HashSet const*) { return StaticClass(); }

    void Ctor() { m_Items = pravik::New<Dictionary<T, bool>>(); }

    int32_t get_Count() const { return m_Items->get_Count(); }
    int32_t Count() const { return get_Count(); }
    // False when the element was already present.
    bool Add(T item)
    {
        // Tested first so that a repeated element leaves the dictionary untouched: adding 7 twice
        // returns true, then false, and the count stays 1.
        if (m_Items->ContainsKey(item))
            return false;
        m_Items->Add(item, true);
        return true;
    }
    bool Remove(T item) { return m_Items->Remove(item); }
    bool Contains(T item) const { return m_Items->ContainsKey(item); }
    void Clear() { m_Items->Clear(); }

    class Iterator
    {
    public:
        explicit Iterator(typename Dictionary<T, bool>::Iterator it) : m_It(it) {}
        // Gives a copy of the key, so a loop can't alter an element in place and leave it filed
        // under its old hash.
        T operator*() const { return (*m_It).key; }
        Iterator& operator++()
        {
            ++m_It;
            return *this;
        }
        bool operator!=(const Iterator& end) const { return m_It != end.m_It; }

    private:
        typename Dictionary<T, bool>::Iterator m_It;
    };
    Iterator begin() const { return Iterator(m_Items->begin()); }
    Iterator end() const { return Iterator(m_Items->end()); }

    static pravik::ClassInfo* StaticClass()
    {
        using S = HashSet<T>;
        constexpr uint16_t kPublic = pravik::kMethodPublic;
        static pravik::MethodInfo methods[] = {
            pravik::MakeConstructor<S>(kPublic),
            PRAVIK_METHOD(S, get_Count, kPublic | pravik::kMethodSpecialName),
            PRAVIK_METHOD(S, Add, kPublic),
            PRAVIK_METHOD(S, Remove, kPublic),
            PRAVIK_METHOD(S, Contains, kPublic),
            PRAVIK_METHOD(S, Clear, kPublic),
        };
        return detail::MakeCollectionClass<S, System::Collections::ICollection, T>(
            "HashSet`1", &HashSetDefinition, methods);
    }

    Dictionary<T, bool>* m_Items;
};

} // namespace System::Collections::Generic

namespace pravik
{
template <typename T> using HashSet = System::Collections::Generic::HashSet<T>;
}
