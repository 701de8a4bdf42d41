// Rectangle transforms through the bridge's natives on the real scene:
// edge insets, sizing against the anchors and the parent, corners, the
// layout flips and the screen-point helpers without a camera.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/core/RectTransform.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace SceneTests
{
namespace
{
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using ManagedRect = TavroEngine::RectTransform;
using TavroEngine::RectTransformUtility;

// Make records what it creates and TearDown destroys it, so a test can stop at a failed assertion
// without leaving objects in the scene.
class RectTransformScene : public SceneTest
{
protected:
    void TearDown() override
    {
        // IDs are kept instead of pointers because an object may be gone by now, for example a
        // child destroyed along with its parent. The lookup then finds nothing and the entry is
        // skipped.
        for (int32_t id : m_Made)
            if (::Object* object = FindLiveObjectByInstanceID(id))
                DestroyObjectWithChecks(object, true);
        SceneTest::TearDown();
    }

    // A game object of that transform class, under `parent` when given.
    template <typename T = ManagedRect>
    T* Make(const char* transformClass, TavroEngine::Transform* parent = nullptr)
    {
        ::GameObject* gameObject = CreateGameObject("rect", transformClass, nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        // The cast must fit the class that was named: "RectTransform" goes with the default type,
        // while a plain "Transform" needs the type to be given.
        auto* managed = pravik::Cast<T>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(gameObject->FindTransform())));
        if (parent != nullptr)
            managed->SetParent(parent, false);
        return managed;
    }

    std::vector<int32_t> m_Made;
};

// Compares each component with a small tolerance, since the values come out of float arithmetic.
void ExpectVector(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(RectTransformScene, EdgeInsetsSetTheAnchorsTheSizeAndThePositionOfOneAxis)
{
    ManagedRect* rect = Make("RectTransform");
    rect->set_pivot(Vector2(0.5f, 0.5f));
    rect->set_anchorMin(Vector2(0.2f, 0.3f));
    rect->set_anchorMax(Vector2(0.6f, 0.7f));
    // The top edge puts both y anchors at 1. The pivot lies half the size below the inset, so y is
    // -(10 + 50 * 0.5) = -35. The x anchors stay at 0.2 and 0.6.
    rect->SetInsetAndSizeFromParentEdge(ManagedRect::Edge::Top, 10, 50);
    ExpectVector(rect->get_anchorMin(), Vector2(0.2f, 1.0f));
    ExpectVector(rect->get_anchorMax(), Vector2(0.6f, 1.0f));
    EXPECT_NEAR(rect->get_sizeDelta().y, 50.0f, 1e-5f);
    EXPECT_NEAR(rect->get_anchoredPosition().y, -35.0f, 1e-5f);

    rect->set_pivot(Vector2(0.0f, 0.0f));
    // With the pivot on the left edge the position equals the inset: 10 + 50 * 0 = 10.
    rect->SetInsetAndSizeFromParentEdge(ManagedRect::Edge::Left, 10, 50);
    EXPECT_NEAR(rect->get_anchoredPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(rect->get_anchorMax().x, 0.0f, 1e-5f);
    rect->SetInsetAndSizeFromParentEdge(ManagedRect::Edge::Right, 10, 50);
    // Measured from the right, the pivot is the whole width away: -(10 + 50 * 1) = -60.
    EXPECT_NEAR(rect->get_anchoredPosition().x, -60.0f, 1e-5f);
    // Any other edge works as Left.
    rect->SetInsetAndSizeFromParentEdge(static_cast<ManagedRect::Edge>(9), 4, 20);
    EXPECT_NEAR(rect->get_anchoredPosition().x, 4.0f, 1e-5f);
    // The Right call before this had moved the anchor to the other side, so 0 shows that the
    // unknown edge really set it.
    EXPECT_NEAR(rect->get_anchorMin().x, 0.0f, 1e-5f);
}

TEST_F(RectTransformScene, SizingWithTheCurrentAnchorsCountsOnlyARectangleParent)
{
    ManagedRect* parent = Make("RectTransform");
    parent->set_sizeDelta(Vector2(300, 80));
    ManagedRect* child = Make("RectTransform", parent);
    child->set_anchorMin(Vector2(0, 0.5f));
    child->set_anchorMax(Vector2(1, 0.5f));
    child->SetSizeWithCurrentAnchors(ManagedRect::Axis::Horizontal, 100);
    // The anchors span the full parent width of 300, and the size is stored relative to that span:
    // 100 - 300 * (1 - 0) = -200. Adding the span back gives the width of 100 checked next.
    EXPECT_NEAR(child->get_sizeDelta().x, -200.0f, 1e-4f);
    EXPECT_NEAR(child->get_rect().width, 100.0f, 1e-4f);

    // A parent that is no rectangle counts as having no size, so although the anchors are
    // stretched the size is 100 - 0 * 1 = 100.
    TavroEngine::Transform* plain = Make<TavroEngine::Transform>("Transform");
    ManagedRect* underPlain = Make("RectTransform", plain);
    underPlain->set_anchorMin(Vector2(0, 0));
    underPlain->set_anchorMax(Vector2(1, 1));
    underPlain->SetSizeWithCurrentAnchors(ManagedRect::Axis::Horizontal, 100);
    EXPECT_NEAR(underPlain->get_sizeDelta().x, 100.0f, 1e-5f);

    // Kept to show that the bad axis is refused before anything is written.
    Vector2 before = underPlain->get_sizeDelta();
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { underPlain->SetSizeWithCurrentAnchors(static_cast<ManagedRect::Axis>(2), 5); }),
              "IndexOutOfRangeException");
    ExpectVector(underPlain->get_sizeDelta(), before);
}

TEST_F(RectTransformScene, OffsetsAndCornersFollowTheRectangle)
{
    ManagedRect* rect = Make("RectTransform");
    rect->set_sizeDelta(Vector2(100, 50));
    rect->set_pivot(Vector2(0.5f, 0.5f));
    auto* corners = pravik::Array<Vector3>::New(4);
    rect->GetLocalCorners(corners);
    // The corners run bottom left, top left, top right, bottom right. With a centred pivot they
    // lie at half the size: 100 / 2 = 50 and 50 / 2 = 25.
    const Vector3 expected[] = {{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(corners->Data()[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(corners->Data()[i].y, expected[i].y, 1e-5f) << i;
    }
    rect->set_position(Vector3(5, 6, 7));
    rect->GetWorldCorners(corners);
    // Corner 2 is the top right one, so x is 50 + 5 = 55.
    EXPECT_NEAR(corners->Data()[2].x, 55.0f, 1e-4f);
    EXPECT_NEAR(corners->Data()[2].z, 7.0f, 1e-4f);

    ReportCapture reports;
    // Four corners do not fit in three elements, so the call reports and writes nothing, not even
    // the first ones. The null array after it gives the second report.
    auto* shortArray = pravik::Array<Vector3>::New(3);
    rect->GetLocalCorners(shortArray);
    rect->GetWorldCorners(nullptr);
    EXPECT_EQ(reports.Count(), 2u);
    EXPECT_EQ(shortArray->Data()[0].x, 0.0f);

    // An offset set to what it is changes nothing.
    rect->set_anchoredPosition(Vector2(0, 0));
    // Works out the current lower left offset by hand: 0 - 100 * 0.5 = -50 and 0 - 50 * 0.5 = -25.
    Vector2 offsetMin =
        rect->get_anchoredPosition() - Vector2::Scale(rect->get_sizeDelta(), rect->get_pivot());
    rect->set_offsetMin(offsetMin);
    ExpectVector(rect->get_sizeDelta(), Vector2(100, 50));
    // The upper offset was (50, 25). Moving x to 60 while the lower one stays at -50 makes the
    // width 110; y is unchanged, and so is the height.
    rect->set_offsetMax(Vector2(60, 25));
    ExpectVector(rect->get_sizeDelta(), Vector2(110, 50));
}

TEST_F(RectTransformScene, FlipsTurnChildrenFirstAndKeepPositioningOnlyTurnsThePivot)
{
    ManagedRect* rect = Make("RectTransform");
    ManagedRect* child = Make("RectTransform", rect);
    rect->set_pivot(Vector2(0.25f, 0.5f));
    rect->set_anchoredPosition(Vector2(10, 5));
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(0.5f, 1));
    child->set_anchoredPosition(Vector2(3, 0));
    // On axis 0 the pivot becomes 1 - 0.25 = 0.75 and x changes sign. The anchors are mirrored and
    // trade places: the new minimum is 1 - 0.5 and the new maximum 1 - 0. The y values are not
    // touched.
    RectTransformUtility::FlipLayoutOnAxis(rect, 0, false, true);
    ExpectVector(rect->get_pivot(), Vector2(0.75f, 0.5f));
    ExpectVector(rect->get_anchoredPosition(), Vector2(-10, 5));
    ExpectVector(rect->get_anchorMin(), Vector2(0.5f, 0));
    ExpectVector(rect->get_anchorMax(), Vector2(1, 1));
    // Children always flip their positions.
    ExpectVector(child->get_anchoredPosition(), Vector2(-3, 0));

    // With positioning kept, the pivot turns back to 0.25 while the position stays. The call is
    // not recursive, so the child is left alone too.
    RectTransformUtility::FlipLayoutOnAxis(rect, 0, true, false);
    ExpectVector(rect->get_pivot(), Vector2(0.25f, 0.5f));
    ExpectVector(rect->get_anchoredPosition(), Vector2(-10, 5));

    EXPECT_EQ(
        managed_tests::RaisedClass([&] { RectTransformUtility::FlipLayoutOnAxis(rect, 2, false, true); }),
        "IndexOutOfRangeException");
    ExpectVector(child->get_anchoredPosition(), Vector2(-3, 0)); // nothing changed

    // Unequal sides are needed to see the swap: 100 by 40 becomes 40 by 100. The position is not
    // swapped, because positioning is kept.
    rect->set_sizeDelta(Vector2(100, 40));
    RectTransformUtility::FlipLayoutAxes(rect, true, false);
    ExpectVector(rect->get_sizeDelta(), Vector2(40, 100));
    ExpectVector(rect->get_anchoredPosition(), Vector2(-10, 5));
    // There is nothing to check afterwards: the null rectangle passes if the call returns without
    // raising.
    RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
}

TEST_F(RectTransformScene, ScreenPointsWithoutACameraLookAlongZ)
{
    // Without a camera the screen point is used directly as x and y, and the ray starts at z -100
    // and looks towards positive z.
    TavroEngine::Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(10, 20));
    EXPECT_EQ(ray.get_origin().x, 10.0f);
    EXPECT_EQ(ray.get_origin().y, 20.0f);
    EXPECT_EQ(ray.get_origin().z, -100.0f);
    EXPECT_EQ(ray.get_direction().z, 1.0f);

    ManagedRect* rect = Make("RectTransform");
    rect->set_sizeDelta(Vector2(100, 100));
    rect->set_position(Vector3(0, 0, 5));
    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(10, 20), nullptr, local));
    // The ray meets the plane of the rectangle at (10, 20, 5). Taking away the position (0, 0, 5)
    // leaves (10, 20), as nothing is turned or scaled.
    ExpectVector(local, Vector2(10, 20));

    // Turned edge-on, the plane is parallel to the ray: no point.
    rect->Rotate(0, 90, 0);
    // Starts from ones so that the zeros below prove that the failed call cleared its output.
    Vector3 world(1, 1, 1);
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(10, 20), nullptr, world));
    EXPECT_EQ(world.x, 0.0f);
    EXPECT_EQ(world.z, 0.0f);
}

// The engine's reapply request reaches the listeners, none is no call.
ManagedRect* g_Reapplied = nullptr;
// The delegate is built from a plain function without a target object, so what it receives has to
// be kept in a global.
void Reapply(ManagedRect* driven)
{
    g_Reapplied = driven;
}

TEST_F(RectTransformScene, TheReapplyEventReachesItsListenersUntilRemoved)
{
    ManagedRect* rect = Make("RectTransform");
    // Sent before anyone listens: the empty event must be skipped and not called.
    ManagedRect::SendReapplyDrivenProperties(rect);
    // The same delegate is kept for the removal further down, which has to find the one that was
    // added.
    auto* handler = pravik::NewDelegate<ManagedRect::ReapplyDrivenProperties, &Reapply>();
    ManagedRect::add_reapplyDrivenProperties(handler);
    ManagedRect::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(g_Reapplied, rect);
    // Reset so that a call after the removal would be noticed.
    g_Reapplied = nullptr;
    ManagedRect::remove_reapplyDrivenProperties(handler);
    ManagedRect::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(g_Reapplied, nullptr);
    // The event is static and outlives the test, so it has to be empty again, or the listener
    // would carry over into later tests.
    EXPECT_EQ(ManagedRect::s_reapplyDrivenProperties, nullptr);
}

} // namespace
} // namespace SceneTests
