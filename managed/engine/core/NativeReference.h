#pragma once
// TavroEngine.NativeReference: a light handle to a native object that is not
// an engine object; the native address is its only field. One whose address
// is zero compares equal to null.
#include "platform/pravik/Cast.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class NativeReference : public pravik::Object
{
    PRAVIK_OBJECT(NativeReference, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    bool Equals(pravik::Object* other) override
    {
        return op_Equality(pravik::As<NativeReference>(other), this);
    }
    int32_t GetHashCode() override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr.m_value)); }
    // Both null: equal. One null: equal when the other's address is zero.
    static bool op_Equality(NativeReference* x, NativeReference* y)
    {
        if (x == nullptr || y == nullptr)
        {
            NativeReference* set = x != nullptr ? x : y;
            return set == nullptr || set->m_Ptr.m_value == nullptr;
        }
        return x->m_Ptr == y->m_Ptr;
    }
    static bool op_Inequality(NativeReference* x, NativeReference* y) { return !op_Equality(x, y); }

    pravik::IntPtr m_Ptr;
};

} // namespace TavroEngine
