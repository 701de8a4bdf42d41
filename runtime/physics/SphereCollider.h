/*
 * Declares a collider that stores its radius and center in the game object's local space, while
 * the size and place given to the physics shape are worked out from the transform on demand.
 */
#pragma once

#include "runtime/physics/Collider.h"

// A sphere of m_Radius around m_Center; the largest scale component scales it.
class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void Reset() override;
    void FitToRenderer() override;
    void OnLoaded(int awakeMode) override;

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    // Never below 1e-5.
    float GetScaledRadius() const;
    Vector3f GetWorldCenter() const;

    void Create(Rigidbody* ignoreBody) override;
    void ScaleChanged() override;
    void GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const override;
    AABB GetBounds() const override;

private:
    // Unscaled and kept as given, even when negative; GetScaledRadius takes the absolute value.
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f::zero;
};
