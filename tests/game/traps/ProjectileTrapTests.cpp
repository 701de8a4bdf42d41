// The projectile trap kinds on the 5 x 5 board: the twin gun's barrels, the
// turret's aim and the volley trap's bursts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/board/PrefabLibrary.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/traps/ProjectileTraps.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/traps/TrapScene.h"

namespace GameTests
{
// Every launch of every projectile, in order.
class LoggedProjectile final : public game::KnockbackProjectile
{
    PRAVIK_OBJECT(LoggedProjectile, game::KnockbackProjectile)
public:
    void Ctor() { game::KnockbackProjectile::Ctor(); }
    // The base launch runs first, so the log only takes shots whose launch has finished and whose
    // direction is set. The start point is kept because a flying shot's own position moves on.
    void Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                TavroEngine::Vector2 flight) override
    {
        game::KnockbackProjectile::Launch(mount, source, start, flight);
        launchedFrom = start;
        s_Launched.push_back(this);
    }
    TavroEngine::Vector2 launchedFrom;
    // One log shared by all shots of the class, in launch order. It holds bare pointers, so an
    // entry is good only while its shot lives, and a test clears it before counting afresh.
    static std::vector<LoggedProjectile*> s_Launched;
};
std::vector<LoggedProjectile*> LoggedProjectile::s_Launched;

namespace
{
pravik::FieldInfo kLoggedFields[] = {PRAVIK_FIELD(LoggedProjectile, launchedFrom, pravik::kFieldPublic)};
pravik::MethodInfo kLoggedMethods[] = {
    PRAVIK_CTOR(LoggedProjectile, game::kPublicMethod),
    PRAVIK_METHOD(LoggedProjectile, Launch, game::kVirtualMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(LoggedProjectile, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "LoggedProjectile",
                                       .fields = kLoggedFields,
                                       .methods = kLoggedMethods});
} // namespace GameTests

namespace ProjectileTrapTests
{
namespace
{
using GameTests::LoggedProjectile;
using TavroEngine::Vector2;

// Puts the logging shot behind the projectile ids 0 to 7 and sets up the pool the traps draw from.
// A test places a trap, raises its animation event by hand and reads the launches from the log.
class ProjectileTrapScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        TavroEngine::GameObject* shot = MakeGameObject("Shot", m_Library->get_gameObject());
        shot->AddComponent<TavroEngine::Rigidbody2D>();
        // Shots outlive every test here: the launch log points at them.
        shot->AddComponent<LoggedProjectile>()->lifetime = 1000.0f;
        // All eight ids share one prefab, so the log sees a shot whichever of these ids a trap
        // kind asks for. A test that needs another projectile replaces its slot before it shoots.
        m_Library->prefabs = pravik::Array<TavroEngine::GameObject*>::New(8);
        for (int32_t id = 0; id < 8; ++id)
            m_Library->prefabs->Data()[id] = shot;
        TavroEngine::GameObject* holder = MakeGameObject("ProjectilePool");
        // The holder is inactive while the reserve is added, so the pool's name is already set
        // when the holder becomes active.
        holder->SetActive(false);
        holder->AddComponent<game::SpawnReserve>()->poolName =
            System::String::New(game::Trap::kProjectilePool);
        holder->SetActive(true);
        // The log is static and would otherwise carry entries over from an earlier test in the
        // same process.
        LoggedProjectile::s_Launched.clear();
    }
    void TearDown() override
    {
        // Emptied before the scene is torn down, so no pointer in the log outlasts the scene's
        // objects.
        LoggedProjectile::s_Launched.clear();
        TrapScene::TearDown();
    }
    // The start of a logged shot relative to its trap, which makes the expected offsets
    // independent of the cell. A missing shot raises std::out_of_range through at() instead of
    // reading past the log.
    static Vector2 From(game::Trap* trap, size_t shot)
    {
        return LoggedProjectile::s_Launched.at(shot)->launchedFrom - trap->get_Position();
    }
};

TEST_F(ProjectileTrapScene, TheTwinGunAlternatesItsBarrelsTurnedByItsFacing)
{
    // The offsets for direction 0 are the barrels as authored. Direction 2 keeps x and negates y;
    // direction 1 maps (x, y) to (y, -x), so (0.02, -0.12) becomes (-0.12, -0.02).
    const struct
    {
        int32_t direction;
        Vector2 first, second, flight;
    } cases[] = {
        {0, Vector2(0.02f, -0.12f), Vector2(-0.02f, -0.12f), Vector2(0, -1)},
        {2, Vector2(0.02f, 0.12f), Vector2(-0.02f, 0.12f), Vector2(0, 1)},
        {1, Vector2(-0.12f, -0.02f), Vector2(-0.12f, 0.02f), Vector2(-1, 0)},
    };
    MakeTrapPrefab<game::TwinGunTrap>();
    for (const auto& c : cases)
    {
        LoggedProjectile::s_Launched.clear();
        auto* gun = static_cast<game::TwinGunTrap*>(Place(2, 2, c.direction));
        // The handler is called directly, with no animator or clip, so no animation has to run.
        // Each call fires one barrel, and a freshly placed gun begins with the first.
        gun->OnAnimationEvent(nullptr, nullptr, 0);
        gun->OnAnimationEvent(nullptr, nullptr, 0);
        ASSERT_EQ(LoggedProjectile::s_Launched.size(), 2u);
        EXPECT_NEAR((From(gun, 0) - c.first).get_magnitude(), 0.0f, 1e-5f) << c.direction;
        EXPECT_NEAR((From(gun, 1) - c.second).get_magnitude(), 0.0f, 1e-5f) << c.direction;
        for (LoggedProjectile* shot : LoggedProjectile::s_Launched)
        {
            // Within 0.1 radians of the facing.
            EXPECT_GT(Vector2::Dot(shot->direction, c.flight), std::cos(0.1f) - 1e-5f);
            EXPECT_EQ(shot->damage, gun->damageBonus);
            EXPECT_EQ(shot->mode, 0);
        }
        // Frees the cell for the next case, which places a new gun that starts again at its first
        // barrel.
        m_Board->RemoveOccupant(2, 2);
        EndFrame();
    }
    // Tier 3 marks its shots.
    LoggedProjectile::s_Launched.clear();
    auto* gun = static_cast<game::TwinGunTrap*>(Place(2, 2));
    gun->SetTier(3);
    gun->OnAnimationEvent(nullptr, nullptr, 0);
    EXPECT_EQ(LoggedProjectile::s_Launched.at(0)->mode, 3);
}

TEST_F(ProjectileTrapScene, TheTurretAimsAtTheUnitsInItsAreaAndShootsUnaimedWithoutThem)
{
    MakeTrapPrefab<game::TurretTrap>();
    auto* turret = static_cast<game::TurretTrap*>(Place(2, 2));
    EXPECT_EQ(turret->boltParamA, 0.5f);
    turret->OnAnimationEvent(nullptr, nullptr, 0);
    ASSERT_EQ(LoggedProjectile::s_Launched.size(), 1u);
    // Without a unit in its area the turret shoots from the middle, with no sideways offset. The
    // shots of a pair start 0.05 to either side instead.
    EXPECT_NEAR((From(turret, 0) - Vector2(0.0f, -0.12f)).get_magnitude(), 0.0f, 1e-5f);
    EXPECT_GT(Vector2::Dot(LoggedProjectile::s_Launched[0]->direction, Vector2(0, -1)),
              std::cos(0.05f) - 1e-5f);

    // One unit at tier 3: one bolt at it, one unaimed.
    const struct
    {
        int32_t tier;
        float a, b;
    } tiers[] = {{1, 1.0f, 200.0f}, {2, 2.0f, 400.0f}, {3, 2.0f, 400.0f}};
    // The same turret goes through the tiers in order and stays at tier 3, which the two-bolt
    // check below depends on. Tier 3 leaves both values as tier 2 set them.
    for (const auto& t : tiers)
    {
        turret->SetTier(t.tier);
        EXPECT_EQ(turret->boltParamA, t.a);
        EXPECT_EQ(turret->boltParamB, t.b);
    }
    game::Unit* unit = MakeUnit(turret->get_X() + 0.05f, turret->get_Y() - 0.3f);
    LoggedProjectile::s_Launched.clear();
    turret->OnAnimationEvent(nullptr, nullptr, 0);
    ASSERT_EQ(LoggedProjectile::s_Launched.size(), 2u);
    // The order in the log matters: the aimed bolt comes first, from the right, and the unaimed
    // one second, from the left.
    EXPECT_NEAR((From(turret, 0) - Vector2(0.05f, -0.12f)).get_magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR((From(turret, 1) - Vector2(-0.05f, -0.12f)).get_magnitude(), 0.0f, 1e-5f);
    const Vector2 toUnit = (unit->get_Position() - turret->get_Position()).get_normalized();
    // The aim turns the facing (0, -1) by atan2 + 90 degrees: toward the unit
    // mirrored through the facing's axis.
    const float aim = std::atan2(toUnit.y, toUnit.x) + 90.0f * 0.017453292f;
    const Vector2 aimed(std::sin(aim), -std::cos(aim));
    EXPECT_NEAR((LoggedProjectile::s_Launched[0]->direction - aimed).get_magnitude(), 0.0f, 1e-4f);
    EXPECT_GT(Vector2::Dot(LoggedProjectile::s_Launched[1]->direction, Vector2(0, -1)),
              std::cos(0.05f) - 1e-5f);
}

TEST_F(ProjectileTrapScene, TheTurretsBoltIsAHookCarryingTheTurretAndItsTiersPullAndTick)
{
    TavroEngine::GameObject* hookPrefab = MakeGameObject("Hook", m_Library->get_gameObject());
    hookPrefab->AddComponent<TavroEngine::Rigidbody2D>();
    hookPrefab->AddComponent<game::TetherProjectile>()->lifetime = 10.0f;
    // Only the bolt's slot gets the hook. The other slots keep the logging shot, so a bolt taken
    // from one of them would fail the cast below.
    m_Library->prefabs->Data()[game::TurretTrap::kBoltPrefab] = hookPrefab;
    MakeTrapPrefab<game::TurretTrap>();
    auto* turret = static_cast<game::TurretTrap*>(Place(2, 2));
    turret->SetTier(1);
    auto* hook = pravik::As<game::TetherProjectile>(turret->Shoot(1, Vector2(0.0f, -0.12f), 0.0f));
    ASSERT_NE(hook, nullptr) << "always the bolt prefab, whatever id is asked for";
    EXPECT_EQ(hook->trap, turret);
    // These are the values that tier 1 gives boltParamA and boltParamB: the first becomes the tick
    // damage, the second the pull.
    EXPECT_FLOAT_EQ(hook->tickDamage, 1.0f);
    EXPECT_FLOAT_EQ(hook->pullForce, 200.0f);
    EXPECT_FLOAT_EQ(hook->damage, turret->damageBonus);
    EXPECT_EQ(hook->attackerId, turret->sourceKind);
    EXPECT_NEAR((hook->origin - (turret->get_Position() + Vector2(0.0f, -0.12f))).get_magnitude(), 0.0f,
                1e-5f);
    // The spread passed to Shoot is 0, so the heading is exactly the facing and needs no angular
    // margin.
    EXPECT_NEAR(hook->direction.y, -1.0f, 1e-5f);
}

TEST_F(ProjectileTrapScene, AVolleyBurstFiresItsVolleysOfThreeApartAndStopsWhenDisabled)
{
    const struct
    {
        int32_t tier;
        int32_t volleys;
    } cases[] = {{0, 10}, {3, 22}};
    MakeTrapPrefab<game::VolleyTrap>();
    for (const auto& c : cases)
    {
        auto* volley = static_cast<game::VolleyTrap*>(Place(2, 2));
        // Tiers 1 to 3 are applied one after another, as in play, before the count of 22 is
        // checked. For tier 0 the loop does not run and the trap keeps its 10 volleys.
        for (int32_t tier = 1; tier <= c.tier; ++tier)
            volley->SetTier(tier);
        EXPECT_EQ(volley->volleyCount, c.volleys);
        LoggedProjectile::s_Launched.clear();
        volley->OnAnimationEvent(nullptr, nullptr, 0);
        EXPECT_EQ(LoggedProjectile::s_Launched.size(), 3u) << "the first volley at once";
        // 0.05 s apart, each wait ending on the frame past it.
        Run(0.07 * c.volleys + 0.1, 0.01);
        // The run lasts 0.8 s for 10 volleys and 1.64 s for 22, longer than the 9 or 21 waits need
        // even at 0.06 s each. Equality with 30 or 66 shots also shows that the burst ends by
        // itself.
        EXPECT_EQ(LoggedProjectile::s_Launched.size(), size_t(3 * c.volleys)) << c.tier;
        m_Board->RemoveOccupant(2, 2);
        EndFrame();
    }
    auto* volley = static_cast<game::VolleyTrap*>(Place(2, 2));
    // A count of zero or less suppresses even the volley that otherwise fires at once, and the 0.2
    // s run would reveal one that came late.
    for (int32_t count : {0, -3})
    {
        volley->volleyCount = count;
        LoggedProjectile::s_Launched.clear();
        volley->OnAnimationEvent(nullptr, nullptr, 0);
        Run(0.2, 0.05);
        EXPECT_TRUE(LoggedProjectile::s_Launched.empty()) << count;
    }
    volley->volleyCount = 10;
    LoggedProjectile::s_Launched.clear();
    volley->OnAnimationEvent(nullptr, nullptr, 0);
    // One frame longer than the 0.05 s wait leaves the burst in progress, with most of its ten
    // volleys still to come, when the trap is disabled.
    Frame(0.06);
    volley->Disable(1.0f);
    const size_t fired = LoggedProjectile::s_Launched.size();
    Run(0.5, 0.05);
    EXPECT_EQ(LoggedProjectile::s_Launched.size(), fired);
    // A full burst would be 30 shots. Without this check the equality above would also hold for a
    // burst that had finished before Disable.
    EXPECT_LT(fired, 30u);
}

} // namespace
} // namespace ProjectileTrapTests
