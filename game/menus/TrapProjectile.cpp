/*
 * Stores what a launching trap hands over and moves the projectile to its start; the speed fields
 * are not applied here.
 */
#include "game/menus/TrapProjectile.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Transform.h"

namespace game
{

void TrapProjectile::Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                            TavroEngine::Vector2 flight)
{
    // Launch is virtual: an override that still needs the mount, source and heading stored and the
    // position set has to call this one.
    mountCollider = mount;
    sourceKind = source;
    heading = flight;
    TavroEngine::Transform* transform = get_transform();
    // Only x and y come from `start`, which is read in the parent's space; the local z is kept.
    // With a local z of -2, a start of (3, 4) gives (3, 4, -2).
    const TavroEngine::Vector3 local = transform->get_localPosition();
    transform->set_localPosition(TavroEngine::Vector3(start.x, start.y, local.z));
}

namespace
{
pravik::FieldInfo kProjectileFields[] = {
    PRAVIK_FIELD(TrapProjectile, damage, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapProjectile, marker, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapProjectile, acceleration, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapProjectile, startSpeed, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapProjectile, mountCollider, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapProjectile, sourceKind, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapProjectile, heading, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapProjectile, targetSide, pravik::kFieldPublic),
};
pravik::MethodInfo kProjectileMethods[] = {
    PRAVIK_CTOR(TrapProjectile, kPublicMethod),
    PRAVIK_METHOD(TrapProjectile, Launch, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapProjectile, {.image = kGameImage,
                                     .name = "TrapProjectile",
                                     .fields = kProjectileFields,
                                     .methods = kProjectileMethods});

} // namespace game
