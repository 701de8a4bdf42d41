/*
 * Keeps a physics actor in step with a component's settings and its game object's transform.
 * OnLoaded builds the actor through Create and, for an active body, copies the transform's pose;
 * later transform changes and root motion arrive as messages. Setters store the field and pass it
 * to the actor if there is one, while velocity, pose and mass frame live on the actor alone.
 * Entering or leaving the scene replaces the actor, so a pointer to it must not be kept across
 * Create. Mass, centre, inertia and constraint changes meet in UpdateMassDistribution, which
 * recomputes what is automatic and then freezes axes again.
 */
#include "runtime/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
void HandleRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

// An animator's root motion moves the body, which moves the transform.
void HandleRigidbodyAnimatorMove(Object* receiver, int, MessageData& data)
{
    auto* move = static_cast<AnimatorMoveData*>(data.pointerValue);
    // A move that another receiver has consumed is left alone, so the same root motion is not
    // applied twice.
    if (move == nullptr || move->consumed)
        return;
    // A body without an actor answers false, which leaves the move open for another receiver.
    if (static_cast<Rigidbody*>(receiver)->OnAnimatorMove(move->deltaPosition, move->rotation,
                                                          move->gravityWeight))
        move->consumed = true;
}

// Passed to IMPLEMENT_OBJECT_CLASS below; without these two handlers neither transform changes nor
// root motion would reach the body.
void InitializeRigidbody()
{
    AddMessageHandler(Rigidbody::kClassID, kOnTransformChanged, &HandleRigidbodyTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Rigidbody::kClassID, kOnAnimatorMoveBuiltin, &HandleRigidbodyAnimatorMove,
                      kOnAnimatorMoveBuiltin.parameterType);
}

physkit::Pose TransformPose(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    return physkit::Pose{ToKit(rotation), ToKit(position)};
}

// The colliders whose shapes sit on an actor.
int CollectColliders(physkit::Actor& actor, dynamic_array<Collider*>& out)
{
    // Shapes are read in batches of 8: with 20 shapes the starts are 0, 8 and 16, giving 8, 8 and
    // 4. A collider is added once for each of its shapes, and a shape without userData is passed
    // over.
    physkit::Shape* shapes[8];
    for (uint32_t start = 0; start < actor.GetNbShapes(); start += 8)
    {
        uint32_t n = actor.GetShapes(shapes, 8, start);
        for (uint32_t i = 0; i < n; ++i)
            if (shapes[i]->userData != nullptr)
                out.push_back(static_cast<Collider*>(shapes[i]->userData));
    }
    return int(out.size());
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Rigidbody, &InitializeRigidbody, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_OrderingNode(this)
{
}

Rigidbody::~Rigidbody()
{
    // Returns at once if ReleaseOnMainThread has run, because that leaves m_Actor null.
    ReleaseActor(false);
}

void Rigidbody::ReleaseOnMainThread()
{
    ReleaseActor(false);
    Super::ReleaseOnMainThread();
}

uint32_t Rigidbody::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

// Stores the bits even without an actor. Create calls this again once the actor is in the scene,
// so shapes present by then receive them.
void Rigidbody::OnMessageInterestChanged(uint32_t bits)
{
    m_MessageBits = MessageBitsForInterest(bits);
    if (m_Actor == nullptr)
        return;
    if ((bits & kInterestTriggerStay) != 0)
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->AddTriggerStayPairsOfRigidbody(*this);
    physkit::Shape* shapes[8];
    for (uint32_t start = 0; start < m_Actor->GetNbShapes(); start += 8)
    {
        uint32_t n = m_Actor->GetShapes(shapes, 8, start);
        for (uint32_t i = 0; i < n; ++i)
        {
            physkit::FilterData data = shapes[i]->GetSimulationFilterData();
            // The low byte belongs to other filter data and is kept; the rest is replaced. With
            // word0 0x305 and message bits 0x400 the result is 0x405. A message bit inside the low
            // byte would merge with the kept data.
            data.word0 = (data.word0 & 0xFF) | m_MessageBits;
            shapes[i]->SetSimulationFilterData(data);
        }
    }
}

// Accepts lengths strictly within 0.01 of 1: (0, 0, 0, 1.005) passes, (0, 0, 0, 1.02) and the zero
// quaternion fail. NaN and infinity are refused first.
bool Rigidbody::IsUnitQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}

// Does nothing when the actor is already on the wanted side of the scene, so callers need not
// check. A first build takes its settings from the fields; a change of side builds a second actor
// and moves the state over.
void Rigidbody::Create(bool addToScene)
{
    physkit::Physics* physics = GetPhysicsSDK();
    if (physics == nullptr || (m_Actor != nullptr && m_InScene == addToScene))
        return;
    PhysicsManager* manager = FindPhysicsManager();
    physkit::RigidDynamic* actor = physics->CreateRigidDynamic(physkit::Pose{});
    if (actor == nullptr)
        return;
    // Without a manager the body still gets usable values: 6 position iterations and a sleep
    // threshold of 0.005.
    actor->SetSolverIterationCounts(uint32_t(manager != nullptr ? manager->GetSolverIterationCount() : 6), 1);
    actor->SetSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    actor->userData = this;
    if (m_Actor == nullptr)
    {
        m_Actor = actor;
        m_InScene = addToScene;
        m_Actor->SetMassSpaceInertiaTensor(physkit::Vec3{1, 1, 1});
        m_Actor->SetMass(m_Mass);
        m_Actor->SetLinearDamping(m_Drag);
        m_Actor->SetAngularDamping(m_AngularDrag);
        m_Actor->SetRigidBodyFlag(physkit::kRigidBodyDisableGravity, !m_UseGravity);
        m_Actor->SetRigidBodyFlag(physkit::kRigidBodyKinematic, m_IsKinematic);
    }
    else
    {
        // Rebuilt in or out of the scene, carrying the dynamic state across.
        physkit::Pose centerOfMass = m_Actor->GetCMassLocalPose();
        physkit::Vec3 inertia = m_Actor->GetMassSpaceInertiaTensor();
        physkit::Vec3 velocity = m_Actor->GetLinearVelocity();
        physkit::Vec3 angular = m_Actor->GetAngularVelocity();
        physkit::Pose pose = m_Actor->GetGlobalPose();
        uint32_t positionIterations, velocityIterations;
        m_Actor->GetSolverIterationCounts(positionIterations, velocityIterations);
        float sleep = m_Actor->GetSleepThreshold();
        // Whatever is wanted from the old actor must have been read by now, since this call
        // releases it.
        ReleaseActor(true);
        m_Actor = actor;
        m_InScene = addToScene;
        m_Actor->SetGlobalPose(pose, false);
        // Only a tensor set by hand is copied; an automatic one is worked out again from the
        // shapes.
        if (!m_AutomaticInertia)
            m_Actor->SetMassSpaceInertiaTensor(inertia);
        // This pose holds both the centre, in p, and the rotation of the inertia tensor, in q, so
        // it is needed if either of them was set by hand.
        if (!m_AutomaticCenterOfMass || !m_AutomaticInertia)
            m_Actor->SetCMassLocalPose(centerOfMass);
        m_Actor->SetSolverIterationCounts(positionIterations, velocityIterations);
        m_Actor->SetSleepThreshold(sleep);
        bool kinematic = m_IsKinematic;
        m_IsKinematic = !kinematic;
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        m_Actor->SetLinearDamping(m_Drag);
        m_Actor->SetAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        m_Actor->SetLinearVelocity(velocity, false);
        m_Actor->SetAngularVelocity(angular, false);
    }
    if (addToScene && GetPhysicsScene() != nullptr)
    {
        GetPhysicsScene()->AddActor(*m_Actor);
        // Reads the interest afresh, so that m_MessageBits and the shapes on the actor agree with
        // what the game object listens to now.
        if (GetGameObjectPtr() != nullptr)
            OnMessageInterestChanged(GetGameObject().GetMessageInterest());
        if (!m_IsKinematic)
        {
            // Sending the velocities back through the setters clears their frozen axes and wakes
            // the body.
            SetVelocity(FromKit(m_Actor->GetLinearVelocity()));
            SetAngularVelocity(FromKit(m_Actor->GetAngularVelocity()));
        }
    }
    UpdateInterpolationRegistration();
}

// Colliders are listed before any cleanup, because the walk indexes the actor's own shape list.
// Calling this without an actor is harmless and changes nothing.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor == nullptr)
        return;
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->Cleanup();
    physkit::RigidDynamic* actor = m_Actor;
    m_Actor = nullptr;
    actor->Release();
    m_InScene = false;
    if (recreateColliders)
        for (Collider* collider : colliders)
            collider->CreateIfActiveAndEnabled(this);
    if (m_InterpolationEntry != nullptr)
    {
        // The entry was made by placement new in labelled memory, so its destructor is called by
        // hand before the memory is freed.
        m_InterpolationEntry->~InterpolatedBody();
        LabelledFree(kMemPhysics, m_InterpolationEntry);
        m_InterpolationEntry = nullptr;
    }
    // No shape built with the old settings is left, so the applied copies are brought level;
    // otherwise the next setter call would rebuild shapes for no reason.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    m_OrderingNode.RemoveFromList();
}

// Needs an actor: m_Actor is used here without a null check, and OnLoaded makes that check before
// the call.
void Rigidbody::ApplySettingsToActor()
{
    bool kinematic = m_IsKinematic;
    m_IsKinematic = !kinematic;
    SetIsKinematic(kinematic);
    SetMass(m_Mass);
    m_Actor->SetLinearDamping(m_Drag);
    m_Actor->SetAngularDamping(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    int32_t mode = m_CollisionDetection;
    SetCollisionDetectionMode(mode);
    SetDetectCollisions(m_DetectCollisions);
    int32_t constraints = m_Constraints;
    // SetConstraints returns early on an equal value. The complement differs from the value in
    // every bit, so the call goes through even when the constraints are 0.
    m_Constraints = ~constraints;
    SetConstraints(constraints);
}

void Rigidbody::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    bool active = IsActive();
    Create(active);
    if (m_Actor == nullptr)
        return;
    // Create leaves an existing actor alone when its scene state is unchanged, so freshly loaded
    // fields reach such an actor only through this call.
    if (!(awakeMode & 1))
        ApplySettingsToActor();
    UpdateInterpolationRegistration();
    if (active)
        SyncPoseFromTransform();
    if (!m_IsKinematic)
        m_StateFlags &= ~1;
    if (awakeMode & 8)
        BroadcastForceRecreate();
    UpdateOrderingRegistration();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // A loaded mass of 0 or below is raised to the minimum here; the upper limit is applied by
    // SetMass.
    if (m_Mass <= kMinMass)
        m_Mass = kMinMass;
}

void Rigidbody::Reset()
{
    Super::Reset();
    // Without an actor the fields are enough, as Create reads them later. With one, the values
    // must also reach the actor, so most go through the setters.
    if (m_Actor == nullptr)
    {
        m_Mass = 1;
        m_Drag = 0;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = true;
        m_AppliedDetectCollisions = true;
    }
    else
    {
        SetMass(1);
        m_AngularDrag = 0.05f;
        m_Drag = 0;
        m_Actor->SetLinearDamping(0);
        m_Actor->SetAngularDamping(0.05f);
        SetConstraints(0);
        SetIsKinematic(false);
        WakeUpIfPossible();
        m_Actor->SetRigidBodyFlag(physkit::kRigidBodyDisableGravity, false);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    m_Interpolate = 0;
}

void Rigidbody::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->RemoveTriggerPairsOfRigidbody(*this);
    // A deactivated body is rebuilt outside the scene, which keeps its velocities and hand-set
    // mass frame for the next activation. When the whole game object is going away that work is
    // skipped and the release takes care of the actor.
    if (mode != kWillDestroyGameObjectDeactivate)
        Create(false);
    // Needed here because the branch above may not have run, or Create may have returned early,
    // without taking the node off its list.
    m_OrderingNode.RemoveFromList();
}

void Rigidbody::BroadcastForceRecreate()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    if (Transform* transform = GetGameObject().FindTransform())
        transform->BroadcastMessageToHierarchy(kForceRecreateCollider, data);
}

void Rigidbody::SyncPoseFromTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    physkit::Pose pose = TransformPose(*GetGameObject().FindTransform());
    // A kinematic body in the scene gets the pose as its target as well as directly, so an older
    // target cannot pull it away in the next step. Bit 0 of m_StateFlags records that the target
    // came from the transform; SetPosition, SetRotation and SetIsKinematic clear it.
    if (m_IsKinematic && m_InScene)
    {
        m_Actor->SetKinematicTarget(pose);
        m_StateFlags |= 1;
    }
    m_Actor->SetGlobalPose(pose, true);
}

void Rigidbody::UpdateOrderingRegistration()
{
    // Taking the node out first makes repeated calls harmless and lets a body outside the scene
    // end up on no list.
    m_OrderingNode.RemoveFromList();
    PhysicsManager* manager = FindPhysicsManager();
    if (!m_InScene || manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    manager->SetRigidbodyDepth(int(GetGameObject().FindTransform()->GetDepth()), m_OrderingNode);
}

// Keeps one rule: the entry exists only while interpolation is on and the body is in the scene. It
// can be called after any change to either, and a second call with nothing changed has no effect.
void Rigidbody::UpdateInterpolationRegistration()
{
    if (m_Interpolate == 0 || !m_InScene)
    {
        if (m_InterpolationEntry != nullptr)
        {
            m_InterpolationEntry->~InterpolatedBody();
            LabelledFree(kMemPhysics, m_InterpolationEntry);
            m_InterpolationEntry = nullptr;
        }
        return;
    }
    PhysicsManager* manager = FindPhysicsManager();
    if (m_InterpolationEntry == nullptr)
        m_InterpolationEntry =
            new (LabelledAlloc(kMemPhysics, sizeof(InterpolatedBody), kDefaultMemAlignment, 0, "", __LINE__))
                InterpolatedBody(this);
    // An entry that is already listed must not be added again; one made while there was no manager
    // is added by a later call.
    if (manager != nullptr && !m_InterpolationEntry->node.IsInList())
        manager->AddInterpolatedBody(*m_InterpolationEntry);
}

// ---- settings

void Rigidbody::SetMass(float mass)
{
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    if (m_Actor == nullptr)
        return;
    // Automatic inertia depends on the mass and is recomputed with it. A tensor set by hand stays
    // as it is and only the mass changes.
    if (m_AutomaticInertia)
        UpdateMassDistribution();
    else
        m_Actor->SetMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

// Recomputes whichever of centre and inertia is automatic, keeps what was set by hand, then
// freezes axes again. A kinematic body takes only its mass; SetIsKinematic calls this when the
// body turns dynamic, which makes up for the rest.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->SetMass(m_Mass);
        return;
    }
    if (!m_AutomaticInertia && !m_AutomaticCenterOfMass)
        return;
    physkit::Shape* shapes[8];
    bool hasSolid = false;
    // Looks for one shape that is not a trigger and stops after the batch that holds it. Triggers
    // alone give no mass properties, so they lead to the defaults further down.
    for (uint32_t start = 0; start < m_Actor->GetNbShapes() && !hasSolid; start += 8)
    {
        uint32_t n = m_Actor->GetShapes(shapes, 8, start);
        for (uint32_t i = 0; i < n; ++i)
            hasSolid = hasSolid || !(shapes[i]->GetFlags() & physkit::kShapeTrigger);
    }
    if (hasSolid)
    {
        physkit::Pose savedCenter = m_Actor->GetCMassLocalPose();
        physkit::Vec3 savedInertia = m_Actor->GetMassSpaceInertiaTensor();
        // A null centre asks for it to be computed from the shapes; a centre set by hand is passed
        // in, so that the inertia is worked out around it.
        physkit::SetMassAndUpdateInertia(*m_Actor, m_Mass, m_AutomaticCenterOfMass ? nullptr : &savedCenter.p,
                                         true);
        // The call above overwrote the tensor and its rotation. Both are put back, while the newly
        // found centre position in p is kept.
        if (!m_AutomaticInertia)
        {
            physkit::Pose center = m_Actor->GetCMassLocalPose();
            center.q = savedCenter.q;
            m_Actor->SetCMassLocalPose(center);
            m_Actor->SetMassSpaceInertiaTensor(savedInertia);
        }
        // Freezing a rotation zeroes parts of the tensor, and the recomputed tensor has lost those
        // zeros.
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    // With no solid shape the centre falls back to the body's origin and the tensor to 1 on each
    // axis.
    if (m_AutomaticCenterOfMass)
    {
        physkit::Pose center = m_Actor->GetCMassLocalPose();
        center.p = physkit::Vec3{};
        m_Actor->SetCMassLocalPose(center);
    }
    if (m_AutomaticInertia)
    {
        m_Actor->SetMass(m_Mass);
        m_Actor->SetMassSpaceInertiaTensor(physkit::Vec3{1, 1, 1});
        if (m_Constraints != 0)
            ApplyConstraints();
    }
}

// Holds frozen position axes at the transform's value and stops motion along them, then takes
// frozen rotation axes out of the inertia tensor. It can only add zeros to the tensor; freeing an
// axis relies on UpdateMassDistribution computing a fresh one first.
void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    physkit::Pose center = m_Actor->GetCMassLocalPose();
    physkit::Pose actorPose = m_Actor->GetGlobalPose();
    physkit::Pose transformPose = TransformPose(*GetGameObject().FindTransform());
    // The centre of mass in the world, from the actor and from the transform.
    Vector3f actorCenter = FromKit(actorPose.p) + FromKit(actorPose.q) * FromKit(center.p);
    Vector3f transformCenter = FromKit(transformPose.p) + FromKit(transformPose.q) * FromKit(center.p);
    Vector3f velocity = FromKit(m_Actor->GetLinearVelocity());
    Vector3f targetCenter = actorCenter;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Axis 0, 1 and 2 shift the X flag to the X, Y and Z flags. With Y frozen, the actor at
        // height 5, the transform at 2 and the centre 1 above the origin, the target centre is 2 +
        // 1 = 3 instead of 6.
        if (m_Constraints & (kFreezePositionX << axis))
        {
            targetCenter[axis] = transformCenter[axis];
            velocity[axis] = 0;
        }
    }
    if (!m_IsKinematic)
        m_Actor->SetLinearVelocity(ToKit(velocity), false);
    if (m_Constraints & kFreezeRotation)
    {
        // The tensor is expressed in the mass frame, which is the actor's rotation followed by the
        // tensor's own. The spin is brought into that frame so both can be cleared on the same
        // axis, then turned back to world space.
        Quaternionf frame = FromKit(actorPose.q) * FromKit(center.q);
        Vector3f angular = Inverse(frame) * FromKit(m_Actor->GetAngularVelocity());
        Vector3f inertia = FromKit(m_Actor->GetMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis that is already zero is skipped, so nothing is written, and the body is not
            // woken, when the freeze is already in place.
            if ((m_Constraints & (kFreezeRotationX << axis)) && inertia[axis] > 0)
            {
                inertia[axis] = 0;
                angular[axis] = 0;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->SetMassSpaceInertiaTensor(ToKit(inertia));
            if (!m_IsKinematic)
                m_Actor->SetAngularVelocity(ToKit(frame * angular), true);
        }
    }
    // Turns the target centre back into an actor position. In the example above that is 3 - 1 = 2,
    // the transform's height. Without frozen position axes the result is the old position, apart
    // from rounding.
    Vector3f position = targetCenter - FromKit(actorPose.q) * FromKit(center.p);
    if (!(position == FromKit(actorPose.p)))
        m_Actor->SetGlobalPose(physkit::Pose{actorPose.q, ToKit(position)}, false);
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // True only if some axis is being released. Going from flags 0110 to 0010 leaves 0100, so the
    // body wakes and can move; going from 0010 to 0110 leaves 0 and a sleeping body is not woken
    // here.
    if ((m_Constraints & ~constraints) != 0)
        WakeUpIfPossible();
    m_Constraints = constraints;
    // m_Constraints must be stored before this call, which reads it to decide what to freeze.
    UpdateMassDistribution();
}

namespace
{
// A concave mesh collider refused by a moving body has no shape on the actor:
// the hierarchy is searched, not only the actor's shapes.
bool HierarchyHasConcaveMeshColliderOf(const Transform& transform, const Rigidbody& body)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentAt(i);
            if (component == nullptr || !IsDerivedFrom(component->GetClassID(), MeshCollider::kClassID))
                continue;
            auto* collider = static_cast<MeshCollider*>(component);
            // The search also goes down into children that carry bodies of their own, so each
            // collider is asked which body it would attach to and those of other bodies do not
            // count.
            if (!collider->GetConvex() && collider->FindNewAttachedRigidbody(nullptr) == &body)
                return true;
        }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (HierarchyHasConcaveMeshColliderOf(*transform.GetChild(i), body))
            return true;
    return false;
}
} // namespace

bool Rigidbody::HasNonConvexMeshCollider() const
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return false;
    const Transform* transform = GetGameObject().FindTransform();
    return transform != nullptr && HierarchyHasConcaveMeshColliderOf(*transform, *this);
}

// The field is set first, so that colliders rebuilt along the way see the new state. Costly work
// runs only if the actor's own flag differs.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    bool actorKinematic = (m_Actor->GetRigidBodyFlags() & physkit::kRigidBodyKinematic) != 0;
    if (actorKinematic != kinematic)
    {
        bool concave = HasNonConvexMeshCollider();
        // Turning dynamic, the colliders are rebuilt while the actor is still kinematic, so a
        // concave mesh is gone before the flag drops. Turning kinematic, the rebuild waits until
        // the flag is on. Swapping the order would put a concave mesh on a moving actor.
        if (concave && m_InScene && !kinematic)
            BroadcastForceRecreate();
        m_Actor->SetRigidBodyFlag(physkit::kRigidBodyKinematic, kinematic);
        if (concave && m_InScene && kinematic)
            BroadcastForceRecreate();
        UpdateInterpolationRegistration();
        UpdateMassDistribution();
    }
    // The actor has the last word: if it did not take the flag, the field follows the actor and
    // not the request.
    m_IsKinematic = (m_Actor->GetRigidBodyFlags() & physkit::kRigidBodyKinematic) != 0;
    m_StateFlags &= ~1;
    if (!m_IsKinematic)
        WakeUpIfPossible();
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body would otherwise hang in place after gravity is switched on.
        if (use)
            WakeUpIfPossible();
        m_Actor->SetRigidBodyFlag(physkit::kRigidBodyDisableGravity, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::RecreateShapesOfActor()
{
    if (m_Actor == nullptr)
        return;
    // Listed first, because recreating shapes changes the list that the walk reads.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    m_CollisionDetection = mode;
    // Compares with the mode the shapes were built for, not with the field, which loading may have
    // changed already. Shapes are rebuilt only on a real difference.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_AppliedCollisionDetection = mode;
    RecreateShapesOfActor();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (detect == m_AppliedDetectCollisions)
        return;
    m_AppliedDetectCollisions = detect;
    RecreateShapesOfActor();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRegistration();
}

// Turns the automatic centre off for good, then lets an automatic tensor be recomputed around the
// new centre.
void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    m_AutomaticCenterOfMass = false;
    if (m_Actor == nullptr)
        return;
    physkit::Pose pose = m_Actor->GetCMassLocalPose();
    pose.p = ToKit(center);
    m_Actor->SetCMassLocalPose(pose);
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->GetCMassLocalPose().p) : Vector3f::zero;
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    // The automatic inertia stays off either way: a refused tensor leaves the
    // body's tensor as it was, not recomputed from the shapes.
    m_AutomaticInertia = false;
    constexpr float kSmallest = 1.1920929e-7f;
    // Written as a negated test so that NaN is refused too, since any comparison with NaN is
    // false.
    if (!(tensor.x > kSmallest && tensor.y > kSmallest && tensor.z > kSmallest))
    {
        ReportMessage("Inertia tensor must be larger then zero in all coordinates.", 0, "", __LINE__,
                      kLogModeError, GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->SetMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    // Frozen rotation axes read as 0 here, because ApplyConstraints writes its zeros into the
    // actor's tensor.
    return m_Actor != nullptr ? FromKit(m_Actor->GetMassSpaceInertiaTensor()) : Vector3f::one;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticInertia = false;
    if (m_Actor == nullptr)
        return;
    // The tensor's rotation shares a pose with the centre of mass, so the pose is read first and
    // only q is replaced.
    physkit::Pose pose = m_Actor->GetCMassLocalPose();
    pose.q = ToKit(rotation);
    m_Actor->SetCMassLocalPose(pose);
}

// ---- state

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    Vector3f v = velocity;
    // Frozen axes are dropped from the request: (3, 4, 5) with Y frozen becomes (3, 0, 5).
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezePositionX << axis))
            v[axis] = 0;
    m_Actor->SetLinearVelocity(ToKit(v), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->GetLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    Vector3f v = velocity;
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezeRotationX << axis))
            v[axis] = 0;
    m_Actor->SetAngularVelocity(ToKit(v), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->GetAngularVelocity()) : Vector3f::zero;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.p = ToKit(position);
    // A direct jump of a dynamic body marks its interpolation entry. SetRotation and
    // OnTransformChanged do the same, and a new method that moves the pose directly needs it as
    // well.
    if (!m_IsKinematic && m_InterpolationEntry != nullptr)
        m_InterpolationEntry->skip = 1;
    if (m_IsKinematic)
    {
        // The target moves along with the pose; a target left at the old place would draw the body
        // back in the next step.
        MovePosition(position);
        m_StateFlags &= ~1;
    }
    m_Actor->SetGlobalPose(pose, true);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->GetGlobalPose().p) : Vector3f::zero;
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        ReportMessage("Rotation quaternions must be unit length.", 0, "", __LINE__, kLogModeError,
                      GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.q = ToKit(rotation);
    if (!m_IsKinematic && m_InterpolationEntry != nullptr)
        m_InterpolationEntry->skip = 1;
    if (m_IsKinematic)
    {
        MoveRotation(rotation);
        m_StateFlags &= ~1;
    }
    m_Actor->SetGlobalPose(pose, true);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->GetGlobalPose().q) : Quaternionf::identity;
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    // Only a kinematic body in the scene has a target to move; a dynamic body ignores this call,
    // unlike MoveRotation.
    if (m_Actor == nullptr || !m_IsKinematic || !m_InScene)
        return;
    physkit::Pose target;
    // Starts from a target that is already pending, so MovePosition followed by MoveRotation in
    // one step keeps both changes. Starting from the current pose would lose the first of them.
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.p = ToKit(position);
    m_Actor->SetKinematicTarget(target);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        ReportMessage("Rotation quaternions must be unit length.", 0, "", __LINE__, kLogModeError,
                      GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    // A dynamic body has no target, so it is turned at once. OnAnimatorMove relies on this.
    if (!m_IsKinematic)
    {
        physkit::Pose pose = m_Actor->GetGlobalPose();
        pose.q = ToKit(rotation);
        m_Actor->SetGlobalPose(pose, true);
        return;
    }
    if (!m_InScene)
        return;
    physkit::Pose target;
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.q = ToKit(rotation);
    m_Actor->SetKinematicTarget(target);
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    // A zero force returns before reaching the actor, so it does not wake a sleeping body.
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || force == Vector3f::zero)
        return;
    switch (mode)
    {
    case kForce:
        m_Actor->AddForce(ToKit(force), physkit::kForce, true);
        break;
    case kImpulse:
        m_Actor->AddForce(ToKit(force), physkit::kImpulse, true);
        break;
    case kVelocityChange:
        // The mass is multiplied in so that it cancels out: a change of 2 on a mass of 4 becomes
        // an impulse of 8, and 8 / 4 is 2 again. kAcceleration does the same with a force.
        m_Actor->AddForce(ToKit(force * m_Mass), physkit::kImpulse, true);
        break;
    case kAcceleration:
        m_Actor->AddForce(ToKit(force * m_Mass), physkit::kForce, true);
        break;
    default:
        m_Actor->AddForce(ToKit(force), physkit::kForce, true);
        break;
    }
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as asleep.
    return m_Actor == nullptr || m_Actor->IsSleeping();
}

void Rigidbody::WakeUpIfPossible()
{
    if (m_Actor != nullptr && !m_IsKinematic && m_InScene)
        m_Actor->WakeUp();
}

void Rigidbody::OnTransformChanged(uint32_t mask)
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    PhysicsManager* manager = FindPhysicsManager();
    // While transform messages are switched off, an awake dynamic body keeps its own pose.
    // Sleeping and kinematic bodies still follow the transform.
    if (!m_IsKinematic && !m_Actor->IsSleeping() && manager != nullptr &&
        !manager->GetTransformMessagesEnabled())
        return;
    Transform& transform = *GetGameObject().FindTransform();
    physkit::Pose pose = m_Actor->GetGlobalPose();
    // A scale change takes the whole pose again. If only position or rotation changed, the other
    // half stays as the actor has it, so a simulated value is not overwritten by the transform's.
    bool both = (mask & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) ||
                (mask & kScaleChanged);
    if (both)
        pose = TransformPose(transform);
    else if (mask & kPositionChanged)
        pose.p = ToKit(transform.GetPosition());
    else if (mask & kRotationChanged)
        pose.q = ToKit(transform.GetRotation());
    else
        return;
    if (!m_IsKinematic)
    {
        m_Actor->SetGlobalPose(pose, true);
        if (m_InterpolationEntry != nullptr)
            m_InterpolationEntry->skip = 1;
        return;
    }
    // With bit 0x10 set the body does not jump, and in the scene it reaches the pose through its
    // kinematic target alone.
    if (!(mask & 0x10))
        m_Actor->SetGlobalPose(pose, true);
    if (m_InScene)
        m_Actor->SetKinematicTarget(pose);
    m_StateFlags |= 1;
}

// A kinematic body is placed directly. A dynamic one is given the velocity that covers the
// movement in one step, so collisions still act on it. False means there was no actor and nothing
// was done.
bool Rigidbody::OnAnimatorMove(const Vector3f& deltaPosition, const Quaternionf& rotation,
                               float gravityWeight)
{
    if (m_Actor == nullptr)
        return false;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + deltaPosition);
        SetRotation(rotation);
        return true;
    }
    TimeManager* time = GetTimeManagerPtr();
    // A move of 0.1 with 50 steps a second asks for a speed of 5. Without a time manager the
    // factor is 0, which asks for no motion.
    Vector3f desired = deltaPosition * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    Quaternionf frame = FromKit(m_Actor->GetGlobalPose().q);
    Vector3f current = Inverse(frame) * FromKit(m_Actor->GetLinearVelocity());
    Vector3f wanted = Inverse(frame) * desired;
    // Only the body's own vertical axis is blended. With a weight of 0.5, a current speed of -3
    // and a wanted speed of 1 give -1; weight 1 keeps the fall and weight 0 follows the animation.
    Vector3f local(wanted.x, gravityWeight * current.y + (1 - gravityWeight) * wanted.y, wanted.z);
    PhysicsManager* manager = FindPhysicsManager();
    // With gravity at -10 and a weight of 0.25 the body is given +7.5, which leaves -2.5 to act. A
    // body that has gravity disabled must not be pushed up this way.
    if (manager != nullptr && !(m_Actor->GetRigidBodyFlags() & physkit::kRigidBodyDisableGravity))
    {
        // The gravity the animation takes over is cancelled as an acceleration:
        // as a plain force it would be right only for a mass of 1.
        AddForce(-(1 - gravityWeight) * manager->GetGravity(), kAcceleration);
    }
    SetVelocity(frame * local);
    MoveRotation(rotation);
    return true;
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The body's own fields hold no references to objects, so a pass that only remaps references
    // needs nothing beyond the base class.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The order, names and types below form the saved layout, so changing them breaks existing
        // data. Whether collisions are detected, and a centre or tensor set by hand, are not
        // saved.
        transfer.SetVersion(2);
        transfer.Transfer(m_Mass, "m_Mass", 2048);
        transfer.Transfer(m_Drag, "m_Drag", 2048);
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
        transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        // Three one-byte fields come just before, so padding is needed ahead of the wider ones.
        transfer.Align();
        // Version 1 data has a single flag in place of the mask: true becomes all of
        // kFreezeRotation, false becomes 0, and position axes stay free.
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
            !transfer.FieldVersionEquals(2))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
        }
        else
            transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    }
}
INSTANTIATE_OBJECT_TRANSFER(Rigidbody)
