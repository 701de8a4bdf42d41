/*
 * A barricade that blocks its tile, loses durability to hits and breaks when none is left.
 * OnPlaced takes the tile and builds the health bar; Start then clears the cell of units or breaks
 * at once if one of two special kinds stands there. Hits, repairs and tier changes all go through
 * RefreshDamageLook, which keeps the animation and the bar in step with durability. The destroyed
 * and invulnerable flags decide whether Hit has any effect.
 */
#include "game/traps/Barricade.h"

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HealthBar.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/RouteTrail.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2D.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

void Barricade::Ctor()
{
    Trap::Ctor();
    maxDurability = 3;
    durability = 3;
    // -1 means no marker has been made yet; Hit tests for it.
    markerId = -1;
}

float Barricade::GetHealthFill()
{
    // Keeps a maximum of zero or less out of the division and returns the lowest fill.
    if (maxDurability <= 0)
        return 0.1f;
    // Maps durability onto 0.1 to 0.91, so the bar never looks quite empty while the barricade
    // stands: 3 of 3 gives 0.91, 1 of 3 gives 0.37.
    return float(durability) / float(maxDurability) * 0.81f + 0.1f;
}

void Barricade::RefreshDamageLook()
{
    // The clip is picked by the durability number, not by the fraction: 3 of 3 and 3 of 6 play the
    // same clip. Raising the maximum thus calls for clips with higher numbers.
    PlayAnimation(System::String::Format(kDamageClipFormat, durability));
    if (Object::op_Implicit(healthBar))
    {
        healthBar->SetFill(GetHealthFill());
        ShowHealthBar();
    }
}

void Barricade::ShowHealthBar()
{
    if (Object::op_Implicit(healthBar))
        healthBar->Show();
}

void Barricade::Repair(bool withGrace)
{
    durability = maxDurability;
    RefreshDamageLook();
    if (withGrace)
        StartGrace(kRepairGrace);
}

void Barricade::StartGrace(float seconds)
{
    // Started by name with one boxed float, which has to fit GraceRoutine's single parameter.
    StartCoroutine(System::String::New(kGraceRoutine), pravik::Box(seconds));
}

pravik::Routine Barricade::GraceRoutine(float seconds)
{
    invulnerable = true;
    // Whole flashes of a tenth of a second, with the remainder waited out afterwards so that the
    // grace lasts about the time asked for. For 0.25 seconds that is two flashes, grey 0.7 and
    // then 0.5, and a last wait of 0.05.
    const int32_t steps = int32_t(std::floor(seconds / 0.1f));
    for (int32_t i = 0; i < steps; ++i)
    {
        const float grey = i % 2 == 0 ? 0.7f : 0.5f;
        if (Object::op_Implicit(sprite))
            sprite->SetColor(TavroEngine::Color(grey, grey, grey, 1.0f));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.1f);
    }
    co_yield pravik::New<TavroEngine::WaitForSeconds>(seconds - float(steps) * 0.1f);
    // Checked again after each wait, since the sprite may be gone by the time the routine resumes.
    if (Object::op_Implicit(sprite))
        sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    invulnerable = false;
}

void Barricade::Hit(int32_t amount)
{
    // Hits during grace cost nothing and show nothing. The destroyed test keeps a second hit from
    // running Break again.
    if (destroyed || invulnerable)
        return;
    durability -= amount;
    DungeonDecorator::SpawnDustPuff(6, get_X(), get_Y());
    DungeonDecorator::SpawnSplinters(2, get_X(), get_Y());
    if (Object::op_Implicit(MarkerManager::Instance))
    {
        // One marker per barricade: later hits keep it alive.
        if (markerId == -1)
            markerId = MarkerManager::AddMarker(kAttackMarkerType, get_Position(), kAttackMarkerSeconds);
        else
            MarkerManager::RestartMarker(markerId, kAttackMarkerSeconds);
    }
    // Durability may fall below zero: 2 left and a hit of 5 gives -3, which breaks it just as 0
    // does. The damage look is refreshed only for values above zero.
    if (durability > 0)
        RefreshDamageLook();
    else
        Break();
}

void Barricade::Break()
{
    // Set before anything else, so a hit that arrives while the barricade is being removed is
    // ignored.
    destroyed = true;
    DungeonDecorator::SpawnDustPuff(10, get_X(), get_Y());
    DungeonDecorator::SpawnSplinters(5, get_X(), get_Y());
    DungeonDecorator::SpawnBoneBits(TavroEngine::Random::Range(3, 5), get_Position());
    FieldManager* board = FieldManager::Instance;
    if (!Object::op_Implicit(board) || tile == nullptr)
        return;
    // Kept in a local because the first removal may affect this object, and the cell is still
    // needed afterwards. A cell can hold a trap and a blocking object; if a blocking object
    // remains after the first call, a second one is made.
    Tile* cell = tile;
    board->RemoveOccupant(cell->row, cell->col);
    if (cell->blockingObject != nullptr)
        board->RemoveOccupant(cell->row, cell->col);
}

void Barricade::Start()
{
    Trap::Start();
    RefreshDamageLook();
    const Vector2 at = get_Position();
    // Half a cell each way from the centre, so the query covers the barricade's own cell.
    const Vector2 half(0.5f * FieldManager::kCellWidth, 0.5f * FieldManager::kCellHeight);
    pravik::Array<TavroEngine::Collider2D*>* inCell =
        TavroEngine::Physics2D::OverlapAreaAll(at - half, at + half);
    bool breaker = false;
    if (inCell != nullptr)
        for (TavroEngine::Collider2D* hit : *inCell)
        {
            if (!Object::op_Implicit(hit))
                continue;
            Unit* unit = hit->GetComponent<Unit>();
            if (!Object::op_Implicit(unit))
                continue;
            // These two kinds are not killed but make the barricade give way. The flag is acted on
            // after the loop, so the other units in the cell are still buried whatever the order
            // of the colliders.
            if (unit->kind == kUnbreakableKindA || unit->kind == kUnbreakableKindB)
                breaker = true;
            else
                unit->Kill(Unit::kBuriedByBarricade);
        }
    if (breaker)
    {
        // Needs tile, which OnPlaced sets; without it Break shows its effects but removes nothing.
        // No route is shown for a barricade that has already fallen.
        Break();
        return;
    }
    ShowNewWay();
}

void Barricade::ShowNewWay()
{
    FieldManager* board = FieldManager::Instance;
    Route* route = nullptr;
    // The tests run in this order: route is filled in only once the board is known to exist, and
    // without the route or the trail prefab no trail is drawn.
    if (!Object::op_Implicit(board) || !board->get_Routes()->TryGetValue(kShownRoute, &route) ||
        Object::op_Equality(PrefabLibrary::GetPrefabAt(kWayTrailPrefab), nullptr))
        return;
    for (Tile* start : *route->startTiles)
        RouteTrail::Spawn(kWayTrailPrefab, start, route->number, kWayTrailMode, false);
}

void Barricade::Update()
{
    // Not the firing cycle: a barricade is never ready to fire. While the
    // player builds (the HUD's build bar is open) it shows its health.
    HudController* hud = HudController::Instance;
    if (Object::op_Implicit(hud) && hud->IsBuildBarOpen())
        ShowHealthBar();
}

void Barricade::OnPlaced(Tile* placedOn)
{
    GameGlobals::PlaySfxAt(buildSound, get_X(), get_Y());
    DungeonDecorator::SpawnBuildDust(get_X(), get_Y());
    tile = placedOn;
    // Takes the cell out of the walkable tiles for as long as the flag stays false.
    pravik::NotNull(placedOn)->walkable = false;
    auto* bar = pravik::Cast<TavroEngine::GameObject>(Object::Instantiate(pravik::NotNull(healthBarPrefab)));
    TavroEngine::Transform* placed = pravik::NotNull(bar)->get_transform();
    // Parented first, so the zero position and the shift of 0.12 downwards are relative to the
    // barricade and the bar moves with it.
    placed->set_parent(get_transform());
    placed->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    placed->Translate(Vector3(0.0f, -0.12f, 0.0f));
    healthBar = bar->GetComponent<HealthBar>();
}

void Barricade::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier >= 1 && newTier <= 3)
    {
        // Tiers 1, 2 and 3 give 4, 5 and 6, and the upgrade also restores full durability. Other
        // tiers leave both values alone.
        maxDurability = 3 + newTier;
        durability = maxDurability;
    }
    if (newTier == 3 && tile != nullptr)
    {
        // At tier 3 the barricade moves from the tile's trap slot to its blocking slot. The trap
        // slot is emptied, and the change reported, only if this barricade was in it.
        if (tile->trap == this)
        {
            tile->trap = nullptr;
            FieldManager::NoteTrapCellsChanged();
        }
        tile->blockingObject = this;
        if (Object::op_Implicit(healthBar))
            healthBar->SetPinned(true);
    }
    // Last, so that the clip and the bar show the new durability.
    RefreshDamageLook();
}

namespace
{
pravik::FieldInfo kBarricadeFields[] = {
    PRAVIK_FIELD(Barricade, healthBarPrefab, kPrefabField),
    PRAVIK_FIELD(Barricade, maxDurability, kPrefabField),
    PRAVIK_FIELD(Barricade, durability, kRunField),
    PRAVIK_FIELD(Barricade, destroyed, kRunField),
    PRAVIK_FIELD(Barricade, markerId, kRunField),
    PRAVIK_FIELD(Barricade, healthBar, kRunField),
    PRAVIK_FIELD(Barricade, invulnerable, kRunField),
};
// GraceRoutine is private yet listed, since StartGrace hands over a name and not a function.
pravik::MethodInfo kBarricadeMethods[] = {
    PRAVIK_CTOR(Barricade, kPublicMethod),
    PRAVIK_METHOD(Barricade, Hit, kPublicMethod),
    PRAVIK_METHOD(Barricade, Repair, kPublicMethod),
    PRAVIK_METHOD(Barricade, StartGrace, kPublicMethod),
    PRAVIK_METHOD(Barricade, RefreshDamageLook, kPublicMethod),
    PRAVIK_METHOD(Barricade, ShowHealthBar, kPublicMethod),
    PRAVIK_METHOD(Barricade, GetHealthFill, kPublicMethod),
    PRAVIK_METHOD(Barricade, Start, kVirtualMethod),
    PRAVIK_METHOD(Barricade, Update, kVirtualMethod),
    PRAVIK_METHOD(Barricade, Reload, kVirtualMethod),
    PRAVIK_METHOD(Barricade, OnPlaced, kVirtualMethod),
    PRAVIK_METHOD(Barricade, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(Barricade, GraceRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Barricade, {.image = kGameImage,
                                .name = "Barricade",
                                .fields = kBarricadeFields,
                                .methods = kBarricadeMethods});

} // namespace game
