/*
 * Finds which graphics of one canvas lie under a pointer and appends a result for each that is not
 * hidden. A raycast takes the event camera from the canvas, drops pointers outside the view, and
 * may cast into the physics scenes to learn how far the ray gets. It then collects the canvas's
 * graphics from the registry, deepest first, and filters them by facing and distance. The list of
 * hits is a field reused between casts, and the sort uses a static list shared by all raycasters,
 * so casts must not overlap.
 */
#include "managed/ui/graphics/GraphicRaycaster.h"

#include <cfloat>
#include <cmath>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/RaycastHit.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicRegistry.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
// Any render mode other than these two is handled as a canvas placed in the world, which may fall
// back to the main camera.
constexpr int32_t kOverlayMode = 0;
constexpr int32_t kCameraMode = 1;
// The blocking cast's reach without a camera.
constexpr float kBlockingReach = 100.0f;
// Below this the ray runs along the graphic's plane and meets it nowhere.
constexpr float kParallelEpsilon = 1e-6f;

const pravik::EnumValue kRaycastBlockingNames[] = {
    {"NoBlocking", 0}, {"Flat2D", 1}, {"Solid3D", 2}, {"AllBlocking", 3}};
// The former name lets data saved under "ignoreReversedGraphics" still load into skipBackFacing.
const pravik::AttributeDecl kSkipBackFacingAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute,
                     System::String::New("ignoreReversedGraphics")),
};
const pravik::AttributeDecl kBlockingKindAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("blockingObjects")),
};
const pravik::AttributeDecl kBlockingMaskAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The canvas requirement matters to the priority methods and EventCamera, which use the result of
// OwnCanvas without testing it.
const pravik::AttributeDecl kGraphicRaycasterAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Graphic Raycaster"), 0),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<Canvas>()),
};
// The canvas and the hit list are marked as not serialized: both are working state, looked up or
// rebuilt at run time.
pravik::FieldInfo kGraphicRaycasterFields[] = {
    PRAVIK_FIELD_ATTR(GraphicRaycaster, skipBackFacing, pravik::kFieldPrivate, kSkipBackFacingAttributes),
    PRAVIK_FIELD_ATTR(GraphicRaycaster, blockingKind, pravik::kFieldFamily, kBlockingKindAttributes),
    PRAVIK_FIELD_ATTR(GraphicRaycaster, blockingMask, pravik::kFieldFamily, kBlockingMaskAttributes),
    PRAVIK_FIELD(GraphicRaycaster, cachedCanvas, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GraphicRaycaster, hitList, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kGraphicRaycasterMethods[] = {
    PRAVIK_CTOR(GraphicRaycaster, pravik::kMethodFamily),
    PRAVIK_METHOD(GraphicRaycaster, get_skipBackFacing, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, set_skipBackFacing, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, get_blockingKind, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, set_blockingKind, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, get_blockingMask, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, set_blockingMask, kUiAccessor),
    PRAVIK_METHOD(GraphicRaycaster, sortOrderPriority, kUiVirtualMethod),
    PRAVIK_METHOD(GraphicRaycaster, renderOrderPriority, kUiVirtualMethod),
    PRAVIK_METHOD(GraphicRaycaster, EventCamera, kUiVirtualMethod),
    PRAVIK_METHOD(GraphicRaycaster, Raycast, kUiVirtualMethod),
    PRAVIK_METHOD(GraphicRaycaster, CollectGraphicHits, pravik::kMethodPrivate | pravik::kMethodStatic),
};

// The transform's local +Z axis turned into world space. Raycast uses it both as a facing
// direction and as the normal of a graphic's plane.
Vector3 ForwardOf(Transform* transform)
{
    return transform->get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}
} // namespace

PRAVIK_DEFINE_ENUM(RaycastBlocking, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "RaycastBlocking",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kRaycastBlockingNames});
PRAVIK_DEFINE_CLASS(GraphicRaycaster, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "GraphicRaycaster",
                                       .fields = kGraphicRaycasterFields,
                                       .methods = kGraphicRaycasterMethods,
                                       .attributes = kGraphicRaycasterAttributes});

// The mask of -1 has all 32 bits set, so no layer is left out once blocking is switched on. With
// NoBlocking as the start value, no physics cast is made until a kind is chosen.
void GraphicRaycaster::Ctor()
{
    EventSystems::RaycasterBase::Ctor();
    skipBackFacing = true;
    blockingKind = RaycastBlocking::NoBlocking;
    blockingMask = -1;
    hitList = pravik::New<GraphicList>();
}

Canvas* GraphicRaycaster::OwnCanvas()
{
    if (!Object::op_Implicit(cachedCanvas))
        cachedCanvas = get_gameObject()->GetComponent<Canvas>();
    return cachedCanvas;
}

// A canvas that is not an overlay reports the lowest int, so it can never rank above an overlay's
// sorting order.
int32_t GraphicRaycaster::sortOrderPriority()
{
    Canvas* canvas = OwnCanvas();
    return canvas->get_renderMode() == kOverlayMode ? canvas->get_sortingOrder() : INT32_MIN;
}

int32_t GraphicRaycaster::renderOrderPriority()
{
    Canvas* canvas = OwnCanvas();
    return canvas->get_renderMode() == kOverlayMode ? canvas->get_renderOrder() : INT32_MIN;
}

// Overlay gives null, and so does camera mode without a camera. Camera mode with one gives that
// camera, and any other mode gives the canvas's own camera or else the main one. Raycast must
// therefore cope with null.
Camera* GraphicRaycaster::EventCamera()
{
    Canvas* canvas = OwnCanvas();
    const int32_t mode = canvas->get_renderMode();
    if (mode == kOverlayMode || (mode == kCameraMode && !Object::op_Implicit(canvas->get_worldCamera())))
        return nullptr;
    Camera* camera = canvas->get_worldCamera();
    return Object::op_Implicit(camera) ? camera : Camera::get_main();
}

// Tests run from cheap to costly: drawn and accepting raycasts, then the rectangle, then the
// graphic's own HitTest. Results are gathered in the shared list and only then appended, so
// entries already in the output keep their place and are not sorted.
void GraphicRaycaster::CollectGraphicHits(Canvas* canvas, Camera* eventCamera, Vector2 screenPoint,
                                          GraphicList* output)
{
    if (s_SortedGraphics == nullptr)
        s_SortedGraphics = pravik::New<GraphicList>();
    GraphicRegistry::GraphicSet* candidates = GraphicRegistry::GraphicsOfCanvas(canvas);
    const int32_t count = candidates->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Graphic* graphic = candidates->get_Item(i);
        if (graphic->get_canvasDepth() == -1 || !graphic->get_receivesRaycasts())
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), screenPoint,
                                                                eventCamera))
            continue;
        if (graphic->HitTest(screenPoint, eventCamera))
            s_SortedGraphics->Add(graphic);
    }
    // The comparison is reversed to sort in descending order: depths 2, 7, 4 come out as 7, 4, 2.
    s_SortedGraphics->Sort([](Graphic* a, Graphic* b)
                           { return b->get_canvasDepth() < a->get_canvasDepth(); });
    for (int32_t i = 0; i < s_SortedGraphics->get_Count(); ++i)
        output->Add(s_SortedGraphics->get_Item(i));
    // Emptied for the next call, which starts adding without clearing first.
    s_SortedGraphics->Clear();
}

void GraphicRaycaster::Raycast(EventSystems::PointerData* pointer, RaycastList* results)
{
    Canvas* canvas = OwnCanvas();
    if (!Object::op_Implicit(canvas))
        return;
    Camera* eventCamera = EventCamera();
    const bool hasCamera = Object::op_Implicit(eventCamera);
    const Vector2 position = pointer->get_pointerPosition();
    Vector2 viewport;
    if (hasCamera)
        viewport = eventCamera->ScreenToViewportPoint(Vector3(position.x, position.y, 0.0f));
    else
        viewport = Vector2(position.x / float(Screen::get_width()), position.y / float(Screen::get_height()));
    // Viewport coordinates run from 0 to 1 with both ends included. On a 1920 by 1080 overlay, x =
    // 1920 gives 1.0 and passes, while x = 1921 is rejected.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;

    // Graphics at or beyond this distance are dropped. The largest float means that nothing
    // blocks.
    float limit = FLT_MAX;
    Ray ray{};
    if (hasCamera)
        ray = eventCamera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    const bool overlay = canvas->get_renderMode() == kOverlayMode;
    // An overlay canvas is drawn over the scene, so physics objects cannot hide it and no cast is
    // made.
    if (!overlay && blockingKind != RaycastBlocking::NoBlocking)
    {
        const float reach =
            hasCamera ? eventCamera->get_farClipPlane() - eventCamera->get_nearClipPlane() : kBlockingReach;
        if (blockingKind == RaycastBlocking::Solid3D || blockingKind == RaycastBlocking::AllBlocking)
        {
            RaycastHit hit{};
            if (Physics::Raycast(ray, hit, reach, blockingMask))
                limit = hit.get_distance();
        }
        // The nearer blocker decides: a 2-D hit behind a 3-D one must not
        // let graphics between the two through.
        if (blockingKind == RaycastBlocking::Flat2D || blockingKind == RaycastBlocking::AllBlocking)
        {
            const Vector3 origin = ray.get_origin();
            const Vector3 direction = ray.get_direction();
            RaycastHit2D hit = Physics2D::Raycast(Vector2(origin.x, origin.y),
                                                  Vector2(direction.x, direction.y), reach, blockingMask);
            // The 2-D hit reports a fraction of the reach, which is scaled to a distance before
            // comparing. With a reach of 100 and a fraction of 0.25 it lies at 25; against a 3-D
            // hit at 40 the limit becomes 25.
            if (Object::op_Implicit(hit.get_collider()))
                limit = std::fmin(limit, hit.get_fraction() * reach);
        }
    }

    // CollectGraphicHits only appends, so hits of the previous raycast must go first.
    hitList->Clear();
    CollectGraphicHits(canvas, eventCamera, position, hitList);
    const Vector3 reference = hasCamera ? ForwardOf(eventCamera->get_transform()) : Vector3(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < hitList->get_Count(); ++i)
    {
        Graphic* graphic = hitList->get_Item(i);
        Transform* transform = graphic->get_transform();
        // A graphic faces the viewer when its forward axis points the same way as the camera's.
        // One turned by 180 degrees gives -1 and is skipped, and so is one seen exactly edge-on,
        // which gives 0.
        if (skipBackFacing && !(Vector3::Dot(reference, ForwardOf(transform)) > 0.0f))
            continue;
        // Stays 0 for an overlay or without a camera, where no ray is followed to the graphic.
        float distance = 0.0f;
        if (hasCamera && !overlay)
        {
            const Vector3 forward = ForwardOf(transform);
            const float along = Vector3::Dot(forward, ray.get_direction());
            // A ray along the graphic's plane meets it nowhere; its quotient
            // would be NaN or huge and slip past both tests below.
            if (std::fabs(along) < kParallelEpsilon)
                continue;
            // Distance along the ray to the graphic's plane: the offset from the ray's origin
            // measured along the normal, divided by how fast the ray advances along that normal.
            // An offset of 10 with an advance of 0.5 gives 20. A negative value means the plane
            // lies behind the origin.
            distance = Vector3::Dot(forward, transform->get_position() - ray.get_origin()) / along;
            if (distance < 0.0f)
                continue;
        }
        if (distance >= limit)
            continue;
        EventSystems::RaycastResult result{};
        result.m_GameObject = graphic->get_gameObject();
        result.raycaster = this;
        result.hitDistance = distance;
        result.pointerScreenPosition = position;
        // The count before adding, so numbering carries on from results already in the list.
        result.orderIndex = float(results->get_Count());
        result.graphicDepth = graphic->get_canvasDepth();
        result.sortingLayerId = canvas->get_sortingLayerID();
        result.sortingOrder = canvas->get_sortingOrder();
        results->Add(result);
    }
}

} // namespace TavroEngine::UI
