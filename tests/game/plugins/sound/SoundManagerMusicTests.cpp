// The sound manager's music: which source takes a song, the four fades and
// their clocks, the playlist sequencer's walks and skips, level music,
// ducking and the fades of callers' sources, on real sources mixed on the
// kit's manual output while the clocks move frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "game/plugins/sound/SoundPocket.h"
#include "managed/engine/core/Application.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/game/plugins/sound/SoundSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SoundManagerMusicTests
{
namespace
{
using SoundDeck::DuckMode;
using SoundDeck::LevelPlaylist;
using SoundDeck::PlaylistMode;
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

// Counts its calls; the count lives in native memory the test owns.
SoundCallback* Counter(int* calls)
{
    // The delegate holds the bare pointer, so the int must outlive the fade or song that may still
    // call back.
    return pravik::NewDelegate<SoundCallback>([calls] { ++*calls; });
}

// Fixture for the music tests. They address the manager's music sources by index, 0 and 1, because
// a song change moves the music from one to the other: which index holds the old song and which
// the new is part of what is checked. The tests also read the manager's own fields (fade flags,
// song index, pending skip), since a volume at one instant does not tell a running fade from a
// steady level.
class Music : public SoundSceneTest
{
protected:
    void SetUp() override
    {
        SoundSceneTest::SetUp();
        m_Manager = Manager();
        m_Manager->showDebug = false;
    }

    AudioSource* Source(int index) { return m_Manager->musicSources->Data()[index]; }
    // Both halves are needed: a source can hold a clip without playing it, and a playing source
    // may have the wrong song.
    bool Plays(int index, AudioClip* clip)
    {
        return Source(index)->get_isPlaying() && Object::op_Equality(Source(index)->get_clip(), clip);
    }
    // Playlists made here share the name "songs". Tests that only play them are not affected, but
    // in the registry two of them collide, which the registry test uses on purpose.
    LevelPlaylist* Playlist(PlaylistMode mode, std::initializer_list<AudioClip*> clips)
    {
        return pravik::New<LevelPlaylist>(Text("songs"), mode, pravik::Array<AudioClip*>::New(clips));
    }
    // Frames until the condition holds (at most limit seconds); the real
    // time it took.
    template <typename Condition> double Until(Condition condition, double limit, double step = 0.02)
    {
        // The condition is tested before the first frame, so one that already holds returns 0 and
        // moves no clock. Running into the limit is not a failure here: the caller sees roughly
        // the limit as the result and has to check the time or the condition itself. Results are
        // whole steps of 0.02 s by default, which is why callers compare with a tolerance.
        double begin = RealTime();
        while (!condition() && RealTime() - begin < limit)
            Frame(step);
        return RealTime() - begin;
    }

    SoundManager* m_Manager = nullptr;
};

// Songs last 20 s and overlap by 5 s, so a new one starts 15 s after the one before: at 15, 30 and
// 45 s. The sources alternate 0, 1, 0, 1, which is why the first song comes back on source 1
// although it began on source 0.
TEST_F(Music, ALoopOfThreeSongsCrossfadesEachIntoTheNextFiveSecondsBeforeItsEndAndWraps)
{
    AudioClip* songs[3] = {Clip("first", 20.0f), Clip("second", 20.0f), Clip("third", 20.0f)};
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {songs[0], songs[1], songs[2]}));

    EXPECT_TRUE(Plays(0, songs[0])) << "the first song fades in on source 0";
    EXPECT_TRUE(m_Manager->fadingIn->Data()[0]);
    EXPECT_EQ(m_Manager->currentSongIndex, 0);
    // A default frame is 0.02 s, so 125 frames are 2.5 s: half of the 5 s fade-in, hence a volume
    // of 0.5.
    Frames(125); // 2.5 s
    EXPECT_NEAR(Source(0)->get_volume(), 0.5f, 0.02f);
    Frames(130); // 5.1 s
    EXPECT_FLOAT_EQ(Source(0)->get_volume(), 1.0f);
    EXPECT_FALSE(m_Manager->fadingIn->Data()[0]);
    EXPECT_FALSE(Source(1)->get_isPlaying());

    double second = RealTime() + Until([&] { return Plays(1, songs[1]); }, 20.0);
    EXPECT_NEAR(second, 15.0, 0.05) << "the next song comes in with five seconds of the first left";
    EXPECT_EQ(m_Manager->currentSongIndex, 1);
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]);
    EXPECT_TRUE(m_Manager->fadingIn->Data()[1]);
    Frames(125);
    EXPECT_NEAR(Source(0)->get_volume(), 0.5f, 0.02f) << "halfway through the crossfade";
    EXPECT_NEAR(Source(1)->get_volume(), 0.5f, 0.02f);
    Frames(130);
    EXPECT_FALSE(Source(0)->get_isPlaying()) << "the first song ended with its fade";
    // A position of 0 tells a stop from a pause: a paused source would still stand where the fade
    // left it.
    EXPECT_EQ(Source(0)->get_timeSamples(), 0);
    EXPECT_FLOAT_EQ(Source(1)->get_volume(), 1.0f);

    // The tolerance grows from 0.05 to 0.1 and 0.15 with the handovers, as each may come up to a
    // frame late and the delays add up.
    double third = RealTime() + Until([&] { return Plays(0, songs[2]); }, 20.0);
    EXPECT_NEAR(third, 30.0, 0.1);
    double wrapped = RealTime() + Until([&] { return Plays(1, songs[0]); }, 20.0);
    EXPECT_NEAR(wrapped, 45.0, 0.15) << "the first song follows the last";
    EXPECT_EQ(m_Manager->currentSongIndex, 0);
}

// The second song starts at 15 s and lasts 20 s, so it ends at 35 s and its fade-out starts at 30
// s. With no next song to bring in, this is a plain fade-out of the music and not a crossfade.
TEST_F(Music, APlaylistPlayedOnceFadesOutAfterItsLastSongAndTheSequencerEnds)
{
    AudioClip* first = Clip("overture", 20.0f);
    AudioClip* second = Clip("finale", 20.0f);
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Once, {first, second}));
    double begin = RealTime();
    Until([&] { return Plays(1, second); }, 20.0);
    EXPECT_NEAR(RealTime() - begin, 15.0, 0.05);
    Until([&] { return m_Manager->fadingOut->Data()[1]; }, 25.0);
    double fadeStart = RealTime();
    EXPECT_NEAR(fadeStart - begin, 30.0, 0.1) << "five seconds before the last song's end it fades out";
    EXPECT_FLOAT_EQ(m_Manager->activeFadeDuration, 5.0f);
    // The sequencer is gone: a skip request stays where it was made.
    SoundManager::NextSong();
    Frames(125);
    EXPECT_NEAR(Source(1)->get_volume(), 0.5f, 0.02f);
    Until([&] { return !m_Manager->IsMusicPlaying(); }, 10.0);
    EXPECT_NEAR(RealTime() - fadeStart, 5.0, 0.05) << "over the whole crossfade length";
    EXPECT_EQ(Source(1)->get_volume(), 0.0f);
    EXPECT_FALSE(m_Manager->get_IsAnyFadingOut()) << "a fade-out of both clears both flags";
    Frames(50);
    EXPECT_TRUE(m_Manager->skipRequested) << "no sequencer consumed the skip";
    EXPECT_FALSE(m_Manager->IsMusicPlaying());
}

// The incoming clip sets the limit: its length is the case's value, while the outgoing clip has 30
// s and is far from any limit. A 5 s fade is asked for in each case.
TEST_F(Music, AFadeLongerThanHalfOfWhatIsLeftOfItsSongIsShortenedWithAWarning)
{
    struct Case
    {
        float left, fade;
        bool warned;
    };
    // Half of 6 s is 3 s, shorter than 5, so the fade is cut to 3. Half of 10.01 s is 5.005 s, so
    // 5 fits and there is no warning. Half of 3.333 s is 1.6665 s and 1.66 is expected: the
    // shortened length is cut down to hundredths, not rounded up to 1.67.
    for (Case c : {Case{6.0f, 3.0f, true}, Case{10.01f, 5.0f, false}, Case{3.333f, 1.66f, true}})
    {
        SCOPED_TRACE(c.left);
        Source(0)->set_clip(Clip("old", 30.0f));
        Source(0)->Play();
        Source(0)->set_volume(1.0f);
        Source(1)->set_clip(Clip("new", c.left));
        ReportCapture reports;
        m_Manager->StartCoroutine(Text("CrossfadeSources"),
                                  pravik::Array<pravik::Object*>::New(
                                      {Source(0), Source(1), pravik::Box(5.0f), pravik::Box(1.0f)}));
        // No frame passes between the start and this check: the coroutine's first step runs inside
        // StartCoroutine, and the length in use is settled there.
        EXPECT_FLOAT_EQ(m_Manager->activeFadeDuration, c.fade);
        EXPECT_EQ(reports.Contains("shortened"), c.warned);
        double begin = RealTime();
        Until([&] { return !Source(0)->get_isPlaying(); }, 10.0);
        EXPECT_NEAR(RealTime() - begin, c.fade, 0.03);
        // When the fade is over the length in use goes back to the manager's default, so one short
        // song does not shorten the fades that follow. The next case relies on this too.
        EXPECT_FLOAT_EQ(m_Manager->activeFadeDuration, m_Manager->crossfadeDuration);
        Source(1)->Stop();
        Frame();
    }
}

// The timeline: 1 s of fade, 2 s of pause, 2 s of fade, then the last second. The volume therefore
// reads 0.25, holds, reads 0.75 after 3 s of actual fading, and reaches 1 at 6 s instead of 4.
TEST_F(Music, APauseInsideAFadeHoldsTheVolumesAndMovesItsEndByThePause)
{
    Source(0)->set_clip(Clip("song", 30.0f));
    m_Manager->StartCoroutine(Text("FadeInSource"), pravik::Array<pravik::Object*>::New(
                                                        {Source(0), pravik::Box(4.0f), pravik::Box(1.0f)}));
    Frames(50); // 1 s
    float before = Source(0)->get_volume();
    EXPECT_NEAR(before, 0.25f, 0.02f);
    SoundManager::Pause();
    Frames(100); // 2 s paused
    // Compared exactly, not within a tolerance: not a single fade step may run while the manager
    // is paused.
    EXPECT_EQ(Source(0)->get_volume(), before) << "the fade holds while paused";
    EXPECT_TRUE(m_Manager->fadingIn->Data()[0]);
    SoundManager::Resume();
    EXPECT_TRUE(Source(0)->get_isPlaying());
    Frames(100); // 5 s since the start
    EXPECT_NEAR(Source(0)->get_volume(), 0.75f, 0.02f);
    EXPECT_TRUE(m_Manager->fadingIn->Data()[0]);
    // The 5.0 is the time already spent: 50, 100 and 100 frames of 0.02 s.
    double end = 5.0 + Until([&] { return !m_Manager->fadingIn->Data()[0]; }, 3.0);
    EXPECT_NEAR(end, 6.0, 0.03) << "four seconds of fade and two of pause";
    EXPECT_FLOAT_EQ(Source(0)->get_volume(), 1.0f);
}

TEST_F(Music, ASkipBackFromTheFirstSongWrapsInALoopAndRestartsTheSongInAOncePlaylist)
{
    AudioClip* songs[3] = {Clip("one", 20.0f), Clip("two", 20.0f), Clip("three", 20.0f)};
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {songs[0], songs[1], songs[2]}));
    Frames(100);
    // The request is only noted here. The sequencer takes it up in the following frame and then
    // clears both the flag and the count, so a request is acted on once.
    SoundManager::PreviousSong();
    Frame();
    EXPECT_EQ(m_Manager->currentSongIndex, 2) << "a loop goes round to the last song";
    EXPECT_TRUE(Plays(1, songs[2]));
    EXPECT_FALSE(m_Manager->skipRequested);
    EXPECT_EQ(m_Manager->pendingSkip, 0);

    // The cut brings the music back to silence, so the next playlist starts on source 0 again. The
    // checks below depend on knowing which source has the old copy.
    SoundManager::CutMusic();
    Frame();
    ASSERT_FALSE(m_Manager->IsMusicPlaying());
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Once, {songs[0], songs[1], songs[2]}));
    Frames(100);
    ASSERT_TRUE(Plays(0, songs[0]));
    // Stepping back from song 0 would give index -1. The loop above turned that into 2, the last
    // of three; a playlist played once stops at 0 instead and restarts that song.
    SoundManager::PreviousSong();
    Frame();
    EXPECT_EQ(m_Manager->currentSongIndex, 0) << "a once playlist starts its first song again";
    EXPECT_TRUE(Plays(1, songs[0])) << "a fresh copy crossfades in on the other source";
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]);
}

TEST_F(Music, SkipsAskedForBeforeTheStartCountFromTheFirstSong)
{
    AudioClip* songs[3] = {Clip("a", 20.0f), Clip("b", 20.0f), Clip("c", 20.0f)};
    // The skips are applied before anything sounds: 4 over three songs leaves 1, so the second
    // song is the first one heard, on source 0, and the first song is not started and faded away.
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {songs[0], songs[1], songs[2]}), false, 4);
    EXPECT_EQ(m_Manager->currentSongIndex, 1) << "four skips over three songs";
    EXPECT_TRUE(Plays(0, songs[1]));
    EXPECT_FALSE(m_Manager->skipRequested);

    SoundManager::CutMusic();
    Frame();
    // The fields are set by hand to the state of a request already pending when StartPlaylist
    // runs. Minus one over three songs gives 2, also in a playlist played once: before the start
    // the count wraps, whereas stepping back during the first song stays on it.
    m_Manager->pendingSkip = -1;
    m_Manager->skipRequested = true;
    m_Manager->StartPlaylist(Playlist(PlaylistMode::Once, {songs[0], songs[1], songs[2]}));
    EXPECT_EQ(m_Manager->currentSongIndex, 2) << "a negative skip counts back from the end";
}

// Without the hold, an 8 s song would hand over before its end, so after 10 s the other source
// would have been used. The hold stops the sequencer from moving on by itself, but an explicit
// skip still goes through.
TEST_F(Music, HoldingTheSongKeepsItPastItsEndUntilASkip)
{
    AudioClip* songs[2] = {Clip("held", 8.0f), Clip("next", 8.0f)};
    SoundManager::SetHoldCurrentSong(true);
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {songs[0], songs[1]}));
    Frames(500); // 10 s: past the first song's end
    EXPECT_EQ(m_Manager->currentSongIndex, 0);
    EXPECT_FALSE(Source(1)->get_isPlaying());
    SoundManager::NextSong();
    Frame();
    EXPECT_EQ(m_Manager->currentSongIndex, 1);
}

// With a pause between songs the sequencer waits for the song to stop before it counts the delay:
// 2 s of song and 1.5 s of pause put the change at 3.5 s. The song index moves at the end of the
// pause, not when the song stops.
TEST_F(Music, PauseModesWaitTheirDelayAfterASongHasStopped)
{
    AudioClip* songs[2] = {Clip("verse", 2.0f), Clip("chorus", 2.0f)};
    // The default fade of 5 s is longer than these 2 s songs, so it is set to 0.5 s to keep the
    // fades well inside them.
    m_Manager->crossfadeDuration = 0.5f;
    SoundManager::PlayPlaylist(
        pravik::New<LevelPlaylist>(Text("paused"), PlaylistMode::LoopFixedDelay,
                                   pravik::Array<AudioClip*>::New({songs[0], songs[1]}), 1.5f));
    double stopped = Until([&] { return !Source(0)->get_isPlaying(); }, 5.0);
    EXPECT_NEAR(stopped, 2.0, 0.05) << "no overlap: the song plays to its end";
    EXPECT_EQ(m_Manager->currentSongIndex, 0);
    double next = stopped + Until([&] { return m_Manager->currentSongIndex == 1; }, 5.0);
    EXPECT_NEAR(next, 3.5, 0.05) << "then the fixed pause of 1.5 s";
    EXPECT_TRUE(m_Manager->IsMusicPlaying());
}

TEST_F(Music, APlaylistOfSongsThatNeverPlayWalksOneSongAFrame)
{
    // A missing clip keeps its place in the playlist: it is index 0 and the real song is index 1.
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {nullptr, Clip("real", 5.0f)}));
    // The first song is missing: the walk waits a frame before the next.
    EXPECT_EQ(m_Manager->currentSongIndex, 0);
    Frame();
    EXPECT_EQ(m_Manager->currentSongIndex, 1);
    EXPECT_TRUE(m_Manager->IsMusicPlaying());

    SoundManager::CutMusic();
    Frame();
    // The argument is a length, not a clip: a playlist with one entry and nothing in it. Walking
    // on from index 0 of one song leads back to 0, so without the wait of a frame per song the
    // loop would go round forever inside a single frame and hang.
    auto* silent = pravik::New<LevelPlaylist>(Text("silent"), pravik::Array<AudioClip*>::New(1));
    SoundManager::PlayPlaylist(silent);
    for (int frame = 1; frame <= 5; ++frame)
    {
        Frame();
        EXPECT_EQ(m_Manager->currentSongIndex, 0) << "one song a frame, round and round";
    }
    EXPECT_FALSE(m_Manager->IsMusicPlaying());
}

// An empty playlist still counts as a change of music: what was playing is faded out over the
// default 5 s instead of being left on. The clock starts near 0 in a test and no frame runs before
// the fade, so the time is compared with 5 directly.
TEST_F(Music, AnEmptyPlaylistWarnsAndFadesTheMusicOut)
{
    Source(0)->set_clip(Clip("playing", 30.0f));
    Source(0)->Play();
    ReportCapture reports;
    SoundManager::PlayPlaylist(pravik::New<LevelPlaylist>(Text("empty"), pravik::Array<AudioClip*>::New(0)));
    EXPECT_TRUE(reports.Contains("no songs"));
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]);
    Until([&] { return !m_Manager->IsMusicPlaying(); }, 10.0);
    EXPECT_NEAR(RealTime(), 5.0, 0.05);
}

// The steps build on one another, each starting from the sources as the last left them. The waits
// of 300 frames are 6 s, enough to let a 5 s fade finish before the next request.
TEST_F(Music, TheSourceChoiceFollowsPausesFadeOutsAndTheQuieterSource)
{
    AudioClip* a = Clip("a", 30.0f);
    AudioClip* b = Clip("b", 30.0f);
    AudioClip* c = Clip("c", 30.0f);
    EXPECT_EQ(m_Manager->PlayClip(a, 1.0f), -1) << "nothing played: a fade-in on source 0";
    EXPECT_TRUE(Plays(0, a));
    Frames(300);
    EXPECT_EQ(m_Manager->PlayClip(a, 1.0f), 0) << "the same song again changes nothing";
    EXPECT_FALSE(Source(1)->get_isPlaying());

    // Brought back while it fades out.
    m_Manager->StartCoroutine(Text("FadeOutSource"),
                              pravik::Array<pravik::Object*>::New({Source(0), pravik::Box(5.0f)}));
    // One second into a fade-out of five the source is at about 0.8. Asking for its song again
    // turns the fade round from that level: the song neither restarts nor moves to the other
    // source.
    Frames(50);
    float low = Source(0)->get_volume();
    EXPECT_LT(low, 1.0f);
    EXPECT_EQ(m_Manager->PlayClip(a, 1.0f), 0);
    EXPECT_FALSE(m_Manager->fadingOut->Data()[0]);
    EXPECT_TRUE(m_Manager->fadingIn->Data()[0]);
    Frames(10);
    EXPECT_GT(Source(0)->get_volume(), low) << "it fades back in";
    Frames(300);

    // A new song during a crossfade goes to the quieter source.
    EXPECT_EQ(m_Manager->PlayClip(b, 1.0f), 1);
    Frames(50); // source 1 is the quieter one
    // After 1 s of the crossfade source 0 is near 0.8 and source 1 near 0.2. Replacing the song on
    // source 1 loses the one heard least, while source 0 goes on with its fade-out.
    EXPECT_EQ(m_Manager->PlayClip(c, 1.0f), 1);
    EXPECT_TRUE(Plays(1, c));
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]);
    Frames(300);
    EXPECT_FALSE(Source(0)->get_isPlaying());

    // Both interrupted by a pause: the quieter takes the new song.
    Source(0)->set_clip(a);
    Source(0)->set_volume(0.2f);
    Source(0)->Play();
    Source(1)->set_volume(0.8f);
    SoundManager::Pause();
    // Resume would start both sources again. Clearing the flag by hand leaves the interrupted
    // state: both sources marked for resuming and neither playing once they are stopped below.
    m_Manager->paused = false; // the flags stay, nothing plays
    ASSERT_TRUE(m_Manager->resumeOnUnpause->Data()[0] && m_Manager->resumeOnUnpause->Data()[1]);
    Source(0)->Stop();
    Source(1)->Stop();
    // The result is -1, as when nothing had played at all. The choice falls on source 0 because
    // 0.2 is less than 0.8, and the louder source 1 is marked as fading out.
    EXPECT_EQ(m_Manager->PlayClip(b, 1.0f), -1);
    EXPECT_TRUE(Object::op_Equality(Source(0)->get_clip(), b));
    EXPECT_TRUE(m_Manager->fadingIn->Data()[0]);
    EXPECT_TRUE(m_Manager->fadingOut->Data()[1]);
}

// The counterpart to bringing a song back while it fades out: with 17 of 20 s played, the 3 s left
// are fewer than a 5 s fade-in takes, so turning the fade round would run into the song's end.
TEST_F(Music, ASongFadingOutNearItsEndAndAskedForAgainStartsAFreshCopy)
{
    AudioClip* song = Clip("refrain", 20.0f);
    AudioClip* other = Clip("bridge", 20.0f);
    Source(0)->set_clip(song);
    Source(0)->Play();
    Source(0)->set_volume(1.0f);
    Source(0)->set_timeSamples(17 * kRate); // 3 s left
    Source(1)->set_clip(other);
    Source(1)->Play();
    // The flags are set by hand to look like the middle of a crossfade from source 0 to source 1;
    // no fade coroutine stands behind them.
    m_Manager->fadingOut->Data()[0] = true;
    m_Manager->fadingIn->Data()[1] = true;
    // The result names source 0, where the song already was, although the new copy plays on source
    // 1. It can't be read as the source that now carries the music.
    EXPECT_EQ(m_Manager->PlayClip(song, 1.0f), 0);
    EXPECT_TRUE(Plays(1, song)) << "the other source takes a copy from the start";
    // Less than a tenth of a second in: the copy starts from the beginning and does not take over
    // the 17 s position of the old one.
    EXPECT_LT(Source(1)->get_timeSamples(), kRate / 10);
    EXPECT_TRUE(m_Manager->fadingIn->Data()[1]);
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]);
}

// The counter is shared by the four fades, so the expected count rises by one with each and a
// callback that ran twice would show up in the next check.
TEST_F(Music, ACallersSourceFadesInToItsOwnVolumeAndTheOthersFadeAndCrossfade)
{
    int calls = 0;
    AudioSource* own = MakeGameObject("jukebox")->AddComponent<AudioSource>();
    own->set_clip(Clip("tune", 10.0f));
    own->set_volume(0.6f);
    ASSERT_FALSE(own->get_isPlaying());
    EXPECT_NE(SoundManager::FadeSourceIn(own, Counter(&calls), 2.0f), nullptr);
    EXPECT_TRUE(own->get_isPlaying());
    // The source's own 0.6 is remembered as the goal before it is set to 0. Half of the 2 s fade
    // then gives 0.3, and the end gives 0.6 back instead of full volume.
    EXPECT_EQ(own->get_volume(), 0.0f);
    Frames(50);
    EXPECT_NEAR(own->get_volume(), 0.3f, 0.01f);
    Frames(51);
    EXPECT_FLOAT_EQ(own->get_volume(), 0.6f);
    EXPECT_EQ(calls, 1);

    // A crossfade leaves the target at its own level while the other goes.
    AudioSource* target = MakeGameObject("radio")->AddComponent<AudioSource>();
    target->set_clip(Clip("news", 10.0f));
    target->set_volume(0.3f);
    target->Play();
    SoundManager::CrossfadeBetween(own->get_gameObject(), target->get_gameObject(), Counter(&calls), 1.0f);
    Frames(25);
    // Both sources read 0.3 here for different reasons: this one is halfway down from 0.6, the
    // target was at 0.3 from the start and is not faded in.
    EXPECT_NEAR(own->get_volume(), 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(target->get_volume(), 0.3f);
    Frames(26);
    EXPECT_FALSE(own->get_isPlaying());
    EXPECT_EQ(calls, 2);

    // A fade-out, paused for 1 s of its 2: silent about 3 s after the start.
    SoundManager::FadeSourceOut(target, Counter(&calls), 2.0f);
    Frames(25);
    SoundManager::Pause();
    Frames(50);
    SoundManager::Resume();
    // The 1.5 is the time already spent: 25 frames of fading and 50 of pause. The 1.5 s of fade
    // still to go end at 3 s, so a caller's fade stands still during a pause just as the music's
    // fades do.
    double end = 1.5 + Until([&] { return calls == 3; }, 3.0);
    EXPECT_NEAR(end, 3.0, 0.03);
    EXPECT_FALSE(target->get_isPlaying());

    // No frame follows, so the callback has to run inside the call itself. The source had already
    // stopped at the end of the crossfade, and the callback still comes.
    SoundManager::FadeSourceOut(own, Counter(&calls), 0.0f);
    EXPECT_EQ(calls, 4) << "a fade of no length ends at its first step";
}

// The duck has three parts: an attack of 0.1 s down to the given level, a hold for as long as the
// effect plays, and a release of 0.5 s. With master and music both at 1, the music's volume equals
// its setting, which keeps the first half's numbers simple.
TEST_F(Music, AMusicDuckLowersTheMusicInItsAttackHoldsAndReleasesAfterTheEffect)
{
    AudioClip* horn = Clip("horn", 1.5f);
    SoundManager::SetMasterVolume(1.0f);
    SoundManager::SetMusicVolume(1.0f);
    AudioSource* effect =
        SoundManager::PlaySfx(horn, false, nullptr, DuckMode::Music, 0.0f, SoundManager::kDefaultLevel,
                              SoundManager::kDefaultLevel, TavroEngine::Vector3{}, 0.2f, 1.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(m_Manager->ducking);
    EXPECT_EQ(m_Manager->duckId, 0);
    EXPECT_EQ(m_Manager->duckSource, effect);
    // Three frames are 0.06 s, 0.6 of the attack. The way from 1 down to 0.2 is 0.8, so the volume
    // is 1 - 0.8 * 0.6 = 0.52.
    Frames(3);
    EXPECT_NEAR(SoundManager::GetMusicVolume(), 1.0f - 0.8f * 0.6f, 0.02f) << "0.06 s into the attack";
    Frames(3);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.2f) << "ducked after 0.1 s";
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 1.0f) << "a music duck leaves the effects";
    // The kit's mix runs in blocks of 256 samples (32 ms here).
    double stopped = 0.12 + Until([&] { return !effect->get_isPlaying(); }, 3.0);
    EXPECT_NEAR(stopped, 1.5, 0.05);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.2f) << "held while the effect played";
    // The 13 frames are 0.26 s, about half of the release, so the volume must lie between the two
    // levels. With the 14 below it comes to 0.54 s, just past the end.
    Frames(13);
    EXPECT_GT(SoundManager::GetMusicVolume(), 0.2f);
    EXPECT_LT(SoundManager::GetMusicVolume(), 1.0f);
    EXPECT_TRUE(m_Manager->ducking);
    Frames(14);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 1.0f) << "restored 0.5 s after the effect stopped";
    EXPECT_FALSE(m_Manager->ducking);
    EXPECT_EQ(m_Manager->duckId, 0);

    // Under a master of 0.5 the duck works on the user's setting: the
    // attack is linear, the pitch stays and the release gives back the
    // setting, so the music is not lowered for good.
    SoundManager::SetMasterVolume(0.5f);
    SoundManager::PlaySfx(horn, false, nullptr, DuckMode::Music, 0.0f, 1.0f, 1.0f, TavroEngine::Vector3{},
                          0.2f, 1.0f);
    Frames(3);
    EXPECT_NEAR(SoundManager::GetMusicSetting(), 0.52f, 0.02f);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicPitch(), 1.0f) << "a volume's change never moves the pitch";
    Frames(3);
    // The setting is down to 0.2 and the master is 0.5, which makes 0.1 audible.
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.1f) << "the target is a setting under the master";
    Until([&] { return !m_Manager->ducking; }, 4.0);
    // If the audible 0.5 had been saved and given back as the setting, the music would end at 0.25
    // under this master. Setting 1 and volume 0.5 together rule that out.
    EXPECT_FLOAT_EQ(SoundManager::GetMusicSetting(), 1.0f);
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.5f);
}

TEST_F(Music, ASecondDuckTakesOverAndRestoresWhatWasSavedBeforeTheFirst)
{
    AudioClip* first = Clip("first", 0.5f);
    AudioClip* second = Clip("second", 1.0f);
    SoundManager::SetSfxVolume(0.8f);
    SoundManager::PlaySfx(first, false, nullptr, DuckMode::Effects, 0.0f, 1.0f, 1.0f, TavroEngine::Vector3{},
                          0.1f, 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 0.1f);
    AudioSource* taking = SoundManager::PlaySfx(second, false, nullptr, DuckMode::Effects, 0.0f, 1.0f, 1.0f,
                                                TavroEngine::Vector3{}, 0.3f, 1.0f);
    // The id goes up when a duck takes over and returns to 0 when the ducking is over.
    EXPECT_EQ(m_Manager->duckId, 1);
    EXPECT_EQ(m_Manager->duckSource, taking);
    // The effects' pitch is changed by hand to show that the source causing the duck is left out,
    // then set back so that it does not affect the rest of the test.
    m_Manager->ApplySfxPitch(0.5f);
    EXPECT_FLOAT_EQ(taking->get_pitch(), 1.0f) << "the ducking source keeps its pitch";
    m_Manager->ApplySfxPitch(1.0f);
    // Here the attack goes upwards, from the first duck's 0.1 to the second's 0.3: it moves from
    // the current level to the new one, whichever is higher.
    Frames(10);
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 0.3f);
    Until([&] { return !m_Manager->ducking; }, 3.0);
    EXPECT_FLOAT_EQ(SoundManager::GetSfxVolume(), 0.8f) << "the values saved before the first duck";
    EXPECT_EQ(m_Manager->duckId, 0);

    SoundManager::PlaySfx(first, false, nullptr, DuckMode::None);
    m_Manager->StartDuck(int32_t(DuckMode::Music), pravik::Array<AudioSource*>::New(0), 0.0f, 1.0f, 1.0f,
                         1.0f);
    EXPECT_FALSE(m_Manager->ducking) << "no mode or no sources: no duck";
}

// Cutting the music, a one-clip play and a level without music stop the
// music's own coroutines only: a duck still restores, a repeating effect
// still stops and a caller's fade still calls back.
TEST_F(Music, MusicChangesLeaveDucksRepeatStoppersAndCallersFadesRunning)
{
    // Registering the playlist lets it be started by its name below.
    SoundManager::AddPlaylist(Playlist(PlaylistMode::Loop, {Clip("level", 20.0f)}));
    AudioClip* boom = Clip("boom", 0.5f);
    AudioSource* loop = MakeGameObject("siren")->AddComponent<AudioSource>();
    AudioSource* faded = MakeGameObject("choir")->AddComponent<AudioSource>();
    faded->set_clip(Clip("choir", 10.0f));
    faded->set_volume(0.5f);
    int fadeCalls = 0;

    SoundManager::PlayPlaylist(Text("songs"));
    SoundManager::PlaySfx(boom, false, nullptr, DuckMode::Master, 0.0f, 1.0f, 1.0f, TavroEngine::Vector3{},
                          0.1f, 1.0f);
    SoundManager::PlaySfxRepeating(loop, Clip("siren", 0.3f), false, 1.0f);
    SoundManager::FadeSourceIn(faded, Counter(&fadeCalls), 1.0f);
    // After 0.2 s the duck, the repeat and the fade are all still under way, which is what the
    // three music changes below must not disturb.
    Frames(10);
    SoundManager::CutMusic();
    SoundManager::PlayClipNow(Clip("sting", 3.0f));
    // Cleared by hand so that the check after the call shows this load set it. The only registered
    // playlist is called "songs", which is no level, so the level has no music of its own.
    m_Manager->levelHasNoMusic = false;
    m_Manager->HandleLevelLoaded();
    EXPECT_TRUE(m_Manager->levelHasNoMusic);
    // With the 0.2 s before, 1.4 s have passed. The repeat and the caller's fade were due at 1 s,
    // and so was the duck: 0.5 s of effect and 0.5 s of release.
    Frames(60);
    EXPECT_FALSE(loop->get_isPlaying()) << "the repeat stopper ran to its deadline";
    EXPECT_EQ(fadeCalls, 1);
    EXPECT_FLOAT_EQ(faded->get_volume(), 0.5f);
    EXPECT_FALSE(m_Manager->ducking);
    EXPECT_FLOAT_EQ(SoundManager::GetMasterVolume(), 1.0f) << "the duck gave the master back";
}

// One clip is played by wrapping it in a playlist of its own with a generated name, once or looped
// as asked. The music that was on is cut rather than faded, and the new song starts at full
// volume.
TEST_F(Music, PlayClipNowCutsTheMusicAndPlaysOneSongAtOnceOnceOrLooped)
{
    AudioClip* song = Clip("theme", 20.0f);
    AudioClip* sting = Clip("sting", 4.0f);
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {song}));
    Frames(300);
    int ended = 0;
    SoundManager::PlayClipNow(sting, false, Counter(&ended));
    EXPECT_FALSE(m_Manager->playNowPending) << "the fade it started took the pending flag";
    // Either source may get the song after a cut, so the test looks for it instead of fixing an
    // index.
    EXPECT_TRUE(Plays(0, sting) || Plays(1, sting));
    AudioSource* on = Plays(0, sting) ? Source(0) : Source(1);
    EXPECT_FLOAT_EQ(on->get_volume(), 1.0f) << "no fade-in: it plays at once";
    EXPECT_EQ(m_Manager->currentPlaylist->mode, PlaylistMode::Once);
    EXPECT_TRUE(m_Manager->currentPlaylist->name->StartsWith(Text("Playlist ")));
    Until([&] { return !m_Manager->IsMusicPlaying(); }, 6.0);
    EXPECT_EQ(ended, 1) << "the song-end callback ran when the music ended";

    SoundManager::PlayClipNow(sting, true);
    EXPECT_EQ(m_Manager->currentPlaylist->mode, PlaylistMode::Loop);
    SoundManager::SetMusicSuspended(true);
    SoundManager::PlayClipNow(song, true);
    Frame();
    EXPECT_FALSE(m_Manager->IsMusicPlaying()) << "suspended: cut and nothing new";
}

// Made for variants of one piece: the new song enters at the position of the old one, so the music
// seems to go on. This works only if the new song is long enough to have that position.
TEST_F(Music, PlayingAPlaylistCanKeepThePositionOfTheSongThatPlays)
{
    AudioClip* calm = Clip("calm", 20.0f);
    AudioClip* tense = Clip("tense", 20.0f);
    AudioClip* brief = Clip("brief", 1.0f);
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {calm}));
    Frames(300); // 6 s
    // Read just before the change, with no frame in between, so the two positions can be compared
    // exactly.
    int32_t position = Source(0)->get_timeSamples();
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {tense}), true, 0);
    ASSERT_TRUE(Plays(1, tense));
    EXPECT_EQ(Source(1)->get_timeSamples(), position) << "the variant goes on at the same point";

    Frames(300);
    ReportCapture reports;
    // The playing song is about 12 s in and the new one lasts 1 s, so that position does not
    // exist. The manager warns and starts the song from its beginning.
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {brief}), true, 0);
    EXPECT_TRUE(reports.Contains("shorter"));
    AudioSource* on = SoundManager::GetCurrentMusicSource();
    ASSERT_NE(on, nullptr);
    EXPECT_LT(on->get_timeSamples(), kRate / 10);
}

// An empty name and a null one are treated alike. Starting a playlist writes the generated name
// into the playlist but does not register it, and a number counts as taken only when the registry
// holds it. So two started playlists can both be "Playlist 1", and the third gets 2 because the
// second was added.
TEST_F(Music, UnnamedPlaylistsTakeTheSmallestFreeNumberedName)
{
    AudioClip* song = Clip("tune", 20.0f);
    auto* first = pravik::New<LevelPlaylist>(String::Empty(), pravik::Array<AudioClip*>::New({song}));
    m_Manager->StartPlaylist(first);
    EXPECT_STREQ(first->name->ToUtf8().c_str(), "Playlist 1");
    auto* second = pravik::New<LevelPlaylist>(nullptr, pravik::Array<AudioClip*>::New({song}));
    m_Manager->StartPlaylist(second);
    EXPECT_STREQ(second->name->ToUtf8().c_str(), "Playlist 1") << "the first was never registered";
    SoundManager::AddPlaylist(second);
    auto* third = pravik::New<LevelPlaylist>(String::Empty(), pravik::Array<AudioClip*>::New({song}));
    m_Manager->StartPlaylist(third);
    EXPECT_STREQ(third->name->ToUtf8().c_str(), "Playlist 2");

    ReportCapture reports;
    m_Manager->StartPlaylist(Text("nowhere"));
    EXPECT_TRUE(reports.Contains("nowhere"));
}

// Both playlists are called "songs". Adding the second is reported and changes nothing, while
// replacing puts it in the first one's place. Removing a name that is not there is reported and
// has no other effect.
TEST_F(Music, ThePlaylistRegistryKeepsTheFirstOfANameAndMarksNamesThatAreNoLevel)
{
    AudioClip* song = Clip("song", 5.0f);
    LevelPlaylist* kept = Playlist(PlaylistMode::Loop, {song});
    LevelPlaylist* later = Playlist(PlaylistMode::Once, {song});
    ReportCapture reports;
    SoundManager::AddPlaylist(kept);
    SoundManager::AddPlaylist(later);
    EXPECT_EQ(reports.CountContaining("first one is kept"), 1);
    EXPECT_EQ(SoundManager::GetPlaylist(Text("songs")), kept);
    // The mark is made on registration by looking the name up among the levels of the build. A
    // custom playlist is not started by a level load.
    EXPECT_TRUE(kept->isCustom) << "no level is called that";
    SoundManager::ReplacePlaylist(later);
    EXPECT_EQ(SoundManager::GetPlaylist(Text("songs")), later);
    EXPECT_EQ(SoundManager::IndexOfPlaylist(Text("songs")), 0);
    SoundManager::RemovePlaylist(Text("songs"));
    EXPECT_EQ(SoundManager::IndexOfPlaylist(Text("songs")), -1);
    SoundManager::RemovePlaylist(Text("songs"));
    EXPECT_TRUE(reports.Contains("nothing was removed"));
    EXPECT_TRUE(
        SoundManager::CreatePlaylist(Text("custom"), pravik::Array<AudioClip*>::New({song}))->isCustom);
}

// The song list holds one clip twice, so each constructor has to drop the repeat. The order of the
// rest and the volumes stay in step: one volume of 1 for each song kept.
TEST_F(Music, PlaylistsAreMadeInFourFormsWithoutRepeatsAndAVolumePerSong)
{
    AudioClip* a = Clip("a", 1.0f);
    AudioClip* b = Clip("b", 1.0f);
    auto* songs = pravik::Array<AudioClip*>::New({a, b, a});
    struct Case
    {
        LevelPlaylist* playlist;
        PlaylistMode mode;
        // A fixed pause of 3 s is stored as minimum 0, maximum 3 and average 3, so there the
        // average is the pause itself and not the 1.5 between the limits. For a random pause of 2
        // to 5 s it is the middle, 3.5.
        float min, max, average;
    };
    ReportCapture reports;
    const Case cases[] = {
        {pravik::New<LevelPlaylist>(Text("p"), songs), PlaylistMode::Loop, 0, 0, 0},
        {pravik::New<LevelPlaylist>(Text("p"), PlaylistMode::Shuffle, songs), PlaylistMode::Shuffle, 0, 0, 0},
        {pravik::New<LevelPlaylist>(Text("p"), PlaylistMode::OnceFixedDelay, songs, 3.0f),
         PlaylistMode::OnceFixedDelay, 0, 3, 3},
        {pravik::New<LevelPlaylist>(Text("p"), PlaylistMode::ShuffleRandomDelay, songs, 2.0f, 5.0f),
         PlaylistMode::ShuffleRandomDelay, 2, 5, 3.5f},
    };
    // Dropping the repeated clip makes no report, and neither does a pausing mode that was given
    // its pause.
    EXPECT_EQ(reports.Count(), 0u);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.playlist->mode, c.mode);
        EXPECT_EQ(c.playlist->minDelay, c.min);
        EXPECT_EQ(c.playlist->maxDelay, c.max);
        EXPECT_EQ(c.playlist->averageDelay, c.average);
        EXPECT_FALSE(c.playlist->isCustom);
        ASSERT_EQ(c.playlist->clips->get_Count(), 2) << "the repeated clip is skipped";
        EXPECT_EQ(c.playlist->clips->get_Item(1), b);
        EXPECT_EQ(c.playlist->clipVolumes->get_Count(), 2);
        EXPECT_EQ(c.playlist->clipVolumes->get_Item(0), 1.0f);
    }
    pravik::New<LevelPlaylist>(Text("p"), PlaylistMode::LoopRandomDelay, songs);
    EXPECT_EQ(reports.CountContaining("without a pause"), 1) << "a pausing mode given no pause";
    cases[0].playlist->MarkCustom();
    EXPECT_TRUE(cases[0].playlist->isCustom);
}

// A level load: the active scene is "Dungeon", a level of the build.
class LevelMusic : public Music
{
protected:
    // Level music is found by comparing a playlist's name with the active scene's, and a name
    // counts as a level when the build lists it. So the scene must be renamed and the build
    // settings put in place before a test registers a playlist.
    void SetUp() override
    {
        Music::SetUp();
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        m_Scene = scenes.GetActiveScene();
        if (m_Scene == nullptr)
            m_Scene = scenes.CreateAndActivateScene();
        // Copied into a string of its own, because the next line overwrites the name in the scene
        // and TearDown needs the old one.
        m_OldName = m_Scene->GetName().c_str();
        m_Scene->SetName("Dungeon");
        m_Build.scenes.push_back("Assets/Dungeon.scene");
        m_Build.UpdateLevelFileNames();
        // The table gets a bare pointer to a member of this fixture, so TearDown has to take it
        // out before the fixture is destroyed.
        SetManagerPtrInTable(kManagerBuildSettings, &m_Build);
        m_Level = TavroEngine::Application::get_activeSceneName();
        ASSERT_STREQ(m_Level->ToUtf8().c_str(), "Dungeon");
    }
    void TearDown() override
    {
        // The table's pointer and the scene's name are put right before the base tears down, so
        // nothing later in the run finds the fixture's settings or a scene called "Dungeon".
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
        m_Scene->SetName(m_OldName.c_str());
        Music::TearDown();
    }
    // The playlist carries the active scene's name, which is in the build, so registering it does
    // not mark it custom. This is what lets a level load start it.
    LevelPlaylist* LevelPlaylistOf(std::initializer_list<AudioClip*> clips)
    {
        auto* playlist =
            pravik::New<LevelPlaylist>(m_Level, PlaylistMode::Loop, pravik::Array<AudioClip*>::New(clips));
        SoundManager::AddPlaylist(playlist);
        EXPECT_FALSE(playlist->isCustom) << "a level of the build";
        return playlist;
    }
    SceneRecord* m_Scene = nullptr;
    std::string m_OldName;
    BuildSettings m_Build{kMemBaseObject, kCreateObjectFromNonMainThread};
    String* m_Level = nullptr;
};

TEST_F(LevelMusic, ALevelWithItsOwnPlaylistStartsItOnceAPerRealTimeInstant)
{
    AudioClip* song = Clip("dungeon", 20.0f);
    LevelPlaylist* playlist = LevelPlaylistOf({song});
    // Loads are taken once per instant of real time, so the clock is moved on before one is
    // reported.
    Frame();
    m_Manager->HandleLevelLoaded();
    EXPECT_EQ(m_Manager->currentPlaylist, playlist);
    EXPECT_FALSE(m_Manager->levelHasNoMusic);
    EXPECT_TRUE(Plays(0, song));
    Frames(300);
    float volume = Source(0)->get_volume();
    // Reported again at the same instant: nothing happens.
    m_Manager->HandleLevelLoaded();
    m_Manager->HandleLevelLoaded();
    EXPECT_FALSE(Source(1)->get_isPlaying());
    EXPECT_EQ(Source(0)->get_volume(), volume);

    SoundManager::SetIgnoreLevelLoad(true);
    // A new instant, so that the ignore setting and not the rule of one load per instant decides
    // what happens next.
    Frame();
    playlist->MarkCustom();
    m_Manager->OnLevelWasLoaded(1);
    EXPECT_FALSE(m_Manager->levelHasNoMusic) << "ignored";
    SoundManager::SetIgnoreLevelLoad(false);
    // The same instant as the ignored load, yet this one is handled: a load that was ignored does
    // not use up its instant.
    m_Manager->OnLevelWasLoaded(1);
    EXPECT_TRUE(m_Manager->levelHasNoMusic) << "a custom playlist never starts by itself";
    EXPECT_EQ(m_Manager->currentPlaylist, nullptr);
    // Looping is off so that the song cannot begin again under its fade-out.
    EXPECT_FALSE(Source(0)->get_loop());
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0]) << "the music fades out";
    double gone = Until([&] { return !m_Manager->IsMusicPlaying(); }, 8.0);
    EXPECT_NEAR(gone, 5.0, 0.05);
}

// The level has a playlist of its own that would start on a load. That it does not start is
// therefore due to the pause in the first half and to the suspension in the second.
TEST_F(LevelMusic, SuspendedMusicFadesOutOnALevelLoadAndPausedManagersIgnoreIt)
{
    LevelPlaylist* playlist = LevelPlaylistOf({Clip("dungeon", 20.0f)});
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {Clip("title", 30.0f)}));
    Frames(300);
    // This part makes both music sources busy at once, so that the load has two of them to fade
    // out.
    m_Manager->StartCoroutine(
        Text("CrossfadeSources"),
        pravik::Array<pravik::Object*>::New({Source(0), Source(1), pravik::Box(5.0f), pravik::Box(1.0f)}));
    Source(1)->set_clip(Clip("other", 30.0f));
    Source(1)->Play();
    Frame();
    SoundManager::Pause();
    m_Manager->HandleLevelLoaded();
    EXPECT_NE(m_Manager->currentPlaylist, playlist) << "paused: the load is not handled";
    SoundManager::Resume();

    SoundManager::SetMusicSuspended(true);
    Frame();
    m_Manager->HandleLevelLoaded();
    EXPECT_EQ(m_Manager->currentPlaylist, nullptr);
    // Suspended music leaves no current playlist, but the level is not marked as one without
    // music: that mark is kept for levels that have nothing to start.
    EXPECT_FALSE(m_Manager->levelHasNoMusic);
    EXPECT_TRUE(m_Manager->fadingOut->Data()[0] && m_Manager->fadingOut->Data()[1])
        << "both sources played: both fade out";
    Until([&] { return !m_Manager->IsMusicPlaying(); }, 8.0);
    EXPECT_FALSE(m_Manager->IsMusicPlaying());
}

// Unlike PlayClipNow, which cuts the music and makes up a name, this call crossfades and names the
// one-song playlist after the active level.
TEST_F(LevelMusic, PlayClipForLevelNamesItsPlaylistAfterTheLevelWithoutCutting)
{
    AudioClip* song = Clip("song", 20.0f);
    AudioClip* jingle = Clip("jingle", 20.0f);
    SoundManager::PlayPlaylist(Playlist(PlaylistMode::Loop, {song}));
    Frames(300);
    SoundManager::PlayClipForLevel(jingle, true);
    EXPECT_TRUE(String::Equals(m_Manager->currentPlaylist->name, m_Level));
    EXPECT_EQ(m_Manager->currentPlaylist->mode, PlaylistMode::Loop);
    EXPECT_TRUE(Plays(0, song)) << "the old song fades out rather than being cut";
    EXPECT_TRUE(Plays(1, jingle));
}

class Pockets : public SoundSceneTest
{
protected:
    // A pocket woken on a game object of its own, its lists set first.
    void Wake(const char* name, int32_t mode, std::initializer_list<AudioClip*> clips,
              std::initializer_list<std::pair<const char*, const char*>> groups = {}, int32_t prepool = 0)
    {
        GameObject* holder = MakeGameObject(name);
        // The object is switched off before the component is added, so the pocket does not wake
        // while its lists are still empty. Switching it on below wakes it with everything filled
        // in.
        holder->SetActive(false);
        auto* pocket = holder->AddComponent<SoundDeck::SoundPocket>();
        pocket->pocketName = Text(name);
        pocket->pocketMode = mode;
        for (AudioClip* clip : clips)
        {
            // The lists run in parallel, one entry per clip. The base volume of 0.5 differs from
            // the default of 1, so a test can tell that the pocket's own value was used.
            pocket->clips->Add(clip);
            pocket->prepool->Add(prepool);
            pocket->baseVolumes->Add(0.5f);
            pocket->volumeVariations->Add(0.0f);
            pocket->pitchVariations->Add(0.0f);
        }
        for (auto [clip, group] : groups)
        {
            pocket->groupClipNames->Add(Text(clip));
            pocket->groupNames->Add(Text(group));
        }
        holder->SetActive(true);
        // A woken pocket hands its contents to the manager and is then removed; the end of the
        // frame is when that removal takes effect.
        EndFrame();
    }
    std::vector<std::string> Loaded()
    {
        // Native strings in the order of loading, so that a test can compare the whole list at
        // once.
        std::vector<std::string> names;
        for (String* name : *Manager()->loadedPockets)
            names.push_back(name->ToUtf8());
        return names;
    }
};

TEST_F(Pockets, AddPocketsJoinTheRegistryOnceAndAReplacePocketLeavesOnlyItsName)
{
    SoundManager* manager = Manager();
    AudioClip* sword = Clip("sword", 0.2f);
    AudioClip* shield = Clip("shield", 0.2f);
    AudioClip* spell = Clip("spell", 0.2f);
    Wake("armoury", 0, {sword, shield}, {{"sword", "metal"}}, 2);
    EXPECT_TRUE(SoundManager::HasClip(Text("sword")));
    EXPECT_TRUE(SoundManager::HasGroup(Text("metal")));
    EXPECT_EQ(manager->baseVolumeByName->get_Item(Text("shield")), 0.5f);
    EXPECT_EQ(manager->poolsByClip->get_Item(sword)->objects->get_Count(), 2) << "its prepool was made";
    Wake("tower", 0, {spell});
    // Pockets are recognised by name, so this second "armoury" is not loaded again and appears
    // once in the list below.
    Wake("armoury", 0, {sword});
    EXPECT_EQ(manager->poolsByClip->get_Item(sword)->objects->get_Count(), 2)
        << "a loaded pocket adds nothing";
    EXPECT_EQ(Loaded(), (std::vector<std::string>{SoundManager::kOwnEffectsPocket, "armoury", "tower"}));

    AudioClip* horn = Clip("horn", 0.2f);
    // Replacing drops the clips of the pockets loaded so far and takes their names off the list,
    // the manager's own effects pocket included.
    Wake("keep", SoundDeck::SoundPocket::kReplaceMode, {horn});
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"keep"}));
    EXPECT_FALSE(SoundManager::HasClip(Text("sword")));
    EXPECT_FALSE(SoundManager::HasClip(Text("spell")));
    EXPECT_TRUE(SoundManager::HasClip(Text("horn")));
    EXPECT_TRUE(SoundManager::HasGroup(Text("metal"))) << "groups stay registered";
    // The name "keep" is already loaded, so this pocket is passed over although it brings a
    // different clip: the name decides, not the contents.
    Wake("keep", SoundDeck::SoundPocket::kReplaceMode, {sword});
    EXPECT_FALSE(SoundManager::HasClip(Text("sword"))) << "the same replace pocket again changes nothing";
}

// Built by hand because Wake fills each list in full. Here two clips share one prepool entry and
// there are no volumes or variations, so the manager must cope with lists shorter than the clips.
TEST_F(Pockets, APocketWithShortListsTakesDefaultsAndARepeatedGroupingKeepsTheFirst)
{
    SoundManager* manager = Manager();
    AudioClip* drum = Clip("drum", 0.2f);
    AudioClip* flute = Clip("flute", 0.2f);
    GameObject* holder = MakeGameObject("band");
    holder->AddComponent<TavroEngine::AudioSource>(); // the object carries more than the pocket
    holder->SetActive(false);
    auto* pocket = holder->AddComponent<SoundDeck::SoundPocket>();
    pocket->pocketName = Text("band");
    pocket->clips->Add(drum);
    pocket->clips->Add(flute);
    pocket->prepool->Add(1); // no entries for the flute
    // The drum is put into "beat" and then into "tune". The first grouping stands and the second
    // is reported.
    pocket->groupClipNames->Add(Text("drum"));
    pocket->groupClipNames->Add(Text("drum"));
    pocket->groupNames->Add(Text("beat"));
    pocket->groupNames->Add(Text("tune"));
    ReportCapture reports;
    holder->SetActive(true);
    EndFrame();
    EXPECT_TRUE(reports.Contains("grouped twice"));
    EXPECT_TRUE(String::Equals(manager->GroupOfClip(Text("drum"))->name, Text("beat")));
    EXPECT_TRUE(SoundManager::HasClip(Text("flute")));
    EXPECT_EQ(manager->baseVolumeByName->get_Item(Text("flute")), 1.0f);
    EXPECT_EQ(manager->prepoolByName->get_Item(Text("flute")), 0);
    // The game object must survive because it may carry other components, here an audio source.
    // Just the pocket is destroyed once its contents are loaded.
    EXPECT_TRUE(Object::op_Implicit(holder)) << "only the pocket goes";
    EXPECT_EQ(holder->GetComponent<SoundDeck::SoundPocket>(), nullptr);
}

} // namespace
} // namespace SoundManagerMusicTests
