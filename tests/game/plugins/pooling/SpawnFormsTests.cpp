// The spawn pools' audio, particle-system and legacy-emitter forms with the
// watches that put their instances away, and the pool's queries by game
// object and by name, on real sources and particle components while the
// clocks move frame by frame.
#include <gtest/gtest.h>

#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Transform.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "tests/game/plugins/sound/SoundSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SpawnFormsTests
{
namespace
{
using game::PoolRegistry;
using game::SpawnReserve;
using TavroEngine::AudioSource;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::ParticleEmitter;
using TavroEngine::ParticleSystem;
using TavroEngine::Quaternion;
using TavroEngine::Transform;
using TavroEngine::Vector3;

// Gives the native object behind a managed wrapper, which holds it as an untyped cached pointer.
// The cast is unchecked, so the caller must name the native type that matches the wrapper, as with
// ::ParticleSystem for ParticleSystem below.
template <typename Native> Native* NativeOf(TavroEngine::Object* object)
{
    return static_cast<Native*>(object->m_CachedPtr.m_value);
}

class SpawnForms : public SoundSceneTest
{
protected:
    void SetUp() override
    {
        SoundSceneTest::SetUp();
        // The pool list is static and outlives a test, so it is emptied before this test's pool is
        // added and once more in TearDown.
        PoolRegistry::s_Pools = nullptr;
        m_Pool = MakeGameObject("Effects")->AddComponent<SpawnReserve>();
        if (GetParticleSystemManager() == nullptr)
        {
            // A particle manager that already exists is used as it is. The flag records that this
            // fixture made one, so that TearDown destroys only its own.
            CreateParticleSystemManager();
            m_MadeParticles = true;
        }
    }
    void TearDown() override
    {
        // The scene is torn down while the particle manager still exists, and only then is the
        // manager destroyed.
        SoundSceneTest::TearDown();
        if (m_MadeParticles)
            DestroyParticleSystemManager();
        PoolRegistry::s_Pools = nullptr;
    }
    // A frame with the particle systems' update after the behaviours'.
    void ParticleFrame()
    {
        Frame();
        BeginUpdateAll(0.02f);
        EndUpdateAll();
    }
    // Reads the instance's own active flag, not that of its parents, since being put away shows in
    // the instance itself.
    static bool Away(Transform* instance) { return !instance->get_gameObject()->get_activeSelf(); }

    SpawnReserve* m_Pool = nullptr;
    bool m_MadeParticles = false;
};

TEST_F(SpawnForms, AnAudioInstancePlaysAndIsPutAwayTheFrameAfterItStops)
{
    GameObject* prefab = MakeGameObject("Shot");
    AudioSource* prefabSource = prefab->AddComponent<AudioSource>();
    // With play on awake off, the sound heard below can only have been started by the pool's
    // Spawn.
    prefabSource->set_playOnAwake(false);
    prefabSource->set_clip(Clip("shot", 0.1f));
    AudioSource* played = m_Pool->Spawn(prefabSource, Vector3(1, 2, 3), Quaternion::get_identity());
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played, prefabSource);
    EXPECT_TRUE(played->get_isPlaying());
    Transform* instance = played->get_transform();
    EXPECT_TRUE(m_Pool->IsSpawned(instance));
    // The loop ends in the very frame the clip ran out, before the watch has looked again. That is
    // why the instance still counts as spawned here and goes one frame later.
    while (played->get_isPlaying())
        Frame();
    EXPECT_TRUE(m_Pool->IsSpawned(instance)) << "seen stopped at the next check";
    Frame();
    EXPECT_FALSE(m_Pool->IsSpawned(instance));
    EXPECT_TRUE(Away(instance));

    // Nothing to play: put away one frame after the spawn.
    GameObject* silentPrefab = MakeGameObject("Silent");
    silentPrefab->AddComponent<AudioSource>()->set_playOnAwake(false);
    AudioSource* silent = m_Pool->Spawn(silentPrefab->GetComponent<AudioSource>());
    EXPECT_TRUE(m_Pool->IsSpawned(silent->get_transform()));
    Frame();
    EXPECT_FALSE(m_Pool->IsSpawned(silent->get_transform()));
}

TEST_F(SpawnForms, AWatchOfAnEarlierUseNeverPutsAwayTheNext)
{
    GameObject* prefab = MakeGameObject("Horn");
    AudioSource* prefabSource = prefab->AddComponent<AudioSource>();
    prefabSource->set_playOnAwake(false);
    prefabSource->set_clip(Clip("horn", 5.0f));
    Transform* instance = m_Pool->Spawn(prefabSource)->get_transform();
    Frame();
    // The horn lasts 5 s and only one frame has passed, so the watch started by the audio Spawn is
    // still pending when its instance goes back.
    m_Pool->Despawn(instance); // put away by the game while the watch waits
    ReportCapture reports;
    // Spawned by transform this time, so nothing starts the sound. The old watch now finds the
    // same instance with a stopped source, exactly what it was waiting for, and must still leave
    // it alone because the use it belonged to is over.
    EXPECT_EQ(m_Pool->Spawn(prefab->get_transform()), instance) << "handed out again, silent";
    Frames(5);
    EXPECT_TRUE(m_Pool->IsSpawned(instance)) << "the old watch ended quietly";
    EXPECT_EQ(reports.CountContaining("already put away"), 0);
}

TEST_F(SpawnForms, AParticleSystemStillAlivePastTheTimeoutIsWarnedAboutEachFrameButNeverForced)
{
    GameObject* prefab = MakeGameObject("Sparks");
    // The prefab's system is stopped here and the spawned one started by hand below, so the moment
    // it comes alive is set by the test.
    NativeOf<::ParticleSystem>(prefab->AddComponent<ParticleSystem>())->Stop();
    m_Pool->particleTimeoutSeconds = 1.0f;
    ParticleSystem* system =
        m_Pool->Spawn(prefab->GetComponent<ParticleSystem>(), Vector3(0, 0, 0), Quaternion::get_identity());
    ASSERT_NE(system, nullptr);
    Transform* instance = system->get_transform();
    NativeOf<::ParticleSystem>(system)->Play();
    ASSERT_TRUE(system->IsAlive(true));
    ReportCapture reports;
    // At 0.02 s a frame, 50 of the 100 frames lie beyond the 1 s timeout counted from the spawn.
    // The accepted 35 to 40 warnings, one a frame, therefore start some 10 to 15 frames after that
    // point.
    Frames(100); // 2 s
    EXPECT_TRUE(m_Pool->IsSpawned(instance)) << "still alive: never forced";
    int warnings = reports.CountContaining("still alive after");
    EXPECT_GE(warnings, 35) << "once a frame past the timeout";
    EXPECT_LE(warnings, 40);
    // Put away by the game: the watch ends without a second put-away.
    reports.Clear();
    // The capture has just been emptied, so both zero counts below speak only of what follows this
    // put-away.
    m_Pool->Despawn(instance);
    // Two whole frames, particle update included, give the pending watch time to run again and
    // find its instance gone.
    ParticleFrame();
    ParticleFrame();
    EXPECT_EQ(reports.CountContaining("already put away"), 0);
    EXPECT_EQ(reports.CountContaining("still alive after"), 0);
}

TEST_F(SpawnForms, ThePoolFindsPrefabsByInstanceAndPrefabPoolsByName)
{
    GameObject* goblin = MakeGameObject("Goblin");
    GameObject* orc = MakeGameObject("Orc");
    Transform* a = m_Pool->Spawn(goblin);
    Transform* b = m_Pool->Spawn(orc, Vector3(1, 0, 0), Quaternion::get_identity());
    // The query answers in the kind it was asked in: a game object yields the prefab's game
    // object, a transform yields the prefab's transform.
    EXPECT_EQ(m_Pool->GetPrefab(a->get_gameObject()), goblin);
    EXPECT_EQ(m_Pool->GetPrefab(b), orc->get_transform());
    EXPECT_EQ(m_Pool->GetPrefab(goblin), nullptr) << "a prefab is no instance";
    auto* byName = m_Pool->get_prefabPoolsByName();
    ASSERT_EQ(byName->get_Count(), 2);
    // The map is keyed by the prefab's name, and its value is the same pool object that the lookup
    // by prefab gives.
    EXPECT_EQ(byName->get_Item(System::String::New("Orc")), m_Pool->GetPrefabPool(orc));
    EXPECT_NE(m_Pool->get_prefabPoolsByName(), byName) << "a new map each time";
    // Spawning by name works here because the Goblin pool already exists from the first spawn. The
    // second argument becomes the instance's parent.
    EXPECT_EQ(m_Pool->Spawn(System::String::New("Goblin"), m_Pool->get_transform())->get_parent(),
              m_Pool->get_transform());
}

} // namespace
} // namespace SpawnFormsTests
