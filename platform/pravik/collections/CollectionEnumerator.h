#pragma once
// The enumerator the class library's collections hand out from
// GetEnumerator to callers that walk them by reflection (the engine's
// conversions look MoveNext, get_Current, get_Key and get_Value up by name).
#include <type_traits>

#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"

namespace System::Collections
{

// A snapshot of a collection's items, boxed where they are values, and for a
// dictionary of its keys too, taken when the enumeration begins; so the walk
// sees the collection as it was then.
class CollectionEnumerator final : public pravik::Object, public IEnumerator
{
    PRAVIK_OBJECT(CollectionEnumerator, pravik::Object)
public:
    // keys: null for a list.
    void Ctor(pravik::Array<pravik::Object*>* values, pravik::Array<pravik::Object*>* keys)
    {
        pravik::Object::Ctor();
        m_Values = values;
        m_Keys = keys;
        m_Index = -1;
    }
    bool MoveNext() override { return ++m_Index < int32_t(m_Values->Length()); }
    // The item (a dictionary's value); before the first MoveNext or after the
    // last one InvalidOperationException.
    pravik::Object* get_Current() override { return m_Values->Data()[Position()]; }
    void Reset() override { m_Index = -1; }
    // A dictionary entry's key and value (a list has no keys: null).
    pravik::Object* get_Key() { return m_Keys != nullptr ? m_Keys->Data()[Position()] : nullptr; }
    pravik::Object* get_Value() { return get_Current(); }

    // A collection element as an object: references as they are, values boxed.
    template <typename T> static pravik::Object* AsObject(const T& item)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            if constexpr (std::is_base_of_v<pravik::Object, std::remove_pointer_t<T>>)
                return item;
            else
                return item != nullptr ? dynamic_cast<pravik::Object*>(item) : nullptr;
        }
        else
        {
            return pravik::Box(item);
        }
    }

    pravik::Array<pravik::Object*>* m_Values;
    pravik::Array<pravik::Object*>* m_Keys;
    int32_t m_Index;

private:
    uint32_t Position() const;
};

} // namespace System::Collections
