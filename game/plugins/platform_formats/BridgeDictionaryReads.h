#pragma once
// Typed reads of the untyped dictionaries the native plug-in's results
// decode to (text keys; texts, numbers, booleans, lists and nested
// dictionaries as values). Conversions are the class library's, with the
// invariant culture, whatever the device's language.
#include <cstdint>
#include <type_traits>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class BridgeDictionaryReads final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeDictionaryReads, pravik::Object)
public:
    using Untyped = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;

    // The default of T for a none key, a key not there or a none value; a T
    // as it is; a number as an enumeration value; else the general
    // conversion, whose failures (invalid cast, format, overflow) go on to
    // the caller. A none dictionary raises NullReferenceException.
    template <typename T> static T ReadOrDefault(Untyped* dictionary, System::String* key);
    // ReadOrDefault inside the nested dictionaries along the path ('/'
    // separated, '/' at either end ignored); a segment that is missing or
    // holds no dictionary is logged as an error and gives the default.
    template <typename T> static T ReadAtPath(Untyped* dictionary, System::String* key, System::String* path);
    // The first key, in the dictionary's order, whose value equals `value`;
    // none for a none value or when no value does.
    template <typename T> static System::String* KeyOfValue(Untyped* dictionary, T value);

    // The dictionary at the end of the path ('/' at either end ignored; an
    // empty path is the dictionary itself), or none, logged as an error,
    // when a segment is missing or holds no dictionary.
    static Untyped* Walk(Untyped* dictionary, System::String* path);
    // Enum.ToObject's integral value: a boxed integer, char, bool or
    // enumeration value as 64 bits; anything else raises ArgumentException.
    static int64_t IntegralOf(pravik::Object* value);
};

template <typename T> T BridgeDictionaryReads::ReadOrDefault(Untyped* dictionary, System::String* key)
{
    if (key == nullptr)
        return T{};
    pravik::Object* value = nullptr;
    if (!pravik::NotNull(dictionary)->TryGetValue(key, &value) || value == nullptr)
        return T{};
    if constexpr (std::is_pointer_v<T>)
    {
        if (auto* same = pravik::As<std::remove_pointer_t<T>>(value))
            return same;
        if constexpr (std::is_same_v<T, System::String*>)
            return System::Convert::ChangeType<System::String*>(value);
        else
            pravik::ThrowInvalidCast(value->GetClass(), pravik::ClassOf<std::remove_pointer_t<T>>());
    }
    else
    {
        if (value->GetClass() == pravik::ClassOf<T>())
            return pravik::Unbox<T>(value);
        if constexpr (std::is_enum_v<T>)
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(IntegralOf(value)));
        else
            return System::Convert::ChangeType<T>(value);
    }
}

template <typename T>
T BridgeDictionaryReads::ReadAtPath(Untyped* dictionary, System::String* key, System::String* path)
{
    if (key == nullptr || key->get_Length() == 0)
        return T{};
    Untyped* inner = Walk(dictionary, path);
    if (inner == nullptr)
        return T{};
    return ReadOrDefault<T>(inner, key);
}

template <typename T> System::String* BridgeDictionaryReads::KeyOfValue(Untyped* dictionary, T value)
{
    pravik::Object* wanted = nullptr;
    if constexpr (std::is_pointer_v<T>)
        wanted = pravik::ToObject(value);
    else
        wanted = pravik::Box(value);
    if (wanted == nullptr)
        return nullptr;
    for (auto pair : *pravik::NotNull(dictionary))
        if (pair.value != nullptr && pair.value->Equals(wanted))
            return pair.key;
    return nullptr;
}

} // namespace game
