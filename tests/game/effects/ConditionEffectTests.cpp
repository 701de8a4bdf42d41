// The animated effect a condition puts on a unit: a one-shot effect goes
// with its clip's end, a lasting one takes the unit's slot for its
// condition, and one the unit cannot keep does not linger.
#include <gtest/gtest.h>

#include "game/effects/ConditionEffect.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/effects/EffectsScene.h"

namespace ConditionEffectTests
{
namespace
{
using game::ConditionEffect;
using System::String;
using TavroEngine::GameObject;
using TavroEngine::Object;

// Each clip lasts 0.2 s, two frames at 10 a second. The first test relies on playback 2 ending
// there and on playback 0 running on.
constexpr const char* kClips = R"([
  {"label": "once", "frameList": [{"spriteIndex": 0}, {"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "loop", "frameList": [{"spriteIndex": 0}, {"spriteIndex": 0}], "frameRate": 10, "playback": 0}
])";

// Holds one clip library and one unit for the effects of a test. Effects are remembered as they
// are made, because Play has to drive their animators by hand.
class ConditionEffectTest : public EffectsScene
{
protected:
    void SetUp() override
    {
        EffectsScene::SetUp();
        m_Clips = MakeGameObject("Condition clips")->AddComponent<game::px2dSpriteAnimation>();
        m_Clips->clipTable =
            pravik::JsonText::Deserialize<pravik::Array<game::px2dAnimClip*>*>(kClips, "clips");
        // The JSON gives a frame only its sprite index, so the collection that the index refers to
        // is filled in before an animator uses the clips.
        for (game::px2dAnimClip* clip : *m_Clips->clipTable)
            for (game::px2dAnimFrame* frame : *clip->frameList)
                frame->collection = m_EffectArt;
        m_Unit = MakeGameObject("Unit")->AddComponent<game::Unit>();
    }

    // A freshly cloned effect: a drawn sprite with its animator.
    ConditionEffect* Effect()
    {
        GameObject* object = MakeGameObject("Effect");
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(object, m_EffectArt, 0);
        auto* animator = object->AddComponent<game::px2dSpriteAnimator>();
        animator->SetLibrary(m_Clips);
        auto* effect = object->AddComponent<ConditionEffect>();
        effect->animator = animator;
        m_Effects.push_back(effect);
        return effect;
    }

    // Frames of the clock with every effect's animator.
    void Play(double seconds)
    {
        // The added half rounds to the nearest count, so a quotient just under a whole number does
        // not lose a frame: 0.1 s gives int(2.5), two frames.
        for (int i = 0; i < int(seconds / 0.05 + 0.5); ++i)
        {
            Frame(0.05);
            // Destroyed effects stay in the list, so the engine's own test for a living object
            // must come before the animator is touched.
            for (ConditionEffect* effect : m_Effects)
                if (Object::op_Implicit(effect))
                    effect->animator->Update();
            EndFrame();
        }
    }

    game::px2dSpriteAnimation* m_Clips = nullptr;
    game::Unit* m_Unit = nullptr;
    std::vector<ConditionEffect*> m_Effects;
};

TEST_F(ConditionEffectTest, AOneShotEffectGoesWithItsClipsEndAndALoopingOneStays)
{
    ConditionEffect* once = Effect();
    ConditionEffect* looping = Effect();
    once->Play(m_Unit, String::New("once"), ConditionEffect::kOneShotSlot);
    // Both effects get the same slot value, so only the clip decides which of them goes.
    looping->Play(m_Unit, String::New("loop"), ConditionEffect::kOneShotSlot);
    EXPECT_TRUE(once->animator->IsPlayingClip(String::New("once")));
    // Two frames of 0.05 s reach 0.1 s, half of the clip.
    Play(0.1);
    EXPECT_TRUE(Object::op_Implicit(once)) << "the clip has not ended yet";
    // The total is now 0.5 s, well past the 0.2 s of the one-shot clip and more than two rounds of
    // the looping one.
    Play(0.4);
    EXPECT_FALSE(Object::op_Implicit(once));
    EXPECT_TRUE(Object::op_Implicit(looping));
    EXPECT_TRUE(looping->animator->IsPlayingClip(String::New("loop")));
    // Neither took a slot of the unit.
    for (int32_t slot = 0; slot < game::Condition::kTypeCount; ++slot)
        EXPECT_FALSE(m_Unit->HasConditionEffect(slot)) << slot;
}

TEST_F(ConditionEffectTest, ALastingEffectTakesItsSlotAndOneForAFilledSlotIsDestroyed)
{
    ConditionEffect* first = Effect();
    first->Play(m_Unit, String::New("loop"), 4);
    EXPECT_EQ(first->slot, 4);
    EXPECT_EQ((*m_Unit->conditionEffects)[4], first->get_gameObject());
    EXPECT_TRUE(first->animator->IsPlayingClip(String::New("loop")));

    ConditionEffect* second = Effect();
    // Slot 4 still holds the first effect, so the second must go without replacing it.
    second->Play(m_Unit, String::New("loop"), 4);
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(second)) << "nothing would ever remove it";
    EXPECT_EQ((*m_Unit->conditionEffects)[4], first->get_gameObject());
    // A lasting effect does not end with its clip.
    ConditionEffect* once = Effect();
    // One second is five times the clip's length, so the effect survives because it has a slot,
    // not because its clip is still running.
    once->Play(m_Unit, String::New("once"), 7);
    Play(1.0);
    EXPECT_TRUE(Object::op_Implicit(once));
    EXPECT_TRUE(m_Unit->HasConditionEffect(7));
}

TEST_F(ConditionEffectTest, ASlotTheUnitLacksOrNoUnitIsLoggedAndTheEffectDestroyed)
{
    struct Case
    {
        int32_t slot;
        bool withUnit;
    };
    // Two slots that the unit does not have, then a usable slot number without a unit. The -1 is
    // an error here and not the one-shot value, with which the looping effect above lived on.
    for (Case c : {Case{-1, true}, Case{13, true}, Case{3, false}})
    {
        // A new catcher for each case makes the count of one message belong to that case alone.
        LogCatcher log;
        ConditionEffect* effect = Effect();
        EXPECT_NO_THROW(effect->Play(c.withUnit ? m_Unit : nullptr, String::New("loop"), c.slot)) << c.slot;
        EndFrame();
        EXPECT_FALSE(Object::op_Implicit(effect)) << c.slot;
        EXPECT_EQ(log.Count("condition effect"), 1) << c.slot;
    }
}

} // namespace
} // namespace ConditionEffectTests
