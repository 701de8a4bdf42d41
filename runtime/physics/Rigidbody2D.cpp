/*
 * Keeps one Box2D body in step with a component's stored settings and its transform. CreateBody
 * builds the body from the fields, and the setters store a value first and then pass it to the
 * body if there is one, so settings survive without a body. Transform changes flow in through
 * OnTransformChanged, animator motion through ApplyRootMotion. Mass, centre and inertia go through
 * ResetMassData, which for a dynamic body ends in UpdateConstraints because the freeze joints are
 * anchored at the centre of mass. A rotation move borrows the body's angular velocity:
 * MoveRotationForStep saves the real one and RestoreHeldAngularVelocity must put it back
 * afterwards.
 */
#include "runtime/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
void HandleRigidbody2DTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

// A sleeping body is woken because Box2D does not update a contact while neither of its bodies is
// awake.
void HandleRigidbody2DLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Rigidbody2D*>(receiver)->WakeUp();
}

void HandleRigidbody2DAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (data.pointerValue != nullptr)
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(
            *static_cast<AnimatorMoveData*>(data.pointerValue));
}

void InitializeRigidbody2D()
{
    // The handlers cast their receiver to Rigidbody2D unchecked; registering them under this class
    // id is what makes that cast valid.
    AddMessageHandler(Rigidbody2D::kClassID, kOnTransformChanged, &HandleRigidbody2DTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Rigidbody2D::kClassID, kOnLayersChanged, &HandleRigidbody2DLayersChanged, 0);
    AddMessageHandler(Rigidbody2D::kClassID, kOnAnimatorMoveBuiltin, &HandleRigidbody2DAnimatorMove,
                      kOnAnimatorMoveBuiltin.parameterType);
}

bool IsFiniteVector2D(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Transform* TransformOfRigidbody2D(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

Physics2DManager* RigidbodyManager2D()
{
    return static_cast<Physics2DManager*>(GetPhysics2DManager());
}

float FixedTimeStep2D()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Rigidbody2D, &InitializeRigidbody2D, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

float Angle2DOfRotation(const Quaternionf& rotation)
{
    float z = rotation.z, w = rotation.w;
    // A quaternion and its negative are the same rotation. Making w non-negative keeps the angle
    // between -pi and pi: z = 0.7071, w = -0.7071 would give 270 degrees, but becomes z = -0.7071,
    // w = 0.7071 and gives -90.
    if (w < 0)
    {
        z = -z;
        w = -w;
    }
    return 2.0f * std::atan2(z, w);
}

// Walks from the game object itself up through its parents and returns the nearest body that is
// neither excluded nor on an inactive object. A skipped body does not end the walk, so one further
// up can still be found; null means there is none.
Rigidbody2D* FindRigidbody2D(GameObject& gameObject, const Rigidbody2D* excluded)
{
    for (GameObject* at = &gameObject; at != nullptr;)
    {
        auto* body = static_cast<Rigidbody2D*>(at->FindComponentExact(Rigidbody2D::kClassID));
        if (body != nullptr && body != excluded && at->IsActive())
            return body;
        Transform* transform = at->FindTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        at = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// Both list nodes are given this component, so an entry met in a list leads back to its body.
Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_DepthNode(this), m_InterpolationNode(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // DestroyBody returns at once when an earlier release or deactivation has already taken the
    // body, so running it again here does nothing.
    DestroyBody(kNormalDeactivate);
}

void Rigidbody2D::ReleaseOnMainThread()
{
    DestroyBody(kNormalDeactivate);
    Super::ReleaseOnMainThread();
}

uint32_t Rigidbody2D::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

void Rigidbody2D::Reset()
{
    // Only fields change here. A live body keeps its old values until they are pushed to it, as
    // the settings block of OnLoaded does.
    Super::Reset();
    m_UseAutoMass = false;
    m_Mass = 1;
    m_LinearDrag = 0;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    // Infinities end at a bound here: a drag of +infinity becomes 1000000. The finite checks below
    // are therefore left with NaN.
    m_Mass = std::clamp(m_Mass, kMinMass, kMaxMass);
    m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, 1000000.0f);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, 1000000.0f);
    m_GravityScale = std::clamp(m_GravityScale, -1000000.0f, 1000000.0f);
    // A NaN compares false with both bounds and stays: it falls back to the defaults.
    if (!std::isfinite(m_Mass))
        m_Mass = 1;
    if (!std::isfinite(m_LinearDrag))
        m_LinearDrag = 0;
    if (!std::isfinite(m_AngularDrag))
        m_AngularDrag = 0.05f;
    if (!std::isfinite(m_GravityScale))
        m_GravityScale = 1;
    // A mode beyond the last known one falls back to the default rather than to the nearest valid
    // mode.
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
    // Last: a body its game object does not list joins it here and builds
    // its body, which takes the values as they now are.
    Super::CheckConsistency();
}

// ---- the body

bool Rigidbody2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::StoreTransformPoseAsCurrent()
{
    // All three poses become equal and the history is dropped, so no blend can start from where
    // the body stood before a teleport. The small-move test in OnTransformChanged stays off until
    // MarkPreviousPose runs again.
    m_HasPreviousPose = false;
    m_PreviousPose = m_TransformPose;
    m_PhysicsPose = m_TransformPose;
}

void Rigidbody2D::CreateBody()
{
    b2World* world = GetBox2DWorld();
    // Box2D refuses to create bodies while the world is locked during a step. The component then
    // stays without a body, and OnLoaded tries again when it runs on an active component.
    if (m_Body != nullptr || world == nullptr || world->IsLocked())
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    // The two sleep flags are separate: a body that starts asleep is still allowed to sleep and
    // wake, while one that never sleeps also starts awake.
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    // A bullet is swept against other dynamic bodies too; Box2D sweeps ordinary dynamic bodies
    // against static and kinematic ones.
    def.bullet = m_CollisionDetection == 1;
    def.enabled = true;
    def.gravityScale = m_GravityScale;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    Transform* transform = TransformOfRigidbody2D(*this);
    if (IsActive() && transform != nullptr)
    {
        // The full 3D pose is remembered, but the body takes just x, y and the angle about z.
        transform->GetPositionAndRotation(m_TransformPose.position, m_TransformPose.rotation);
        def.position.Set(m_TransformPose.position.x, m_TransformPose.position.y);
        def.angle = Angle2DOfRotation(m_TransformPose.rotation);
        // A transform damaged into non-finite values would put non-finite
        // bounds into the broad phase; the body starts where a reset puts it.
        if (!IsFiniteVector2D(def.position) || !std::isfinite(def.angle))
        {
            def.position.SetZero();
            def.angle = 0;
        }
    }
    m_Body = world->CreateBody(&def);
    if (m_Body == nullptr)
        return;
    PhysicsQuery2D::WorldChanged();
    // For a dynamic body this also makes the freeze joints, through UpdateConstraints, so they
    // need no call of their own here.
    ResetMassData();
    StoreTransformPoseAsCurrent();
    if (Physics2DManager* manager = RigidbodyManager2D())
        manager->AddRigidbody(*this);
}

void Rigidbody2D::DestroyBody(int mode)
{
    (void)mode;
    if (m_Body == nullptr)
        return;
    b2World* world = GetBox2DWorld();
    if (m_Body->GetFixtureList() != nullptr)
    {
        // The colliders are gathered into a list first, because rebuilding or destroying shapes
        // changes the fixture list that would otherwise be walked.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        bool active = IsActive();
        for (Collider2D* collider : colliders)
        {
            if (active)
                collider->RecreateShapes(false, this);
            else
                collider->DestroyShapes(false);
        }
    }
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveRigidbodyPairs(this);
    // Must run while m_Body is still set, since UpdateConstraints returns on null. Box2D destroys
    // the joints of a body along with it, which would leave m_XJoint and m_YJoint pointing at
    // freed joints.
    UpdateConstraints(true);
    b2Body* body = m_Body;
    // Cleared before the world destroys the body: Box2D reports ended contacts during that call,
    // and code reached from there then finds a component without a body.
    m_Body = nullptr;
    // The held velocity belonged to the old body; a later one must not report or restore it.
    m_AngularVelocityHeld = false;
    if (world != nullptr)
    {
        // Whatever fixtures are left belong to colliders that could not take
        // them elsewhere; they must not point at a body that is gone.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = GetFixtureCollider(fixture))
                collider->ForgetFixtures();
        world->DestroyBody(body);
        PhysicsQuery2D::WorldChanged();
    }
    if (Physics2DManager* manager = RigidbodyManager2D())
        manager->RemoveRigidbody(*this);
}

void Rigidbody2D::Deactivate(int mode)
{
    Super::Deactivate(mode);
    DestroyBody(mode);
}

// Derives mass, centre and inertia from the fixtures, scales them to m_Mass and applies the
// overrides. It has to run again whenever fixtures, mass, body type or overrides change, since
// Box2D's own recalculation knows nothing of m_Mass.
void Rigidbody2D::ResetMassData()
{
    if (m_Body == nullptr)
        return;
    // Static and kinematic bodies have no mass in Box2D, so its own reset is enough; this path
    // makes no freeze joints.
    if (m_Body->GetType() != b2_dynamicBody)
    {
        m_Body->ResetMassData();
        return;
    }
    float mass = 0, inertia = 0;
    b2Vec2 center(0, 0);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Sensors and fixtures without density add nothing to mass, centre or inertia.
        if (fixture->GetDensity() == 0 || fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        mass += data.mass;
        center += data.mass * data.center;
        inertia += data.I;
    }
    // Turns the weighted sum into a mean: masses 1 at x = 0 and 3 at x = 2 sum to 6, and 6 / 4
    // puts the centre at x = 1.5. Without any mass the centre is the body origin, and 1 serves as
    // a divisor that cannot be zero.
    if (mass > 0)
        center *= 1.0f / mass;
    else
    {
        mass = 1;
        center.SetZero();
    }
    // With auto-mass the sum is written back to m_Mass, so the field follows the fixtures; a body
    // without massive fixtures gets 1.
    if (m_UseAutoMass)
    {
        m_Mass = std::clamp(mass, kMinMass, kMaxMass);
        mass = m_Mass;
    }
    float bodyInertia = 0;
    if (!m_Body->IsFixedRotation())
    {
        // Moves the inertia from the body origin to the centre, then scales it from the shapes'
        // mass to m_Mass. Shapes of mass 4 with inertia 20 and centre (1, 0), on a body of mass 2,
        // give (20 - 4) * 2 / 4 = 8.
        bodyInertia = inertia > 0 ? (inertia - mass * b2Dot(center, center)) * m_Mass / mass : 1.0f;
        // The override passes through the check below as well, so an override of zero, a negative
        // or a non-finite value ends as 1. It has no effect while rotation is frozen.
        if (m_InertiaOverridden)
            bodyInertia = m_InertiaOverride;
        // Rounding can leave a sliver shape without inertia about its centre;
        // the library divides by it.
        if (!(bodyInertia > 0) || !std::isfinite(bodyInertia))
            bodyInertia = 1;
    }
    // Applied after the inertia is worked out, so an overridden centre moves the balance point but
    // leaves the inertia about that point unchanged.
    if (m_CenterOfMassOverridden)
        center.Set(m_CenterOfMassOverride.x, m_CenterOfMassOverride.y);
    b2MassData data;
    data.mass = m_Mass;
    data.center = center;
    // The library takes the inertia about the body origin and subtracts the
    // centre's share itself.
    data.I = bodyInertia > 0 ? bodyInertia + m_Mass * b2Dot(center, center) : 0;
    m_Body->SetMassData(&data);
    // The centre may have moved, and the joints are anchored at it.
    UpdateConstraints(false);
}

void Rigidbody2D::UpdateConstraints(bool destroying)
{
    if (m_Body == nullptr)
        return;
    // Every teleport comes here: a body held by nothing has nothing to redo.
    if (m_Constraints == 0 && m_XJoint == nullptr && m_YJoint == nullptr && !m_Body->IsFixedRotation())
        return;
    b2World* world = GetBox2DWorld();
    bool fixed = (m_Constraints & kFreezeRotation) != 0;
    if (m_Body->IsFixedRotation() != fixed)
    {
        // The library zeroes the angular velocity and resets the mass, whose
        // rule comes back here once with the flag in place.
        m_Body->SetFixedRotation(fixed);
        ResetMassData();
    }
    if (world == nullptr)
        return;
    // Old joints go before new ones are made, so repeated calls never stack them. This is also how
    // clearing a constraint releases its axis.
    for (b2Joint** joint : {&m_XJoint, &m_YJoint})
        if (*joint != nullptr)
        {
            world->DestroyJoint(*joint);
            *joint = nullptr;
        }
    b2Body* ground = GetGroundBody();
    if (destroying || ground == nullptr)
        return;
    for (int axis = 0; axis < 2; ++axis)
    {
        if ((m_Constraints & (axis == 0 ? kFreezePositionX : kFreezePositionY)) == 0)
            continue;
        b2WheelJointDef def;
        // The wheel joint's axis is the direction left free, so freezing x uses (0, 1): the body
        // slides along y and cannot leave its present x. With both axes frozen, two joints pin the
        // centre while the body can still turn. The anchor is the current centre, so a teleport
        // has to make the joints again.
        def.Initialize(ground, m_Body, m_Body->GetWorldCenter(), axis == 0 ? b2Vec2(0, 1) : b2Vec2(1, 0));
        // No spring: motion along the axis stays free, motion across it is locked.
        b2LinearStiffness(def.stiffness, def.damping, 0.0f, 0.7f, ground, m_Body);
        def.enableMotor = false;
        def.maxMotorTorque = 0;
        def.motorSpeed = 0;
        // Without this, Box2D would drop collisions between this body and any fixture of the
        // ground body, because a joint connects the two.
        def.collideConnected = true;
        (axis == 0 ? m_XJoint : m_YJoint) = world->CreateJoint(&def);
    }
}

int Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& out) const
{
    // Cleared before the body test, so the caller gets an empty list, not old entries, when there
    // is no body.
    out.clear();
    if (m_Body == nullptr)
        return 0;
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr;
         fixture = fixture->GetNext())
        if (Collider2D* collider = GetFixtureCollider(fixture))
            out.push_back(collider);
    // A collider with several fixtures is collected once for each. Sorting puts the duplicates
    // side by side for unique to drop; the result is in address order, not in order of creation.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return int(out.size());
}

void Rigidbody2D::RecreateChildColliders()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    dynamic_array<Component*> colliders(kMemTempAlloc);
    // Searches the hierarchy instead of the body's fixtures, so it also reaches colliders that are
    // not attached to this body yet.
    GetComponentsInChildren(*gameObject, false, Collider2D::kClassID, colliders);
    for (Component* component : colliders)
    {
        auto* collider = static_cast<Collider2D*>(component);
        if (collider->GetEnabled())
            collider->RecreateShapes(false, nullptr);
    }
}

void Rigidbody2D::RefilterColliders()
{
    // Every teleport comes here; most bodies hold the fixtures of one collider,
    // which needs no list.
    const b2Fixture* first = m_Body != nullptr ? m_Body->GetFixtureList() : nullptr;
    if (Collider2D* only = first != nullptr ? GetFixtureCollider(first) : nullptr)
    {
        // Looks for a fixture of a second collider. For owners A, A, B it stops at B and falls
        // through to the list below; reaching the end means one collider owns them all.
        const b2Fixture* other = first->GetNext();
        while (other != nullptr && GetFixtureCollider(other) == only)
            other = other->GetNext();
        if (other == nullptr)
        {
            if (only->GetEnabled() && !only->GetUsedByEffector() && only->HasFixtures())
                only->RefilterShapes();
            WakeUp();
            return;
        }
    }
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // A body without colliders is left asleep: there is nothing to filter again.
    if (GetAttachedColliders(colliders) == 0)
        return;
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && !collider->GetUsedByEffector() && collider->HasFixtures())
            collider->RefilterShapes();
    WakeUp();
}

// ---- settings

void Rigidbody2D::SetUseAutoMass(bool use)
{
    m_UseAutoMass = use;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // Fixture densities follow the switch, so the fixtures are made anew.
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(false, nullptr);
    // Comes last because it sums the densities of the fixtures just made.
    ResetMassData();
}

void Rigidbody2D::SetMass(float mass)
{
    // Refused because ResetMassData would overwrite the value with the fixtures' mass straight
    // away.
    if (m_UseAutoMass)
    {
        ReportMessage("Mass cannot be set on the rigid-body when it is using auto-mass.", 0, "", __LINE__,
                      kLogModeWarningWithPosition, GetInstanceID());
        return;
    }
    // A non-finite mass keeps the old one, so infinity is ignored here, whereas CheckConsistency
    // clamps it.
    m_Mass = std::isfinite(mass) ? std::clamp(mass, kMinMass, kMaxMass) : m_Mass;
    ResetMassData();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = std::clamp(drag, 0.0f, 1000000.0f);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = std::clamp(drag, 0.0f, 1000000.0f);
    // While a rotation move holds the angular velocity, damping has to stay 0. The new drag is
    // just stored, and RestoreHeldAngularVelocity applies it.
    if (m_Body != nullptr && !m_AngularVelocityHeld)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::clamp(scale, -1000000.0f, 1000000.0f);
    // Compared with what the body has, so setting an equal scale again does not wake it.
    if (m_Body == nullptr || std::fabs(m_Body->GetGravityScale() - m_GravityScale) <= 1e-6f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body would not react to its new gravity. With a scale of 0 nothing starts to
    // pull, so it may sleep on.
    if (m_GravityScale != 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    b2BodyType type = kinematic ? b2_kinematicBody : b2_dynamicBody;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(false, nullptr);
    if (m_Body->GetType() != type)
    {
        m_Body->SetType(type);
        PhysicsQuery2D::WorldChanged();
        // SetType makes Box2D recompute the mass from fixture densities alone, so m_Mass and the
        // overrides have to be put back.
        ResetMassData();
    }
    if (!kinematic)
        return;
    // During a rotation move the body's angular velocity is what carries the turn, so it is left
    // alone and the velocity to be restored later is zeroed instead.
    if (m_AngularVelocityHeld)
        m_HeldAngularVelocity = 0;
    else if (m_Body->GetType() != b2_staticBody)
    {
        // Box2D keeps the velocity on a change to kinematic, and nothing would slow the body down
        // any more.
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0);
    }
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    // Clearing all the bits still gets through when joints exist or rotation is fixed, so the old
    // hold is undone.
    UpdateConstraints(false);
}

void Rigidbody2D::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode <= kExtrapolate ? mode : uint8_t(kInterpolateNone);
    // The interpolation list is made again at the next step.
    if (m_Body != nullptr)
        if (Physics2DManager* manager = RigidbodyManager2D())
            manager->AddRigidbody(*this);
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode <= kStartAsleep ? mode : uint8_t(kStartAwake);
    if (m_Body == nullptr)
        return;
    // Starting asleep matters when the body is created; chosen later, it permits sleep but does
    // not put a live body to sleep.
    if (m_SleepingMode != kNeverSleep)
        m_Body->SetSleepingAllowed(true);
    else
    {
        m_Body->SetSleepingAllowed(false);
        m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetCollisionDetection(uint8_t mode)
{
    m_CollisionDetection = mode <= 1 ? mode : 0;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

void Rigidbody2D::SetCenterOfMassOverride(bool enabled, const Vector2f& center)
{
    m_CenterOfMassOverridden = enabled;
    m_CenterOfMassOverride = center;
    ResetMassData();
}

void Rigidbody2D::SetInertiaOverride(bool enabled, float inertia)
{
    m_InertiaOverridden = enabled;
    m_InertiaOverride = inertia;
    ResetMassData();
}

// ---- state

Vector2f Rigidbody2D::GetPosition() const
{
    // The body's own position is the simulated one and can differ from an interpolated transform,
    // which serves as the source when there is no body.
    if (m_Body != nullptr)
        return Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y);
    Transform* transform = TransformOfRigidbody2D(*this);
    if (transform == nullptr)
        return Vector2f::zero;
    Vector3f position = transform->GetPosition();
    return Vector2f(position.x, position.y);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f::zero;
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody)
        return;
    // A zero velocity does not wake a sleeping body, which is at rest already.
    if (velocity.x != 0 || velocity.y != 0)
        m_Body->SetAwake(true);
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocityDegrees() const
{
    if (m_Body == nullptr)
        return 0;
    // While a rotation move is under way, the body's real angular velocity is just the means to
    // reach the target, so callers are given the saved one.
    return (m_AngularVelocityHeld ? m_HeldAngularVelocity : m_Body->GetAngularVelocity()) *
           kRadiansToDegrees2D;
}

void Rigidbody2D::SetSleeping(bool sleep)
{
    // Box2D clears a body's velocities and pending forces when it is put to sleep, so waking it
    // later does not resume the motion.
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleep);
}

void Rigidbody2D::WakeUp()
{
    // SetAwake(true) restarts Box2D's sleep timer even on an awake body. The test keeps repeated
    // calls from holding a resting body awake.
    if (m_Body != nullptr && !m_Body->IsAwake())
        m_Body->SetAwake(true);
}

void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    m_Body->SetAwake(true);
    // Mode 0 acts over the next step, and any other mode changes the velocity at once. For mass 2
    // and a step of 0.02, a force of 10 adds 0.1 to the velocity, an impulse of 10 adds 5.
    if (mode == 0)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        m_Body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque, int32_t mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    m_Body->SetAwake(true);
    if (mode == 0)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

// ---- used by the manager

void Rigidbody2D::MarkPreviousPose()
{
    // The last physics pose becomes the starting point of the next blend, and the flag marks it as
    // usable.
    m_PreviousPose = m_PhysicsPose;
    m_HasPreviousPose = true;
}

// Undoes MoveRotationForStep: the saved angular velocity returns, with a wake-up if it is not
// zero, and so does the damping.
void Rigidbody2D::RestoreHeldAngularVelocity()
{
    if (m_Body == nullptr)
        return;
    if (m_AngularVelocityHeld)
    {
        m_AngularVelocityHeld = false;
        if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
        {
            if (m_HeldAngularVelocity != 0)
                m_Body->SetAwake(true);
            m_Body->SetAngularVelocity(m_HeldAngularVelocity);
        }
    }
    // Runs even when nothing was held, which is harmless, as m_AngularDrag is the value the body
    // should carry outside a rotation move.
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::ResetNonFiniteBody()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0, 0), 0);
    PhysicsQuery2D::BodyMoved(*m_Body);
    if (m_Body->GetType() == b2_staticBody)
        return;
    // The velocities go as well: the next step would integrate a non-finite one straight back into
    // the position.
    m_Body->SetLinearVelocity(b2Vec2(0, 0));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0);
}

void Rigidbody2D::MoveRotationForStep(float targetAngle)
{
    if (m_Body == nullptr)
        return;
    float angle = m_Body->GetAngle();
    // Wraps the difference so the body turns the short way. From 350 to 10 degrees the plain
    // difference is -340, the wrapped one +20; with a step of 0.02 that is 0.349 / 0.02, about
    // 17.5 radians per second.
    float delta = std::atan2(std::sin(targetAngle - angle), std::cos(targetAngle - angle));
    // A second move before the restore must not save the velocity set by the first one, so the
    // original is kept.
    if (!m_AngularVelocityHeld)
        m_HeldAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        float velocity = delta / FixedTimeStep2D();
        if (velocity != 0)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(velocity);
    }
    // Damping would eat part of the velocity during the step and leave the turn short of its
    // target.
    m_Body->SetAngularDamping(0);
    m_AngularVelocityHeld = true;
}

// ---- messages

void Rigidbody2D::OnTransformChanged(uint32_t flags)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = RigidbodyManager2D();
    bool messagesOn = manager == nullptr || manager->GetColliderTransformMessagesEnabled();
    // With the manager's messages off, changes are ignored while m_Writing is set, and a sleeping
    // dynamic body is not disturbed. A missing manager counts as messages on.
    if (!messagesOn && (m_Writing || (m_Body->GetType() == b2_dynamicBody && !m_Body->IsAwake())))
        return;
    Transform* transform = TransformOfRigidbody2D(*this);
    if (transform == nullptr)
        return;
    // Stands before the early return below, so a change of parent alone still registers the body
    // again.
    if ((flags & kParentChanged) && manager != nullptr)
        manager->AddRigidbody(*this);
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    bool positionChanged = (flags & kPositionChanged) != 0;
    bool rotationChanged = (flags & kRotationChanged) != 0;
    bool teleport = positionChanged;
    // With interpolation on and a previous pose at hand, a move of at most 0.0001 on both axes is
    // not a teleport: a shift of 0.00005 leaves the body alone, one of 0.01 moves it. The test
    // needs the old m_TransformPose, so it precedes the assignment below.
    if (positionChanged && m_HasPreviousPose && m_Interpolate == kInterpolate &&
        std::fabs(position.x - m_TransformPose.position.x) <= 1e-4f &&
        std::fabs(position.y - m_TransformPose.position.y) <= 1e-4f)
        teleport = false;
    if (!positionChanged && !rotationChanged)
        return;
    m_TransformPose = Pose2D{position, rotation};
    // The part that did not change is read from the body, because the transform may be showing an
    // interpolated pose.
    b2Vec2 newPosition = positionChanged ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
    float newAngle = rotationChanged ? Angle2DOfRotation(rotation) : m_Body->GetAngle();
    if (rotationChanged || teleport)
    {
        // A non-finite pose leaves the body where it was, keeping such values out of the broad
        // phase.
        if (IsFiniteVector2D(newPosition) && std::isfinite(newAngle))
        {
            m_Body->SetTransform(newPosition, newAngle);
            PhysicsQuery2D::BodyMoved(*m_Body);
        }
        RefilterColliders();
        // Every teleport comes here: a body held by nothing skips the call.
        if (m_Constraints != 0 || m_XJoint != nullptr || m_YJoint != nullptr || m_Body->IsFixedRotation())
            UpdateConstraints(false);
    }
    // A move made with messages on ends what was in progress: a teleport drops the interpolation
    // history, and a new rotation ends a held rotation move.
    if (messagesOn)
    {
        if (teleport)
            StoreTransformPoseAsCurrent();
        if (rotationChanged)
            RestoreHeldAngularVelocity();
    }
}

void Rigidbody2D::ApplyRootMotion(AnimatorMoveData& move)
{
    // Without a body the move stays unconsumed, which lets the sender see that nobody applied it.
    if (m_Body == nullptr || move.consumed)
        return;
    if (m_Body->GetType() == b2_kinematicBody)
    {
        // A kinematic body is placed directly; forces and gravity do not act on it.
        b2Vec2 position = m_Body->GetPosition() + b2Vec2(move.deltaPosition.x, move.deltaPosition.y);
        m_Body->SetTransform(position, Angle2DOfRotation(move.rotation));
        PhysicsQuery2D::BodyMoved(*m_Body);
    }
    else
    {
        Transform* transform = TransformOfRigidbody2D(*this);
        Quaternionf worldRotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
        Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0, -9.81f);
        // Cancels the share of gravity the animation replaces. With weight 0.25, mass 2, scale 1
        // and gravity -9.81, the force is +14.715 against a pull of 19.62, so a quarter remains.
        if (m_GravityScale > 0)
            AddForce(gravity * (m_GravityScale * m_Mass * -(1.0f - move.gravityWeight)), 0);
        if (m_Body->GetType() != b2_staticBody)
        {
            TimeManager* time = GetTimeManagerPtr();
            // Without a time manager the factor is 0, so the animation adds no velocity of its
            // own.
            float inverseStep = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            Quaternionf inverse = Inverse(worldRotation);
            b2Vec2 current = m_Body->GetLinearVelocity();
            Vector3f wanted = RotateVectorByQuat(inverse, move.deltaPosition * inverseStep);
            Vector3f had = RotateVectorByQuat(inverse, Vector3f(current.x, current.y, 0));
            // Blended in the transform's local space, so it is the character's own up axis that
            // mixes fall and animation. With weight 0.25, a current -4 and an animated 2 give -1 +
            // 1.5 = 0.5; local x comes from the animation alone.
            wanted.y = move.gravityWeight * had.y + (1.0f - move.gravityWeight) * wanted.y;
            Vector3f velocity = RotateVectorByQuat(worldRotation, wanted);
            if (velocity.x != 0 || velocity.y != 0)
                m_Body->SetAwake(true);
            m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        }
        MoveRotationForStep(Angle2DOfRotation(move.rotation));
    }
    m_Body->SetAwake(true);
    move.consumed = true;
}

// ---- loading

void Rigidbody2D::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // The base class call or CheckConsistency may have led to a body already, hence the test.
    if (m_Body == nullptr && IsActive())
        CreateBody();
    // Pushes loaded fields to a body that may have existed before the load. With bit 0x1 or 0x4
    // set this is skipped; a body made just above has taken its settings from CreateBody.
    if ((awakeMode & 0x5) == 0)
    {
        // SetMass would refuse with a warning under auto-mass, so the mass is recomputed directly.
        if (m_UseAutoMass)
            ResetMassData();
        else
            SetMass(m_Mass);
        m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, 1000000.0f);
        m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, 1000000.0f);
        if (m_Body != nullptr)
        {
            m_Body->SetLinearDamping(m_LinearDrag);
            if (!m_AngularVelocityHeld)
                m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        // Setting the stored value again is not idle: it rebuilds the attached shapes, matches the
        // body type and stops a kinematic body.
        SetIsKinematic(m_IsKinematic);
        StoreTransformPoseAsCurrent();
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepingMode(m_SleepingMode);
    }
    if (awakeMode & 0x4)
        RecreateChildColliders();
    if (awakeMode == 0 || (awakeMode & 0x14) != 0)
        RefilterColliders();
}

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remap pass visits object references, and this class transfers none beyond those of its
    // base.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_UseAutoMass, "m_UseAutoMass", 1);
        // Pads after the single bool so the floats start aligned. The order of these calls is the
        // stored layout, so moving one changes how existing data is read.
        transfer.Align();
        transfer.Transfer(m_Mass, "m_Mass", 1);
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_GravityScale, "m_GravityScale");
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Transfer(m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
        // Data of version 1 or older keeps frozen rotation as a separate bool. It decides the
        // rotation bit in both directions, and the position bits stay as they were read.
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1))
        {
            bool fixedAngle = false;
            transfer.Transfer(fixedAngle, "m_FixedAngle");
            if (fixedAngle)
                m_Constraints |= kFreezeRotation;
            else
                m_Constraints &= ~int32_t(kFreezeRotation);
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(Rigidbody2D)
