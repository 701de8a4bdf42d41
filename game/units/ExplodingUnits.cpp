/*
 * Turns an ordinary death into a blast and decides what brings that death about. Both units funnel
 * into Kill(kKilled), one from a collision while it is knocked and the other from reaching its
 * chosen barricade, and the damage itself is done in OnKilled, so a death for another reason makes
 * no blast. The bomber splits its work in two: a coroutine picks or drops a barricade twice a
 * second, and WalkRoute reads that choice whenever it is called. The two share targetBarricade and
 * targetBarricadeCollider, which are set and cleared together.
 */
#include "game/units/ExplodingUnits.h"
#include "game/plugins/Live.h"

#include "game/board/Tile.h"

#include "game/effects/DungeonDecorator.h"
#include "game/hud/MarkerManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/traps/Barricade.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/RaycastHit.h"

namespace game
{

namespace
{
using TavroEngine::Collider2D;
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;

// A layer number, not a mask: queries shift it, so 14 becomes 1 << 14 = 16384, while get_layer is
// compared with it as it stands.
constexpr int32_t kExplodingUnitsBarricadeLayer = 14;
constexpr int32_t kExplosionOrder = 12;
constexpr float kBlastRadius = 0.36f;
constexpr float kBlastDamage = 2.0f;

// The blast's wear on the barricades around it.
void HitBarricades(Vector2 at)
{
    for (Collider2D* collider :
         *TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, 1 << kExplodingUnitsBarricadeLayer))
        if (Live(collider))
            if (Barricade* barricade = collider->GetComponent<Barricade>(); Live(barricade))
                barricade->Hit(1);
}

// A collider may sit off the centre of the body it belongs to, so the body's position is
// preferred; without a live body the transform's position serves, cut down to two dimensions.
Vector2 BodyPosition(Collider2D* collider)
{
    TavroEngine::Rigidbody2D* body = collider->get_attachedRigidbody();
    return Live(body) ? body->get_position()
                      : Vector2::op_Implicit(collider->get_transform()->get_position());
}
} // namespace

void ExplodingUnit::OnCollisionEnter2D(TavroEngine::Collision2D* collision)
{
    // Touching a barricade while walking is harmless; the contact counts only in the knocked
    // state.
    if (state != kKnocked || collision == nullptr)
        return;
    TavroEngine::GameObject* other = collision->get_gameObject();
    if (Live(other) && other->get_layer() == kExplodingUnitsBarricadeLayer)
        Kill(kKilled);
}

void ExplodingUnit::OnKilled(int32_t reason)
{
    if (reason != kKilled)
        return;
    // The position is read once, so the explosion, the unit damage and the barricade wear share
    // one centre.
    const Vector2 at = get_Position();
    DungeonDecorator::SpawnExplosion(at, kExplosionOrder);
    for (Collider2D* collider :
         *TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, 1 << kGroundLayer))
        if (Live(collider))
            if (Unit* unit = collider->GetComponent<Unit>(); Live(unit))
                unit->TakeDamage(0, 0, -1, kBlastDamage);
    HitBarricades(at);
}

void BomberUnit::Ctor()
{
    Unit::Ctor();
    // The search routine reads -1 as no marker yet, so this must be set before Start launches it.
    markerId = -1;
}

void BomberUnit::Start()
{
    Unit::Start();
    // The routine is started by name, so the string must match its row in kBomberMethods.
    StartCoroutine(System::String::New("BarricadeSearchRoutine"));
}

bool BomberUnit::CanSee(Collider2D* collider)
{
    const Vector2 from = get_Position();
    const Vector2 toward = (BodyPosition(collider) - from).get_normalized();
    // The mask holds the barricade layer alone, so nothing but another barricade can hide this
    // one. A cast that meets nothing yields no collider and counts as not seen.
    TavroEngine::RaycastHit2D hit = TavroEngine::Physics2D::CircleCast(
        from, kSightRadius, toward, kSearchRadius, 1 << kExplodingUnitsBarricadeLayer);
    return hit.get_collider() == collider;
}

// The search tests the collider and WalkRoute tests the barricade, so clearing just one would
// leave the bomber walking to a barricade while it looks for another.
void BomberUnit::DropTarget()
{
    targetBarricade = nullptr;
    targetBarricadeCollider = nullptr;
}

pravik::Routine BomberUnit::BarricadeSearchRoutine()
{
    System::String* tag = System::String::New(kBarricadeTag);
    System::String* icon = System::String::New(kTargetIcon);
    while (true)
    {
        // This is a plain null test on purpose: a destroyed collider is still non-null here, so it
        // falls to the other branch and is dropped. The new search then starts one period later,
        // 0.5 s on, with the bomber back on its route meanwhile.
        if (targetBarricadeCollider == nullptr)
        {
            const Vector2 at = get_Position();
            for (Collider2D* collider : *TavroEngine::Physics2D::OverlapCircleAll(
                     at, kSearchRadius, 1 << kExplodingUnitsBarricadeLayer))
            {
                // The first collider to pass all three tests is taken, in the order the query
                // returns them, which need not be the nearest.
                if (!Live(collider) || !collider->CompareTag(tag) || !CanSee(collider))
                    continue;
                if (Live(MarkerManager::Instance))
                {
                    // A bomber adds one marker at its first choice and restarts that same marker
                    // at later ones.
                    if (markerId == -1)
                        markerId = MarkerManager::AddMarker(kMarkerType, at, kMarkerSeconds);
                    else
                        MarkerManager::RestartMarker(markerId, kMarkerSeconds);
                }
                DungeonDecorator::SpawnIconPop(this, icon, kIconSeconds);
                targetBarricade = collider->GetComponent<Barricade>();
                targetBarricadeCollider = collider;
                break;
            }
        }
        // A barricade that broke, or that something now hides, is given up.
        else if (!Live(targetBarricadeCollider) || !CanSee(targetBarricadeCollider))
            DropTarget();
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kSearchPeriod);
    }
}

void BomberUnit::WalkRoute(Tile* tile)
{
    // The barricade can be destroyed between two searches, so it is checked again here before its
    // position is read.
    if (targetBarricade != nullptr && !Live(targetBarricade))
        DropTarget();
    if (targetBarricade == nullptr)
    {
        Unit::WalkRoute(tile);
        return;
    }
    const Vector2 goal = targetBarricade->get_Position();
    SteerToward(goal);
    // The bomber steers first and then measures, and dies strictly inside 0.2; at exactly 0.2 it
    // keeps walking.
    if (Vector2::Distance(get_Position(), goal) < kBlowUpReach)
        Kill(kKilled);
}

void BomberUnit::OnKilled(int32_t reason)
{
    if (reason != kKilled)
        return;
    const Vector2 at = get_Position();
    DungeonDecorator::SpawnExplosion(at, kExplosionOrder);
    for (Collider2D* collider :
         *TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, 1 << kGroundLayer))
    {
        if (!Live(collider))
            continue;
        Unit* unit = collider->GetComponent<Unit>();
        // The bomber lies inside its own circle, so it is skipped along with units already dead.
        if (!Live(unit) || unit == this || unit->get_IsDead())
            continue;
        // One draw sets both push and lift so that they trade off: r = 0 gives strength 80 and
        // lift 9, r = 0.5 gives 115 and 6, and values near 1 approach 150 and 3.
        const float r = Random::Range(0.0f, 1.0f);
        const Vector2 away = (unit->get_Position() - at).get_normalized();
        unit->ApplyKnockback(away.x, away.y, r * 70.0f + 80.0f, (1.0f - r) * 6.0f + 3.0f);
        unit->TakeDamage(0, 0, -1, kBlastDamage);
    }
    HitBarricades(at);
}

namespace
{
pravik::MethodInfo kExplodingMethods[] = {
    PRAVIK_CTOR(ExplodingUnit, kPublicMethod),
    PRAVIK_METHOD(ExplodingUnit, OnKilled, kOverride),
    PRAVIK_METHOD(ExplodingUnit, OnCollisionEnter2D, kPrivateMethod),
};
pravik::FieldInfo kBomberFields[] = {
    PRAVIK_FIELD(BomberUnit, targetBarricade, kKept),
    PRAVIK_FIELD(BomberUnit, targetBarricadeCollider, kKept),
    PRAVIK_FIELD(BomberUnit, markerId, kKept),
};
// BarricadeSearchRoutine needs its row because Start asks for it by name; CanSee and DropTarget
// are called directly and have none.
pravik::MethodInfo kBomberMethods[] = {
    PRAVIK_CTOR(BomberUnit, kPublicMethod),
    PRAVIK_METHOD(BomberUnit, WalkRoute, kOverride),
    PRAVIK_METHOD(BomberUnit, OnKilled, kOverride),
    PRAVIK_METHOD(BomberUnit, Start, kPublicMethod),
    PRAVIK_METHOD(BomberUnit, BarricadeSearchRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ExplodingUnit,
                    {.image = kGameImage, .name = "ExplodingUnit", .methods = kExplodingMethods});
PRAVIK_DEFINE_CLASS(BomberUnit, {.image = kGameImage,
                                 .name = "BomberUnit",
                                 .fields = kBomberFields,
                                 .methods = kBomberMethods});

} // namespace game
