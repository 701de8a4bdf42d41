#include "managed/ui/eventsystem/RaycasterBase.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/eventsystem/RaycasterRegistry.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::AttributeDecl kLegacyPriorityAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Please use sortOrderPriority and renderOrderPriority")),
};
pravik::MethodInfo kRaycasterBaseMethods[] = {
    PRAVIK_CTOR(RaycasterBase, pravik::kMethodFamily),
    PRAVIK_METHOD(RaycasterBase, Raycast, kUiAbstractMethod),
    PRAVIK_METHOD(RaycasterBase, EventCamera, kUiAbstractMethod),
    PRAVIK_METHOD_ATTR("legacyPriority", &RaycasterBase::legacyPriority, kUiVirtualMethod,
                       kLegacyPriorityAttributes),
    PRAVIK_METHOD(RaycasterBase, sortOrderPriority, kUiVirtualMethod),
    PRAVIK_METHOD(RaycasterBase, renderOrderPriority, kUiVirtualMethod),
    PRAVIK_METHOD(RaycasterBase, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(RaycasterBase, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(RaycasterBase, Describe, kUiPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RaycasterBase, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.EventSystems",
                                    .name = "RaycasterBase",
                                    .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                    .methods = kRaycasterBaseMethods});

void RaycasterBase::OnEnable()
{
    UIComponentBase::OnEnable();
    RaycasterRegistry::Register(this);
}

void RaycasterBase::OnDisable()
{
    RaycasterRegistry::Unregister(this);
    UIComponentBase::OnDisable();
}

System::String* RaycasterBase::Describe()
{
    return System::String::Format(
        "Name: {0}\nEvent camera: {1}\nSort order priority: {2}\nRender order priority: {3}",
        static_cast<Object*>(get_gameObject()), static_cast<Object*>(EventCamera()), sortOrderPriority(),
        renderOrderPriority());
}

} // namespace TavroEngine::EventSystems
