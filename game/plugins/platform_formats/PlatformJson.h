#pragma once
// PlatformJson: the platform bridge's own JSON codec, for the payloads the
// native bridges send back and the structured arguments sent to them. It
// shares nothing with the game's JSON library or the analytics codec.
//
// Values read are: none (null, and every part that failed), boxed bool,
// boxed 64-bit integer (a number that reads as one), boxed double (one that
// reads only as a real, with '.' as the decimal point on any device), text,
// a list of values (List<Object*>) and a dictionary (Dictionary<String*,
// Object*>; a repeated key keeps the later value). The reader never raises
// for the document's structure: each fault it finds is one message naming
// the position through the engine's error log, and the part that held it
// reads as none. The writer writes compact JSON, without white space.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/text/StringBuilder.h"

namespace game
{

enum class JsonToken : int32_t
{
    CurlyOpen = 0,
    CurlyClose = 1,
    SquareOpen = 2,
    SquareClose = 3,
    Colon = 4,
    Comma = 5,
    String = 6,
    Number = 7,
    // 8 is no token.
    True = 9,
    False = 10,
    Null = 11,
    None = 12,
};
PRAVIK_ENUM(JsonToken);

// The document a reader reads, with its emptiness fixed when it is made.
struct JsonSourceText
{
    JsonSourceText() = default;
    explicit JsonSourceText(System::String* value);

    char16_t CharAt(int32_t index) const { return Value->Chars()[index]; }

    System::String* Value = nullptr;
    bool IsNullOrEmpty = false;
    int32_t Length = 0;
};

class PlatformJsonReader final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformJsonReader, pravik::Object)
public:
    // No document, yet not flagged as empty: a parse reports an error at 0.
    void Ctor() {}
    void Ctor(System::String* text) { m_Source = JsonSourceText(text); }

    // The first value of the document; text after it is not read.
    pravik::Object* Parse();
    // errorIndex: -1 when reading ended exactly at the end of the text, else
    // where it stopped; left as it was for a none or empty document.
    pravik::Object* Parse(int32_t& errorIndex);

    JsonSourceText m_Source;
};

class PlatformJsonWriter final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformJsonWriter, pravik::Object)
public:
    void Ctor();

    // The JSON text of the value: the buffer's contents once it is written.
    System::String* Write(pravik::Object* value);

    void WriteObjectStart() { Put(u'{'); }
    void WriteObjectEnd() { Put(u'}'); }
    void WriteArrayStart() { Put(u'['); }
    void WriteArrayEnd() { Put(u']'); }
    void WriteKeySeparator() { Put(u':'); }
    void WriteValueSeparator() { Put(u','); }
    void WriteKeyValuePair(System::String* key, pravik::Object* value, bool more);

    // Any value: none, booleans, characters, numbers of every width (NaN and
    // the infinities as null), enumerations over 32-bit integers (others
    // raise InvalidCastException), arrays of rank 1 and 2, lists, the
    // dictionaries the bridge makes, and anything else as its text. Nesting
    // deeper than the bridge ever writes (a list holding itself) raises
    // InvalidOperationException.
    void WriteValue(pravik::Object* value);
    void WriteString(const char16_t* chars, int32_t length);

    // One code unit, straight into the buffer while it has room.
    void Put(char16_t c)
    {
        if (m_Buffer->m_Length < m_Buffer->m_Capacity)
            m_Buffer->m_Chars[m_Buffer->m_Length++] = c;
        else
            m_Buffer->Append(c);
    }
    void PutAscii(const char* text, int32_t length);

    System::Text::StringBuilder* m_Buffer = nullptr; // 512 units to start with
    int32_t m_Depth = 0;
};

class PlatformJson final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformJson, pravik::Object)
public:
    using Dictionary = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;
    using List = System::Collections::Generic::List<pravik::Object*>;

    // Never none: a none value gives "null".
    static System::String* Serialize(pravik::Object* value);
    static pravik::Object* Deserialize(System::String* json);
    static pravik::Object* Deserialize(System::String* json, int32_t& errorIndex);
    static bool IsNullLiteral(System::String* text);
};

// The ToJson extensions: the text, or none when it would be "null".
class PlatformJsonExtensions final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformJsonExtensions, pravik::Object)
public:
    static System::String* ToJson(PlatformJson::Dictionary* dictionary);
    static System::String* ToJson(PlatformJson::List* list);
};

} // namespace game
