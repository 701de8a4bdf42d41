// Music on the manager's two sources: which source takes a new song and how
// it comes in, the four fades (started and stopped by name), the playlist
// sequencer, and the fades the manager runs for callers' sources.
#include <cmath>

#include "game/plugins/sound/SongLength.h"
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"

namespace SoundDeck
{

namespace
{
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::Mathf;
using TavroEngine::Object;

float SoundManagerMusicNow()
{
    // Fades are timed on this clock rather than on frame time, so a slow frame moves a fade
    // further along instead of making it last longer.
    return TavroEngine::Time::get_realtimeSinceStartup();
}

String* SoundManagerMusicText(const char* text)
{
    return String::New(text);
}

// Seconds of the source's clip still to play; 0 without a clip.
float RemainingLength(AudioSource* source)
{
    AudioClip* clip = Object::op_Implicit(source) ? source->get_clip() : nullptr;
    if (!Object::op_Implicit(clip))
        return 0.0f;
    // Samples divided by samples per second give seconds: a clip of 441000 samples at 44100 Hz, at
    // position 220500, has 5 s left.
    return float(clip->get_samples() - source->get_timeSamples()) / float(clip->get_frequency());
}

float WholeLength(AudioSource* source)
{
    AudioClip* clip = Object::op_Implicit(source) ? source->get_clip() : nullptr;
    if (!Object::op_Implicit(clip))
        return 0.0f;
    return float(clip->get_samples()) / float(clip->get_frequency());
}

// A fade may take at most half of what there is to hear of its song.
float Shortened(float duration, float reference)
{
    // The tenth of a second is a tolerance: for a song of 4 s the limit is 2 s, so 2.05 s is kept
    // as it is and 3 s becomes 2 s. A reference of 0, as for a source without a clip, turns a fade
    // longer than 0.1 s into an immediate one.
    if (duration - reference * 0.5f > 0.1f)
    {
        // Rounded down to hundredths, so the result does not exceed half of the reference: 5.015 s
        // gives 2.5 s.
        duration = std::floor(reference * 0.5f * 100.0f) / 100.0f;
        TavroEngine::Debug::LogWarning(
            String::Concat(SoundManagerMusicText("Sound: the fade was shortened to "),
                           pravik::Box(duration)->ToString(), SoundManagerMusicText(" s to fit the song.")));
    }
    return duration;
}

AudioSource* SourceArgument(pravik::Array<pravik::Object*>* arguments, uint32_t index)
{
    return pravik::As<AudioSource>(arguments->Data()[index]);
}

float FloatArgument(pravik::Array<pravik::Object*>* arguments, uint32_t index)
{
    return pravik::Unbox<float>(arguments->Data()[index]);
}

void CallAndClear(SoundCallback*& slot)
{
    // The slot is emptied before the call, so a callback that registers a successor in the same
    // slot does not have it wiped on return, and one callback is not called twice.
    SoundCallback* callback = slot;
    slot = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

// The schedule of a fade on real time, frozen while the manager is paused
// and shifted by the length of the pause.
struct FadeClock
{
    // On kFinish the fades leave their loop without another volume step, so each sets its final
    // volumes after the loop. On kHold they wait and leave the volumes alone. On kProceed they
    // apply the progress and wait a frame.
    enum Step
    {
        kFinish,
        kHold,
        kProceed,
    };

    float duration;
    float start;
    float end;
    // Seconds left when the pause was first seen; meaningful only while pauseSeen is true.
    float remaining = 0.0f;
    // The opposite of running: the two change together, on the first paused step and on the first
    // step after the pause.
    bool pauseSeen = false;
    bool running = true;

    FadeClock(float seconds, float now) : duration(seconds), start(now), end(now + seconds) {}

    // Traced: a fade of 4 s starts at 10 and should end at 14. A pause seen at 11 stores 3 s. On
    // resuming at 20 the end becomes 23 and the start moves by the same 9 s to 19, so progress is
    // (20 - 19) / 4 = 0.25, just as it was at 11.
    [[gnu::always_inline]] Step Advance(bool paused, float now)
    {
        if (paused)
        {
            // Only the first paused step takes the remainder; taking it again on later steps would
            // let the pause eat up the fade.
            if (!pauseSeen)
            {
                remaining = end - now;
                pauseSeen = true;
                running = false;
            }
            return kHold;
        }
        // The old end may have passed during the pause. Without the pauseSeen test a resumed fade
        // would finish at once instead of playing its remainder.
        if (!pauseSeen && now >= end)
            return kFinish;
        if (!running)
        {
            // The start moves by exactly as much as the end, which keeps their distance, and with
            // it the progress, unchanged.
            float old = end;
            end = now + remaining;
            start = start + (end - old);
            pauseSeen = false;
            running = true;
        }
        // More time left than the whole fade takes means that the clock reads earlier than the
        // start; the fade then begins anew from now, as its progress would otherwise be negative.
        if (duration < end - now)
        {
            start = now;
            end = now + duration;
        }
        return kProceed;
    }
    float Progress(float now) const { return (now - start) / duration; }

    // This frame's step on the music clock, with the progress when it proceeds.
    Step Next(bool paused, float& progress)
    {
        // One reading serves both the step and the progress, so the two cannot disagree about the
        // moment they describe.
        const float now = SoundManagerMusicNow();
        const Step step = Advance(paused, now);
        // On kHold and kFinish the caller's progress keeps its last value.
        if (step == kProceed)
            progress = Progress(now);
        return step;
    }
};

// How the music volume moved since the fade began, which the fade follows.
// An unchanged volume is a ratio of exactly 1 without the division, as a
// finite volume divided by itself is.
float MusicRatio(float now, float atStart)
{
    // An unchanged volume first: it is the one a fade meets frame after frame.
    if (now == atStart)
        return std::isfinite(now) ? 1.0f : now / atStart;
    // A fade that began at music volume 0 has nothing to divide by, so it does not follow the
    // volume while it runs; a fade-in still ends on the current volume.
    if (atStart == 0.0f)
        return 1.0f;
    // For example, turning the music from 0.8 down to 0.4 during a fade gives 0.5, which halves
    // the volumes the fade computes.
    return now / atStart;
}

pravik::Object* WaitForFixedStep()
{
    return pravik::New<TavroEngine::WaitForFixedUpdate>();
}
} // namespace

// ---- source queries

int32_t SoundManager::PlayingSourceIndex()
{
    // Source 0 wins when both play, so during a crossfade the result does not tell which song is
    // coming in; LeadSourceIndex does.
    if (musicSources->Data()[0]->get_isPlaying())
        return 0;
    if (musicSources->Data()[1]->get_isPlaying())
        return 1;
    return -1;
}

int32_t SoundManager::IdleSourceIndex()
{
    // Returns -1 when both sources play, which is how PlayClip recognises an unfinished crossfade.
    if (!musicSources->Data()[0]->get_isPlaying())
        return 0;
    if (!musicSources->Data()[1]->get_isPlaying())
        return 1;
    return -1;
}

int32_t SoundManager::LeadSourceIndex()
{
    if (musicSources->Data()[0]->get_isPlaying() && musicSources->Data()[1]->get_isPlaying())
    {
        // While both play, the lead is the one source marked as fading in. If both or neither
        // carry the mark there is no lead and the result is -1, the same as when nothing plays.
        bool first = fadingIn->Data()[0], second = fadingIn->Data()[1];
        if (first && !second)
            return 0;
        if (second && !first)
            return 1;
        return -1;
    }
    return PlayingSourceIndex();
}

bool SoundManager::IsMusicPlaying()
{
    return PlayingSourceIndex() != -1;
}

AudioSource* SoundManager::FindPlayingSource(AudioClip* clip, bool includeFadingOut)
{
    for (uint32_t i = 0; i < 2; ++i)
    {
        AudioSource* source = musicSources->Data()[i];
        // With includeFadingOut false, a source still sounding the clip but on its way out is
        // passed over. This matters when a song is crossfaded to itself and both sources hold the
        // same clip.
        if (source->get_isPlaying() && Object::op_Equality(source->get_clip(), clip) &&
            (includeFadingOut || !fadingOut->Data()[i]))
            return source;
    }
    return nullptr;
}

int32_t SoundManager::IndexOfMusicSource(AudioSource* source)
{
    for (uint32_t i = 0; i < 2; ++i)
        if (Object::op_Equality(musicSources->Data()[i], source))
            return int32_t(i);
    return -1;
}

void SoundManager::StopSequencer()
{
    StopCoroutine(SoundManagerMusicText("SequencePlaylist"));
}

void SoundManager::StopMusicFades()
{
    // Stopped fades do not reach the code after their loops: volumes stay where they were, the
    // fading marks stay set and the end callbacks stay in their slots. The next fade reads those
    // volumes as its starting point and sets the marks of the sources it is given.
    StopCoroutine(SoundManagerMusicText("CrossfadeSources"));
    StopCoroutine(SoundManagerMusicText("FadeOutSource"));
    StopCoroutine(SoundManagerMusicText("FadeInSource"));
    StopCoroutine(SoundManagerMusicText("FadeOutBoth"));
}

void SoundManager::WarnOfForeignSource()
{
    TavroEngine::Debug::LogWarning(
        SoundManagerMusicText("Sound: a music fade was given a source that is not the music's."));
}

// A source the music does not know (index -1) has no marks to set.
void SoundManager::MarkFading(int32_t index, bool in)
{
    if (index == -1)
        return;
    // The two marks are set as opposites, so a source taken by a fade is never marked both ways.
    fadingIn->Data()[index] = in;
    fadingOut->Data()[index] = !in;
}

// A song asked to start at once is faded to in no time; any other fade takes
// at most half of what is left to hear of its song.
float SoundManager::TakeFadeDuration(float duration, float reference)
{
    // The request counts for one fade only: the first fade to start uses it up, and the next one
    // takes its normal time.
    if (playNowPending)
    {
        playNowPending = false;
        duration = 0.0f;
    }
    // The result is also kept in a field because the sequencer measures the end of the song
    // against it while the fade runs.
    activeFadeDuration = Shortened(duration, reference);
    return activeFadeDuration;
}

// The song-end callback moves over to the song that now plays.
void SoundManager::KeepSongEndCallback()
{
    // The saved slot is overwritten only when there is a newer callback; otherwise the one already
    // saved stays due.
    if (songEndCallback != nullptr)
        savedSongEndCallback = songEndCallback;
    songEndCallback = nullptr;
}

bool SoundManager::get_IsAnyFadingIn() const
{
    return fadingIn->Data()[0] || fadingIn->Data()[1];
}

bool SoundManager::get_IsAnyFadingOut() const
{
    return fadingOut->Data()[0] || fadingOut->Data()[1];
}

// ---- the choice of source

int32_t SoundManager::PlayClip(AudioClip* clip, float volume)
{
    // The choice depends on how many sources play. With none, a song caught by a pause is faded
    // out, or the clip simply fades in. With one, the idle source takes the clip. With both, an
    // unfinished crossfade is turned round, replaced or left alone.
    if (showDebug)
        TavroEngine::Debug::Log(
            String::Concat(SoundManagerMusicText("Sound: next song "), pravik::NotNull(clip)->get_name()));
    AudioSource* s0 = musicSources->Data()[0];
    AudioSource* s1 = musicSources->Data()[1];
    AudioSource* sources[2] = {s0, s1};
    float dur = crossfadeDuration;
    auto crossfade = [&](AudioSource* from, AudioSource* to)
    {
        StartCoroutine(
            SoundManagerMusicText("CrossfadeSources"),
            pravik::Array<pravik::Object*>::New({from, to, pravik::Box(dur), pravik::Box(volume)}));
    };
    auto fadeIn = [&](AudioSource* source)
    {
        StartCoroutine(SoundManagerMusicText("FadeInSource"),
                       pravik::Array<pravik::Object*>::New({source, pravik::Box(dur), pravik::Box(volume)}));
    };

    int32_t cur = currentSourceIndex = PlayingSourceIndex();
    int32_t idle = IdleSourceIndex();
    bool* resume = resumeOnUnpause->Data();
    if (cur == -1)
    {
        // Nothing plays; a pause may have interrupted one source or both.
        if (resume[0] && resume[1])
        {
            // The quieter source gives up its song and the louder one fades out. With volumes 0.7
            // and 0.2 source 1 takes the clip; equal volumes choose source 0.
            int32_t target = s0->get_volume() > s1->get_volume() ? 1 : 0;
            sources[target]->set_clip(clip);
            crossfade(sources[1 - target], sources[target]);
        }
        else if (resume[0])
        {
            s1->set_clip(clip);
            // Both sources now belong to one crossfade, so the new one is marked for resuming
            // along with the interrupted one.
            resume[1] = true;
            crossfade(s0, s1);
        }
        else if (resume[1])
        {
            s0->set_clip(clip);
            resume[0] = true;
            crossfade(s1, s0);
        }
        else
        {
            s0->set_clip(clip);
            fadeIn(s0);
        }
        return -1;
    }
    if (idle != -1)
    {
        AudioSource* playing = sources[cur];
        if (Object::op_Equality(playing->get_clip(), clip))
        {
            // The wanted song is still sounding but on its way out, so it is brought back from its
            // present volume instead of being started over. The old fade must be stopped first, or
            // it would go on lowering the volume and finally stop the source.
            if (fadingOut->Data()[cur])
            {
                StopMusicFades();
                fadingOut->Data()[cur] = false;
                fadeIn(playing);
                return cur;
            }
            // The sequencer sets this flag once a song is over and clears it after each PlayClip.
            // Asking for the playing song is thus ignored in mid-song, while a playlist of one
            // song can repeat by crossfading to a second copy on the idle source.
            if (!replaySameClip)
                return cur;
            if (Object::op_Inequality(sources[idle]->get_clip(), clip))
                sources[idle]->set_clip(clip);
            crossfade(playing, sources[idle]);
            return idle;
        }
        StopMusicFades();
        sources[idle]->set_clip(clip);
        crossfade(playing, sources[idle]);
        return idle;
    }
    int32_t lead = LeadSourceIndex();
    bool holds0 = Object::op_Equality(s0->get_clip(), clip);
    bool holds1 = Object::op_Equality(s1->get_clip(), clip);
    auto playBoth = [&]
    {
        if (!s0->get_isPlaying())
            s0->Play();
        if (!s1->get_isPlaying())
            s1->Play();
    };
    // Both sources already hold the clip, so the crossfade under way is left to finish.
    if (holds0 && holds1)
    {
        playBoth();
        return lead != 0 ? 1 : 0;
    }
    if (holds0 || holds1)
    {
        int32_t h = holds0 ? 0 : 1;
        int32_t o = 1 - h;
        // A holder that is fading out can be turned back only if it has more left than a crossfade
        // takes. With a crossfade of 3 s and 2 s left, the clip starts from the beginning on the
        // other source instead.
        bool restart = fadingOut->Data()[h] && RemainingLength(sources[h]) <= dur;
        if (restart)
        {
            sources[o]->set_clip(clip);
            sources[o]->set_timeSamples(0);
        }
        StopMusicFades();
        if (!restart)
            crossfade(sources[o], sources[h]);
        else if (lead != 0)
            crossfade(s0, s1);
        else
            crossfade(s1, s0);
        playBoth();
        return h;
    }
    StopMusicFades();
    // Neither source holds the clip, so one song must be cut off: the quieter one, where the cut
    // is heard least. With equal volumes that is source 0.
    if (s0->get_volume() > s1->get_volume())
    {
        s1->set_clip(clip);
        crossfade(s0, s1);
        return 1;
    }
    s0->set_clip(clip);
    crossfade(s1, s0);
    return 0;
}

// ---- the four music fades

pravik::Routine SoundManager::CrossfadeSources(pravik::Array<pravik::Object*>* arguments)
{
    CallAndClear(fadeInStartCallback);
    CallAndClear(fadeOutStartCallback);
    // The array is read by position, in the order PlayClip packs it: from, to, duration, song
    // volume. A change on one side needs the same change on the other.
    AudioSource* from = SourceArgument(arguments, 0);
    AudioSource* to = SourceArgument(arguments, 1);
    float duration = FloatArgument(arguments, 2);
    // The incoming song sets the limit, not the outgoing one, so a short song is not still fading
    // in after half of what it has left.
    duration = TakeFadeDuration(duration, RemainingLength(to));
    float factor = FloatArgument(arguments, 3);
    CallAndClear(fadeInEndCallback);
    int32_t fromIndex = IndexOfMusicSource(from);
    int32_t toIndex = IndexOfMusicSource(to);
    if (fromIndex == -1 || toIndex == -1)
        WarnOfForeignSource();
    MarkFading(fromIndex, false);
    MarkFading(toIndex, true);
    FadeClock clock(duration, SoundManagerMusicNow());
    if (!to->get_isPlaying())
        to->Play();
    // The fade starts from the volumes the sources have now, not from full and silent, because it
    // may be taking over from a fade that was stopped halfway.
    const float from0 = from->get_volume();
    const float to0 = to->get_volume();
    const float music0 = musicVolume;
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        float r = MusicRatio(musicVolume, music0);
        from->set_volume(Mathf::Clamp01((from0 - p * from0) * r));
        // As progress nears 1 this approaches the current music volume times the song's factor,
        // the value set after the loop. From silence at music volume 0.8 with factor 0.5, halfway
        // gives 0.4 * 0.5 = 0.2 and the end 0.4.
        to->set_volume(Mathf::Clamp01((to0 + p * (music0 - to0)) * r * factor));
        co_yield nullptr;
    }
    from->set_volume(0.0f);
    to->set_volume(factor * musicVolume);
    from->Stop();
    // Rewound so that the next song on this source does not begin at the old position.
    from->set_timeSamples(0);
    activeFadeDuration = crossfadeDuration;
    // Must follow the Stop above: with source 0 still playing, the query would name it even when
    // the new song is on source 1.
    currentSourceIndex = PlayingSourceIndex();
    if (fromIndex != -1)
        fadingOut->Data()[fromIndex] = false;
    if (toIndex != -1)
        fadingIn->Data()[toIndex] = false;
    // The saved callback belongs to the song that has just faded out. One registered since then
    // takes its place and waits for the end of the new song. With nothing saved,
    // KeepSongEndCallback makes the same move.
    if (savedSongEndCallback != nullptr)
    {
        savedSongEndCallback->Invoke();
        savedSongEndCallback = songEndCallback;
        songEndCallback = nullptr;
    }
    KeepSongEndCallback();
    CallAndClear(fadeInEndCallback);
    PreloadNextSong();
}

pravik::Routine SoundManager::FadeInSource(pravik::Array<pravik::Object*>* arguments)
{
    CallAndClear(fadeInStartCallback);
    AudioSource* source = SourceArgument(arguments, 0);
    float duration = FloatArgument(arguments, 1);
    // The whole song is the measure here, even if the source is already partway through it.
    duration = TakeFadeDuration(duration, WholeLength(source));
    float factor = FloatArgument(arguments, 2);
    int32_t index = IndexOfMusicSource(source);
    if (index == -1)
        WarnOfForeignSource();
    MarkFading(index, true);
    FadeClock clock(duration, SoundManagerMusicNow());
    float source0 = source->get_volume();
    const float music0 = musicVolume;
    // A stopped source comes in from silence, whatever volume it was left with; one still playing
    // continues from its present volume.
    if (!source->get_isPlaying())
    {
        source0 = 0.0f;
        source->Play();
    }
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        float r = MusicRatio(musicVolume, music0);
        source->set_volume(Mathf::Clamp01((source0 + p * (music0 - source0)) * r * factor));
        co_yield nullptr;
    }
    source->set_volume(factor * musicVolume);
    activeFadeDuration = crossfadeDuration;
    currentSourceIndex = PlayingSourceIndex();
    if (index != -1)
        fadingIn->Data()[index] = false;
    // Called before the song-end callback is moved, so a song-end callback registered from within
    // it is moved along as well.
    CallAndClear(fadeInEndCallback);
    KeepSongEndCallback();
    PreloadNextSong();
}

pravik::Routine SoundManager::FadeOutSource(pravik::Array<pravik::Object*>* arguments)
{
    CallAndClear(fadeOutStartCallback);
    AudioSource* source = SourceArgument(arguments, 0);
    float duration = FloatArgument(arguments, 1);
    duration = TakeFadeDuration(duration, RemainingLength(source));
    int32_t index = IndexOfMusicSource(source);
    if (index == -1)
        WarnOfForeignSource();
    MarkFading(index, false);
    FadeClock clock(duration, SoundManagerMusicNow());
    const float source0 = source->get_volume();
    const float music0 = musicVolume;
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        float r = MusicRatio(musicVolume, music0);
        source->set_volume(Mathf::Clamp01((source0 - p * source0) * r));
        co_yield nullptr;
    }
    source->set_volume(0.0f);
    source->Stop();
    source->set_timeSamples(0);
    activeFadeDuration = crossfadeDuration;
    currentSourceIndex = PlayingSourceIndex();
    // A faded-out source stays marked as fading out until a fade takes it again.
    if (index != -1)
        fadingOut->Data()[index] = true;
    // No song follows to inherit a callback, so both the saved and the newer one are called, in
    // that order.
    CallAndClear(savedSongEndCallback);
    CallAndClear(songEndCallback);
}

pravik::Routine SoundManager::FadeOutBoth(float duration)
{
    // With nothing playing the routine ends at once: no callback is called, and a pending request
    // to play at once stays for the next fade.
    if (PlayingSourceIndex() == -1)
        co_return;
    CallAndClear(fadeOutStartCallback);
    AudioSource* s0 = musicSources->Data()[0];
    AudioSource* s1 = musicSources->Data()[1];
    // Both sources are marked even if only one plays, so a search that excludes fading-out sources
    // finds neither.
    fadingOut->Data()[0] = fadingOut->Data()[1] = true;
    fadingIn->Data()[0] = fadingIn->Data()[1] = false;
    bool clip0 = Object::op_Implicit(s0->get_clip());
    bool clip1 = Object::op_Implicit(s1->get_clip());
    float reference = 0.0f;
    // The longer remainder sets the limit: with 10 s and 4 s left, the fade may take up to 5 s.
    if (clip0 && clip1)
        reference = std::max(RemainingLength(s0), RemainingLength(s1));
    else if (clip0)
        reference = RemainingLength(s0);
    else if (clip1)
        reference = RemainingLength(s1);
    duration = TakeFadeDuration(duration, reference);
    FadeClock clock(duration, SoundManagerMusicNow());
    const float a0 = s0->get_volume();
    const float b0 = s1->get_volume();
    const float music0 = musicVolume;
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        float r = MusicRatio(musicVolume, music0);
        s0->set_volume(Mathf::Clamp01((a0 - p * a0) * r));
        s1->set_volume(Mathf::Clamp01((b0 - p * b0) * r));
        co_yield nullptr;
    }
    s1->set_volume(0.0f);
    s0->set_volume(0.0f);
    s0->Stop();
    s1->Stop();
    s0->set_timeSamples(0);
    s1->set_timeSamples(0);
    activeFadeDuration = crossfadeDuration;
    currentSourceIndex = PlayingSourceIndex();
    fadingOut->Data()[0] = fadingOut->Data()[1] = false;
    CallAndClear(savedSongEndCallback);
    CallAndClear(songEndCallback);
}

// ---- the playlist sequencer

pravik::Routine SoundManager::SequencePlaylist(LevelPlaylist* playlist)
{
    if (paused)
        co_return;
    currentPlaylist = pravik::NotNull(playlist);
    // The count is read once, so the walk does not notice songs added to the list later.
    int32_t count = pravik::NotNull(playlist->clips)->get_Count();
    if (count == 0)
    {
        TavroEngine::Debug::LogWarning(
            SoundManagerMusicText("Sound: the playlist has no songs; the music fades out."));
        StartCoroutine(SoundManagerMusicText("FadeOutBoth"), pravik::Box(crossfadeDuration));
        co_return;
    }
    int32_t i = 0;
    if (skipRequested)
    {
        // The remainder takes the sign of pendingSkip, so a step back needs the correction below:
        // -1 in a list of 5 gives -1, then 4, the last song.
        i = pendingSkip % count;
        if (i < 0)
            i += count;
        skipRequested = false;
        pendingSkip = 0;
    }
    // Read once, so changing the playlist's mode has no effect on a sequence already running.
    const PlaylistMode mode = playlist->mode;
    const bool shuffled = mode == PlaylistMode::Shuffle || mode == PlaylistMode::ShuffleFixedDelay ||
                          mode == PlaylistMode::ShuffleRandomDelay;
    const bool once = mode == PlaylistMode::Once || mode == PlaylistMode::OnceFixedDelay ||
                      mode == PlaylistMode::OnceRandomDelay;
    // Clips and volumes are shuffled together because they are paired by index. The playlist's own
    // lists are reordered, not copies.
    if (shuffled)
        SoundTools::ShuffleTogether(playlist->clips, playlist->clipVolumes);
    if (int32_t(mode) < 0 || int32_t(mode) > 8)
    {
        TavroEngine::Debug::LogError(
            SoundManagerMusicText("Sound: the playlist's mode is not one the sequencer knows."));
        co_return;
    }
    const bool pauses = LevelPlaylist::HasPause(mode);
    const bool randomPause = mode == PlaylistMode::LoopRandomDelay || mode == PlaylistMode::OnceRandomDelay ||
                             mode == PlaylistMode::ShuffleRandomDelay;
    SongLength songLength;
    for (;;)
    {
        // The modes that play once end when the index passes the last song; the others go round
        // for as long as the application is playing.
        if (once ? i >= count : !TavroEngine::Application::get_isPlaying())
            co_return;
        // Reset before PlayClip, whose fade may then replace it with a shortened value.
        activeFadeDuration = crossfadeDuration;
        currentSongIndex = i;
        AudioClip* clip = playlist->clips->get_Item(i);
        // A missing song plays nothing; the walk goes on.
        songSource = nullptr;
        if (Object::op_Implicit(clip))
        {
            // The volume list may be shorter than the clip list; songs without an entry play at
            // full volume.
            float volume = i < playlist->clipVolumes->get_Count() ? playlist->clipVolumes->get_Item(i) : 1.0f;
            PlayClip(clip, volume);
            replaySameClip = false;
            songSource = FindPlayingSource(clip, false);
        }
        if (Object::op_Implicit(songSource))
        {
            for (;;)
            {
                bool over = false;
                // Holding the song switches off the test for its end, but a skip request still
                // breaks the wait.
                if (!holdCurrentSong)
                {
                    // The three reads of the source in one call; none has an
                    // effect, so reading all where the test needs fewer
                    // changes nothing.
                    AudioClip* playing = nullptr;
                    int32_t position = 0;
                    // A silent source counts as stopped only if neither a pause nor muting
                    // accounts for it; otherwise pausing would move the list on.
                    bool stopped =
                        !songSource->ReadPlayback(playing, position) && !paused && !songSource->get_mute();
                    // Modes without a pause may leave the song early, measured against the active
                    // fade, so that the next one fades in over its tail. Modes with a pause wait
                    // until it has stopped.
                    over = stopped || (!pauses && songLength.AtMost(playing, position, activeFadeDuration));
                }
                if (over || skipRequested)
                    break;
                co_yield nullptr;
            }
        }
        else
        {
            // Never a walk without a frame between songs: a playlist of songs
            // that never play must not hold the main thread.
            co_yield nullptr;
        }
        replaySameClip = true;
        if (pauses)
        {
            float delay = randomPause ? TavroEngine::Random::Range(playlist->minDelay, playlist->maxDelay)
                                      : playlist->averageDelay;
            co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
        }
        // The skip request is read only after the pause, so one made during the pause also counts.
        // It does not shorten the pause.
        if (once)
        {
            if (skipRequested)
            {
                // These modes do not wrap: from song 1 a skip of -3 stops at 0, and a skip past
                // the end finishes the list.
                i = std::max(i + pendingSkip, 0);
                skipRequested = false;
                pendingSkip = 0;
            }
            else
            {
                ++i;
            }
            // The fade-out runs as a coroutine of its own, so it carries on when the sequencer
            // ends at the top of the loop.
            if (i >= count)
                StartCoroutine(SoundManagerMusicText("FadeOutBoth"), pravik::Box(crossfadeDuration));
        }
        else
        {
            if (skipRequested)
            {
                // Looping modes wrap both ways: from song 1 of 5, a skip of -3 gives -2 and then
                // 3.
                i = (i + pendingSkip) % count;
                if (i < 0)
                    i += count;
                skipRequested = false;
                pendingSkip = 0;
            }
            else
            {
                i = (i + 1) % count;
            }
            // Each return to the first index brings a new order, whether the walk got there by
            // itself or by a skip.
            if (shuffled && i == 0)
                SoundTools::ShuffleTogether(playlist->clips, playlist->clipVolumes);
        }
    }
}

// ---- fades of callers' sources

pravik::Routine SoundManager::CrossfadeBetweenRoutine(AudioSource* from, AudioSource* to,
                                                      SoundCallback* onDone, float duration)
{
    // Fades of callers' sources set no fading marks, ignore the music volume and keep the duration
    // they were given, but they still stand still while the manager is paused.
    FadeClock clock(duration, SoundManagerMusicNow());
    if (!to->get_isPlaying())
        to->Play();
    const float from0 = from->get_volume();
    const float to0 = to->get_volume();
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        from->set_volume(Mathf::Clamp01(from0 - p * from0));
        to->set_volume(Mathf::Clamp01(to0));
        co_yield nullptr;
    }
    from->set_volume(0.0f);
    to->set_volume(to0);
    from->Stop();
    from->set_timeSamples(0);
    // Called last, after the stop and rewind, so the callback can use the source again straight
    // away.
    if (onDone != nullptr)
        onDone->Invoke();
}

pravik::Routine SoundManager::FadeSourceInRoutine(AudioSource* source, SoundCallback* onDone, float duration)
{
    FadeClock clock(duration, SoundManagerMusicNow());
    // The volume at the time of the call is the target, so it must be read before the source is
    // silenced. Silencing comes before Play so that the song does not start at full volume.
    const float target = source->get_volume();
    source->set_volume(0.0f);
    if (!source->get_isPlaying())
        source->Play();
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        source->set_volume(Mathf::Clamp01(p * target));
        co_yield nullptr;
    }
    source->set_volume(target);
    if (onDone != nullptr)
        onDone->Invoke();
}

pravik::Routine SoundManager::FadeSourceOutRoutine(AudioSource* source, SoundCallback* onDone, float duration)
{
    FadeClock clock(duration, SoundManagerMusicNow());
    const float source0 = source->get_volume();
    float p = 0.0f;
    for (FadeClock::Step step; (step = clock.Next(paused, p)) != FadeClock::kFinish;)
    {
        if (step == FadeClock::kHold)
        {
            co_yield WaitForFixedStep();
            continue;
        }
        source->set_volume(Mathf::Clamp01(source0 - p * source0));
        co_yield nullptr;
    }
    // The source is left at volume 0. Since FadeSourceIn takes the present volume as its target, a
    // caller must set the volume again before fading the same source back in.
    source->set_volume(0.0f);
    source->Stop();
    source->set_timeSamples(0);
    if (onDone != nullptr)
        onDone->Invoke();
}

TavroEngine::Coroutine* SoundManager::CrossfadeBetween(AudioSource* from, AudioSource* to,
                                                       SoundCallback* onDone, float duration)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    // The manager runs the routine, so the fade follows the manager's pause. StopMusicFades does
    // not end it, as that stops only the four music fades by name.
    return self->StartCoroutine(self->CrossfadeBetweenRoutine(from, to, onDone, duration));
}

TavroEngine::Coroutine* SoundManager::CrossfadeBetween(GameObject* from, GameObject* to,
                                                       SoundCallback* onDone, float duration)
{
    // Only the game objects are checked here; each must carry an AudioSource, because the routine
    // uses both without a test.
    return CrossfadeBetween(pravik::NotNull(from)->GetComponent<AudioSource>(),
                            pravik::NotNull(to)->GetComponent<AudioSource>(), onDone, duration);
}

TavroEngine::Coroutine* SoundManager::FadeSourceIn(AudioSource* source, SoundCallback* onDone, float duration)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    return self->StartCoroutine(self->FadeSourceInRoutine(source, onDone, duration));
}

TavroEngine::Coroutine* SoundManager::FadeSourceIn(GameObject* gameObject, SoundCallback* onDone,
                                                   float duration)
{
    return FadeSourceIn(pravik::NotNull(gameObject)->GetComponent<AudioSource>(), onDone, duration);
}

TavroEngine::Coroutine* SoundManager::FadeSourceOut(AudioSource* source, SoundCallback* onDone,
                                                    float duration)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    return self->StartCoroutine(self->FadeSourceOutRoutine(source, onDone, duration));
}

TavroEngine::Coroutine* SoundManager::FadeSourceOut(GameObject* gameObject, SoundCallback* onDone,
                                                    float duration)
{
    return FadeSourceOut(pravik::NotNull(gameObject)->GetComponent<AudioSource>(), onDone, duration);
}

} // namespace SoundDeck
