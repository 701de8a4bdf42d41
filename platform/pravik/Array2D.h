#pragma once
// Two-dimensional managed arrays (C#'s T[,]) as a class of their own: the
// lengths of both dimensions and the elements row by row (the first index
// outer), lower bounds 0.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/collections/CollectionClass.h"

namespace System
{

pravik::ClassInfo* Array2DDefinition();

template <typename T> class Array2D final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(Array2D const*) { return StaticClass(); }

    // A negative length raises OverflowException.
    void Ctor(int32_t length0, int32_t length1)
    {
        if (length0 < 0 || length1 < 0)
            pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
        m_Length0 = length0;
        m_Length1 = length1;
        m_Items = pravik::Array<T>::New(static_cast<uint32_t>(static_cast<int64_t>(length0) * length1));
    }
    // IndexOutOfRangeException for a dimension other than 0 and 1.
    int32_t GetLength(int32_t dimension) const
    {
        if (dimension != 0 && dimension != 1)
            pravik::ThrowIndexOutOfRange();
        return dimension == 0 ? m_Length0 : m_Length1;
    }
    int32_t GetUpperBound(int32_t dimension) const { return GetLength(dimension) - 1; }
    int32_t get_Rank() const { return 2; }
    int32_t get_Length() const { return m_Length0 * m_Length1; }
    // IndexOutOfRangeException outside either dimension.
    T& At(int32_t i, int32_t j)
    {
        if (i < 0 || i >= m_Length0 || j < 0 || j >= m_Length1)
            pravik::ThrowIndexOutOfRange();
        return m_Items->Data()[static_cast<int64_t>(i) * m_Length1 + j];
    }
    T Get(int32_t i, int32_t j) { return At(i, j); }
    void Set(int32_t i, int32_t j, T value) { At(i, j) = value; }

    static pravik::ClassInfo* StaticClass()
    {
        using A = Array2D<T>;
        static pravik::MethodInfo methods[] = {
            PRAVIK_METHOD(A, GetLength, pravik::kMethodPublic),
            PRAVIK_METHOD(A, GetUpperBound, pravik::kMethodPublic),
        };
        return Collections::Generic::detail::MakeCollectionClass<A, Collections::ICollection, T>(
            "Array2D`1", &Array2DDefinition, methods);
    }

    pravik::Array<T>* m_Items;
    int32_t m_Length0;
    int32_t m_Length1;
};

} // namespace System

namespace pravik
{
template <typename T> using Array2D = System::Array2D<T>;
}
