/*
 * Cooks a mesh into a fabric and steps cloths made from it as Bullet soft bodies. Cooking checks
 * and copies the triangles and pairs free particles with held ones for tethers; a cloth builds its
 * links and faces from that fabric and keeps a pointer to it, so the fabric must outlive its
 * cloths. Each substep lets Bullet predict and solve, then moves the nodes for tethers, constraint
 * spheres and collision shapes. The nodes are in the cloth's own frame; the particle array is a
 * copy refreshed after a step, and reads and world bounds come from it.
 */
#include "platform/physics3d/KitCloth.h"

#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics3d/KitInternal.h"
#include "platform/physics3d/KitScene.h"

namespace physkit
{
namespace
{
// Raw memory: no constructors run, so callers must fill the block before reading it. A count of 0
// still asks for one element.
template <class T> T* KitArray(uint32_t count, const char* name)
{
    return static_cast<T*>(
        GetFoundation()->Allocate(sizeof(T) * (count != 0 ? count : 1), name, __FILE__, __LINE__));
}

// Moves a point inside the sphere along the ray from the center to the surface. At 0.5 from the
// center of a sphere of radius 2 the offset is scaled by 4 and ends at 2.
btVector3 PushOutOfSphere(const btVector3& x, const btVector3& center, float radius)
{
    btVector3 d = x - center;
    float length = float(d.length());
    // Points on or outside the surface come back unchanged, bit for bit; a radius of 0 therefore
    // never moves anything.
    if (length >= radius)
        return x;
    // This near the center there is no usable direction and the division below would blow up, so
    // +Y is chosen.
    if (length <= 1e-6f)
        return center + btVector3(0, radius, 0);
    return center + d * (radius / length);
}
} // namespace

// ---- fabric

ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vec3&)
{
    if (desc.particles == nullptr || desc.particleCount == 0 || desc.triangles == nullptr ||
        desc.triangleCount == 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "cookClothFabric: the mesh has no particles or triangles");
        return nullptr;
    }
    // The cloth constructor hands these indices to Bullet without another check, so a bad one has
    // to be stopped here, before anything is allocated.
    for (uint32_t i = 0; i < desc.triangleCount * 3; ++i)
        if (desc.triangles[i] >= desc.particleCount)
        {
            KIT_REPORT(kErrorInvalidParameter,
                       "cookClothFabric: index %u of triangle %u is past the particles",
                       unsigned(desc.triangles[i]), i / 3);
            return nullptr;
        }
    ClothFabric* fabric = KitNew<ClothFabric>("ClothFabric");
    fabric->m_ParticleCount = desc.particleCount;
    fabric->m_TriangleCount = desc.triangleCount;
    fabric->m_Triangles = KitArray<uint16_t>(desc.triangleCount * 3, "ClothFabric");
    std::memcpy(fabric->m_Triangles, desc.triangles, sizeof(uint16_t) * desc.triangleCount * 3);
    // Tethers: each free particle to the nearest held one, as they lie now.
    fabric->m_TetherAnchors = KitArray<uint32_t>(desc.particleCount, "ClothFabric");
    fabric->m_TetherLengths = KitArray<float>(desc.particleCount, "ClothFabric");
    for (uint32_t i = 0; i < desc.particleCount; ++i)
    {
        fabric->m_TetherAnchors[i] = kNoTetherAnchor;
        fabric->m_TetherLengths[i] = 0;
        // Zero, negative and NaN weights all fail this test and count as held; such particles keep
        // no anchor.
        if (!(desc.particles[i].inverseWeight > 0))
            continue;
        const btVector3 at = ToBullet(desc.particles[i].position);
        float nearest = BT_LARGE_FLOAT;
        // Tries each held particle, so the cost is free times held. The strict comparison keeps
        // the lowest index on a tie. With held particles at x = 0 and x = 5, a free one at x = 2
        // gets the first as anchor and length 2.
        for (uint32_t j = 0; j < desc.particleCount; ++j)
        {
            if (desc.particles[j].inverseWeight > 0)
                continue;
            const float distance = float(at.distance(ToBullet(desc.particles[j].position)));
            if (distance < nearest)
            {
                nearest = distance;
                fabric->m_TetherAnchors[i] = j;
                fabric->m_TetherLengths[i] = distance;
            }
        }
    }
    return fabric;
}

ClothFabric::~ClothFabric()
{
    GetFoundation()->Deallocate(m_Triangles);
    GetFoundation()->Deallocate(m_TetherAnchors);
    GetFoundation()->Deallocate(m_TetherLengths);
}

// Cloths made from the fabric are not told, so they must be released first.
void ClothFabric::Release()
{
    KitDelete(this);
}

// ---- cloth

Cloth* CreateCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles,
                   uint32_t particleCount, uint32_t flags)
{
    // The cloth sizes its arrays by the fabric's count and copies that many particles, so a
    // different count would read past the caller's array or leave some out.
    if (particles == nullptr || particleCount != fabric.GetNbParticles())
    {
        KIT_REPORT(kErrorInvalidParameter, "createCloth: %u particles for a fabric of %u", particleCount,
                   fabric.GetNbParticles());
        return nullptr;
    }
    return KitNew<Cloth>("Cloth", fabric, particles, pose, flags);
}

// Copies the particles and builds the soft body. The motion and separation arrays stay unfilled
// here; their flags start false, which keeps them from being read until a setter fills them.
Cloth::Cloth(ClothFabric& fabric, const ClothParticle* particles, const Pose& pose, uint32_t flags)
    : m_Fabric(&fabric), m_ParticleCount(fabric.GetNbParticles()), m_Flags(flags), m_Pose(pose)
{
    m_Particles = KitArray<ClothParticle>(m_ParticleCount, "ClothParticles");
    m_Motion = KitArray<ClothSphere>(m_ParticleCount, "ClothConstraints");
    m_Separation = KitArray<ClothSphere>(m_ParticleCount, "ClothConstraints");
    std::memcpy(m_Particles, particles, sizeof(ClothParticle) * m_ParticleCount);
    m_WorldInfo = KitNew<btSoftBodyWorldInfo>("ClothWorldInfo");
    btAlignedObjectArray<btVector3> positions;
    btAlignedObjectArray<btScalar> masses;
    positions.resize(int(m_ParticleCount));
    masses.resize(int(m_ParticleCount));
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        positions[int(i)] = ToBullet(particles[i].position);
        // Bullet takes masses, with 0 for an immovable node: inverse weight 0.5 becomes mass 2,
        // and 0 stays 0 instead of dividing.
        masses[int(i)] = particles[i].inverseWeight > 0 ? 1 / particles[i].inverseWeight : 0;
    }
    // The body keeps the world info pointer, but copies positions and masses into its nodes, so
    // those two arrays can be local.
    m_Body = new btSoftBody(m_WorldInfo, int(m_ParticleCount), &positions[0], &masses[0]);
    // Two materials, so that edge links and bending links can have separate stiffness.
    btSoftBody::Material* stretch = m_Body->appendMaterial();
    btSoftBody::Material* bend = m_Body->appendMaterial();
    m_StretchMaterial = stretch;
    m_BendMaterial = bend;
    const uint16_t* triangles = fabric.GetTriangles();
    for (uint32_t t = 0; t < fabric.GetNbTriangles(); ++t)
    {
        int a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
        // The last argument skips a link that already exists, so an edge shared by two triangles
        // is not made twice as stiff: triangles 0,1,2 and 2,1,3 give five links, not six.
        m_Body->appendLink(a, b, stretch, true);
        m_Body->appendLink(b, c, stretch, true);
        m_Body->appendLink(c, a, stretch, true);
        m_Body->appendFace(a, b, c, stretch);
    }
    // Joins nodes that are two links apart. It walks the existing links, so it must come after the
    // loop above.
    m_Body->generateBendingConstraints(2, bend);
    // No Bullet collision for this body; Project handles the cloth's own shapes instead.
    m_Body->m_cfg.collisions = 0;
    m_Body->m_cfg.piterations = 2;
    UpdateStiffness();
}

// The body goes before the world info it points to.
Cloth::~Cloth()
{
    delete m_Body;
    KitDelete(m_WorldInfo);
    GetFoundation()->Deallocate(m_Particles);
    GetFoundation()->Deallocate(m_Motion);
    GetFoundation()->Deallocate(m_Separation);
    if (m_Spheres != nullptr)
        GetFoundation()->Deallocate(m_Spheres);
    if (m_VirtualIndices != nullptr)
        GetFoundation()->Deallocate(m_VirtualIndices);
    if (m_VirtualWeights != nullptr)
        GetFoundation()->Deallocate(m_VirtualWeights);
}

// Leaves the scene while the cloth is still whole, then deletes it.
void Cloth::Release()
{
    if (m_Scene != nullptr)
        m_Scene->RemoveCloth(*this);
    KitDelete(this);
}

void Cloth::UpdateStiffness()
{
    auto* stretch = static_cast<btSoftBody::Material*>(m_StretchMaterial);
    auto* bend = static_cast<btSoftBody::Material*>(m_BendMaterial);
    // Links are not sorted by direction, so both edge phases share one material and their mean is
    // used: 1 and 0.5 give 0.75. The floor keeps the value above zero, because Bullet divides by
    // it when it works out link constants.
    stretch->m_kLST =
        std::max(1e-4f, 0.5f * (m_Stiffness[kClothPhaseVertical] + m_Stiffness[kClothPhaseHorizontal]));
    bend->m_kLST = std::max(1e-4f, m_Stiffness[kClothPhaseBending]);
}

// The phase is used directly as an index, so it must be one of the three enum values.
void Cloth::SetStretchStiffness(ClothPhase phase, float stiffness)
{
    m_Stiffness[phase] = stiffness;
    UpdateStiffness();
}

void Cloth::SetTether(float stiffness, float stretchLimit)
{
    // At most 1, so a pass never pulls a particle back by more than its excess.
    m_TetherStiffness = std::clamp(stiffness, 0.0f, 1.0f);
    m_TetherLimit = std::max(stretchLimit, 0.0f);
}

void Cloth::SetVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount,
                                const Vec3* weights)
{
    // The old set goes first, so empty or refused input leaves the cloth with no virtual
    // particles.
    if (m_VirtualIndices != nullptr)
        GetFoundation()->Deallocate(m_VirtualIndices);
    if (m_VirtualWeights != nullptr)
        GetFoundation()->Deallocate(m_VirtualWeights);
    m_VirtualIndices = nullptr;
    m_VirtualWeights = nullptr;
    m_VirtualCount = m_WeightCount = 0;
    if (count == 0 || indices == nullptr || weightCount == 0 || weights == nullptr)
        return;
    // All entries are checked before any is stored. The fourth index picks the weights: 4, 7, 9, 1
    // means particles 4, 7 and 9 weighted by weights[1].
    for (uint32_t v = 0; v < count; ++v)
        if (indices[v * 4] >= m_ParticleCount || indices[v * 4 + 1] >= m_ParticleCount ||
            indices[v * 4 + 2] >= m_ParticleCount || indices[v * 4 + 3] >= weightCount)
        {
            KIT_REPORT(kErrorInvalidParameter,
                       "Cloth::setVirtualParticles: virtual particle %u is past the "
                       "particles or the weights",
                       v);
            return;
        }
    m_VirtualIndices = KitArray<uint32_t>(count * 4, "ClothVirtualParticles");
    m_VirtualWeights = KitArray<Vec3>(weightCount, "ClothVirtualParticles");
    std::memcpy(m_VirtualIndices, indices, sizeof(uint32_t) * count * 4);
    std::memcpy(m_VirtualWeights, weights, sizeof(Vec3) * weightCount);
    m_VirtualCount = count;
    m_WeightCount = weightCount;
}

// Both arrays need one entry per particle; without previous, current serves for both. Velocities
// are cleared, so the cloth starts at rest.
void Cloth::SetParticles(const ClothParticle* current, const ClothParticle* previous)
{
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        node.m_x = ToBullet(current[i].position);
        node.m_q = ToBullet((previous != nullptr ? previous : current)[i].position);
        node.m_v = btVector3(0, 0, 0);
        // Keeps the read-back copy in step, so reads and bounds show the new positions before the
        // next Step.
        m_Particles[i].position = current[i].position;
    }
}

// Hands out the cloth's own array, not a snapshot: Step and SetParticles write into it.
const ClothParticle* Cloth::LockParticleData()
{
    return m_Particles;
}

// The spheres are copied, one per particle. Null only lowers the flag; the block stays for the
// next call.
void Cloth::SetMotionConstraints(const ClothSphere* spheres)
{
    m_HasMotion = spheres != nullptr;
    if (spheres != nullptr)
        std::memcpy(m_Motion, spheres, sizeof(ClothSphere) * m_ParticleCount);
}

void Cloth::SetSeparationConstraints(const ClothSphere* spheres)
{
    m_HasSeparation = spheres != nullptr;
    if (spheres != nullptr)
        std::memcpy(m_Separation, spheres, sizeof(ClothSphere) * m_ParticleCount);
}

void Cloth::SetCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    if (m_Spheres != nullptr)
        GetFoundation()->Deallocate(m_Spheres);
    m_Spheres = nullptr;
    m_SphereCount = 0;
    // Capsules refer to spheres by index, so they are dropped with the old spheres and must be
    // added again after each call.
    m_CapsuleCount = 0;
    if (spheres == nullptr || count == 0)
        return;
    m_Spheres = KitArray<ClothSphere>(count, "ClothSpheres");
    std::memcpy(m_Spheres, spheres, sizeof(ClothSphere) * count);
    m_SphereCount = count;
}

// Needs the spheres to be set first. Naming the same sphere twice is accepted and acts as that
// sphere.
void Cloth::AddCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first >= m_SphereCount || second >= m_SphereCount || m_CapsuleCount >= 32)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::addCollisionCapsule: spheres %u and %u are not both there",
                   first, second);
        return;
    }
    m_Capsules[m_CapsuleCount][0] = first;
    m_Capsules[m_CapsuleCount][1] = second;
    ++m_CapsuleCount;
}

void Cloth::GetWorldBounds(Vec3& minimum, Vec3& maximum) const
{
    btTransform pose = ToBullet(m_Pose);
    // Starts as an inverted box, so the first particle sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        btVector3 p = pose * ToBullet(m_Particles[i].position);
        lo.setMin(p);
        hi.setMax(p);
    }
    if (m_ParticleCount == 0)
        lo = hi = pose.getOrigin();
    minimum = FromBullet(lo);
    maximum = FromBullet(hi);
}

// Spheres first, then capsules, each starting from the point the one before returned, so with
// overlapping shapes the order decides where the point ends.
btVector3 Cloth::PushOutOfCollisionShapes(btVector3 x) const
{
    for (uint32_t s = 0; s < m_SphereCount; ++s)
        x = PushOutOfSphere(x, ToBullet(m_Spheres[s].position), m_Spheres[s].radius);
    for (uint32_t c = 0; c < m_CapsuleCount; ++c)
    {
        const ClothSphere& a = m_Spheres[m_Capsules[c][0]];
        const ClothSphere& b = m_Spheres[m_Capsules[c][1]];
        btVector3 pa = ToBullet(a.position), axis = ToBullet(b.position) - pa;
        float length2 = float(axis.length2());
        // Nearest point on the axis as a fraction, held to the segment; a zero-length axis uses
        // its first end. The radius is blended by the same fraction: radii 1 and 3 at t = 0.5 give
        // 2.
        float t = length2 > 0 ? std::clamp(float((x - pa).dot(axis)) / length2, 0.0f, 1.0f) : 0.0f;
        x = PushOutOfSphere(x, pa + axis * t, a.radius + (b.radius - a.radius) * t);
    }
    return x;
}

void Cloth::ProjectTethers()
{
    if (!(m_TetherStiffness > 0))
        return;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        const uint32_t anchor = m_Fabric->GetTetherAnchor(i);
        if (anchor == kNoTetherAnchor)
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        const btVector3 from = m_Body->m_nodes[int(anchor)].m_x;
        const btVector3 d = node.m_x - from;
        const float length = float(d.length());
        // With a cooked length of 2 and a limit of 1.1 the particle may be 2.2 away. At 3.2 the
        // excess is 1, and stiffness 0.5 pulls it back to 2.7.
        const float limit = m_Fabric->GetTetherLength(i) * m_TetherLimit;
        if (length <= limit || length <= 0)
            continue;
        const btVector3 direction = d / length;
        node.m_x -= direction * ((length - limit) * m_TetherStiffness);
        // What kept pulling it out would pull it out again.
        const float outwards = float(node.m_v.dot(direction));
        // Takes away only the outward part; sideways and inward motion is kept.
        if (outwards > 0)
            node.m_v -= direction * outwards;
    }
}

void Cloth::CollideVirtualParticles()
{
    if (m_VirtualCount == 0 || (m_SphereCount == 0 && m_CapsuleCount == 0))
        return;
    for (uint32_t v = 0; v < m_VirtualCount; ++v)
    {
        const uint32_t* corners = &m_VirtualIndices[v * 4];
        const Vec3& w = m_VirtualWeights[corners[3]];
        const float weights[3] = {w.x, w.y, w.z};
        btVector3 point(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            point += m_Body->m_nodes[int(corners[k])].m_x * weights[k];
        const btVector3 push = PushOutOfCollisionShapes(point) - point;
        // A point outside all shapes comes back unchanged, so the difference is exactly zero.
        if (push.length2() == 0)
            continue;
        // Shared by the free corners so that the weighted point moves by the push.
        float sum = 0;
        // Corner k moves by push * w[k] / sum, so the weighted point moves by push * sum / sum.
        // With weights 0.5, 0.5, 0 and all corners free, sum is 0.5 and the first two move by the
        // full push; with the second held, sum is 0.25 and the first moves by twice the push.
        for (int k = 0; k < 3; ++k)
            if (m_Particles[corners[k]].inverseWeight > 0)
                sum += weights[k] * weights[k];
        // No free corner with a weight: nothing can move, and dividing by sum would fail.
        if (!(sum > 0))
            continue;
        for (int k = 0; k < 3; ++k)
            if (m_Particles[corners[k]].inverseWeight > 0)
                m_Body->m_nodes[int(corners[k])].m_x += push * (weights[k] / sum);
    }
}

// Each projection starts from the position the last one left, so later ones have the final word:
// tethers, motion spheres, separation spheres, collision shapes, then virtual particles.
void Cloth::Project()
{
    ProjectTethers();
    // Held nodes are included, so a motion sphere can carry a pinned particle along.
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        btVector3 x = node.m_x;
        if (m_HasMotion)
        {
            const ClothSphere& motion = m_Motion[i];
            btVector3 d = x - ToBullet(motion.position);
            float length = float(d.length());
            // Radius 0 puts the particle right on the center. The inner test avoids dividing by a
            // zero length, which gets here only with a negative radius.
            if (length > motion.radius)
                x = ToBullet(motion.position) +
                    (length > 0 ? d * (motion.radius / length) : btVector3(0, 0, 0));
        }
        if (m_HasSeparation)
            x = PushOutOfSphere(x, ToBullet(m_Separation[i].position), m_Separation[i].radius);
        node.m_x = PushOutOfCollisionShapes(x);
    }
    CollideVirtualParticles();
}

void Cloth::Step(float dt, const Vec3& worldGravity)
{
    // Also turns away a NaN dt. A sleeping cloth is skipped until WakeUp.
    if (!(dt > 0) || m_Asleep)
        return;
    // The nodes are in the cloth's frame, so gravity is turned into it: for a cloth rolled half a
    // turn about X, (0, -10, 0) becomes (0, 10, 0).
    btVector3 gravity = m_GravityDisabled ? btVector3(0, 0, 0)
                                          : quatRotate(ToBullet(m_Pose.q).inverse(), ToBullet(worldGravity));
    m_WorldInfo->m_gravity = gravity;
    // Bullet has one damping factor, so the axes are averaged: 0.1, 0.2 and 0.3 give 0.2.
    m_Body->m_cfg.kDP = std::clamp((m_Damping.x + m_Damping.y + m_Damping.z) / 3, 0.0f, 1.0f);
    m_Body->m_cfg.kDF = std::clamp(m_Friction, 0.0f, 1.0f);
    // At frequency 60 a dt of 0.04 gives 2.4, rounded up to 3 substeps. Past 64 the substeps get
    // longer instead of more numerous, which bounds the cost.
    int substeps = std::clamp(int(std::ceil(m_SolverFrequency * dt)), 1, 64);
    float h = dt / float(substeps);
    for (int s = 0; s < substeps; ++s)
    {
        m_Body->predictMotion(h);
        m_Body->solveConstraints();
        m_Body->integrateMotion();
        // Runs last in each substep, so the next prediction starts from projected positions.
        Project();
    }
    float fastest = 0;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        const btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        m_Particles[i].position = FromBullet(node.m_x);
        fastest = std::max(fastest, float(node.m_v.length()));
    }
    // One step with all nodes below the threshold is enough to sleep. A threshold of 0, the
    // default, turns sleeping off.
    if (m_SleepVelocity > 0 && fastest < m_SleepVelocity)
        m_Asleep = true;
}
} // namespace physkit
