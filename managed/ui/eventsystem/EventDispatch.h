#pragma once
// Delivers one event to the receivers of a kind on a game object, or on the
// nearest object up its hierarchy that has any. Every receiver call is
// isolated: a failing cast or a receiver that raises is logged and the next
// receiver still runs, so one broken component never stops the others or the
// input module that sent the event.
//
// Nested upward sends (a receiver that sends upward itself) each walk their
// own chain list: a single shared list would be emptied and refilled under
// the outer walk. The chains come from a small pool instead, so the steady
// state still allocates nothing.
#include <cstdint>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/ReceiverInterfaces.h"
#include "managed/ui/utility/ReusablePool.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::EventSystems
{

pravik::ClassInfo* EventFunctorDefinition();

// Calls one receiver of interface T with the event's data.
template <typename T> class EventFunctor final : public pravik::DelegateOf<void(T*, EventDataBase*)>
{
public:
    friend pravik::ClassInfo* PravikClassOf(EventFunctor const*)
    {
        static pravik::MethodInfo methods[] = {
            PRAVIK_DELEGATE_METHODS(kUiVirtualMethod, pravik::DelegateOf<void(T*, EventDataBase*)>),
        };
        return UiGenericInstance<EventFunctor, T*>(&EventFunctorDefinition,
                                                   &pravik::ClassOf<System::MulticastDelegate>, methods);
    }
};

class EventDispatch final : public pravik::Object
{
    PRAVIK_OBJECT(EventDispatch, pravik::Object)
public:
    using ReceiverList = System::Collections::Generic::List<IEventReceiver*>;
    using TransformList = System::Collections::Generic::List<Transform*>;
    // The capacity every chain list starts with: deeper hierarchies grow it.
    static constexpr int32_t kChainCapacity = 30;

    // The functors of the seventeen receiver interfaces, in table order.
    static EventFunctor<IPointerEnterReceiver>* get_pointerEnterHandler();
    static EventFunctor<IPointerExitReceiver>* get_pointerExitHandler();
    static EventFunctor<IPointerDownReceiver>* get_pointerDownHandler();
    static EventFunctor<IPointerUpReceiver>* get_pointerUpHandler();
    static EventFunctor<IPointerClickReceiver>* get_pointerClickHandler();
    static EventFunctor<IInitializeDragReceiver>* get_initializeDragHandler();
    static EventFunctor<IBeginDragReceiver>* get_beginDragHandler();
    static EventFunctor<IDragReceiver>* get_dragHandler();
    static EventFunctor<IEndDragReceiver>* get_endDragHandler();
    static EventFunctor<IDropReceiver>* get_dropHandler();
    static EventFunctor<IScrollReceiver>* get_scrollHandler();
    static EventFunctor<IUpdateSelectedReceiver>* get_updateSelectedHandler();
    static EventFunctor<ISelectReceiver>* get_selectHandler();
    static EventFunctor<IDeselectReceiver>* get_deselectHandler();
    static EventFunctor<IMoveReceiver>* get_moveHandler();
    static EventFunctor<ISubmitReceiver>* get_submitHandler();
    static EventFunctor<ICancelReceiver>* get_cancelHandler();

    // A destroyed behaviour is not eligible: its native side is gone, so it
    // can neither be asked whether it is enabled nor run.
    template <typename T> static bool IsEligibleReceiver(Component* component)
    {
        if (!pravik::Is<T>(component))
            return false;
        auto* behaviour = pravik::As<Behaviour>(component);
        if (behaviour == nullptr)
            return true;
        return TavroEngine::Object::op_Implicit(behaviour) && behaviour->get_isActiveAndEnabled();
    }

    // Appends the eligible receivers of T on the object, in component order.
    template <typename T> static void CollectReceivers(GameObject* target, ReceiverList* results)
    {
        if (results == nullptr)
            pravik::ThrowArgument("The list for the receivers may not be null.", "results");
        if (!TavroEngine::Object::op_Implicit(target) || !target->get_activeInHierarchy())
            return;
        UI::PooledList<Component*> components;
        target->GetComponents<Component>(components.get());
        const int32_t count = components->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Component* component = components->get_Item(i);
            if (IsEligibleReceiver<T>(component))
                results->Add(pravik::FromObject<IEventReceiver>(pravik::ToObject(component)));
        }
    }

    // True when the target had an eligible receiver of T, whether or not
    // their calls succeeded.
    template <typename T>
    static bool Execute(GameObject* target, EventDataBase* eventData, EventFunctor<T>* functor)
    {
        ReceiverList* receivers = ReceiverPool()->Acquire();
        CollectReceivers<T>(target, receivers);
        for (int32_t i = 0; i < receivers->get_Count(); ++i)
        {
            IEventReceiver* entry = receivers->get_Item(i);
            T* receiver;
            try
            {
                receiver = pravik::Cast<T>(entry);
            }
            catch (const pravik::ManagedException& failure)
            {
                LogCastFailure(pravik::ClassOf<T>(), pravik::ToObject(entry), failure.Get());
                continue;
            }
            try
            {
                pravik::NotNull(functor)->Invoke(receiver, eventData);
            }
            catch (const pravik::ManagedException& failure)
            {
                Debug::LogException(failure.Get());
            }
        }
        const int32_t found = receivers->get_Count();
        ReceiverPool()->Recycle(receivers);
        return found > 0;
    }

    // The first of the start and its ancestors that had receivers of T; none
    // when no object in the chain has one.
    template <typename T>
    static GameObject* ExecuteUpward(GameObject* start, EventDataBase* eventData, EventFunctor<T>* functor)
    {
        TransformList* chain = TakeChain();
        GameObject* handler = nullptr;
        try
        {
            BuildParentChain(start, chain);
            for (int32_t i = 0; i < chain->get_Count() && handler == nullptr; ++i)
            {
                GameObject* candidate = chain->get_Item(i)->get_gameObject();
                if (Execute<T>(candidate, eventData, functor))
                    handler = candidate;
            }
        }
        catch (...)
        {
            ReturnChain(chain);
            throw;
        }
        ReturnChain(chain);
        return handler;
    }

    // The nearest object from the start upward with an eligible receiver of T.
    template <typename T> static GameObject* FindReceiverObject(GameObject* start)
    {
        if (!TavroEngine::Object::op_Implicit(start))
            return nullptr;
        for (Transform* transform = start->get_transform(); TavroEngine::Object::op_Implicit(transform);
             transform = transform->get_parent())
        {
            if (CanReceive<T>(transform->get_gameObject()))
                return transform->get_gameObject();
        }
        return nullptr;
    }

    template <typename T> static bool CanReceive(GameObject* target)
    {
        ReceiverList* receivers = ReceiverPool()->Acquire();
        int32_t found;
        try
        {
            CollectReceivers<T>(target, receivers);
            found = receivers->get_Count();
        }
        catch (...)
        {
            ReceiverPool()->Recycle(receivers);
            throw;
        }
        ReceiverPool()->Recycle(receivers);
        return found != 0;
    }

    // The data as D; an argument error when it is another kind of data.
    template <typename D> static D* CheckEventData(EventDataBase* eventData)
    {
        if (eventData == nullptr)
            pravik::ThrowNullReference();
        D* typed = pravik::As<D>(eventData);
        if (typed == nullptr)
            ThrowWrongData(eventData->GetClass(), pravik::ClassOf<D>());
        return typed;
    }

    // The start's transform, then its parent and so on to the root.
    static void BuildParentChain(GameObject* start, TransformList* chain);

    static UI::ReusablePool<ReceiverList>* ReceiverPool();
    // A chain list of its own for one upward send, empty.
    static TransformList* TakeChain();
    static void ReturnChain(TransformList* chain);

private:
    static void LogCastFailure(pravik::ClassInfo* expected, pravik::Object* received,
                               System::Exception* inner);
    [[noreturn]] static void ThrowWrongData(pravik::ClassInfo* actual, pravik::ClassInfo* expected);
};

} // namespace TavroEngine::EventSystems
