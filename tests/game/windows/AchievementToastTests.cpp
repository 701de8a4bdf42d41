// The achievement toast: unlocks of one frame shown one after another, each
// held 5 s of unscaled time, the next 0.1 s after the hide, one popup for
// all of them, gone once the queue is empty.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/windows/AchievementToastPopup.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/traps/TrapScene.h"

namespace AchievementToastTests
{
namespace
{
using game::AchievementToastPopup;

constexpr double kFrame = 1.0 / 60.0;

class ToastTest : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        AchievementToastPopup::Reset();
        TavroEngine::GameObject* prefabs = MakeGameObject("Prefabs");
        prefabs->SetActive(false);
        TavroEngine::GameObject* toast = MakeGameObject("Toast", prefabs);
        auto* panel = toast->AddComponent<AchievementToastPopup>();
        panel->animation = game::UIPanelAnimation::Scale;
        panel->body = MakeGameObject("Body", toast);
        m_Resources.Add(AchievementToastPopup::kPrefabPath, toast);
    }
    void TearDown() override
    {
        AchievementToastPopup::Reset();
        TrapScene::TearDown();
    }
    static int32_t Waiting() { return AchievementToastPopup::GetPending()->get_Count(); }
    static bool Exists()
    {
        return TavroEngine::Object::op_Inequality(AchievementToastPopup::Instance, nullptr);
    }
    static bool Shown() { return Exists() && AchievementToastPopup::Instance->IsShown(); }
};

TEST_F(ToastTest, ThreeUnlocksInOneFrameShowInTurnFiveSecondsEachATenthApart)
{
    AchievementToastPopup::Enqueue(4);
    AchievementToastPopup* popup = AchievementToastPopup::Instance;
    ASSERT_TRUE(Exists());
    AchievementToastPopup::Enqueue(9);
    AchievementToastPopup::Enqueue(21);
    EXPECT_EQ(AchievementToastPopup::Instance, popup) << "one popup for all";
    EXPECT_EQ(Waiting(), 2) << "the first is on screen";

    // Each held 5 s from its show, hidden in 0.4 s, the next taken at once
    // and grown after 0.1 s: a new toast every 5.5 s.
    const struct
    {
        double at;
        int32_t waiting;
        const char* body; // "full", "shrinking", "none" or "growing"
    } steps[] = {
        {4.95, 2, "full"},  {5.2, 2, "shrinking"},  {5.45, 1, "none"},  {5.6, 1, "growing"},
        {10.35, 1, "full"}, {10.6, 1, "shrinking"}, {10.85, 0, "none"}, {11.0, 0, "growing"},
        {15.75, 0, "full"}, {16.1, 0, "shrinking"},
    };
    double time = 0.0;
    for (const auto& step : steps)
    {
        for (; time < step.at; time += kFrame)
            Frame(kFrame);
        ASSERT_TRUE(Exists()) << step.at;
        EXPECT_EQ(AchievementToastPopup::Instance, popup) << step.at;
        EXPECT_EQ(Waiting(), step.waiting) << step.at;
        const float scale = popup->body->get_transform()->get_localScale().x;
        const std::string body = scale == 0.0f ? "none" : std::abs(scale - 1.0f) < 1e-3f ? "full" : "partial";
        const std::string expected =
            std::string(step.body) == "none" || std::string(step.body) == "full" ? step.body : "partial";
        EXPECT_EQ(body, expected) << step.at << " " << step.body;
    }
    Run(0.3, kFrame);
    EXPECT_FALSE(Exists()) << "destroyed after the last";

    // A later unlock makes a new popup.
    AchievementToastPopup::Enqueue(3);
    EXPECT_TRUE(Exists());
    EXPECT_EQ(Waiting(), 0);
}

} // namespace
} // namespace AchievementToastTests
