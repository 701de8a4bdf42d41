// The battle's timed markers: none outside a battle or with the overlays
// hidden; a live marker off the box around the camera blinks at the box's
// edge pointing at its place, one in view or expired is hidden; a restart
// brings an expired one back; off-view markers of the noticed types raise
// one notice per two seconds of real time however many there are.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/MarkerView.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/traps/TrapScene.h"

namespace GameTests
{
// A HUD that notes the lines it is asked to show.
class NoticeHud final : public game::HudController
{
    PRAVIK_OBJECT(NoticeHud, game::HudController)
public:
    void Ctor() { game::HudController::Ctor(); }
    // Keeps what a notice says as its index, a space and its text, so index 1 gives "1 " followed
    // by the text. The colour is dropped, and nothing is passed on to the base HUD.
    void ShowLine(System::String* text, int32_t index, TavroEngine::Color) override
    {
        lines.push_back(std::to_string(index) + " " + System::String::ToUtf8(text));
    }
    // Static, so the tests can read the notices without holding the HUD object. The lines outlive
    // each scene, which is why SetUp clears them.
    static std::vector<std::string> lines;
};
std::vector<std::string> NoticeHud::lines;

namespace
{
pravik::MethodInfo kNoticeHudMethods[] = {
    PRAVIK_CTOR(NoticeHud, game::kPublicMethod),
    PRAVIK_METHOD(NoticeHud, ShowLine, game::kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(NoticeHud, {.image = game::kGameImage,
                                .nameSpace = "GameTests",
                                .name = "NoticeHud",
                                .methods = kNoticeHudMethods});
} // namespace GameTests

namespace MarkerTests
{
namespace
{
using game::MarkerManager;
using game::MarkerView;
using GameTests::NoticeHud;
using TavroEngine::Vector2;

class MarkerTest : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        NoticeHud::lines.clear();
        game::GameGlobals::EnsureConstructed();
        game::GameGlobals::overlaysHidden = false;
        // The recorder takes the place of the HUD's instance, so each notice raised during a test
        // ends up in NoticeHud::lines.
        game::HudController::Instance = MakeGameObject("Hud")->AddComponent<NoticeHud>();
        // AddMarker answers -1 until the battle has started, so every test begins inside one.
        m_Flow->battleStarted = true;
        TavroEngine::GameObject* prefab = DrawnPrefab("Marker");
        auto* view = prefab->AddComponent<MarkerView>();
        view->sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(prefab, m_Collection, 0);
        m_Markers = MakeGameObject("Markers")->AddComponent<MarkerManager>();
        m_Markers->markerPrefab = prefab;
        prefab->SetActive(false);
    }
    void TearDown() override
    {
        // Both instances are static and point at objects of this scene. They are cleared before
        // the base tears it down, so the next test does not start with pointers to the old
        // objects.
        MarkerManager::Instance = nullptr;
        game::HudController::Instance = nullptr;
        TrapScene::TearDown();
    }
    // Frames of `step` with the HUD's update of the markers (camera at the
    // origin) and each view's blink.
    void Run(double seconds, double step = 0.05)
    {
        // Adding 0.5 rounds to the nearest count: 0.15 / 0.05 comes out just below 3 in doubles,
        // and plain truncation would run two frames instead of three.
        for (int i = 0; i < int(seconds / step + 0.5); ++i)
        {
            Frame(step);
            // Placing and hiding come before the blink, so a view hidden in this frame is skipped
            // by the loop below. The game time passed in is the one before this step, since
            // gameTime advances last.
            m_Markers->UpdateMarkers(m_Flow->get_GameTime(), m_CameraX, 0.0f);
            for (auto entry : *m_Markers->views)
                if (entry.value->get_gameObject()->get_activeSelf())
                    entry.value->Update();
            // The flow's clock is moved by hand. With m_Scale at 0 it stands still while Frame
            // goes on stepping, which is how a test pauses the battle.
            m_Flow->gameTime += float(step) * m_Scale;
        }
    }
    MarkerView* View(int32_t id) { return m_Markers->views->get_Item(id); }
    bool Shown(int32_t id) { return View(id)->get_gameObject()->get_activeSelf(); }
    TavroEngine::Vector3 At(int32_t id) { return View(id)->get_transform()->get_localPosition(); }
    // The turn is read from the sprite's transform, while At reads the view's own: the view is
    // moved and the sprite inside it is rotated.
    float Turn(int32_t id) { return View(id)->sprite->get_transform()->get_localEulerAngles().z; }
    float Alpha(int32_t id) { return View(id)->sprite->GetColor().a; }

    MarkerManager* m_Markers = nullptr;
    float m_CameraX = 0.0f;
    float m_Scale = 1.0f;
};

TEST_F(MarkerTest, NoMarkerOutsideABattleOrWithTheOverlaysHidden)
{
    m_Flow->battleStarted = false;
    // Both refusals are tried with the same arguments that succeed below, so only the flag can be
    // the cause of the -1.
    EXPECT_EQ(MarkerManager::AddMarker(1, Vector2(5.0f, 0.0f), 3.0f), -1);
    m_Flow->battleStarted = true;
    game::GameGlobals::overlaysHidden = true;
    EXPECT_EQ(MarkerManager::AddMarker(1, Vector2(5.0f, 0.0f), 3.0f), -1);
    game::GameGlobals::overlaysHidden = false;
    const int32_t id = MarkerManager::AddMarker(1, Vector2(5.0f, 0.0f), 3.0f);
    EXPECT_GE(id, 0);
    EXPECT_EQ(MarkerManager::AddMarker(2, Vector2(5.0f, 0.0f), 3.0f), id + 1);
    // A caller that kept -1 restarts nothing.
    EXPECT_NO_THROW(MarkerManager::RestartMarker(-1, 3.0f));
    // Markers and views are two tables under the same id, and removal has to empty both. Run walks
    // the views, so an entry left there would still be updated.
    m_Markers->RemoveMarker(id);
    EXPECT_FALSE(m_Markers->markers->ContainsKey(id));
    EXPECT_FALSE(m_Markers->views->ContainsKey(id));
}

TEST_F(MarkerTest, AnOffViewMarkerSitsAtTheBoxEdgePointingAtItsPlace)
{
    struct Case
    {
        Vector2 place;
        bool shown;
        float x, y, turn;
    };
    // The box reaches 0.85 sideways and 0.75 up and down from the camera. Each axis is clamped
    // alone, so (5, 5) sits at (0.85, 0.75), but the turn follows the direction from the camera to
    // the place, 45 degrees, plus 90. A place exactly on the edge, x = 0.85, already counts as off
    // view.
    for (Case c : {Case{Vector2(5.0f, 5.0f), true, 0.85f, 0.75f, 45.0f + 90.0f},
                   Case{Vector2(0.85f, 0.0f), true, 0.85f, 0.0f, 90.0f},
                   Case{Vector2(0.0f, -2.0f), true, 0.0f, -0.75f, 0.0f},
                   Case{Vector2(0.84f, 0.74f), false, 0.0f, 0.0f, 0.0f}})
    {
        const int32_t id = MarkerManager::AddMarker(3, c.place, 3.0f);
        Run(0.05);
        EXPECT_EQ(Shown(id), c.shown) << c.place.x << "," << c.place.y;
        if (c.shown)
        {
            EXPECT_NEAR(At(id).x, c.x, 1e-5f) << c.place.x << "," << c.place.y;
            EXPECT_NEAR(At(id).y, c.y, 1e-5f) << c.place.x << "," << c.place.y;
            // Brings the angle into 0 to 360 before comparing, so a reading of -225 matches 135.
            EXPECT_NEAR(std::fmod(Turn(id) + 360.0f, 360.0f), c.turn, 1e-3f) << c.place.x << "," << c.place.y;
        }
        m_Markers->RemoveMarker(id);
    }
    EXPECT_TRUE(NoticeHud::lines.empty()) << "type 3 raises no notice";
}

TEST_F(MarkerTest, AMarkerFadesInThenBlinksAndGoesWhenItExpiresOrComesIntoView)
{
    const int32_t id = MarkerManager::AddMarker(3, Vector2(3.0f, 0.0f), 1.0f);
    Run(0.15);
    EXPECT_TRUE(Shown(id));
    EXPECT_NEAR(Alpha(id), 0.5f, 0.1f) << "half of its 0.3 s fade-in";
    // 0.35 s in all, just past the 0.3 s fade-in, so the alpha is close to full.
    Run(0.2);
    EXPECT_GT(Alpha(id), 0.9f);
    Run(0.3);
    EXPECT_LT(Alpha(id), 0.7f) << "blinking out over half a second";
    // 1.15 s in all, beyond the marker's lifetime of 1 s.
    Run(0.5);
    EXPECT_FALSE(Shown(id)) << "expired after its second";
    // The id stays valid after expiry: the same view comes back and fades in from the start, about
    // 0.05 / 0.3 = 0.17 after one frame.
    MarkerManager::RestartMarker(id, 1.0f);
    Run(0.05);
    EXPECT_TRUE(Shown(id));
    EXPECT_LT(Alpha(id), 0.3f) << "a fresh fade-in";
    // The camera moves onto the marker's place while most of its second is left, so it is hidden
    // for being in view and not for having expired.
    m_CameraX = 3.0f;
    Run(0.05);
    EXPECT_FALSE(Shown(id)) << "in view";
}

TEST_F(MarkerTest, TwoOffViewMarkersRaiseOneNoticeEveryTwoSecondsEvenWhilePaused)
{
    // The 100 s lifetimes outlast all the runs below, so neither marker expires and only the wait
    // limits the notices.
    MarkerManager::AddMarker(1, Vector2(5.0f, 0.0f), 100.0f);
    MarkerManager::AddMarker(1, Vector2(-5.0f, 0.0f), 100.0f);
    Run(0.05);
    ASSERT_EQ(NoticeHud::lines.size(), 1u);
    EXPECT_EQ(NoticeHud::lines[0], std::string("1 ") + MarkerManager::kAttackNotice);
    // Still inside the two seconds. If each of the two markers ran the wait down, it would be over
    // after about one second and a second line would be here.
    Run(1.8);
    EXPECT_EQ(NoticeHud::lines.size(), 1u) << "the wait runs once a frame, not once a marker";
    Run(0.3);
    EXPECT_EQ(NoticeHud::lines.size(), 2u);
    // Both clocks have to stop: the engine's through the time scale, and the flow's game time
    // through m_Scale in Run.
    SetTimeScale(0.0f);
    m_Scale = 0.0f;
    Run(2.1);
    EXPECT_EQ(NoticeHud::lines.size(), 3u) << "on real time";
    MarkerManager::AddMarker(2, Vector2(0.0f, 5.0f), 100.0f);
    Run(2.1);
    EXPECT_EQ(NoticeHud::lines.back(), std::string("1 ") + MarkerManager::kAttackNotice)
        << "the first marker off view is the one told";
}

} // namespace
} // namespace MarkerTests
