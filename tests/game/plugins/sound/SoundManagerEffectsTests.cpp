// The sound manager's start-up, effect registry, pools, effect plays and
// their upkeep, on real sources mixed on the kit's manual output.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/core/Time.h"
#include "tests/game/plugins/sound/SoundSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SoundManagerEffectsTests
{
namespace
{
using SoundDeck::EffectGroup;
using SoundDeck::EffectPool;
using SoundDeck::SoundCallback;
using SoundDeck::SoundManager;
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::GameObject;
using TavroEngine::Object;

String* Text(const char* text)
{
    return String::New(text);
}

class SoundEffects : public SoundSceneTest
{
protected:
    // Only looks the pool up and does not make one: for a clip without a pool the result stays
    // null.
    EffectPool* PoolOf(AudioClip* clip)
    {
        EffectPool* pool = nullptr;
        Manager()->poolsByClip->TryGetValue(clip, &pool);
        return pool;
    }
    // Counts the pool's objects that are in use, as an idle one is switched inactive. A clip
    // without a pool gives 0, the same as one whose objects are all idle.
    int ActiveObjects(AudioClip* clip)
    {
        EffectPool* pool = PoolOf(clip);
        int active = 0;
        for (int32_t i = 0; pool != nullptr && i < pool->objects->get_Count(); ++i)
            active += pool->objects->get_Item(i)->get_activeSelf() ? 1 : 0;
        return active;
    }
};

TEST_F(SoundEffects, SetupLeavesTwoHiddenSilentFlatMusicSourcesThatIgnoreTheListener)
{
    SoundManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    pravik::Array<AudioSource*>* own = manager->get_gameObject()->GetComponents<AudioSource>();
    ASSERT_EQ(own->Length(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        AudioSource* source = own->Data()[i];
        // musicSources lists the two components in the order in which they sit on the object, so
        // either way of reaching them gives the same source.
        EXPECT_EQ(source, manager->musicSources->Data()[i]);
        EXPECT_EQ(source->get_volume(), 0.0f);
        EXPECT_EQ(source->get_spatialBlend(), 0.0f);
        EXPECT_TRUE(source->get_ignoreListenerVolume());
        EXPECT_EQ(source->get_hideFlags(), TavroEngine::HideFlags::HideInInspector);
    }
    // No music source has been chosen yet: -1 lies outside the valid indices 0 and 1.
    EXPECT_EQ(manager->currentSourceIndex, -1);
    EXPECT_EQ(manager->crossfadeDuration, 5.0f);
    EXPECT_EQ(manager->defaultCap, 3);
    EXPECT_EQ(manager->extraObjectLifetime, 10.0f);
    EXPECT_EQ(manager->loadedPockets->get_Count(), 1);
    EXPECT_EQ(SoundManager::duckAttack, 0.1f);
    EXPECT_EQ(SoundManager::duckRelease, 0.5f);
}

TEST_F(SoundEffects, ALaterManagerDestroysItsOwnObjectAndLeavesTheFirstAlone)
{
    SoundManager* first = Manager();
    AudioClip* hit = Clip("hit", 0.5f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({hit}));
    GameObject* later = MakeGameObject("later");
    // The first manager already holds the singleton, so this one must give way. Its object is gone
    // once the frame ends, which is why EndFrame comes before the check.
    later->AddComponent<SoundManager>();
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(later));
    EXPECT_EQ(SoundManager::get_Instance(), first);
    // The clip registered beforehand is still known, so the late manager did not reset the
    // registry on its way out.
    EXPECT_TRUE(SoundManager::HasClip(Text("hit")));
}

TEST_F(SoundEffects, AFourthCappedEffectIsRefusedUntilOneEndsAndTakenTheFrameAfter)
{
    Manager();
    AudioClip* shortClip = Clip("spark", 0.1f);
    AudioClip* longClip = Clip("roar", 1.0f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({shortClip, longClip}));
    String* cap = Text("impacts");
    // The default cap of 3 applies. The three plays that fill it use two clips and both the clip
    // and the name form, which shows that the count belongs to the cap id and not to the clip.
    AudioSource* first = SoundManager::PlayCappedSfx(shortClip, cap);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(SoundManager::PlayCappedSfx(Text("roar"), cap), nullptr);
    ASSERT_NE(SoundManager::PlayCappedSfx(longClip, cap), nullptr);
    EXPECT_EQ(SoundManager::PlayCappedSfx(longClip, cap), nullptr);
    EXPECT_NE(SoundManager::PlayCappedSfx(longClip, Text("other")), nullptr) << "another cap id counts apart";

    // The short one ends while the frames pass; its cap is given back by the
    // upkeep of the frame after it ended.
    int frames = 0;
    // The condition is itself a play. The attempt that ends the loop takes the place that became
    // free, and so the id is full again straight afterwards.
    while (SoundManager::PlayCappedSfx(longClip, cap) == nullptr && frames < 50)
    {
        Frame(0.02);
        ++frames;
    }
    // At 0.02 s a frame, the 0.1 s clip needs 5 frames to run out, so a success before that would
    // mean its place was given back too early.
    EXPECT_GE(frames, 5) << "refused while the 0.1 s effect plays";
    EXPECT_LT(frames, 50);
    EXPECT_EQ(SoundManager::PlayCappedSfx(longClip, cap), nullptr) << "full again";

    // The frame an effect ends in still counts it; the next one's upkeep
    // gives its cap back.
    SoundManager::StopAllSfx();
    // Stopping alone does not free the places. The upkeep of this frame gives them back, so that
    // the three plays below start from an empty count.
    Frame();
    AudioSource* brief = SoundManager::PlayCappedSfx(shortClip, cap);
    ASSERT_NE(brief, nullptr);
    ASSERT_NE(SoundManager::PlayCappedSfx(longClip, cap), nullptr);
    ASSERT_NE(SoundManager::PlayCappedSfx(longClip, cap), nullptr);
    // Leaves the loop within the frame the clip ended, the one moment at which the source is
    // silent but its place is still taken.
    while (brief->get_isPlaying())
        Frame();
    EXPECT_EQ(SoundManager::PlayCappedSfx(longClip, cap), nullptr) << "ended, not yet given back";
    Frame();
    EXPECT_NE(SoundManager::PlayCappedSfx(longClip, cap), nullptr) << "taken the frame after";
}

TEST_F(SoundEffects, GroupCapsOfZeroNeverRefuseAndMinusOneTakeTheDefault)
{
    Manager();
    AudioClip* free = Clip("free", 1.0f);
    AudioClip* dflt = Clip("dflt", 1.0f);
    // 0 means no limit, whereas -1 defers to the manager's default cap.
    SoundManager::CreateGroup(Text("unlimited"), 0);
    SoundManager::CreateGroup(Text("usual"), -1);
    SoundManager::SaveSfx(free, Text("unlimited"));
    SoundManager::SaveSfx(dflt, Text("usual"));
    // The default changes after the group of -1 was made, and the third play below is refused. The
    // group therefore follows the new value of 2 and did not keep the 3 that held when it was
    // created.
    SoundManager::SetDefaultCap(2);
    // Five plays under one id are well past the default of 2, so the group's 0 really does
    // override it.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(SoundManager::PlayCappedSfx(free, Text("a")), nullptr) << i;
    EXPECT_NE(SoundManager::PlayCappedSfx(dflt, Text("b")), nullptr);
    EXPECT_NE(SoundManager::PlayCappedSfx(dflt, Text("b")), nullptr);
    EXPECT_EQ(SoundManager::PlayCappedSfx(dflt, Text("b")), nullptr);
}

TEST_F(SoundEffects, ACappedEffectOnACallersSourceGivesItsCapBackWhenItEnds)
{
    Manager();
    AudioClip* clip = Clip("bell", 0.1f);
    SoundManager::SetDefaultCap(1);
    AudioSource* own = MakeGameObject("bell tower")->AddComponent<AudioSource>();
    // The source belongs to the caller and is in no pool, yet the play takes a place under the id.
    // The pooled play after it is refused by the cap of 1.
    ASSERT_NE(SoundManager::PlayCappedSfx(own, clip, Text("bells")), nullptr);
    EXPECT_EQ(SoundManager::PlayCappedSfx(clip, Text("bells")), nullptr);
    // 15 frames are 0.3 s, well beyond the 0.1 s clip and the further frame of upkeep that gives
    // the place back.
    Frames(15);
    EXPECT_FALSE(own->get_isPlaying());
    EXPECT_NE(SoundManager::PlayCappedSfx(clip, Text("bells")), nullptr);
}

TEST_F(SoundEffects, PlaysAreRefusedWhileOffOrPausedAndForMissingClipsNamesAndCapIds)
{
    Manager();
    AudioClip* clip = Clip("click", 0.2f);
    AudioSource* own = MakeGameObject("own")->AddComponent<AudioSource>();
    // The cast picks the clip form, since a bare null would fit the name form as well.
    EXPECT_EQ(SoundManager::PlaySfx(static_cast<AudioClip*>(nullptr)), nullptr);
    EXPECT_EQ(SoundManager::PlaySfx(Text("click")), nullptr) << "not registered";
    EXPECT_EQ(SoundManager::PlaySfx(Text("")), nullptr);
    // A capped play without a usable id is refused outright rather than played uncapped.
    EXPECT_EQ(SoundManager::PlayCappedSfx(clip, Text("")), nullptr);
    EXPECT_EQ(SoundManager::PlayCappedSfx(clip, nullptr), nullptr);
    EXPECT_EQ(SoundManager::PlaySfxOn(static_cast<AudioSource*>(nullptr), clip), nullptr);
    SoundManager::SetSfxOff(true);
    EXPECT_EQ(SoundManager::PlaySfx(clip), nullptr);
    EXPECT_EQ(SoundManager::PlaySfxOn(own, clip), nullptr);
    SoundManager::SetSfxOff(false);
    SoundManager::Pause();
    EXPECT_EQ(SoundManager::PlaySfx(clip), nullptr);
    EXPECT_EQ(SoundManager::PlaySfxRepeating(own, clip), nullptr);
    SoundManager::Resume();
    // The clip was not registered, yet it plays when passed directly. The refusals above thus came
    // from the off and paused states and not from the clip, while a play by name needs the
    // registry.
    EXPECT_NE(SoundManager::PlaySfx(clip), nullptr);
}

TEST_F(SoundEffects, TheSentinelTakesTheAppliedLevelsAndAnExplicitVolumeIsUsedAsGiven)
{
    Manager();
    AudioClip* clip = Clip("tap", 0.5f);
    SoundManager::SetSfxVolume(0.6f);
    SoundManager::SetSfxPitch(1.25f);
    // Leaving volume and pitch out selects the sentinel values, which are replaced by the current
    // settings.
    AudioSource* byDefault = SoundManager::PlaySfx(clip);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_FLOAT_EQ(byDefault->get_volume(), 0.6f);
    EXPECT_FLOAT_EQ(byDefault->get_pitch(), 1.25f);
    // The last two arguments are volume and pitch. The volume comes out as 0.5 and not as 0.5 ×
    // 0.6 = 0.3, so a given value is not scaled by the effect setting.
    AudioSource* given =
        SoundManager::PlaySfx(clip, false, nullptr, SoundDeck::DuckMode::None, 0.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(given->get_volume(), 0.5f);
    EXPECT_FLOAT_EQ(given->get_pitch(), 1.0f);
}

TEST_F(SoundEffects, VolumeAndPitchVariationStayInsideTheirRanges)
{
    Manager();
    AudioClip* clip = Clip("step", 0.2f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({clip}));
    // The options are the prepooled count, the base volume, the volume variation of 0.5 and the
    // pitch variation of 0.1.
    SoundManager::SetSfxOptions(clip, 0, 1.0f, 0.5f, 0.1f);
    struct Case
    {
        float volume, low, high;
    };
    // With a variation of 0.5, a volume of 0.8 may fall to 0.4. Upwards it would reach 1.2, but
    // volume is cut at 1.0. From 1.0 the range is 0.5 to 1.0 for the same reason.
    for (Case c : {Case{0.8f, 0.4f, 1.0f}, Case{1.0f, 0.5f, 1.0f}})
    {
        // Both start outside any possible volume, so the first draw replaces them.
        float lowest = 2, highest = -1;
        for (int i = 0; i < 200; ++i)
        {
            AudioSource* source =
                SoundManager::PlaySfx(clip, false, nullptr, SoundDeck::DuckMode::None, 0.0f, c.volume, 1.0f);
            ASSERT_NE(source, nullptr);
            float volume = source->get_volume();
            lowest = std::min(lowest, volume);
            highest = std::max(highest, volume);
            EXPECT_GE(source->get_pitch(), 0.9f - 1e-6f);
            EXPECT_LE(source->get_pitch(), 1.1f + 1e-6f);
            source->Stop();
        }
        EXPECT_GE(lowest, c.low - 1e-6f);
        EXPECT_LE(highest, c.high + 1e-6f);
        // The limits above would also hold for a volume that did not vary at all. These two checks
        // demand that the 200 draws come within 0.1 of either end.
        EXPECT_LT(lowest, c.low + 0.1f) << "the draws reach down to the bottom of the range";
        EXPECT_GT(highest, c.high - 0.1f);
    }
}

TEST_F(SoundEffects, APoolNeverLooksAtTheObjectHandedOutLastSoAPoolOfOneGrows)
{
    SoundManager* manager = Manager();
    AudioClip* clip = Clip("drip", 0.2f);
    GameObject* first = manager->CreatePooledObject(clip);
    // The only object is now free, but it sits at lastIndex 0, the one index the search skips. The
    // take below therefore has to make a second one.
    first->SetActive(false);
    GameObject* second = manager->TakePooledObject(clip);
    EXPECT_NE(second, first);
    EXPECT_EQ(PoolOf(clip)->objects->get_Count(), 2);
    second->SetActive(false);
    // Both objects are free here. Growing the pool left lastIndex at 0, so index 0 is skipped and
    // the second object, at index 1, is taken. Only this take moves lastIndex to 1.
    EXPECT_EQ(manager->TakePooledObject(clip), second);
    EXPECT_EQ(PoolOf(clip)->lastIndex, 1);
    // Marked as in use by hand. The search now skips index 1 and finds the first object, so the
    // pool stays at two.
    second->SetActive(true);
    EXPECT_EQ(manager->TakePooledObject(clip), first);
    EXPECT_EQ(PoolOf(clip)->objects->get_Count(), 2);
    EXPECT_TRUE(first->get_name()->ToUtf8().starts_with(SoundManager::kPooledPrefix));
    EXPECT_TRUE(manager->IsPooledEffectSource(first));
    EXPECT_FALSE(manager->IsPooledEffectSource(MakeGameObject("own")->AddComponent<AudioSource>()));

    // An unregistered clip's pool takes the neutral options; a registered
    // one's takes the registry's.
    EXPECT_EQ(PoolOf(clip)->prepool, 0);
    EXPECT_EQ(PoolOf(clip)->baseVolume, 1.0f);
    AudioClip* known = Clip("known", 0.2f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({known}));
    // Setting a count of 2 fills the pool at once, before any play. Raising it to 5 later adds the
    // three that are missing.
    SoundManager::SetSfxOptions(known, 2, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(PoolOf(known)->objects->get_Count(), 2);
    EXPECT_EQ(PoolOf(known)->baseVolume, 0.5f);
    SoundManager::SetSfxOptions(known, 5, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(PoolOf(known)->objects->get_Count(), 5);
    SoundManager::SetSfxOptions(known, 1, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(PoolOf(known)->objects->get_Count(), 5) << "a lower count removes nothing";
}

TEST_F(SoundEffects, FinishedObjectsAreRecycledAndSurplusOnesExpireAfterTenIdleSeconds)
{
    Manager();
    AudioClip* clip = Clip("pop", 0.1f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({clip}));
    SoundManager::SetSfxOptions(clip, 1, 1.0f, 0.0f, 0.0f);
    // Prepooled objects start active, and the upkeep of the first frame switches them off.
    Frame(); // the kept object, made active, goes idle
    EXPECT_EQ(ActiveObjects(clip), 0);
    int ended = 0;
    auto* onEnd = pravik::NewDelegate<SoundCallback>([&ended] { ++ended; });
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(SoundManager::PlaySfx(clip, false, onEnd), nullptr);
    // The kept object was the one handed out last (index 0), so each play
    // of the three grew the pool.
    EXPECT_EQ(PoolOf(clip)->objects->get_Count(), 4);
    EXPECT_EQ(ActiveObjects(clip), 3);
    // 10 frames are 0.2 s, enough for the three 0.1 s effects to end, run their callbacks and go
    // idle.
    Frames(10);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(ActiveObjects(clip), 0);
    // 36 steps of 0.25 s are 9 s of idling, still short of the 10 s lifetime of surplus objects,
    // so all four remain.
    Frames(36, 0.25);
    EXPECT_EQ(PoolOf(clip)->objects->get_Count(), 4);
    // Another 2 s bring the idle time to about 11 s. The three surplus objects expire, while the
    // prepooled count of 1 protects the last.
    Frames(8, 0.25);
    EXPECT_EQ(PoolOf(clip)->objects->get_Count(), 1) << "only the kept one stays";
}

TEST_F(SoundEffects, ADelayedEffectWaitsWithItsObjectActiveAndItsCallbackUnrun)
{
    Manager();
    AudioClip* clip = Clip("later", 0.1f);
    int ended = 0;
    auto* onEnd = pravik::NewDelegate<SoundCallback>([&ended] { ++ended; });
    // The fifth argument is the delay in seconds. The source is handed back at once although it
    // will be silent for 0.3 s.
    AudioSource* source = SoundManager::PlaySfx(clip, false, onEnd, SoundDeck::DuckMode::None, 0.3f);
    ASSERT_NE(source, nullptr);
    // Before any frame has passed, the table of delayed sources holds the full delay for this
    // source.
    EXPECT_EQ(Manager()->delayedSources->get_Item(source), 0.3f);
    // 0.2 s is still inside the delay. A silent source looks like a finished one here, so the
    // upkeep must not recycle it or report its end.
    Frames(10);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(source->get_gameObject()->get_activeSelf());
    // 0.6 s have now passed in all, more than the 0.3 s delay and the 0.1 s clip together.
    Frames(20);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(source->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Manager()->delayedSources->ContainsKey(source));
}

TEST_F(SoundEffects, StopSfxEndsAnEffectWhoseCallbackRunsInTheNextUpkeep)
{
    Manager();
    AudioClip* clip = Clip("hum", 2.0f);
    int ended = 0;
    auto* onEnd = pravik::NewDelegate<SoundCallback>([&ended] { ++ended; });
    // The effect loops, so it would not end by itself, and only StopSfx can bring the callback
    // about.
    AudioSource* source = SoundManager::PlaySfx(clip, true, onEnd);
    Frames(3);
    SoundManager::StopSfx(source);
    // StopSfx does not call back from within itself. Code that stops an effect must expect the
    // callback a frame later.
    EXPECT_EQ(ended, 0);
    Frame();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(source->get_gameObject()->get_activeSelf());
}

TEST_F(SoundEffects, ARepeatingEffectLoopsForItsGameTimeOrUntilItsObjectGoesInactive)
{
    Manager();
    AudioClip* clip = Clip("engine", 0.25f);
    AudioSource* timed = MakeGameObject("timed")->AddComponent<AudioSource>();
    // The 0.25 s clip has to loop to fill the 3 s, so the source is switched to looping by the
    // play.
    ASSERT_NE(SoundManager::PlaySfxRepeating(timed, clip, false, 3.0f), nullptr);
    EXPECT_TRUE(timed->get_loop());
    Frames(140);
    EXPECT_TRUE(timed->get_isPlaying()) << "2.8 s in";
    // These frames bring the total to 155, or 3.1 s, just past the time asked for.
    Frames(15);
    EXPECT_FALSE(timed->get_isPlaying());

    GameObject* holder = MakeGameObject("held");
    AudioSource* held = holder->AddComponent<AudioSource>();
    // Without this, the source could start by itself when its object is switched on again below,
    // and the check for silence would fail.
    held->set_playOnAwake(false);
    // With the flag set, the duration of 0 is not used as a limit: the effect is still running
    // after 200 frames, or 4 s.
    SoundManager::PlaySfxRepeating(held, clip, true, 0.0f);
    Frames(200);
    EXPECT_TRUE(held->get_isPlaying());
    holder->SetActive(false);
    Frames(2);
    // The object is switched on again before the check, so a false answer means that the effect
    // was really stopped and not merely silenced by its inactive object.
    holder->SetActive(true);
    EXPECT_FALSE(held->get_isPlaying());

    AudioSource* instant = MakeGameObject("instant")->AddComponent<AudioSource>();
    // The same duration of 0 without the flag means no time at all. The effect is stopped before
    // this call returns, without a frame passing.
    SoundManager::PlaySfxRepeating(instant, clip, false, 0.0f);
    EXPECT_FALSE(instant->get_isPlaying()) << "no time to run: stopped at the first step";
}

TEST_F(SoundEffects, ResumePlaysOnlyWhatPausePausedAndEndedEffectsStayEnded)
{
    Manager();
    AudioClip* shortClip = Clip("blip", 0.1f);
    AudioClip* longClip = Clip("drone", 5.0f);
    AudioSource* ended = SoundManager::PlaySfx(shortClip);
    Frames(10);
    ASSERT_FALSE(ended->get_isPlaying());
    // An ended effect whose object was kept active by a callback's replay.
    ended->get_gameObject()->SetActive(true);
    // Two pooled effects now sit on active objects, one ended and one playing, so Resume cannot go
    // by the active flag alone.
    AudioSource* playing = SoundManager::PlaySfx(longClip);
    Frames(2);
    SoundManager::Pause();
    // By the second call nothing is playing any more. If it noted the paused sources afresh, it
    // would lose the drone, and Resume would leave it silent.
    SoundManager::Pause();
    EXPECT_FALSE(playing->get_isPlaying());
    // One Resume undoes both calls, so pauses are not counted.
    SoundManager::Resume();
    EXPECT_TRUE(playing->get_isPlaying());
    EXPECT_FALSE(ended->get_isPlaying());
    EXPECT_FALSE(SoundManager::IsPaused());
}

TEST_F(SoundEffects, VolumesAreStoredUnderTheMasterAndTheSettingsSurviveAMasterOfZero)
{
    SoundManager* manager = Manager();
    SoundManager::SetMasterVolume(1.0f);
    SoundManager::SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.5f);
    AudioSource* music = manager->musicSources->Data()[0];
    // With the setting at 0.5, a source at 0.25 is halfway through a fade, and that share has to
    // survive a change of the master.
    music->set_volume(0.25f); // half faded
    // The music level becomes 0.5 × 0.4 = 0.2, and the half-faded source goes to 0.1, still half
    // of it.
    SoundManager::SetMasterVolume(0.4f);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(music->get_volume(), 0.1f);

    SoundManager::SetSfxVolume(0.8f);
    // The getter answers with the level as applied: 0.8 × 0.4 = 0.32.
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 0.32f);
    SoundManager::SetMasterVolume(0.0f);
    EXPECT_EQ(SoundManager::GetMusicVolume(), 0.0f);
    // The settings are kept apart from the applied levels. Dividing the old level back out would
    // not work after a master of 0, as every level is then 0.
    SoundManager::SetMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.5f) << "the music setting outlived the master of 0";
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 0.8f);

    // Settings are clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0.
    SoundManager::SetMusicVolume(3.0f);
    EXPECT_EQ(SoundManager::GetMusicVolume(), 1.0f);
    SoundManager::SetSfxVolume(-1.0f);
    EXPECT_EQ(SoundManager::GetSfxVolume(), 0.0f);
}

TEST_F(SoundEffects, MusicVolumeFromZeroGivesPlayingSourcesTheFullLevelAndStoppedOnesNone)
{
    SoundManager* manager = Manager();
    AudioSource* playing = manager->musicSources->Data()[0];
    AudioSource* stopped = manager->musicSources->Data()[1];
    playing->set_clip(Clip("song", 5.0f));
    playing->Play();
    SoundManager::SetMusicVolume(0.0f);
    // At level 0 a source's share of the fade cannot be worked out, as it would be 0 divided by 0.
    // Playing sources are therefore given the whole new level and stopped ones stay at 0.
    SoundManager::SetMusicVolume(0.7f);
    EXPECT_FLOAT_EQ(playing->get_volume(), 0.7f);
    EXPECT_EQ(stopped->get_volume(), 0.0f);
}

TEST_F(SoundEffects, MutesFollowTheirRulesWithEffectsOffAndTheToggleFollowsTheMusic)
{
    Manager();
    AudioClip* clip = Clip("ring", 1.0f);
    AudioSource* source = SoundManager::PlaySfx(clip);
    // The return value is the mute state now in force, not whether the call succeeded.
    EXPECT_TRUE(SoundManager::SetSfxMute(true));
    EXPECT_TRUE(source->get_mute());
    SoundManager::SetSfxOff(true);
    // With effects off, the stored state changes to unmuted, but the mute on the existing source
    // is left as it was.
    EXPECT_FALSE(SoundManager::SetSfxMute(false));
    EXPECT_TRUE(source->get_mute()) << "with effects off, sources stay as they are";
    EXPECT_FALSE(SoundManager::IsSfxMuted());
    SoundManager::SetSfxOff(false);

    // The two states are set to differ on purpose. Going by the music, which is unmuted, the
    // toggle mutes both. Going by the effects, it would have unmuted them.
    SoundManager::SetSfxMute(true);
    SoundManager::SetMusicMute(false);
    SoundManager::ToggleMute();
    EXPECT_TRUE(SoundManager::IsMusicMuted());
    EXPECT_TRUE(SoundManager::IsSfxMuted());
    SoundManager::ToggleMute();
    EXPECT_FALSE(SoundManager::IsMuted());
    // The second toggle also reaches the source that had stayed muted while effects were off.
    EXPECT_FALSE(source->get_mute());
    AudioSource* later = SoundManager::PlaySfx(clip);
    // The common mute covers the effect that is playing and the music sources, even though no
    // music has been started.
    SoundManager::SetMute(true);
    EXPECT_TRUE(later->get_mute());
    EXPECT_TRUE(Manager()->musicSources->Data()[0]->get_mute());
}

TEST_F(SoundEffects, GroupsDrawUniformlyMoveClipsWithAWarningAndReportUnknownNames)
{
    Manager();
    AudioClip* a = Clip("a", 0.1f);
    AudioClip* b = Clip("b", 0.1f);
    // No group of this name exists yet, so saving the clip makes one. The capture opens
    // afterwards, so silence is required only of the second save, into a group that is there.
    SoundManager::SaveSfx(a, Text("hits"));
    {
        ReportCapture log;
        SoundManager::SaveSfx(b, Text("hits"));
        EXPECT_EQ(log.CountContaining("No effect group"), 0);
    }
    std::vector<int> seen(2);
    for (int i = 0; i < 100; ++i)
    {
        AudioClip* drawn = SoundManager::RandomClipFromGroup(Text("hits"));
        ASSERT_TRUE(drawn == a || drawn == b);
        ++seen[drawn == a ? 0 : 1];
    }
    // Over 100 even draws each clip should come up about 50 times, with a standard deviation of 5.
    // More than 20 leaves six deviations of room, so chance will hardly fail the test.
    EXPECT_GT(seen[0], 20);
    EXPECT_GT(seen[1], 20);

    {
        ReportCapture log;
        // A clip belongs to one group at a time: saving it under another name takes it out of the
        // first, and the warning names the group it was in.
        SoundManager::SaveSfx(a, Text("misses"));
        EXPECT_EQ(log.CountContaining("is in the effect group \"hits\""), 1);
    }
    EXPECT_EQ(Manager()->GroupOfClip(Text("a"))->name->ToUtf8(), "misses");
    EXPECT_FALSE(Manager()->FindGroup(Text("hits"))->clips->Contains(a));
    // The group holds this single clip, so the random draw has only one possible result.
    EXPECT_EQ(SoundManager::RandomClipFromGroup(Text("misses")), a);

    ReportCapture log;
    EXPECT_EQ(SoundManager::RandomClipFromGroup(Text("nothing")), nullptr);
    EXPECT_EQ(log.CountContaining("No effect group is called \"nothing\""), 1);
    SoundManager::RemoveClipFromGroup(Text("a"));
    // An empty group and an unknown one both give null, but the messages differ.
    EXPECT_EQ(SoundManager::RandomClipFromGroup(Text("misses")), nullptr);
    EXPECT_EQ(log.CountContaining("holds no clips"), 1);
    // A name already in use is refused with null, and the existing group keeps its cap. That cap
    // is 0, the value of a group made by saving a clip, so such a group sets no limit.
    EXPECT_EQ(SoundManager::CreateGroup(Text("hits"), 2), nullptr);
    EXPECT_EQ(Manager()->FindGroup(Text("hits"))->cap, 0);
}

TEST_F(SoundEffects, DeletingAndClearingTheRegistryKeepsGroupsDrawable)
{
    Manager();
    AudioClip* a = Clip("a", 0.1f);
    SoundManager::SaveSfx(a, Text("set"));
    // Unknown and null names are passed over without touching the clips that are registered.
    SoundManager::DeleteSfx(pravik::Array<String*>::New({Text("unknown"), nullptr}));
    EXPECT_TRUE(SoundManager::HasClip(Text("a")));
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({Clip("b", 0.1f)}));
    // Clearing forgets the names but leaves the groups their clips, so the draw below still finds
    // the clip that HasClip no longer knows.
    SoundManager::ClearSfxRegistry();
    EXPECT_FALSE(SoundManager::HasClip(Text("a")));
    EXPECT_FALSE(SoundManager::HasClip(Text("b")));
    EXPECT_EQ(SoundManager::RandomClipFromGroup(Text("set")), a);
    SoundManager::SaveSfx(a, Text("set2"));
    // Deleting a clip goes further than clearing: it also takes the clip out of its group.
    SoundManager::DeleteSfx(pravik::Array<AudioClip*>::New({a}));
    EXPECT_FALSE(SoundManager::HasClip(Text("a")));
    EXPECT_EQ(Manager()->GroupOfClip(Text("a")), nullptr);
}

TEST_F(SoundEffects, TheRegistryIsRebuiltFromSceneListsOfUnequalLengthAndRepeatedNames)
{
    GameObject* holder = MakeGameObject("manager");
    // The object is inactive before the component is added, so the manager's set-up waits until
    // the stored lists below are filled.
    holder->SetActive(false);
    SoundManager* manager = holder->AddComponent<SoundManager>();
    AudioClip* a = Clip("a", 0.1f);
    AudioClip* b = Clip("b", 0.1f);
    // A different clip with the same name. The first one stored keeps the name, and the repeat is
    // only reported.
    AudioClip* again = Clip("a", 0.1f);
    manager->storedClips->Add(a);
    manager->storedClips->Add(nullptr);
    manager->storedClips->Add(b);
    manager->storedClips->Add(again);
    // One option entry faces four clips. Entries past the end of a list count as a prepool of 0
    // and a base volume of 1.0, as the checks on "b" show.
    manager->storedPrepool->Add(2); // b and the repeat have no options
    manager->storedBaseVolumes->Add(0.5f);
    manager->storedGroupClipNames->Add(Text("a"));
    manager->storedGroupClipNames->Add(Text("b"));
    // The third clip name has no partner among the two group names, so the pair list is cut to two
    // entries and "ghost" goes.
    manager->storedGroupClipNames->Add(Text("ghost"));
    manager->storedGroupNames->Add(Text("pair"));
    manager->storedGroupNames->Add(Text("pair"));
    // The stored group supplies the name and the cap of 2 but no clips. Its two members come from
    // the paired lists of clip and group names.
    auto* stored = pravik::New<EffectGroup>(Text("pair"), 2, pravik::Array<AudioClip*>::New(0));
    manager->storedGroups->Add(stored);
    manager->storedGroups->Add(pravik::New<EffectGroup>(Text("empty"), 4, pravik::Array<AudioClip*>::New(0)));
    ReportCapture log;
    holder->SetActive(true); // wakes: the set-up rebuilds the registry
    EXPECT_EQ(log.CountContaining("stored twice"), 1);
    EXPECT_EQ(manager->clipsByName->get_Item(Text("a")), a);
    EXPECT_EQ(manager->prepoolByName->get_Item(Text("b")), 0);
    EXPECT_EQ(manager->baseVolumeByName->get_Item(Text("b")), 1.0f);
    EXPECT_EQ(manager->baseVolumeByName->get_Item(Text("a")), 0.5f);
    EXPECT_EQ(PoolOf(a)->objects->get_Count(), 2);
    EXPECT_EQ(manager->FindGroup(Text("pair"))->cap, 2);
    EXPECT_EQ(manager->FindGroup(Text("pair"))->clips->get_Count(), 2);
    EXPECT_EQ(manager->FindGroup(Text("empty")), nullptr) << "a stored group without members is dropped";
    EXPECT_EQ(manager->storedGroupClipNames->get_Count(), 2) << "the longer list is cut";
}

TEST_F(SoundEffects, AFolderLoadsTheSamePathWithOrWithoutItsTrailingSlash)
{
    Manager();
    AudioClip* a = Clip("a", 0.1f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({a}));
    // Nothing in the resources: both fall back on the registered clip.
    EXPECT_EQ(SoundManager::LoadClipFromFolder(Text("a"), Text("Effects/")), a);
    EXPECT_EQ(SoundManager::LoadClipFromFolder(Text("a"), Text("Effects")), a);
    // Neither the resources nor the registry know this name, so the fallback has nothing to give.
    EXPECT_EQ(SoundManager::LoadClip(Text("nothing")), nullptr);
}

} // namespace
} // namespace SoundManagerEffectsTests
