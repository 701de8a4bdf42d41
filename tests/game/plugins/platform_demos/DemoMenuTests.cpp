// The demo menus on the real scene and the immediate-mode GUI's natives: the
// main menu's columns as its layout holds them, a press that opens a
// sub-menu, the menu back once the sub-menu closes however it closes, the
// title's back button and the screen-scaled areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/platform_demos/DemoMenu.h"
#include "game/plugins/platform_demos/UtilityTestWindows.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIObjectState.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace DemoMenuTests
{
namespace
{
using game::DemoMainMenu;
using game::DemoSubMenu;
using game::DemoWindow;
using TavroEngine::GameObject;
using TavroEngine::GUI;
using TavroEngine::GUILayoutBlock;
using TavroEngine::GUILayoutElement;
using TavroEngine::Rect;

std::string Utf8(System::String* text)
{
    return text ? text->ToUtf8() : "<none>";
}

class ScreenSize final : public IApplicationPlatform
{
public:
    // Registers itself as the application platform for as long as it lives. The destructor sets
    // the platform to null and does not restore an earlier one, so two of these must not overlap,
    // and a test keeps its instance alive until the last GUI pass.
    ScreenSize(int32_t w, int32_t h) : width(w), height(h) { SetApplicationPlatform(this); }
    ~ScreenSize() override { SetApplicationPlatform(nullptr); }
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    int32_t width;
    int32_t height;
};

} // namespace

// A window that draws only its title, with the back text the test gives.
class TitleOnly final : public DemoWindow
{
    PRAVIK_OBJECT(TitleOnly, DemoWindow)
public:
    void Ctor() { DemoWindow::Ctor(); }
    // Runs once for each event, so one click comes through here four times and the flag has to
    // keep a press seen in any of them. DrawTitle stands on the left of the || because
    // short-circuiting would otherwise skip the drawing once pressed is true.
    void OnGUI() override { pressed = DrawTitle(System::String::New("Title"), back) || pressed; }
    System::String* back;
    bool pressed;
};

namespace
{

// Drives windows through GUI events by hand, without the engine's frame loop. SetUp prepares the
// GUI state shared by the process, Pass sends one event, Click builds a press from passes, and
// Columns reads back the layout they leave behind.
class DemoMenus : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The class constructors have to run first, because the state cache cleared below is a
        // static field.
        pravik::EnsureClassConstructed(pravik::ClassOf<GUI>());
        pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUIStateStore>());
        // The cache outlives a single test, so control state left by an earlier one is dropped
        // here.
        TavroEngine::GUIStateStore::s_StateCache->Clear();
        GetGUIState().BeginGUI(&m_Object);
        GetGUISharedState().hotControl = 0;
        // Gives Native() a current event to write into; without it there is none to dereference.
        TavroEngine::Event::Internal_MakeMasterEventCurrent(0);
        // The player's built-in skin is not loaded here: one of fresh styles.
        m_Skin = TavroEngine::ScriptableObject::CreateInstance<TavroEngine::GUISkin>();
        m_Skin->BuildStyleCache();
    }
    // Undoes SetUp in reverse: the GUI state lets go of m_Object before the fixture that owns it
    // is destroyed, and the scene is torn down last.
    void TearDown() override
    {
        GetGUISharedState().hotControl = 0;
        GetGUIState().EndGUI();
        GetGUIState().depth = 0;
        GameSceneTest::TearDown();
    }
    static InputEvent& Native()
    {
        // Returns the native event behind the managed current one by reference, so what Pass
        // writes is what the window's OnGUI reads.
        return *static_cast<InputEvent*>(TavroEngine::Event::get_current()->m_Ptr.m_value);
    }
    // One event of a behaviour's GUI pass with the automatic layout, as the
    // engine's dispatch runs it.
    template <typename W> void Pass(int32_t type, W* window, float x = -1.0f, float y = -1.0f)
    {
        // Order matters from here on. The event is filled in before the clip state begins with it,
        // the skin is set before the window draws, and the two End calls close the scopes in
        // reverse order. The default position of -1, -1 lies outside the screen, so such a pass
        // touches no control.
        m_Object.Reset();
        InputEvent& e = Native();
        e.type = type;
        e.button = 0;
        e.mousePosition[0] = x;
        e.mousePosition[1] = y;
        GUIState& state = GetGUIState();
        state.clipState.BeginOnGUI(e);
        TavroEngine::GUIUtility::BeginGUI(0, window->GetInstanceID(), 1);
        GUI::set_skin(m_Skin);
        window->OnGUI();
        TavroEngine::GUIUtility::EndGUI(1);
        state.clipState.EndOnGUI(e);
    }
    template <typename W> void Click(W* window, float x, float y)
    {
        // Automatic layout works out the rectangles in a layout event and uses them in the event
        // that follows, so press and release each need a layout pass first. Both use the same
        // point, as a button counts a click only when the release lands on it as well.
        Pass(InputEvent::kLayout, window);
        Pass(InputEvent::kMouseDown, window, x, y);
        Pass(InputEvent::kLayout, window);
        Pass(InputEvent::kMouseUp, window, x, y);
    }
    // The elements of each column of the first area that holds a row of
    // columns, as the last layout event laid them out.
    static std::vector<std::vector<GUILayoutElement*>> Columns()
    {
        std::vector<std::vector<GUILayoutElement*>> columns;
        GUILayoutBlock* areas = TavroEngine::GUILayoutUtility::s_CurrentState->windows;
        for (int32_t a = 0; a < areas->elements->get_Count(); ++a)
        {
            auto* area = pravik::As<GUILayoutBlock>(areas->elements->get_Item(a));
            // Passes over anything that is not a group with content. The next check skips an area
            // whose first element is a vertical group, such as a plain list.
            if (area == nullptr || area->elements->get_Count() == 0)
                continue;
            auto* row = pravik::As<GUILayoutBlock>(area->elements->get_Item(0));
            if (row == nullptr || row->isVertical)
                continue;
            for (int32_t c = 0; c < row->elements->get_Count(); ++c)
            {
                auto* column = pravik::Cast<GUILayoutBlock>(row->elements->get_Item(c));
                // The entry is added before its elements are read, so an empty column still
                // counts. The case with three sub-menus depends on this: it expects two columns,
                // the second of size 0.
                columns.emplace_back();
                for (int32_t b = 0; b < column->elements->get_Count(); ++b)
                    columns.back().push_back(column->elements->get_Item(b));
            }
            // Stops at the first area that fits; areas after it are not looked at. With no match
            // the result is empty, so callers assert on the size or know the layout before they
            // index.
            return columns;
        }
        return columns;
    }
    // Creates the sub-menus as children of the root before the menu is added and started, so that
    // they exist when Start runs. The optional list receives them in creation order, which makes
    // made[5] the one named "Feature 5".
    DemoMainMenu* MenuWith(int32_t subMenus, std::vector<DemoSubMenu*>* made = nullptr)
    {
        GameObject* root = MakeGameObject("Demos");
        for (int32_t i = 0; i < subMenus; ++i)
        {
            std::string name = "Feature " + std::to_string(i);
            auto* sub = MakeGameObject(name.c_str(), root)->AddComponent<DemoSubMenu>();
            if (made != nullptr)
                made->push_back(sub);
        }
        auto* menu = root->AddComponent<DemoMainMenu>();
        menu->Start();
        return menu;
    }

    GUIObjectState m_Object;
    TavroEngine::GUISkin* m_Skin = nullptr;
};

TEST_F(DemoMenus, FiveButtonsFillTheFirstColumnAndTheSecondTakesTheRest)
{
    ScreenSize screen(1000, 800);
    struct Case
    {
        int32_t subMenus;
        size_t first;
        size_t second;
        float columnsForWidth;
    };
    // The second column takes whatever is left after five, even seven buttons. The width divisor
    // is separate: it matches the count in fives rounded up, so 12 sub-menus give 3 although two
    // columns are drawn. With a 1000-pixel screen the maximum widths are 475, about 316.7 and 950.
    const Case cases[] = {{7, 5, 2, 2.0f}, {12, 5, 7, 3.0f}, {3, 3, 0, 1.0f}};
    for (const Case& c : cases)
    {
        DemoMainMenu* menu = MenuWith(c.subMenus);
        Pass(InputEvent::kLayout, menu);
        std::vector<std::vector<GUILayoutElement*>> columns = Columns();
        ASSERT_EQ(columns.size(), 2u) << c.subMenus;
        EXPECT_EQ(columns[0].size(), c.first) << c.subMenus;
        EXPECT_EQ(columns[1].size(), c.second) << c.subMenus;
        EXPECT_FLOAT_EQ(columns[0][0]->maxWidth, 1000.0f * 0.95f / c.columnsForWidth) << c.subMenus;
        EXPECT_GE(columns[0][0]->minHeight, DemoWindow::kButtonMinHeight);
        EXPECT_EQ(menu->columnCount, c.columnsForWidth);
        // Switches this menu off before the next case builds its own in the same scene.
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(DemoMenus, APressOpensOneSubMenuAndTheMenuReturnsOnceItCloses)
{
    ScreenSize screen(1000, 800);
    std::vector<DemoSubMenu*> subs;
    DemoMainMenu* menu = MenuWith(7, &subs);
    for (DemoSubMenu* sub : subs)
        EXPECT_FALSE(sub->IsActive()) << "hidden at start";
    EXPECT_TRUE(menu->menuVisible);

    Pass(InputEvent::kLayout, menu);
    // The positions are read after a layout and a repaint, when the layout is complete. The
    // assertion on the width catches a rectangle that was never filled in.
    Pass(InputEvent::kRepaint, menu);
    // The first element of the second column is the sixth button, so it belongs to subs[5]. The
    // rectangle is copied, since the passes inside Click lay everything out again.
    Rect sixth = Columns()[1][0]->rect;
    ASSERT_GT(sixth.width, 0.0f);
    // The area's rectangle places the layout's coordinates on the screen.
    Rect area = DemoWindow::ScaledRect(menu->contentArea);
    Click(menu, area.x + sixth.x + sixth.width / 2, area.y + sixth.y + sixth.height / 2);
    EXPECT_EQ(menu->currentSubMenu, subs[5]);
    EXPECT_TRUE(subs[5]->IsActive());
    EXPECT_FALSE(menu->menuVisible);
    // Update is what notices a closed sub-menu. While the sub-menu is open it must leave the menu
    // hidden.
    menu->Update();
    EXPECT_FALSE(menu->menuVisible) << "still open";

    // Closed by other means than its back button: the menu comes back.
    subs[5]->SetActive(false);
    menu->Update();
    EXPECT_TRUE(menu->menuVisible);

    // The sub-menu's back button at the corner hides it.
    menu->Open(subs[2]);
    // The click goes to the sub-menu, which draws its own back button. The offset of 5 puts the
    // point inside the button and off its edge. The sub-menu hides itself, and the menu returns
    // only with the next Update.
    Click(subs[2], DemoWindow::kBackButtonX + 5, DemoWindow::kBackButtonY + 5);
    EXPECT_FALSE(subs[2]->IsActive());
    menu->Update();
    EXPECT_TRUE(menu->menuVisible);
    EXPECT_EQ(Utf8(subs[2]->GetName()), "Feature 2");
}

TEST_F(DemoMenus, TitlesWithoutBackTextDrawNoButtonAndAreasScaleToTheScreen)
{
    ScreenSize screen(1000, 800);
    auto* window = MakeGameObject("Window")->AddComponent<TitleOnly>();
    // The cast gives the null entry the same type as the literals, without which the list's
    // element type could not be deduced. Null and empty text must both draw no button.
    for (const char* back : {"", static_cast<const char*>(nullptr), "<"})
    {
        window->back = back ? System::String::New(back) : nullptr;
        // The window is reused and its flag only accumulates, so it has to be cleared before each
        // case.
        window->pressed = false;
        Click(window, DemoWindow::kBackButtonX + 5, DemoWindow::kBackButtonY + 5);
        EXPECT_EQ(window->pressed, back != nullptr && *back != 0) << (back ? back : "(none)");
    }
    // The size is scaled from the far edge and not from the extent: (0.05 + 0.9) * 1000 = 950 and
    // (0.2 + 0.8) * 800 = 800. Scaling the width alone would give 900.
    Rect scaled = DemoWindow::ScaledRect(Rect(0.05f, 0.2f, 0.9f, 0.8f));
    EXPECT_FLOAT_EQ(scaled.x, 50.0f);
    EXPECT_FLOAT_EQ(scaled.y, 160.0f);
    EXPECT_FLOAT_EQ(scaled.width, 950.0f) << "the right edge as the width";
    EXPECT_FLOAT_EQ(scaled.height, 800.0f);
}

// Only the buttons of a grid column: its spaces left out.
size_t Buttons(const std::vector<GUILayoutElement*>& column)
{
    size_t count = 0;
    // Spaces are recognised by the identity of the shared spacer style, so the comparison is by
    // pointer.
    for (GUILayoutElement* element : column)
        count += element->m_Style != GUILayoutBlock::get_spacerStyle() ? 1 : 0;
    return count;
}

TEST_F(DemoMenus, AButtonGridTakesAsManyRowsAsItsHeightHoldsAndPressesReachTheCallback)
{
    ScreenSize screen(1000, 800);
    // 800 high: buttons of 40 with gaps of 8; a 200-pixel area holds 4 rows.
    auto* window = MakeGameObject("Properties")->AddComponent<game::PropertyListTestWindow>();
    Pass(InputEvent::kLayout, window);
    std::vector<std::vector<GUILayoutElement*>> columns = Columns();
    ASSERT_EQ(columns.size(), 2u);
    // Four rows take 4 * 40 + 3 * 8 = 184 of the 200 pixels, and a fifth would need 232. The fifth
    // button therefore opens a second column.
    EXPECT_EQ(Buttons(columns[0]), 4u);
    EXPECT_EQ(Buttons(columns[1]), 1u);

    // The fifth label, alone in the second column: save without a document.
    Pass(InputEvent::kRepaint, window);
    // Read again because the element pointers from before the repaint may be out of date. The loop
    // then picks the one element that is not a space.
    columns = Columns();
    GUILayoutElement* save = nullptr;
    for (GUILayoutElement* element : columns[1])
        if (element->m_Style != GUILayoutBlock::get_spacerStyle())
            save = element;
    ASSERT_NE(save, nullptr);
    // The button's rectangle is relative to the grid's area, so the area's screen position is
    // added before clicking. The fractions must match those the window uses for its grid.
    Rect grid = game::GuiLayoutAreas::NormalisedToScreenRect(Rect(0.05f, 0.45f, 0.9f, 0.25f));
    Click(window, grid.x + save->rect.x + save->rect.width / 2,
          grid.y + save->rect.y + save->rect.height / 2);
    // This message can appear only if the press reached the window's callback with the save label.
    EXPECT_EQ(Utf8(window->OutputText), game::PropertyListTestWindow::kNoDocument);
}

TEST_F(DemoMenus, ThePropertyListWindowLoadsReadsWritesAndSaves)
{
    using game::PropertyListTestWindow;
    TemporaryFolder folder;
    auto* window = MakeGameObject("Properties")->AddComponent<PropertyListTestWindow>();
    // Calls the button handler directly with a label, so this test needs no screen size, layout or
    // events.
    auto press = [&](const char* label) { window->OnButtonPressed(System::String::New(label)); };
    auto input = [&](const char* text) { window->InputText = System::String::New(text); };

    input("");
    press(PropertyListTestWindow::kLoadTextLabel);
    EXPECT_EQ(Utf8(window->OutputText), PropertyListTestWindow::kMissingInput);
    // Nothing was loaded by the empty input, so reading reports the missing document and not a
    // missing key.
    press(PropertyListTestWindow::kReadLabel);
    EXPECT_EQ(Utf8(window->OutputText), PropertyListTestWindow::kNoDocument);

    input("<plist><dict><key>a</key><dict><key>b</key><integer>7</integer></dict></dict></plist>");
    press(PropertyListTestWindow::kLoadTextLabel);
    EXPECT_EQ(Utf8(window->OutputText), "Document: {\"a\":{\"b\":7}}");
    // Slashes separate the levels of a key path: "a/b" goes into the dictionary under "a" and
    // reads "b".
    window->KeyPathText = System::String::New("a/b");
    press(PropertyListTestWindow::kReadLabel);
    EXPECT_EQ(Utf8(window->OutputText), "Value at a/b: 7");

    // This input is valid JSON, so it is stored as a list and printed without quotes. The plain
    // words that follow are not, and appear as a quoted string.
    input("[1,2]");
    window->KeyPathText = System::String::New("a/list");
    press(PropertyListTestWindow::kWriteLabel);
    input("plain words");
    window->KeyPathText = System::String::New("a/text");
    press(PropertyListTestWindow::kWriteLabel);
    EXPECT_EQ(Utf8(window->OutputText), "Document: {\"a\":{\"b\":7,\"list\":[1,2],\"text\":\"plain words\"}}")
        << "a value that is no JSON is stored as its text";
    // Saving takes its file path from the input field, so an empty input gives the missing path
    // message even though a document is loaded.
    input("");
    press(PropertyListTestWindow::kSaveLabel);
    EXPECT_EQ(Utf8(window->OutputText), PropertyListTestWindow::kMissingPath);

    const std::string path = folder / "saved.plist";
    input(path.c_str());
    press(PropertyListTestWindow::kSaveLabel);
    // Drops the document in memory, so that what is read next must have come from the file. The
    // list written earlier then shows that its type survived the round trip.
    window->Document = nullptr;
    press(PropertyListTestWindow::kLoadFileLabel);
    ASSERT_NE(window->Document, nullptr);
    window->KeyPathText = System::String::New("a/list");
    press(PropertyListTestWindow::kReadLabel);
    EXPECT_EQ(Utf8(window->OutputText), "Value at a/list: [1,2]");
}

TEST_F(DemoMenus, TheJsonWindowShowsTheParsedValueAndItsTypeOrWhereReadingStopped)
{
    using game::JsonTestWindow;
    auto* window = MakeGameObject("Json")->AddComponent<JsonTestWindow>();
    struct Case
    {
        const char* input;
        const char* output;
    };
    // A null value is a successful parse with its own type text, not an error. In "[1] tail" the
    // list takes positions 0 to 2, so reading stops at 3; the rest begins with a space, which is
    // why two spaces follow the colon.
    const Case cases[] = {
        {"{\"k\": [1, true]}", "Parsed: {\"k\":[1,true]}\nType: Dictionary`2"},
        {"12", "Parsed: 12\nType: Int64"},
        {"null", "Parsed: null\nType: null"},
        {"[1] tail", "Error at 3:  tail"},
    };
    for (const Case& c : cases)
    {
        window->InputText = System::String::New(c.input);
        window->OnButtonPressed(System::String::New(JsonTestWindow::kParseLabel));
        EXPECT_EQ(Utf8(window->OutputText), c.output) << c.input;
    }
}

} // namespace
} // namespace DemoMenuTests

// Stands outside the namespaces and names the class in full, which is possible because TitleOnly
// is declared between the anonymous namespaces and not inside one.
PRAVIK_DEFINE_CLASS(DemoMenuTests::TitleOnly,
                    {.image = "Assembly - Game.dll", .nameSpace = "DemoMenuTests", .name = "TitleOnly"});
