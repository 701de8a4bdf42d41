// The pair filter and the manager's report machinery: what the kit reports
// during the fetch is recorded here and turned into script messages after the
// step's write-back.
#include "runtime/physics/CollisionReports.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"

namespace
{
// Bits 2 and 3 are left out of the mask, so a match on either of them does not ask for continuous
// detection.
constexpr uint32_t kContinuousPairMask = 0x3FF3;

GameObject* GameObjectOfBodyOrCollider(const Collider& collider)
{
    if (Rigidbody* body = collider.GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider.GetGameObjectPtr();
}

bool ListensForTriggerStay(const GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetMessageInterest() & kInterestTriggerStay) != 0;
}

// One listener among the four possible receivers is enough: the two colliders' own objects and the
// objects of their attached bodies. The test decides which of the manager's two maps a new pair
// goes into.
bool PairListensForStay(const Collider& trigger, const Collider& other)
{
    return ListensForTriggerStay(trigger.GetGameObjectPtr()) ||
           ListensForTriggerStay(other.GetGameObjectPtr()) ||
           ListensForTriggerStay(GameObjectOfBodyOrCollider(other)) ||
           ListensForTriggerStay(GameObjectOfBodyOrCollider(trigger));
}

// Callers give either a collider or a body. With a collider the body is ignored. Without one, the
// colliders' current bodies are compared, so a null body would match pairs whose colliders have
// none.
bool TakesPart(const TriggerPairMap::Entry& entry, const Collider* collider, const Rigidbody* body)
{
    if (collider != nullptr)
        return entry.trigger == collider || entry.other == collider;
    return entry.trigger->GetAttachedRigidbody() == body || entry.other->GetAttachedRigidbody() == body;
}

// Sends one record to both sides, side 0 first. The message carries the record's address, so it is
// only good until ProcessContactEvents clears the array. The flipped field tells the reader of the
// record which side is being served, and goes back to 0 afterwards.
void DeliverCollision(CollisionRecord& record, const MessageIdentifier& message)
{
    for (int side = 0; side < 2; ++side)
    {
        record.flipped = uint8_t(side);
        GameObject* receiver = record.body[side] != nullptr ? record.body[side]->GetGameObjectPtr()
                                                            : record.collider[side]->GetGameObjectPtr();
        if (receiver == nullptr)
            continue;
        MessageData data;
        data.type = MessageIdentifier::kCollisionParameter;
        data.pointerValue = &record;
        receiver->SendMessageToComponents(message, data);
    }
    record.flipped = 0;
}

// Missing and non-dynamic actors count as standing still, which also keeps the cast below limited
// to dynamic actors.
physkit::Vec3 VelocityOf(const physkit::Actor* actor)
{
    if (actor == nullptr || !actor->IsDynamic())
        return physkit::Vec3{};
    return static_cast<const physkit::RigidDynamic*>(actor)->GetLinearVelocity();
}
} // namespace

uint16_t PhysicsFilterShader(uint32_t attributes0, const physkit::FilterData& data0, uint32_t attributes1,
                             const physkit::FilterData& data1, uint16_t& pairFlags)
{
    // The suppressing returns leave pairFlags untouched; it is written only when the pair is let
    // through.
    if (((data0.word2 | data1.word2) & 16) != 0)
        return physkit::kFilterSuppress;
    if (PhysicsManager* manager = FindPhysicsManager())
        if (manager->GetIgnoreLayerCollision(int(data0.word0 & 0xFF), int(data1.word0 & 0xFF)) ||
            manager->GetIgnoreColliderCollision(data0, data1))
            return physkit::kFilterSuppress;
    // Word0 holds the layer in its low 8 bits and the wanted report flags above them. Joining both
    // words means a report asked for by one shape is enough for the pair.
    uint16_t flags = uint16_t((data0.word0 | data1.word0) >> 8);
    if (((attributes0 | attributes1) & physkit::kFilterAttributeTrigger) != 0)
        flags |= physkit::kPairNotifyTouchFound | physkit::kPairNotifyTouchLost;
    else
    {
        flags |= physkit::kPairSolveContact | physkit::kPairDetectDiscreteContact;
        // Each side's low bits are held against the other side's bits two places higher. For
        // example, word2 of 1 on one side and 4 on the other gives 1 & (4 >> 2) = 1, which passes
        // the mask and turns continuous detection on.
        uint32_t continuous = (data0.word2 & (data1.word2 >> 2)) | (data1.word2 & (data0.word2 >> 2));
        if ((continuous & kContinuousPairMask) != 0)
            flags |= physkit::kPairSolveContact | physkit::kPairDetectCCDContact;
    }
    pairFlags = flags;
    return physkit::kFilterDefault;
}

bool TriggerPairMap::MarkRemoved(const Key& key)
{
    auto it = pairs.find(key);
    if (it == pairs.end() || it->second.removed)
        return false;
    MarkRemoved(it);
    return true;
}

// Leaves the entry in the map, so walks over the map can go on. It does not test the flag itself;
// callers pass entries that are still live.
void TriggerPairMap::MarkRemoved(Map::iterator it)
{
    it->second.removed = 1;
    removals.push_back(it->first);
}

// A queued key is not proof that the entry must go: the pair may have been entered again since,
// which sets removed back to 0, and such an entry is kept. A key queued twice is harmless, as the
// second lookup finds nothing.
void TriggerPairMap::EraseRemoved()
{
    for (const Key& key : removals)
    {
        auto it = pairs.find(key);
        if (it != pairs.end() && it->second.removed)
            pairs.erase(it);
    }
    removals.clear();
}

void TriggerPairMap::Clear()
{
    pairs.clear();
    removals.clear();
}

void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    // The receivers are taken before anything is sent: a handler may switch a
    // collider off, and with it the bodies they are found through.
    GameObject* triggerObject = trigger.GetGameObjectPtr();
    GameObject* otherObject = other.GetGameObjectPtr();
    GameObject* otherBodyObject = GameObjectOfBodyOrCollider(other);
    // For example, when a collider sits on a child of its body's object, the body's object gets
    // the message, and the child gets it too only if that collider is itself a trigger.
    bool otherAsTrigger = otherBodyObject != otherObject && other.GetIsTrigger();
    Rigidbody* triggerBody = trigger.GetAttachedRigidbody();
    GameObject* triggerBodyObject = triggerBody != nullptr ? triggerBody->GetGameObjectPtr() : nullptr;
    // With the body on the trigger's own object, the first send already reaches it; clearing the
    // pointer prevents a second delivery.
    if (triggerBodyObject == triggerObject)
        triggerBodyObject = nullptr;

    auto send = [&message](GameObject* receiver, Collider& parameter)
    {
        if (receiver == nullptr)
            return;
        MessageData data;
        data.type = Collider::kClassID;
        data.pointerValue = &parameter;
        receiver->SendMessageToComponents(message, data);
    };
    send(triggerObject, other);
    send(otherBodyObject, trigger);
    if (otherAsTrigger)
        send(otherObject, trigger);
    send(triggerBodyObject, other);
}

// ---- the manager's part

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "layer numbers must be between 0 and %d",
                            kLayerCount - 1);
        return false;
    }
    // A set bit means the two layers collide, so a cleared bit is what reports "ignore". Layers
    // out of range are logged and treated as not ignored.
    return (m_LayerCollisionMatrix[uint64_t(layer1)] & (1u << layer2)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "layer numbers must be between 0 and %d",
                            kLayerCount - 1);
        return;
    }
    auto apply = [ignore](uint32_t& entry, int bit)
    {
        if (ignore)
            entry &= ~(1u << bit);
        else
            entry |= 1u << bit;
    };
    // Both halves of the matrix are written because the getter reads only the row of its first
    // layer, and the filter may meet the pair in either order. Ignoring layers 3 and 5 clears bit
    // 5 of row 3 and bit 3 of row 5.
    apply(m_LayerCollisionMatrix[uint64_t(layer1)], layer2);
    apply(m_LayerCollisionMatrix[uint64_t(layer2)], layer1);
}

// Runs during the fetch and only records; no script message is sent from here. The events wait in
// m_TriggerEvents for ProcessTriggerEvents.
void PhysicsManager::OnTrigger(const physkit::TriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const physkit::TriggerPair& pair = pairs[i];
        TriggerEvent event;
        event.status = pair.status;
        if ((pair.flags & (physkit::kTriggerRemovedTriggerShape | physkit::kTriggerRemovedOtherShape)) != 0)
        {
            // A removed shape is only an address now: the colliders come from the maps.
            TriggerPairMap::Key key(pair.triggerShape, pair.otherShape);
            bool found = false;
            // Both maps are searched without stopping at the first hit, since the
            // AddTriggerStayPairs methods copy a pair into the stay map and leave the original in
            // place. Marking only one would leave a live entry for a shape that is gone.
            for (TriggerPairMap* map : {&m_TriggerStayPairs, &m_TriggerPairs})
            {
                auto it = map->pairs.find(key);
                if (it == map->pairs.end() || it->second.removed)
                    continue;
                event.trigger = it->second.trigger;
                event.other = it->second.other;
                map->MarkRemoved(it);
                found = true;
            }
            // Without a live entry there is no way back from the addresses to the colliders, so
            // the notice is dropped.
            if (!found)
                continue;
        }
        else
        {
            event.trigger = static_cast<Collider*>(pair.triggerShape->userData);
            event.other = static_cast<Collider*>(pair.otherShape->userData);
        }
        if (event.trigger != nullptr && event.other != nullptr)
            m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::OnContact(const physkit::ContactPairHeader& header, const physkit::ContactPair* pairs,
                               uint32_t count)
{
    // With an actor removed, its userData can no longer be read, so the whole report is dropped;
    // pairs with a removed shape are skipped one by one below.
    if ((header.flags & (physkit::kContactHeaderRemovedActor0 | physkit::kContactHeaderRemovedActor1)) != 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const physkit::ContactPair& pair = pairs[i];
        if ((pair.flags & (physkit::kContactPairRemovedShape0 | physkit::kContactPairRemovedShape1)) != 0)
            continue;
        CollisionRecord& record = m_CollisionRecords.emplace_back();
        record.events = pair.events;
        for (int side = 0; side < 2; ++side)
        {
            physkit::Actor* actor = header.actors[side];
            // A side without a body stays null here, and DeliverCollision then falls back to the
            // collider's game object.
            record.body[side] = actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
            record.collider[side] = static_cast<Collider*>(pair.shapes[side]->userData);
        }
        if (pair.pointCount != 0)
        {
            physkit::ContactPoint points[CollisionRecord::kMaxContacts];
            // Points beyond the 16 a record can hold are not kept, and the impulse is summed over
            // the kept ones only. It stays zero when the kit reports no impulses.
            uint32_t kept = pair.ExtractContacts(points, CollisionRecord::kMaxContacts);
            bool impulses = (pair.flags & physkit::kContactPairHasImpulses) != 0;
            for (uint32_t p = 0; p < kept; ++p)
            {
                ContactPointNode& node = record.contacts[record.contactCount++];
                node.collider0 = record.collider[0];
                node.collider1 = record.collider[1];
                node.point = FromKit(points[p].position);
                node.normal = FromKit(points[p].normal);
                if (impulses)
                    record.impulse += node.normal * points[p].impulse;
            }
        }
        // Body 0 moving at 5 along x against a static actor gives +5 along x; with the actors
        // swapped it would be -5.
        record.relativeVelocity =
            FromKit(VelocityOf(header.actors[0])) - FromKit(VelocityOf(header.actors[1]));
    }
}

// The order matters: enters and exits update the maps before the stay pass walks them. A pair
// entered in this step whose objects listen for stay therefore gets enter and stay together, while
// one that has just ended gets no stay. Immediate destruction is forbidden throughout because
// events and records hold plain pointers; the previous setting is restored at the end.
void PhysicsManager::ProcessReports()
{
    bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    ProcessTriggerEvents();
    SendTriggerStay();
    ProcessContactEvents();
    SetImmediateDestroyForbidden(wasForbidden);
}

void PhysicsManager::ProcessTriggerEvents()
{
    // Indexed: a handler may not add events, but the array must not be walked
    // by iterators a reallocation could leave behind.
    for (uint64_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        TriggerEvent event = m_TriggerEvents[i];
        // A collider can lose its shape between the fetch and this point, for instance through an
        // earlier handler. Its event is then dropped without a message.
        if (event.trigger->GetShape() == nullptr || event.other->GetShape() == nullptr)
            continue;
        TriggerPairMap::Key key(event.trigger->GetShape(), event.other->GetShape());
        if (event.status == physkit::kPairNotifyTouchLost)
        {
            // The pair may be in both maps, so both are marked. The exit message is sent even if
            // neither held it.
            m_TriggerStayPairs.MarkRemoved(key);
            m_TriggerPairs.MarkRemoved(key);
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerExit);
        }
        else if (event.status == physkit::kPairNotifyTouchFound)
        {
            // The choice is made once, on entering. When an object starts listening later, the
            // AddTriggerStayPairs methods copy its pairs over.
            TriggerPairMap& map =
                PairListensForStay(*event.trigger, *event.other) ? m_TriggerStayPairs : m_TriggerPairs;
            // The key may still have an entry marked removed from earlier in the step. Setting
            // removed to 0 revives it, and EraseRemoved then passes over its queued key.
            TriggerPairMap::Entry& entry = map.pairs[key];
            entry.removed = 0;
            entry.trigger = event.trigger;
            entry.other = event.other;
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerEnter);
        }
    }
    m_TriggerEvents.clear();
}

void PhysicsManager::SendTriggerStay()
{
    // A handler only marks entries or inserts new ones: the map's iterators stay valid.
    for (auto it = m_TriggerStayPairs.pairs.begin(); it != m_TriggerStayPairs.pairs.end(); ++it)
    {
        if (it->second.removed)
            continue;
        Collider& trigger = *it->second.trigger;
        Collider& other = *it->second.other;
        // A collider whose shape was rebuilt no longer matches the address in the key, so the
        // entry is stale and is marked instead of being reported.
        if (trigger.GetShape() == it->first.first && other.GetShape() == it->first.second)
            SendTriggerMessage(trigger, other, kOnTriggerStay);
        else
            m_TriggerStayPairs.MarkRemoved(it);
    }
}

// Each event bit is tested on its own, so a record with several bits set produces several
// messages, in the order enter, exit, stay.
void PhysicsManager::ProcessContactEvents()
{
    for (uint64_t i = 0; i < m_CollisionRecords.size(); ++i)
    {
        CollisionRecord& record = m_CollisionRecords[i];
        if (record.events & physkit::kPairNotifyTouchFound)
            DeliverCollision(record, kOnCollisionEnter);
        if (record.events & physkit::kPairNotifyTouchLost)
            DeliverCollision(record, kOnCollisionExit);
        if (record.events & physkit::kPairNotifyTouchPersists)
            DeliverCollision(record, kOnCollisionStay);
    }
    m_CollisionRecords.clear();
}

// Erasing invalidates iterators to the erased entries, so this must not run while one of the maps
// is being walked.
void PhysicsManager::EraseRemovedTriggerPairs()
{
    m_TriggerStayPairs.EraseRemoved();
    m_TriggerPairs.EraseRemoved();
}

void PhysicsManager::ClearTriggerPairs()
{
    m_TriggerStayPairs.Clear();
    m_TriggerPairs.Clear();
}

// Copies the live pairs and leaves the originals in m_TriggerPairs. An entry already in the stay
// map under the same key is overwritten, which also clears its removed mark.
void PhysicsManager::AddTriggerStayPairsOfCollider(const Collider& collider)
{
    for (const auto& [key, entry] : m_TriggerPairs.pairs)
        if (!entry.removed && TakesPart(entry, &collider, nullptr))
            m_TriggerStayPairs.pairs[key] = TriggerPairMap::Entry{0, entry.trigger, entry.other};
}

void PhysicsManager::AddTriggerStayPairsOfRigidbody(const Rigidbody& body)
{
    for (const auto& [key, entry] : m_TriggerPairs.pairs)
        if (!entry.removed && TakesPart(entry, nullptr, &body))
            m_TriggerStayPairs.pairs[key] = TriggerPairMap::Entry{0, entry.trigger, entry.other};
}

// Only marks the entries and sends no exit message; they are erased later by
// EraseRemovedTriggerPairs.
void PhysicsManager::RemoveTriggerPairsOfCollider(const Collider& collider)
{
    for (TriggerPairMap* map : {&m_TriggerStayPairs, &m_TriggerPairs})
        for (auto it = map->pairs.begin(); it != map->pairs.end(); ++it)
            if (!it->second.removed && TakesPart(it->second, &collider, nullptr))
                map->MarkRemoved(it);
}

// Matches by the body the colliders report now, so it finds the pairs only while those colliders
// are still attached to it.
void PhysicsManager::RemoveTriggerPairsOfRigidbody(const Rigidbody& body)
{
    for (TriggerPairMap* map : {&m_TriggerStayPairs, &m_TriggerPairs})
        for (auto it = map->pairs.begin(); it != map->pairs.end(); ++it)
            if (!it->second.removed && TakesPart(it->second, nullptr, &body))
                map->MarkRemoved(it);
}
