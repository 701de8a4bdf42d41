// Tweens on a hand-moved clock: channel modes, a routine's first value one
// frame in and its last exactly 1, the driver's inactive-host and
// restart rules, and graphics' fades through their renderer's colour.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/tween/ColorTween.h"
#include "managed/ui/tween/TweenDriver.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace TweenTests
{

class Host final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Host, TavroEngine::PravikBehaviour)
};
PRAVIK_DEFINE_CLASS(Host, {.image = "Tests.dll", .nameSpace = "TweenTests", .name = "Host"});

class FadingGraphic final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(FadingGraphic, TavroEngine::UI::Graphic)
};
PRAVIK_DEFINE_CLASS(FadingGraphic,
                    {.image = "Tests.dll", .nameSpace = "TweenTests", .name = "FadingGraphic"});

namespace
{
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::UI::ColorTween;
using TavroEngine::UI::ColorTweenMode;
using TavroEngine::UI::FloatTween;
using TavroEngine::UI::TweenDriver;

double g_Now = 0.0;
double Clock()
{
    return g_Now;
}

std::vector<Color> g_Colours;
std::vector<float> g_Values;
std::vector<float> g_OtherValues;
void HearOtherValue(float v)
{
    g_OtherValues.push_back(v);
}
void HearColour(Color c)
{
    g_Colours.push_back(c);
}
void HearValue(float v)
{
    g_Values.push_back(v);
}

class Tweens : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Now = 0.0;
        g_Colours.clear();
        g_Values.clear();
        g_OtherValues.clear();
        SetTimeManagerClock(&Clock);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
        // Past the first frame and the fixed step after a reset: tenths
        // from here.
        for (int i = 0; i < 4; ++i)
            NextFrame();
        m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
    }
    void TearDown() override
    {
        for (GameObject* made : m_Made)
            if (TavroEngine::Object::op_Implicit(made))
                TavroEngine::Object::DestroyImmediate(made);
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DestroyObjectUnchecked(m_Calls);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
        SceneTest::TearDown();
    }
    // A frame of a tenth of a second, or as long as asked.
    void NextFrame(double seconds = 0.1)
    {
        g_Now += seconds;
        m_Time->Update();
    }
    static ColorTween Fade(Color from, Color to, float seconds, ColorTweenMode mode)
    {
        ColorTween tween{};
        tween.set_fromColour(from);
        tween.set_toColour(to);
        tween.set_durationSeconds(seconds);
        tween.set_channelMode(mode);
        tween.AddListener(pravik::NewDelegate<ColorTween::Target::Action, &HearColour>());
        return tween;
    }
    Host* MakeHost(bool active)
    {
        auto* owner = pravik::New<GameObject>(System::String::New("host"));
        m_Made.push_back(owner);
        Host* host = owner->AddComponent<Host>();
        owner->SetActive(active);
        return host;
    }

    // A frame with the routines' steps that wait for it.
    void RunFrame()
    {
        NextFrame();
        m_Calls->Update(kDelayedCallAfterUpdate);
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_Made;
};

TEST_F(Tweens, ARoutineStartsAFrameInAndEndsExactlyAtOne)
{
    FloatTween tween{};
    tween.set_fromValue(10.0f);
    tween.set_toValue(20.0f);
    tween.set_durationSeconds(0.25f);
    tween.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
    auto* routine = TweenDriver<FloatTween>::Run(tween).Get();
    while (routine->MoveNext())
        NextFrame();
    ASSERT_EQ(g_Values.size(), 4u);
    EXPECT_NEAR(g_Values[0], 14.0f, 1e-4f) << "one frame's delta in, never the start itself";
    EXPECT_NEAR(g_Values[1], 18.0f, 1e-4f);
    EXPECT_EQ(g_Values[2], 20.0f) << "clamped";
    EXPECT_EQ(g_Values[3], 20.0f) << "the last value is exactly the end";
    EXPECT_EQ(managed_tests::RaisedClass([&] { routine->Reset(); }), "NotSupportedException");

    g_Values.clear();
    tween.set_durationSeconds(0.0f);
    auto* instant = TweenDriver<FloatTween>::Run(tween).Get();
    EXPECT_FALSE(instant->MoveNext());
    EXPECT_EQ(g_Values, std::vector<float>{20.0f}) << "no duration: the end at once";

    FloatTween silent{};
    silent.set_durationSeconds(1.0f);
    EXPECT_FALSE(TweenDriver<FloatTween>::Run(silent).Get()->MoveNext()) << "nothing listens: no frames";
}

// A step says whether to resume; the routine's state is 0 before its first
// step, 1 while suspended and -1 once finished or disposed.
TEST_F(Tweens, EachStepYieldsUntilTheStepAfterTheEndAndTheStateFollows)
{
    FloatTween tween{};
    tween.set_toValue(1.0f);
    tween.set_durationSeconds(1.0f);
    tween.set_unscaledTime(true);
    tween.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
    pravik::RoutineObject* routine = TweenDriver<FloatTween>::Run(tween).Get();
    tween.set_toValue(5.0f) /* the routine has its own copy */;
    EXPECT_EQ(routine->State(), 0);
    std::vector<bool> resumed;
    for (int frame = 0; frame < 4; ++frame)
    {
        NextFrame(0.4);
        resumed.push_back(routine->MoveNext());
        EXPECT_EQ(routine->get_Current(), nullptr);
        EXPECT_EQ(routine->State(), resumed.back() ? 1 : -1) << frame;
    }
    EXPECT_EQ(resumed, (std::vector<bool>{true, true, true, false}));
    ASSERT_EQ(g_Values.size(), 4u);
    EXPECT_NEAR(g_Values[0], 0.4f, 1e-5f);
    EXPECT_NEAR(g_Values[1], 0.8f, 1e-5f);
    EXPECT_EQ(g_Values[2], 1.0f) << "clamped, and still one more step";
    EXPECT_EQ(g_Values[3], 1.0f);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(g_Values.size(), 4u) << "finished: nothing more";

    // Disposed while suspended: ended, and never steps again.
    g_Values.clear();
    pravik::RoutineObject* disposed = TweenDriver<FloatTween>::Run(tween).Get();
    NextFrame(0.4);
    EXPECT_TRUE(disposed->MoveNext());
    disposed->Dispose();
    EXPECT_EQ(disposed->State(), -1);
    NextFrame(0.4);
    EXPECT_FALSE(disposed->MoveNext());
    EXPECT_EQ(g_Values.size(), 1u);
}

TEST_F(Tweens, AtTimeScaleZeroOnlyAnUnscaledTweenAdvances)
{
    FloatTween scaled{};
    scaled.set_toValue(1.0f);
    scaled.set_durationSeconds(1.0f);
    scaled.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
    FloatTween unscaled = scaled;
    unscaled.set_unscaledTime(true);
    unscaled.m_Target = nullptr;
    unscaled.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearOtherValue>());
    m_Time->SetTimeScale(0.0f);
    pravik::RoutineObject* still = TweenDriver<FloatTween>::Run(scaled).Get();
    pravik::RoutineObject* moving = TweenDriver<FloatTween>::Run(unscaled).Get();
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame();
        EXPECT_TRUE(still->MoveNext());
        EXPECT_TRUE(moving->MoveNext());
    }
    EXPECT_EQ(g_Values, (std::vector<float>{0, 0, 0}));
    ASSERT_EQ(g_OtherValues.size(), 3u);
    EXPECT_NEAR(g_OtherValues[2], 0.3f, 1e-5f);
    m_Time->SetTimeScale(1.0f);
}

TEST_F(Tweens, ADestroyedHostWarnsAndLeavesTheRunningTweenAlone)
{
    auto* driver = pravik::New<TweenDriver<ColorTween>>();
    Host* host = MakeHost(true);
    driver->BindOwner(host);
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    auto* running = driver->m_Running;
    ASSERT_NE(running, nullptr);
    TavroEngine::Object::DestroyImmediate(host->get_gameObject());
    g_Colours.clear();
    ReportCapture reports;
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(0, 0, 1, 1), 1.0f, ColorTweenMode::AllChannels));
    EXPECT_EQ(reports.CountContaining("without a live owner"), 1);
    EXPECT_EQ(driver->m_Running, running);
    EXPECT_TRUE(g_Colours.empty());
}

TEST_F(Tweens, ChannelModesKeepTheChannelsThatDoNotMove)
{
    const Color from(1, 0, 0, 1), to(0, 1, 0, 0);
    struct Case
    {
        ColorTweenMode mode;
        Color half;
    };
    const Case cases[] = {
        {ColorTweenMode::AllChannels, Color(0.5f, 0.5f, 0, 0.5f)},
        {ColorTweenMode::ColourOnly, Color(0.5f, 0.5f, 0, 1)},
        {ColorTweenMode::AlphaOnly, Color(1, 0, 0, 0.5f)},
    };
    for (const Case& c : cases)
    {
        g_Colours.clear();
        ColorTween tween = Fade(from, to, 1.0f, c.mode);
        tween.ApplyAt(0.5f);
        tween.ApplyAt(2.0f);
        ASSERT_EQ(g_Colours.size(), 2u);
        EXPECT_EQ(g_Colours[0], c.half) << int(c.mode);
        EXPECT_EQ(g_Colours[1].a, c.mode == ColorTweenMode::ColourOnly ? 1.0f : 0.0f) << "t is clamped";
    }
    ColorTween silent{};
    silent.ApplyAt(1.0f);
    EXPECT_FALSE(silent.HasTarget());
}

TEST_F(Tweens, TheDriverEndsAtOnceOnAnInactiveHostAndANewStartCancelsTheOld)
{
    auto* driver = pravik::New<TweenDriver<ColorTween>>();
    ReportCapture reports;
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 1.0f, ColorTweenMode::AllChannels));
    EXPECT_EQ(reports.CountContaining("without a live owner"), 1);
    EXPECT_TRUE(g_Colours.empty());

    driver->BindOwner(MakeHost(false));
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 1.0f, ColorTweenMode::AllChannels));
    ASSERT_EQ(g_Colours.size(), 1u) << "an inactive host gets the end value at once";
    EXPECT_EQ(g_Colours[0], Color(1, 1, 1, 1));
    EXPECT_EQ(driver->m_Running, nullptr);

    g_Colours.clear();
    driver->BindOwner(MakeHost(true));
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    auto* first = driver->m_Running;
    ASSERT_NE(first, nullptr);
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(0, 0, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    EXPECT_NE(driver->m_Running, first);
    ASSERT_EQ(g_Colours.size(), 2u) << "each start's first step runs at once";
    for (int i = 0; i < 3; ++i)
        RunFrame();
    ASSERT_EQ(g_Colours.size(), 5u) << "only the second steps on";
    for (size_t i = 1; i < g_Colours.size(); ++i)
        EXPECT_EQ(g_Colours[i].r, 0.0f) << i << ": towards blue";
    for (size_t i = 2; i < g_Colours.size(); ++i)
        EXPECT_GT(g_Colours[i].b, g_Colours[i - 1].b) << i;
}

TEST_F(Tweens, AGraphicFadesItsRendererNotItsBaseColour)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<TavroEngine::RectTransform>();
    auto* root = pravik::New<GameObject>(System::String::New("canvas"), types);
    m_Made.push_back(root);
    root->AddComponent<TavroEngine::Canvas>();
    auto* owner = pravik::New<GameObject>(System::String::New("faded"), types);
    m_Made.push_back(owner);
    owner->get_transform()->SetParent(root->get_transform(), false);
    auto* graphic = owner->AddComponent<FadingGraphic>();
    TavroEngine::CanvasRenderer* renderer = graphic->get_canvasRenderer();

    graphic->FadeColor(Color(1, 1, 1, 1), 0.0f, true, true);
    EXPECT_EQ(graphic->m_ColorTweens->m_Running, nullptr) << "already that colour: no tween";
    graphic->FadeColor(Color(1, 0, 0, 1), 0.0f, true, false, false);
    EXPECT_EQ(graphic->m_ColorTweens->m_Running, nullptr) << "neither colour nor alpha: nothing";
    graphic->FadeAlpha(0.25f, 0.0f, true);
    EXPECT_EQ(renderer->GetColor(), Color(1, 1, 1, 0.25f)) << "alpha alone moves";
    EXPECT_EQ(graphic->get_baseColor(), Color(1, 1, 1, 1));
    graphic->FadeColor(Color(0, 0, 1, 0), 0.0f, true, false);
    EXPECT_EQ(renderer->GetColor(), Color(0, 0, 1, 0.25f)) << "colour alone moves";
}

} // namespace
} // namespace TweenTests
