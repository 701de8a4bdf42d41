#pragma once

#include <cstdint>

#include "runtime/foundation/math/AABB.h"
#include "runtime/particles/ParticleModules.h"
#include "runtime/particles/ParticleStorage.h"
#include "runtime/particles/ParticleSystemTypes.h"
#include "runtime/particles/ShapeModule.h"
#include "runtime/scene/Component.h"

class SubModule;
class Transform;

// What the system reads of its companion renderer; a game object without
// one answers with present false.
struct ParticleRendererInfo
{
    bool present = false;
    int32_t renderMode = 0;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float largestMeshExtent = 0.0f;
    Vector3f pivot{0, 0, 0};
};

// One particle effect: its main settings, seventeen modules, the particle
// storages and the state between and during updates. It decides when it
// plays, stops and restarts; the simulation of a frame runs on a job worker
// between the particle hooks of the frame loop, and every main-thread entry
// point waits for those jobs first.
class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component, 198)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;
    void CheckConsistency() override;
    void Deactivate(int mode) override;

    // ---- playing
    void Play(bool allowPrewarm = true);
    // Stops emitting; the living particles play out.
    void Stop();
    // Neither playing nor stopped: the next Play resumes.
    void Pause();
    void Clear(bool updateBounds = true, bool keepPlaying = false);
    void Emit(int count);
    bool IsAlive() const;
    bool IsPlaying() const { return m_State->playing; }
    bool IsStopped() const { return m_State->stopped; }
    float GetStartDelay() const { return m_Settings->startDelay.scalar; }
    uint64_t GetParticleCount() const { return m_Particles->GetCount(); }
    void GetUVTiles(int& tilesX, int& tilesY) const;

    // ---- what the update and its scheduling use
    ParticleMainSettings& GetSettings() { return *m_Settings; }
    const ParticleMainSettings& GetSettings() const { return *m_Settings; }
    ParticleUpdateState& GetState() { return *m_State; }
    const ParticleUpdateState& GetState() const { return *m_State; }
    ParticleStorage& GetParticles() { return *m_Particles; }
    const ParticleStorage& GetParticles() const { return *m_Particles; }
    ParticleStorage& GetStaging() { return m_Staging; }

    InitialModule& GetInitialModule() { return *m_Initial; }
    const InitialModule& GetInitialModule() const { return *m_Initial; }
    ShapeModule& GetShapeModule() { return m_Shape; }
    EmissionModule& GetEmissionModule() { return m_Emission; }
    const EmissionModule& GetEmissionModule() const { return m_Emission; }
    SizeModule& GetSizeModule() { return *m_Size; }
    RotationModule& GetRotationModule() { return *m_Rotation; }
    ColorModule& GetColorModule() { return *m_Color; }
    UVModule& GetUVModule() { return *m_UV; }
    VelocityModule& GetVelocityModule() { return *m_Velocity; }
    InheritVelocityModule& GetInheritVelocityModule() { return *m_InheritVelocity; }
    ForceModule& GetForceModule() { return *m_Force; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForces; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocity; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeed; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeed; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeed; }
    CollisionModule& GetCollisionModule() { return *m_Collision; }
    const CollisionModule& GetCollisionModule() const { return *m_Collision; }
    SubModule& GetSubModule() { return *m_Sub; }

    // The transform the emitter follows: its own, or a mesh shape's renderer's.
    Transform* GetEmitterTransform() const;
    // localToWorld, worldToLocal and the scales from the scaling mode.
    void UpdateTransformState(ParticleUpdateState& state) const;
    bool GetRendererInfo(ParticleRendererInfo& out) const;
    // The state's bounds as a world box, and handed to the renderer.
    AABB GetWorldBounds() const;
    void PushBoundsToRenderer();
    // The procedural test: the state is a function of time.
    bool IsProceduralCandidate() const;
    bool IsTreatedAsProcedural() const;
    // The renderer's visibility, after its own handling.
    void OnBecameVisible();
    void OnBecameInvisible();
    // The culling of invisible procedural systems and the catch-up at a clock time.
    void Cull(double now);
    void OnBecameVisibleAt(double now);
    // Advances by t in fixed steps (from the start with restart) and leaves the system paused.
    void Simulate(float t, bool restart);
    // The time to simulate for a requested one; false when nothing is left or precision ran out.
    bool ComputePrewarmTime(float t, float& simulationTime);

    float frameDeltaTime = 1.0f;
    int32_t collisionQualitySeen = 0;
    int32_t raycastInterval = 0;
    int32_t raycastCountdown = 0;
    int32_t raycastBudget = 0;
    int32_t updateListIndex = -1;

private:
    void ResetSeeds();
    void RunLoadHooks();
    void ConvertOlderData();
    void SimulateFor(float t, bool procedural);

    ParticleStorage* m_Particles;
    ParticleStorage m_Staging;
    ParticleMainSettings* m_Settings;
    ParticleUpdateState* m_State;
    InitialModule* m_Initial;
    ShapeModule m_Shape;
    EmissionModule m_Emission;
    SizeModule* m_Size;
    RotationModule* m_Rotation;
    ColorModule* m_Color;
    UVModule* m_UV;
    VelocityModule* m_Velocity;
    InheritVelocityModule* m_InheritVelocity;
    ForceModule* m_Force;
    ExternalForcesModule* m_ExternalForces;
    ClampVelocityModule* m_ClampVelocity;
    SizeBySpeedModule* m_SizeBySpeed;
    RotationBySpeedModule* m_RotationBySpeed;
    ColorBySpeedModule* m_ColorBySpeed;
    CollisionModule* m_Collision;
    SubModule* m_Sub;
};

// Everything of the particle library's class start-up: the manager, the
// message handlers, the will-render callback.
void ParticleSystemClassInitialize();
void ParticleSystemClassCleanup();
