#pragma once

#include <cstdint>

#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

struct InterpolatedBody;

// Makes a game object and the colliders below it one dynamic body of the kit:
// owns the body's actor, keeps it in the main scene while the game object is
// active, and maps mass, drag, gravity, kinematic mode, collision detection
// and constraints onto it.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component, 54)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;

    enum Constraints : int32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = 14,
        kFreezeRotation = 112,
    };
    enum ForceMode : int32_t
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5,
    };

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }
    void OnMessageInterestChanged(uint32_t bits) override;

    // ---- the actor
    // Makes the actor (moving an existing one in or out of the scene).
    void Create(bool addToScene);
    void ReleaseActor(bool recreateColliders);
    physkit::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    // ---- settings
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    int32_t GetAppliedCollisionDetectionMode() const { return m_AppliedCollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    // Refused (with a message) unless every component is above 1.1920929e-7;
    // automatic inertia is switched off either way.
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);

    // ---- state
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetPosition(const Vector3f& position);
    Vector3f GetPosition() const;
    void SetRotation(const Quaternionf& rotation);
    Quaternionf GetRotation() const;
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int32_t mode);
    bool IsSleeping() const;
    void WakeUpIfPossible();

    // ---- used by the colliders and the manager
    void UpdateMassDistribution();
    void ApplyConstraints();
    void UpdateInterpolationRegistration();
    void UpdateOrderingRegistration();
    void SyncPoseFromTransform();
    void MarkVehicleDirty() {}
    InterpolatedBody* GetInterpolationEntry() const { return m_InterpolationEntry; }
    ListNode<Rigidbody>& GetOrderingNode() { return m_OrderingNode; }
    // The message bits the shapes of this body carry in word 0.
    uint32_t GetMessageBits() const { return m_MessageBits; }
    bool HasKinematicTargetSinceStep() const { return (m_StateFlags & 1) != 0; }
    void ClearKinematicTargetFlag() { m_StateFlags &= ~1; }

    static bool IsUnitQuaternion(const Quaternionf& q);
    // An animator's root motion ("OnAnimatorMoveBuiltin"): the move of this
    // frame, the rotation to take and how much gravity still acts (0..1).
    // False when the body has no actor and the animator must move the
    // transform itself.
    bool OnAnimatorMove(const Vector3f& deltaPosition, const Quaternionf& rotation, float gravityWeight);
    // "OnTransformChanged" (change bits).
    void OnTransformChanged(uint32_t mask);

private:
    void ApplySettingsToActor();
    void RecreateShapesOfActor();
    void BroadcastForceRecreate();
    bool HasNonConvexMeshCollider() const;

    ListNode<Rigidbody> m_OrderingNode;
    physkit::RigidDynamic* m_Actor = nullptr;
    void* m_Vehicle = nullptr;
    int32_t m_VehicleIndex = -1;
    float m_Mass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_AutomaticInertia = true;
    bool m_AutomaticCenterOfMass = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = 0;
    int32_t m_StateFlags = 0;
    uint32_t m_MessageBits = 0;
    InterpolatedBody* m_InterpolationEntry = nullptr;
};
