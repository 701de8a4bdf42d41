/*
 * Holds the elements in the first _size slots of a collector array, which is replaced by a larger
 * one when full. Add and Insert make room through Grow before they write; methods that take an
 * index check its range first, and removal closes the gap and blanks the slot left over. _version
 * ties changes to running loops: Iterator notes it at the start and throws at its next step once
 * it differs. A null _items stands for capacity zero and goes with a _size of 0.
 */
#pragma once
// System.Collections.Generic.List<T>.
//
// Layout: header; bytes 16-23 the item array (T[]); bytes 24-27 signed
// 32-bit size; bytes 28-31 signed 32-bit version, increased by every change.
// The item array's second field position is what the serializer relies on:
// the first declared field is the static default capacity.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/pravik/Array.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/CollectionClass.h"
#include "platform/pravik/collections/CollectionEnumerator.h"
#include "platform/pravik/collections/Equality.h"

namespace System::Collections::Generic
{

pravik::ClassInfo* ListDefinition();

template <typename T> class List final : public pravik::Object
{
public:
    // Found by argument-dependent lookup from the pointer's type; the pointer itself is never
    // read.
    friend pravik::ClassInfo* PravikClassOf(List const*) { return StaticClass(); }

    void Ctor() {}
    // Sets room aside without touching _size, so the reserved slots are not yet valid indexes.
    // Capacity 0 allocates nothing and leaves the first array to Grow.
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            pravik::ThrowArgumentOutOfRange("capacity");
        if (capacity > 0)
            _items = pravik::Array<T>::New(static_cast<uint32_t>(capacity));
    }

    int32_t get_Count() const { return _size; }
    int32_t Count() const { return _size; }
    int32_t get_Capacity() const { return _items ? static_cast<int32_t>(_items->Length()) : 0; }

    T get_Item(int32_t index) const
    {
        CheckIndex(index);
        return _items->Data()[index];
    }
    // Replaces an existing element only: an index equal to _size is refused, so this can't append.
    void set_Item(int32_t index, T value)
    {
        CheckIndex(index);
        _items->Data()[index] = value;
        ++_version;
    }
    // Assigning through the reference doesn't raise _version, unlike set_Item. Don't hold the
    // reference across an Add or Insert: Grow may move the elements to another array, and a later
    // write would land in the old one.
    T& operator[](int32_t index)
    {
        CheckIndex(index);
        return _items->Data()[index];
    }

    void Add(T item)
    {
        if (!_items || _size == static_cast<int32_t>(_items->Length()))
            Grow(_size + 1);
        _items->Data()[_size++] = item;
        ++_version;
    }
    void Insert(int32_t index, T item)
    {
        // An index equal to _size is allowed here and appends.
        if (index < 0 || index > _size)
            pravik::ThrowArgumentOutOfRange("index");
        if (!_items || _size == static_cast<int32_t>(_items->Length()))
            Grow(_size + 1);
        // Read after Grow, which may have replaced the array.
        T* d = _items->Data();
        // Runs from the end down so that each element is copied before its slot is overwritten:
        // inserting at 1 in a list of 3 moves slot 2 to 3, then slot 1 to 2.
        for (int32_t i = _size; i > index; --i)
            d[i] = d[i - 1];
        d[index] = item;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        T* d = _items->Data();
        for (int32_t i = index; i + 1 < _size; ++i)
            d[i] = d[i + 1];
        // The last slot still holds a copy after the shift; blanking it keeps the array from
        // holding on to a removed object. Removing index 1 of 4 moves slots 2 and 3 down and
        // blanks slot 3.
        d[--_size] = T{};
        ++_version;
    }
    // Takes out the first match only; later duplicates stay.
    bool Remove(T item)
    {
        int32_t i = IndexOf(item);
        if (i < 0)
            return false;
        RemoveAt(i);
        return true;
    }
    // A linear search by DefaultEquals, so a null item finds a null element and NaN finds NaN. An
    // empty list gives -1 without touching _items.
    int32_t IndexOf(T item) const
    {
        for (int32_t i = 0; i < _size; ++i)
        {
            if (pravik::DefaultEquals(_items->Data()[i], item))
                return i;
        }
        return -1;
    }
    bool Contains(T item) const { return IndexOf(item) >= 0; }
    // Keeps the array and its capacity for reuse. The size test also keeps a null _items from
    // being dereferenced.
    void Clear()
    {
        // Zeroed as Array.Clear would, straight on the typed storage: menus
        // and pools clear their short lists many times a frame.
        if (_size > 0)
            std::memset(static_cast<void*>(_items->Data()), 0, sizeof(T) * size_t(_size));
        _size = 0;
        ++_version;
    }
    void Reverse()
    {
        for (int32_t i = 0, j = _size - 1; i < j; ++i, --j)
            std::swap(_items->Data()[i], _items->Data()[j]);
        ++_version;
    }
    // Sorts with `less` (a strict weak order); the class library's sort is
    // not stable either.
    template <typename Less> void Sort(Less less)
    {
        if (_size > 1)
            std::sort(_items->Data(), _items->Data() + _size, less);
        ++_version;
    }
    // An enumerator over the items as they are now.
    System::Collections::CollectionEnumerator* GetEnumerator() const
    {
        // Copies the elements into a separate array, so later changes to the list neither show in
        // this enumerator nor are checked against _version, unlike with Iterator.
        auto* items = pravik::Array<pravik::Object*>::New(static_cast<uint32_t>(_size));
        for (int32_t i = 0; i < _size; ++i)
            items->Data()[i] = System::Collections::CollectionEnumerator::AsObject(_items->Data()[i]);
        return pravik::New<System::Collections::CollectionEnumerator>(items, nullptr);
    }

    pravik::Array<T>* ToArray() const
    {
        auto* a = pravik::Array<T>::New(static_cast<uint32_t>(_size));
        for (int32_t i = 0; i < _size; ++i)
            a->Data()[i] = _items->Data()[i];
        return a;
    }

    // C# `foreach`: the enumerator raises InvalidOperationException when the
    // list changes under it.
    class Iterator
    {
    public:
        Iterator(const List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->_version) {}
        // Relies on operator!= having been asked first, since only that compares the index with
        // _size.
        T& operator*() const
        {
            Check();
            return m_List->_items->Data()[m_Index];
        }
        Iterator& operator++()
        {
            Check();
            ++m_Index;
            return *this;
        }
        // The index test against _size is what ends a loop; end() carries INT32_MAX merely as an
        // index that no element has.
        bool operator!=(const Iterator& end) const
        {
            Check();
            return m_Index < m_List->_size && m_Index != end.m_Index;
        }

    private:
        void Check() const
        {
            if (m_List->_version != m_Version)
                pravik::ThrowCollectionModified();
        }
        const List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, INT32_MAX); }

    static pravik::ClassInfo* StaticClass();

    pravik::Array<T>* _items;
    int32_t _size;
    int32_t _version;

    static constexpr int32_t DefaultCapacity = 4;

private:
    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= _size)
        {
            pravik::ThrowArgumentOutOfRange(
                "index",
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        }
    }
    // Out of line: an add that has room (nearly every one) stays a few
    // instructions without the allocation's frame.
    [[gnu::noinline]] void Grow(int32_t needed)
    {
        // Doubling keeps the copying cost of repeated adds low: capacity goes 0, 4, 8, 16, or 3,
        // 6, 12 when the constructor was given 3.
        int32_t capacity = get_Capacity() == 0 ? DefaultCapacity : get_Capacity() * 2;
        if (capacity < needed)
            capacity = needed;
        auto* bigger = pravik::Array<T>::New(static_cast<uint32_t>(capacity));
        for (int32_t i = 0; i < _size; ++i)
            bigger->Data()[i] = _items->Data()[i];
        // Swapped in only after the copy, which still reads the old array. _version is left to the
        // caller, whose add is the change.
        _items = bigger;
    }

    static inline const int32_t s_DefaultCapacity = DefaultCapacity;
};

template <typename T> pravik::ClassInfo* List<T>::StaticClass()
{
    using L = List<T>;
    // The order of the rows matters: the static default capacity comes first so that _items is
    // second. Keep the rest in step with the declared fields.
    static pravik::FieldInfo fields[] = {
        {"DefaultCapacity", &pravik::TypeOf<int32_t>, 0,
         static_cast<uint16_t>(pravik::kFieldPrivate | pravik::kFieldStatic | pravik::kFieldLiteral),
         const_cast<int32_t*>(&s_DefaultCapacity)},
        PRAVIK_FIELD(L, _items, pravik::kFieldPrivate),
        PRAVIK_FIELD(L, _size, pravik::kFieldPrivate),
        PRAVIK_FIELD(L, _version, pravik::kFieldPrivate),
    };
    constexpr uint16_t kPublic = pravik::kMethodPublic;
    constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
    static pravik::MethodInfo methods[] = {
        pravik::MakeConstructor<L>(kPublic),      PRAVIK_METHOD(L, get_Count, kAccessor),
        PRAVIK_METHOD(L, get_Item, kAccessor),    PRAVIK_METHOD(L, set_Item, kAccessor),
        PRAVIK_METHOD(L, Add, kPublic),           PRAVIK_METHOD(L, Insert, kPublic),
        PRAVIK_METHOD(L, RemoveAt, kPublic),      PRAVIK_METHOD(L, Remove, kPublic),
        PRAVIK_METHOD(L, IndexOf, kPublic),       PRAVIK_METHOD(L, Contains, kPublic),
        PRAVIK_METHOD(L, Clear, kPublic),         PRAVIK_METHOD(L, ToArray, kPublic),
        PRAVIK_METHOD(L, GetEnumerator, kPublic),
    };
    return detail::MakeCollectionClass<L, System::Collections::IList, T>("List`1", &ListDefinition, methods,
                                                                         fields);
}

} // namespace System::Collections::Generic

namespace pravik
{
template <typename T> using List = System::Collections::Generic::List<T>;
}
