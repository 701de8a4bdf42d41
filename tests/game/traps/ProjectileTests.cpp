// Projectiles on the 5 x 5 board with real 2-D bodies: the flight and its
// speed, the hit masks, what a hit or the lifetime ends, and the kinds'
// own hits: bonus damage, knockback, conditions, shrinking, the tether's
// pull and the spark trail's count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/player/AchievementTracker.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/traps/Barricade.h"
#include "game/traps/Projectile.h"
#include "game/traps/ProjectileTraps.h"
#include "game/units/Condition.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/physics/Physics2DWorld.h"
#include "tests/game/traps/TrapScene.h"
#include <box2d/b2_world.h>

namespace GameTests
{
// Counts its impacts.
class CountedProjectile final : public game::Projectile
{
    PRAVIK_OBJECT(CountedProjectile, game::Projectile)
public:
    void Ctor() { game::Projectile::Ctor(); }
    // The base version is not called, so an impact here does nothing but count.
    void OnImpact() override { ++impacts; }
    // It has no initial value of its own and relies on new objects being zeroed. A pooled shot
    // keeps its count from one flight to the next.
    int32_t impacts;
};

// Notes the damage it takes.
class StruckTrap final : public game::Trap
{
    PRAVIK_OBJECT(StruckTrap, game::Trap)
public:
    void Ctor() { game::Trap::Ctor(); }
    // Adds up the damage without passing it to the base, so the trap's own health plays no part.
    void TakeDamage(float amount) override { taken += amount; }
    float taken;
};

namespace
{
// The tables must come before the class definition that takes them. They sit in an unnamed
// namespace, while the definition stands in GameTests beside its class.
pravik::MethodInfo kStruckTrapMethods[] = {
    PRAVIK_CTOR(StruckTrap, game::kPublicMethod),
    PRAVIK_METHOD(StruckTrap, TakeDamage, game::kVirtualMethod),
};
pravik::FieldInfo kStruckFields[] = {PRAVIK_FIELD(StruckTrap, taken, pravik::kFieldPublic)};
} // namespace
PRAVIK_DEFINE_CLASS(StruckTrap, {.image = game::kGameImage,
                                 .nameSpace = "GameTests",
                                 .name = "StruckTrap",
                                 .fields = kStruckFields,
                                 .methods = kStruckTrapMethods});

namespace
{
pravik::FieldInfo kCountedFields[] = {PRAVIK_FIELD(CountedProjectile, impacts, pravik::kFieldPublic)};
pravik::MethodInfo kCountedMethods[] = {
    PRAVIK_CTOR(CountedProjectile, game::kPublicMethod),
    PRAVIK_METHOD(CountedProjectile, OnImpact, game::kVirtualMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(CountedProjectile, {.image = game::kGameImage,
                                        .nameSpace = "GameTests",
                                        .name = "CountedProjectile",
                                        .fields = kCountedFields,
                                        .methods = kCountedMethods});
} // namespace GameTests

namespace ProjectileTests
{
namespace
{
using game::Projectile;
using GameTests::CountedProjectile;
using TavroEngine::Vector2;

// The tests mostly hand colliders to OnTriggerEnter2D themselves, which fixes the order of hits,
// and leave movement and lifetime to the frames.
class ProjectileScene : public TrapScene
{
protected:
    void TearDown() override
    {
        // Emptied before the base tears the scene down, so no pointer to an object it destroys
        // stays in the list.
        m_Flying.clear();
        TrapScene::TearDown();
    }
    // Each frame the flying projectiles take their update, as the engine
    // gives it.
    void OnFrame() override
    {
        // Destroyed shots stay in the list and are skipped by the first test, despawned ones by
        // the second. A shot listed twice would be updated twice in a frame, so each is added
        // once.
        for (Projectile* projectile : m_Flying)
            if (TavroEngine::Object::op_Implicit(projectile) &&
                projectile->get_gameObject()->get_activeInHierarchy())
                projectile->Update();
    }
    // A projectile of class T with a weightless trigger body.
    template <typename T> T* Make(bool withBody = true)
    {
        TavroEngine::GameObject* made = MakeGameObject("Shot");
        // The body and collider go on before the projectile, which can then find them on its
        // object. Without them the shot has no body to fly with.
        if (withBody)
        {
            made->AddComponent<TavroEngine::Rigidbody2D>();
            made->AddComponent<TavroEngine::CircleCollider2D>();
        }
        T* projectile = made->AddComponent<T>();
        m_Flying.push_back(projectile);
        return projectile;
    }
    template <typename T>
    T* Launched(Vector2 from = Vector2(0.6f, 0.6f), Vector2 heading = Vector2(1.0f, 0.0f))
    {
        T* projectile = Make<T>();
        // No mount and attacker id 7. The shot is already flying when it is returned, so a test
        // that needs other speeds or a lifetime uses Make and launches it itself.
        projectile->Launch(nullptr, 7, from, heading);
        return projectile;
    }
    game::Unit* Bodied(game::Unit* unit)
    {
        // Needed wherever a test reads how a unit is pushed or pulled, since that shows in the
        // body's velocity.
        unit->body = unit->get_gameObject()->AddComponent<TavroEngine::Rigidbody2D>();
        return unit;
    }
    static TavroEngine::Collider2D* ColliderOf(TavroEngine::Component* c)
    {
        // Asks for the base type, so it finds a circle or a box alike.
        return c->GetComponent<TavroEngine::Collider2D>();
    }
    // The pointer itself stays non-null after a destroy; the engine's conversion is what tells
    // whether the object still lives.
    static bool Gone(TavroEngine::Object* o) { return !TavroEngine::Object::op_Implicit(o); }

    // Holds the shots that OnFrame updates, without owning them.
    std::vector<Projectile*> m_Flying;
};

TEST_F(ProjectileScene, ItFliesAtItsLimitOrAcceleratesTowardItWithoutAClamp)
{
    const struct
    {
        // One frame is 0.05 s. At 10 the speed goes 1, 1.5, 2 and stops there. At -10 it goes 3,
        // 2.5, 2, 1.5, 1: at 1.5 it is still above 1.3, so one more whole step is taken and the
        // limit is passed.
        float acceleration, startSpeed, limit;
        float launched, afterOneFrame, settled;
    } cases[] = {
        {0.0f, 9.0f, 5.0f, 5.0f, 5.0f, 5.0f},   // no acceleration: the limit, never changed
        {10.0f, 1.0f, 2.0f, 1.0f, 1.5f, 2.0f},  // speeds up to exactly the limit
        {-10.0f, 3.0f, 1.3f, 3.0f, 2.5f, 1.0f}, // slows down and ends a little below the limit
        {4.0f, 2.0f, 1.0f, 2.0f, 2.0f, 2.0f},   // already past the limit: it stays
    };
    for (const auto& c : cases)
    {
        auto* shot = Make<Projectile>();
        shot->acceleration = c.acceleration;
        shot->startSpeed = c.startSpeed;
        shot->speedLimit = c.limit;
        // Outlasts the 1.05 s of flight measured below, so the lifetime does not end the shot
        // early.
        shot->lifetime = 10.0f;
        // The heading has length 2, yet the speeds below come out unscaled, so only its direction
        // counts.
        shot->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(0.0f, 2.0f));
        EXPECT_NEAR(shot->body->get_velocity().y, c.launched, 1e-5f) << c.acceleration;
        EXPECT_FLOAT_EQ(shot->body->get_velocity().x, 0.0f);
        // The heading points straight up: atan2(2, 0) is 90 degrees, and 90 more makes 180.
        EXPECT_NEAR(shot->get_transform()->get_localEulerAngles().z, 180.0f, 1e-3f) << "atan2 + 90";
        EXPECT_EQ(shot->attackerId, 7);
        Frame(0.05);
        EXPECT_NEAR(shot->body->get_velocity().y, c.afterOneFrame, 1e-4f) << c.acceleration;
        Run(1.0);
        EXPECT_NEAR(shot->body->get_velocity().y, c.settled, 1e-4f) << c.acceleration;
        shot->Finish();
        EndFrame();
    }
}

TEST_F(ProjectileScene, EachTargetTypeHitsItsLayersAndTheTrapLayerUnlessIgnored)
{
    // Ignoring traps takes layer 14 out of a row and nothing else. For type 3 that was the only
    // layer, so its mask becomes empty.
    const struct
    {
        int32_t type;
        bool ignoreTraps;
        std::vector<int32_t> layers;
    } cases[] = {
        {0, false, {14, 15, 18, 23, 24}},
        {0, true, {15, 18, 23, 24}},
        {1, false, {14, 15, 23, 24}},
        {2, false, {14, 18}},
        {2, true, {18}},
        {3, false, {14}},
        {3, true, {}},
        {-1, true, {}},
    };
    // Only the mask is computed and the shot is never launched, so it needs no body.
    auto* shot = Make<Projectile>(false);
    for (const auto& c : cases)
    {
        shot->targetType = c.type;
        shot->ignoreTrapLayer = c.ignoreTraps;
        int32_t expected = 0;
        // One bit for each layer: {14, 18} gives (1 << 14) | (1 << 18).
        for (int32_t layer : c.layers)
            expected |= 1 << layer;
        EXPECT_EQ(shot->GetHitMask(), expected) << c.type << " " << c.ignoreTraps;
    }
}

TEST_F(ProjectileScene, AHitEndsTheFlightOnceEvenWhenASecondTriggerComesInTheSameStep)
{
    auto* shot = Launched<CountedProjectile>();
    game::Unit* first = MakeUnit(0.7f, 0.6f);
    game::Unit* second = MakeUnit(0.72f, 0.6f);
    // Side 0, while the two before it have the default side that the shot hits.
    game::Unit* defender = MakeUnit(0.68f, 0.6f, 0);
    shot->OnTriggerEnter2D(ColliderOf(defender));
    EXPECT_FALSE(shot->spent) << "another side's unit is flown past";
    EXPECT_FLOAT_EQ(defender->get_HP(), 10.0f);
    shot->OnTriggerEnter2D(ColliderOf(first));
    // The destroyed object lasts until the end of the frame, so a second trigger can still reach
    // it. The spent flag is what keeps this unit unharmed.
    shot->OnTriggerEnter2D(ColliderOf(second));
    EXPECT_FLOAT_EQ(first->get_HP(), 7.0f) << "the default damage 3";
    EXPECT_FLOAT_EQ(second->get_HP(), 10.0f) << "the second trigger finds it spent";
    EXPECT_EQ(shot->impacts, 1);
    EXPECT_TRUE(shot->spent);
    shot->Finish();
    EXPECT_EQ(shot->impacts, 1) << "finishing again does nothing";
    // Longer than the default lifetime, so a timer still running from the launch would show up as
    // a second impact.
    Run(1.2);
    EXPECT_EQ(shot->impacts, 1) << "nor does the lifetime's end";
    EXPECT_TRUE(Gone(shot));
}

TEST_F(ProjectileScene, APiercingShotPassesUnitsAndEndsOnATrapOrAnyOtherColliderOfItsMask)
{
    auto* shot = Make<CountedProjectile>();
    shot->piercing = true;
    shot->hitsTraps = true;
    // A fraction on purpose: units take the full 2.5 and are left with 7.5, while the trap takes
    // only 2.
    shot->damage = 2.5f;
    game::Unit* mount = MakeUnit(0.5f, 0.6f);
    // The first argument is the collider the shot starts from. Hits on it are ignored, though this
    // unit would otherwise be a fair target.
    shot->Launch(mount->get_gameObject()->GetComponent<TavroEngine::Collider2D>(), 7, Vector2(0.6f, 0.6f),
                 Vector2(1.0f, 0.0f));
    shot->OnTriggerEnter2D(ColliderOf(mount));
    EXPECT_FLOAT_EQ(mount->get_HP(), 10.0f) << "its own mount is ignored";
    std::vector<game::Unit*> passed;
    for (int i = 0; i < 3; ++i)
    {
        passed.push_back(MakeUnit(0.7f + 0.05f * float(i), 0.6f));
        shot->OnTriggerEnter2D(ColliderOf(passed.back()));
    }
    for (game::Unit* unit : passed)
        EXPECT_FLOAT_EQ(unit->get_HP(), 7.5f);
    // Three hits have neither spent the shot nor caused an impact, so it can still strike the
    // trap.
    EXPECT_FALSE(shot->spent);
    EXPECT_EQ(shot->impacts, 0);

    TavroEngine::GameObject* trapObject = MakeGameObject("Trap");
    // Layer 14 is the one that ignoreTrapLayer takes out of the mask.
    trapObject->set_layer(14);
    trapObject->AddComponent<TavroEngine::BoxCollider2D>();
    auto* trap = trapObject->AddComponent<GameTests::StruckTrap>();
    shot->OnTriggerEnter2D(trapObject->GetComponent<TavroEngine::Collider2D>());
    EXPECT_FLOAT_EQ(trap->taken, 2.0f) << "a trap takes the whole part of the damage";
    EXPECT_EQ(shot->impacts, 1) << "a trap ends even a piercing flight";
    EndFrame();
    EXPECT_TRUE(Gone(shot));

    // Any other collider of its mask ends it too.
    auto* next = Make<CountedProjectile>();
    next->piercing = true;
    next->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    TavroEngine::GameObject* wall = MakeGameObject("Wall");
    // Layer 24 is in the shot's mask though the object is neither unit nor trap. Layer 5 below is
    // in no mask at all.
    wall->set_layer(24);
    wall->AddComponent<TavroEngine::BoxCollider2D>();
    TavroEngine::GameObject* outside = MakeGameObject("Outside");
    outside->set_layer(5);
    outside->AddComponent<TavroEngine::BoxCollider2D>();
    next->OnTriggerEnter2D(outside->GetComponent<TavroEngine::Collider2D>());
    EXPECT_EQ(next->impacts, 0) << "a layer outside the mask";
    next->OnTriggerEnter2D(wall->GetComponent<TavroEngine::Collider2D>());
    EXPECT_EQ(next->impacts, 1);
    EXPECT_TRUE(Gone(shot));
}

TEST_F(ProjectileScene, ItsLifetimeEndsItWithOneImpactAndAZeroLifetimeOnTheNextFrame)
{
    const struct
    {
        float lifetime;
        // The first shot still flies at 0.25 s and has ended by 0.35 s. A zero in the first column
        // means there is no moment in flight to check, because the shot ends within one frame of
        // 0.05 s.
        double stillFlyingAt, goneBy;
    } cases[] = {{0.3f, 0.25, 0.35}, {0.0f, 0.0, 0.05}, {-1.0f, 0.0, 0.05}};
    for (const auto& c : cases)
    {
        auto* shot = Make<CountedProjectile>();
        shot->lifetime = c.lifetime;
        shot->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
        if (c.stillFlyingAt > 0.0)
        {
            Run(c.stillFlyingAt);
            EXPECT_EQ(shot->impacts, 0) << c.lifetime;
            // Runs only the rest, 0.1 s, since 0.25 s have already passed.
            Run(c.goneBy - c.stillFlyingAt);
        }
        else
        {
            Run(c.goneBy);
        }
        EXPECT_EQ(shot->impacts, 1) << c.lifetime;
        EndFrame();
        EXPECT_TRUE(Gone(shot)) << c.lifetime;
    }
}

TEST_F(ProjectileScene, WithoutABodyTheLaunchFailsAloneAndTheShotStillEnds)
{
    auto* shot = Make<CountedProjectile>(false);
    EXPECT_NO_THROW(shot->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f)));
    EXPECT_EQ(shot->body, nullptr);
    // The position is set even though there is no body to give a speed to.
    EXPECT_FLOAT_EQ(shot->get_X(), 0.6f);
    // The lifetime must start without a body too, or a shot that cannot move would stay for good.
    Run(1.05);
    EXPECT_EQ(shot->impacts, 1);
}

TEST_F(ProjectileScene, APooledShotGoesBackToItsPoolAndItsOldLifetimeNeverEndsANewFlight)
{
    TavroEngine::GameObject* holder = MakeGameObject("ProjectilePool");
    // Kept inactive until the pool has its name, so the reserve does not become active without
    // one.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(game::Trap::kProjectilePool);
    holder->SetActive(true);
    TavroEngine::GameObject* prefab = MakeGameObject("PooledShot");
    prefab->AddComponent<TavroEngine::Rigidbody2D>();
    // This flag makes Finish return the shot to the pool instead of destroying it.
    prefab->AddComponent<CountedProjectile>()->pooled = true;
    prefab->SetActive(false);

    auto* shot = pool->Spawn(prefab->get_transform())->GetComponent<CountedProjectile>();
    // This shot does not come from Make, so it is added by hand. The second spawn returns the same
    // object, which must not be added again.
    m_Flying.push_back(shot);
    shot->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    Run(0.5);
    shot->Finish();
    EXPECT_FALSE(pool->IsSpawned(shot->get_transform()));
    EXPECT_FALSE(Gone(shot)) << "despawned, not destroyed";

    auto* again = pool->Spawn(prefab->get_transform())->GetComponent<CountedProjectile>();
    ASSERT_EQ(again, shot) << "the pool hands the same one back";
    again->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    // The first launch is now 1.2 s old, past its lifetime, but the second is only 0.7 s old. A
    // timer left from the first flight would have ended the shot here.
    Run(0.7);
    EXPECT_EQ(again->impacts, 1) << "only the first flight's finish so far";
    // Now the second flight is 1.1 s old and ends on its own lifetime, which makes the second
    // impact.
    Run(0.4);
    EXPECT_EQ(again->impacts, 2);
    EXPECT_FALSE(pool->IsSpawned(again->get_transform()));
}

TEST_F(ProjectileScene, ABonusShotAddsAHundredthOfTheUnitsHealthUpToFiftyButNoneOnTheBoss)
{
    const struct
    {
        int32_t kind;
        float maxHP, bonus;
    } cases[] = {{3, 10.0f, 0.1f}, {3, 800.0f, 8.0f}, {3, 9000.0f, 50.0f}, {25, 800.0f, 0.0f}};
    for (const auto& c : cases)
    {
        auto* shot = Launched<game::DamageBonusProjectile>();
        game::Unit* unit = MakeUnit(0.7f, 0.6f);
        unit->kind = c.kind;
        unit->maxHP = c.maxHP;
        unit->hp = c.maxHP;
        shot->OnTriggerEnter2D(ColliderOf(unit));
        // The default damage of 3 comes on top: a unit of 800 HP ends at 800 - 3 - 8 = 789.
        EXPECT_NEAR(unit->get_HP(), c.maxHP - 3.0f - c.bonus, 1e-3f) << c.kind << " " << c.maxHP;
        EndFrame();
    }
}

TEST_F(ProjectileScene, OnlyModeThreeKnocksALivingUnitBack)
{
    for (int32_t mode : {0, 3})
    {
        auto* shot = Launched<game::KnockbackProjectile>();
        // The mode is read when the shot hits, so it can still be set after the launch.
        shot->mode = mode;
        game::Unit* unit = Bodied(MakeUnit(0.7f, 0.6f));
        shot->OnTriggerEnter2D(ColliderOf(unit));
        EXPECT_FLOAT_EQ(unit->get_HP(), 7.0f);
        // Both sides are booleans, so one line checks that mode 3 knocks the unit back and that
        // mode 0 does not.
        EXPECT_EQ(unit->get_State() == game::Unit::kKnocked, mode == 3) << mode;
        if (mode == 3)
        {
            EXPECT_GT(unit->body->get_velocity().x, 0.0f) << "along the flight";
        }
        EndFrame();
    }
}

TEST_F(ProjectileScene, ConditionShotsLeaveTickingConditionsAndTheShrinkingOneShrinks)
{
    auto* burning = Launched<game::ConditionProjectile>();
    auto* tinted = Launched<game::TintedConditionProjectile>();
    auto* shrinking = Make<game::ShrinkingProjectile>();
    // The shrinking shot scales its sprite as it flies, so the sprite is attached and set before
    // the launch.
    game::px2dBaseSprite::AttachSprite<game::px2dSprite>(shrinking->get_gameObject(), m_Collection, 0);
    shrinking->sprite = shrinking->get_gameObject()->GetComponent<game::px2dBaseSprite>();
    shrinking->lifetime = 1.0f;
    shrinking->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    const struct
    {
        Projectile* shot;
        int32_t type;
        float green;
    } cases[] = {{burning, 4, 0.05f}, {tinted, 4, 0.05f}, {shrinking, 8, 0.3f}};
    for (const auto& c : cases)
    {
        game::Unit* unit = MakeUnit(0.7f, 0.6f);
        c.shot->OnTriggerEnter2D(ColliderOf(unit));
        // Has to hold before the slot is read below, which would otherwise be null.
        ASSERT_TRUE(unit->HasCondition(c.type)) << c.type;
        game::Condition* condition = unit->conditions->Data()[c.type];
        EXPECT_FLOAT_EQ(condition->Duration, 4.0f);
        EXPECT_FLOAT_EQ(condition->Tint.x, 0.15f);
        EXPECT_FLOAT_EQ(condition->Tint.y, c.green);
        EXPECT_FLOAT_EQ(condition->TickInterval, 0.333f);
        EXPECT_FLOAT_EQ(condition->TickDamage, 0.333f);
        EXPECT_EQ(condition->SourceId, 7);
        // The hit itself takes no health. The ticks of 0.333 every 0.333 s then cost about 1 HP a
        // second.
        EXPECT_FLOAT_EQ(unit->get_HP(), 10.0f) << "the condition hurts, not the hit";
    }

    auto* fresh = Make<game::ShrinkingProjectile>();
    game::px2dBaseSprite::AttachSprite<game::px2dSprite>(fresh->get_gameObject(), m_Collection, 0);
    fresh->sprite = fresh->get_gameObject()->GetComponent<game::px2dBaseSprite>();
    fresh->lifetime = 1.0f;
    fresh->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    Run(0.5);
    // Half the lifetime is gone, so half the size is left; the tolerance is one frame of 0.05 s.
    EXPECT_NEAR(fresh->sprite->GetScale().x, 0.5f, 0.051f);
    // Set to zero in mid-flight; the update must then give scale 0 without dividing.
    fresh->lifetime = 0.0f;
    EXPECT_NO_THROW(fresh->Update()) << "no lifetime: nothing to divide by";
    EXPECT_FLOAT_EQ(fresh->sprite->GetScale().x, 0.0f);
}

TEST_F(ProjectileScene, PooledKindsGetBackTheFlightValuesTheirPrefabGave)
{
    TavroEngine::GameObject* shrinkingObject = MakeGameObject("Shrinking");
    // Inactive while the fields are set, so the component first becomes active with the values it
    // has to remember.
    shrinkingObject->SetActive(false);
    shrinkingObject->AddComponent<TavroEngine::Rigidbody2D>();
    auto* shrinking = shrinkingObject->AddComponent<game::ShrinkingProjectile>();
    shrinking->acceleration = 2.0f;
    shrinking->startSpeed = 1.0f;
    shrinking->speedLimit = 4.0f;
    shrinkingObject->SetActive(true);
    shrinking->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    // A burst scales both after the launch, as the grinder's does.
    shrinking->acceleration *= 3.0f;
    // The speeds now stand at 6 and 3. The next Launch has to bring back 2 and 1 before it sets
    // the velocity, or every reuse would fly faster than the last.
    shrinking->startSpeed *= 3.0f;
    shrinking->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(shrinking->acceleration, 2.0f);
    EXPECT_FLOAT_EQ(shrinking->startSpeed, 1.0f);
    EXPECT_NEAR(shrinking->body->get_velocity().x, 1.0f, 1e-5f);

    TavroEngine::GameObject* burningObject = MakeGameObject("Burning");
    burningObject->SetActive(false);
    // No body is needed, because this kind gets its values back on becoming active, not in Launch.
    auto* burning = burningObject->AddComponent<game::ConditionProjectile>();
    burning->speedLimit = 4.0f;
    burning->lifetime = 2.0f;
    burningObject->SetActive(true);
    burning->speedLimit = 9.0f;
    burning->lifetime = 0.1f;
    // Switching off and on does what a despawn and a new spawn do to the object.
    burningObject->SetActive(false);
    burningObject->SetActive(true); // back in use from the pool
    EXPECT_FLOAT_EQ(burning->speedLimit, 4.0f);
    EXPECT_FLOAT_EQ(burning->lifetime, 2.0f);
}

// Adds a placed tier-1 turret, from which the hooks take their damage and pull and whose clip they
// play.
class TetherScene : public ProjectileScene
{
protected:
    void SetUp() override
    {
        ProjectileScene::SetUp();
        // The tracker is static and outlives a scene, so it is cleared before and after each test;
        // an unlock left from another would spoil the checks.
        game::AchievementTracker::Reset();
        // The turret's release clip, held while a hook pulls.
        auto* extra = pravik::JsonText::Deserialize<pravik::Array<game::px2dAnimClip*>*>(
            R"([{"label": "release_1", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 0}])",
            "clips");
        // The array's length is fixed, so a copy one longer is made. The old clips keep their
        // indexes and the new one goes last.
        auto* table = pravik::Array<game::px2dAnimClip*>::New(m_Clips->clipTable->Length() + 1);
        uint32_t at = 0;
        for (game::px2dAnimClip* clip : *m_Clips->clipTable)
            table->Data()[at++] = clip;
        // The JSON gives only the sprite index, so the collection it refers to is set by hand.
        for (game::px2dAnimFrame* frame : *extra->Data()[0]->frameList)
            frame->collection = m_Collection;
        table->Data()[at] = extra->Data()[0];
        m_Clips->clipTable = table;
        // Holds the prefab only until the next line puts the placed turret in its place.
        m_Turret = MakeTrapPrefab<game::TurretTrap>();
        m_Turret = static_cast<game::TurretTrap*>(Place(2, 2));
        m_Turret->SetTier(1);
    }
    void TearDown() override
    {
        game::AchievementTracker::Reset();
        ProjectileScene::TearDown();
    }
    game::TetherProjectile* Hook(Vector2 from)
    {
        auto* hook = Make<game::TetherProjectile>();
        hook->piercing = true;
        // Far longer than any of these tests, so a hook that goes has let go for another reason
        // than its lifetime.
        hook->lifetime = 30.0f;
        // The turret is handed over here, and its tier values are on the hook as soon as the
        // launch returns, so SetTier has to come first.
        hook->Launch(nullptr, 5, m_Turret, from, Vector2(1.0f, 0.0f));
        return hook;
    }
    game::TurretTrap* m_Turret = nullptr;
};

TEST_F(TetherScene, TheHookLatchesDragsTowardItsOriginAndLetsGoPastItsRope)
{
    game::TetherProjectile* hook = Hook(Vector2(0.6f, 0.6f));
    EXPECT_FLOAT_EQ(hook->tickDamage, 1.0f) << "the turret's tier-1 values";
    EXPECT_FLOAT_EQ(hook->pullForce, 200.0f);
    game::Unit* unit = Bodied(MakeUnit(0.8f, 0.6f));
    // Kind 1 raises the pull by half, from 200 to 300, when the hook latches on.
    unit->kind = 1;
    hook->OnTriggerEnter2D(ColliderOf(unit));
    EXPECT_TRUE(hook->attached);
    EXPECT_TRUE(hook->spent);
    EXPECT_FLOAT_EQ(hook->pullForce, 300.0f) << "kind 1 is pulled half again as hard";
    // On a unit this counts the hooks now holding it, and it falls again when one lets go.
    EXPECT_EQ(unit->hitCount, 1);
    EXPECT_NEAR(unit->get_HP(), 10.0f - 3.0f - 1.0f, 1e-4f) << "a tenth of its health as bonus";
    EXPECT_EQ(m_Turret->animator->GetActiveClip()->label->ToUtf8(), "release_1");

    Frame(0.05);
    EXPECT_FLOAT_EQ(hook->get_X(), unit->get_X()) << "the hook rides on the unit";
    // The pull is applied as a force in the update and becomes velocity only when the physics
    // world takes a step.
    GetBox2DWorld()->Step(0.02f, 8, 3);
    EXPECT_LT(unit->body->get_velocity().x, 0.0f) << "dragged back toward the origin";
    EXPECT_FLOAT_EQ(unit->get_HP(), 6.0f) << "one hook does not tick";

    // The rope runs from the origin at x 0.6 to 1.7, a length of 1.1, which is over the limit of
    // 1.
    unit->get_transform()->set_position(TavroEngine::Vector3(1.7f, 0.6f, 0.0f));
    // Set by hand to show that letting go clears it and so frees the turret.
    m_Turret->isActivating = true;
    Frame(0.05);
    EndFrame();
    EXPECT_TRUE(Gone(hook)) << "a rope over one unit long lets go";
    EXPECT_EQ(unit->hitCount, 0);
    EXPECT_FALSE(m_Turret->isActivating);
}

TEST_F(TetherScene, TwoHooksOnOneUnitTickAndANearlyDeadUnitGetsTheFinishingBlow)
{
    game::Unit* unit = Bodied(MakeUnit(0.7f, 0.6f));
    unit->maxHP = 100.0f;
    unit->hp = 100.0f;
    game::TetherProjectile* first = Hook(Vector2(0.6f, 0.6f));
    game::TetherProjectile* second = Hook(Vector2(0.6f, 0.62f));
    first->OnTriggerEnter2D(ColliderOf(unit));
    second->OnTriggerEnter2D(ColliderOf(unit));
    EXPECT_EQ(unit->hitCount, 2);
    const float afterHits = unit->get_HP();
    // Each hook takes 3 plus a tenth of the 100 HP, 13 in all, so two leave 74.
    EXPECT_NEAR(afterHits, 100.0f - 2.0f * (3.0f + 10.0f), 1e-3f);
    // Just past one tick of 0.2 s and short of a second, so each hook takes 1 more and 72 are
    // left.
    Run(0.25);
    EXPECT_NEAR(unit->get_HP(), afterHits - 2.0f * 1.0f, 1e-3f) << "each hook ticks once past 0.2 s";
    unit->hp = 1.5f;
    Run(0.25);
    EXPECT_TRUE(unit->get_IsDead());
    // The hooks notice the death in their next update, and the objects are destroyed only at the
    // end of the frame.
    Frame(0.05);
    EndFrame();
    EXPECT_TRUE(Gone(first));
    EXPECT_TRUE(Gone(second));
}

TEST_F(TetherScene, AHookThatFindsNoUnitLetsGoAfterItsLatchTime)
{
    game::TetherProjectile* hook = Hook(Vector2(0.6f, 0.6f));
    // The latch time lies between 0.35 s and the 0.45 s reached below. The lifetime is 30 s, so it
    // cannot be what ends the hook.
    Run(0.35);
    EXPECT_FALSE(Gone(hook));
    Run(0.1);
    EndFrame();
    EXPECT_TRUE(Gone(hook));
}

TEST_F(TetherScene, TheFourthHookOnOneUnitEarnsItsAchievement)
{
    game::Unit* unit = Bodied(MakeUnit(0.7f, 0.6f));
    unit->maxHP = 1000.0f;
    // Enough to live through every hit: even at 3 + 100 each, four hooks leave 588.
    unit->hp = 1000.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Checked before each hook is added, so it holds with 0, 1, 2 and 3 hooks on the unit and
        // only the fourth unlocks it.
        EXPECT_FALSE(game::AchievementTracker::IsUnlocked(int32_t(game::AchievementId::RepeatHits))) << i;
        Hook(Vector2(0.6f, 0.6f + 0.01f * float(i)))->OnTriggerEnter2D(ColliderOf(unit));
    }
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(int32_t(game::AchievementId::RepeatHits)));
}

TEST_F(ProjectileScene, TheSparkTrailCountsItsKillsAndReportsThemAtItsEnd)
{
    game::AchievementTracker::Reset();
    auto* trail = Make<game::SparkTrailProjectile>();
    trail->piercing = true;
    // Kills a default unit of 10 HP in one hit but leaves the tough one at 80.
    trail->damage = 20.0f;
    trail->lifetime = 5.0f;
    trail->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    // Starts two short of 50, so two kills are enough to reach it.
    trail->hitCount = 48;
    game::Unit* tough = MakeUnit(0.7f, 0.6f);
    tough->maxHP = tough->hp = 100.0f;
    trail->OnTriggerEnter2D(ColliderOf(tough));
    EXPECT_EQ(trail->hitCount, 48) << "a unit left alive is no count";
    trail->OnTriggerEnter2D(ColliderOf(MakeUnit(0.72f, 0.6f)));
    trail->OnTriggerEnter2D(ColliderOf(MakeUnit(0.74f, 0.6f)));
    EXPECT_EQ(trail->hitCount, 50);
    // Reaching 50 is not enough by itself; the count is reported only when the trail finishes.
    EXPECT_FALSE(game::AchievementTracker::IsUnlocked(int32_t(game::AchievementId::BurstCount)));
    trail->Finish();
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(int32_t(game::AchievementId::BurstCount)));
    game::AchievementTracker::Reset();
}

TEST_F(ProjectileScene, AKindTwentyNineUnitEndsTheTrailOnceThoughTheHitGoesOn)
{
    auto* trail = Make<game::SparkTrailProjectile>();
    // Small enough to leave the unit alive, so the two strikes can be read from its health: 10 - 2
    // x 1 = 8.
    trail->damage = 1.0f;
    trail->Launch(nullptr, 7, Vector2(0.6f, 0.6f), Vector2(1.0f, 0.0f));
    game::Unit* giant = MakeUnit(0.7f, 0.6f);
    giant->kind = 29;
    trail->OnTriggerEnter2D(ColliderOf(giant));
    EXPECT_FLOAT_EQ(giant->get_HP(), 8.0f) << "struck twice";
    // Ending the trail does not break off the hit in progress, so this flag is what keeps it from
    // ending a second time.
    EXPECT_TRUE(trail->finished);
    EndFrame();
    EXPECT_TRUE(Gone(trail));
}

} // namespace
} // namespace ProjectileTests
