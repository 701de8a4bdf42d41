#pragma once
// C# type tests and conversions over managed references.
#include "platform/pravik/Object.h"
#include "platform/pravik/Throw.h"

namespace pravik
{

// `obj is T`.
template <typename T> bool Is(Object* obj)
{
    return obj && IsAssignableFrom(ClassOf<T>(), obj->GetClass());
}
template <typename T, typename U> bool Is(U* ref)
{
    return Is<T>(ToObject(ref));
}

// `obj as T`: null when obj is not a T.
template <typename T> T* As(Object* obj)
{
    return Is<T>(obj) ? FromObject<T>(obj) : nullptr;
}
template <typename T, typename U> T* As(U* ref)
{
    return As<T>(ToObject(ref));
}

// `(T)obj` for reference types: null stays null; anything not a T raises
// InvalidCastException ("Unable to cast object of type 'X' to type 'T'.").
template <typename T> T* Cast(Object* obj)
{
    if (!obj)
        return nullptr;
    if (!Is<T>(obj))
        ThrowInvalidCast(obj->GetClass(), ClassOf<T>());
    return FromObject<T>(obj);
}
template <typename T, typename U> T* Cast(U* ref)
{
    return Cast<T>(ToObject(ref));
}

// Raises NullReferenceException for a null receiver; returns it otherwise.
template <typename T> T* NotNull(T* ref)
{
    if (!ref)
        ThrowNullReference();
    return ref;
}

} // namespace pravik
