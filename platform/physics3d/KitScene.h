#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitTypes.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btDiscreteDynamicsWorld;

// Actors, shapes and scenes of the kit. An actor is one Bullet rigid body whose
// collision shape is a compound of the actor's shapes, placed relative to the
// body's centre of mass; a scene is one Bullet world stepped as a task.
namespace physkit
{
class Actor;
class Cloth;
class Scene;

enum ActorType : int
{
    kActorRigidStatic = 4,
    kActorRigidDynamic = 5,
};

// One geometry on an actor with its material, flags and filter words.
class Shape
{
public:
    Actor* GetActor() const { return m_Actor; }
    GeometryType GetGeometryType() const { return m_Geometry.type; }
    const Geometry& GetGeometry() const { return m_Geometry; }
    // Rebuilds the geometry in place (same type expected; meshes keep theirs
    // unless the new one names another).
    void SetGeometry(const Geometry& geometry);
    Pose GetLocalPose() const { return m_LocalPose; }
    void SetLocalPose(const Pose& pose);
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags);
    void SetFlag(ShapeFlags flag, bool on) { SetFlags(on ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag))); }
    FilterData GetSimulationFilterData() const { return m_SimulationFilter; }
    void SetSimulationFilterData(const FilterData& data) { m_SimulationFilter = data; }
    FilterData GetQueryFilterData() const { return m_QueryFilter; }
    void SetQueryFilterData(const FilterData& data) { m_QueryFilter = data; }
    Material* GetMaterial() const { return m_Material; }
    void SetMaterial(Material* material);
    void SetContactOffset(float offset);
    float GetContactOffset() const { return m_ContactOffset; }
    void SetRestOffset(float offset) { m_RestOffset = offset; }
    float GetRestOffset() const { return m_RestOffset; }
    void* userData = nullptr;

    // The shape's world pose: actor pose times local pose.
    Pose GetWorldPose() const;
    btCollisionShape* GetBulletShape() const { return m_BulletShape; }

    // Internal: made and freed by the actor. A shape made with room after it
    // (kPrimitiveRoom bytes, 16-byte aligned) builds a box, sphere or capsule
    // there, so that the shape and its Bullet shape are one block.
    Shape() = default;
    explicit Shape(void* primitiveRoom) : m_Room(primitiveRoom) {}
    ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    // Internal: (re)builds the Bullet shape; false when the geometry cannot be built.
    bool BuildBulletShape();
    int GetChildIndex() const { return m_ChildIndex; }
    static const size_t kPrimitiveRoom;

private:
    friend class Actor;
    friend class Scene;
    // Where a primitive of that many bytes is built: the room while no other
    // shape of this one lives there, else nowhere (a block of its own).
    void* FreeRoom(size_t size) const;
    void FreeBulletShape(btCollisionShape* shape) const;

    Actor* m_Actor = nullptr;
    Geometry m_Geometry;
    Pose m_LocalPose;
    uint32_t m_Flags = 0;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    Material* m_Material = nullptr;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0;
    btCollisionShape* m_BulletShape = nullptr;
    void* m_Room = nullptr;
    int m_ChildIndex = -1;
};

// An actor's shapes in order. Nearly every actor holds one shape (a static
// collider's own actor), which stays in place without a block of its own.
class ShapeList
{
public:
    ShapeList() = default;
    ~ShapeList();
    ShapeList(const ShapeList&) = delete;
    ShapeList& operator=(const ShapeList&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    Shape* operator[](size_t i) const { return Items()[i]; }
    Shape* const* begin() const { return Items(); }
    Shape* const* end() const { return Items() + m_Size; }
    // False, with nothing added, when no room could be had for it.
    bool push_back(Shape* shape);
    void erase(Shape* const* at);

private:
    Shape* const* Items() const { return m_Heap != nullptr ? m_Heap : &m_First; }
    Shape** Items() { return m_Heap != nullptr ? m_Heap : &m_First; }

    Shape* m_First = nullptr;
    Shape** m_Heap = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 1;
};

class Actor
{
public:
    ActorType GetType() const { return m_Type; }
    Scene* GetScene() const { return m_Scene; }
    Pose GetGlobalPose() const;
    void SetGlobalPose(const Pose& pose, bool wake = true);
    // Null when the geometry cannot be built (a mesh missing, a bad size).
    Shape* CreateShape(const Geometry& geometry, Material* material, uint32_t flags);
    // Removes and frees the shape; touching bodies wake.
    void DetachShape(Shape* shape);
    uint32_t GetNbShapes() const { return uint32_t(m_Shapes.size()); }
    // Copies shapes from index start; the number copied.
    uint32_t GetShapes(Shape** out, uint32_t capacity, uint32_t start = 0) const;
    // Removed from its scene first.
    void Release();
    void* userData = nullptr;

    bool IsDynamic() const { return m_Type == kActorRigidDynamic; }
    btRigidBody* GetBulletBody() const { return m_Body; }

    // Internal: made by the physics object, freed by Release. The body and its
    // compound are built in bulletRoom when one is given (kBulletRoom bytes,
    // 16-byte aligned, living as long as the actor: the physics object puts it
    // in the actor's own block), else in a block of their own.
    Actor(ActorType type, const Pose& pose, void* bulletRoom = nullptr);
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;
    static const size_t kBulletRoom;

protected:
    friend class Physics;
    friend class Scene;
    friend class Shape;
    // The body's compound changed: rebuilds the child list.
    void RebuildCompound();
    // Re-places the children after the centre-of-mass pose changed.
    void RefreshChildTransforms();
    Pose BodyPose() const;

    ActorType m_Type;
    Scene* m_Scene = nullptr;
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    void* m_OwnBulletRoom = nullptr; // the block made for the body when none was given
    ShapeList m_Shapes;
    Pose m_CenterOfMass; // relative to the actor
};

class RigidStatic : public Actor
{
public:
    explicit RigidStatic(const Pose& pose, void* bulletRoom = nullptr)
        : Actor(kActorRigidStatic, pose, bulletRoom)
    {
    }
};

// Actor flags of a dynamic body.
enum RigidBodyFlags : uint32_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyDisableGravity = 2,
    kRigidBodyEnableCCD = 4,
};

class RigidDynamic : public Actor
{
public:
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    // Mass-space inertia; 0 in a component means infinite inertia about that axis.
    Vec3 GetMassSpaceInertiaTensor() const { return m_Inertia; }
    void SetMassSpaceInertiaTensor(const Vec3& inertia);
    Pose GetCMassLocalPose() const { return m_CenterOfMass; }
    void SetCMassLocalPose(const Pose& pose);
    Vec3 GetLinearVelocity() const;
    void SetLinearVelocity(const Vec3& velocity, bool wake = true);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity, bool wake = true);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    float GetLinearDamping() const { return m_LinearDamping; }
    float GetAngularDamping() const { return m_AngularDamping; }
    uint32_t GetRigidBodyFlags() const { return m_Flags; }
    void SetRigidBodyFlag(RigidBodyFlags flag, bool on);
    // The target a kinematic body moves to in the next step; false when none.
    bool GetKinematicTarget(Pose& target) const;
    void SetKinematicTarget(const Pose& target);
    void SetSolverIterationCounts(uint32_t position, uint32_t velocity);
    void GetSolverIterationCounts(uint32_t& position, uint32_t& velocity) const;
    void SetSleepThreshold(float threshold);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    bool IsSleeping() const;
    void WakeUp();
    void PutToSleep();
    void AddForce(const Vec3& force, ForceMode mode, bool wake = true);

    // Internal: made by the physics object (the room as the actor's).
    explicit RigidDynamic(const Pose& pose, void* bulletRoom = nullptr);
    // Internal: the kinematic target was applied by a step.
    void ClearKinematicTarget() { m_HasTarget = false; }

private:
    friend class Physics;
    friend class Scene;
    void ApplyMassProperties();

    float m_Mass = 1;
    Vec3 m_Inertia{1, 1, 1};
    float m_LinearDamping = 0;
    float m_AngularDamping = 0.05f;
    uint32_t m_Flags = 0;
    bool m_HasTarget = false;
    Pose m_Target;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_SleepThreshold = 0.005f;
};

// Computes mass, centre of mass and inertia from the actor's shapes (density
// uniform, so that the total is mass); shapes without the simulation flag are
// skipped when simulationShapesOnly. massLocalPose overrides the centre.
bool SetMassAndUpdateInertia(RigidDynamic& actor, float mass, const Vec3* massLocalPose,
                             bool simulationShapesOnly);

// ---- reports

// One contact point of a pair: world position, normal from shape 1 to shape 0,
// separation and the impulse the solver applied along the normal.
struct ContactPoint
{
    Vec3 position;
    Vec3 normal;
    float separation = 0;
    float impulse = 0;
};

enum ContactPairFlags : uint16_t
{
    kContactPairRemovedShape0 = 1,
    kContactPairRemovedShape1 = 2,
    kContactPairHasImpulses = 4,
};

// A touching pair of shapes. The points are every point of the pair's
// manifolds and live only for the report call that hands the pair out.
struct ContactPair
{
    Shape* shapes[2] = {nullptr, nullptr}; // may be removed: then only an address
    uint16_t events = 0;                   // kPairNotifyTouch* of this step
    uint16_t flags = 0;
    const ContactPoint* points = nullptr;
    uint32_t pointCount = 0;
    // Copies the first points, at most capacity; the number copied.
    uint32_t ExtractContacts(ContactPoint* buffer, uint32_t capacity) const;
    // Internal: where the pair's points start in the step's point storage.
    uint32_t firstPoint = 0;
};

enum ContactPairHeaderFlags : uint16_t
{
    kContactHeaderRemovedActor0 = 1,
    kContactHeaderRemovedActor1 = 2,
};

struct ContactPairHeader
{
    Actor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

enum TriggerPairFlags : uint8_t
{
    kTriggerRemovedTriggerShape = 1,
    kTriggerRemovedOtherShape = 2,
};

struct TriggerPair
{
    Shape* triggerShape = nullptr;
    Actor* triggerActor = nullptr;
    Shape* otherShape = nullptr;
    Actor* otherActor = nullptr;
    uint16_t status = 0; // kPairNotifyTouchFound or kPairNotifyTouchLost
    uint8_t flags = 0;
};

// Called inside FetchResults, on the thread that fetches.
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void OnTrigger(const TriggerPair* pairs, uint32_t count) = 0;
    virtual void OnContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void OnConstraintBreak(void** constraints, uint32_t count) { (void)constraints, (void)count; }
    virtual void OnWake(Actor** actors, uint32_t count) { (void)actors, (void)count; }
    virtual void OnSleep(Actor** actors, uint32_t count) { (void)actors, (void)count; }
};

// ---- queries

enum QueryFlags : uint32_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
    kQueryAnyHit = 16,
};

enum QueryHitType : int
{
    kHitNone = 0,
    kHitTouch = 1,
    kHitBlock = 2,
};

// What a raycast asks for (the position, normal and distance are always there).
enum HitFlags : uint32_t
{
    kHitPosition = 1,
    kHitDistance = 2,
    kHitNormal = 4,
    kHitUV = 8,
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    Vec3 position;
    Vec3 normal;
    float distance = 0;
    uint32_t faceIndex = 0xFFFFFFFFu; // a triangle mesh's triangle, else all ones
    float u = 0, v = 0;
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType PreFilter(const FilterData& queryData, const Shape* shape, const Actor* actor) = 0;
    virtual QueryHitType PostFilter(const FilterData& queryData, const RaycastHit& hit) = 0;
};

struct QueryFilterData
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

// Receives a query's hits: the closest block, and touches in a buffer that is
// handed to ProcessTouches each time it fills (and once at the end). Touches
// farther than the closest block are dropped.
class RaycastCallback
{
public:
    RaycastCallback(RaycastHit* touches, uint32_t maxTouches) : m_Touches(touches), m_MaxTouches(maxTouches)
    {
    }
    virtual ~RaycastCallback() = default;
    // False stops the query.
    virtual bool ProcessTouches(const RaycastHit* buffer, uint32_t count)
    {
        (void)buffer, (void)count;
        return false;
    }
    virtual void FinalizeQuery() {}

    bool hasBlock = false;
    RaycastHit block;
    uint32_t nbTouches = 0;

private:
    friend class Scene;
    RaycastHit* m_Touches;
    uint32_t m_MaxTouches;
};

// The shapes a box overlap found, as (actor, shape).
struct OverlapHit
{
    Actor* actor = nullptr;
    Shape* shape = nullptr;
};

// ---- scene

struct SceneDesc
{
    Vec3 gravity{0, -9.81f, 0};
    FilterShader filterShader = nullptr; // null: DefaultSimulationFilterShader
    SimulationEventCallback* eventCallback = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    float bounceThresholdVelocity = 2;
    bool enableCCD = false;
    bool adaptiveForce = false;
};

// A trigger pair touches; a pair with a trigger reports found and lost only.
uint16_t DefaultSimulationFilterShader(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                                       const FilterData& data1, uint16_t& pairFlags);

class Scene
{
public:
    enum ActorTypeFlags : uint32_t
    {
        kStaticActors = 1,
        kDynamicActors = 2,
        kClothActors = 32,
    };

    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const { return m_Gravity; }
    void SetBounceThresholdVelocity(float velocity) { m_BounceThreshold = velocity; }
    float GetBounceThresholdVelocity() const { return m_BounceThreshold; }
    void SetSimulationEventCallback(SimulationEventCallback* callback) { m_EventCallback = callback; }
    SimulationEventCallback* GetSimulationEventCallback() const { return m_EventCallback; }
    FilterShader GetFilterShader() const { return m_FilterShader; }
    CpuDispatcher* GetCpuDispatcher() const { return m_Dispatcher; }

    void AddActor(Actor& actor);
    // Cloths step with the scene, after its bodies.
    void AddCloth(Cloth& cloth);
    void RemoveCloth(Cloth& cloth);
    uint32_t GetCloths(Cloth** out, uint32_t capacity) const;
    // Touching bodies wake when wakeTouching.
    void RemoveActor(Actor& actor, bool wakeTouching = true);
    uint32_t GetNbActors(uint32_t typeFlags) const;
    uint32_t GetActors(uint32_t typeFlags, Actor** out, uint32_t capacity, uint32_t start = 0) const;

    // Starts a step of elapsedTime on the dispatcher's threads; the completion
    // task (prepared, counted) runs when the step is done. False, reported, when
    // a step is still running or the time is not positive.
    bool Simulate(float elapsedTime, LightTask* completion);
    // Whether the step finished.
    bool CheckResults() const { return m_StepDone.load(std::memory_order_acquire); }
    // Ends a step: hands the reports to the event callback on this thread. With
    // block, waits for the step; else false while it still runs. True without a step.
    bool FetchResults(bool block);
    bool IsSimulating() const { return m_Simulating; }

    // Closest block and all touches along the ray; false when nothing was found.
    bool Raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastCallback& hits,
                 uint32_t hitFlags, const QueryFilterData& filter, QueryFilterCallback* callback) const;
    // Every scene-query shape whose world bounds overlap the box's bounds and
    // whose pre-filter accepts it, up to capacity; the count stored. Only the
    // broad phase and the shapes' bounds are read, so any thread may call it
    // while the scene is not stepping.
    uint32_t OverlapBox(const Vec3& halfExtents, const Pose& pose, OverlapHit* out, uint32_t capacity,
                        const QueryFilterData& filter, QueryFilterCallback* callback) const;
    // The shapes whose world bounds overlap the box; only reads the broad phase,
    // so any thread may call it while the scene is not stepping.
    template <class Visit>
    void ForEachShapeInBounds(const Vec3& minimum, const Vec3& maximum, uint32_t queryFlags,
                              Visit&& visit) const;
    void Release();

    btDiscreteDynamicsWorld* GetBulletWorld() const { return m_World; }

    // Internal: the step's work, run by its task.
    void RunStep();
    // Internal: the actors and shapes the broad phase found in a box.
    using ShapeVisitor = void (*)(void* context, Actor* actor, Shape* shape);
    void VisitShapesInBounds(const Vec3& minimum, const Vec3& maximum, uint32_t queryFlags,
                             ShapeVisitor visit, void* context) const;
    // Internal: a shape leaves (reports name it removed).
    void OnShapeRemoved(Shape* shape);
    void OnActorRemoved(Actor* actor);

    // Internal: made by the physics object, freed by Release.
    explicit Scene(const SceneDesc& desc);
    ~Scene();
    struct Internals;
    Internals* GetInternals() const { return m_Internals; }

private:
    friend class Physics;
    void GatherContactReports();
    void GatherTriggerReports();
    void ApplyKinematicTargets(float dt);

    Internals* m_Internals = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    Vec3 m_Gravity;
    float m_BounceThreshold = 2;
    FilterShader m_FilterShader = nullptr;
    SimulationEventCallback* m_EventCallback = nullptr;
    CpuDispatcher* m_Dispatcher = nullptr;
    std::vector<Actor*> m_Actors;
    std::vector<Cloth*> m_Cloths;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
    float m_StepTime = 0;
    LightTask* m_Completion = nullptr;
};

template <class Visit>
void Scene::ForEachShapeInBounds(const Vec3& minimum, const Vec3& maximum, uint32_t queryFlags,
                                 Visit&& visit) const
{
    VisitShapesInBounds(
        minimum, maximum, queryFlags,
        [](void* context, Actor* actor, Shape* shape) { (*static_cast<Visit*>(context))(actor, shape); },
        &visit);
}

// ---- single-shape queries

// World bounds of a geometry at a pose, grown by the factor (1 = none) about its centre.
void GetWorldBounds(const Shape& shape, const Pose& pose, float inflation, Vec3& minimum, Vec3& maximum);
// A ray against one shape at a world pose; only reads the shape, so any thread
// may call it. False when the ray misses within maxDistance.
bool RaycastShape(const Shape& shape, const Pose& pose, const Vec3& origin, const Vec3& unitDirection,
                  float maxDistance, uint32_t hitFlags, RaycastHit& hit);
} // namespace physkit
