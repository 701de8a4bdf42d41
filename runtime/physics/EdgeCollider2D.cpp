/*
 * Turns a list of local points into a row of two-sided Box2D edge segments. Points come in through
 * SetPoints, from an update message carrying polygon paths, from the renderer's bounds or from a
 * default line. SetPoints stores them and asks for a rebuild, and CreateShapes then maps them into
 * the body's space, drops those too close together and hands the segments over as fixtures. When
 * fewer than two usable points remain, the shape state is set to failed and nothing is built.
 */
#include "runtime/physics/EdgeCollider2D.h"

#include <cmath>

#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
// Points closer than this (squared) to the last point kept make no segment.
constexpr float kEdgePointSpacing = 5.025e-5f;

// Only the first path is used; the others are ignored. The path is taken as an open line, so no
// segment joins its last point to its first.
void HandleEdgeColliderUpdate(Object* receiver, int, MessageData& data)
{
    const auto* paths = static_cast<const dynamic_array<Polygon2D::Path>*>(data.pointerValue);
    if (paths == nullptr || paths->empty())
        return;
    const Polygon2D::Path& first = (*paths)[0];
    static_cast<EdgeCollider2D*>(receiver)->SetPoints(first.data(), first.size());
}

void InitializeEdgeCollider2D()
{
    AddMessageHandler(EdgeCollider2D::kClassID, kOnUpdateCollider2D, &HandleEdgeColliderUpdate,
                      kOnUpdateCollider2D.parameterType);
}

void SetDefaultEdgePoints(dynamic_array<Vector2f>& points)
{
    points.clear();
    points.push_back(Vector2f(-0.5f, 0));
    points.push_back(Vector2f(0.5f, 0));
}
} // namespace

IMPLEMENT_OBJECT_CLASS(EdgeCollider2D, &InitializeEdgeCollider2D, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Points(kMemPhysics2D)
{
}

EdgeCollider2D::~EdgeCollider2D() = default;

void EdgeCollider2D::Reset()
{
    Super::Reset();
    SetDefaultEdgePoints(m_Points);
}

void EdgeCollider2D::FitToRenderer()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() == nullptr || !GetLocalRendererBounds(GetGameObject(), centre, extents))
        return;
    // A flat line through the centre: centre (1, 2) with an x extent of 0.5 gives (0.5, 2) to
    // (1.5, 2). The height of the bounds is not used.
    if (extents.x >= kEdgePointSpacing)
    {
        const Vector2f points[2] = {Vector2f(centre.x - extents.x, centre.y),
                                    Vector2f(centre.x + extents.x, centre.y)};
        SetPoints(points, 2);
    }
    else
        SetDefaultEdgePoints(m_Points);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, uint64_t count)
{
    if (points == nullptr || count < 2)
        return false;
    // The old points go before the new ones are copied, so the caller's pointer must not lead into
    // m_Points.
    m_Points.clear();
    m_Points.insert(m_Points.end(), points, points + count);
    RecreateShapes(true, nullptr);
    return true;
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (m_Points.size() < 2)
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    Matrix4x4f matrix;
    Vector3f bodyScale;
    b2Body* body = GetBodyAndShapeMatrix(excluded, matrix, bodyScale);
    dynamic_array<Vector2f> kept(kMemTempAlloc);
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        // The offset is added before the matrix, so it is scaled and rotated along with the
        // points.
        Vector2f mapped = MapPoint(matrix, point + m_Offset);
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y))
        {
            // Non-finite bounds would poison the broad phase: nothing is built.
            SetShapeState(kShapeStateFailed);
            return;
        }
        // Distance is measured from the last point kept, so a run of tiny steps adds up instead of
        // vanishing. With x at 0, 0.005 and 0.01, the second is dropped (0.000025 squared) and the
        // third is kept (0.0001).
        if (kept.empty() || SqrMagnitude(mapped - kept.back()) > kEdgePointSpacing)
            kept.push_back(mapped);
    }
    if (kept.size() < 2)
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    // Separate two-sided segments: the library's chains collide on one side only.
    const float radius = GetBox2DTunables().polygonRadius;
    dynamic_array<b2EdgeShape> edges(kMemTempAlloc);
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    // Sized once, before addresses are taken: shapes points into this array, and growing it later
    // could move the edges. N kept points make N - 1 edges.
    edges.resize_initialized(kept.size() - 1);
    shapes.reserve(edges.size());
    for (uint64_t i = 0; i + 1 < kept.size(); ++i)
    {
        edges[i].SetTwoSided(b2Vec2(kept[i].x, kept[i].y), b2Vec2(kept[i + 1].x, kept[i + 1].y));
        edges[i].m_radius = radius;
        shapes.push_back(&edges[i]);
    }
    b2FixtureDef def;
    InitializeFixtureDef2D(def);
    // Box2D clones a shape when it creates a fixture from it, so the edges can live in temporary
    // memory.
    CreateFixtures(matrix, bodyScale, def, body, shapes.data(), int(shapes.size()));
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Plain coordinates hold no object references, so a transfer that only remaps references skips
    // them.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Points, "m_Points", 0x10);
}
INSTANTIATE_OBJECT_TRANSFER(EdgeCollider2D)
