#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

class b2Body;
class b2Joint;
class Collider2D;
class GameObject;
struct AnimatorMoveData;

// A position and rotation of a transform in the world.
struct Pose2D
{
    Vector3f position;
    Quaternionf rotation;
};

// Makes a game object and the 2-D colliders below it one moving body of the
// 2-D world: owns the library's body while the game object is active, gives
// it its mass by the component's rule, emulates frozen axes with joints to the
// ground body, follows teleports of the transform and takes root motion.
class Rigidbody2D : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody2D, Component, 50)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMinMass = 0.0001f;
    static constexpr float kMaxMass = 1000000.0f;

    enum Constraints : int32_t
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
    };
    enum Interpolation : uint8_t
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum SleepingMode : uint8_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }

    // ---- the body
    void CreateBody();
    void DestroyBody(int mode);
    b2Body* GetBody() const { return m_Body; }
    bool IsBodyActive() const;
    bool IsSleeping() const;
    // The library's mass reset for this body: the component's mass rule.
    void ResetMassData();
    void UpdateConstraints(bool destroying);
    // The distinct colliders whose fixtures the body holds, sorted by address.
    int GetAttachedColliders(dynamic_array<Collider2D*>& out) const;
    void RecreateChildColliders();
    void RefilterColliders();

    // ---- settings
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool use);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetSleepingMode() const { return m_SleepingMode; }
    void SetSleepingMode(uint8_t mode);
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }
    void SetCollisionDetection(uint8_t mode);

    // ---- state
    Vector2f GetPosition() const;
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocityDegrees() const;
    void SetSleeping(bool sleep);
    // Mode 0 is a force; any other mode an impulse.
    void AddForce(const Vector2f& force, int32_t mode);
    void AddTorque(float torque, int32_t mode);
    void WakeUp();

    // ---- used by the manager
    void MarkPreviousPose();
    void ClearPreviousPose() { m_HasPreviousPose = false; }
    bool HasPreviousPose() const { return m_HasPreviousPose; }
    void RestoreHeldAngularVelocity();
    void ResetNonFiniteBody();
    void MoveRotationForStep(float targetAngle);
    void SetWriting(bool writing) { m_Writing = writing; }
    const Pose2D& GetPreviousPose() const { return m_PreviousPose; }
    const Pose2D& GetPhysicsPose() const { return m_PhysicsPose; }
    void SetPhysicsPose(const Pose2D& pose) { m_PhysicsPose = pose; }
    void SetTransformPose(const Pose2D& pose) { m_TransformPose = pose; }
    ListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }
    ListNode<Rigidbody2D>& GetInterpolationNode() { return m_InterpolationNode; }
    b2Joint* GetConstraintJoint(int axis) const { return axis == 0 ? m_XJoint : m_YJoint; }

    // ---- messages
    void OnTransformChanged(uint32_t flags);
    void ApplyRootMotion(AnimatorMoveData& move);

    // Overrides of the mass rule no operation sets yet (for the tests).
    void SetCenterOfMassOverride(bool enabled, const Vector2f& center);
    void SetInertiaOverride(bool enabled, float inertia);

private:
    void StoreTransformPoseAsCurrent();

    b2Body* m_Body = nullptr;
    b2Joint* m_XJoint = nullptr;
    b2Joint* m_YJoint = nullptr;
    ListNode<Rigidbody2D> m_DepthNode;
    ListNode<Rigidbody2D> m_InterpolationNode;
    Pose2D m_PreviousPose;
    Pose2D m_TransformPose;
    Pose2D m_PhysicsPose;
    Vector2f m_CenterOfMassOverride;
    float m_InertiaOverride = 1;
    float m_HeldAngularVelocity = 0; // radians per second
    float m_Mass = 1;
    float m_LinearDrag = 0;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1;
    int32_t m_Constraints = 0;
    bool m_UseAutoMass = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;
    bool m_CenterOfMassOverridden = false;
    bool m_InertiaOverridden = false;
    bool m_AngularVelocityHeld = false;
    bool m_HasPreviousPose = false;
    bool m_Writing = false;
};

// The Rigidbody2D of exactly class 50 on the game object (unless excluded,
// and only while its game object is active), else the first found up the
// parents; null when none.
Rigidbody2D* FindRigidbody2D(GameObject& gameObject, const Rigidbody2D* excluded);

// The 2-D angle of a world rotation: 2·atan2(z, w), z and w negated together when w < 0.
float Angle2DOfRotation(const Quaternionf& rotation);
