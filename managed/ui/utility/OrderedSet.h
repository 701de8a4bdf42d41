#pragma once
// A list in insertion order with a map from item to position: membership
// and removal in constant time. Removal moves the last item into the hole,
// so the order is insertion order only until the first removal; SortBy
// gives a defined order back. Callers walk it by index.
#include <cstdint>

#include "managed/ui/UiMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Throw.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

pravik::ClassInfo* OrderedSetDefinition();

template <typename T> class OrderedSet final : public pravik::Object
{
public:
    using Comparison = System::FuncOf<int32_t, T, T>;
    using Predicate = System::FuncOf<bool, T>;
    friend pravik::ClassInfo* PravikClassOf(OrderedSet const*) { return StaticClass(); }

    void Ctor()
    {
        m_List = pravik::New<System::Collections::Generic::List<T>>();
        m_Index = pravik::New<System::Collections::Generic::Dictionary<T, int32_t>>();
    }

    // The map is asked first, so an item already present raises the
    // duplicate-key error with the list unchanged.
    void Add(T item)
    {
        m_Index->Add(item, m_List->get_Count());
        m_List->Add(item);
    }
    bool AddIfAbsent(T item)
    {
        if (m_Index->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Index->TryGetValue(item, &index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = m_List->get_Item(index);
        m_Index->Remove(item);
        const int32_t last = m_List->get_Count() - 1;
        if (index != last)
        {
            T moved = m_List->get_Item(last);
            m_List->set_Item(index, moved);
            m_Index->set_Item(moved, index);
        }
        m_List->RemoveAt(last);
    }
    bool Contains(T item) { return m_Index->ContainsKey(item); }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Index->TryGetValue(item, &index) ? index : -1;
    }
    void Clear()
    {
        m_List->Clear();
        m_Index->Clear();
    }
    int32_t get_Count() { return m_List->get_Count(); }
    bool get_IsReadOnly() { return false; }
    void CopyTo(pravik::Array<T>* array, int32_t start)
    {
        const int32_t count = m_List->get_Count();
        if (array == nullptr)
            pravik::ThrowArgumentNull("array");
        if (start < 0 || int64_t(start) + count > int64_t(array->Length()))
            pravik::ThrowArgument("The array is too small for the set's items.", "array");
        for (int32_t i = 0; i < count; ++i)
            array->Data()[start + i] = m_List->get_Item(i);
    }
    T get_Item(int32_t index) { return m_List->get_Item(index); }
    // A value already held at another position raises the duplicate-key
    // error before anything changes, so list and map never disagree.
    void set_Item(int32_t index, T value)
    {
        T old = m_List->get_Item(index);
        int32_t present = -1;
        if (m_Index->TryGetValue(value, &present) && present != index)
            pravik::ThrowArgument("An element with the same key already exists in the dictionary.");
        m_Index->Remove(old);
        m_List->set_Item(index, value);
        m_Index->set_Item(value, index);
    }
    // The last item moves into a removed item's place and is tested next.
    // A null predicate raises NullReferenceException once there is an item
    // to ask it about.
    void RemoveWhere(Predicate* predicate)
    {
        int32_t i = 0;
        while (i < m_List->get_Count())
        {
            if (pravik::NotNull(predicate)->Invoke(m_List->get_Item(i)))
                Remove(m_List->get_Item(i));
            else
                ++i;
        }
    }
    // A null comparison raises NullReferenceException once two items are to
    // be compared, before any moves.
    void SortBy(Comparison* comparison)
    {
        m_List->Sort([comparison](T a, T b) { return pravik::NotNull(comparison)->Invoke(a, b) < 0; });
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            m_Index->set_Item(m_List->get_Item(i), i);
    }
    [[noreturn]] void Insert(int32_t, T)
    {
        pravik::ThrowNotSupported("An ordered set cannot insert at a position.");
    }
    [[noreturn]] pravik::Object* GetEnumerator() { pravik::ThrowNotImplemented(); }

    static pravik::ClassInfo* StaticClass()
    {
        using S = OrderedSet<T>;
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(S, m_List, pravik::kFieldPrivate),
            PRAVIK_FIELD(S, m_Index, pravik::kFieldPrivate),
        };
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(S, kUiPublicMethod),
            PRAVIK_METHOD(S, Add, kUiPublicMethod),
            PRAVIK_METHOD(S, AddIfAbsent, kUiPublicMethod),
            PRAVIK_METHOD(S, Remove, kUiPublicMethod),
            PRAVIK_METHOD(S, RemoveAt, kUiPublicMethod),
            PRAVIK_METHOD(S, Contains, kUiPublicMethod),
            PRAVIK_METHOD(S, IndexOf, kUiPublicMethod),
            PRAVIK_METHOD(S, Clear, kUiPublicMethod),
            PRAVIK_METHOD(S, get_Count, kUiAccessor),
            PRAVIK_METHOD(S, get_IsReadOnly, kUiAccessor),
            PRAVIK_METHOD(S, get_Item, kUiAccessor),
            PRAVIK_METHOD(S, set_Item, kUiAccessor),
            PRAVIK_METHOD(S, RemoveWhere, kUiPublicMethod),
            PRAVIK_METHOD(S, SortBy, kUiPublicMethod),
        };
        return UiGenericInstance<S, T>(&OrderedSetDefinition, &pravik::ClassOf<pravik::Object>, methods,
                                       fields);
    }

    System::Collections::Generic::List<T>* m_List;
    System::Collections::Generic::Dictionary<T, int32_t>* m_Index;
};

} // namespace TavroEngine::UI
