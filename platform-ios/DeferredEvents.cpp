#include "platform-ios/DeferredEvents.h"

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/SceneQueries.h"

namespace
{
struct DeferredEvent
{
    DeferredEventKind kind;
    bool value;
};

dynamic_array<DeferredEvent>& Queue()
{
    static dynamic_array<DeferredEvent> queue(kMemManager);
    return queue;
}

void Deliver(const DeferredEvent& event)
{
    switch (event.kind)
    {
    case kDeferredApplicationPause:
    {
        MessageData data;
        data.type = MessageIdentifier::kBoolParameter;
        data.boolValue = event.value;
        SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
        break;
    }
    case kDeferredDisplaysUpdated:
        // No managed display list in this build: nothing listens.
        break;
    }
}
} // namespace

void QueueDeferredEvent(DeferredEventKind kind, bool value)
{
    Queue().push_back(DeferredEvent{kind, value});
}

void DeliverDeferredEvents()
{
    // Events raised while delivering wait for the next frame.
    dynamic_array<DeferredEvent> pending(kMemManager);
    pending.swap(Queue());
    for (const DeferredEvent& event : pending)
        Deliver(event);
}

size_t GetDeferredEventCount()
{
    return Queue().size();
}

bool GetDeferredEvent(size_t index, DeferredEventKind& kind, bool& value)
{
    if (index >= Queue().size())
        return false;
    kind = Queue()[index].kind;
    value = Queue()[index].value;
    return true;
}

void ClearDeferredEvents()
{
    Queue().clear();
}

void InstallDeferredEventPlayerLoopService()
{
    PlayerLoopServices services = GetPlayerLoopServices();
    services.deliverDeferredEvents = &DeliverDeferredEvents;
    SetPlayerLoopServices(services);
}
