#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/particles/XorshiftRandom.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

// One particle of the older model, kept in a plain list by its emitter.
struct LegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBA color;
};

// What an emitter hands its animator and collider for one update.
struct LegacyEmitterState
{
    Vector3f boundsMin{0, 0, 0};
    Vector3f boundsMax{0, 0, 0};
    float maxParticleSize = 0.0f;
    float maxGrownSize = 0.0f;
    float maxEnergy = 0.0f;
    bool worldSpace = false;
    bool hasEmitted = false;
    bool emitting = false;
};

// Emitters never hold more particles than this.
constexpr int kMaxLegacyParticles = 16250;

// The settings of the older model's world collider (ClassID::kLegacyWorldParticleCollider). This system
// registers no such class: a collider kind added later derives from
// LegacyWorldParticleCollider beside Component and answers them.
struct LegacyWorldCollisionSettings
{
    float minKillSpeed = 0.0f;
    float bounceFactor = 0.3f;
    float collisionEnergyLoss = 0.0f;    // seconds of energy each collision takes
    uint32_t collidesWith = 0xFFFFFFFFu; // layer mask
    bool sendCollisionMessage = false;
};
class LegacyWorldParticleCollider
{
public:
    virtual const LegacyWorldCollisionSettings& GetWorldCollisionSettings() const = 0;

protected:
    ~LegacyWorldParticleCollider() = default;
};

// Casts each particle's step of this update against the 3-D scene and
// bounces, moves, kills or bounds it; `emitter` is the emitter's game
// object, whose transform carries local-space particles into the world.
void CollideLegacyParticlesWithWorld(dynamic_array<LegacyParticle>& particles, LegacyEmitterState& state,
                                     const LegacyWorldCollisionSettings& settings, GameObject& emitter,
                                     float dt);

// Animates the particles of the emitter on its game object: colour over
// the life, forces, damping, turning and growth.
class ParticleAnimator : public Component
{
    DECLARE_OBJECT_CLASS(ParticleAnimator, Component, 12)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum AutodestructState : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructSeen = 2,
    };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    void Update(dynamic_array<LegacyParticle>& particles, LegacyEmitterState& state, float dt);
    // Whether the empty emitter's game object goes now.
    bool ShouldAutodestruct(const LegacyEmitterState& state) const;
    void SetAutodestruct(bool on) { m_Autodestruct = on ? kAutodestructArmed : kAutodestructOff; }
    int32_t GetAutodestructState() const { return m_Autodestruct; }

    bool m_DoesAnimateColor = true;
    ColorRGBA m_ColorAnimation[5];
    Vector3f m_WorldRotationAxis{0, 0, 0};
    Vector3f m_LocalRotationAxis{0, 0, 0};
    float m_SizeGrow = 0.0f;
    Vector3f m_RndForce{0, 0, 0};
    Vector3f m_Force{0, 0, 0};
    float m_Damping = 1.0f;
    bool m_StopSimulation = false;
    int32_t m_Autodestruct = kAutodestructOff;
};

// The shared part of every emitter kind; a concrete kind owns its settings'
// storage and sets up the particles it emits.
class ParticleEmitter : public Component
{
    DECLARE_OBJECT_CLASS(ParticleEmitter, Component, 88)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void SetEmit(bool emit);
    bool GetEmit() const { return m_Emit; }
    void Update(float dt);
    void TimedEmit(float dt);
    void Emit(int count, float inverseDt);
    int GetParticleCount() const { return int(m_Particles.size()); }
    dynamic_array<LegacyParticle>& GetParticles() { return m_Particles; }
    const LegacyEmitterState& GetState() const { return m_State; }

    // Settings the shared code reads.
    bool m_Enabled = true;
    bool m_OneShot = false;
    bool m_UseWorldSpace = true;
    float m_MinEmission = 10.0f;
    float m_MaxEmission = 10.0f;
    float m_MaxEnergy = 3.0f;
    float m_MaxSize = 1.0f;
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_WorldVelocity{0, 0, 0};
    Vector3f m_LocalVelocity{0, 0, 0};

protected:
    // Gives the new particles from first on their start values.
    virtual void SetupParticles(dynamic_array<LegacyParticle>& particles, const Vector3f& velocity,
                                const Matrix4x4f& rotation, int first) = 0;

private:
    void ResetPosition();
    Vector3f EmitterPosition() const;

    bool m_Emit = false;
    dynamic_array<LegacyParticle> m_Particles{kMemParticles};
    float m_EmissionFraction = 0.0f;
    Vector3f m_Position{0, 0, 0};
    Vector3f m_PreviousPosition{0, 0, 0};
    bool m_FirstEmission = true;
    LegacyEmitterState m_State;
    ListNode<ParticleEmitter> m_ListNode{this};
};

// The frame's update of every active emitter (the player loop's legacy hook).
void UpdateLegacyParticles();
void UpdateLegacyParticles(float dt);
// The two generators of the older model, back to their seeds.
void ResetLegacyParticleGenerators();
XorshiftRandom& GetLegacyAnimatorRandom();
XorshiftRandom& GetLegacyEmitterRandom();
