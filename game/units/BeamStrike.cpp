/*
 * Plays one beam strike from firing to its own destruction. Fire places the beam, turns the pivot
 * and starts StrikeRoutine, which times the swelling, the cast, the damage and the shrinking.
 * Update runs alongside it and scrolls the layers. The two meet in the width field: the routine
 * writes it and Update applies it to the layers. Update has nothing to scroll until Fire has
 * created scrollOffsets.
 */
#include "game/units/BeamStrike.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/RaycastHit.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Half of pi: over this range the sine runs from 0 to 1, fast at first and slowing towards the
// end.
constexpr float kBeamStrikeQuarterTurn = 1.5707964f;
// One bit for each of the two unit layers, so the cast passes over everything on other layers.
constexpr int32_t kBeamStrikeUnitLayers = (1 << Unit::kGroundLayer) | (1 << Unit::kFlyingLayer);

int32_t LayerCount(System::Collections::Generic::List<px2dTiledSprite*>* layers)
{
    return layers == nullptr ? 0 : layers->get_Count();
}
} // namespace

void BeamStrike::Ctor()
{
    GameBehaviour::Ctor();
    // Equal to the width at which the swell in StrikeRoutine begins, so there is no jump when it
    // starts.
    width = 2.0f;
}

void BeamStrike::Fire(Vector2 start, Vector2 target)
{
    DungeonDecorator::SpawnBurst(start);
    // A target on the start point gives no direction: the beam stands on the start.
    const Vector2 d = (target - start).get_normalized();
    // The distance to the target does not matter, only its direction: from (0, 0) towards (3, 4)
    // the direction is (0.6, 0.8) and the beam stands at (6, 8).
    const Vector2 at = start + d * kReach;
    set_Position(at.x, at.y);
    startPoint = start;
    const int32_t count = LayerCount(layers);
    scrollOffsets = pravik::Array<float>::New(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (px2dTiledSprite* layer = layers->get_Item(i); Live(layer))
            layer->SetDimensions(Vector2(width, kLayerLength));
    // The angle points from the target back to the start, in degrees, less 90. A target straight
    // below the start gives 90 - 90 = 0, no turn; one straight to the right gives 180 - 90 = 90.
    if (Live(pivot))
        pivot->Rotate(0.0f, 0.0f, std::atan2(start.y - target.y, start.x - target.x) * 57.29578f - 90.0f);
    StartCoroutine(System::String::New("StrikeRoutine"));
}

void BeamStrike::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    // The smaller of the two counts keeps the index inside both, also when the list has changed
    // since Fire or Fire has not run.
    const int32_t count =
        std::min(LayerCount(layers), scrollOffsets == nullptr ? 0 : int32_t(scrollOffsets->Length()));
    for (int32_t i = 0; i < count; ++i)
    {
        px2dTiledSprite* layer = layers->get_Item(i);
        if (!Live(layer))
            continue;
        // Each further layer scrolls faster: 200 a second for layer 0, 300 for layer 1, 400 for
        // layer 2.
        const float s = (float(i) * 0.5f + 1.0f) * 200.0f * dt;
        layer->get_transform()->Translate(Vector3(0.0f, -s / 100.0f, 0.0f));
        float& offset = scrollOffsets->Data()[i];
        offset += s;
        // The layer grows by as much as it has scrolled, and this is also where a new width
        // becomes visible.
        layer->SetDimensions(Vector2(width, offset + kLayerLength));
    }
}

pravik::Routine BeamStrike::StrikeRoutine()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.5f);
    // Swell from 2 to 16 over 0.06 s, a step a frame.
    for (float t = 0.0f;;)
    {
        t += TavroEngine::Time::get_deltaTime();
        // The clamp makes the last step land on exactly 1 however long the frame was, so the swell
        // ends at 16. Halfway, at 0.03 s, the width is about 11.9.
        const float e = std::clamp(t / 0.06f, 0.0f, 1.0f);
        width = std::sin(e * kBeamStrikeQuarterTurn) * 14.0f + 2.0f;
        if (t >= 0.06f)
            break;
        co_yield nullptr;
    }
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.1f);
    // The cast runs from the beam's far position back towards the start. That start is kReach = 10
    // away and the cast is 15 long, so it reaches 5 beyond it.
    const Vector2 from = get_Position();
    auto* hits = TavroEngine::Physics2D::CircleCastAll(
        from, kCastRadius, (startPoint - from).get_normalized(), kCastLength, kBeamStrikeUnitLayers);
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.1f);
    // The hits of the cast made 0.1 s ago; a unit hit twice takes it twice.
    for (const TavroEngine::RaycastHit2D& hit : *hits)
    {
        // A unit may have been destroyed during the wait since the cast, so the transform and its
        // object are tested before use.
        TavroEngine::Transform* struck = hit.get_transform();
        if (!Live(struck) || !Live(struck->get_gameObject()))
            continue;
        if (Unit* unit = struck->get_gameObject()->GetComponent<Unit>(); Live(unit))
            unit->TakeDamage(0, 0, -1, kDamage);
    }
    // Shrink from 16 to 0 over 0.3 s, from this frame on.
    for (float t = 0.0f;;)
    {
        t += TavroEngine::Time::get_deltaTime();
        const float e = std::clamp(t / 0.3f, 0.0f, 1.0f);
        // Starts at the 16 where the swell ended and falls quickly at first: about 4.7 at half
        // time, 0 at the end.
        width = (std::sin(-e * kBeamStrikeQuarterTurn) + 1.0f) * 16.0f;
        if (t >= 0.3f)
            break;
        co_yield nullptr;
    }
    Object::Destroy(get_gameObject());
}

namespace
{
pravik::FieldInfo kBeamFields[] = {
    PRAVIK_FIELD(BeamStrike, pivot, pravik::kFieldPublic),
    PRAVIK_FIELD(BeamStrike, layers, pravik::kFieldPublic),
    PRAVIK_FIELD(BeamStrike, startPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(BeamStrike, scrollOffsets, pravik::kFieldPrivate),
    PRAVIK_FIELD(BeamStrike, width, pravik::kFieldPrivate),
};
// Fire starts StrikeRoutine by its name as text, so a rename has to cover that text as well as
// this entry.
pravik::MethodInfo kBeamMethods[] = {
    PRAVIK_CTOR(BeamStrike, kPublicMethod),
    PRAVIK_METHOD(BeamStrike, Fire, kPublicMethod),
    PRAVIK_METHOD(BeamStrike, Update, kPrivateMethod),
    PRAVIK_METHOD(BeamStrike, StrikeRoutine, kPrivateMethod),
    PRAVIK_METHOD(BeamStrike, get_Width, kAccessorMethod),
    PRAVIK_METHOD(BeamStrike, set_Width, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    BeamStrike, {.image = kGameImage, .name = "BeamStrike", .fields = kBeamFields, .methods = kBeamMethods});

} // namespace game
