#pragma once

#include <cstdint>

#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/collision/IPhysXRaycast.h"

class Rigidbody;
class Transform;

// Message bits of filter word 0 (kit pair flags shifted left by 8).
constexpr uint32_t kCollisionStayMessageBits = 0x21C00;
constexpr uint32_t kCollisionEnterExitMessageBits = 0x21400;
// Interest bits of a game object's message mask the physics reads.
constexpr uint32_t kInterestCollisionStay = 1;
constexpr uint32_t kInterestCollisionEnterExit = 2;
constexpr uint32_t kInterestVelocityChange = 0x20;
constexpr uint32_t kInterestTriggerStay = 0x200;

uint32_t MessageBitsForInterest(uint32_t interest);

// The base of the 3-D collider kinds. Owns at most one kit shape, placed on the
// actor of the nearest active Rigidbody up the hierarchy or on a static actor
// of its own, and keeps its flags, filter words, material and pose in step.
class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component, 56)
public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    void OnLoaded(int awakeMode) override;
    void Deactivate(int mode) override;
    // A collider added at run time fits itself to its game object's renderer.
    void ResetAfterAddComponent() override { FitToRenderer(); }
    // Sizes the kind to the local bounds of the game object's renderer, or
    // gives it its default size without one.
    virtual void FitToRenderer() {}
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }
    void OnMessageInterestChanged(uint32_t bits) override;

    // ---- operations of the kinds
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual AABB GetBounds() const;
    virtual void Create(Rigidbody* ignoreBody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual void CreateIfNeeded();
    // Translation and rotation of the shape's world pose (no scale), and the
    // matrix of the two.
    virtual void GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const;
    void GetShapeWorldMatrix(Matrix4x4f& matrix) const;
    virtual void TransformChanged(uint32_t mask);
    virtual void FetchPoseFromTransform();

    bool GetEnabled() const { return m_Enabled; }
    void SetMaterial(int32_t instanceID);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    bool Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const;
    bool IsIgnoring(const Collider* other) const;
    // Each ignores the other (kept sorted by address on both sides).
    void IgnoreCollision(Collider& other);
    physkit::Shape* GetShape() const { return m_Shape; }

    // ---- used by the kinds and by Rigidbody
    void CreateWithGeometry(const physkit::Geometry& geometry, Rigidbody* ignoreBody);
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignoreBody) const;
    bool ComputeLocalPose(const Transform& bodyTransform, Matrix4x4f& matrix) const;
    void UpdateBodyMass();
    void CreateIfActiveAndEnabled(Rigidbody* ignoreBody);
    // Rewrites simulation word 0's message bits (layer byte kept).
    void SetMessageBits(uint32_t bits);
    void OnLayersChanged();
    void OnForceRecreate();
    // The kind's shared part of TransformChanged.
    void KindTransformChanged(uint32_t mask);
    // The kit shape's pose as the shape's world matrix gives it.
    physkit::Pose ShapeWorldPose() const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void CreateShape(const physkit::Geometry& geometry, physkit::Actor& actor, int collisionDetection,
                     bool collisionsDisabled, Rigidbody* body);
    void WriteShapeFlags();
    physkit::Material* ResolveKitMaterial() const;

    PPtr<PhysicMaterial> m_Material;
    physkit::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    dynamic_array<Collider*> m_IgnoredColliders{kMemPhysics};
    float m_ContactOffset = 0;
};

// The collider whose address two filter words carry (word 3 high, word 1 low).
Collider* ColliderFromFilterWords(uint32_t word1, uint32_t word3);

// Sets the shape's local pose from a matrix, waking a dynamic, non-kinematic actor.
void SetShapeLocalPose(physkit::Shape& shape, physkit::Actor& actor, const Matrix4x4f& matrix);

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 2048);
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}
