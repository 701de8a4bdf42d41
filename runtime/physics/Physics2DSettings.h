#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/physics/PhysicsMaterial2D.h"

// The project's 2-D physics settings: gravity, iteration counts, the solver's
// tunables, the default material, the query switches and the layer collision
// matrix. Main thread only.
class Physics2DSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, 19)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kLayerCount = 32;

    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;

    // True when the two layers do not collide; layers outside 0..31 are
    // reported and count as colliding.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void SetGravity(const Vector2f& gravity);
    // Writes the gravity into the world and wakes the bodies it pulls.
    void ApplyGravity();
    // Writes the solver values into the library's tunables.
    void ApplySolverSettings();

    const Vector2f& GetGravity() const { return m_Gravity; }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The stored values change only by loading; these are for the loaders and the tests.
    void SetLayerCollisionMask(int layer, uint32_t mask);
    void SetDefaultMaterial(PhysicsMaterial2D* material);
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetQueriesStartInColliders(bool start) { m_QueriesStartInColliders = start; }
    void SetChangeStopsCallbacks(bool stops) { m_ChangeStopsCallbacks = stops; }
    void SetIterations(int32_t velocity, int32_t position);
    void SetMinPenetrationForPenalty(float radius) { m_MinPenetrationForPenalty = radius; }

private:
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8;
    float m_MaxTranslationSpeed = 100;
    float m_MaxRotationSpeed = 360;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
};

// The settings in manager slot 16, or null.
Physics2DSettings* GetPhysics2DSettingsPtr();

// Degrees to radians as the settings and the bindings convert them.
constexpr float kDegreesToRadians2D = 0.017453292f;
constexpr float kRadiansToDegrees2D = 57.29578f;
