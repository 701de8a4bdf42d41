/*
 * Runs the placement preview, a trap's range display and two small helper behaviours, none of
 * which call each other. A PlacementMarker is opened with Show; SetPlacementState then tints the
 * preview and decides which arrows are active, and SelectDirection accepts only an arrow left
 * active, so the state has to be set before a direction is chosen. A RangeIndicator finds its
 * parts in Awake, or in Attach if that runs first, and Attach turns a trap's range corners into a
 * size and a position. The tables at the end describe the classes to the managed runtime.
 */
#include "game/hud/RangeIndicator.h"

#include <cmath>

#include "game/board/Tile.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Quaternion.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

void PlacementMarker::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // -1 stands for no choice, since 0 already names the first arrow.
    selectedDirection = -1;
}

// The two flags are only stored here and take effect in the next SetPlacementState. Until then the
// arrows keep the colour and active state of the previous use.
void PlacementMarker::Show(System::String* previewSprite, bool wall, bool faces)
{
    get_gameObject()->SetActive(true);
    px2dBaseSprite* shown = pravik::NotNull(preview);
    shown->SetSpriteByName(previewSprite);
    selectedDirection = -1;
    wallMounted = wall;
    directional = faces;
    // SetRotation or SelectDirection may have left the preview turned, so each showing starts from
    // angle 0.
    shown->get_transform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, 0.0f));
}

// Turns only the preview; the chosen direction and the arrow colours stay as they are.
void PlacementMarker::SetRotation(int32_t angle)
{
    pravik::NotNull(preview)->get_transform()->set_localRotation(
        TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, float(angle)));
}

void PlacementMarker::Hide()
{
    get_gameObject()->SetActive(false);
}

// Tints the preview, then resets each arrow to the idle colour and decides whether it is active.
// selectedDirection is kept, so a highlight returns only with another SelectDirection call.
void PlacementMarker::SetPlacementState(int32_t state, int32_t blocked)
{
    if (state == -1)
        return;
    pravik::NotNull(preview)->SetColor(state == 0 ? kAcceptedTint : kRefusedTint);
    pravik::Array<px2dBaseSprite*>* list = pravik::NotNull(arrows);
    for (uint32_t i = 0; i < list->Length(); ++i)
    {
        px2dBaseSprite* arrow = pravik::NotNull(list->Data()[i]);
        arrow->SetColor(kIdleArrow);
        // A set bit i blocks side i: with blocked = 5 (bits 0 and 2) a refused directional wall
        // kind shows arrows 1 and 3. The test i >= 32 comes first because shifting a 32-bit int
        // that far is undefined; such arrows count as clear.
        const bool clear = i >= 32 || (blocked & (1 << i)) == 0;
        arrow->get_gameObject()->SetActive(state != 0 && directional && (!wallMounted || clear));
    }
}

void PlacementMarker::SelectDirection(int32_t chosen)
{
    pravik::Array<px2dBaseSprite*>* list = pravik::NotNull(arrows);
    if (chosen == -1)
    {
        selectedDirection = -1;
    }
    else
    {
        // A refused direction returns before anything is written, so the earlier choice, rotation
        // and colours all survive. After state 0 every arrow is inactive and each direction is
        // refused.
        if (chosen < 0 || uint32_t(chosen) >= list->Length() ||
            !pravik::NotNull(list->Data()[chosen])->get_gameObject()->get_activeSelf())
            return;
        selectedDirection = chosen;
        // The preview's z angle by direction: direction 1, for instance, turns it to 90 degrees.
        // An index past the table gets 0.
        static constexpr float kAngles[4] = {270.0f, 90.0f, 0.0f, 180.0f};
        const float angle = chosen < 4 ? kAngles[chosen] : 0.0f;
        pravik::NotNull(preview)->get_transform()->set_localRotation(
            TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, angle));
    }
    // With chosen == -1 no index matches, so this same loop also clears the highlight. The preview
    // keeps its last angle in that case.
    for (uint32_t i = 0; i < list->Length(); ++i)
        pravik::NotNull(list->Data()[i])->SetColor(int32_t(i) == chosen ? kChosenArrow : kIdleArrow);
}

void RangeIndicator::Awake()
{
    CacheParts();
    get_gameObject()->SetActive(false);
}

// The marker child may be missing, which Attach allows for; the sprite is required there.
void RangeIndicator::CacheParts()
{
    sprite = GetComponent<px2dSlicedSprite>();
    marker = get_transform()->FindChildByName(System::String::New(kMarkerName));
}

bool RangeIndicator::IsShown()
{
    return get_gameObject()->get_activeSelf();
}

void RangeIndicator::Show()
{
    if (!IsShown())
        get_gameObject()->SetActive(true);
}

void RangeIndicator::Hide()
{
    if (IsShown())
        get_gameObject()->SetActive(false);
}

void RangeIndicator::Attach(Trap* owner)
{
    trap = pravik::NotNull(owner);
    // A clone made while its prefab was inactive has not woken yet.
    if (!TavroEngine::Object::op_Implicit(sprite))
        CacheParts();
    // The corners are offsets from the trap and may come in either order, as fabs and the average
    // treat both alike. Corners (-1, -0.5) and (1, 1.5) give 204 by 204 layout units, centred 0.5
    // above the trap.
    const Vector2 a = owner->rangeCornerA, b = owner->rangeCornerB;
    // Each side truncated to whole layout units, 4 wider than the area.
    const int32_t width = int32_t(std::fabs(a.x - b.x) * 100.0f + 4.0f);
    const int32_t height = int32_t(std::fabs(a.y - b.y) * 100.0f + 4.0f);
    pravik::NotNull(sprite)->SetDimensions(Vector2(float(width), float(height)));
    TavroEngine::Transform* own = get_transform();
    const float z = own->get_localPosition().z;
    own->set_localPosition(
        Vector3(owner->get_X() + (a.x + b.x) * 0.5f, owner->get_Y() + (a.y + b.y) * 0.5f, z));
    // Without a marker child the indicator is complete at this point.
    if (!TavroEngine::Object::op_Inequality(marker, nullptr))
        return;
    auto* barracks = pravik::As<BarracksTrap>(owner);
    if (barracks == nullptr)
    {
        marker->get_gameObject()->SetActive(false);
        return;
    }
    marker->get_gameObject()->SetActive(true);
    Tile* rally = barracks->rallyTile;
    // The marker is a child, so its world position is set after the indicator has moved; the other
    // way round, that move would carry it off the rally tile. A barracks without a rally tile
    // leaves the marker visible where it was.
    if (TavroEngine::Object::op_Inequality(rally, nullptr))
    {
        const float markerZ = marker->get_position().z;
        marker->set_position(Vector3(rally->get_X(), rally->get_Y(), markerZ));
    }
}

// Takes the whole game object along, not just this behaviour.
void SelfDestroyer::DestroySelf()
{
    TavroEngine::Object::Destroy(get_gameObject());
}

void Rotator::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    speed = 5.0f;
}

void Rotator::Update()
{
    // Scaling by the frame time keeps the turn independent of the frame rate: at the default speed
    // of 5 a full turn takes 72 seconds.
    get_transform()->Rotate(0.0f, speed * TavroEngine::Time::get_deltaTime(), 0.0f);
}

namespace
{
// Despite the prefix, this table and the next belong to PlacementMarker; RangeIndicator has its
// own pair below.
pravik::FieldInfo kRangeIndicatorMarkerFields[] = {
    PRAVIK_FIELD(PlacementMarker, preview, pravik::kFieldPublic),
    PRAVIK_FIELD(PlacementMarker, arrows, pravik::kFieldPublic),
    PRAVIK_FIELD(PlacementMarker, directional, pravik::kFieldPrivate),
    PRAVIK_FIELD(PlacementMarker, wallMounted, pravik::kFieldPrivate),
    PRAVIK_FIELD(PlacementMarker, selectedDirection, pravik::kFieldPrivate),
};
pravik::MethodInfo kRangeIndicatorMarkerMethods[] = {
    PRAVIK_CTOR(PlacementMarker, kPublicMethod),
    PRAVIK_METHOD(PlacementMarker, Show, kPublicMethod),
    PRAVIK_METHOD(PlacementMarker, SetRotation, kPublicMethod),
    PRAVIK_METHOD(PlacementMarker, Hide, kPublicMethod),
    PRAVIK_METHOD(PlacementMarker, get_SelectedDirection, kAccessorMethod),
    PRAVIK_METHOD(PlacementMarker, SetPlacementState, kPublicMethod),
    PRAVIK_METHOD(PlacementMarker, SelectDirection, kPublicMethod),
};
pravik::FieldInfo kRangeIndicatorFields[] = {
    PRAVIK_FIELD(RangeIndicator, sprite, pravik::kFieldPrivate),
    PRAVIK_FIELD(RangeIndicator, trap, pravik::kFieldPrivate),
    PRAVIK_FIELD(RangeIndicator, marker, pravik::kFieldPrivate),
};
pravik::MethodInfo kRangeIndicatorMethods[] = {
    PRAVIK_CTOR(RangeIndicator, kPublicMethod),
    PRAVIK_METHOD(RangeIndicator, Awake, kPrivateMethod),
    PRAVIK_METHOD(RangeIndicator, IsShown, kPublicMethod),
    PRAVIK_METHOD(RangeIndicator, Show, kPublicMethod),
    PRAVIK_METHOD(RangeIndicator, Hide, kPublicMethod),
    PRAVIK_METHOD(RangeIndicator, Attach, kPublicMethod),
};
pravik::MethodInfo kDestroyerMethods[] = {
    PRAVIK_CTOR(SelfDestroyer, kPublicMethod),
    PRAVIK_METHOD(SelfDestroyer, DestroySelf, kPublicMethod),
};
pravik::FieldInfo kRotatorFields[] = {PRAVIK_FIELD(Rotator, speed, pravik::kFieldPublic)};
pravik::MethodInfo kRotatorMethods[] = {
    PRAVIK_CTOR(Rotator, kPublicMethod),
    PRAVIK_METHOD(Rotator, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlacementMarker, {.image = kGameImage,
                                      .name = "PlacementMarker",
                                      .fields = kRangeIndicatorMarkerFields,
                                      .methods = kRangeIndicatorMarkerMethods});
PRAVIK_DEFINE_CLASS(RangeIndicator, {.image = kGameImage,
                                     .name = "RangeIndicator",
                                     .fields = kRangeIndicatorFields,
                                     .methods = kRangeIndicatorMethods});
// SelfDestroyer has no fields of its own, so its description names only methods.
PRAVIK_DEFINE_CLASS(SelfDestroyer,
                    {.image = kGameImage, .name = "SelfDestroyer", .methods = kDestroyerMethods});
PRAVIK_DEFINE_CLASS(
    Rotator, {.image = kGameImage, .name = "Rotator", .fields = kRotatorFields, .methods = kRotatorMethods});

} // namespace game
