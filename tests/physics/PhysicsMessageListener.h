#pragma once

#include <string>
#include <vector>

#include "runtime/physics/CollisionReports.h"
#include "runtime/scene/Component.h"

class Collider;

// A stand-in component (it takes the legacy particle animator's class ID)
// that listens for the physics messages and says which ones it wants through
// its message interest, as a script would.
class PhysicsMessageListener : public Component
{
    DECLARE_OBJECT_CLASS(PhysicsMessageListener, Component, 12)
public:
    PhysicsMessageListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    uint32_t QueryMessageInterest() override { return interest; }
    // Sets the interest bits and lets the game object know.
    void SetInterest(uint32_t bits);

    uint32_t interest = 0;
};

struct RecordedPhysicsMessage
{
    std::string receiver; // the game object's name
    std::string message;
    Collider* other = nullptr; // trigger messages
    CollisionRecord collision; // collision messages, as delivered
};

std::vector<RecordedPhysicsMessage>& RecordedPhysicsMessages();
// The messages one game object received, names only.
std::vector<std::string> MessagesOf(const std::string& receiver);
// Runs inside every recorded message, after it was recorded.
using PhysicsMessageHook = void (*)(const RecordedPhysicsMessage& message, PhysicsMessageListener& listener);
void SetPhysicsMessageHook(PhysicsMessageHook hook);
