// The sound manager against the plain work it does, each timed beside the
// other in one thread, on the audio kit's manual output (nothing is mixed,
// so the sources keep their positions): an effect played on a warm pool
// against the same sources reset and played directly; the per-frame upkeep
// of 1,000 pooled objects against a flat loop over their sources; and
// 10,000 frames of one playlist sequencer and two music fades against
// setting the same two volumes each frame; and a filtered 2-D collision
// reaching 1,000 event-driven sources against the sound manager called
// directly for the same sources. The ratios against their goals print
// after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/audio/DeckAudioSource.h"
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/audiokit/AudioKitControl.h"
#include "platform/pravik/Pravik.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/TimeManager.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using GameBenchSupport::Fail;
using SoundDeck::SoundManager;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::GameObject;
using TavroEngine::Vector3;

// Samples a second, for the clips and the output alike. The clips have one channel, so half a
// second is 4,000 samples.
constexpr int kRate = 8000;
constexpr int kWarmPlays = 32; // plays per stretch from a pool of twice as many
constexpr int kUpkeepObjects = 1000;
constexpr int kEventSources = 1000;
constexpr int kFrames = 10000;
constexpr double kFrameSeconds = 1.0 / 60.0;
// 10,000 frames at 60 a second are about 166.7 seconds, so a fade started just before a stretch is
// some five sixths done at its end and still running.
constexpr float kFadeSeconds = 200.0f; // longer than the 10,000 frames

// The one time behind both the TimeManager's clock and the delayed calls' clock. It moves in Step
// and in the direct side of the music benchmark.
double g_Now = 0.0;

double BenchClock()
{
    return g_Now;
}
class BenchClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return BenchClock(); }
};
BenchClockTime g_BenchClockTime;

// The frames the benchmark steps: time and frame count for the delayed
// calls that resume the coroutines.
class FrameClock final : public DelayedCallClock
{
public:
    // The three kinds of time are the same g_Now, so a delayed call falls due by one clock
    // whichever kind it goes by.
    double GetFixedTime() override { return g_Now; }
    double GetFrameTime() override { return g_Now; }
    double GetCurrentTime() override { return g_Now; }
    int32_t GetFrameCount() override { return frame; }
    // Advanced in Step alone. Code that moves g_Now without it lets time pass but no frame.
    int32_t frame = 0;
};

FrameClock g_Frames;
DelayedCallManager* g_Calls = nullptr;
SoundManager* g_Manager = nullptr;
AudioClip* g_Blip = nullptr;
AudioClip* g_Hum = nullptr;
// Objects and sources are parallel lists: entry i of one belongs to entry i of the other, and the
// loops below rely on it.
std::vector<GameObject*> g_WarmObjects;
std::vector<AudioSource*> g_WarmSources;
std::vector<GameObject*> g_UpkeepObjects;
std::vector<AudioSource*> g_UpkeepSources;

// Makes the native clip first, then takes its managed wrapper. The handle is not released here, so
// a clip stays for the rest of the run, including the two that each StartMusic makes.
AudioClip* MakeClip(const char* name, float seconds)
{
    auto* clip = dynamic_object_cast<::AudioClip>(CreateObjectOfClass(::AudioClip::kClassID));
    if (clip == nullptr || !clip->InitScriptClip(name, int(seconds * kRate), 1, kRate, false))
        Fail("A clip of the benchmark was not made.");
    clip->SetName(name);
    auto* managed =
        pravik::Cast<AudioClip>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(clip)));
    pravik_gchandle_new(managed, true);
    return managed;
}

// One frame of 1/60 second. Time and frame count move before the delayed calls run, so that a
// coroutine waiting for the next frame finds it has come. TimeManager::Update is not part of it.
void Step()
{
    g_Now += kFrameSeconds;
    ++g_Frames.frame;
    g_Calls->Update(kDelayedCallAfterUpdate);
}

// Copies the pool's objects in the pool's order. The clip must have been registered with the
// manager first, as SetUp does through SaveSfx and SetSfxOptions.
std::vector<GameObject*> PoolObjects(AudioClip* clip)
{
    std::vector<GameObject*> objects;
    SoundDeck::EffectPool* pool = g_Manager->poolsByClip->get_Item(clip);
    for (int32_t i = 0; i < pool->objects->get_Count(); ++i)
        objects.push_back(pool->objects->get_Item(i));
    return objects;
}

void SetUp()
{
    LoadBenchScriptManager("tavro_sound_bench", {"Assembly - Game.dll"});
    SetTimeManagerClock(&g_BenchClockTime);
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, time);
    time->ResetTime(true);
    // In place before the manager exists, so that its calls are scheduled by g_Now and
    // g_Frames.frame from the start.
    SetDelayedCallClock(&g_Frames);
    g_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
    SetManagerPtrInTable(kManagerDelayedCallManager, g_Calls);

    // The built-in tags, which the collision filters compare.
    auto* tags = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID));
    tags->Reset();
    SetManagerPtrInTable(kManagerTagManager, tags);

    // Chosen before the AudioManager is loaded, so that it starts on the manual output.
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    auto* audio = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
    SetManagerPtrInTable(kManagerAudioManager, audio);
    // The rate and voice counts are filled in before OnLoaded. They come to 3,000 real and 8,000
    // virtual voices: the 1,000 upkeep effects go on playing while the 1,000 event sources or the
    // 32 warm plays are added, which stays within the real ones.
    audio->m_SampleRate = kRate;
    audio->m_RealVoiceCount = 2 * kUpkeepObjects + kEventSources;
    audio->m_VirtualVoiceCount = 4 * (kUpkeepObjects + kEventSources);
    audio->OnLoaded(0);
    CreateAudioModule();
    auto* ear = pravik::New<GameObject>(System::String::New("listener"));
    pravik_gchandle_new(ear, true);
    ear->AddComponent<TavroEngine::AudioListener>();

    g_Manager = SoundManager::get_Instance();
    if (g_Manager == nullptr)
        Fail("The sound manager did not start.");
    pravik_gchandle_new(g_Manager, true);
    g_Manager->showDebug = false;

    g_Blip = MakeClip("blip", 0.5f);
    g_Hum = MakeClip("hum", 2.0f);
    SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({g_Blip, g_Hum}));
    // Sizes the pools: 64 objects for the blip, twice what a stretch plays, and 1,000 for the hum.
    SoundManager::SetSfxOptions(g_Blip, 2 * kWarmPlays, 1.0f, 0.0f, 0.0f);
    SoundManager::SetSfxOptions(g_Hum, kUpkeepObjects, 1.0f, 0.0f, 0.0f);
    g_WarmObjects = PoolObjects(g_Blip);
    g_UpkeepObjects = PoolObjects(g_Hum);
    // The loops below count on these exact sizes: 32 plays must find idle objects among 64, and
    // the upkeep is to meet 1,000.
    if (int(g_WarmObjects.size()) != 2 * kWarmPlays || int(g_UpkeepObjects.size()) != kUpkeepObjects)
        Fail("The pools were not made.");
    for (GameObject* object : g_WarmObjects)
        g_WarmSources.push_back(object->GetComponent<AudioSource>());
    for (GameObject* object : g_UpkeepObjects)
        g_UpkeepSources.push_back(object->GetComponent<AudioSource>());
    // New pooled objects start active; the upkeep puts them away. Then it
    // meets 1,000 active objects whose effects play.
    g_Manager->UpdateEffectObjects();
    // Played looping, so that the two-second hum does not end and the upkeep finds nothing to put
    // away. As many plays as the pool has objects means that each play must take an object of its
    // own.
    for (int i = 0; i < kUpkeepObjects; ++i)
        if (SoundManager::PlaySfx(g_Hum, true) == nullptr)
            Fail("An effect of the upkeep did not play.");
    // Finding every source playing also shows that no two of the plays above shared one.
    for (AudioSource* source : g_UpkeepSources)
        if (!source->get_isPlaying())
            Fail("A pooled source does not play.");
}

// Every warm object idle again, its effect stopped, as the upkeep leaves it.
void CoolWarmPool()
{
    // Both sides of the warm-pool benchmark are prepared with this, so they start from the same
    // state: stopped sources on inactive objects.
    for (size_t i = 0; i < g_WarmObjects.size(); ++i)
    {
        g_WarmSources[i]->Stop();
        g_WarmObjects[i]->SetActive(false);
    }
}

void PlaySfxOnAWarmPoolBesideResetAndPlay(benchmark::State& state)
{
    const Vector3 where{1.0f, 2.0f, 3.0f};
    // Kept across stretches, so the direct side walks the whole pool: the first stretch takes
    // entries 0 to 31, the second 32 to 63, the third 0 to 31 again.
    size_t next = 0;
    RunBesidePrepared(
        state, 1, 1, "reset_and_play_ns", CoolWarmPool,
        [&]
        {
            // Half the pool is played, so an idle object is left for each play and none has to be
            // taken from a running effect.
            for (int i = 0; i < kWarmPlays; ++i)
                benchmark::DoNotOptimize(
                    SoundManager::PlaySfx(g_Blip, false, nullptr, SoundDeck::DuckMode::None, 0.0f,
                                          SoundManager::kDefaultLevel, SoundManager::kDefaultLevel, where));
        },
        CoolWarmPool,
        [&]
        {
            for (int i = 0; i < kWarmPlays; ++i)
            {
                AudioSource* source = g_WarmSources[next];
                GameObject* object = g_WarmObjects[next];
                next = (next + 1) % g_WarmSources.size();
                // The source's settings are put back one by one while its object is still
                // inactive. With play-on-awake cleared among them, the activation below starts no
                // sound by itself.
                source->set_mute(false);
                source->set_bypassEffects(false);
                source->set_playOnAwake(false);
                source->set_loop(false);
                source->set_priority(128);
                source->set_volume(1.0f);
                source->set_pitch(1.0f);
                source->set_dopplerLevel(1.0f);
                source->set_rolloffMode(TavroEngine::AudioRolloffMode::Logarithmic);
                source->set_minDistance(1.0f);
                source->set_spatialBlend(1.0f);
                source->set_spread(0.0f);
                source->set_maxDistance(500.0f);
                source->set_panStereo(0.0f);
                source->get_transform()->set_position(where);
                // Play needs an active object, so the activation comes first. The pitch, volume,
                // loop and mute are then set a second time, as part of the work being compared.
                object->SetActive(true);
                source->Stop();
                source->set_pitch(1.0f);
                source->set_volume(1.0f);
                source->set_loop(false);
                source->set_mute(false);
                source->Play();
            }
        });
    // Ends what the last stretch left playing, so that the benchmarks that follow do not run with
    // it.
    CoolWarmPool();
}
BENCHMARK(PlaySfxOnAWarmPoolBesideResetAndPlay)->UseManualTime();

void UpkeepOfAThousandBesideAFlatLoop(benchmark::State& state)
{
    // Counted and handed to DoNotOptimize below, so that the flat loop's reads cannot be dropped
    // as unused.
    int playing = 0;
    // Nothing is prepared between stretches, since neither side changes what the other finds while
    // the looping effects play on.
    RunBeside(
        state, 1, 1, "flat_loop_ns", [] { g_Manager->UpdateEffectObjects(); },
        [&]
        {
            for (size_t i = 0; i < g_UpkeepSources.size(); ++i)
                if (g_UpkeepObjects[i]->get_activeSelf())
                    playing += g_UpkeepSources[i]->get_isPlaying() ? 1 : 0;
        });
    benchmark::DoNotOptimize(playing);
    // Had the upkeep put objects away, the later stretches would have measured less work. The
    // first source and the last object are looked at as samples.
    if (!g_UpkeepSources.front()->get_isPlaying() || !g_UpkeepObjects.back()->get_activeSelf())
        state.SkipWithError("the upkeep ended a playing effect");
}
BENCHMARK(UpkeepOfAThousandBesideAFlatLoop)->UseManualTime();

// The music as a level leaves it: a looping playlist whose long song plays
// on source 0, then a fade-in of source 0 and a fade-out of source 1, each
// far longer than the stretch.
void StartMusic()
{
    // Music left from an earlier call is cut, and a frame is stepped before the new playlist
    // starts.
    SoundManager::CutMusic();
    Step();
    // At 600 seconds the song is far longer than the fades. It is the only one in the list, so the
    // sequencer should stay at index 0, which the benchmark checks at its end.
    AudioClip* song = MakeClip("song", 600.0f);
    AudioClip* other = MakeClip("other", 600.0f);
    SoundManager::PlayPlaylist(pravik::New<SoundDeck::LevelPlaylist>(
        System::String::New("bench"), SoundDeck::PlaylistMode::Loop, pravik::Array<AudioClip*>::New({song})));
    // Source 1 is started by hand at full volume, to give the fade-out something to bring down.
    AudioSource* second = g_Manager->musicSources->Data()[1];
    second->set_clip(other);
    second->set_volume(1.0f);
    second->Play();
}

void RestartFades()
{
    // Run before each manager stretch. A stretch uses about 166.7 of a fade's 200 seconds and the
    // direct side moves the same clock, so fades left from an earlier stretch would run out during
    // the next.
    g_Manager->StopMusicFades();
    AudioSource* first = g_Manager->musicSources->Data()[0];
    AudioSource* second = g_Manager->musicSources->Data()[1];
    // Started by name, with the arguments boxed into an object array: the source, the length in
    // seconds and, for the fade-in, the volume 1 to reach.
    g_Manager->StartCoroutine(
        System::String::New("FadeInSource"),
        pravik::Array<pravik::Object*>::New({first, pravik::Box(kFadeSeconds), pravik::Box(1.0f)}));
    g_Manager->StartCoroutine(System::String::New("FadeOutSource"),
                              pravik::Array<pravik::Object*>::New({second, pravik::Box(kFadeSeconds)}));
}

void SequencerAndTwoFadesBesideSettingTheVolumes(benchmark::State& state)
{
    StartMusic();
    AudioSource* first = g_Manager->musicSources->Data()[0];
    AudioSource* second = g_Manager->musicSources->Data()[1];
    RunBesidePrepared(
        state, 1, 1, "set_volumes_ns", RestartFades,
        []
        {
            // The whole cost of the sequencer and both fades falls inside Step, where the delayed
            // calls resume them.
            for (int frame = 0; frame < kFrames; ++frame)
                Step();
        },
        NothingToPrepare{},
        [first, second]
        {
            // The progress is measured from the start of this stretch. After the last frame p is
            // about 0.833, which leaves the first source at 0.833 and the second at 0.167.
            const double start = g_Now;
            for (int frame = 0; frame < kFrames; ++frame)
            {
                // Moves the time without Step, so no coroutine is resumed and none of their cost
                // lands on the direct side.
                g_Now += kFrameSeconds;
                float p = float((g_Now - start) / kFadeSeconds);
                first->set_volume(p);
                second->set_volume(1.0f - p);
            }
        });
    // If the song had changed or a fade had finished, some frames would have had less to do and
    // the ratio would mean nothing.
    if (g_Manager->currentSongIndex != 0 || !g_Manager->fadingIn->Data()[0] ||
        !g_Manager->fadingOut->Data()[1])
        state.SkipWithError("the sequencer or the fades ended");
    // Leaves no music behind for the next benchmark.
    SoundManager::CutMusic();
    Step();
}
BENCHMARK(SequencerAndTwoFadesBesideSettingTheVolumes)->UseManualTime();

// The floor under the benchmark above: the engine's per-frame pass over
// three coroutines that only yield, with nothing of the sound manager in
// them (no ratio; it shows what the coroutine steps cost by themselves).
pravik::Routine YieldForever()
{
    // Each resumption runs to the next yield and waits one more frame. The loop has no end of its
    // own, so the benchmark has to stop it.
    for (;;)
        co_yield nullptr;
}

void ThreeIdleCoroutinesPerFrame(benchmark::State& state)
{
    SoundManager::CutMusic();
    Step();
    // Coroutines still running on the manager would be counted with the three, so they are stopped
    // first.
    g_Manager->StopAllCoroutines();
    for (int i = 0; i < 3; ++i)
        g_Manager->StartCoroutine(YieldForever());
    // One iteration is 10,000 frames, that is 30,000 resumptions, and the time reported is for all
    // of them together.
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            Step();
    g_Manager->StopAllCoroutines();
}
BENCHMARK(ThreeIdleCoroutinesPerFrame)->Unit(benchmark::kMillisecond);

// 1,000 sources playing "blip" through the manager when a 2-D collision
// passes their layer, tag and name filters, and the object that collides
// with every one of them (on a layer not ignored, of an accepted tag and
// name, each the second of its list).
std::vector<SoundDeck::DeckAudioSource*> g_EventSources;
TavroEngine::Collision2D* g_Contact = nullptr;

System::String* Text(const char* text)
{
    return System::String::New(text);
}

void MakeEventSources()
{
    auto* other = pravik::New<GameObject>(Text("bat"));
    pravik_gchandle_new(other, true);
    // Layer 3 passes the filter below, which ignores only layer 9 (bit 1 << 9).
    other->set_layer(3);
    other->set_tag(Text("Player"));
    g_Contact = pravik::New<TavroEngine::Collision2D>();
    pravik_gchandle_new(g_Contact, true);
    g_Contact->m_Collider = other->AddComponent<TavroEngine::BoxCollider2D>();
    for (int i = 0; i < kEventSources; ++i)
    {
        auto* holder = pravik::New<GameObject>(Text("bell"));
        pravik_gchandle_new(holder, true);
        // Inactive until the subscription is complete, so that the component starts with its clip
        // name and filters in place.
        holder->SetActive(false);
        auto* deck = holder->AddComponent<SoundDeck::DeckAudioSource>();
        deck->Mode = SoundDeck::DeckAudioSource::kManagerClip;
        deck->ClipName = Text("blip");
        auto* hit = pravik::New<SoundDeck::AudioSubscription>();
        // The event's number and its name come from the same place in the table; change both
        // together.
        hit->StandardEvent = 11;
        hit->MemberName = Text(SoundDeck::AudioSubscription::kEventNames[11]);
        hit->Action = SoundDeck::AudioSubscription::kPlay;
        hit->FilterLayers = true;
        hit->IgnoredLayers = 1 << 9;
        hit->FilterTags = true;
        // Emptied before the two tags go in, so that "Player" is the second entry whatever a new
        // subscription holds. The first entry of each list does not match, so the filter has to go
        // on to the next.
        hit->Tags->Clear();
        hit->Tags->Add(Text("Enemy"));
        hit->Tags->Add(Text("Player"));
        hit->FilterNames = true;
        hit->Names->Add(Text("rat"));
        hit->Names->Add(Text("bat"));
        deck->Subscriptions->Add(hit);
        holder->SetActive(true);
        g_EventSources.push_back(deck);
    }
}

void SilenceEventSources()
{
    // Runs before both sides, so that neither starts on sources still sounding from the other.
    for (SoundDeck::DeckAudioSource* deck : g_EventSources)
        deck->Source->Stop();
}

void FilteredCollisionsBesideDirectPlays(benchmark::State& state)
{
    // The benchmark library may call this function more than once while it settles the iteration
    // count; the sources are built the first time and used again.
    if (g_EventSources.empty())
        MakeEventSources();
    // Made once outside the timed work, so the direct side does not pay for a string with each
    // play.
    System::String* blip = Text("blip");
    RunBesidePrepared(
        state, 1, 1, "direct_play_ns", SilenceEventSources,
        []
        {
            // The handler is called directly with the prepared contact, so no physics step is
            // timed, just the filtering and the play.
            for (SoundDeck::DeckAudioSource* deck : g_EventSources)
                deck->OnCollisionEnter2D(g_Contact);
        },
        SilenceEventSources,
        [blip]
        {
            for (SoundDeck::DeckAudioSource* deck : g_EventSources)
            {
                // Loop, volume and pitch are read from the source and passed back, so the direct
                // play keeps the source's own settings.
                AudioSource* source = deck->Source;
                SoundManager::PlaySfxOn(source, blip, source->get_loop(), nullptr, SoundDeck::DuckMode::None,
                                        0.0f, source->get_volume(), source->get_pitch());
            }
        });
    // An untimed pass from silence. A filter that turned the collision away would make the event
    // side look fast, so every source has to be playing after it.
    SilenceEventSources();
    for (SoundDeck::DeckAudioSource* deck : g_EventSources)
        deck->OnCollisionEnter2D(g_Contact);
    for (SoundDeck::DeckAudioSource* deck : g_EventSources)
        if (!deck->Source->get_isPlaying())
        {
            state.SkipWithError("a collision that passes the filters left a source silent");
            // One silent source is enough to discard the result.
            break;
        }
    SilenceEventSources();
}
BENCHMARK(FilteredCollisionsBesideDirectPlays)->UseManualTime();

// The second text must equal the reported benchmark name and the third the counter named in that
// benchmark. These benchmarks fix no iteration count, so their names carry none. A ratio is the
// first side's time over the counter: 30 ns against 20 ns gives 1.5, just within most of these
// goals.
const BenchRatio kRatios[] = {
    {"PlaySfx of a registered clip on a warm pool vs resetting and playing the same sources",
     "PlaySfxOnAWarmPoolBesideResetAndPlay/manual_time", "reset_and_play_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"the upkeep of 1,000 pooled objects vs a flat loop over their sources",
     "UpkeepOfAThousandBesideAFlatLoop/manual_time", "flat_loop_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"a frame of one sequencer and two music fades vs setting the same two volumes",
     "SequencerAndTwoFadesBesideSettingTheVolumes/manual_time", "set_volumes_ns", 3.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"a filtered 2-D collision on 1,000 event-driven sources vs the sound manager called for them",
     "FilteredCollisionsBesideDirectPlays/manual_time", "direct_play_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    // Both clocks are objects of this bench, so they are taken out again once the runs are over.
    SetDelayedCallClock(nullptr);
    SetTimeManagerClock(nullptr);
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 AudioStartUp(), AudioBindingsStartUp(), Physics2DStartUp(),
                                 Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
