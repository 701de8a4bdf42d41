#include "managed/ui/eventsystem/EventDispatch.h"

#include "managed/ui/eventsystem/PointerData.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/Queue.h"

namespace TavroEngine::EventSystems
{

TAVRO_DEFINE_UI_GENERIC(EventFunctorDefinition, "TavroEngine.EventSystems", "EventFunctor`1");

namespace
{

// One row of the functor table: the data checked as the row's kind, then
// the row's method.
#define TAVRO_POINTER_ROW(Interface, Method)                                                                 \
    void Method##Row(Interface* receiver, EventDataBase* eventData)                                          \
    {                                                                                                        \
        receiver->Method(EventDispatch::CheckEventData<PointerData>(eventData));                             \
    }
#define TAVRO_UI_ROW(Interface, Method)                                                                      \
    void Method##Row(Interface* receiver, EventDataBase* eventData)                                          \
    {                                                                                                        \
        receiver->Method(static_cast<UIEventData*>(eventData));                                              \
    }

TAVRO_POINTER_ROW(IPointerEnterReceiver, OnPointerEnter)
TAVRO_POINTER_ROW(IPointerExitReceiver, OnPointerExit)
TAVRO_POINTER_ROW(IPointerDownReceiver, OnPointerDown)
TAVRO_POINTER_ROW(IPointerUpReceiver, OnPointerUp)
TAVRO_POINTER_ROW(IPointerClickReceiver, OnPointerClick)
TAVRO_POINTER_ROW(IInitializeDragReceiver, OnInitializeDrag)
TAVRO_POINTER_ROW(IBeginDragReceiver, OnBeginDrag)
TAVRO_POINTER_ROW(IDragReceiver, OnDrag)
TAVRO_POINTER_ROW(IEndDragReceiver, OnEndDrag)
TAVRO_POINTER_ROW(IDropReceiver, OnDrop)
TAVRO_POINTER_ROW(IScrollReceiver, OnScroll)
TAVRO_UI_ROW(IUpdateSelectedReceiver, OnUpdateSelected)
TAVRO_UI_ROW(ISelectReceiver, OnSelect)
TAVRO_UI_ROW(IDeselectReceiver, OnDeselect)
TAVRO_UI_ROW(ISubmitReceiver, OnSubmit)
TAVRO_UI_ROW(ICancelReceiver, OnCancel)

void OnMoveRow(IMoveReceiver* receiver, EventDataBase* eventData)
{
    receiver->OnMove(EventDispatch::CheckEventData<MoveData>(eventData));
}

#undef TAVRO_POINTER_ROW
#undef TAVRO_UI_ROW

// Made once and kept in static data, which the collector scans.
template <typename T, void (*Row)(T*, EventDataBase*)> EventFunctor<T>* CachedFunctor()
{
    static EventFunctor<T>* s_Functor = nullptr;
    if (s_Functor == nullptr)
        s_Functor = pravik::NewDelegate<EventFunctor<T>, Row>();
    return s_Functor;
}

using ReceiverPoolType = UI::ReusablePool<EventDispatch::ReceiverList>;
ReceiverPoolType* s_DispatchReceiverPool = nullptr;
ReceiverPoolType::Hook* s_DispatchEmptyReceivers = nullptr;
pravik::Stack<EventDispatch::TransformList*>* s_DispatchIdleChains = nullptr;

void EmptyReceivers(EventDispatch::ReceiverList* list)
{
    list->Clear();
}

System::String* FullNameOf(pravik::ClassInfo* klass)
{
    return System::Type::Of(klass)->get_FullName();
}

pravik::MethodInfo kEventDispatchMethods[] = {
    PRAVIK_METHOD(EventDispatch, get_pointerEnterHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_pointerExitHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_pointerDownHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_pointerUpHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_pointerClickHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_initializeDragHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_beginDragHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_dragHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_endDragHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_dropHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_scrollHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_updateSelectedHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_selectHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_deselectHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_moveHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_submitHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, get_cancelHandler, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventDispatch, BuildParentChain, kUiStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(EventDispatch,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.EventSystems",
                     .name = "EventDispatch",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kEventDispatchMethods});

#define TAVRO_FUNCTOR_GETTER(getter, Interface, Method)                                                      \
    EventFunctor<Interface>* EventDispatch::getter()                                                         \
    {                                                                                                        \
        return CachedFunctor<Interface, &Method##Row>();                                                     \
    }
TAVRO_FUNCTOR_GETTER(get_pointerEnterHandler, IPointerEnterReceiver, OnPointerEnter)
TAVRO_FUNCTOR_GETTER(get_pointerExitHandler, IPointerExitReceiver, OnPointerExit)
TAVRO_FUNCTOR_GETTER(get_pointerDownHandler, IPointerDownReceiver, OnPointerDown)
TAVRO_FUNCTOR_GETTER(get_pointerUpHandler, IPointerUpReceiver, OnPointerUp)
TAVRO_FUNCTOR_GETTER(get_pointerClickHandler, IPointerClickReceiver, OnPointerClick)
TAVRO_FUNCTOR_GETTER(get_initializeDragHandler, IInitializeDragReceiver, OnInitializeDrag)
TAVRO_FUNCTOR_GETTER(get_beginDragHandler, IBeginDragReceiver, OnBeginDrag)
TAVRO_FUNCTOR_GETTER(get_dragHandler, IDragReceiver, OnDrag)
TAVRO_FUNCTOR_GETTER(get_endDragHandler, IEndDragReceiver, OnEndDrag)
TAVRO_FUNCTOR_GETTER(get_dropHandler, IDropReceiver, OnDrop)
TAVRO_FUNCTOR_GETTER(get_scrollHandler, IScrollReceiver, OnScroll)
TAVRO_FUNCTOR_GETTER(get_updateSelectedHandler, IUpdateSelectedReceiver, OnUpdateSelected)
TAVRO_FUNCTOR_GETTER(get_selectHandler, ISelectReceiver, OnSelect)
TAVRO_FUNCTOR_GETTER(get_deselectHandler, IDeselectReceiver, OnDeselect)
TAVRO_FUNCTOR_GETTER(get_moveHandler, IMoveReceiver, OnMove)
TAVRO_FUNCTOR_GETTER(get_submitHandler, ISubmitReceiver, OnSubmit)
TAVRO_FUNCTOR_GETTER(get_cancelHandler, ICancelReceiver, OnCancel)
#undef TAVRO_FUNCTOR_GETTER

void EventDispatch::BuildParentChain(GameObject* start, TransformList* chain)
{
    chain->Clear();
    if (!TavroEngine::Object::op_Implicit(start))
        return;
    for (Transform* transform = start->get_transform(); TavroEngine::Object::op_Implicit(transform);
         transform = transform->get_parent())
        chain->Add(transform);
}

UI::ReusablePool<EventDispatch::ReceiverList>* EventDispatch::ReceiverPool()
{
    if (s_DispatchReceiverPool == nullptr)
    {
        s_DispatchEmptyReceivers = pravik::NewDelegate<ReceiverPoolType::Hook, &EmptyReceivers>();
        s_DispatchReceiverPool = pravik::New<ReceiverPoolType>(nullptr, s_DispatchEmptyReceivers);
    }
    return s_DispatchReceiverPool;
}

EventDispatch::TransformList* EventDispatch::TakeChain()
{
    if (s_DispatchIdleChains == nullptr)
        s_DispatchIdleChains = pravik::New<pravik::Stack<TransformList*>>();
    if (s_DispatchIdleChains->get_Count() == 0)
        return pravik::New<TransformList>(kChainCapacity);
    return s_DispatchIdleChains->Pop();
}

void EventDispatch::ReturnChain(TransformList* chain)
{
    chain->Clear();
    s_DispatchIdleChains->Push(chain);
}

void EventDispatch::LogCastFailure(pravik::ClassInfo* expected, pravik::Object* received,
                                   System::Exception* inner)
{
    System::String* message = System::String::Format("Type {0} expected, {1} received.", FullNameOf(expected),
                                                     FullNameOf(received->GetClass()));
    Debug::LogException(pravik::New<System::Exception>(message, inner));
}

void EventDispatch::ThrowWrongData(pravik::ClassInfo* actual, pravik::ClassInfo* expected)
{
    System::String* message = System::String::Format("Invalid type: {0} passed to an event expecting {1}.",
                                                     FullNameOf(actual), FullNameOf(expected));
    pravik::ThrowArgument(message->ToUtf8().c_str());
}

} // namespace TavroEngine::EventSystems
