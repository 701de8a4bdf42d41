#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/foundation/memory/MemoryManager.h"

// The engine's growable array. It remembers its memory label and grows, shrinks
// and frees only through the labelled allocation functions. It may also refer to
// memory it does not own (assign_external): such storage is read and written in
// place and copied into owned storage before any growth.
//
// Elements are moved with memcpy on growth, so T must be trivially relocatable
// (every engine value type is, and so is a class whose only special part is its
// virtual table pointer); constructors and destructors still run.
template <class T> class dynamic_array
{
public:
    using value_type = T;
    using size_type = uint64_t;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelId label) : m_Label(uint32_t(label)) {}
    dynamic_array(uint64_t count, MemLabelId label = kMemDynamicArray) : m_Label(uint32_t(label))
    {
        resize_initialized(count, T(), false);
    }
    dynamic_array(std::initializer_list<T> items, MemLabelId label = kMemDynamicArray)
        : m_Label(uint32_t(label))
    {
        assign(items.begin(), items.end());
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept { swap(other); }
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            swap(other);
        }
        return *this;
    }
    ~dynamic_array() { clear_dealloc(); }

    // Capacity becomes exactly count (never shrinks).
    void reserve(uint64_t count)
    {
        if (count <= capacity())
            return;
        if (owns_data() && m_Data != nullptr)
        {
            m_Data = static_cast<T*>(LabelledRealloc(MemLabelId(m_Label), m_Data, count * sizeof(T),
                                                     MemAlignment(kAlign), 0, "", __LINE__));
        }
        else
        {
            T* fresh = static_cast<T*>(
                LabelledAlloc(MemLabelId(m_Label), count * sizeof(T), MemAlignment(kAlign), 0, "", __LINE__));
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(m_Data), m_Size * sizeof(T));
            m_Data = fresh;
        }
        m_Capacity = count;
    }

    // Grows by one slot and returns it; the slot is not initialized for trivial T.
    T& emplace_back_uninitialized()
    {
        if (m_Size + 1 > capacity())
            reserve(capacity() == 0 ? 1 : capacity() * 2);
        return m_Data[m_Size++];
    }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        T* slot = &emplace_back_uninitialized();
        return *new (slot) T(std::forward<Args>(args)...);
    }
    void push_back(const T& value)
    {
        if (m_Size + 1 > capacity())
        {
            T copy = value; // value may live inside this array
            emplace_back(std::move(copy));
            return;
        }
        emplace_back(value);
    }
    void pop_back() { m_Data[--m_Size].~T(); }

    // Inserts [first, last) before position; returns the first inserted element.
    iterator insert(iterator position, const T* first, const T* last)
    {
        uint64_t index = uint64_t(position - m_Data);
        uint64_t count = uint64_t(last - first);
        uint64_t newSize = m_Size + count;
        if (newSize > capacity())
        {
            uint64_t twice = capacity() * 2;
            reserve(twice > newSize ? twice : newSize);
        }
        if (m_Size != index && count != 0)
            std::memmove(static_cast<void*>(m_Data + index + count), static_cast<const void*>(m_Data + index),
                         (m_Size - index) * sizeof(T));
        for (uint64_t i = 0; i < count; ++i)
            new (m_Data + index + i) T(first[i]);
        m_Size = newSize;
        return m_Data + index;
    }
    iterator insert(iterator position, const T& value)
    {
        T copy = value;
        return insert(position, &copy, &copy + 1);
    }
    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        uint64_t count = uint64_t(last - first);
        for (T* it = first; it != last; ++it)
            it->~T();
        if (last != end() && count != 0)
            std::memmove(static_cast<void*>(first), static_cast<const void*>(last),
                         (end() - last) * sizeof(T));
        m_Size -= count;
        return first;
    }

    void assign(const T* first, const T* last)
    {
        uint64_t count = uint64_t(last - first);
        destroy_range(0, m_Size);
        m_Size = 0;
        if (count > capacity())
            reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            new (m_Data + i) T(first[i]);
        m_Size = count;
    }

    // Refers to [first, last) without owning it.
    void assign_external(T* first, T* last) { assign_external(first, last, uint64_t(last - first)); }
    // The same with room for capacity elements from first: the array grows in
    // place up to it before it copies into storage of its own.
    void assign_external(T* first, T* last, uint64_t capacity)
    {
        clear_dealloc();
        m_Data = first;
        m_Size = uint64_t(last - first);
        m_Capacity = (capacity > m_Size ? capacity : m_Size) | kNotOwnedBit;
    }

    void resize_initialized(uint64_t count, const T& value = T(), bool grow = false)
    {
        if (count > capacity())
        {
            uint64_t twice = capacity() * 2;
            reserve(grow && twice > count ? twice : count);
        }
        for (uint64_t i = m_Size; i < count; ++i)
            new (m_Data + i) T(value);
        destroy_range(count, m_Size);
        m_Size = count;
    }
    void resize_uninitialized(uint64_t count, bool grow = false)
    {
        static_assert(std::is_trivially_destructible_v<T>, "resize_uninitialized needs trivial elements");
        if (count > capacity())
        {
            uint64_t twice = capacity() * 2;
            reserve(grow && twice > count ? twice : count);
        }
        m_Size = count;
    }
    void clear()
    {
        destroy_range(0, m_Size);
        m_Size = 0;
    }
    void clear_dealloc()
    {
        clear();
        if (owns_data() && m_Data != nullptr)
            LabelledFree(MemLabelId(m_Label), m_Data);
        m_Data = nullptr;
        m_Capacity = 0;
    }
    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    void set_label(MemLabelId label) { m_Label = uint32_t(label); }
    MemLabelId get_label() const { return MemLabelId(m_Label); }

    uint64_t size() const { return m_Size; }
    uint64_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    bool empty() const { return m_Size == 0; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](uint64_t i) { return m_Data[i]; }
    const T& operator[](uint64_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    static constexpr int32_t kAlign = alignof(T);

    void destroy_range(uint64_t from, uint64_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (uint64_t i = from; i < to; ++i)
                m_Data[i].~T();
    }

    T* m_Data = nullptr;
    uint32_t m_Label = kMemDynamicArray;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
