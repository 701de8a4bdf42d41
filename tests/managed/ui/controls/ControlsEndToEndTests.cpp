// The controls end to end on a real scene: factory-built controls on an
// overlay canvas with a graphic raycaster, an event system with the
// standalone module, driven by scripted touches on a stepped clock, with
// the colour fades and routines stepped as the player steps them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/controls/Button.h"
#include "managed/ui/controls/Dropdown.h"
#include "managed/ui/controls/InputField.h"
#include "managed/ui/controls/StandardControls.h"
#include "managed/ui/controls/Toggle.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/StandaloneInputModule.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "managed/ui/graphics/UIImage.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/imgui/bridge/RecordingKeyboard.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/managed/ui/TextTestFont.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace ControlsEndToEndTests
{

using namespace TavroEngine::EventSystems;

// Drives factory-built and hand-built controls with one scripted finger and checks what they show,
// report and leave behind. The fixture plays the part of the player loop: SetUp installs clock,
// touches, screen, managers and canvas, and Frame steps them in a fixed order. A touch set with
// Finger therefore has no effect until the next Frame. Recorder and the free listener functions
// write to globals, which the tests compare after each step. TearDown unhooks the installed pieces
// before it destroys them.
std::vector<std::string> g_Heard;
// SetUp clears g_Heard but not this counter, so a test that reads it has to zero it first.
int g_Clicks = 0;

// Notes what the control's object hears, with the click count on clicks.
class Recorder final : public TavroEngine::PravikBehaviour,
                       public IPointerEnterReceiver,
                       public IPointerExitReceiver,
                       public IPointerDownReceiver,
                       public IPointerUpReceiver,
                       public IPointerClickReceiver
{
    PRAVIK_OBJECT(Recorder, TavroEngine::PravikBehaviour)
public:
    void OnPointerEnter(PointerData*) override { g_Heard.push_back("enter"); }
    void OnPointerExit(PointerData*) override { g_Heard.push_back("exit"); }
    void OnPointerDown(PointerData*) override { g_Heard.push_back("down"); }
    void OnPointerUp(PointerData*) override { g_Heard.push_back("up"); }
    void OnPointerClick(PointerData* data) override
    {
        // The count becomes part of the text, so comparing with "click 1" also checks that no
        // double click was seen.
        g_Heard.push_back("click " + std::to_string(data->get_consecutiveClicks()));
    }
};

namespace
{
// Repeats the receiver interfaces from Recorder's base list for the class definition below. A
// receiver added to the class needs an entry here too.
const pravik::ClassGetter kRecorderInterfaces[] = {
    &pravik::ClassOf<IPointerEnterReceiver>, &pravik::ClassOf<IPointerExitReceiver>,
    &pravik::ClassOf<IPointerDownReceiver>, &pravik::ClassOf<IPointerUpReceiver>,
    &pravik::ClassOf<IPointerClickReceiver>};
} // namespace
PRAVIK_DEFINE_CLASS(Recorder, {.image = "Tests.dll",
                               .nameSpace = "ControlsEndToEndTests",
                               .name = "Recorder",
                               .interfaces = kRecorderInterfaces});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::ScriptAction;
using TavroEngine::Vector2;
using TavroEngine::UI::GraphicRaycaster;
using TavroEngine::UI::StandardControls;
using Strings = std::vector<std::string>;

void HearClick()
{
    ++g_Clicks;
}

// Keeps each reported index in order, so an event too many shows up as well as a wrong one. SetUp
// does not clear it.
std::vector<int32_t> g_Chosen;
void HearChoice(int32_t index)
{
    g_Chosen.push_back(index);
}

// The screen point at the centre of an object on the overlay canvas.
Vector2 CentreOf(TavroEngine::Component* component)
{
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: x values of 320 and
    // 480 give 400. On an overlay canvas these world coordinates are screen points, which is why
    // the result can go straight to Finger.
    auto* corners = pravik::Array<TavroEngine::Vector3>::New(4);
    pravik::Cast<RectTransform>(component->get_transform())->GetWorldCorners(corners);
    const TavroEngine::Vector3 a = corners->Data()[0];
    const TavroEngine::Vector3 c = corners->Data()[2];
    return Vector2((a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f);
}

// Moves only when Frame adds to it, so fades and click intervals do not depend on how fast the
// test runs.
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
UiClockTime g_UiClockTime;

class ScriptedTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    // Copies raw bytes, so the caller's record must have room for a whole Touch. An index past the
    // end returns false and leaves the record as it was.
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index >= touches.size())
            return false;
        std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
        return true;
    }
    bool IsMultiTouchEnabled() override { return true; }
    std::vector<TavroEngine::Touch> touches;
};

// The screen scripts see: the size of the test screen.
class ScreenFacts final : public IApplicationPlatform
{
public:
    // Has to agree with the 800 by 600 test screen made in SetUp, and with (400, 300) as the
    // centre that Finger uses by default.
    int32_t GetScreenWidth() override { return 800; }
    int32_t GetScreenHeight() override { return 600; }
};

class ControlsEndToEnd : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Screen = std::make_unique<ScopedTestScreen>(800, 600);
        g_Heard.clear();
        // The active event system is static and outlives a test, so it is cleared here and again
        // in TearDown.
        EventSystem::set_Active(nullptr);
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        // Time and clock are in place before the manager is created and reset, so it starts from
        // 100 and not from the real time.
        s_Now = 100.0;
        SetTimeManagerClock(&g_UiClockTime);
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        m_Input->Reset();
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        SetTouchSource(&m_Touches);
        // Remembered so that TearDown can put back the platform that was there before.
        m_PreviousHooks = &GetApplicationPlatform();
        SetApplicationPlatform(&m_ScreenFacts);

        m_Canvas = MakeRect("Canvas", nullptr)->AddComponent<Canvas>();
        // Overlay: a new canvas starts in world space.
        static_cast<::UI::Canvas*>(m_Canvas->GetCachedPtr().m_value)
            ->SetRenderMode(::UI::kScreenSpaceOverlay);
        m_Raycaster = m_Canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
        m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
        GameObject* events = Make("EventSystem");
        m_System = events->AddComponent<EventSystem>();
        m_Module = events->AddComponent<StandaloneInputModule>();
        // Gives the new canvas its rect before a test puts controls on it.
        CanvasUpdate();
    }
    void TearDown() override
    {
        // Goes backwards, so children made after their parents are destroyed first. The implicit
        // conversion is false for an object that is already destroyed, either by the test or along
        // with its parent, and such entries are skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        // Each manager leaves the table before it is destroyed, so a lookup in between finds null
        // and not a dead object. The made objects went earlier because their teardown may still
        // use the managers.
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DestroyObjectUnchecked(m_Calls);
        SetTouchSource(nullptr);
        SetApplicationPlatform(m_PreviousHooks);
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectUnchecked(m_Input);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        SetTimeManagerClock(nullptr);
        // The scope refers to the device, so it has to go first.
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
        // Passing the type to the constructor makes the object start out with a RectTransform,
        // which a canvas or control needs for its layout.
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // A control from the factory, centred on the screen (400, 300).
    GameObject* Place(GameObject* control)
    {
        // Recording the root is enough, as the children the factory made are destroyed with it.
        m_Made.push_back(control);
        TavroEngine::UI::StandardControls::AttachTo(control, m_Canvas->get_gameObject());
        return control;
    }
    static void CanvasUpdate()
    {
        ::UI::UpdateCanvasRectTransforms();
        ::UI::PlaceCameraCanvases();
        ::UI::UpdateCanvases();
        // Canvas work can go on in jobs after the update returns. Waiting for each canvas lets the
        // caller read finished results; without a manager there is nothing to wait for.
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* canvas : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*canvas);
    }
    // One frame: the clock, the input, every behaviour's Update, the
    // canvas; returns what the target heard.
    Strings Frame(double seconds = 0.02)
    {
        // Cleared at the start, so the result holds this frame's events only.
        g_Heard.clear();
        s_Now += seconds;
        m_Clock->Update();
        // The order matters. Input is read before the behaviours run, because the event system
        // turns touches into events in its Update. Delayed calls and late updates then react to
        // those events within the same frame, and the canvas comes last to lay out whatever they
        // changed.
        m_Input->UpdateInputAxes();
        GetBehaviourManager().Update();
        m_Calls->Update(kDelayedCallAfterUpdate);
        GetLateBehaviourManager().Update();
        m_Input->InputEndOfFrame();
        CanvasUpdate();
        // An ended finger is gone the next frame.
        std::erase_if(m_Touches.touches, [](const TavroEngine::Touch& t)
                      { return t.m_Phase == int32_t(TavroEngine::TouchPhase::Ended); });
        // Returned as a copy, since the next frame clears the global list.
        return g_Heard;
    }
    // Replaces the whole touch list with one finger, to be seen by the next Frame. The touch stays
    // as set until another call replaces it or a frame has passed with it ended, so a finger held
    // for longer than its first frame needs a Stationary phase.
    void Finger(TavroEngine::TouchPhase phase, Vector2 at = Vector2(400, 300), int32_t type = 0)
    {
        TavroEngine::Touch touch{};
        // The same id on each call ties an ended touch to the press that came before it.
        touch.m_FingerId = 3;
        touch.m_Position = at;
        touch.m_Phase = int32_t(phase);
        touch.m_Type = type;
        m_Touches.touches = {touch};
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
    std::vector<Object*> m_Made;
    Canvas* m_Canvas = nullptr;
    GraphicRaycaster* m_Raycaster = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    EventSystem* m_System = nullptr;
    StandaloneInputModule* m_Module = nullptr;
};

TEST_F(ControlsEndToEnd, AFactoryButtonPressesTintsClicksOnceAndStaysHighlighted)
{
    GameObject* button = Place(StandardControls::MakeButton(StandardControls::Resources{}));
    // Placed on the button's own object so that it hears the pointer events the button gets. The
    // listener below counts clicks separately, as the button itself reports them.
    button->AddComponent<Recorder>();
    button->GetComponent<TavroEngine::UI::Button>()->get_onClick()->AddListener(
        pravik::NewDelegate<ScriptAction<>, &HearClick>());
    auto* image = button->GetComponent<TavroEngine::UI::UIImage>();
    g_Clicks = 0;
    // Lays the button out first, so the raycast finds it under the finger at the centre.
    CanvasUpdate();

    EXPECT_EQ(Frame(0.0625), Strings{}) << "the first frame only activates the module";
    EXPECT_EQ(m_System->get_activeModule(), m_Module);

    // Frames of 1/16 s: the 0.1 s fade ends on the second.
    Finger(TavroEngine::TouchPhase::Began);
    EXPECT_EQ(Frame(0.0625), (Strings{"enter", "down"}));
    EXPECT_EQ(m_System->get_currentSelection(), button);
    Finger(TavroEngine::TouchPhase::Stationary);
    Frame(0.0625);
    EXPECT_EQ(image->get_canvasRenderer()->GetColor(), Color(0.698f, 0.698f, 0.698f, 1.0f));

    Finger(TavroEngine::TouchPhase::Ended);
    // One frame carries all three events: a lifted finger leaves nothing hovering, so the exit
    // follows the click at once.
    EXPECT_EQ(Frame(0.0625), (Strings{"up", "click 1", "exit"}));
    EXPECT_EQ(g_Clicks, 1);
    Frame(0.0625);
    Frame(0.0625);
    EXPECT_EQ(image->get_canvasRenderer()->GetColor(), Color(0.882f, 0.882f, 0.882f, 1.0f))
        << "still the selection: highlighted";

    Finger(TavroEngine::TouchPhase::Began);
    // Evaluates to 0.1025 s and puts the second click 0.29 s after the first: 0.0625 + 0.0625 +
    // 0.1025 + 0.0625. Even so soon, and with the same finger id, the count starts again at 1.
    Frame(0.29 - 3 * 0.0625);
    Finger(TavroEngine::TouchPhase::Ended);
    EXPECT_EQ(Frame(0.0625), (Strings{"up", "click 1", "exit"})) << "a new finger counts from 1";
    EXPECT_EQ(g_Clicks, 2);
}

TEST_F(ControlsEndToEnd, AFactoryDropdownOpensItsItemsOverABlockerAndStoresTheChoice)
{
    using TavroEngine::UI::Dropdown;
    using TavroEngine::UI::DropdownItemView;
    // The test's default UI material has no stencil: the viewport's mask
    // says so, which is not what this looks at.
    ReportCapture reports;
    GameObject* root = Place(StandardControls::MakeDropdown(StandardControls::Resources{}));
    auto* dropdown = root->GetComponent<Dropdown>();
    dropdown->get_onSelectionChanged()->AddListener(
        pravik::NewDelegate<ScriptAction<int32_t>, &HearChoice>());
    g_Chosen.clear();
    CanvasUpdate();
    // Uses up the frame that only activates the input module; a touch in it would be lost.
    Frame(0.0625);

    Finger(TavroEngine::TouchPhase::Began);
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended);
    Frame(0.0625);
    GameObject* list = dropdown->get_openList();
    ASSERT_NE(list, nullptr) << "a tap opens the list";
    ASSERT_EQ(dropdown->get_itemViews()->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        DropdownItemView* item = dropdown->get_itemViews()->get_Item(i);
        ASSERT_TRUE(Object::op_Implicit(item->get_toggle()));
        // Nothing has been chosen yet, so the selection is index 0 and only the first toggle is
        // on.
        EXPECT_EQ(item->get_toggle()->get_isOn(), i == 0);
        EXPECT_EQ(System::String::ToUtf8(item->get_label()->get_text()),
                  std::string("Option ") + char('A' + i));
    }
    // Screen y grows upwards, so the first item has the larger value.
    EXPECT_GT(CentreOf(dropdown->get_itemViews()->get_Item(0)).y,
              CentreOf(dropdown->get_itemViews()->get_Item(1)).y)
        << "top down";
    EXPECT_EQ(list->GetComponent<Canvas>()->get_sortingOrder(), 30000);
    GameObject* blocker = dropdown->get_blocker();
    ASSERT_NE(blocker, nullptr);
    // One below the list, so taps on the items reach the items and taps elsewhere on the canvas
    // meet the blocker.
    EXPECT_EQ(blocker->GetComponent<Canvas>()->get_sortingOrder(), 29999);
    // Recorded although the test closes both itself: if an assertion ends it early, TearDown still
    // destroys them, and otherwise it skips them as already gone.
    m_Made.push_back(blocker);
    m_Made.push_back(list);

    // A tap on the second item chooses it and closes the list.
    const Vector2 second = CentreOf(dropdown->get_itemViews()->get_Item(1));
    Finger(TavroEngine::TouchPhase::Began, second);
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended, second);
    Frame(0.0625);
    EXPECT_EQ(g_Chosen, std::vector<int32_t>{1});
    EXPECT_EQ(dropdown->get_selectedIndex(), 1);
    EXPECT_EQ(System::String::ToUtf8(dropdown->get_captionLabel()->get_text()), "Option B");
    EXPECT_EQ(dropdown->get_blocker(), nullptr);
    // The blocker went in the same frame as the choice, but the list remains while it fades. Four
    // frames give it 0.25 s.
    for (int i = 0; i < 4; ++i)
        Frame(0.0625);
    EXPECT_EQ(dropdown->get_openList(), nullptr) << "gone after the fade";
    EXPECT_FALSE(Object::op_Implicit(list));
    EXPECT_EQ(m_System->get_currentSelection(), root);

    // Opened again, a tap on the blocker only closes it.
    Finger(TavroEngine::TouchPhase::Began);
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended);
    Frame(0.0625);
    ASSERT_NE(dropdown->get_blocker(), nullptr);
    m_Made.push_back(dropdown->get_blocker());
    m_Made.push_back(dropdown->get_openList());
    // A point in the upper left of the screen, well away from the list around the centre, so the
    // blocker is what the finger hits.
    Finger(TavroEngine::TouchPhase::Began, Vector2(40, 560));
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended, Vector2(40, 560));
    Frame(0.0625);
    EXPECT_EQ(dropdown->get_blocker(), nullptr);
    // Still the one entry from before: closing through the blocker reports no choice.
    EXPECT_EQ(g_Chosen, std::vector<int32_t>{1});
    EXPECT_EQ(m_System->get_currentSelection(), root);

    // Lets the closing list disappear, so the next tap at the centre lands on the dropdown and
    // opens a new one.
    for (int i = 0; i < 4; ++i)
        Frame(0.0625);

    // Choosing the option already chosen closes the list without an event.
    Finger(TavroEngine::TouchPhase::Began);
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended);
    Frame(0.0625);
    ASSERT_NE(dropdown->get_openList(), nullptr);
    m_Made.push_back(dropdown->get_blocker());
    m_Made.push_back(dropdown->get_openList());
    // Measured again because the earlier list was destroyed and these items are new objects.
    const Vector2 again = CentreOf(dropdown->get_itemViews()->get_Item(1));
    Finger(TavroEngine::TouchPhase::Began, again);
    Frame(0.0625);
    Finger(TavroEngine::TouchPhase::Ended, again);
    Frame(0.0625);
    EXPECT_EQ(dropdown->get_blocker(), nullptr);
    EXPECT_EQ(g_Chosen, std::vector<int32_t>{1});
    // The tap turned off a toggle that was already on, and the dropdown has to undo that. This is
    // read before the fade ends, while the items still exist.
    EXPECT_TRUE(dropdown->get_itemViews()->get_Item(1)->get_toggle()->get_isOn()) << "switched back on";
    for (int i = 0; i < 4; ++i)
        Frame(0.0625);
    EXPECT_EQ(dropdown->get_openList(), nullptr);

    // Index 7 is past the three options and is clamped to 2. Setting the index from code reports
    // the change just as a tap does, so 2 joins the chosen list.
    dropdown->set_selectedIndex(7);
    EXPECT_EQ(dropdown->get_selectedIndex(), 2) << "the last of three";
    EXPECT_EQ(g_Chosen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(System::String::ToUtf8(dropdown->get_captionLabel()->get_text()), "Option C");
    EXPECT_FALSE(reports.Contains("dropdown")) << "the factory's template is sound";
}

TEST_F(ControlsEndToEnd, ADropdownNearTheCanvasBottomOpensUpwards)
{
    ReportCapture reports;
    GameObject* root = Place(StandardControls::MakeDropdown(StandardControls::Resources{}));
    // The canvas centre is at y 300, so this puts the dropdown's centre at 40. That leaves 25
    // units between its lower edge and the canvas bottom, too little for the list.
    pravik::Cast<RectTransform>(root->get_transform())->set_anchoredPosition(Vector2(0, -260));
    auto* dropdown = root->GetComponent<TavroEngine::UI::Dropdown>();
    // The fit is judged from the rects, so they must be up to date before the list opens.
    CanvasUpdate();
    dropdown->ShowList();
    ASSERT_NE(dropdown->get_openList(), nullptr);
    m_Made.push_back(dropdown->get_openList());
    m_Made.push_back(dropdown->get_blocker());
    auto* corners = pravik::Array<TavroEngine::Vector3>::New(4);
    pravik::Cast<RectTransform>(dropdown->get_openList()->get_transform())->GetWorldCorners(corners);
    // The dropdown spans 25..55: the list now sits on its top, overlapping it
    // by the 2 it overlapped the bottom by.
    EXPECT_FLOAT_EQ(corners->Data()[0].y, 53.0f);
    // Corner 1 is an upper one, so the turned list must also stay below the canvas top at 600.
    EXPECT_LE(corners->Data()[1].y, 600.0f);
}

TEST_F(ControlsEndToEnd, ADropdownWhoseTemplateIsItsOwnToggleNeverOpensButKeepsItsCaption)
{
    using TavroEngine::UI::Dropdown;
    GameObject* root = MakeRect("dropdown", m_Canvas->get_gameObject());
    GameObject* listTemplate = MakeRect("template", root);
    // The toggle sits on the template and not on a child of it. The dropdown needs an item below
    // the template that it can copy for each option, so it turns this one down.
    listTemplate->AddComponent<TavroEngine::UI::Toggle>();
    GameObject* caption = MakeRect("caption", root);
    auto* dropdown = root->AddComponent<Dropdown>();
    dropdown->set_listTemplate(pravik::Cast<RectTransform>(listTemplate->get_transform()));
    dropdown->set_captionLabel(caption->AddComponent<TavroEngine::UI::UIText>());
    GameObject* icon = MakeRect("icon", root);
    dropdown->set_captionIcon(icon->AddComponent<TavroEngine::UI::UIImage>());

    ReportCapture reports;
    dropdown->ShowList();
    EXPECT_EQ(dropdown->get_openList(), nullptr);
    // The list is refused with a single report and no exception, and the dropdown stays usable for
    // the checks that follow.
    EXPECT_EQ(reports.CountContaining("below the template itself"), 1);
    EXPECT_FALSE(listTemplate->get_activeSelf()) << "left inactive";

    EXPECT_EQ(System::String::ToUtf8(dropdown->get_captionLabel()->get_text()), "");
    EXPECT_FALSE(dropdown->get_captionIcon()->get_enabled()) << "no options: an empty caption, no icon";
    auto* labels = pravik::New<System::Collections::Generic::List<System::String*>>();
    labels->Add(System::String::New("only"));
    // The selected index is 0, so the first option added becomes the caption at once, without the
    // list ever having opened.
    dropdown->AddOptions(labels);
    EXPECT_EQ(System::String::ToUtf8(dropdown->get_captionLabel()->get_text()), "only");
}

TEST_F(ControlsEndToEnd, ATappedIntegerFieldOpensTheKeyboardKeepsWhatItAllowsAndSubmitsWhenDone)
{
    using TavroEngine::UI::InputContentKind;
    using TavroEngine::UI::InputField;
    RecordingKeyboard keyboard;
    TextTestFont font;
    GameObject* root = Place(StandardControls::MakeInputField(StandardControls::Resources{}));
    auto* field = root->GetComponent<InputField>();
    field->get_textView()->set_font(font.Managed());
    field->set_contentKind(InputContentKind::Integer);
    std::vector<std::string> submitted;
    // The listener lambda captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<std::string>* s_Submitted = nullptr;
    s_Submitted = &submitted;
    field->get_onSubmit()->AddListener(pravik::NewDelegate<ScriptAction<System::String*>>(
        [](System::String* value) { s_Submitted->push_back(System::String::ToUtf8(value)); }));
    CanvasUpdate();
    Frame(0.0625);

    Finger(TavroEngine::TouchPhase::Began);
    Frame(0.0625);
    EXPECT_EQ(m_System->get_currentSelection(), root);
    ASSERT_EQ(keyboard.opened.size(), 1u) << "the late update of the press opens the keyboard";
    EXPECT_EQ(keyboard.opened[0].keyboardType, 4);
    Finger(TavroEngine::TouchPhase::Ended);
    Frame(0.0625);
    EXPECT_EQ(keyboard.opened.size(), 1u) << "the click finds the field editing already";

    // Each string is the keyboard's whole text and not a single keystroke, and the field picks it
    // up once per frame. A lone minus is kept, as a negative number starts with it, but the second
    // one in "-12-" is refused, which leaves "-12".
    for (const char* typed : {"-", "-1", "-12", "-12-"})
    {
        keyboard.text = typed;
        Frame(0.0625);
    }
    EXPECT_EQ(System::String::ToUtf8(field->get_textValue()), "-12");
    // The field also writes the filtered text back, so the keyboard does not go on showing the
    // refused character.
    EXPECT_EQ(keyboard.text, "-12");
    EXPECT_EQ(System::String::ToUtf8(field->get_textView()->get_text()), "-12");

    // The next frame notices this, ends the editing and submits the value once.
    keyboard.done = true;
    Frame(0.0625);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(submitted, std::vector<std::string>{"-12"});
    // The static outlives this test but the vector it points to does not.
    s_Submitted = nullptr;
    Object::DestroyImmediate(root); // before its font goes
}

} // namespace
} // namespace ControlsEndToEndTests
