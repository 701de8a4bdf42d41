/*
 * Logs each 2-D collision and trigger message that reaches a transform and passes it on to an
 * optional hook. One function handles all six messages, and the log and the hook are globals
 * shared by every test, so the fixture resets both.
 */
#include "runtime/foundation/object/MessageIdentifier.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"

namespace
{
std::vector<Recorded2DMessage> g_Messages;
Recorded2DMessageHook g_Hook = nullptr;

void Record(Object* receiver, int messageID, MessageData& data)
{
    auto* transform = static_cast<Transform*>(receiver);
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Recorded2DMessage message;
    message.receiver = gameObject->GetName();
    // The handler receives only a number, so the name is found by comparing it with the six
    // identifiers registered below.
    for (const MessageIdentifier* identifier :
         {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D, &kOnTriggerEnter2D,
          &kOnTriggerStay2D, &kOnTriggerExit2D})
        if (identifier->messageID == messageID)
            message.message = identifier->name;
    // The parameter type decides what the pointer refers to: a contact record, copied whole, or
    // the other collider.
    if (data.type == MessageIdentifier::kCollision2DParameter)
    {
        message.collision = *static_cast<Contact2DRecord*>(data.pointerValue);
        message.receiverIsA = message.collision.receiverIsA;
    }
    else
        message.other = static_cast<Collider2D*>(data.pointerValue);
    g_Messages.push_back(message);
    // The hook's reference points into the log, so it ends if the hook clears or grows the log.
    if (g_Hook != nullptr)
        g_Hook(g_Messages.back(), *gameObject);
}

void AddRecorderHandlers()
{
    for (const MessageIdentifier* identifier :
         {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D, &kOnTriggerEnter2D,
          &kOnTriggerStay2D, &kOnTriggerExit2D})
        AddMessageHandler(Transform::kClassID, *identifier, &Record, identifier->parameterType);
}
} // namespace

EngineLibraryStartUp Physics2DMessageRecorderStartUp()
{
    return EngineLibraryStartUp{nullptr, &AddRecorderHandlers};
}

std::vector<Recorded2DMessage>& Recorded2DMessages()
{
    return g_Messages;
}

void SetRecorded2DMessageHook(Recorded2DMessageHook hook)
{
    g_Hook = hook;
}
