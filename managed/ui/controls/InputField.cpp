/*
 * Implements a single or multi-line text entry that keeps its value in m_Text, shows a scrolled
 * part of it in a label, and draws caret and selection as a mesh on a sibling object. Input comes
 * either as key events through OnUpdateSelected and HandleKey, or as the whole text of a touch
 * keyboard polled by LateUpdate through KeyboardStep; both filter characters with the callback or
 * ValidateChar. RefreshLabel lays out the full text in a private generator and hands the label the
 * range from m_FirstShownChar to m_ShownEnd, so indices in the label's own generator are offset by
 * m_FirstShownChar. BeginEditing and OnSubmit set a flag that LateUpdate turns into focus, and
 * EndEditing drops focus, restores a cancelled value and raises m_OnSubmit.
 */
#include "managed/ui/controls/InputField.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Font.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/engine/rendering/TextGenerator.h"
#include "managed/engine/rendering/Texture2D.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/layout/LayoutElement.h"
#include "managed/ui/text/UIText.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::EventSystem;
using EventSystems::PointerButton;
using System::String;

// Names and numbers that reflection reports for the content kinds. They are separate from the C++
// enum, so a value added or renumbered there has to be changed here as well.
const pravik::EnumValue kContentKindNames[] = {
    {"Any", 0},        {"Corrected", 1}, {"Integer", 2}, {"Decimal", 3},      {"AlphaNumeric", 4},
    {"PersonName", 5}, {"Email", 6},     {"Secret", 7},  {"SecretDigits", 8}, {"Custom", 9},
};
const pravik::EnumValue kInputKindNames[] = {{"PlainEntry", 0}, {"CorrectedEntry", 1}, {"MaskedEntry", 2}};
const pravik::EnumValue kLineModeNames[] = {{"OneLine", 0}, {"ManyLinesSubmit", 1}, {"ManyLines", 2}};
const pravik::EnumValue kValidationNames[] = {{"NoCheck", 0},      {"IntegerChars", 1},
                                              {"DecimalChars", 2}, {"AlphaNumericChars", 3},
                                              {"NameChars", 4},    {"EmailChars", 5}};
const pravik::EnumValue kEditOutcomeNames[] = {{"KeepEditing", 0}, {"StopEditing", 1}};

// Records a name under which a field was serialized earlier, so that data saved with that name
// still loads into the renamed field. Removing an entry drops the stored value of such data. The
// macro is undefined after the attribute lists, which are its users.
#define TAVRO_FORMER(name)                                                                                   \
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New(name))
const pravik::AttributeDecl kInputSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kTextViewAttributes[] = {TAVRO_FORMER("text"), PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kInputTypeAttributes[] = {TAVRO_FORMER("inputType"),
                                                      PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kAsteriskAttributes[] = {TAVRO_FORMER("asteriskChar"),
                                                     PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kKeyboardTypeAttributes[] = {TAVRO_FORMER("keyboardType"),
                                                         PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kHideMobileAttributes[] = {TAVRO_FORMER("hideMobileInput"),
                                                       PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kValidationAttributes[] = {TAVRO_FORMER("validation"),
                                                       PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kLimitAttributes[] = {TAVRO_FORMER("characterLimit"),
                                                  PRAVIK_ATTRIBUTE(SerializeField)};
// Several earlier names lead to the same event, so data saved under any of them ends up in
// m_OnSubmit.
const pravik::AttributeDecl kSubmitAttributes[] = {TAVRO_FORMER("m_OnSubmit"), TAVRO_FORMER("onSubmit"),
                                                   TAVRO_FORMER("m_EndEdit"),
                                                   PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kValueChangedAttributes[] = {
    TAVRO_FORMER("onValueChange"), TAVRO_FORMER("m_OnValueChange"), PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kSelectionColourAttributes[] = {TAVRO_FORMER("selectionColor"),
                                                            PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kTextAttributes[] = {TAVRO_FORMER("mValue"), PRAVIK_ATTRIBUTE(SerializeField)};
// This range belongs to the attribute alone: set_blinkRate stores what it is given, and
// StartBlinking and BlinkCaret treat zero or less as a caret that does not blink.
const pravik::AttributeDecl kBlinkAttributes[] = {PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 0.0f, 4.0f),
                                                  PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kThicknessAttributes[] = {PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 1.0f, 5.0f),
                                                      PRAVIK_ATTRIBUTE(SerializeField)};
#undef TAVRO_FORMER
const pravik::AttributeDecl kScreenToLabelAttributes[] = {
    PRAVIK_ATTRIBUTE(
        System::ObsoleteAttribute,
        System::String::New("This function is no longer used. Please use "
                            "RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.")),
};
const pravik::AttributeDecl kInputFieldAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Input Field"), 31),
};
// The event and rebuild interfaces reflection reports for the class. The list is kept by hand next
// to the C++ base list, so an interface added to one has to be added to the other.
const pravik::ClassGetter kInputFieldInterfaces[] = {
    &pravik::ClassOf<EventSystems::IBeginDragReceiver>,
    &pravik::ClassOf<EventSystems::IDragReceiver>,
    &pravik::ClassOf<EventSystems::IEndDragReceiver>,
    &pravik::ClassOf<EventSystems::IPointerClickReceiver>,
    &pravik::ClassOf<EventSystems::ISubmitReceiver>,
    &pravik::ClassOf<EventSystems::IUpdateSelectedReceiver>,
    &pravik::ClassOf<ICanvasRebuildable>,
};
// Declares a private field that takes part in serialization through the SerializeField attribute
// in its list. Its counterpart below marks runtime state, such as caret position, focus and
// routines, as not serialized.
#define TAVRO_INPUT_SERIALIZED(field, attributes)                                                            \
    PRAVIK_FIELD_ATTR(InputField, field, pravik::kFieldPrivate, attributes)
#define TAVRO_INPUT_PRIVATE(field)                                                                           \
    PRAVIK_FIELD(InputField, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
// Splits the state in two: settings and the value are stored with the scene, while everything that
// describes a running edit is not. OnEnable therefore rebuilds the shown range from m_Text and
// does not expect a stored one.
pravik::FieldInfo kInputFieldFields[] = {
    TAVRO_INPUT_PRIVATE(m_Keyboard),
    TAVRO_INPUT_SERIALIZED(m_TextView, kTextViewAttributes),
    TAVRO_INPUT_SERIALIZED(m_EmptyHint, kInputSerialized),
    TAVRO_INPUT_SERIALIZED(m_ContentKind, kInputSerialized),
    TAVRO_INPUT_SERIALIZED(m_InputType, kInputTypeAttributes),
    TAVRO_INPUT_SERIALIZED(m_AsteriskChar, kAsteriskAttributes),
    TAVRO_INPUT_SERIALIZED(m_KeyboardType, kKeyboardTypeAttributes),
    TAVRO_INPUT_SERIALIZED(m_LineMode, kInputSerialized),
    TAVRO_INPUT_SERIALIZED(m_HideMobileInput, kHideMobileAttributes),
    TAVRO_INPUT_SERIALIZED(m_Validation, kValidationAttributes),
    TAVRO_INPUT_SERIALIZED(m_CharacterLimit, kLimitAttributes),
    TAVRO_INPUT_SERIALIZED(m_OnSubmit, kSubmitAttributes),
    TAVRO_INPUT_SERIALIZED(m_OnValueChanged, kValueChangedAttributes),
    // Scene data cannot name a validation callback: only code sets it.
    TAVRO_INPUT_PRIVATE(m_OnValidateInput),
    TAVRO_INPUT_SERIALIZED(m_CaretColour, kInputSerialized),
    TAVRO_INPUT_SERIALIZED(m_UseCaretColour, kInputSerialized),
    TAVRO_INPUT_SERIALIZED(m_SelectionColor, kSelectionColourAttributes),
    TAVRO_INPUT_SERIALIZED(m_Text, kTextAttributes),
    TAVRO_INPUT_SERIALIZED(m_BlinkRate, kBlinkAttributes),
    TAVRO_INPUT_SERIALIZED(m_CaretThickness, kThicknessAttributes),
    TAVRO_INPUT_SERIALIZED(m_ReadOnly, kInputSerialized),
    TAVRO_INPUT_PRIVATE(m_AnchorPos),
    TAVRO_INPUT_PRIVATE(m_FocusPos),
    TAVRO_INPUT_PRIVATE(m_CaretRect),
    TAVRO_INPUT_PRIVATE(m_CaretVerts),
    TAVRO_INPUT_PRIVATE(m_InputGenerator),
    TAVRO_INPUT_PRIVATE(m_CaretRenderer),
    TAVRO_INPUT_PRIVATE(m_SuppressLabelCallback),
    TAVRO_INPUT_PRIVATE(m_CaretMesh),
    TAVRO_INPUT_PRIVATE(m_HasFocus),
    TAVRO_INPUT_PRIVATE(m_ActivateNextFrame),
    TAVRO_INPUT_PRIVATE(m_DragActive),
    TAVRO_INPUT_PRIVATE(m_DragOutside),
    TAVRO_INPUT_PRIVATE(m_CaretShown),
    TAVRO_INPUT_PRIVATE(m_BlinkRoutine),
    TAVRO_INPUT_PRIVATE(m_BlinkStart),
    TAVRO_INPUT_PRIVATE(m_FirstShownChar),
    TAVRO_INPUT_PRIVATE(m_ShownEnd),
    TAVRO_INPUT_PRIVATE(m_DragRoutine),
    TAVRO_INPUT_PRIVATE(m_ValueAtActivation),
    TAVRO_INPUT_PRIVATE(m_WasCancelled),
    TAVRO_INPUT_PRIVATE(m_FocusTransitionDone),
    TAVRO_INPUT_PRIVATE(m_EventBuffer),
    TAVRO_INPUT_PRIVATE(m_QueueRebuildListener),
    TAVRO_INPUT_PRIVATE(m_RefreshLabelListener),
    PRAVIK_STATIC_FIELD(InputField, s_WordSeparators, pravik::kFieldPrivate),
};
#undef TAVRO_INPUT_SERIALIZED
#undef TAVRO_INPUT_PRIVATE
// Methods that reflection can find by name. The flags give the managed visibility, so a helper
// left out of this table, such as BecomeCustom or ScrollToCaret, can be renamed without touching
// it.
pravik::MethodInfo kInputFieldMethods[] = {
    PRAVIK_METHOD_AS(".cctor", &InputField::StaticCtor, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_CTOR(InputField, pravik::kMethodFamily),
    PRAVIK_METHOD(InputField, get_textView, kUiAccessor),
    PRAVIK_METHOD(InputField, set_textView, kUiAccessor),
    PRAVIK_METHOD(InputField, get_emptyHint, kUiAccessor),
    PRAVIK_METHOD(InputField, set_emptyHint, kUiAccessor),
    PRAVIK_METHOD(InputField, get_textValue, kUiAccessor),
    PRAVIK_METHOD(InputField, set_textValue, kUiAccessor),
    PRAVIK_METHOD(InputField, get_contentKind, kUiAccessor),
    PRAVIK_METHOD(InputField, set_contentKind, kUiAccessor),
    PRAVIK_METHOD(InputField, get_inputType, kUiAccessor),
    PRAVIK_METHOD(InputField, set_inputType, kUiAccessor),
    PRAVIK_METHOD(InputField, get_keyboardType, kUiAccessor),
    PRAVIK_METHOD(InputField, set_keyboardType, kUiAccessor),
    PRAVIK_METHOD(InputField, get_lineMode, kUiAccessor),
    PRAVIK_METHOD(InputField, set_lineMode, kUiAccessor),
    PRAVIK_METHOD(InputField, get_validation, kUiAccessor),
    PRAVIK_METHOD(InputField, set_validation, kUiAccessor),
    PRAVIK_METHOD(InputField, get_characterLimit, kUiAccessor),
    PRAVIK_METHOD(InputField, set_characterLimit, kUiAccessor),
    PRAVIK_METHOD(InputField, get_asteriskChar, kUiAccessor),
    PRAVIK_METHOD(InputField, set_asteriskChar, kUiAccessor),
    PRAVIK_METHOD(InputField, get_hideMobileInput, kUiAccessor),
    PRAVIK_METHOD(InputField, set_hideMobileInput, kUiAccessor),
    PRAVIK_METHOD(InputField, get_isReadOnly, kUiAccessor),
    PRAVIK_METHOD(InputField, set_isReadOnly, kUiAccessor),
    PRAVIK_METHOD(InputField, get_onSubmit, kUiAccessor),
    PRAVIK_METHOD(InputField, set_onSubmit, kUiAccessor),
    PRAVIK_METHOD(InputField, get_onValueChanged, kUiAccessor),
    PRAVIK_METHOD(InputField, set_onValueChanged, kUiAccessor),
    PRAVIK_METHOD(InputField, get_onValidateInput, kUiAccessor),
    PRAVIK_METHOD(InputField, set_onValidateInput, kUiAccessor),
    PRAVIK_METHOD(InputField, get_caretColour, kUiAccessor),
    PRAVIK_METHOD(InputField, set_caretColour, kUiAccessor),
    PRAVIK_METHOD(InputField, get_useCaretColour, kUiAccessor),
    PRAVIK_METHOD(InputField, set_useCaretColour, kUiAccessor),
    PRAVIK_METHOD(InputField, get_selectionColor, kUiAccessor),
    PRAVIK_METHOD(InputField, set_selectionColor, kUiAccessor),
    PRAVIK_METHOD(InputField, get_blinkRate, kUiAccessor),
    PRAVIK_METHOD(InputField, set_blinkRate, kUiAccessor),
    PRAVIK_METHOD(InputField, get_caretThickness, kUiAccessor),
    PRAVIK_METHOD(InputField, set_caretThickness, kUiAccessor),
    PRAVIK_METHOD(InputField, get_isFocused, kUiAccessor),
    PRAVIK_METHOD(InputField, get_isMultiLine, kUiAccessor),
    PRAVIK_METHOD(InputField, get_caretIndex, kUiAccessor),
    PRAVIK_METHOD(InputField, set_caretIndex, kUiAccessor),
    PRAVIK_METHOD(InputField, get_selectionAnchor, kUiAccessor),
    PRAVIK_METHOD(InputField, set_selectionAnchor, kUiAccessor),
    PRAVIK_METHOD(InputField, get_selectionFocus, kUiAccessor),
    PRAVIK_METHOD(InputField, set_selectionFocus, kUiAccessor),
    PRAVIK_METHOD(InputField, get_clipboardText, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(InputField, set_clipboardText, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(InputField, BeginEditing, kUiPublicMethod),
    PRAVIK_METHOD(InputField, EndEditing, kUiPublicMethod),
    PRAVIK_METHOD(InputField, RefreshLabel, kUiPublicMethod),
    PRAVIK_METHOD(InputField, ApplyContentKind, pravik::kMethodPrivate),
    PRAVIK_METHOD(InputField, ValidateChar, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, HandleKey, pravik::kMethodFamily),
    PRAVIK_METHOD_ATTR("ScreenToLabel", &InputField::ScreenToLabel, pravik::kMethodFamily,
                       kScreenToLabelAttributes),
    PRAVIK_METHOD(InputField, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, IsElementDestroyed, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnPointerDown, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnBeginDrag, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnDrag, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnEndDrag, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnPointerClick, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnSubmit, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnUpdateSelected, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnSelect, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, OnDeselect, kUiVirtualMethod),
    PRAVIK_METHOD(InputField, ApplyStateTransition, kUiHookMethod),
    PRAVIK_METHOD(InputField, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(InputField, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(InputField, LateUpdate, kUiHookMethod),
};
// The callback takes the text so far, the position and the candidate character, and returns the
// character to store. It may return a different character, and returning 0 drops the candidate.
pravik::MethodInfo kValidateCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual,
                            pravik::DelegateOf<char16_t(System::String*, int32_t, char16_t)>),
};

// The platforms whose players keep the text line above the keyboard when
// asked; every other hides it.
constexpr int32_t kMobilePlatforms[] = {8, 11, 22, 23, 31};
// Where the platform's own command modifier stands for "control".
constexpr int32_t kCommandKeyPlatforms[] = {0, 1, 3};
// On this platform selecting the field does not begin editing by itself; ActivatesOnSelect returns
// false there, so a click or a submit is needed.
constexpr int32_t kNoAutoActivatePlatform = 31;
// Punctuation an email entry accepts without further checks. The at sign and the dot are left out
// on purpose, because ValidateChar limits the first to one per text and refuses the second next to
// another dot.
constexpr char16_t kEmailPunctuation[] = u"!#$%&'*+-/=?^_`{|}~";
constexpr const char* kSelectAllCommand = "SelectAll";
constexpr const char* kCaretSuffix = " Input Caret";

int32_t PlatformCode()
{
    return static_cast<int32_t>(Application::get_platform());
}

// The array size is deduced, so the platform lists can grow without a separate count to keep in
// step.
template <size_t N> bool IsOneOf(int32_t value, const int32_t (&set)[N])
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

// Spelled out as ranges because the result must not depend on the C locale, and accented letters
// have to be refused.
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}
// ASCII and Latin-1 letters, the range the string case mappings know.
bool IsUpper(char16_t c)
{
    // 0xD7 lies in the middle of the capital letters but is the multiplication sign, so it is cut
    // out of the range. IsLower does the same with 0xF7, the division sign.
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
bool IsLower(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}
bool IsLetter(char16_t c)
{
    return IsUpper(c) || IsLower(c);
}
char16_t ToUpper(char16_t c)
{
    // Upper and lower case lie 32 apart in both ranges: 0xE9 becomes 0xC9. The range starts at
    // 0xE0 and stops at 0xFE because 0xDF and 0xFF, though lower case, have no capital 32 below;
    // they come back unchanged.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return char16_t(c - 32);
    return c;
}
char16_t ToLower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    return c;
}

// Copies the characters into a new managed string. The length is passed explicitly, so a zero
// character inside the text does not end it.
String* NewString(const std::u16string& s)
{
    return String::NewUtf16(s.data(), int32_t(s.size()));
}
} // namespace

PRAVIK_DEFINE_ENUM(InputContentKind, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "InputContentKind",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kContentKindNames});
PRAVIK_DEFINE_ENUM(InputKind, {.image = kUiImage,
                               .nameSpace = "TavroEngine.UI",
                               .name = "InputKind",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kInputKindNames});
PRAVIK_DEFINE_ENUM(InputLineMode, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "InputLineMode",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kLineModeNames});
PRAVIK_DEFINE_ENUM(InputValidation, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "InputValidation",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kValidationNames});
PRAVIK_DEFINE_ENUM(EditOutcome, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "EditOutcome",
                                 .enumBase = &pravik::ClassOf<int32_t>,
                                 .enumValues = kEditOutcomeNames});
PRAVIK_DEFINE_CLASS(InputField, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "InputField",
                                 .interfaces = kInputFieldInterfaces,
                                 .fields = kInputFieldFields,
                                 .methods = kInputFieldMethods,
                                 .attributes = kInputFieldAttributes});
PRAVIK_DEFINE_CLASS(InputField::ValidateInputCallback,
                    {.image = kUiImage,
                     .nameSpace = "",
                     .name = "ValidateInputCallback",
                     .declaringType = &pravik::ClassOf<InputField>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kValidateCallbackMethods});

// Fills the set of characters that end a word for NextWordStart and PreviousWordStart. Other
// punctuation, such as a hyphen or a slash, counts as part of the word. The array length has to
// match the list below it.
void InputField::StaticCtor()
{
    s_WordSeparators = pravik::Array<char16_t>::New(6);
    const char16_t separators[] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
    std::copy(std::begin(separators), std::end(separators), s_WordSeparators->Data());
}

void InputField::Ctor()
{
    // The first instance fills the separators if nothing has run the static constructor before;
    // the word steps dereference the array without a null check.
    if (s_WordSeparators == nullptr)
        StaticCtor();
    m_ContentKind = InputContentKind::Any;
    m_InputType = InputKind::PlainEntry;
    m_AsteriskChar = u'*';
    m_KeyboardType = 0;
    m_LineMode = InputLineMode::OneLine;
    m_Validation = InputValidation::NoCheck;
    // Zero stands for no limit; the places that apply the limit test for a value above zero first.
    m_CharacterLimit = 0;
    m_OnSubmit = pravik::New<TextEvent>();
    m_OnValueChanged = pravik::New<TextEvent>();
    m_CaretColour = Color32::op_Implicit(Color32(50, 50, 50, 255));
    m_SelectionColor = Color32::op_Implicit(Color32(168, 206, 255, 192));
    m_Text = String::Empty();
    m_BlinkRate = 0.85f;
    m_CaretThickness = 1;
    m_ValueAtActivation = String::Empty();
    m_EventBuffer = pravik::New<Event>();
    // The two delegates are made once and kept, so that OnDisable can hand the label the very
    // objects OnEnable registered.
    m_QueueRebuildListener = pravik::NewDelegate<System::Action, &InputField::QueueRebuild>(this);
    m_RefreshLabelListener = pravik::NewDelegate<System::Action, &InputField::RefreshLabel>(this);
    // The base constructor comes last, after the defaults are set, so code it runs would find the
    // strings, events and listeners in place and not null.
    Selectable::Ctor();
}

// ---- Properties ------------------------------------------------------------

void InputField::set_textView(UIText* value)
{
    m_TextView = value;
}
void InputField::set_emptyHint(Graphic* value)
{
    m_EmptyHint = value;
}

// The stored flag counts only on the listed platforms; elsewhere the answer is true whatever was
// set. RebuildCaretMesh relies on this, since it draws the caret only when the answer is true.
bool InputField::get_hideMobileInput()
{
    return IsOneOf(PlatformCode(), kMobilePlatforms) ? m_HideMobileInput : true;
}

bool InputField::get_isMultiLine()
{
    return m_LineMode == InputLineMode::ManyLinesSubmit || m_LineMode == InputLineMode::ManyLines;
}

// Choosing a kind overwrites input type, keyboard type and validation, and for most kinds the line
// mode too. Setting the current kind again does nothing, so it does not bring back settings that
// were changed elsewhere.
void InputField::set_contentKind(InputContentKind value)
{
    if (m_ContentKind == value)
        return;
    m_ContentKind = value;
    ApplyContentKind();
}

// Changing one of the settings a content kind controls turns the kind into Custom, because the
// preset no longer describes the field. The setting just stored survives, since ApplyContentKind
// returns early for Custom.
void InputField::set_inputType(InputKind value)
{
    if (PropertySetter::SetValueIfChanged(m_InputType, value))
        BecomeCustom();
}
void InputField::set_keyboardType(int32_t value)
{
    if (PropertySetter::SetValueIfChanged(m_KeyboardType, value))
        BecomeCustom();
}
void InputField::set_validation(InputValidation value)
{
    if (PropertySetter::SetValueIfChanged(m_Validation, value))
        BecomeCustom();
}
// A kind such as Integer fixes the field to one line, so switching it to ManyLines makes it
// Custom, while its digit filter and keyboard stay as they were.
void InputField::set_lineMode(InputLineMode value)
{
    // Any and Corrected leave the line mode free.
    if (PropertySetter::SetValueIfChanged(m_LineMode, value) && m_ContentKind != InputContentKind::Any &&
        m_ContentKind != InputContentKind::Corrected)
        BecomeCustom();
}
void InputField::BecomeCustom()
{
    if (m_ContentKind != InputContentKind::Custom)
        set_contentKind(InputContentKind::Custom);
}

// Negative limits become 0, which means no limit. A text already longer than the new limit is not
// cut here; the limit is applied when the value is next set or typed into.
void InputField::set_characterLimit(int32_t value)
{
    value = std::max(0, value);
    if (m_CharacterLimit == value)
        return;
    m_CharacterLimit = value;
    RefreshLabel();
}
void InputField::set_asteriskChar(char16_t value)
{
    if (m_AsteriskChar == value)
        return;
    m_AsteriskChar = value;
    // The label holds the masking characters themselves, so a new one needs the shown string built
    // again and not just the caret mesh.
    RefreshLabel();
}

// Without its own colour switched on, the caret follows the label's base colour; the stored colour
// serves as a fallback while there is no live label.
Color InputField::get_caretColour()
{
    if (m_UseCaretColour || !IsLive(m_TextView))
        return m_CaretColour;
    return m_TextView->get_baseColor();
}
void InputField::set_caretColour(Color value)
{
    if (m_CaretColour == value)
        return;
    m_CaretColour = value;
    // The colour is written into the caret's vertices, so the mesh has to be built again before
    // the change is seen. The text itself is unaffected, which is why RefreshLabel is not called.
    QueueRebuild();
}
void InputField::set_useCaretColour(bool value)
{
    if (m_UseCaretColour == value)
        return;
    m_UseCaretColour = value;
    QueueRebuild();
}
void InputField::set_selectionColor(Color value)
{
    if (m_SelectionColor == value)
        return;
    m_SelectionColor = value;
    QueueRebuild();
}
void InputField::set_caretThickness(int32_t value)
{
    if (m_CaretThickness == value)
        return;
    m_CaretThickness = value;
    QueueRebuild();
}
// A blink routine that is already running reads the rate on each pass, so it picks up the new
// value by itself. StartBlinking is for the case where the old rate was zero and no routine
// exists.
void InputField::set_blinkRate(float value)
{
    if (m_BlinkRate == value)
        return;
    m_BlinkRate = value;
    if (m_HasFocus)
        StartBlinking();
}

String* InputField::get_clipboardText()
{
    return GUIUtility::get_systemCopyBuffer();
}
void InputField::set_clipboardText(String* value)
{
    GUIUtility::set_systemCopyBuffer(value);
}

// True where there is no touch keyboard and key events edit the text directly. TypeText and
// TypeChar refuse to work otherwise, because the touch keyboard then owns the text and
// KeyboardStep copies it over.
bool InputField::EditsInPlace()
{
    return !TouchScreenKeyboard::get_isSupported();
}
bool InputField::ActivatesOnSelect()
{
    return PlatformCode() != kNoAutoActivatePlatform;
}

// ---- Caret and selection indices -------------------------------------------

int32_t InputField::CompositionLength()
{
    // The composition is the text an input method has not committed yet. It is shown at the caret
    // but is not part of m_Text.
    String* composition = Input::get_compositionString();
    return composition != nullptr ? composition->get_Length() : 0;
}
// Index of the anchor in the text as shown, composition included. With the value "abcd",
// m_AnchorPos 2 and a composition "xy", the label shows "abxycd" and this gives 4, just behind the
// composition. Because of that it can exceed ValueLength, and code that indexes m_Text with it has
// to clamp or check first.
int32_t InputField::AnchorIndex()
{
    return m_AnchorPos + CompositionLength();
}
int32_t InputField::FocusIndex()
{
    return m_FocusPos + CompositionLength();
}
// Stores a position in the value, clamped from 0 to its length, so the step methods may pass one
// less than zero or one past the end without checking.
void InputField::SetAnchorIndex(int32_t value)
{
    m_AnchorPos = std::clamp(value, 0, ValueLength());
}
void InputField::SetFocusIndex(int32_t value)
{
    m_FocusPos = std::clamp(value, 0, ValueLength());
}
// Setting both ends to the same position leaves no selection. During a composition both setters
// ignore the call.
void InputField::set_caretIndex(int32_t value)
{
    set_selectionAnchor(value);
    set_selectionFocus(value);
}
void InputField::set_selectionAnchor(int32_t value)
{
    // While a composition is open, the indices callers read include its length and do not match
    // positions in m_Text, so the request is dropped and not converted.
    if (CompositionLength() != 0)
        return;
    SetAnchorIndex(value);
}
void InputField::set_selectionFocus(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    SetFocusIndex(value);
}

// Replaces the string and nothing else. Callers move the caret, raise the change event and refresh
// the label themselves, which lets them finish the whole edit before a listener sees it.
void InputField::StoreValue(const std::u16string& value)
{
    m_Text = NewString(value);
}

// ---- Value and validation --------------------------------------------------

void InputField::set_textValue(String* value)
{
    if (value == nullptr)
        value = String::Empty();
    if (String::Equals(m_Text, value))
        return;
    const std::u16string incoming(value->View());
    // The callback, when there is one, replaces the built-in validation and is not combined with
    // it.
    if (m_OnValidateInput != nullptr || m_Validation != InputValidation::NoCheck)
    {
        m_Text = String::Empty();
        // ValidateChar accepts a minus sign when either end of the selection is at 0. Moving both
        // to the end of the incoming text first means the sign is judged by its own position: with
        // IntegerChars, "1-2" becomes "12", while a caret left at 0 would let the sign through in
        // the middle.
        m_AnchorPos = m_FocusPos = int32_t(incoming.size());
        // Validated text keeps up to the limit, as unvalidated text does.
        size_t n = incoming.size();
        // The limit counts incoming characters, before the filter removes any. With a limit of 4
        // and IntegerChars, "12a345" is read up to "12a3" and stored as "123".
        if (m_CharacterLimit > 0)
            n = std::min(size_t(m_CharacterLimit), n);
        std::u16string built;
        for (size_t i = 0; i < n; ++i)
        {
            // The validator gets the text accepted so far and its length as the position, as if
            // the characters were being typed one after another at the end.
            String* sofar = NewString(built);
            const char16_t c = m_OnValidateInput != nullptr
                                   ? m_OnValidateInput->Invoke(sofar, int32_t(built.size()), incoming[i])
                                   : ValidateChar(sofar, int32_t(built.size()), incoming[i]);
            if (c != 0)
                built.push_back(c);
        }
        StoreValue(built);
    }
    else if (m_CharacterLimit > 0 && int32_t(incoming.size()) > m_CharacterLimit)
    {
        StoreValue(incoming.substr(0, size_t(m_CharacterLimit)));
    }
    else
    {
        m_Text = value;
    }
    // The open keyboard has to hold the same text, or the next KeyboardStep would see a difference
    // and copy the keyboard's old text back over this value.
    if (m_Keyboard != nullptr)
        m_Keyboard->set_text(m_Text);
    // A shorter value can leave the anchor past its end; both ends then move to the new end.
    if (m_AnchorPos > ValueLength())
        m_AnchorPos = m_FocusPos = ValueLength();
    // The event comes before the refresh, so if a listener changes the value again, the label is
    // drawn from what m_Text holds afterwards.
    RaiseValueChanged();
    RefreshLabel();
}

// Translates the content kind into the separate settings that the rest of the code reads. It
// writes the fields directly, because the setters would call BecomeCustom and turn the kind just
// chosen into Custom.
void InputField::ApplyContentKind()
{
    struct Settings
    {
        // False leaves the line mode as it is; it does not mean several lines.
        bool oneLine;
        InputKind type;
        int32_t keyboard;
        InputValidation validation;
    };
    Settings s{};
    switch (m_ContentKind)
    {
    case InputContentKind::Any:
        s = {false, InputKind::PlainEntry, 0, InputValidation::NoCheck};
        break;
    case InputContentKind::Corrected:
        s = {false, InputKind::CorrectedEntry, 0, InputValidation::NoCheck};
        break;
    case InputContentKind::Integer:
        s = {true, InputKind::PlainEntry, 4, InputValidation::IntegerChars};
        break;
    case InputContentKind::Decimal:
        s = {true, InputKind::PlainEntry, 2, InputValidation::DecimalChars};
        break;
    case InputContentKind::AlphaNumeric:
        s = {true, InputKind::PlainEntry, 1, InputValidation::AlphaNumericChars};
        break;
    case InputContentKind::PersonName:
        s = {true, InputKind::PlainEntry, 0, InputValidation::NameChars};
        break;
    case InputContentKind::Email:
        s = {true, InputKind::PlainEntry, 7, InputValidation::EmailChars};
        break;
    case InputContentKind::Secret:
        s = {true, InputKind::MaskedEntry, 0, InputValidation::NoCheck};
        break;
    case InputContentKind::SecretDigits:
        s = {true, InputKind::MaskedEntry, 4, InputValidation::IntegerChars};
        break;
    // Custom ends up here and keeps the settings as they stand. Without this return, the zeroed
    // settings would overwrite the change that made the field custom.
    default:
        return;
    }
    if (s.oneLine)
        m_LineMode = InputLineMode::OneLine;
    m_InputType = s.type;
    m_KeyboardType = s.keyboard;
    m_Validation = s.validation;
}

// Decides what becomes of one character that is to go in at pos: it returns the character, a
// changed one, or 0 to refuse it. It reads the text it is given and not m_Text, since callers that
// rebuild a value pass the part accepted so far. The minus rule is the exception in that it also
// looks at the field's selection.
char16_t InputField::ValidateChar(String* text, int32_t pos, char16_t ch)
{
    // A field filters what it is given whether or not it is enabled: values
    // set from code while it is off obey the same rules as typed ones.
    if (m_Validation == InputValidation::NoCheck)
        return ch;
    const std::u16string_view t = text != nullptr ? text->View() : std::u16string_view();
    const int32_t length = int32_t(t.size());
    // Finds the neighbours for the rules that depend on context. An empty text reports a space
    // before and a line break after, so a first letter counts as the start of a word. When
    // appending, pos equals the length and both positions clamp to the final character.
    auto lastAndNext = [&](char16_t& last, char16_t& next)
    {
        last = length == 0 ? u' ' : t[size_t(std::clamp(pos, 0, length - 1))];
        next = length == 0 ? u'\n' : t[size_t(std::clamp(pos + 1, 0, length - 1))];
    };
    switch (m_Validation)
    {
    case InputValidation::IntegerChars:
    case InputValidation::DecimalChars:
        if (pos == 0 && length > 0 && t[0] == u'-')
            return 0; // nothing goes before the sign
        if (ch >= u'0' && ch <= u'9')
            return ch;
        // The sign may also go in when the selection touches the start, since typing over such a
        // selection puts it at position 0 although pos may be the other end.
        if (ch == u'-')
            return (pos == 0 || AnchorIndex() == 0 || FocusIndex() == 0) ? ch : 0;
        // One decimal point is allowed, and it is a dot whatever the locale: appended one by one,
        // "1.2.3" becomes "1.23".
        if (ch == u'.' && m_Validation == InputValidation::DecimalChars)
            return t.find(u'.') == std::u16string_view::npos ? ch : 0;
        return 0;
    case InputValidation::AlphaNumericChars:
        return IsAsciiLetterOrDigit(ch) ? ch : 0;
    // Corrects case as well as filtering: a small letter after a space becomes a capital, and a
    // capital inside a word becomes small. Typed from empty, "joHN smith" ends as "John Smith". A
    // capital right after an apostrophe is left alone, so "O'Neil" survives.
    case InputValidation::NameChars:
    {
        char16_t last = 0, next = 0;
        lastAndNext(last, next);
        if (IsLetter(ch))
        {
            if (IsLower(ch) && last == u' ')
                return ToUpper(ch);
            if (IsUpper(ch) && last != u' ' && last != u'\'')
                return ToLower(ch);
            return ch;
        }
        // One apostrophe is allowed in the whole text, and not at the start of a word.
        if (ch == u'\'')
            return (last != u' ' && last != u'\'' && next != u'\'' &&
                    t.find(u'\'') == std::u16string_view::npos)
                       ? ch
                       : 0;
        // Refusing a space next to a space or an apostrophe keeps double gaps out of the name, and
        // an empty text reports a space before it, so a leading space is refused too.
        if (ch == u' ')
            return (last != u' ' && last != u'\'' && next != u' ' && next != u'\'') ? ch : 0;
        return 0;
    }
    case InputValidation::EmailChars:
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        if (ch == u'@')
            return t.find(u'@') == std::u16string_view::npos ? ch : 0;
        if (std::u16string_view(kEmailPunctuation).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            char16_t last = 0, next = 0;
            lastAndNext(last, next);
            return (last != u'.' && next != u'.') ? ch : 0;
        }
        return 0;
    }
    // A value outside the handled ones refuses every character.
    default:
        return 0;
    }
}

void InputField::RaiseValueChanged()
{
    // set_onValueChanged accepts null, so the event may be missing.
    if (m_OnValueChanged != nullptr)
        m_OnValueChanged->Invoke(m_Text);
}
void InputField::RaiseSubmit()
{
    if (m_OnSubmit != nullptr)
        m_OnSubmit->Invoke(m_Text);
}

// Tells HandleKey which characters are worth inserting. Tab and line break are accepted without
// asking the font, as they need no glyph, and 127 is refused because Delete is handled as a key
// and is not text.
bool InputField::FontHasChar(char16_t c)
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    if (!IsLive(m_TextView) || !IsLive(m_TextView->get_font()))
        return false;
    return m_TextView->get_font()->HasCharacter(c);
}

// ---- Editing ---------------------------------------------------------------

void InputField::TypeText(String* text)
{
    if (m_ReadOnly || !EditsInPlace() || text == nullptr)
        return;
    const std::u16string chars(text->View());
    for (char16_t c : chars)
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            TypeChar(c);
}

void InputField::TypeChar(char16_t c)
{
    if (m_ReadOnly || !EditsInPlace())
        return;
    if (m_OnValidateInput != nullptr)
        c = m_OnValidateInput->Invoke(m_Text, AnchorIndex(), c);
    else if (m_Validation != InputValidation::NoCheck)
        c = ValidateChar(m_Text, AnchorIndex(), c);
    // Zero from either validator means the character was refused; the selection is then still in
    // place, because it is deleted in InsertChar.
    if (c != 0)
        InsertChar(c);
}

// Replaces the selection with one character and raises the change event once for both steps. With
// the limit at 3, "abc" and "b" selected, typing "x" first gives "ac", which is below the limit,
// and then "axc" with the caret at 2.
void InputField::InsertChar(char16_t c)
{
    if (m_ReadOnly)
        return;
    const bool hadSelection = HasSelection();
    // Has to come before the limit check, or a full field would refuse to have its selection typed
    // over.
    DeleteSelection();
    if (m_CharacterLimit > 0 && ValueLength() >= m_CharacterLimit)
    {
        // The selection is gone even though nothing went in: say so.
        if (hadSelection)
        {
            RaiseValueChanged();
            RefreshLabel();
        }
        return;
    }
    std::u16string value = Value();
    const size_t at = size_t(std::clamp(m_AnchorPos, 0, ValueLength()));
    value.insert(value.begin() + std::ptrdiff_t(at), c);
    StoreValue(value);
    const int32_t caret = AnchorIndex() + 1;
    SetAnchorIndex(caret);
    SetFocusIndex(caret);
    RaiseValueChanged();
}

// Removes the selected range without raising an event, since callers often follow with another
// change and report both together. Either end may be the lower one, and the caret ends at the
// lower.
void InputField::DeleteSelection()
{
    if (m_ReadOnly || !HasSelection())
        return;
    const int32_t length = ValueLength();
    const int32_t a = std::clamp(AnchorIndex(), 0, length);
    const int32_t f = std::clamp(FocusIndex(), 0, length);
    const int32_t from = std::min(a, f);
    std::u16string value = Value();
    value.erase(size_t(from), size_t(std::max(a, f) - from));
    StoreValue(value);
    m_AnchorPos = m_FocusPos = from;
}

// With a selection this removes the selection; otherwise it removes the character before the
// caret. At the start of the text it returns without an event, so listeners hear of real changes
// only.
void InputField::DeleteBackward()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
    {
        DeleteSelection();
    }
    else
    {
        const int32_t at = AnchorIndex();
        // The upper check matters during a composition, whose length is added to the index and can
        // push it past the end of m_Text.
        if (at <= 0 || at > ValueLength())
            return;
        std::u16string value = Value();
        value.erase(size_t(at - 1), 1);
        StoreValue(value);
        SetAnchorIndex(at - 1);
        SetFocusIndex(at - 1);
    }
    RaiseValueChanged();
    RefreshLabel();
}

void InputField::DeleteForward()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
    {
        DeleteSelection();
    }
    else
    {
        const int32_t at = AnchorIndex();
        if (at < 0 || at >= ValueLength())
            return;
        std::u16string value = Value();
        value.erase(size_t(at), 1);
        // The caret stays where it is, as the characters behind it move up to meet it.
        StoreValue(value);
    }
    RaiseValueChanged();
    RefreshLabel();
}

String* InputField::SelectedText()
{
    if (!HasSelection())
        return String::Empty();
    const int32_t length = ValueLength();
    const int32_t a = std::clamp(AnchorIndex(), 0, length);
    const int32_t f = std::clamp(FocusIndex(), 0, length);
    // The ends are put in order first, so a selection made backwards copies the same text as one
    // made forwards.
    return m_Text->Substring(std::min(a, f), std::abs(a - f));
}

// The anchor goes to the end and the focus to 0. RefreshLabel scrolls to the focus, so a text
// wider than the label shows its beginning when everything is selected. The label is not refreshed
// here.
void InputField::SelectAll()
{
    if (m_ReadOnly)
        return;
    m_AnchorPos = ValueLength();
    m_FocusPos = 0;
}

// With shift the anchor stays and the selection grows or shrinks to the end; without it both ends
// meet there.
void InputField::MoveToEnd(bool shift)
{
    if (m_ReadOnly)
        return;
    const int32_t target = ValueLength();
    if (shift)
    {
        SetFocusIndex(target);
    }
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(AnchorIndex());
    }
    RefreshLabel();
}

void InputField::MoveToStart(bool shift)
{
    if (m_ReadOnly)
        return;
    if (shift)
    {
        SetFocusIndex(0);
    }
    else
    {
        SetAnchorIndex(0);
        SetFocusIndex(AnchorIndex());
    }
    RefreshLabel();
}

// Moves the focus left by a character or a word, taking the anchor along unless shift is held. The
// target can be -1 at the start of the text; the setters clamp it. The label is refreshed by the
// caller.
void InputField::StepLeft(bool shift, bool word)
{
    if (m_ReadOnly)
        return;
    // Without shift, a selection collapses to its left edge and the key is used up: with
    // characters 2 to 5 selected, the caret lands on 2 and not on 1.
    if (HasSelection() && !shift)
    {
        const int32_t to = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(to);
        SetFocusIndex(to);
        return;
    }
    const int32_t target = word ? PreviousWordStart() : FocusIndex() - 1;
    if (!shift)
        SetAnchorIndex(target);
    SetFocusIndex(target);
}

void InputField::StepRight(bool shift, bool word)
{
    if (m_ReadOnly)
        return;
    // The mirror of StepLeft: the selection collapses to its right edge and the caret moves no
    // further.
    if (HasSelection() && !shift)
    {
        const int32_t to = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(to);
        SetFocusIndex(to);
        return;
    }
    const int32_t target = word ? NextWordStart() : FocusIndex() + 1;
    if (!shift)
        SetAnchorIndex(target);
    SetFocusIndex(target);
}

// Moves a line up, or to the start of the text in a one-line field. Unlike the sideways steps it
// does not stop after collapsing a selection, but goes on from the collapsed position, so one key
// press both drops the selection and moves.
void InputField::StepUp(bool shift, bool toFirstChar)
{
    if (m_ReadOnly)
        return;
    if (HasSelection() && !shift)
    {
        const int32_t to = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(to);
        SetFocusIndex(to);
    }
    const int32_t target = get_isMultiLine() ? CharAbove(FocusIndex(), toFirstChar) : 0;
    if (!shift)
        SetAnchorIndex(target);
    SetFocusIndex(target);
}

void InputField::StepDown(bool shift, bool toLastChar)
{
    if (m_ReadOnly)
        return;
    if (HasSelection() && !shift)
    {
        // Collapses to the lower end of the selection, so the step down starts from its last line.
        const int32_t to = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(to);
        SetFocusIndex(to);
    }
    const int32_t target = get_isMultiLine() ? CharBelow(FocusIndex(), toLastChar) : ValueLength();
    if (!shift)
        SetAnchorIndex(target);
    SetFocusIndex(target);
}

// Looks for the first separator after the character at the caret and returns the position behind
// it. In "ab cd" from 0 the space is found at 2, giving 3; from 3 no separator follows, so the
// result is the length, 5.
int32_t InputField::NextWordStart()
{
    const int32_t length = ValueLength();
    const int32_t from = FocusIndex() + 1;
    if (from >= length)
        return length;
    const std::u16string_view value = m_Text->View();
    const char16_t* separators = s_WordSeparators->Data();
    for (int32_t i = from; i < length; ++i)
        if (std::find(separators, separators + s_WordSeparators->get_Length(), value[size_t(i)]) !=
            separators + s_WordSeparators->get_Length())
            return i + 1;
    return length;
}

int32_t InputField::PreviousWordStart()
{
    // Starting two back skips a separator right before the caret; otherwise a caret at the start
    // of a word would find that separator and stay put. In "ab cd" a caret at 5 goes to 3, and
    // from 3 to 0.
    const int32_t from = FocusIndex() - 2;
    if (from < 0)
        return 0;
    const std::u16string_view value = m_Text->View();
    const char16_t* separators = s_WordSeparators->Data();
    // The composition length can push the index past the value, so the scan starts no later than
    // its last character.
    for (int32_t i = std::min(from, ValueLength() - 1); i >= 0; --i)
        if (std::find(separators, separators + s_WordSeparators->get_Length(), value[size_t(i)]) !=
            separators + s_WordSeparators->get_Length())
            return i + 1;
    return 0;
}

// ---- Line operations -------------------------------------------------------

namespace
{
int32_t LineOfCharIn(TextGenerator* generator, int32_t pos)
{
    TextGenerator::LineList* lines = generator->get_lines();
    const int32_t count = lines->get_Count();
    for (int32_t i = 0; i < count - 1; ++i)
        if (lines->get_Item(i + 1).startCharIdx > pos)
            return i;
    return std::max(0, count - 1);
}
int32_t LineStartIn(TextGenerator* generator, int32_t line)
{
    TextGenerator::LineList* lines = generator->get_lines();
    if (lines->get_Count() == 0)
        return 0;
    return lines->get_Item(std::clamp(line, 0, lines->get_Count() - 1)).startCharIdx;
}
int32_t LineEndIn(TextGenerator* generator, int32_t line)
{
    TextGenerator::LineList* lines = generator->get_lines();
    const int32_t l = std::max(line, 0);
    if (l + 1 < lines->get_Count())
        return lines->get_Item(l + 1).startCharIdx - 1;
    return generator->get_characterCountVisible();
}
} // namespace

// The private generator holds the layout of the whole text, composition included, while the
// label's own holds just the part shown. Scrolling and moving up or down need the former, because
// their target may be outside the label.
TextGenerator* InputField::InputGenerator()
{
    if (m_InputGenerator == nullptr)
        m_InputGenerator = pravik::New<TextGenerator>();
    return m_InputGenerator;
}

int32_t InputField::VisibleCharCount()
{
    return InputGenerator()->get_characterCountVisible();
}

int32_t InputField::LineOfChar(int32_t pos)
{
    return LineOfCharIn(InputGenerator(), pos);
}
int32_t InputField::LineStart(int32_t line)
{
    return LineStartIn(InputGenerator(), line);
}
int32_t InputField::LineEnd(int32_t line)
{
    return LineEndIn(InputGenerator(), line);
}

// Finds the place on the line above that lies under the same horizontal position: the first
// character whose left edge is at or right of the caret's. Positions refer to the full text laid
// out by RefreshLabel, so that has to have run since the last change.
int32_t InputField::CharAbove(int32_t pos, bool toFirstChar)
{
    TextGenerator* g = InputGenerator();
    if (pos > g->get_characterCountVisible())
        return 0;
    const int32_t line = LineOfChar(pos);
    // On the first line there is nothing above; the flag chooses between jumping to the start of
    // the text and staying put.
    if (line <= 0)
        return toFirstChar ? 0 : pos;
    TextGenerator::CharacterList* chars = g->get_characters();
    if (pos >= chars->get_Count())
        return pos;
    const float x = chars->get_Item(pos).cursorPos.x;
    const int32_t end = LineStart(line) - 1;
    for (int32_t i = LineStart(line - 1); i < end && i < chars->get_Count(); ++i)
        if (chars->get_Item(i).cursorPos.x >= x)
            return i;
    // The line above is shorter than the caret's position, so the caret goes to its end. In "hi"
    // and "world" on two lines, moving up from the "d" gives 2, right behind "hi".
    return end;
}

int32_t InputField::CharBelow(int32_t pos, bool toLastChar)
{
    TextGenerator* g = InputGenerator();
    if (pos >= g->get_characterCountVisible())
        return ValueLength();
    const int32_t line = LineOfChar(pos);
    // The last line has nothing below it; with the flag the caret jumps to the end of the text, as
    // it does when it already stands at the end.
    if (line + 1 >= g->get_lineCount())
        return toLastChar ? ValueLength() : pos;
    TextGenerator::CharacterList* chars = g->get_characters();
    if (pos >= chars->get_Count())
        return pos;
    const float x = chars->get_Item(pos).cursorPos.x;
    const int32_t end = LineEnd(line + 1);
    for (int32_t i = LineStart(line + 1); i < end && i < chars->get_Count(); ++i)
        if (chars->get_Item(i).cursorPos.x >= x)
            return i;
    return end;
}

// Maps a height in label space to a line of the shown part. It can return -1 for a point above the
// first line and the line count for one below the last; CharAtPoint turns these into the first and
// last position.
int32_t InputField::LineAtHeight(Vector2 local)
{
    if (!get_isMultiLine() || !IsLive(m_TextView))
        return 0;
    TextGenerator* g = m_TextView->get_textGenerator();
    const float y = local.y * m_TextView->get_pixelsPerUnit();
    float previousBottom = 0.0f;
    TextGenerator::LineList* lines = g->get_lines();
    const int32_t count = lines->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const UILineInfo line = lines->get_Item(i);
        const float top = line.topY;
        // The point is above this line but below the one before, so it lies in the gap and goes to
        // the nearer line. With the previous bottom at 30 and this top at 28, the border is 29:
        // 29.5 gives the previous line and 28.5 this one.
        if (y > top)
            return y > top - 0.5f * (top - previousBottom) ? i - 1 : i;
        const float bottom = top - float(line.height);
        if (y > bottom)
            return i;
        previousBottom = bottom;
    }
    return count;
}

// Returns the character boundary nearest to a point, counted from the first character shown.
// Callers add m_FirstShownChar to get a position in the value.
int32_t InputField::CharAtPoint(Vector2 local)
{
    if (!IsLive(m_TextView))
        return 0;
    TextGenerator* g = m_TextView->get_textGenerator();
    if (g->get_lineCount() == 0)
        return 0;
    const int32_t line = LineAtHeight(local);
    const int32_t visible = g->get_characterCountVisible();
    if (line < 0)
        return 0;
    if (line >= g->get_lineCount())
        return visible;
    const float p = m_TextView->get_pixelsPerUnit();
    TextGenerator::CharacterList* chars = g->get_characters();
    const int32_t end = LineEndIn(g, line);
    for (int32_t i = LineStartIn(g, line); i < end && i < visible; ++i)
    {
        const UICharInfo info = chars->get_Item(i);
        const float cx = info.cursorPos.x / p;
        // Compares the distances to the left and right edges of the character. For one that spans
        // 20 to 30, a point at 24 picks the place before it, while 26 goes on and picks the place
        // after it.
        if (local.x - cx < cx + info.charWidth / p - local.x)
            return i;
    }
    return end;
}

Vector2 InputField::ScreenToLabel(Vector2 screen)
{
    if (!IsLive(m_TextView))
        return screen;
    Canvas* canvas = m_TextView->get_canvas();
    if (!IsLive(canvas))
        return screen;
    Transform* view = m_TextView->get_transform();
    // In this mode the screen point is used as a world position directly, without a camera.
    if (canvas->get_renderMode() == 0)
    {
        const Vector3 local = view->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        return Vector2(local.x, local.y);
    }
    Camera* camera = canvas->get_worldCamera();
    if (!IsLive(camera))
        return Vector2(0, 0);
    // Where the camera's ray meets the plane of the text.
    const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
    const Vector3 normal = view->get_forward();
    const float along = Vector3::Dot(ray.get_direction(), normal);
    // The ray runs parallel to the text's plane and does not meet it, so the division below would
    // have no finite result.
    if (along == 0.0f)
        return Vector2(0, 0);
    // Distance along the ray to the plane. With the camera at z -10 looking along z and the text
    // at z 5, the dot products give 15 and 1, so the point lies 15 along the ray.
    const float distance = Vector3::Dot(view->get_position() - ray.get_origin(), normal) / along;
    const Vector3 local = view->InverseTransformPoint(ray.get_origin() + ray.get_direction() * distance);
    return Vector2(local.x, local.y);
}

// ---- Label ------------------------------------------------------------------

void InputField::RefreshLabel()
{
    // Changing the label below can mark its geometry dirty, which calls this method again through
    // the listener; the flag stops that recursion.
    if (!IsLive(m_TextView) || !IsLive(m_TextView->get_font()) || m_SuppressLabelCallback)
        return;
    m_SuppressLabelCallback = true;
    String* full = m_Text;
    String* composition = Input::get_compositionString();
    if (composition != nullptr && composition->get_Length() > 0)
    {
        // The raw position is used here, because AnchorIndex already includes the composition that
        // is being put in.
        const int32_t at = std::clamp(m_AnchorPos, 0, ValueLength());
        full = String::Concat(m_Text->Substring(0, at), composition, m_Text->Substring(at));
    }
    // One masking character stands for each character of the text, so caret and selection indices
    // mean the same in both strings.
    String* shown =
        m_InputType == InputKind::MaskedEntry ? String::FromChar(m_AsteriskChar, full->get_Length()) : full;
    if (IsLive(m_EmptyHint))
        m_EmptyHint->set_enabled(full->get_Length() == 0);
    // Without focus the range goes back to the beginning of the text, so a field left while
    // scrolled shows its start again.
    if (!m_HasFocus)
    {
        m_FirstShownChar = 0;
        m_ShownEnd = ValueLength();
    }
    if (full->get_Length() > 0)
    {
        const Vector2 extents = m_TextView->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = m_TextView->BuildGenerationSettings(extents);
        settings.layoutFlagA = true; // lay out past the rectangle: scrolling picks the part shown
        InputGenerator()->Populate(shown, settings);
        // Needs the layout from the line before it, as it measures lines and characters there to
        // move the shown range.
        ScrollToCaret(FocusIndex());
        const int32_t end = std::min(m_ShownEnd, shown->get_Length());
        const int32_t first = std::clamp(m_FirstShownChar, 0, end);
        shown = shown->Substring(first, end - first);
        // Restarts the blink period, which keeps the caret visible while the user types or moves
        // it.
        ShowCaret();
    }
    m_TextView->set_text(shown);
    QueueRebuild();
    m_SuppressLabelCallback = false;
}

// Moves the shown range by as little as needed to keep the caret inside it. Whole lines are
// scrolled in a multi-line field and single characters in a one-line field. Positions refer to the
// full text.
void InputField::ScrollToCaret(int32_t caret)
{
    TextGenerator* g = InputGenerator();
    TextGenerator::LineList* lines = g->get_lines();
    const int32_t lineCount = lines->get_Count();
    if (lineCount == 0)
        return;
    const Vector2 extents = g->get_rectExtents().get_size();
    if (get_isMultiLine())
    {
        const int32_t caretLine = LineOfChar(caret);
        if (caret > m_ShownEnd)
        {
            m_ShownEnd = LineEnd(caretLine);
            const UILineInfo at = lines->get_Item(caretLine);
            const float bottom = at.topY - float(at.height);
            int32_t startLine = caretLine;
            while (startLine > 0)
            {
                if (lines->get_Item(startLine - 1).topY - bottom > extents.y)
                    break;
                --startLine;
            }
            m_FirstShownChar = LineStart(startLine);
            return;
        }
        if (caret < m_FirstShownChar)
            m_FirstShownChar = LineStart(caretLine);
        int32_t startLine = LineOfChar(m_FirstShownChar);
        const UILineInfo first = lines->get_Item(startLine);
        const float top = first.topY;
        float bottom = first.topY - float(first.height);
        int32_t endLine = startLine;
        // Extends the range downwards from the first shown line while the height lasts.
        while (endLine < lineCount - 1)
        {
            const UILineInfo next = lines->get_Item(endLine + 1);
            bottom = next.topY - float(next.height);
            if (top - bottom > extents.y)
                break;
            ++endLine;
        }
        m_ShownEnd = LineEnd(endLine);
        // If the loop above stopped early, bottom belongs to the line that did not fit, and a
        // higher start could fit even less. So this runs when the last line was reached, and fills
        // leftover room with earlier lines, for instance after text at the end was deleted.
        while (startLine > 0 && lines->get_Item(startLine - 1).topY - bottom <= extents.y)
            --startLine;
        m_FirstShownChar = LineStart(startLine);
        return;
    }
    TextGenerator::CharacterList* chars = g->get_characters();
    // Rich text may lay out fewer characters than the value holds.
    const int32_t visible = std::min(g->get_characterCountVisible(), chars->get_Count());
    caret = std::min(caret, visible);
    float w = 0.0f;
    m_ShownEnd = std::min(m_ShownEnd, visible);
    // The caret is at or past the right edge of a scrolled range, so it becomes the new end and
    // characters are added to its left while they fit. With characters 10 wide, a width of 50 and
    // the caret at 8, the range becomes 3 to 8.
    if (caret > m_ShownEnd || (caret == m_ShownEnd && m_FirstShownChar > 0))
    {
        m_ShownEnd = caret;
        int32_t first = caret;
        for (int32_t i = caret - 1; i >= 0; --i)
        {
            const float width = chars->get_Item(i).charWidth;
            if (w + width > extents.x)
                break;
            w += width;
            first = i;
        }
        m_FirstShownChar = first;
    }
    else
    {
        // A caret left of the range pulls the start to itself; one inside leaves the start alone.
        // The end is reset and found again below, because character widths may have changed.
        if (caret < m_FirstShownChar)
            m_FirstShownChar = caret;
        m_ShownEnd = m_FirstShownChar;
    }
    // What is left of the budget goes to the characters after the caret.
    while (m_ShownEnd < visible)
    {
        w += chars->get_Item(m_ShownEnd).charWidth;
        if (w > extents.x)
            break;
        ++m_ShownEnd;
    }
}

// ---- Caret drawing ----------------------------------------------------------

void InputField::QueueRebuild()
{
    CanvasRebuildRegistry::QueueForGraphicRebuild(this);
}

Transform* InputField::ElementTransform()
{
    return get_transform();
}

void InputField::RebuildForStage(CanvasRebuildStage stage)
{
    // The caret is measured on the label's finished layout, so other stages are ignored.
    if (stage == CanvasRebuildStage::LateBeforeRender)
        RebuildCaretMesh();
}

// Creates the caret object on first use, then fills its mesh. Nothing is drawn where the platform
// shows its own text line above the keyboard, as the editing is visible there.
void InputField::RebuildCaretMesh()
{
    if (!get_hideMobileInput())
        return;
    if (m_CaretRenderer == nullptr && IsLive(m_TextView))
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* caret = pravik::New<GameObject>(
            String::Concat(get_gameObject()->get_name(), String::New(kCaretSuffix)), types);
        caret->set_hideFlags(HideFlags::DontSave);
        // The caret is a sibling of the label, placed first, so that the selection is drawn behind
        // the text. It sits outside the label's own object because it needs a renderer of its own.
        caret->get_transform()->SetParent(m_TextView->get_transform()->get_parent(), true);
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        m_CaretRect = pravik::Cast<RectTransform>(caret->get_transform());
        m_CaretRenderer = caret->AddComponent<CanvasRenderer>();
        m_CaretRenderer->SetMaterial(Graphic::get_sharedUIMaterial(), Texture2D::get_whiteTexture());
        // A layout group on the parent would otherwise give the caret object a slot of its own and
        // move the label.
        caret->AddComponent<LayoutElement>()->set_excludeFromLayout(true);
        SyncCaretTransform();
    }
    if (m_CaretRenderer == nullptr)
        return;
    if (m_CaretMesh == nullptr)
    {
        m_CaretMesh = pravik::New<Mesh>();
        m_CaretMesh->set_hideFlags(HideFlags::DontSave);
    }
    FillCaretMesh(m_CaretMesh);
    m_CaretRenderer->SetMesh(m_CaretMesh);
}

// Copies the label's placement, since the caret's vertices are given in the label's local space
// and are off as soon as the two rectangles differ. LateUpdate calls this on every frame of touch
// editing, so it compares first and writes nothing when they agree.
void InputField::SyncCaretTransform()
{
    if (!IsLive(m_TextView) || !IsLive(m_CaretRect))
        return;
    RectTransform* text = m_TextView->get_rectTransform();
    RectTransform* caret = m_CaretRect;
    if (caret->get_localPosition() == text->get_localPosition() &&
        caret->get_localRotation() == text->get_localRotation() &&
        caret->get_localScale() == text->get_localScale() &&
        caret->get_anchorMin() == text->get_anchorMin() && caret->get_anchorMax() == text->get_anchorMax() &&
        caret->get_anchoredPosition() == text->get_anchoredPosition() &&
        caret->get_sizeDelta() == text->get_sizeDelta() && caret->get_pivot() == text->get_pivot())
        return;
    caret->set_localPosition(text->get_localPosition());
    caret->set_localRotation(text->get_localRotation());
    caret->set_localScale(text->get_localScale());
    caret->set_anchorMin(text->get_anchorMin());
    caret->set_anchorMax(text->get_anchorMax());
    caret->set_anchoredPosition(text->get_anchoredPosition());
    caret->set_sizeDelta(text->get_sizeDelta());
    caret->set_pivot(text->get_pivot());
}

void InputField::FillCaretMesh(Mesh* mesh)
{
    // Without focus the builder stays empty, and writing it clears a caret or selection left in
    // the mesh.
    auto* builder = pravik::New<VertexHelper>();
    if (m_HasFocus && IsLive(m_TextView))
    {
        const Rect rect = m_TextView->get_rectTransform()->get_rect();
        const Vector2 pivot = UIText::AnchorPivot(m_TextView->get_alignment());
        const Vector2 reference(Mathf::Lerp(rect.get_xMin(), rect.get_xMax(), pivot.x),
                                Mathf::Lerp(rect.get_yMin(), rect.get_yMax(), pivot.y));
        // Repeats the pixel snapping the label applies to its own text, measured at the point of
        // the rectangle the text is aligned to; otherwise the caret could sit part of a pixel
        // beside the glyphs.
        Vector2 offset = m_TextView->PixelSnapPoint(reference) - reference +
                         Vector2(rect.get_width() * pivot.x, rect.get_height() * pivot.y);
        // Keeps just the part of a unit beyond the nearest whole one, from -0.5 up to but not
        // including 0.5: an offset of 2.75 becomes -0.25.
        offset.x -= std::floor(offset.x + 0.5f);
        offset.y -= std::floor(offset.y + 0.5f);
        if (!HasSelection())
            BuildCaret(builder, offset);
        else
            BuildSelection(builder, offset);
    }
    builder->WriteToMesh(mesh);
    builder->Release();
}

// Draws the caret as one thin quad at the left edge of the character behind it. The blink routine
// hides it by clearing m_CaretShown, which leaves the mesh empty.
void InputField::BuildCaret(VertexHelper* builder, Vector2 offset)
{
    if (!m_CaretShown)
        return;
    if (m_CaretVerts == nullptr)
    {
        m_CaretVerts = pravik::Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex v = UIVertex::simpleVert;
            v.uv0 = Vector2(0, 0);
            m_CaretVerts->Data()[i] = v;
        }
    }
    // The label's generator knows just the shown part, so the start of that part is taken off:
    // index 14 in a field scrolled to 10 is character 4 there.
    const int32_t pos = std::max(0, AnchorIndex() - m_FirstShownChar);
    TextGenerator* g = m_TextView->get_textGenerator();
    if (g->get_lineCount() == 0)
        return;
    const float ppu = m_TextView->get_pixelsPerUnit();
    float x = 0.0f;
    if (pos < g->get_characterCount())
        x = g->get_characters()->get_Item(pos).cursorPos.x;
    x /= ppu;
    // A space at the end of a line can push the position beyond the label; the caret then stops at
    // the right edge.
    x = std::min(x, m_TextView->get_rectTransform()->get_rect().get_xMax());
    const UILineInfo line = g->get_lines()->get_Item(LineOfCharIn(g, pos));
    const float top = line.topY / ppu;
    const float h = float(line.height) / ppu;
    const Color32 colour = Color32::op_Implicit(get_caretColour());
    const float thickness = float(m_CaretThickness);
    const Vector2 corners[4] = {Vector2(x, top - h), Vector2(x + thickness, top - h),
                                Vector2(x + thickness, top), Vector2(x, top)};
    const bool shift = offset != Vector2(0, 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& v = m_CaretVerts->Data()[i];
        v.color = colour;
        const Vector2 at = shift ? corners[i] + offset : corners[i];
        v.position = Vector3(at.x, at.y, 0.0f);
    }
    builder->AppendQuad(m_CaretVerts);
    Input::set_compositionCursorPos(Vector2(x, float(Screen::get_height()) - top));
}

// Draws one quad per line touched by the selection. With line starts 0 and 5 and a selection from
// 3 to 8, the first quad covers characters 3 and 4, the second 5 to 7.
void InputField::BuildSelection(VertexHelper* builder, Vector2 offset)
{
    // An end scrolled off to the left would be negative and is held at 0, so the highlight begins
    // with the first character shown.
    const int32_t a = std::max(0, AnchorIndex() - m_FirstShownChar);
    const int32_t b = std::max(0, FocusIndex() - m_FirstShownChar);
    int32_t start = std::min(a, b);
    // From here on the end is inclusive, the last selected character and not the position after
    // it.
    const int32_t end = std::max(a, b) - 1;
    TextGenerator* g = m_TextView->get_textGenerator();
    if (g->get_lineCount() == 0)
        return;
    const float ppu = m_TextView->get_pixelsPerUnit();
    const Rect rect = m_TextView->get_rectTransform()->get_rect();
    int32_t line = LineOfCharIn(g, start);
    int32_t lineEnd = LineEndIn(g, line);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2(0, 0);
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    TextGenerator::CharacterList* chars = g->get_characters();
    TextGenerator::LineList* lines = g->get_lines();
    const int32_t count = g->get_characterCount();
    for (int32_t c = start; c <= end && c < count; ++c)
    {
        // A quad is closed at the end of a line or of the selection; the characters between add
        // nothing, as the quad spans from start to here.
        if (c != lineEnd && c != end)
            continue;
        const UILineInfo info = lines->get_Item(std::clamp(line, 0, lines->get_Count() - 1));
        const Vector2 s(chars->get_Item(start).cursorPos.x / ppu, info.topY / ppu);
        const UICharInfo last = chars->get_Item(c);
        Vector2 e((last.cursorPos.x + last.charWidth) / ppu, s.y - float(info.height) / ppu);
        // A last character whose right edge falls outside the label gives no usable width, so the
        // highlight runs to the label's right edge.
        if (e.x > rect.get_xMax() || e.x < rect.get_xMin())
            e.x = rect.get_xMax();
        const int32_t n = builder->get_vertexCount();
        const Vector2 corners[4] = {Vector2(s.x, e.y), Vector2(e.x, e.y), Vector2(e.x, s.y),
                                    Vector2(s.x, s.y)};
        for (const Vector2& corner : corners)
        {
            const Vector2 at = corner + offset;
            vertex.position = Vector3(at.x, at.y, 0.0f);
            builder->AddVertex(vertex);
        }
        builder->AppendTriangle(n, n + 1, n + 2);
        builder->AppendTriangle(n + 2, n + 3, n);
        start = c + 1;
        ++line;
        lineEnd = LineEndIn(g, line);
    }
}

// ---- Blinking ---------------------------------------------------------------

void InputField::StartBlinking()
{
    if (!m_HasFocus)
        return;
    if (m_BlinkRate > 0.0f)
    {
        if (m_BlinkRoutine == nullptr)
        {
            m_BlinkRoutine = BlinkCaret();
            StartCoroutine(m_BlinkRoutine);
        }
    }
    else
    {
        m_CaretShown = true;
    }
}

// Shows the caret at once and restarts the period from now, so it stays lit for a full half period
// after each key.
void InputField::ShowCaret()
{
    if (!m_HasFocus)
        return;
    m_CaretShown = true;
    m_BlinkStart = Time::get_unscaledTime();
    StartBlinking();
}

pravik::Routine InputField::BlinkCaret()
{
    m_CaretShown = true;
    co_yield nullptr;
    while (m_HasFocus && m_BlinkRate > 0.0f)
    {
        const float period = 1.0f / m_BlinkRate;
        // The caret is lit for the first half of each period. At the default rate of 0.85 a period
        // is about 1.18 seconds, so it shows for 0.59 and hides for as long. Unscaled time keeps
        // it blinking when game time is paused.
        const bool shown = std::fmod(Time::get_unscaledTime() - m_BlinkStart, period) < period * 0.5f;
        if (shown != m_CaretShown)
        {
            m_CaretShown = shown;
            // A selection is drawn without regard to m_CaretShown, so rebuilding its mesh on each
            // blink would change nothing.
            if (!HasSelection())
                QueueRebuild();
        }
        co_yield nullptr;
    }
    // Lets StartBlinking begin a new routine at the next focus; while the field is set, it assumes
    // one is running.
    m_BlinkRoutine = nullptr;
}

// ---- Activation -------------------------------------------------------------

void InputField::BeginEditing()
{
    if (!IsLive(m_TextView) || !IsLive(m_TextView->get_font()) || !IsActiveAndEnabled() || !CanInteract())
        return;
    // The field still has focus but its keyboard was put away: it is brought back with the current
    // value.
    if (m_HasFocus && m_Keyboard != nullptr && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ActivateNextFrame = true;
}

void InputField::LateUpdate()
{
    if (m_ActivateNextFrame)
    {
        // Cleared before editing starts, because selecting the object inside StartEditingNow can
        // lead back to BeginEditing and set it again. That late request is harmless, as m_HasFocus
        // is true by the time it is read.
        m_ActivateNextFrame = false;
        if (!m_HasFocus)
            StartEditingNow();
        return;
    }
    if (!TouchScreenKeyboard::get_isSupported() || !m_HasFocus)
        return;
    SyncCaretTransform();
    KeyboardStep();
}

// Takes the focus. Without a live event system nothing happens and the request is lost, since the
// flag has been cleared already.
void InputField::StartEditingNow()
{
    EventSystem* system = EventSystem::get_Active();
    if (!IsLive(system))
        return;
    if (system->get_currentSelection() != get_gameObject())
        system->SetSelection(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        TouchScreenKeyboard::set_hideInput(get_hideMobileInput());
        // A masked entry is opened as secure and with correction off, whatever else is set.
        const bool masked = m_InputType == InputKind::MaskedEntry;
        m_Keyboard = TouchScreenKeyboard::Open(m_Text, static_cast<TouchScreenKeyboardType>(m_KeyboardType),
                                               masked ? false : m_InputType == InputKind::CorrectedEntry,
                                               get_isMultiLine(), masked);
        // Touch editing begins with the caret at the end, editing in place with the whole text
        // selected, so the first key replaces it unless the user moves first.
        MoveToEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    m_HasFocus = true;
    // Kept so that a cancelled edit can be undone by EndEditing.
    m_ValueAtActivation = m_Text;
    m_WasCancelled = false;
    ShowCaret();
    RefreshLabel();
}

// Gives up the focus and reports the value. It is reached from keys, deselection, the touch
// keyboard and OnDisable, and the check on m_HasFocus makes a repeated call do nothing.
void InputField::EndEditing()
{
    if (!m_HasFocus)
        return;
    // Reset ahead of the transitions that follow, so that ApplyStateTransition stops holding the
    // field in the highlighted state.
    m_FocusTransitionDone = false;
    m_HasFocus = false;
    if (IsLive(m_EmptyHint))
        m_EmptyHint->set_enabled(ValueLength() == 0);
    if (IsLive(m_TextView) && CanInteract())
    {
        // Puts back the value from the start of the edit. It goes through the normal setter, so
        // listeners are told of the change, and it is done before the keyboard is released so that
        // this too gets the old text.
        if (m_WasCancelled)
            set_textValue(m_ValueAtActivation);
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        m_AnchorPos = m_FocusPos = 0;
        // Raised for each way of ending the edit, so losing focus and cancelling count too; after
        // a cancel the listeners receive the restored text.
        RaiseSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    QueueRebuild();
}

// Copies the touch keyboard's text into the value once per frame and ends the edit when the
// keyboard is finished, closed or cancelled.
void InputField::KeyboardStep()
{
    // The keyboard went away without reporting through the check at the end of this method; its
    // last text is taken before the edit ends.
    if (m_Keyboard == nullptr || !m_Keyboard->get_active())
    {
        if (m_Keyboard != nullptr)
        {
            if (!m_ReadOnly)
                set_textValue(m_Keyboard->get_text());
            if (m_Keyboard->get_wasCanceled())
                m_WasCancelled = true;
        }
        OnDeselect(nullptr);
        return;
    }
    String* typed = m_Keyboard->get_text();
    if (!String::Equals(typed, m_Text))
    {
        if (m_ReadOnly)
        {
            // The keyboard lets the user type even if the field is read-only, so its text is put
            // back to the value.
            m_Keyboard->set_text(m_Text);
        }
        else
        {
            m_Text = String::Empty();
            const std::u16string chars(typed->View());
            std::u16string built;
            for (char16_t c : chars)
            {
                // Carriage return and character 3 are treated as a line break, as HandleKey does
                // for keys.
                if (c == u'\r' || c == 3)
                    c = u'\n';
                if (m_OnValidateInput != nullptr)
                    c = m_OnValidateInput->Invoke(NewString(built), int32_t(built.size()), c);
                else if (m_Validation != InputValidation::NoCheck)
                    c = ValidateChar(NewString(built), int32_t(built.size()), c);
                // In this mode a line break finishes the edit: "ab", a break and "cd" store "ab".
                // The check follows validation, so a validator that refuses the break also
                // prevents the submit.
                if (m_LineMode == InputLineMode::ManyLinesSubmit && c == u'\n')
                {
                    StoreValue(built);
                    m_Keyboard->set_text(m_Text);
                    OnDeselect(nullptr);
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            // Here the limit is applied after filtering: with a limit of 4 and IntegerChars,
            // "12a345" is filtered to "12345" and cut to "1234".
            if (m_CharacterLimit > 0 && int32_t(built.size()) > m_CharacterLimit)
                built.resize(size_t(m_CharacterLimit));
            StoreValue(built);
            m_FocusPos = m_AnchorPos = ValueLength();
            // If the filter changed anything, the keyboard is given the result; otherwise its text
            // would differ from the value again on the next frame.
            if (!String::Equals(m_Text, typed))
                m_Keyboard->set_text(m_Text);
            RaiseValueChanged();
            RefreshLabel();
        }
    }
    if (m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCancelled = true;
        OnDeselect(nullptr);
    }
}

// ---- Keys ------------------------------------------------------------------

EditOutcome InputField::HandleKey(Event* event)
{
    const int32_t modifiers = static_cast<int32_t>(event->get_modifiers());
    const int32_t ctrlBit = IsOneOf(PlatformCode(), kCommandKeyPlatforms) ? int32_t(EventModifiers::Command)
                                                                          : int32_t(EventModifiers::Control);
    const bool ctrl = (modifiers & ctrlBit) != 0;
    const bool shift = (modifiers & int32_t(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & int32_t(EventModifiers::Alt)) != 0;
    // Shift or Alt turns the shortcut off, so a key combination that produces a character, as
    // AltGr does on some keyboards, still types it.
    const bool ctrlOnly = ctrl && !shift && !alt;
    const int32_t key = static_cast<int32_t>(event->get_keyCode());
    switch (key)
    {
    case 8:
        DeleteBackward();
        return EditOutcome::KeepEditing;
    case 13:
    case 271:
        // Return ends the edit in the one-line mode and in ManyLinesSubmit; in ManyLines it goes
        // on below and is inserted as a line break.
        if (m_LineMode != InputLineMode::ManyLines)
            return EditOutcome::StopEditing;
        break; // a character of the text
    case 27:
        // Just marks the edit as cancelled; EndEditing, which the caller runs next, restores the
        // value.
        m_WasCancelled = true;
        return EditOutcome::StopEditing;
    case 127:
        DeleteForward();
        return EditOutcome::KeepEditing;
    case 273:
        StepUp(shift, true);
        return EditOutcome::KeepEditing;
    case 274:
        StepDown(shift, true);
        return EditOutcome::KeepEditing;
    case 275:
        StepRight(shift, ctrl);
        return EditOutcome::KeepEditing;
    case 276:
        StepLeft(shift, ctrl);
        return EditOutcome::KeepEditing;
    case 278:
        MoveToStart(shift);
        return EditOutcome::KeepEditing;
    case 279:
        MoveToEnd(shift);
        return EditOutcome::KeepEditing;
    case 97:
        // Without the modifier this is an ordinary letter and is typed further down.
        if (ctrlOnly)
        {
            SelectAll();
            return EditOutcome::KeepEditing;
        }
        break;
    case 99:
    case 120:
        if (ctrlOnly)
        {
            // A masked entry gives nothing away through the copy buffer.
            set_clipboardText(m_InputType != InputKind::MaskedEntry ? SelectedText() : String::Empty());
            if (key == 120)
            {
                DeleteSelection();
                RaiseValueChanged();
                RefreshLabel();
            }
            return EditOutcome::KeepEditing;
        }
        break;
    case 118:
        if (ctrlOnly)
        {
            TypeText(get_clipboardText());
            return EditOutcome::KeepEditing;
        }
        break;
    default:
        break;
    }
    char16_t c = event->get_character();
    // A one-line field swallows tab and line breaks typed as characters, so they do not reach the
    // text.
    if (m_LineMode == InputLineMode::OneLine && (c == u'\t' || c == u'\n' || c == u'\r'))
        return EditOutcome::KeepEditing;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (FontHasChar(c))
        TypeChar(c);
    // An event without a character during a composition means the composition may have changed;
    // the label has to show it although m_Text is the same.
    if (c == 0 && CompositionLength() > 0)
        RefreshLabel();
    return EditOutcome::KeepEditing;
}

// Handles all key events waiting since the last update while the field is selected. One event
// object is reused for the whole queue, so HandleKey must not keep it.
void InputField::OnUpdateSelected(UIEventData* eventData)
{
    if (!m_HasFocus)
        return;
    bool consumed = false;
    while (Event::PopEvent(m_EventBuffer))
    {
        const EventType raw = m_EventBuffer->get_rawType();
        if (raw == EventType::KeyDown)
        {
            consumed = true;
            if (HandleKey(m_EventBuffer) == EditOutcome::StopEditing)
            {
                EndEditing();
                // Keys queued behind the one that ended the edit are left in the queue and not
                // typed into a field without focus.
                break;
            }
        }
        else if ((raw == EventType::ValidateCommand || raw == EventType::ExecuteCommand) &&
                 String::ToUtf8(m_EventBuffer->get_commandName()) == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh covers all the events handled above, which is why the step, insert and select
    // methods can leave the label alone.
    if (consumed)
        RefreshLabel();
    eventData->MarkUsed();
}

// ---- Pointer and selection --------------------------------------------------

bool InputField::CanDrag(PointerData* eventData)
{
    return IsActiveAndEnabled() && CanInteract() && eventData->get_pointerButton() == PointerButton::Left &&
           IsLive(m_TextView) && m_Keyboard == nullptr;
}

Vector2 InputField::LocalPointOf(PointerData* eventData)
{
    Vector2 local(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        m_TextView->get_rectTransform(), eventData->get_pointerPosition(), eventData->PressCamera(), local);
    return local;
}

// Selects the field, and places the caret if it was already being edited. The first press just
// brings the focus, which arrives in LateUpdate, so it does not disturb the selection that editing
// starts with.
void InputField::OnPointerDown(PointerData* eventData)
{
    if (!CanDrag(eventData))
        return;
    EventSystem* system = EventSystem::get_Active();
    if (IsLive(system))
        system->SetSelection(get_gameObject(), eventData);
    const bool hadFocus = m_HasFocus;
    Selectable::OnPointerDown(eventData);
    // With a touch keyboard a press opens it through OnSelect and does not place the caret.
    if (TouchScreenKeyboard::get_isSupported() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocus)
    {
        // CharAtPoint counts from the first character shown, so the scroll position is added to
        // get an index in the value.
        const int32_t at = m_FirstShownChar + CharAtPoint(LocalPointOf(eventData));
        SetAnchorIndex(at);
        SetFocusIndex(at);
    }
    RefreshLabel();
    eventData->MarkUsed();
}

void InputField::OnBeginDrag(PointerData* eventData)
{
    if (CanDrag(eventData))
        m_DragActive = true;
}
void InputField::OnEndDrag(PointerData* eventData)
{
    if (CanDrag(eventData))
        m_DragActive = false;
}

// Moves the focus end under the pointer while the anchor stays where the press put it, which is
// what makes the selection. Leaving the label starts a routine that keeps scrolling.
void InputField::OnDrag(PointerData* eventData)
{
    if (!CanDrag(eventData))
        return;
    const Vector2 local = LocalPointOf(eventData);
    SetFocusIndex(CharAtPoint(local) + m_FirstShownChar);
    QueueRebuild();
    m_DragOutside = !RectTransformUtility::RectangleContainsScreenPoint(
        m_TextView->get_rectTransform(), eventData->get_pointerPosition(), eventData->PressCamera());
    // Drag events can arrive many times outside the label; the check keeps it to one scrolling
    // routine.
    if (m_DragOutside && m_DragRoutine == nullptr)
    {
        m_DragRoutine = DragScroll(eventData);
        StartCoroutine(m_DragRoutine);
    }
    eventData->MarkUsed();
}

// Extends the selection step by step while the pointer is held outside the label, even when it
// does not move. It ends when the drag ends or the pointer is back inside, both of which are
// reported through the flags.
pravik::Routine InputField::DragScroll(PointerData* eventData)
{
    while (m_DragActive && m_DragOutside && IsLive(m_TextView))
    {
        // Read again on each pass, so the direction follows the pointer as it is now and not where
        // it left the label.
        const Vector2 local = LocalPointOf(eventData);
        const Rect rect = m_TextView->get_rectTransform()->get_rect();
        if (get_isMultiLine())
        {
            if (local.y > rect.get_yMax())
                StepUp(true, true);
            else if (local.y < rect.get_yMin())
                StepDown(true, true);
        }
        else
        {
            if (local.x < rect.get_xMin())
                StepLeft(true, false);
            else if (local.x > rect.get_xMax())
                StepRight(true, false);
        }
        RefreshLabel();
        // Line steps wait twice as long as character steps, since each of them moves much further
        // through the text.
        co_yield pravik::New<WaitForSeconds>(get_isMultiLine() ? 0.1f : 0.05f);
    }
    m_DragRoutine = nullptr;
}

void InputField::OnPointerClick(PointerData* eventData)
{
    if (eventData->get_pointerButton() != PointerButton::Left)
        return;
    BeginEditing();
}

// Selection by pointer, keys or code also begins editing, except on the platform ActivatesOnSelect
// rules out.
void InputField::OnSelect(UIEventData* eventData)
{
    Selectable::OnSelect(eventData);
    if (ActivatesOnSelect())
        BeginEditing();
}

// Ends the edit before the base class handles the deselection, so its transition runs with
// m_FocusTransitionDone already reset. KeyboardStep passes null here, so the event data must not
// be read.
void InputField::OnDeselect(UIEventData* eventData)
{
    EndEditing();
    Selectable::OnDeselect(eventData);
}

void InputField::OnSubmit(UIEventData*)
{
    if (!IsActiveAndEnabled() || !CanInteract() || m_HasFocus)
        return;
    // Focus is taken in LateUpdate and not at once, so the key that submitted is not also typed
    // into the field in the same call.
    m_ActivateNextFrame = true;
}

// The first press is shown as pressed; from then on the field stays highlighted whatever state is
// asked for, until EndEditing clears the flag. This keeps a field that is being edited visibly
// active.
void InputField::ApplyStateTransition(InteractionState state, bool instant)
{
    if (m_FocusTransitionDone)
        state = InteractionState::Highlighted;
    else if (state == InteractionState::Pressed)
        m_FocusTransitionDone = true;
    Selectable::ApplyStateTransition(state, instant);
}

// ---- Enable and disable -----------------------------------------------------

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // Stored data may leave the value null, while the code below and the editing methods call it
    // without a check.
    if (m_Text == nullptr)
        m_Text = String::Empty();
    m_FirstShownChar = 0;
    m_ShownEnd = ValueLength();
    if (m_CaretRenderer != nullptr)
        m_CaretRenderer->SetMaterial(Graphic::get_sharedUIMaterial(), Texture2D::get_whiteTexture());
    if (IsLive(m_TextView))
    {
        // The label tells the field when its geometry changes, so that the shown part and the
        // caret are worked out again, for example after a resize.
        m_TextView->AddGeometryDirtyListener(m_QueueRebuildListener);
        m_TextView->AddGeometryDirtyListener(m_RefreshLabelListener);
        RefreshLabel();
    }
}

void InputField::OnDisable()
{
    // A blink routine stopped from outside does not reach its last line, which clears this field;
    // left set, it would keep StartBlinking from starting another.
    m_BlinkRoutine = nullptr;
    // Done first, while the label and the caret still exist, because ending the edit may restore
    // the value and raise events.
    EndEditing();
    if (IsLive(m_TextView))
    {
        m_TextView->RemoveGeometryDirtyListener(m_QueueRebuildListener);
        m_TextView->RemoveGeometryDirtyListener(m_RefreshLabelListener);
    }
    // EndEditing has just queued a rebuild, so the removal has to come after it; a rebuild of a
    // disabled field would create the caret mesh again.
    CanvasRebuildRegistry::RemoveFromRebuildQueues(this);
    if (IsLive(m_CaretRenderer))
        m_CaretRenderer->Clear();
    // The mesh was created by this field and is not saved with the scene, so it is destroyed here.
    // RebuildCaretMesh makes a new one when the pointer is null.
    if (m_CaretMesh != nullptr)
        Object::DestroyImmediate(m_CaretMesh);
    m_CaretMesh = nullptr;
    Selectable::OnDisable();
}

} // namespace TavroEngine::UI
