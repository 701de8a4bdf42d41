/*
 * Simulates a skinned mesh as cloth: Initialize welds the mesh into particles and triangles, cooks
 * a fabric and adds the cloth to a scene. For each frame SetSkinnedVertices hands over the skinned
 * pose as targets, limits and collision spheres, and ReadBack writes the simulated positions and
 * normals into the same vertex buffer. m_Remap links the two sides, mapping each mesh vertex to
 * its particle. Settings are stored even while no cloth exists, and ApplySettings pushes them all
 * once one has been made.
 */
#include "runtime/physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/CollisionMeshData.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
// Stands for "no limit" in both coefficient distances. It is recognised by exact equality, so it
// must reach those comparisons unscaled.
constexpr float kLargest = std::numeric_limits<float>::max();

// The settings' range checks: the value clamped, the message an error without instance ID.
float AtLeastZero(float value)
{
    if (value < 0)
    {
        ErrorString("value must be greater than or equal to 0");
        return 0;
    }
    return value;
}

float AtMostOne(float value)
{
    if (value > 1)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1;
    }
    return value;
}

// One factor for distances that have no direction: a scale of (2, 2, 5) gives 3, and a missing
// root gives 1.
float AverageScale(const Transform* root)
{
    if (root == nullptr)
        return 1;
    Vector3f scale = root->GetWorldScaleLossy();
    return (scale.x + scale.y + scale.z) / 3;
}
} // namespace

Cloth::Cloth(GameObject& gameObject) : m_GameObject(&gameObject) {}

Cloth::~Cloth()
{
    Release();
}

int32_t Cloth::InstanceID() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

SkinnedMeshRenderer* Cloth::FindRenderer() const
{
    return static_cast<SkinnedMeshRenderer*>(m_GameObject->FindComponentExact(SkinnedMeshRenderer::kClassID));
}

void Cloth::Release()
{
    if (m_Cloth != nullptr)
    {
        // The fabric is reached through the cloth, so it is fetched before the cloth goes, and
        // released after the cloth that uses it.
        physkit::ClothFabric& fabric = m_Cloth->GetFabric();
        m_Cloth->Release();
        fabric.Release();
        m_Cloth = nullptr;
    }
    // The renderer is detached only if it still points here; another Cloth may have taken it over
    // since.
    if (m_Renderer != nullptr && m_Renderer->GetCloth() == this)
        m_Renderer->SetCloth(nullptr);
    m_Renderer = nullptr;
    m_ParticleCount = 0;
    m_VertexCount = 0;
}

// Builds everything anew from the renderer's current mesh. On failure it returns false with
// m_Cloth null, which the setters, SetSkinnedVertices and ReadBack all test before touching the
// simulation. Coefficients, collider lists and settings outlive the Release at the start, so a
// rebuild for the same mesh keeps them.
bool Cloth::Initialize()
{
    Release();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
    {
        ReportMessage("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", 0, "", __LINE__,
                      kLogModeError, InstanceID());
        return false;
    }
    m_Renderer = renderer;
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return false;
    Transform* root = renderer->GetActualRootBone();
    m_LastRootPosition = root != nullptr ? root->GetPosition() : Vector3f::zero;
    // Coefficients set for another mesh do not carry over; the ones set before
    // the first mesh was seen are kept. (The counts Release zeroed are not the test.)
    if (m_Mesh != 0 && (mesh->GetInstanceID() != m_Mesh || mesh->GetVertexCount() != m_MeshVertexCount))
        m_Coefficients.clear();
    // Recorded before the steps that can fail, so SetSkinnedVertices does not try again, and log
    // again, on each call for a mesh that has already been refused.
    m_Mesh = mesh->GetInstanceID();
    m_MeshVertexCount = mesh->GetVertexCount();

    dynamic_array<uint32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionData(*mesh, m_Positions, m_Triangles, remap))
    {
        ReportMessage("Cannot initialize Cloth: Unable to extract collision mesh", 0, "", __LINE__,
                      kLogModeError, InstanceID());
        return false;
    }
    m_ParticleCount = uint32_t(m_Positions.size());
    m_VertexCount = uint32_t(remap.size());
    m_Remap.resize_uninitialized(remap.size());
    for (uint64_t i = 0; i < remap.size(); ++i)
        m_Remap[i] = uint16_t(remap[i]);

    // Degenerate triangles go: the last one takes each one's place.
    uint64_t triangleCount = m_Triangles.size() / 3;
    // The index stays put after a replacement, because the triangle moved in has not been tested
    // yet. With four triangles and number 1 degenerate, number 3 is copied into slot 1, the count
    // drops to 3 and slot 1 is looked at again.
    for (uint64_t t = 0; t < triangleCount;)
    {
        uint16_t* tri = &m_Triangles[t * 3];
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        {
            --triangleCount;
            std::memcpy(tri, &m_Triangles[triangleCount * 3], 3 * sizeof(uint16_t));
            continue;
        }
        ++t;
    }
    m_Triangles.resize_uninitialized(triangleCount * 3);
    ComputeNormals();

    PhysicsManager* manager = FindPhysicsManager();
    m_Scene = GetOrCreateClothScene(manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0));
    Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    // Particles live in the root bone's space, so gravity is turned into it as well. With the root
    // rotated 90 degrees about Z, (0, -9.81, 0) becomes (-9.81, 0, 0). Only the direction matters
    // to the cooking below, which gets it normalized.
    if (root != nullptr)
        gravity = Inverse(root->GetRotation()) * gravity;

    // Coefficients set earlier are kept. New particles get no limits, and a list longer than the
    // particle count is cut to it, so the loops over particles can index it directly.
    uint64_t known = m_Coefficients.size();
    m_Coefficients.resize_uninitialized(m_ParticleCount);
    for (uint64_t i = known; i < m_ParticleCount; ++i)
        m_Coefficients[i] = ClothSkinnedMeshCoefficient{kLargest, kLargest};
    dynamic_array<physkit::ClothParticle> particles(kMemTempAlloc);
    particles.resize_uninitialized(m_ParticleCount);
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        particles[i].position = ToKit(m_Positions[i]);
        // A maxDistance of 0 pins the particle: an inverse weight of 0 acts as infinite mass, so
        // the solver does not move it. Any positive distance gives weight 1, however small it is.
        bool free = m_Coefficients[i].maxDistance > 0;
        particles[i].inverseWeight = free ? 1.0f : 0.0f;
        anyFree |= free;
        m_HasFixedParticles |= !free;
    }
    // Also taken when the mesh yields no particles at all, since the flag then stays false.
    if (!anyFree)
    {
        ReportMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, "",
                      __LINE__, kLogModeLog, InstanceID());
        return false;
    }
    if (m_Scene == nullptr)
        return false;
    physkit::ClothMeshDesc desc;
    desc.particles = particles.data();
    desc.particleCount = m_ParticleCount;
    desc.triangles = m_Triangles.data();
    desc.triangleCount = uint32_t(m_Triangles.size() / 3);
    physkit::ClothFabric* fabric = physkit::CookClothFabric(desc, ToKit(Normalize(gravity)));
    if (fabric == nullptr)
    {
        ReportMessage("Cannot initialize Cloth: Could not create PhysX PxClothFabric", 0, "", __LINE__,
                      kLogModeError, InstanceID());
        return false;
    }
    m_Cloth = physkit::CreateCloth(physkit::Pose{}, *fabric, particles.data(), m_ParticleCount, 0);
    if (m_Cloth == nullptr)
    {
        // No cloth took the fabric over, so Release could not find it later; it has to be freed
        // here.
        fabric->Release();
        return false;
    }
    SetupCollision();
    m_Cloth->userData = this;
    m_Scene->AddCloth(*m_Cloth);
    // Pointers from an earlier hand-off may belong to another mesh's buffer. With them null,
    // ReadBack does nothing until SetSkinnedVertices supplies new ones.
    m_Vertices = nullptr;
    m_VertexNormals = nullptr;
    physkit::Vec3 lo, hi;
    m_Cloth->GetWorldBounds(lo, hi);
    // AABB takes a centre and half extents: a low corner at -1 and a high one at 3 on an axis give
    // centre 1 and extent 2.
    m_Bounds = AABB((FromKit(lo) + FromKit(hi)) * 0.5f, (FromKit(hi) - FromKit(lo)) * 0.5f);
    ApplySettings();
    return true;
}

// Sums the face normals around each particle and normalizes the sum. Works on m_Positions as they
// stand, which are the mesh's own after extraction and the simulated ones after ReadBack.
void Cloth::ComputeNormals()
{
    m_Normals.resize_uninitialized(m_Positions.size());
    for (Vector3f& normal : m_Normals)
        normal = Vector3f::zero;
    // Written as t + 2 < size because size - 2 would wrap around for an empty unsigned size.
    for (uint64_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // The cross product is left unnormalized, so its length is twice the triangle's area and
        // large faces weigh more. A right triangle with legs of 1 adds a vector of length 1, one
        // with legs of 2 adds length 4.
        Vector3f face = Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
        m_Normals[a] += face;
        m_Normals[b] += face;
        m_Normals[c] += face;
    }
    for (Vector3f& normal : m_Normals)
    {
        float length = Magnitude(normal);
        // Particles without triangles, or whose faces cancel out, get a zero normal instead of a
        // division by almost nothing.
        normal = length > 1e-5f ? normal / length : Vector3f::zero;
    }
}

// Tethers hold particles to fixed ones, so they are switched on only when the setting asks for
// them and Initialize found at least one fixed particle.
void Cloth::UpdateTether()
{
    if (m_Cloth != nullptr)
        m_Cloth->SetTether(m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f);
}

// Adds one extra collision point per triangle, or removes them all. The triangle list must already
// be free of degenerate entries, as Initialize leaves it.
void Cloth::SetVirtualParticles(bool on)
{
    if (m_Cloth == nullptr)
        return;
    if (!on)
    {
        m_Cloth->SetVirtualParticles(0, nullptr, 0, nullptr);
        return;
    }
    uint32_t count = uint32_t(m_Triangles.size() / 3);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(uint64_t(count) * 4);
    for (uint32_t t = 0; t < count; ++t)
    {
        indices[t * 4] = m_Triangles[t * 3];
        indices[t * 4 + 1] = m_Triangles[t * 3 + 1];
        indices[t * 4 + 2] = m_Triangles[t * 3 + 2];
        // The fourth value picks a weight triple from the table passed below. That table has a
        // single entry of three thirds, so index 0 puts the point at the triangle's centre;
        // triangle (4, 7, 9) is stored as 4, 7, 9, 0.
        indices[t * 4 + 3] = 0;
    }
    physkit::Vec3 third{1.0f / 3, 1.0f / 3, 1.0f / 3};
    m_Cloth->SetVirtualParticles(count, indices.data(), 1, &third);
}

// Brings a new cloth up to the stored settings. A setting added to the class needs a line here as
// well as in its setter, or a value set before Initialize would be lost.
void Cloth::ApplySettings()
{
    if (m_Cloth == nullptr)
        return;
    m_Cloth->SetStretchStiffness(physkit::kClothPhaseBending, m_BendingStiffness);
    m_Cloth->SetStretchStiffness(physkit::kClothPhaseVertical, m_StretchingStiffness);
    m_Cloth->SetStretchStiffness(physkit::kClothPhaseHorizontal, m_StretchingStiffness);
    UpdateTether();
    m_Cloth->SetGravityDisabled(!m_UseGravity);
    m_Cloth->SetDamping(physkit::Vec3{m_Damping, m_Damping, m_Damping});
    m_Cloth->SetInertiaScale(m_InertiaScale);
    m_Cloth->SetFriction(m_Friction);
    m_Cloth->SetCollisionMassScale(m_CollisionMassScale);
    m_Cloth->SetFlag(physkit::kClothSweptContact, m_UseContinuousCollision);
    SetVirtualParticles(m_UseVirtualParticles);
    m_Cloth->SetSolverFrequency(float(m_SolverFrequency));
    m_Cloth->SetSleepLinearVelocity(m_SleepThreshold);
}

// ---- settings

void Cloth::SetBendingStiffness(float value)
{
    // The two checks together keep the value in 0..1: -0.5 is stored as 0 and 1.5 as 1, each with
    // an error logged.
    m_BendingStiffness = AtMostOne(AtLeastZero(value));
    if (m_Cloth != nullptr)
        m_Cloth->SetStretchStiffness(physkit::kClothPhaseBending, m_BendingStiffness);
}

void Cloth::SetStretchingStiffness(float value)
{
    if (value <= 0)
    {
        ErrorString("value must be greater than 0");
        value = 0;
    }
    m_StretchingStiffness = AtMostOne(value);
    if (m_Cloth != nullptr)
    {
        // One setting drives both the vertical and the horizontal phase; ApplySettings pairs them
        // in the same way.
        m_Cloth->SetStretchStiffness(physkit::kClothPhaseVertical, m_StretchingStiffness);
        m_Cloth->SetStretchStiffness(physkit::kClothPhaseHorizontal, m_StretchingStiffness);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    UpdateTether();
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_Cloth != nullptr)
        m_Cloth->SetGravityDisabled(!value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = AtMostOne(AtLeastZero(value));
    if (m_Cloth != nullptr)
        m_Cloth->SetDamping(physkit::Vec3{m_Damping, m_Damping, m_Damping});
}

void Cloth::SetInertiaScale(float value)
{
    m_InertiaScale = value;
    if (m_Cloth != nullptr)
        m_Cloth->SetInertiaScale(value);
}

void Cloth::SetFriction(float value)
{
    m_Friction = AtMostOne(AtLeastZero(value));
    if (m_Cloth != nullptr)
        m_Cloth->SetFriction(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = AtLeastZero(value);
    if (m_Cloth != nullptr)
        m_Cloth->SetCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->SetFlag(physkit::kClothSweptContact, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    SetVirtualParticles(value);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the only one that gets raised.
    if (value < 1)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_Cloth != nullptr)
        m_Cloth->SetSolverFrequency(float(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = AtLeastZero(value);
    if (m_Cloth != nullptr)
        m_Cloth->SetSleepLinearVelocity(m_SleepThreshold);
}

// Only stores the values. New distances reach a running cloth with the next SetSkinnedVertices,
// but which particles are fixed was settled in Initialize and changes only when that runs again.
void Cloth::SetCoefficients(const ClothSkinnedMeshCoefficient* coefficients, uint32_t count)
{
    m_Coefficients.assign(coefficients, coefficients + count);
}

void Cloth::SetCapsuleColliders(const dynamic_array<PPtr<CapsuleCollider>>& colliders)
{
    m_CapsuleColliders = colliders;
    if (m_Cloth != nullptr)
        SetupCollision();
}

void Cloth::SetSphereColliders(const dynamic_array<ClothSphereColliderPair>& pairs)
{
    m_SphereColliders = pairs;
    if (m_Cloth != nullptr)
        SetupCollision();
}

// ---- collision

void Cloth::SetupCollision()
{
    m_SphereList.clear();
    struct Capsule
    {
        uint32_t first, second;
    };
    dynamic_array<Capsule> capsules(kMemTempAlloc);
    // Gives a collider one slot however many pairs name it. Pairs (A, B) and (B, C) make the list
    // A, B, C with capsules (0, 1) and (1, 2); a capsule collider after them uses slots 3 and 4.
    auto indexOf = [this](SphereCollider* collider)
    {
        for (uint64_t i = 0; i < m_SphereList.size(); ++i)
            if (m_SphereList[i] == collider)
                return uint32_t(i);
        m_SphereList.push_back(collider);
        return uint32_t(m_SphereList.size() - 1);
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        SphereCollider* first = pair.first;
        SphereCollider* second = pair.second;
        uint32_t a = first != nullptr ? indexOf(first) : 0;
        uint32_t b = second != nullptr ? indexOf(second) : 0;
        // A pair with one empty side, or with the same collider twice, adds just a sphere. The 0
        // given to an empty side is a filler that this test keeps from being used.
        if (first != nullptr && second != nullptr && first != second)
            capsules.push_back(Capsule{a, b});
    }
    // Each capsule collider's two end spheres follow the sphere colliders.
    uint32_t next = uint32_t(m_SphereList.size());
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
        if (static_cast<CapsuleCollider*>(reference) != nullptr)
        {
            capsules.push_back(Capsule{next, next + 1});
            next += 2;
        }
    UpdateCollisionSpheres();
    m_Cloth->SetCollisionSpheres(m_SphereBuffer.data(), uint32_t(m_SphereBuffer.size()));
    for (const Capsule& capsule : capsules)
        m_Cloth->AddCollisionCapsule(capsule.first, capsule.second);
}

// Refills the buffer with the colliders' present placement, in the order SetupCollision numbered
// them. Empty capsule references are skipped there too, so they take no slots in either place.
void Cloth::UpdateCollisionSpheres()
{
    m_SphereBuffer.clear();
    Transform* root = m_Renderer != nullptr ? m_Renderer->GetActualRootBone() : nullptr;
    // The root's scale is left out, so sphere radii can stay in world units and need no
    // conversion.
    Matrix4x4f toLocal = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    for (SphereCollider* sphere : m_SphereList)
        m_SphereBuffer.push_back(physkit::ClothSphere{ToKit(toLocal.MultiplyPoint3(sphere->GetWorldCenter())),
                                                      sphere->GetScaledRadius()});
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = reference;
        if (capsule == nullptr)
            continue;
        float radius, length;
        capsule->GetScaledDimensions(radius, length);
        Matrix4x4f world;
        capsule->GetWorldMatrix(world);
        Matrix4x4f w;
        MultiplyMatrices4x4(&toLocal, &world, &w);
        // The kit capsule lies along its own X axis, whatever the collider's direction. The ends
        // of its cylinder become the sphere centres: a length of 1 puts them at x = 0.5 and x =
        // -0.5.
        m_SphereBuffer.push_back(
            physkit::ClothSphere{ToKit(w.MultiplyPoint3(Vector3f(length / 2, 0, 0))), radius});
        m_SphereBuffer.push_back(
            physkit::ClothSphere{ToKit(w.MultiplyPoint3(Vector3f(-length / 2, 0, 0))), radius});
    }
}

// ---- the frame's hand-off

void Cloth::SetSkinnedVertices(const void* vertices, const void* normals, const void*, int stride,
                               bool writeBack)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // A mesh swapped on the renderer, or one whose vertex count changed, no longer fits m_Remap
    // and needs a rebuild first.
    if (mesh == nullptr || mesh->GetInstanceID() != m_Mesh || mesh->GetVertexCount() != m_MeshVertexCount)
        Initialize();
    if (m_Cloth == nullptr || vertices == nullptr)
        return;
    // m_Renderer is not null here, because Initialize sets it before making the cloth and Release
    // clears both.
    Transform* root = m_Renderer->GetActualRootBone();
    physkit::Pose rootPose;
    if (root != nullptr)
        rootPose = physkit::Pose{ToKit(root->GetRotation()), ToKit(root->GetPosition())};
    // The target pose lets the cloth feel the root's movement as inertia; a teleport sets the
    // global pose below to avoid that.
    m_Cloth->SetTargetPose(rootPose);

    auto position = [&](uint32_t vertex)
    {
        Vector3f p;
        // Copied bytewise because the stride need not keep a Vector3f aligned. With a stride of
        // 24, vertex 2 starts at byte 48.
        std::memcpy(&p, static_cast<const uint8_t*>(vertices) + uint64_t(vertex) * uint64_t(stride),
                    sizeof(p));
        return p;
    };
    // Each particle takes the skinned position of (the last of) its vertices.
    dynamic_array<Vector3f> skinned(kMemTempAlloc);
    skinned.resize_initialized(m_ParticleCount, Vector3f::zero);
    dynamic_array<Vector3f> skinnedNormals(kMemTempAlloc);
    skinnedNormals.resize_initialized(m_ParticleCount, Vector3f::zero);
    for (uint32_t v = 0; v < m_VertexCount; ++v)
    {
        skinned[m_Remap[v]] = position(v);
        if (normals != nullptr)
            std::memcpy(&skinnedNormals[m_Remap[v]],
                        static_cast<const uint8_t*>(normals) + uint64_t(v) * uint64_t(stride),
                        sizeof(Vector3f));
    }
    if (m_TeleportPending)
    {
        m_TeleportPending = false;
        const physkit::ClothParticle* current = m_Cloth->LockParticleData();
        dynamic_array<physkit::ClothParticle> particles(kMemTempAlloc);
        // Copied so that the inverse weights survive while the positions are replaced; the locked
        // pointer is not to be used after the unlock.
        particles.assign(current, current + m_ParticleCount);
        m_Cloth->UnlockParticleData();
        for (uint32_t i = 0; i < m_ParticleCount; ++i)
            particles[i].position = ToKit(skinned[i]);
        // The same array serves as current and previous state, so the jump leaves no velocity
        // behind.
        m_Cloth->SetParticles(particles.data(), particles.data());
        m_Cloth->SetGlobalPose(rootPose);
        m_Cloth->WakeUp();
    }

    float scale = AverageScale(root);
    dynamic_array<physkit::ClothSphere> spheres(kMemTempAlloc);
    spheres.resize_uninitialized(m_ParticleCount);
    bool anyFinite = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        float maxDistance = m_Coefficients[i].maxDistance;
        // Scaling the "no limit" value could overflow to infinity and would break the equality
        // test in the next line. A real distance of 0.2 at scale 2 becomes 0.4.
        float radius = maxDistance == kLargest ? kLargest : maxDistance * scale;
        anyFinite |= radius != kLargest;
        spheres[i] = physkit::ClothSphere{ToKit(skinned[i]), radius};
    }
    // Unlimited constraints are still sent when blending is on, because ReadBack takes the skinned
    // positions from them.
    if (anyFinite || m_SkinningBlend != 1)
        m_Cloth->SetMotionConstraints(spheres.data());
    else
        m_Cloth->SetMotionConstraints(nullptr);

    if (normals != nullptr)
    {
        float extents = Magnitude(mesh->GetBounds().m_Extent);
        anyFinite = false;
        for (uint32_t i = 0; i < m_ParticleCount; ++i)
        {
            const ClothSkinnedMeshCoefficient& c = m_Coefficients[i];
            // Each particle gets a sphere behind the skin that it must stay out of. With
            // maxDistance 0.1, collisionSphereDistance 0.05, extents of 1 and scale 1, d is 0.2
            // and the centre lies 0.25 behind, so the surface is 0.05 below the skin. An unlimited
            // maxDistance falls back to the mesh's extents.
            float d = std::min(2 * c.maxDistance, extents);
            float behind = c.collisionSphereDistance == kLargest ? kLargest : c.collisionSphereDistance + d;
            Vector3f center = behind == kLargest ? skinned[i] : skinned[i] - skinnedNormals[i] * behind;
            // A particle without a separation limit gets radius 0, since the array needs an entry
            // for each particle.
            float radius = behind == kLargest ? 0 : d * scale;
            anyFinite |= behind != kLargest;
            spheres[i] = physkit::ClothSphere{ToKit(center), radius};
        }
        m_Cloth->SetSeparationConstraints(anyFinite ? spheres.data() : nullptr);
    }

    // The buffers stay the caller's and are written in place, so they must remain valid until the
    // last ReadBack that uses them.
    m_Vertices = static_cast<uint8_t*>(const_cast<void*>(vertices));
    m_VertexNormals = static_cast<uint8_t*>(const_cast<void*>(normals));
    m_Stride = stride;
    // Only centres and radii are renewed each time; the capsules' indices stay as SetupCollision
    // set them.
    UpdateCollisionSpheres();
    if (!m_SphereBuffer.empty())
        m_Cloth->SetCollisionSpheres(m_SphereBuffer.data(), uint32_t(m_SphereBuffer.size()));
    if (writeBack)
        ReadBack();
}

void Cloth::ReadBack()
{
    if (m_Vertices == nullptr || m_Cloth == nullptr || !m_Enabled)
        return;
    const physkit::ClothParticle* particles = m_Cloth->LockParticleData();
    const physkit::ClothSphere* motion = m_Cloth->GetMotionConstraints();
    bool blend = m_SkinningBlend != 1 && motion != nullptr;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        Vector3f p = FromKit(particles[i].position);
        // A blend of 0.25 takes a quarter of the simulated position and three quarters of the
        // skinned one. At 1 the simulation is used alone.
        if (blend)
            p = p * m_SkinningBlend + FromKit(motion[i].position) * (1 - m_SkinningBlend);
        m_Positions[i] = p;
    }
    m_Cloth->UnlockParticleData();
    // Vertices welded into one particle all receive the same position, which keeps seams closed.
    for (uint32_t v = 0; v < m_VertexCount; ++v)
        std::memcpy(m_Vertices + uint64_t(v) * uint64_t(m_Stride), &m_Positions[m_Remap[v]],
                    sizeof(Vector3f));
    if (m_VertexNormals != nullptr)
    {
        // Has to follow the position loop, so the normals come from the blended shape that is
        // actually drawn.
        ComputeNormals();
        for (uint32_t v = 0; v < m_VertexCount; ++v)
            std::memcpy(m_VertexNormals + uint64_t(v) * uint64_t(m_Stride), &m_Normals[m_Remap[v]],
                        sizeof(Vector3f));
    }
    physkit::Vec3 lo, hi;
    m_Cloth->GetWorldBounds(lo, hi);
    m_Bounds = AABB((FromKit(lo) + FromKit(hi)) * 0.5f, (FromKit(hi) - FromKit(lo)) * 0.5f);
}
