#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/physics/Collider2D.h"

class b2PolygonShape;

// Closed paths that may be concave, cross themselves or hold holes (the odd
// winding rule decides what is inside), cut into convex pieces of at most 8
// vertices.
class PolygonCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(PolygonCollider2D, Collider2D, 60)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);
    ~PolygonCollider2D() override;

    void Reset() override;
    void ResetAfterAddComponent() override { FitToRenderer(); }
    void FitToRenderer() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    Polygon2D& GetPolygon() { return m_Points; }
    // Replaces every path with one path of the points and rebuilds.
    void SetPoints(const Vector2f* points, uint64_t count);
    void SetPaths(const dynamic_array<Polygon2D::Path>& paths);

private:
    // The convex pieces of the paths mapped into body space; false when none.
    bool DecomposePolygon(const Matrix4x4f& matrix, dynamic_array<b2PolygonShape>& pieces);
    // One path mapped into body space: empty when a point is not finite or lies too far out.
    void TransformPath(const Matrix4x4f& matrix, const Polygon2D::Path& path,
                       dynamic_array<Vector2f>& out) const;

    Polygon2D m_Points;
};

// Whether the library can take the points as one polygon without meeting a
// degenerate hull: 3 to 8 points that, welded, wrap a hull of real area.
bool IsValidBox2DPolygon(const Vector2f* points, int count);
