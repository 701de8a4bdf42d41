/*
 * Checks how transforms in a parent chain turn local values into world matrices, positions and
 * rotations, and when the cached matrices are dropped and rebuilt. Most tests follow one pattern:
 * build objects, read a world matrix so that a cache exists, change something, read again and
 * compare with a value worked out separately from the local matrices. Other tests cover the bit
 * that marks a mirrored scale, the normalising of rotations, and the events that game objects
 * receive on parent and transform changes. Tests that loop over cases destroy their objects after
 * each pass, so transform pointers must not outlive the pass that made them.
 */
#include "SceneTest.h"

#include <bit>
#include <cmath>

#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/scene/AddComponent.h"

namespace TransformWorldTests
{
namespace
{
// Compares each axis on its own with an absolute tolerance, so a failure names the axis that is
// off.
void ExpectNear(const Vector3f& a, const Vector3f& b, float epsilon = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, epsilon);
    EXPECT_NEAR(a.y, b.y, epsilon);
    EXPECT_NEAR(a.z, b.z, epsilon);
}

// A chain of depth transforms with varied local values; returns them root first.
std::vector<Transform*> MakeChain(int depth)
{
    // The pointers refer to transforms owned by the scene and dangle after DestroyAllGameObjects.
    // A depth of 0 gives an empty vector, on which the callers' back() would be undefined.
    std::vector<Transform*> chain;
    for (int i = 0; i < depth; ++i)
    {
        Transform& t = TransformOf(MakeObject("n"));
        // The first transform stays a root and each later one hangs under the one before it.
        // Parenting comes before the local values are set, so the values below are what the link
        // ends up with.
        if (!chain.empty())
            t.SetParent(chain.back(), kLocalPositionStays);
        // The values repeat with different periods (3, 5 and 4), so neighbouring links differ.
        // Link 4, for example, gets position (0.4, 0.05, -0.02), a rotation built from x = 0.04,
        // and scale 1.
        t.SetLocalPosition(Vector3f(0.1f * float(i), 0.05f, -0.02f * float(i % 3)));
        t.SetLocalRotation(NormalizeSafeRotation(Quaternionf(0.01f * float(i % 5), 0.02f, 0.0f, 1.0f)));
        // Every fourth link, starting with the root, has unit scale; the others get a slight
        // non-uniform scale of (1.01, 1, 1.01), so both kinds occur in one chain.
        float s = i % 4 == 0 ? 1.0f : 1.01f;
        t.SetLocalScale(Vector3f(s, 1.0f, s));
        chain.push_back(&t);
    }
    return chain;
}
} // namespace

using TransformWorldTest = SceneTest;

TEST_F(TransformWorldTest, DeepWorldMatrixIsTheProductOfTheLocalMatrices)
{
    // Depth 1 is a lone root; 31, 32 and 40 lie just below, at and above a depth of 32.
    for (int depth : {1, 31, 32, 40})
    {
        std::vector<Transform*> chain = MakeChain(depth);
        Matrix4x4f expected = Matrix4x4f::identity;
        for (Transform* t : chain)
        {
            Matrix4x4f local;
            t->GetLocalMatrix(local);
            Matrix4x4f product;
            // The father's matrix is the left factor, so the loop builds L0 * L1 * ... * Ln from
            // the root down. The result goes to a separate matrix, so neither input is overwritten
            // while it is being read.
            MultiplyMatrices4x4(&expected, &local, &product);
            expected = product;
        }
        Matrix4x4f world;
        chain.back()->GetWorldMatrixCached(world);
        EXPECT_TRUE(CompareApproximately(world, expected, 1e-4f)) << depth;
        EXPECT_TRUE(chain.back()->IsWorldCacheValid());
        // A second read is served from the cache.
        Matrix4x4f again;
        chain.back()->GetWorldMatrixCached(again);
        // Exact equality is right here, unlike the tolerance above: a cached matrix has to come
        // back unchanged.
        EXPECT_EQ(again, world);
        // GetPosition has to agree with the translation held in the matrix, here within a wider
        // tolerance.
        ExpectNear(world.GetPosition(), chain.back()->GetPosition(), 1e-3f);
        DestroyAllGameObjects();
    }
}

TEST_F(TransformWorldTest, CachesAreRebuiltAfterAnAncestorChanges)
{
    std::vector<Transform*> chain = MakeChain(5);
    Matrix4x4f before;
    // Reading the deepest link fills the caches of its ancestors too; the check on chain[0] below
    // relies on that, since nothing reads chain[0] directly.
    chain[4]->GetWorldMatrixCached(before);
    // Only link 1 is written. Links below it must lose their cache, even three levels down, while
    // the root above it keeps its own.
    chain[1]->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_FALSE(chain[4]->IsWorldCacheValid());
    EXPECT_TRUE(chain[0]->IsWorldCacheValid());
    Matrix4x4f after;
    chain[4]->GetWorldMatrixCached(after);
    ExpectNear(after.GetPosition(), chain[4]->GetPosition(), 1e-4f);
    // Makes sure the second read really moved; x of link 1 went from 0.1 to 10.
    EXPECT_FALSE(CompareApproximately(before, after, 1e-3f));
}

TEST_F(TransformWorldTest, NoNotifySetterLeavesTheCacheStale)
{
    Transform& t = TransformOf(MakeObject("A"));
    Matrix4x4f before;
    // Fills the cache first; without this read there would be no old matrix to go stale.
    t.GetWorldMatrixCached(before);
    t.SetPositionNoNotify(Vector3f(5, 0, 0));
    Matrix4x4f stale;
    t.GetWorldMatrixCached(stale);
    // The raw store changes the position but leaves the cache alone, so the old matrix is still
    // returned. Callers of such setters have to call NotifyChanged before they read the matrix.
    EXPECT_EQ(stale, before);
    t.NotifyChanged(kPositionChanged);
    Matrix4x4f fresh;
    t.GetWorldMatrixCached(fresh);
    EXPECT_EQ(fresh.GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(TransformWorldTest, MirroringBitIsTheParityOfMirroredScales)
{
    struct Case
    {
        Vector3f father;
        Vector3f child;
        bool mirrored;
    };
    // Two mirrored scales cancel out, so -1 under -1 is not mirrored, while a single -1 on either
    // the father or the child is. The plain scale of 2 shows that size alone does not set the bit.
    const Case cases[] = {
        {{-1, 1, 1}, {-1, 1, 1}, false},
        {{1, 1, 1}, {-1, 1, 1}, true},
        {{-1, 1, 1}, {1, 1, 1}, true},
        {{2, 2, 2}, {1, 1, 1}, false},
    };
    for (const Case& c : cases)
    {
        Transform& father = TransformOf(MakeObject("F"));
        Transform& child = TransformOf(MakeObject("C"));
        child.SetParent(&father, kLocalPositionStays);
        father.SetLocalScale(c.father);
        child.SetLocalScale(c.child);
        Matrix4x4f world;
        // The call returns the transform type bits as well as filling in the matrix.
        uint8_t type = child.GetWorldMatrixCached(world);
        // The type is printed as an int because a uint8_t would be streamed as a character.
        EXPECT_EQ((type & kOddNegativeScaleTransformType) != 0, c.mirrored) << int(type);
        Vector3f p;
        Quaternionf q;
        // The same bit must come out of the path that yields position and rotation instead of a
        // matrix.
        EXPECT_EQ((child.GetPositionRotationAndType(p, q) & kOddNegativeScaleTransformType) != 0, c.mirrored);
        DestroyAllGameObjects();
    }
}

TEST_F(TransformWorldTest, PointConversionsRoundTripAndIgnoreCollapsedAxes)
{
    std::vector<Transform*> chain = MakeChain(6);
    Vector3f local(0.3f, -1.2f, 2.5f);
    Vector3f world = chain.back()->TransformPoint(local);
    Matrix4x4f m;
    chain.back()->GetWorldMatrixCached(m);
    // TransformPoint must agree with the cached matrix, and both inverse routes below must lead
    // back to the local point.
    ExpectNear(world, m.MultiplyPoint3(local), 1e-4f);
    ExpectNear(chain.back()->InverseTransformPoint(world), local, 1e-4f);
    ExpectNear(chain.back()->GetWorldToLocalMatrix().MultiplyPoint3(world), local, 1e-4f);
    Vector3f direction(0, 0, 1);
    ExpectNear(chain.back()->InverseTransformDirection(chain.back()->TransformDirection(direction)),
               direction);

    Transform& flat = TransformOf(MakeObject("Flat"));
    // A zero scale on x cannot be inverted. The inverse yields 0 on that axis instead of 7 / 0,
    // and still divides the others: 4 / 2 = 2 and 6 / 2 = 3.
    flat.SetLocalScale(Vector3f(0, 2, 2));
    Vector3f back = flat.InverseTransformPoint(Vector3f(7, 4, 6));
    EXPECT_EQ(back.x, 0.0f);
    EXPECT_FLOAT_EQ(back.y, 2.0f);
    EXPECT_FLOAT_EQ(back.z, 3.0f);
}

TEST_F(TransformWorldTest, WorldRotationIsStoredRelativeToTheFather)
{
    Transform& father = TransformOf(MakeObject("F"));
    Transform& child = TransformOf(MakeObject("C"));
    child.SetParent(&father);
    Quaternionf f = AxisAngleToQuaternion(Vector3f::zAxis, 0.7f);
    father.SetLocalRotation(f);
    Quaternionf q = AxisAngleToQuaternion(Vector3f::xAxis, 0.3f);
    child.SetRotation(q);
    // World rotation is father * local, so local is the father's inverse times q. The conjugate
    // serves as the inverse because f has unit length.
    Quaternionf expected = NormalizeSafeRotation(Conjugate(f) * q);
    EXPECT_TRUE(CompareApproximately(child.GetLocalRotation(), expected, 1e-6f));
    EXPECT_TRUE(CompareApproximately(child.GetRotation(), q, 1e-5f));

    // An all-zero quaternion has no direction to normalise, so identity is stored in its place.
    father.SetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(father.GetLocalRotation(), Quaternionf::identity);

    child.SetPosition(Vector3f(1, 2, 3));
    ExpectNear(child.GetPosition(), Vector3f(1, 2, 3));
}

// The unit-exact shortcut of the safe normalisation gives what the root and
// the four divisions give, bit for bit, for turns whose square sum is
// exactly 1 and for the others around them.
TEST(NormalizeSafeRotation, TakesAUnitExactTurnAsItStandsAndDividesTheRest)
{
    // The rows mix exact units, values whose square sum depends on rounding, plainly longer ones,
    // and two that are too short to divide. The negative zeros are there because their sign must
    // survive.
    const Quaternionf rows[] = {
        Quaternionf::identity,
        Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
        Quaternionf(-0.0f, 0.0f, -0.0f, 1.0f),
        Quaternionf(0.6f, 0.8f, 0.0f, 0.0f),
        Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),
        Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f),
        AxisAngleToQuaternion(Vector3f::zAxis, 0.7f),
        Quaternionf(0.0f, 0.0f, 0.0f, 1.0000001f),
        Quaternionf(0.0f, 0.0f, 0.3f, 1.0f),
        Quaternionf(1e-6f, 0.0f, 0.0f, 0.0f),
        Quaternionf(0.0f, 0.0f, 0.0f, 0.0f),
    };
    int unitExact = 0;
    for (const Quaternionf& q : rows)
    {
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Below a length of 1e-5 the reference gives identity; this covers both the zero row and
        // the 1e-6 row.
        const Quaternionf divided = length < 1e-5f
                                        ? Quaternionf::identity
                                        : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        const Quaternionf normalized = NormalizeSafeRotation(q);
        // Comparing bit patterns is stricter than comparing floats, since -0.0f == 0.0f would hide
        // a lost sign.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(normalized[i]), std::bit_cast<uint32_t>(divided[i]))
                << "q (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") part " << i;
        unitExact += q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w == 1.0f ? 1 : 0;
    }
    // Both kinds are among the rows.
    EXPECT_GE(unitExact, 4);
    // At least three of the eleven rows must need the root and the division. The 1.0000001, 0.3,
    // 1e-6 and zero rows do; the first four-row minimum is met by the rows made of 0, 1 and 0.5.
    EXPECT_LE(unitExact, 8);
}

TEST_F(TransformWorldTest, FatherChangeReachesEveryGameObjectOfTheSubtree)
{
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    GameObject& c = MakeObject("C");
    EngineString error;
    // C only listens for father changes and does not handle transform changes.
    AddComponentByName(c, "ParticleAnimator", error);
    AddComponentByName(b, "MeshFilter", error);
    TransformOf(c).SetParent(&TransformOf(b));
    GameObject& newFather = MakeObject("N");
    // Drops the events of the setup, including those of the first SetParent, so that only the move
    // of B under N is seen.
    ClearEvents();
    TransformOf(b).SetParent(&TransformOf(newFather));
    // C itself is not reparented, only its ancestor B is, yet it still hears of the change. It
    // gets no "changed" entry because nothing on it handles transform changes.
    EXPECT_EQ(EventsOf("C"), Strings({"parent"}));
    EXPECT_EQ(EventsOf("B"), Strings({"before parent", "changed 0x20", "parent"}));
    (void)a;
}

TEST_F(TransformWorldTest, DescendantWithDeferredChangesGetsItsOwnBits)
{
    GameObject& father = MakeRecordedObject("F");
    GameObject& child = MakeRecordedObject("C");
    GameObject& grandchild = MakeRecordedObject("G");
    TransformOf(child).SetParent(&TransformOf(father));
    TransformOf(grandchild).SetParent(&TransformOf(child));
    TransformOf(child).SetLocalScaleDeferred(Vector3f(2, 2, 2));
    // A shift of one millionth is too small to count, so only the scale shows up as pending below.
    TransformOf(child).SetLocalPositionDeferred(Vector3f(0, 0, 0.000001f));
    EXPECT_EQ(TransformOf(child).GetPendingChanges(), kScaleChanged);
    ClearEvents();
    // The father's ordinary setter also delivers what is pending further down. F gets 0x1 for its
    // own move, C adds 0x8 for its pending scale, and G gets both plus 0x100.
    TransformOf(father).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(EventsOf("F"), Strings({"changed 0x1"}));
    EXPECT_EQ(EventsOf("C"), Strings({"changed 0x9"}));
    EXPECT_EQ(EventsOf("G"), Strings({"changed 0x109"}));

    ClearEvents();
    TransformOf(grandchild).SetLocalRotationDeferred(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    // Flushing at the root reaches a deferred change two levels below. F has no change of its own,
    // so it receives no event.
    TransformOf(father).FlushPendingChanges();
    EXPECT_EQ(EventsOf("G"), Strings({"changed 0x2"}));
    EXPECT_TRUE(EventsOf("F").empty());
}

namespace
{
// The world matrix as the local values say it must be now: the father's world
// matrix (read through its cache) times a freshly built local matrix.
Matrix4x4f ExpectedWorld(Transform& t)
{
    Matrix4x4f local;
    t.GetLocalMatrix(local);
    // A root has nothing above it, so its local matrix is already its world matrix.
    if (t.GetParent() == nullptr)
        return local;
    Matrix4x4f father;
    // The father's cache is taken as correct here, so a comparison with this result tests the last
    // level only.
    t.GetParent()->GetWorldMatrixCached(father);
    Matrix4x4f world;
    MultiplyMatrices4x4(&father, &local, &world);
    return world;
}
} // namespace

// Every way of storing a local value drops the cached local matrix, so that the
// next world matrix is built from the new values, whether the transform is a
// root or a child.
TEST_F(TransformWorldTest, EveryLocalStoreRebuildsTheCachedLocalMatrix)
{
    // One way of changing t, with the name shown on failure. The lambdas capture nothing, which
    // lets them convert to plain function pointers; "other" is a source for entries that copy from
    // a second transform.
    struct Change
    {
        const char* name;
        void (*apply)(Transform& t, Transform& other);
    };
    const Change changes[] = {
        {"SetLocalPosition", [](Transform& t, Transform&) { t.SetLocalPosition(Vector3f(1, 2, 3)); }},
        {"SetLocalRotation", [](Transform& t, Transform&)
         { t.SetLocalRotation(NormalizeSafeRotation(Quaternionf(0.3f, 0, 0, 1))); }},
        {"SetLocalScale", [](Transform& t, Transform&) { t.SetLocalScale(Vector3f(2, 3, 4)); }},
        {"SetLocalScale back to one",
         [](Transform& t, Transform&)
         {
             t.SetLocalScale(Vector3f(2, 2, 2));
             Matrix4x4f fill;
             // Caches a matrix with scale 2 in between. Without this read the cache would still
             // hold the original unit scale, and a missed rebuild on the way back to 1 would go
             // unnoticed.
             t.GetWorldMatrixCached(fill);
             t.SetLocalScale(Vector3f(1, 1, 1));
         }},
        {"SetLocalTRS", [](Transform& t, Transform&)
         { t.SetLocalTRS(Vector3f(4, 0, 1), Quaternionf(0, 0.5f, 0, 1), Vector3f(1, 2, 1)); }},
        {"SetLocalPositionAndScale",
         [](Transform& t, Transform&) { t.SetLocalPositionAndScale(Vector3f(4, 0, 1), Vector3f(1, 2, 1)); }},
        {"SetLocalPositionAndScale, the position alone",
         [](Transform& t, Transform&) { t.SetLocalPositionAndScale(Vector3f(4, 0, 1), t.GetLocalScale()); }},
        {"SetLocalPositionAndRotation",
         [](Transform& t, Transform&) {
             t.SetLocalPositionAndRotation(Vector3f(4, 0, 1),
                                           NormalizeSafeRotation(Quaternionf(0, 0.5f, 0, 1)));
         }},
        {"SetLocalEulerAngles",
         [](Transform& t, Transform&) { t.SetLocalEulerAngles(Vector3f(10, 20, 30), {}); }},
        {"SetPosition", [](Transform& t, Transform&) { t.SetPosition(Vector3f(-3, 1, 0)); }},
        {"SetRotation", [](Transform& t, Transform&) { t.SetRotation(Quaternionf(0, 0, 0.4f, 1)); }},
        {"SetPositionAndRotation", [](Transform& t, Transform&)
         { t.SetPositionAndRotation(Vector3f(0, 5, 0), Quaternionf(0.2f, 0, 0, 1)); }},
        {"deferred setters and a flush",
         [](Transform& t, Transform&)
         {
             t.SetLocalPositionDeferred(Vector3f(7, 7, 7));
             t.SetLocalRotationDeferred(NormalizeSafeRotation(Quaternionf(0, 0.1f, 0, 1)));
             t.SetLocalScaleDeferred(Vector3f(1, 1, 3));
             // The deferred setters only leave their changes pending; the flush is what announces
             // them.
             t.FlushPendingChanges();
         }},
        {"raw stores and a notification",
         [](Transform& t, Transform&)
         {
             t.SetLocalPositionNoNotify(Vector3f(9, 0, 0));
             t.CopyLocalRotationAndScaleNoNotify(NormalizeSafeRotation(Quaternionf(0, 0, 1, 1)),
                                                 Vector3f(2, 1, 1));
             t.ClassifyScale();
             // The raw stores do not notify, so the bits passed here must cover everything that
             // was stored: position, rotation and scale.
             t.NotifyChanged(kPositionRotationScaleChanged);
         }},
        {"world-space raw stores and a notification",
         [](Transform& t, Transform&)
         {
             t.SetPositionNoNotify(Vector3f(0, 0, 6));
             t.SetRotationNoNotify(NormalizeSafeRotation(Quaternionf(0.5f, 0, 0, 1)));
             t.NotifyChanged(kPositionChanged | kRotationChanged);
         }},
        {"SetPositionAndRotationNoNotify and a notification",
         [](Transform& t, Transform&)
         {
             t.SetPositionAndRotationNoNotify(Vector3f(2, 2, 0), Quaternionf(0, 0, 0.2f, 1));
             t.NotifyChanged(kPositionChanged | kRotationChanged);
         }},
        {"CopyLocalValues and a notification",
         [](Transform& t, Transform& other)
         {
             t.CopyLocalValues(other);
             t.NotifyChanged(kPositionRotationScaleChanged);
         }},
        {"Reset", [](Transform& t, Transform&) { t.Reset(); }},
    };
    // Each change runs once on a root and once on a child, with new objects each time so that no
    // cache carries over.
    for (bool child : {false, true})
        for (const Change& change : changes)
        {
            Transform& father = TransformOf(MakeObject("F"));
            father.SetLocalTRS(Vector3f(1, 0, 0), Quaternionf(0, 0.2f, 0, 1), Vector3f(1.5f, 1.5f, 1.5f));
            Transform& t = TransformOf(MakeObject("T"));
            Transform& other = TransformOf(MakeObject("O"));
            other.SetLocalTRS(Vector3f(0, 0, 8), Quaternionf(0.1f, 0.1f, 0, 1), Vector3f(3, 1, 1));
            if (child)
                t.SetParent(&father, kLocalPositionStays);
            t.SetLocalTRS(Vector3f(0.5f, 0.5f, 0), Quaternionf(0, 0, 0.1f, 1), Vector3f(1, 1, 1));
            Matrix4x4f before;
            // Fills the caches before the change. With nothing cached, the later read would build
            // from the new values anyway and prove nothing.
            t.GetWorldMatrixCached(before);
            change.apply(t, other);
            Matrix4x4f world;
            t.GetWorldMatrixCached(world);
            // The match must be exact. After SetLocalPosition on a root, for example, a stale
            // matrix would still hold (0.5, 0.5, 0) instead of (1, 2, 3).
            EXPECT_EQ(world, ExpectedWorld(t)) << change.name << (child ? " (child)" : " (root)");
            DestroyAllGameObjects();
        }
}

// A father's change reaches a child whose own local matrix stays cached, and a
// transform that leaves or joins a father rebuilds its world matrix from its
// local values (a root keeps its local matrix in the world slot).
TEST_F(TransformWorldTest, CachedLocalMatricesFollowFatherChanges)
{
    std::vector<Transform*> chain = MakeChain(3);
    Matrix4x4f world;
    chain[2]->GetWorldMatrixCached(world);
    // Only the root moves; the local values of chain[2] stay as they were, but its world matrix
    // has to change.
    chain[0]->SetLocalPosition(Vector3f(0, 10, 0));
    chain[2]->GetWorldMatrixCached(world);
    EXPECT_EQ(world, ExpectedWorld(*chain[2]));

    chain[2]->SetParent(nullptr, kLocalPositionStays);
    chain[2]->GetWorldMatrixCached(world);
    EXPECT_EQ(world, ExpectedWorld(*chain[2]));
    // Joins chain[0] directly, skipping chain[1], so the world matrix now has one factor fewer
    // than at the start.
    chain[2]->SetParent(chain[0], kLocalPositionStays);
    chain[2]->GetWorldMatrixCached(world);
    EXPECT_EQ(world, ExpectedWorld(*chain[2]));
    chain[2]->SetParent(nullptr, kLocalPositionStays);
    // Drops the cache of a root without touching a local value; the next read still has to produce
    // the full local matrix.
    chain[2]->InvalidateWorldCacheRecursive();
    chain[2]->GetWorldMatrixCached(world);
    EXPECT_EQ(world, ExpectedWorld(*chain[2]));
}
} // namespace TransformWorldTests
