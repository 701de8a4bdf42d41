#include "tests/physics/PhysicsMessageListener.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scene/GameObject.h"

namespace
{
std::vector<RecordedPhysicsMessage> g_Messages;
PhysicsMessageHook g_Hook = nullptr;

const MessageIdentifier* const kPhysicsMessages[] = {
    &kOnTriggerEnter,  &kOnTriggerStay,   &kOnTriggerExit,          &kOnCollisionEnter,
    &kOnCollisionStay, &kOnCollisionExit, &kOnControllerColliderHit};

void Record(Object* receiver, int messageID, MessageData& data)
{
    auto* listener = static_cast<PhysicsMessageListener*>(receiver);
    GameObject* gameObject = listener->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    RecordedPhysicsMessage message;
    message.receiver = gameObject->GetName();
    for (const MessageIdentifier* identifier : kPhysicsMessages)
        if (identifier->messageID == messageID)
            message.message = identifier->name;
    if (data.type == MessageIdentifier::kCollisionParameter)
        message.collision = *static_cast<const CollisionRecord*>(data.pointerValue);
    else
        message.other = static_cast<Collider*>(data.pointerValue);
    g_Messages.push_back(message);
    if (g_Hook != nullptr)
        g_Hook(g_Messages.back(), *listener);
}

void InitializeListener()
{
    for (const MessageIdentifier* identifier : kPhysicsMessages)
        AddMessageHandler(PhysicsMessageListener::kClassID, *identifier, &Record, identifier->parameterType);
}
} // namespace

IMPLEMENT_STAND_IN_CLASS(PhysicsMessageListener, &InitializeListener, nullptr, nullptr)

void PhysicsMessageListener::SetInterest(uint32_t bits)
{
    interest = bits;
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateMessageInterest();
}

std::vector<RecordedPhysicsMessage>& RecordedPhysicsMessages()
{
    return g_Messages;
}

std::vector<std::string> MessagesOf(const std::string& receiver)
{
    std::vector<std::string> names;
    for (const RecordedPhysicsMessage& message : g_Messages)
        if (message.receiver == receiver)
            names.push_back(message.message);
    return names;
}

void SetPhysicsMessageHook(PhysicsMessageHook hook)
{
    g_Hook = hook;
}
