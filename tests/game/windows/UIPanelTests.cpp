// The panel base: its defaults, the slide and growth with their overshoot,
// the hooks in order, requests at the wrong time, the dimmer's fade and
// click, the delay on game time, and the easing curves.
#include <gtest/gtest.h>

#include <string>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/windows/Easing.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/traps/TrapScene.h"

namespace GameTests
{

// Notes each hook in a text of plain memory (no managed reference).
class RecordingPanel final : public game::UIPanel
{
    PRAVIK_OBJECT(RecordingPanel, game::UIPanel)
public:
    void Ctor() { game::UIPanel::Ctor(); }
    void OnShow(bool firstTime) override { s_Log += firstTime ? "show(first) " : "show "; }
    void OnShowAnimationBegin() override { s_Log += "moving "; }
    void OnShown() override
    {
        s_Log += "shown ";
        // Ignored: the panel is still busy inside its own hook.
        if (hideWhenShown)
            Hide();
    }
    void OnHideAnimationBegin() override { s_Log += "leaving "; }
    void OnHidden() override { s_Log += "hidden "; }

    bool hideWhenShown;
    static std::string s_Log;
};
std::string RecordingPanel::s_Log;

namespace
{
pravik::FieldInfo kRecordingPanelFields[] = {
    PRAVIK_FIELD(RecordingPanel, hideWhenShown, pravik::kFieldPublic),
};
pravik::MethodInfo kRecordingPanelMethods[] = {PRAVIK_CTOR(RecordingPanel, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(RecordingPanel, {.image = game::kGameImage,
                                     .nameSpace = "GameTests",
                                     .name = "RecordingPanel",
                                     .fields = kRecordingPanelFields,
                                     .methods = kRecordingPanelMethods});

} // namespace GameTests

namespace UIPanelTests
{
namespace
{
using game::EaseType;
using game::Easing;
using game::UIPanelAnimation;
using GameTests::RecordingPanel;
using TavroEngine::Vector3;

constexpr double kFrame = 1.0 / 60.0;

class PanelTest : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        RecordingPanel::s_Log.clear();
        TavroEngine::GameObject* holder = MakeGameObject("Panel");
        m_Panel = holder->AddComponent<RecordingPanel>();
        m_Body = MakeGameObject("Body", holder);
        m_Body->get_transform()->set_localPosition(Vector3(0.5f, 0.25f, -1.0f));
        m_Panel->body = m_Body;
        TavroEngine::GameObject* shade = MakeGameObject("Dimmer", holder);
        m_Panel->dimmer = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(shade, m_Collection, 0);
        m_Panel->animation = UIPanelAnimation::Slide;
        holder->SetActive(false);
    }
    void TearDown() override
    {
        RecordingPanel::s_Log.clear();
        TrapScene::TearDown();
    }
    float BodyY() { return m_Body->get_transform()->get_localPosition().y; }
    float BodyScale() { return m_Body->get_transform()->get_localScale().x; }
    float DimmerAlpha() { return m_Panel->dimmer->GetColor().a; }
    // Frames until `seconds` of the clock have passed.
    void RunFrames(double seconds) { Run(seconds, kFrame); }

    RecordingPanel* m_Panel = nullptr;
    TavroEngine::GameObject* m_Body = nullptr;
};

TEST_F(PanelTest, APanelStartsWithTheDefaultTimingsAndNoBodyOrDimmer)
{
    auto* plain = MakeGameObject("Plain")->AddComponent<game::UIPanel>();
    EXPECT_FLOAT_EQ(plain->duration, 0.4f);
    EXPECT_FLOAT_EQ(plain->settleTime, 0.1f);
    EXPECT_FLOAT_EQ(plain->overshoot, 0.1f);
    EXPECT_TRUE(plain->useUnscaledTime);
    EXPECT_TRUE(plain->dimBackground);
    EXPECT_FALSE(plain->busy);
    EXPECT_FALSE(plain->initialised);
    EXPECT_EQ(plain->animation, UIPanelAnimation::None);
    EXPECT_EQ(plain->body, nullptr);
    EXPECT_EQ(plain->dimmer, nullptr);
}

TEST_F(PanelTest, ASlideDropsPastItsRestAndSettlesThenDipsAndLeavesUpwards)
{
    m_Panel->ShowAnimated(true, 0.0f);
    EXPECT_TRUE(m_Panel->IsShown());
    EXPECT_TRUE(m_Panel->busy);
    EXPECT_FLOAT_EQ(m_Panel->restY, 0.25f);
    // The first step ran at once, from 3.8 above the rest.
    EXPECT_GT(BodyY(), 0.25f + 3.0f);
    EXPECT_FLOAT_EQ(m_Body->get_transform()->get_localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(m_Body->get_transform()->get_localPosition().z, -1.0f);

    // 0.38 below the rest at 0.3 s and at rest at 0.4 s, each within a
    // frame: the lowest point and the first frame at rest.
    double time = 0.0;
    double lowestAt = 0.0;
    double restingAt = -1.0;
    float lowest = BodyY();
    while (time < 0.6)
    {
        Frame(kFrame);
        time += kFrame;
        if (BodyY() < lowest - 1e-6f)
        {
            lowest = BodyY();
            lowestAt = time;
        }
        if (restingAt < 0.0 && !m_Panel->busy)
            restingAt = time;
    }
    EXPECT_NEAR(lowest, 0.25f - 0.38f, 1e-5f);
    EXPECT_NEAR(lowestAt, 0.3, kFrame * 1.01);
    EXPECT_NEAR(restingAt, 0.4, kFrame * 1.01);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f);
    EXPECT_EQ(RecordingPanel::s_Log, "show(first) moving shown ");

    RecordingPanel::s_Log.clear();
    m_Panel->Hide();
    EXPECT_TRUE(m_Panel->busy);
    RunFrames(0.1);
    EXPECT_NEAR(BodyY(), 0.25f - 0.38f, 0.02f);
    EXPECT_TRUE(m_Panel->IsShown());
    RunFrames(0.3);
    Frame(kFrame);
    EXPECT_FALSE(m_Panel->IsShown());
    EXPECT_FALSE(m_Panel->busy);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f + 3.8f);
    EXPECT_EQ(RecordingPanel::s_Log, "leaving hidden ");

    // The next show reports a later show and starts from the same rest.
    RecordingPanel::s_Log.clear();
    m_Panel->ShowAnimated(true, 0.0f);
    RunFrames(0.45);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f);
    EXPECT_EQ(RecordingPanel::s_Log, "show moving shown ");
}

TEST_F(PanelTest, AGrowthOvershootsToOnePointOneAndShrinksThroughItToNothing)
{
    m_Panel->animation = UIPanelAnimation::Scale;
    m_Panel->ShowAnimated(true, 0.0f);
    float largest = BodyScale();
    for (int i = 0; i < 30; ++i)
    {
        Frame(kFrame);
        largest = std::max(largest, BodyScale());
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(BodyScale(), 1.0f);
    EXPECT_FLOAT_EQ(m_Body->get_transform()->get_localScale().z, 1.0f);

    m_Panel->Hide();
    largest = BodyScale();
    for (int i = 0; i < 30; ++i)
    {
        Frame(kFrame);
        largest = std::max(largest, BodyScale());
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(BodyScale(), 0.0f);
    EXPECT_FALSE(m_Panel->IsShown());
}

TEST_F(PanelTest, RequestsAtTheWrongTimeChangeNothing)
{
    // A hide of a hidden panel: nothing but the initialisation.
    m_Panel->Hide();
    EXPECT_TRUE(m_Panel->initialised);
    EXPECT_FALSE(m_Panel->IsShown());
    EXPECT_EQ(RecordingPanel::s_Log, "");

    // The first show after that is not the first any more.
    m_Panel->ShowAnimated(false, 0.0f);
    EXPECT_EQ(RecordingPanel::s_Log, "show moving ");
    // A show of a busy, shown panel keeps even its dimming choice.
    m_Panel->ShowAnimated(true, 0.0f);
    EXPECT_FALSE(m_Panel->dimBackground);
    // A hide while it still moves is dropped, not queued.
    m_Panel->Hide();
    RunFrames(0.5);
    EXPECT_TRUE(m_Panel->IsShown());
    EXPECT_EQ(RecordingPanel::s_Log, "show moving shown ");
    m_Panel->Show(true);
    EXPECT_FALSE(m_Panel->dimBackground);
    EXPECT_EQ(RecordingPanel::s_Log, "show moving shown ");

    // A hide from inside OnShown finds the panel still busy.
    m_Panel->Hide();
    RunFrames(0.5);
    m_Panel->hideWhenShown = true;
    RecordingPanel::s_Log.clear();
    m_Panel->Show(true);
    RunFrames(0.5);
    EXPECT_TRUE(m_Panel->IsShown());
    EXPECT_EQ(RecordingPanel::s_Log, "show moving shown ");
}

TEST_F(PanelTest, WithoutAnimationTheDimmerAndHooksActAtOnce)
{
    m_Panel->animation = UIPanelAnimation::None;
    m_Panel->dimmer->SetColor(TavroEngine::Color(0.2f, 0.3f, 0.4f, 0.0f));
    m_Panel->Show(true);
    EXPECT_EQ(m_Panel->dimmer->GetColor(), TavroEngine::Color(0.2f, 0.3f, 0.4f, 0.6f));
    EXPECT_FALSE(m_Panel->busy);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f);
    m_Panel->Hide();
    EXPECT_FLOAT_EQ(DimmerAlpha(), 0.0f);
    EXPECT_FALSE(m_Panel->IsShown());
    EXPECT_EQ(RecordingPanel::s_Log, "show(first) shown hidden ");

    // Without a dimming choice the dimmer stays as it is.
    m_Panel->Show(false);
    EXPECT_FLOAT_EQ(DimmerAlpha(), 0.0f);
}

TEST_F(PanelTest, WithoutABodyAShowNeverEndsAndAHideLeavesThePanelUp)
{
    m_Panel->body = nullptr;
    m_Panel->ShowAnimated(true, 0.0f);
    RunFrames(0.5);
    EXPECT_TRUE(m_Panel->IsShown());
    EXPECT_FALSE(m_Panel->busy);
    EXPECT_NEAR(DimmerAlpha(), 0.6f, 1e-6f);
    m_Panel->Hide();
    RunFrames(0.5);
    EXPECT_TRUE(m_Panel->IsShown());
    EXPECT_NEAR(DimmerAlpha(), 0.0f, 1e-6f);
    EXPECT_EQ(RecordingPanel::s_Log, "show(first) ");

    // A destroyed body counts as none.
    TavroEngine::Object::DestroyImmediate(m_Body);
    m_Panel->body = m_Body;
    m_Panel->animation = UIPanelAnimation::None;
    m_Panel->Hide();
    EXPECT_TRUE(m_Panel->IsShown());
}

TEST_F(PanelTest, TheDimmerFadesToPointSixOverSeventyPercentOfTheDuration)
{
    m_Panel->dimmer->SetColor(TavroEngine::Color(0.1f, 0.2f, 0.3f, 1.0f));
    m_Panel->ShowAnimated(true, 0.0f);
    EXPECT_LT(DimmerAlpha(), 0.1f);
    RunFrames(0.14);
    EXPECT_NEAR(DimmerAlpha(), 0.3f, 0.03f);
    RunFrames(0.16);
    EXPECT_FLOAT_EQ(DimmerAlpha(), 0.6f);
    EXPECT_EQ(m_Panel->dimmer->GetColor().r, 0.1f);
    RunFrames(0.2);

    // A tap on the dimmer closes the panel through its own hook.
    auto* item = m_Panel->dimmer->get_gameObject()->AddComponent<game::px2dUIItem>();
    m_Panel->Hide();
    RunFrames(0.5);
    EXPECT_FLOAT_EQ(DimmerAlpha(), 0.0f);
    m_Panel->ShowAnimated(true, 0.0f);
    RunFrames(0.5);
    // The item came after the initialisation: it has no click binding.
    item->FireClickSequence();
    EXPECT_TRUE(m_Panel->IsShown());
}

TEST_F(PanelTest, ATapOnTheDimmerHidesThePanel)
{
    auto* item = m_Panel->dimmer->get_gameObject()->AddComponent<game::px2dUIItem>();
    item->SetMessageTarget(item->get_gameObject());
    m_Panel->ShowAnimated(true, 0.0f);
    RunFrames(0.5);
    item->FireClickSequence();
    EXPECT_TRUE(m_Panel->busy);
    RunFrames(0.5);
    EXPECT_FALSE(m_Panel->IsShown());
    EXPECT_EQ(RecordingPanel::s_Log, "show(first) moving shown leaving hidden ");
}

TEST_F(PanelTest, TheDelayWaitsInGameTimeAndTheMotionInRealTime)
{
    SetTimeScale(0.0f);
    m_Panel->ShowAnimated(true, 1.0f);
    RunFrames(3.0);
    EXPECT_TRUE(m_Panel->busy);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f + 3.8f);
    EXPECT_FLOAT_EQ(DimmerAlpha(), 0.0f);
    EXPECT_EQ(RecordingPanel::s_Log, "show(first) ");

    // A show without delay finishes although the game stands still.
    auto* other = MakeGameObject("Other")->AddComponent<RecordingPanel>();
    other->body = MakeGameObject("OtherBody", other->get_gameObject());
    other->animation = UIPanelAnimation::Slide;
    other->get_gameObject()->SetActive(false);
    other->ShowAnimated(true, 0.0f);
    RunFrames(0.45);
    EXPECT_FALSE(other->busy);

    // Once the game runs again, the delayed show moves after its second.
    SetTimeScale(1.0f);
    RunFrames(0.9);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f + 3.8f);
    RunFrames(0.6);
    EXPECT_FLOAT_EQ(BodyY(), 0.25f);
    EXPECT_FALSE(m_Panel->busy);

    // On game time, a slowed game slows the motion too.
    m_Panel->Hide();
    RunFrames(0.5);
    m_Panel->useUnscaledTime = false;
    SetTimeScale(0.5f);
    m_Panel->ShowAnimated(true, 0.0f);
    RunFrames(0.45);
    EXPECT_TRUE(m_Panel->busy);
    RunFrames(0.4);
    EXPECT_FALSE(m_Panel->busy);
}

TEST(Easing, TheCurvesFollowTheirFormulasAndStopAtTheirEnds)
{
    struct Case
    {
        EaseType type;
        float t;
        float expected;
    };
    // From 0 to 1 over 0.3 s, overshoot 1.
    const Case cases[] = {
        {EaseType::CubicOut, 0.15f, 0.875f},
        {EaseType::CubicIn, 0.15f, 0.125f},
        {EaseType::Linear, 0.15f, 0.5f},
        {EaseType(7), 0.15f, 0.5f},
        {EaseType(-1), 0.6f, 1.0f},
        {EaseType::BackIn, 0.15f, 0.125f * 2.0f - 0.25f},
        {EaseType::BackOut, 0.15f, -0.125f * 2.0f + 0.25f + 1.0f},
        {EaseType::ElasticOut, 0.0f, 0.0f},
        {EaseType::ElasticOut, 0.3f, 1.0f},
        {EaseType::ElasticOut, 0.075f, 1.0f + 0.1767767f * std::sin(0.0525f * 6.2831853f / 0.09f)},
        {EaseType::CubicOut, -0.1f, 0.0f},
        {EaseType::CubicOut, 0.3f, 1.0f},
        {EaseType::BackIn, 0.0f, 0.0f},
        {EaseType::BackOut, 0.4f, 1.0f},
        {EaseType::Linear, -1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.type, c.t, 0.3f, 0.0f, 1.0f, 1.0f), c.expected, 1e-5f)
            << int(c.type) << " at " << c.t;
    // The offsets and spans: from 2 down to -2.
    EXPECT_NEAR(Easing::Evaluate(EaseType::CubicOut, 0.15f, 0.3f, 2.0f, -2.0f, 1.0f), 2.0f - 4.0f * 0.875f,
                1e-5f);
    EXPECT_NEAR(Easing::Evaluate(EaseType::BackOut, 0.15f, 0.3f, 2.0f, -2.0f, 2.0f),
                -4.0f * (0.25f * (3.0f * -0.5f + 2.0f) + 1.0f) + 2.0f, 1e-5f);
}

} // namespace
} // namespace UIPanelTests
