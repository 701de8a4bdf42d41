/*
 * Reads and writes a behaviour's 2-D position through its transform, which is looked up on first
 * use and then kept. Both accessors work in local space, so positions are relative to the parent.
 */
#include "game/battle/board/GameBehaviour.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"

namespace game
{

TavroEngine::Transform* GameBehaviour::CachedTransform()
{
    // A cached transform that compares equal to null is fetched again.
    if (TavroEngine::Object::op_Equality(cachedTransform, nullptr))
        cachedTransform = get_transform();
    return cachedTransform;
}

TavroEngine::Vector2 GameBehaviour::get_Position()
{
    TavroEngine::Vector3 local = CachedTransform()->get_localPosition();
    return TavroEngine::Vector2(local.x, local.y);
}

void GameBehaviour::set_Position(TavroEngine::Vector2 position)
{
    // With y = 3 and depthOffset = -0.5, z becomes 2.5. The offset is read only here, so changing
    // it moves nothing until the position is set again.
    CachedTransform()->set_localPosition(
        TavroEngine::Vector3(position.x, position.y, position.y + depthOffset));
}

namespace
{
pravik::FieldInfo kGameBehaviourFields[] = {
    PRAVIK_FIELD(GameBehaviour, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(GameBehaviour, cachedTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameBehaviour, depthOffset, pravik::kFieldPublic),
};
pravik::MethodInfo kGameBehaviourMethods[] = {
    PRAVIK_CTOR(GameBehaviour, kPublicMethod),
    PRAVIK_METHOD(GameBehaviour, get_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameBehaviour, set_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameBehaviour, get_X, kAccessorMethod),
    PRAVIK_METHOD(GameBehaviour, get_Y, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameBehaviour, {.image = kGameImage,
                                    .name = "GameBehaviour",
                                    .fields = kGameBehaviourFields,
                                    .methods = kGameBehaviourMethods});

} // namespace game
