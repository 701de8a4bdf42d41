#pragma once
// TavroEngine.CullingGroup: the managed face of an engine culling group, which
// the engine creates and which must be disposed explicitly on the main
// thread; the engine hands it the group's state changes through SendEvents.
#include <cstddef>

#include "platform/pravik/Delegate.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// One state change, as the engine writes them: 8 bytes apart.
struct CullingGroupEvent
{
    int32_t m_Index; // the group entry whose state changed
    uint8_t m_PreviousState;
    uint8_t m_CurrentState;

    int32_t get_index() const { return m_Index; }
};
PRAVIK_VALUE_TYPE(CullingGroupEvent);
static_assert(sizeof(CullingGroupEvent) == 8);

class CullingGroup : public pravik::Object
{
    PRAVIK_OBJECT(CullingGroup, pravik::Object)
public:
    class StateChanged : public pravik::DelegateOf<void(CullingGroupEvent)>
    {
        PRAVIK_OBJECT(StateChanged, pravik::DelegateOf<void(CullingGroupEvent)>)
    };

    // Frees the engine group and clears m_Ptr; a second call frees nothing.
    void Dispose();
    // Reports the missing Dispose, then frees like Dispose.
    void FinalizerFailure();
    // On the finaliser thread: FinalizerFailure while m_Ptr is set, then the
    // base finaliser also when it throws.
    void Finalize() override;

    // Engine entry point: delivers `count` records from `eventsPtr` in order,
    // reading m_OnStateChanged again before each one.
    static void SendEvents(CullingGroup* cullingGroup, pravik::IntPtr eventsPtr, int32_t count);

    pravik::IntPtr m_Ptr;           // the engine group; the engine reads it as the first field
    StateChanged* m_OnStateChanged; // may be null
};

static_assert(offsetof(CullingGroup, m_Ptr) == 16);

} // namespace TavroEngine
