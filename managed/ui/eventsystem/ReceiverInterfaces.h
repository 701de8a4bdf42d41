#pragma once
// The interfaces through which UI components hear input: one per event,
// each with the one method the dispatch calls. A component receives an
// event by implementing its interface; nothing else reaches it.
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine::EventSystems
{

class PointerData;
class UIEventData;
class MoveData;

// What every receiver interface derives: the element type of dispatch lists.
// The interfaces derive it virtually, so that a component implementing
// several of them still has one receiver base to be listed under.
class IEventReceiver
{
    PRAVIK_INTERFACE(IEventReceiver)
};

#define TAVRO_RECEIVER_INTERFACE(Interface, Method, Data)                                                    \
    class Interface : public virtual IEventReceiver                                                          \
    {                                                                                                        \
        PRAVIK_INTERFACE(Interface)                                                                          \
    public:                                                                                                  \
        virtual void Method(Data* eventData) = 0;                                                            \
    }

TAVRO_RECEIVER_INTERFACE(IPointerEnterReceiver, OnPointerEnter, PointerData);
TAVRO_RECEIVER_INTERFACE(IPointerExitReceiver, OnPointerExit, PointerData);
TAVRO_RECEIVER_INTERFACE(IPointerDownReceiver, OnPointerDown, PointerData);
TAVRO_RECEIVER_INTERFACE(IPointerUpReceiver, OnPointerUp, PointerData);
TAVRO_RECEIVER_INTERFACE(IPointerClickReceiver, OnPointerClick, PointerData);
TAVRO_RECEIVER_INTERFACE(IInitializeDragReceiver, OnInitializeDrag, PointerData);
TAVRO_RECEIVER_INTERFACE(IBeginDragReceiver, OnBeginDrag, PointerData);
TAVRO_RECEIVER_INTERFACE(IDragReceiver, OnDrag, PointerData);
TAVRO_RECEIVER_INTERFACE(IEndDragReceiver, OnEndDrag, PointerData);
TAVRO_RECEIVER_INTERFACE(IDropReceiver, OnDrop, PointerData);
TAVRO_RECEIVER_INTERFACE(IScrollReceiver, OnScroll, PointerData);
TAVRO_RECEIVER_INTERFACE(IUpdateSelectedReceiver, OnUpdateSelected, UIEventData);
TAVRO_RECEIVER_INTERFACE(ISelectReceiver, OnSelect, UIEventData);
TAVRO_RECEIVER_INTERFACE(IDeselectReceiver, OnDeselect, UIEventData);
TAVRO_RECEIVER_INTERFACE(IMoveReceiver, OnMove, MoveData);
TAVRO_RECEIVER_INTERFACE(ISubmitReceiver, OnSubmit, UIEventData);
TAVRO_RECEIVER_INTERFACE(ICancelReceiver, OnCancel, UIEventData);

#undef TAVRO_RECEIVER_INTERFACE

} // namespace TavroEngine::EventSystems
