#pragma once

#include "runtime/physics/Collider.h"

// A box of m_Size around m_Center, scaled by the transform's lossy scale.
class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void Reset() override;
    void FitToRenderer() override;
    void OnLoaded(int awakeMode) override;

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    // Half extents of the kit box: never below 1.1920929e-7.
    Vector3f GetScaledHalfExtents() const;

    void Create(Rigidbody* ignoreBody) override;
    void ScaleChanged() override;
    void GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const override;
    void FetchPoseFromTransform() override;

private:
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Size = Vector3f::one;
};

// The shape's pose with a centre: the transform applied to the centre, the
// transform's world rotation times the extra rotation.
void GetCenteredWorldPlacement(const Transform& transform, const Vector3f& center,
                               const Quaternionf& extraRotation, Vector3f& position, Quaternionf& rotation);
