/*
 * Turns a pointer position into a list of physics hits as seen by a camera. Both Raycast methods
 * follow the same path: get the event camera, build a ray through the pointer, query the physics
 * scene with the effective mask and append one result per hit. The 2-D class inherits camera
 * choice, mask and depth, and differs only in its query and in how it fills the results. The
 * results list is shared with the caller and is added to, never cleared.
 */
#include "managed/ui/eventsystem/PhysicsRaycaster.h"

#include <algorithm>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/physics/RaycastHit.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::AttributeDecl kEventMaskAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The Camera requirement matches EventCamera, which looks for a camera on the raycaster's own
// object first.
const pravik::AttributeDecl kPhysicsRaycasterAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Physics Raycaster"), 0),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Camera>()),
};
const pravik::AttributeDecl kPhysics2DRaycasterAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Physics 2D Raycaster"), 0),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Camera>()),
};
pravik::FieldInfo kPhysicsRaycasterFields[] = {
    PRAVIK_FIELD(PhysicsRaycaster, cachedCamera, pravik::kFieldFamily | pravik::kFieldNotSerialized),
    PRAVIK_FIELD_ATTR(PhysicsRaycaster, eventMask, pravik::kFieldFamily, kEventMaskAttributes),
};
pravik::MethodInfo kPhysicsRaycasterMethods[] = {
    PRAVIK_CTOR(PhysicsRaycaster, pravik::kMethodFamily),
    PRAVIK_METHOD(PhysicsRaycaster, get_eventMask, kUiAccessor),
    PRAVIK_METHOD(PhysicsRaycaster, set_eventMask, kUiAccessor),
    PRAVIK_METHOD(PhysicsRaycaster, EventCamera, kUiVirtualMethod),
    PRAVIK_METHOD(PhysicsRaycaster, CameraDepthValue, kUiVirtualMethod),
    PRAVIK_METHOD(PhysicsRaycaster, EffectiveMask, kUiPublicMethod),
    PRAVIK_METHOD(PhysicsRaycaster, Raycast, kUiVirtualMethod),
};
// Only the constructor and Raycast are listed; the rest comes from PhysicsRaycaster.
pravik::MethodInfo kPhysics2DRaycasterMethods[] = {
    PRAVIK_CTOR(Physics2DRaycaster, pravik::kMethodFamily),
    PRAVIK_METHOD(Physics2DRaycaster, Raycast, kUiVirtualMethod),
};

// The ray through the pointer and how far along it the camera sees.
Ray PointerRay(Camera* camera, PointerData* pointer, float* length)
{
    // With a near plane at 0.3 and a far plane at 1000, the length is 999.7.
    const Vector2 position = pointer->get_pointerPosition();
    *length = camera->get_farClipPlane() - camera->get_nearClipPlane();
    return camera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
}
} // namespace

PRAVIK_DEFINE_CLASS(PhysicsRaycaster, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.EventSystems",
                                       .name = "PhysicsRaycaster",
                                       .fields = kPhysicsRaycasterFields,
                                       .methods = kPhysicsRaycasterMethods,
                                       .attributes = kPhysicsRaycasterAttributes});
PRAVIK_DEFINE_CLASS(Physics2DRaycaster, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.EventSystems",
                                         .name = "Physics2DRaycaster",
                                         .methods = kPhysics2DRaycasterMethods,
                                         .attributes = kPhysics2DRaycasterAttributes});

void PhysicsRaycaster::Ctor()
{
    RaycasterBase::Ctor();
    // All 32 bits are set, so by default the camera's culling mask alone decides which layers can
    // be hit.
    eventMask = -1;
}

Camera* PhysicsRaycaster::EventCamera()
{
    // Looks again whenever the cached camera is missing. The main camera is returned but not
    // cached, so a camera added to this object later takes over on the next call.
    if (!Object::op_Implicit(cachedCamera))
        cachedCamera = get_gameObject()->GetComponent<Camera>();
    return Object::op_Implicit(cachedCamera) ? cachedCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::CameraDepthValue()
{
    Camera* camera = EventCamera();
    // The cast drops the fraction, so cameras at depths 2.2 and 2.7 both report 2.
    return Object::op_Implicit(camera) ? int32_t(camera->get_depth()) : kNoCameraDepth;
}

int32_t PhysicsRaycaster::EffectiveMask()
{
    Camera* camera = EventCamera();
    // A layer must be set in both masks: culling mask 0111 and event mask 0101 in binary give
    // 0101. The Raycast methods return before asking when there is no camera, so the -1 reaches
    // only other callers.
    return Object::op_Implicit(camera) ? (camera->get_cullingMask() & eventMask) : -1;
}

void PhysicsRaycaster::Raycast(PointerData* pointer, RaycastList* results)
{
    Camera* camera = EventCamera();
    if (!Object::op_Implicit(camera))
        return;
    float length;
    const Ray ray = PointerRay(camera, pointer, &length);
    pravik::Array<RaycastHit>* hits = Physics::RaycastAll(ray, length, EffectiveMask());
    RaycastHit* begin = hits->Data();
    // Sorts the returned array in place, since the results are added in array order. Hits at equal
    // distance end up in no guaranteed order.
    if (hits->Length() > 1)
        std::sort(begin, begin + hits->Length(),
                  [](const RaycastHit& a, const RaycastHit& b)
                  { return a.get_distance() < b.get_distance(); });
    for (uint32_t i = 0; i < hits->Length(); ++i)
    {
        const RaycastHit& hit = begin[i];
        // The sorting layer and order are not set here and stay zero; only the 2-D raycaster fills
        // them.
        RaycastResult result{};
        result.m_GameObject = hit.get_collider()->get_gameObject();
        result.raycaster = this;
        result.hitDistance = hit.get_distance();
        // Counts from what is already in the list: if another raycaster left 2 results, the first
        // hit here gets 2 and the next 3.
        result.orderIndex = float(results->get_Count());
        result.worldPosition = hit.get_point();
        result.worldNormal = hit.get_normal();
        result.pointerScreenPosition = pointer->get_pointerPosition();
        results->Add(result);
    }
}

// Hits are not sorted here, so orderIndex follows the order in which the query returned them.
void Physics2DRaycaster::Raycast(PointerData* pointer, RaycastList* results)
{
    Camera* camera = EventCamera();
    if (!Object::op_Implicit(camera))
        return;
    float length;
    const Ray ray = PointerRay(camera, pointer, &length);
    pravik::Array<RaycastHit2D>* hits = Physics2D::GetRayIntersectionAll(ray, length, EffectiveMask());
    // Read once before the loop, as the camera position is the same for every hit.
    const Vector3 eye = camera->get_transform()->get_position();
    for (uint32_t i = 0; i < hits->Length(); ++i)
    {
        const RaycastHit2D& hit = hits->Data()[i];
        GameObject* object = hit.get_collider()->get_gameObject();
        Renderer* renderer = object->GetComponent<Renderer>();
        RaycastResult result{};
        result.m_GameObject = object;
        result.raycaster = this;
        // Measured from the camera to the position of the hit object's transform, not to the
        // contact point. With the camera at z -10 and the object straight ahead at z 5 the
        // distance is 15, wherever on the object the ray lands.
        result.hitDistance = Vector3::Distance(eye, hit.get_transform()->get_position());
        result.orderIndex = float(results->get_Count());
        // The renderer is optional. An object that has a collider but no renderer keeps layer 0
        // and order 0 from the zeroed result.
        if (Object::op_Implicit(renderer))
        {
            result.sortingLayerId = renderer->get_sortingLayerID();
            result.sortingOrder = renderer->get_sortingOrder();
        }
        // 2-D points and normals have no z, so it is filled with 0; worldPosition therefore does
        // not carry the object's depth.
        result.worldPosition = Vector3(hit.get_point().x, hit.get_point().y, 0.0f);
        result.worldNormal = Vector3(hit.get_normal().x, hit.get_normal().y, 0.0f);
        result.pointerScreenPosition = pointer->get_pointerPosition();
        results->Add(result);
    }
}

} // namespace TavroEngine::EventSystems
