/*
 * Builds the runtime's metadata for the enumerations in ExifEnums.inc by including that list twice
 * under different ENUM macros: first the name tables, then the definitions that use them.
 */
#include "game/plugins/photo_metadata/EnumTagValue.h"

namespace game
{

namespace
{
#define MEMBER(name, code)                                                                                   \
    {                                                                                                        \
#name, code                                                                                          \
    }
#define ENUM(name, type, ...) const pravik::EnumValue k##name##Names[] = {__VA_ARGS__};
#include "game/plugins/photo_metadata/ExifEnums.inc"
#undef ENUM
#undef MEMBER
} // namespace

#define ENUM(Enum, Type, ...)                                                                                \
    PRAVIK_DEFINE_ENUM(Enum, {.image = kGameImage,                                                           \
                              .name = #Enum,                                                                 \
                              .enumBase = &pravik::ClassOf<Type>,                                            \
                              .enumValues = k##Enum##Names});
#include "game/plugins/photo_metadata/ExifEnums.inc"
#undef ENUM

PRAVIK_DEFINE_GAME_GENERIC(EnumTagValueDefinition, "", "EnumTagValue`1", &pravik::ClassOf<TagValue>);

} // namespace game
