/*
 * Declares a rectangular 2-D collider that adds only a size to Collider2D, whose offset serves as
 * its centre; SetSize also rebuilds the shapes.
 */
#pragma once

#include "runtime/physics/Collider2D.h"

// A rectangle of the collider's space, centred on its offset.
class BoxCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D, 61)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider2D() override;

    void CheckConsistency() override;
    void Reset() override;
    // A newly added component takes its size from the renderer's bounds, if there are any.
    void ResetAfterAddComponent() override { FitToRenderer(); }
    void FitToRenderer() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);

private:
    Vector2f m_Size{1, 1};
};
