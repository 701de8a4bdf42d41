/*
 * Keeps one controller manager for the physics scene and supplies the two callbacks used while
 * characters move: a filter that decides whether two controllers may collide, and a report that
 * collects what they hit. The manager needs the scene to exist first; creating it without one
 * leaves the pointer null. The filter and the report are single file-level objects handed out by
 * reference, so hits from different controllers land in one shared list, which is read through
 * GetHits and is not emptied here.
 */
#include "runtime/physics/CharacterControllerCallbacks.h"

#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/GameObject.h"

namespace
{
physkit::ControllerManager* g_ControllerManager = nullptr;
ControllerFilterCallback g_FilterCallback;
ControllerHitReport g_HitReport;

const physkit::Shape* FirstShape(const physkit::Controller& controller)
{
    physkit::Shape* shape = nullptr;
    if (controller.GetActor() == nullptr || controller.GetActor()->GetShapes(&shape, 1) == 0)
        return nullptr;
    return shape;
}

// Relies on userData being null or a Component pointer. A controller without a component or game
// object counts as layer 0.
int LayerOf(const physkit::Controller& controller)
{
    auto* component = static_cast<Component*>(controller.userData);
    return component != nullptr && component->GetGameObjectPtr() != nullptr
               ? int(component->GetGameObject().GetLayer())
               : 0;
}
} // namespace

physkit::ControllerManager* GetControllerManager()
{
    return g_ControllerManager;
}

void CreateControllerManager()
{
    if (g_ControllerManager == nullptr && GetPhysicsScene() != nullptr)
        g_ControllerManager = physkit::CreateControllerManager(*GetPhysicsScene());
}

void ReleaseControllerManager()
{
    if (g_ControllerManager != nullptr)
        g_ControllerManager->Release();
    g_ControllerManager = nullptr;
}

void RecreateControllerManager()
{
    if (g_ControllerManager == nullptr)
        return;
    // The release has to come first, because CreateControllerManager leaves a non-null pointer
    // alone.
    ReleaseControllerManager();
    CreateControllerManager();
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    return g_FilterCallback;
}

ControllerHitReport& GetControllerHitReport()
{
    return g_HitReport;
}

// Missing data counts in favour of a collision: without a manager, or when the layers allow it but
// a controller has no shape, the answer is true.
bool ControllerFilterCallback::Filter(const physkit::Controller& a, const physkit::Controller& b)
{
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr)
        return true;
    if (manager->GetIgnoreLayerCollision(LayerOf(a), LayerOf(b)))
        return false;
    const physkit::Shape* shapeA = FirstShape(a);
    const physkit::Shape* shapeB = FirstShape(b);
    if (shapeA == nullptr || shapeB == nullptr)
        return true;
    physkit::FilterData dataA = shapeA->GetQueryFilterData();
    physkit::FilterData dataB = shapeB->GetQueryFilterData();
    // The low byte of word0 serves as the layer, so 0x0305 is looked up as layer 5.
    return !manager->GetIgnoreLayerCollision(int(dataA.word0 & 0xFF), int(dataB.word0 & 0xFF)) &&
           !manager->GetIgnoreColliderCollision(dataA, dataB);
}

void ControllerHitReport::OnShapeHit(const physkit::ControllerShapeHit& hit)
{
    RecordHit(hit, hit.shape != nullptr ? static_cast<Component*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::OnControllerHit(const physkit::ControllersHit& hit)
{
    RecordHit(hit, hit.other != nullptr ? static_cast<Component*>(hit.other->userData) : nullptr);
}

void ControllerHitReport::OnObstacleHit(const physkit::ControllerObstacleHit&) {}

void ControllerHitReport::RecordHit(const physkit::ControllerHit& hit, Component* other)
{
    auto* component = hit.controller != nullptr ? static_cast<Component*>(hit.controller->userData) : nullptr;
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    // Tested before anything is stored, so objects without a handler add nothing to the list.
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
        return;
    ControllerHitRecord& record = m_Hits.emplace_back();
    record.other = other;
    record.point =
        Vector3f(float(hit.worldPosition[0]), float(hit.worldPosition[1]), float(hit.worldPosition[2]));
    record.normal = FromKit(hit.worldNormal);
    record.moveDirection = FromKit(hit.direction);
    record.moveLength = hit.length;
}
