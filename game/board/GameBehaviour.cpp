/*
 * Keeps a board object's flat position and its drawing depth together in the local position of one
 * transform, and fills a label with a fixed text. Reads and writes both go through
 * CachedTransform, so the prefab's reference and the object's own transform serve alike. The
 * tables at the end describe the classes to the runtime.
 */
#include "game/board/GameBehaviour.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "platform/pravik/Cast.h"

namespace game
{

TavroEngine::Vector2 GameBehaviour::get_Position()
{
    TavroEngine::Vector3 local = CachedTransform()->get_localPosition();
    return TavroEngine::Vector2(local.x, local.y);
}

void GameBehaviour::set_Position(float x, float y)
{
    // Replaces whatever z was there: with y = 3 and depthOffset = 0.5, z becomes 3.5. A changed
    // depthOffset therefore shows only after the next position write.
    CachedTransform()->set_localPosition(TavroEngine::Vector3(x, y, y + depthOffset));
}

void ComposedLabel::Start()
{
    // The four arguments fill the format in order, giving "Stage 1-1 Ready".
    System::String* text = System::String::Format(kFormat, kFirstText, int32_t(1), int32_t(1), kSecondText);
    pravik::NotNull(label)->SetText(text);
}

namespace
{
pravik::FieldInfo kGameBehaviourFields[] = {
    PRAVIK_FIELD(GameBehaviour, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(GameBehaviour, cachedTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(GameBehaviour, depthOffset, pravik::kFieldPublic),
};
// The position pair carries the virtual flags because subclasses may override it; the X and Y
// accessors are plain and reach an override through that pair.
pravik::MethodInfo kGameBehaviourMethods[] = {
    PRAVIK_CTOR(GameBehaviour, kPublicMethod),
    PRAVIK_METHOD(GameBehaviour, get_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameBehaviour, set_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameBehaviour, get_X, kAccessorMethod),
    PRAVIK_METHOD(GameBehaviour, get_Y, kAccessorMethod),
    PRAVIK_METHOD(GameBehaviour, set_X, kAccessorMethod),
    PRAVIK_METHOD(GameBehaviour, set_Y, kAccessorMethod),
};
pravik::FieldInfo kComposedLabelFields[] = {PRAVIK_FIELD(ComposedLabel, label, pravik::kFieldPublic)};
pravik::MethodInfo kComposedLabelMethods[] = {
    PRAVIK_CTOR(ComposedLabel, kPublicMethod),
    PRAVIK_METHOD(ComposedLabel, Start, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameBehaviour, {.image = kGameImage,
                                    .name = "GameBehaviour",
                                    .fields = kGameBehaviourFields,
                                    .methods = kGameBehaviourMethods});
PRAVIK_DEFINE_CLASS(ComposedLabel, {.image = kGameImage,
                                    .name = "ComposedLabel",
                                    .fields = kComposedLabelFields,
                                    .methods = kComposedLabelMethods});

} // namespace game
