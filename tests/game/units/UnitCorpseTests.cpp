// The corpse: a unit that dies on the floor with a death clip and a small
// overshoot stays as a corpse, drawn below the living, until it fades out
// five seconds later; in the air, with a large overshoot, under a
// barricade or burst by bursting damage it goes to gore instead.
#include <gtest/gtest.h>

#include "game/flow/GameGlobals.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "tests/game/units/UnitScene.h"

namespace GameTests
{

// An animator that plays its clips without a sprite to show them on.
class QuietAnimator final : public game::px2dSpriteAnimator
{
    PRAVIK_OBJECT(QuietAnimator, game::px2dSpriteAnimator)
public:
    void Ctor() { game::px2dSpriteAnimator::Ctor(); }
    // Showing a frame is the step that needs a sprite, so it does nothing here. The rest of the
    // animator is inherited, so the tests can still ask which clip is active.
    void ApplySprite(game::px2dSpriteCollectionData*, int32_t) override {}
};
namespace
{
pravik::MethodInfo kQuietMethods[] = {PRAVIK_CTOR(QuietAnimator, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(QuietAnimator, {.image = game::kGameImage,
                                    .nameSpace = "GameTests",
                                    .name = "QuietAnimator",
                                    .methods = kQuietMethods});

} // namespace GameTests

namespace UnitCorpseTests
{
namespace
{
using game::Unit;
using GameTests::RecordingDecorator;

const std::vector<std::string> kHall = {"11111111", "a0000007", "11111111"};

class UnitCorpse : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
    }
    // A unit whose animator holds a still clip for each animation id of its table.
    Unit* Animated(int prefab = 0)
    {
        // The middle of the fourth cell of the corridor: x = 3.5 * 0.24 = 0.84 and y = 1.5 * 0.24
        // = 0.36.
        Unit* unit = Place(0.84f, 0.36f, 0, prefab);
        auto* library = unit->get_gameObject()->AddComponent<game::px2dSpriteAnimation>();
        // The text tables belong to the globals, which must be constructed before table 0 is read.
        game::GameGlobals::EnsureConstructed();
        auto* names = game::GameGlobals::textTables->get_Item(0);
        // Seven clips, one for each id from 0 to 6. The last is the death clip, without which a
        // corpse would have nothing to show.
        library->clipTable = pravik::Array<game::px2dAnimClip*>::New(7);
        for (int32_t id = 0; id < 7; ++id)
        {
            auto* clip = pravik::New<game::px2dAnimClip>();
            // The labels come from the same table that ClipName reads, so a clip found by its name
            // matches the id the tests ask for.
            clip->label = names->get_Item(id);
            clip->frameList = pravik::Array<game::px2dAnimFrame*>::New(1);
            clip->frameList->Data()[0] = pravik::New<game::px2dAnimFrame>();
            clip->playback = game::px2dClipPlayback::StillFrame;
            clip->frameRate = 10.0f;
            library->clipTable->Data()[id] = clip;
        }
        auto* animator = unit->get_gameObject()->AddComponent<GameTests::QuietAnimator>();
        animator->SetLibrary(library);
        // The animator is handed over before Start, so the unit has its clips from its first frame
        // on.
        unit->animator = animator;
        Start(unit);
        Frame();
        return unit;
    }
    static System::String* ClipName(int32_t id)
    {
        return game::GameGlobals::textTables->get_Item(0)->get_Item(id);
    }
};

TEST_F(UnitCorpse, AUnitKilledOnTheFloorLeavesACorpseThatFadesAfterFiveSeconds)
{
    Unit* unit = Animated();
    ASSERT_TRUE(unit->HasAnimation(6));
    // The unit has 10 hit points: 9 leaves 1, and 3.9 then takes it to -2.9, just short of the
    // overshoot of 3 that bursts it.
    EXPECT_FALSE(unit->TakeDamage(2, 2, -1, 9.0f));
    EXPECT_TRUE(unit->TakeDamage(2, 2, -1, 3.9f)) << "an overshoot of 2.9 may leave a corpse";
    EXPECT_FLOAT_EQ(unit->get_HP(), -2.9f);
    ASSERT_NE(unit->animator->GetActiveClip(), nullptr);
    EXPECT_TRUE(System::String::Equals(unit->animator->GetActiveClip()->label, ClipName(6)));
    EXPECT_EQ(RecordingDecorator::Count("splat"), 0);
    // The death is reported when the unit dies, not when the corpse has faded; the unit object
    // itself lives on as the corpse.
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.size(), 1u);
    Frames(240);
    EXPECT_TRUE(Alive(unit)) << "still lying after 4.8 s";
    EXPECT_FALSE(unit->removed);
    // These make 280 frames in all, past both the five seconds of lying and the fade.
    Frames(40);
    EXPECT_FALSE(Alive(unit)) << "faded and gone after 5.5 s";
}

TEST_F(UnitCorpse, BurstingDamageOnACorpseTurnsItToGore)
{
    Unit* unit = Animated();
    // Exactly 10 kills with no overshoot, so the unit becomes a corpse and no gore is shown yet.
    unit->TakeDamage(2, 2, -1, 10.0f);
    ASSERT_TRUE(unit->get_IsDead());
    EXPECT_EQ(RecordingDecorator::Count("splat"), 0);
    // Type 4 is bursting damage. The dead unit still takes the hit and turns to gore, but its
    // death was already reported and must not be counted twice.
    unit->TakeDamage(4, 2, -1, 1.0f);
    EXPECT_EQ(RecordingDecorator::Count("splat"), 1);
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.size(), 1u) << "no second report";
    Frames(3);
    EXPECT_FALSE(Alive(unit));
}

TEST_F(UnitCorpse, NoCorpseInTheAirWithALargeOvershootOrUnderABarricade)
{
    // A reason of -1 means the unit dies by the blow through TakeDamage; with any other reason
    // Kill is called and the blow is ignored.
    struct Case
    {
        const char* name;
        int prefab;
        float blow;
        int reason;
    };
    // Each row has a single cause for gore. 13 on 10 hit points gives an overshoot of exactly 3,
    // the limit itself, while the flyer's blow of 10 has none, so only being in the air counts
    // against it.
    const Case cases[] = {
        {"an overshoot of 3", 0, 13.0f, -1},
        {"a flying unit", 1, 10.0f, -1},
        {"under a barricade", 0, 0.0f, Unit::kBuriedByBarricade},
        {"against an impact tile", 0, 0.0f, Unit::kThrownAgainstImpact},
    };
    for (const Case& row : cases)
    {
        // The recorder adds up over the whole test, so it is emptied for each row to make one
        // splat mean this unit's.
        RecordingDecorator::s_Shown.clear();
        Unit* unit = Animated(row.prefab);
        if (row.reason >= 0)
            unit->Kill(row.reason);
        else
            unit->TakeDamage(2, 2, -1, row.blow);
        ASSERT_TRUE(unit->get_IsDead()) << row.name;
        EXPECT_EQ(RecordingDecorator::Count("splat"), 1) << row.name;
        // Two frames are far less than a corpse's five seconds, so a unit gone by now left none.
        Frames(2);
        EXPECT_FALSE(Alive(unit)) << row.name;
    }
}

} // namespace
} // namespace UnitCorpseTests
