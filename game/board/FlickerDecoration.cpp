/*
 * Dresses a wall decoration from the current tile set and then keeps its light flickering. Init
 * starts the endless coroutine, picks the flame and glow sprites by setKey, shifts the glow's
 * depth and records the owner and slot. The coroutine touches the light alone, so it depends on
 * nothing Init sets after starting it.
 */
#include "game/board/FlickerDecoration.h"

#include "game/board/Tile.h"
#include "game/data/TilesetInfo.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using System::String;
using TavroEngine::Object;

void FlickerDecoration::Ctor()
{
    GameBehaviour::Ctor();
    slot = -1;
    // Init passes this key to both sprite picks, so another value has to be set before Init runs.
    setKey = 1;
}

void FlickerDecoration::Init(String*, pravik::Object* boardObject, int32_t slotIndex)
{
    // Started by name: the text must match the method's entry in the table below.
    StartCoroutine(String::New(kFlickerRoutine));
    TilesetInfo* tiles = Tile::CurrentTileSet;
    if (tiles != nullptr && Object::op_Implicit(flameSprite))
        flameSprite->SetSpriteByName(tiles->PickGateSprite(setKey));
    if (tiles != nullptr && Object::op_Implicit(glowSprite))
        glowSprite->SetSpriteByName(tiles->PickEntranceSprite(setKey));
    if (Object::op_Implicit(glowSprite))
    {
        TavroEngine::Transform* glow = glowSprite->get_transform();
        TavroEngine::Vector3 at = glow->get_localPosition();
        // Takes the decoration's world depth off the glow's local depth: local 0.5 with the
        // decoration at -2 gives 2.5. A second Init would subtract again.
        at.z -= get_transform()->get_position().z;
        glow->set_localPosition(at);
    }
    owner = boardObject;
    slot = slotIndex;
}

pravik::Routine FlickerDecoration::Flicker()
{
    for (;;)
    {
        // Tested on every pass, so a missing or destroyed light skips the colour change without
        // ending the loop.
        if (Object::op_Implicit(lightSprite))
            lightSprite->SetColor(
                TavroEngine::Color(1.0f, 1.0f, 1.0f, TavroEngine::Random::Range(0.9f, 1.0f)));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.06f);
    }
}

namespace
{
pravik::FieldInfo kFlickerFields[] = {
    PRAVIK_FIELD(FlickerDecoration, flameSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(FlickerDecoration, glowSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(FlickerDecoration, lightSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(FlickerDecoration, owner, pravik::kFieldPrivate),
    PRAVIK_FIELD(FlickerDecoration, slot, pravik::kFieldPrivate),
    PRAVIK_FIELD(FlickerDecoration, setKey, pravik::kFieldPublic),
};
pravik::MethodInfo kFlickerMethods[] = {
    PRAVIK_CTOR(FlickerDecoration, kPublicMethod),
    PRAVIK_METHOD(FlickerDecoration, Init, kPublicMethod),
    PRAVIK_METHOD(FlickerDecoration, Flicker, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FlickerDecoration, {.image = kGameImage,
                                        .name = "FlickerDecoration",
                                        .fields = kFlickerFields,
                                        .methods = kFlickerMethods});

} // namespace game
