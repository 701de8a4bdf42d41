/*
 * Registers the collection kind enum and the two entry records with the runtime, so that their
 * names and fields can be looked up there. The tables are written by hand and have to follow the
 * declarations in the header.
 */
#include "game/savegame/VaultHeader.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
// The codes repeat those of VaultCollectionKind as plain numbers, so the compiler does not notice
// when the two differ. A new kind has to be added in both places.
const pravik::EnumValue kKindNames[] = {{"Single", 0x7C}, {"Array", 0x51},   {"Dictionary", 0x52},
                                        {"List", 0x53},   {"HashSet", 0x54}, {"Queue", 0x55},
                                        {"Stack", 0x56}};
pravik::FieldInfo kHeaderFields[] = {
    PRAVIK_FIELD(VaultHeader, collectionType, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultHeader, keyType, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultHeader, valueType, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultHeader, encrypted, pravik::kFieldPublic),
};
// Lists the data members only; the static NotFound is no field.
pravik::FieldInfo kTagInfoFields[] = {
    PRAVIK_FIELD(VaultTagInfo, tag, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultTagInfo, entryStart, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultTagInfo, dataStart, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultTagInfo, nextEntry, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultTagInfo, notFound, pravik::kFieldPublic),
};
} // namespace

// The base is uint8_t, as in the enum's declaration, because a kind takes one byte in a stored
// header.
PRAVIK_DEFINE_ENUM(VaultCollectionKind, {.image = kGameImage,
                                         .name = "VaultCollectionKind",
                                         .enumBase = &pravik::ClassOf<uint8_t>,
                                         .enumValues = kKindNames});
PRAVIK_DEFINE_VALUE_TYPE(VaultHeader, {.image = kGameImage, .name = "VaultHeader", .fields = kHeaderFields});
PRAVIK_DEFINE_VALUE_TYPE(VaultTagInfo,
                         {.image = kGameImage, .name = "VaultTagInfo", .fields = kTagInfoFields});

} // namespace game
