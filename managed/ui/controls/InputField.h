#pragma once
// A selectable that edits a string. It shows the string through a text
// child, draws its own caret and selection into a canvas renderer beside
// that text, scrolls the shown part so the caret stays in view, and edits
// either in place (key events from the immediate-mode queue) or through the
// platform's on-screen keyboard. Characters pass a per-kind filter; every
// change raises the value event and the end of editing the submit event.
#include <cstdint>
#include <string>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/rendering/UIVertex.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class CanvasRenderer;
class Event;
class Mesh;
class TextGenerator;
class TouchScreenKeyboard;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class Graphic;
class UIText;
class VertexHelper;

enum class InputContentKind : int32_t
{
    Any = 0,
    Corrected = 1,
    Integer = 2,
    Decimal = 3,
    AlphaNumeric = 4,
    PersonName = 5,
    Email = 6,
    Secret = 7,
    SecretDigits = 8,
    Custom = 9,
};
PRAVIK_ENUM(InputContentKind);

enum class InputKind : int32_t
{
    PlainEntry = 0,
    CorrectedEntry = 1,
    MaskedEntry = 2,
};
PRAVIK_ENUM(InputKind);

enum class InputLineMode : int32_t
{
    OneLine = 0,
    ManyLinesSubmit = 1, // a newline ends editing
    ManyLines = 2,
};
PRAVIK_ENUM(InputLineMode);

enum class InputValidation : int32_t
{
    NoCheck = 0,
    IntegerChars = 1,
    DecimalChars = 2,
    AlphaNumericChars = 3,
    NameChars = 4,
    EmailChars = 5,
};
PRAVIK_ENUM(InputValidation);

enum class EditOutcome : int32_t
{
    KeepEditing = 0,
    StopEditing = 1,
};
PRAVIK_ENUM(EditOutcome);

class InputField : public Selectable,
                   public EventSystems::IBeginDragReceiver,
                   public EventSystems::IDragReceiver,
                   public EventSystems::IEndDragReceiver,
                   public EventSystems::IPointerClickReceiver,
                   public EventSystems::ISubmitReceiver,
                   public EventSystems::IUpdateSelectedReceiver,
                   public ICanvasRebuildable
{
    PRAVIK_OBJECT(InputField, Selectable)
public:
    // (text so far, insert position, character) -> the character to insert,
    // or 0 to refuse it.
    class ValidateInputCallback final
        : public pravik::DelegateOf<char16_t(System::String*, int32_t, char16_t)>
    {
        PRAVIK_OBJECT(ValidateInputCallback, pravik::DelegateOf<char16_t(System::String*, int32_t, char16_t)>)
    };
    using TextEvent = ScriptEvent<System::String*>;

    static void StaticCtor();
    void Ctor();

    // The shown text and the hint shown while the value is empty.
    UIText* get_textView() { return m_TextView; }
    void set_textView(UIText* value);
    Graphic* get_emptyHint() { return m_EmptyHint; }
    void set_emptyHint(Graphic* value);

    System::String* get_textValue() { return m_Text; }
    void set_textValue(System::String* value);
    InputContentKind get_contentKind() { return m_ContentKind; }
    void set_contentKind(InputContentKind value);
    InputKind get_inputType() { return m_InputType; }
    void set_inputType(InputKind value);
    int32_t get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(int32_t value);
    InputLineMode get_lineMode() { return m_LineMode; }
    void set_lineMode(InputLineMode value);
    InputValidation get_validation() { return m_Validation; }
    void set_validation(InputValidation value);
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    // The stored flag on the phone platforms, true everywhere else.
    bool get_hideMobileInput();
    void set_hideMobileInput(bool value) { m_HideMobileInput = value; }
    bool get_isReadOnly() { return m_ReadOnly; }
    void set_isReadOnly(bool value) { m_ReadOnly = value; }
    TextEvent* get_onSubmit() { return m_OnSubmit; }
    void set_onSubmit(TextEvent* value) { m_OnSubmit = value; }
    TextEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(TextEvent* value) { m_OnValueChanged = value; }
    ValidateInputCallback* get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(ValidateInputCallback* value) { m_OnValidateInput = value; }
    // The own caret colour when it is used, else the text's colour.
    Color get_caretColour();
    void set_caretColour(Color value);
    bool get_useCaretColour() { return m_UseCaretColour; }
    void set_useCaretColour(bool value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    float get_blinkRate() { return m_BlinkRate; }
    void set_blinkRate(float value);
    int32_t get_caretThickness() { return m_CaretThickness; }
    void set_caretThickness(int32_t value);

    bool get_isFocused() { return m_HasFocus; }
    bool get_isMultiLine();
    bool get_wasCancelled() { return m_WasCancelled; }
    TouchScreenKeyboard* get_onScreenKeyboard() { return m_Keyboard; }
    // Caret and selection, counted with the input method's composition.
    int32_t get_caretIndex() { return FocusIndex(); }
    void set_caretIndex(int32_t value);
    int32_t get_selectionAnchor() { return AnchorIndex(); }
    void set_selectionAnchor(int32_t value);
    int32_t get_selectionFocus() { return FocusIndex(); }
    void set_selectionFocus(int32_t value);
    int32_t get_firstShownChar() { return m_FirstShownChar; }
    int32_t get_shownEnd() { return m_ShownEnd; }
    bool get_caretShown() { return m_CaretShown; }

    static System::String* get_clipboardText();
    static void set_clipboardText(System::String* value);
    // No on-screen keyboard on this platform: keys edit the field itself.
    static bool EditsInPlace();
    static bool ActivatesOnSelect();

    void BeginEditing();
    void EndEditing();
    void RefreshLabel();
    void ApplyContentKind();
    char16_t ValidateChar(System::String* text, int32_t pos, char16_t ch);
    void RaiseValueChanged();
    void RaiseSubmit();

    // Editing (nothing changes while read-only).
    void TypeText(System::String* text);
    void TypeChar(char16_t c);
    void InsertChar(char16_t c);
    void DeleteSelection();
    void DeleteBackward();
    void DeleteForward();
    System::String* SelectedText();
    void SelectAll();
    void MoveToEnd(bool shift);
    void MoveToStart(bool shift);
    void StepLeft(bool shift, bool word);
    void StepRight(bool shift, bool word);
    void StepUp(bool shift, bool toFirstChar);
    void StepDown(bool shift, bool toLastChar);
    EditOutcome HandleKey(Event* event);
    bool FontHasChar(char16_t c);

    // The line operations over the input generator's layout.
    int32_t LineOfChar(int32_t pos);
    int32_t LineStart(int32_t line);
    int32_t LineEnd(int32_t line);
    int32_t CharAtPoint(Vector2 local);
    int32_t LineAtHeight(Vector2 local);
    // Deprecated: the text view's local point under a screen point.
    Vector2 ScreenToLabel(Vector2 screen);

    void RebuildForStage(CanvasRebuildStage stage) override;
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    Transform* ElementTransform() override;
    bool IsElementDestroyed() override { return HasBeenDestroyed(); }

    void OnPointerDown(PointerData* eventData) override;
    void OnBeginDrag(PointerData* eventData) override;
    void OnDrag(PointerData* eventData) override;
    void OnEndDrag(PointerData* eventData) override;
    void OnPointerClick(PointerData* eventData) override;
    void OnSubmit(UIEventData* eventData) override;
    void OnUpdateSelected(UIEventData* eventData) override;
    void OnSelect(UIEventData* eventData) override;
    void OnDeselect(UIEventData* eventData) override;
    void ApplyStateTransition(InteractionState state, bool instant) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate();

    TouchScreenKeyboard* m_Keyboard; // open while editing through it
    UIText* m_TextView;              // may be null
    Graphic* m_EmptyHint;            // may be null
    InputContentKind m_ContentKind;
    InputKind m_InputType;
    char16_t m_AsteriskChar;
    int32_t m_KeyboardType;
    InputLineMode m_LineMode;
    bool m_HideMobileInput;
    InputValidation m_Validation;
    int32_t m_CharacterLimit;
    TextEvent* m_OnSubmit;
    TextEvent* m_OnValueChanged;
    ValidateInputCallback* m_OnValidateInput; // may be null
    Color m_CaretColour;
    bool m_UseCaretColour;
    Color m_SelectionColor;
    System::String* m_Text;
    float m_BlinkRate;
    int32_t m_CaretThickness;
    bool m_ReadOnly;
    int32_t m_AnchorPos;
    int32_t m_FocusPos;
    RectTransform* m_CaretRect;            // may be null
    pravik::Array<UIVertex>* m_CaretVerts; // made on the first caret drawn
    TextGenerator* m_InputGenerator;       // made on first use
    CanvasRenderer* m_CaretRenderer;       // may be null
    bool m_SuppressLabelCallback;
    Mesh* m_CaretMesh; // made on first use
    bool m_HasFocus;
    bool m_ActivateNextFrame;
    bool m_DragActive;
    bool m_DragOutside;
    bool m_CaretShown;
    System::Collections::IEnumerator* m_BlinkRoutine;
    float m_BlinkStart;
    int32_t m_FirstShownChar;
    int32_t m_ShownEnd;
    System::Collections::IEnumerator* m_DragRoutine;
    System::String* m_ValueAtActivation;
    bool m_WasCancelled;
    bool m_FocusTransitionDone;
    Event* m_EventBuffer;
    System::Action* m_QueueRebuildListener; // made with the field, added on enable
    System::Action* m_RefreshLabelListener;

    static inline pravik::Array<char16_t>* s_WordSeparators = nullptr;

    int32_t AnchorIndex();
    int32_t FocusIndex();
    void SetAnchorIndex(int32_t value);
    void SetFocusIndex(int32_t value);
    bool HasSelection() { return AnchorIndex() != FocusIndex(); }
    int32_t CompositionLength();
    int32_t ValueLength() { return m_Text->get_Length(); }
    std::u16string Value() { return std::u16string(m_Text->View()); }
    void StoreValue(const std::u16string& value);
    // A changed setting the kind did not choose makes the kind Custom.
    void BecomeCustom();
    bool CanDrag(PointerData* eventData);
    TextGenerator* InputGenerator();
    int32_t VisibleCharCount();
    int32_t PreviousWordStart();
    int32_t NextWordStart();
    int32_t CharAbove(int32_t pos, bool toFirstChar);
    int32_t CharBelow(int32_t pos, bool toLastChar);
    void ScrollToCaret(int32_t caret);
    void KeyboardStep();
    void StartEditingNow();
    void StartBlinking();
    void ShowCaret();
    void QueueRebuild();
    void RebuildCaretMesh();
    void SyncCaretTransform();
    void FillCaretMesh(Mesh* mesh);
    void BuildCaret(VertexHelper* builder, Vector2 offset);
    void BuildSelection(VertexHelper* builder, Vector2 offset);
    Vector2 LocalPointOf(PointerData* eventData);
    pravik::Routine BlinkCaret();
    pravik::Routine DragScroll(PointerData* eventData);
};

} // namespace TavroEngine::UI
