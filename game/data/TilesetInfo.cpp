/*
 * Registers a tileset and its floor variants so that the JSON reader can fill them with sprite
 * names. Just the data is listed; the methods that pick among the names stay plain C++ and are not
 * reachable through these tables.
 */
#include "game/data/TilesetInfo.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{

pravik::FieldInfo kSpriteFields[] = {
    PRAVIK_FIELD(TileSpriteInfo, name, kRecordField),
    PRAVIK_FIELD(TileSpriteInfo, rotationEnabled, kRecordField),
};
pravik::MethodInfo kSpriteMethods[] = {PRAVIK_CTOR(TileSpriteInfo, kPublicMethod)};
// The groups differ in shape: floor is an array of records, obstacle a bare array of names, gate
// and entrance maps by variant number, and the wall, spikedwall, abyss and rail maps go by piece
// name. fluid maps a key straight to one text.
pravik::FieldInfo kTilesetFields[] = {
    PRAVIK_FIELD(TilesetInfo, floor, kRecordField),    PRAVIK_FIELD(TilesetInfo, gate, kRecordField),
    PRAVIK_FIELD(TilesetInfo, entrance, kRecordField), PRAVIK_FIELD(TilesetInfo, wall, kRecordField),
    PRAVIK_FIELD(TilesetInfo, abyss, kRecordField),    PRAVIK_FIELD(TilesetInfo, obstacle, kRecordField),
    PRAVIK_FIELD(TilesetInfo, rail, kRecordField),     PRAVIK_FIELD(TilesetInfo, spikedwall, kRecordField),
    PRAVIK_FIELD(TilesetInfo, fluid, kRecordField),
};
pravik::MethodInfo kTilesetMethods[] = {PRAVIK_CTOR(TilesetInfo, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(TileSpriteInfo, {.image = kGameImage,
                                     .name = "TileSpriteInfo",
                                     .flags = kRecordFlags,
                                     .fields = kSpriteFields,
                                     .methods = kSpriteMethods});
PRAVIK_DEFINE_CLASS(TilesetInfo, {.image = kGameImage,
                                  .name = "TilesetInfo",
                                  .flags = kRecordFlags,
                                  .fields = kTilesetFields,
                                  .methods = kTilesetMethods});

} // namespace game
