/*
 * Registers the raycast hit value type with reflection and gives it its validity test, reset and
 * text form. IsHit is the test that Describe relies on before it reads the raycaster.
 */
#include "managed/ui/eventsystem/RaycastResult.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/RaycasterBase.h"

namespace TavroEngine::EventSystems
{

namespace
{
// m_GameObject is listed as private because reflection reaches it through the get_gameObject and
// set_gameObject accessors; the other fields are public.
pravik::FieldInfo kRaycastResultFields[] = {
    PRAVIK_FIELD(RaycastResult, m_GameObject, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastResult, raycaster, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, hitDistance, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, orderIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, graphicDepth, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, sortingLayerId, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, sortingOrder, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, worldPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, worldNormal, pravik::kFieldPublic),
    PRAVIK_FIELD(RaycastResult, pointerScreenPosition, pravik::kFieldPublic),
};
pravik::MethodInfo kRaycastResultMethods[] = {
    PRAVIK_METHOD(RaycastResult, get_gameObject, kUiAccessor),
    PRAVIK_METHOD(RaycastResult, set_gameObject, kUiAccessor),
    PRAVIK_METHOD(RaycastResult, IsHit, kUiPublicMethod),
    PRAVIK_METHOD(RaycastResult, ResetToEmpty, kUiPublicMethod),
    PRAVIK_METHOD(RaycastResult, Describe, kUiPublicMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(RaycastResult, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.EventSystems",
                                         .name = "RaycastResult",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .fields = kRaycastResultFields,
                                         .methods = kRaycastResultMethods});

// Asks whether both objects still exist, not just whether the pointers are set. A stored result,
// such as the one kept from a press, can therefore stop being a hit later on.
bool RaycastResult::IsHit() const
{
    return Object::op_Implicit(raycaster) && Object::op_Implicit(m_GameObject);
}

void RaycastResult::ResetToEmpty()
{
    *this = RaycastResult{};
    // Has to follow the assignment, which sets every field to zero and would wipe the normal.
    worldNormal = Vector3::get_up();
}

System::String* RaycastResult::Describe() const
{
    // Also guards the code below, which follows the raycaster pointer.
    if (!IsHit())
        return System::String::New("");
    // The camera is looked up on the raycaster's own object, not on the object that was hit.
    Camera* camera = raycaster->get_gameObject()->GetComponent<Camera>();
    // The thirteen arguments must stay in the order of placeholders 0 to 12. The two priorities
    // are asked of the raycaster now, while the other numbers were stored with the hit.
    return System::String::Format(
        "Object: {0}\nRaycaster: {1}\nCamera: {2}\nDistance: {3}\nIndex: {4}\nDepth: {5}\nWorld normal: {6}\n"
        "World position: {7}\nScreen position: {8}\nSort order priority: {9}\nRender order priority: {10}\n"
        "Sorting layer: {11}\nSorting order: {12}",
        static_cast<Object*>(m_GameObject), static_cast<Object*>(raycaster), static_cast<Object*>(camera),
        hitDistance, orderIndex, graphicDepth, worldNormal.ToString(), worldPosition.ToString(),
        pointerScreenPosition.ToString(), raycaster->sortOrderPriority(), raycaster->renderOrderPriority(),
        sortingLayerId, sortingOrder);
}

} // namespace TavroEngine::EventSystems
