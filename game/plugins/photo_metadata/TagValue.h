#pragma once
// One EXIF entry as a typed value, and its raw directory form: every value
// the reader finds becomes a TagValue, and the writer asks every value for
// its IfdEntryRecord. Records carry their data in machine byte order; the
// writer swaps them to the file's order.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/photo_metadata/EndianConverter.h"
#include "game/plugins/photo_metadata/TagIds.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

// TIFF entry types.
enum class TiffType : uint16_t
{
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    SByte = 6,
    Undefined = 7,
    SShort = 8,
    SLong = 9,
    SRational = 10,
    Float = 11,
    Double = 12
};
PRAVIK_ENUM(TiffType);

struct IfdEntryRecord
{
    uint16_t tagNumber;
    uint16_t type;
    uint32_t count;
    pravik::Array<uint8_t>* data;

    static IfdEntryRecord New(uint16_t tagNumber, uint16_t type, uint32_t count, pravik::Array<uint8_t>* data)
    {
        return {tagNumber, type, count, data};
    }
    uint16_t get_TagNumber() const { return tagNumber; }
    uint16_t get_Type() const { return type; }
    uint32_t get_Count() const { return count; }
    pravik::Array<uint8_t>* get_Data() const { return data; }
    System::String* ToString() const;
};
PRAVIK_VALUE_TYPE(IfdEntryRecord);

class TagValue : public pravik::Object
{
    PRAVIK_OBJECT(TagValue, pravik::Object)
public:
    void Ctor(TagId id)
    {
        tagId = static_cast<int32_t>(id);
        group = static_cast<int32_t>(TagIds::GroupOf(id));
    }

    // The value as an object; the setter raises InvalidCastException for a
    // value of another kind (and keeps the old one).
    virtual pravik::Object* get_Value() = 0;
    virtual void set_Value(pravik::Object* value) = 0;
    virtual IfdEntryRecord get_EntryRecord() = 0;

    TagId get_TagId() const { return static_cast<TagId>(tagId); }
    TagGroup get_Group() const { return static_cast<TagGroup>(group); }
    // The name set, else the tag's own name.
    System::String* get_Name();
    void set_Name(System::String* value) { name = value; }

    static TagValue* FromRecord(IfdEntryRecord record, Endianness order, TagGroup group);

    int32_t tagId;
    int32_t group;
    System::String* name;
};

} // namespace game
