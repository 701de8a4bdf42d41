#pragma once
// TavroEngine.TextEditor: the editing state of one GUI text field (text,
// cursor and selection, focus, scroll offset, mouse-selection modes) and
// everything done to it: moving and selecting by characters, words, lines
// and paragraphs, deleting, inserting, the clipboard, the key bindings and
// the drawing of the text with its cursor. The text field keeps one editor
// per control ID in the GUI state-object store.
//
// Every write of the cursor or the anchor is clamped to 0..length of the text,
// so no sequence of operations, however odd, leaves the text; a cursor write
// that changes it asks the next scroll update to reveal the cursor.
#include <cstdint>

#include "managed/engine/imgui/GUIContent.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{

class Event;
class TouchScreenKeyboard;

// What whole-unit mouse dragging extends by.
enum class TextDragUnit : uint8_t
{
    Words = 0,
    Paragraphs = 1,
};
PRAVIK_ENUM(TextDragUnit);

// The editor's numbered operations; the gaps (8, 9, 24, 25) and everything
// from 46 on do nothing but log.
enum class TextEditorOperation : int32_t
{
    MoveLeft = 0,
    MoveRight = 1,
    MoveUp = 2,
    MoveDown = 3,
    MoveLineStart = 4,
    MoveLineEnd = 5,
    MoveTextStart = 6,
    MoveTextEnd = 7,
    MovePageUp = 8,
    MovePageDown = 9,
    MoveVisualLineStart = 10,
    MoveVisualLineEnd = 11,
    MoveWordLeft = 12,
    MoveWordRight = 13,
    MoveParagraphForward = 14,
    MoveParagraphBackward = 15,
    MoveToStartOfNextWord = 16,
    MoveToStartOfPreviousWord = 17,
    SelectLeft = 18,
    SelectRight = 19,
    SelectUp = 20,
    SelectDown = 21,
    SelectTextStart = 22,
    SelectTextEnd = 23,
    SelectPageUp = 24,
    SelectPageDown = 25,
    ExtendSelectionToVisualLineStart = 26,
    ExtendSelectionToVisualLineEnd = 27,
    SelectToVisualLineStart = 28,
    SelectToVisualLineEnd = 29,
    SelectWordLeft = 30,
    SelectWordRight = 31,
    SelectToStartOfPreviousWord = 32,
    SelectToStartOfNextWord = 33,
    SelectParagraphBackward = 34,
    SelectParagraphForward = 35,
    Delete = 36,
    Backspace = 37,
    DeleteWordBack = 38,
    DeleteWordForward = 39,
    DeleteLineBack = 40,
    Cut = 41,
    Copy = 42,
    Paste = 43,
    SelectAll = 44,
    SelectNone = 45,
};
PRAVIK_ENUM(TextEditorOperation);

class TextEditor final : public pravik::Object
{
    PRAVIK_OBJECT(TextEditor, pravik::Object)
public:
    void Ctor();

    System::String* get_text();
    void set_text(System::String* value); // clamps both indices, reveals nothing
    Rect get_position() { return m_Position; }
    void set_position(Rect value);
    int32_t get_cursorIndex() { return m_CursorIndex; }
    void set_cursorIndex(int32_t value);
    int32_t get_selectIndex() { return m_SelectIndex; }
    void set_selectIndex(int32_t value);
    bool get_hasSelection() { return m_CursorIndex != m_SelectIndex; }
    System::String* get_SelectedText();

    void ResetPixelPositions();
    void OnFocus();
    void OnLostFocus();
    void CheckFocus();
    void SetDragWholeUnits(bool on);
    void SetDragUnit(TextDragUnit snapping);
    void RefreshScrollOffset();
    void UpdateScrollOffset();
    void UpdatePixelPositions();

    // Character classes: 0 word character, 1 other symbol, 3 white space.
    static int32_t ClassifyCharacter(char16_t c);
    static bool IsWordCharacter(char16_t c);
    int32_t IndexOfLineEnd(int32_t p);
    // The last line feed at or before p, searched from the last character when
    // p lies at or past the end; -1 when there is none.
    int32_t LastIndexOfLineFeed(int32_t p);
    int32_t FindNextWordEnd(int32_t p);
    int32_t FindPrevWordStart(int32_t p);
    int32_t FindStartOfNextWord(int32_t p);
    int32_t FindStartOfPreviousWord(int32_t p);
    int32_t FindClassRunEnd(int32_t p, int32_t direction);
    int32_t GetVisualLineStart(int32_t p);
    int32_t GetVisualLineEnd(int32_t p);

    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void MoveLineStart();
    void MoveLineEnd();
    void MoveVisualLineStart();
    void MoveVisualLineEnd();
    void MoveTextStart();
    void MoveTextEnd();
    void MoveWordLeft();
    void MoveWordRight();
    void MoveToStartOfNextWord();
    void MoveToStartOfPreviousWord();
    void MoveParagraphForward();
    void MoveParagraphBackward();

    void SelectLeft();
    void SelectRight();
    void SelectUp();
    void SelectDown();
    void SelectTextStart();
    void SelectTextEnd();
    void ExtendSelectionToVisualLineStart();
    void ExtendSelectionToVisualLineEnd();
    void SelectToVisualLineStart();
    void SelectToVisualLineEnd();
    void SelectWordLeft();
    void SelectWordRight();
    void SelectToStartOfPreviousWord();
    void SelectToStartOfNextWord();
    void SelectParagraphBackward();
    void SelectParagraphForward();
    void SelectCurrentWord();
    void SelectCurrentParagraph();
    void SelectAll();
    void SelectNone();

    void MoveCursorToPosition(Vector2 cursorPosition);
    void SelectToPosition(Vector2 cursorPosition);

    // True when the event has a binding, whatever the operation did.
    bool HandleKeyEvent(Event* e);
    // True when the text changed.
    bool PerformOperation(TextEditorOperation operation);
    static void BuildKeyBindings();
    static void BindKey(System::String* key, TextEditorOperation operation);
    // Whether the second binding set is the platform's.
    static bool UsesSecondBindingSet(int32_t platform, System::String* operatingSystem);

    bool DeleteSelection();
    // Refuses a null text before changing anything.
    void ReplaceSelection(System::String* replace);
    void Insert(char16_t c);
    bool Delete();
    bool Backspace();
    bool DeleteWordBack();
    bool DeleteWordForward();
    bool DeleteLineBack();
    void Copy();
    bool Cut();
    bool Paste();
    static System::String* ReplaceNewlinesWithSpaces(System::String* value);
    void SaveBackup();

    void DrawCursor(System::String* newText);

    TouchScreenKeyboard* onScreenKeyboard; // the touch path's keyboard, may be null
    int32_t controlID;
    GUIStyle* style;
    bool multiline;
    bool pixelPositionsValid;
    bool passwordMode;
    bool m_HasFocus;
    Vector2 scrollOffset;
    GUIContent* m_Content;
    Rect m_Position;
    int32_t m_CursorIndex;
    int32_t m_SelectIndex;
    bool m_RevealCursor;
    Vector2 cursorPixelPos;
    Vector2 anchorPixelPos;
    bool m_DragWholeUnits;
    int32_t m_DragStartIndex;
    TextDragUnit m_DragUnit;
    bool m_WordJustSelected;
    int32_t m_SecondCursorIndex; // -1: none
    System::String* backupText;
    int32_t backupCursorIndex;
    int32_t backupSelectIndex;

    static System::Collections::Generic::Dictionary<Event*, int32_t>* s_KeyBindings;

private:
    int32_t Length();
    char16_t At(int32_t i);
    int32_t ClampIndex(int32_t index);
    void SetCursor(int32_t index);
    void SetAnchor(int32_t index);
    void Collapse(int32_t index);
    void RemoveRange(int32_t start, int32_t end);
};

} // namespace TavroEngine
