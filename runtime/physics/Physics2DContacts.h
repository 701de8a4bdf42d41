#pragma once

#include <cstdint>

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>
#include <sparsehash/dense_hash_map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/InstanceIDMap.h"

class Collider2D;
class Rigidbody2D;
class b2World;

// A pair of colliders, the one with the smaller instance ID first. The IDs
// are kept beside the pointers so that hashing never reads the colliders.
struct ColliderPair2D
{
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;
    int32_t firstID = 0;
    int32_t secondID = 0;

    bool operator==(const ColliderPair2D& other) const
    {
        return first == other.first && second == other.second;
    }
};
ColliderPair2D MakeColliderPair2D(Collider2D* a, Collider2D* b);

// The pair hash over the two instance IDs (32-bit unsigned arithmetic).
uint32_t HashColliderPair2D(int32_t first, int32_t second);

// Where a pair stands between two deliveries of messages.
enum PairContactState : int32_t
{
    kPairRemoved = 0,          // dropped without a message
    kPairEntered = 1,          // an enter message, then the pair stays
    kPairExited = 2,           // an exit message, then the pair is dropped
    kPairEnteredAndExited = 3, // began and ended before it was reported: enter and exit
    kPairStaying = 4,          // a stay message while a rigid body of the pair is awake
    kPairChanged = 5,          // a collider was rebuilt: an exit unless a contact begins again first
};

inline b2WorldManifold ZeroWorldManifold()
{
    b2WorldManifold manifold;
    manifold.normal.SetZero();
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        manifold.points[i].SetZero();
        manifold.separations[i] = 0.0f;
    }
    return manifold;
}

// One record per pair of colliders, however many fixture contacts they share.
// The message of a collision carries a pointer to a queued copy.
struct Contact2DRecord
{
    Rigidbody2D* rigidbodyA = nullptr; // may be null
    Rigidbody2D* rigidbodyB = nullptr; // may be null
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;       // of the last recorded manifold, 0..2
    int32_t touchingContacts = 0; // touching fixture contacts between the two colliders
    // b2Vec2's default constructor leaves its fields unset, so `{}` alone does
    // not zero the manifold.
    b2WorldManifold worldManifold = ZeroWorldManifold(); // normal from A to B
    b2Vec2 relativeVelocity{0, 0};                       // of B minus A at the first point
    int32_t state = kPairRemoved;
    bool receiverIsA = false; // set only while a collision message is delivered
    bool isTrigger = false;
    bool reported = false;
    bool enabled = true;
};

// Folds the library's fixture contacts into one record per collider pair and,
// after each step, turns the records into the collision and trigger messages.
// Main thread only: the library calls it inside its step and while fixtures
// and bodies are destroyed.
class CollisionListener2D final : public b2ContactListener
{
public:
    struct PairHash
    {
        size_t operator()(const ColliderPair2D& pair) const
        {
            return HashColliderPair2D(pair.firstID, pair.secondID);
        }
    };
    using PairTable =
        google::dense_hash_map<ColliderPair2D, Contact2DRecord, PairHash, std::equal_to<ColliderPair2D>,
                               InstanceIDMapAllocator<std::pair<const ColliderPair2D, Contact2DRecord>>>;

    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // The library pairs no two bodies of which neither is dynamic, so a
    // trigger on a kinematic body would never touch a static collider or
    // another kinematic body's. After each step such overlaps are found by
    // querying the world's tree and testing the shapes, and they begin and
    // end their pairs as contacts do.
    void TrackStillBodyOverlaps(b2World& world);
    // Delivers the messages of the step; immediate destruction must be forbidden meanwhile.
    void SendMessages();
    // The collider's shapes were rebuilt (changed) or removed for good (removed).
    void SetColliderPairsState(const Collider2D* collider, int32_t state);
    // The collider was deactivated: its pairs are forgotten.
    void RemoveColliderPairs(const Collider2D* collider);
    // The rigid body is going: its pairs are forgotten.
    void RemoveRigidbodyPairs(const Rigidbody2D* body);

    // The pair's record, or null.
    const Contact2DRecord* FindPair(Collider2D* a, Collider2D* b) const;
    size_t GetPairCount() const { return m_Pairs.size(); }
    size_t GetBucketCount() const { return m_Pairs.bucket_count(); }
    // The queued record a collision message carries, while messages are delivered.
    bool IsDelivering() const { return m_Delivering; }

private:
    // A trigger overlap between two bodies the library does not pair, as the
    // last step found it.
    struct StillOverlap2D
    {
        ColliderPair2D pair;
        Rigidbody2D* rigidbodyA; // may be null
        Rigidbody2D* rigidbodyB; // may be null
        bool seen;
    };

    // The record of the contact's pair (end() when there is none), and its colliders.
    PairTable::iterator FindContactPair(b2Contact* contact, Collider2D*& a, Collider2D*& b);
    // A touching fixture contact between the two colliders begins or ends.
    void BeginPair(Collider2D* a, Collider2D* b, bool enabled, bool trigger);
    void EndPair(Collider2D* a, Collider2D* b);
    void ForgetStillOverlaps(const Collider2D* collider, const Rigidbody2D* body);
    void Deliver(Contact2DRecord& record);
    void CancelQueued(const Collider2D* collider, const Rigidbody2D* body);

    PairTable m_Pairs;
    dynamic_array<Contact2DRecord> m_Queue;
    dynamic_array<StillOverlap2D> m_StillOverlaps;
    bool m_Delivering = false;
};

// Which fixture pairs may touch: at least one moving body or a trigger, both
// colliders enabled, and layers the settings' matrix lets collide.
class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The collider a fixture belongs to (its user data), or null.
Collider2D* GetFixtureCollider(const b2Fixture* fixture);
