#pragma once
// Which value class an entry becomes: first the tags with a class of their
// own (by group), whatever type the entry claims, then by the entry's type.
#include <cstdint>

#include "game/plugins/photo_metadata/TagValue.h"

namespace game
{

class TagValueFactory final : public pravik::Object
{
    PRAVIK_OBJECT(TagValueFactory, pravik::Object)
public:
    // ArgumentException for a type the table does not take (SBYTE, SSHORT,
    // FLOAT, DOUBLE, unknown codes), FormatException for a date that is not
    // in the EXIF form, the reads' range errors for bytes too short.
    static TagValue* Create(uint16_t tagNumber, uint16_t type, uint32_t count, pravik::Array<uint8_t>* bytes,
                            Endianness order, TagGroup group);
};

} // namespace game
