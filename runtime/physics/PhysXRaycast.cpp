/*
 * Answers 3-D ray and segment queries against the physics scene. The service forwards single rays
 * to the PhysicsManager methods, which run them through the kit with a CastFilter and turn kit
 * hits into engine hits. Batched segments take another path: one box around them all gathers
 * candidate shapes, then each segment is cast against those candidates directly. RaycastAll works
 * in buffers held by the manager, so its next call overwrites the result list, while a batch uses
 * temporary arrays of its own. Without a physics scene a query reports no hit.
 */
#include "runtime/physics/PhysXRaycast.h"

#include <cmath>
#include <limits>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"

namespace
{
// The one service instance, owned here: made by CreatePhysXRaycast, freed by DestroyPhysXRaycast
// and null outside that span.
PhysXRaycast* g_Raycast = nullptr;

// An infinite range becomes the largest finite float, so the kit is handed a finite number; 50
// stays 50.
float KitDistance(float maxDistance)
{
    return std::isinf(maxDistance) ? std::numeric_limits<float>::max() : maxDistance;
}

// Gathers the shapes a box overlap meets into the caller's buffer; answers
// none so the kit records nothing itself.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    // Both buffers must have room for capacity entries and outlive the collector, which keeps just
    // the pointers.
    CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, physkit::OverlapHit* buffer, int capacity,
                             physkit::OverlapHit* heightFields)
        : CastFilter(physkit::kHitTouch, layerMask, hitTriggers), m_Buffer(buffer), m_Capacity(capacity),
          m_HeightFields(heightFields)
    {
    }
    physkit::QueryHitType PreFilter(const physkit::FilterData& queryData, const physkit::Shape* shape,
                                    const physkit::Actor* actor) override
    {
        // The base filter judges layer, triggers and ignored pairs first, so a refused shape takes
        // up no room in either buffer.
        if (CastFilter::PreFilter(queryData, shape, actor) == physkit::kHitNone)
            return physkit::kHitNone;
        physkit::OverlapHit entry{const_cast<physkit::Actor*>(actor), const_cast<physkit::Shape*>(shape)};
        // Height fields are kept apart and go last, never past the capacity.
        if (shape->GetGeometryType() == physkit::kGeometryHeightField)
        {
            if (m_HeightFieldCount < m_Capacity)
                m_HeightFields[m_HeightFieldCount++] = entry;
        }
        else if (m_Count < m_Capacity)
            m_Buffer[m_Count++] = entry;
        return physkit::kHitNone;
    }
    // Appends the height fields after the other shapes and returns the total. With a capacity of
    // 4, three ordinary shapes and two height fields, one height field fits and the result is 4.
    // Call it once, after the last PreFilter, since a second call would append the height fields
    // again.
    int Finish()
    {
        for (int i = 0; i < m_HeightFieldCount && m_Count < m_Capacity; ++i)
            m_Buffer[m_Count++] = m_HeightFields[i];
        return m_Count;
    }

private:
    physkit::OverlapHit* m_Buffer;
    int m_Capacity;
    int m_Count = 0;
    physkit::OverlapHit* m_HeightFields;
    int m_HeightFieldCount = 0;
};

// Appends every touch of a raycast to the manager's result list.
class RaycastCallback : public physkit::RaycastCallback
{
public:
    RaycastCallback(physkit::RaycastHit* touches, uint32_t capacity, dynamic_array<RaycastHit>& out)
        : physkit::RaycastCallback(touches, capacity), m_Out(out)
    {
    }
    // Runs each time the kit has filled the touch buffer, and once more from RaycastAll for the
    // remainder. Returning true lets the query go on and reuse the buffer.
    bool ProcessTouches(const physkit::RaycastHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit hit;
            ConvertRaycastHit(hits[i], hit);
            m_Out.push_back(hit);
        }
        return true;
    }

private:
    dynamic_array<RaycastHit>& m_Out;
};

bool BoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

constexpr uint32_t kRaycastHitFlags =
    physkit::kHitPosition | physkit::kHitNormal | physkit::kHitDistance | physkit::kHitUV;
} // namespace

// An explicit choice wins; other values fall back to the manager's setting. Without a manager,
// triggers are hit.
bool QueryHitsTriggers(int triggerInteraction)
{
    if (triggerInteraction == kQueryTriggerIgnore)
        return false;
    if (triggerInteraction == kQueryTriggerCollide)
        return true;
    PhysicsManager* manager = FindPhysicsManager();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

// Runs before the exact shape test, so a shape refused here costs no intersection work. An
// accepted shape gets the hit type chosen at construction: a block keeps the nearest hit, a touch
// is collected along with others.
physkit::QueryHitType CastFilter::PreFilter(const physkit::FilterData& queryData, const physkit::Shape* shape,
                                            const physkit::Actor* actor)
{
    if (actor == m_ExcludedActor)
        return physkit::kHitNone;
    if ((shape->GetFlags() & physkit::kShapeTrigger) && !m_HitTriggers)
        return physkit::kHitNone;
    // A dynamic actor's userData is read as its Rigidbody and may be null; for other actors it is
    // not read here.
    if (actor->IsDynamic() && actor->userData != nullptr &&
        !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return physkit::kHitNone;
    if (PhysicsManager* manager = FindPhysicsManager())
        if (manager->GetIgnoreColliderCollision(queryData, shape->GetQueryFilterData()))
            return physkit::kHitNone;
    // The low five bits of word0 are the layer, which keeps the shift within 0 to 31. A word0 of
    // 37 gives layer 5, which passes if the mask contains the value 32.
    uint32_t layer = shape->GetQueryFilterData().word0 & 31;
    return (m_LayerMask & (1u << layer)) ? m_HitType : physkit::kHitNone;
}

physkit::QueryHitType CastFilter::PostFilter(const physkit::FilterData&, const physkit::RaycastHit& hit)
{
    // A ray that starts inside a shape meets it at distance 0: that is no hit.
    return hit.distance > 0 ? m_HitType : physkit::kHitNone;
}

void ConvertRaycastHit(const physkit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
    // All ones means no face. Only a triangle mesh gets a real number: the kit may reorder
    // triangles when it builds a mesh, so its face index goes through the remap table to get back
    // the source triangle.
    hit.faceID = 0xFFFFFFFFu;
    if (kitHit.shape != nullptr && kitHit.shape->GetGeometryType() == physkit::kGeometryTriangleMesh &&
        kitHit.shape->GetGeometry().triangleMesh != nullptr && kitHit.faceIndex != 0xFFFFFFFFu)
        hit.faceID = kitHit.shape->GetGeometry().triangleMesh->GetTriangleRemap(kitHit.faceIndex);
    hit.u = kitHit.u;
    hit.v = kitHit.v;
}

// ---- the manager's queries

bool PhysicsManager::RaycastTest(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction, float maxDistance)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physkit::kHitBlock, layerMask, QueryHitsTriggers(triggerInteraction));
    physkit::QueryFilterData data;
    // kQueryAnyHit lets the kit stop at the first blocking hit it finds, near or far, which is
    // enough for a yes or no.
    data.flags = physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter |
                 physkit::kQueryPostfilter | physkit::kQueryAnyHit;
    // No touch buffer is needed: accepted shapes are blocks, and the callback has its own place
    // for the one blocking hit.
    physkit::RaycastCallback hits(nullptr, 0);
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hits, 0, data, &filter);
    return hits.hasBlock;
}

// Finds the nearest hit. On a miss, or without a scene, it returns false and leaves hit as it was.
bool PhysicsManager::Raycast(const PhysicsRay& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction,
                             float maxDistance)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physkit::kHitBlock, layerMask, QueryHitsTriggers(triggerInteraction));
    physkit::QueryFilterData data;
    data.flags = physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter;
    physkit::RaycastCallback hits(nullptr, 0);
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hits, kRaycastHitFlags, data,
                   &filter);
    if (!hits.hasBlock)
        return false;
    ConvertRaycastHit(hits.block, hit);
    return true;
}

// Returns a reference to the manager's shared list, cleared at the start of each call, so a caller
// who needs the hits longer must copy them. Nothing here sorts them by distance.
const dynamic_array<RaycastHit>& PhysicsManager::RaycastAll(const PhysicsRay& ray, uint32_t layerMask,
                                                            int triggerInteraction, float maxDistance)
{
    dynamic_array<RaycastHit>& results = m_QueryBuffers->results;
    results.clear();
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return results;
    // Touch rather than block, so that a near shape does not end the ray and hide those behind it.
    CastFilter filter(physkit::kHitTouch, layerMask, QueryHitsTriggers(triggerInteraction));
    physkit::QueryFilterData data;
    data.flags = physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter;
    ::RaycastCallback hits(m_QueryBuffers->raycastHits, PhysicsQueryBuffers::kCapacity, results);
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hits, kRaycastHitFlags, data,
                   &filter);
    // The last, partly filled buffer stays with the callback.
    hits.ProcessTouches(m_QueryBuffers->raycastHits, hits.nbTouches);
    return results;
}

// ---- the service

void CreatePhysXRaycast()
{
    if (g_Raycast != nullptr)
        return;
    // Placement new into labelled memory, which is why DestroyPhysXRaycast calls the destructor by
    // hand and frees under the same label.
    g_Raycast = new (LabelledAlloc(kMemPhysics, sizeof(PhysXRaycast), kDefaultMemAlignment, 0, "", __LINE__)) PhysXRaycast();
    SetPhysXRaycast(g_Raycast);
}

void DestroyPhysXRaycast()
{
    if (g_Raycast == nullptr)
        return;
    // Withdrawn first, so that nobody can fetch the service while it is being torn down.
    SetPhysXRaycast(nullptr);
    g_Raycast->~PhysXRaycast();
    LabelledFree(kMemPhysics, g_Raycast);
    g_Raycast = nullptr;
}

bool PhysXRaycast::Raycast(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction, RaycastHit* hit,
                           float maxDistance)
{
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr || hit == nullptr)
        return false;
    return manager->Raycast(ray, *hit, layerMask, triggerInteraction, maxDistance);
}

// Appends to the caller's list without clearing it. The hits are copied because the manager reuses
// its own list.
void PhysXRaycast::RaycastAll(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction,
                              dynamic_array<RaycastHit>& hits, float maxDistance)
{
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit>& results = manager->RaycastAll(ray, layerMask, triggerInteraction, maxDistance);
    hits.insert(hits.end(), results.begin(), results.end());
}

// The attached body's object comes before the collider's own, so a hit on a child collider of a
// compound body yields the object that has the Rigidbody.
GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Writes at most one hit per segment, the nearest, and returns the number written, so hits needs
// room for segmentCount entries. They are packed: if only segments 1 and 4 hit, hits[0] and
// hits[1] carry segmentIndex 1 and 4. colliderCapacity limits the candidate shapes of the whole
// batch, and shapes beyond it are not tested.
int PhysXRaycast::BatchIntersect(const BatchSegment* segments, int segmentCount, BatchHit* hits, uint32_t layerMask,
                                 bool includeDynamic, int colliderCapacity, int triggerInteraction,
                                 bool acceptInitialOverlaps)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (colliderCapacity < 1 || scene == nullptr || segmentCount <= 0)
        return 0;
    // A small margin on each box, so that an axis-aligned segment or a flat shape, whose box has
    // no thickness, is not missed through rounding.
    constexpr float kGrow = 1e-5f;
    Vector3f boxMin = segments[0].start, boxMax = segments[0].start;
    for (int i = 0; i < segmentCount; ++i)
    {
        boxMin = Min(boxMin, Min(segments[i].start, segments[i].end));
        boxMax = Max(boxMax, Max(segments[i].start, segments[i].end));
    }
    boxMin -= Vector3f(kGrow, kGrow, kGrow);
    boxMax += Vector3f(kGrow, kGrow, kGrow);

    // Temporary arrays for this call only; this runs on job workers too.
    dynamic_array<physkit::OverlapHit> candidates(kMemTempAlloc);
    dynamic_array<physkit::OverlapHit> heightFields(kMemTempAlloc);
    // Left uninitialized because only the entries the collector has counted are read.
    candidates.resize_uninitialized(uint64_t(colliderCapacity));
    heightFields.resize_uninitialized(uint64_t(colliderCapacity));
    bool hitTriggers = QueryHitsTriggers(triggerInteraction);
    CollectBroadphaseTerrain collector(layerMask, hitTriggers, candidates.data(), colliderCapacity, heightFields.data());
    uint32_t flags = physkit::kQueryStatic | (includeDynamic ? physkit::kQueryDynamic : 0u);
    physkit::FilterData none;
    // Only the broad phase is read, so workers may run this side by side.
    scene->ForEachShapeInBounds(ToKit(boxMin), ToKit(boxMax), flags,
                                [&](physkit::Actor* actor, physkit::Shape* shape) {
                                    // The bounds walk is not given the filter, so the scene-query
                                    // flag and the filter's checks are applied by hand to each
                                    // shape.
                                    if (shape->GetFlags() & physkit::kShapeSceneQuery)
                                        collector.PreFilter(none, shape, actor);
                                });
    int count = collector.Finish();

    struct Candidate
    {
        physkit::Shape* shape;
        physkit::Pose pose;
        Vector3f minimum, maximum;
    };
    dynamic_array<Candidate> shapes(kMemTempAlloc);
    shapes.reserve(uint64_t(count));
    for (int i = 0; i < count; ++i)
    {
        // Pose and bounds are worked out once per shape and reused for each segment.
        Candidate c;
        c.shape = candidates[uint64_t(i)].shape;
        c.pose = c.shape->GetWorldPose();
        physkit::Vec3 lo, hi;
        physkit::GetWorldBounds(*c.shape, c.pose, 1.0f, lo, hi);
        c.minimum = FromKit(lo) - Vector3f(kGrow, kGrow, kGrow);
        c.maximum = FromKit(hi) + Vector3f(kGrow, kGrow, kGrow);
        shapes.push_back(c);
    }

    int hitCount = 0;
    for (int s = 0; s < segmentCount; ++s)
    {
        const BatchSegment& segment = segments[s];
        Vector3f segMin = Min(segment.start, segment.end) - Vector3f(kGrow, kGrow, kGrow);
        Vector3f segMax = Max(segment.start, segment.end) + Vector3f(kGrow, kGrow, kGrow);
        Vector3f direction = segment.end - segment.start;
        float length = Magnitude(direction);
        // Too short to give a usable direction, and a length of 0 would break the division below;
        // such a segment yields no hit.
        if (length <= 1e-6f)
            continue;
        // From (0,0,0) to (3,4,0) the length is 5 and the direction (0.6, 0.8, 0). The length is
        // also the range of the cast, so shapes past the end do not count.
        direction = direction / length;
        // A shape that already contains the start reports distance 0: 0 > -1 keeps it, 0 > 0 drops
        // it.
        float threshold = acceptInitialOverlaps ? -1.0f : 0.0f;
        float best = std::numeric_limits<float>::max();
        const Candidate* winner = nullptr;
        physkit::RaycastHit winning;
        for (const Candidate& c : shapes)
        {
            if (!BoxesOverlap(segMin, segMax, c.minimum, c.maximum))
                continue;
            if (c.shape->GetFlags() & physkit::kShapeTrigger)
                continue;
            physkit::RaycastHit kitHit;
            if (!physkit::RaycastShape(*c.shape, c.pose, ToKit(segment.start), ToKit(direction), length,
                                       physkit::kHitPosition | physkit::kHitNormal, kitHit))
                continue;
            if (!(kitHit.distance > threshold))
                continue;
            Vector3f offset = FromKit(kitHit.position) - segment.start;
            float squared = SqrMagnitude(offset);
            // Strictly less, so the earlier candidate wins a tie; height fields, being last in the
            // list, lose it to other shapes.
            if (squared < best)
            {
                best = squared;
                // The pointer stays valid because shapes no longer grows at this stage.
                winner = &c;
                winning = kitHit;
            }
        }
        if (winner == nullptr)
            continue;
        BatchHit& out = hits[hitCount++];
        out.segmentIndex = uint32_t(s);
        out.point = FromKit(winning.position);
        out.normal = FromKit(winning.normal);
        auto* collider = static_cast<Collider*>(winner->shape->userData);
        out.colliderInstanceID = collider != nullptr ? collider->GetInstanceID() : 0;
        Rigidbody* body = winner->shape->GetActor()->IsDynamic()
                              ? static_cast<Rigidbody*>(winner->shape->GetActor()->userData)
                              : nullptr;
        // A hit without a Rigidbody carries the collider's ID in both fields.
        out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return hitCount;
}
