// The sprite animator on a plain sprite: the clock per playback mode, frame
// events in play order, completion, and the clips that stop at once.
#include <gtest/gtest.h>

#include <vector>

#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dAnimatedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SpriteAnimatorTests
{
namespace
{
using game::px2dAnimClip;
using game::px2dAnimFrame;
using game::px2dClipPlayback;
using game::px2dSpriteAnimation;
using game::px2dSpriteAnimator;
using game::px2dSpriteCollectionData;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using System::String;

// Each test drives one animator by hand through Advance and reads the results from the sprite's
// index, the recorded frame events and the count of completions. The clock counts frames, not
// seconds: at the default rate of 10, an update of 0.1 seconds moves it by one.
class SpriteAnimators : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        // Ten records, as many as the longest clip below has frames, so that each frame can show a
        // sprite of its own and the sprite's index tells which frame is up.
        m_Collection = MakeCollection({QuadRecord("0", 1, 1), QuadRecord("1", 1, 1), QuadRecord("2", 1, 1),
                                       QuadRecord("3", 1, 1), QuadRecord("4", 1, 1), QuadRecord("5", 1, 1),
                                       QuadRecord("6", 1, 1), QuadRecord("7", 1, 1), QuadRecord("8", 1, 1),
                                       QuadRecord("9", 1, 1)});
        auto* gameObject = MakeDrawnObject("animated");
        m_Sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(gameObject, m_Collection, 0);
        m_Animator = gameObject->AddComponent<px2dSpriteAnimator>();
        // Both listeners capture the fixture and write to its members. A test that replaces the
        // frame listener no longer fills the event list.
        m_Animator->onFrameEvent = pravik::NewDelegate<game::px2dFrameEventHandler>(
            [this](px2dSpriteAnimator*, px2dAnimClip*, int32_t frame) { m_Events.push_back(frame); });
        m_Animator->onClipFinished = pravik::NewDelegate<game::px2dClipFinishedHandler>(
            [this](px2dSpriteAnimator*, px2dAnimClip*) { ++m_Finished; });
    }
    void TearDown() override
    {
        // The global pause belongs to the class and not to one animator, so it would outlast this
        // scene. Lifting it here keeps a test that leaves it on from stopping the clocks of later
        // tests.
        px2dSpriteAnimator::SetGlobalPause(false);
        ToolkitSceneTest::TearDown();
    }

    // Frame k shows sprite k and raises an event.
    px2dAnimClip* Clip(int frames, px2dClipPlayback playback, float rate = 10)
    {
        auto* clip = pravik::New<px2dAnimClip>();
        clip->label = String::New("clip");
        clip->frameList = pravik::Array<px2dAnimFrame*>::New(uint32_t(frames));
        for (int k = 0; k < frames; ++k)
        {
            auto* frame = pravik::New<px2dAnimFrame>();
            frame->collection = m_Collection;
            frame->spriteIndex = k;
            frame->raisesEvent = true;
            clip->frameList->Data()[k] = frame;
        }
        clip->playback = playback;
        clip->frameRate = rate;
        return clip;
    }

    px2dSpriteCollectionData* m_Collection = nullptr;
    game::px2dSprite* m_Sprite = nullptr;
    px2dSpriteAnimator* m_Animator = nullptr;
    std::vector<int32_t> m_Events;
    int m_Finished = 0;
};

TEST_F(SpriteAnimators, ARepeatingClipWrapsAndRaisesThePassedFramesInPlayOrder)
{
    px2dAnimClip* clip = Clip(4, px2dClipPlayback::Repeat);
    m_Animator->PlayClip(clip);
    // The clock is put halfway through frame 3, with frame 3 as the last one shown. An update of
    // 0.2 seconds at rate 10 adds 2, giving 5.5. That is frame 5 mod 4 = 1, and the frames passed
    // on the way are 0 and 1.
    m_Animator->clipClock = 3.5f;
    m_Animator->lastFrameShown = 3;
    m_Events.clear();
    m_Animator->Advance(0.2f);
    // The clock runs on past the clip's length. Only the frame worked out from it wraps.
    EXPECT_FLOAT_EQ(m_Animator->clipClock, 5.5f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 1);
    EXPECT_EQ(m_Events, std::vector<int32_t>({0, 1}));
}

TEST_F(SpriteAnimators, BackAndForthTurnsAtBothEnds)
{
    px2dAnimClip* clip = Clip(4, px2dClipPlayback::BackAndForth);
    m_Animator->PlayClip(clip);
    std::vector<int32_t> shown{m_Sprite->GetSpriteIndex()};
    // Four frames there and back take 2 * 4 - 2 = 6 steps, since the end frames are not shown
    // twice in a row. Six updates of one frame each therefore return to frame 0.
    for (int step = 1; step <= 6; ++step)
    {
        m_Animator->Advance(0.1f);
        shown.push_back(m_Sprite->GetSpriteIndex());
        EXPECT_EQ(m_Animator->GetCurrentFrame(), shown.back());
    }
    EXPECT_EQ(shown, std::vector<int32_t>({0, 1, 2, 3, 2, 1, 0}));

    // For a single frame the same cycle length, 2 * 1 - 2, is zero. The clock reaches 3.5 here and
    // the frame must still be 0.
    px2dAnimClip* single = Clip(1, px2dClipPlayback::BackAndForth);
    m_Animator->PlayClip(single);
    m_Animator->Advance(0.35f);
    EXPECT_EQ(m_Animator->GetCurrentFrame(), 0);
}

TEST_F(SpriteAnimators, APlayOnceClipStartedAtItsEndStopsWithoutCompletion)
{
    px2dAnimClip* clip = Clip(10, px2dClipPlayback::PlayOnce, 20);
    // Ten frames at rate 20 last 0.5 seconds, so this start puts the clock at 10, already past
    // frame 9. The last frame is shown, but no completion is raised, because the clip did not run
    // out during an update.
    m_Animator->PlayClip(clip, 0.5f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 9);
    EXPECT_FALSE(m_Animator->IsPlaying());
    EXPECT_EQ(m_Finished, 0);

    m_Animator->PlayClip(clip, 0.4f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 8);
    EXPECT_TRUE(m_Animator->IsPlaying());

    // Running out during an update: the last frame's event, then completion, once.
    m_Events.clear();
    // The start at 0.4 seconds put the clock at 8, and 0.1 seconds at rate 20 adds 2, which
    // reaches the end at 10. Frame 8 was already handled at the start, so only frame 9 raises its
    // event.
    m_Animator->Advance(0.1f);
    EXPECT_EQ(m_Events, std::vector<int32_t>({9}));
    EXPECT_EQ(m_Finished, 1);
    EXPECT_FALSE(m_Animator->IsPlaying());
    // A value of -1 means that no frame counts as shown any more. The further update then finds a
    // stopped animator and raises no second completion.
    EXPECT_EQ(m_Animator->lastFrameShown, -1);
    m_Animator->Advance(0.1f);
    EXPECT_EQ(m_Finished, 1);
}

TEST_F(SpriteAnimators, StartingTheClipAlreadyPlayingAtZeroOnlyChangesTheRate)
{
    px2dAnimClip* clip = Clip(4, px2dClipPlayback::Repeat);
    m_Animator->PlayClip(clip);
    m_Animator->Advance(0.25f);
    // The clip is already playing and the start time is zero, so the clock stays at 2.5 and only
    // the rate changes to 30.
    m_Animator->PlayClip(clip, 0, 30);
    EXPECT_FLOAT_EQ(m_Animator->clipClock, 2.5f);
    EXPECT_EQ(m_Animator->GetRate(), 30);
    // A start time other than zero does move the clock, even for the same clip. With no rate
    // given, the clip's own 10 applies again: 0.1 seconds gives 1.0, where the earlier 30 would
    // have given 3.
    m_Animator->PlayClip(clip, 0.1f);
    EXPECT_FLOAT_EQ(m_Animator->clipClock, 1.0f);

    m_Animator->PlayClipFromFrame(clip, 2);
    // The clock lands a thousandth past the start of frame 2, so that rounding down gives 2 and
    // not 1.
    EXPECT_FLOAT_EQ(m_Animator->clipClock, 2.001f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 2);
}

TEST_F(SpriteAnimators, RandomPickStopsAndRandomRepeatKeepsPlaying)
{
    // The picked frame is random, so the test looks only at the state after it: a random pick ends
    // at once and leaves no last frame, while the repeating mode goes on playing.
    m_Animator->PlayClip(Clip(4, px2dClipPlayback::RandomPick));
    EXPECT_EQ(m_Animator->lastFrameShown, -1);
    EXPECT_FALSE(m_Animator->IsPlaying());
    m_Animator->PlayClip(Clip(4, px2dClipPlayback::RandomRepeat));
    EXPECT_TRUE(m_Animator->IsPlaying());
    // This compares two views of the same random frame, so it holds whichever frame came up.
    EXPECT_EQ(m_Animator->lastFrameShown, m_Sprite->GetSpriteIndex());
}

TEST_F(SpriteAnimators, PausesHoldTheClockAndTheGlobalPauseHoldsEveryAnimator)
{
    m_Animator->PlayClip(Clip(4, px2dClipPlayback::Repeat));
    m_Animator->Pause();
    m_Animator->Advance(0.2f);
    EXPECT_EQ(m_Animator->clipClock, 0);
    m_Animator->Resume();
    px2dSpriteAnimator::SetGlobalPause(true);
    m_Animator->Advance(0.2f);
    EXPECT_EQ(m_Animator->clipClock, 0);
    px2dSpriteAnimator::SetGlobalPause(false);
    m_Animator->Advance(0.2f);
    // The clock shows only the last 0.2 seconds at rate 10. The time that passed during the two
    // pauses is dropped and not made up afterwards.
    EXPECT_FLOAT_EQ(m_Animator->clipClock, 2);
}

TEST_F(SpriteAnimators, ShowFrameWrapsAndRaisesOnlyThatFrame)
{
    // The clip is assigned directly and not played, so no start moves the clock or raises events.
    // Frame 6 of four wraps to 6 mod 4 = 2, and the frames before it raise nothing.
    m_Animator->activeClip = Clip(4, px2dClipPlayback::Repeat);
    m_Events.clear();
    m_Animator->ShowFrame(6);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 2);
    EXPECT_EQ(m_Events, std::vector<int32_t>({2}));
    EXPECT_EQ(m_Animator->clipClock, 0);
}

// An update within the frame the last one handled changes nothing, but a
// frame shown in between, or by a frame event's listener during the update,
// is not mistaken for it: the next update puts the clock's frame back.
TEST_F(SpriteAnimators, AFrameShownBetweenOrDuringUpdatesIsNotTakenForTheSettledFrame)
{
    px2dAnimClip* clip = Clip(4, px2dClipPlayback::Repeat);
    m_Animator->PlayClip(clip);
    m_Animator->Advance(0.15f); // clock 1.5: frame 1
    ASSERT_EQ(m_Sprite->GetSpriteIndex(), 1);
    m_Animator->ShowFrame(3, false);
    ASSERT_EQ(m_Sprite->GetSpriteIndex(), 3);
    m_Events.clear();
    m_Animator->Advance(0.01f); // still within frame 1
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 1);
    EXPECT_EQ(m_Events, std::vector<int32_t>({0, 1})); // wrapped from frame 3

    // A listener that shows frame 0 the first time frame 2 comes up, in the
    // same update: the next update within frame 2 shows frame 2 again.
    bool shown = false;
    m_Animator->onFrameEvent = pravik::NewDelegate<game::px2dFrameEventHandler>(
        [&shown](px2dSpriteAnimator* animator, px2dAnimClip*, int32_t frame)
        {
            // Without the flag the listener would put frame 0 back each time frame 2 came up, and
            // the last update could not be seen to restore frame 2.
            if (frame == 2 && !shown)
            {
                shown = true;
                animator->ShowFrame(0, false);
            }
        });
    m_Animator->Advance(0.1f); // clock 2.6: frame 2, then frame 0 shown
    ASSERT_EQ(m_Sprite->GetSpriteIndex(), 0);
    m_Animator->Advance(0.01f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 2);
}

TEST_F(SpriteAnimators, AClipWithoutFramesOrAMarkPastTheEndPlaysSafely)
{
    // No frames: played as no clip at all, logged, and listeners hear of it.
    px2dAnimClip* empty = Clip(0, px2dClipPlayback::Repeat);
    ReportCapture reports;
    m_Animator->PlayClip(empty);
    EXPECT_EQ(reports.Count(), 1u);
    // The completion listener is the one that hears of it, although no frame was ever shown.
    EXPECT_EQ(m_Finished, 1);
    EXPECT_FALSE(m_Animator->IsPlaying());

    // A mark at or past the frame count repeats the last frame.
    px2dAnimClip* marked = Clip(3, px2dClipPlayback::RepeatFromMark);
    // The mark 7 lies past the last index, 2, and so acts as a mark at 2. Six updates bring the
    // clock to about 6, well past the three frames, and frame 2 stays up.
    marked->repeatFrom = 7;
    m_Animator->PlayClip(marked);
    for (int step = 0; step < 6; ++step)
        m_Animator->Advance(0.1f);
    EXPECT_EQ(m_Sprite->GetSpriteIndex(), 2);
    EXPECT_EQ(m_Animator->GetCurrentFrame(), 2);
}

TEST_F(SpriteAnimators, RepeatFromMarkLoopsBackToTheMark)
{
    px2dAnimClip* clip = Clip(5, px2dClipPlayback::RepeatFromMark);
    // Frames 2 to 4 form a loop of three. At clock 5 the frame is 2 + (5 - 2) mod 3 = 2, and at
    // clock 8 it is 2 again. Frame 0 is missing from the list because the first entry is taken
    // after the first update.
    clip->repeatFrom = 2;
    m_Animator->PlayClip(clip);
    std::vector<int32_t> shown;
    for (int step = 0; step < 8; ++step)
    {
        m_Animator->Advance(0.1f);
        shown.push_back(m_Sprite->GetSpriteIndex());
    }
    EXPECT_EQ(shown, std::vector<int32_t>({1, 2, 3, 4, 2, 3, 4, 2}));
}

TEST_F(SpriteAnimators, TheAnimatedSpriteForwardsToAnAnimatorMadeFromItsOldSettings)
{
    auto* library = MakeGameObject("library")->AddComponent<px2dSpriteAnimation>();
    px2dAnimClip* walk = Clip(4, px2dClipPlayback::PlayOnce);
    walk->label = String::New("walk");
    library->clipTable = pravik::Array<px2dAnimClip*>::New({walk});
    auto* gameObject = MakeDrawnObject("old");
    auto* animated = game::px2dAnimatedSprite::Attach(gameObject, library, 0);
    EXPECT_EQ(animated->GetSpriteIndex(), 0);
    EXPECT_EQ(animated->legacyLibrary, library);
    // The drawn object was given no animator by this test. The one returned here must also be a
    // component of the same object.
    px2dSpriteAnimator* animator = animated->GetAnimator();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(gameObject->GetComponent<px2dSpriteAnimator>(), animator);
    animator->SetLibrary(library);

    std::vector<int32_t> finished;
    animated->clipFinishedHandler = pravik::NewDelegate<game::px2dAnimatedClipFinishedHandler>(
        [&finished](game::px2dAnimatedSprite*, int32_t index) { finished.push_back(index); });
    animated->Play(String::New("walk"));
    EXPECT_TRUE(animated->IsPlaying(String::New("walk")));
    // One second at rate 10 moves the clock by 10, past all four frames, so a single update both
    // finishes the clip and leaves its last sprite up. The old handler receives the clip's index
    // in the library, 0, and not the clip itself.
    animated->UpdateAnimation(1.0f);
    EXPECT_EQ(finished, std::vector<int32_t>({0}));
    EXPECT_EQ(animated->GetSpriteIndex(), 3);
}

} // namespace
} // namespace SpriteAnimatorTests
