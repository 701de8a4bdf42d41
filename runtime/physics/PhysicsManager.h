#pragma once

#include <cstdint>

#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/physics/CollisionReports.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scene/collision/IPhysXRaycast.h"

class Collider;
class Component;
class SkinnedMeshRenderer;

class Rigidbody;

// A rigidbody's entry in the manager's interpolation list: the pose before
// the last step, and a skip flag set by a teleport (cleared by each step).
struct InterpolatedBody
{
    explicit InterpolatedBody(Rigidbody* owner) : node(this), body(owner) {}
    ListNode<InterpolatedBody> node;
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    Rigidbody* body;
    int32_t skip = 1;
};

// A message a component asked the manager to log at the next step.
struct DeferredColliderMessage
{
    explicit DeferredColliderMessage(Component* owner) : node(this), component(owner) {}
    ListNode<DeferredColliderMessage> node;
    const char* text = "";
    Component* component;
};

// The buffers of the scene queries, made once with room for 128 hits.
struct PhysicsQueryBuffers
{
    static constexpr int kCapacity = 128;
    physkit::RaycastHit raycastHits[kCapacity];
    dynamic_array<RaycastHit> results{kMemPhysics};
};

// The project's 3-D physics settings and the driver of the kit's main scene:
// one step per fixed time step, the write-back of simulated poses into
// transforms, interpolation between steps. Main thread only.
class PhysicsManager : public GlobalGameManager, public physkit::SimulationEventCallback
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kOrderingLists = 64;
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;

    // ---- settings
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float threshold);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // Only while the kit exists; a value <= 0 is refused with a message.
    void SetDefaultContactOffset(float offset);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PhysicMaterial* material);
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // Copies the default material's values into the kit's material 0.
    void ApplyDefaultMaterial();

    // ---- the step
    // One fixed step of the main scene: the deferred messages, the kit step,
    // the write-back by hierarchy depth. PhysicsFixedStepHook.
    void Simulate(float timeStep);
    // Before the first fixed step of a frame: awake interpolated bodies' transforms
    // take their simulated poses. PhysicsBeforeFixedStepsHook.
    void ResetInterpolatedTransforms();
    // After the fixed steps: elapsed is the time since the last fixed step.
    // PhysicsAfterFixedStepsHook.
    void Interpolate(float elapsed, float fixedTimeStep);
    // Before rendering: the cloths' skinning pass, the cloth scene's step of
    // the frame's delta time and every cloth's read-back. PhysicsPreRenderHook.
    void UpdateCloth(float deltaTime);
    // Ends the cloth skinning pass: the cloths' vertices go to their renderers.
    void FinishClothSkinning();
    // After a level's objects were unloaded: a scene left without actors is made anew.
    void RecreateSceneIfEmpty();
    double GetSimulatedTime() const { return m_SimulatedTime; }

    // Collider transform messages on or off (off while the step writes transforms).
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }

    // ---- registrations of the components
    void SetRigidbodyDepth(int depth, ListNode<Rigidbody>& node);
    void AddInterpolatedBody(InterpolatedBody& body) { m_InterpolatedBodies.push_back(body.node); }
    void QueueColliderMessage(DeferredColliderMessage& message)
    {
        m_DeferredMessages.push_back(message.node);
    }

    // ---- queries
    bool RaycastTest(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction, float maxDistance);
    bool Raycast(const PhysicsRay& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction,
                 float maxDistance);
    // The manager's result list, valid until the next call.
    const dynamic_array<RaycastHit>& RaycastAll(const PhysicsRay& ray, uint32_t layerMask,
                                                int triggerInteraction, float maxDistance);
    // Whether the second filter words' collider is ignored by the first's.
    bool GetIgnoreColliderCollision(const physkit::FilterData& a, const physkit::FilterData& b) const;
    // Whether two layers do not collide; layers outside 0..31 are refused
    // with a message (and then not ignored).
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);

    // ---- the kit's reports, recorded during the fetch
    void OnTrigger(const physkit::TriggerPair* pairs, uint32_t count) override;
    void OnContact(const physkit::ContactPairHeader& header, const physkit::ContactPair* pairs,
                   uint32_t count) override;
    // Turns the recorded reports into script messages: triggers, stays and
    // contacts, with immediate destruction forbidden throughout. (No joint
    // component exists, so the kit breaks no constraint to report.)
    void ProcessReports();
    void EraseRemovedTriggerPairs();
    // A component's game object started listening for "OnTriggerStay": its
    // live plain pairs join the stay map.
    void AddTriggerStayPairsOfCollider(const Collider& collider);
    void AddTriggerStayPairsOfRigidbody(const Rigidbody& body);
    // A component leaves: its pairs are marked removed and send no exit.
    void RemoveTriggerPairsOfCollider(const Collider& collider);
    void RemoveTriggerPairsOfRigidbody(const Rigidbody& body);
    const TriggerPairMap& GetTriggerStayPairs() const { return m_TriggerStayPairs; }
    const TriggerPairMap& GetTriggerPairs() const { return m_TriggerPairs; }
    // The records of the last fetch (emptied by the report processing).
    const dynamic_array<CollisionRecord>& GetCollisionRecords() const { return m_CollisionRecords; }

    // The collider classes whose transform messages the step switches.
    const dynamic_array<int32_t>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

private:
    void WriteBackBody(Rigidbody& body);
    void ProcessTriggerEvents();
    void SendTriggerStay();
    void ProcessContactEvents();
    void ClearTriggerPairs();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold = 2;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    int m_SolverIterationCount = 6;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    dynamic_array<uint32_t> m_LayerCollisionMatrix{kMemPhysics};

    bool m_TransformMessagesEnabled = true;
    bool m_RigidbodyRegistered = false;
    dynamic_array<int32_t> m_ColliderClassIDs{kMemPhysics};
    double m_SimulatedTime = 0;
    List<InterpolatedBody> m_InterpolatedBodies;
    List<Rigidbody> m_OrderingLists[kOrderingLists];
    List<DeferredColliderMessage> m_DeferredMessages;
    PhysicsQueryBuffers* m_QueryBuffers = nullptr;

    dynamic_array<SkinnedMeshRenderer*> m_ClothRenderers{kMemPhysics};
    TriggerPairMap m_TriggerStayPairs;
    TriggerPairMap m_TriggerPairs;
    dynamic_array<TriggerEvent> m_TriggerEvents{kMemPhysics};
    dynamic_array<CollisionRecord> m_CollisionRecords{kMemPhysics};
};

// The manager in slot 9; GetPhysicsManager expects it, FindPhysicsManager may give null.
PhysicsManager& GetPhysicsManager();
PhysicsManager* FindPhysicsManager();

// Class start-up and shutdown of the 3-D physics (the manager's class callbacks).
void InitializePhysics();
void CleanupPhysics();
