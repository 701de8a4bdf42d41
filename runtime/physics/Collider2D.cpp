#include "runtime/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
void HandleCollider2DTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

void HandleCollider2DLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->RefilterShapes();
}

void HandleCollider2DAddedComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnComponentAdded(static_cast<Component*>(data.pointerValue));
}

void HandleCollider2DRemovedComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnComponentRemoved(static_cast<Component*>(data.pointerValue));
}

void InitializeCollider2D()
{
    AddMessageHandler(Collider2D::kClassID, kOnTransformChanged, &HandleCollider2DTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Collider2D::kClassID, kOnLayersChanged, &HandleCollider2DLayersChanged, 0);
    AddMessageHandler(Collider2D::kClassID, kOnDidAddComponent, &HandleCollider2DAddedComponent,
                      kOnDidAddComponent.parameterType);
    AddMessageHandler(Collider2D::kClassID, kOnDidRemoveComponent, &HandleCollider2DRemovedComponent,
                      kOnDidRemoveComponent.parameterType);
}

bool IsEffector2D(const Component* component)
{
    return component != nullptr && IsDerivedFrom(component->GetClassID(), ClassID::kEffector2D);
}

// θ of a transform: the angle its world rotation turns about z.
float AngleOfTransform2D(const Transform& transform)
{
    return Angle2DOfRotation(transform.GetRotation());
}

// The rotation about z by angle (column-major, no translation).
Matrix4x4f RotationAboutZMatrix(float angle)
{
    Matrix4x4f m;
    m.SetIdentity();
    float c = std::cos(angle), s = std::sin(angle);
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    return m;
}

Rigidbody2D* RigidbodyOwningBody(const b2Body* body)
{
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

bool ActiveRigidbody2DOn(GameObject& gameObject, Rigidbody2D* excluded, Rigidbody2D*& out)
{
    auto* body = static_cast<Rigidbody2D*>(gameObject.FindComponentExact(Rigidbody2D::kClassID));
    if (body == nullptr || body == excluded || !gameObject.IsActive() || body->GetBody() == nullptr)
        return false;
    out = body;
    return true;
}

Physics2DManager* ColliderManager2D()
{
    return static_cast<Physics2DManager*>(GetPhysics2DManager());
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Collider2D, &InitializeCollider2D, nullptr, nullptr)

void InitializeFixtureDef2D(b2FixtureDef& def)
{
    def = b2FixtureDef();
    def.friction = 0.2f;
    def.restitution = 0;
    def.density = 0;
    def.isSensor = false;
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Fixtures(kMemPhysics2D), m_BodyScale(1, 1, 1)
{
    m_ShapeMatrix.SetIdentity();
}

Collider2D::~Collider2D()
{
    DestroyShapes(false);
}

void Collider2D::ReleaseOnMainThread()
{
    DestroyShapes(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderPairs(this);
    Super::ReleaseOnMainThread();
}

uint32_t Collider2D::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_Offset = Vector2f::zero;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_Density >= 0))
        m_Density = 0;
    else if (m_Density > 1000000.0f)
        m_Density = 1000000.0f;
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f::zero;
}

void Collider2D::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (awakeMode == 0 || (awakeMode & 0x14) != 0)
    {
        RecreateShapes(true, nullptr);
        if (Rigidbody2D* body = RigidbodyOwningBody(GetShapeBody()))
            body->SetSleeping(false);
    }
    m_Effector = nullptr;
    for (int i = 0; i < gameObject->GetComponentCount() && m_Effector == nullptr; ++i)
        if (IsEffector2D(gameObject->GetComponentAt(i)))
            m_Effector = gameObject->GetComponentAt(i);
}

void Collider2D::AddToManager()
{
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyShapes(false);
}

void Collider2D::Deactivate(int mode)
{
    Super::Deactivate(mode);
    DestroyShapes(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderPairs(this);
}

// ---- the shapes

Vector2f Collider2D::MapPoint(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

b2Body* Collider2D::GetBodyAndShapeMatrix(Rigidbody2D* excluded, Matrix4x4f& matrix,
                                          Vector3f& bodyScale) const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    bodyScale = Vector3f(1, 1, 1);
    if (transform == nullptr)
    {
        matrix.SetIdentity();
        return GetGroundBody();
    }
    Matrix4x4f world = transform->GetLocalToWorldMatrix();
    Rigidbody2D* body = nullptr;
    if (ActiveRigidbody2DOn(*gameObject, excluded, body))
    {
        matrix = RotationAboutZMatrix(-AngleOfTransform2D(*transform));
        matrix *= world;
        matrix.Get(0, 3) = 0;
        matrix.Get(1, 3) = 0;
        matrix.Get(2, 3) = 0;
        bodyScale = transform->GetLocalScale();
        return body->GetBody();
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        if (owner == nullptr || !ActiveRigidbody2DOn(*owner, excluded, body))
            continue;
        // The inverse of the ancestor's rigid frame (its z translation
        // included), times the collider's world matrix.
        Vector3f p = parent->GetPosition();
        Matrix4x4f inverse = RotationAboutZMatrix(-AngleOfTransform2D(*parent));
        Vector3f moved = inverse.MultiplyVector3(p);
        inverse.Get(0, 3) = -moved.x;
        inverse.Get(1, 3) = -moved.y;
        inverse.Get(2, 3) = -moved.z;
        matrix = inverse;
        matrix *= world;
        bodyScale = parent->GetLocalScale();
        return body->GetBody();
    }
    matrix = world;
    return GetGroundBody();
}

void Collider2D::CreateFixtures(const Matrix4x4f& matrix, const Vector3f& bodyScale, b2FixtureDef& def,
                                b2Body* body, const b2Shape* const* shapes, int shapeCount)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !GetEnabled() || body == nullptr)
        return;
    b2World* world = GetBox2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    GetFrictionAndBounciness(def.friction, def.restitution);
    Rigidbody2D* owner = RigidbodyOwningBody(body);
    float density = owner != nullptr && owner->GetUseAutoMass() ? m_Density : 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.isSensor = m_IsTrigger;
    def.restitutionThreshold = GetBox2DTunables().velocityThreshold;
    // Made without density and given it afterwards, so that the library does
    // not reset the body's mass once per fixture.
    def.density = 0;
    if (shapes == nullptr)
    {
        if (b2Fixture* fixture = body->CreateFixture(&def))
            m_Fixtures.push_back(fixture);
    }
    else
    {
        m_Fixtures.reserve(m_Fixtures.size() + uint64_t(shapeCount));
        for (int i = 0; i < shapeCount; ++i)
        {
            def.shape = shapes[i];
            if (b2Fixture* fixture = body->CreateFixture(&def))
                m_Fixtures.push_back(fixture);
        }
    }
    PhysicsQuery2D::WorldChanged();
    for (b2Fixture* fixture : m_Fixtures)
        fixture->SetDensity(density);
    if (owner != nullptr)
        owner->ResetMassData();
    else
        body->ResetMassData();
    m_ShapeMatrix = matrix;
    m_BodyScale = bodyScale;
}

void Collider2D::DestroyShapes(bool changed)
{
    if (!m_Fixtures.empty())
    {
        if (CollisionListener2D* listener = GetCollisionListener2D())
            listener->SetColliderPairsState(this, changed ? kPairChanged : kPairRemoved);
        b2Body* body = m_Fixtures[0]->GetBody();
        // Destroying a fixture ends its contacts through the listener; the
        // collider shows no fixtures by then.
        dynamic_array<b2Fixture*> fixtures(kMemTempAlloc);
        fixtures.insert(fixtures.end(), m_Fixtures.data(), m_Fixtures.data() + m_Fixtures.size());
        m_Fixtures.clear();
        b2World* world = GetBox2DWorld();
        if (world != nullptr && !world->IsLocked())
        {
            for (b2Fixture* fixture : fixtures)
                body->DestroyFixture(fixture);
            PhysicsQuery2D::WorldChanged();
            if (Rigidbody2D* owner = RigidbodyOwningBody(body))
                owner->ResetMassData();
        }
    }
    m_ShapeState = kShapeStateNone;
    m_ShapeMatrix.SetIdentity();
}

void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear();
    m_ShapeState = kShapeStateNone;
    m_ShapeMatrix.SetIdentity();
}

void Collider2D::RecreateShapes(bool changed, Rigidbody2D* excluded)
{
    WakeTouchingBodies();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        DestroyShapes(false);
        return;
    }
    DestroyShapes(changed && GetEnabled());
    if (GetEnabled())
        CreateShapes(excluded);
}

void Collider2D::WakeTouchingBodies()
{
    b2Body* body = GetShapeBody();
    if (body == nullptr)
        return;
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
    {
        edge->contact->GetFixtureA()->GetBody()->SetAwake(true);
        edge->contact->GetFixtureB()->GetBody()->SetAwake(true);
    }
}

void Collider2D::RefilterShapes()
{
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    if (!m_Fixtures.empty())
        m_Fixtures[0]->GetBody()->SetAwake(true);
}

b2Body* Collider2D::GetShapeBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

// ---- properties

void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->GetDefaultMaterial();
    friction = material != nullptr ? material->GetFriction() : 0.4f;
    bounciness = material != nullptr ? material->GetBounciness() : 0.0f;
}

void Collider2D::SetMaterial(int32_t instanceID)
{
    if (instanceID == m_Material.GetInstanceID())
        return;
    m_Material = PPtr<PhysicsMaterial2D>(instanceID);
    ApplyMaterialToShapes();
}

void Collider2D::ApplyMaterialToShapes()
{
    float friction, bounciness;
    GetFrictionAndBounciness(friction, bounciness);
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    if (SqrMagnitude(offset - m_Offset) <= 1e-10f)
        return;
    m_Offset = offset;
    RecreateShapes(true, nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    if (!m_Fixtures.empty())
        RecreateShapes(true, nullptr);
}

void Collider2D::SetDensity(float density)
{
    m_Density = std::clamp(density, 0.0f, 1000000.0f);
    if (!m_Fixtures.empty())
        RecreateShapes(true, nullptr);
}

// ---- queries

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    if (Rigidbody2D* owner = RigidbodyOwningBody(GetShapeBody()))
        return owner;
    if (!search || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (GameObject* at = GetGameObjectPtr(); at != nullptr;)
    {
        if (auto* body = static_cast<Rigidbody2D*>(at->FindComponentExact(Rigidbody2D::kClassID)))
            return body;
        Transform* transform = at->FindTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        at = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

float Collider2D::GetDepth() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// ---- messages

void Collider2D::OnTransformChanged(uint32_t flags)
{
    Physics2DManager* manager = ColliderManager2D();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetColliderTransformMessagesEnabled()))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (flags & kParentChanged)
    {
        if (RigidbodyOwningBody(GetShapeBody()) != FindRigidbody2D(*gameObject, nullptr))
        {
            RecreateShapes(true, nullptr);
            return;
        }
    }
    // Moving the object that holds the body carries its shapes along: their
    // frame in the body is its rotation and scale alone, which a move of it
    // or of its parents leaves as they were (a walking crowd sends this for
    // every step of every member).
    constexpr uint32_t kMovedOnly = kPositionChanged | kChangedThroughAncestor;
    if ((flags & ~kMovedOnly) == 0)
    {
        // Most often the shapes are on the body of the object's own
        // Rigidbody2D, which the body names: no search of the components.
        const b2Body* shapeBody = GetShapeBody();
        if (const Rigidbody2D* owner = RigidbodyOwningBody(shapeBody);
            owner != nullptr && owner->GetGameObjectPtr() == gameObject && owner->GetBody() == shapeBody &&
            gameObject->IsActive())
            return;
        Rigidbody2D* holder = nullptr;
        if (ActiveRigidbody2DOn(*gameObject, nullptr, holder) && holder->GetBody() == GetShapeBody())
            return;
    }
    Matrix4x4f matrix;
    Vector3f scale;
    GetBodyAndShapeMatrix(nullptr, matrix, scale);
    bool same = SqrMagnitude(scale - m_BodyScale) <= 1e-10f;
    for (int i = 0; i < 16 && same; ++i)
        same = std::fabs(matrix[i] - m_ShapeMatrix[i]) <= 1e-5f;
    if (same)
        return;
    if (flags & (kPositionChanged | kRotationChanged | kScaleChanged))
        RecreateShapes(true, nullptr);
}

void Collider2D::OnComponentAdded(Component* component)
{
    if (IsEffector2D(component))
        m_Effector = component;
}

void Collider2D::OnComponentRemoved(Component* component)
{
    if (m_Effector != nullptr && IsEffector2D(component))
        m_Effector = nullptr;
}
