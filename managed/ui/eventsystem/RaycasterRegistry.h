#pragma once
// Every enabled raycaster, in the order they were enabled: the event system
// asks them in this order. A raycaster is in the list exactly while enabled.
#include "managed/ui/eventsystem/RaycasterBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::EventSystems
{

class RaycasterRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(RaycasterRegistry, pravik::Object)
public:
    using RaycasterList = System::Collections::Generic::List<RaycasterBase*>;

    // Once only: a second registration keeps the one entry.
    static void Register(RaycasterBase* raycaster);
    static void Unregister(RaycasterBase* raycaster);
    // The list itself; callers only read it.
    static RaycasterList* All();

private:
    static inline RaycasterList* s_Raycasters = nullptr;
};

} // namespace TavroEngine::EventSystems
