/*
 * Keeps one kit shape in step with a collider component: builds it, places it, packs its filter
 * words and removes it again. Creation runs from the kind's Create through CreateWithGeometry,
 * which picks a Rigidbody's actor or makes a static one, and CreateShape, which sets flags and
 * filter data. After that, messages for layer, transform and interest changes edit the live shape,
 * and it is rebuilt when a parent change gives it another body. m_Shape is the shared state: null
 * means no shape exists, and most methods test it first. Lists of ignored colliders are kept
 * sorted and mirrored on both partners, so each side can be searched and undone.
 */
#include "runtime/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"

namespace
{
void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void HandleForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnForceRecreate();
}

void HandleColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    // The mask travels as a signed int; the cast back to unsigned keeps its top bit, which
    // KindTransformChanged tests as 0x80000000.
    static_cast<Collider*>(receiver)->TransformChanged(uint32_t(data.intValue));
}

void InitializeCollider()
{
    AddMessageHandler(Collider::kClassID, kOnLayersChanged, &HandleLayersChanged, 0);
    AddMessageHandler(Collider::kClassID, kForceRecreateCollider, &HandleForceRecreate, 0);
    AddMessageHandler(Collider::kClassID, kOnTransformChanged, &HandleColliderTransformChanged,
                      MessageIdentifier::kIntParameter);
}

// Tests the upper three rows, which hold rotation and translation, and the bottom right corner.
// The other three entries of the bottom row are not looked at.
bool IsFiniteMatrix(const Matrix4x4f& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m.Get(row, column)))
                return false;
    return std::isfinite(m.Get(3, 3));
}

physkit::Pose PoseOfMatrix(const Matrix4x4f& m)
{
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return physkit::Pose{ToKit(Normalize(q)), ToKit(m.GetPosition())};
}

// The pose PoseOfMatrix gives for the placement's matrix, to the bit: the
// rotation goes through its 3 x 3 matrix and back as it would through the
// 4 x 4 one, without the larger matrix made and read again for each collider.
// The last rotation turned into a pose on this thread, and what it became:
// the colliders of one object are placed one after another with one rotation.
struct LastPoseTurn
{
    float rotation[4];
    float turned[4];
    // Needed because the cache starts zeroed: without it a first rotation of all zero bits would
    // match the empty entry and get a result nobody computed.
    bool valid;
};
// One entry per thread, so placing colliders on several threads needs no lock.
thread_local LastPoseTurn t_LastPoseTurn{};

physkit::Pose PoseOfPlacement(const Vector3f& position, const Quaternionf& rotation)
{
    LastPoseTurn& last = t_LastPoseTurn;
    static_assert(sizeof(Quaternionf) == sizeof(last.rotation));
    // The comparison is by bytes, not by value: 0 and -0 count as different and are merely
    // computed again, so a hit can only return what the same input bits gave before.
    if (!last.valid || std::memcmp(last.rotation, &rotation, sizeof(Quaternionf)) != 0)
    {
        Matrix3x3f turn;
        QuaternionToMatrix3x3(rotation, turn);
        Quaternionf q;
        Matrix3x3ToQuaternion(turn, q);
        const Quaternionf turned = Normalize(q);
        std::memcpy(last.rotation, &rotation, sizeof(Quaternionf));
        std::memcpy(last.turned, &turned, sizeof(Quaternionf));
        last.valid = true;
    }
    Quaternionf turned;
    std::memcpy(&turned, last.turned, sizeof(Quaternionf));
    return physkit::Pose{ToKit(turned), ToKit(position)};
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Collider, &InitializeCollider, nullptr, nullptr)

uint32_t MessageBitsForInterest(uint32_t interest)
{
    // Stay is tested first because its bits include those of enter and exit: 0x21C00 is 0x21400
    // plus 0x800. An object interested in both therefore gets the stay set.
    if (interest & kInterestCollisionStay)
        return kCollisionStayMessageBits;
    if (interest & kInterestCollisionEnterExit)
        return kCollisionEnterExitMessageBits;
    return 0;
}

Collider* ColliderFromFilterWords(uint32_t word1, uint32_t word3)
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // For example word3 0x7F and word1 0x10 give address 0x7F00000010. The words carry a bare
    // address, so the result is valid only while that collider lives.
    return reinterpret_cast<Collider*>(uintptr_t(uint64_t(word3) << 32 | word1));
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    // Without a physics manager the offset stays at 0 from the member's initializer.
    if (PhysicsManager* manager = FindPhysicsManager())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() = default;

uint32_t Collider::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

void Collider::OnMessageInterestChanged(uint32_t bits)
{
    // A body's shapes take their bits from the body.
    if (m_Shape == nullptr || m_Shape->GetActor()->IsDynamic())
        return;
    if ((bits & kInterestTriggerStay) != 0)
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->AddTriggerStayPairsOfCollider(*this);
    SetMessageBits(MessageBitsForInterest(bits));
}

void Collider::SetMessageBits(uint32_t bits)
{
    if (m_Shape == nullptr)
        return;
    physkit::FilterData data = m_Shape->GetSimulationFilterData();
    // Only the low byte, the layer, survives; the bits passed in must leave it clear. Layer 8 with
    // 0x21400 becomes 0x21408. The query filter data is not touched.
    data.word0 = (data.word0 & 0xFF) | bits;
    m_Shape->SetSimulationFilterData(data);
}

void Collider::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // A collider without a game object, inactive or disabled must own no shape, so one left from
    // an earlier load is removed here.
    if (GetGameObjectPtr() == nullptr || !IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // A shape that already exists is kept and only brought up to date with the loaded fields;
    // CreateIfNeeded then does nothing. The support test also keeps SetMaterial from logging its
    // error.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material.GetInstanceID());
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateBodyMass();
}

void Collider::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Trigger pairs are dropped while the shape still exists, before Cleanup clears m_Shape.
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->RemoveTriggerPairsOfCollider(*this);
    Cleanup();
    for (Collider* other : m_IgnoredColliders)
    {
        // A collider that ignores itself is in its own list; erasing it here would invalidate the
        // iterators of the running loop. The clear after the loop removes that entry.
        if (other == this)
            continue;
        // The partners hold raw pointers, so this one has to leave their lists. The binary search
        // relies on the address order IgnoreCollision maintains.
        auto it = std::lower_bound(other->m_IgnoredColliders.begin(), other->m_IgnoredColliders.end(), this);
        if (it != other->m_IgnoredColliders.end() && *it == this)
            other->m_IgnoredColliders.erase(it);
    }
    m_IgnoredColliders.clear();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->RemoveTriggerPairsOfCollider(*this);
    // m_Enabled is already set at this point, because CreateIfNeeded reads it: enabling ends with
    // a new shape if the object is active, disabling with none.
    Cleanup();
    CreateIfNeeded();
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || !m_Shape->GetActor()->IsDynamic())
        return nullptr;
    // The answer comes from the actor the shape sits on now, which may differ from what
    // FindNewAttachedRigidbody would choose after a hierarchy change. The cast relies on a dynamic
    // actor's userData holding its Rigidbody.
    return static_cast<Rigidbody*>(m_Shape->GetActor()->userData);
}

physkit::Pose Collider::ShapeWorldPose() const
{
    if (m_Shape == nullptr)
        return physkit::Pose{};
    return m_Shape->GetWorldPose();
}

AABB Collider::GetBounds() const
{
    // Without a shape the bounds have no size and sit at the transform's position, or at the
    // origin when there is no transform.
    if (m_Shape == nullptr)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
    }
    physkit::Vec3 minimum, maximum;
    physkit::GetWorldBounds(*m_Shape, m_Shape->GetWorldPose(), 1.0f, minimum, maximum);
    Vector3f lo = FromKit(minimum), hi = FromKit(maximum);
    // AABB takes centre and half size: corners at 1 and 5 on an axis give centre 3 and extent 2.
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    physkit::Actor* actor = m_Shape->GetActor();
    // A body's actor belongs to the Rigidbody and may carry other shapes, so only this shape is
    // detached. Otherwise the actor was made for this collider alone and is released as a whole.
    // The mass of the body is not updated here.
    if (actor->IsDynamic() && actor->userData != nullptr)
        actor->DetachShape(m_Shape);
    else
        actor->Release();
    m_Shape = nullptr;
}

void Collider::ReCreate()
{
    // Replaces an existing shape only; a collider without one, such as a disabled one, does not
    // gain a shape this way.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActive() && m_Enabled)
        Create(nullptr);
}

void Collider::CreateIfActiveAndEnabled(Rigidbody* ignoreBody)
{
    if (IsActive() && m_Enabled)
        Create(ignoreBody);
}

void Collider::GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const
{
    GetGameObject().FindTransform()->GetPositionAndRotation(position, rotation);
}

void Collider::GetShapeWorldMatrix(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetShapeWorldPlacement(position, rotation);
    matrix.SetTR(position, rotation);
}

void Collider::FetchPoseFromTransform()
{
    // On a dynamic actor the pose belongs to the body and must not be overwritten by one collider;
    // there the local pose is set instead.
    if (m_Shape == nullptr || m_Shape->GetActor()->IsDynamic())
        return;
    Vector3f position;
    Quaternionf rotation;
    GetShapeWorldPlacement(position, rotation);
    m_Shape->GetActor()->SetGlobalPose(PoseOfPlacement(position, rotation), true);
}

Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignoreBody) const
{
    GameObject* own = GetGameObjectPtr();
    if (own == nullptr)
        return nullptr;
    auto* body = static_cast<Rigidbody*>(own->FindComponentExact(Rigidbody::kClassID));
    // The body on the collider's own object wins if active and not the ignored one. Otherwise the
    // search climbs the parents, so passing a body as ignoreBody yields the next one up, or null
    // for a static collider.
    if (body != nullptr && body->GetGameObjectPtr() != nullptr && body->IsActive() && body != ignoreBody)
        return body;
    Transform* transform = own->FindTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* gameObject = parent->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        auto* found = static_cast<Rigidbody*>(gameObject->FindComponentExact(Rigidbody::kClassID));
        if (found != nullptr && found != ignoreBody && gameObject->IsActive())
            return found;
    }
    return nullptr;
}

bool Collider::ComputeLocalPose(const Transform& bodyTransform, Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    GetShapeWorldMatrix(world);
    // The order matters: the body's inverse stands left of the collider's world matrix. With a
    // body at x = 10 and a collider at x = 12, both unrotated, the result is x = 2. Scale is left
    // out of the inverse so the offset stays in world units.
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale();
    matrix *= world;
    // On false the matrix holds unusable values; callers skip setting the pose, so the shape keeps
    // the one it had.
    if (IsFiniteMatrix(matrix))
        return true;
    EngineString text =
        EngineString("Infinity or NaN floating point numbers appear when calculating the transform "
                     "matrix for a Collider. ") +
        FormatHierarchyPathForLog(const_cast<Collider*>(this));
    ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID());
    return false;
}

void SetShapeLocalPose(physkit::Shape& shape, physkit::Actor& actor, const Matrix4x4f& matrix)
{
    shape.SetLocalPose(PoseOfMatrix(matrix));
    // The actor must be in a scene before it is woken. IsDynamic comes first because the cast to
    // RigidDynamic is valid only after it.
    if (actor.IsDynamic() && actor.GetScene() != nullptr &&
        !(static_cast<physkit::RigidDynamic&>(actor).GetRigidBodyFlags() & physkit::kRigidBodyKinematic))
        static_cast<physkit::RigidDynamic&>(actor).WakeUp();
}

void Collider::UpdateBodyMass()
{
    // Does nothing for a static collider or one without a shape, so callers need not check.
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

physkit::Material* Collider::ResolveKitMaterial() const
{
    PhysicMaterial* material = m_Material;
    if (material != nullptr && material->GetKitMaterial() != nullptr)
        return material->GetKitMaterial();
    // Covers both an unset material and one that has no kit material yet. The result is null only
    // when the SDK is absent or has no default.
    return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->GetDefaultMaterial() : nullptr;
}

void Collider::CreateWithGeometry(const physkit::Geometry& geometry, Rigidbody* ignoreBody)
{
    if (GetPhysicsSDK() == nullptr || GetPhysicsScene() == nullptr)
        return;
    static const char* kActorFailure =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    if (Rigidbody* body = FindNewAttachedRigidbody(ignoreBody))
    {
        // The body may not have its actor yet when its collider is created first, so it is asked
        // to create one before GetActor is read.
        body->Create(true);
        physkit::RigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            ReportMessage(kActorFailure, 0, "", __LINE__, kLogModeError, GetInstanceID());
            return;
        }
        int mode = body->GetCollisionDetectionMode();
        // Written on each attach, so modes other than 1 and 2 also clear the flag.
        actor->SetRigidBodyFlag(physkit::kRigidBodyEnableCCD, mode == 1 || mode == 2);
        CreateShape(geometry, *actor, mode, !body->GetDetectCollisions(), body);
        if (m_Shape == nullptr)
            return;
        Matrix4x4f local;
        if (ComputeLocalPose(*body->GetGameObject().FindTransform(), local))
            SetShapeLocalPose(*m_Shape, *actor, local);
        // The mass distribution depends on the shapes and their places, so it follows the local
        // pose.
        body->UpdateMassDistribution();
        body->MarkVehicleDirty();
        return;
    }
    physkit::RigidStatic* actor = GetPhysicsSDK()->CreateRigidStatic(physkit::Pose{});
    if (actor == nullptr)
    {
        ReportMessage(kActorFailure, 0, "", __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    actor->userData = nullptr;
    CreateShape(geometry, *actor, 0, false, nullptr);
    if (m_Shape == nullptr)
    {
        // Nothing else refers to this actor yet; without the release it would leak.
        actor->Release();
        return;
    }
    // The actor was created at the identity pose. Moving it before AddActor means the scene first
    // sees it at its real place.
    FetchPoseFromTransform();
    GetPhysicsScene()->AddActor(*actor);
    // Comes last because it needs m_Shape on a static actor. Besides rewriting the message bits it
    // registers trigger stay pairs, which CreateShape does not do.
    OnMessageInterestChanged(GetGameObject().GetMessageInterest());
}

void Collider::CreateShape(const physkit::Geometry& geometry, physkit::Actor& actor, int collisionDetection,
                           bool collisionsDisabled, Rigidbody* body)
{
    m_Shape = actor.CreateShape(geometry, ResolveKitMaterial(),
                                physkit::kShapeSimulation | physkit::kShapeSceneQuery |
                                    physkit::kShapeVisualization);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    // Needs m_Shape set and attached, since the flags depend on the actor and geometry type.
    WriteShapeFlags();
    uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    uint32_t interest = GetGameObject().GetMessageInterest();
    // A body's object receives the collision messages of its shapes too, so the interests of both
    // objects are joined.
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        interest |= body->GetGameObject().GetMessageInterest();
    physkit::FilterData simulation;
    simulation.word0 = (GetGameObject().GetLayer() & 0xFF) | MessageBitsForInterest(interest);
    simulation.word1 = uint32_t(address);
    // Word 2 describes the actor: 1 static, 2 dynamic, plus 4 for detection mode 1 or 12 for mode
    // 2, plus 16 when collisions are off. A dynamic body in mode 2 gives 2 + 12 = 14, and 30 with
    // collisions off.
    simulation.word2 = actor.IsDynamic() ? 2u : 1u;
    if (collisionDetection == 1)
        simulation.word2 |= 4;
    else if (collisionDetection == 2)
        simulation.word2 |= 12;
    simulation.word3 = uint32_t(address >> 32);
    physkit::FilterData query = simulation;
    // Queries get the same layer, message bits and address, but none of the actor bits.
    query.word2 = 0;
    m_Shape->SetQueryFilterData(query);
    m_Shape->SetRestOffset(0);
    m_Shape->SetContactOffset(m_ContactOffset);
    if (collisionsDisabled)
        simulation.word2 |= 16;
    else
        simulation.word2 &= ~16u;
    m_Shape->SetSimulationFilterData(simulation);
}

void Collider::WriteShapeFlags()
{
    if (m_Shape == nullptr)
        return;
    // Starting from the present flags keeps those not handled here, such as visualization.
    uint32_t flags = m_Shape->GetFlags();
    if (m_IsTrigger)
    {
        // A shape is either simulated or a trigger, so each branch clears the other's flag before
        // setting its own.
        flags &= ~uint32_t(physkit::kShapeSimulation);
        flags |= physkit::kShapeSceneQuery | physkit::kShapeTrigger;
    }
    else
    {
        flags &= ~uint32_t(physkit::kShapeTrigger);
        flags |= physkit::kShapeSceneQuery;
        physkit::Actor* actor = m_Shape->GetActor();
        physkit::GeometryType type = m_Shape->GetGeometryType();
        // Read from the actor at the time of the call, so the flags must be written again when a
        // body with a concave shape changes between kinematic and dynamic.
        bool kinematic =
            actor->IsDynamic() &&
            (static_cast<physkit::RigidDynamic*>(actor)->GetRigidBodyFlags() & physkit::kRigidBodyKinematic);
        // A concave shape on a moving body stays out of the simulation.
        if (actor->IsDynamic() && !kinematic &&
            (type == physkit::kGeometryTriangleMesh || type == physkit::kGeometryHeightField))
            flags &= ~uint32_t(physkit::kShapeSimulation);
        else
            flags |= physkit::kShapeSimulation;
    }
    m_Shape->SetFlags(flags);
}

void Collider::SetMaterial(int32_t instanceID)
{
    if (!SupportsMaterial())
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Setting the Material property is not supported for Colliders of type %s.",
                            GetClassName());
    // The reference is stored even without a shape; the next CreateShape resolves it. An ID that
    // finds no material leads to the SDK's default.
    m_Material = PPtr<PhysicMaterial>(instanceID);
    if (m_Shape != nullptr)
        m_Shape->SetMaterial(ResolveKitMaterial());
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    WriteShapeFlags();
    UpdateBodyMass();
}

void Collider::OnLayersChanged()
{
    if (m_Shape == nullptr)
        return;
    uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    uint32_t layer = GetGameObject().GetLayer() & 0xFF;
    // Simulation and query data are separate copies and both carry the layer, so both are
    // rewritten. Message bits and word 2 stay: 0x21C05 moved to layer 9 becomes 0x21C09.
    for (bool simulation : {true, false})
    {
        physkit::FilterData data =
            simulation ? m_Shape->GetSimulationFilterData() : m_Shape->GetQueryFilterData();
        data.word0 = (data.word0 & ~0xFFu) | layer;
        data.word1 = uint32_t(address);
        data.word3 = uint32_t(address >> 32);
        if (simulation)
            m_Shape->SetSimulationFilterData(data);
        else
            m_Shape->SetQueryFilterData(data);
    }
}

void Collider::OnForceRecreate()
{
    if (IsActive() && m_Enabled)
        Create(nullptr);
}

void Collider::TransformChanged(uint32_t mask)
{
    if ((mask & kParentChanged) && m_Shape != nullptr)
    {
        Rigidbody* current = GetAttachedRigidbody();
        // A new parent matters only if it changes the body, and null counts as one: moving a
        // static collider between objects without bodies compares null with null and rebuilds
        // nothing. After a rebuild the pose is already current, hence the return.
        if (current != FindNewAttachedRigidbody(nullptr))
        {
            ReCreate();
            return;
        }
    }
    KindTransformChanged(mask);
}

void Collider::KindTransformChanged(uint32_t mask)
{
    if (m_Shape == nullptr)
        return;
    if (mask & kScaleChanged)
        ScaleChanged();
    // Read after ScaleChanged, so a shape replaced there is seen. Should none be left, this is
    // null and FetchPoseFromTransform returns at once.
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        FetchPoseFromTransform();
        return;
    }
    Matrix4x4f local;
    if (ComputeLocalPose(*body->GetGameObject().FindTransform(), local))
        SetShapeLocalPose(*m_Shape, *m_Shape->GetActor(), local);
    // A collider on the body's own object moves along with it, so its offset and the mass
    // distribution stay the same. A child collider moves relative to the body, and a scale change
    // or the top mask bit forces the update in either case.
    if ((mask & (kScaleChanged | 0x80000000u)) || body->GetGameObjectPtr() != GetGameObjectPtr())
        UpdateBodyMass();
}

bool Collider::Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const
{
    if (m_Shape == nullptr)
        return false;
    // The kit is given a finite length, so an unlimited ray becomes the largest float.
    if (std::isinf(maxDistance))
        maxDistance = std::numeric_limits<float>::max();
    physkit::RaycastHit kitHit;
    if (!physkit::RaycastShape(
            *m_Shape, m_Shape->GetWorldPose(), ToKit(ray.origin), ToKit(ray.direction), maxDistance,
            physkit::kHitPosition | physkit::kHitDistance | physkit::kHitNormal | physkit::kHitUV, kitHit) ||
        !(kitHit.distance > 0))
        return false;
    ConvertRaycastHit(kitHit, hit);
    return true;
}

bool Collider::IsIgnoring(const Collider* other) const
{
    // The list must be sorted by address, or this search could miss an entry.
    auto it = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    return it != m_IgnoredColliders.end() && *it == other;
}

void Collider::IgnoreCollision(Collider& other)
{
    for (auto [self, partner] : {std::pair<Collider*, Collider*>{this, &other}, {&other, this}})
    {
        auto it = std::lower_bound(self->m_IgnoredColliders.begin(), self->m_IgnoredColliders.end(), partner);
        // Inserting at the lower bound keeps the order and the test prevents duplicates, so
        // repeated calls change nothing. If other is this collider, both passes use one list and
        // the second finds the entry already there.
        if (it == self->m_IgnoredColliders.end() || *it != partner)
            self->m_IgnoredColliders.insert(it, partner);
    }
}
