/*
 * Checks how rectangles follow from anchors, size, pivot and father, and which events changes
 * send. Each test builds its rectangles with MakeRect, whose recorder logs events under the
 * object's name. Rectangles are expressed relative to the pivot point, so a centred pivot gives
 * negative corners.
 */
#include "SceneTest.h"

#include "runtime/scene/AddComponent.h"
#include "runtime/scene/RectTransform.h"

namespace
{
RectTransform& MakeRect(const char* name)
{
    // The null ends the list of class names. The "MeshFilter" entry adds the recorder that the
    // event checks need.
    GameObject* go = CreateGameObject(name, "RectTransform", "MeshFilter", nullptr);
    return *static_cast<RectTransform*>(go->FindTransform());
}
} // namespace

using RectTransformTest = SceneTest;

TEST_F(RectTransformTest, NewRectTransformHasTheDefaultRectangle)
{
    RectTransform& rect = MakeRect("R");
    // With a centred pivot the corner is half the size away: -0.5 * 100 = -50.
    EXPECT_EQ(rect.GetRect(), Rectf(-50, -50, 100, 100));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(rect.GetSendChangedMessages());
}

TEST_F(RectTransformTest, StretchingChildFillsItsFather)
{
    RectTransform& father = MakeRect("F");
    father.SetSizeDelta(Vector2f(200, 100));
    father.SetAnchoredPosition(Vector2f(0, 0));
    EXPECT_EQ(father.GetRect(), Rectf(-100, -50, 200, 100));
    RectTransform& child = MakeRect("C");
    child.SetParent(&father, kLocalPositionStays);
    // Anchors at 0 and 1 span the whole father, and the size delta is added to that span: 200 * (1
    // - 0) + 0 = 200 wide.
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    EXPECT_EQ(child.GetRect().width, 200.0f);
    EXPECT_EQ(child.GetRect().height, 100.0f);
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(0, 0, 0));

    ClearEvents();
    father.SetSizeDelta(Vector2f(300, 100));
    std::vector<std::string> dimensions;
    for (const std::string& e : Events())
        if (e.find("dimensions") != std::string::npos)
            dimensions.push_back(e);
    // The child hears of the change before its father, once each.
    EXPECT_EQ(dimensions, Strings({"C:dimensions", "F:dimensions"}));
    EXPECT_EQ(child.GetRect().width, 300.0f);
}

TEST_F(RectTransformTest, SettersIgnoreChangesWithinTheTolerance)
{
    RectTransform& rect = MakeRect("R");
    // Reading the rectangle first settles any pending calculation, so its events are cleared
    // rather than blamed on the setter.
    rect.GetRect();
    ClearEvents();
    // The change is about 0.00005, within the tolerance, so the old value is kept and nothing is
    // sent.
    rect.SetSizeDelta(Vector2f(100.00005f, 100));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    struct Case
    {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: near 0 a gap of 0.00009 already counts as different,
    // while at a million 0.5 is still equal.
    const Case cases[] = {
        {0, 7e-5f, true}, {0, 9e-5f, false}, {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(RectValuesApproximatelyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchors)
{
    RectTransform& rect = MakeRect("R");
    rect.GetRect();
    rect.SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(10, 0));
    EXPECT_EQ(rect.Recalculate() & 1, 0);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(10, 0, 0));
    rect.SetPivot(Vector2f(0, 0));
    // The pivot point stays where the anchors put it; the rectangle moves around it.
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(10, 0, 0));
    // With the pivot at the corner the rectangle starts at 0 instead of -50.
    EXPECT_EQ(rect.GetRect(), Rectf(0, 0, 100, 100));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(10, 0));
}

TEST_F(RectTransformTest, RemovedRectTransformTellsItsHierarchy)
{
    RectTransform& father = MakeRect("F");
    RectTransform& child = MakeRect("C");
    child.SetParent(&father);
    ClearEvents();
    father.Deactivate(kWillDestroySingleComponentDeactivate);
    // Here the father comes first, the reverse of the order for dimension changes.
    EXPECT_EQ(Events(), Strings({"F:rect removed", "C:rect removed"}));
}

TEST_F(RectTransformTest, ReparentingKeepingWorldValuesKeepsTheRectangle)
{
    RectTransform& father = MakeRect("F");
    father.SetSizeDelta(Vector2f(400, 400));
    RectTransform& child = MakeRect("C");
    child.SetAnchoredPosition(Vector2f(30, 20));
    // Read before the move, as reparenting rewrites the local values.
    Vector3f world = child.GetPosition();
    Rectf before = child.GetRect();
    ASSERT_TRUE(child.SetParent(&father, kWorldPositionStays));
    // The position is recomputed relative to the new father, so rounding is allowed; the size has
    // to match exactly.
    EXPECT_NEAR(child.GetPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(child.GetPosition().y, world.y, 1e-4f);
    EXPECT_EQ(child.GetRect().width, before.width);
    EXPECT_EQ(child.GetRect().height, before.height);
}
