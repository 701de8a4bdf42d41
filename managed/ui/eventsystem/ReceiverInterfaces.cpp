#include "managed/ui/eventsystem/ReceiverInterfaces.h"

#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/PointerData.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::ClassGetter kReceiverBases[] = {&pravik::ClassOf<IEventReceiver>};
constexpr uint16_t kReceiverMethod = pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract;
} // namespace

PRAVIK_DEFINE_CLASS(IEventReceiver,
                    {.image = kUiImage, .nameSpace = "TavroEngine.EventSystems", .name = "IEventReceiver"});

#define TAVRO_DEFINE_RECEIVER(Interface, Method)                                                             \
    namespace                                                                                                \
    {                                                                                                        \
    pravik::MethodInfo k##Interface##Methods[] = {PRAVIK_METHOD(Interface, Method, kReceiverMethod)};        \
    }                                                                                                        \
    PRAVIK_DEFINE_CLASS(Interface, {.image = kUiImage,                                                       \
                                    .nameSpace = "TavroEngine.EventSystems",                                 \
                                    .name = #Interface,                                                      \
                                    .interfaces = kReceiverBases,                                            \
                                    .methods = k##Interface##Methods})

TAVRO_DEFINE_RECEIVER(IPointerEnterReceiver, OnPointerEnter);
TAVRO_DEFINE_RECEIVER(IPointerExitReceiver, OnPointerExit);
TAVRO_DEFINE_RECEIVER(IPointerDownReceiver, OnPointerDown);
TAVRO_DEFINE_RECEIVER(IPointerUpReceiver, OnPointerUp);
TAVRO_DEFINE_RECEIVER(IPointerClickReceiver, OnPointerClick);
TAVRO_DEFINE_RECEIVER(IInitializeDragReceiver, OnInitializeDrag);
TAVRO_DEFINE_RECEIVER(IBeginDragReceiver, OnBeginDrag);
TAVRO_DEFINE_RECEIVER(IDragReceiver, OnDrag);
TAVRO_DEFINE_RECEIVER(IEndDragReceiver, OnEndDrag);
TAVRO_DEFINE_RECEIVER(IDropReceiver, OnDrop);
TAVRO_DEFINE_RECEIVER(IScrollReceiver, OnScroll);
TAVRO_DEFINE_RECEIVER(IUpdateSelectedReceiver, OnUpdateSelected);
TAVRO_DEFINE_RECEIVER(ISelectReceiver, OnSelect);
TAVRO_DEFINE_RECEIVER(IDeselectReceiver, OnDeselect);
TAVRO_DEFINE_RECEIVER(IMoveReceiver, OnMove);
TAVRO_DEFINE_RECEIVER(ISubmitReceiver, OnSubmit);
TAVRO_DEFINE_RECEIVER(ICancelReceiver, OnCancel);

#undef TAVRO_DEFINE_RECEIVER

} // namespace TavroEngine::EventSystems
