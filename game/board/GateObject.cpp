/*
 * Sets up a gate object for its cell: Init stores the tile and code, derives the variant and then
 * dresses up to two sprites from the current tile set. The tile set is shared static state, so it
 * has to be in place before Init for the sprites to be chosen.
 */
#include "game/board/GateObject.h"

#include "game/board/Tile.h"
#include "game/data/TilesetInfo.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"

namespace game
{

void GateObject::Init(System::String* name, Tile* onTile, int32_t code)
{
    tile = onTile;
    gateCode = code;
    // Code 10 gives variant 0 and code 12 gives 2; a code below 10 would give a negative variant,
    // which is not checked here.
    variant = code - kFirstGateCode;
    if (name != nullptr)
        get_gameObject()->set_name(name);
    // Tile, code and variant are already stored, so they hold even when no tile set is current and
    // the sprites stay as they were.
    TilesetInfo* set = Tile::CurrentTileSet;
    if (set == nullptr)
        return;
    if (TavroEngine::Object::op_Inequality(sprite, nullptr))
        sprite->SetSpriteByName(set->PickGateSprite(variant));
    if (TavroEngine::Object::op_Inequality(entranceSprite, nullptr))
        entranceSprite->SetSpriteByName(set->PickEntranceSprite(variant));
}

namespace
{
pravik::FieldInfo kGateObjectFields[] = {
    PRAVIK_FIELD(GateObject, tile, pravik::kFieldPrivate),
    PRAVIK_FIELD(GateObject, gateCode, pravik::kFieldPrivate),
    PRAVIK_FIELD(GateObject, variant, pravik::kFieldPrivate),
    PRAVIK_FIELD(GateObject, entranceSprite, pravik::kFieldPublic),
};
pravik::MethodInfo kGateObjectMethods[] = {
    PRAVIK_CTOR(GateObject, kPublicMethod),
    PRAVIK_METHOD(GateObject, Init, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GateObject, {.image = kGameImage,
                                 .name = "GateObject",
                                 .fields = kGateObjectFields,
                                 .methods = kGateObjectMethods});

} // namespace game
