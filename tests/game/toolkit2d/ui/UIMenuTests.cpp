// The drop-down menu over cloned entries, and the text input with the
// frame's typed characters and a scripted on-screen keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/ui/px2dUIDropDownMenu.h"
#include "game/toolkit2d/ui/px2dUITextInput.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "runtime/bindings/scripting/ScreenKeyboards.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace ui_tests
{

// The platform's on-screen keyboard as the keyboard natives reach it: the
// test types into it and ends it.
class ScriptedKeyboard final : public IScreenKeyboards
{
public:
    // Registers itself on construction, so at most one should be alive at a time. Destroying it
    // leaves the platform with no keyboard, which a test can use on purpose.
    ScriptedKeyboard() { SetScreenKeyboards(this); }
    ~ScriptedKeyboard() override
    {
        // Create hands out this object as the native handle, so records still queued for release
        // are dealt with while it exists and is registered. Unregistering first would leave them
        // pointing at a keyboard that is gone.
        ReleaseQueuedKeyboardRecords();
        SetScreenKeyboards(nullptr);
    }
    // Returns this object as the handle whatever is asked for, so opening again reuses the same
    // state: the text is replaced, a null text becomes empty, and done is cleared from the
    // previous use.
    void* Create(int32_t, bool, bool, bool secure, bool, const char* text, const char*) override
    {
        ++opened;
        shown = text != nullptr ? text : "";
        active = true;
        done = false;
        lastSecure = secure;
        return this;
    }
    // The handle is ignored here and in the calls below, since one object stands for every
    // keyboard opened.
    EngineString GetText(void*) override { return EngineString(shown.c_str()); }
    bool IsActive(void*) override { return active; }
    void SetActive(void*, bool value) override { active = value; }
    bool IsDone(void*) override { return done; }
    void SetInputHidden(bool hide) override { hideInput = hide; }

    int opened = 0;
    // Written from both sides: Create puts the field's text here, and a test overwrites it to act
    // as the user typing.
    std::string shown;
    bool done = false;
    bool active = false;
    bool lastSecure = false;
    bool hideInput = false;
};

namespace UIMenuTests
{
namespace
{
using game::px2dUIDropDownItem;
using game::px2dUIDropDownMenu;
using game::px2dUIItem;
using game::px2dUITextInput;
using game::px2dUIUpDownHoverButton;
using System::String;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The button and the entries form a column in world space: the button at y 0, then rows 1 high at
// y -1, -2 and -3. Presses in the tests are aimed at those centres.
class UIDropDown : public UISceneTest
{
protected:
    // A menu whose button sits at the origin and whose entry template, 1
    // high, has an item, a hover button and a label. Awake runs on Activate.
    void SetUp() override
    {
        UISceneTest::SetUp();
        MakeUICamera("ui camera", 0);
        holder = MakeGameObject("menu");
        // Waking builds the entries from the template, so the menu is kept inactive until all its
        // fields are set.
        holder->SetActive(false);
        menu = holder->AddComponent<px2dUIDropDownMenu>();
        menu->openButton = MakeItem("open", Vector3(0, 0, 0), Vector2(4, 1), holder);
        menu->selectionLabel = MakeLabel("selection", holder);
        menu->menuHeight = 1.0f;
        // The template is a child of the inactive menu as well, so its own components are wired up
        // before any of them wakes.
        px2dUIItem* entryItem = MakeItem("template", Vector3(0, -1, 0), Vector2(4, 1), holder);
        GameObject* entryObject = entryItem->get_gameObject();
        auto* hover = entryObject->AddComponent<px2dUIUpDownHoverButton>();
        hover->SetItem(entryItem);
        menu->entryTemplate = entryObject->AddComponent<px2dUIDropDownItem>();
        menu->entryTemplate->SetItem(entryItem);
        menu->entryTemplate->entryHeight = 1.0f;
        menu->entryTemplate->label = MakeLabel("entry label", entryObject);
        target = MakeGameObject("target");
        target->AddComponent<MessageReceiver>();
        menu->openButton->SetMessageTarget(target);
        menu->selectionMessage = String::New("OnChange");
    }
    // Fills in the starting entries and then activates the menu, which selects and announces the
    // first choice before returning. Handlers that should hear that announcement must be added
    // before the call.
    void Activate(std::initializer_list<const char*> texts, int32_t initialIndex)
    {
        menu->initialEntries = pravik::Array<String*>::New(uint32_t(texts.size()));
        uint32_t i = 0;
        for (const char* text : texts)
            menu->initialEntries->Data()[i++] = String::New(text);
        menu->initialIndex = initialIndex;
        holder->SetActive(true);
    }
    std::string Selection() { return menu->selectionLabel->GetText()->ToUtf8(); }
    // Indexes the pool of entry objects, which can be longer than the list of texts: after the
    // list shrinks, a high index names a hidden spare.
    px2dUIDropDownItem* Entry(int32_t i) { return menu->entryItems->get_Item(i); }

    GameObject* holder = nullptr;
    GameObject* target = nullptr;
    px2dUIDropDownMenu* menu = nullptr;
};

// A starting index of 5 with three entries falls back to entry 0, whereas the setter clamps: -2
// gives 0 and 10 gives 2. The handler is added before Activate because the single announcement is
// made while the menu wakes.
TEST_F(UIDropDown, AnIndexPastTheEntriesSelectsTheFirstAndIsAnnouncedOnce)
{
    int32_t changes = 0;
    struct Count
    {
        int32_t* count;
        void operator()() const { ++*count; }
    };
    menu->add_SelectedEntryChanged(pravik::NewDelegate<System::Action>(Count{&changes}));
    Activate({"easy", "normal", "hard"}, 5);
    EXPECT_EQ(menu->get_SelectedIndex(), 0);
    EXPECT_EQ(Selection(), "easy");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange");
    ASSERT_EQ(menu->entryItems->get_Count(), 3);
    EXPECT_EQ(Entry(1)->get_LabelText()->ToUtf8(), "normal");
    EXPECT_EQ(Entry(2)->get_EntryIndex(), 2);
    // One menu height down and then two rows of height 1: -(1 + 2 * 1) = -3.
    EXPECT_FLOAT_EQ(Entry(2)->get_transform()->get_localPosition().y, -3.0f) << "below the menu, one a row";
    EXPECT_EQ(Entry(0)->get_gameObject()->get_name()->ToUtf8(), px2dUIDropDownMenu::kEntryObjectName);
    EXPECT_FALSE(Entry(0)->get_gameObject()->get_activeSelf()) << "closed";
    // Clones must not share the template's item, or a press on one row would be reported for every
    // row.
    EXPECT_NE(Entry(0)->GetItem(), menu->entryTemplate->GetItem()) << "each clone its own item";

    menu->set_SelectedIndex(-2);
    EXPECT_EQ(menu->get_SelectedEntry()->ToUtf8(), "easy");
    menu->set_SelectedIndex(10);
    EXPECT_EQ(menu->get_SelectedIndex(), 2);
    EXPECT_EQ(Selection(), "hard");
}

// With no entries, index 0 names nothing, so the selection reads as empty text, not null, and
// opening must skip lighting the selected row.
TEST_F(UIDropDown, AnEmptyMenuShowsNothingAndOpensSafely)
{
    Activate({}, 0);
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(menu->get_SelectedEntry()->ToUtf8(), "");
    menu->OpenMenu(); // no entry 0 to light
    EXPECT_TRUE(menu->IsOpen());
    menu->CloseMenu();
}

// Entry objects are pooled. Shrinking from five texts to three hides two objects without removing
// them, and growing back relabels the same ones, so the pool stays at five and the fourth object
// returns showing "x".
TEST_F(UIDropDown, EntriesAreReusedWhenTheListShrinksAndGrows)
{
    Activate({"a", "b", "c", "d", "e"}, 0);
    px2dUIDropDownItem* fourth = Entry(3);
    // The later index goes first, since removing entry 3 would shift the old entry 4 down. The
    // list is edited directly, so nothing changes on screen until RebuildEntries.
    menu->get_Entries()->RemoveAt(4);
    menu->get_Entries()->RemoveAt(3);
    menu->RebuildEntries();
    EXPECT_EQ(menu->entryItems->get_Count(), 5);
    menu->OpenMenu();
    EXPECT_TRUE(Entry(2)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(fourth->get_gameObject()->get_activeSelf());
    menu->CloseMenu();
    menu->get_Entries()->Add(String::New("x"));
    menu->get_Entries()->Add(String::New("y"));
    menu->RebuildEntries();
    EXPECT_EQ(menu->entryItems->get_Count(), 5);
    EXPECT_EQ(Entry(3), fourth);
    EXPECT_EQ(fourth->get_LabelText()->ToUtf8(), "x");
}

// The menu opens on the press, before the button is let go, and the selected row is lit at once.
// Hovering over another row moves the light without changing the selection, which takes a click.
TEST_F(UIDropDown, OneEntryIsLitAtATimeAndAClickSelectsAndCloses)
{
    Activate({"easy", "normal", "hard"}, 0);
    Press(0, 0);
    EXPECT_TRUE(menu->IsOpen());
    ASSERT_NE(Entry(0)->overButton, nullptr);
    EXPECT_TRUE(Entry(0)->overButton->get_IsOver()) << "the selection is lit";
    Release();
    // Hover is entered directly on the item, so the result does not depend on where the mouse is.
    Entry(2)->GetItem()->EnterHover(nullptr);
    EXPECT_TRUE(Entry(2)->overButton->get_IsOver());
    EXPECT_FALSE(Entry(0)->overButton->get_IsOver()) << "lit alone";

    // The open button pressed again closes without choosing.
    Press(0, 0);
    Release();
    // The third row was lit when the menu closed, yet the selection is still 0: being lit is not
    // being chosen.
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->get_SelectedIndex(), 0);

    Press(0, 0);
    Release();
    Press(0, -3); // the third entry
    Release();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->get_SelectedIndex(), 2);
    EXPECT_EQ(Selection(), "hard");
}

// A field 6 units wide at the origin, with a second item above it at y 3 for presses that land
// elsewhere. The test font advances one unit a character, so the width equals the number of
// characters shown.
class UITextInput : public UISceneTest
{
protected:
    void SetUp() override
    {
        UISceneTest::SetUp();
        MakeUICamera("ui camera", 0);
        keyboard = std::make_unique<ScriptedKeyboard>();
        // Inactive while it is wired, so the field wakes with its item, labels, caret and width in
        // place.
        GameObject* holder = MakeGameObject("field");
        holder->SetActive(false);
        field = holder->AddComponent<px2dUITextInput>();
        field->inputItem = MakeItem("field item", Vector3(0, 0, 0), Vector2(6, 1), holder);
        field->textLabel = MakeLabel("text", holder);
        field->placeholderLabel = MakeLabel("placeholder", holder);
        field->placeholderText = String::New("name");
        field->caretObject = MakeGameObject("caret", holder);
        field->fieldWidth = 6.0f;
        other = MakeItem("other", Vector3(0, 3, 0), Vector2(2, 1));
        holder->SetActive(true);
        // Runs one frame so that the field has been through its start before a test touches it.
        Frame();
    }
    void TearDown() override
    {
        // The keyboard is withdrawn before the scene goes. A test may already have dropped it, and
        // resetting an empty unique_ptr does nothing.
        keyboard.reset();
        UISceneTest::TearDown();
    }
    std::string Shown() { return field->textLabel->GetText()->ToUtf8(); }

    std::unique_ptr<ScriptedKeyboard> keyboard;
    px2dUITextInput* field = nullptr;
    px2dUIItem* other = nullptr;
};

// The 40 characters given are 26 letters, 10 digits and 4 capitals. The limit of 30 keeps the
// letters and "0123", and the label then shows the last 6 of those. Cutting drops the end of the
// text, while fitting to the width drops its start.
TEST_F(UITextInput, LongTextIsCutToTheLimitAndShownByItsEnd)
{
    field->set_Text(String::New("abcdefghijklmnopqrstuvwxyz0123456789ABCD"));
    EXPECT_EQ(field->get_Text()->Length(), 30);
    EXPECT_EQ(field->get_Text()->ToUtf8(), "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(Shown(), "yz0123") << "one-unit glyphs: what fits in 6 units";
    field->maskCharacters = true;
    field->maskText = String::New("");
    field->set_Text(String::New("pw"));
    EXPECT_EQ(Shown(), "**");
    field->maskText = String::New("#");
    // The mask settings are plain fields, so the text is set again after each change to rebuild
    // the label. Three characters give three marks.
    field->set_Text(String::New("pwd"));
    EXPECT_EQ(Shown(), "###");
}

// Without a keyboard the frame's typed characters are applied directly. "cd" and a backspace turn
// "ab" into "abc", and the handler hears of it once for the frame, not once a character.
TEST_F(UITextInput, AClickFocusesTypedCharactersApplyAndAPressElsewhereUnfocuses)
{
    field->set_Text(String::New("ab"));
    keyboard.reset(); // the platform shows no keyboard
    Press(0, 0);
    Release();
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(field->caretObject->get_activeSelf());
    int32_t changes = 0;
    struct Count
    {
        int32_t* count;
        void operator()(px2dUITextInput*) const { ++*count; }
    };
    field->add_TextChanged(pravik::NewDelegate<game::px2dUITextInputHandler>(Count{&changes}));
    TypeText("cd\b");
    Frame();
    EXPECT_EQ(field->get_Text()->ToUtf8(), "abc") << "typed without a keyboard still counts";
    EXPECT_EQ(changes, 1);
    // Newline, tab and escape add nothing to the text, and since the text is unchanged no second
    // change is announced.
    TypeText("\n\t\x1b");
    Frame();
    EXPECT_EQ(field->get_Text()->ToUtf8(), "abc");
    EXPECT_EQ(changes, 1);

    // Losing focus must not swallow the press: the other item receives it and the field lets go as
    // a result of the same press.
    ItemLog log(other);
    Press(0, 3);
    EXPECT_EQ(log.Joined(), "press") << "the other item took the press";
    EXPECT_FALSE(field->IsFocused()) << "in the same pass";
    Release();
}

// Focusing opens the keyboard with the current text, and a masked field asks for a secure one.
// While it is up, its text replaces the field's each frame, so the "!" typed in that frame is
// lost.
TEST_F(UITextInput, TheKeyboardOpensOnFocusAndItsTextWinsUntilItIsDone)
{
    field->set_Text(String::New("hi"));
    field->maskCharacters = true;
    field->SetFocus(true);
    ASSERT_EQ(keyboard->opened, 1);
    EXPECT_EQ(keyboard->shown, "hi");
    EXPECT_TRUE(keyboard->lastSecure);
    EXPECT_TRUE(keyboard->hideInput);
    EXPECT_TRUE(field->IsFocused()) << "the keyboard's loop still runs";
    keyboard->shown = "hello";
    TypeText("!");
    Frame();
    EXPECT_EQ(field->get_Text()->ToUtf8(), "hello") << "the keyboard wins over typing";
    // The text changes in the same step as done is set. The field therefore has to read the
    // keyboard once more before dropping it, or the final " you" would be lost.
    keyboard->done = true;
    keyboard->shown = "hello you";
    Frame();
    Frame();
    EXPECT_FALSE(field->IsFocused()) << "a finished keyboard ends the focus";
    EXPECT_EQ(field->get_Text()->ToUtf8(), "hello you") << "its last text is taken";

    // A press elsewhere closes a keyboard still in use.
    field->SetFocus(true);
    // A second focus opens the keyboard afresh instead of reusing the finished one, so the count
    // reaches 2.
    ASSERT_EQ(keyboard->opened, 2);
    EXPECT_TRUE(keyboard->active);
    Press(0, 3);
    Release();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(keyboard->active);
}

// The two labels swap: exactly one is active in each of the states checked here. RefreshView is
// called by hand for the first state, while set_Text brings the second about itself.
TEST_F(UITextInput, ThePlaceholderShowsWhileEmptyAndIdle)
{
    field->RefreshView();
    EXPECT_TRUE(field->placeholderLabel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(field->textLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(field->placeholderLabel->GetText()->ToUtf8(), "name");
    field->set_Text(String::New("x"));
    EXPECT_FALSE(field->placeholderLabel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(field->textLabel->get_gameObject()->get_activeSelf());
}

// Both positions are read straight after set_Text, so the caret is placed within that call and no
// frame is needed.
TEST_F(UITextInput, ATrailingSpaceMovesTheCaretByHalfASpace)
{
    field->SetFocus(true);
    field->set_Text(String::New("ab"));
    const float plain = field->caretObject->get_transform()->get_localPosition().x;
    field->set_Text(String::New("ab "));
    const float spaced = field->caretObject->get_transform()->get_localPosition().x;
    // Left-anchored labels: sign 2; the space glyph advances 1 at scale 1,
    // and the label grew by half a unit on each side.
    EXPECT_NEAR(spaced - plain, 2.0f * (0.5f + 0.5f), 1e-4f);
}

// Moving the left edge by -2 while the right edge stays widens the field from 6 to 8. The label
// then shows the last 8 characters without the text being set again, so the reshape itself
// refreshes it.
TEST_F(UITextInput, AWiderLayoutShowsMoreOfTheText)
{
    auto* layout = MakeGameObject("field layout")->AddComponent<game::px2dUILayout>();
    field->set_TextLayout(layout);
    field->set_Text(String::New("0123456789"));
    EXPECT_EQ(Shown(), "456789");
    layout->Reshape(Vector3(-2, 0, 0), Vector3(0, 0, 0), true);
    EXPECT_FLOAT_EQ(field->fieldWidth, 8.0f);
    EXPECT_EQ(Shown(), "23456789");
}

} // namespace
} // namespace UIMenuTests
} // namespace ui_tests
