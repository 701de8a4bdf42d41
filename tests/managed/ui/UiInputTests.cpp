// The event system end to end on a real scene: an overlay canvas with a
// graphic raycaster, an event system with the standalone module, a graphic
// with a receiver that notes what it hears, driven through the engine's own
// input (scripted touches, the mouse button, the arrow keys) and a stepped
// clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/StandaloneInputModule.h"
#include "managed/ui/eventsystem/TouchInputModule.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace UiInputTests
{

using namespace TavroEngine::EventSystems;

// One log shared by the whole test program. Recorder methods append to it in the order they are
// called, and Frame empties it before stepping, so an entry seen after a frame belongs to that
// frame. Entries do not say which Recorder wrote them.
std::vector<std::string> g_Heard;

// Adds nothing to Graphic, so the hits and depths the tests read are the base class's own
// behaviour.
class Panel final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(Panel, TavroEngine::UI::Graphic)
};

// Notes the pointer and navigation events of its object, with the click
// count on clicks.
class Recorder final : public TavroEngine::PravikBehaviour,
                       public IPointerEnterReceiver,
                       public IPointerExitReceiver,
                       public IPointerDownReceiver,
                       public IPointerUpReceiver,
                       public IPointerClickReceiver,
                       public IMoveReceiver,
                       public IUpdateSelectedReceiver,
                       public IScrollReceiver
{
    PRAVIK_OBJECT(Recorder, TavroEngine::PravikBehaviour)
public:
    void OnPointerEnter(PointerData*) override { g_Heard.push_back("enter"); }
    void OnPointerExit(PointerData*) override { g_Heard.push_back("exit"); }
    void OnPointerDown(PointerData*) override { g_Heard.push_back("down"); }
    void OnPointerUp(PointerData*) override { g_Heard.push_back("up"); }
    void OnPointerClick(PointerData* data) override
    {
        g_Heard.push_back("click " + std::to_string(data->get_consecutiveClicks()));
    }
    void OnMove(MoveData* data) override
    {
        g_Heard.push_back("move " + std::to_string(int(data->get_direction())));
        // Stamps the move with the time of the frame being run. The clock stands still within a
        // frame, so differences between entries are whole multiples of the frame step.
        moveTimes.push_back(TavroEngine::Time::get_unscaledTime());
    }
    void OnScroll(PointerData* data) override
    {
        // The cast drops the fraction, so an amount of 0.5 would be noted as "scroll 0". The tests
        // feed whole numbers.
        g_Heard.push_back("scroll " + std::to_string(int(data->get_scrollAmount().y)));
    }
    void OnUpdateSelected(UIEventData* data) override
    {
        g_Heard.push_back("update");
        if (useUpdates)
            data->MarkUsed();
    }
    std::vector<float> moveTimes;
    // When set, the update event is marked used, which keeps the module from sending a move in the
    // same frame.
    bool useUpdates = false;
};

namespace
{
// The same eight interfaces as in Recorder's base list, handed to its class definition below. A
// receiver added to one list has to be added to the other.
const pravik::ClassGetter kRecorderInterfaces[] = {
    &pravik::ClassOf<IPointerEnterReceiver>,   &pravik::ClassOf<IPointerExitReceiver>,
    &pravik::ClassOf<IPointerDownReceiver>,    &pravik::ClassOf<IPointerUpReceiver>,
    &pravik::ClassOf<IPointerClickReceiver>,   &pravik::ClassOf<IMoveReceiver>,
    &pravik::ClassOf<IUpdateSelectedReceiver>, &pravik::ClassOf<IScrollReceiver>};
} // namespace
PRAVIK_DEFINE_CLASS(Panel, {.image = "Tests.dll", .nameSpace = "UiInputTests", .name = "Panel"});
PRAVIK_DEFINE_CLASS(Recorder, {.image = "Tests.dll",
                               .nameSpace = "UiInputTests",
                               .name = "Recorder",
                               .interfaces = kRecorderInterfaces});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::GraphicRaycaster;
using Strings = std::vector<std::string>;

// Mouse buttons go through SetKeyState just as keyboard keys do, so a code is all a test needs to
// press one.
constexpr int32_t kMouse0 = 323;
constexpr int32_t kRightArrow = 275;
// Test time in seconds. It moves when Frame adds its step, so the intervals in the tests are exact
// and do not depend on how fast they run.
double s_Now = 0.0;
double UiClock()
{
    return s_Now;
}
class UiClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return UiClock(); }
};
// Has static storage because SetTimeManagerClock is given its address. The pointer is taken back
// in TearDown.
UiClockTime g_UiClockTime;

class ScriptedTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index >= touches.size())
            return false;
        // Copies the whole struct into an untyped buffer, so the caller has to provide room for
        // one full Touch.
        std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
        return true;
    }
    bool IsMultiTouchEnabled() override { return true; }
    // The touches of the coming frame. Finger replaces the whole list, so there is one finger at
    // most. Frame removes it once its phase is Ended, and any other phase stays as it is until the
    // next Finger call.
    std::vector<TavroEngine::Touch> touches;
};

// The screen scripts see: the size of the test screen.
class ScreenFacts final : public IApplicationPlatform
{
public:
    // Has to agree with the 800 x 600 ScopedTestScreen made in SetUp, because the positions in the
    // tests take (400, 300) as the centre.
    int32_t GetScreenWidth() override { return 800; }
    int32_t GetScreenHeight() override { return 600; }
};

// Builds a fresh engine setting for each test: first device, clock, input and platform hooks, then
// the scene that uses them. Tests set input state, call Frame or Click, and compare the strings
// that come back.
class UiInput : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Screen = std::make_unique<ScopedTestScreen>(800, 600);
        g_Heard.clear();
        // The active event system is static state, so it is cleared here and again in TearDown to
        // keep one test's system out of the next.
        EventSystem::set_Active(nullptr);
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        // Set before the TimeManager is created and reset. The variable outlives the fixture, so
        // without this line a test would start at the time the previous one reached.
        s_Now = 100.0;
        SetTimeManagerClock(&g_UiClockTime);
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        m_Input->Reset();
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        SetTouchSource(&m_Touches);
        // Remembered before the replacement on the next line, so that TearDown can put the earlier
        // platform back.
        m_PreviousHooks = &GetApplicationPlatform();
        SetApplicationPlatform(&m_ScreenFacts);

        m_Canvas = MakeRect("Canvas", nullptr)->AddComponent<Canvas>();
        // Overlay: a new canvas starts in world space.
        static_cast<::UI::Canvas*>(m_Canvas->GetCachedPtr().m_value)
            ->SetRenderMode(::UI::kScreenSpaceOverlay);
        m_Raycaster = m_Canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
        m_Target = MakePanel("Target", Vector2(0, 0));
        m_Recorder = m_Target->get_gameObject()->AddComponent<Recorder>();
        GameObject* events = Make("EventSystem");
        m_System = events->AddComponent<EventSystem>();
        m_Module = events->AddComponent<StandaloneInputModule>();
        // Lays the canvas out once, so that the target has its place on the screen before a test's
        // first frame.
        CanvasUpdate();
    }
    void TearDown() override
    {
        // Destroys the newest objects first, so the target goes before the canvas that is its
        // parent. The check passes over objects that are already destroyed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        // The touch source and the platform hooks point at members of this fixture, so both are
        // unhooked before it goes away.
        SetTouchSource(nullptr);
        SetApplicationPlatform(m_PreviousHooks);
        // The table slot is emptied before the manager is destroyed, so no lookup can return a
        // dangling pointer. The time manager below gets the same order.
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectUnchecked(m_Input);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        SetTimeManagerClock(nullptr);
        // The scope that makes the device current was built on m_Device, so it has to end before
        // the device is deleted.
        delete m_Current;
        delete m_Device;
        m_Screen.reset();
        EventSystem::set_Active(nullptr);
        SceneTest::TearDown();
    }

    GameObject* Make(const char* name)
    {
        auto* made = pravik::New<GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    GameObject* MakeRect(const char* name, GameObject* parent)
    {
        // Asks for a RectTransform at construction. MakePanel casts the object's transform to that
        // type and would get null for a plain Transform.
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // 100 x 100 at the offset from the screen's centre (400, 300).
    Panel* MakePanel(const char* name, Vector2 offset)
    {
        GameObject* owner = MakeRect(name, m_Canvas->get_gameObject());
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        // With both anchors on the parent's centre, sizeDelta is the full size and
        // anchoredPosition the distance from that centre. An offset of (30, 0) covers x from 380
        // to 480 and y from 250 to 350.
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(Vector2(100.0f, 100.0f));
        rect->set_anchoredPosition(offset);
        return owner->AddComponent<Panel>();
    }
    // Updates the canvases and then waits for their jobs, so that depths and geometry are finished
    // when a test reads them. A missing canvas manager means there is nothing to wait for.
    static void CanvasUpdate()
    {
        ::UI::UpdateCanvasRectTransforms();
        ::UI::PlaceCameraCanvases();
        ::UI::UpdateCanvases();
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* canvas : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*canvas);
    }
    // One frame: the clock, the input, every behaviour's Update, the
    // canvas; returns what the target heard.
    Strings Frame(double seconds = 0.02)
    {
        g_Heard.clear();
        // The order matters from here on: the clock moves before the TimeManager reads it, the
        // axes are computed before the behaviours read them, and input ends its frame after the
        // behaviours have run.
        s_Now += seconds;
        m_Clock->Update();
        m_Input->UpdateInputAxes();
        GetBehaviourManager().Update();
        m_Input->InputEndOfFrame();
        CanvasUpdate();
        // An ended finger is gone the next frame.
        std::erase_if(m_Touches.touches, [](const TavroEngine::Touch& t)
                      { return t.m_Phase == int32_t(TavroEngine::TouchPhase::Ended); });
        // Returned by value, so the result survives the clearing at the start of the next Frame.
        return g_Heard;
    }
    void Finger(TavroEngine::TouchPhase phase, Vector2 at = Vector2(400, 300), int32_t type = 0)
    {
        TavroEngine::Touch touch{};
        // The id is the same in every call, so Began, Stationary and Ended are read as phases of
        // one finger.
        touch.m_FingerId = 3;
        touch.m_Position = at;
        touch.m_Phase = int32_t(phase);
        touch.m_Type = type;
        m_Touches.touches = {touch};
    }
    // A press and, the next frame, a release of mouse button 0; returns
    // what the two frames heard.
    Strings Click(double sinceLast)
    {
        // The press is read after the clock has moved by sinceLast, and the release frame adds
        // another 0.05 s. Two presses in a row are therefore 0.05 + sinceLast apart: Click(0.24)
        // presses 0.29 s after the press before it.
        m_Input->SetKeyState(kMouse0, true);
        Strings heard = Frame(sinceLast);
        m_Input->SetKeyState(kMouse0, false);
        for (const std::string& s : Frame(0.05))
            heard.push_back(s);
        return heard;
    }

    std::unique_ptr<ScopedTestScreen> m_Screen;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    TimeManager* m_Clock = nullptr;
    InputManager* m_Input = nullptr;
    ScriptedTouches m_Touches;
    ScreenFacts m_ScreenFacts;
    IApplicationPlatform* m_PreviousHooks = nullptr;
    // What Make and MakeRect created, in order of creation. TearDown walks it backwards.
    std::vector<Object*> m_Made;
    Canvas* m_Canvas = nullptr;
    GraphicRaycaster* m_Raycaster = nullptr;
    Panel* m_Target = nullptr;
    Recorder* m_Recorder = nullptr;
    EventSystem* m_System = nullptr;
    StandaloneInputModule* m_Module = nullptr;
};

TEST_F(UiInput, ATapSendsEnterDownThenUpClickExitAndASecondTapStartsAnew)
{
    EXPECT_EQ(Frame(), Strings{}) << "the first frame only activates the module";
    EXPECT_EQ(m_System->get_activeModule(), m_Module);

    Finger(TavroEngine::TouchPhase::Began);
    EXPECT_EQ(Frame(), (Strings{"enter", "down"}));
    Finger(TavroEngine::TouchPhase::Stationary);
    EXPECT_EQ(Frame(), Strings{});
    Finger(TavroEngine::TouchPhase::Ended);
    // A finger cannot hover, so lifting it also ends the stay over the target, and the exit
    // follows the click.
    EXPECT_EQ(Frame(), (Strings{"up", "click 1", "exit"}));
    EXPECT_TRUE(m_Module->pointerTable->get_Count() == 0) << "a lifted finger's data is dropped";

    Finger(TavroEngine::TouchPhase::Began);
    // This press comes 0.02 + 0.02 + 0.25 = 0.29 s after the first one, inside the 0.3 s window.
    // The click below still counts 1, so it is the dropped pointer data and not the elapsed time
    // that restarts the count.
    EXPECT_EQ(Frame(0.25), (Strings{"enter", "down"}));
    Finger(TavroEngine::TouchPhase::Ended);
    EXPECT_EQ(Frame(), (Strings{"up", "click 1", "exit"})) << "the first tap's history went with its data";

    // An indirect touch produces nothing, not even pointer data.
    Finger(TavroEngine::TouchPhase::Began, Vector2(400, 300), 1);
    EXPECT_EQ(Frame(), Strings{});
    EXPECT_EQ(m_Module->pointerTable->get_Count(), 0);
}

TEST_F(UiInput, MousePressesOnOneTargetCountWithin0_3Seconds)
{
    m_Input->SetMousePosition(Vector2f(400, 300));
    Frame();
    // The module handles the mouse button before it updates the hover, which puts "down" ahead of
    // "enter" in the press frame. Later clicks bring no "enter", since the mouse is still over the
    // target.
    EXPECT_EQ(Click(0.1), (Strings{"down", "enter", "up", "click 1"}))
        << "a mouse press does not hover first";
    EXPECT_EQ(Click(0.24), (Strings{"down", "up", "click 2"})) << "0.29 s after the last press";
    EXPECT_EQ(Click(0.26), (Strings{"down", "up", "click 1"})) << "0.31 s after the last press";

    m_Input->SetMousePosition(Vector2f(20, 20));
    EXPECT_EQ(Frame(), Strings{"exit"});
}

TEST_F(UiInput, OverlappingGraphicsComeBackDeeperFirst)
{
    Panel* above = MakePanel("Above", Vector2(30, 0));
    // The new graphic gets its canvas depth from a canvas update, so one has to run before the
    // depths are compared.
    CanvasUpdate();
    ASSERT_GT(above->get_canvasDepth(), m_Target->get_canvasDepth());
    auto* pointer = pravik::New<PointerData>(m_System);
    // The target covers x from 350 to 450 and Above from 380 to 480, so 420 lies in both.
    pointer->set_pointerPosition(Vector2(420, 300));
    auto* results = pravik::New<EventSystem::RaycastList>();
    m_System->CollectHits(pointer, results);
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ(results->get_Item(0).m_GameObject, above->get_gameObject());
    EXPECT_EQ(results->get_Item(0).orderIndex, 0.0f);
    EXPECT_EQ(results->get_Item(1).m_GameObject, m_Target->get_gameObject());
    EXPECT_EQ(results->get_Item(1).orderIndex, 1.0f);
    EXPECT_EQ(results->get_Item(0).raycaster, m_Raycaster);
    EXPECT_EQ(results->get_Item(0).graphicDepth, above->get_canvasDepth());

    // Turned to face away: skipped while back faces are.
    above->get_transform()->set_localEulerAngles(TavroEngine::Vector3(0, 180, 0));
    // The same list is passed again and the count falls from 2 to 1, so CollectHits replaces
    // earlier results and does not append to them.
    m_System->CollectHits(pointer, results);
    ASSERT_EQ(results->get_Count(), 1);
    EXPECT_EQ(results->get_Item(0).m_GameObject, m_Target->get_gameObject());
    m_Raycaster->set_skipBackFacing(false);
    m_System->CollectHits(pointer, results);
    EXPECT_EQ(results->get_Count(), 2);
    EXPECT_EQ(results->get_Item(0).hitDistance, 0.0f) << "an overlay canvas has no distances";

    above->set_receivesRaycasts(false);
    m_System->CollectHits(pointer, results);
    EXPECT_EQ(results->get_Count(), 1);
    pointer->set_pointerPosition(Vector2(-1, 300));
    m_System->CollectHits(pointer, results);
    EXPECT_EQ(results->get_Count(), 0) << "left of the screen";
}

TEST_F(UiInput, AHeldAxisMovesAtOnceAfterHalfASecondThenEveryTenth)
{
    Frame();
    m_System->SetSelection(m_Target->get_gameObject());
    m_Input->SetKeyState(kRightArrow, true);
    EXPECT_EQ(Frame(0.03), (Strings{"update", "move 2"})) << "at once";
    // The 40 frames span 1.2 s. The second move takes 17 of them (0.51 s) and each later one 4
    // (0.12 s), which leaves room for well over the four moves required below.
    for (int i = 0; i < 40; ++i)
        Frame(0.03);
    const std::vector<float>& times = m_Recorder->moveTimes;
    ASSERT_GE(times.size(), 4u);
    EXPECT_GT(times[1] - times[0], 0.5f);
    // A delay is noticed on the first frame after it has passed, so a move can be late by up to
    // one 0.03 s frame. The extra 1e-4 absorbs float rounding.
    EXPECT_LE(times[1] - times[0], 0.53f + 1e-4f);
    for (size_t i = 2; i < times.size(); ++i)
    {
        EXPECT_GT(times[i] - times[i - 1], 0.1f) << i;
        EXPECT_LE(times[i] - times[i - 1], 0.13f + 1e-4f) << i;
    }

    // Back at rest the sequence restarts: a move at once.
    m_Input->SetKeyState(kRightArrow, false);
    // The module has to see one frame with the axis at rest. Without it the two presses would look
    // like one long hold, and the repeat delay would apply.
    Frame(0.03);
    m_Recorder->moveTimes.clear();
    m_Input->SetKeyState(kRightArrow, true);
    EXPECT_EQ(Frame(0.03), (Strings{"update", "move 2"}));
}

TEST_F(UiInput, APressAndReleaseInOneFrameClicksAndAReleaseElsewhereOnlyLiftsThePress)
{
    m_Input->SetMousePosition(Vector2f(400, 300));
    Frame();
    // Both changes are made before the frame runs, so the press and the release reach the module
    // together.
    m_Input->SetKeyState(kMouse0, true);
    m_Input->SetKeyState(kMouse0, false);
    // The hover is updated after the button, so "enter" comes last here, behind the whole click.
    EXPECT_EQ(Frame(), (Strings{"down", "up", "click 1", "enter"}));

    m_Input->SetKeyState(kMouse0, true);
    // Half a second lies outside the 0.3 s window, so this press does not continue the click
    // before it.
    Frame(0.5);
    m_Input->SetMousePosition(Vector2f(20, 20));
    EXPECT_EQ(Frame(), Strings{"exit"});
    m_Input->SetKeyState(kMouse0, false);
    EXPECT_EQ(Frame(), Strings{"up"}) << "the pressed object hears the release, and no click follows";
}

// The wheel scrolls the object under the mouse; the right button presses,
// releases and clicks like the left one.
TEST_F(UiInput, TheWheelScrollsWhatIsUnderTheMouseAndTheRightButtonClicksToo)
{
    constexpr int32_t kMouse1 = 324;
    m_Input->SetMousePosition(Vector2f(400, 300));
    EXPECT_EQ(Frame(), Strings{});
    // The fourth component carries the wheel, as the "scroll 2" below shows. The mouse itself does
    // not move.
    m_Input->SetMouseDelta(Vector4f(0, 0, 0, 2));
    // The frame before this one only activated the module, so the hover starts here, and "enter"
    // arrives ahead of the scroll.
    EXPECT_EQ(Frame(), (Strings{"enter", "scroll 2"}));
    EXPECT_TRUE(m_System->IsPointerOverObject()) << "the left button's pointer is over the target";
    EXPECT_FALSE(m_System->IsPointerOverObject(3)) << "no such pointer";
    m_Input->SetMouseDelta(Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Frame(), Strings{}) << "no wheel, no scroll";

    m_Input->SetKeyState(kMouse1, true);
    // No "enter" this time: the hover began with the wheel frame and is not repeated for another
    // button.
    EXPECT_EQ(Frame(), Strings{"down"});
    m_Input->SetKeyState(kMouse1, false);
    EXPECT_EQ(Frame(), (Strings{"up", "click 1"}));

    m_Input->SetMousePosition(Vector2f(20, 20));
    m_Input->SetMouseDelta(Vector4f(0, 0, 0, 2));
    EXPECT_EQ(Frame(), Strings{"exit"}) << "nothing under the mouse to scroll";
    EXPECT_FALSE(m_System->IsPointerOverObject());
}

// The older touch-only module on the same scene: it takes over when the
// standalone one is off, and a tap reads as it does there.
TEST_F(UiInput, TheTouchModuleTapsLikeTheStandaloneOne)
{
    m_Module->set_enabled(false);
    auto* touch = m_System->get_gameObject()->AddComponent<TouchInputModule>();
    EXPECT_TRUE(touch->IsSupported());
    EXPECT_FALSE(touch->UsesFakeTouches()) << "touch is always there on this platform";
    EXPECT_FALSE(touch->ShouldActivate()) << "no touch, not forced";
    EXPECT_EQ(Frame(), Strings{});
    EXPECT_EQ(m_System->get_activeModule(), touch) << "the first supported module when none wants to";

    Finger(TavroEngine::TouchPhase::Began);
    EXPECT_TRUE(touch->ShouldActivate());
    EXPECT_EQ(Frame(), (Strings{"enter", "down"}));
    // With a start position of 0, rfind can match at index 0 or not at all, so this tests that the
    // text begins with the given line.
    EXPECT_EQ(touch->Describe()->ToUtf8().rfind("Input: touch\n", 0), 0u);
    Finger(TavroEngine::TouchPhase::Ended);
    EXPECT_EQ(Frame(), (Strings{"up", "click 1", "exit"}));
    EXPECT_EQ(touch->pointerTable->get_Count(), 0);
    Finger(TavroEngine::TouchPhase::Began, Vector2(400, 300), 1);
    EXPECT_EQ(Frame(), Strings{}) << "an indirect touch is not a finger";

    // With no touch left, the forced flag alone can make ShouldActivate true.
    m_Touches.touches.clear();
    touch->set_forceModuleActive(true);
    EXPECT_TRUE(touch->ShouldActivate());
}

TEST_F(UiInput, AnyTouchKeepsTheMouseOutOfTheFrame)
{
    Frame();
    // The finger rests where there is no graphic while the mouse presses on the target. Silence
    // therefore means the mouse was not read, since the finger has nothing to hit.
    Finger(TavroEngine::TouchPhase::Stationary, Vector2(20, 20));
    m_Input->SetMousePosition(Vector2f(400, 300));
    m_Input->SetKeyState(kMouse0, true);
    EXPECT_EQ(Frame(), Strings{});
}

TEST_F(UiInput, TheSelectionHearsUpdatesAlwaysAndMovesOnlyWithNavigationOnAndUnused)
{
    Frame();
    m_System->SetSelection(m_Target->get_gameObject());
    m_System->set_navigationEventsEnabled(false);
    m_Input->SetKeyState(kRightArrow, true);
    EXPECT_EQ(Frame(), Strings{"update"});
    m_System->set_navigationEventsEnabled(true);
    m_Recorder->useUpdates = true;
    // A full second exceeds the half-second repeat delay, so the timer cannot be what holds the
    // move back. The next frame takes the same step with the key still down and does send it.
    EXPECT_EQ(Frame(1.0), Strings{"update"}) << "a used update suppresses the move";
    m_Recorder->useUpdates = false;
    EXPECT_EQ(Frame(1.0), (Strings{"update", "move 2"}));
}

} // namespace
} // namespace UiInputTests
