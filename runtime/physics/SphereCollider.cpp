/*
 * Turns a local radius and center into a sphere shape of the physics library and keeps that shape
 * in step with the two fields. The setters store the value first and touch the shape only when one
 * exists, so they can be used before Create. Create and ScaleChanged both take their size from
 * GetScaledRadius, so a rebuilt shape and a resized one agree.
 */
#include "runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/RendererBounds.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

IMPLEMENT_OBJECT_CLASS(SphereCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

SphereCollider::~SphereCollider() = default;

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::FitToRenderer()
{
    Vector3f centre, extents;
    // The null test comes first, so GetGameObject is reached only with a game object present.
    // Extents of 1, 2 and 0.5 give radius 2, which reaches the farthest face but not the corners
    // of the box.
    if (GetGameObjectPtr() != nullptr && GetLocalRendererBounds(GetGameObject(), centre, extents))
    {
        SetRadius(std::max(extents.x, std::max(extents.y, extents.z)));
        SetCenter(centre);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f::zero);
}

float SphereCollider::GetScaledRadius() const
{
    Vector3f s = Abs(GetGameObject().FindTransform()->GetWorldScaleLossy());
    // Radius 0.5 under scale (1, -3, 2) gives 1.5. A zero radius or an all-zero scale gives 1e-5.
    return std::max(std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))), 1e-5f);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetGameObject().FindTransform()->TransformPoint(m_Center);
}

void SphereCollider::Create(Rigidbody* ignoreBody)
{
    if (m_Shape != nullptr)
        Cleanup();
    CreateWithGeometry(physkit::Geometry::Sphere(GetScaledRadius()), ignoreBody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    physkit::Geometry geometry = m_Shape->GetGeometry();
    geometry.radius = GetScaledRadius();
    m_Shape->SetGeometry(geometry);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    // Comes after the resize, so the shape already has its new radius here.
    UpdateBodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(0x80000003u);
}

void SphereCollider::GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const
{
    GetCenteredWorldPlacement(*GetGameObject().FindTransform(), m_Center, Quaternionf::identity, position,
                              rotation);
}

AABB SphereCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r = GetScaledRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}

void SphereCollider::OnLoaded(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        float radius = m_Radius;
        Vector3f center = m_Center;
        // Both setters return early on an equal value, so each field is first moved off its loaded
        // one: radius 0.5 becomes -1.5, center 0 becomes 1. The setter then passes the loaded
        // value on to the existing shape.
        m_Radius = -radius - 1;
        SetRadius(radius);
        m_Center = center + Vector3f::one;
        SetCenter(center);
    }
    Super::OnLoaded(awakeMode);
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Center, "m_Center");
}
INSTANTIATE_OBJECT_TRANSFER(SphereCollider)
