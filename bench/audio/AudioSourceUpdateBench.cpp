// The 3-D update of 256 playing sources (positions, velocities, curves at
// their distance, pan, spread, reverb send and volume handed to the kit)
// beside a flat loop that does the same arithmetic and the same kit calls
// straight on the kit channels: what the source and voice layers cost over
// the work.

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Sets up playing sources on a grid around one listener and times Update3D on each beside a
// hand-written version working on the same kit channels. The manager must be in the manager table
// and loaded before the sources are made, and updated once after they start; only then are the
// channels and the listener's position collected into FlatSource records and a local copy. Both
// sides then write to the same channels in turn. Teardown runs from the objects to the clip and
// finally the manager.
constexpr int kSources = 256;

// What the flat loop needs of one source. The pointers are borrowed from the source, its object
// and its voice, so the records must not be used once the objects are destroyed. The plain numbers
// are copies taken once, and later changes to the source would not reach them.
struct FlatSource
{
    Transform* transform;
    FMOD::Channel* channel;
    AnimationCurve* panLevel;
    AnimationCurve* spread;
    AnimationCurve* reverbMix;
    float maxDistance;
    float volume;
    float pan;
    Vector3f last;
};

// An empty curve gives 0. A single key is a constant, and with no positive maximum distance the
// first key's value is used too, which avoids dividing by zero. Otherwise the curve is read over 0
// to 1: distance 5 of 20 reads it at 0.25.
float Evaluate(AnimationCurve& curve, float distance, float maxDistance)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return curve.GetKey(0).value;
}

// T must be the native class that its kClassID stands for, as the result is cast without a check.
template <class T> T& AddTo(GameObject& gameObject)
{
    EngineString error;
    return *static_cast<T*>(AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error));
}

void SourcesBesideFlatLoop(benchmark::State& state)
{
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    auto* manager = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
    SetManagerPtrInTable(kManagerAudioManager, manager);
    // As many real voices as sources, so that none has to go without a channel for want of one.
    // Both counts are set before OnLoaded.
    manager->m_RealVoiceCount = kSources;
    manager->m_VirtualVoiceCount = 2 * kSources;
    manager->OnLoaded(0);

    GameObject* ear = CreateGameObject("listener", "Transform", nullptr);
    AddTo<AudioListener>(*ear);
    auto* clip = dynamic_object_cast<AudioClip>(CreateObjectOfClass(AudioClip::kClassID));
    clip->InitScriptClip("tone", 48000, 1, 48000, false);

    std::vector<GameObject*> objects;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < kSources; ++i)
    {
        GameObject* gameObject = CreateGameObject("source", "Transform", nullptr);
        // A 16 by 16 grid one unit apart at height 1: source 17 stands at (1, 1, 1). The sources
        // thus lie at many different distances and read their curves at different points.
        gameObject->FindTransform()->SetPosition(Vector3f(float(i % 16), 1.0f, float(i / 16)));
        AudioSource& source = AddTo<AudioSource>(*gameObject);
        source.SetPlayOnAwake(false);
        source.SetClip(clip);
        source.SetSpatialBlend(1.0f);
        // Looping keeps the sources playing however long the measurement lasts.
        source.SetLoop(true);
        source.Play(0.0);
        objects.push_back(gameObject);
        sources.push_back(&source);
    }
    manager->Update();

    std::vector<FlatSource> flat;
    for (AudioSource* source : sources)
    {
        SoundChannelInstance* voice = source->GetMainChannel().Get();
        FlatSource f{};
        f.transform = source->GetGameObjectPtr()->FindTransform();
        // A source without a voice gets a null channel here, and the flat loop passes it over.
        f.channel = voice != nullptr ? voice->GetFMODChannel() : nullptr;
        f.panLevel = &source->GetPanLevelCurve();
        f.spread = &source->GetSpreadCurve();
        f.reverbMix = &source->GetReverbZoneMixCurve();
        f.maxDistance = source->GetMaxDistance();
        f.volume = source->GetVolume();
        f.pan = source->GetPan();
        // Starting from the present position makes the first velocity zero rather than a jump from
        // the origin.
        f.last = f.transform->GetPosition();
        flat.push_back(f);
    }
    // Taken once, since the listener does not move during the runs.
    const Vector3f listener = static_cast<AudioListener*>(manager->GetActiveListener())->GetLastPosition();

    auto update = [&]
    {
        for (AudioSource* source : sources)
            source->Update3D();
    };
    auto flatLoop = [&]
    {
        // The velocity from the move since the last update, as the sources
        // find theirs without a rigidbody; the clock read once for them all.
        const TimeManager* time = GetTimeManagerPtr();
        const float perSecond = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        for (FlatSource& f : flat)
        {
            if (f.channel == nullptr)
                continue;
            // The answer is not used; the call is there for its cost, as one of the kit calls
            // being matched.
            bool playing = false;
            f.channel->isPlaying(&playing);
            const Vector3f position = f.transform->GetPosition();
            // A move of 0.1 with an inverse delta time of 60 gives 6 units a second. Here nothing
            // moves the objects, so the result is zero, but the arithmetic is still done.
            const Vector3f velocity = (position - f.last) * perSecond;
            FMOD_VECTOR at{position.x, position.y, position.z}, moving{velocity.x, velocity.y, velocity.z};
            f.channel->set3DAttributes(&at, &moving);
            const float distance = Magnitude(position - listener);
            const float blend = std::clamp(Evaluate(*f.panLevel, distance, f.maxDistance), 0.0f, 1.0f);
            const float level = Evaluate(*f.spread, distance, f.maxDistance);
            // The curve's 0 to 1 becomes 0 to 360 degrees, with values outside held to the ends:
            // 0.25 gives 90.
            const float spread = level < 0.0f ? 0.0f : level > 1.0f ? 360.0f : level * 360.0f;
            f.channel->set3DPanLevel(blend);
            f.channel->set3DSpread(spread);
            f.channel->setPan(std::clamp(f.pan, -1.0f, 1.0f));
            // The upper limit is 1.1, not 1, unlike the blend above.
            const float mix = std::clamp(Evaluate(*f.reverbMix, distance, f.maxDistance), 0.0f, 1.1f);
            FMOD_REVERB_CHANNELPROPERTIES properties{};
            // The properties are read first so that only Room changes; setting the zeroed struct
            // would overwrite the channel's other reverb values.
            f.channel->getReverbProperties(&properties);
            properties.Room = AudioSource::ReverbRoomLevel(mix);
            f.channel->setReverbProperties(&properties);
            f.channel->setVolume(f.volume);
            f.last = position;
        }
    };
    RunBeside(state, 8, 8, "flat_ns", update, flatLoop);
    // Eight passes over 256 sources make 2,048 source updates per iteration.
    state.SetItemsProcessed(state.iterations() * 8 * kSources);

    // The objects go first, as their sources still use the clip and the manager.
    for (GameObject* gameObject : objects)
        DestroyObjectWithChecks(gameObject, true);
    DestroyObjectWithChecks(ear, true);
    DestroyObjectWithChecks(clip, true);
    manager->ReleaseOnMainThread();
    // The table entry is cleared before the manager is deleted, so no lookup can return a dead
    // pointer.
    SetManagerPtrInTable(kManagerAudioManager, nullptr);
    DeleteObjectLocked(manager);
}

const BenchRatio kRatios[] = {
    {"3-D update of 256 sources vs flat loop", "SourcesBesideFlatLoop/manual_time", "flat_ns", 1.5,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(SourcesBesideFlatLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp(),
                                 SceneStartUp(), AudioStartUp())
