/*
 * Edits the string of one text field and keeps a cursor and an anchor index, with the selection
 * between them. HandleKeyEvent looks a key event up in a binding table shared by all editors, and
 * PerformOperation runs the movement, selection or editing method bound to it. These find indices
 * by scanning characters or asking the style for pixel positions, and store them through SetCursor
 * and SetAnchor, which clamp them to the text. Edits replace the whole string, so the indices must
 * be put right afterwards. A moved cursor requests a reveal, which the next scroll update carries
 * out.
 */
#include "managed/engine/imgui/TextEditor.h"

#include <algorithm>
#include <string>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/SystemInfo.h"
#include "platform/pravik/Char.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
using Op = TextEditorOperation;

// A key description (Event.KeyboardEvent syntax) and the operation it runs.
struct KeyBinding
{
    // BindKey turns this text into an Event once, when the binding table is built.
    const char* key;
    Op operation;
};

// Entered first on every platform.
const KeyBinding kCommonBindings[] = {
    {"left", Op::MoveLeft},       {"right", Op::MoveRight},      {"up", Op::MoveUp},
    {"down", Op::MoveDown},       {"#left", Op::SelectLeft},     {"#right", Op::SelectRight},
    {"#up", Op::SelectUp},        {"#down", Op::SelectDown},     {"delete", Op::Delete},
    {"backspace", Op::Backspace}, {"#backspace", Op::Backspace},
};

// The control-key set, of the platforms without a command key.
const KeyBinding kControlKeyBindings[] = {
    {"home", Op::MoveVisualLineStart},
    {"end", Op::MoveVisualLineEnd},
    {"^left", Op::MoveWordLeft},
    {"^right", Op::MoveWordRight},
    {"^up", Op::MoveParagraphBackward},
    {"^down", Op::MoveParagraphForward},
    {"%left", Op::MoveToStartOfPreviousWord},
    {"%right", Op::MoveToStartOfNextWord},
    {"%up", Op::MoveParagraphBackward},
    {"%down", Op::MoveParagraphForward},
    {"#^left", Op::SelectToStartOfPreviousWord},
    {"#^right", Op::SelectToStartOfNextWord},
    {"#^up", Op::SelectParagraphBackward},
    {"#^down", Op::SelectParagraphForward},
    {"#home", Op::SelectToVisualLineStart},
    {"#end", Op::SelectToVisualLineEnd},
    {"^delete", Op::DeleteWordForward},
    {"^backspace", Op::DeleteWordBack},
    {"%backspace", Op::DeleteLineBack},
    {"^a", Op::SelectAll},
    {"^x", Op::Cut},
    {"^c", Op::Copy},
    {"^v", Op::Paste},
    {"#delete", Op::Cut},
    {"^insert", Op::Copy},
    {"#insert", Op::Paste},
};

// The command-key set, of the desktop platforms that have one.
const KeyBinding kCommandKeyBindings[] = {
    {"%left", Op::MoveVisualLineStart},
    {"%right", Op::MoveVisualLineEnd},
    {"&left", Op::MoveWordLeft},
    {"&right", Op::MoveWordRight},
    {"&up", Op::MoveParagraphBackward},
    {"&down", Op::MoveParagraphForward},
    {"^left", Op::MoveVisualLineStart},
    {"^right", Op::MoveVisualLineEnd},
    {"^up", Op::MoveTextStart},
    {"^down", Op::MoveTextEnd},
    {"#home", Op::SelectTextStart},
    {"#end", Op::SelectTextEnd},
    {"#^left", Op::ExtendSelectionToVisualLineStart},
    {"#^right", Op::ExtendSelectionToVisualLineEnd},
    {"#^up", Op::SelectParagraphBackward},
    {"#^down", Op::SelectParagraphForward},
    {"#&left", Op::SelectWordLeft},
    {"#&right", Op::SelectWordRight},
    {"#&up", Op::SelectParagraphBackward},
    {"#&down", Op::SelectParagraphForward},
    {"#%left", Op::ExtendSelectionToVisualLineStart},
    {"#%right", Op::ExtendSelectionToVisualLineEnd},
    {"#%up", Op::SelectTextStart},
    {"#%down", Op::SelectTextEnd},
    {"%a", Op::SelectAll},
    {"%x", Op::Cut},
    {"%c", Op::Copy},
    {"%v", Op::Paste},
    {"^d", Op::Delete},
    {"^h", Op::Backspace},
    {"^b", Op::MoveLeft},
    {"^f", Op::MoveRight},
    {"^a", Op::MoveLineStart},
    {"^e", Op::MoveLineEnd},
    {"&delete", Op::DeleteWordForward},
    {"&backspace", Op::DeleteWordBack},
    {"%backspace", Op::DeleteLineBack},
};

// Platform codes whose players always take the command-key set.
constexpr int32_t kCommandKeyPlatforms[] = {0, 1, 3, 4};
// The platform whose players take it when the system says it is this one.
constexpr int32_t kDesktopPlayerPlatform = 17;
constexpr const char* kCommandKeySystem = "Mac";

// The numbers must match the TextDragUnit values, which are stored in a byte.
const pravik::EnumValue kDragUnitNames[] = {{"Words", 0}, {"Paragraphs", 1}};
// Serves both the enum's metadata and OperationName, so a new operation needs a row here as well
// as its enum value.
const pravik::EnumValue kOperationNames[] = {
    {"MoveLeft", 0},
    {"MoveRight", 1},
    {"MoveUp", 2},
    {"MoveDown", 3},
    {"MoveLineStart", 4},
    {"MoveLineEnd", 5},
    {"MoveTextStart", 6},
    {"MoveTextEnd", 7},
    {"MovePageUp", 8},
    {"MovePageDown", 9},
    {"MoveVisualLineStart", 10},
    {"MoveVisualLineEnd", 11},
    {"MoveWordLeft", 12},
    {"MoveWordRight", 13},
    {"MoveParagraphForward", 14},
    {"MoveParagraphBackward", 15},
    {"MoveToStartOfNextWord", 16},
    {"MoveToStartOfPreviousWord", 17},
    {"SelectLeft", 18},
    {"SelectRight", 19},
    {"SelectUp", 20},
    {"SelectDown", 21},
    {"SelectTextStart", 22},
    {"SelectTextEnd", 23},
    {"SelectPageUp", 24},
    {"SelectPageDown", 25},
    {"ExtendSelectionToVisualLineStart", 26},
    {"ExtendSelectionToVisualLineEnd", 27},
    {"SelectToVisualLineStart", 28},
    {"SelectToVisualLineEnd", 29},
    {"SelectWordLeft", 30},
    {"SelectWordRight", 31},
    {"SelectToStartOfPreviousWord", 32},
    {"SelectToStartOfNextWord", 33},
    {"SelectParagraphBackward", 34},
    {"SelectParagraphForward", 35},
    {"Delete", 36},
    {"Backspace", 37},
    {"DeleteWordBack", 38},
    {"DeleteWordForward", 39},
    {"DeleteLineBack", 40},
    {"Cut", 41},
    {"Copy", 42},
    {"Paste", 43},
    {"SelectAll", 44},
    {"SelectNone", 45},
};

// A value without a row comes back as its decimal number, so the log message in PerformOperation
// can still identify it.
std::string OperationName(Op operation)
{
    for (const pravik::EnumValue& row : kOperationNames)
        if (row.value == static_cast<int32_t>(operation))
            return row.name;
    return std::to_string(static_cast<int32_t>(operation));
}

pravik::FieldInfo kTextEditorFields[] = {
    PRAVIK_FIELD(TextEditor, onScreenKeyboard, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, controlID, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, style, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, multiline, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, pixelPositionsValid, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, passwordMode, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, m_HasFocus, pravik::kFieldAssembly),
    PRAVIK_FIELD(TextEditor, scrollOffset, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, m_Content, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_Position, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_CursorIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_SelectIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_RevealCursor, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, cursorPixelPos, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, anchorPixelPos, pravik::kFieldPublic),
    PRAVIK_FIELD(TextEditor, m_DragWholeUnits, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_DragStartIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_DragUnit, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_WordJustSelected, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, m_SecondCursorIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, backupText, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, backupCursorIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextEditor, backupSelectIndex, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TextEditor, s_KeyBindings, pravik::kFieldPrivate),
};
// Lists the accessors, the clipboard, selection and focus calls and HandleKeyEvent. Single
// movements such as MoveLeft have no row; key events reach them through PerformOperation.
pravik::MethodInfo kTextEditorMethods[] = {
    PRAVIK_CTOR(TextEditor, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, get_text, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, set_text, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, get_position, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, set_position, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, get_cursorIndex, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, set_cursorIndex, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, get_selectIndex, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, set_selectIndex, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, get_hasSelection, kAccessorMethod),
    PRAVIK_METHOD(TextEditor, HandleKeyEvent, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, Insert, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, Copy, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, Cut, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, Paste, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, SelectAll, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, SelectNone, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, DeleteSelection, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, ReplaceSelection, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, OnFocus, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, OnLostFocus, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, DrawCursor, pravik::kMethodPublic),
    PRAVIK_METHOD(TextEditor, SaveBackup, pravik::kMethodPublic),
};
} // namespace

PRAVIK_DEFINE_ENUM(TextDragUnit, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "TextDragUnit",
                                  .enumBase = &pravik::ClassOf<uint8_t>,
                                  .enumValues = kDragUnitNames});
PRAVIK_DEFINE_ENUM(TextEditorOperation, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "TextEditorOperation",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kOperationNames});
PRAVIK_DEFINE_CLASS(TextEditor, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "TextEditor",
                                 .flags = pravik::kTypePublic,
                                 .fields = kTextEditorFields,
                                 .methods = kTextEditorMethods});

// One table for all editors, null until the first key event makes BuildKeyBindings fill it.
System::Collections::Generic::Dictionary<Event*, int32_t>* TextEditor::s_KeyBindings = nullptr;

// Sets up what the other methods use without a check: a content object to hold the text, and a
// second cursor of -1, meaning none. DrawCursor would take 0 for a real index.
void TextEditor::Ctor()
{
    pravik::Object::Ctor();
    style = GUIStyle::get_none();
    scrollOffset = Vector2(0.0f, 0.0f);
    m_Content = pravik::New<GUIContent>();
    m_SecondCursorIndex = -1;
}

// --- indices ---

int32_t TextEditor::Length()
{
    return pravik::NotNull(m_Content->m_Text)->Length();
}
// The index is not checked here, so callers keep it within 0..Length() - 1.
char16_t TextEditor::At(int32_t i)
{
    return m_Content->m_Text->Chars()[i];
}
// Length() itself is a valid index: it is the place after the last character.
int32_t TextEditor::ClampIndex(int32_t index)
{
    return Mathf::Clamp(index, 0, Length());
}
// Stores the clamped index and asks for the cursor to be scrolled into view only if it moved. At
// the end of the text a further step right clamps to the same index and requests nothing here.
void TextEditor::SetCursor(int32_t index)
{
    int32_t old = m_CursorIndex;
    m_CursorIndex = ClampIndex(index);
    if (m_CursorIndex != old)
        m_RevealCursor = true;
}
// Unlike SetCursor this never requests a reveal, since the view follows the cursor and not the
// anchor.
void TextEditor::SetAnchor(int32_t index)
{
    m_SelectIndex = ClampIndex(index);
}
void TextEditor::Collapse(int32_t index)
{
    SetAnchor(index);
    SetCursor(index);
}

System::String* TextEditor::get_text()
{
    return m_Content->m_Text;
}
// The text is stored first because ClampIndex measures the new string. A cursor at 8 in a text cut
// to 5 characters becomes 5.
void TextEditor::set_text(System::String* value)
{
    m_Content->m_Text = value;
    m_CursorIndex = ClampIndex(m_CursorIndex);
    m_SelectIndex = ClampIndex(m_SelectIndex);
}
void TextEditor::set_position(Rect value)
{
    // An unchanged rectangle returns early and so saves measuring the text again.
    if (Rect::op_Equality(value, m_Position))
        return;
    m_Position = value;
    UpdateScrollOffset();
}
void TextEditor::set_cursorIndex(int32_t value)
{
    SetCursor(value);
}
void TextEditor::set_selectIndex(int32_t value)
{
    SetAnchor(value);
}
System::String* TextEditor::get_SelectedText()
{
    // The cursor may lie on either side of the anchor. Cursor 2 and anchor 6 give the four
    // characters from index 2, and so does the reverse.
    int32_t start = std::min(m_CursorIndex, m_SelectIndex);
    return get_text()->Substring(start, std::abs(m_CursorIndex - m_SelectIndex));
}

// --- focus, scrolling ---

void TextEditor::ResetPixelPositions()
{
    pixelPositionsValid = false;
    m_SecondCursorIndex = -1;
}
// A multiline field starts with the cursor at the top; a single line starts fully selected, so
// typing replaces it.
void TextEditor::OnFocus()
{
    if (multiline)
    {
        SetAnchor(0);
        SetCursor(0);
    }
    else
    {
        SelectAll();
    }
    m_HasFocus = true;
}
void TextEditor::OnLostFocus()
{
    m_HasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}
// Brings m_HasFocus into line with the keyboard control. Both tests use the same captured control
// number and demand opposite results, so at most one of the two handlers runs.
void TextEditor::CheckFocus()
{
    int32_t keyboardControl = GUIUtility::get_keyboardControl();
    if (m_HasFocus && controlID != keyboardControl)
        OnLostFocus();
    if (!m_HasFocus && controlID == keyboardControl)
        OnFocus();
}
// Remembers the cursor as the fixed point of the drag. SelectToPosition compares the mouse index
// with it to tell a forward drag from a backward one, so the cursor must be in place before this
// call.
void TextEditor::SetDragWholeUnits(bool on)
{
    m_DragWholeUnits = on;
    m_DragStartIndex = m_CursorIndex;
}
void TextEditor::SetDragUnit(TextDragUnit snapping)
{
    m_DragUnit = snapping;
}
void TextEditor::RefreshScrollOffset()
{
    EventType type = pravik::NotNull(Event::get_current())->get_type();
    // Layout and Repaint leave the offset as it is, so through this method the view moves only on
    // other events.
    if (type != EventType::Repaint && type != EventType::Layout)
        UpdateScrollOffset();
}

// Scrolls just far enough to show the cursor, and only when a reveal was requested; otherwise it
// merely corrects an offset that no longer fits the text. The request is cleared at the end, so
// later calls leave a view that was scrolled by other means alone.
void TextEditor::UpdateScrollOffset()
{
    GUIStyle* s = pravik::NotNull(style);
    // Measuring in a rectangle at the origin gives positions relative to the field, which can be
    // compared with scrollOffset directly.
    Vector2 cursor = s->GetCursorPixelPosition(Rect(0.0f, 0.0f, m_Position.width, m_Position.height),
                                               m_Content, m_CursorIndex);
    cursorPixelPos = cursor;
    RectOffset* padding = s->get_padding();
    Rect r = padding->Remove(m_Position);
    float padLeft = static_cast<float>(padding->get_left());
    float padTop = static_cast<float>(padding->get_top());
    float padBottom = static_cast<float>(padding->get_bottom());
    Vector2 contentSize(s->CalcSize(m_Content).x, s->CalcHeight(m_Content, m_Position.width));
    float lineHeight = s->get_lineHeight();
    if (contentSize.x < m_Position.width)
    {
        scrollOffset.x = 0.0f;
    }
    else if (m_RevealCursor)
    {
        // The extra pixel makes room for the cursor itself. With an inner width of 100, offset 0
        // and the cursor at 150, the offset becomes 50.
        if (cursor.x + 1.0f > scrollOffset.x + r.width)
            scrollOffset.x = cursor.x - r.width;
        if (cursor.x < scrollOffset.x + padLeft)
            scrollOffset.x = cursor.x - padLeft;
    }
    if (contentSize.y < r.height)
    {
        scrollOffset.y = 0.0f;
    }
    else if (m_RevealCursor)
    {
        // Compares the lower edge of the cursor's line with the lower edge of the view. With inner
        // height 60, top padding 2, line height 15 and the cursor at 92, 107 exceeds 62 and the
        // offset becomes 45.
        if (cursor.y + lineHeight > scrollOffset.y + r.height + padTop)
            scrollOffset.y = cursor.y - r.height - padTop + lineHeight;
        if (cursor.y < scrollOffset.y + padTop)
            scrollOffset.y = cursor.y - padTop;
    }
    // After text was removed the view could hang past its end. With content 200 high, inner height
    // 60 and padding 2 + 2, an offset of 150 leaves only 50 in view and is pulled back to 136.
    if (scrollOffset.y > 0.0f && contentSize.y - scrollOffset.y < r.height)
        scrollOffset.y = contentSize.y - r.height - padTop - padBottom;
    // The correction above can go below zero when the content barely fills the view: 60 - 60 - 4
    // gives -4, which must become 0.
    if (scrollOffset.y <= 0.0f)
        scrollOffset.y = 0.0f;
    m_RevealCursor = false;
}

// Measures both ends of the selection in the field's own rectangle, so the results suit
// GetCursorStringIndex with the same m_Position. When pixelPositionsValid is set the stored
// positions are kept.
void TextEditor::UpdatePixelPositions()
{
    if (pixelPositionsValid)
        return;
    GUIStyle* s = pravik::NotNull(style);
    cursorPixelPos = s->GetCursorPixelPosition(m_Position, m_Content, m_CursorIndex);
    anchorPixelPos = s->GetCursorPixelPosition(m_Position, m_Content, m_SelectIndex);
}

// --- character classes and searches ---

int32_t TextEditor::ClassifyCharacter(char16_t c)
{
    if (System::Char::IsWhiteSpace(c))
        return 3;
    if (System::Char::IsLetterOrDigit(c) || c == u'\'')
        return 0;
    return 1;
}
bool TextEditor::IsWordCharacter(char16_t c)
{
    return System::Char::IsLetterOrDigit(c) || c == u'\'';
}

// Gives the first line feed at or after p, or the text length if there is none. A negative p
// searches from 0.
int32_t TextEditor::IndexOfLineEnd(int32_t p)
{
    int32_t n = Length();
    for (int32_t i = std::max(p, 0); i < n; ++i)
        if (At(i) == u'\n')
            return i;
    return n;
}

// Gives the last line feed at or before p, or -1. Callers add 1 to get a paragraph start, so a
// missing line feed becomes index 0. An index past the end searches from the last character.
int32_t TextEditor::LastIndexOfLineFeed(int32_t p)
{
    int32_t n = Length();
    for (int32_t i = std::min(p, n - 1); i >= 0; --i)
        if (At(i) == u'\n')
            return i;
    return -1;
}

// Skips to the next word, then over it: in "ab  cd" both 2 and 4 give 6. Without another word the
// result is the text length.
int32_t TextEditor::FindNextWordEnd(int32_t p)
{
    int32_t n = Length();
    while (p < n && !IsWordCharacter(At(p)))
        ++p;
    while (p < n && IsWordCharacter(At(p)))
        ++p;
    return p;
}

int32_t TextEditor::FindPrevWordStart(int32_t p)
{
    // The search starts with the character before the cursor, so a cursor already at a word's
    // start goes on to the previous word: in "ab  cd" index 4 gives 0.
    --p;
    while (p > 0 && !IsWordCharacter(At(p)))
        --p;
    while (p >= 0 && IsWordCharacter(At(p)))
        --p;
    return p + 1;
}

int32_t TextEditor::FindStartOfNextWord(int32_t p)
{
    int32_t n = Length();
    if (p == n)
        return n;
    char16_t c = At(p);
    int32_t k = ClassifyCharacter(c);
    int32_t q = p;
    if (k == 3)
    {
        // A tab or line feed is a stop of its own, so each is passed in a single step.
        if (c == u'\t' || c == u'\n')
            return p + 1;
    }
    else
    {
        q = p + 1;
        while (q < n && ClassifyCharacter(At(q)) == k)
            ++q;
    }
    if (q == n)
        return n;
    if (At(q) != u' ')
        return q;
    // A space takes all the white space after it along, tabs and line feeds included. In "foo
    // bar" index 0 first reaches 3 and then 5.
    while (q < n && System::Char::IsWhiteSpace(At(q)))
        ++q;
    return q;
}

// Steps back over spaces, then over one run of equal class: in "foo  bar" index 5 gives 0. Tabs
// and line feeds are not skipped like spaces; one of them ends the search at its own index.
int32_t TextEditor::FindStartOfPreviousWord(int32_t p)
{
    if (p == 0)
        return 0;
    int32_t q = p - 1;
    while (q >= 1 && At(q) == u' ')
        --q;
    int32_t k = ClassifyCharacter(At(q));
    if (k == 3)
        return q;
    while (q >= 1 && ClassifyCharacter(At(q - 1)) == k)
        --q;
    return q;
}

// Finds the border of the run of equal class around p. Forward gives the index after the run,
// backward the index of its first character: in "ab  cd" index 1 gives 2 and 0. An index outside
// the text is returned unchanged, so callers rely on the clamping setters.
int32_t TextEditor::FindClassRunEnd(int32_t p, int32_t direction)
{
    int32_t n = Length();
    if (p < 0 || p >= n)
        return p;
    int32_t k = ClassifyCharacter(At(p));
    do
    {
        p += direction;
        if (p < 0)
            return 0;
        if (p >= n)
            return n;
    } while (ClassifyCharacter(At(p)) == k);
    // A backward search has already stepped onto the first character outside the run, so the run
    // starts one further on.
    return direction > 0 ? p : p + 1;
}

// Works in pixels because a wrapped line has no line feed to search for. It takes the height of p
// and asks for the index at x 0 on that height.
int32_t TextEditor::GetVisualLineStart(int32_t p)
{
    GUIStyle* s = pravik::NotNull(style);
    float y = s->GetCursorPixelPosition(m_Position, m_Content, p).y;
    return s->GetCursorStringIndex(m_Position, m_Content, Vector2(0.0f, y));
}

int32_t TextEditor::GetVisualLineEnd(int32_t p)
{
    GUIStyle* s = pravik::NotNull(style);
    Vector2 v = s->GetCursorPixelPosition(m_Position, m_Content, p);
    // The point lies 5000 pixels right of p, beyond the end of a line that ends within that
    // distance, so the style gives the line's last position.
    return s->GetCursorStringIndex(m_Position, m_Content, Vector2(v.x + 5000.0f, v.y));
}

// --- movement ---

void TextEditor::MoveLeft()
{
    // Without a selection the cursor moves one place. With one, both ends meet at its left end and
    // go no further: 3..6 selected gives 3.
    if (m_CursorIndex == m_SelectIndex)
    {
        SetCursor(m_CursorIndex - 1);
        SetAnchor(m_CursorIndex);
    }
    else if (m_CursorIndex > m_SelectIndex)
    {
        SetCursor(m_SelectIndex);
    }
    else
    {
        SetAnchor(m_CursorIndex);
    }
    ResetPixelPositions();
}

void TextEditor::MoveRight()
{
    ResetPixelPositions();
    if (m_CursorIndex == m_SelectIndex)
    {
        SetCursor(m_CursorIndex + 1);
        // CheckFocus may run OnFocus, which moves both ends. The anchor is set afterwards from the
        // cursor as it then stands, so the move still ends without a selection.
        CheckFocus();
        SetAnchor(m_CursorIndex);
    }
    else if (m_CursorIndex < m_SelectIndex)
    {
        SetCursor(m_SelectIndex);
    }
    else
    {
        SetAnchor(m_CursorIndex);
    }
}

void TextEditor::MoveUp()
{
    // A selection first collapses to its later end: cursor 2 and anchor 9 both become 9.
    if (m_SelectIndex < m_CursorIndex)
        SetAnchor(m_CursorIndex);
    else
        SetCursor(m_SelectIndex);
    UpdatePixelPositions();
    // The measured position is the top of the cursor's line, so one pixel higher falls in the line
    // above. The x value is kept, which holds the column.
    cursorPixelPos.y -= 1.0f;
    int32_t i = pravik::NotNull(style)->GetCursorStringIndex(m_Position, m_Content, cursorPixelPos);
    SetAnchor(i);
    SetCursor(i);
    // At the start of the text the stored pixel position may lie above the first line, so it is
    // dropped. MoveDown does the same at the end.
    if (m_CursorIndex <= 0)
        ResetPixelPositions();
}

void TextEditor::MoveDown()
{
    // A selection first collapses to its earlier end: cursor 2 and anchor 9 both become 2.
    if (m_CursorIndex < m_SelectIndex)
        SetAnchor(m_CursorIndex);
    else
        SetCursor(m_SelectIndex);
    UpdatePixelPositions();
    GUIStyle* s = pravik::NotNull(style);
    // One line height reaches the bottom of the current line, and 5 more pixels reach into the
    // next one.
    cursorPixelPos.y += s->get_lineHeight() + 5.0f;
    int32_t i = s->GetCursorStringIndex(m_Position, m_Content, cursorPixelPos);
    SetAnchor(i);
    SetCursor(i);
    if (m_CursorIndex == Length())
        ResetPixelPositions();
}

void TextEditor::MoveLineStart()
{
    int32_t p = std::min(m_SelectIndex, m_CursorIndex);
    // Searching from p - 1 leaves out a line feed at the cursor itself, which ends the current
    // line. In "ab\ncd" index 2 gives 0, while index 3 stays at 3.
    int32_t j = LastIndexOfLineFeed(p - 1);
    Collapse(j + 1);
}

void TextEditor::MoveLineEnd()
{
    int32_t p = std::max(m_SelectIndex, m_CursorIndex);
    Collapse(IndexOfLineEnd(p));
}

void TextEditor::MoveVisualLineStart()
{
    // Starts from the earlier end of the selection, whereas MoveVisualLineEnd starts from the
    // later one, so each moves outwards before collapsing.
    Collapse(GetVisualLineStart(std::min(m_CursorIndex, m_SelectIndex)));
}

void TextEditor::MoveVisualLineEnd()
{
    Collapse(GetVisualLineEnd(std::max(m_CursorIndex, m_SelectIndex)));
}

void TextEditor::MoveTextStart()
{
    SetCursor(0);
    SetAnchor(0);
}

void TextEditor::MoveTextEnd()
{
    Collapse(Length());
}

void TextEditor::MoveWordLeft()
{
    // The cursor goes to the left end first, so the word search starts there whichever way the
    // selection was made.
    SetCursor(std::min(m_CursorIndex, m_SelectIndex));
    SetCursor(FindPrevWordStart(m_CursorIndex));
    SetAnchor(m_CursorIndex);
}

void TextEditor::MoveWordRight()
{
    SetCursor(std::max(m_CursorIndex, m_SelectIndex));
    int32_t i = FindNextWordEnd(m_CursorIndex);
    SetAnchor(i);
    SetCursor(i);
    ResetPixelPositions();
}

void TextEditor::MoveToStartOfNextWord()
{
    ResetPixelPositions();
    // With a selection this acts as a plain MoveRight and only collapses it to its right end. The
    // word search needs a single starting point.
    if (m_CursorIndex != m_SelectIndex)
    {
        MoveRight();
        return;
    }
    int32_t i = FindStartOfNextWord(m_CursorIndex);
    SetAnchor(i);
    SetCursor(i);
}

void TextEditor::MoveToStartOfPreviousWord()
{
    ResetPixelPositions();
    if (m_CursorIndex != m_SelectIndex)
    {
        MoveLeft();
        return;
    }
    int32_t i = FindStartOfPreviousWord(m_CursorIndex);
    SetAnchor(i);
    SetCursor(i);
}

void TextEditor::MoveParagraphForward()
{
    SetCursor(std::max(m_CursorIndex, m_SelectIndex));
    if (m_CursorIndex < Length())
    {
        // The + 1 passes a line feed the cursor may be standing on, so that repeated calls
        // advance. In "ab\ncd" index 0 gives 2, and index 2 gives 5.
        int32_t i = IndexOfLineEnd(m_CursorIndex + 1);
        SetCursor(i);
        SetAnchor(i);
    }
}

void TextEditor::MoveParagraphBackward()
{
    SetCursor(std::min(m_CursorIndex, m_SelectIndex));
    if (m_CursorIndex > 1)
    {
        // Starting two back passes the line feed just before the cursor, so a cursor at a
        // paragraph's start goes to the previous paragraph. In "ab\ncd" index 3 gives 0, and index
        // 5 gives 3.
        int32_t i = LastIndexOfLineFeed(m_CursorIndex - 2) + 1;
        SetCursor(i);
        SetAnchor(i);
    }
    else
    {
        SetCursor(0);
        SetAnchor(0);
    }
}

// --- selection ---

void TextEditor::SelectLeft()
{
    // SelectCurrentWord leaves the cursor at the word's right end. The first step left swaps the
    // ends so that the selection grows: anchor 4 and cursor 7 become anchor 7 and cursor 4, then
    // the cursor moves to 3. The flag is cleared, so later steps simply move the cursor.
    if (m_WordJustSelected && m_SelectIndex < m_CursorIndex)
    {
        int32_t anchor = m_SelectIndex;
        int32_t cursor = m_CursorIndex;
        SetCursor(anchor);
        SetAnchor(cursor);
    }
    m_WordJustSelected = false;
    SetCursor(m_CursorIndex - 1);
}

void TextEditor::SelectRight()
{
    // The mirror case of SelectLeft: the swap makes the first step right extend the selection from
    // its right end.
    if (m_WordJustSelected && m_CursorIndex < m_SelectIndex)
    {
        int32_t anchor = m_SelectIndex;
        int32_t cursor = m_CursorIndex;
        SetCursor(anchor);
        SetAnchor(cursor);
    }
    m_WordJustSelected = false;
    SetCursor(m_CursorIndex + 1);
}

// Moves the cursor as MoveUp does but leaves the anchor, and starts from the cursor itself without
// collapsing the selection first.
void TextEditor::SelectUp()
{
    UpdatePixelPositions();
    cursorPixelPos.y -= 1.0f;
    SetCursor(pravik::NotNull(style)->GetCursorStringIndex(m_Position, m_Content, cursorPixelPos));
}

void TextEditor::SelectDown()
{
    UpdatePixelPositions();
    GUIStyle* s = pravik::NotNull(style);
    cursorPixelPos.y += s->get_lineHeight() + 5.0f;
    SetCursor(s->GetCursorStringIndex(m_Position, m_Content, cursorPixelPos));
}

void TextEditor::SelectTextStart()
{
    SetCursor(0);
}

void TextEditor::SelectTextEnd()
{
    SetCursor(Length());
}

// The selection only ever grows here. If the cursor is at the right end the two swap roles: anchor
// 3 and cursor 6 on a line starting at 0 become cursor 0 and anchor 6. The old cursor is saved
// because SetCursor overwrites it.
void TextEditor::ExtendSelectionToVisualLineStart()
{
    ResetPixelPositions();
    if (m_CursorIndex < m_SelectIndex)
    {
        SetCursor(GetVisualLineStart(m_CursorIndex));
    }
    else
    {
        int32_t old = m_CursorIndex;
        SetCursor(GetVisualLineStart(m_SelectIndex));
        SetAnchor(old);
    }
}

void TextEditor::ExtendSelectionToVisualLineEnd()
{
    ResetPixelPositions();
    if (m_CursorIndex > m_SelectIndex)
    {
        SetCursor(GetVisualLineEnd(m_CursorIndex));
    }
    else
    {
        int32_t old = m_CursorIndex;
        SetCursor(GetVisualLineEnd(m_SelectIndex));
        SetAnchor(old);
    }
}

// Moves only the cursor, so a selection may shrink or turn round, unlike with
// ExtendSelectionToVisualLineStart.
void TextEditor::SelectToVisualLineStart()
{
    ResetPixelPositions();
    SetCursor(GetVisualLineStart(m_CursorIndex));
}

void TextEditor::SelectToVisualLineEnd()
{
    ResetPixelPositions();
    SetCursor(GetVisualLineEnd(m_CursorIndex));
}

void TextEditor::SelectWordLeft()
{
    ResetPixelPositions();
    int32_t a = m_SelectIndex;
    int32_t c = m_CursorIndex;
    // MoveWordLeft starts from the earlier end, so the anchor is put on the cursor for the call
    // and restored afterwards.
    SetAnchor(c);
    MoveWordLeft();
    SetAnchor(a);
    // A cursor coming from the right stops at the anchor and does not cross it. In "foo bar" with
    // anchor 5 and cursor 7 the word starts at 4, so the cursor ends at 5.
    if (a < c)
        SetCursor(std::max(m_CursorIndex, m_SelectIndex));
}

void TextEditor::SelectWordRight()
{
    ResetPixelPositions();
    int32_t a = m_SelectIndex;
    int32_t c = m_CursorIndex;
    SetAnchor(c);
    MoveWordRight();
    SetAnchor(a);
    // The mirror of SelectWordLeft: a cursor left of the anchor goes no further right than the
    // anchor.
    if (c < a)
        SetCursor(std::min(m_CursorIndex, m_SelectIndex));
}

void TextEditor::SelectToStartOfPreviousWord()
{
    ResetPixelPositions();
    SetCursor(FindStartOfPreviousWord(m_CursorIndex));
}

void TextEditor::SelectToStartOfNextWord()
{
    ResetPixelPositions();
    SetCursor(FindStartOfNextWord(m_CursorIndex));
}

void TextEditor::SelectParagraphBackward()
{
    ResetPixelPositions();
    // The side must be noted before the cursor moves, since the test below asks whether the move
    // crossed the anchor.
    bool behind = m_CursorIndex < m_SelectIndex;
    if (m_CursorIndex > 1)
    {
        SetCursor(LastIndexOfLineFeed(m_CursorIndex - 2) + 1);
        // A crossing stops at the anchor, leaving an empty selection; the next call then extends
        // past it. In "ab\ncd" with anchor 4 and cursor 5 the paragraph starts at 3, so the cursor
        // becomes 4.
        if (!behind && m_CursorIndex < m_SelectIndex)
            SetCursor(m_SelectIndex);
    }
    else
    {
        SetCursor(0);
        SetAnchor(0);
    }
}

void TextEditor::SelectParagraphForward()
{
    ResetPixelPositions();
    bool behind = m_CursorIndex < m_SelectIndex;
    if (m_CursorIndex < Length())
    {
        SetCursor(IndexOfLineEnd(m_CursorIndex + 1));
        if (behind && m_CursorIndex > m_SelectIndex)
            SetCursor(m_SelectIndex);
    }
}

// Selects the run of equal class around the cursor, which may also be spaces or punctuation. In
// "foo bar" a cursor at 5 gives anchor 4 and cursor 7. Empty text leaves an empty selection.
void TextEditor::SelectCurrentWord()
{
    ResetPixelPositions();
    SetAnchor(m_CursorIndex);
    int32_t n = Length();
    if (n == 0)
        return;
    // At the end of the text there is no character to classify, and FindClassRunEnd would return
    // the index unchanged, so both ends step back onto the last character.
    if (m_CursorIndex >= n)
        SetCursor(n - 1);
    if (m_SelectIndex >= n)
        SetAnchor(m_SelectIndex - 1);
    if (m_CursorIndex < m_SelectIndex)
    {
        SetCursor(FindClassRunEnd(m_CursorIndex, -1));
        SetAnchor(FindClassRunEnd(m_SelectIndex, +1));
    }
    else
    {
        SetCursor(FindClassRunEnd(m_CursorIndex, +1));
        SetAnchor(FindClassRunEnd(m_SelectIndex, -1));
    }
    m_WordJustSelected = true;
}

void TextEditor::SelectCurrentParagraph()
{
    ResetPixelPositions();
    // The + 1 takes in the closing line feed. In the last paragraph it gives one more than the
    // length, which SetCursor clamps. In "ab\ncd" a lone cursor at 1 selects 0..3.
    if (m_CursorIndex < Length())
        SetCursor(IndexOfLineEnd(m_CursorIndex) + 1);
    if (m_SelectIndex != 0)
        SetAnchor(LastIndexOfLineFeed(m_SelectIndex - 1) + 1);
}

void TextEditor::SelectAll()
{
    SetCursor(0);
    SetAnchor(Length());
    ResetPixelPositions();
}

void TextEditor::SelectNone()
{
    SetAnchor(m_CursorIndex);
    ResetPixelPositions();
}

// --- mouse ---

void TextEditor::MoveCursorToPosition(Vector2 cursorPosition)
{
    // Adding scrollOffset turns a point in the view into a point in the text. The anchor moves
    // first; without shift the cursor follows it, and with shift the cursor stays and the
    // selection spans the two.
    SetAnchor(
        pravik::NotNull(style)->GetCursorStringIndex(m_Position, m_Content, cursorPosition + scrollOffset));
    if (!pravik::NotNull(Event::get_current())->get_shift())
        SetCursor(m_SelectIndex);
    CheckFocus();
}

// Extends a mouse selection to the point. In whole-unit mode both ends are worked out again on
// each call from the drag's start, so the unit first picked stays selected whichever way the mouse
// goes.
void TextEditor::SelectToPosition(Vector2 cursorPosition)
{
    int32_t p =
        pravik::NotNull(style)->GetCursorStringIndex(m_Position, m_Content, cursorPosition + scrollOffset);
    if (!m_DragWholeUnits)
    {
        SetCursor(p);
        return;
    }
    int32_t n = Length();
    if (m_DragUnit == TextDragUnit::Words)
    {
        if (p >= m_DragStartIndex)
        {
            // A drag past the end must land on a character to find its run. In empty text this
            // gives -1, which FindClassRunEnd returns as it is and SetCursor clamps to 0.
            if (p >= n)
                p = n - 1;
            SetCursor(FindClassRunEnd(p, +1));
            // The start may be the index just after the first word, so the character before it
            // decides which run is kept.
            SetAnchor(FindClassRunEnd(m_DragStartIndex - 1, -1));
        }
        else
        {
            SetCursor(FindClassRunEnd(p, -1));
            SetAnchor(FindClassRunEnd(m_DragStartIndex, +1));
        }
        return;
    }
    if (p >= m_DragStartIndex)
    {
        SetCursor(p < n ? IndexOfLineEnd(p) : n);
        // The start may lie just after the line feed that closes the first paragraph, so the
        // search begins two back to pass it. In "ab\ncd" a start of 3 searches from 1, finds none
        // and anchors at 0.
        SetAnchor(LastIndexOfLineFeed(std::max(0, m_DragStartIndex - 2)) + 1);
    }
    else
    {
        SetCursor(p > 0 ? LastIndexOfLineFeed(std::max(0, p - 2)) + 1 : 0);
        // The drag may have begun at the end of the text: the search then
        // starts at its last character.
        SetAnchor(std::max(0, LastIndexOfLineFeed(m_DragStartIndex)));
    }
}

// --- operations and key bindings ---

bool TextEditor::HandleKeyEvent(Event* e)
{
    BuildKeyBindings();
    EventModifiers modifiers = pravik::NotNull(e)->get_modifiers();
    constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
    // Caps lock is cleared only for the lookup; an event without it is left
    // as it is.
    bool capsLock = (static_cast<int32_t>(modifiers) & kCapsLock) != 0;
    if (capsLock)
        e->set_modifiers(static_cast<EventModifiers>(static_cast<int32_t>(modifiers) & ~kCapsLock));
    int32_t operation = 0;
    bool bound = s_KeyBindings->TryGetValue(e, &operation);
    // Restored before the outcome is tested, so the caller gets the event back unaltered whether
    // or not the key was bound.
    if (capsLock)
        e->set_modifiers(modifiers);
    if (!bound)
        return false;
    PerformOperation(static_cast<Op>(operation));
    return true;
}

// Runs one operation and returns true only when an editing one removed or inserted text; movement,
// selection and Copy return false.
bool TextEditor::PerformOperation(Op operation)
{
    // SetCursor requests a reveal only when the index changes. Setting it here brings the cursor
    // back into view even for a key that cannot move it further.
    m_RevealCursor = true;
    switch (operation)
    {
    case Op::MoveLeft:
        MoveLeft();
        break;
    case Op::MoveRight:
        MoveRight();
        break;
    case Op::MoveUp:
        MoveUp();
        break;
    case Op::MoveDown:
        MoveDown();
        break;
    case Op::MoveLineStart:
        MoveLineStart();
        break;
    case Op::MoveLineEnd:
        MoveLineEnd();
        break;
    case Op::MoveTextStart:
        MoveTextStart();
        break;
    case Op::MoveTextEnd:
        MoveTextEnd();
        break;
    case Op::MoveVisualLineStart:
        MoveVisualLineStart();
        break;
    case Op::MoveVisualLineEnd:
        MoveVisualLineEnd();
        break;
    case Op::MoveWordLeft:
        MoveWordLeft();
        break;
    case Op::MoveWordRight:
        MoveWordRight();
        break;
    case Op::MoveParagraphForward:
        MoveParagraphForward();
        break;
    case Op::MoveParagraphBackward:
        MoveParagraphBackward();
        break;
    case Op::MoveToStartOfNextWord:
        MoveToStartOfNextWord();
        break;
    case Op::MoveToStartOfPreviousWord:
        MoveToStartOfPreviousWord();
        break;
    case Op::SelectLeft:
        SelectLeft();
        break;
    case Op::SelectRight:
        SelectRight();
        break;
    case Op::SelectUp:
        SelectUp();
        break;
    case Op::SelectDown:
        SelectDown();
        break;
    case Op::SelectTextStart:
        SelectTextStart();
        break;
    case Op::SelectTextEnd:
        SelectTextEnd();
        break;
    case Op::ExtendSelectionToVisualLineStart:
        ExtendSelectionToVisualLineStart();
        break;
    case Op::ExtendSelectionToVisualLineEnd:
        ExtendSelectionToVisualLineEnd();
        break;
    case Op::SelectToVisualLineStart:
        SelectToVisualLineStart();
        break;
    case Op::SelectToVisualLineEnd:
        SelectToVisualLineEnd();
        break;
    case Op::SelectWordLeft:
        SelectWordLeft();
        break;
    case Op::SelectWordRight:
        SelectWordRight();
        break;
    case Op::SelectToStartOfPreviousWord:
        SelectToStartOfPreviousWord();
        break;
    case Op::SelectToStartOfNextWord:
        SelectToStartOfNextWord();
        break;
    case Op::SelectParagraphBackward:
        SelectParagraphBackward();
        break;
    case Op::SelectParagraphForward:
        SelectParagraphForward();
        break;
    case Op::Delete:
        return Delete();
    case Op::Backspace:
        return Backspace();
    case Op::DeleteWordBack:
        return DeleteWordBack();
    case Op::DeleteWordForward:
        return DeleteWordForward();
    case Op::DeleteLineBack:
        return DeleteLineBack();
    case Op::Cut:
        return Cut();
    case Op::Copy:
        Copy();
        break;
    case Op::Paste:
        return Paste();
    case Op::SelectAll:
        SelectAll();
        break;
    case Op::SelectNone:
        SelectNone();
        break;
    default:
        Debug::Log(System::String::New("Unimplemented text editor operation: " + OperationName(operation)));
        break;
    }
    return false;
}

// The listed platforms decide by number alone. The desktop player also needs a system description
// with the right beginning, and a null description selects the control-key set.
bool TextEditor::UsesSecondBindingSet(int32_t platform, System::String* operatingSystem)
{
    for (int32_t code : kCommandKeyPlatforms)
        if (platform == code)
            return true;
    return platform == kDesktopPlayerPlatform && operatingSystem != nullptr &&
           operatingSystem->StartsWith(System::String::New(kCommandKeySystem));
}

void TextEditor::BuildKeyBindings()
{
    // The platform is read once, on the first key event; later calls return here.
    if (s_KeyBindings != nullptr)
        return;
    s_KeyBindings = pravik::New<System::Collections::Generic::Dictionary<Event*, int32_t>>();
    for (const KeyBinding& b : kCommonBindings)
        BindKey(System::String::New(b.key), b.operation);
    int32_t platform = static_cast<int32_t>(Application::get_platform());
    // The system's description is asked for only where it decides.
    System::String* system = platform == kDesktopPlayerPlatform ? SystemInfo::get_operatingSystem() : nullptr;
    if (UsesSecondBindingSet(platform, system))
    {
        for (const KeyBinding& b : kCommandKeyBindings)
            BindKey(System::String::New(b.key), b.operation);
    }
    else
    {
        for (const KeyBinding& b : kControlKeyBindings)
            BindKey(System::String::New(b.key), b.operation);
    }
}

void TextEditor::BindKey(System::String* key, Op operation)
{
    // Assigning through the indexer replaces an existing entry, so if a platform set repeated a
    // common key its operation would win. Adding would raise an error instead.
    s_KeyBindings->set_Item(Event::KeyboardEvent(key), static_cast<int32_t>(operation));
}

// --- editing ---

void TextEditor::RemoveRange(int32_t start, int32_t end)
{
    System::String* text = get_text();
    m_Content->m_Text = System::String::Concat(text->Substring(0, start), text->Substring(end));
}

bool TextEditor::DeleteSelection()
{
    if (m_CursorIndex == m_SelectIndex)
        return false;
    // The end further right is moved onto the left one, which the removal does not shift. With
    // cursor 2 and anchor 5 three characters go and both ends stand at 2.
    if (m_CursorIndex < m_SelectIndex)
    {
        RemoveRange(m_CursorIndex, m_SelectIndex);
        SetAnchor(m_CursorIndex);
    }
    else
    {
        RemoveRange(m_SelectIndex, m_CursorIndex);
        SetCursor(m_SelectIndex);
    }
    ResetPixelPositions();
    return true;
}

void TextEditor::ReplaceSelection(System::String* replace)
{
    // Checked before the selection is deleted, so a null argument leaves the text untouched.
    if (replace == nullptr)
        pravik::ThrowArgumentNull("replace");
    DeleteSelection();
    System::String* text = get_text();
    m_Content->m_Text =
        System::String::Concat(text->Substring(0, m_CursorIndex), replace, text->Substring(m_CursorIndex));
    // Both ends go behind the inserted text. Replacing 1..3 of "abcd" with "xyz" gives "axyzd" and
    // index 4.
    int32_t i = m_CursorIndex + replace->Length();
    SetCursor(i);
    SetAnchor(i);
    ResetPixelPositions();
}

void TextEditor::Insert(char16_t c)
{
    ReplaceSelection(System::String::FromChar(c));
}

bool TextEditor::Delete()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    if (m_CursorIndex < Length())
    {
        // The cursor keeps its index, because the text after it moves up to meet it.
        RemoveRange(m_CursorIndex, m_CursorIndex + 1);
        return true;
    }
    return false;
}

bool TextEditor::Backspace()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    if (m_CursorIndex > 0)
    {
        RemoveRange(m_CursorIndex - 1, m_CursorIndex);
        // RemoveRange does not touch the cursor, so it still holds the old index here and one less
        // is where the character was.
        int32_t i = m_CursorIndex - 1;
        SetCursor(i);
        SetAnchor(i);
        ResetPixelPositions();
        return true;
    }
    return false;
}

bool TextEditor::DeleteWordBack()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    int32_t p = FindStartOfPreviousWord(m_CursorIndex);
    // Only at the start of the text does the search find nothing before the cursor.
    if (p == m_CursorIndex)
        return false;
    RemoveRange(p, m_CursorIndex);
    SetCursor(p);
    SetAnchor(p);
    return true;
}

bool TextEditor::DeleteWordForward()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    int32_t p = FindStartOfNextWord(m_CursorIndex);
    if (m_CursorIndex >= Length())
        return false;
    // The spaces after the word go with it: in "foo bar" with the cursor at 0, "bar" remains.
    RemoveRange(m_CursorIndex, p);
    return true;
}

bool TextEditor::DeleteLineBack()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    // Without a line feed before the cursor the deletion runs back to the start of the text.
    int32_t p = 0;
    for (int32_t i = m_CursorIndex - 1; i >= 0; --i)
    {
        if (At(i) == u'\n')
        {
            p = i + 1;
            break;
        }
    }
    // At the start of a line nothing is deleted, so the line feed before it stays and the lines
    // are not joined. In "ab\ncd" index 5 leaves "ab\n", and a second call returns false.
    if (p == m_CursorIndex)
        return false;
    RemoveRange(p, m_CursorIndex);
    SetCursor(p);
    SetAnchor(p);
    return true;
}

void TextEditor::Copy()
{
    // An empty selection leaves the clipboard as it was, and in password mode the text never gets
    // there.
    if (m_CursorIndex == m_SelectIndex || passwordMode)
        return;
    GUIUtility::set_systemCopyBuffer(get_SelectedText());
}

bool TextEditor::Cut()
{
    // Copy stores nothing in password mode, so going on to DeleteSelection would lose the text.
    if (passwordMode)
        return false;
    Copy();
    return DeleteSelection();
}

bool TextEditor::Paste()
{
    System::String* s = GUIUtility::get_systemCopyBuffer();
    // An empty clipboard returns before ReplaceSelection, which would otherwise delete the
    // selection and put nothing in its place.
    if (System::String::IsNullOrEmpty(s))
        return false;
    if (!multiline)
        s = ReplaceNewlinesWithSpaces(s);
    ReplaceSelection(s);
    return true;
}

System::String* TextEditor::ReplaceNewlinesWithSpaces(System::String* value)
{
    // A line break of two characters becomes one space, not two.
    value = pravik::NotNull(value)->Replace(System::String::New("\r\n"), System::String::New(" "));
    // What is left are single line feeds and carriage returns, so "a\r\nb\nc" becomes "a b c".
    value = value->Replace(u'\n', u' ');
    return value->Replace(u'\r', u' ');
}

void TextEditor::SaveBackup()
{
    backupText = get_text();
    backupCursorIndex = m_CursorIndex;
    backupSelectIndex = m_SelectIndex;
}

// --- drawing ---

void TextEditor::DrawCursor(System::String* newText)
{
    GUIStyle* s = pravik::NotNull(style);
    System::String* keep = get_text();
    int32_t p = m_CursorIndex;
    System::String* composition = Input::get_compositionString();
    bool composing = !System::String::IsNullOrEmpty(composition);
    if (composing)
    {
        // Only a composition takes newText apart here, so only then is it checked for null.
        pravik::NotNull(newText);
        m_Content->m_Text = System::String::Concat(newText->Substring(0, m_CursorIndex), composition,
                                                   newText->Substring(m_SelectIndex));
        // The cursor's pixel position is taken behind the composed characters, while m_CursorIndex
        // itself stays unchanged.
        p += composition->Length();
    }
    else
    {
        m_Content->m_Text = newText;
    }
    cursorPixelPos =
        s->GetCursorPixelPosition(Rect(0.0f, 0.0f, m_Position.width, m_Position.height), m_Content, p);
    Vector2 offset = s->get_contentOffset();
    // Shifting the content by the negative scroll offset moves the text under the fixed field
    // rectangle. The original offset is kept, since the style keeps what is set on it after this
    // call.
    s->set_contentOffset(offset - scrollOffset);
    s->set_clipOffset(scrollOffset);
    // cursorPixelPos is relative to the field, so the field's position is added and the scrolling
    // taken off. The line height puts the point at the bottom of the cursor's line.
    Input::set_compositionCursorPos(cursorPixelPos +
                                    Vector2(m_Position.x, m_Position.y + s->get_lineHeight()) - scrollOffset);
    if (composing)
        s->DrawWithTextSelection(m_Position, m_Content, controlID, m_CursorIndex,
                                 m_CursorIndex + composition->Length(), true);
    else
        s->DrawWithTextSelection(m_Position, m_Content, controlID, m_CursorIndex, m_SelectIndex);
    if (m_SecondCursorIndex != -1)
        s->DrawCursor(m_Position, m_Content, controlID, m_SecondCursorIndex);
    s->set_contentOffset(offset);
    s->set_clipOffset(Vector2(0.0f, 0.0f));
    // The stored text was only replaced for drawing; without this the composition would become
    // part of the field's content.
    m_Content->m_Text = keep;
}

} // namespace TavroEngine
