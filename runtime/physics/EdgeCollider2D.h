#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/physics/Collider2D.h"

// An open line of points; each segment collides on both sides.
class EdgeCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D, 68)
    DECLARE_OBJECT_SERIALIZE()
public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);
    ~EdgeCollider2D() override;

    void Reset() override;
    void ResetAfterAddComponent() override { FitToRenderer(); }
    void FitToRenderer() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    // False for fewer than two points (nothing changes).
    bool SetPoints(const Vector2f* points, uint64_t count);

private:
    dynamic_array<Vector2f> m_Points;
};
