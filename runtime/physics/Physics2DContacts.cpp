/*
 * Turns Box2D contacts into enter, stay and exit messages for pairs of 2-D colliders. During a
 * step the library's callbacks update one record per collider pair in m_Pairs, however many
 * fixture contacts the pair has. TrackStillBodyOverlaps feeds in trigger overlaps between bodies
 * the library does not pair. SendMessages then moves each record's state on, copies what must be
 * told into m_Queue and delivers from there, so handlers that remove pairs do not disturb the walk
 * over the table. Removing or changing a collider or body must update the table, the queue and the
 * list of still overlaps together.
 */
#include "runtime/physics/Physics2DContacts.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/GameObject.h"

namespace
{
// The key no pair ever has, and the mark an erased slot keeps.
const ColliderPair2D kEmptyPair{nullptr, nullptr, 0, 0};
// Address 1 is no real collider, so this key differs from the empty key and from real pairs; it is
// compared but never dereferenced.
const ColliderPair2D kErasedPair{reinterpret_cast<Collider2D*>(uintptr_t(1)),
                                 reinterpret_cast<Collider2D*>(uintptr_t(1)), 0, 0};

bool IsLiveCollider2D(const Collider2D* collider)
{
    GameObject* gameObject = collider->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && collider->GetEnabled();
}

// The velocity of the body carrying the collider's fixtures at a world point
// (the ground body's without a rigid body).
b2Vec2 BodyVelocityAt2D(const Rigidbody2D* rigidbody, const b2Vec2& point)
{
    // Velocity at a point is the centre's velocity plus the spin's share. With v = (1,0), w = 2,
    // the centre at the origin and the point at (0,1), the result is (1 - 2*1, 0 + 2*0) = (-1,0).
    const b2Body* body = rigidbody != nullptr ? rigidbody->GetBody() : GetGroundBody();
    if (body == nullptr)
        return b2Vec2(0, 0);
    b2Vec2 v = body->GetLinearVelocity();
    float w = body->GetAngularVelocity();
    b2Vec2 c = body->GetWorldCenter();
    return b2Vec2(v.x - w * (point.y - c.y), v.y + w * (point.x - c.x));
}

const MessageIdentifier& ContactMessageFor2D(int32_t state, bool trigger)
{
    if (state == kPairEntered)
        return trigger ? kOnTriggerEnter2D : kOnCollisionEnter2D;
    if (state == kPairExited)
        return trigger ? kOnTriggerExit2D : kOnCollisionExit2D;
    return trigger ? kOnTriggerStay2D : kOnCollisionStay2D;
}

// True if the setting is on and the record has been marked removed or changed, as CancelQueued
// does when a handler removes a collider or body in the middle of delivery.
bool ContactStopsDelivery2D(const Contact2DRecord& record)
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->GetChangeStopsCallbacks() &&
           (record.state == kPairRemoved || record.state == kPairChanged);
}
} // namespace

Collider2D* GetFixtureCollider(const b2Fixture* fixture)
{
    return fixture != nullptr
               ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
               : nullptr;
}

// Puts the lower instance ID first, so both orders of the same two colliders give one key: IDs 40
// and 12 become 12 and 40 with the pointers swapped to match.
ColliderPair2D MakeColliderPair2D(Collider2D* a, Collider2D* b)
{
    int32_t idA = a->GetInstanceID(), idB = b->GetInstanceID();
    if (idB < idA)
        return ColliderPair2D{b, a, idB, idA};
    return ColliderPair2D{a, b, idA, idB};
}

// Unsigned arithmetic, so overflow simply wraps and negative IDs are fine. The two IDs are mixed
// in differently, so they must come in the sorted order of the pair for equal pairs to hash alike.
uint32_t HashColliderPair2D(int32_t first, int32_t second)
{
    uint32_t h = uint32_t(first);
    h = (h + 0x7ed55d16u) + (h << 12);
    h = (h ^ 0xc761c23cu) ^ (h >> 19) ^ uint32_t(second);
    uint32_t g = 33u * h;
    return (g + 0xe9f8cc1du) ^ ((g << 9) + 0xaccf6200u);
}

CollisionListener2D::CollisionListener2D() : m_Queue(kMemPhysics2D)
{
    // The dense hash table needs its empty key before the first insert and its deleted key before
    // the first erase.
    m_Pairs.set_empty_key(kEmptyPair);
    m_Pairs.set_deleted_key(kErasedPair);
}

CollisionListener2D::~CollisionListener2D() = default;

// The pointer leads into the table, so it holds only until the record is erased or an insert makes
// the table grow.
const Contact2DRecord* CollisionListener2D::FindPair(Collider2D* a, Collider2D* b) const
{
    auto it = m_Pairs.find(MakeColliderPair2D(a, b));
    return it != m_Pairs.end() ? &it->second : nullptr;
}

// Hands back the colliders in the contact's own order, which may be the reverse of the record's;
// PreSolve relies on that to orient the normal. Gives end() if a fixture has no collider.
CollisionListener2D::PairTable::iterator CollisionListener2D::FindContactPair(b2Contact* contact,
                                                                              Collider2D*& a, Collider2D*& b)
{
    a = GetFixtureCollider(contact->GetFixtureA());
    b = GetFixtureCollider(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return m_Pairs.end();
    return m_Pairs.find(MakeColliderPair2D(a, b));
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(GetFixtureCollider(contact->GetFixtureA()), GetFixtureCollider(contact->GetFixtureB()),
              contact->IsEnabled(), contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor());
}

// Counts one more touching contact for the pair or starts its record. Two fixture contacts of one
// pair raise touchingContacts to 1 and then 2 but cause a single enter. A pair that entered and
// exited before delivery starts over as entered, since neither message has gone out.
void CollisionListener2D::BeginPair(Collider2D* a, Collider2D* b, bool enabled, bool trigger)
{
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Pairs.find(MakeColliderPair2D(a, b));
    bool resumed = false;
    if (it != m_Pairs.end())
    {
        Contact2DRecord& record = it->second;
        record.enabled = enabled;
        if (record.state == kPairEntered || record.state == kPairStaying)
        {
            ++record.touchingContacts;
            return;
        }
        // A pair that was already reported carries on staying when it touches
        // again before delivery: its enter went out, and no exit did.
        resumed = record.state == kPairChanged || record.state == kPairExited;
    }
    else
        it = m_Pairs.insert(std::make_pair(MakeColliderPair2D(a, b), Contact2DRecord())).first;
    Contact2DRecord& record = it->second;
    record.rigidbodyA = a->GetAttachedRigidbody(false);
    record.rigidbodyB = b->GetAttachedRigidbody(false);
    record.colliderA = a;
    record.colliderB = b;
    record.touchingContacts = 1;
    // A resumed pair keeps reported set, so that a later EndPair gives a plain exit rather than a
    // second enter.
    if (!resumed)
        record.reported = false;
    record.enabled = enabled;
    record.receiverIsA = false;
    record.state = resumed ? kPairStaying : kPairEntered;
    record.isTrigger = trigger;
    // Cleared here because the library calls no PreSolve for sensors: a trigger record keeps zero
    // points and zero velocity.
    record.pointCount = 0;
    record.relativeVelocity.SetZero();
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D *a, *b;
    auto it = FindContactPair(contact, a, b);
    if (it == m_Pairs.end())
        return;
    Contact2DRecord& record = it->second;
    record.enabled = contact->IsEnabled();
    // Records already on their way out keep the contact data they had.
    if (record.state != kPairEntered && record.state != kPairStaying && record.state != kPairChanged)
        return;
    // With several fixture contacts in a pair, the last one handled overwrites the earlier
    // manifold.
    record.pointCount = contact->GetManifold()->pointCount;
    contact->GetWorldManifold(&record.worldManifold);
    // Fixture contacts of one pair need not list the colliders the same way
    // round; the record's normal runs from its own collider A to B.
    if (a != record.colliderA)
        record.worldManifold.normal = -record.worldManifold.normal;
    if (record.pointCount > 0)
    {
        const b2Vec2& point = record.worldManifold.points[0];
        // PreSolve runs before the solver changes velocities, so this is the approach velocity of
        // B as seen from A. With A at (3,0) and B at (-1,0) it is (-4,0).
        record.relativeVelocity =
            BodyVelocityAt2D(record.rigidbodyB, point) - BodyVelocityAt2D(record.rigidbodyA, point);
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    EndPair(GetFixtureCollider(contact->GetFixtureA()), GetFixtureCollider(contact->GetFixtureB()));
}

// The pair ends when its last touching contact goes: a count of 2 falls to 1 without effect, then
// to 0. An enter not yet reported becomes kPairEnteredAndExited, so a touch within one step still
// gives both messages. If either collider is no longer live, the pair is marked removed and gives
// no exit.
void CollisionListener2D::EndPair(Collider2D* a, Collider2D* b)
{
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Pairs.find(MakeColliderPair2D(a, b));
    if (it == m_Pairs.end())
        return;
    Contact2DRecord& record = it->second;
    if (--record.touchingContacts > 0)
        return;
    record.touchingContacts = 0;
    if (IsLiveCollider2D(record.colliderA) && IsLiveCollider2D(record.colliderB))
    {
        if (record.state != kPairRemoved && record.state != kPairChanged)
            record.state = record.reported ? kPairExited : kPairEnteredAndExited;
    }
    else
        record.state = kPairRemoved;
}

namespace
{
bool IsStillBody2D(const b2Body* body)
{
    return body->GetType() != b2_dynamicBody;
}

// The fixtures whose broad-phase boxes overlap a kinematic fixture's, on
// bodies the library will not pair with it.
class StillOverlapQuery2D final : public b2QueryCallback
{
public:
    StillOverlapQuery2D(b2Fixture& fixture, int32 child, dynamic_array<ColliderPair2D>& found)
        : m_Fixture(fixture), m_Child(child), m_Found(found)
    {
    }

    // Returning true keeps the query going, so each early return just skips this fixture.
    bool ReportFixture(b2Fixture* other) override
    {
        b2Body* body = m_Fixture.GetBody();
        b2Body* otherBody = other->GetBody();
        // Two kinematic bodies are looked at once, from the lower one.
        if (otherBody == body || !IsStillBody2D(otherBody) ||
            (otherBody->GetType() == b2_kinematicBody && otherBody < body))
            return true;
        // Without a sensor on either side, two non-dynamic bodies have nothing to report.
        if (!m_Fixture.IsSensor() && !other->IsSensor())
            return true;
        ContactFilter2D filter;
        if (!filter.ShouldCollide(&m_Fixture, other))
            return true;
        // Overlapping boxes are only a hint; the real shapes are tested here, child by child, and
        // the first overlap settles the matter.
        for (int32 child = 0; child < other->GetShape()->GetChildCount(); ++child)
            if (b2TestOverlap(m_Fixture.GetShape(), m_Child, other->GetShape(), child, body->GetTransform(),
                              otherBody->GetTransform()))
            {
                Collider2D* a = GetFixtureCollider(&m_Fixture);
                Collider2D* b = GetFixtureCollider(other);
                if (a != nullptr && b != nullptr && a != b)
                {
                    const ColliderPair2D pair = MakeColliderPair2D(a, b);
                    bool listed = false;
                    // Colliders with several fixtures or child shapes meet repeatedly, and a pair
                    // listed twice would be begun twice while being ended once.
                    for (const ColliderPair2D& seen : m_Found)
                        listed = listed || seen == pair;
                    if (!listed)
                        m_Found.push_back(pair);
                }
                break;
            }
        return true;
    }

private:
    b2Fixture& m_Fixture;
    int32 m_Child;
    dynamic_array<ColliderPair2D>& m_Found;
};
} // namespace

// Compares the overlaps found now with those remembered from the last call: new ones begin a pair,
// missing ones end it. The pairs are collected before anything is changed, so the world query runs
// apart from the updates to the records.
void CollisionListener2D::TrackStillBodyOverlaps(b2World& world)
{
    dynamic_array<ColliderPair2D> found(kMemTempAlloc);
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                StillOverlapQuery2D query(*fixture, child, found);
                world.QueryAABB(&query, fixture->GetAABB(child));
            }
    }
    for (StillOverlap2D& overlap : m_StillOverlaps)
        overlap.seen = false;
    for (const ColliderPair2D& pair : found)
    {
        bool known = false;
        for (StillOverlap2D& overlap : m_StillOverlaps)
            if (overlap.pair == pair)
            {
                overlap.seen = known = true;
                break;
            }
        // A known overlap must not begin again, as that would raise touchingContacts with no
        // matching end.
        if (known)
            continue;
        // Only overlaps with a trigger are found, so the pair is a trigger pair.
        BeginPair(pair.first, pair.second, true, true);
        // The bodies are stored so that ForgetStillOverlaps can find the entry by body. The entry
        // starts as seen, otherwise the sweep below would end it at once.
        m_StillOverlaps.push_back(StillOverlap2D{pair, pair.first->GetAttachedRigidbody(false),
                                                 pair.second->GetAttachedRigidbody(false), true});
    }
    for (uint64_t i = 0; i < m_StillOverlaps.size();)
    {
        if (m_StillOverlaps[i].seen)
        {
            ++i;
            continue;
        }
        // Copied before the last entry overwrites this slot. The index stays put after a removal,
        // because the entry moved in has yet to be checked.
        const ColliderPair2D pair = m_StillOverlaps[i].pair;
        m_StillOverlaps[i] = m_StillOverlaps.back();
        m_StillOverlaps.pop_back();
        EndPair(pair.first, pair.second);
    }
}

// Drops entries without ending their pairs, so no exit comes from here; the callers deal with the
// pair records themselves. Null for either argument means it is not matched.
void CollisionListener2D::ForgetStillOverlaps(const Collider2D* collider, const Rigidbody2D* body)
{
    for (uint64_t i = 0; i < m_StillOverlaps.size();)
    {
        const StillOverlap2D& overlap = m_StillOverlaps[i];
        const bool holds =
            (collider != nullptr && (overlap.pair.first == collider || overlap.pair.second == collider)) ||
            (body != nullptr && (overlap.rigidbodyA == body || overlap.rigidbodyB == body));
        if (!holds)
        {
            ++i;
            continue;
        }
        m_StillOverlaps[i] = m_StillOverlaps.back();
        m_StillOverlaps.pop_back();
    }
}

// Fills the queue first and calls handlers afterwards. Erasing during the walk is fine because the
// dense table only marks the slot and moves no other entry.
void CollisionListener2D::SendMessages()
{
    m_Queue.clear();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
    {
        Contact2DRecord& record = it->second;
        switch (record.state)
        {
        case kPairRemoved:
            m_Pairs.erase(it);
            break;
        case kPairEntered:
            record.reported = true;
            // The queue holds copies, so the state set next affects the table's record and not the
            // message.
            m_Queue.push_back(record);
            record.state = kPairStaying;
            break;
        case kPairStaying:
            record.reported = true;
            // A staying pair is told about only while at least one of its bodies is awake; a
            // sleeping pile sends nothing but stays in the table.
            if ((record.rigidbodyA != nullptr && !record.rigidbodyA->IsSleeping()) ||
                (record.rigidbodyB != nullptr && !record.rigidbodyB->IsSleeping()))
                m_Queue.push_back(record);
            break;
        case kPairExited:
        case kPairChanged:
            // A changed pair is told as an exit. If its colliders still touch, a later BeginPair
            // starts a new record with a new enter.
            record.state = kPairExited;
            m_Queue.push_back(record);
            m_Pairs.erase(it);
            break;
        case kPairEnteredAndExited:
            // Two copies with different states go into the queue, so handlers get the enter and
            // then the exit.
            record.state = kPairEntered;
            m_Queue.push_back(record);
            record.state = kPairExited;
            m_Queue.push_back(record);
            m_Pairs.erase(it);
            break;
        default:
            m_Pairs.erase(it);
            break;
        }
    }
    m_Delivering = true;
    // Handlers may cancel queued records but add none, so the queue holds still.
    for (uint64_t i = 0; i < m_Queue.size(); ++i)
        Deliver(m_Queue[i]);
    m_Delivering = false;
    // Collision handlers were given pointers into this queue, and those end here.
    m_Queue.clear_dealloc();
}

// Sends one record to up to four objects: on each side the body's object, and the collider's
// object if it is a different one. A collider on a child of its body gives two receivers for that
// side, one on the body's own object or without a body gives one.
void CollisionListener2D::Deliver(Contact2DRecord& record)
{
    const MessageIdentifier& message = ContactMessageFor2D(record.state, record.isTrigger);
    struct Receiver
    {
        GameObject* gameObject;
        bool sideA;
    };
    Receiver receivers[4];
    int count = 0;
    for (bool sideA : {true, false})
    {
        Rigidbody2D* body = sideA ? record.rigidbodyA : record.rigidbodyB;
        Collider2D* collider = sideA ? record.colliderA : record.colliderB;
        if (body != nullptr && body->GetGameObjectPtr() != nullptr)
            receivers[count++] = Receiver{body->GetGameObjectPtr(), sideA};
        if (collider->GetGameObjectPtr() != nullptr &&
            (body == nullptr || body->GetGameObjectPtr() != collider->GetGameObjectPtr()))
            receivers[count++] = Receiver{collider->GetGameObjectPtr(), sideA};
    }
    for (int i = 0; i < count; ++i)
    {
        MessageData data;
        if (record.isTrigger)
        {
            data.type = ClassID::kCollider2D;
            // A trigger handler gets the collider on the other side from its own.
            data.pointerValue = receivers[i].sideA ? record.colliderB : record.colliderA;
        }
        else
        {
            data.type = MessageIdentifier::kCollision2DParameter;
            data.pointerValue = &record;
            // The receivers share one record, so the side is set anew before each send for the
            // handler to tell which collider is its own.
            record.receiverIsA = receivers[i].sideA;
        }
        receivers[i].gameObject->SendMessageToComponents(message, data);
        if (ContactStopsDelivery2D(record))
            break;
    }
}

// Marks entries instead of removing them, because SendMessages may be walking the queue by index
// at this moment.
void CollisionListener2D::CancelQueued(const Collider2D* collider, const Rigidbody2D* body)
{
    for (Contact2DRecord& queued : m_Queue)
        if ((collider != nullptr && (queued.colliderA == collider || queued.colliderB == collider)) ||
            (body != nullptr && (queued.rigidbodyA == body || queued.rigidbodyB == body)))
            queued.state = kPairRemoved;
}

// Sets the state of the collider's pairs, except those marked removed, which stay so. With
// kPairChanged, the next SendMessages tells an exit, unless the pair touches again first and goes
// on as staying.
void CollisionListener2D::SetColliderPairsState(const Collider2D* collider, int32_t state)
{
    for (auto& entry : m_Pairs)
        if (entry.second.state != kPairRemoved &&
            (entry.first.first == collider || entry.first.second == collider))
            entry.second.state = state;
    CancelQueued(collider, nullptr);
    // A rebuilt collider's overlaps begin again when they are found again.
    ForgetStillOverlaps(collider, nullptr);
}

// Erases the pairs outright, so no exit message follows, unlike a change of state.
void CollisionListener2D::RemoveColliderPairs(const Collider2D* collider)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            m_Pairs.erase(it);
    CancelQueued(collider, nullptr);
    ForgetStillOverlaps(collider, nullptr);
}

void CollisionListener2D::RemoveRigidbodyPairs(const Rigidbody2D* body)
{
    // Matches the bodies recorded when the pair began, so it works even if a collider has since
    // been attached to another body.
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
        if (it->second.rigidbodyA == body || it->second.rigidbodyB == body)
            m_Pairs.erase(it);
    CancelQueued(nullptr, body);
    ForgetStillOverlaps(nullptr, body);
}

// Shared by the library's contact filter and the still-body query, so both follow the same rules.
// Two non-dynamic bodies pass only if a sensor is involved.
bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody &&
        fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = GetFixtureCollider(fixtureA);
    Collider2D* b = GetFixtureCollider(fixtureB);
    // A fixture without a collider, or with a disabled one, meets nothing.
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    GameObject* gameObjectA = a->GetGameObjectPtr();
    GameObject* gameObjectB = b->GetGameObjectPtr();
    // The layer rule applies only if the settings and both objects exist; otherwise the pair may
    // collide.
    if (settings != nullptr && gameObjectA != nullptr && gameObjectB != nullptr &&
        settings->GetIgnoreLayerCollision(int(gameObjectA->GetLayer()), int(gameObjectB->GetLayer())))
        return false;
    return true;
}
