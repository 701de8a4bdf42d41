#pragma once
// Tag identifiers: the directory's group number plus the 16-bit tag number,
// so one tag number names different tags in different directories
// (Orientation is 100274 in the primary image directory, 500274 in the
// thumbnail's).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

enum class TagGroup : int32_t
{
    Image = 100000,
    Exif = 200000,
    Gps = 300000,
    Interop = 400000,
    Thumbnail = 500000
};
PRAVIK_ENUM(TagGroup);

enum class TagId : int32_t
{
#define TAG(name, id) name = id,
#include "game/plugins/photo_metadata/TagList.inc"
#undef TAG
};
PRAVIK_ENUM(TagId);

class TagIds final : public pravik::Object
{
    PRAVIK_OBJECT(TagIds, pravik::Object)
public:
    static TagId Make(TagGroup group, uint16_t number)
    {
        return static_cast<TagId>(static_cast<int32_t>(group) + number);
    }
    static uint16_t Number(TagId id) { return static_cast<uint16_t>(static_cast<int32_t>(id) % 100000); }
    static TagGroup GroupOf(TagId id)
    {
        return static_cast<TagGroup>(static_cast<int32_t>(id) / 100000 * 100000);
    }
    // The tag's name, or "Unknown" for an id the tag list does not name.
    static System::String* Name(TagId id);
    static System::String* Name(TagGroup group, uint16_t number) { return Name(Make(group, number)); }
    // "Group.Name (number)", e.g. "Image.Orientation (274)".
    static System::String* QualifiedName(TagId id);
};

} // namespace game
