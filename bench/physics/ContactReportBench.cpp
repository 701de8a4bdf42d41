// A fixed step of the physics manager with 1,000 resting contact pairs whose
// game objects listen for "OnCollisionStay", against the kit's step alone on
// the same bodies: the ratio is the cost of recording the reports, writing the
// poses back and delivering the messages.

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

// A listener as a script would be: it wants the stay messages and counts them
// (a stand-in that takes the legacy particle animator's class ID).
class StayListener : public Component
{
    DECLARE_OBJECT_CLASS(StayListener, Component, 12)
public:
    StayListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    uint32_t QueryMessageInterest() override { return kInterestCollisionStay; }
    static inline uint64_t s_Messages = 0;
};

namespace
{
constexpr int kBodies = 1000;
constexpr float kStep = 0.02f;
PhysicsManager* g_Manager = nullptr;
CompletionTask g_Completion;

void CountMessage(Object*, int, MessageData&)
{
    ++StayListener::s_Messages;
}

void InitializeListener()
{
    AddMessageHandler(StayListener::kClassID, kOnCollisionStay, &CountMessage,
                      kOnCollisionStay.parameterType);
    AddMessageHandler(StayListener::kClassID, kOnCollisionEnter, &CountMessage,
                      kOnCollisionEnter.parameterType);
}

void SetUp()
{
    g_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, g_Manager);
    g_Manager->OnLoaded(0);
    GetPhysicsScene()->SetSimulationEventCallback(g_Manager);
    auto add = [](GameObject& gameObject, int32_t classID)
    {
        EngineString error;
        return AddComponentWithRequirements(gameObject, classID, nullptr, error);
    };
    GameObject* ground = CreateGameObject("ground", "Transform", nullptr);
    ground->FindTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    static_cast<BoxCollider*>(add(*ground, BoxCollider::kClassID))->SetSize(Vector3f(200, 1, 200));
    // Boxes a little apart on the ground: each one is a pair with it.
    for (int i = 0; i < kBodies; ++i)
    {
        GameObject* box = CreateGameObject("box", "Transform", nullptr);
        box->FindTransform()->SetPosition(Vector3f(float(i % 40) * 2 - 40, 0.5f, float(i / 40) * 2 - 25));
        add(*box, BoxCollider::kClassID);
        add(*box, Rigidbody::kClassID);
        add(*box, StayListener::kClassID);
    }
    // Let them settle: from here on every step reports the pairs as persisting.
    for (int i = 0; i < 50; ++i)
        g_Manager->Simulate(kStep);
}

void TearDown() {}

void ManagerStep()
{
    g_Manager->Simulate(kStep);
}

void KitStep()
{
    physkit::Scene& scene = *GetPhysicsScene();
    scene.SetSimulationEventCallback(nullptr);
    StepPhysicsScene(scene, kStep, g_Completion);
    scene.SetSimulationEventCallback(g_Manager);
}

void BM_ListenedStepBesideTheKitStep(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "kit_ns", [] { ManagerStep(); }, [] { KitStep(); });
    state.SetItemsProcessed(state.iterations() * kBodies);
    state.counters["messages"] = double(StayListener::s_Messages);
}

const BenchRatio kRatios[] = {
    {"a step with 1,000 listened resting contacts vs the kit's step alone",
     "BM_ListenedStepBesideTheKitStep/manual_time", "kit_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

IMPLEMENT_STAND_IN_CLASS(StayListener, &InitializeListener, nullptr, nullptr)

BENCHMARK(BM_ListenedStepBesideTheKitStep)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 PhysicsStartUp())
