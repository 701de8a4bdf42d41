#pragma once
// One-dimensional managed arrays (System.Array).
//
// Layout: header; bytes 16-23 bounds pointer (null for one-dimensional
// arrays); bytes 24-27 unsigned 32-bit element count; elements from byte 32,
// element i at 32 + i * element size (8 for references).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "platform/pravik/Marshal.h"
#include "platform/pravik/Throw.h"

namespace System
{

class Array : public pravik::Object
{
public:
    static pravik::ClassInfo s_Class;
    friend pravik::ClassInfo* PravikClassOf(Array const*) { return &s_Class; }

    // A new zeroed array of `length` elements of the class.
    static Array* New(pravik::ClassInfo* elementClass, uint32_t length);
    // The same, the C++ object made by `construct` (a typed view's own).
    static Array* New(pravik::ClassInfo* elementClass, uint32_t length,
                      pravik::Object* (*construct)(void* memory));

    uint32_t Length() const { return m_Length; }
    int32_t get_Length() const { return static_cast<int32_t>(m_Length); }
    pravik::ClassInfo* ElementClass() const;
    uint32_t ElementSize() const;
    void* ElementAddress(uint32_t index)
    {
        return reinterpret_cast<char*>(this) + 32 + index * ElementSize();
    }

    // Array.Copy for arrays of one element class (overlap allowed).
    static void Copy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex,
                     int32_t length);
    // Array.Clear.
    static void Clear(Array* array, int32_t index, int32_t length);

public:
    void* m_Bounds;
    uint32_t m_Length;
    uint32_t m_Padding;
};

// Typed view of an array of T (no data of its own).
template <typename T> class ArrayOf final : public Array
{
public:
    friend pravik::ClassInfo* PravikClassOf(ArrayOf const*)
    {
        return pravik::ArrayClassOf(pravik::ElementClassOf<T>());
    }

    // Made as an ArrayOf<T>, the type it is used as; the class record is the
    // same as for an array made through Array::New.
    static ArrayOf* New(uint32_t length)
    {
        return static_cast<ArrayOf*>(Array::New(pravik::ElementClassOf<T>(), length, &Construct));
    }
    static ArrayOf* New(std::initializer_list<T> items)
    {
        ArrayOf* a = New(static_cast<uint32_t>(items.size()));
        uint32_t i = 0;
        for (const T& item : items)
            a->Data()[i++] = item;
        return a;
    }

    T* Data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + 32); }
    const T* Data() const { return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + 32); }
    // Bounds-checked element access (IndexOutOfRangeException).
    T& operator[](int64_t index)
    {
        if (index < 0 || static_cast<uint64_t>(index) >= m_Length)
            pravik::ThrowIndexOutOfRange();
        return Data()[index];
    }
    T* begin() { return Data(); }
    T* end() { return Data() + m_Length; }

private:
    static pravik::Object* Construct(void* memory) { return ::new (memory) ArrayOf; }
};

static_assert(offsetof(Array, m_Bounds) == 16);
static_assert(offsetof(Array, m_Length) == 24);
static_assert(sizeof(Array) == 32, "elements start at byte 32");

} // namespace System

namespace pravik
{
template <typename T> using Array = System::ArrayOf<T>;
}
