/*
 * Shows two counter-turning rings at a trap for as long as a spell alters the trap's cooldown.
 * Attach ties the marker to its trap and places it; from then on Update checks the trap each frame
 * and removes the marker when the trap is gone or its factor is back at 1.
 */
#include "game/effects/TargetMarker.h"

#include "game/plugins/GameMetadata.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;

// Call it before the first Update, with the trap's factor already changed, or that Update destroys
// the marker. The position is read once, so the marker does not follow a trap that moves.
void TargetMarker::Attach(Trap* trap)
{
    target = trap;
    const TavroEngine::Vector2 at = pravik::NotNull(trap)->get_Position();
    get_transform()->set_localPosition(TavroEngine::Vector3(at.x, at.y, 0.0f));
}

void TargetMarker::Update()
{
    // The spell's factor is exactly 1 again once no spell acts on the trap.
    if (!Object::op_Implicit(target) || target->get_CooldownScale() == 1.0f)
        TavroEngine::Object::Destroy(get_gameObject());
    // Scaled by the frame's time, so the turning speed does not depend on the frame rate.
    const float step = TavroEngine::Time::get_deltaTime() * kRingDegreesPerSecond;
    if (Object::op_Implicit(innerRing))
        innerRing->Rotate(0.0f, 0.0f, step);
    if (Object::op_Implicit(outerRing))
        outerRing->Rotate(0.0f, 0.0f, -step);
}

namespace
{
pravik::FieldInfo kTargetMarkerFields[] = {
    PRAVIK_FIELD(TargetMarker, innerRing, pravik::kFieldPublic),
    PRAVIK_FIELD(TargetMarker, outerRing, pravik::kFieldPublic),
    PRAVIK_FIELD(TargetMarker, target, pravik::kFieldPrivate),
};
pravik::MethodInfo kTargetMarkerMethods[] = {
    PRAVIK_CTOR(TargetMarker, kPublicMethod),
    PRAVIK_METHOD(TargetMarker, Attach, kPublicMethod),
    PRAVIK_METHOD(TargetMarker, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TargetMarker, {.image = kGameImage,
                                   .name = "TargetMarker",
                                   .fields = kTargetMarkerFields,
                                   .methods = kTargetMarkerMethods});

} // namespace game
