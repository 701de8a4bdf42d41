// The on-screen keyboard's handle and natives, and the GUI text field over
// them and over the text editor: the touch path this player takes and the
// desktop path of mouse and hardware keys.
#include <gtest/gtest.h>

#include <thread>

#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/TextEditor.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "platform/pravik/Pravik.h"
#include "runtime/imgui/GUIState.h"
#include "tests/managed/engine/imgui/bridge/GUIPassFixture.h"
#include "tests/managed/engine/imgui/bridge/RecordingKeyboard.h"
#include "tests/support/ReportCapture.h"

namespace
{
using namespace TavroEngine;
using TavroEngine::GUIContent;
using TavroEngine::GUIStyle;

// A null string reads as "<null>", so an expectation of "" fails on null instead of passing or
// dereferencing it.
std::string Utf8(System::String* s)
{
    return s == nullptr ? "<null>" : s->ToUtf8();
}

class TextFieldTest : public GUIPassTest
{
protected:
    void SetUp() override
    {
        GUIPassTest::SetUp();
        // The id is static and outlives a test, so without the reset a field id left by an earlier
        // test would still stand as the keyboard's holder.
        GUI::s_TouchTextFieldId = -1;
        m_Style = pravik::New<GUIStyle>();
        // The skin is static too: it is kept here so that TearDown can put it back for whatever
        // runs next.
        m_PreviousSkin = GUI::s_Skin;
        // A bare skin for its settings and font; the engine's complaints
        // about how it was made are not what these tests look at.
        ReportCapture quiet;
        GUI::s_Skin = pravik::New<GUISkin>();
    }
    void TearDown() override
    {
        GUI::s_Skin = m_PreviousSkin;
        GUIPassTest::TearDown();
    }

    GUISkin* m_PreviousSkin = nullptr;

    GUIStyle* m_Style = nullptr;
    // As a member it exists before SetUp runs and until after TearDown. Tests set text and done on
    // it to play the user, and read back what was opened, written and freed.
    RecordingKeyboard m_Keyboard;
};

TEST_F(TextFieldTest, KeyboardsOpenWithTheShortFormsDefaultsAndGoNeutralWhenDestroyed)
{
    // This overload passes only text, type and two flags. The checks on secure, alert and
    // placeholder pin what it fills in for the rest.
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(System::String::New("abc"), TouchScreenKeyboardType::URL, false, true);
    ASSERT_EQ(m_Keyboard.opened.size(), 1u);
    const RecordingKeyboard::Opened& o = m_Keyboard.opened[0];
    EXPECT_EQ(o.keyboardType, 3);
    EXPECT_FALSE(o.autocorrection);
    EXPECT_TRUE(o.multiline);
    EXPECT_FALSE(o.secure);
    EXPECT_FALSE(o.alert);
    EXPECT_EQ(o.text, "abc");
    EXPECT_EQ(o.placeholder, "");

    m_Keyboard.text = "typed";
    m_Keyboard.done = true;
    EXPECT_EQ(Utf8(keyboard->get_text()), "typed");
    EXPECT_TRUE(keyboard->get_done());

    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr.m_value, nullptr);
    EXPECT_EQ(m_Keyboard.freedOn.size(), 1u);
    keyboard->Destroy(); // nothing more to free
    EXPECT_EQ(m_Keyboard.freedOn.size(), 1u);
    // The recorder still holds "typed" and done = true, so the empty text and the false answers
    // can only come from the cleared handle.
    EXPECT_EQ(Utf8(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->set_active(true);
    EXPECT_EQ(m_Keyboard.activeWrites, 0);
}

TEST_F(TextFieldTest, AKeyboardReleasedOffTheMainThreadIsFreedOnIt)
{
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(System::String::New(""), TouchScreenKeyboardType::Default, true, false);
    // The join makes the second thread's writes visible before the checks. Destroy clears the
    // handle at once, but off the main thread it only queues the native record: one queued, none
    // freed.
    std::thread finaliser([keyboard] { keyboard->Destroy(); });
    finaliser.join();
    EXPECT_TRUE(m_Keyboard.freedOn.empty());
    EXPECT_EQ(GetQueuedKeyboardRecordCount(), 1u);
    EXPECT_EQ(keyboard->m_Ptr.m_value, nullptr);

    // The next keyboard call on the main thread frees it there.
    EXPECT_FALSE(keyboard->get_done());
    // The handle was already null when get_done was called, so the queue is drained even by a
    // keyboard that has nothing left to ask.
    ASSERT_EQ(m_Keyboard.freedOn.size(), 1u);
    EXPECT_EQ(m_Keyboard.freedOn[0], std::this_thread::get_id());
    EXPECT_EQ(GetQueuedKeyboardRecordCount(), 0u);
}

TEST_F(TextFieldTest, TheKeyboardExistsOnItsPlatformsOnly)
{
    // The sweep covers the gaps between the supported codes as well, so a platform wrongly added
    // fails just like one left out.
    for (int32_t code = 0; code < 40; ++code)
    {
        bool expected = code == 8 || code == 11 || code == 21 || code == 22 || code == 23 || code == 26 ||
                        code == 30 || code == 31;
        EXPECT_EQ(TouchScreenKeyboard::IsSupportedOn(static_cast<RuntimePlatform>(code)), expected) << code;
    }
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported()); // this player is platform 8
}

TEST_F(TextFieldTest, ATouchOpensTheKeyboardAndItsTextComesBackOnRepaintTruncated)
{
    const Rect field(10.0f, 10.0f, 100.0f, 20.0f);
    GUIContent* content = pravik::New<GUIContent>(System::String::New("old"));
    // The point (20, 15) lies inside the field, which spans 10 to 110 across and 10 to 30 down.
    Begin(InputEvent::kMouseDown, 20.0f, 15.0f);
    GUI::DoTextField(field, 31, content, false, 5, m_Style);
    EXPECT_EQ(Native().type, InputEvent::kUsed);
    EXPECT_EQ(GetGUISharedState().hotControl, 31);
    EXPECT_EQ(GetGUIState().keyboardControl, 31);
    EXPECT_EQ(GUI::s_TouchTextFieldId, 31);
    ASSERT_EQ(m_Keyboard.opened.size(), 1u);
    EXPECT_EQ(m_Keyboard.opened[0].text, "old");
    EXPECT_TRUE(m_Keyboard.opened[0].autocorrection);
    // State objects are kept by control id, so asking for 31 returns the very editor that
    // DoTextField used. The pointer is held to watch its keyboard through the later steps.
    auto* editor = GUIStateStore::GetStateObject<TextEditor>(31);
    ASSERT_NE(editor->onScreenKeyboard, nullptr);

    m_Keyboard.text = "typed text";
    Begin(InputEvent::kRepaint, 0.0f, 0.0f);
    GUI::DoTextField(field, 31, content, false, 5, m_Style);
    // The limit of 5 cuts "typed text" to "typed". The text differs from "old", yet changed stays
    // 0 because the keyboard is not done.
    EXPECT_EQ(Utf8(content->get_text()), "typed");
    EXPECT_EQ(GetGUIState().changed, 0);

    // Done: changed once, and the editor lets go of the keyboard.
    m_Keyboard.done = true;
    Begin(InputEvent::kRepaint, 0.0f, 0.0f);
    GUI::DoTextField(field, 31, content, false, -1, m_Style);
    EXPECT_EQ(Utf8(content->get_text()), "typed text");
    EXPECT_EQ(GetGUIState().changed, 1);
    EXPECT_EQ(editor->onScreenKeyboard, nullptr);
    // The flag is cleared by hand to show that it is not raised again: done is still true in the
    // recorder, but the editor no longer has a keyboard to ask.
    GetGUIState().changed = 0;
    Begin(InputEvent::kRepaint, 0.0f, 0.0f);
    GUI::DoTextField(field, 31, content, false, -1, m_Style);
    EXPECT_EQ(GetGUIState().changed, 0);

    // A touch on another field takes the keyboard from the first.
    m_Keyboard.done = false;
    Begin(InputEvent::kMouseDown, 20.0f, 15.0f);
    GUI::DoTextField(field, 31, content, false, -1, m_Style);
    // The first press gives field 31 a keyboard again. This one, at y 55, falls in the second
    // field, which spans 50 to 70, and must take it away.
    Begin(InputEvent::kMouseDown, 20.0f, 55.0f);
    GUI::DoTextField(Rect(10.0f, 50.0f, 100.0f, 20.0f), 32, content, false, -1, m_Style);
    EXPECT_EQ(editor->onScreenKeyboard, nullptr);
    EXPECT_EQ(GUI::s_TouchTextFieldId, 32);

    // A zero limit empties the text; a negative one keeps it.
    GUIContent* limited = pravik::New<GUIContent>(System::String::New("abc"));
    // A mouse move outside the field is enough, so the limit holds without a touch, a repaint or
    // an open keyboard.
    Begin(InputEvent::kMouseMove, 0.0f, 0.0f);
    GUI::DoTextField(field, 33, limited, false, 0, m_Style);
    EXPECT_EQ(Utf8(limited->get_text()), "");
}

TEST_F(TextFieldTest, PasswordsAreMaskedOnlyOnRepaintAndMouseDown)
{
    // Four characters give four stars, so the mask keeps the length of the text.
    System::String* secret = System::String::New("abcd");
    Begin(InputEvent::kRepaint);
    EXPECT_EQ(Utf8(GUI::MaskedText(secret, u'*')), "****");
    Begin(InputEvent::kMouseDown);
    EXPECT_EQ(Utf8(GUI::MaskedText(secret, u'*')), "****");
    Begin(InputEvent::kKeyDown);
    EXPECT_EQ(Utf8(GUI::MaskedText(secret, u'*')), "abcd");

    // The touch path draws the mask and gives the real text back.
    GUIContent* content = pravik::New<GUIContent>(secret);
    Begin(InputEvent::kRepaint);
    GUI::DoTextField(Rect(0, 0, 50, 20), 41, content, false, -1, m_Style, secret, u'*');
    EXPECT_EQ(Utf8(content->get_text()), "abcd");
    // A press opens a secure keyboard with the secret text.
    Begin(InputEvent::kMouseDown, 5.0f, 5.0f);
    GUI::DoTextField(Rect(0, 0, 50, 20), 41, content, false, -1, m_Style, secret, u'*');
    ASSERT_EQ(m_Keyboard.opened.size(), 1u);
    EXPECT_TRUE(m_Keyboard.opened[0].secure);
    // The keyboard gets "abcd" although MaskedText gives stars on a mouse down. The single opening
    // also shows that the repaint before it opened none.
    EXPECT_EQ(m_Keyboard.opened[0].text, "abcd");
}

// Calls HandleTextFieldDesktop directly, because DoTextField takes the touch path on this player.
// Field, editor and keyboard focus share id 51 and must agree for keys to arrive.
class DesktopFieldTest : public TextFieldTest
{
protected:
    // One key-down event through the desktop path of a focused field.
    void Key(char16_t character, int32_t keyCode = 0, int32_t modifiers = 0, bool multiline = false)
    {
        // Begin comes first, as the character, key code and modifiers are then written into the
        // event it sets up.
        Begin(InputEvent::kKeyDown);
        Native().character = character;
        Native().keyCode = static_cast<uint16_t>(keyCode);
        Native().modifiers = modifiers;
        // The editor is reloaded from the content before each key, so the content carries the text
        // from one key to the next. The cursor is not set here and stays where the last edit left
        // it.
        m_Editor->set_text(m_Content->get_text());
        m_Editor->multiline = multiline;
        GUI::HandleTextFieldDesktop(m_Field, 51, m_Content, multiline, -1, m_Style, m_Editor);
    }
    void SetUp() override
    {
        TextFieldTest::SetUp();
        m_Content = pravik::New<GUIContent>(System::String::New("ab"));
        m_Editor = GUIStateStore::GetStateObject<TextEditor>(51);
        m_Editor->controlID = 51;
        m_Editor->style = m_Style;
        m_Editor->set_text(m_Content->get_text());
        // Cursor and selection both stand at 2, the end of "ab". Nothing is selected, so the first
        // typed character is appended rather than replacing text.
        m_Editor->set_cursorIndex(2);
        m_Editor->set_selectIndex(2);
        GetGUIState().keyboardControl = 51;
    }

    const Rect m_Field{0.0f, 0.0f, 100.0f, 20.0f};
    GUIContent* m_Content = nullptr;
    TextEditor* m_Editor = nullptr;
};

TEST_F(DesktopFieldTest, TypedCharactersAreInsertedButTabAndBareLineFeedsAreNot)
{
    Key(u'c');
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc");
    EXPECT_EQ(GetGUIState().changed, 1);
    EXPECT_EQ(Native().type, InputEvent::kUsed);

    GetGUIState().changed = 0;
    Key(u'\t', 9);
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc");
    // The tab is not consumed: the event keeps its type, and the field reports no change.
    EXPECT_EQ(Native().type, InputEvent::kKeyDown);
    EXPECT_EQ(GetGUIState().changed, 0);

    Key(u'\n');
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc");
    Key(u'\n', 0, 4); // alt
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc\n");
    Key(u'\n', 0, 0, true);
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc\n\n");

    // A bound key edits through the editor: backspace.
    Key(0, 8, 0x40); // a function key, as the platform reports it
    // Backspace takes one of the two line feeds. The character is 0, so the key code alone drives
    // the edit.
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc\n");

    // Without keyboard focus nothing is typed.
    GetGUIState().keyboardControl = 0;
    Key(u'x');
    EXPECT_EQ(Utf8(m_Content->get_text()), "abc\n");
}

TEST_F(DesktopFieldTest, APressFocusesAndAReleaseEndsTheWholeUnitDrag)
{
    // SetUp already gave the field focus. Without clearing it the check below would pass even if
    // the press did nothing.
    GetGUIState().keyboardControl = 0;
    Begin(InputEvent::kMouseDown, 5.0f, 5.0f);
    GUI::HandleTextFieldDesktop(m_Field, 51, m_Content, false, -1, m_Style, m_Editor);
    EXPECT_EQ(GetGUIState().keyboardControl, 51);
    EXPECT_EQ(GetGUISharedState().hotControl, 51);
    EXPECT_TRUE(m_Editor->m_HasFocus);
    EXPECT_EQ(Native().type, InputEvent::kUsed);

    // Switched on by hand so that the release has a drag to end. The press above left the field as
    // hot control, which the release gives up.
    m_Editor->SetDragWholeUnits(true);
    Begin(InputEvent::kMouseUp, 5.0f, 5.0f);
    GUI::HandleTextFieldDesktop(m_Field, 51, m_Content, false, -1, m_Style, m_Editor);
    EXPECT_FALSE(m_Editor->m_DragWholeUnits);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

} // namespace
