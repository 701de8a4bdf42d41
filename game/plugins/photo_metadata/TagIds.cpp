/*
 * Turns tag ids into readable names and registers the tag types with the runtime. The two name
 * tables serve both jobs: the enum definitions hand them to the runtime, and the name lookups
 * search them. The tag table is built from the same list as the TagId enumerators, so an entry
 * added there reaches both.
 */
#include "game/plugins/photo_metadata/TagIds.h"

#include <algorithm>
#include <array>
#include <string>

namespace game
{

namespace
{
const pravik::EnumValue kGroupNames[] = {
    {"Image", 100000}, {"Exif", 200000}, {"Gps", 300000}, {"Interop", 400000}, {"Thumbnail", 500000},
};
const pravik::EnumValue kTagNames[] = {
#define TAG(name, id) {#name, id},
#include "game/plugins/photo_metadata/TagList.inc"
#undef TAG
};

const char* NameOf(std::span<const pravik::EnumValue> names, int64_t value)
{
    // A linear scan: when two names share a value the first in the table wins.
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const pravik::EnumValue& v) { return v.value == value; });
    return it == names.end() ? nullptr : it->name;
}
} // namespace

PRAVIK_DEFINE_ENUM(TagGroup, {.image = kGameImage,
                              .name = "TagGroup",
                              .enumBase = &pravik::ClassOf<int32_t>,
                              .enumValues = kGroupNames});
PRAVIK_DEFINE_ENUM(TagId, {.image = kGameImage,
                           .name = "TagId",
                           .enumBase = &pravik::ClassOf<int32_t>,
                           .enumValues = kTagNames});
PRAVIK_DEFINE_CLASS(TagIds, {.image = kGameImage,
                             .name = "TagIds",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

System::String* TagIds::Name(TagId id)
{
    const char* name = NameOf(kTagNames, static_cast<int32_t>(id));
    return System::String::New(name ? name : "Unknown");
}

System::String* TagIds::QualifiedName(TagId id)
{
    // Id 100274 splits into group 100000, "Image", and number 274.
    const char* group = NameOf(kGroupNames, static_cast<int32_t>(GroupOf(id)));
    const char* name = NameOf(kTagNames, static_cast<int32_t>(id));
    // A group outside the table leaves the text before the dot empty.
    return System::String::New(std::string(group ? group : "") + "." + (name ? name : "Unknown") + " (" +
                               std::to_string(Number(id)) + ")");
}

} // namespace game
