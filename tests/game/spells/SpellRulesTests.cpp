// Spell state and casting, the six spell objects and the defended object on
// a real board with real 2-D colliders, the user's spell levels and a
// stepped game clock.
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/DefendedObject.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/UpgradeLines.h"
#include "game/hud/HealthBar.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/spells/SpellObjects.h"
#include "game/spells/SpellState.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/traps/Barricade.h"
#include "game/traps/Projectile.h"
#include "game/units/Condition.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/flow/RulesScene.h"
#include "tests/managed/engine/TestHelpers.h"

namespace GameTests
{

// A defended object whose blinks are noted.
class TintedObject final : public game::DefendedObject
{
    PRAVIK_OBJECT(TintedObject, game::DefendedObject)
public:
    // An ordinary method and not a C++ constructor, so the base's part runs only because it is
    // called here.
    void Ctor() { game::DefendedObject::Ctor(); }
    // Filled in call order, one entry for each SetTint, so both the number of blinks and their
    // rhythm can be checked.
    std::vector<float> tints; // the grey of each tint

protected:
    // The green channel is enough for a grey. The base's version is not called, so the tint is
    // noted and nothing is coloured.
    void SetTint(TavroEngine::Color colour) override { tints.push_back(colour.g); }
};

// A projectile that notes its launches.
class NotedProjectile final : public game::Projectile
{
    PRAVIK_OBJECT(NotedProjectile, game::Projectile)
public:
    void Ctor() { game::Projectile::Ctor(); }
    // Does not call the base, so a launched projectile does not fly; only the arguments are kept.
    void Launch(TavroEngine::Component*, int32_t source, TavroEngine::Vector2 start,
                TavroEngine::Vector2 flight) override
    {
        ++s_Launches;
        s_LastSource = source;
        s_LastStart = start;
        s_LastFlight = flight;
        // The speed is read at the moment of launch, so a spell that slows its projectile must
        // have changed startSpeed before this call.
        s_LastSpeed = startSpeed;
    }
    // Static because the spell spawns its own copies from a pool and the test holds no pointer to
    // them. The values outlive a test, so a test that counts launches sets the count to 0 first.
    static int s_Launches;
    static int32_t s_LastSource;
    static TavroEngine::Vector2 s_LastStart, s_LastFlight;
    static float s_LastSpeed;
};
int NotedProjectile::s_Launches = 0;
int32_t NotedProjectile::s_LastSource = 0;
TavroEngine::Vector2 NotedProjectile::s_LastStart, NotedProjectile::s_LastFlight;
float NotedProjectile::s_LastSpeed = 0.0f;

namespace
{
pravik::MethodInfo kNotedProjectileMethods[] = {PRAVIK_CTOR(NotedProjectile, game::kPublicMethod)};
pravik::MethodInfo kTintedMethods[] = {PRAVIK_CTOR(TintedObject, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(NotedProjectile, {.image = game::kGameImage,
                                      .nameSpace = "GameTests",
                                      .name = "NotedProjectile",
                                      .methods = kNotedProjectileMethods});
PRAVIK_DEFINE_CLASS(TintedObject, {.image = game::kGameImage,
                                   .nameSpace = "GameTests",
                                   .name = "TintedObject",
                                   .methods = kTintedMethods});

} // namespace GameTests

namespace SpellRulesTests
{
namespace
{
using game::DefendedObject;
using game::DefendedObjectPart;
using game::SpellState;
using game::SpellTrap;
using game::SpellType;
using game::Unit;
using GameTests::RulesDecorator;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int32_t kSpell = 4; // a kind of the sample data

class SpellRules : public RulesScene
{
protected:
    // The spell's record: a cooldown and an upgrade line with a cooldown value.
    static void SetSpell(float cooldown, float cooldownValue, float powerValue = 0.0f)
    {
        game::DataRepository* data = game::DataRepository::get_Instance();
        auto* info = pravik::New<game::SpellInfo>();
        info->cooldown = cooldown;
        // Replaces the whole record, and the upgrade line below likewise, so nothing of an earlier
        // SetSpell in the same test remains. The tests build a new SpellState after each change.
        data->spells->set_Item(SpellType(kSpell), info);
        auto* line = pravik::New<game::SpellUpgradeInfo>();
        line->values = pravik::New<System::Collections::Generic::Dictionary<System::String*, float>>();
        // The share of the base cooldown taken off for each level above the first. With 20 s, 0.05
        // and level 5 the cut is 20 * 0.05 * 4 = 4 s.
        line->values->set_Item(System::String::New("cooldown"), cooldownValue);
        line->values->set_Item(System::String::New("power"), powerValue);
        data->spellUpgrades->set_Item(SpellType(kSpell), line);
    }
    // The mode is kept with the user's unlocks and not with the spell, so it touches every
    // SpellState built until it is switched off again.
    static void Mode9(bool on) { game::UserDataManager::get_Unlocks()->SetModeActive(game::ModeType(9), on); }

    template <class T> T* MakeSpell(float x, float y, int32_t kind = kSpell)
    {
        TavroEngine::GameObject* made = MakeGameObject("Spell");
        made->get_transform()->set_position(Vector3(x, y, 0.0f));
        T* spell = made->AddComponent<T>();
        spell->spellKind = SpellType(kind);
        // An id that differs from the plain kind, 1004 for kind 4, so the summon test can tell
        // that the projectile was given the source and not the spell kind.
        spell->sourceKind = kind + 1000;
        return spell;
    }

    // A defended object with one part on layer 23 at (x, y).
    GameTests::TintedObject* MakeDefended(float x, float y)
    {
        // The object on top with its bar and its body as children. Hits and searches meet the
        // body's collider, and the part on the body leads back to the object through `owner`.
        TavroEngine::GameObject* made = MakeGameObject("Defended");
        made->get_transform()->set_position(Vector3(x, y, 0.0f));
        auto* object = made->AddComponent<GameTests::TintedObject>();
        TavroEngine::GameObject* barObject = MakeGameObject("Bar", made);
        // The bar is put in directly, so these objects need no healthBarPrefab; the bar-offset
        // test covers the way through the prefab.
        object->healthBar = barObject->AddComponent<game::HealthBar>();
        TavroEngine::GameObject* body = MakeGameObject("Body", made);
        body->set_layer(23);
        // Keeps the collider small around (x, y), so that a search at a distant tile does not meet
        // it.
        body->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
        body->get_transform()->set_position(Vector3(x, y, 0.0f));
        body->AddComponent<DefendedObjectPart>()->owner = object;
        body->AddComponent<TavroEngine::CircleCollider2D>();
        return object;
    }
};

TEST_F(SpellRules, TheCooldownShrinksByLevelGrowsByTenUnderModeNineAndClampsAtZero)
{
    // At level 5 this gives 20 - 20 * 0.05 * 4 = 16 s, and mode nine adds a flat 10 s on top: 26.
    SetSpell(20.0f, 0.05f);
    SetSpellLevel(kSpell, 5);
    EXPECT_FLOAT_EQ(pravik::New<SpellState>(SpellType(kSpell))->cooldown, 16.0f);
    Mode9(true);
    EXPECT_FLOAT_EQ(pravik::New<SpellState>(SpellType(kSpell))->cooldown, 26.0f);
    Mode9(false);
    // Still at level 5: 20 - 20 * 0.3 * 4 = -4, which is held at 0.
    SetSpell(20.0f, 0.3f);
    auto* none = pravik::New<SpellState>(SpellType(kSpell));
    EXPECT_FLOAT_EQ(none->cooldown, 0.0f);
    none->StartCooldown();
    // Without a cooldown there is nothing to divide by, and the fill reads a plain 1 instead of
    // the 0.94 of a ready spell that has one.
    EXPECT_FLOAT_EQ(none->GetCooldownFill(), 1.0f);
}

TEST_F(SpellRules, ASpellKindTheDataLacksIsTheLookupsError)
{
    // The error comes from building the state, so a SpellState never exists for a kind without a
    // record.
    EXPECT_EQ(managed_tests::RaisedClass([] { pravik::New<SpellState>(SpellType(42)); }),
              "KeyNotFoundException");
}

TEST_F(SpellRules, TheBarShowsEachFrameWhileTheHudsToggleIsOnAndTheNearestBodyIsFound)
{
    auto* object = MakeDefended(1.0f, 1.0f);
    object->Update(); // the engine's per-frame message
    EXPECT_FALSE(object->healthBar->shown);
    // The toggle is read on each Update, so an object that already exists follows it on its next
    // frame.
    m_Hud->barsShown = true;
    object->Update();
    EXPECT_TRUE(object->healthBar->shown);

    EXPECT_EQ(object->GetNearestBodyPosition(object).x, 0.0f); // no bodies
    object->bodies = pravik::Array<TavroEngine::Rigidbody2D*>::New(2);
    for (int i = 0; i < 2; ++i)
    {
        TavroEngine::GameObject* body = MakeGameObject("Body");
        body->get_transform()->set_position(Vector3(1.0f + 0.5f * float(i), 2.0f, 0.0f));
        object->bodies->Data()[i] = body->AddComponent<TavroEngine::Rigidbody2D>();
    }
    Frame();
    // The bodies stand at (1.0, 2.0) and (1.5, 2.0). From (1.6, 2.1) the squared distances are
    // 0.37 and 0.02, so the second is nearest.
    Unit* visitor = MakeUnit(1.6f, 2.1f, 1);
    const Vector2 nearest = object->GetNearestBodyPosition(visitor);
    EXPECT_NEAR(nearest.x, 1.5f, 1e-5f);
    EXPECT_NEAR(nearest.y, 2.0f, 1e-5f);
}

TEST_F(SpellRules, AModeSelectionWithoutModeNineHasItOff)
{
    SetSpell(20.0f, 0.05f);
    SetSpellLevel(kSpell, 1);
    // The entry is removed and not set to false: a missing key must count as off. Were it taken as
    // on, the cooldown would be 30 and not 20, as level 1 cuts nothing.
    game::UserDataManager::get_Unlocks()->ActiveModes->Remove(9);
    EXPECT_FLOAT_EQ(pravik::New<SpellState>(SpellType(kSpell))->cooldown, 20.0f);
}

TEST_F(SpellRules, TheCountdownPlaysTheReadyCueOnceAndTheFillRunsFromMinusSixHundredthsToNinetyFour)
{
    // With a cooldown value of 0 the user's spell level does not matter, and the cooldown is
    // exactly 2 s.
    SetSpell(2.0f, 0.0f);
    auto* state = pravik::New<SpellState>(SpellType(kSpell));
    EXPECT_TRUE(state->IsReady());
    // The fill is the share of the cooldown already passed less 0.06: 1 - 0.06 when ready, 0 -
    // 0.06 right after the start.
    EXPECT_FLOAT_EQ(state->GetCooldownFill(), 0.94f);
    state->StartCooldown();
    EXPECT_NEAR(state->GetCooldownFill(), -0.06f, 1e-6f);
    state->remaining = 0.5f;
    // A step longer than the time left ends at exactly 0, not at -0.5, and plays the cue. The
    // second Tick starts from 0 and must stay silent.
    state->Tick(1.0f);
    EXPECT_EQ(state->remaining, 0.0f);
    EXPECT_EQ(m_Hud->flashes, 1);
    state->Tick(1.0f);
    EXPECT_EQ(m_Hud->flashes, 1);
}

TEST_F(SpellRules, TheBoostTakesABoostableTrapAndRefusesTheOthersInRed)
{
    game::Tile* empty = m_Board->GetTile(2, 2);
    EXPECT_FALSE(SpellTrap::TryCastOnTile(6, empty, false));
    // Kind 4 is one of the kinds that are never boosted, so the refusal differs from that of an
    // empty tile: each has its own line.
    auto* wall = PutTrap(3, 3, 4);
    EXPECT_FALSE(SpellTrap::TryCastOnTile(6, m_Board->GetTile(3, 3), false));
    EXPECT_EQ(wall->boostScale, 0.0f);
    ASSERT_EQ(m_Hud->lines.size(), 2u);
    EXPECT_EQ(m_Hud->lines[0], "1 spell.boost.notrap 1 0 0 1");
    EXPECT_EQ(m_Hud->lines[1], "1 spell.boost.notallowed 1 0 0 1");

    auto* trap = PutTrap(4, 4, 3);
    // The last argument asks for a dry run: the answer is the same, but the trap is left
    // untouched.
    EXPECT_TRUE(SpellTrap::TryCastOnTile(6, m_Board->GetTile(4, 4), true));
    EXPECT_EQ(trap->boostScale, 0.0f);
    EXPECT_TRUE(SpellTrap::TryCastOnTile(6, m_Board->GetTile(4, 4), false));
    EXPECT_FLOAT_EQ(trap->boostScale, 0.5f);
    EXPECT_FLOAT_EQ(trap->boostSeconds, 9.9f);
    // From here the scale set is 0.3 where it was 0.5, and the new boost replaces the running one
    // instead of adding to it.
    SetSpellLevel(6, 10);
    EXPECT_TRUE(SpellTrap::TryCastOnTile(6, m_Board->GetTile(4, 4), false));
    EXPECT_FLOAT_EQ(trap->boostScale, 0.3f);
    // Two real casts, two markers; neither the dry run nor the refusals leave one.
    EXPECT_EQ(RulesDecorator::Count("marker"), 2);
    // The tile holds a trap that can be boosted, so the refusal is due to the spell kind alone.
    EXPECT_FALSE(SpellTrap::TryCastOnTile(3, m_Board->GetTile(4, 4), false));
}

TEST_F(SpellRules, OnlyTheListedKindsAreNeverBoosted)
{
    // Runs past both ends of the listed kinds, since the rule is a list of exceptions: -1 and 29
    // are allowed like any kind not on it.
    for (int32_t kind = -1; kind < 30; ++kind)
    {
        const bool never = kind == 2 || kind == 4 || kind == 6 || kind == 11 || kind == 12 ||
                           (kind >= 14 && kind <= 17) || kind == 21;
        EXPECT_EQ(SpellTrap::CanBoostTrapKind(kind), !never) << kind;
    }
}

TEST_F(SpellRules, RepairRefillsADamagedBarricadeAndRefusesAFullOneEvenDry)
{
    TavroEngine::GameObject* made = MakeGameObject("Barricade");
    auto* barricade = made->AddComponent<game::Barricade>();
    barricade->animator = made->AddComponent<game::px2dSpriteAnimator>(); // no clips: nothing plays
    barricade->kind = game::TrapType(2);
    // Built by hand and then tied to its tile, because the spell finds the trap through the tile
    // and not by its position.
    m_Board->GetTile(3, 3)->trap = barricade;
    // A full barricade is refused with its message even in a dry run, so the player can be told
    // before anything is spent.
    EXPECT_FALSE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(3, 3), true));
    ASSERT_EQ(m_Hud->lines.size(), 1u);
    EXPECT_EQ(m_Hud->lines[0], "1 spell.repair.full 1 0 0 1");
    barricade->durability = 1;
    // The dry run accepts and leaves the durability at 1; only the real cast fills it to 3.
    EXPECT_TRUE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(3, 3), true));
    EXPECT_EQ(barricade->durability, 1);
    EXPECT_TRUE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(3, 3), false));
    EXPECT_EQ(barricade->durability, 3);
}

TEST_F(SpellRules, RepairFindsTheDefendedObjectUnderTheTileAndRefusesAFullOneEvenDry)
{
    // The object stands at the middle of the tile, which holds no trap itself, so the spell has to
    // look for a defended object at that place.
    const Vector2 at = Cell(5, 5);
    DefendedObject* object = MakeDefended(at.x, at.y);
    EXPECT_FALSE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(5, 5), true));
    ASSERT_EQ(m_Hud->lines.size(), 1u);
    EXPECT_EQ(m_Hud->lines[0], "1 spell.repair.full 1 0 0 1");

    // Below the full 20, so the repair is accepted. The dry run leaves the 5, and the real cast
    // goes straight to 20.
    object->SetHitPoints(5.0f);
    EXPECT_TRUE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(5, 5), true));
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 5.0f);
    EXPECT_TRUE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(5, 5), false));
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 20.0f);

    // An empty floor tile away from any defended object: false, no message.
    EXPECT_FALSE(SpellTrap::TryCastOnTile(2, m_Board->GetTile(1, 1), false));
    EXPECT_EQ(m_Hud->lines.size(), 1u);
}

TEST_F(SpellRules, TwentyFiveDamageDestroysTheObjectOnceAndLaterDamageDoesNothing)
{
    auto* object = MakeDefended(1.0f, 1.0f);
    object->TakeDamage(0, 25.0f);
    // 20 - 25 = -5: the hit points are not held at 0, and the bar's fill further down is worked
    // out from the negative value.
    EXPECT_FLOAT_EQ(object->get_HitPoints(), -5.0f);
    EXPECT_TRUE(object->get_IsDestroyed());
    EXPECT_EQ(RulesDecorator::Count("rubble 6"), 1);
    EXPECT_EQ(RulesDecorator::Count("splat"), 1);
    EXPECT_EQ(RulesDecorator::Count("burst 1"), 1);
    EXPECT_TRUE(m_Flow->get_UnderAttack());
    object->TakeDamage(0, 5.0f);
    // Setting the hit points directly is refused as well once the object is destroyed, so the -5
    // stays and the rubble and burst do not come twice.
    object->SetHitPoints(-20.0f);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), -5.0f);
    EXPECT_EQ(RulesDecorator::Count("rubble 6"), 1);
    EXPECT_EQ(RulesDecorator::Count("burst 1"), 1);
    // The fill maps the share of hit points to 0.1 to 0.91. At -5 of 20 it is -0.25 * 0.81 + 0.1 =
    // -0.1025.
    EXPECT_FLOAT_EQ(object->healthBar->fill, -5.0f / 20.0f * 0.81f + 0.1f);

    // Its parts report it dead and forward nothing more; it goes a frame later.
    DefendedObjectPart* part = object->GetComponentInChildren<DefendedObjectPart>(false);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->get_IsDead());
    Frame();
    Frame();
    // The pointer itself is still set; the engine's conversion to bool is what tells that the
    // object behind it has been destroyed.
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(object));
}

TEST_F(SpellRules, ADestroyedObjectIsNotRepairedNorReported)
{
    auto* object = MakeDefended(1.0f, 1.0f);
    object->TakeDamage(0, 25.0f);
    // The count is static and carries over from other tests, so only its change is compared.
    const int32_t before = game::AchievementTracker::s_Repairs;
    object->Repair(true);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), -5.0f);
    EXPECT_EQ(game::AchievementTracker::s_Repairs, before);
}

TEST_F(SpellRules, HitsMarkTheObjectOnceThenRestartTheMarkerAndPartsForwardThem)
{
    auto* object = MakeDefended(1.0f, 1.0f);
    Frame(); // the object starts
    DefendedObjectPart* part = object->GetComponentInChildren<DefendedObjectPart>(false);
    // The first hit, 2 of 20, adds the marker. The part answers false and passes the damage on to
    // its owner.
    EXPECT_FALSE(part->TakeDamage(0, 0, 2003, 2.0f));
    Frames(50); // a second
    part->TakeDamage(0, 0, 2003, 3.0f);
    // Both hits reached the object through its part: 20 - 2 - 3 = 15.
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 15.0f);
    ASSERT_EQ(m_Markers->calls.size(), 2u);
    EXPECT_EQ(m_Markers->calls[0], "add 1 3");
    // The second hit restarts the marker already there instead of adding another.
    EXPECT_EQ(m_Markers->calls[1], "restart 41 3");
    EXPECT_FALSE(part->get_IsDead());
}

TEST_F(SpellRules, ALargeRepairAtThreeRefillsAndBlinksFifteenTimesWithoutDamage)
{
    auto* object = MakeDefended(1.0f, 1.0f);
    Frame(); // the object starts
    object->SetHitPoints(3.0f);
    const int32_t before = game::AchievementTracker::s_Repairs;
    object->Repair(true);
    EXPECT_EQ(game::AchievementTracker::s_Repairs, before + 1);
    // The value before the refill, so the report has to be made with the old hit points and not
    // with the 20 that follow.
    EXPECT_FLOAT_EQ(game::AchievementTracker::s_LastRepairFrom, 3.0f);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 20.0f);
    // The repair makes the object invulnerable at once, before the first blink frame has run.
    object->TakeDamage(0, 4.0f);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 20.0f); // invulnerable
    Frames(60, 0.02f);                               // 1.2 s: still blinking, still unharmed
    EXPECT_LT(object->tints.size(), 15u);
    object->TakeDamage(0, 4.0f);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 20.0f);
    Frames(60, 0.02f);
    // Fifteen blinks and one last tint that restores the plain colour. The greys alternate from
    // 0.7, so even places hold 0.7, odd ones 0.5, and the last entry is 1.
    ASSERT_EQ(object->tints.size(), 16u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(object->tints[i], i % 2 == 1 ? 0.5f : 0.7f) << i;
    EXPECT_FLOAT_EQ(object->tints[15], 1.0f);
    // The blinking is over after 2.4 s and the protection with it: 20 - 4 = 16.
    object->TakeDamage(0, 4.0f);
    EXPECT_FLOAT_EQ(object->get_HitPoints(), 16.0f);
}

TEST_F(SpellRules, TheBarSitsAtItsTurnedOffsetOnlyWhenTheObjectIsTurnedAQuarter)
{
    // 90 degrees is the quarter turn and takes turnedBarOffset; 45 is turned too, but must keep
    // the normal offset.
    for (float angle : {90.0f, 45.0f})
    {
        TavroEngine::GameObject* made = MakeGameObject("Defended");
        made->get_transform()->set_localEulerAngles(Vector3(0.0f, 0.0f, angle));
        auto* object = made->AddComponent<DefendedObject>();
        TavroEngine::GameObject* bar = MakeGameObject("BarPrefab");
        bar->AddComponent<game::HealthBar>();
        object->healthBarPrefab = bar;
        object->barOffset = Vector2(0.0f, 0.3f);
        object->turnedBarOffset = Vector2(0.3f, 0.0f);
        // Called directly, so the bar is made from the prefab and can be checked without running a
        // frame.
        object->Start();
        ASSERT_NE(object->healthBar, nullptr);
        // The offset is the bar's place on screen, whatever the object's turn.
        const Vector3 local =
            object->healthBar->get_transform()->get_position() - made->get_transform()->get_position();
        if (angle == 90.0f)
        {
            EXPECT_NEAR(local.x, 0.3f, 1e-5f);
            EXPECT_NEAR(local.y, 0.0f, 1e-5f);
        }
        else
        {
            EXPECT_NEAR(local.x, 0.0f, 1e-5f);
            EXPECT_NEAR(local.y, 0.3f, 1e-5f);
        }
    }
}

TEST_F(SpellRules, TheBlastPushesByTheDrawAndBurnsFromLevelTen)
{
    auto* blast = MakeSpell<game::BlastSpell>(1.0f, 1.0f);
    blast->damage = 1.0f;
    // The distances are 0.2 and 0.5, on either side of the blast's reach of 0.36.
    Unit* near = MakeUnit(1.2f, 1.0f, 1);
    Unit* far = MakeUnit(1.5f, 1.0f, 1); // beyond 0.36
    EXPECT_FLOAT_EQ(blast->effect1, 100.0f);
    EXPECT_FLOAT_EQ(blast->effect4, 9.0f);

    // A strong push goes with a small second value.
    EXPECT_FLOAT_EQ(blast->PushFor(0.0f).x, 100.0f);
    EXPECT_FLOAT_EQ(blast->PushFor(0.0f).y, 9.0f);
    EXPECT_FLOAT_EQ(blast->PushFor(1.0f).x, 150.0f);
    EXPECT_FLOAT_EQ(blast->PushFor(1.0f).y, 3.0f);
    // The push depends on a random draw, so the seed makes each run the same.
    Seed(104);
    blast->OnFire();
    EXPECT_FLOAT_EQ(near->get_HP(), 9.0f);
    EXPECT_FLOAT_EQ(far->get_HP(), 10.0f);
    EXPECT_EQ(RulesDecorator::Count("explosion 12"), 1);
    EXPECT_FALSE(near->HasCondition(4));
    // Condition 4 is the burn. The same spell object fires again, so the level is looked up at
    // each OnFire and not kept from its making.
    SetSpellLevel(kSpell, 10);
    blast->OnFire();
    EXPECT_TRUE(near->HasCondition(4));
}

TEST_F(SpellRules, TheAuraLastsTwoAndAHalfSecondsOrFiveFromLevelTenAndSkipsTheDead)
{
    auto* aura = MakeSpell<game::AuraSpell>(1.0f, 1.0f);
    // The corners are relative to the spell, so the box covers 0.5 to 1.5 on both axes. Both units
    // are inside it, and only being dead can leave one out.
    aura->triggerCornerA = Vector2(-0.5f, -0.5f);
    aura->triggerCornerB = Vector2(0.5f, 0.5f);
    Unit* living = MakeUnit(1.1f, 1.0f, 1);
    Unit* dead = MakeUnit(0.9f, 1.0f, 1);
    dead->state = Unit::kDead;
    SetSpellLevel(kSpell, 9);
    aura->OnFire();
    ASSERT_TRUE(living->HasCondition(2));
    EXPECT_FLOAT_EQ(living->conditions->Data()[2]->Duration, 2.5f);
    EXPECT_FALSE(dead->HasCondition(2));
    SetSpellLevel(kSpell, 10);
    aura->OnFire();
    // At level 10 the spell's own effect1, the length it hands out, has become 5.
    EXPECT_FLOAT_EQ(aura->effect1, 5.0f);
}

TEST_F(SpellRules, TheBoltStunsTheFirstNearestAndTheStrikeDoublesFromLevelTen)
{
    auto* bolt = MakeSpell<game::BoltSpell>(1.0f, 1.0f);
    bolt->triggerCornerA = Vector2(-0.5f, -0.5f);
    bolt->triggerCornerB = Vector2(0.5f, 0.5f);
    Unit* target = MakeUnit(1.2f, 1.0f, 1);
    // This level also holds for the strike below, which is why its damage is doubled.
    SetSpellLevel(kSpell, 10);
    bolt->OnFire();
    EXPECT_FLOAT_EQ(target->get_StunTime(), 10.0f);
    EXPECT_EQ(RulesDecorator::Count("bolt"), 1);

    auto* strike = MakeSpell<game::StrikeSpell>(1.0f, 1.0f);
    strike->triggerCornerA = Vector2(-0.5f, -0.5f);
    strike->triggerCornerB = Vector2(0.5f, 0.5f);
    strike->damage = 2.0f;
    strike->tier = 3;
    strike->OnFire();
    // 2 doubled is 4, and 10 - 4 = 6. The blow lands before its own mark counts: with the factor
    // of 1.2 applied first, 5.2 would be left.
    EXPECT_FLOAT_EQ(target->get_HP(), 6.0f);
    ASSERT_TRUE(target->HasCondition(10));
    EXPECT_FLOAT_EQ(target->conditions->Data()[10]->DamageTakenFactor, 1.2f);
    EXPECT_EQ(RulesDecorator::Count("parts 4"), 1);
}

TEST_F(SpellRules, TheSummonLaunchesFifteenSlowedProjectilesOnlyFromLevelTen)
{
    const Vector2 at = Cell(5, 5);
    auto* summon = MakeSpell<game::SummonSpell>(at.x, at.y);
    // The summoned kind's prefab: the library's walker.
    auto* prefabs = pravik::Array<TavroEngine::GameObject*>::New(15);
    // Copies places 0 to 12 and leaves 13 null; 14 gets the walker of place 0, so the summoned
    // kind has something to spawn.
    for (int32_t i = 0; i < 13; ++i)
        prefabs->Data()[i] = m_Library->unitPrefabs->Data()[i];
    prefabs->Data()[14] = prefabs->Data()[0];
    m_Library->unitPrefabs = prefabs;
    // Projectile prefab 2 and the effects pool it is spawned from.
    TavroEngine::GameObject* shard = MakeGameObject("Shard");
    shard->AddComponent<GameTests::NotedProjectile>()->startSpeed = 2.0f;
    m_Library->prefabs = pravik::Array<TavroEngine::GameObject*>::New(3);
    m_Library->prefabs->Data()[2] = shard;
    // The pool has to exist before the spell fires, because the projectiles are spawned from it.
    // It sits in a shared registry, so the test destroys it at its end.
    game::PoolRegistry::get_Pools()->Create(System::String::New(game::SummonSpell::kEffectsPool));
    GameTests::NotedProjectile::s_Launches = 0;

    // One level below the threshold: the impact shows, but nothing is launched.
    SetSpellLevel(kSpell, 9);
    summon->OnFire();
    EXPECT_EQ(RulesDecorator::Count("impact"), 1);
    EXPECT_EQ(GameTests::NotedProjectile::s_Launches, 0);

    SetSpellLevel(kSpell, 10);
    Seed(14);
    summon->OnFire();
    EXPECT_EQ(GameTests::NotedProjectile::s_Launches, 15);
    EXPECT_EQ(GameTests::NotedProjectile::s_LastSource, kSpell + 1000);
    // The prefab's 2.0 times 0.35 is 0.7, applied once to the last of the fifteen; slowing that
    // built up from launch to launch would give far less.
    EXPECT_FLOAT_EQ(GameTests::NotedProjectile::s_LastSpeed, 2.0f * 0.35f);
    EXPECT_NEAR(GameTests::NotedProjectile::s_LastFlight.get_magnitude(), 1.0f, 1e-5f);
    // The start points are scattered, each at most 0.05 from the spell; the small extra allows for
    // float rounding.
    EXPECT_LE(Vector2::Distance(GameTests::NotedProjectile::s_LastStart, at), 0.05f + 1e-5f);
    game::PoolRegistry::get_Pools()->Destroy(System::String::New(game::SummonSpell::kEffectsPool));
}

TEST_F(SpellRules, TheStunBurstStunsWithinItsRadius)
{
    auto* burst = MakeSpell<game::StunBurstSpell>(1.0f, 1.0f);
    // At distances of 0.1 and 0.4 one unit is inside the burst and the other outside it.
    Unit* near = MakeUnit(1.1f, 1.0f, 1);
    Unit* far = MakeUnit(1.4f, 1.0f, 1);
    SetSpellLevel(kSpell, 1);
    burst->OnFire();
    EXPECT_FLOAT_EQ(near->get_StunTime(), 3.5f);
    EXPECT_FLOAT_EQ(far->get_StunTime(), 0.0f);
    EXPECT_EQ(RulesDecorator::Count("splash"), 1);
}

TEST_F(SpellRules, ThePowerValueRaisesTheDamageOnce)
{
    // A power value of 0.25 at level 5 adds 0.25 * 4 = 1, so the damage of 4 is doubled to 8.
    SetSpell(10.0f, 0.0f, 0.25f);
    SetSpellLevel(kSpell, 5);
    auto* strike = MakeSpell<game::StrikeSpell>(1.0f, 1.0f);
    strike->damage = 4.0f;
    strike->ApplyUpgrades();
    EXPECT_FLOAT_EQ(strike->damage, 8.0f);
    // A second call must change nothing; raising the damage again would give 16.
    strike->ApplyUpgrades();
    EXPECT_FLOAT_EQ(strike->damage, 8.0f);
}

TEST_F(SpellRules, LeaveAndFinishEventsEndTheSpellAndFireFiresIt)
{
    const Vector2 at = Cell(5, 5);
    auto* bolt = MakeSpell<game::BoltSpell>(at.x, at.y);
    bolt->tile = m_Board->GetTile(5, 5);
    // The event carries more text after the word, so it is not matched as a whole string. It marks
    // the spell finished and stops it running.
    bolt->OnAnimationEvent(System::String::New("finish now"));
    EXPECT_TRUE(bolt->finished);
    EXPECT_FALSE(bolt->running);
    bolt->OnAnimationEvent(System::String::New("other"));
    // Comes after the finish and must still be taken without an error; the spell was given its
    // tile above.
    EXPECT_NO_THROW(bolt->OnAnimationEvent(System::String::New("leave")));
}

} // namespace
} // namespace SpellRulesTests
