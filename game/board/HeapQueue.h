#pragma once
// HeapQueue<T>: the open set of the grid path search, a binary min-heap in a
// list (the parent of position i is (i - 1) / 2). T compares itself with
// CompareTo (negative: sorts first); items that compare equal leave in no
// set order. Enqueue and Dequeue take time in the logarithm of the count and
// allocate only when the list grows.
#include <type_traits>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"

namespace game
{

pravik::ClassInfo* HeapQueueDefinition();

template <typename T> class HeapQueue final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(HeapQueue const*) { return StaticClass(); }

    void Ctor() { m_Items = pravik::New<System::Collections::Generic::List<T>>(); }

    int32_t get_Count() { return m_Items->get_Count(); }

    void Enqueue(T item)
    {
        m_Items->Add(item);
        // The new item rises through a hole: each parent it passes moves
        // down once instead of being swapped.
        T* items = &(*m_Items)[0];
        int32_t child = m_Items->get_Count() - 1;
        while (child > 0)
        {
            int32_t parent = (child - 1) / 2;
            if (Compare(item, items[parent]) >= 0)
                break;
            items[child] = items[parent];
            child = parent;
        }
        items[child] = item;
    }

    // The smallest item, or the default of T (none) when the queue is empty.
    T Dequeue()
    {
        int32_t count = m_Items->get_Count();
        if (count == 0)
            return T{};
        T* items = &(*m_Items)[0];
        T front = items[0];
        int32_t last = count - 1;
        T moved = items[last];
        m_Items->RemoveAt(last);
        --last;
        int32_t parent = 0;
        if (last >= 0)
        {
            for (;;)
            {
                int32_t child = 2 * parent + 1;
                if (child > last)
                    break;
                // Ties go to the left child.
                if (child + 1 <= last && Compare(items[child + 1], items[child]) < 0)
                    ++child;
                if (Compare(moved, items[child]) <= 0)
                    break;
                items[parent] = items[child];
                parent = child;
            }
            items[parent] = moved;
        }
        return front;
    }

    // Empties the queue, keeping its storage.
    void Clear() { m_Items->Clear(); }

    // The root item; an empty queue raises the list's
    // ArgumentOutOfRangeException.
    T Peek() { return m_Items->get_Item(0); }

    static pravik::ClassInfo* StaticClass();

    System::Collections::Generic::List<T>* m_Items;

private:
    // A null item raises NullReferenceException when it is compared.
    static int32_t Compare(const T& a, const T& b)
    {
        if constexpr (std::is_pointer_v<T>)
            return pravik::NotNull(a)->CompareTo(b);
        else
            return a.CompareTo(b);
    }
};

template <typename T> pravik::ClassInfo* HeapQueue<T>::StaticClass()
{
    using Q = HeapQueue<T>;
    static pravik::FieldInfo fields[] = {PRAVIK_FIELD(Q, m_Items, pravik::kFieldPrivate)};
    static pravik::MethodInfo methods[] = {
        PRAVIK_CTOR(Q, kPublicMethod),
        PRAVIK_METHOD(Q, get_Count, kAccessorMethod),
        PRAVIK_METHOD(Q, Enqueue, kPublicMethod),
        PRAVIK_METHOD(Q, Dequeue, kPublicMethod),
        PRAVIK_METHOD(Q, Peek, kPublicMethod),
        PRAVIK_METHOD(Q, Clear, kPublicMethod),
    };
    return GenericInstanceClass<Q, T>(&HeapQueueDefinition, &pravik::ClassOf<pravik::Object>, methods,
                                      fields);
}

} // namespace game
