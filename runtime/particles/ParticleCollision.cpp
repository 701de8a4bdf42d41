/*
 * Collides a range of particles with a list of planes or with the physics world, then reflects,
 * ages and possibly kills those that hit. In plane mode Update reads the list that PreparePlanes
 * fills, so that call has to come first. Update makes two passes: detection stores one
 * CollisionResult per particle, and the response turns each found plane into a contact, a new
 * position and a new velocity. In world mode with a quality above zero, a budget in the system
 * state limits the queries, and particles outside the current window are answered from
 * ParticleCollisionWorldCache.
 */
#include "runtime/particles/ParticleCollision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/collision/IPhysXRaycast.h"
#include "runtime/scene/collision/IPhysics2DManager.h"

namespace
{
// Motion along the normal smaller than this counts as parallel to the plane, which keeps the
// divisions in Update away from zero.
constexpr float kEpsilon = 1.1920929e-7f;

// What detection learned about one particle. It sits at index i - first, so it has to move
// whenever its particle changes index.
struct CollisionResult
{
    ParticleCollisionPlane plane;
    // Set when the query covered just this step's motion, so a hit needs no further range check.
    bool exact = false;
    bool found = false;
};

// Reduces a direction to its dominant axis and sign, 0 to 5. On a tie x loses and y beats z; a
// zero vector gives 3.
int DirectionCode(const Vector3f& d)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax > ay && ax > az)
        return d.x > 0 ? 0 : 1;
    if (ay >= az)
        return d.y > 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}

// Needs a unit normal: (1, -2, 0) mirrored about (0, 1, 0) gives (1, 2, 0).
Vector3f Mirror(const Vector3f& r, const Vector3f& n)
{
    return r - n * (2.0f * Dot(r, n));
}
} // namespace

// Cells are four times as tall in y as in x and z: with a cell size of 1, (5, 5, 5) falls in cell
// (5, 1, 5). Insert and Find must pass the same cell size, or their keys will not match.
uint64_t ParticleCollisionWorldCache::Key(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    auto cell = [](float value)
    {
        double f = std::floor(double(value));
        // The clamp happens in double, before the cast, because converting a value outside the
        // int32 range is undefined.
        return int32_t(std::clamp(f, double(INT32_MIN), double(INT32_MAX)));
    };
    int32_t cells[3] = {cell(position.x / cellSize), cell(position.y / (4.0f * cellSize)),
                        cell(position.z / cellSize)};
    return MurmurHash64A(cells, int32_t(sizeof(cells)), kMurmurSeedParticleCollision) ^
           uint64_t(DirectionCode(direction));
}

// Probes at triangular offsets 0, 1, 3, 6 and so on, which reach each slot of a power-of-two table
// once. The start comes from the upper half of the key, while the direction code changes only its
// lowest bits, so the directions of one cell share a probe sequence and are told apart by the full
// key comparison.
uint64_t ParticleCollisionWorldCache::Slot(uint64_t key, uint64_t probe) const
{
    // The mask needs a non-empty power-of-two table. Insert grows an empty one first, and Find
    // returns early when nothing is stored.
    uint64_t mask = m_Entries.size() - 1;
    return ((key >> 32) + (probe * probe + probe) / 2) & mask;
}

void ParticleCollisionWorldCache::Grow()
{
    // Starting at 32 and doubling keeps the size a power of two, as Slot requires.
    uint64_t size = std::max<uint64_t>(32, m_Entries.size() * 2);
    dynamic_array<Entry> entries(kMemParticles);
    dynamic_array<uint8_t> used(kMemParticles);
    entries.swap(m_Entries);
    used.swap(m_Used);
    // The entries can stay uninitialized because they are read only where the occupancy flag is
    // set.
    m_Entries.resize_uninitialized(size);
    m_Used.resize_initialized(size, 0);
    m_Count = 0;
    for (uint64_t i = 0; i < entries.size(); ++i)
        if (used[i])
            for (uint64_t probe = 0;; ++probe)
            {
                // Slots depend on the table size, so each kept entry is placed again. The old keys
                // are already distinct, so no comparison is needed.
                uint64_t slot = Slot(entries[i].key, probe);
                if (!m_Used[slot])
                {
                    m_Used[slot] = 1;
                    m_Entries[slot] = entries[i];
                    ++m_Count;
                    break;
                }
            }
}

void ParticleCollisionWorldCache::Clear()
{
    m_Entries.clear_dealloc();
    m_Used.clear_dealloc();
    m_Count = 0;
}

void ParticleCollisionWorldCache::Insert(const Vector3f& position, const Vector3f& direction,
                                         const ParticleCollisionPlane& plane, float cellSize)
{
    uint64_t key = Key(position, direction, cellSize);
    // A full cache starts over rather than growing without end.
    if (m_Count >= kMaxEntries)
        Clear();
    // Keeps the table at most half full, so the probe loop below always meets a free slot. The
    // 17th entry gives 34 > 32 and doubles the table to 64. This has to follow the cap check,
    // since Clear frees the table.
    if ((m_Count + 1) * 2 > m_Entries.size())
        Grow();
    for (uint64_t probe = 0;; ++probe)
    {
        uint64_t slot = Slot(key, probe);
        if (!m_Used[slot])
        {
            m_Used[slot] = 1;
            m_Entries[slot] = Entry{key, plane};
            ++m_Count;
            return;
        }
        // A newer plane for the same cell and direction replaces the old one without raising the
        // count.
        if (m_Entries[slot].key == key)
        {
            m_Entries[slot].plane = plane;
            return;
        }
    }
}

bool ParticleCollisionWorldCache::Find(const Vector3f& position, const Vector3f& direction, float cellSize,
                                       ParticleCollisionPlane& out) const
{
    if (m_Count == 0)
        return false;
    uint64_t key = Key(position, direction, cellSize);
    for (uint64_t probe = 0; probe < m_Entries.size(); ++probe)
    {
        uint64_t slot = Slot(key, probe);
        // Entries are never removed singly, so a free slot proves that the key is absent.
        if (!m_Used[slot])
            return false;
        if (m_Entries[slot].key == key)
        {
            out = m_Entries[slot].plane;
            return true;
        }
    }
    return false;
}

// Rebuilds the world-space planes from the referenced transforms, whose local y axis is the
// normal. A transform at (0, 2, 0) without rotation gives (0, 1, 0, -2), so a point at height 5
// has signed distance 3. Missing transforms are skipped.
void CollisionModule::PreparePlanes(const ParticleSystem& system)
{
    (void)system;
    planeList.clear();
    if (type != kPlanes)
        return;
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = reference.Get();
        if (transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        Vector3f normal = rotation * Vector3f(0, 1, 0);
        float length = Magnitude(normal);
        // Written as a negated comparison so that a NaN length is skipped along with zero.
        if (!(length > 0.0f))
            continue;
        normal = normal / length;
        planeList.push_back(Vector4f(normal.x, normal.y, normal.z, -Dot(normal, position)));
    }
}

void CollisionModule::ReleasePlanes()
{
    planeList.clear();
}

void CollisionModule::Update(ParticleSystem& system, ParticleStorage& particles, uint64_t first, float dt)
{
    const uint64_t count = particles.GetCount();
    if (first >= count)
        return;
    particles.SetCollisionEventsEnabled(collisionMessages);
    const ParticleMainSettings& settings = system.GetSettings();
    ParticleUpdateState& state = system.GetState();
    const bool local = settings.moveWithTransform;
    // Squared once here, because the response compares it with a squared speed.
    const float killSpeed = minKillSpeed * minKillSpeed;
    dynamic_array<CollisionResult> results(kMemTempAlloc);
    results.resize_initialized(count - first, CollisionResult());
    auto radiusOf = [&](uint64_t i) { return particles.size[i] * 0.5f * radiusScale; };
    bool anything = false;

    if (type == kPlanes)
    {
        // The planes in the system's space.
        dynamic_array<Vector4f> planesHere(kMemTempAlloc);
        for (const Vector4f& p : planeList)
        {
            Vector3f n(p.x, p.y, p.z);
            if (local)
            {
                // n * -w is the point of the plane nearest the origin. Carrying it over with the
                // normal lets the distance be worked out again in local space.
                Vector3f point = state.worldToLocal.MultiplyPoint3(n * -p.w);
                n = state.worldToLocal.MultiplyVector3(n);
                float length = Magnitude(n);
                if (!(length > 0.0f))
                    continue;
                n = n / length;
                planesHere.push_back(Vector4f(n.x, n.y, n.z, -Dot(n, point)));
            }
            else
                planesHere.push_back(p);
        }
        for (uint64_t i = first; i < count; ++i)
            for (const Vector4f& p : planesHere)
            {
                Vector3f n(p.x, p.y, p.z);
                // Touches when the signed distance of the centre is no more than the radius, which
                // includes centres behind the plane. The first such plane in list order wins.
                if (radiusOf(i) >= Dot(n, particles.position[i]) + p.w)
                {
                    CollisionResult& r = results[i - first];
                    r.plane = ParticleCollisionPlane{n, p.w, 0, 0};
                    r.found = true;
                    anything = true;
                    break;
                }
            }
    }
    else if (type == kWorld && ((collisionMode == 0 && GetPhysXRaycast() != nullptr) ||
                                (collisionMode == 1 && GetPhysics2DManager() != nullptr)))
    {
        const bool cached = quality > 0;
        uint64_t begin = first, end = count;
        if (cached)
        {
            // Resumes where the last call stopped and wraps to first at the end. With 100
            // particles from index 0 and a budget of 40 each time, the windows are 0-40, 40-80,
            // 80-100, then 0-40 again.
            begin = windowStart < count && windowStart >= first ? windowStart : first;
            end = std::min<uint64_t>(count, begin + uint64_t(std::max<int64_t>(state.raycastBudget, 0)));
        }
        dynamic_array<BatchSegment> segments(kMemTempAlloc);
        dynamic_array<uint32_t> owners(kMemTempAlloc);
        for (uint64_t i = begin; i < end; ++i)
        {
            Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
            // The position is taken as the end of this step's motion, so the segment starts one
            // step back.
            Vector3f to = particles.position[i], from = to - v * dt;
            if (cached && voxelSize > 0.0f)
            {
                Vector3f d = to - from;
                float length = Magnitude(d);
                // A cached query reaches four voxel sizes along the motion, whatever the speed, so
                // that the plane found can also serve later particles. That is why its hits are
                // checked against the actual step afterwards.
                to = length > 0.0f ? from + d * (4.0f * voxelSize / length) : from;
            }
            if (local)
            {
                from = state.localToWorld.MultiplyPoint3(from);
                to = state.localToWorld.MultiplyPoint3(to);
            }
            BatchSegment segment;
            segment.start = from;
            segment.end = to;
            segments.push_back(segment);
            // Segment indices start at the window, not at first, so this list leads from a hit
            // back to its particle.
            owners.push_back(uint32_t(i));
            CollisionResult& r = results[i - first];
            r.exact = !cached;
        }
        dynamic_array<BatchHit> hits(kMemTempAlloc);
        hits.resize_uninitialized(segments.size());
        int hitCount = 0;
        if (!segments.empty() && collisionMode == 0)
            hitCount = GetPhysXRaycast()->BatchIntersect(segments.data(), int(segments.size()), hits.data(),
                                                         collidesWith.m_Bits, collidesWithDynamic,
                                                         maxCollisionShapes, 0, interiorCollisions);
        else if (!segments.empty())
        {
            // The 2-D world sweeps each particle's circle; the tag leads back to its segment.
            dynamic_array<ParticleCollisionQuery> queries(kMemTempAlloc);
            queries.resize_uninitialized(segments.size());
            for (uint64_t q = 0; q < segments.size(); ++q)
            {
                queries[q].tag = uint32_t(q);
                queries[q].start = segments[q].start;
                queries[q].end = segments[q].end;
                queries[q].radius = radiusOf(owners[q]);
            }
            hitCount = GetPhysics2DManager()->CastParticleRays(
                queries.data(), int(queries.size()), hits.data(), collidesWith.m_Bits, maxCollisionShapes);
        }
        for (int h = 0; h < hitCount; ++h)
        {
            const BatchHit& hit = hits[uint64_t(h)];
            if (hit.segmentIndex >= owners.size())
                continue;
            uint64_t i = owners[hit.segmentIndex];
            Vector3f point = hit.point, normal = hit.normal;
            if (local)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = NormalizeSafe(state.worldToLocal.MultiplyVector3(normal));
            }
            CollisionResult& r = results[i - first];
            // The plane is kept in simulation space, where the response works.
            r.plane = ParticleCollisionPlane{normal, -Dot(point, normal), hit.colliderInstanceID,
                                             hit.bodyInstanceID};
            r.found = true;
            anything = true;
            if (cached)
            {
                const BatchSegment& segment = segments[hit.segmentIndex];
                // The key uses the world-space start and direction, just as the lookup below does.
                cache.Insert(segment.start, segment.end - segment.start, r.plane, voxelSize);
            }
        }
        if (cached)
            for (uint64_t i = first; i < count; ++i)
            {
                if (i >= begin && i < end)
                    continue;
                Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                Vector3f to = particles.position[i], from = to - v * dt;
                if (local)
                {
                    from = state.localToWorld.MultiplyPoint3(from);
                    to = state.localToWorld.MultiplyPoint3(to);
                }
                CollisionResult& r = results[i - first];
                if (cache.Find(from, to - from, voxelSize, r.plane))
                {
                    r.found = true;
                    r.exact = false;
                    anything = true;
                }
            }
        windowStart = end;
        // Exact queries are charged as well, and the budget stops at zero.
        state.raycastBudget = std::max<int64_t>(state.raycastBudget - int64_t(end - begin), 0);
    }
    if (!anything)
        return;

    // The count is read again on each turn because kills shrink it.
    for (uint64_t i = first; i < particles.GetCount();)
    {
        CollisionResult& result = results[i - first];
        if (!result.found)
        {
            ++i;
            continue;
        }
        const Vector3f n = result.plane.normal;
        Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        Vector3f position = particles.position[i];
        Vector3f contact;
        if (type == kWorld)
        {
            Vector3f d = v * dt;
            float e = Dot(n, d);
            // Inexact planes are ignored when the particle moves away from them; exact hits are
            // kept for either side.
            if (std::fabs(e) < kEpsilon || (e >= 0.0f && !result.exact))
            {
                ++i;
                continue;
            }
            // Fraction of the step at which the path meets the plane. For the plane y = 0, an end
            // at y = -1 and a step of -4, the start is 3 and t = 3 / 4, so the contact is at y =
            // 0.
            float t = -(result.plane.distance + Dot(n, position - d)) / e;
            if (!result.exact && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            // The small lift along the normal keeps the contact just off the surface.
            contact = position - d + d * t + n * 1e-5f;
        }
        else
        {
            float radius = radiusOf(i);
            float s = result.plane.distance + Dot(n, position);
            float g = Dot(n, v);
            if (radius < s || std::fabs(g) < kEpsilon)
            {
                ++i;
                continue;
            }
            // Time offset at which the sphere just touches. With radius 0.5, distance 0.1 and
            // normal speed -2, t is -0.2, and 0.2 seconds earlier the centre was 0.5 away. The
            // contact is therefore a position of the centre, not a point on the plane.
            float t = -(s - radius) / g;
            contact = position + v * t;
        }
        // Three separate draws per hit; changing their order or number changes the results for a
        // given random state. The curves are read at time 0, so the draw only blends between their
        // two sides.
        float bounce = m_Bounce.Evaluate(0.0f, random.GetFloat());
        float loss = m_EnergyLossOnCollision.Evaluate(0.0f, random.GetFloat());
        float damp = m_Dampen.Evaluate(0.0f, random.GetFloat());
        // Reflects the part of the path beyond the contact. Dampen scales all of it, bounce only
        // the part along the normal: an overshoot of 1 with dampen 0 and bounce 0.5 ends 0.5 above
        // the contact.
        Vector3f r = Mirror(position - contact, n) * (1.0f - damp);
        r -= n * ((1.0f - bounce) * Dot(n, r));
        particles.position[i] = contact + r;
        Vector3f after = Mirror(v, n) * (1.0f - damp);
        after -= n * ((1.0f - bounce) * Dot(n, after));
        // The animated part is added again wherever the total is used, so it is taken out here to
        // leave the total equal to the reflected velocity.
        particles.velocity[i] = after - particles.animatedVelocity[i];
        FireSubEmitters(system, kSubEmitterCollision, particles, i);
        // Ages are in percent, so a loss of 0.25 adds 25.
        particles.agePercent[i] += loss * 100.0f;
        // Planes from the list carry collider 0 and so raise no event.
        if (particles.AreCollisionEventsEnabled() && result.plane.colliderInstanceID != 0)
        {
            // Reports the velocity before the reflection.
            ParticleCollisionEvent event{contact, n, v, result.plane.colliderInstanceID,
                                         result.plane.bodyInstanceID};
            if (local)
            {
                event.intersection = state.localToWorld.MultiplyPoint3(contact);
                event.normal = state.localToWorld.MultiplyVector3(n);
                event.velocity = state.localToWorld.MultiplyVector3(v);
            }
            particles.AddCollisionEvent(event);
        }
        if (particles.agePercent[i] > 100.0f ||
            SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]) < killSpeed)
        {
            uint64_t last = particles.GetCount() - 1;
            // The last result follows its particle into slot i, matching a removal that fills the
            // hole from the end. It must be copied before the kill lowers the count, and i stays
            // put so that the moved particle is handled next.
            results[i - first] = results[last - first];
            KillParticle(system, particles, i);
            continue;
        }
        ++i;
    }
    if (particles.AreCollisionEventsEnabled())
        particles.SortCollisionEvents();
}
