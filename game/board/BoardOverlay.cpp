/*
 * Scrolls the materials of two tiled layers every frame and fits the layers to a board's size.
 * Start caches the materials that Update needs, so it has to run first; SetSize and SetSprites go
 * straight to the layers' tiled sprites and do not depend on it. Both layer objects must be
 * assigned and carry a renderer and a tiled sprite, as each lookup is checked for null.
 */
#include "game/board/BoardOverlay.h"

#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

namespace
{
px2dTiledSprite* Tiled(TavroEngine::GameObject* layer)
{
    return pravik::NotNull(pravik::NotNull(layer)->GetComponent<px2dTiledSprite>());
}

void BoardOverlayScroll(TavroEngine::Material* material, float value)
{
    // Only the value handed to the material is wrapped, 2.25 becoming 0.25; the running sum keeps
    // growing. Both axes get the same value, so they move in step.
    const float wrapped = std::fmod(value, 1.0f);
    material->SetFloat(String::New(BoardOverlay::kScrollX), wrapped);
    material->SetFloat(String::New(BoardOverlay::kScrollY), wrapped);
}
} // namespace

void BoardOverlay::Start()
{
    materialA =
        pravik::NotNull(pravik::NotNull(layerA)->GetComponent<TavroEngine::Renderer>())->get_material();
    materialB =
        pravik::NotNull(pravik::NotNull(layerB)->GetComponent<TavroEngine::Renderer>())->get_material();
}

void BoardOverlay::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    // Each layer draws its own factor around 1, so the two drift unevenly while their periods hold
    // on average. At dt 0.03 and factor 1.2 the first layer advances 0.036 / 6 = 0.006 of a cycle.
    scrollA += dt * TavroEngine::Random::Range(0.8f, 1.2f) / kPeriodA;
    scrollB += dt * TavroEngine::Random::Range(0.8f, 1.2f) / kPeriodB;
    BoardOverlayScroll(pravik::NotNull(materialA), scrollA);
    BoardOverlayScroll(pravik::NotNull(materialB), scrollB);
}

void BoardOverlay::SetSize(float columns, float rows)
{
    // The tile sizes are statics of GameGlobals, so its construction is ensured before they are
    // read.
    GameGlobals::EnsureConstructed();
    const float w = GameGlobals::tileWidth;
    const float h = GameGlobals::tileHeight;
    // Sprite dimensions are a hundred times the position units: with tiles 0.5 wide, 8 columns
    // give a width of 400 here and an x of 2 below.
    const TavroEngine::Vector2 size(w * columns * 100.0f, h * rows * 100.0f);
    Tiled(layerA)->SetDimensions(size);
    Tiled(layerB)->SetDimensions(size);
    TavroEngine::Transform* moved = get_transform();
    const TavroEngine::Vector3 at = moved->get_localPosition();
    // z is carried over, so resizing does not change the overlay's depth.
    moved->set_localPosition(TavroEngine::Vector3(w * columns * 0.5f, h * rows * 0.5f, at.z));
}

void BoardOverlay::SetSprites(String* nameA, String* nameB)
{
    Tiled(layerA)->SetSpriteByName(nameA);
    Tiled(layerB)->SetSpriteByName(nameB);
}

namespace
{
pravik::FieldInfo kBoardOverlayFields[] = {
    PRAVIK_FIELD(BoardOverlay, layerA, pravik::kFieldPublic),
    PRAVIK_FIELD(BoardOverlay, layerB, pravik::kFieldPublic),
    PRAVIK_FIELD(BoardOverlay, materialA, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoardOverlay, materialB, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoardOverlay, scrollA, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoardOverlay, scrollB, pravik::kFieldPrivate),
};
pravik::MethodInfo kBoardOverlayMethods[] = {
    PRAVIK_CTOR(BoardOverlay, kPublicMethod),
    PRAVIK_METHOD(BoardOverlay, Start, kPrivateMethod),
    PRAVIK_METHOD(BoardOverlay, Update, kPrivateMethod),
    PRAVIK_METHOD(BoardOverlay, SetSize, kPublicMethod),
    PRAVIK_METHOD(BoardOverlay, SetSprites, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BoardOverlay, {.image = kGameImage,
                                   .name = "BoardOverlay",
                                   .fields = kBoardOverlayFields,
                                   .methods = kBoardOverlayMethods});

} // namespace game
