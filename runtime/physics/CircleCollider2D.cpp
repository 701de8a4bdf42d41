/*
 * Turns a local radius and offset into a Box2D circle in the space of the body that the base class
 * picks. Editing and fitting clamp the radius at once, while a value read by Transfer is clamped
 * in CheckConsistency. SetRadius rebuilds existing shapes through RecreateShapes, and CreateShapes
 * applies the transform's scale and clamps once more.
 */
#include "runtime/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

IMPLEMENT_OBJECT_CLASS(CircleCollider2D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

namespace
{
float ClampCircleRadius(float radius)
{
    // Written as a greater-than test so that NaN fails it and becomes 0.0001; infinity is cut to
    // 1000000.
    return radius > 0.0001f ? std::min(radius, 1000000.0f) : 0.0001f;
}
} // namespace

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

CircleCollider2D::~CircleCollider2D() = default;

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampCircleRadius(m_Radius);
}

void CircleCollider2D::FitToRenderer()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() == nullptr || !GetLocalRendererBounds(GetGameObject(), centre, extents))
        return;
    m_Radius = ClampCircleRadius(std::max(extents.x, extents.y));
    m_Offset = Vector2f(centre.x, centre.y);
}

void CircleCollider2D::SetRadius(float radius)
{
    // Clamped before the comparison, so passing -3 to a collider already at 0.0001 rebuilds
    // nothing.
    radius = ClampCircleRadius(radius);
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    RecreateShapes(true, nullptr);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr || !gameObject->IsActive())
        return;
    Matrix4x4f matrix;
    Vector3f bodyScale;
    b2Body* body = GetBodyAndShapeMatrix(excluded, matrix, bodyScale);
    Vector2f centre = MapPoint(matrix, m_Offset);
    Vector3f scale = transform->GetWorldScaleLossy();
    // Absolute values keep a mirrored transform from giving a negative radius: 0.5 at scale (2,
    // -3) becomes 1.5.
    float radius = ClampCircleRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    // A damaged transform would hand the broad phase non-finite bounds.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius))
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    // Box2D clones the shape when it makes a fixture, so a local one is enough.
    b2CircleShape shape;
    shape.m_p.Set(centre.x, centre.y);
    shape.m_radius = radius;
    b2FixtureDef def;
    InitializeFixtureDef2D(def);
    def.shape = &shape;
    CreateFixtures(matrix, bodyScale, def, body, nullptr, 0);
}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Radius, "m_Radius");
        // Data of version 1 holds the offset as m_Center. Reading it after Super::Transfer lets it
        // replace whatever the base left in m_Offset.
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1))
        {
            transfer.Transfer(m_Offset, "m_Center");
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f::zero;
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(CircleCollider2D)
