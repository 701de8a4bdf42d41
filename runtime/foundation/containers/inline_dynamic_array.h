#pragma once

#include <utility>

#include "runtime/foundation/containers/dynamic_array.h"

// A dynamic_array with room for N elements inside itself: while it holds at
// most N it allocates nothing, so an object with a short list costs one
// allocation, not two. Past N it moves to labelled storage of its own like
// any dynamic_array, and clear_dealloc brings it back inside.
//
// The room inside is the array's external storage, so code that sees it as a
// plain dynamic_array reads and writes it in place; moving it into a plain
// dynamic_array (or swapping it with one) leaves that array referring to this
// one's room, so copy it instead.
template <class T, uint64_t N> class inline_dynamic_array : public dynamic_array<T>
{
    using Base = dynamic_array<T>;
    static_assert(N > 0, "an inline array needs room for at least one element");

public:
    explicit inline_dynamic_array(MemLabelId label = kMemDynamicArray) : Base(label) { UseInside(); }
    inline_dynamic_array(const inline_dynamic_array& other) : Base(other.get_label())
    {
        UseInside();
        Base::assign(other.begin(), other.end());
    }
    inline_dynamic_array(inline_dynamic_array&& other) noexcept : Base(other.get_label())
    {
        UseInside();
        TakeFrom(other);
    }
    inline_dynamic_array& operator=(const inline_dynamic_array& other)
    {
        if (this != &other)
            Base::assign(other.begin(), other.end());
        return *this;
    }
    inline_dynamic_array& operator=(const Base& other)
    {
        if (this != &other)
            Base::assign(other.begin(), other.end());
        return *this;
    }
    inline_dynamic_array& operator=(inline_dynamic_array&& other) noexcept
    {
        if (this != &other)
            TakeFrom(other);
        return *this;
    }

    // Empties the array and frees storage of its own; the room inside stays.
    void clear_dealloc()
    {
        Base::clear_dealloc();
        UseInside();
    }
    // Whether the elements are in the room inside.
    bool is_inline() const { return Base::data() == Inside(); }
    static constexpr uint64_t inline_capacity() { return N; }

private:
    T* Inside() { return reinterpret_cast<T*>(m_Room); }
    const T* Inside() const { return reinterpret_cast<const T*>(m_Room); }
    void UseInside() { Base::assign_external(Inside(), Inside(), N); }
    void TakeFrom(inline_dynamic_array& other)
    {
        if (other.owns_data() && other.data() != nullptr)
        {
            // Storage of its own changes hands; the other is left empty inside.
            Base::operator=(std::move(static_cast<Base&>(other)));
            other.UseInside();
            return;
        }
        Base::assign(other.begin(), other.end());
        other.clear();
    }

    alignas(T) unsigned char m_Room[N * sizeof(T)];
};
