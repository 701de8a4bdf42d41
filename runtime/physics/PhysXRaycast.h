#pragma once

#include "platform/physics3d/KitScene.h"
#include "runtime/scene/collision/IPhysXRaycast.h"

// How a query treats trigger colliders.
enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// Filters the shapes of a scene query: layer mask, triggers, bodies that
// detect no collisions and pairwise-ignored colliders; drops hits at distance 0.
class CastFilter : public physkit::QueryFilterCallback
{
public:
    CastFilter(physkit::QueryHitType hitType, uint32_t layerMask, bool hitTriggers)
        : m_HitType(hitType), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    physkit::QueryHitType PreFilter(const physkit::FilterData& queryData, const physkit::Shape* shape,
                                    const physkit::Actor* actor) override;
    physkit::QueryHitType PostFilter(const physkit::FilterData& queryData, const physkit::RaycastHit& hit) override;

protected:
    physkit::QueryHitType m_HitType;
    const physkit::Actor* m_ExcludedActor = nullptr;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// Whether a query with this interaction hits triggers.
bool QueryHitsTriggers(int triggerInteraction);
// The engine's hit from the kit's: the collider is the shape's user object.
void ConvertRaycastHit(const physkit::RaycastHit& kitHit, RaycastHit& hit);

// The 3-D scene queries other subsystems reach through GetPhysXRaycast.
class PhysXRaycast : public IPhysXRaycast
{
public:
    int BatchIntersect(const BatchSegment* segments, int segmentCount, BatchHit* hits, uint32_t layerMask,
                       bool includeDynamic, int colliderCapacity, int triggerInteraction,
                       bool acceptInitialOverlaps) override;
    bool Raycast(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction, RaycastHit* hit,
                 float maxDistance) override;
    void RaycastAll(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction,
                    dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

void CreatePhysXRaycast();
void DestroyPhysXRaycast();
