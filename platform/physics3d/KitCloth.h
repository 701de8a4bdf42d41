#pragma once

#include <cstdint>

#include "platform/physics3d/KitTypes.h"

class btSoftBody;
class btVector3;
struct btSoftBodyWorldInfo;

// Cloth: a fabric of distance constraints cooked from particles and
// triangles, and a cloth that steps it as a Bullet soft body. The constraints
// the caller sets each frame (motion spheres, separation spheres, collision
// spheres and capsules) are projected onto the particles by the kit after
// each solver pass. Positions are in the cloth's own frame.
//
// Two kinds of constraint are the kit's own projections on the soft body's
// nodes, because Bullet has no form for them: a tether only limits how far a
// particle strays from its anchor (Bullet's links hold their rest length both
// ways, so a link would also stop the cloth folding towards its anchor), and
// a virtual particle is a weighted point of a triangle that the collision
// shapes push out, its push shared by the triangle's corners (Bullet's soft
// bodies collide nodes and faces only with Bullet collision objects of a
// soft-rigid world, and the cloth's spheres and capsules are the kit's own).
namespace physkit
{
// A particle: position and inverse weight (0 holds it in place), 16 bytes.
struct ClothParticle
{
    Vec3 position;
    float inverseWeight = 1;
};

// A sphere for the constraints and collision shapes, 16 bytes.
struct ClothSphere
{
    Vec3 position;
    float radius = 0;
};

struct ClothMeshDesc
{
    const ClothParticle* particles = nullptr; // stride 16
    uint32_t particleCount = 0;
    const uint16_t* triangles = nullptr; // three per triangle, stride 6
    uint32_t triangleCount = 0;
};

// The constraint phases of a fabric.
enum ClothPhase : int
{
    kClothPhaseVertical = 0,
    kClothPhaseHorizontal = 1,
    kClothPhaseBending = 2,
};

enum ClothFlags : uint32_t
{
    kClothSweptContact = 2,
};

constexpr uint32_t kNoTetherAnchor = 0xFFFFFFFFu;

class ClothFabric
{
public:
    uint32_t GetNbParticles() const { return m_ParticleCount; }
    uint32_t GetNbTriangles() const { return m_TriangleCount; }
    const uint16_t* GetTriangles() const { return m_Triangles; }
    // Each free particle is tethered to the nearest particle held in place
    // when the fabric was cooked, by their distance then; kNoTetherAnchor
    // for held particles and when none is held.
    uint32_t GetTetherAnchor(uint32_t particle) const { return m_TetherAnchors[particle]; }
    float GetTetherLength(uint32_t particle) const { return m_TetherLengths[particle]; }
    void Release();

    // Internal: made by CookClothFabric.
    ClothFabric() = default;
    ~ClothFabric();

private:
    friend ClothFabric* CookClothFabric(const ClothMeshDesc&, const Vec3&);
    uint32_t m_ParticleCount = 0;
    uint32_t m_TriangleCount = 0;
    uint16_t* m_Triangles = nullptr;
    uint32_t* m_TetherAnchors = nullptr;
    float* m_TetherLengths = nullptr;
};

// Null (reported) when the description has no particles or triangles, or an
// index past the particles.
ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vec3& gravityDirection);

class Scene;

class Cloth
{
public:
    uint32_t GetNbParticles() const { return m_ParticleCount; }
    ClothFabric& GetFabric() const { return *m_Fabric; }
    // Replaces the particles (inverse weights kept from current) and their previous positions.
    void SetParticles(const ClothParticle* current, const ClothParticle* previous);
    // The simulated particles; valid until Unlock.
    const ClothParticle* LockParticleData();
    void UnlockParticleData() {}

    // One sphere per particle, or null to clear: a particle never leaves its motion sphere.
    void SetMotionConstraints(const ClothSphere* spheres);
    const ClothSphere* GetMotionConstraints() const { return m_HasMotion ? m_Motion : nullptr; }
    // One sphere per particle, or null to clear: a particle never enters its separation sphere.
    void SetSeparationConstraints(const ClothSphere* spheres);
    const ClothSphere* GetSeparationConstraints() const { return m_HasSeparation ? m_Separation : nullptr; }
    // Spheres the particles stay out of; a capsule joins two of them.
    void SetCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    void AddCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t GetNbCollisionSpheres() const { return m_SphereCount; }
    uint32_t GetNbCollisionCapsules() const { return m_CapsuleCount; }
    const ClothSphere* GetCollisionSpheres() const { return m_Spheres; }

    void SetStretchStiffness(ClothPhase phase, float stiffness);
    float GetStretchStiffness(ClothPhase phase) const { return m_Stiffness[phase]; }
    // How strongly (0..1 of the excess per solver pass) a particle is pulled
    // back within its tether's length times the stretch limit; 0 is off.
    void SetTether(float stiffness, float stretchLimit);
    float GetTetherStiffness() const { return m_TetherStiffness; }
    float GetTetherStretchLimit() const { return m_TetherLimit; }
    void SetDamping(const Vec3& damping) { m_Damping = damping; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetInertiaScale(float scale) { m_InertiaScale = scale; }
    void SetCollisionMassScale(float scale) { m_CollisionMassScale = scale; }
    void SetSolverFrequency(float frequency) { m_SolverFrequency = frequency; }
    float GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepLinearVelocity(float velocity) { m_SleepVelocity = velocity; }
    void SetFlag(ClothFlags flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag)); }
    uint32_t GetFlags() const { return m_Flags; }
    void SetGravityDisabled(bool disabled) { m_GravityDisabled = disabled; }
    bool IsGravityDisabled() const { return m_GravityDisabled; }
    // Four indices per virtual particle (three particles, a weight entry) and
    // the weight table; entries past the particles or the table are refused
    // (reported) and leave none.
    void SetVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount,
                             const Vec3* weights);
    uint32_t GetNbVirtualParticles() const { return m_VirtualCount; }

    Pose GetGlobalPose() const { return m_Pose; }
    void SetGlobalPose(const Pose& pose) { m_Pose = pose; }
    void SetTargetPose(const Pose& pose) { m_Pose = pose; }
    void WakeUp() { m_Asleep = false; }
    bool IsSleeping() const { return m_Asleep; }
    // World bounds of the particles at the cloth's pose.
    void GetWorldBounds(Vec3& minimum, Vec3& maximum) const;
    Scene* GetScene() const { return m_Scene; }
    void* userData = nullptr;
    void Release();

    // Internal: made by CreateCloth; stepped by its scene.
    Cloth(ClothFabric& fabric, const ClothParticle* particles, const Pose& pose, uint32_t flags);
    ~Cloth();
    void Step(float dt, const Vec3& worldGravity);

private:
    friend class Scene;
    void Project();
    void ProjectTethers();
    void CollideVirtualParticles();
    void UpdateStiffness();
    // The point pushed out of every collision sphere and capsule.
    btVector3 PushOutOfCollisionShapes(btVector3 x) const;

    Scene* m_Scene = nullptr;
    ClothFabric* m_Fabric;
    uint32_t m_ParticleCount;
    ClothParticle* m_Particles; // the read-back copy
    ClothSphere* m_Motion;
    ClothSphere* m_Separation;
    bool m_HasMotion = false;
    bool m_HasSeparation = false;
    ClothSphere* m_Spheres = nullptr;
    uint32_t m_SphereCount = 0;
    uint32_t m_Capsules[32][2] = {};
    uint32_t m_CapsuleCount = 0;
    float m_Stiffness[3] = {1, 1, 1};
    float m_TetherStiffness = 0;
    float m_TetherLimit = 1;
    Vec3 m_Damping;
    float m_Friction = 0;
    float m_InertiaScale = 1;
    float m_CollisionMassScale = 0;
    float m_SolverFrequency = 60;
    float m_SleepVelocity = 0;
    uint32_t m_Flags;
    bool m_GravityDisabled = false;
    bool m_Asleep = false;
    uint32_t m_VirtualCount = 0;
    uint32_t* m_VirtualIndices = nullptr; // four per virtual particle
    uint32_t m_WeightCount = 0;
    Vec3* m_VirtualWeights = nullptr;
    Pose m_Pose;
    btSoftBodyWorldInfo* m_WorldInfo = nullptr;
    btSoftBody* m_Body = nullptr;
    void* m_StretchMaterial = nullptr;
    void* m_BendMaterial = nullptr;
};

// Null (reported) when the particle count is not the fabric's.
Cloth* CreateCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles,
                   uint32_t particleCount, uint32_t flags);
} // namespace physkit
