// TavroEngine.TextEditor on the bridge's natives: the word, line and
// paragraph rules, deleting and the clipboard, the key bindings, and indices
// that never leave the text whatever is done to it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "managed/engine/imgui/TextEditor.h"
#include "platform/pravik/Pravik.h"
#include "runtime/imgui/GUIState.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/imgui/bridge/GUIPassFixture.h"
#include "tests/support/ReportCapture.h"

namespace
{
using namespace TavroEngine;
using Op = TextEditorOperation;

// Puts a fresh editor into a known state of text, cursor and anchor, runs one or more editing
// calls on it and reads the three back. The fixture's GUI pass supplies the keyboard control and
// an empty state store for the focus and state tests. The clipboard is shared state behind
// GUIUtility, so a test that pastes fills it first. The last test drops fixed expectations and
// only checks, after many random operations, that both indices lie within the text.
std::string EditorUtf8(System::String* s)
{
    // A null string gets a text of its own, so it is not mistaken for an empty one.
    return s == nullptr ? "<null>" : s->ToUtf8();
}

class TextEditorTest : public GUIPassTest
{
protected:
    // An editor over text with the cursor and the anchor where given.
    TextEditor* Editor(const char* text, int32_t cursor, int32_t anchor)
    {
        m_Editor = pravik::New<TextEditor>();
        // The text goes in before the indices, because index writes are clamped to the text the
        // editor holds at that moment.
        m_Editor->set_text(System::String::New(text));
        m_Editor->set_selectIndex(anchor);
        // A cursor write can set m_RevealCursor, so a test that checks the flag clears it after
        // calling Editor.
        m_Editor->set_cursorIndex(cursor);
        return m_Editor;
    }

    TextEditor* m_Editor = nullptr; // reachable while the test runs
};

struct OperationCase
{
    const char* text;
    int32_t cursor;
    // The other end of the selection, on either side of the cursor; equal to the cursor when
    // nothing is selected.
    int32_t anchor;
    Op operation;
    // What PerformOperation returns: true when the text was altered, false for moves, selections
    // and deletions that find nothing to delete.
    bool changed;
    const char* textAfter;
    int32_t cursorAfter;
    int32_t anchorAfter;
};

TEST_F(TextEditorTest, OperationsFollowTheWordLineAndParagraphRules)
{
    // MoveWordRight stops at the end of the word, 0 to 2 in "ab cd", while MoveToStartOfNextWord
    // also passes the spaces, 0 to 4 in "ab  cd"; from a tab or line break it steps over that one
    // character. DeleteWordForward takes the space along with the word and leaves "cd".
    // DeleteLineBack stops behind the line break, so "ab\ncd" at 5 becomes "ab\n".
    const OperationCase cases[] = {
        {"ab cd", 5, 5, Op::MoveWordLeft, false, "ab cd", 3, 3},
        {"ab cd", 3, 3, Op::MoveWordLeft, false, "ab cd", 0, 0},
        {"ab cd", 0, 0, Op::MoveWordRight, false, "ab cd", 2, 2},
        {"ab  cd", 0, 0, Op::MoveToStartOfNextWord, false, "ab  cd", 4, 4},
        {"a\tb", 1, 1, Op::MoveToStartOfNextWord, false, "a\tb", 2, 2},
        {"a\nb", 1, 1, Op::MoveToStartOfNextWord, false, "a\nb", 2, 2},
        {"ab cd", 5, 5, Op::MoveToStartOfPreviousWord, false, "ab cd", 3, 3},
        {"ab cd", 3, 3, Op::MoveToStartOfPreviousWord, false, "ab cd", 0, 0},
        // A selection collapses to its near end.
        {"abcdef", 5, 2, Op::MoveLeft, false, "abcdef", 2, 2},
        {"abcdef", 2, 5, Op::MoveRight, false, "abcdef", 5, 5},
        {"ab\ncd\nef", 4, 4, Op::MoveLineStart, false, "ab\ncd\nef", 3, 3},
        {"ab\ncd\nef", 4, 4, Op::MoveLineEnd, false, "ab\ncd\nef", 5, 5},
        {"ab\ncd\nef", 7, 7, Op::MoveParagraphBackward, false, "ab\ncd\nef", 6, 6},
        {"ab\ncd\nef", 1, 1, Op::MoveParagraphForward, false, "ab\ncd\nef", 2, 2},
        {"ab\ncd", 1, 3, Op::SelectParagraphBackward, false, "ab\ncd", 0, 0},
        {"ab\ncd", 1, 1, Op::SelectParagraphForward, false, "ab\ncd", 2, 1},
        {"abc", 1, 1, Op::SelectTextEnd, false, "abc", 3, 1},
        {"abc", 2, 2, Op::SelectAll, false, "abc", 0, 3},
        {"ab cd", 5, 5, Op::SelectToStartOfPreviousWord, false, "ab cd", 3, 5},
        {"ab cd", 0, 5, Op::SelectNone, false, "ab cd", 0, 0},
        // Deleting.
        {"abc", 0, 0, Op::Backspace, false, "abc", 0, 0},
        {"abc", 0, 2, Op::Backspace, true, "c", 0, 0},
        {"abc", 2, 2, Op::Backspace, true, "ac", 1, 1},
        {"abc", 3, 3, Op::Delete, false, "abc", 3, 3},
        {"abc", 1, 1, Op::Delete, true, "ac", 1, 1},
        {"ab cd", 0, 0, Op::DeleteWordForward, true, "cd", 0, 0},
        {"ab cd", 5, 5, Op::DeleteWordForward, false, "ab cd", 5, 5},
        {"ab cd", 5, 5, Op::DeleteWordBack, true, "ab ", 3, 3},
        {"ab\ncd", 5, 5, Op::DeleteLineBack, true, "ab\n", 3, 3},
        {"abc", 2, 2, Op::DeleteLineBack, true, "c", 0, 0},
        {"abc", 0, 0, Op::DeleteLineBack, false, "abc", 0, 0},
        // The gaps of the table do nothing.
        {"abc", 1, 1, Op::MovePageUp, false, "abc", 1, 1},
        {"abc", 1, 1, static_cast<Op>(46), false, "abc", 1, 1},
    };
    ReportCapture capture; // the gaps log
    for (const OperationCase& c : cases)
    {
        // The rows share their assertions, so a failure needs the text and operation number to
        // tell which row it was.
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(static_cast<int>(c.operation)));
        TextEditor* e = Editor(c.text, c.cursor, c.anchor);
        EXPECT_EQ(e->PerformOperation(c.operation), c.changed);
        EXPECT_EQ(EditorUtf8(e->get_text()), c.textAfter);
        EXPECT_EQ(e->get_cursorIndex(), c.cursorAfter);
        EXPECT_EQ(e->get_selectIndex(), c.anchorAfter);
    }
}

TEST_F(TextEditorTest, CurrentWordSelectionCountsTheApostropheAsALetter)
{
    TextEditor* e = Editor("it's x", 1, 1);
    // The anchor goes to the start of the word and the cursor behind its end: "it's" runs from 0
    // to 4.
    e->SelectCurrentWord();
    EXPECT_EQ(e->get_selectIndex(), 0);
    EXPECT_EQ(e->get_cursorIndex(), 4);
    EXPECT_TRUE(e->m_WordJustSelected);

    // Past the end the last character's run is taken.
    e = Editor("ab cd", 5, 5);
    // Index 5 has no character of its own, so the run of the "d" before it counts, which is 3 to
    // 5.
    e->SelectCurrentWord();
    EXPECT_EQ(e->get_selectIndex(), 3);
    EXPECT_EQ(e->get_cursorIndex(), 5);

    // Letters of other scripts are word characters too.
    e = Editor(reinterpret_cast<const char*>(u8"\u00e9t\u00e9 x"), 0, 0);
    e->SelectCurrentWord();
    // Indices count characters, not UTF-8 bytes: the word is three characters long but takes five
    // bytes.
    EXPECT_EQ(e->get_cursorIndex(), 3);

    e = Editor("", 0, 0);
    // With no character to take, nothing is selected and the flag stays false.
    e->SelectCurrentWord();
    EXPECT_EQ(e->get_cursorIndex(), 0);
    EXPECT_FALSE(e->m_WordJustSelected);
}

TEST_F(TextEditorTest, IndexWritesAreClampedAndOnlyCursorMovesReveal)
{
    TextEditor* e = Editor("abcdef", 6, 4);
    // Cleared so that a later true can only come from the call under test.
    e->m_RevealCursor = false;
    e->set_text(System::String::New("ab"));
    // The shorter text pulls 6 and 4 both down to its length of 2, and this clamping does not
    // count as a cursor move.
    EXPECT_EQ(e->get_cursorIndex(), 2);
    EXPECT_EQ(e->get_selectIndex(), 2);
    EXPECT_FALSE(e->m_RevealCursor);

    e->set_cursorIndex(-5);
    EXPECT_EQ(e->get_cursorIndex(), 0);
    EXPECT_TRUE(e->m_RevealCursor);
    e->m_RevealCursor = false;
    // Clamped to the length like the cursor, but moving the anchor does not ask for a reveal.
    e->set_selectIndex(99);
    EXPECT_EQ(e->get_selectIndex(), 2);
    EXPECT_FALSE(e->m_RevealCursor);

    // Every operation marks the cursor for revealing, even one that is missing.
    ReportCapture capture;
    EXPECT_FALSE(e->PerformOperation(Op::MovePageDown));
    EXPECT_TRUE(e->m_RevealCursor);
    EXPECT_TRUE(capture.Contains("MovePageDown"));
}

TEST_F(TextEditorTest, ClipboardIsRefusedInPasswordModeAndPastesSingleLines)
{
    // A marker: a copy or cut that got through in password mode would overwrite it.
    GUIUtility::set_systemCopyBuffer(System::String::New("kept"));
    // The whole text is selected, so there is something to copy and only the mode can hold it
    // back.
    TextEditor* e = Editor("secret", 6, 0);
    e->passwordMode = true;
    e->Copy();
    EXPECT_FALSE(e->Cut());
    EXPECT_EQ(EditorUtf8(GUIUtility::get_systemCopyBuffer()), "kept");
    EXPECT_EQ(EditorUtf8(e->get_text()), "secret");

    e->passwordMode = false;
    // The refused Cut left the selection in place, so the same one is cut now.
    EXPECT_TRUE(e->Cut());
    EXPECT_EQ(EditorUtf8(GUIUtility::get_systemCopyBuffer()), "secret");
    EXPECT_EQ(EditorUtf8(e->get_text()), "");

    // Holds all three line break forms. For a single-line field each becomes one space, "\r\n"
    // included, so seven characters go in at index 1 and the cursor ends at 8.
    GUIUtility::set_systemCopyBuffer(System::String::New("a\r\nb\nc\rd"));
    e = Editor("<>", 1, 1);
    EXPECT_TRUE(e->Paste());
    EXPECT_EQ(EditorUtf8(e->get_text()), "<a b c d>");
    EXPECT_EQ(e->get_cursorIndex(), 8);

    e = Editor("<>", 1, 1);
    // A multiline editor takes the same clipboard with its line breaks unchanged.
    e->multiline = true;
    EXPECT_TRUE(e->Paste());
    EXPECT_EQ(EditorUtf8(e->get_text()), "<a\r\nb\nc\rd>");

    GUIUtility::set_systemCopyBuffer(System::String::New(""));
    // Everything is selected, yet pasting an empty clipboard must not delete the selection.
    e = Editor("ab", 0, 2);
    EXPECT_FALSE(e->Paste());
    EXPECT_EQ(EditorUtf8(e->get_text()), "ab");
    EXPECT_EQ(e->get_selectIndex(), 2);
}

TEST_F(TextEditorTest, ANullReplacementChangesNothing)
{
    TextEditor* e = Editor("abcd", 3, 1);
    // The exception has to come before the selected "bc" is removed; otherwise text and indices
    // would be left half changed.
    EXPECT_EQ(managed_tests::RaisedClass([&] { e->ReplaceSelection(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(EditorUtf8(e->get_text()), "abcd");
    EXPECT_EQ(e->get_cursorIndex(), 3);
    EXPECT_EQ(e->get_selectIndex(), 1);

    // The editor still works after the exception: the character replaces "bc", and both indices
    // land behind it at 2.
    e->Insert(u'x');
    EXPECT_EQ(EditorUtf8(e->get_text()), "axd");
    EXPECT_EQ(e->get_cursorIndex(), 2);
    EXPECT_EQ(e->get_selectIndex(), 2);
}

TEST_F(TextEditorTest, ParagraphDragBackwardsFromTheEndStaysInTheText)
{
    // The press lands at index 0 (the engine's style has no font to measure
    // with); the drag began at the very end of the text.
    TextEditor* e = Editor("ab\ncd", 5, 5);
    e->SetDragWholeUnits(true);
    e->SetDragUnit(TextDragUnit::Paragraphs);
    e->SelectToPosition(Vector2(0.0f, 0.0f));
    // The cursor goes to the start of the first paragraph, and the anchor to index 2, where the
    // line break stands.
    EXPECT_EQ(e->get_cursorIndex(), 0);
    EXPECT_EQ(e->get_selectIndex(), 2);

    // With an empty text there is no character or line break to look up, and both indices have to
    // stay at 0.
    e = Editor("", 0, 0);
    e->SetDragWholeUnits(true);
    e->SetDragUnit(TextDragUnit::Paragraphs);
    e->SelectToPosition(Vector2(0.0f, 0.0f));
    EXPECT_EQ(e->get_cursorIndex(), 0);
    EXPECT_EQ(e->get_selectIndex(), 0);
}

TEST_F(TextEditorTest, KeyEventsFindTheirBindingWithCapsLockIgnored)
{
    TextEditor* e = Editor("ab cd", 5, 5);
    Event* key = Event::KeyboardEvent(System::String::New("^left"));
    // Adds CapsLock to the modifiers the key already has; the enum values are combined as plain
    // numbers.
    key->set_modifiers(static_cast<EventModifiers>(static_cast<int32_t>(key->get_modifiers()) |
                                                   static_cast<int32_t>(EventModifiers::CapsLock)));
    // Taken after CapsLock was added, so the comparison below shows that the lookup leaves the
    // caller's event as it was.
    EventModifiers held = key->get_modifiers();
    EXPECT_TRUE(e->HandleKeyEvent(key));
    EXPECT_EQ(e->get_cursorIndex(), 3); // this player takes the control-key set
    EXPECT_EQ(key->get_modifiers(), held);

    // The result tells whether a binding was found, not whether the text changed: a key that only
    // moves the cursor returns true as well.
    EXPECT_TRUE(e->HandleKeyEvent(Event::KeyboardEvent(System::String::New("#home"))));
    EXPECT_FALSE(e->HandleKeyEvent(Event::KeyboardEvent(System::String::New("^q"))));

    // The command-key set: the desktop platforms, and the desktop player on
    // that system only.
    const struct
    {
        int32_t platform;
        // Decides only together with the platform: 17 gives true with "Mac OS X" and false with
        // "Linux", while 8 stays false even with "Mac".
        const char* system;
        bool second;
    } sets[] = {{0, "", true},          {1, "", true},        {3, "", true},     {4, "", true},
                {17, "Mac OS X", true}, {17, "Linux", false}, {8, "Mac", false}, {2, "", false}};
    for (const auto& s : sets)
        EXPECT_EQ(TextEditor::UsesSecondBindingSet(s.platform, System::String::New(s.system)), s.second)
            << s.platform << " " << s.system;
}

TEST_F(TextEditorTest, FocusFollowsTheKeyboardControl)
{
    TextEditor* e = Editor("abc", 1, 1);
    // CheckFocus goes by this ID: the editor has focus while the keyboard control equals it.
    e->controlID = 42;
    GetGUIState().keyboardControl = 42;
    e->CheckFocus();
    EXPECT_TRUE(e->m_HasFocus);
    EXPECT_EQ(e->get_cursorIndex(), 0); // a single-line field selects all on focus
    EXPECT_EQ(e->get_selectIndex(), 3);

    // Set away from zero so that the reset on losing focus can be seen.
    e->scrollOffset = Vector2(4.0f, 5.0f);
    GetGUIState().keyboardControl = 7;
    e->CheckFocus();
    EXPECT_FALSE(e->m_HasFocus);
    EXPECT_EQ(e->scrollOffset.x, 0.0f);
}

TEST_F(TextEditorTest, StateObjectsAreKeptPerIDAndReplacedByAnotherClass)
{
    // The first request for an ID creates the object; later ones of the same class return that
    // same object.
    TextEditor* first = GUIStateStore::GetStateObject<TextEditor>(901);
    EXPECT_EQ(GUIStateStore::GetStateObject<TextEditor>(901), first);
    auto* other = GUIStateStore::GetStateObject<TavroEngine::GUIContent>(901);
    EXPECT_EQ(GUIStateStore::QueryStateObject(901), other);
    // The GUIContent took the editor's place under this ID, so asking for an editor again makes a
    // new one.
    EXPECT_NE(GUIStateStore::GetStateObject<TextEditor>(901), first);
}

TEST_F(TextEditorTest, RandomOperationsKeepEveryIndexInTheText)
{
    // Covers the empty text, a single character, "\r\n" and doubled line breaks, runs of blanks,
    // and nothing but line breaks.
    const char* texts[] = {"", "a", "ab cd", "line\r\nnext\n\nlast", "it's  x\t\ty", "\n\n\n"};
    // The fixed seed repeats the same sequence on each run; adding or reordering a draw below
    // changes everything after it.
    std::mt19937 random(1234);
    for (const char* text : texts)
    {
        // One editor serves all 400 rounds of a text, so operations meet whatever state the
        // earlier ones left.
        TextEditor* e = Editor(text, 0, 0);
        e->multiline = true;
        GUIUtility::set_systemCopyBuffer(System::String::New("p\nq"));
        for (int i = 0; i < 400; ++i)
        {
            // Draws 0 to 45. A number left out below ends the round at once, without an insert or
            // further draws.
            int32_t op = static_cast<int32_t>(random() % 46);
            if (op == 8 || op == 9 || op == 24 || op == 25)
                continue;
            // Gives -5 to 34, so the drag start often lies outside the text, and operations have
            // to cope with that.
            if (random() % 7 == 0)
                e->m_DragStartIndex = static_cast<int32_t>(random() % 40) - 5;
            if (random() % 5 == 0)
                e->Insert(random() % 3 == 0 ? u'\n' : u'z');
            e->PerformOperation(static_cast<Op>(op));
            // Read again each round, since the insert and the operation may have changed the
            // length.
            int32_t n = e->get_text()->Length();
            // A bad index ends the test here, before another operation runs on it.
            ASSERT_GE(e->get_cursorIndex(), 0);
            ASSERT_LE(e->get_cursorIndex(), n);
            ASSERT_GE(e->get_selectIndex(), 0);
            ASSERT_LE(e->get_selectIndex(), n);
        }
    }
}

} // namespace
