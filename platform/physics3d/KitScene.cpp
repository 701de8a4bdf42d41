/*
 * Runs a physics scene on top of a Bullet world. Simulate hands one step to the task dispatcher;
 * the task moves kinematic bodies, steps Bullet, compares the touching and overlapping pairs with
 * those of the previous step, and advances the cloths. FetchResults waits for the step and
 * delivers the gathered events on the calling thread, so Simulate and FetchResults must alternate.
 * Pairs are keyed by shape pointers, which is why removing an actor or shape has to purge them at
 * once. Collision callbacks installed globally in Bullet tie its contacts back to the kit's
 * shapes, and bounds queries serve both the triggers and outside callers.
 */
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/physics3d/KitCloth.h"
#include "platform/physics3d/KitInternal.h"
#include "platform/physics3d/KitScene.h"

namespace physkit
{
namespace
{
// Standard containers of the kit allocate through the foundation.
template <class T> struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    // Containers rebind the allocator to their own node types, which takes this conversion.
    template <class U> KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t n)
    {
        return static_cast<T*>(GetFoundation()->Allocate(n * sizeof(T), "Reports", __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { GetFoundation()->Deallocate(p); }
    // The allocator has no state, so memory taken through one instance can be freed through
    // another. Swapping the pair maps after a step relies on this.
    template <class U> bool operator==(const KitAllocator<U>&) const { return true; }
};

using ShapePair = std::pair<Shape*, Shape*>;

// The kit's shape is stored as the user pointer of its Bullet shape; a shape without one gives
// null.
Shape* ShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<Shape*>(shape->getUserPointer()) : nullptr;
}

// The kit shape behind a wrapper: a mesh's triangles hang below the mesh's wrapper.
Shape* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
        if (Shape* shape = ShapeOf(wrapper->getCollisionShape()))
            return shape;
    return nullptr;
}

// The shape must be attached to an actor. A kinematic body carries the dynamic attribute as well
// as its own.
uint32_t AttributesOf(const Shape& shape)
{
    uint32_t attributes = 0;
    const Actor* actor = shape.GetActor();
    if (actor->IsDynamic())
    {
        attributes |= kFilterAttributeDynamic;
        if (static_cast<const RigidDynamic*>(actor)->GetRigidBodyFlags() & kRigidBodyKinematic)
            attributes |= kFilterAttributeKinematic;
    }
    else
        attributes |= kFilterAttributeStatic;
    if (shape.GetFlags() & kShapeTrigger)
        attributes |= kFilterAttributeTrigger;
    return attributes;
}

// Runs the scene's filter function on two shapes; false when it suppresses them.
bool FilterPair(const Shape& a, const Shape& b, uint16_t& pairFlags)
{
    // The scene is taken from the first shape's actor. Without one there is no filter to ask, and
    // pairFlags stays untouched.
    Scene* scene = a.GetActor()->GetScene();
    if (scene == nullptr)
        return false;
    pairFlags = 0;
    // The same two shapes can arrive here in either order: child pairs come in Bullet's order,
    // contact reports in address order and trigger pairs with the trigger first.
    uint16_t result = scene->GetFilterShader()(AttributesOf(a), a.GetSimulationFilterData(), AttributesOf(b),
                                               b.GetSimulationFilterData(), pairFlags);
    return (result & (kFilterSuppress | kFilterKill)) == 0;
}

// Kinematic bodies follow their targets and don't react to contacts, so they count as not moving,
// like static ones.
bool IsMoving(const Actor* actor)
{
    return actor->IsDynamic() &&
           !(static_cast<const RigidDynamic*>(actor)->GetRigidBodyFlags() & kRigidBodyKinematic);
}

// Child pairs of two actors: only simulation shapes touch, and the filter decides.
bool ChildPairCallback(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    // Returning false makes Bullet skip the child pair before any contact is computed. The pair
    // flags are dropped here; GatherContactReports asks the filter again to get them.
    Shape* a = ShapeOf(shape0);
    Shape* b = ShapeOf(shape1);
    if (a == nullptr || b == nullptr)
        return false;
    if (!(a->GetFlags() & kShapeSimulation) || !(b->GetFlags() & kShapeSimulation))
        return false;
    uint16_t pairFlags = 0;
    return FilterPair(*a, *b, pairFlags);
}

// Each new or refreshed contact point takes the two materials' combined
// friction and restitution, and remembers its two shapes by child index.
bool ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                          const btCollisionObjectWrapper* wrapper1, int, int)
{
    Shape* a = ShapeOfWrapper(wrapper0);
    Shape* b = ShapeOfWrapper(wrapper1);
    if (a == nullptr || b == nullptr)
        return false;
    // Bullet's part ids are overwritten with child indices, and GatherContactReports uses them to
    // index the actors' shape lists. The order of those lists and the compound's children must
    // therefore match.
    point.m_partId0 = a->GetChildIndex();
    point.m_partId1 = b->GetChildIndex();
    const Material* m0 = a->GetMaterial();
    const Material* m1 = b->GetMaterial();
    // If either material is missing, the values that Bullet combined itself stay in place. The
    // dynamic friction serves as the single coefficient of the point.
    if (m0 != nullptr && m1 != nullptr)
    {
        point.m_combinedFriction = Material::Combine(m0->GetDynamicFriction(), m0->GetFrictionCombineMode(),
                                                     m1->GetDynamicFriction(), m1->GetFrictionCombineMode());
        point.m_combinedRestitution =
            Material::Combine(m0->GetRestitution(), m0->GetRestitutionCombineMode(), m1->GetRestitution(),
                              m1->GetRestitutionCombineMode());
    }
    return true;
}

// Records whether two shapes overlap (any point at or below zero distance).
struct OverlapResult : public btManifoldResult
{
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b)
    {
    }
    // Bullet passes a signed distance here, negative when the shapes penetrate: -0.01 counts as an
    // overlap, 0.02 does not. Overriding the method keeps the points out of any manifold.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override
    {
        if (depth <= 0)
            overlaps = true;
    }
    bool overlaps = false;
};

// Runs Bullet's narrow phase once for a single pair, outside the world's own contacts. Both shapes
// need an actor, as the wrappers refer to its body.
bool ShapesOverlap(btCollisionWorld& world, const Shape& a, const btTransform& ta, const Shape& b,
                   const btTransform& tb)
{
    btCollisionObjectWrapper wrapA(nullptr, a.GetBulletShape(), a.GetActor()->GetBulletBody(), ta, -1, -1);
    btCollisionObjectWrapper wrapB(nullptr, b.GetBulletShape(), b.GetActor()->GetBulletBody(), tb, -1, -1);
    btDispatcher* dispatcher = world.getDispatcher();
    // No manifold is passed, since OverlapResult stores nothing but a flag.
    btCollisionAlgorithm* algorithm =
        dispatcher->findAlgorithm(&wrapA, &wrapB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    // No algorithm for this combination of shapes counts as no overlap.
    if (algorithm == nullptr)
        return false;
    OverlapResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, world.getDispatchInfo(), &result);
    // The algorithm was built in memory owned by the dispatcher, so it is destroyed by hand and
    // given back there; a plain delete would go to the wrong heap.
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
    return result.overlaps;
}

// The body's collision shape has to be a compound in which the shape sits at its child index.
btTransform ShapeWorldTransform(const Shape& shape)
{
    const Actor* actor = shape.GetActor();
    return actor->GetBulletBody()->getWorldTransform() *
           static_cast<btCompoundShape*>(actor->GetBulletBody()->getCollisionShape())
               ->getChildTransform(shape.GetChildIndex());
}

// The step as a task of the dispatcher.
class StepTask : public Task
{
public:
    // Runs on whatever thread the dispatcher chooses. One task object serves all steps of the
    // scene, because Simulate refuses a second step before the first is fetched.
    void Run() override { scene->RunStep(); }
    const char* GetName() const override { return "Scene step"; }
    Scene* scene = nullptr;
};

// The broad phase knows one box per actor, so the children's own bounds are tested again here. A
// visit means that bounds meet, not that the shapes touch, and an actor can be visited once for
// each of its shapes.
struct BoundsCallback : public btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Actor* actor = static_cast<Actor*>(object->getUserPointer());
        if (actor == nullptr)
            return true;
        uint32_t kind = actor->IsDynamic() ? kQueryDynamic : kQueryStatic;
        if (!(flags & kind))
            return true;
        auto* compound = static_cast<btCompoundShape*>(object->getCollisionShape());
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            btVector3 childMin, childMax;
            compound->getChildShape(i)->getAabb(object->getWorldTransform() * compound->getChildTransform(i),
                                                childMin, childMax);
            if (TestAabbAgainstAabb2(childMin, childMax, minimum, maximum))
                visit(context, actor, ShapeOf(compound->getChildShape(i)));
        }
        return true;
    }
    btVector3 minimum, maximum;
    uint32_t flags = 0;
    Scene::ShapeVisitor visit = nullptr;
    void* context = nullptr;
};
} // namespace

// Holds Bullet's parts and the pair state that lasts between steps. The dispatcher is built from
// the configuration, which must stay declared before it.
struct Scene::Internals
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepTask stepTask;

    // What is remembered about a pair until the next step. The flags and actors are kept so that a
    // lost event can be raised from the stored entry alone.
    struct PairState
    {
        uint16_t pairFlags = 0;
        // In the order of the key's shapes; for a trigger pair the trigger's actor comes first.
        Actor* actors[2] = {nullptr, nullptr};
        // An index into contactReports, or -1 when the pair raised no event that would carry
        // points.
        int32_t report = -1; // the pair's report of this step
    };
    // A manifold whose points go into a report.
    struct ReportManifold
    {
        int32_t report;
        btPersistentManifold* manifold;
        // True when the manifold's bodies are in the opposite order to the key's shapes, so
        // normals have to be flipped.
        bool swapped;
    };
    using PairMap = std::map<ShapePair, PairState, std::less<ShapePair>,
                             KitAllocator<std::pair<const ShapePair, PairState>>>;
    PairMap contacts; // touching simulation pairs after the last step
    PairMap triggers; // overlapping (trigger, other) pairs after the last step
    // Reports gathered by the step, handed out by the fetch.
    std::vector<ContactPair, KitAllocator<ContactPair>> contactReports;
    // Runs parallel to contactReports: both are pushed together and read with the same index.
    std::vector<ContactPairHeader, KitAllocator<ContactPairHeader>> contactHeaders;
    std::vector<TriggerPair, KitAllocator<TriggerPair>> triggerReports;
    // Reports refer to this by offset while it grows, because a reallocation would invalidate
    // pointers.
    std::vector<ContactPoint, KitAllocator<ContactPoint>> contactPoints;
    std::vector<ReportManifold, KitAllocator<ReportManifold>> reportManifolds;
    // Pairs lost because a shape or actor left, reported by the next fetch.
    std::vector<ContactPair, KitAllocator<ContactPair>> removedContacts;
    // Parallel to removedContacts in the same way.
    std::vector<ContactPairHeader, KitAllocator<ContactPairHeader>> removedHeaders;
    std::vector<TriggerPair, KitAllocator<TriggerPair>> removedTriggers;
};

// Trigger pairs ask for found and lost events. Other pairs are solved without asking for any, so
// contact events need a filter function of the scene's own.
uint16_t DefaultSimulationFilterShader(uint32_t attributes0, const FilterData&, uint32_t attributes1,
                                       const FilterData&, uint16_t& pairFlags)
{
    if ((attributes0 | attributes1) & kFilterAttributeTrigger)
        pairFlags = kPairNotifyTouchFound | kPairNotifyTouchLost | kPairDetectDiscreteContact;
    else
        pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
    return kFilterDefault;
}

// These are global hooks of Bullet and so shared by all scenes in the process. The two compound
// hooks cover a compound against another shape and against another compound.
void InstallCollisionCallbacks()
{
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    gContactAddedCallback = &ContactAddedCallback;
}

void RemoveCollisionCallbacks()
{
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    gContactAddedCallback = nullptr;
}

Scene* Physics::CreateScene(const SceneDesc& desc)
{
    // Simulate submits to the dispatcher without checking it, so a scene can't exist without one.
    if (desc.cpuDispatcher == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createScene: a CPU dispatcher is required");
        return nullptr;
    }
    return KitNew<Scene>("Scene", desc);
}

Scene::Scene(const SceneDesc& desc)
{
    // The world is built from pointers into the internals, so they must exist first and outlive
    // it.
    m_Internals = KitNew<Internals>("SceneInternals");
    m_Internals->stepTask.scene = this;
    m_World = new btDiscreteDynamicsWorld(&m_Internals->dispatcher, &m_Internals->broadphase,
                                          &m_Internals->solver, &m_Internals->configuration);
    // Falling back to the default here means that FilterPair can call the function without a
    // check.
    m_FilterShader = desc.filterShader != nullptr ? desc.filterShader : &DefaultSimulationFilterShader;
    m_EventCallback = desc.eventCallback;
    m_Dispatcher = desc.cpuDispatcher;
    SetBounceThresholdVelocity(desc.bounceThresholdVelocity);
    SetGravity(desc.gravity);
    m_World->getDispatchInfo().m_useContinuous = desc.enableCCD;
}

// Actors and cloths are detached, not deleted. Both loops rely on the removal shrinking the list,
// and taking from the back avoids shifting the rest.
Scene::~Scene()
{
    while (!m_Actors.empty())
        RemoveActor(*m_Actors.back(), false);
    while (!m_Cloths.empty())
        RemoveCloth(*m_Cloths.back());
    // The world still uses the broad phase and dispatcher while it is being destroyed, so the
    // internals go last.
    delete m_World;
    KitDelete(m_Internals);
}

void Scene::Release()
{
    // A running step works on this object, so it is waited for; its events are still delivered.
    if (m_Simulating)
        FetchResults(true);
    KitDelete(this);
}

void Scene::SetGravity(const Vec3& gravity)
{
    // The scene keeps its own copy because the cloths are stepped with it, outside Bullet.
    m_Gravity = gravity;
    m_World->setGravity(ToBullet(gravity));
}

// Takes no ownership. An actor that already has a scene, or a step that has not been fetched yet,
// is reported as an error and changes nothing.
void Scene::AddActor(Actor& actor)
{
    if (actor.m_Scene != nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: actor already belongs to a scene");
        return;
    }
    if (m_Simulating)
    {
        KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: not allowed while the scene simulates");
        return;
    }
    actor.m_Scene = this;
    m_World->addRigidBody(actor.m_Body);
    if (actor.IsDynamic())
    {
        auto& body = static_cast<RigidDynamic&>(actor);
        // addRigidBody gives the body the world's gravity, so clearing it works only after that
        // call.
        if (body.GetRigidBodyFlags() & kRigidBodyDisableGravity)
            actor.m_Body->setGravity(btVector3(0, 0, 0));
        actor.m_Body->activate(true);
    }
    m_Actors.push_back(&actor);
}

// An actor that is not in this scene is ignored.
void Scene::RemoveActor(Actor& actor, bool wakeTouching)
{
    auto it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end())
        return;
    // The neighbours are found through the manifolds, which disappear with the body, so this has
    // to precede removeRigidBody.
    if (wakeTouching)
    {
        // Bodies resting on this one must fall when it goes.
        for (int i = 0; i < m_Internals->dispatcher.getNumManifolds(); ++i)
        {
            btPersistentManifold* manifold = m_Internals->dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = nullptr;
            if (manifold->getBody0() == actor.m_Body)
                other = manifold->getBody1();
            else if (manifold->getBody1() == actor.m_Body)
                other = manifold->getBody0();
            if (other != nullptr)
                const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
    // Drops the pairs of the actor's shapes and queues their lost events; otherwise the next step
    // would compare against pointers to shapes that have left.
    OnActorRemoved(&actor);
    m_World->removeRigidBody(actor.m_Body);
    m_Actors.erase(it);
    actor.m_Scene = nullptr;
}

uint32_t Scene::GetNbActors(uint32_t typeFlags) const
{
    uint32_t count = 0;
    for (const Actor* actor : m_Actors)
        if (typeFlags & (actor->IsDynamic() ? kDynamicActors : kStaticActors))
            ++count;
    // Cloths are counted here but listed by GetCloths; GetActors goes through m_Actors alone.
    if (typeFlags & kClothActors)
        count += uint32_t(m_Cloths.size());
    return count;
}

// start counts matching actors, not list positions, which allows paging: with 5 dynamic actors,
// start 2 and capacity 2 return the third and fourth.
uint32_t Scene::GetActors(uint32_t typeFlags, Actor** out, uint32_t capacity, uint32_t start) const
{
    uint32_t seen = 0, count = 0;
    for (Actor* actor : m_Actors)
    {
        if (!(typeFlags & (actor->IsDynamic() ? kDynamicActors : kStaticActors)))
            continue;
        if (seen++ >= start && count < capacity)
            out[count++] = actor;
    }
    return count;
}

void Scene::AddCloth(Cloth& cloth)
{
    // A cloth that already belongs to a scene is left where it is, without an error.
    if (cloth.m_Scene != nullptr)
        return;
    cloth.m_Scene = this;
    m_Cloths.push_back(&cloth);
}

void Scene::RemoveCloth(Cloth& cloth)
{
    if (cloth.m_Scene != this)
        return;
    m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end());
    cloth.m_Scene = nullptr;
}

// Cloths beyond the capacity are left out; GetNbActors with kClothActors gives the full count.
uint32_t Scene::GetCloths(Cloth** out, uint32_t capacity) const
{
    uint32_t count = 0;
    for (Cloth* cloth : m_Cloths)
        if (count < capacity)
            out[count++] = cloth;
    return count;
}

void Scene::OnActorRemoved(Actor* actor)
{
    for (Shape* shape : actor->m_Shapes)
        OnShapeRemoved(shape);
}

// Moves the pairs of a leaving shape out of the step's maps. Since they are erased here, the next
// gather can't report them as lost a second time.
void Scene::OnShapeRemoved(Shape* shape)
{
    Internals& in = *m_Internals;
    for (auto it = in.contacts.begin(); it != in.contacts.end();)
    {
        if (it->first.first != shape && it->first.second != shape)
        {
            ++it;
            continue;
        }
        // The event goes into the removed lists, as the step's own report lists may hold results
        // that belong to another moment.
        if (it->second.pairFlags & kPairNotifyTouchLost)
        {
            ContactPair pair;
            pair.shapes[0] = it->first.first;
            pair.shapes[1] = it->first.second;
            pair.events = kPairNotifyTouchLost;
            // The flags tell the receiver which of the two shapes left, since the event is
            // delivered at a later fetch.
            pair.flags = uint16_t((it->first.first == shape ? kContactPairRemovedShape0 : 0) |
                                  (it->first.second == shape ? kContactPairRemovedShape1 : 0));
            ContactPairHeader header;
            header.actors[0] = it->second.actors[0];
            header.actors[1] = it->second.actors[1];
            in.removedContacts.push_back(pair);
            in.removedHeaders.push_back(header);
        }
        // erase returns the next entry, so the loop must not advance the iterator itself.
        it = in.contacts.erase(it);
    }
    for (auto it = in.triggers.begin(); it != in.triggers.end();)
    {
        if (it->first.first != shape && it->first.second != shape)
        {
            ++it;
            continue;
        }
        TriggerPair pair;
        pair.triggerShape = it->first.first;
        pair.otherShape = it->first.second;
        pair.triggerActor = it->second.actors[0];
        pair.otherActor = it->second.actors[1];
        pair.status = kPairNotifyTouchLost;
        pair.flags = uint8_t((it->first.first == shape ? kTriggerRemovedTriggerShape : 0) |
                             (it->first.second == shape ? kTriggerRemovedOtherShape : 0));
        in.removedTriggers.push_back(pair);
        it = in.triggers.erase(it);
    }
}

// ---- stepping

bool Scene::Simulate(float elapsedTime, LightTask* completion)
{
    if (m_Simulating)
    {
        KIT_REPORT(kErrorInvalidOperation, "Scene::simulate: the previous step has not been fetched");
        return false;
    }
    // The negated comparison rejects NaN along with zero and negative times.
    if (!(elapsedTime > 0))
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::simulate: the elapsed time must be positive");
        return false;
    }
    // All state has to be in place before the submit, because the task may start on another
    // thread, or run at once, inside SubmitTask.
    m_Simulating = true;
    m_StepTime = elapsedTime;
    m_Completion = completion;
    // This reference keeps the completion task waiting until RunStep releases it.
    if (completion != nullptr)
        completion->AddReference();
    // Resetting the flag after the submit could erase the mark of a step that had already
    // finished, and FetchResults would then wait forever.
    m_StepDone.store(false, std::memory_order_release);
    m_Dispatcher->SubmitTask(m_Internals->stepTask);
    return true;
}

void Scene::ApplyKinematicTargets(float dt)
{
    (void)dt;
    for (Actor* actor : m_Actors)
    {
        if (!actor->IsDynamic())
            continue;
        auto* body = static_cast<RigidDynamic*>(actor);
        Pose target;
        // A target is good for one step: it is applied and cleared, and a body without a new one
        // stands still. Bullet's transform sits at the centre of mass, so an unrotated target at
        // (0,1,0) with the centre at (0,0.5,0) puts the body at (0,1.5,0).
        if (body->GetKinematicTarget(target))
        {
            // Bullet turns the move from the last pose into the body's velocity.
            actor->m_Body->setWorldTransform(ToBullet(target) * ToBullet(actor->m_CenterOfMass));
            body->ClearKinematicTarget();
        }
        else if (body->GetRigidBodyFlags() & kRigidBodyKinematic)
            actor->m_Body->setInterpolationWorldTransform(actor->m_Body->getWorldTransform());
    }
}

// The body of the task. Targets must be set before Bullet steps, and the reports read the
// manifolds that the step leaves behind.
void Scene::RunStep()
{
    ApplyKinematicTargets(m_StepTime);
    m_World->getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
    // With zero substeps allowed Bullet advances by exactly the given time in one step, without
    // splitting it or carrying a remainder over.
    m_World->stepSimulation(m_StepTime, 0, m_StepTime);
    GatherContactReports();
    GatherTriggerReports();
    for (Cloth* cloth : m_Cloths)
        cloth->Step(m_StepTime, m_Gravity);
    // Copied first, because once the flag is set the fetching thread may clear m_Completion, start
    // another step or release the scene. No member is touched after the store.
    LightTask* completion = m_Completion;
    // The release order publishes the reports written above to a thread that reads the flag with
    // acquire order.
    m_StepDone.store(true, std::memory_order_release);
    if (completion != nullptr)
        completion->RemoveReference();
}

bool Scene::FetchResults(bool block)
{
    // With no step pending there is nothing to wait for or deliver, and the call succeeds.
    if (!m_Simulating)
        return true;
    if (!block && !CheckResults())
        return false;
    // Waits by yielding in a loop, so a blocking fetch keeps its thread busy until the step is
    // done.
    while (!CheckResults())
        std::this_thread::yield();
    // Cleared before the callbacks run, so the scene counts as idle inside them.
    m_Simulating = false;
    m_Completion = nullptr;
    Internals& in = *m_Internals;
    if (m_EventCallback != nullptr)
    {
        // Pairs that lost a shape between steps come first: they ended before this step.
        for (size_t i = 0; i < in.removedContacts.size(); ++i)
            m_EventCallback->OnContact(in.removedHeaders[i], &in.removedContacts[i], 1);
        if (!in.removedTriggers.empty())
            m_EventCallback->OnTrigger(in.removedTriggers.data(), uint32_t(in.removedTriggers.size()));
        if (!in.triggerReports.empty())
            m_EventCallback->OnTrigger(in.triggerReports.data(), uint32_t(in.triggerReports.size()));
        for (size_t i = 0; i < in.contactReports.size(); ++i)
        {
            ContactPair& pair = in.contactReports[i];
            // The offsets become pointers only now that the storage has stopped growing. They hold
            // until the lists are cleared below, so a callback must copy the points it wants to
            // keep.
            pair.points = pair.pointCount != 0 ? in.contactPoints.data() + pair.firstPoint : nullptr;
            m_EventCallback->OnContact(in.contactHeaders[i], &pair, 1);
        }
    }
    // The lists are emptied even without an event callback; otherwise they would grow from step to
    // step.
    in.removedContacts.clear();
    in.removedHeaders.clear();
    in.removedTriggers.clear();
    in.triggerReports.clear();
    in.contactReports.clear();
    in.contactHeaders.clear();
    in.contactPoints.clear();
    return true;
}

// Copies at most capacity points and returns how many; a smaller buffer gets the first ones.
uint32_t ContactPair::ExtractContacts(ContactPoint* buffer, uint32_t capacity) const
{
    uint32_t count = std::min(pointCount, capacity);
    if (points != nullptr)
        std::copy(points, points + count, buffer);
    return count;
}

void Scene::GatherContactReports()
{
    // Bullet keeps one manifold per touching child pair (several for a mesh);
    // the touching pairs of this step against those of the last one give
    // found, persists and lost.
    Internals& in = *m_Internals;
    Internals::PairMap current;
    in.reportManifolds.clear();
    for (int i = 0; i < in.dispatcher.getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = in.dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps manifolds for pairs that are merely close, and those have no points.
        if (manifold->getNumContacts() == 0)
            continue;
        auto* actor0 = static_cast<Actor*>(manifold->getBody0()->getUserPointer());
        auto* actor1 = static_cast<Actor*>(manifold->getBody1()->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr)
            continue;
        // A manifold belongs to one child pair, so its first point speaks for all of them.
        const btManifoldPoint& first = manifold->getContactPoint(0);
        // A point whose shapes ContactAddedCallback couldn't find keeps Bullet's own ids, so they
        // are checked before they index the lists.
        if (first.m_partId0 < 0 || first.m_partId0 >= int(actor0->m_Shapes.size()) || first.m_partId1 < 0 ||
            first.m_partId1 >= int(actor1->m_Shapes.size()))
            continue;
        Shape* shape0 = actor0->m_Shapes[size_t(first.m_partId0)];
        Shape* shape1 = actor1->m_Shapes[size_t(first.m_partId1)];
        // Sorting by address gives a pair the same key whichever body Bullet puts first; otherwise
        // one touch could look lost and found again.
        bool swapped = shape1 < shape0;
        ShapePair key = swapped ? ShapePair(shape1, shape0) : ShapePair(shape0, shape1);
        auto found = current.find(key);
        if (found != current.end())
        {
            // Another manifold of a reported pair adds its points to the report.
            if (found->second.report >= 0)
                in.reportManifolds.push_back({found->second.report, manifold, swapped});
            continue;
        }
        uint16_t pairFlags = 0;
        if (!FilterPair(*key.first, *key.second, pairFlags))
            continue;
        Internals::PairState state;
        state.pairFlags = pairFlags;
        state.actors[0] = key.first->GetActor();
        state.actors[1] = key.second->GetActor();
        // in.contacts still holds the last step here. A pair touching in steps 1 and 2 but not in
        // 3 yields found, persists and lost, as far as its flags ask for them.
        bool known = in.contacts.count(key) != 0;
        uint16_t event = known ? kPairNotifyTouchPersists : kPairNotifyTouchFound;
        if (pairFlags & event)
        {
            // The index is taken before the push, so it names the entry added below.
            state.report = int32_t(in.contactReports.size());
            ContactPair pair;
            pair.shapes[0] = key.first;
            pair.shapes[1] = key.second;
            pair.events = event;
            ContactPairHeader header;
            header.actors[0] = state.actors[0];
            header.actors[1] = state.actors[1];
            in.contactReports.push_back(pair);
            in.contactHeaders.push_back(header);
            if (pairFlags & kPairNotifyContactPoints)
                in.reportManifolds.push_back({state.report, manifold, swapped});
        }
        // Pairs without a report are stored too; without them a later step would take a continuing
        // touch for a new one.
        current.emplace(key, state);
    }
    // Each report's points lie together in the step's storage; the fetch
    // points the pairs at them.
    std::stable_sort(in.reportManifolds.begin(), in.reportManifolds.end(),
                     [](const Internals::ReportManifold& a, const Internals::ReportManifold& b)
                     { return a.report < b.report; });
    in.contactPoints.clear();
    for (const Internals::ReportManifold& entry : in.reportManifolds)
    {
        ContactPair& pair = in.contactReports[size_t(entry.report)];
        if (pair.pointCount == 0)
        {
            // A count of zero marks the report's first manifold. If report 0 has manifolds of 4
            // and 2 points and report 1 has one of 3, they get offsets 0 and 6 and counts 6 and 3;
            // the sort above makes each range contiguous.
            pair.firstPoint = uint32_t(in.contactPoints.size());
            pair.flags |= kContactPairHasImpulses;
        }
        for (int p = 0; p < entry.manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = entry.manifold->getContactPoint(p);
            ContactPoint out;
            out.position = FromBullet(point.getPositionWorldOnB());
            // Bullet's normal points from body 1 to body 0, as the kit's does.
            out.normal = FromBullet(entry.swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
            // This can be slightly positive, since Bullet keeps points until they separate beyond
            // its breaking threshold.
            out.separation = float(point.getDistance());
            out.impulse = float(point.getAppliedImpulse());
            in.contactPoints.push_back(out);
            ++pair.pointCount;
        }
    }
    // What touched last step and is gone now. The flags and actors come from the stored state, and
    // these reports carry no points.
    for (const auto& entry : in.contacts)
    {
        if (current.count(entry.first) != 0 || !(entry.second.pairFlags & kPairNotifyTouchLost))
            continue;
        ContactPair pair;
        pair.shapes[0] = entry.first.first;
        pair.shapes[1] = entry.first.second;
        pair.events = kPairNotifyTouchLost;
        ContactPairHeader header;
        header.actors[0] = entry.second.actors[0];
        header.actors[1] = entry.second.actors[1];
        in.contactReports.push_back(pair);
        in.contactHeaders.push_back(header);
    }
    // The new pairs become the reference for the next step, and the old ones are freed with
    // current.
    in.contacts.swap(current);
}

void Scene::GatherTriggerReports()
{
    // Trigger shapes take no part in Bullet's contacts: each one's overlaps are
    // tested against the shapes its bounds touch, and compared with the last step's.
    Internals& in = *m_Internals;
    Internals::PairMap current;
    for (Actor* actor : m_Actors)
    {
        for (Shape* trigger : actor->m_Shapes)
        {
            if (!(trigger->GetFlags() & kShapeTrigger))
                continue;
            // Computed once per trigger, since the trigger doesn't move while its neighbours are
            // visited.
            btTransform triggerTransform = ShapeWorldTransform(*trigger);
            btVector3 minimum, maximum;
            trigger->GetBulletShape()->getAabb(triggerTransform, minimum, maximum);
            // The visitor is a plain function pointer and can't capture, so its state travels
            // through the context pointer.
            struct Context
            {
                Scene* scene;
                Shape* trigger;
                btTransform transform;
                Internals::PairMap* current;
            } context{this, trigger, triggerTransform, &current};
            VisitShapesInBounds(
                FromBullet(minimum), FromBullet(maximum), kQueryStatic | kQueryDynamic,
                [](void* raw, Actor* other, Shape* shape)
                {
                    auto& c = *static_cast<Context*>(raw);
                    Actor* self = c.trigger->GetActor();
                    if (other == self)
                        return;
                    // Two triggers meet once: the one at the lower address reports.
                    if (shape->GetFlags() & kShapeTrigger)
                    {
                        if (!(c.trigger < shape))
                            return;
                    }
                    else if (!(shape->GetFlags() & kShapeSimulation))
                        return;
                    // Static and kinematic actors don't trigger each other; at least one side has
                    // to be a moving body.
                    if (!IsMoving(self) && !IsMoving(other))
                        return;
                    uint16_t pairFlags = 0;
                    // The checks run from cheap to costly, with the exact overlap test last. A
                    // pair that fails one of them is missing from current, and so counts as lost
                    // even if the shapes still overlap.
                    if (!FilterPair(*c.trigger, *shape, pairFlags))
                        return;
                    if (!ShapesOverlap(*c.scene->GetBulletWorld(), *c.trigger, c.transform, *shape,
                                       ShapeWorldTransform(*shape)))
                        return;
                    Internals::PairState state;
                    state.pairFlags = pairFlags;
                    state.actors[0] = self;
                    state.actors[1] = other;
                    // The key is (trigger, other) and not sorted by address as for contacts,
                    // because the reports read the roles from its order.
                    c.current->emplace(ShapePair(c.trigger, shape), state);
                },
                &context);
        }
    }
    auto report = [&in](const auto& entry, auto status)
    {
        TriggerPair pair;
        pair.triggerShape = entry.first.first;
        pair.otherShape = entry.first.second;
        pair.triggerActor = entry.second.actors[0];
        pair.otherActor = entry.second.actors[1];
        pair.status = status;
        in.triggerReports.push_back(pair);
    };
    // Triggers raise found and lost but no persists, so a pair present in both maps is passed
    // over.
    for (const auto& entry : current)
    {
        if (in.triggers.count(entry.first) == 0 && (entry.second.pairFlags & kPairNotifyTouchFound))
            report(entry, kPairNotifyTouchFound);
    }
    for (const auto& entry : in.triggers)
    {
        // The flags are those the filter gave while the pair still overlapped.
        if (current.count(entry.first) == 0 && (entry.second.pairFlags & kPairNotifyTouchLost))
            report(entry, kPairNotifyTouchLost);
    }
    in.triggers.swap(current);
}

// Calls visit before returning, for shapes whose bounds meet the given ones. queryFlags choose
// between static and dynamic actors; the shapes' own flags are left to the visitor.
void Scene::VisitShapesInBounds(const Vec3& minimum, const Vec3& maximum, uint32_t queryFlags,
                                ShapeVisitor visit, void* context) const
{
    BoundsCallback callback;
    callback.minimum = ToBullet(minimum);
    callback.maximum = ToBullet(maximum);
    callback.flags = queryFlags;
    callback.visit = visit;
    callback.context = context;
    m_World->getBroadphase()->aabbTest(callback.minimum, callback.maximum, callback);
}

// Writes one entry per accepted shape, so an actor with several shapes can appear more than once.
uint32_t Scene::OverlapBox(const Vec3& halfExtents, const Pose& pose, OverlapHit* out, uint32_t capacity,
                           const QueryFilterData& filter, QueryFilterCallback* callback) const
{
    // The margin lies inside the box, so the extents stay as asked.
    btBoxShape box(ToBullet(halfExtents));
    btTransform boxTransform = ToBullet(pose);
    btVector3 minimum, maximum;
    box.getAabb(boxTransform, minimum, maximum);
    struct Context
    {
        OverlapHit* out;
        uint32_t capacity;
        uint32_t count;
        const QueryFilterData* filter;
        QueryFilterCallback* callback;
    } context{out, capacity, 0, &filter, callback};
    VisitShapesInBounds(
        FromBullet(minimum), FromBullet(maximum), filter.flags,
        [](void* raw, Actor* actor, Shape* shape)
        {
            auto& c = *static_cast<Context*>(raw);
            // Once the buffer is full, further shapes are passed over before the callback is
            // asked. A result equal to capacity may therefore be incomplete.
            if (!(shape->GetFlags() & kShapeSceneQuery) || c.count >= c.capacity)
                return;
            QueryHitType type = kHitBlock;
            if ((c.filter->flags & kQueryPrefilter) && c.callback != nullptr)
                type = c.callback->PreFilter(c.filter->data, shape, actor);
            if (type == kHitNone)
                return;
            c.out[c.count++] = OverlapHit{actor, shape};
        },
        &context);
    return context.count;
}
} // namespace physkit
