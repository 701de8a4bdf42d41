#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/LabelAllocator.h"

class Collider;
class Rigidbody;
struct MessageIdentifier;

// The pair filter of the main scene: suppresses pairs of which either shape
// takes part in no contact (word2 bit 16), whose layers ignore each other or
// whose colliders ignore each other; else asks for the contact reports the
// shapes' words carry, trigger notices for a trigger, and continuous contact
// detection where one side is continuous against the other's kind.
uint16_t PhysicsFilterShader(uint32_t attributes0, const physkit::FilterData& data0, uint32_t attributes1,
                             const physkit::FilterData& data1, uint16_t& pairFlags);

// One contact point of a recorded pair.
struct ContactPointNode
{
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point;
    Vector3f normal;
};

// One reported contact pair, recorded during the fetch and turned into
// collision messages afterwards (the collision parameter of the messages).
struct CollisionRecord
{
    static constexpr uint32_t kMaxContacts = 16;
    uint32_t events = 0; // kPairNotifyTouchFound / Persists / Lost
    uint8_t flipped = 0; // set while the record is delivered to the second body
    Rigidbody* body[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f impulse = Vector3f::zero;          // sum over the kept points
    Vector3f relativeVelocity = Vector3f::zero; // body 0's minus body 1's
    uint32_t contactCount = 0;
    ContactPointNode contacts[kMaxContacts];
};

struct TriggerEvent
{
    uint32_t status = 0; // kPairNotifyTouchFound or kPairNotifyTouchLost
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// The trigger pairs that are inside each other, keyed by the kit shapes of
// (trigger, other). Entries marked removed stay until the end of the step's
// report processing, when the removal list erases them.
struct TriggerPairMap
{
    using Key = std::pair<const physkit::Shape*, const physkit::Shape*>;
    struct Entry
    {
        uint8_t removed = 0;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    using Map =
        std::map<Key, Entry, std::less<Key>, LabelAllocator<std::pair<const Key, Entry>, kMemPhysics>>;

    // Marks a live entry removed and queues its key; false when there is none.
    bool MarkRemoved(const Key& key);
    void MarkRemoved(Map::iterator it);
    void EraseRemoved();
    void Clear();

    Map pairs;
    dynamic_array<Key> removals{kMemPhysics};
};

// The game objects that receive a trigger message: the trigger's, the other
// collider's body's (or the collider's own), the other collider's own when it
// is a trigger under another object's body, and the trigger's body's when that
// lies on another game object.
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message);
