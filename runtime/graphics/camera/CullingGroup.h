#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/culling/Plane.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingTypes.h"

struct SceneCullingParameters;

// One state change of a sphere as the managed event method receives it; 8 bytes.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "an event is 8 bytes");

// A set of bounding spheres that scripts watch: every camera's culling works
// out which are visible to the group's target camera and in which distance
// band from a reference point each lies; the group's owner hears only of the
// spheres whose state changed. State byte: bit 7 visible, bits 0-6 the band.
// Created, changed and destroyed on the main thread, between cullings.
class CullingGroup
{
public:
    static constexpr uint8_t kVisibleBit = 0x80;
    static constexpr uint8_t kDistanceMask = 0x7F;
    // Bands count in 7 bits: more thresholds would reach the visible bit.
    static constexpr int kMaxDistanceThresholds = 127;

    // Receives each batch of events (the native stand-in of the managed
    // method; the managed object's method is called when one is set).
    using EventSink = void (*)(CullingGroup& group, const CullingGroupEvent* events, int32_t count,
                               void* data);

    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The spheres stay the caller's (scripts change them in place); count is
    // clamped to [0, capacity]. New spheres start invisible in band 0.
    void SetBoundingSpheres(const Sphere* spheres, int32_t capacity);
    void SetBoundingSphereCount(int32_t count);
    // Distances from the reference point, ascending; at most 127 are kept.
    void SetBoundingDistances(const float* distances, int32_t count);
    void SetDistanceReferencePoint(const Vector3f& point);
    void SetDistanceReferenceTransform(PPtr<Transform> transform);
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // Whether spheres beyond the last threshold keep their visible bit.
    void SetKeepBeyondLastVisible(bool keep) { m_KeepBeyondLastVisible = keep; }
    void SetEventSink(EventSink sink, void* data);
    // The managed object that receives events; the group holds it by a GC handle.
    void SetManagedObject(ScriptingObjectPtr object);

    int32_t GetSphereCount() const { return m_SphereCount; }
    uint8_t GetState(int32_t index) const;
    bool IsVisible(int32_t index) const { return (GetState(index) & kVisibleBit) != 0; }
    int32_t GetDistanceBand(int32_t index) const { return GetState(index) & kDistanceMask; }
    int32_t GetThresholdCount() const { return int32_t(m_Thresholds.size()); }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

private:
    friend class CullingGroupManager;
    Vector3f GetReferencePoint() const;
    void SendEvents(const CullingGroupEvent* events, int32_t count);

    ScriptingGCHandle m_ManagedHandle = 0;
    ScriptingGCHandle m_SecondHandle = 0;
    int32_t m_ManagerIndex = -1;
    int32_t m_TargetCamera = 0;
    const Sphere* m_Spheres = nullptr;
    int32_t m_SphereCapacity = 0;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States = dynamic_array<uint8_t>(kMemCulling);
    dynamic_array<uint8_t> m_PreviousStates = dynamic_array<uint8_t>(kMemCulling);
    // Squared distances.
    dynamic_array<float> m_Thresholds = dynamic_array<float>(kMemCulling);
    Vector3f m_ReferencePoint;
    PPtr<Transform> m_ReferenceTransform;
    bool m_KeepBeyondLastVisible = false;
    EventSink m_Sink = nullptr;
    void* m_SinkData = nullptr;
};

// Every culling group; each camera's culling updates them all and sends the
// events of the groups that target it. Removal moves the last group into the
// freed slot (order is not kept).
class CullingGroupManager
{
public:
    static void AddGroup(CullingGroup& group);
    static void RemoveGroup(CullingGroup& group);
    static int32_t GetGroupCount();
    static CullingGroup* GetGroup(int32_t index);

    // Computes every sphere's state in jobs (after the dependency), waits,
    // then sends each target group's changes: newly visible spheres first.
    static void CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                                  JobHandle dependency = JobHandle{});
};

// A group made for a managed object: registered with the manager.
CullingGroup* CreateCullingGroup();
// The managed object's Dispose (main thread): takes the native pointer out
// and destroys the group; a second Dispose finds null and does nothing.
void DisposeCullingGroup(std::atomic<CullingGroup*>& nativePointer);
// The finaliser's path (any thread): logs that Dispose was missed, takes the
// native pointer out and queues the destruction to the main thread, so that
// only one path ever frees the group.
void FinalizeCullingGroup(std::atomic<CullingGroup*>& nativePointer);
