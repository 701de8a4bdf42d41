// The title screen: without a tap the next scene is asked for 3.8 s after
// the start (0.5 + 1.0 + 1.0 + 0.6 + 0.7), once, with the cover faded out
// and back in; a tap switches gravity on and pushes every letter away from
// the tap point, and a tap that comes after the leave has begun still
// scatters the letters but does not ask for the scene a second time. As the
// first scene it installs the platform's game services and starts the
// achievements.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/AchievementTracker.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/TitleScreen.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "tests/game/screens/MenuScene.h"
#include "tests/game/support/BridgeEvents.h"
#include <box2d/b2_world.h>

namespace TitleScreenTests
{
namespace
{
using game::MenuLinks;
using game::TitleScreen;
using TavroEngine::Rigidbody2D;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

class TitleScreenScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        m_Title = MakeGameObject("Title")->AddComponent<TitleScreen>();
        m_Title->pieces = pravik::New<System::Collections::Generic::List<Rigidbody2D*>>();
        // Letters left, right and above the centre of the title.
        for (Vector2 at : {Vector2(-1.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 0.5f)})
        {
            TavroEngine::GameObject* letter = MakeGameObject("Letter");
            letter->get_transform()->set_position(Vector3(at.x, at.y, 0.0f));
            auto* body = letter->AddComponent<Rigidbody2D>();
            m_Title->pieces->Add(body);
        }
    }

    void StepPhysics() { GetBox2DWorld()->Step(0.02f, 8, 3); }

    // Frames until the scene is asked for, or the limit passes: the time.
    double RunUntilLoad(double limit)
    {
        double spent = 0.0;
        while (MenuLinks::sceneRequests == 0 && spent < limit)
        {
            Frame();
            spent += kFrame;
        }
        return spent;
    }

    void Tap(float x, float y)
    {
        MouseAt(x, y);
        MouseButton(true);
        Frame();
        MouseButton(false);
        Frame();
    }

    TitleScreen* m_Title = nullptr;
};

TEST_F(TitleScreenScene, TheFirstFrameStartsTheAchievementsAndSignsInOnTheDevice)
{
    BridgeEvents events;
    ASSERT_FALSE(game::AchievementTracker::Initialised);
    Frame();
    EXPECT_NE(pravik::As<game::GameServicesIOS>(game::PlatformBinding::get_GameServices()), nullptr);
    EXPECT_TRUE(game::AchievementTracker::Initialised);
    EXPECT_EQ(UIKitGameServicesCalls().at(0), "NativeAuthenticatePlayer") << "the sign-in was asked";
    events.Deliver();
    events.Deliver(); // the achievement descriptions load before the sign-in is reported
    EXPECT_TRUE(game::AchievementTracker::IsSignedIn()) << "the device's sign-in, allowed by default";
}

TEST_F(TitleScreenScene, WithoutATapTheNextSceneIsAskedForOnceAt3Point8Seconds)
{
    const double took = RunUntilLoad(6.0);
    ASSERT_EQ(MenuLinks::sceneRequests, 1);
    EXPECT_NEAR(took, 3.8, 0.05);
    EXPECT_EQ(System::String::ToUtf8(MenuLinks::lastScene), TitleScreen::kNextScene);
    // No gravity while the title stands.
    EXPECT_EQ(m_Physics2D->GetGravity().y, 0.0f);
    RunFor(2.0);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
}

TEST_F(TitleScreenScene, ATapAtTheCentreBlowsEveryLetterStraightAwayAndLeavesAtOnce)
{
    RunFor(0.2);
    // The centre of the scene's 640 x 960 screen.
    Tap(320.0f, 480.0f);
    EXPECT_TRUE(m_Title->tapped);
    EXPECT_FLOAT_EQ(m_Physics2D->GetGravity().y, -10.0f);
    // Gravity off for the check of the push alone.
    m_Physics2D->SetGravity(Vector2f(0.0f, 0.0f));
    StepPhysics();
    const Vector2 left = m_Title->pieces->get_Item(0)->get_velocity();
    const Vector2 right = m_Title->pieces->get_Item(1)->get_velocity();
    const Vector2 up = m_Title->pieces->get_Item(2)->get_velocity();
    EXPECT_LT(left.x, 0.0f);
    EXPECT_NEAR(left.y, 0.0f, 1e-4f);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_NEAR(right.y, 0.0f, 1e-4f);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-4f);
    // The leave alone remains: 0.6 s and the 0.7 s fade from the tap.
    const double took = RunUntilLoad(3.0);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    EXPECT_NEAR(took, 1.3, 0.05);
}

TEST_F(TitleScreenScene, ATapAfterTheLeaveHasBegunScattersButAsksForTheSceneOnce)
{
    RunFor(3.0); // past 2.5 s: the intro has started the leave
    Tap(100.0f, 100.0f);
    EXPECT_TRUE(m_Title->tapped);
    RunFor(3.0);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    // A second tap is not handled at all.
    Tap(480.0f, 320.0f);
    RunFor(2.0);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
}

} // namespace
} // namespace TitleScreenTests
