#pragma once

#include "runtime/physics/Collider.h"

// A capsule of m_Radius and m_Height along m_Direction (0 X, 1 Y, 2 Z) around m_Center.
class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    void Reset() override;
    void FitToRenderer() override;
    void OnLoaded(int awakeMode) override;

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    // Values outside 0..2 are clamped into it.
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    // The kit capsule's radius and cylinder length (both at least 1e-5).
    void GetScaledDimensions(float& radius, float& length) const;
    void GetWorldMatrix(Matrix4x4f& matrix) const { GetShapeWorldMatrix(matrix); }
    // The local rotation that turns the kit capsule's X axis onto the direction.
    static Quaternionf AxisRotation(int direction);

    void Create(Rigidbody* ignoreBody) override;
    void ScaleChanged() override;
    void GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const override;
    AABB GetBounds() const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 1;
    int32_t m_Direction = 1;
    Vector3f m_Center = Vector3f::zero;
};
