// The toolkit camera's scale and placement rules, its projection over a real
// engine camera, its upgrade and its anchors.
#include <gtest/gtest.h>

#include <cmath>

#include "game/toolkit2d/camera/px2dCameraAnchor.h"
#include "game/toolkit2d/sprites/px2dPixelPerfectHelper.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace CameraTests
{
namespace
{
using game::px2dCamera;
using game::px2dCameraAnchor;
using game::px2dCameraSetup;
using game::px2dResolutionOverride;
using TavroEngine::Camera;
using TavroEngine::GameObject;
using TavroEngine::Vector2;

// Puts toolkit cameras beside real engine cameras in a test scene and compares their computed
// numbers with values worked out by hand. The scale, offset and layer checks call static functions
// that are given a root camera or look through the registered ones, while the projection and
// anchor checks first build a projection and then read the extents it leaves on the camera.
// Inheritance, zoom limits, the version upgrade and the pixel perfect helper follow on the same
// scene. Cameras and the helper are kept in statics, so the fixture clears those after each test;
// the layer test depends on a list that holds only its own cameras.
class ToolkitCamera : public GameSceneTest
{
protected:
    void TearDown() override
    {
        // These statics outlive a test. They are dropped before the base class takes the scene
        // down, so that no pointer to a camera or helper of this scene reaches the next test.
        px2dCamera::s_PrimaryCamera = nullptr;
        // The list can still be null here: the pixel perfect test, for one, adds no toolkit
        // camera.
        if (px2dCamera::s_AllCameras != nullptr)
            px2dCamera::s_AllCameras->Clear();
        game::px2dPixelPerfectHelper::s_SharedInstance = nullptr;
        GameSceneTest::TearDown();
    }
    // A game object with an engine camera and a toolkit camera beside it.
    static px2dCamera* MakeCamera(const char* name)
    {
        // The engine camera goes on first, so it is already there when the toolkit camera is
        // added. The upgrade test leaves it out on purpose to get the report.
        GameObject* holder = MakeGameObject(name);
        holder->AddComponent<Camera>();
        return holder->AddComponent<px2dCamera>();
    }
    // Starts from the default override and changes only the two rules. Placement 1 centres the
    // picture; placement 0 takes the override's own pixel offset.
    static px2dResolutionOverride* Rule(int32_t scaleRule, int32_t placement = 1)
    {
        px2dResolutionOverride* rule = px2dResolutionOverride::NewDefault();
        rule->scaleRule = scaleRule;
        rule->placement = placement;
        return rule;
    }
};

TEST_F(ToolkitCamera, ScaleRulesOverTheNativeSize)
{
    px2dCamera* root = MakeCamera("root"); // 960 x 640
    // Ratios are taken against 960 x 640. Rule 1 uses the width alone (480 / 960 = 0.5, whatever
    // the height), rule 2 the height alone, rule 4 each axis by itself. Rule 3 takes the smaller
    // ratio: 1024 / 960 = 1.067 against 768 / 640 = 1.2. Rule 7 takes the larger: 1920 / 960 = 2
    // against 1. Rule 5 takes the smaller and steps it down to a whole number, or below 1 to a
    // power of two. Rules 0 and 6 and the unknown 42 leave the scale at 1.
    const struct
    {
        int32_t rule;
        float width, height;
        Vector2 expected;
    } cases[] = {
        {3, 1024, 768, Vector2(1024.0f / 960, 1024.0f / 960)}, // narrower than native: fit the width
        {3, 1136, 640, Vector2(1, 1)},                         // wider: fit the height
        {1, 480, 100, Vector2(0.5f, 0.5f)},
        {2, 100, 320, Vector2(0.5f, 0.5f)},
        {4, 480, 1280, Vector2(0.5f, 2.0f)},
        {5, 2592, 1728, Vector2(2, 2)},     // fits at 2.7: stepped down to 2
        {5, 672, 448, Vector2(0.5f, 0.5f)}, // fits at 0.7: the power of two below
        {6, 10, 10, Vector2(1, 1)},
        {7, 1920, 640, Vector2(2, 2)},
        {0, 10, 10, Vector2(1, 1)},
        {42, 10, 10, Vector2(1, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Vector2 scale = px2dCamera::OverrideScale(root, Rule(c.rule), c.width, c.height);
        EXPECT_FLOAT_EQ(scale.x, c.expected.x);
        EXPECT_FLOAT_EQ(scale.y, c.expected.y);
    }
    // Without an override the scale stays at 1 instead of failing on the null.
    Vector2 none = px2dCamera::OverrideScale(root, nullptr, 10, 10);
    EXPECT_EQ(none.x, 1.0f);
    // Centred placement: nothing to move with the origin at the centre...
    Vector2 offset = px2dCamera::OverrideOffset(root, Rule(3), 1024.0f / 960, 1024.0f / 960, 1024, 768);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);
    // ...half the spare pixels, halves to even, with it at the bottom-left.
    root->GetSetup()->originMode = 0;
    // The spare pixels are 955 - 960 = -5 and 643 - 640 = 3; half of each is taken with its sign
    // turned. Rounding halves away from zero would also give -2 for y but 3 for x, so it is x that
    // pins the rounding to even.
    offset = px2dCamera::OverrideOffset(root, Rule(6), 1, 1, 955, 643);
    EXPECT_EQ(offset.x, 2.0f);  // 2.5 to the even 2
    EXPECT_EQ(offset.y, -2.0f); // -1.5 to the even -2
    // With placement 0 the screen size plays no part: the result is offsetPixels with both signs
    // turned.
    px2dResolutionOverride* placed = Rule(6, 0);
    placed->offsetPixels = Vector2(3, -4);
    offset = px2dCamera::OverrideOffset(root, placed, 1, 1, 10, 10);
    EXPECT_EQ(offset.x, -3.0f);
    EXPECT_EQ(offset.y, 4.0f);
}

TEST_F(ToolkitCamera, OverridesMatchBySizeAspectOrAnything)
{
    // The aspect numbers are left at their defaults, which behave as 4:3. 1024 / 768 and 2048 /
    // 1536 are both 1.333, while 1136 / 640 is 1.775.
    px2dResolutionOverride* aspect = px2dResolutionOverride::NewDefault();
    aspect->matchRule = 1;
    EXPECT_TRUE(aspect->Matches(1024, 768));
    EXPECT_TRUE(aspect->Matches(2048, 1536));
    EXPECT_FALSE(aspect->Matches(1136, 640));
    // An exact match compares width with width and height with height, so the same size turned on
    // its side does not match.
    px2dResolutionOverride* exact = px2dResolutionOverride::NewDefault();
    exact->matchRule = 0;
    exact->matchWidth = 640;
    exact->matchHeight = 960;
    EXPECT_TRUE(exact->Matches(640, 960));
    EXPECT_FALSE(exact->Matches(960, 640));
    // An unknown rule matches nothing, even where the stored size is equal.
    exact->matchRule = 9;
    EXPECT_FALSE(exact->Matches(640, 960));
}

TEST_F(ToolkitCamera, TheOrthographicProjectionCoversTheScreenInWorldUnits)
{
    px2dCamera* camera = MakeCamera("board");
    Camera* engine = camera->GetEngineCamera();
    ASSERT_NE(engine, nullptr);
    // Besides returning the matrix, this call sets the extents that GetVisibleExtents hands out
    // below, so it has to come first.
    TavroEngine::Matrix4x4 m =
        camera->BuildOverrideProjection(camera, px2dResolutionOverride::NewDefault(), 1024, 768, false);
    // Centred, 100 pixels per unit, scaled by 1024 / 960: the screen spans
    // 10.24 units over a scale of 1.0667.
    TavroEngine::Rect visible = camera->GetVisibleExtents();
    // 10.24 / 1.0667 is 9.6, the native width again, because the width is the axis the default
    // override fits here. The left edge is half of that, -4.8, as the origin is centred.
    EXPECT_NEAR(visible.x, -5.12f / (1024.0f / 960), 1e-4f);
    EXPECT_NEAR(visible.width, 10.24f / (1024.0f / 960), 1e-4f);
    EXPECT_NEAR(camera->GetNativeExtents().width, 9.6f, 1e-4f);
    EXPECT_NEAR(camera->GetNativeExtents().x, -4.8f, 1e-4f);
    // Two clip units over the visible width: 2 / 9.6 = 0.2083.
    EXPECT_NEAR(m.m00, (1024.0f / 960) * 2 / 10.24f, 1e-5f);
    EXPECT_NEAR(m.m03, 0.0f, 1e-5f);
    EXPECT_EQ(m.m33, 1.0f);
    // The depth row is built from the engine camera's own clip planes, so the expected value is
    // derived from them and not written as a constant.
    float n = engine->get_nearClipPlane();
    float f = engine->get_farClipPlane();
    EXPECT_NEAR(m.m22, -2 / (f - n), 1e-7f);

    // Half a texel comes only from the pair 5 and 30; changing either number gives no offset.
    EXPECT_EQ(px2dCamera::HalfTexelOffset(5, 30), 0.5f);
    EXPECT_EQ(px2dCamera::HalfTexelOffset(5, 40), 0.0f);
    EXPECT_EQ(px2dCamera::HalfTexelOffset(8, 30), 0.0f);
    // The turn needs 21 as the first number; the second then picks its direction.
    EXPECT_EQ(px2dCamera::OrientationTurn(21, 3), -90.0f);
    EXPECT_EQ(px2dCamera::OrientationTurn(21, 4), 90.0f);
    EXPECT_EQ(px2dCamera::OrientationTurn(8, 3), 0.0f);
}

TEST_F(ToolkitCamera, ZoomPixelSizesTheRootAndTheLayersItSees)
{
    px2dCamera* root = MakeCamera("root");
    px2dCamera* child = MakeCamera("child");
    child->SetInheritFrom(root);
    EXPECT_EQ(child->GetRootCamera(), root);
    // One unit over 100 pixels. The distance of 123 has no effect on an orthographic camera.
    EXPECT_FLOAT_EQ(child->PixelSizeAtDistance(123), 0.01f);
    // In this mode viewHeightUnits counts as half the height, so a pixel is 2 x 3.2 / 640 units.
    // Only the root is changed; the child reads the value through it.
    root->GetSetup()->sizeMode = 1;
    root->GetSetup()->viewHeightUnits = 3.2f;
    EXPECT_FLOAT_EQ(child->PixelSizeAtDistance(1), 3.2f * 2 / 640);
    game::px2dPixelScaleSettings* settings = game::px2dPixelScaleSettings::ForCamera(child);
    EXPECT_EQ(settings->scaleKind, 0);
    EXPECT_EQ(settings->viewHalfHeight, 3.2f);
    // A chain that comes back on itself ends at the asking camera.
    px2dCamera* loopA = MakeCamera("a");
    px2dCamera* loopB = MakeCamera("b");
    loopA->SetInheritFrom(loopB);
    loopB->SetInheritFrom(loopA);
    {
        ReportCapture log;
        EXPECT_EQ(loopA->GetRootCamera(), loopA);
        EXPECT_TRUE(log.Contains("inherits its setup in a loop"));
    }

    // The setter holds the zoom at 0.01 or above, which keeps the division in GetZoomScale away
    // from zero.
    child->SetZoom(0);
    EXPECT_EQ(child->GetZoom(), 0.01f);
    child->SetZoom(0.0001f);
    EXPECT_EQ(child->GetZoom(), 0.01f);
    // Writing the field goes round the setter's limit. GetZoomScale has its own: 1 / 0.0001 would
    // be 10000 and is held at 1000.
    child->zoomLevel = 0.0001f;
    EXPECT_FLOAT_EQ(child->GetZoomScale(), 1000.0f);
    child->SetZoomScale(4);
    EXPECT_EQ(child->GetZoom(), 0.25f);

    EXPECT_EQ(px2dCamera::FirstCameraSeeingLayer(5), root); // every layer, in waking order
    // The root now sees layer 3 alone, so for layer 5 the search passes it and stops at the next
    // camera in waking order.
    root->GetEngineCamera()->set_cullingMask(1 << 3);
    EXPECT_EQ(px2dCamera::FirstCameraSeeingLayer(5), child);
    EXPECT_EQ(px2dCamera::FirstCameraSeeingLayer(35), root); // layer 35 is bit 3
}

TEST_F(ToolkitCamera, AnOldCameraIsUpgradedOnceAndAMissingEngineCameraIsReported)
{
    px2dCamera* camera = MakeCamera("old");
    // A stored camera of version 0 is imitated by hand: an override with the size -1 by -1 under
    // matchRule 0, which the upgrade turns into matchRule 2.
    camera->cameraVersion = 0;
    camera->overrides->Data()[0]->matchWidth = -1;
    camera->overrides->Data()[0]->matchHeight = -1;
    camera->overrides->Data()[0]->matchRule = 0;
    {
        ReportCapture log;
        camera->UpgradeCamera();
        EXPECT_TRUE(log.Contains("upgraded from version 0"));
    }
    EXPECT_EQ(camera->cameraVersion, px2dCamera::kCurrentCameraVersion);
    // A new camera has 100 pixels per unit and a centred origin, as the projection test relies on.
    // The upgrade sets 1 and the bottom-left origin instead.
    EXPECT_EQ(camera->GetSetup()->pixelsPerUnit, 1.0f);
    EXPECT_EQ(camera->GetSetup()->originMode, 0);
    EXPECT_EQ(camera->overrides->Data()[0]->matchRule, 2);
    EXPECT_EQ(static_cast<int32_t>(camera->GetEngineCamera()->get_hideFlags()), 3);

    // Capturing starts before the component is added, so the report is caught whether it comes
    // from adding it or from asking for the engine camera.
    ReportCapture log;
    px2dCamera* bare = MakeGameObject("bare")->AddComponent<px2dCamera>();
    EXPECT_EQ(bare->GetEngineCamera(), nullptr);
    EXPECT_TRUE(log.Contains("has no engine camera"));
}

TEST_F(ToolkitCamera, AnchorsConvertTheirLegacyCornerAndSitOnTheVisibleArea)
{
    px2dCamera* camera = MakeCamera("view");
    // At the native size the scale is 1, so the visible area runs from -4.8 to 4.8 and from -3.2
    // to 3.2. The anchor is placed against these extents.
    camera->BuildOverrideProjection(camera, px2dResolutionOverride::NewDefault(), 960, 640, false);
    px2dCameraAnchor* anchor = MakeGameObject("corner")->AddComponent<px2dCameraAnchor>();
    // Reading the anchor point converts the old number, here 1 to 7, and leaves -1 behind so that
    // it is not converted again.
    anchor->legacyAnchor = 1;
    EXPECT_EQ(anchor->GetAnchorPoint(), 7);
    EXPECT_EQ(anchor->legacyAnchor, -1);
    anchor->legacyAnchor = 4;
    EXPECT_EQ(anchor->GetAnchorPoint(), 4);

    anchor->SetAnchorCamera(camera->GetEngineCamera());
    anchor->SetAnchorPoint(8); // top right
    // Offsets are in pixels, at 100 to the unit: the top right corner (4.8, 3.2) moves to (4.7,
    // 3.0).
    anchor->SetOffsetPixels(Vector2(-10, -20));
    anchor->PlaceNow();
    TavroEngine::Vector3 placed = anchor->get_transform()->get_localPosition();
    EXPECT_NEAR(placed.x, 4.8f - 0.1f, 1e-4f);
    EXPECT_NEAR(placed.y, 3.2f - 0.2f, 1e-4f);
}

TEST_F(ToolkitCamera, ThePixelPerfectScaleFollowsTheCamerasKind)
{
    GameObject* holder = MakeGameObject("eye");
    Camera* engine = holder->AddComponent<Camera>();
    engine->set_orthographic(true);
    engine->set_orthographicSize(5);
    auto* helper = holder->AddComponent<game::px2dPixelPerfectHelper>();
    // Setup copies the camera's state into the offset and slope, so it has to be called again
    // after the camera changes. An orthographic camera gives its size as the offset and no slope.
    helper->Setup();
    EXPECT_FLOAT_EQ(helper->scaleOffset, 5.0f);
    EXPECT_EQ(helper->scaleSlope, 0.0f);
    EXPECT_TRUE(helper->IsOrthographic());
    engine->set_orthographic(false);
    // Half of 90 degrees has a tangent of 1, which is the slope. The eye stands 10 in front of z =
    // 0, so the offset there is 10 x 1.
    engine->set_fieldOfView(90);
    holder->get_transform()->set_position(TavroEngine::Vector3(0, 0, -10));
    helper->Setup();
    EXPECT_NEAR(helper->scaleSlope, 1.0f, 1e-5f);
    EXPECT_NEAR(helper->scaleOffset, 10.0f, 1e-4f);
    // tan(30 degrees) x 2 = 1.1547; the sign of the distance is dropped.
    EXPECT_NEAR(game::px2dPixelPerfectHelper::ScaleForPerspective(60, -2), 1.1547f, 1e-4f);
    EXPECT_EQ(game::px2dPixelPerfectHelper::GetInstance(), helper);
}

} // namespace
} // namespace CameraTests
