#pragma once
// PropertyList: a document of the XML property-list format (settings and
// information files) held as a string-keyed dictionary of plain values.
//
// Values read are: boxed bool, boxed 32-bit integer (a 64-bit one when the
// text does not fit 32 bits), boxed 32-bit float (the text read with '.' as
// the decimal point on any device), text, a boxed DateTime in UTC (ISO 8601
// as the format writes it), bytes (Base64), a dictionary (Dictionary<String*,
// Object*>) and a list (List<Object*>); an element of any other name reads as
// none. Only elements count: comments and processing instructions between
// them are skipped. A document that is not well formed, a number, date or
// Base64 text that does not read, or a key without a value loads as none,
// with one error through the engine's log; no document type or entity is
// ever fetched, and no entity is expanded inside a value.
//
// The class library's dictionary is sealed here, so the list holds its
// entries in one (get_Values) rather than being one: the empty key path
// answers that dictionary.
#include <cstdint>
#include <string>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class PropertyList final : public pravik::Object
{
    PRAVIK_OBJECT(PropertyList, pravik::Object)
public:
    using Dictionary = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;
    using List = System::Collections::Generic::List<pravik::Object*>;

    void Ctor();

    // None, with an error, when the file is missing or does not load.
    static PropertyList* LoadFromFile(System::String* path);
    // None, with an error, when the text does not load.
    static PropertyList* LoadFromText(System::String* text);

    // Replaces the entries with the document's top dictionary; false (the
    // entries left as they were) with one logged error when it does not read.
    bool ParseText(System::String* text);

    // The value at "a/b/c", or none with a warning when a part is missing or
    // stands below a value that is no dictionary. A null or empty path gives
    // the top dictionary.
    pravik::Object* GetKeyPathValue(System::String* keyPath);
    // Stores the value under the path's last part in the dictionary its other
    // parts name; nothing (after the lookup's warning) when they name none.
    void AddValue(System::String* keyPath, pravik::Object* value);

    // Writes the document beside the file and moves it into place, so a
    // failed save leaves the old file whole; false with a logged error when
    // it cannot be written.
    bool Save(System::String* path);

    Dictionary* get_Values() const { return m_Values; }

    // The document Save writes, as bytes (a UTF-8 byte-order mark first).
    std::string WriteDocument() const;

    Dictionary* m_Values = nullptr;
};

} // namespace game
