#pragma once
// How the typed reads and writes hand values to serialisers: as objects, a
// value type boxed; and back, with the cast rules of a managed cast (a
// reference: null, or of the type, else InvalidCastException; a value: a box
// of exactly its type, an enumeration and its underlying type counting as
// one, else InvalidCastException, and null raising NullReferenceException).
#include <type_traits>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Type.h"

namespace game::vault
{

template <typename T> pravik::Object* ToObject(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return pravik::ToObject(value);
    else
        return pravik::Box(value);
}

template <typename T> T FromObject(pravik::Object* object)
{
    if constexpr (std::is_pointer_v<T>)
        return pravik::Cast<std::remove_pointer_t<T>>(object);
    else
        return pravik::Unbox<T>(object);
}

// The run-time type of a value (a null reference raises
// NullReferenceException).
template <typename T> System::Type* RuntimeType(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return pravik::GetType(pravik::ToObject(value));
    else
        return pravik::Typeof<T>();
}

template <typename T> System::Type* TypeOf()
{
    return pravik::Typeof<std::remove_pointer_t<T>>();
}

} // namespace game::vault
