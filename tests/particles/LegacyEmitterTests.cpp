// The older particle model driven through its emitter: emission limits, the
// generators after a scene load, autodestruct, the colour over the life and
// the world-collision pass against the real 3-D scene.
#include <cmath>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/particles/ParticleMessageRecorder.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// An emitter kind of the tests: every new particle at the emitter's position
// (0 in local space) with the emitter velocity, its maximum energy and size.
class TestEmitter final : public ParticleEmitter
{
public:
    TestEmitter(MemLabelId label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}

protected:
    void SetupParticles(dynamic_array<LegacyParticle>& particles, const Vector3f& velocity, const Matrix4x4f&,
                        int first) override
    {
        Vector3f at = Vector3f::zero;
        if (m_UseWorldSpace)
            at = GetGameObjectPtr()->FindTransform()->GetPosition();
        for (uint64_t i = uint64_t(first); i < particles.size(); ++i)
        {
            particles[i].position = at;
            particles[i].velocity = velocity;
            particles[i].energy = particles[i].startEnergy = m_MaxEnergy;
            particles[i].size = m_MaxSize;
            particles[i].color = ColorRGBA(255, 255, 255, 255);
        }
    }
};

// A world collider of a kind this system does not have: it only answers
// the class ID the emitter looks for and the settings.
class TestWorldCollider final : public Component, public LegacyWorldParticleCollider
{
public:
    TestWorldCollider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassID::kLegacyWorldParticleCollider; }
    const LegacyWorldCollisionSettings& GetWorldCollisionSettings() const override { return settings; }
    LegacyWorldCollisionSettings settings;
};

// The legacy renderer, a kind this system does not have: a mesh renderer
// that answers the class ID the emitter looks for.
class TestLegacyRenderer final : public MeshRenderer
{
public:
    TestLegacyRenderer(MemLabelId label, ObjectCreationMode mode) : MeshRenderer(label, mode) {}
    int32_t GetClassID() const override { return ClassID::kLegacyParticleRenderer; }
};

template <class T> T& Attach(GameObject& gameObject)
{
    T* component = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(component);
    gameObject.AddComponentInternal(component);
    return *component;
}

// Emitters on game objects of their own over a floor box of the 3-D physics
// whose top is at y = 0.5.
class LegacyEmitterTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        SetManagerPtrInTable(kManagerPhysicsManager, m_Manager);
        m_Manager->OnLoaded(0);
        m_Floor = CreateGameObject("floor", "Transform", nullptr);
        m_Objects.push_back(m_Floor);
        EngineString error;
        auto* box = static_cast<BoxCollider*>(
            AddComponentWithRequirements(*m_Floor, BoxCollider::kClassID, nullptr, error));
        ASSERT_NE(box, nullptr) << error.c_str();
        box->SetSize(Vector3f(10, 1, 10));
        m_Manager->Simulate(0.02f);
    }
    void TearDown() override
    {
        ParticleTest::TearDown();
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Manager, true);
    }

    TestEmitter& MakeEmitter(const Vector3f& position = Vector3f(0, 3, 0))
    {
        GameObject* gameObject = CreateGameObject("emitter", "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        m_Objects.push_back(gameObject);
        return Attach<TestEmitter>(*gameObject);
    }
    static ParticleAnimator& AnimatorOf(ParticleEmitter& emitter)
    {
        EngineString error;
        auto* animator = static_cast<ParticleAnimator*>(AddComponentWithRequirements(
            *emitter.GetGameObjectPtr(), ParticleAnimator::kClassID, nullptr, error));
        EXPECT_NE(animator, nullptr) << error.c_str();
        return *animator;
    }
    // A particle in the emitter's list at the position, moving with the velocity.
    static void Place(ParticleEmitter& emitter, const Vector3f& position, const Vector3f& velocity,
                      float energy = 5.0f)
    {
        LegacyParticle p{};
        p.position = position;
        p.velocity = velocity;
        p.energy = p.startEnergy = energy;
        p.size = 0.2f;
        emitter.GetParticles().push_back(p);
    }
    static LegacyEmitterState WorldState()
    {
        LegacyEmitterState state;
        state.worldSpace = true;
        state.boundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
        state.boundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
        return state;
    }

    PhysicsManager* m_Manager = nullptr;
    GameObject* m_Floor = nullptr;
};
} // namespace

TEST_F(LegacyEmitterTest, AnEmitterNeverHoldsMoreThanItsLimit)
{
    struct Row
    {
        bool oneShot;
        float emission, energy;
        int expected;
    } rows[] = {
        {true, 7.4f, 3.0f, 7},                       // a shot of round(7.4)
        {true, 20000.0f, 3.0f, kMaxLegacyParticles}, // a shot past the limit
        {false, 100000.0f, 10.0f, kMaxLegacyParticles},
    };
    for (const Row& row : rows)
    {
        TestEmitter& emitter = MakeEmitter();
        AnimatorOf(emitter);
        emitter.m_OneShot = row.oneShot;
        emitter.m_MinEmission = emitter.m_MaxEmission = row.emission;
        emitter.m_MaxEnergy = row.energy;
        emitter.SetEmit(true);
        for (int update = 0; update < 4; ++update)
            emitter.Update(0.5f);
        EXPECT_EQ(emitter.GetParticleCount(), row.expected)
            << (row.oneShot ? "one shot of " : "continuous ") << row.emission;
    }
    EXPECT_EQ(kMaxLegacyParticles, 16250);
}

TEST_F(LegacyEmitterTest, ASceneLoadStartsBothGeneratorsFromTheirSeeds)
{
    // An animator with a random force: each run's velocities are the draws.
    auto run = [this]
    {
        TestEmitter& emitter = MakeEmitter();
        ParticleAnimator& animator = AnimatorOf(emitter);
        animator.m_RndForce = Vector3f(1, 2, 3);
        emitter.m_MinEmission = 5.0f;
        emitter.m_MaxEmission = 50.0f;
        emitter.SetEmit(true);
        for (int update = 0; update < 3; ++update)
            emitter.Update(0.1f);
        std::vector<float> seen;
        for (const LegacyParticle& p : emitter.GetParticles())
            for (int axis = 0; axis < 3; ++axis)
                seen.push_back(p.velocity[axis]);
        seen.push_back(float(emitter.GetParticleCount()));
        // Gone before the next scene load, whose legacy update would draw for it.
        DestroyObjectWithChecks(emitter.GetGameObjectPtr(), true);
        return seen;
    };
    GlobalCallbacks::Get().sceneLoaded.Invoke();
    std::vector<float> first = run();
    std::vector<float> again = run();
    EXPECT_NE(first, again) << "the generators went on";
    GlobalCallbacks::Get().sceneLoaded.Invoke();
    EXPECT_EQ(run(), first) << "a scene load restarts them";

    GlobalCallbacks::Get().sceneLoaded.Invoke();
    XorshiftRandom two(2), five(5);
    EXPECT_EQ(GetLegacyAnimatorRandom().Get(), two.Get());
    EXPECT_EQ(GetLegacyEmitterRandom().Get(), five.Get());
}

TEST_F(LegacyEmitterTest, AutodestructTakesAOneShotEmittersGameObjectOnceItsParticlesDied)
{
    auto* delayed =
        dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
    SetManagerPtrInTable(kManagerDelayedCallManager, delayed);
    ASSERT_TRUE(IsPlayModeActive());

    TestEmitter& emitter = MakeEmitter();
    ParticleAnimator& animator = AnimatorOf(emitter);
    animator.SetAutodestruct(true);
    emitter.m_OneShot = true;
    emitter.m_MinEmission = emitter.m_MaxEmission = 4.0f;
    emitter.m_MaxEnergy = 0.25f;
    int32_t gameObjectID = emitter.GetGameObjectPtr()->GetInstanceID();
    emitter.SetEmit(true);
    emitter.Update(0.1f);
    EXPECT_EQ(emitter.GetParticleCount(), 4);
    EXPECT_EQ(animator.GetAutodestructState(), ParticleAnimator::kAutodestructSeen);
    for (int update = 0; update < 2; ++update)
        emitter.Update(0.1f);
    EXPECT_EQ(emitter.GetParticleCount(), 0) << "the shot died";
    EXPECT_EQ(delayed->GetCallCount(), 0);
    emitter.Update(0.1f);
    EXPECT_EQ(emitter.GetParticleCount(), 0) << "a one-shot emitter about to go fires no new shot";
    EXPECT_EQ(delayed->GetCallCount(), 1) << "the destruction is queued";
    delayed->Update(0xFFFFFFFFu);
    EXPECT_EQ(FindLiveObjectByInstanceID(gameObjectID), nullptr);

    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    DestroyObjectWithChecks(delayed, true);
}

TEST_F(LegacyEmitterTest, AParticleAtHalfItsEnergyShowsTheMiddleColour)
{
    TestEmitter& emitter = MakeEmitter();
    ParticleAnimator& animator = AnimatorOf(emitter);
    for (int k = 0; k < 5; ++k)
        animator.m_ColorAnimation[k] = ColorRGBA(uint8_t(40 * k), uint8_t(200 - 40 * k), 7, uint8_t(50 + k));
    emitter.m_OneShot = true;
    emitter.m_MinEmission = emitter.m_MaxEmission = 1.0f;
    emitter.m_MaxEnergy = 1.0f;
    emitter.SetEmit(true);
    // Born and aged in the same update: half its energy left.
    emitter.Update(0.5f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    EXPECT_EQ(emitter.GetParticles()[0].color, animator.m_ColorAnimation[2]);
}

TEST_F(LegacyEmitterTest, AParticleHittingTheFloorBouncesAboveItAndLosesEnergy)
{
    TestEmitter& emitter = MakeEmitter();
    // Moved this update from 0.65 to 0.45, through the floor's top at 0.5.
    Place(emitter, Vector3f(0, 0.45f, 0), Vector3f(0, -10, 0));
    LegacyWorldCollisionSettings settings;
    settings.bounceFactor = 0.5f;
    settings.collisionEnergyLoss = 1.0f;
    LegacyEmitterState state = WorldState();
    CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                    0.02f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    const LegacyParticle& p = emitter.GetParticles()[0];
    EXPECT_NEAR(p.velocity.y, 5.0f, 1e-4f) << "mirrored at the normal, times the bounce";
    EXPECT_NEAR(p.position.y, 0.5f + 0.2f * 0.51f, 1e-4f) << "on the surface, half a size and a bit out";
    EXPECT_FLOAT_EQ(p.energy, 4.0f);
    EXPECT_EQ(state.boundsMax, p.position);

    // A particle well above the floor is left alone.
    Place(emitter, Vector3f(0, 2, 0), Vector3f(0, -10, 0));
    CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                    0.02f);
    EXPECT_EQ(emitter.GetParticles()[1].position, Vector3f(0, 2, 0));
    EXPECT_EQ(emitter.GetParticles()[1].velocity, Vector3f(0, -10, 0));
}

TEST_F(LegacyEmitterTest, ACollisionKillsParticlesWithoutEnergyOrSpeed)
{
    struct Row
    {
        const char* what;
        float energy, loss, bounce, minKillSpeed;
        int left;
    } rows[] = {
        {"energy left", 5, 1, 1, 0, 1},
        {"the loss takes the rest", 1, 1, 1, 0, 0},
        {"slower than the kill speed", 5, 0, 0.1f, 2, 0},
        {"faster than the kill speed", 5, 0, 0.5f, 2, 1},
    };
    for (const Row& row : rows)
    {
        TestEmitter& emitter = MakeEmitter();
        Place(emitter, Vector3f(0, 0.45f, 0), Vector3f(0, -10, 0), row.energy);
        LegacyWorldCollisionSettings settings;
        settings.collisionEnergyLoss = row.loss;
        settings.bounceFactor = row.bounce;
        settings.minKillSpeed = row.minKillSpeed;
        LegacyEmitterState state = WorldState();
        CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                        0.02f);
        EXPECT_EQ(emitter.GetParticleCount(), row.left) << row.what;
    }
}

TEST_F(LegacyEmitterTest, LocalParticlesOfAScaledEmitterComeBackThroughItsTranslationAndRotation)
{
    // The emitter is turned a quarter about z and scaled 3: the world matrix
    // with its scale would put the bounced particle a third of the way out.
    TestEmitter& emitter = MakeEmitter(Vector3f(0, 2, 0));
    Transform& transform = *emitter.GetGameObjectPtr()->FindTransform();
    transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    transform.SetLocalScale(Vector3f(3, 3, 3));
    Matrix4x4f toLocal = transform.GetWorldToLocalMatrixNoScale();
    Matrix4x4f toWorld = transform.GetWorldTRMatrix();
    Place(emitter, toLocal.MultiplyPoint3(Vector3f(1, 0.45f, 0)),
          toLocal.MultiplyVector3(Vector3f(0, -10, 0)));
    LegacyWorldCollisionSettings settings;
    settings.bounceFactor = 1.0f;
    LegacyEmitterState state = WorldState();
    state.worldSpace = false;
    CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                    0.02f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    const LegacyParticle& p = emitter.GetParticles()[0];
    Vector3f world = toWorld.MultiplyPoint3(p.position);
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 0.5f + 0.2f * 0.51f, 1e-4f);
    Vector3f velocity = toWorld.MultiplyVector3(p.velocity);
    EXPECT_NEAR(velocity.y, 10.0f, 1e-4f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-4f);
}

TEST_F(LegacyEmitterTest, TheEmitterCollidesThroughAWorldColliderOnItsGameObject)
{
    TestEmitter& emitter = MakeEmitter(Vector3f(0, 0.6f, 0));
    ParticleAnimator& animator = AnimatorOf(emitter);
    animator.m_DoesAnimateColor = false;
    emitter.m_OneShot = true;
    emitter.m_MinEmission = emitter.m_MaxEmission = 1.0f;
    emitter.m_WorldVelocity = Vector3f(0, -10, 0);
    emitter.SetEmit(true);
    // Without a collider the particle falls through the floor.
    emitter.Update(0.02f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    EXPECT_LT(emitter.GetParticles()[0].velocity.y, 0.0f);
    emitter.GetParticles()[0].position = Vector3f(0, 0.6f, 0);

    TestWorldCollider& collider = Attach<TestWorldCollider>(*emitter.GetGameObjectPtr());
    collider.settings.bounceFactor = 1.0f;
    emitter.Update(0.02f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    EXPECT_NEAR(emitter.GetParticles()[0].velocity.y, 10.0f, 1e-3f);
    EXPECT_GT(emitter.GetParticles()[0].position.y, 0.5f);
}

TEST_F(LegacyEmitterTest, EachUpdatePutsTheLegacyRendererOnTheRenderersUpdateList)
{
    TestEmitter& emitter = MakeEmitter();
    emitter.m_MinEmission = emitter.m_MaxEmission = 10.0f;
    emitter.SetEmit(true);
    TestLegacyRenderer& renderer = Attach<TestLegacyRenderer>(*emitter.GetGameObjectPtr());
    renderer.SetPendingSceneUpdate(false);
    emitter.Update(0.02f);
    EXPECT_TRUE(renderer.IsPendingSceneUpdate());
    renderer.SetPendingSceneUpdate(false);
    emitter.m_Enabled = false;
    emitter.Update(0.02f);
    EXPECT_FALSE(renderer.IsPendingSceneUpdate()) << "a disabled emitter updates nothing";
}

TEST_F(LegacyEmitterTest, ACollisionIsToldToTheEmitterAndTheColliderWhenAskedFor)
{
    for (bool send : {false, true})
    {
        RecordedParticleCollisions().clear();
        TestEmitter& emitter = MakeEmitter();
        Place(emitter, Vector3f(0, 0.45f, 0), Vector3f(0, -10, 0));
        LegacyWorldCollisionSettings settings;
        settings.sendCollisionMessage = send;
        LegacyEmitterState state = WorldState();
        CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                        0.02f);
        std::vector<std::string> heard;
        for (const RecordedParticleCollision& c : RecordedParticleCollisions())
            heard.push_back(c.receiver + " <- " + c.other);
        if (send)
        {
            EXPECT_EQ(heard, (std::vector<std::string>{"emitter <- floor", "floor <- emitter"}));
        }
        else
        {
            EXPECT_TRUE(heard.empty());
        }
    }
}

TEST_F(LegacyEmitterTest, AHandlerCannotDestroyTheEmitterImmediatelyInTheMiddleOfItsParticles)
{
    TestEmitter& emitter = MakeEmitter();
    for (int i = 0; i < 3; ++i)
        Place(emitter, Vector3f(float(i), 0.45f, 0), Vector3f(0, -10, 0));
    LegacyWorldCollisionSettings settings;
    settings.sendCollisionMessage = true;
    LegacyEmitterState state = WorldState();
    RecordedParticleCollisions().clear();
    SetParticleCollisionHook([](GameObject& receiver) { DestroyObjectWithChecks(&receiver, true); });
    ReportCapture capture;
    CollideLegacyParticlesWithWorld(emitter.GetParticles(), state, settings, *emitter.GetGameObjectPtr(),
                                    0.02f);
    SetParticleCollisionHook(nullptr);
    EXPECT_EQ(RecordedParticleCollisions().size(), 6u) << "every particle's pair was told";
    EXPECT_EQ(emitter.GetParticleCount(), 3);
    EXPECT_GE(capture.CountContaining("Destroying GameObjects immediately is not permitted"), 1);
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}
