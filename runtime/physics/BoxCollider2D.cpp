/*
 * Builds a Box2D polygon fixture from a size and an offset. The four corners go through the matrix
 * from GetBodyAndShapeMatrix before the polygon is made, so the placement is baked into its
 * points. A new size therefore means rebuilding the shapes, which SetSize requests, while
 * FitToRenderer, CheckConsistency and Transfer only store values.
 */
#include "runtime/physics/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider2D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

BoxCollider2D::~BoxCollider2D() = default;

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1, 1);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Tested before the minimum is applied, because std::max with NaN as its first argument
    // returns NaN. One bad component resets both: (NaN, 3) becomes (1, 1), while (0, 3) becomes
    // (0.0001, 3).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1, 1);
    else
        m_Size = Vector2f(std::max(m_Size.x, 0.0001f), std::max(m_Size.y, 0.0001f));
}

void BoxCollider2D::FitToRenderer()
{
    Vector3f centre, extents;
    // Without bounds the size and offset stay as they are; there is no fallback to a unit box.
    if (GetGameObjectPtr() == nullptr || !GetLocalRendererBounds(GetGameObject(), centre, extents))
        return;
    m_Size = Vector2f(2 * extents.x, 2 * extents.y);
    m_Offset = Vector2f(centre.x, centre.y);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // Compares squared length, so a change of up to about 0.00001 does not cause a rebuild.
    if (SqrMagnitude(size - m_Size) <= 1e-10f)
        return;
    m_Size = Vector2f(std::max(size.x, 0.0001f), std::max(size.y, 0.0001f));
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    Matrix4x4f matrix;
    Vector3f bodyScale;
    b2Body* body = GetBodyAndShapeMatrix(excluded, matrix, bodyScale);
    Vector2f half = m_Size * 0.5f;
    const Vector2f corners[4] = {
        MapPoint(matrix, Vector2f(m_Offset.x - half.x, m_Offset.y - half.y)),
        MapPoint(matrix, Vector2f(m_Offset.x + half.x, m_Offset.y - half.y)),
        MapPoint(matrix, Vector2f(m_Offset.x + half.x, m_Offset.y + half.y)),
        MapPoint(matrix, Vector2f(m_Offset.x - half.x, m_Offset.y + half.y)),
    };
    // A matrix that flattens the box makes corners coincide, and b2PolygonShape::Set expects a
    // polygon with area, so this check has to come before it.
    if (!IsValidBox2DPolygon(corners, 4))
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.Set(points, 4);
    // The b2PolygonShape constructor fills in the compiled radius, so the project's value is
    // written over it.
    shape.m_radius = GetBox2DTunables().polygonRadius;
    b2FixtureDef def;
    InitializeFixtureDef2D(def);
    def.shape = &shape;
    CreateFixtures(matrix, bodyScale, def, body, nullptr, 0);
}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Size, "m_Size");
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1))
        {
            // Data of version 1 or older holds the offset under this name, so it replaces what
            // Super::Transfer left in m_Offset.
            transfer.Transfer(m_Offset, "m_Center");
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f::zero;
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(BoxCollider2D)
