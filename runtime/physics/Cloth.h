#pragma once

#include <cstdint>

#include "platform/physics3d/KitCloth.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/SphereCollider.h"

class GameObject;

// Per particle: how far it may stray from its skinned position, and how far
// behind its skinned surface its separation sphere sits.
struct ClothSkinnedMeshCoefficient
{
    float maxDistance;
    float collisionSphereDistance;
};

struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;
};

// Simulates a skinned renderer's mesh as a cloth of the kit in the physics
// manager's cloth scene: the renderer hands it the skinned vertices each
// frame; after the cloth scene stepped it writes the simulated positions and
// normals back into the renderer's vertices. Listed sphere and capsule
// colliders become its collision spheres and capsules. No class of the
// engine's object model: whoever adds cloth to a game object owns it.
class Cloth final : public SkinnedMeshCloth
{
public:
    explicit Cloth(GameObject& gameObject);
    ~Cloth() override;
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;

    // (Re)builds the kit cloth from the renderer's mesh; false, logged, when it cannot.
    bool Initialize();
    void Release();
    void SetSkinnedVertices(const void* vertices, const void* normals, const void* tangents, int stride,
                            bool writeBack) override;
    AABB GetWorldBounds() const override { return m_Bounds; }
    void ReadBack();
    void ApplySettings();

    // ---- settings (each range-checked with a message, then given to the kit cloth)
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetInertiaScale(float value);
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetCollisionMassScale(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepThreshold(float value);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetCoefficients(const ClothSkinnedMeshCoefficient* coefficients, uint32_t count);
    const dynamic_array<ClothSkinnedMeshCoefficient>& GetCoefficients() const { return m_Coefficients; }
    void SetCapsuleColliders(const dynamic_array<PPtr<CapsuleCollider>>& colliders);
    void SetSphereColliders(const dynamic_array<ClothSphereColliderPair>& pairs);
    void SetSkinningBlend(float value) { m_SkinningBlend = value; }
    void Teleport() { m_TeleportPending = true; }

    physkit::Cloth* GetKitCloth() const { return m_Cloth; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    const dynamic_array<uint16_t>& GetTriangles() const { return m_Triangles; }
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_Positions; }
    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_Normals; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }

private:
    SkinnedMeshRenderer* FindRenderer() const;
    void ComputeNormals();
    void SetVirtualParticles(bool on);
    void SetupCollision();
    void UpdateCollisionSpheres();
    void UpdateTether();
    int32_t InstanceID() const;

    GameObject* m_GameObject;
    bool m_Enabled = true;
    float m_BendingStiffness = 0;
    float m_StretchingStiffness = 1;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0;
    float m_InertiaScale = 1;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0;
    bool m_UseContinuousCollision = false;
    bool m_UseVirtualParticles = false;
    uint32_t m_SolverFrequency = 300;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothSkinnedMeshCoefficient> m_Coefficients{kMemPhysics};
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders{kMemPhysics};
    dynamic_array<ClothSphereColliderPair> m_SphereColliders{kMemPhysics};
    float m_SkinningBlend = 1;

    physkit::Cloth* m_Cloth = nullptr;
    physkit::Scene* m_Scene = nullptr;
    SkinnedMeshRenderer* m_Renderer = nullptr;
    int32_t m_Mesh = 0;
    uint32_t m_MeshVertexCount = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_VertexCount = 0;
    dynamic_array<uint16_t> m_Remap{kMemPhysics};
    dynamic_array<uint16_t> m_Triangles{kMemPhysics};
    dynamic_array<Vector3f> m_Positions{kMemPhysics};
    dynamic_array<Vector3f> m_Normals{kMemPhysics};
    bool m_HasFixedParticles = false;
    bool m_TeleportPending = false;
    uint8_t* m_Vertices = nullptr;
    uint8_t* m_VertexNormals = nullptr;
    int m_Stride = 0;
    dynamic_array<SphereCollider*> m_SphereList{kMemPhysics};
    dynamic_array<physkit::ClothSphere> m_SphereBuffer{kMemPhysics};
    Vector3f m_LastRootPosition = Vector3f::zero;
    AABB m_Bounds;
};
