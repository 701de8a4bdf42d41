// The particle natives as managed code reaches them: found by name in the
// runtime's internal calls and called with the managed wrappers of engine
// objects; a null, destroyed or wrong-class receiver raises the managed
// NullReferenceException and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
using managed_tests::RaisedClass;
using Self = ScriptingObjectPtr;

// A concrete emitter kind of the tests (this system has none): new particles
// at the origin with five seconds of energy.
class NativesTestEmitter final : public ParticleEmitter
{
public:
    NativesTestEmitter(MemLabelId label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}

protected:
    // Only the entries from first onwards are new. Starting there leaves the remaining energy of
    // older particles alone.
    void SetupParticles(dynamic_array<LegacyParticle>& particles, const Vector3f&, const Matrix4x4f&,
                        int first) override
    {
        for (uint64_t i = uint64_t(first); i < particles.size(); ++i)
            particles[i].energy = particles[i].startEnergy = 5.0f;
    }
};

// The lookup yields an untyped address, so the caller spells out the signature in F. The compiler
// can't check it against the native: a wrong F would still build and pass its arguments wrongly.
template <class F> F* Native(const char* name)
{
    const void* function = pravik_resolve_internal_call(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F*>(const_cast<void*>(function));
}

class ParticleNatives : public SceneTest
{
protected:
    void TearDown() override
    {
        // The wait comes before any destruction, so that no update job is still working on a
        // system whose game object goes away.
        SyncParticleUpdates(true);
        for (::GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        // The base fixture is taken down last, after the objects made on top of it.
        SceneTest::TearDown();
    }
    ::GameObject& Make(const char* name)
    {
        ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // Each call makes a game object of its own. The system is stopped and won't play on awake, so
    // particles and the alive state come from what the test does and not from start-up.
    ParticleSystem& MakeSystem()
    {
        EngineString error;
        auto* system = static_cast<ParticleSystem*>(
            AddComponentWithRequirements(Make("particles"), ParticleSystem::kClassID, nullptr, error));
        EXPECT_NE(system, nullptr) << error.c_str();
        system->Deactivate(0);
        system->GetSettings().playOnAwake = false;
        return *system;
    }
    static Self Wrapper(::Object& native) { return ScriptingWrapperForObject(&native); }
    // The managed object of an engine object that is gone.
    Self DestroyedWrapper(ParticleSystem& system)
    {
        // The wrapper has to be fetched while the system still exists; destroying the game object
        // then takes the system with it and leaves the wrapper behind.
        Self wrapper = Wrapper(system);
        DestroyObjectWithChecks(system.GetGameObjectPtr(), true);
        return wrapper;
    }

    std::vector<::GameObject*> m_Objects;
};

// Native looks these up as text, so each must match the registered name exactly, from the
// namespace to the method.
const char* const kStartDelay = "TavroEngine.ParticleSystem::get_startDelay";
const char* const kClear = "TavroEngine.ParticleSystem::Internal_Clear";
const char* const kIsAlive = "TavroEngine.ParticleSystem::Internal_IsAlive";
const char* const kEmit = "TavroEngine.ParticleSystem::INTERNAL_CALL_Emit";
const char* const kSetEmit = "TavroEngine.ParticleEmitter::set_emit";
const char* const kParticleCount = "TavroEngine.ParticleEmitter::get_particleCount";
const char* const kSetAutodestruct = "TavroEngine.ParticleAnimator::set_autodestruct";
} // namespace

TEST_F(ParticleNatives, TheSystemsNativesActOnTheSystemBehindTheWrapper)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay.SetScalar(1.5f);
    Self self = Wrapper(system);
    ASSERT_NE(self, nullptr);
    // 1.5 has an exact binary form, so plain equality holds after the trip through the native.
    EXPECT_EQ(Native<float(Self)>(kStartDelay)(self), 1.5f);
    Native<void(Self, int)>(kEmit)(self, 3);
    EXPECT_EQ(system.GetParticleCount(), 3u);
    // Zero and negative counts are accepted quietly: the three particles from the call before stay
    // three.
    Native<void(Self, int)>(kEmit)(self, 0);
    Native<void(Self, int)>(kEmit)(self, -4);
    EXPECT_EQ(system.GetParticleCount(), 3u) << "no count, no particles";
    // The system was never played, so its three particles alone keep it alive. Once they are
    // cleared, neither playing nor particles are left and the answer turns false.
    EXPECT_TRUE(Native<bool(Self)>(kIsAlive)(self));
    Native<void(Self)>(kClear)(self);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_FALSE(Native<bool(Self)>(kIsAlive)(self)) << "stopped and empty";
}

TEST_F(ParticleNatives, EveryNativeRefusesANullADestroyedOrAWrongClassReceiver)
{
    ParticleSystem& system = MakeSystem();
    system.Emit(2);
    // A live object with a valid wrapper, so only the check of its class can refuse it.
    Self transform = Wrapper(*system.GetGameObjectPtr()->FindTransform());
    // Made from a second system, which leaves the first one alive with its two particles for the
    // count at the end.
    Self gone = DestroyedWrapper(MakeSystem());
    struct Call
    {
        const char* name;
        std::function<void(Self)> call;
    };
    // The receiver is a parameter of each entry, so the loop can try the same seven calls with
    // null, a destroyed system and a transform. The other arguments are ones that would have an
    // effect if a call got through.
    const Call calls[] = {
        {kStartDelay, [](Self s) { Native<float(Self)>(kStartDelay)(s); }},
        {kClear, [](Self s) { Native<void(Self)>(kClear)(s); }},
        {kIsAlive, [](Self s) { Native<bool(Self)>(kIsAlive)(s); }},
        {kEmit, [](Self s) { Native<void(Self, int)>(kEmit)(s, 5); }},
        {kSetEmit, [](Self s) { Native<void(Self, bool)>(kSetEmit)(s, true); }},
        {kParticleCount, [](Self s) { Native<int(Self)>(kParticleCount)(s); }},
        {kSetAutodestruct, [](Self s) { Native<void(Self, bool)>(kSetAutodestruct)(s, true); }},
    };
    for (const Call& c : calls)
    {
        EXPECT_EQ(RaisedClass([&] { c.call(nullptr); }), "NullReferenceException") << c.name << ": null";
        EXPECT_EQ(RaisedClass([&] { c.call(gone); }), "NullReferenceException") << c.name << ": destroyed";
        EXPECT_EQ(RaisedClass([&] { c.call(transform); }), "NullReferenceException")
            << c.name << ": a transform";
    }
    // The legacy natives refuse a particle system, the system's natives a legacy component.
    Self systemSelf = Wrapper(system);
    // Being some particle component is not enough; the receiver must be of the class the native
    // belongs to.
    EXPECT_EQ(RaisedClass([&] { Native<int(Self)>(kParticleCount)(systemSelf); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { Native<void(Self, bool)>(kSetAutodestruct)(systemSelf, true); }),
              "NullReferenceException");
    // An Emit that got through would have made this 7, and a Clear would have made it 0.
    EXPECT_EQ(system.GetParticleCount(), 2u) << "nothing was changed";
}

TEST_F(ParticleNatives, TheLegacyNativesSetEmissionCountParticlesAndDisarmAutodestruct)
{
    ::GameObject& gameObject = Make("legacy");
    // The emitter kind belongs to the tests, so it is produced directly rather than added by class
    // ID. It gets its instance ID before it joins the game object.
    auto* emitter = static_cast<NativesTestEmitter*>(
        ProduceObject<NativesTestEmitter>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(emitter);
    gameObject.AddComponentInternal(emitter);
    EngineString error;
    auto* animator = static_cast<ParticleAnimator*>(
        AddComponentWithRequirements(gameObject, ParticleAnimator::kClassID, nullptr, error));
    ASSERT_NE(animator, nullptr) << error.c_str();

    Self emitterSelf = Wrapper(*emitter);
    Native<void(Self, bool)>(kSetEmit)(emitterSelf, true);
    EXPECT_TRUE(emitter->GetEmit());
    // Equal limits leave no spread in the rate: 20 per second over 0.5 seconds gives exactly 10
    // particles.
    emitter->m_MinEmission = emitter->m_MaxEmission = 20.0f;
    emitter->Update(0.5f);
    EXPECT_EQ(Native<int(Self)>(kParticleCount)(emitterSelf), 10);
    EXPECT_EQ(Native<int(Self)>(kParticleCount)(emitterSelf), emitter->GetParticleCount());
    Native<void(Self, bool)>(kSetEmit)(emitterSelf, false);
    EXPECT_FALSE(emitter->GetEmit());

    Self animatorSelf = Wrapper(*animator);
    Native<void(Self, bool)>(kSetAutodestruct)(animatorSelf, true);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructArmed);
    // Emission is off by now, but the ten particles began with five seconds and have lost little
    // of it. The update still finds them, which moves the armed state on to seen.
    emitter->Update(0.1f);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructSeen);
    // Setting true is not a no-op on an animator that is already on: it falls back from seen to
    // armed and has to see particles again.
    Native<void(Self, bool)>(kSetAutodestruct)(animatorSelf, true);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructArmed)
        << "setting it again arms it anew";
    Native<void(Self, bool)>(kSetAutodestruct)(animatorSelf, false);
    EXPECT_EQ(animator->GetAutodestructState(), ParticleAnimator::kAutodestructOff);
}

TEST_F(ParticleNatives, TheWaitForTheFramesJobsComesBeforeTheNativeActs)
{
    ScopedJobQueue queue(4);
    ParticleSystem& system = MakeSystem();
    // A life of 0.05 ends inside the 0.1 second frame below, and a rate of zero means that only
    // explicit Emit calls add particles.
    system.GetInitialModule().startLifetime.SetScalar(0.05f);
    system.GetEmissionModule().rate.SetScalar(0.0f);
    system.Play();
    system.Emit(1);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    Self self = Wrapper(system);
    // The frame's jobs are out, and the particle's life ends in them: the
    // native's particles come after the job's, never beside them.
    BeginUpdateAll(0.1f);
    Native<void(Self, int)>(kEmit)(self, 2);
    // The count proves the order. Had the two new particles come before the step, they would have
    // aged 0.1 seconds against a life of 0.05 and died too, leaving 0. With the wait, 1 dies, 2
    // are added, and 2 remain.
    EXPECT_EQ(system.GetParticleCount(), 2u) << "the old particle died before the new ones came";
    EndUpdateAll();

    // A non-looping system past its end: its last particle dies in this
    // frame's jobs, and the end of the frame's update stops it.
    ParticleSystem& once = MakeSystem();
    // Both the system's length and the particle's life are 0.05, so a single frame of 0.1 passes
    // the end of each.
    once.GetSettings().looping = false;
    once.GetSettings().lengthInSec = 0.05f;
    once.GetInitialModule().startLifetime.SetScalar(0.05f);
    once.GetEmissionModule().rate.SetScalar(0.0f);
    once.Play();
    once.Emit(1);
    self = Wrapper(once);
    BeginUpdateAll(0.1f);
    // The next line shows that no particle is left, so this answer rests on the playing state
    // alone, which changes only in EndUpdateAll. Asking after that call would give false, as the
    // last check does.
    EXPECT_TRUE(Native<bool(Self)>(kIsAlive)(self)) << "playing until the end of the update";
    EXPECT_EQ(once.GetParticleCount(), 0u);
    EndUpdateAll();
    EXPECT_FALSE(Native<bool(Self)>(kIsAlive)(self));
}
