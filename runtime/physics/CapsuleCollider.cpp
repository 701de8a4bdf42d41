/*
 * Maps a radius, a full height and an axis index onto a physics kit capsule, which is described by
 * a radius and half the length of its straight part. GetScaledDimensions does that conversion for
 * creation, scale changes, the setters and the bounds. The unrotated capsule lies along x, so the
 * direction also has to enter the pose, through AxisRotation. Changes of centre or direction are
 * passed on with TransformChanged, those of radius or height with SetGeometry.
 */
#include "runtime/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/RendererBounds.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

IMPLEMENT_OBJECT_CLASS(CapsuleCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

namespace
{
// A direction outside 0..2 would index past the scale vector.
int32_t ClampDirection(int32_t direction)
{
    return std::clamp(direction, 0, 2);
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

// Gives the quarter turn that lays the capsule's x axis along y (1) or z (2); 0.70710677 is the
// sine and cosine of half that angle. Which end points up does not matter, as the capsule is
// symmetric.
Quaternionf CapsuleCollider::AxisRotation(int direction)
{
    switch (direction)
    {
    case 2:
        return Quaternionf(0, 0.70710677f, 0, 0.70710677f);
    case 1:
        return Quaternionf(0, 0, -0.70710677f, 0.70710677f);
    default:
        return Quaternionf::identity;
    }
}

// The radius scales by the larger of the two cross axes, the height by its own axis, and both caps
// are then taken off the height. With radius 0.5, height 2, direction 1 and scale (1, 3, 2), the
// radius is 0.5 * 2 = 1 and the length 6 - 2 = 4.
void CapsuleCollider::GetScaledDimensions(float& radius, float& length) const
{
    Vector3f s = GetGameObject().FindTransform()->GetWorldScaleLossy();
    int d = ClampDirection(m_Direction);
    int a = (d + 1) % 3, b = (d + 2) % 3;
    float r = m_Radius * std::max(std::fabs(s[a]), std::fabs(s[b]));
    length = std::max(std::fabs(m_Height * s[d]), 1e-5f) - 2 * r;
    // A height below the diameter leaves a negative length; the floor then makes the capsule
    // almost a sphere.
    if (length < 1e-5f)
        length = 1e-5f;
    radius = std::max(r, 1e-5f);
}

void CapsuleCollider::Create(Rigidbody* ignoreBody)
{
    if (m_Shape != nullptr)
        Cleanup();
    float radius, length;
    GetScaledDimensions(radius, length);
    CreateWithGeometry(physkit::Geometry::Capsule(radius, length / 2), ignoreBody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    float radius, length;
    GetScaledDimensions(radius, length);
    physkit::Geometry geometry = m_Shape->GetGeometry();
    geometry.radius = radius;
    geometry.halfHeight = length / 2;
    m_Shape->SetGeometry(geometry);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // Only the radius: the half height stays until the next rebuild.
    float scaledRadius, length;
    GetScaledDimensions(scaledRadius, length);
    physkit::Geometry geometry = m_Shape->GetGeometry();
    geometry.radius = scaledRadius;
    m_Shape->SetGeometry(geometry);
    UpdateBodyMass();
}

void CapsuleCollider::FitToRenderer()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() != nullptr && GetLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // The wider horizontal extent sets the radius: extents (0.5, 1, 0.3) give radius 0.5 and
        // height 2.
        SetRadius(std::max(extents.x, extents.z));
        SetHeight(2.0f * extents.y);
        SetCenter(centre);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f::zero);
    }
    // Upright, along the bounds' height.
    m_Direction = 1;
    // m_Direction was written without SetDirection, so the change of pose has to be passed on
    // here.
    TransformChanged(0x80000000u);
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    float radius, length;
    GetScaledDimensions(radius, length);
    physkit::Geometry geometry = m_Shape->GetGeometry();
    geometry.halfHeight = length / 2;
    m_Shape->SetGeometry(geometry);
    UpdateBodyMass();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(0x80000003u);
}

void CapsuleCollider::SetDirection(int direction)
{
    // Clamped before the comparison, so that asking for 7 while the direction is 2 counts as no
    // change.
    direction = ClampDirection(direction);
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    TransformChanged(0x80000000u);
}

void CapsuleCollider::GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const
{
    GetCenteredWorldPlacement(*GetGameObject().FindTransform(), m_Center, AxisRotation(m_Direction), position,
                              rotation);
}

// With a shape, the box is computed from the collider's own values: the half segment along its
// axis, turned into world space, plus the radius on each side. An unrotated upright capsule of
// length 4 and radius 1 gets extents (1, 3, 1).
AABB CapsuleCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float radius, length;
    GetScaledDimensions(radius, length);
    const Transform& transform = *GetGameObject().FindTransform();
    Vector3f axis = Vector3f::zero;
    axis[ClampDirection(m_Direction)] = length / 2;
    Vector3f v = Abs(transform.TransformDirection(axis));
    return AABB(transform.TransformPoint(m_Center), v + Vector3f(radius, radius, radius));
}

void CapsuleCollider::OnLoaded(int awakeMode)
{
    // GetShapeWorldPlacement hands m_Direction to AxisRotation unclamped, where 5 would mean x,
    // while GetScaledDimensions would measure along z. Clamping first keeps the two in agreement.
    m_Direction = ClampDirection(m_Direction);
    if (m_Shape != nullptr)
    {
        float radius = m_Radius, height = m_Height;
        Vector3f center = m_Center;
        // Forces SetRadius past its equality check: a radius of 0.5 becomes -1.5 first. SetRadius
        // leaves the half height alone, so SetHeight must run as well to bring it in line with the
        // loaded values.
        m_Radius = -radius - 1;
        SetRadius(radius);
        m_Height = -height - 1;
        SetHeight(height);
        m_Center = center + Vector3f::one;
        SetCenter(center);
        TransformChanged(0x80000000u);
    }
    Super::OnLoaded(awakeMode);
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
    // Clamped on reading too, so the direction is in range even before OnLoaded runs.
    if constexpr (TransferFunction::IsReading())
        m_Direction = ClampDirection(m_Direction);
}
INSTANTIATE_OBJECT_TRANSFER(CapsuleCollider)
