#pragma once
// The analytics client's own JSON codec, for its settings and state files
// and the remote configuration. Values read are: none (null, an unknown word
// and anything that did not parse), boxed bool, boxed 64-bit integer (a
// number without '.' or exponent), boxed double, text, a list of values
// (List<Object*>) and a dictionary of values in the order the keys first
// came (Dictionary<String*, Object*>; a repeated key replaces the value in
// place). Numbers read the same on any device, whatever its language.
//
// A malformed document never raises for its structure: what held the fault
// reads as none, and so does every container around it. Two cases still
// raise, as the callers expect: running out of text where a character must
// follow (an empty document, or one that ends inside a container right
// after a value) raises OverflowException, and a \u escape whose four
// characters are not hexadecimal raises FormatException.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

enum class AnalyticsJsonToken : int32_t
{
    None = 0,
    CurlyOpen = 1,
    CurlyClose = 2,
    SquaredOpen = 3,
    SquaredClose = 4,
    Colon = 5,
    Comma = 6,
    String = 7,
    Number = 8,
    True = 9,
    False = 10,
    Null = 11,
};
PRAVIK_ENUM(AnalyticsJsonToken);

class AnalyticsJson final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsJson, pravik::Object)
public:
    using Dictionary = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;
    using List = System::Collections::Generic::List<pravik::Object*>;

    // None for a none text, without reading.
    static pravik::Object* Deserialize(System::String* json);
    // Compact JSON, no white space; none when writing raised (the failure is
    // swallowed). Texts, booleans, lists and dictionaries (of objects or of
    // texts), arrays of objects or texts, characters and numbers are written
    // as such; anything else as the text of its ToString.
    static System::String* Serialize(pravik::Object* value);
};

class AnalyticsJsonParser final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsJsonParser, pravik::Object)
public:
    static pravik::Object* Parse(System::String* json);
};

class AnalyticsJsonSerializer final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsJsonSerializer, pravik::Object)
public:
    static System::String* Serialize(pravik::Object* value);
};

} // namespace game
