// The firing cycle on a 5 x 5 board with real 2-D physics: directions,
// the trigger area's query, the countdown on scaled time, activation clips,
// areas stopped at walls and projectiles.
#include <gtest/gtest.h>
#include <vector>

#include "game/board/Tile.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/Random.h"
#include "tests/game/traps/TrapScene.h"

namespace TrapFiringTests
{
namespace
{
using game::Trap;
using game::TrapType;
using TavroEngine::Vector2;

class TrapFiring : public TrapScene
{
};

TEST_F(TrapFiring, DirectionsTurnTheAuthoredAreasAndTheTrap)
{
    // The corners turn by swapping and negating coordinates: direction 1 gives (y, x), 2 gives (x,
    // -y) and 3 gives (-y, -x). This differs from TurnOffset, which gives (y, -x) for direction 1.
    // A direction outside 0 to 3, such as 7, is stored as given but turns nothing.
    const struct
    {
        int32_t direction;
        Vector2 a, b;
        float rotation;
    } cases[] = {
        {0, Vector2(-0.06f, -0.5f), Vector2(0.06f, 0.0f), 0.0f},
        {1, Vector2(-0.5f, -0.06f), Vector2(0.0f, 0.06f), -90.0f},
        {2, Vector2(-0.06f, 0.5f), Vector2(0.06f, -0.0f), -180.0f},
        {3, Vector2(0.5f, 0.06f), Vector2(-0.0f, -0.06f), -270.0f},
        {7, Vector2(-0.06f, -0.5f), Vector2(0.06f, 0.0f), 0.0f},
    };
    for (const auto& c : cases)
    {
        // The last argument holds back the trap's start, which would halve the corners. The values
        // below therefore reach SetDirection as written.
        Trap* trap = Place(2, 2, 0, false);
        trap->triggerCornerA = Vector2(-0.06f, -0.5f);
        trap->triggerCornerB = Vector2(0.06f, 0.0f);
        // SetDirection turns the corners the trap holds at that moment, so they have to be
        // assigned before the call.
        trap->SetDirection(c.direction);
        EXPECT_EQ(trap->get_Direction(), c.direction);
        EXPECT_EQ(trap->triggerCornerA, c.a) << c.direction;
        EXPECT_EQ(trap->triggerCornerB, c.b) << c.direction;
        EXPECT_EQ(trap->rotation, c.rotation) << c.direction;
        const float z = trap->get_transform()->get_localRotation().get_eulerDegrees().z;
        // The transform may report 270 where the field holds -90. Adding 360 and taking the
        // remainder brings both to the same turn: -90 becomes 270 and -270 becomes 90.
        EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), std::fmod(c.rotation + 360.0f, 360.0f), 1e-3f);
        m_Board->RemoveOccupant(2, 2);
        EndFrame();
    }
}

TEST_F(TrapFiring, AnInvaderInTheAreaFiresItButADeadFallingOrFriendlyOneDoesNot)
{
    // Direction 1 faces left, so the units at smaller x stand in front of the trap, within the 0.5
    // that its area reaches.
    Trap* trap = Place(2, 2, 1);
    EXPECT_EQ(trap->triggerCornerA, Vector2(-0.5f, -0.06f)) << "turned left, then halved";
    const float x = trap->get_X(), y = trap->get_Y();
    game::Unit* dead = MakeUnit(x - 0.2f, y);
    dead->state = game::Unit::kDead;
    game::Unit* falling = MakeUnit(x - 0.25f, y);
    falling->falling = true;
    game::Unit* defender = MakeUnit(x - 0.3f, y, 0);
    MakeUnit(x + 0.2f, y); // behind the trap
    // The two queries differ: this one asks for a living, standing invader, while GetTargetsInArea
    // also returns units of other sides. Both leave out the dead and the falling.
    EXPECT_FALSE(trap->HasTargetInArea());
    auto* targets = trap->GetTargetsInArea();
    ASSERT_EQ(targets->get_Count(), 1);
    EXPECT_EQ(targets->get_Item(0), defender) << "other sides are still targets";
    Frame(0.02);
    EXPECT_FALSE(trap->isActivating);

    game::Unit* invader = MakeUnit(x - 0.2f, y);
    EXPECT_TRUE(trap->HasTargetInArea());
    EXPECT_EQ(trap->GetTargetsInArea()->get_Count(), 2);
    // Set before the frame that fires, so the time stamped on the activation can be told from a
    // default value.
    m_Flow->gameTime = 42.0f;
    Frame(0.02);
    EXPECT_TRUE(trap->isActivating);
    EXPECT_FALSE(trap->get_IsReady());
    // Firing loads the timer with the whole cooldown at once, though the countdown waits for the
    // activation to end. Here that is 3 s scaled by research level 3: 3 x 0.8 = 2.4.
    EXPECT_FLOAT_EQ(trap->cooldownTimer, 2.4f);
    Frame(0.02); // the activation after a delay of 0
    EXPECT_EQ(trap->animator->GetActiveClip()->label->ToUtf8(), "activate");
    EXPECT_EQ(Trap::lastActivationTime, 42.0f);
    (void)invader;

    // Flying units only: the ground invader is not seen.
    trap->targetLayers = 2;
    EXPECT_FALSE(trap->HasTargetInArea());
}

// The area remembers the unit it found on each collider; a unit destroyed
// or replaced on its object, and colliders found in a new order, still give
// the units the objects hold now.
TEST_F(TrapFiring, TheAreaFollowsUnitsReplacedOnTheirObjectsAndFoundInANewOrder)
{
    Trap* trap = Place(2, 2, 1);
    const float x = trap->get_X(), y = trap->get_Y();
    // Both units are on side 0, so they are listed as targets but do not count as invaders.
    // HasTargetInArea can then turn true only through the replacement made later.
    game::Unit* near = MakeUnit(x - 0.2f, y, 0);
    game::Unit* far = MakeUnit(x - 0.4f, y, 0);
    auto* first = trap->GetTargetsInArea();
    ASSERT_EQ(first->get_Count(), 2);
    EXPECT_FALSE(trap->HasTargetInArea());

    // The object is kept while its unit goes: the collider stays in the area and is found again,
    // now with no unit behind it.
    TavroEngine::GameObject* body = near->get_gameObject();
    TavroEngine::Object::DestroyImmediate(near);
    auto* left = trap->GetTargetsInArea();
    ASSERT_EQ(left->get_Count(), 1);
    EXPECT_EQ(left->get_Item(0), far);

    game::Unit* replaced = body->AddComponent<GameTests::StillUnit>();
    // The new unit joins the other side, so a remembered answer for the old unit would show up as
    // a wrong result in the next query.
    replaced->side = Trap::kInvaderSide;
    EXPECT_TRUE(trap->HasTargetInArea()) << "the new unit on the same collider";
    auto* both = trap->GetTargetsInArea();
    ASSERT_EQ(both->get_Count(), 2);
    EXPECT_TRUE(both->Contains(replaced));
    EXPECT_TRUE(both->Contains(far));

    // Out of the area and back in again, then a new unit ahead of both.
    far->get_transform()->set_position(TavroEngine::Vector3(x + 1.0f, y, 0.0f));
    // Checked while the unit is away, so its return is a real change in the set of colliders found
    // and not the same result repeated.
    ASSERT_EQ(trap->GetTargetsInArea()->get_Count(), 1);
    far->get_transform()->set_position(TavroEngine::Vector3(x - 0.4f, y, 0.0f));
    game::Unit* extra = MakeUnit(x - 0.3f, y, 0);
    auto* three = trap->GetTargetsInArea();
    ASSERT_EQ(three->get_Count(), 3);
    EXPECT_TRUE(three->Contains(replaced));
    EXPECT_TRUE(three->Contains(far));
    EXPECT_TRUE(three->Contains(extra));
    // Destroying the whole object removes the collider together with the only invader. The two
    // units left are both on side 0, which is why the last query is false.
    TavroEngine::Object::DestroyImmediate(body);
    auto* after = trap->GetTargetsInArea();
    ASSERT_EQ(after->get_Count(), 2);
    EXPECT_FALSE(trap->HasTargetInArea());
}

// The area's query keeps one array between frames: a crowd larger than it
// holds is still found whole, and a smaller one after it is not padded by
// what the larger left behind.
TEST_F(TrapFiring, ACrowdLargerThanTheKeptQueryArrayIsFoundWholeAndASmallerOneAfterIt)
{
    Trap* trap = Place(2, 2, 1);
    const float x = trap->get_X(), y = trap->get_Y();
    std::vector<game::Unit*> crowd;
    // The units stand from 0.1 to 0.1 + 20 x 0.015 = 0.4 left of the trap, all inside its reach of
    // 0.5.
    for (int i = 0; i < 21; ++i)
        crowd.push_back(MakeUnit(x - 0.1f - 0.015f * float(i), y, 0));
    auto* all = trap->GetTargetsInArea();
    ASSERT_EQ(all->get_Count(), 21);
    for (game::Unit* unit : crowd)
        EXPECT_TRUE(all->Contains(unit));

    // Eighteen of the 21 go at once, without waiting for the frame's end. The next query then
    // finds three colliders, and entries left from the larger crowd would show up as extra
    // targets.
    for (size_t i = 3; i < crowd.size(); ++i)
        TavroEngine::Object::DestroyImmediate(crowd[i]->get_gameObject());
    auto* few = trap->GetTargetsInArea();
    ASSERT_EQ(few->get_Count(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(few->Contains(crowd[i]));
    EXPECT_FALSE(trap->HasTargetInArea());
    // The side is changed on a unit the area has already found, so it has to be read anew in each
    // query and not remembered with the collider.
    crowd[1]->side = Trap::kInvaderSide;
    EXPECT_TRUE(trap->HasTargetInArea());
}

// The seconds from the end of the activation until the trap is ready again.
double CountdownLength(TrapScene* scene, Trap* trap, double step, void (*frame)(TrapScene*, double))
{
    double waited = 0;
    // Frames of the activation are run but not counted. Both loops have a limit, so a trap that
    // never finishes makes the caller's check fail instead of hanging the test.
    for (int i = 0; i < 100000 && trap->isActivating; ++i)
        frame(scene, step);
    for (int i = 0; i < 100000 && !trap->get_IsReady(); ++i)
    {
        frame(scene, step);
        waited += step;
    }
    // The result is a whole number of steps and can exceed the true time by up to one, so callers
    // allow a step plus a little rounding.
    return waited;
}

class CountdownScene : public TrapFiring
{
public:
    // Gives Frame the plain function type that CountdownLength takes. The cast holds only for a
    // scene that really is a CountdownScene, which is what the tests pass as this.
    static void Step(TrapScene* scene, double seconds)
    {
        static_cast<CountdownScene*>(scene)->Frame(seconds);
    }
};

TEST_F(CountdownScene, TheCountdownRunsAfterTheActivationAtTheBoostScaleOnGameTime)
{
    // Level 1 leaves the cooldown at its base of 3 s. It is set before the trap is placed because
    // research is applied at the trap's start.
    game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(5), 1);
    Trap* trap = Place(2, 2);
    ASSERT_FLOAT_EQ(trap->cooldown, 3.0f);
    trap->Fire();
    EXPECT_NEAR(CountdownLength(this, trap, 0.05, &Step), 3.0, 0.051);
    EXPECT_EQ(trap->animator->GetActiveClip()->label->ToUtf8(), "idle") << "reloaded";

    // The scale multiplies the cooldown: 3 s x 2 = 6 s. A larger scale therefore means a slower
    // trap, and a boost uses one below 1.
    trap->cooldownScale = 2.0f;
    trap->Fire();
    EXPECT_NEAR(CountdownLength(this, trap, 0.05, &Step), 6.0, 0.051);

    // Game time at twice the speed: the same 3 s of game time in 1.5 s.
    trap->cooldownScale = 1.0f;
    // CountdownLength adds up unscaled steps. Each 0.025 s step advances the game by 0.05 s, so 3
    // s of countdown take about 60 steps, or 1.5 s.
    SetTimeScale(2.0f);
    trap->Fire();
    EXPECT_NEAR(CountdownLength(this, trap, 0.025, &Step), 1.5, 0.026);
}

TEST_F(CountdownScene, ADelayedActivationWaitsScaledTimeAndTheClipPrefixEndsIt)
{
    Trap* trap = Place(2, 2);
    trap->activationDelay = 0.5f;
    SetTimeScale(2.0f);
    trap->Fire();
    // At double speed 0.2 s is 0.4 s of game time, short of the 0.5 s delay. The further 0.1 s
    // brings it to 0.6 s, past the delay.
    Run(0.2);
    EXPECT_EQ(trap->animator->GetActiveClip()->label->ToUtf8(), "idle") << "0.4 s of game time";
    Run(0.1);
    EXPECT_EQ(trap->animator->GetActiveClip()->label->ToUtf8(), "activate");
    // A reload clip's end readies the trap; a tier's activation clip counts.
    trap->isActivating = true;
    // The flags are forced by hand and the completion handler is called directly, so each clip's
    // effect is seen without playing it. A label is matched by its beginning, which lets reload_1
    // count as a reload.
    trap->isReady = false;
    auto* reload = trap->animator->FindClip(System::String::New("reload_1"));
    trap->OnAnimationCompleted(trap->animator, reload);
    EXPECT_TRUE(trap->isReady);
    EXPECT_FALSE(trap->isActivating);
    trap->isActivating = true;
    trap->OnAnimationCompleted(trap->animator, trap->animator->FindClip(System::String::New("activate_1")));
    EXPECT_FALSE(trap->isActivating);
    trap->isActivating = true;
    // Neither prefix fits this label, so the flag set just before has to survive the call.
    trap->OnAnimationCompleted(trap->animator, trap->animator->FindClip(System::String::New("idle")));
    EXPECT_TRUE(trap->isActivating) << "other clips change nothing";
}

TEST_F(TrapFiring, AreasStopAtTheFarEdgeOfTheLastWalkableCell)
{
    // The text rows are the first index and the characters the second, so the single 1 is tile (2,
    // 3). The trap at (2, 1) has one walkable cell between itself and that wall.
    ASSERT_TRUE(BuildBoard({"00000", "00000", "00010", "00000", "00000"}));
    Trap* trap = Place(2, 1, 0, false);
    ASSERT_EQ(m_Board->GetTile(2, 3)->type, game::Tile::kFloor + 1);
    // Cells are 0.24 wide, so the trap's own reaches 0.12 from its centre, one more cell 0.36 and
    // two more 0.6. Each coordinate is clamped alone along its own axis, in place: 0.55 becomes
    // 0.36 and -0.7 becomes -0.6, while 0.1 and -0.3 already fit.
    Vector2 a(0.55f, 0.1f), b(-0.3f, -0.7f);
    trap->ClampAreaToWalkable(a, b);
    EXPECT_FLOAT_EQ(a.x, 0.36f) << "the right neighbour walks, the wall stops it";
    EXPECT_FLOAT_EQ(a.y, 0.1f) << "inside the trap's own cell";
    EXPECT_FLOAT_EQ(b.x, -0.3f) << "the left cell reaches far enough";
    EXPECT_FLOAT_EQ(b.y, -0.6f) << "two rows below, then the board's edge";
    m_Board->GetTile(2, 2)->walkable = false;
    // Both flags have to be off for the cell to block, because either one alone lets the area
    // pass.
    m_Board->GetTile(2, 2)->isPit = false;
    Vector2 c(0.55f, 0.0f), d(0.0f, 0.0f);
    trap->ClampAreaToWalkable(c, d);
    EXPECT_FLOAT_EQ(c.x, 0.12f) << "at the trap cell's edge";
    // A pit counts as walkable; a coordinate that is not a number stays.
    m_Board->GetTile(2, 2)->isPit = true;
    Vector2 e(0.55f, std::nanf("")), f(0.0f, 0.0f);
    trap->ClampAreaToWalkable(e, f);
    EXPECT_FLOAT_EQ(e.x, 0.36f);
    EXPECT_TRUE(std::isnan(e.y));

    // Start halves, saves and clamps both areas when the prefab asks.
    trap->clampToWalkable = true;
    // The order of the steps shows in the numbers: 1.1 is halved to 0.55, saved, and then clamped
    // to 0.36. Clamping before halving would give 0.18, and saving last would lose the 0.55.
    trap->triggerCornerB = Vector2(1.1f, 0.0f);
    StartPending();
    EXPECT_FLOAT_EQ(trap->triggerCornerB.x, 0.36f);
    EXPECT_EQ(trap->savedTriggerCornerB, Vector2(0.55f, 0.0f));
}

TEST_F(TrapFiring, ProjectilesStartAtTheTurnedOffsetAndFlyTheFacing)
{
    Trap* right = Place(2, 2, 3);
    auto* projectile = pravik::As<GameTests::RecordingProjectile>(
        right->SpawnProjectile(kProjectileId, Vector2(0.1f, 0.2f), 99));
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->launches, 1);
    // Facing right turns an offset (x, y) into (-y, x), so (0.1, 0.2) starts the shot at (-0.2,
    // 0.1) from the trap.
    EXPECT_EQ(projectile->launchedFrom, right->get_Position() + Vector2(-0.2f, 0.1f));
    EXPECT_EQ(projectile->direction, Vector2(1.0f, 0.0f));
    // The id is the trap's kind, 5, and not the 99 passed to the call.
    EXPECT_EQ(projectile->attackerId, 5);

    auto* spread = right->SpawnProjectileSpread(kProjectileId, Vector2(0.0f, 0.0f), 0.0f);
    EXPECT_NEAR(spread->direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(spread->direction.y, 0.0f, 1e-5f);
    Trap* left = Place(1, 1, 1);
    const struct
    {
        Vector2 offset, turned;
    } turns[] = {{Vector2(0.1f, 0.2f), Vector2(0.2f, -0.1f)}};
    for (const auto& t : turns)
        EXPECT_EQ(left->TurnOffset(t.offset), t.turned);
    Trap* up = Place(3, 3, 2);
    // Facing up mirrors the offset instead of rotating it by half a turn: x stays 0.1 and only y
    // changes sign.
    EXPECT_EQ(up->TurnOffset(Vector2(0.1f, 0.2f)), Vector2(0.1f, -0.2f));
    // The heading varies from shot to shot, so twenty are tried. A spread of 10 means up to 10
    // degrees to either side of the facing, here 80 to 100 around straight up.
    for (int i = 0; i < 20; ++i)
    {
        TavroEngine::Vector2 heading = up->SpawnProjectileSpread(kProjectileId, Vector2(), 10.0f)->direction;
        const float angle = std::atan2(heading.y, heading.x) * 57.2957795f;
        EXPECT_GE(angle, 80.0f - 1e-3f);
        EXPECT_LE(angle, 100.0f + 1e-3f);
    }

    // The pooled variant spawns from the projectile pool.
    TavroEngine::GameObject* holder = MakeGameObject("ProjectilePool");
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(Trap::kProjectilePool);
    holder->SetActive(true);
    auto* pooled = right->SpawnPooledProjectileSpread(kProjectileId, Vector2(0.0f, 0.1f), 0.0f);
    ASSERT_NE(pooled, nullptr);
    // The pool has to hand out an instance: launching the prefab itself would change every later
    // copy.
    EXPECT_NE(pooled->get_gameObject(), m_ProjectilePrefab);
    EXPECT_EQ(pravik::As<GameTests::RecordingProjectile>(pooled)->launches, 1);
}

// Notes the frame events its animator raises.
class EventTrap final : public game::Trap
{
    PRAVIK_OBJECT(EventTrap, game::Trap)
public:
    void Ctor() { game::Trap::Ctor(); }
    // Replaces the base handler without calling it, so an event is noted and has no other effect.
    void OnAnimationEvent(game::px2dSpriteAnimator*, game::px2dAnimClip* clip, int32_t frame) override
    {
        ++events;
        lastFrame = frame;
        lastClip = clip;
    }
    int32_t events;
    int32_t lastFrame;
    game::px2dAnimClip* lastClip;
};
pravik::FieldInfo kEventTrapFields[] = {
    PRAVIK_FIELD(EventTrap, events, pravik::kFieldPublic),
    PRAVIK_FIELD(EventTrap, lastFrame, pravik::kFieldPublic),
    PRAVIK_FIELD(EventTrap, lastClip, pravik::kFieldPublic),
};
pravik::MethodInfo kEventTrapMethods[] = {PRAVIK_CTOR(EventTrap, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(EventTrap, {.image = game::kGameImage,
                                .nameSpace = "GameTests",
                                .name = "EventTrap",
                                .fields = kEventTrapFields,
                                .methods = kEventTrapMethods});

namespace
{
TEST_F(CountdownScene, TheActivationClipsEventsReachTheKindAndAClipThatNeverEndsHoldsTheTrap)
{
    // A kind of its own: its hooks hear the clip.
    MakeTrapPrefab<EventTrap>();
    // The prefab made just before decides the class of the placed trap, and the cast confirms that
    // it is the recording kind.
    auto* trap = pravik::As<EventTrap>(Place(2, 2));
    ASSERT_NE(trap, nullptr);
    trap->Fire();
    Run(0.5);
    EXPECT_EQ(trap->events, 1) << "the activation clip's one event frame";
    EXPECT_EQ(trap->lastFrame, 1);
    EXPECT_EQ(trap->lastClip->label->ToUtf8(), "activate");
    EXPECT_FALSE(trap->isActivating);

    // An activation clip that loops never completes: the trap stays
    // activating and its countdown never runs.
    trap->animator->FindClip(System::String::New("activate"))->playback = game::px2dClipPlayback::Repeat;
    // Lets the first shot's countdown of at most 2.4 s run out, so that the second Fire starts
    // from a ready trap and plays the clip that now repeats.
    Run(3.0);
    ASSERT_TRUE(trap->get_IsReady());
    trap->Fire();
    // Read after Fire has loaded the timer. The 5 s that follow are more than twice the cooldown,
    // so an exactly equal value shows that the countdown never began.
    const float timer = trap->cooldownTimer;
    Run(5.0);
    EXPECT_TRUE(trap->isActivating);
    EXPECT_FALSE(trap->get_IsReady());
    EXPECT_EQ(trap->cooldownTimer, timer);
}

} // namespace
} // namespace TrapFiringTests
