/*
 * Turns network messages sent to one named game object into an ordered list that tests can
 * compare. The start-up entry's callback registers a handler per message on the Transform class. A
 * handler ignores receivers with another name and otherwise appends to a vector shared by the
 * whole process. That vector outlives a test, so it has to be cleared before the next one starts.
 */
#include "tests/network/multiplayer/NetworkEvents.h"

#include <cstring>

#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
// The message is a template argument, so each one gets its own plain function that still knows
// which name to record.
template <MessageIdentifier* Event> void Record(Object* receiver, int, MessageData& data)
{
    GameObject* object = static_cast<Transform*>(receiver)->GetGameObjectPtr();
    if (object == nullptr || std::strcmp(object->GetName(), kNetworkEventListener) != 0)
        return;
    NetworkEvents().push_back(
        {Event->name, data.type == MessageIdentifier::kIntParameter ? data.intValue : -1});
}

template <MessageIdentifier* Event> void Listen()
{
    AddMessageHandler(Transform::kClassID, *Event, &Record<Event>, Event->parameterType);
}

void AddRecorderHandlers()
{
    Listen<&kOnServerInitialized>();
    Listen<&kOnPlayerConnected>();
    Listen<&kOnConnectedToServer>();
    Listen<&kOnPlayerDisconnected>();
    Listen<&kOnDisconnectedFromServer>();
    Listen<&kOnFailedToConnect>();
    Listen<&kOnFailedToConnectToMasterServer>();
    Listen<&kOnDisconnectedFromMasterServer>();
    Listen<&kOnMasterServerEvent>();
}
} // namespace

std::vector<NetworkEvent>& NetworkEvents()
{
    static std::vector<NetworkEvent> events;
    return events;
}

EngineLibraryStartUp NetworkEventRecorderStartUp()
{
    return EngineLibraryStartUp{nullptr, &AddRecorderHandlers};
}
