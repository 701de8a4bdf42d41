// Hit tests, rounding offsets and pixel snapping against hand-placed rect
// transforms.
#include <cmath>

#include "runtime/ui/RectTransformUtility.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
using RectTransformUtilityTest = CanvasTest;

// A free rect transform of 100 x 100 around its pivot at the origin: its
// world rectangle is (-50, -50) to (50, 50).
RectTransform& Square(GameObject& object)
{
    // The cast holds because MakeObject gives its objects a RectTransform.
    RectTransform& rect = *static_cast<RectTransform*>(object.FindTransform());
    rect.SetSizeDelta(Vector2f(100, 100));
    return rect;
}
} // namespace

TEST_F(RectTransformUtilityTest, APointOnTheEdgeCountsAndOneJustOutsideDoesNot)
{
    RectTransform& square = Square(MakeObject("Square", nullptr));
    // The edges at +50 and -50 both count as inside, and 0.01 beyond either is outside. With no
    // camera the screen point is compared with the world rectangle directly.
    const struct
    {
        Vector2f point;
        bool inside;
    } cases[] = {
        {Vector2f(0, 0), true},    {Vector2f(50, 0), true},        {Vector2f(-50, 50), true},
        {Vector2f(0, -50), true},  {Vector2f(50.01f, 0), false},   {Vector2f(0, -50.01f), false},
        {Vector2f(60, 60), false}, {Vector2f(49.9f, 49.9f), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectangleContainsScreenPoint(&square, c.point, nullptr), c.inside)
            << c.point.x << ", " << c.point.y;
    EXPECT_FALSE(RectangleContainsScreenPoint(nullptr, Vector2f(0, 0), nullptr));

    // Moved and stretched, the test follows the world corners.
    square.SetLocalPosition(Vector3f(200, 0, 0));
    // Scaling works around the pivot at (200, 0): 100 x 2 wide and 100 x 0.5 high covers x 100 to
    // 300 and y -25 to 25. So (299, 0) is inside and (200, 30) is above the top edge.
    square.SetLocalScale(Vector3f(2, 0.5f, 1));
    EXPECT_TRUE(RectangleContainsScreenPoint(&square, Vector2f(299, 0), nullptr));
    EXPECT_FALSE(RectangleContainsScreenPoint(&square, Vector2f(200, 30), nullptr));
}

TEST_F(RectTransformUtilityTest, TheRoundingOffsetSumsEachParentsRoundingBelowTheCanvas)
{
    GameObject& canvasObject = MakeObject("Canvas", nullptr);
    GameObject& outer = MakeObject("Outer", &canvasObject);
    GameObject& inner = MakeObject("Inner", &outer);
    GameObject& element = MakeObject("Element", &inner);
    // The canvas gets a fraction of its own to show that the walk stops below it: if it counted, x
    // at scale 1 would be -0.7 - 0.3 = -1.0.
    canvasObject.FindTransform()->SetLocalPosition(Vector3f(0.3f, 0.3f, 0));
    outer.FindTransform()->SetLocalPosition(Vector3f(10.2f, 3.6f, 0));
    inner.FindTransform()->SetLocalPosition(Vector3f(0.5f, -1.25f, 0));
    const struct
    {
        float scale;
        Vector2f expected;
    } cases[] = {
        // x: (10 - 10.2) + (0 - 0.5), halves round down; y: (4 - 3.6) + (-1 + 1.25).
        {1.0f, Vector2f(-0.7f, 0.65f)},
        // x: (20 - 20.4) + (1 - 1); y: (7 - 7.2) + (-3 + 2.5), all over 2.
        {2.0f, Vector2f(-0.2f, -0.35f)},
    };
    for (const auto& c : cases)
    {
        // Positions are multiplied by the scale before rounding and the sum is divided by it
        // again, so the offset comes back in the parents' own units.
        const Vector3f offset =
            GetRoundingOffset(*element.FindTransform(), canvasObject.FindTransform(), c.scale);
        EXPECT_NEAR(offset.x, c.expected.x, 1e-4f) << c.scale;
        EXPECT_NEAR(offset.y, c.expected.y, 1e-4f) << c.scale;
        EXPECT_EQ(offset.z, 0.0f);
    }
}

TEST_F(RectTransformUtilityTest, PointsSnapToTheOverlayPixelGridOnly)
{
    Canvas& canvas = MakeCanvas("UI");
    GameObject& element = MakeObject("Element", &ObjectOf(canvas));
    element.FindTransform()->SetLocalPosition(Vector3f(10.3f, -4.6f, 0));
    // Places the overlay canvas at the middle of the 800 x 600 screen, (400, 300). The element
    // then sits at (410.3, 295.4), and the nearest whole pixel, (410, 295), is (-0.3, -0.4) away.
    UpdateFrame();
    const Vector2f snapped = PixelAdjustPoint(Vector2f(0, 0), element.FindTransform(), &canvas);
    EXPECT_NEAR(snapped.x, -0.3f, 1e-3f);
    EXPECT_NEAR(snapped.y, -0.4f, 1e-3f);

    // In world space there is no pixel grid to snap to, so the point comes back untouched and can
    // be compared exactly.
    canvas.SetRenderMode(kWorldSpace);
    const Vector2f unsnapped = PixelAdjustPoint(Vector2f(0.25f, 0.5f), element.FindTransform(), &canvas);
    EXPECT_EQ(unsnapped.x, 0.25f);
    EXPECT_EQ(unsnapped.y, 0.5f);
}

TEST_F(RectTransformUtilityTest, AFlattenedElementKeepsItsPointAndRectUnsnapped)
{
    Canvas& canvas = MakeCanvas("UI");
    GameObject& element = MakeObject("Element", &ObjectOf(canvas));
    RectTransform& rect = RectOf(*element.FindTransform());
    rect.SetSizeDelta(Vector2f(10.5f, 10.5f));
    // A zero x scale leaves the transform without an inverse, so a point snapped on screen could
    // not be brought back to local space; dividing by that zero would give infinities or NaN.
    rect.SetLocalScale(Vector3f(0, 1, 1));
    UpdateFrame();
    const Vector2f point = PixelAdjustPoint(Vector2f(1.25f, 2.75f), &rect, &canvas);
    EXPECT_EQ(point.x, 1.25f);
    EXPECT_EQ(point.y, 2.75f);
    const Rectf adjusted = PixelAdjustRect(&rect, &canvas);
    // 10.5 is not a whole number of pixels, so an unchanged width shows that the rectangle was not
    // snapped.
    EXPECT_EQ(adjusted.width, 10.5f);
    EXPECT_FALSE(std::isnan(adjusted.x));
}
