// The demo windows on the real scene and the immediate-mode GUI's natives:
// the menu's groups and its one open window, the result lines, the window
// base's private skin and full-screen rectangle, fonts scaled to the screen,
// and a scroll view that follows a finger.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/plugins/console/ConsoleRecords.h"
#include "game/plugins/console/DebugMenuWindow.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "platform/pravik/Boxing.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIWindows.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIObjectState.h"
#include "tests/game/support/GameSceneTest.h"

namespace
{
using game::DebugMenuWindow;
using game::ResultWindow;
using game::ScreenGuiWindow;
using TavroEngine::GUI;
using TavroEngine::GUISkin;
using TavroEngine::GUIStyle;

System::String* Str(const char* text)
{
    return System::String::New(text);
}

std::string Utf8(System::String* text)
{
    return System::String::ToUtf8(text);
}

// A window that only counts its contents' calls.
class CountingWindow final : public ScreenGuiWindow
{
    PRAVIK_OBJECT(CountingWindow, ScreenGuiWindow)
public:
    void Ctor() { ScreenGuiWindow::Ctor(); }
    void OnGUIWindow() override
    {
        // Windows are drawn at the end of the pass, so this runs inside Pass's EndWindows step and
        // not directly inside the OnGUI call.
        ++contents;
        // Kept for the test to compare afterwards, because by the end of the pass the previous
        // skin is current again.
        skinInside = GUI::get_skin();
    }
    // Neither field is set in Ctor. The test that expects exactly one call after one pass relies
    // on a new object starting out zeroed.
    int32_t contents;
    GUISkin* skinInside;
};

// A result window that draws its title, results and back button.
class DrawnResults final : public ResultWindow
{
    PRAVIK_OBJECT(DrawnResults, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
    void OnGUIWindow() override
    {
        DrawTitle();
        DrawResults();
        DrawBackButton(Str("Back"));
    }
};

} // namespace

// Both definitions stand at global scope, between two blocks of the same unnamed namespace, so
// they still name the classes declared above.
PRAVIK_DEFINE_CLASS(DrawnResults,
                    {.image = game::kGameImage, .nameSpace = "WindowTests", .name = "DrawnResults"});
PRAVIK_DEFINE_CLASS(CountingWindow,
                    {.image = game::kGameImage, .nameSpace = "WindowTests", .name = "CountingWindow"});

namespace
{

// The screen the natives report.
class ScreenSize final : public IApplicationPlatform
{
public:
    // Constructing one makes it the platform the natives ask, and destroying it leaves none rather
    // than the one before. Keep only one alive at a time: the loops below build one per iteration,
    // so each is gone before the next registers.
    ScreenSize(int32_t w, int32_t h) : width(w), height(h) { SetApplicationPlatform(this); }
    ~ScreenSize() override { SetApplicationPlatform(nullptr); }
    void Resize(int32_t w, int32_t h)
    {
        width = w;
        height = h;
    }
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    int32_t width;
    int32_t height;
};

class ScriptedTouches final : public ITouchSource
{
public:
    // Registers itself as the touch source for its own lifetime, and like ScreenSize it leaves
    // none behind instead of restoring an earlier one.
    ScriptedTouches() { SetTouchSource(this); }
    ~ScriptedTouches() override { SetTouchSource(nullptr); }
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    bool GetTouch(uint32_t index, void* record) override
    {
        // An index past the list reports failure and leaves the caller's record as it was.
        if (index >= touches.size())
            return false;
        // The record is untyped, so the caller must provide room for a whole Touch. The bytes are
        // copied as they are.
        std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
        return true;
    }
    bool IsMultiTouchEnabled() override { return true; }
    void Add(TavroEngine::TouchPhase phase, float x, float y, float dx, float dy)
    {
        // Value-initialised, so the fields that Add does not set are zero and not leftovers from
        // the stack.
        TavroEngine::Touch touch{};
        touch.m_Phase = int32_t(phase);
        touch.m_Position = {x, y};
        touch.m_PositionDelta = {dx, dy};
        touches.push_back(touch);
    }
    std::vector<TavroEngine::Touch> touches;
};

// A scene with a GUI pass the test runs itself, as the engine's dispatch
// would: the display's GUI state begun for an object of the test's own, one
// event after another written into the master event.
class Windows : public GameSceneTest
{
protected:
    // The scene comes first, then the static constructors of the two GUI classes, because
    // s_StateCache is dereferenced directly below. The master event is made current last; from
    // then on Native can reach the event that the tests write to.
    void SetUp() override
    {
        GameSceneTest::SetUp();
        pravik::EnsureClassConstructed(pravik::ClassOf<GUI>());
        pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUIStateStore>());
        // The cache is static, so control state left by an earlier test would otherwise still be
        // there for this one.
        TavroEngine::GUIStateStore::s_StateCache->Clear();
        GetGUIState().BeginGUI(&m_Object);
        GetGUISharedState().hotControl = 0;
        TavroEngine::Event::Internal_MakeMasterEventCurrent(0);
    }
    // The GUI state is shared by the whole process, so hot control and depth are put back to zero
    // even if a test stopped halfway. EndGUI comes before the scene goes and while m_Object, which
    // BeginGUI was given, still exists.
    void TearDown() override
    {
        GetGUISharedState().hotControl = 0;
        GetGUIState().EndGUI();
        GetGUIState().depth = 0;
        GameSceneTest::TearDown();
    }
    // One event of a behaviour's GUI pass, its windows drawn at its end.
    void Pass(int32_t type, ScreenGuiWindow* window)
    {
        // The reference is to the one master event, so the clip calls below and the GUI code
        // inside OnGUI all see the same type and mouse position.
        InputEvent& e = Event(type);
        GUIState& state = GetGUIState();
        BeginWindows(state, true, true);
        state.clipState.BeginOnGUI(e);
        window->OnGUI();
        state.clipState.EndOnGUI(e);
        // The clip state is closed after OnGUI and opened again for the windows, so their contents
        // are clipped from a fresh start and not from whatever OnGUI had set up.
        state.clipState.BeginOnGUI(e);
        EndWindows(state, true);
        state.clipState.EndOnGUI(e);
    }
    // An event of the test's own GUI code; End closes it.
    void Begin(int32_t type) { GetGUIState().clipState.BeginOnGUI(Event(type)); }
    // Native().type is read before Event writes it back, so the type stays as it is, while
    // m_Object is reset and the mouse is moved away once more.
    void End() { GetGUIState().clipState.EndOnGUI(Event(Native().type)); }
    // Follows the managed current event to its native record without a null check, so it may be
    // called only after SetUp has made the master event current.
    static InputEvent& Native()
    {
        return *static_cast<InputEvent*>(TavroEngine::Event::get_current()->m_Ptr.m_value);
    }
    InputEvent& Event(int32_t type)
    {
        // Each event starts with fresh per-object GUI state, as nothing may carry over from the
        // event before.
        m_Object.Reset();
        InputEvent& e = Native();
        e.type = type;
        // A point above and to the left of the screen's corner, so no control drawn on the screen
        // lies under the mouse.
        e.mousePosition[0] = e.mousePosition[1] = -1.0f;
        return e;
    }
    // A skin of fresh styles, with a custom style of that name when given.
    static GUISkin* MakeSkin(const char* customName = nullptr)
    {
        // Without a custom name the skin gets no custom styles array from here, only the styles it
        // is created with.
        auto* skin = TavroEngine::ScriptableObject::CreateInstance<GUISkin>();
        if (customName != nullptr)
        {
            auto* styles = pravik::Array<GUIStyle*>::New(1);
            styles->Data()[0] = pravik::New<GUIStyle>();
            styles->Data()[0]->set_name(Str(customName));
            skin->set_customStyles(styles);
        }
        // Built last, when the custom style already has its name and its place in the array, so
        // that a lookup by name can find it.
        skin->BuildStyleCache();
        return skin;
    }
    // The parent's name matters to the menu test, which groups by it. A null parent is passed for
    // a window that stands alone.
    template <typename W> static W* Window(const char* name, TavroEngine::GameObject* parent)
    {
        return MakeGameObject(name, parent)->AddComponent<W>();
    }

    // Owned by the fixture and not by a test body, because the GUI state refers to it from SetUp's
    // BeginGUI until TearDown's EndGUI.
    GUIObjectState m_Object;
};

TEST_F(Windows, TheMenuGroupsItsWindowsByParentNameAndShowsOneAtATimeUntilItClosesItself)
{
    ScreenSize screen(640, 480);
    TavroEngine::GameObject* menuObject = MakeGameObject("Menu");
    TavroEngine::GameObject* cloud = MakeGameObject("Cloud", menuObject);
    TavroEngine::GameObject* games = MakeGameObject("Games", menuObject);
    // A second object named Cloud, one level deeper under Games. Its window must join the first
    // Cloud's group, which shows that the key is the direct parent's name and neither the object
    // itself nor the top-level ancestor.
    TavroEngine::GameObject* cloudAgain = MakeGameObject("Cloud", games);
    ResultWindow* a = Window<ResultWindow>("Store", cloud);
    ResultWindow* c = Window<ResultWindow>("Scores", games);
    ResultWindow* b = Window<ResultWindow>("Sync", cloudAgain);
    b->get_gameObject()->SetActive(false); // inactive ones are collected too
    auto* menu = menuObject->AddComponent<DebugMenuWindow>();
    // The skin is set and the windows exist before Start, because Start collects the windows,
    // hides them and hands each a copy of the menu's skin.
    menu->SetSkin(MakeSkin());
    menu->Start();

    // Three parents but two different names: Cloud holds Store and Sync, Games holds Scores.
    ASSERT_EQ(menu->groups->get_Count(), 2);
    DebugMenuWindow::WindowList* cloudList = menu->groups->get_Item(Str("Cloud"));
    ASSERT_EQ(cloudList->get_Count(), 2);
    EXPECT_EQ(cloudList->get_Item(0), a);
    EXPECT_EQ(cloudList->get_Item(1), b) << "hierarchy order";
    EXPECT_EQ(menu->groups->get_Item(Str("Games"))->get_Item(0), c);
    for (ResultWindow* window : {a, b, c})
    {
        EXPECT_FALSE(window->get_gameObject()->get_activeSelf()) << "all hidden at start";
        EXPECT_NE(window->get_Skin(), nullptr) << "the menu's skin handed on";
        EXPECT_NE(window->get_Skin(), menu->get_Skin()) << "as a copy of its own";
    }

    menu->Show(a);
    // No explicit close of the first window: showing the second has to hide it and take over
    // openWindow.
    menu->Show(c);
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(c->get_gameObject()->get_activeSelf());
    EXPECT_EQ(menu->openWindow, c);

    // The back button closes the window; the menu sees it the next frame.
    c->get_gameObject()->SetActive(false);
    // Deactivating the object does not touch the menu's field. Update is what notices the inactive
    // window and clears it.
    EXPECT_EQ(menu->openWindow, c);
    menu->Update();
    EXPECT_EQ(menu->openWindow, nullptr);

    // Its list draws in the window's GUI pass, its own skin current inside.
    for (int32_t type : {InputEvent::kLayout, InputEvent::kRepaint})
        Pass(type, menu);
    // The layout event works out the rectangles and the repaint event draws with them, hence both
    // passes. The width is that of the 640 x 480 screen.
    EXPECT_EQ(menu->get_ScrollView()->LastRect.width, 640.0f) << "drawn, so it knows its area";
}

TEST_F(Windows, ResultLinesStartAgainAtEachNewHeadingAndDrawInTheirScrollView)
{
    ScreenSize screen(640, 480);
    ResultWindow* window = Window<DrawnResults>("Cloud store", nullptr);
    window->SetSkin(MakeSkin());
    window->Start();
    // Start creates this scroll state, so it must run before results are drawn.
    ASSERT_NE(window->resultsScroll, nullptr);
    EXPECT_NE(window->resultsScroll, window->get_ScrollView()) << "a scroll state of its own";

    window->AddNewResult(Str("Saved"));
    window->AppendResult(Str("key: 7"));
    window->AppendResult(Str("key: 8"));
    // The heading and the two appended lines. AddNewResult empties the list before it adds its
    // line, so the count falls back to one below.
    ASSERT_EQ(window->results->get_Count(), 3);
    EXPECT_EQ(Utf8(window->results->get_Item(0)), "Saved");
    window->AddNewResult(Str("Loaded"));
    ASSERT_EQ(window->results->get_Count(), 1);
    EXPECT_EQ(Utf8(window->results->get_Item(0)), "Loaded");

    for (int32_t type : {InputEvent::kLayout, InputEvent::kRepaint})
        Pass(type, window);
    // The constant is a fraction of the screen height, here 480. It is only a lower bound, so the
    // layout may make the view taller.
    EXPECT_GE(window->resultsScroll->LastRect.height, 480 * ResultWindow::kResultsMinHeight);
}

TEST_F(Windows, TheWindowDrawsWithItsOwnSkinCopyFillsTheScreenAndPutsThePreviousSkinBack)
{
    ScreenSize screen(1136, 640);
    GUISkin* shared = MakeSkin();
    auto* window = Window<CountingWindow>("Plain", nullptr);
    EXPECT_EQ(window->WindowRect.width, 1136.0f) << "the screen's size when made";
    window->SetSkin(shared);
    // The second call must change nothing: the copy made from the shared skin stays in place.
    window->SetSkin(nullptr);
    ASSERT_NE(window->get_Skin(), nullptr) << "an absent skin keeps the current";
    EXPECT_NE(window->get_Skin(), shared);

    Begin(InputEvent::kLayout);
    // The skin that is current before the window draws, noted so the test can tell that the pass
    // puts it back.
    GUISkin* before = GUI::get_skin();
    End();
    // Resized after the window was made with 1136 x 640, so the 960 and 600 expected below can
    // come only from the pass itself.
    screen.Resize(960, 600);
    Pass(InputEvent::kLayout, window);
    EXPECT_EQ(GUI::get_skin(), before);
    EXPECT_EQ(window->skinInside, window->get_Skin());
    EXPECT_EQ(window->contents, 1);
    EXPECT_EQ(window->GetWindowWidth(), 960.0f);
    EXPECT_EQ(window->GetWindowHeight(), 600.0f);
    EXPECT_EQ(window->get_Skin()->get_button()->get_fontSize(), 28) << "trunc(960 x 0.03)";
    EXPECT_EQ(shared->get_button()->get_fontSize(), 0) << "the shared skin untouched";
}

TEST_F(Windows, TheWindowBaseSetsItsFourStylesToThreeHundredthsOfTheScreenWidthTruncated)
{
    struct Case
    {
        int32_t width;
        int32_t size;
    };
    // 1136 x 0.03 is 34.08 and gives 34, 2048 gives 61.44 and so 61, and 33 gives 0.99 and so 0.
    // There is no upper limit here, unlike in ScaledFontSkin below.
    const Case kCases[] = {{1136, 34}, {960, 28}, {2048, 61}, {33, 0}};
    // One window and one skin copy serve all the cases, so each pass has to set the sizes anew,
    // even downwards from 61 to 0.
    auto* window = Window<CountingWindow>("Plain", nullptr);
    window->SetSkin(MakeSkin());
    for (const Case& c : kCases)
    {
        ScreenSize screen(c.width, 480);
        Pass(InputEvent::kLayout, window);
        GUISkin* skin = window->get_Skin();
        for (GUIStyle* style : {skin->get_button(), skin->get_label(), skin->get_box(), skin->get_toggle()})
            EXPECT_EQ(style->get_fontSize(), c.size) << c.width;
        EXPECT_EQ(skin->get_window()->get_fontSize(), 0) << "only those four";
    }
}

TEST_F(Windows, FontsScaleWithTheScreenWidthUpToTheirLimits)
{
    struct Case
    {
        int32_t width;
        int32_t standard;
        int32_t title;
    };
    // Three hundredths of the width, truncated, then limited to 36 for the standard styles and 40
    // for the title. At 1280 the product is 38.4, so the standard styles stop at 36 while the
    // title still gets 38; at 2048 it is 61.44 and both are at their limits.
    const Case kCases[] = {{640, 19, 19}, {1136, 34, 34}, {1280, 36, 38}, {2048, 36, 40}};
    // The custom style is named by the constant but looked up as "title" below, so the test also
    // pins the constant's text.
    GUISkin* skin = MakeSkin(game::ScaledFontSkin::kTitleStyleName);
    for (const Case& c : kCases)
    {
        ScreenSize screen(c.width, 480);
        Begin(InputEvent::kLayout);
        GUISkin* previous = GUI::get_skin();
        // ApplyFontSizes takes no skin and works on the current one, so the test's skin is made
        // current around the call and the previous one is put back before the event ends.
        GUI::set_skin(skin);
        game::ScaledFontSkin::ApplyFontSizes();
        GUI::set_skin(previous);
        End();
        for (GUIStyle* style : {skin->get_box(), skin->get_button(), skin->get_label(), skin->get_toggle()})
            EXPECT_EQ(style->get_fontSize(), c.standard) << c.width;
        EXPECT_EQ(skin->FindStyle(Str("title"))->get_fontSize(), c.title) << c.width;
        EXPECT_EQ(skin->get_window()->get_fontSize(), 0) << "other styles keep theirs";
    }
}

TEST_F(Windows, TheScrollViewFollowsTheFirstMovingFingerInsideItsLastAreaCountedFromTheTop)
{
    ScreenSize screen(640, 480);
    ScriptedTouches fingers;
    auto* view = MakeGameObject("Scroll")->AddComponent<game::TouchScrollView>();
    // This finger moves, but LastRect is still empty, so no position can lie inside it.
    fingers.Add(TavroEngine::TouchPhase::Moved, 50, 430, 0, 1);
    view->Update();
    EXPECT_EQ(view->ScrollPosition.y, 0.0f) << "not drawn yet: no area";

    // The rectangle counts y downwards from the top, while touches count it upwards from the
    // bottom. On a screen 480 high, a touch at 430 is at 50 in the rectangle's terms, and one at
    // 300 is at 180.
    view->LastRect = TavroEngine::Rect(0, 0, 100, 100); // the top of the screen
    fingers.touches.clear();
    fingers.Add(TavroEngine::TouchPhase::Began, 50, 430, 0, 7);   // not moving
    fingers.Add(TavroEngine::TouchPhase::Moved, 50, 300, 0, 9);   // below the area
    fingers.Add(TavroEngine::TouchPhase::Moved, 50, 430, 2, 1);   // GUI y 50: inside
    fingers.Add(TavroEngine::TouchPhase::Moved, 60, 430, 0, 100); // a later one
    view->Update();
    // Only the third finger counts, and its movement of (2, 1) is multiplied by five. Had the last
    // one been used or added, y would have grown by 500.
    EXPECT_EQ(view->ScrollPosition.x, 10.0f);
    EXPECT_EQ(view->ScrollPosition.y, 5.0f) << "one pixel up is five units";
    fingers.touches.clear();
    // The area starts at 0 and is 100 wide, so x 100 is already outside: the right edge does not
    // belong to it.
    fingers.Add(TavroEngine::TouchPhase::Moved, 100, 430, 0, 1); // x past the right edge
    view->Update();
    EXPECT_EQ(view->ScrollPosition.y, 5.0f);
    view->ResetScrollPosition();
    EXPECT_EQ(view->ScrollPosition.x, 0.0f);
}

TEST_F(Windows, AKeyedRecordReadsItsFourTextsAndFlagsAFirstTextAfterTheReference)
{
    auto* values = pravik::New<game::BridgeDictionaryReads::Untyped>();
    // The fourth key is left out on purpose, and the message is a boxed number, to cover values
    // that are absent or not text.
    values->Add(Str("version"), Str("1.3"));
    values->Add(Str("title"), Str("Update"));
    values->Add(Str("message"), pravik::Box<int32_t>(42));
    game::KeyedTextRecord record = game::KeyedTextRecord::Make(true);
    record.Fill(Str("1.2"), values);
    EXPECT_TRUE(record.flag);
    EXPECT_EQ(Utf8(record.second), "Update");
    EXPECT_EQ(Utf8(record.third), "42") << "another value as its text";
    EXPECT_EQ(record.fourth, nullptr) << "a missing key";
    // The same record is filled again, so the flag must be written each time. An equal text does
    // not count as after the reference: "1.3" against "1.2" sets it, "1.3" against "1.3" clears
    // it.
    record.Fill(Str("1.3"), values);
    EXPECT_FALSE(record.flag);

    auto* named = pravik::New<game::NamedValueRecord>(Str("score"), pravik::Box<int32_t>(7));
    EXPECT_EQ(Utf8(named->get_Name()), "score");
    // The value is held as an object, so it has to be unboxed as the type it was boxed from.
    EXPECT_EQ(pravik::Unbox<int32_t>(named->get_Value()), 7);
}

} // namespace
