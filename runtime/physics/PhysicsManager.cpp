/*
 * Runs the 3-D physics scene in time with the player loop and carries simulated poses back into
 * transforms. InitializePhysics builds the kit and its main scene; a manager constructed after
 * that becomes the scene's event callback. Simulate logs queued messages, records poses, steps the
 * scene, writes bodies back by depth and processes the reports. Interpolate then places bodies
 * between steps for display, and ResetInterpolatedTransforms puts awake ones back on their
 * simulated poses before the next steps. Cloth has a scene of its own, stepped by the frame's
 * time. Bodies and messages sit in intrusive lists that the manager links and unlinks but does not
 * own.
 */
#include "runtime/physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/physics/CharacterControllerCallbacks.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

namespace
{
CompletionTask g_MainSceneCompletion;
CompletionTask g_ClothSceneCompletion;

void ReleasePhysicMaterialKitObjects()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(PhysicMaterial::kClassID, materials, false);
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->ReleaseKitMaterial();
}

// Counterpart of ReleasePhysicMaterialKitObjects: running each material's load step again is what
// gives it a kit material after the scene was rebuilt.
void RecreatePhysicMaterialKitObjects()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(PhysicMaterial::kClassID, materials, false);
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->OnLoaded(0);
}

void RecreateSceneIfEmptyCallback()
{
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->RecreateSceneIfEmpty();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(PhysicsManager, &InitializePhysics, nullptr, &CleanupPhysics)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetManagerFromTable(kManagerPhysicsManager));
}

PhysicsManager* FindPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromTable(kManagerPhysicsManager));
}

void InitializePhysics()
{
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // Made before the kit is tried, so it exists even when the kit cannot be created;
    // CleanupPhysics likewise destroys it before its own test for the kit.
    CreatePhysXRaycast();
    if (!CreatePhysicsKit())
        return;
    // No manager's settings are consulted yet, so the first scene starts without adaptive force.
    // The stored setting is passed only when RecreateSceneIfEmpty builds a new scene.
    CreatePhysicsScene(false);
    CreateControllerManager();
    GlobalCallbacks::Get().levelUnloaded.Register(&RecreateSceneIfEmptyCallback);
}

// Undoes InitializePhysics and also removes the physics module. The controller manager, the
// materials' kit objects and the scene's callback must go while the kit is still there, so the kit
// is released last.
void CleanupPhysics()
{
    DestroyPhysXRaycast();
    UnregisterPhysicsModule();
    GlobalCallbacks::Get().levelUnloaded.Unregister(&RecreateSceneIfEmptyCallback);
    if (GetPhysicsSDK() == nullptr)
        return;
    ReleaseControllerManager();
    ReleasePhysicMaterialKitObjects();
    if (GetPhysicsScene() != nullptr)
        GetPhysicsScene()->SetSimulationEventCallback(nullptr);
    ReleasePhysicsKit();
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(0, -9.81f, 0)
{
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    m_QueryBuffers =
        new (LabelledAlloc(kMemPhysics, sizeof(PhysicsQueryBuffers), kDefaultMemAlignment, 0, "", __LINE__))
            PhysicsQueryBuffers();
    // Without the kit the collider class list stays empty and m_RigidbodyRegistered stays false,
    // so Interpolate returns at once. The matrix and the query buffers above exist either way.
    if (GetPhysicsSDK() == nullptr)
        return;
    ApplyDefaultMaterial();
    if (physkit::Scene* scene = GetPhysicsScene())
    {
        scene->SetSimulationEventCallback(nullptr);
        scene->SetSimulationEventCallback(this);
    }
    CollectDerivedClassIDs(Collider::kClassID, m_ColliderClassIDs, false);
    m_RigidbodyRegistered = GetObjectRegistry().FindClassRecord(Rigidbody::kClassID) != nullptr;
}

PhysicsManager::~PhysicsManager()
{
    if (m_QueryBuffers != nullptr)
    {
        // The buffers were built by placement new in labelled memory, so the destructor has to be
        // called by hand and the block freed under the same label.
        m_QueryBuffers->~PhysicsQueryBuffers();
        LabelledFree(kMemPhysics, m_QueryBuffers);
    }
}

void PhysicsManager::ReleaseOnMainThread()
{
    // The nodes live inside the components' own entries and can outlast the manager. Each is
    // unlinked so that none keeps pointing into a list that is gone; the head is fetched again
    // each time because removal changes it.
    while (!m_InterpolatedBodies.empty())
        m_InterpolatedBodies.begin_node()->RemoveFromList();
    for (List<Rigidbody>& list : m_OrderingLists)
        while (!list.empty())
            list.begin_node()->RemoveFromList();
    while (!m_DeferredMessages.empty())
        m_DeferredMessages.begin_node()->RemoveFromList();
    // The callback is cleared only while it is still this manager, since another manager
    // constructed later has put itself there.
    if (physkit::Scene* scene = GetPhysicsScene();
        scene != nullptr && scene->GetSimulationEventCallback() == this)
        scene->SetSimulationEventCallback(nullptr);
    Super::ReleaseOnMainThread();
}

void PhysicsManager::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // Settings changed by loading or by Reset reach the scene here; until then they are only
    // fields.
    scene->SetGravity(ToKit(m_Gravity));
    scene->SetBounceThresholdVelocity(m_BounceThreshold);
    // The kit has a single default material, so only the manager found in the manager table may
    // write to it.
    if (FindPhysicsManager() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    m_Gravity = Vector3f(0, -9.81f, 0);
    m_BounceThreshold = 2;
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // Writes every entry, so rows that were already there lose their cleared bits too: each layer
    // collides with all 32 again.
    for (uint32_t& entry : m_LayerCollisionMatrix)
        entry = 0xFFFFFFFFu;
    m_SolverIterationCount = 6;
    ClearTriggerPairs();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // The field is set even without a scene, so OnLoaded can pass the value on to one made later.
    m_Gravity = gravity;
    if (physkit::Scene* scene = GetPhysicsScene())
        scene->SetGravity(ToKit(gravity));
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    if (GetPhysicsSDK() != nullptr)
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Written as a negated test so that a NaN is refused along with 0 and negative values; the old
    // offset then stays in force.
    if (!(offset > 0))
    {
        ReportMessage("The default contact offset must be greater than zero", 0, "", __LINE__, kLogModeError,
                      GetInstanceID());
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    // Values outside the range are pulled in rather than refused: 0 becomes 1 and 250 becomes 100.
    // Without the kit the call changes nothing.
    if (GetPhysicsSDK() != nullptr)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

// Overwrites the kit's one default material in place. When no material is assigned the built-in
// values are written explicitly, since the kit would otherwise keep those of the material assigned
// before.
void PhysicsManager::ApplyDefaultMaterial()
{
    physkit::Physics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    if (PhysicMaterial* material = m_DefaultMaterial)
    {
        material->ApplyToDefaultKitMaterial();
        return;
    }
    physkit::Material* kit = physics->GetDefaultMaterial();
    kit->SetDynamicFriction(0.6f);
    kit->SetStaticFriction(0.6f);
    kit->SetRestitution(0);
    kit->SetFrictionCombineMode(physkit::kCombineAverage);
    kit->SetRestitutionCombineMode(physkit::kCombineAverage);
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr bool kReading = TransferFunction::IsReading();
    transfer.Transfer(m_Gravity, "m_Gravity", 2048);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 2048);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", 2048);
    // The next three values pass through locals so that, on reading, the setters can check them: a
    // stored iteration count of 0 ends up as 1. Without the kit the setters leave the fields as
    // they were.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    // Version 1 data holds this flag under its older name; writing uses the new one.
    if (kReading && transfer.FieldVersionEquals(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if constexpr (kReading)
    {
        SetSleepThreshold(sleepThreshold);
        // An unchanged offset skips the setter, and with it the setter's error message.
        if (contactOffset != m_DefaultContactOffset)
            SetDefaultContactOffset(contactOffset);
        SetSolverIterationCount(iterations);
        // A short matrix would leave the layer tests reading past its end: the
        // missing layers collide with every layer.
        if (m_LayerCollisionMatrix.size() < uint64_t(kLayerCount))
            m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    }
}
INSTANTIATE_OBJECT_TRANSFER(PhysicsManager)

// ---- the step

void PhysicsManager::SetTransformMessagesEnabled(bool enabled)
{
    // Without a registry no class is switched, but the flag below still records the requested
    // state.
    if (MessageHandlerRegistry* registry = GetMessageHandlerRegistry())
        for (int32_t classID : m_ColliderClassIDs)
            SetMessageHandledByClass(*registry, classID, kOnTransformChanged.messageID, enabled);
    m_TransformMessagesEnabled = enabled;
}

// Files a body under its hierarchy depth so that write-back reaches parents before children;
// otherwise a parent's move would drag along a child already placed. The node is unlinked first,
// as it can be in only one list. Depth 63 goes into the last list silently, while depth 70 goes
// there too but with an error, because parents and children sharing that list have no guaranteed
// order.
void PhysicsManager::SetRigidbodyDepth(int depth, ListNode<Rigidbody>& node)
{
    node.RemoveFromList();
    if (depth >= kOrderingLists - 1)
    {
        if (depth > kOrderingLists - 1)
            ReportMessage(
                "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", 0,
                "", __LINE__, kLogModeError, 0);
        depth = kOrderingLists - 1;
    }
    m_OrderingLists[depth].push_back(node);
}

void PhysicsManager::Simulate(float timeStep)
{
    // Messages are logged before the scene and time step are tested, so they come out even when no
    // step can run.
    while (!m_DeferredMessages.empty())
    {
        DeferredColliderMessage& message = *m_DeferredMessages.begin_node()->GetData();
        // Unlinked before it is reported, which both ends the loop and leaves the entry free to be
        // queued again.
        message.node.RemoveFromList();
        EngineString text = EngineString(message.text) + " " + FormatHierarchyPathForLog(message.component);
        if (message.component->GetClassID() == MeshCollider::kClassID)
            if (Mesh* mesh = static_cast<MeshCollider*>(message.component)->GetSharedMesh())
                text += EngineString(", Mesh asset path \"\" Mesh name \"") + mesh->GetName() + "\"";
        ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeError, message.component->GetInstanceID());
    }
    physkit::Scene* scene = GetPhysicsScene();
    // A NaN time step fails this test just as zero and negative ones do.
    if (scene == nullptr || !(timeStep > 0))
        return;
    for (ListNode<InterpolatedBody>* n = m_InterpolatedBodies.begin_node();
         n != m_InterpolatedBodies.end_node(); n = n->next)
    {
        InterpolatedBody& entry = *n->GetData();
        entry.skip = 0;
        // Only mode 1 blends from the pose before the step; mode 2 starts from the current pose
        // and needs none. When several steps run in one frame, the pose before the last one
        // remains.
        if (entry.body->GetInterpolation() == 1 && entry.body->GetActor() != nullptr)
        {
            physkit::Pose pose = entry.body->GetActor()->GetGlobalPose();
            entry.position = FromKit(pose.p);
            entry.rotation = FromKit(pose.q);
        }
    }
    StepPhysicsScene(*scene, timeStep, g_MainSceneCompletion);
    m_SimulatedTime += double(timeStep);

    // The writes below only copy what the kit already knows, so the collider classes are not told
    // of them as transform changes.
    SetTransformMessagesEnabled(false);
    // Parents before children: the lists go by hierarchy depth.
    for (List<Rigidbody>& list : m_OrderingLists)
        for (ListNode<Rigidbody>* n = list.begin_node(); n != list.end_node(); n = n->next)
            WriteBackBody(*n->GetData());
    SetTransformMessagesEnabled(true);
    // Runs after the write-back, so scripts that receive collision messages see the transforms of
    // this step. Pairs marked removed are erased only once the reports have been processed.
    ProcessReports();
    EraseRemovedTriggerPairs();
}

void PhysicsManager::WriteBackBody(Rigidbody& body)
{
    physkit::RigidDynamic* actor = body.GetActor();
    if (actor == nullptr || actor->IsSleeping())
        return;
    // Done before the pose is read, and before the kinematic test, so it also applies to awake
    // kinematic bodies, whose transforms are not written.
    if (body.GetConstraints() != 0)
        body.ApplyConstraints();
    if (body.GetIsKinematic())
        return;
    GameObject* gameObject = body.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    physkit::Pose pose = actor->GetGlobalPose();
    if (Transform* transform = gameObject->FindTransform())
        transform->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
    if (gameObject->GetMessageInterest() & kInterestVelocityChange)
    {
        Vector3f velocity = FromKit(actor->GetLinearVelocity());
        MessageData data;
        data.type = kOnDidVelocityChange.parameterType;
        // Points at a local variable, so a receiver may use the velocity only during the call.
        data.pointerValue = &velocity;
        gameObject->SendMessageToComponents(kOnDidVelocityChange, data);
    }
}

// Replaces the display pose left by the last Interpolate with the simulated one, so that the
// frame's fixed steps start from the real position. Sleeping bodies are passed over, as they are
// in Interpolate.
void PhysicsManager::ResetInterpolatedTransforms()
{
    for (ListNode<InterpolatedBody>* n = m_InterpolatedBodies.begin_node();
         n != m_InterpolatedBodies.end_node(); n = n->next)
    {
        Rigidbody& body = *n->GetData()->body;
        if (body.GetActor() == nullptr || body.GetActor()->IsSleeping() || body.GetGameObjectPtr() == nullptr)
            continue;
        physkit::Pose pose = body.GetActor()->GetGlobalPose();
        if (Transform* transform = body.GetGameObject().FindTransform())
            transform->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
    }
}

// Mode 1 blends between the poses before and after the last step; the other path, mode 2, moves
// the current pose on by its velocity. With 0.005 elapsed of a 0.02 step, t is 0.25: a body that
// went from x = 1 to x = 2 is shown at 1.25. In mode 2, at a speed of 4, it is shown at 2.02. Only
// transforms change, never the actors.
void PhysicsManager::Interpolate(float elapsed, float fixedTimeStep)
{
    if (!m_RigidbodyRegistered)
        return;
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    SetTransformMessagesEnabled(false);
    // The call above covers only classes derived from Collider, so Rigidbody is switched
    // separately; a display pose must not reach the body as if it had been moved.
    if (registry != nullptr)
        SetMessageHandledByClass(*registry, Rigidbody::kClassID, kOnTransformChanged.messageID, false);
    // A fixed step of zero gives t = 1, the newest pose, instead of a division by zero.
    float t = fixedTimeStep > 0 ? std::clamp(elapsed / fixedTimeStep, 0.0f, 1.0f) : 1.0f;
    for (ListNode<InterpolatedBody>* n = m_InterpolatedBodies.begin_node();
         n != m_InterpolatedBodies.end_node(); n = n->next)
    {
        InterpolatedBody& entry = *n->GetData();
        physkit::RigidDynamic* actor = entry.body->GetActor();
        // A new or teleported body has no usable earlier pose until the next step records one, so
        // it stays where its transform is.
        if (entry.skip != 0 || actor == nullptr || actor->IsSleeping() ||
            entry.body->GetGameObjectPtr() == nullptr)
            continue;
        physkit::Pose pose = actor->GetGlobalPose();
        Vector3f position = FromKit(pose.p);
        Quaternionf rotation = FromKit(pose.q);
        if (entry.body->GetInterpolation() == 2)
        {
            position = position + elapsed * FromKit(actor->GetLinearVelocity());
            Vector3f w = FromKit(actor->GetAngularVelocity());
            float speed = Magnitude(w);
            // A body that hardly turns keeps its rotation, which also avoids dividing by a speed
            // of zero.
            if (speed > 1e-5f)
            {
                Quaternionf q = AxisAngleToQuaternion(w / speed, speed * elapsed);
                if (Magnitude(q) >= 1e-5f)
                    rotation = Normalize(q) * rotation;
            }
        }
        else
        {
            position = t * position + (1 - t) * entry.position;
            rotation = Slerp(entry.rotation, rotation, t);
        }
        if (Transform* transform = entry.body->GetGameObject().FindTransform())
            transform->SetPositionAndRotation(position, rotation);
    }
    SetTransformMessagesEnabled(true);
    if (registry != nullptr)
        SetMessageHandledByClass(*registry, Rigidbody::kClassID, kOnTransformChanged.messageID, true);
}

void PhysicsManager::UpdateCloth(float deltaTime)
{
    physkit::Scene* scene = GetClothScene();
    if (scene == nullptr)
        return;
    // The skinning pass batches its work on the job queue; without one there is none.
    if (GetJobQueue() != nullptr)
        SkinnedMeshRenderer::UpdateAllSkinning(0, &m_ClothRenderers);
    // The cloth scene is dropped once its last cloth has gone. Renderers gathered by the skinning
    // pass above still wait for FinishClothSkinning.
    if (scene->GetNbActors(physkit::Scene::kClothActors) == 0)
    {
        ReleaseClothScene();
        return;
    }
    if (deltaTime > 0)
        StepPhysicsScene(*scene, deltaTime, g_ClothSceneCompletion);
    scene->FetchResults(true);
    physkit::Cloth* cloths[64];
    for (uint32_t n; (n = scene->GetCloths(cloths, 64)) != 0;)
    {
        // A kit cloth whose userData is null has no component to read back into and is passed
        // over.
        for (uint32_t i = 0; i < n; ++i)
            if (auto* cloth = static_cast<Cloth*>(cloths[i]->userData))
                cloth->ReadBack();
        if (n < 64)
            break;
    }
}

void PhysicsManager::FinishClothSkinning()
{
    if (!m_ClothRenderers.empty())
        SkinnedMeshRenderer::UploadClothVertices(m_ClothRenderers);
    // The list holds raw pointers, so it is emptied once used and not carried into the next frame.
    m_ClothRenderers.clear();
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The recorded pairs are dropped even when the scene turns out to hold actors and is kept.
    ClearTriggerPairs();
    scene->FetchResults(true);
    if (scene->GetNbActors(physkit::Scene::kDynamicActors | physkit::Scene::kStaticActors) != 0)
        return;
    // Kit materials and the callback are let go before the scene, and the materials are made again
    // after it. OnLoaded then gives the new scene the gravity and bounce threshold, which it would
    // otherwise lack.
    ReleasePhysicMaterialKitObjects();
    scene->SetSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    scene = CreatePhysicsScene(m_EnableAdaptiveForce);
    if (scene != nullptr)
        scene->SetSimulationEventCallback(this);
    RecreatePhysicMaterialKitObjects();
    OnLoaded(0);
}

bool PhysicsManager::GetIgnoreColliderCollision(const physkit::FilterData& a,
                                                const physkit::FilterData& b) const
{
    Collider* first = ColliderFromFilterWords(a.word1, a.word3);
    Collider* second = ColliderFromFilterWords(b.word1, b.word3);
    // Filter words that lead to no collider count as not ignored, so the pair is still allowed to
    // collide.
    if (first == nullptr || second == nullptr)
        return false;
    return first->IsIgnoring(second);
}
