// The map's pan and zoom: the smallest zoom raised on a screen that is not
// 16:9, the pan range of a zoom, a pinch clamped at the largest zoom plus
// its margin that springs back once the fingers lift, the drag threshold
// that keeps a tap from counting as a drag, the glide after a drag, the
// animations to a point and a zoom, and the view kept for the next visit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/screens/MapPanZoom.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Camera.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/game/screens/MenuScene.h"

namespace MapPanZoomTests
{
namespace
{
using game::MapPanZoom;
using TavroEngine::Vector3;

constexpr int32_t kBegan = 0, kMoved = 1, kEnded = 3;

// The application's answers with a landscape screen of 960 x 640 pixels.
class LandscapeHooks final : public PathResources
{
public:
    int32_t GetScreenWidth() override { return 960; }
    int32_t GetScreenHeight() override { return 640; }
};

class MapScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        m_Landscape = std::make_unique<LandscapeHooks>();
        m_Landscape->byPath = m_Resources.byPath;
        pravik::EnsureClassConstructed(pravik::ClassOf<MapPanZoom>());
        MapPanZoom::savedZoom = 0.0f;
        // The main camera: orthographic, 2.7 units high on the 960 x 640
        // screen (about 0.0042 units a pixel).
        ::GameObject* eye = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
        eye->SetTag(5);
        ::Camera* native = eye->QueryComponent<::Camera>();
        eye->QueryComponent<::Transform>()->SetPosition(Vector3f(0, 0, -10));
        native->SetOrthographic(true);
        native->SetOrthographicSize(1.35f);
        m_Root = MakeGameObject("MapRoot")->get_transform();
        m_Map = MakeGameObject("Map")->AddComponent<MapPanZoom>();
        m_Map->mapRoot = m_Root;
        Frame();
    }
    void TearDown() override
    {
        MapPanZoom::savedZoom = 0.0f;
        m_Landscape.reset();
        SetApplicationPlatform(&m_Resources);
        MenuScene::TearDown();
    }

    std::unique_ptr<LandscapeHooks> m_Landscape;

    // Two fingers `gap` pixels apart about the centre, moved by `step`
    // each (apart when positive) in this frame.
    void Pinch(float gap, float step)
    {
        Touch(0, kMoved, 480.0f - gap / 2, 320.0f, -step, 0.0f);
        Touch(1, kMoved, 480.0f + gap / 2, 320.0f, step, 0.0f);
        Frame();
    }

    TavroEngine::Transform* m_Root = nullptr;
    MapPanZoom* m_Map = nullptr;
};

TEST_F(MapScene, AFourByThreeScreenRaisesTheSmallestZoomAndSixteenByNineKeepsIt)
{
    auto* map = MakeGameObject("Other")->AddComponent<MapPanZoom>();
    map->FitToScreen(2048, 1536);
    EXPECT_NEAR(map->minZoom, 1.0f + 384.0f / 1152.0f, 1e-5f);
    EXPECT_NEAR(map->heightZoomBase, map->minZoom, 1e-6f);
    EXPECT_FLOAT_EQ(map->widthZoomBase, 1.0f);

    auto* wide = MakeGameObject("Wide")->AddComponent<MapPanZoom>();
    wide->FitToScreen(1920, 1080);
    EXPECT_FLOAT_EQ(wide->minZoom, 1.0f);
    EXPECT_FLOAT_EQ(wide->widthZoomBase, 1.0f);
    EXPECT_FLOAT_EQ(wide->heightZoomBase, 1.0f);
    // W(z) = 5.6 z - 4.8 and H(z) = 3.5 z - 2.7 with both bases 1.
    EXPECT_NEAR(wide->RangeWidth(1.5f), 5.6f * 1.5f - 4.8f, 1e-5f);
    EXPECT_NEAR(wide->RangeHeight(1.5f), 3.5f * 1.5f - 2.7f, 1e-5f);
}

TEST_F(MapScene, APinchPastTheLargestZoomStopsAt1Point8AndSpringsBackTo1Point5)
{
    Touch(0, kBegan, 400, 320);
    Touch(1, kBegan, 560, 320);
    Frame();
    for (int i = 0; i < 40; ++i)
        Pinch(160.0f + 40.0f * float(i), 20.0f);
    EXPECT_FLOAT_EQ(m_Map->get_Zoom(), 1.8f);
    EXPECT_TRUE(m_Map->IsBusy());
    EXPECT_FLOAT_EQ(m_Root->get_localScale().x, 1.8f);
    ClearTouches();
    float last = m_Map->get_Zoom();
    for (int i = 0; i < 300; ++i)
    {
        Frame();
        EXPECT_LE(m_Map->get_Zoom(), last);
        EXPECT_GE(m_Map->get_Zoom(), 1.5f);
        last = m_Map->get_Zoom();
    }
    EXPECT_NEAR(m_Map->get_Zoom(), 1.5f, 1e-3f);
}

TEST_F(MapScene, ATouchThatBarelyMovesIsATapAndALongerOneDragsAndGlides)
{
    m_Map->ZoomTo(1.5f); // room to pan
    RunFor(1.2);
    Touch(0, kBegan, 480, 320);
    Frame();
    Touch(0, kMoved, 484, 320); // about 0.017 units
    Frame();
    EXPECT_FALSE(m_Map->IsBusy());
    EXPECT_FLOAT_EQ(m_Root->get_localPosition().x, 0.0f);
    Touch(0, kEnded, 484, 320);
    Frame();
    ClearTouches();
    Frame();

    Touch(0, kBegan, 480, 320);
    Frame();
    for (int i = 1; i <= 5; ++i)
    {
        Touch(0, kMoved, 480.0f + 20.0f * float(i), 320);
        Frame();
    }
    EXPECT_TRUE(m_Map->IsBusy());
    const float dragged = m_Root->get_localPosition().x;
    EXPECT_GT(dragged, 0.0f);
    Touch(0, kEnded, 580, 320);
    Frame();
    ClearTouches();
    Frame();
    const float released = m_Root->get_localPosition().x;
    // It glides on, more slowly each frame, and stays in the pan range.
    Frame();
    const float step1 = m_Root->get_localPosition().x - released;
    Frame();
    const float step2 = m_Root->get_localPosition().x - released - step1;
    EXPECT_GT(step1, 0.0f);
    EXPECT_LT(step2, step1);
    EXPECT_NEAR(step2 / step1, 1.0f - 0.1f * 60.0f * float(kFrame), 1e-3f);
    RunFor(3.0);
    EXPECT_LE(m_Root->get_localPosition().x, m_Map->RangeWidth(m_Map->get_Zoom()) / 2.0f + 1e-5f);
}

TEST_F(MapScene, MoveAndZoomAnimationsTakeOneSecondAndTheViewIsKeptForTheNextVisit)
{
    m_Map->ZoomTo(1.5f);
    RunFor(0.5);
    EXPECT_GT(m_Map->get_Zoom(), 1.0f);
    EXPECT_LT(m_Map->get_Zoom(), 1.5f);
    RunFor(0.7);
    EXPECT_NEAR(m_Map->get_Zoom(), 1.5f, 1e-3f);
    m_Map->MoveTo(-0.5f, 0.2f);
    RunFor(1.2);
    EXPECT_NEAR(m_Root->get_localPosition().x, -0.5f, 1e-3f);
    EXPECT_NEAR(m_Root->get_localPosition().y, 0.2f, 1e-3f);
    Frame();
    // A new screen in the same run shows the map as it was left.
    TavroEngine::Transform* root = MakeGameObject("NextRoot")->get_transform();
    auto* next = MakeGameObject("Next")->AddComponent<MapPanZoom>();
    next->mapRoot = root;
    Frame();
    EXPECT_NEAR(next->get_Zoom(), m_Map->get_Zoom(), 1e-4f);
    EXPECT_NEAR(root->get_localPosition().x, -0.5f, 1e-3f);
}

TEST_F(MapScene, ATouchOnAWindowOfLayer5DoesNotDragUnlessItIsTheMapsOwnCollider)
{
    TavroEngine::GameObject* window = MakeGameObject("Window");
    window->set_layer(5);
    window->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(10.0f, 10.0f, 0.5f));
    EXPECT_TRUE(MapPanZoom::IsTouchBlocked(Vector3(480.0f, 320.0f, 0.0f)));
    window->set_name(System::String::New(std::string(MapPanZoom::kMapMarker).append("_ground").c_str()));
    EXPECT_FALSE(MapPanZoom::IsTouchBlocked(Vector3(480.0f, 320.0f, 0.0f)));
    window->set_layer(0); // other layers never block
    window->set_name(System::String::New("Window"));
    EXPECT_FALSE(MapPanZoom::IsTouchBlocked(Vector3(480.0f, 320.0f, 0.0f)));
    window->set_layer(22);
    Touch(0, kBegan, 480, 320);
    Frame();
    EXPECT_FALSE(m_Map->touchDown);
}

} // namespace
} // namespace MapPanZoomTests
