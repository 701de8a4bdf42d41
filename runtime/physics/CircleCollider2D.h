#pragma once

#include "runtime/physics/Collider2D.h"

// A circle about the collider's offset, its radius scaled by the larger of
// the transform's x and y scales.
class CircleCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D, 58)
    DECLARE_OBJECT_SERIALIZE()
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);
    ~CircleCollider2D() override;

    void CheckConsistency() override;
    void Reset() override;
    void ResetAfterAddComponent() override { FitToRenderer(); }
    void FitToRenderer() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

private:
    float m_Radius = 0.5f;
};
