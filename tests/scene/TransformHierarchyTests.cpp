/*
 * Builds small transform trees and checks how reparenting, sibling order, local setters, path
 * lookup and consistency repair change local values, world values and child lists. Objects made by
 * MakeRecordedObject write their callbacks into a log shared by the fixture, so a test builds its
 * tree first, calls ClearEvents, makes the change under test and then compares what was logged.
 * MakePath supplies the chain that the reparenting tests start from. Tests about reports open a
 * ReportCapture before the call that should report, and the repair tests write broken links
 * straight into the internal fields, because SetParent refuses to make them.
 */
#include "SceneTest.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/scene/AddComponent.h"
#include "tests/support/ReportCapture.h"

namespace
{
struct Path
{
    GameObject* a;
    GameObject* b;
    GameObject* c;
};

// A/B/C with non-trivial local values on every level.
Path MakePath()
{
    // Members of a braced list are initialised left to right, so the objects are made in the order
    // A, B, C.
    Path p{&MakeRecordedObject("A"), &MakeRecordedObject("B"), &MakeRecordedObject("C")};
    // Linking comes first and leaves local values alone, so the writes below are the final local
    // values. B's world position, for example, becomes (1, 2 + 2 * 1, 3) = (1, 4, 3): A's scale
    // doubles B's offset, and A's turn about y does not move a point on that axis.
    TransformOf(*p.b).SetParent(&TransformOf(*p.a), kLocalPositionStays);
    TransformOf(*p.c).SetParent(&TransformOf(*p.b), kLocalPositionStays);
    TransformOf(*p.a).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(*p.a).SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.5f));
    TransformOf(*p.a).SetLocalScale(Vector3f(2, 2, 2));
    TransformOf(*p.b).SetLocalPosition(Vector3f(0, 1, 0));
    TransformOf(*p.b).SetLocalRotation(AxisAngleToQuaternion(Vector3f::xAxis, 0.25f));
    TransformOf(*p.c).SetLocalPosition(Vector3f(0, 0, 4));
    return p;
}

// The tolerance is absolute and applies to each axis by itself, so large coordinates need a wider
// epsilon passed in.
void ExpectNear(const Vector3f& a, const Vector3f& b, float epsilon = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, epsilon);
    EXPECT_NEAR(a.y, b.y, epsilon);
    EXPECT_NEAR(a.z, b.z, epsilon);
}

// The same rotation (q or -q).
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, so both
    // arguments must be normalized. The tolerance is coarser than it looks: a cosine of 1 - 1e-5
    // still allows about 0.5 degrees of difference.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f);
}
} // namespace

using TransformHierarchyTest = SceneTest;

TEST_F(TransformHierarchyTest, ParentToNullKeepingWorldValuesNotifiesFatherChangeOnly)
{
    Path p = MakePath();
    Transform& c = TransformOf(*p.c);
    Vector3f position = c.GetPosition();
    Quaternionf rotation = c.GetRotation();
    Vector3f scale = c.GetWorldScaleLossy();
    // Building the chain has already logged events. Without clearing them the exact lists compared
    // below would hold the setup too.
    ClearEvents();

    EXPECT_TRUE(c.SetParent(nullptr, kWorldPositionStays));
    EXPECT_EQ(c.GetParent(), nullptr);
    EXPECT_EQ(TransformOf(*p.b).GetChildCount(), 0);
    ExpectNear(c.GetPosition(), position);
    ExpectSameRotation(c.GetRotation(), rotation);
    // With no father, the local scale has to carry the whole world scale: C's own 1 becomes the 2
    // it used to get from A.
    ExpectNear(c.GetLocalScale(), scale);
    // Calling front() on an empty container is undefined, so this check has to end the test rather
    // than just record a failure. A is a root as well, so the next line also pins that a newly
    // detached transform goes ahead of it.
    ASSERT_FALSE(TestSceneRoots().empty());
    EXPECT_EQ(TestSceneRoots().front(), &c);
    EXPECT_EQ(c.GetScene(), &TestScene());
    // C's local position and scale are rewritten here, but its world values stay, so the mask
    // carries 0x20 alone. Compare 0x2B in the next test, where the local values stay and the world
    // ones move.
    EXPECT_EQ(EventsOf("C"), Strings({"before parent", "changed 0x20", "parent"}));
    EXPECT_EQ(EventsOf("B"), Strings({"children"}));
}

TEST_F(TransformHierarchyTest, ParentKeepingLocalValuesMovesTheWorldValues)
{
    Path p = MakePath();
    GameObject& d = MakeRecordedObject("D");
    Transform& c = TransformOf(*p.c);
    Transform& dt = TransformOf(d);
    ClearEvents();
    EXPECT_TRUE(dt.SetParent(&c, kLocalPositionStays));
    EXPECT_EQ(dt.GetLocalPosition(), Vector3f(0, 0, 0));
    // D's local position is zero, so its world position must coincide with C's whatever C's
    // rotation and scale are.
    ExpectNear(dt.GetPosition(), c.GetPosition());
    EXPECT_EQ(EventsOf("D"), Strings({"before parent", "changed 0x2B", "parent"}));
    EXPECT_EQ(EventsOf("C"), Strings({"children"}));
    // D was a root and no longer is.
    for (Transform* root : TestSceneRoots())
        EXPECT_NE(root, &dt);
}

TEST_F(TransformHierarchyTest, SilentReparentKeepsLocalValuesAndSendsNothing)
{
    Path p = MakePath();
    Transform& c = TransformOf(*p.c);
    Vector3f local = c.GetLocalPosition();
    ClearEvents();
    // The options ask for world values to stay, yet the silent option takes precedence: the local
    // position is kept exactly, and C moves in the world because B's offset and turn no longer
    // apply to it.
    EXPECT_TRUE(c.SetParent(&TransformOf(*p.a), kWorldPositionStays | kDisableTransformMessages));
    EXPECT_EQ(c.GetParent(), &TransformOf(*p.a));
    EXPECT_EQ(TransformOf(*p.a).GetChildCount(), 2);
    EXPECT_EQ(c.GetLocalPosition(), local);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TransformHierarchyTest, OldFatherThenNewFatherHearOfTheirChildren)
{
    Path p = MakePath();
    ClearEvents();
    TransformOf(*p.c).SetParent(&TransformOf(*p.a));
    std::vector<std::string> children;
    // The order between two different objects is what counts here, so the common log is filtered;
    // EventsOf looks at one name at a time and could not show it.
    for (const std::string& e : Events())
        if (e.find(":children") != std::string::npos)
            children.push_back(e);
    EXPECT_EQ(children, Strings({"B:children", "A:children"}));
}

TEST_F(TransformHierarchyTest, RefusedParentChangesChangeNothing)
{
    Path p = MakePath();
    Transform& a = TransformOf(*p.a);
    Transform& b = TransformOf(*p.b);
    ClearEvents();
    // C is a descendant of A, so this link would close a loop and is refused with false. Naming
    // the father B already has is different: it returns true, but does nothing and logs nothing.
    EXPECT_FALSE(a.SetParent(&TransformOf(*p.c)));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_TRUE(b.SetParent(&a));
    EXPECT_TRUE(Events().empty());

    // From inside the old father's deactivation pass.
    Recorder* recorder = static_cast<Recorder*>(p.a->GetComponentAt(1));
    // The cast is unchecked and relies on the recorder being the component at index 1. The hook
    // runs while A is being deactivated, and child 0 is B, A's only child. It ignores SetParent's
    // result, so the refusal is seen through the report and through B's unchanged father.
    recorder->deactivateHook = [](Recorder& r)
    {
        Transform& father = TransformOf(r.GetGameObject());
        father.GetChild(0)->SetParent(nullptr);
    };
    ReportCapture log;
    p.a->SetActive(false);
    EXPECT_EQ(log.CountContaining(
                  "Cannot change GameObject hierarchy while activating or deactivating the parent."),
              1);
    EXPECT_EQ(b.GetParent(), &a);
}

TEST_F(TransformHierarchyTest, SiblingIndexOutsideTheRangeMeansLast)
{
    GameObject& father = MakeObject("F");
    Transform* children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = &TransformOf(MakeObject("child"));
        children[i]->SetParent(&TransformOf(father));
    }
    struct Case
    {
        int mover;
        int index;
        int expected;
    };
    // The cases run on one list, each starting from the order the last one left. From 0,1,2 the
    // first gives 1,2,0; the second leaves that as it is; moving child 2 to the front gives 2,1,0;
    // child 1 is then already at index 1. Reordering the table changes what it tests.
    const Case cases[] = {{0, -1, 2}, {0, 100, 2}, {2, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        children[c.mover]->SetSiblingIndex(c.index, true);
        EXPECT_EQ(children[c.mover]->GetSiblingIndex(), c.expected) << c.mover << " to " << c.index;
        EXPECT_EQ(TransformOf(father).GetChildCount(), 3);
    }
}

TEST_F(TransformHierarchyTest, ScaleClassification)
{
    struct Case
    {
        Vector3f scale;
        // Expected values follow the table: 0 with every part close to 1, 1 for equal parts, 2 for
        // unequal ones, 6 for an odd number of negative parts. So (-1, 1, 1) gives 6, while in
        // (-1, -1, 1) the signs cancel and it gives 2. A NaN gives 1, even beside ordinary
        // numbers.
        uint8_t type;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Uniform ones among them (each after one of another kind, so that the
    // kind is rewritten), within the tolerance of 1 and not, signed zeros.
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{1.00005f, 1, 1}, 0},
        {{2, 2, 2}, 1},
        {{2, 2, 2.0002f}, 2},
        {{-2, -2, -2}, 6},
        {{-1, 1, 1}, 6},
        {{-1, -1, 1}, 2},
        {{0.5f, 0.5f, 0.5f}, 1},
        {{1.00005f, 1.00005f, 1.00005f}, 0},
        {{1.0002f, 1.0002f, 1.0002f}, 1},
        {{-1, -1, -1}, 6},
        {{0, -0.0f, 0}, 1},
        {{-0.0f, -0.0f, -0.0f}, 1},
        {{nan, nan, nan}, 1},
        {{nan, 1, 1}, 1},
        {{3, 3, 3}, 1},
    };
    Transform& t = TransformOf(MakeObject("S"));
    Transform& moved = TransformOf(MakeObject("M"));
    // The uniform writes beside the general ones they stand for, over the
    // same cases: the cases whose parts are one number's bits (a NaN's too,
    // whose parts never compare equal).
    Transform& grown = TransformOf(MakeObject("G"));
    Transform& grownTwin = TransformOf(MakeObject("GT"));
    Transform& spun = TransformOf(MakeObject("T"));
    Transform& spunTwin = TransformOf(MakeObject("TT"));
    Transform& turned = TransformOf(MakeObject("TZ"));
    // The length of (0, 0, 0.3, 1) is about 1.044, so z becomes about 0.287 and w about 0.958, a
    // turn of roughly 33.4 degrees about z.
    const Quaternionf turn = NormalizeSafeRotation(Quaternionf(0, 0, 0.3f, 1));
    // Turned from the identity by the turn's own half-angle sine and cosine.
    const float sineThenCosine[2] = {turn.z, turn.w};
    // Comparing bytes tells 0 from -0 and lets a NaN match itself; the == operator would do the
    // opposite in both cases.
    auto same = [](const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetLocalType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_EQ(ClassifyLocalScale(c.scale), c.type);
        moved.SetLocalPositionAndScale(Vector3f(c.scale.y, 1, 1), c.scale);
        EXPECT_EQ(moved.GetLocalType(), c.type) << "moved and scaled to " << c.scale.x << " " << c.scale.y;
        // The uniform setters take a single number, so a case needs three bitwise equal parts to
        // have a counterpart. (0, -0, 0) is skipped although its parts compare equal, while three
        // NaNs go through.
        if (std::memcmp(&c.scale.x, &c.scale.y, sizeof(float)) != 0 ||
            std::memcmp(&c.scale.x, &c.scale.z, sizeof(float)) != 0)
            continue;
        // Reusing a scale part as x sends the NaN and the negative zero through the position as
        // well, so the byte comparison covers them there too.
        const Vector3f place(c.scale.y, 1, 1);
        grown.SetLocalPositionAndUniformScale(place.x, place.y, place.z, c.scale.x);
        grownTwin.SetLocalPositionAndScale(place, c.scale);
        EXPECT_EQ(grown.GetLocalType(), c.type) << "moved and grown to " << c.scale.x;
        EXPECT_TRUE(same(grown.GetLocalScale(), grownTwin.GetLocalScale())) << c.scale.x;
        EXPECT_TRUE(same(grown.GetLocalPosition(), grownTwin.GetLocalPosition())) << c.scale.x;
        spun.SetLocalPositionUniformScaleAndRotation(place.x, place.y, place.z, c.scale.x, turn);
        spunTwin.SetLocalPositionScaleAndRotation(place, c.scale, turn);
        EXPECT_EQ(spun.GetLocalType(), c.type) << "moved, grown and turned to " << c.scale.x;
        EXPECT_TRUE(same(spun.GetLocalScale(), spunTwin.GetLocalScale())) << c.scale.x;
        EXPECT_TRUE(same(spun.GetLocalPosition(), spunTwin.GetLocalPosition())) << c.scale.x;
        EXPECT_EQ(spun.GetLocalRotation(), turn);
        // The turn is applied on top of the current rotation. Without this reset the second
        // uniform case would end at twice the angle.
        turned.SetLocalRotation(Quaternionf::identity);
        turned.SetLocalPositionUniformScaleAndTurnAboutZ(place.x, place.y, place.z, c.scale.x,
                                                         sineThenCosine);
        EXPECT_EQ(turned.GetLocalType(), c.type) << "moved, grown and turned about z to " << c.scale.x;
        EXPECT_TRUE(same(turned.GetLocalScale(), spunTwin.GetLocalScale())) << c.scale.x;
        EXPECT_TRUE(same(turned.GetLocalPosition(), spunTwin.GetLocalPosition())) << c.scale.x;
        EXPECT_EQ(turned.GetLocalRotation(), TurnedAboutZ(Quaternionf::identity, turn.z, turn.w));
    }
}

// The lossy world scale of three levels, bit for bit the diagonal of the
// world scale matrix, whether no level is turned (scales multiplied root
// first), one is, or a product is zero, not finite or a NaN.
TEST_F(TransformHierarchyTest, LossyWorldScaleIsTheScaleMatrixDiagonalBitForBit)
{
    struct Case
    {
        const char* name;
        Vector3f scales[3]; // root first
        int turned;         // the level with a turn, -1 for none
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Overflow multiplies 1e30 by 1e30, beyond the float range, and yields infinity; underflow
    // multiplies 1e-30 by 1e-30, below the smallest float, and yields zero. Both are still
    // compared with the matrix but drop out of the plain product check.
    const Case cases[] = {
        {"units", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, -1},
        {"mixed signs", {{2, -3, 0.5f}, {-1, 0.25f, 3}, {1e-3f, 7, -2}}, -1},
        {"rounded products", {{0.1f, 1.1f, 3.3f}, {0.7f, 1.3f, 0.9f}, {1.7f, 0.3f, 2.9f}}, -1},
        {"turned root", {{2, 3, 4}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}}, 0},
        {"turned middle", {{2, 3, 4}, {-1, 2, 1}, {0.5f, 0.5f, 0.5f}}, 1},
        {"turned leaf", {{2, 3, 4}, {-1, 2, 1}, {0.5f, 3, 0.5f}}, 2},
        {"zero axis", {{0, 1, 1}, {1, 2, 1}, {1, 1, 3}}, -1},
        {"negative zero", {{1, 1, 1}, {1, -0.0f, 1}, {1, 1, 3}}, -1},
        {"overflow", {{1e30f, 1, 1}, {1e30f, 1, 1}, {1, 1, 1}}, -1},
        {"underflow", {{1e-30f, 1, 1}, {1, 1, 1}, {1e-30f, 1, 1}}, -1},
        {"infinite", {{1, inf, 1}, {1, 1, 1}, {1, 1, 1}}, -1},
        {"NaN", {{1, 1, 1}, {nan, 1, 1}, {1, 1, 1}}, -1},
    };
    for (const Case& c : cases)
    {
        Transform* levels[3] = {&TransformOf(MakeObject("R")), &TransformOf(MakeObject("M")),
                                &TransformOf(MakeObject("L"))};
        for (int i = 0; i < 3; ++i)
        {
            if (i > 0)
                levels[i]->SetParent(levels[i - 1], kLocalPositionStays);
            levels[i]->SetLocalScale(c.scales[i]);
            // A turn about z mixes the x and y scales in the matrix, so from this level down the
            // diagonal need not equal the product of the scales.
            if (i == c.turned)
                levels[i]->SetLocalRotation(AxisAngleToQuaternion(Vector3f::zAxis, 0.75f));
        }
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f lossy = levels[i]->GetWorldScaleLossy();
            const Matrix3x3f matrix = levels[i]->GetWorldScale3x3();
            for (int axis = 0; axis < 3; ++axis)
            {
                // Bits are compared as integers so that NaN results can match and a lost minus
                // sign on zero is caught.
                uint32_t got, want;
                const float diagonal = matrix.Get(axis, axis);
                std::memcpy(&got, &lossy[axis], sizeof got);
                std::memcpy(&want, &diagonal, sizeof want);
                EXPECT_EQ(got, want) << c.name << ", level " << i << ", axis " << axis;
            }
        }
        // Unturned, every product finite and not zero: the plain products.
        const Vector3f product(c.scales[0].x * c.scales[1].x * c.scales[2].x,
                               c.scales[0].y * c.scales[1].y * c.scales[2].y,
                               c.scales[0].z * c.scales[1].z * c.scales[2].z);
        // Float products depend on the order of multiplication, so the exact comparison below
        // holds only for root times middle times leaf, as written above.
        bool plain = c.turned < 0;
        for (int axis = 0; axis < 3; ++axis)
            plain = plain && std::isfinite(product[axis]) && product[axis] != 0.0f;
        if (plain)
        {
            const Vector3f lossy = levels[2]->GetWorldScaleLossy();
            EXPECT_TRUE(lossy.x == product.x && lossy.y == product.y && lossy.z == product.z) << c.name;
        }
    }
}

TEST_F(TransformHierarchyTest, SettersCompareBeforeNotifying)
{
    Transform& t = TransformOf(MakeRecordedObject("A"));
    t.SetLocalPosition(Vector3f(1, 0, 0));
    ClearEvents();
    t.SetLocalPosition(Vector3f(1, 0, 0));
    // Identity and one are the values a new transform starts with, so these writes change nothing,
    // just like the repeated position.
    t.SetLocalRotation(Quaternionf::identity);
    t.SetLocalScale(Vector3f::one);
    EXPECT_TRUE(Events().empty());
    t.SetLocalScale(Vector3f(3, 3, 3));
    t.SetLocalRotation(Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(EventsOf("A"), Strings({"changed 0xB", "changed 0x2"}));
}

TEST_F(TransformHierarchyTest, FindRelativeFollowsNamesAndDotDot)
{
    GameObject& root = MakeObject("t");
    GameObject& a = MakeObject("a");
    GameObject& b = MakeObject("b");
    // Two objects share the name b on different levels, so the result shows which way a path went:
    // "a/../b" climbs back to the root and finds the outer one, "a/b" finds the inner one.
    GameObject& inner = MakeObject("b");
    TransformOf(a).SetParent(&TransformOf(root));
    TransformOf(b).SetParent(&TransformOf(root));
    TransformOf(inner).SetParent(&TransformOf(a));

    Transform& t = TransformOf(root);
    EXPECT_EQ(t.FindRelative("a/../b", false), &TransformOf(b));
    EXPECT_EQ(t.FindRelative("a/b", false), &TransformOf(inner));
    EXPECT_EQ(t.FindRelative("", false), &t);
    EXPECT_EQ(t.FindRelative("..", false), nullptr);
    EXPECT_EQ(t.FindRelative("A", false), nullptr);
    EXPECT_EQ(TransformOf(a).FindRelative("..", false), &t);
    // Passing true as the second argument leaves out inactive objects, so the same name is found
    // only with false from here on.
    b.SetActive(false);
    EXPECT_EQ(t.FindRelative("b", true), nullptr);
    EXPECT_EQ(t.FindRelative("b", false), &TransformOf(b));
    // The ancestor's own name is left out of the path. With a null ancestor the path runs from the
    // root and includes its name.
    EXPECT_EQ(TransformOf(inner).BuildPathFromAncestor(&t), "a/b");
    EXPECT_EQ(TransformOf(inner).BuildPathFromAncestor(nullptr), "t/a/b");
    EXPECT_EQ(t.BuildPathFromAncestor(&t), "");
    EXPECT_TRUE(TransformOf(inner).IsChildOf(&t));
    EXPECT_FALSE(t.IsChildOf(&TransformOf(inner)));
    EXPECT_EQ(TransformOf(inner).GetDepth(), 2u);
}

TEST_F(TransformHierarchyTest, FindRelativeStopsPast2000Levels)
{
    Transform* deepest = &TransformOf(MakeObject("root"));
    Transform* root = deepest;
    // The chain has 2001 levels below the root, one more than the lookup allows. The longer path
    // below therefore names an object that exists, and its null result can come only from the
    // limit.
    for (int i = 0; i < 2001; ++i)
    {
        Transform* next = &TransformOf(MakeObject("x"));
        next->SetParent(deepest, kLocalPositionStays | kDisableTransformMessages);
        deepest = next;
    }
    std::string path = "x";
    for (int i = 1; i < 2000; ++i)
        path += "/x";
    EXPECT_NE(root->FindRelative(path.c_str(), false), nullptr);
    path += "/x";
    EXPECT_EQ(root->FindRelative(path.c_str(), false), nullptr);
    // The guard leaves the counter balanced.
    EXPECT_NE(root->FindRelative("x/x", false), nullptr);
}

TEST_F(TransformHierarchyTest, AbsolutePathSkipsObjectsWithAFather)
{
    GameObject& root = MakeObject("R");
    GameObject& child = MakeObject("Name");
    TransformOf(child).SetParent(&TransformOf(root));
    // A leading slash ties the first name to a root, and Name has a father. Without the slash a
    // name matches at any level.
    EXPECT_EQ(FindGameObjectWithPath("/Name"), nullptr);
    EXPECT_EQ(FindGameObjectWithPath("Name"), &TransformOf(child));
    EXPECT_EQ(FindGameObjectWithPath("/R/Name"), &TransformOf(child));
    EXPECT_EQ(FindGameObjectWithPath("/"), nullptr);
}

TEST_F(TransformHierarchyTest, LocalEulerAnglesAreBroughtIntoRange)
{
    Transform& t = TransformOf(MakeObject("E"));
    t.SetLocalEulerAngles(Vector3f(0, -90, 0), kOrderZXY);
    Vector3f angles = t.GetLocalEulerAngles(kOrderZXY);
    EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
    // -90 comes back as -90 + 360 = 270. The other two must stay near 0, so rounding noise just
    // below zero may not be wrapped to almost 360.
    EXPECT_NEAR(angles.y, 270.0f, 1e-3f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-3f);
}

TEST_F(TransformHierarchyTest, ConsistencyRepairsValuesAndChildLinks)
{
    GameObject& father = MakeObject("F");
    GameObject& child = MakeObject("C");
    GameObject& other = MakeObject("O");
    Transform& f = TransformOf(father);
    Transform& c = TransformOf(child);
    c.SetParent(&f);
    // Written directly, the list becomes C, C, O, while O's father is not F. The repair has to
    // drop the second C and O, with one report for each.
    f.GetChildrenInternal().push_back(&c);
    f.GetChildrenInternal().push_back(&TransformOf(other));
    f.SetLocalPositionNoNotify(Vector3f(std::nanf(""), 1, INFINITY));
    f.CopyLocalRotationAndScaleNoNotify(Quaternionf(0, 0, 0, 0), Vector3f::one);

    ReportCapture log;
    f.CheckConsistency();
    EXPECT_EQ(f.GetChildCount(), 1);
    // Parts are repaired one by one: the NaN and the infinity become 0 and the valid 1 survives.
    // The all-zero quaternion stands for no rotation and becomes the identity.
    EXPECT_EQ(f.GetLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(f.GetLocalRotation(), Quaternionf::identity);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform child has another parent"), 1);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform child is linked multiple times to parent"), 1);
}

TEST_F(TransformHierarchyTest, ConsistencyBreaksALoopOfFathers)
{
    // As only damaged data links them: A under B under C under A, and D hanging below the loop.
    Transform& a = TransformOf(MakeObject("A"));
    Transform& b = TransformOf(MakeObject("B"));
    Transform& c = TransformOf(MakeObject("C"));
    Transform& d = TransformOf(MakeObject("D"));
    // Each pair is child, then father. Both ends are written by hand, since SetParentInternal does
    // not fill the father's list.
    Transform* links[][2] = {{&a, &b}, {&b, &c}, {&c, &a}, {&d, &a}};
    for (auto& link : links)
    {
        link[0]->SetParentInternal(link[1]);
        link[1]->GetChildrenInternal().push_back(link[0]);
    }
    ReportCapture log;
    // Climbing from D enters the loop and never meets D again, so the check must still end, and
    // must leave D attached because D is not its own ancestor.
    d.CheckConsistency(); // below the loop, not on it
    EXPECT_EQ(d.GetParent(), &a);
    // B is cut from C on both ends, which leaves B as the root with A below it, and C and D below
    // A. The later checks of A and C then find nothing to report, so the count stays at 1.
    b.CheckConsistency();
    EXPECT_EQ(b.GetParent(), nullptr);
    EXPECT_EQ(c.GetChildCount(), 0);
    EXPECT_EQ(
        log.CountContaining("CheckConsistency: Transform is its own ancestor; detached from its parent"), 1);
    a.CheckConsistency();
    c.CheckConsistency();
    EXPECT_EQ(a.GetParent(), &b);
    EXPECT_EQ(c.GetParent(), &a);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(a.GetDepth(), 1u);
}
