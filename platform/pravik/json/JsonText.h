#pragma once
// JsonText: the class library's JSON reader with its object mapper. A
// document becomes a new object of the type asked for, filled through the
// type's metadata alone, as the JSON library's default settings fill it:
//
//   auto* traps = pravik::JsonText::Deserialize<Dictionary<TrapType, TrapInfo*>*>(text, "traps");
//
// - A class reads from a JSON object: it is created with its parameterless
//   constructor (so a member the document leaves out keeps the default the
//   constructor sets), then each member whose name is a public instance
//   field or a public settable property of the class or its bases is read
//   into it (the exact name first, then the name in any letter case);
//   members nothing names are passed over. null gives a null reference.
// - A value type (struct) reads its public fields from an object likewise.
// - Numbers: integer fields take JSON integers (and numbers without a
//   fraction) within their range, float fields any JSON number, bool fields
//   true or false, strings JSON strings or null. An enum takes its member's
//   name (exact, then in any letter case) or its number.
// - T[] and List<T> read from JSON arrays; Dictionary<K, V> from a JSON
//   object in document order, SortedDictionary<K, V> in ascending key
//   order; a key is the member name as text, as a decimal integer for the
//   integer types, or as an enum member's name or decimal value. A member
//   given twice keeps its last value.
// - An object field (System.Object) takes any value: a boxed bool, Int64,
//   UInt64 or Double, a string, a List<object> or a Dictionary<string, object>.
// - Text of white space alone gives the type's default (null); comments are
//   allowed; content after the value is an error.
//
// Text that is not JSON, a value that does not convert to its field's type,
// a key that does not convert and nesting deeper than kMaxDepth raise
// JsonTextException. Its message names the document (when one is given), the
// fault and the path of the value ("tiers.3.price", "stages[2].name"); the
// path is also in its Path. A constructor or setter that throws propagates
// its own exception.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"

namespace pravik
{

class JsonTextException final : public System::Exception
{
    PRAVIK_OBJECT(JsonTextException, System::Exception)
public:
    const char* DefaultMessage() override { return "The JSON text could not be read."; }
    // Where in the document the reading stopped; empty at the root.
    System::String* get_Path() { return m_Path; }
    // The name the caller gave the document, or null.
    System::String* get_Document() { return m_Document; }

    System::String* m_Path;
    System::String* m_Document;
};

class JsonText
{
public:
    static constexpr int kMaxDepth = 128;

    // A new value of `type` read from the text: a reference result as it is,
    // a value result boxed. A null text raises ArgumentNullException.
    static Object* Deserialize(System::String* text, ClassInfo* type, System::String* document = nullptr);
    static Object* Deserialize(std::string_view utf8, ClassInfo* type, const char* document = nullptr);

    // The same, typed: T is a managed reference (`TrapInfo*`) or a value type.
    template <typename T> static T Deserialize(System::String* text, System::String* document = nullptr)
    {
        return Typed<T>(Deserialize(text, ElementClassOf<T>(), document));
    }
    template <typename T> static T Deserialize(std::string_view utf8, const char* document = nullptr)
    {
        return Typed<T>(Deserialize(utf8, ElementClassOf<T>(), document));
    }

private:
    template <typename T> static T Typed(Object* result)
    {
        if constexpr (std::is_pointer_v<T>)
            return FromObject<std::remove_pointer_t<T>>(result);
        else
            return result ? *static_cast<T*>(UnboxAddress(result)) : T{};
    }
};

} // namespace pravik
