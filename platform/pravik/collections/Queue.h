/*
 * Stores both collections in one Ring, a circular buffer whose elements run from head and may wrap
 * past its end. Both add at the back through PushBack; Queue takes from the front by moving head
 * on, Stack from the back by shrinking size, so neither shifts the remaining elements.
 * RingIterator walks the ring in the order of removal, forwards for Queue and backwards for Stack.
 * The ring's version is raised by each add, removal and clear, and an iterator that sees another
 * value than it started with throws.
 */
#pragma once
// System.Collections.Generic.Queue<T> (first in, first out) and Stack<T>
// (last in, first out) over a growing circular buffer.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/CollectionClass.h"
#include "platform/pravik/collections/Equality.h"

namespace System::Collections::Generic
{

pravik::ClassInfo* QueueDefinition();
pravik::ClassInfo* StackDefinition();

namespace detail
{

// Elements kept in order from `head`, wrapping around the buffer.
template <typename T> struct Ring
{
    T* buffer;
    // Zero until the first Grow, so the modulo in At and PushBack must not be reached before there
    // is a buffer.
    int32_t capacity;
    int32_t head;
    int32_t size;
    int32_t version;

    // Turns a position counted from the oldest element into a buffer slot: with capacity 4 and
    // head 3, At(0) is slot 3 and At(1) is slot 0. The caller must keep i below size; nothing is
    // checked here.
    T& At(int32_t i) const { return buffer[(head + i) % capacity]; }
    void PushBack(const T& v)
    {
        // Must come before the slot is worked out: a full ring would wrap onto its oldest element,
        // and an empty one without a buffer would divide by zero.
        if (size == capacity)
            Grow();
        buffer[(head + size) % capacity] = v;
        ++size;
        ++version;
    }
    void Grow()
    {
        int32_t newCapacity = capacity < 4 ? 4 : capacity * 2;
        T* bigger = pravik::AllocateElements<T>(static_cast<size_t>(newCapacity));
        // Copies in logical order, which unwraps the ring, so head can restart at 0. At reads the
        // old buffer, capacity and head, so those fields may change only after this loop.
        for (int32_t i = 0; i < size; ++i)
            bigger[i] = At(i);
        buffer = bigger;
        capacity = newCapacity;
        head = 0;
    }
    bool Contains(const T& v) const
    {
        for (int32_t i = 0; i < size; ++i)
        {
            if (pravik::DefaultEquals(At(i), v))
                return true;
        }
        return false;
    }
    void Clear()
    {
        // Blanks the used slots while head and size still describe them, so that the buffer, which
        // is kept, holds on to no old elements.
        for (int32_t i = 0; i < size; ++i)
            At(i) = T{};
        head = 0;
        size = 0;
        ++version;
    }
    void CheckVersion(int32_t seen) const
    {
        if (seen != version)
            pravik::ThrowCollectionModified();
    }
};

// Counts m_Index up from 0 in either direction; kFromBack only changes how it maps to a ring
// position.
template <typename T, bool kFromBack> class RingIterator
{
public:
    RingIterator(const Ring<T>* ring, int32_t index) : m_Ring(ring), m_Index(index), m_Version(ring->version)
    {
    }
    T operator*() const
    {
        m_Ring->CheckVersion(m_Version);
        // From the back, a ring of 3 gives positions 2, 1, 0 for indexes 0, 1, 2.
        return m_Ring->At(kFromBack ? m_Ring->size - 1 - m_Index : m_Index);
    }
    RingIterator& operator++()
    {
        m_Ring->CheckVersion(m_Version);
        ++m_Index;
        return *this;
    }
    bool operator!=(const RingIterator& end) const
    {
        m_Ring->CheckVersion(m_Version);
        // The comparison with size ends the loop; the INT32_MAX of end() is an index that no
        // element reaches.
        return m_Index < m_Ring->size && m_Index != end.m_Index;
    }

private:
    const Ring<T>* m_Ring;
    int32_t m_Index;
    int32_t m_Version;
};

} // namespace detail

template <typename T> class Queue final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(Queue const*) { return StaticClass(); }

    void Ctor() {}
    int32_t get_Count() const { return m_Ring.size; }
    int32_t Count() const { return m_Ring.size; }
    void Enqueue(T item) { m_Ring.PushBack(item); }
    // An empty queue raises InvalidOperationException.
    T Dequeue()
    {
        // Peek throws on an empty queue, before the modulo below could meet a capacity of zero or
        // size could go negative.
        T v = Peek();
        // Blanked before head moves on, while At(0) is still the element being taken; otherwise
        // the buffer would keep a reference to it.
        m_Ring.At(0) = T{};
        // Wraps at the end of the buffer: head 3 of capacity 4 becomes 0.
        m_Ring.head = (m_Ring.head + 1) % m_Ring.capacity;
        --m_Ring.size;
        ++m_Ring.version;
        return v;
    }
    T Peek() const
    {
        if (m_Ring.size == 0)
            pravik::ThrowInvalidOperation("Queue empty.");
        return m_Ring.At(0);
    }
    bool Contains(T item) const { return m_Ring.Contains(item); }
    void Clear() { m_Ring.Clear(); }
    // Oldest element first, laid out from index 0 however the ring is wrapped.
    pravik::Array<T>* ToArray() const
    {
        auto* a = pravik::Array<T>::New(static_cast<uint32_t>(m_Ring.size));
        for (int32_t i = 0; i < m_Ring.size; ++i)
            a->Data()[i] = m_Ring.At(i);
        return a;
    }

    using Iterator = detail::RingIterator<T, false>;
    Iterator begin() const { return Iterator(&m_Ring, 0); }
    Iterator end() const { return Iterator(&m_Ring, INT32_MAX); }

    static pravik::ClassInfo* StaticClass()
    {
        using Q = Queue<T>;
        constexpr uint16_t kPublic = pravik::kMethodPublic;
        static pravik::MethodInfo methods[] = {
            pravik::MakeConstructor<Q>(kPublic),
            PRAVIK_METHOD(Q, get_Count, kPublic | pravik::kMethodSpecialName),
            PRAVIK_METHOD(Q, Enqueue, kPublic),
            PRAVIK_METHOD(Q, Dequeue, kPublic),
            PRAVIK_METHOD(Q, Peek, kPublic),
            PRAVIK_METHOD(Q, Clear, kPublic),
        };
        return detail::MakeCollectionClass<Q, System::Collections::ICollection, T>("Queue`1",
                                                                                   &QueueDefinition, methods);
    }

    detail::Ring<T> m_Ring;
};

template <typename T> class Stack final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(Stack const*) { return StaticClass(); }

    void Ctor() {}
    int32_t get_Count() const { return m_Ring.size; }
    int32_t Count() const { return m_Ring.size; }
    void Push(T item) { m_Ring.PushBack(item); }
    // An empty stack raises InvalidOperationException.
    T Pop()
    {
        T v = Peek();
        // Done before size drops, because the position of the top is worked out from size. head
        // stays put, as the back of the ring is what moves.
        m_Ring.At(m_Ring.size - 1) = T{};
        --m_Ring.size;
        ++m_Ring.version;
        return v;
    }
    T Peek() const
    {
        if (m_Ring.size == 0)
            pravik::ThrowInvalidOperation("Stack empty.");
        // The newest element sits at the back, where PushBack put it.
        return m_Ring.At(m_Ring.size - 1);
    }
    bool Contains(T item) const { return m_Ring.Contains(item); }
    void Clear() { m_Ring.Clear(); }
    // Top first, as enumeration goes.
    pravik::Array<T>* ToArray() const
    {
        auto* a = pravik::Array<T>::New(static_cast<uint32_t>(m_Ring.size));
        for (int32_t i = 0; i < m_Ring.size; ++i)
            a->Data()[i] = m_Ring.At(m_Ring.size - 1 - i);
        return a;
    }

    using Iterator = detail::RingIterator<T, true>;
    Iterator begin() const { return Iterator(&m_Ring, 0); }
    Iterator end() const { return Iterator(&m_Ring, INT32_MAX); }

    static pravik::ClassInfo* StaticClass()
    {
        using S = Stack<T>;
        constexpr uint16_t kPublic = pravik::kMethodPublic;
        static pravik::MethodInfo methods[] = {
            pravik::MakeConstructor<S>(kPublic),
            PRAVIK_METHOD(S, get_Count, kPublic | pravik::kMethodSpecialName),
            PRAVIK_METHOD(S, Push, kPublic),
            PRAVIK_METHOD(S, Pop, kPublic),
            PRAVIK_METHOD(S, Peek, kPublic),
            PRAVIK_METHOD(S, Clear, kPublic),
        };
        return detail::MakeCollectionClass<S, System::Collections::ICollection, T>("Stack`1",
                                                                                   &StackDefinition, methods);
    }

    detail::Ring<T> m_Ring;
};

} // namespace System::Collections::Generic

namespace pravik
{
template <typename T> using Queue = System::Collections::Generic::Queue<T>;
template <typename T> using Stack = System::Collections::Generic::Stack<T>;
} // namespace pravik
