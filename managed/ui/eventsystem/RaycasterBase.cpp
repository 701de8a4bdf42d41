#include "managed/ui/eventsystem/RaycasterBase.h"

#include "managed/engine/rendering/Camera.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"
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
};
} // namespace

PRAVIK_DEFINE_CLASS(RaycasterBase, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.EventSystems",
                                    .name = "RaycasterBase",
                                    .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                    .methods = kRaycasterBaseMethods});

} // namespace TavroEngine::EventSystems
