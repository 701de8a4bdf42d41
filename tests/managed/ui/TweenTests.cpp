// Tweens on a hand-moved clock: channel modes, a routine's first value one
// frame in and its last exactly 1, the driver's inactive-host and
// restart rules, and graphics' fades through their renderer's colour.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/RectTransform.h"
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

// A behaviour with nothing of its own: it gives a driver an owner whose game object can be active,
// inactive or destroyed.
class Host final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Host, TavroEngine::PravikBehaviour)
};
PRAVIK_DEFINE_CLASS(Host, {.image = "Tests.dll", .nameSpace = "TweenTests", .name = "Host"});

// Adds nothing to Graphic, so the fade test sees the base class's behaviour alone.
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

// The time in seconds that the time manager reads. It moves only in NextFrame, so the frame
// lengths are exact and don't depend on the machine.
double g_Now = 0.0;
double Clock()
{
    return g_Now;
}
// Passes the hand-moved time to the time manager. Its one instance is a global, so it outlives
// every fixture that installs it.
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
ClockTime g_ClockTime;

// What the listeners heard, in order. They are globals because the delegates are built from free
// functions; SetUp empties them.
std::vector<Color> g_Colours;
std::vector<float> g_Values;
// A second list for floats, so that two tweens stepped in the same frames can be told apart.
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

// Runs tweens against a time manager and a delayed call manager of its own. A test either steps a
// routine itself, with NextFrame and MoveNext, or starts it through a driver and lets RunFrame
// resume it.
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
        // The clock is installed before the time manager is made and reset, so its first reading
        // already comes from the hand-moved time.
        SetTimeManagerClock(&g_ClockTime);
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
    // Hosts go first, while both managers are still in place for whatever their destruction
    // touches. Each manager then leaves the table before it is deleted, so the table never points
    // to a dead one, and the clock is taken away once the time manager that reads it is gone.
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
        // The clock moves first, because Update works out the frame's delta from it. Delayed calls
        // are not run here, so a routine started by a driver doesn't advance.
        g_Now += seconds;
        m_Time->Update();
    }
    // Unscaled time is left at its zero value, so these fades follow the time scale. Each one
    // reports to HearColour.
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
    // The component is added while the object is still active, and the active state is set
    // afterwards. The list keeps the game object, not the host, because destroying the object
    // takes the host with it.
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
        // Time advances before the delayed calls run, so a resumed routine sees this frame's
        // delta.
        NextFrame();
        m_Calls->Update(kDelayedCallAfterUpdate);
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_Made;
};

// SetUp leaves a delta of 0.1 s, so the first step already stands at 0.1 / 0.25 = 0.4 of the way,
// 14. The next gives 0.8, or 18, and the third 1.2, clamped to 20. That step still yields; a
// fourth one applies the end value and finishes, hence four values.
TEST_F(Tweens, ARoutineStartsAFrameInAndEndsExactlyAtOne)
{
    FloatTween tween{};
    tween.set_fromValue(10.0f);
    tween.set_toValue(20.0f);
    tween.set_durationSeconds(0.25f);
    tween.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
    auto* routine = TweenDriver<FloatTween>::Run(tween).Get();
    // The step comes before the frame here, so the first one uses the delta left by SetUp.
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

    // With no listener the routine finishes on its first step, whatever its duration.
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
    // Changing the source after Run must not reach the routine: the values below still end at 1,
    // not 5.
    tween.set_toValue(5.0f) /* the routine has its own copy */;
    EXPECT_EQ(routine->State(), 0);
    std::vector<bool> resumed;
    for (int frame = 0; frame < 4; ++frame)
    {
        // The frame comes before the step, so the routine sees 0.4, 0.8 and then 1.2, clamped to
        // 1. The fourth step applies 1 again and returns false, which is when the state turns to
        // -1.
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
    // This run starts from the changed tween and so heads for 5. Just the number of values is
    // checked: one from the step before the dispose, none from the attempt after it.
    pravik::RoutineObject* disposed = TweenDriver<FloatTween>::Run(tween).Get();
    NextFrame(0.4);
    EXPECT_TRUE(disposed->MoveNext());
    disposed->Dispose();
    EXPECT_EQ(disposed->State(), -1);
    NextFrame(0.4);
    EXPECT_FALSE(disposed->MoveNext());
    EXPECT_EQ(g_Values.size(), 1u);
}

// Both tweens step in the same frames. The scaled one gets a delta of zero, so it applies 0 each
// time and keeps yielding without ever finishing; the unscaled one covers 3 x 0.1 s of its second
// and reaches 0.3.
TEST_F(Tweens, AtTimeScaleZeroOnlyAnUnscaledTweenAdvances)
{
    FloatTween scaled{};
    scaled.set_toValue(1.0f);
    scaled.set_durationSeconds(1.0f);
    scaled.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
    FloatTween unscaled = scaled;
    unscaled.set_unscaledTime(true);
    // The copy holds the same target pointer as the original. Clearing it makes AddListener start
    // a fresh target, which keeps the two tweens' values in separate lists.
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

// A refused start must change nothing: the driver warns, applies no colour and keeps the routine
// it had, instead of cancelling it first.
TEST_F(Tweens, ADestroyedHostWarnsAndLeavesTheRunningTweenAlone)
{
    auto* driver = pravik::New<TweenDriver<ColorTween>>();
    Host* host = MakeHost(true);
    driver->BindOwner(host);
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    auto* running = driver->m_Running;
    ASSERT_NE(running, nullptr);
    TavroEngine::Object::DestroyImmediate(host->get_gameObject());
    // The first start already applied a colour, so the list is emptied for the check below to see
    // the second start alone.
    g_Colours.clear();
    ReportCapture reports;
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(0, 0, 1, 1), 1.0f, ColorTweenMode::AllChannels));
    EXPECT_EQ(reports.CountContaining("without a live owner"), 1);
    EXPECT_EQ(driver->m_Running, running);
    EXPECT_TRUE(g_Colours.empty());
}

// From (1, 0, 0, 1) to (0, 1, 0, 0), halfway is (0.5, 0.5, 0, 0.5) with every channel moving. A
// mode that leaves a channel out keeps its starting value: alpha stays 1 for colour only, and red
// stays 1 for alpha only.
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
        // Progress is clamped to 1. Unclamped, alpha would run on from 1 past 0 to -1.
        tween.ApplyAt(2.0f);
        ASSERT_EQ(g_Colours.size(), 2u);
        EXPECT_EQ(g_Colours[0], c.half) << int(c.mode);
        EXPECT_EQ(g_Colours[1].a, c.mode == ColorTweenMode::ColourOnly ? 1.0f : 0.0f) << "t is clamped";
    }
    // Without a target, applying a value does nothing and doesn't create one.
    ColorTween silent{};
    silent.ApplyAt(1.0f);
    EXPECT_FALSE(silent.HasTarget());
}

// Goes through a driver's three situations: no owner, where it warns and applies nothing; an
// inactive owner, where it applies the end value and leaves nothing running; and an active one,
// where a new start replaces the running tween.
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
    // The same driver can be bound again; the new owner counts from the next start on.
    driver->BindOwner(MakeHost(true));
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    auto* first = driver->m_Running;
    ASSERT_NE(first, nullptr);
    driver->StartTween(Fade(Color(0, 0, 0, 1), Color(0, 0, 1, 1), 10.0f, ColorTweenMode::AllChannels));
    EXPECT_NE(driver->m_Running, first);
    // One colour from each start. With the first tween cancelled, three frames add three more, 5
    // in all; had it gone on, there would be 8.
    ASSERT_EQ(g_Colours.size(), 2u) << "each start's first step runs at once";
    for (int i = 0; i < 3; ++i)
        RunFrame();
    ASSERT_EQ(g_Colours.size(), 5u) << "only the second steps on";
    // Entry 0 belongs to the cancelled tween, which was heading for white and so has some red.
    // Every later entry comes from the blue one.
    for (size_t i = 1; i < g_Colours.size(); ++i)
        EXPECT_EQ(g_Colours[i].r, 0.0f) << i << ": towards blue";
    // Starts at 2, because entry 1 is the blue tween's first and has no earlier one of its own to
    // compare with.
    for (size_t i = 2; i < g_Colours.size(); ++i)
        EXPECT_GT(g_Colours[i].b, g_Colours[i - 1].b) << i;
}

// The driver's step and start rules over both kinds of tween the UI uses,
// each tween made from 0 to 1 so that what it applies is its progress.
template <class T> struct TweenKind;
// Gives the typed tests one way to make a tween and read its results. A float tween from 0 to 1
// applies its progress directly.
template <> struct TweenKind<FloatTween>
{
    static FloatTween Make(float seconds, bool unscaled)
    {
        FloatTween tween{};
        tween.set_fromValue(0.0f);
        tween.set_toValue(1.0f);
        tween.set_durationSeconds(seconds);
        tween.set_unscaledTime(unscaled);
        tween.AddListener(pravik::NewDelegate<FloatTween::Target::Action, &HearValue>());
        return tween;
    }
    static std::vector<float> Applied() { return g_Values; }
};
// The colour version turns the heard colours into progress through alpha, which runs from 0 to 1
// just like the float. That needs a mode in which alpha moves, so all channels are set.
template <> struct TweenKind<ColorTween>
{
    static ColorTween Make(float seconds, bool unscaled)
    {
        ColorTween tween{};
        tween.set_fromColour(Color(0, 0, 0, 0));
        tween.set_toColour(Color(1, 1, 1, 1));
        tween.set_channelMode(ColorTweenMode::AllChannels);
        tween.set_durationSeconds(seconds);
        tween.set_unscaledTime(unscaled);
        tween.AddListener(pravik::NewDelegate<ColorTween::Target::Action, &HearColour>());
        return tween;
    }
    static std::vector<float> Applied()
    {
        std::vector<float> progress;
        for (const Color& c : g_Colours)
            progress.push_back(c.a);
        return progress;
    }
};

// Runs each typed test once per tween type. The base members are reached through "this->" in those
// tests, because the generated class depends on the type parameter.
template <class T> class TweenKinds : public Tweens
{
};
using TweenTypes = testing::Types<FloatTween, ColorTween>;
TYPED_TEST_SUITE(TweenKinds, TweenTypes);

// The frames add up to 0.4, 0.8, 1.2 and 1.6 s of a one-second tween. The third step is clamped to
// 1 but still yields, and the fourth applies 1 once more and ends, so the last two values are
// equal and only the last state is -1.
TYPED_TEST(TweenKinds, ASecondAtFramesOfFourTenthsStepsToOneThenFinishesThere)
{
    using Kind = TweenKind<TypeParam>;
    // Unscaled: a scaled frame is capped at the clock's longest step.
    pravik::RoutineObject* routine = TweenDriver<TypeParam>::Run(Kind::Make(1.0f, true)).Get();
    EXPECT_EQ(routine->State(), 0);
    std::vector<bool> resumed;
    std::vector<int32_t> states;
    for (int frame = 0; frame < 4; ++frame)
    {
        this->NextFrame(0.4);
        resumed.push_back(routine->MoveNext());
        states.push_back(routine->State());
        EXPECT_EQ(routine->get_Current(), nullptr);
    }
    EXPECT_EQ(resumed, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, -1}));
    const std::vector<float> applied = Kind::Applied();
    ASSERT_EQ(applied.size(), 4u);
    EXPECT_NEAR(applied[0], 0.4f, 1e-5f);
    EXPECT_NEAR(applied[1], 0.8f, 1e-5f);
    EXPECT_EQ(applied[2], 1.0f);
    EXPECT_EQ(applied[3], 1.0f);
    EXPECT_EQ(managed_tests::RaisedClass([&] { routine->Reset(); }), "NotSupportedException");
}

TYPED_TEST(TweenKinds, AtTimeScaleZeroAScaledTweenStaysAndAnUnscaledOneMoves)
{
    using Kind = TweenKind<TypeParam>;
    // Set before the first frame, so that every delta the scaled routine sees is zero. It holds at
    // its start value and never ends by itself.
    this->m_Time->SetTimeScale(0.0f);
    pravik::RoutineObject* scaled = TweenDriver<TypeParam>::Run(Kind::Make(1.0f, false)).Get();
    for (int frame = 0; frame < 3; ++frame)
    {
        this->NextFrame(0.1);
        EXPECT_TRUE(scaled->MoveNext());
    }
    EXPECT_EQ(Kind::Applied(), (std::vector<float>{0, 0, 0}));
    // Both lists are emptied because each tween type fills a different one. The scaled routine
    // isn't stepped again, so what follows comes from the unscaled one.
    g_Values.clear();
    g_Colours.clear();
    pravik::RoutineObject* unscaled = TweenDriver<TypeParam>::Run(Kind::Make(1.0f, true)).Get();
    this->NextFrame(0.1);
    EXPECT_TRUE(unscaled->MoveNext());
    ASSERT_EQ(Kind::Applied().size(), 1u);
    EXPECT_NEAR(Kind::Applied()[0], 0.1f, 1e-5f);
    this->m_Time->SetTimeScale(1.0f);
}

// Three ways to be done on the first step: no duration applies the end value once, no target
// applies nothing, and a routine disposed before it ever ran applies nothing either. The count
// staying at 1 after the first case shows that the other two were silent.
TYPED_TEST(TweenKinds, NoDurationEndsAtOnceNoTargetAppliesNothingAndADisposedRoutineIsDone)
{
    using Kind = TweenKind<TypeParam>;
    EXPECT_FALSE(TweenDriver<TypeParam>::Run(Kind::Make(0.0f, false)).Get()->MoveNext());
    EXPECT_EQ(Kind::Applied(), std::vector<float>{1.0f});
    EXPECT_FALSE(TweenDriver<TypeParam>::Run(TypeParam{}).Get()->MoveNext());
    EXPECT_EQ(Kind::Applied().size(), 1u);

    pravik::RoutineObject* disposed = TweenDriver<TypeParam>::Run(Kind::Make(1.0f, false)).Get();
    disposed->Dispose();
    EXPECT_EQ(disposed->State(), -1);
    EXPECT_FALSE(disposed->MoveNext());
    EXPECT_EQ(Kind::Applied().size(), 1u);
}

// The same driver goes from no owner to an inactive one. The end value arrives within StartTween
// itself, so no frame has to be run.
TYPED_TEST(TweenKinds, AnUnboundDriverWarnsAndAnInactiveHostGetsTheEndAtOnce)
{
    using Kind = TweenKind<TypeParam>;
    auto* driver = pravik::New<TweenDriver<TypeParam>>();
    ReportCapture reports;
    driver->StartTween(Kind::Make(1.0f, false));
    EXPECT_EQ(reports.CountContaining("without a live owner"), 1);
    EXPECT_TRUE(Kind::Applied().empty());
    driver->BindOwner(this->MakeHost(false));
    driver->StartTween(Kind::Make(1.0f, false));
    EXPECT_EQ(Kind::Applied(), std::vector<float>{1.0f});
    EXPECT_EQ(driver->m_Running, nullptr);
}

// Fades go to the canvas renderer's colour and leave the graphic's base colour white. With a
// duration of 0 a fade takes effect within the call, so the renderer can be read straight after
// it.
TEST_F(Tweens, AGraphicFadesItsRendererNotItsBaseColour)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<TavroEngine::RectTransform>();
    auto* root = pravik::New<GameObject>(System::String::New("canvas"), types);
    m_Made.push_back(root);
    root->AddComponent<TavroEngine::Canvas>();
    auto* owner = pravik::New<GameObject>(System::String::New("faded"), types);
    m_Made.push_back(owner);
    // The graphic is put under the canvas before its component is added, so it has a canvas above
    // it from the start.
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
    // The target's alpha is 0 but alpha is left out of this fade, so the 0.25 set by the fade
    // before it survives.
    graphic->FadeColor(Color(0, 0, 1, 0), 0.0f, true, false);
    EXPECT_EQ(renderer->GetColor(), Color(0, 0, 1, 0.25f)) << "colour alone moves";
}

} // namespace
} // namespace TweenTests
