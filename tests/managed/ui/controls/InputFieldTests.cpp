// Input fields from the factory on a canvas, edited as on this player:
// through a scripted on-screen keyboard, keys handed to the field one by one,
// and the value setter; with the label scrolled and the caret drawn from a
// real font's layout.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/controls/InputField.h"
#include "managed/ui/controls/StandardControls.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/text/UIText.h"
#include "runtime/player/GUIEventManager.h"
#include "tests/managed/engine/imgui/bridge/RecordingKeyboard.h"
#include "tests/managed/ui/TextTestFont.h"
#include "tests/managed/ui/controls/ControlsFixture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::Event;
using TavroEngine::ScriptAction;
using TavroEngine::UI::EditOutcome;
using TavroEngine::UI::InputContentKind;
using TavroEngine::UI::InputField;
using TavroEngine::UI::InputKind;
using TavroEngine::UI::InputLineMode;
using TavroEngine::UI::InputValidation;
using TavroEngine::UI::StandardControls;
using TavroEngine::UI::UIText;

// Plain globals, because the listeners below are bound as free functions. All fields made in a
// test write to the same two lists, in the order the events fire, and SetUp empties them so that
// nothing carries over between tests.
std::vector<std::string> g_Changes;
std::vector<std::string> g_Submits;
void HearChange(System::String* value)
{
    g_Changes.push_back(System::String::ToUtf8(value));
}
void HearSubmit(System::String* value)
{
    g_Submits.push_back(System::String::ToUtf8(value));
}

// Managed strings are compared as UTF-8 std::string, so that a check compares the characters
// rather than two object pointers, and a failure prints readable text.
std::string Utf8(System::String* s)
{
    return System::String::ToUtf8(s);
}
System::String* S(const char* text)
{
    return System::String::New(text);
}

// Adds to the canvas and clock of the base a recording graphics device, a test font and a scripted
// keyboard. A test makes its fields with MakeField, gives one the focus with StartEditing, and
// then feeds it through KeyboardShows or Key. The device and its scope are raw pointers so that
// TearDown can choose when they go.
class InputFields : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        // The device is made current before the font is created, and TearDown undoes these steps
        // in the reverse order.
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        m_Font = std::make_unique<TextTestFont>();
        g_Changes.clear();
        g_Submits.clear();
    }
    void TearDown() override
    {
        // The objects go first, while the font and the device they may use still exist. The list
        // also holds the canvas and the event system from the base, so an entry may already be
        // gone when its turn comes, hence the liveness test.
        for (GameObject* made : m_Made)
            if (TavroEngine::Object::op_Implicit(made))
                TavroEngine::Object::DestroyImmediate(made);
        // Leaves the base TearDown an empty list, so it does not go over the destroyed objects
        // again.
        m_Made.clear();
        m_Font.reset();
        // The scope refers to the device, so it ends before the device is deleted.
        delete m_Current;
        delete m_Device;
        ControlsFixture::TearDown();
    }

    // A factory field of the kind (160 x 30, text 140 x 17 inside), in the
    // test font, listened to.
    InputField* MakeField(InputContentKind kind = InputContentKind::Any)
    {
        GameObject* root = StandardControls::MakeInputField(StandardControls::Resources{});
        // Listed at once, so TearDown destroys the field even when a later check ends the test
        // early.
        m_Made.push_back(root);
        StandardControls::AttachTo(root, m_Canvas);
        auto* field = root->GetComponent<InputField>();
        // Both the typed text and the hint get the test font. Scrolling, caret drawing and point
        // lookup are worked out from this font's layout.
        field->get_textView()->set_font(m_Font->Managed());
        pravik::Cast<UIText>(field->get_emptyHint())->set_font(m_Font->Managed());
        field->set_contentKind(kind);
        // The listeners come last, so nothing raised while the field is being set up reaches the
        // lists. A value a test sets afterwards is recorded, which is why several tests clear
        // g_Changes before the step they check.
        field->get_onValueChanged()->AddListener(
            pravik::NewDelegate<ScriptAction<System::String*>, &HearChange>());
        field->get_onSubmit()->AddListener(pravik::NewDelegate<ScriptAction<System::String*>, &HearSubmit>());
        return field;
    }
    // Selected, then the late update opens the keyboard.
    void StartEditing(InputField* field)
    {
        // Selection alone is not enough here: the keyboard opens in the late update that follows.
        // A failed ASSERT leaves this helper but not the test that called it.
        m_System->SetSelection(field->get_gameObject());
        field->LateUpdate();
        ASSERT_TRUE(field->get_isFocused());
    }
    // The keyboard's text as the user left it, read by the late update.
    void KeyboardShows(InputField* field, const char* text)
    {
        // The text replaces the whole keyboard line and is not appended, so typing is imitated by
        // passing longer and longer strings. The field may write a corrected text back into
        // m_Keyboard.text. Call it after StartEditing.
        m_Keyboard.text = text;
        field->LateUpdate();
    }
    static EditOutcome Key(InputField* field, const char* description)
    {
        // Goes straight to the field and past the GUI event queue. In the descriptions used here ^
        // stands for control and # for shift. The result tells whether the key would end editing;
        // a test can go on sending keys after StopEditing.
        return field->HandleKey(Event::KeyboardEvent(S(description)));
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    std::unique_ptr<TextTestFont> m_Font;
    // Works both ways: tests set text, done and canceled as the user would, and read back the
    // corrected text and the settings recorded for each opening.
    RecordingKeyboard m_Keyboard;
};

TEST_F(InputFields, AnIntegerFieldTypedMinusOneTwoHoldsMinusTwelveAndRefusesASecondMinus)
{
    InputField* field = MakeField(InputContentKind::Integer);
    StartEditing(field);
    ASSERT_EQ(m_Keyboard.opened.size(), 1u);
    EXPECT_EQ(m_Keyboard.opened[0].keyboardType, 4) << "the number pad";
    EXPECT_FALSE(m_Keyboard.opened[0].multiline);

    // One more character at a time, so each update starts from a value that was already accepted.
    KeyboardShows(field, "-");
    KeyboardShows(field, "-1");
    KeyboardShows(field, "-12");
    EXPECT_EQ(Utf8(field->get_textValue()), "-12");
    // The second minus would land at index 3, where a sign is not allowed, so the value stays at
    // three characters.
    KeyboardShows(field, "-12-");
    EXPECT_EQ(Utf8(field->get_textValue()), "-12");
    EXPECT_EQ(m_Keyboard.text, "-12") << "the keyboard is told what was kept";
    // The refused text still raises a change event, carrying the value that was kept, so "-12" is
    // heard twice.
    EXPECT_EQ(g_Changes, (std::vector<std::string>{"-", "-1", "-12", "-12"}));
    EXPECT_EQ(field->get_caretIndex(), 3);

    // Nothing may go before the sign.
    EXPECT_EQ(field->ValidateChar(S("-12"), 0, u'5'), 0);
    EXPECT_EQ(field->ValidateChar(S("-12"), 0, u'-'), 0);
}

// A table of single insertions: the character `in` is offered at index `pos` of `text`, and `out`
// is what should be inserted. Zero means refused. `out` may differ from `in`, since names have
// their case corrected.
TEST_F(InputFields, EachValidationAcceptsItsOwnCharacters)
{
    InputField* field = MakeField();
    struct Case
    {
        InputValidation validation;
        const char* text;
        int32_t pos;
        char16_t in;
        char16_t out;
    };
    // The name rows show that the result depends on the neighbours: "Jo" + 'E' gives 'e' inside a
    // word, while "Jo " + 's' gives 'S' after a space. A second space in a row or a second
    // apostrophe is refused, as are a second @ and a dot after a dot in the email rows.
    const Case cases[] = {
        {InputValidation::NoCheck, "", 0, u'%', u'%'},
        {InputValidation::IntegerChars, "", 0, u'-', u'-'},
        {InputValidation::IntegerChars, "12", 2, u'7', u'7'},
        {InputValidation::IntegerChars, "12", 2, u'.', 0},
        {InputValidation::IntegerChars, "12", 2, u'a', 0},
        {InputValidation::DecimalChars, "1", 1, u'.', u'.'},
        {InputValidation::DecimalChars, "1.5", 3, u'.', 0},
        {InputValidation::AlphaNumericChars, "", 0, u'Z', u'Z'},
        {InputValidation::AlphaNumericChars, "", 0, u'_', 0},
        {InputValidation::NameChars, "", 0, u'j', u'J'},
        {InputValidation::NameChars, "Jo", 2, u'E', u'e'},
        {InputValidation::NameChars, "Jo", 2, u' ', u' '},
        {InputValidation::NameChars, "Jo ", 3, u's', u'S'},
        {InputValidation::NameChars, "Jo ", 3, u' ', 0},
        {InputValidation::NameChars, "O", 1, u'\'', u'\''},
        {InputValidation::NameChars, "O'Ne", 4, u'\'', 0},
        {InputValidation::NameChars, "Jo", 2, u'4', 0},
        {InputValidation::EmailChars, "a", 1, u'@', u'@'},
        {InputValidation::EmailChars, "a@b", 3, u'@', 0},
        {InputValidation::EmailChars, "a", 1, u'+', u'+'},
        {InputValidation::EmailChars, "a", 1, u'.', u'.'},
        {InputValidation::EmailChars, "a.", 2, u'.', 0},
        {InputValidation::EmailChars, "a", 1, u' ', 0},
    };
    for (const Case& c : cases)
    {
        field->set_validation(c.validation);
        // The caret is put at the same index that is passed in, so the two agree whichever one a
        // check looks at.
        field->set_caretIndex(c.pos);
        EXPECT_EQ(field->ValidateChar(S(c.text), c.pos, c.in), c.out)
            << int(c.validation) << " '" << c.text << "' + " << char(c.in);
    }
}

TEST_F(InputFields, AnyKindsLetTheLineModeFreeAndOthersBecomeCustomWhenItChanges)
{
    InputField* any = MakeField(InputContentKind::Any);
    // The Any kind does not fix the line mode, so changing it is no departure from the kind.
    any->set_lineMode(InputLineMode::ManyLines);
    EXPECT_EQ(any->get_contentKind(), InputContentKind::Any);
    InputField* email = MakeField(InputContentKind::Email);
    // Both settings come from the kind alone; the test has set neither.
    EXPECT_EQ(email->get_keyboardType(), 7);
    EXPECT_EQ(email->get_validation(), InputValidation::EmailChars);
    email->set_lineMode(InputLineMode::ManyLines);
    EXPECT_EQ(email->get_contentKind(), InputContentKind::Custom);
    InputField* secret = MakeField(InputContentKind::SecretDigits);
    EXPECT_EQ(secret->get_inputType(), InputKind::MaskedEntry);
    // A masked entry is part of what makes this kind, so once it is plain the field can no longer
    // be called SecretDigits.
    secret->set_inputType(InputKind::PlainEntry);
    EXPECT_EQ(secret->get_contentKind(), InputContentKind::Custom);
}

TEST_F(InputFields, ChangingASettingTheKindChoseMakesEveryKindCustomAndTheSameValueChangesNothing)
{
    struct Setter
    {
        const char* name;
        // Sets the setting again (step 0) or to another value (step 1).
        std::function<void(InputField*, int)> set;
        // True for the one setting that Any and Corrected leave open; the other kinds turn custom
        // when it changes.
        bool anyKindsKeep;
    };
    // The remainder keeps the stepped value inside its enum: with three input types, 2 + 1 wraps
    // to 0. Step 0 writes the present value back. The keyboard type is a plain number and needs no
    // wrapping.
    const Setter setters[] = {
        {"input type",
         [](InputField* f, int step)
         { f->set_inputType(InputKind((int32_t(f->get_inputType()) + step) % 3)); },
         false},
        {"keyboard type", [](InputField* f, int step) { f->set_keyboardType(f->get_keyboardType() + step); },
         false},
        {"validation",
         [](InputField* f, int step)
         { f->set_validation(InputValidation((int32_t(f->get_validation()) + step) % 6)); },
         false},
        {"line mode",
         [](InputField* f, int step)
         { f->set_lineMode(InputLineMode((int32_t(f->get_lineMode()) + step) % 3)); },
         true},
    };
    // Tries each setter on each kind, with a new field every time because the changed setting may
    // leave the old one custom. The loop counts on Custom being the last enumerator.
    for (const Setter& setter : setters)
        for (int32_t k = 0; k <= int32_t(InputContentKind::Custom); ++k)
        {
            const auto kind = InputContentKind(k);
            InputField* field = MakeField(kind);
            // Remembered before any change, to show later that turning custom leaves the kind's
            // other settings as they were.
            const InputValidation validation = field->get_validation();
            setter.set(field, 0);
            EXPECT_EQ(field->get_contentKind(), kind) << setter.name << " kept, kind " << k;
            setter.set(field, 1);
            const bool keeps =
                setter.anyKindsKeep && (kind == InputContentKind::Any || kind == InputContentKind::Corrected);
            EXPECT_EQ(field->get_contentKind(), keeps ? kind : InputContentKind::Custom)
                << setter.name << " changed, kind " << k;
            // The validation setter has just changed this value itself, so it is left out. The
            // name is turned into a std::string because comparing two char pointers would compare
            // addresses.
            if (std::string(setter.name) != "validation")
            {
                EXPECT_EQ(field->get_validation(), validation) << "becoming custom applies no settings";
            }
        }
}

TEST_F(InputFields, TheValueSetterKeepsTheLimitWithAndWithoutValidation)
{
    InputField* plain = MakeField();
    plain->set_characterLimit(5);
    plain->set_textValue(S("abcdefghij"));
    EXPECT_EQ(Utf8(plain->get_textValue()), "abcde");

    InputField* checked = MakeField(InputContentKind::AlphaNumeric);
    checked->set_characterLimit(5);
    // All ten characters are valid, so the limit alone decides what is cut, and exactly five must
    // remain.
    checked->set_textValue(S("abcdefghij"));
    EXPECT_EQ(Utf8(checked->get_textValue()), "abcde") << "validated text keeps the whole limit too";

    // A field that is off filters what code gives it all the same.
    InputField* integer = MakeField(InputContentKind::Integer);
    integer->set_enabled(false);
    // The letters are dropped and the digits close up: 'a' and 'b' are refused, '1' and '2' stay.
    integer->set_textValue(S("a1b2"));
    EXPECT_EQ(Utf8(integer->get_textValue()), "12");
}

TEST_F(InputFields, KeysEditMoveAndSelect)
{
    InputField* field = MakeField();
    StartEditing(field);
    KeyboardShows(field, "one two");
    // The keyboard text above has raised a change event, which would spoil the check for an empty
    // list.
    g_Changes.clear();

    field->set_caretIndex(0);
    EXPECT_EQ(Key(field, "backspace"), EditOutcome::KeepEditing);
    EXPECT_TRUE(g_Changes.empty()) << "nothing before the caret: no change, no event";
    // Delete takes the character after the caret, the 'o' at index 0, and the caret stays where it
    // is.
    EXPECT_EQ(Key(field, "delete"), EditOutcome::KeepEditing);
    EXPECT_EQ(Utf8(field->get_textValue()), "ne two");
    // From 0 the caret passes "ne" and the space, and stops at 3, where "two" begins.
    Key(field, "^right");
    EXPECT_EQ(field->get_caretIndex(), 3) << "after the separator";
    // With shift the anchor stays at 3 and only the focus moves, to the end at 6. Cutting this
    // range then leaves "ne ".
    Key(field, "#end");
    EXPECT_EQ(field->get_selectionAnchor(), 3);
    EXPECT_EQ(field->get_selectionFocus(), 6);
    EXPECT_EQ(Utf8(field->SelectedText()), "two");
    Key(field, "^x");
    EXPECT_EQ(Utf8(InputField::get_clipboardText()), "two");
    EXPECT_EQ(Utf8(field->get_textValue()), "ne ");
    Key(field, "^a");
    EXPECT_EQ(Utf8(field->SelectedText()), "ne ");
    Key(field, "left");
    EXPECT_EQ(field->get_caretIndex(), 0) << "a selection collapses to its start";
    // HandleKey reports that editing should stop but the field still takes the next key, so return
    // and escape can be tried one after the other. Escape also marks the edit as cancelled.
    EXPECT_EQ(Key(field, "return"), EditOutcome::StopEditing);
    EXPECT_EQ(Key(field, "escape"), EditOutcome::StopEditing);
    EXPECT_TRUE(field->get_wasCancelled());
}

TEST_F(InputFields, InsertingAtTheLimitOverASelectionDeletesItAndSaysSo)
{
    InputField* field = MakeField();
    field->set_textValue(S("abcdef"));
    field->set_characterLimit(3); // a lower limit leaves a longer value as it is
    // Anchor 1 and focus 2 select just the 'b'. Removing it leaves five characters, still above
    // the limit of 3, so the 'x' has no room.
    field->set_selectionAnchor(1);
    field->set_selectionFocus(2);
    g_Changes.clear();
    field->InsertChar(u'x');
    EXPECT_EQ(Utf8(field->get_textValue()), "acdef") << "the selection goes, nothing comes in";
    EXPECT_EQ(g_Changes, std::vector<std::string>{"acdef"});
    field->InsertChar(u'x');
    EXPECT_EQ(g_Changes.size(), 1u) << "at the limit without a selection nothing changes";

    // A limit of 0 means no limit. The new limit of 3 then leaves room for one more character
    // beside "ab".
    field->set_characterLimit(0);
    field->set_textValue(S("ab"));
    field->set_characterLimit(3);
    field->set_caretIndex(1);
    field->InsertChar(u'x');
    EXPECT_EQ(Utf8(field->get_textValue()), "axb");
    EXPECT_EQ(field->get_caretIndex(), 2);
    field->InsertChar(u'y');
    EXPECT_EQ(Utf8(field->get_textValue()), "axb") << "the limit refuses the fourth";
}

TEST_F(InputFields, MaskedEntryShowsStarsAndCopiesNothing)
{
    InputField* field = MakeField(InputContentKind::Secret);
    StartEditing(field);
    KeyboardShows(field, "hunter");
    // The label gets one star for each of the six characters.
    EXPECT_EQ(Utf8(field->get_textView()->get_text()), "******");
    // These are fixed when the keyboard opens, so the kind has to be set before editing starts.
    EXPECT_TRUE(m_Keyboard.opened[0].secure);
    EXPECT_FALSE(m_Keyboard.opened[0].autocorrection);
    // A known text goes in first, so the check below can tell that the copy touched the clipboard.
    InputField::set_clipboardText(S("before"));
    field->SelectAll();
    Key(field, "^c");
    EXPECT_EQ(Utf8(InputField::get_clipboardText()), "");
}

TEST_F(InputFields, TheLabelScrollsToKeepTheCaretInView)
{
    InputField* field = MakeField();
    StartEditing(field);
    const std::string longText = "the quick brown fox jumps over the lazy dog twice";
    KeyboardShows(field, longText.c_str());
    EXPECT_GT(field->get_firstShownChar(), 0) << "typing at the end scrolls left";
    EXPECT_EQ(field->get_shownEnd(), int32_t(longText.size()));
    const std::string shown = Utf8(field->get_textView()->get_text());
    // Without this the next check would mean little: a label showing the whole text would also
    // pass as its own tail.
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_EQ(longText.substr(longText.size() - shown.size()), shown);

    // The window is the range from get_firstShownChar up to, but not including, get_shownEnd.
    // Moving the caret home shifts it to begin at 0, and the label is already up to date without
    // another late update.
    field->MoveToStart(false);
    EXPECT_EQ(field->get_firstShownChar(), 0) << "home scrolls back to the start";
    EXPECT_EQ(longText.substr(0, size_t(field->get_shownEnd())), Utf8(field->get_textView()->get_text()));
}

TEST_F(InputFields, CancellingOnTheKeyboardRestoresTheValueAndStillSubmits)
{
    InputField* field = MakeField();
    // Set before editing starts, since the value at that moment is the one a cancel brings back.
    field->set_textValue(S("kept"));
    StartEditing(field);
    KeyboardShows(field, "changed");
    g_Changes.clear();
    // A cancelled keyboard is finished too, so both flags are set. The late update then restores
    // the old value first and submits afterwards, which is why "kept" is heard and not "changed".
    m_Keyboard.done = true;
    m_Keyboard.canceled = true;
    field->LateUpdate();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(Utf8(field->get_textValue()), "kept");
    EXPECT_EQ(g_Submits, std::vector<std::string>{"kept"});
    EXPECT_EQ(field->get_onScreenKeyboard(), nullptr);
}

TEST_F(InputFields, DisablingWhileEditingSubmitsOnceAndDestroysTheCaret)
{
    InputField* field = MakeField();
    field->set_hideMobileInput(true); // the caret is drawn only with the keyboard's own line hidden
    StartEditing(field);
    KeyboardShows(field, "ab");
    // The text lays out before the caret is drawn from its layout.
    TavroEngine::UI::CanvasRebuildRegistry::get_instance()->RunRebuilds();
    ASSERT_NE(field->m_CaretMesh, nullptr);
    // Held in a local because disabling clears the field's own pointer. The checks at the end need
    // both: the mesh object is destroyed and the member is null.
    TavroEngine::Mesh* mesh = field->m_CaretMesh;
    ASSERT_EQ(mesh->get_vertices()->get_Length(), 4) << "a caret quad without selection";
    const TavroEngine::Color32 colour = mesh->get_colors32()->Data()[0];
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{50, 50, 50, 255}))
        << "the text's colour";
    RectTransform* caret = field->m_CaretRect;
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(Utf8(caret->get_gameObject()->get_name()), "InputField Input Caret");
    EXPECT_EQ(int(caret->get_gameObject()->get_hideFlags()), 52);
    EXPECT_TRUE(TavroEngine::Object::op_Equality(caret->get_parent()->GetChild(0), caret))
        << "the first sibling";

    field->set_enabled(false);
    // Comparing the whole list checks the count as well as the text: a second submit would make it
    // longer.
    EXPECT_EQ(g_Submits, std::vector<std::string>{"ab"});
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(mesh));
    EXPECT_EQ(field->m_CaretMesh, nullptr);
}

TEST_F(InputFields, TheCaretBlinksOnUnscaledTimeOrStaysWithoutARate)
{
    InputField* field = MakeField();
    field->set_blinkRate(2.0f); // a half-second period: a quarter shown, a quarter hidden
    StartEditing(field);
    // Sampled an eighth of a period off each edge.
    std::vector<bool> shown;
    // RunFrame and not NextFrame, because the blink is a routine and moves on only when the
    // delayed-call manager is updated. The samples fall at 0.0625, 0.1875, 0.3125, 0.4375, 0.5625
    // and 0.6875 seconds. The caret is hidden from 0.25 to 0.5, so the third and fourth are false.
    RunFrame(0.0625);
    shown.push_back(field->get_caretShown());
    for (int i = 0; i < 5; ++i)
    {
        RunFrame(0.125);
        shown.push_back(field->get_caretShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true}));

    InputField* steady = MakeField();
    // A rate of zero gives no period to blink with, so the caret has to be shown in each sampled
    // frame.
    steady->set_blinkRate(0.0f);
    StartEditing(steady);
    for (int i = 0; i < 4; ++i)
    {
        RunFrame(0.2);
        EXPECT_TRUE(steady->get_caretShown());
    }
}

TEST_F(InputFields, TheSelectedUpdateTakesQueuedKeysUntilOneEndsEditing)
{
    InputField* field = MakeField();
    auto* data = pravik::New<TavroEngine::EventSystems::UIEventData>(m_System);
    field->OnUpdateSelected(data);
    EXPECT_FALSE(data->IsUsed()) << "without focus the update is not the field's";

    StartEditing(field);
    KeyboardShows(field, "abc");
    g_Changes.clear();
    // The queue is global and may hold events from elsewhere, which would be read ahead of the
    // keys pushed below.
    GetGUIEventManager().ClearEvents();
    auto push = [](int32_t keyCode, int32_t modifiers = 0)
    {
        InputEvent key;
        key.type = InputEvent::kKeyDown;
        key.keyCode = uint16_t(keyCode);
        key.modifiers = modifiers;
        GetGUIEventManager().PushEvent(key);
    };
    push(8);      // backspace
    push(276);    // left
    push(276, 1); // shift left
    push(13);     // return: ends editing
    push(8);      // left in the queue for whoever comes next
    // One call takes several keys: backspace makes "ab", left moves the caret to 1, shift left
    // selects the "a", and return stops the loop. If the last backspace were taken too, it would
    // delete the selection and add a second change.
    field->OnUpdateSelected(data);
    EXPECT_TRUE(data->IsUsed());
    EXPECT_EQ(g_Changes, std::vector<std::string>{"ab"});
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(g_Submits, std::vector<std::string>{"ab"});
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1);
    // The unread key would otherwise outlive this test in the global queue.
    GetGUIEventManager().ClearEvents();
}

TEST_F(InputFields, ManyLinesScrollByWholeLinesAndMoveTheCaretBetweenThem)
{
    InputField* field = MakeField();
    field->set_lineMode(InputLineMode::ManyLines);
    StartEditing(field);
    KeyboardShows(field, "one\ntwo\nthree");
    EXPECT_EQ(field->LineOfChar(0), 0);
    EXPECT_EQ(field->LineOfChar(5), 1);
    EXPECT_EQ(field->LineStart(2), 8);
    // The 17-unit text box holds one line: the caret's.
    EXPECT_EQ(field->get_firstShownChar(), 8);
    EXPECT_EQ(Utf8(field->get_textView()->get_text()), "three");

    field->StepUp(false, true);
    EXPECT_EQ(field->LineOfChar(field->get_caretIndex()), 1);
    // The label is refreshed by hand after the step, so that its window follows the caret before
    // the text is read.
    field->RefreshLabel();
    EXPECT_EQ(Utf8(field->get_textView()->get_text()), "two");
    field->StepUp(false, true);
    field->StepUp(false, true);
    EXPECT_EQ(field->get_caretIndex(), 0) << "up from the first line: its start";
    field->StepDown(false, true);
    EXPECT_EQ(field->LineOfChar(field->get_caretIndex()), 1);
}

TEST_F(InputFields, ASelectionIsDrawnInItsColourAndPointsFindTheNearestCharacter)
{
    InputField* field = MakeField();
    field->set_hideMobileInput(true);
    StartEditing(field);
    KeyboardShows(field, "abcd");
    // Selects "bc". The selection is drawn with the same mesh as the caret, so the vertex count
    // alone does not tell them apart; the colour and the width do.
    field->set_selectionAnchor(1);
    field->set_selectionFocus(3);
    TavroEngine::UI::CanvasRebuildRegistry::get_instance()->RunRebuilds();
    ASSERT_NE(field->m_CaretMesh, nullptr);
    ASSERT_EQ(field->m_CaretMesh->get_vertices()->get_Length(), 4) << "one line: one quad";
    const TavroEngine::Color32 colour = field->m_CaretMesh->get_colors32()->Data()[0];
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}),
              (std::vector<int>{168, 206, 255, 192}));
    auto* vertices = field->m_CaretMesh->get_vertices();
    EXPECT_LT(vertices->Data()[0].x, vertices->Data()[1].x)
        << "from the first selected character to the last";

    const TavroEngine::Rect rect = field->get_textView()->get_rectTransform()->get_rect();
    // Points are in the label's own space. Both lie 20 units outside its box, so the answer is
    // held to the ends: 0 before the first character and 4, the text's length, after the last.
    EXPECT_EQ(field->CharAtPoint(Vector2(rect.get_xMin() - 20.0f, 0.0f)), 0);
    EXPECT_EQ(field->CharAtPoint(Vector2(rect.get_xMax() + 20.0f, 0.0f)), 4)
        << "past the end: after the last";
    // With no camera to convert through, the result is zero and not the point passed in.
    EXPECT_EQ(field->ScreenToLabel(Vector2(5, 5)), Vector2(0, 0)) << "a world canvas without a camera";
}

} // namespace
} // namespace ControlsTests
