#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scene/collision/IPhysics2DManager.h"

class Rigidbody2D;

// Drives the 2-D world: one step per fixed step, the write-back of simulated
// poses into transforms (parents before children), the step's collision
// messages, and interpolation between steps. Main thread only, but for the
// particle casts.
class Physics2DManager final : public IPhysics2DManager
{
public:
    // Bodies sit in buckets by hierarchy depth, so that the write-back visits
    // parents before children without sorting; depths of 63 and more share the last.
    static constexpr int kDepthLists = 64;

    Physics2DManager();
    ~Physics2DManager() override;

    void Simulate() override;
    void Interpolate() override;
    bool Raycast(const PhysicsRay& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    int CastParticleRays(const ParticleCollisionQuery* rays, int rayCount, BatchHit* hits, uint32_t layerMask,
                         int limit) override;

    // One step of timeStep seconds.
    void Simulate(float timeStep);
    // elapsed: the time since the last fixed step.
    void Interpolate(float elapsed, float fixedTimeStep);

    // Files the body by its transform's depth (again, after a parent change).
    void AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);
    // The colliders' reactions to transform changes, on or off for all their classes at once.
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesOn; }
    const dynamic_array<int32_t>& GetColliderClassIDs() const { return m_ColliderClasses; }
    int GetInterpolatedBodyCount() const { return m_InterpolationList.size_slow(); }

private:
    void WriteBack(Rigidbody2D& body);

    List<Rigidbody2D> m_DepthLists[kDepthLists];
    List<Rigidbody2D> m_InterpolationList;
    dynamic_array<int32_t> m_ColliderClasses;
    bool m_ColliderTransformMessagesOn = true;
    bool m_InterpolationListDirty = true;
};

// The installed manager, or null.
Physics2DManager* FindPhysics2DManager();

// The player loop's two steps: every fixed step after the 3-D one, and once
// after the fixed steps.
void Physics2DFixedStep();
void Physics2DAfterFixedSteps();
