/*
 * Builds a 2-D collider from outline paths by cutting them into convex pieces the physics library
 * accepts. SetPoints and SetPaths store the outline in m_Points and ask for the shapes to be
 * recreated. CreateShapes fetches the body and matrix, has DecomposePolygon map and tessellate the
 * paths, and hands the pieces to CreateFixtures. IsValidBox2DPolygon rehearses the library's hull
 * construction on each piece, so that a degenerate one is dropped before the library sees it.
 */
#include "runtime/physics/PolygonCollider2D.h"

#include <cmath>

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "platform/tessellator/PolygonTessellator.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
// The library welds points closer than half its linear slop (squared).
constexpr float kWeldDistance = 6.25e-6f;
// The library's polygon limit: the tessellator's pieces are never cut again.
constexpr int kMaxPieceVertices = 8;
// A point farther than this (squared, in body space) makes its path unusable.
constexpr float kFarthestPoint = 1e12f;

void HandlePolygonColliderUpdate(Object* receiver, int, MessageData& data)
{
    // A null or empty path list is ignored, so the collider keeps the outline it had.
    const auto* paths = static_cast<const dynamic_array<Polygon2D::Path>*>(data.pointerValue);
    if (paths == nullptr || paths->empty())
        return;
    static_cast<PolygonCollider2D*>(receiver)->SetPaths(*paths);
}

void InitializePolygonCollider2D()
{
    AddMessageHandler(PolygonCollider2D::kClassID, kOnUpdateCollider2D, &HandlePolygonColliderUpdate,
                      kOnUpdateCollider2D.parameterType);
}

float Cross2D(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(PolygonCollider2D, &InitializePolygonCollider2D, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

bool IsValidBox2DPolygon(const Vector2f* points, int count)
{
    if (points == nullptr || count < 3 || count > kMaxPieceVertices)
        return false;
    Vector2f kept[kMaxPieceVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        // The library would keep a non-finite point through its weld and
        // build a broken hull from it.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
        // Compares with the points kept so far, not just the last one: 0.002 apart gives 4e-6 and
        // the later point is dropped, 0.003 gives 9e-6 and it stays.
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            unique = SqrMagnitude(points[i] - kept[j]) >= kWeldDistance;
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
        return false;

    // Gift wrapping from the rightmost point, as the library builds its hull.
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[kMaxPieceVertices];
    int hullCount = 0;
    for (int current = start;;)
    {
        // Non-finite points never let the wrap come home; the cap ends it.
        if (hullCount == kMaxPieceVertices)
            return false;
        hull[hullCount++] = current;
        int candidate = 0;
        for (int j = 1; j < n; ++j)
        {
            // Measured from current to itself, r would be zero and decide nothing, so the next
            // point takes its place.
            if (candidate == current)
            {
                candidate = j;
                continue;
            }
            Vector2f r = kept[candidate] - kept[current];
            Vector2f v = kept[j] - kept[current];
            float c = Cross2D(r, v);
            // A negative cross product puts j clockwise of the candidate, so the outermost point
            // wins and the hull runs counter-clockwise; on a tie the farther point wins, which
            // drops points inside a straight edge. For the square (0,0), (1,0), (1,1), (0,1) the
            // wrap starts at (1,0): (1,1) gives -1 against (0,0) and replaces it, then (0,1) gives
            // 1 and does not.
            if (c < 0 || (c == 0 && SqrMagnitude(v) > SqrMagnitude(r)))
                candidate = j;
        }
        current = candidate;
        // Tested before the cap comes round again, so a hull that uses all 8 points still closes
        // normally.
        if (candidate == start)
            break;
    }
    // Points on one line end here: (0,0), (1,0), (2,0) wrap from (2,0) to (0,0) and back, a hull
    // of two.
    if (hullCount < 3)
        return false;
    float area = 0;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        if (!(SqrMagnitude(b - a) > 1.4210855e-14f))
            return false;
        // The shoelace sum is positive for a counter-clockwise hull, so a lower bound is enough to
        // reject slivers.
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    return std::isfinite(area) && area > 1.1920929e-7f;
}

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::Reset()
{
    Super::Reset();
    m_Points.Clear();
}

// The sprite's outline comes first; without a sprite, or if it yields no path, a pentagon stands
// in. Unlike SetPoints and SetPaths, this does not ask for the shapes to be recreated.
void PolygonCollider2D::FitToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* spriteRenderer =
        static_cast<SpriteRenderer*>(gameObject->FindComponentExact(SpriteRenderer::kClassID));
    if (Sprite* sprite = spriteRenderer != nullptr ? spriteRenderer->GetSprite() : nullptr)
    {
        m_Points.GenerateFromSprite(*sprite, Vector2f::zero, 200, true, 0.25f);
        if (m_Points.GetPathCount() > 0)
            return;
    }
    Vector3f centre, extents;
    if (GetLocalRendererBounds(*gameObject, centre, extents))
    {
        float radius = std::max(extents.x, extents.y);
        // Extents of (2, 0.5) give a radius of 2 and zero extents fall back to 1; the negated test
        // catches a NaN radius as well.
        if (!(radius > 0))
            radius = 1;
        m_Points.GenerateNGon(5, Vector2f(radius, radius), Vector2f(centre.x, centre.y));
    }
    else
        m_Points.GenerateNGon(5, Vector2f(1, 1), Vector2f::zero);
}

void PolygonCollider2D::SetPoints(const Vector2f* points, uint64_t count)
{
    m_Points.SetPoints(points, count);
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::SetPaths(const dynamic_array<Polygon2D::Path>& paths)
{
    m_Points.SetPathCount(int(paths.size()));
    for (uint64_t i = 0; i < paths.size(); ++i)
        m_Points.SetPath(int(i), paths[i]);
    RecreateShapes(true, nullptr);
}

// Adds the collider's offset before applying the matrix. One unusable point leaves out empty,
// which makes DecomposePolygon skip that path but still use the others.
void PolygonCollider2D::TransformPath(const Matrix4x4f& m, const Polygon2D::Path& path,
                                      dynamic_array<Vector2f>& out) const
{
    out.clear();
    out.reserve(path.size());
    for (const Vector2f& point : path)
    {
        float x = point.x + m_Offset.x, y = point.y + m_Offset.y;
        Vector2f mapped = MapPoint(m, Vector2f(x, y));
        // The depth the matrix gives the point counts towards its distance although the shape is
        // flat; the limit comes to 1e6 units from the body's origin.
        float z = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 3);
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(z) ||
            mapped.x * mapped.x + mapped.y * mapped.y + z * z > kFarthestPoint)
        {
            out.clear();
            return;
        }
        if (out.empty() || SqrMagnitude(mapped - out.back()) > kWeldDistance)
            out.push_back(mapped);
    }
}

bool PolygonCollider2D::DecomposePolygon(const Matrix4x4f& matrix, dynamic_array<b2PolygonShape>& pieces)
{
    pieces.clear();
    PolygonTessellator* tessellator = CreatePolygonTessellator();
    if (tessellator == nullptr)
        return false;
    bool anyContour = false;
    dynamic_array<Vector2f> mapped(kMemTempAlloc);
    for (int i = 0; i < m_Points.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = m_Points.GetPath(i);
        if (path.size() < 3)
            continue;
        TransformPath(matrix, path, mapped);
        if (mapped.size() < 3)
            continue;
        AddPolygonTessellatorContour(tessellator, &mapped[0].x, sizeof(Vector2f), mapped.size());
        anyContour = true;
    }
    // With odd winding a path lying inside another cuts a hole, and a third inside that one is
    // solid again.
    if (!anyContour || !TessellateConvexPolygons(tessellator, kPolygonWindingOdd, kMaxPieceVertices) ||
        GetPolygonTessellatorPolygonCount(tessellator) == 0)
    {
        DestroyPolygonTessellator(tessellator);
        return false;
    }
    const float* vertices = GetPolygonTessellatorVertices(tessellator);
    const int* polygons = GetPolygonTessellatorPolygons(tessellator);
    const size_t count = GetPolygonTessellatorPolygonCount(tessellator);
    const float radius = GetBox2DTunables().polygonRadius;
    pieces.reserve(count);
    for (size_t p = 0; p < count; ++p)
    {
        // Each piece has a fixed run of 8 indices, ended early by a negative one: piece 3 starts
        // at index 24, and a triangle there uses 24 to 26.
        const int* indices = polygons + p * kMaxPieceVertices;
        Vector2f taken[kMaxPieceVertices];
        int n = 0;
        for (int k = 0; k < kMaxPieceVertices && indices[k] >= 0; ++k)
        {
            Vector2f v(vertices[2 * indices[k]], vertices[2 * indices[k] + 1]);
            if (n == 0 || SqrMagnitude(v - taken[n - 1]) > kWeldDistance)
                taken[n++] = v;
        }
        if (n < 3 || !IsValidBox2DPolygon(taken, n))
        {
            // A bad piece costs only itself: the state records the loss, and the call fails only
            // when no piece is left.
            SetShapeState(kShapeStatePiecesDropped);
            continue;
        }
        b2Vec2 points[kMaxPieceVertices];
        for (int k = 0; k < n; ++k)
            points[k].Set(taken[k].x, taken[k].y);
        b2PolygonShape& piece = pieces.emplace_back();
        piece.Set(points, n);
        piece.m_radius = radius;
    }
    // The vertices and polygons pointers come from the tessellator, so it is destroyed only after
    // the loop has read them.
    DestroyPolygonTessellator(tessellator);
    return !pieces.empty();
}

void PolygonCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // The first path decides: with two points or fewer in it the collider fails, whatever the
    // other paths hold. An inactive object has already returned without being marked as failed.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() <= 2)
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    Matrix4x4f matrix;
    Vector3f bodyScale;
    b2Body* body = GetBodyAndShapeMatrix(excluded, matrix, bodyScale);
    dynamic_array<b2PolygonShape> pieces(kMemTempAlloc);
    if (!DecomposePolygon(matrix, pieces))
    {
        SetShapeState(kShapeStateFailed);
        return;
    }
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    shapes.reserve(pieces.size());
    // These pointers reach into pieces, so it must not grow or go away before CreateFixtures has
    // returned.
    for (const b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef def;
    InitializeFixtureDef2D(def);
    CreateFixtures(matrix, bodyScale, def, body, shapes.data(), int(shapes.size()));
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The points hold no object references, so a transfer that only remaps those skips them.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Points, "m_Points", 0x10);
}
INSTANTIATE_OBJECT_TRANSFER(PolygonCollider2D)
