/*
 * Holds a line of text and shows it in a label, masked if asked and trimmed to the field's width,
 * or shows a placeholder while it is empty. Focus subscribes PollTypedText to the manager's input
 * pass and may open a touch keyboard that KeyboardLoop follows; Unfocus undoes both. Text from
 * either source passes through set_Text, which limits it, redraws and moves the caret but
 * announces nothing; PollTypedText calls AnnounceChange itself. The flag listening stands for the
 * input subscription and also keeps the placeholder away, so it must change together with the add
 * or remove.
 */
#include "game/toolkit2d/ui/px2dUITextInput.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

pravik::FieldInfo kUITextInputFields[] = {
    PRAVIK_FIELD(px2dUITextInput, inputItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, textLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, placeholderLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, idleStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, focusStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, caretObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, fieldWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, maxLength, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, placeholderText, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, maskCharacters, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, maskText, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, textLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, focused, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, started, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, anyPressHooked, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, keyboard, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, listening, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, placeholderShown, kRunTime),
    PRAVIK_FIELD(px2dUITextInput, changeMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, text, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITextInput, TextChanged, kRunTime),
};
pravik::MethodInfo kInputMethods[] = {
    PRAVIK_CTOR(px2dUITextInput, kPublicMethod),
    PRAVIK_METHOD(px2dUITextInput, get_Text, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, set_Text, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, IsFocused, kPublicMethod),
    PRAVIK_METHOD(px2dUITextInput, SetFocus, kPublicMethod),
    PRAVIK_METHOD(px2dUITextInput, get_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, set_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, get_TextLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, set_TextLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, add_TextChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, remove_TextChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUITextInput, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUITextInput, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUITextInput, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUITextInput, KeyboardLoop, kPrivateMethod),
};

#define POLL_HANDLER pravik::NewDelegate<System::Action, &px2dUITextInput::PollTypedText>(this)
#define ANY_PRESS_HANDLER pravik::NewDelegate<System::Action, &px2dUITextInput::OnAnyPressBegan>(this)
#define CLICK_HANDLER pravik::NewDelegate<System::Action, &px2dUITextInput::OnItemClicked>(this)
#define RESHAPE_HANDLER pravik::NewDelegate<px2dUIReshapeHandler, &px2dUITextInput::OnLayoutReshaped>(this)
} // namespace

PRAVIK_DEFINE_CLASS(px2dUITextInput, {.image = kGameImage,
                                      .name = "px2dUITextInput",
                                      .fields = kUITextInputFields,
                                      .methods = kInputMethods});

void px2dUITextInput::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    fieldWidth = 1.0f;
    maxLength = 30;
    maskText = String::New(kDefaultMask);
    text = String::Empty();
}

// ---- life cycle

void px2dUITextInput::Start()
{
    // Until this is set, OnEnable leaves the press event alone; afterwards each enabling hooks it
    // again, with anyPressHooked guarding against a second hook.
    started = true;
    if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
        manager->add_AnyPressBegan(ANY_PRESS_HANDLER);
    anyPressHooked = true;
}

void px2dUITextInput::OnEnable()
{
    if (started && !anyPressHooked)
    {
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->add_AnyPressBegan(ANY_PRESS_HANDLER);
        anyPressHooked = true;
    }
    if (Live(textLayout))
        textLayout->add_Reshaped(RESHAPE_HANDLER);
    if (Live(inputItem))
        inputItem->add_Clicked(CLICK_HANDLER);
}

void px2dUITextInput::OnDisable()
{
    if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
    {
        manager->remove_AnyPressBegan(ANY_PRESS_HANDLER);
        if (listening)
            manager->remove_InputProcessed(POLL_HANDLER);
    }
    anyPressHooked = false;
    if (Live(inputItem))
        inputItem->remove_Clicked(CLICK_HANDLER);
    listening = false;
    if (Live(textLayout))
        textLayout->remove_Reshaped(RESHAPE_HANDLER);
}

// ---- text and its display

void px2dUITextInput::set_Text(String* value)
{
    if (value == nullptr)
        value = String::Empty();
    // Equal text returns before anything is redrawn; OnLayoutReshaped empties text first to get
    // past this test.
    if (String::Equals(value, text))
        return;
    // Keeps the first maxLength characters: with a limit of 5, "abcdefg" becomes "abcde". A
    // negative limit counts as 0 and leaves the empty string.
    text = value->Length() > maxLength ? value->Substring(0, maxLength < 0 ? 0 : maxLength) : value;
    FormatForDisplay(text);
    if (focused)
        PlaceCaret();
}

float px2dUITextInput::LabelHalfWidth(px2dTextMesh* label)
{
    auto* renderer = label->GetComponent<TavroEngine::Renderer>();
    return Live(renderer) ? renderer->get_bounds().get_extents().x : 0.0f;
}

// Works only on what is shown and leaves text unchanged, so characters masked or cut from view are
// still stored.
void px2dUITextInput::FormatForDisplay(String* shown)
{
    if (maskCharacters)
    {
        const char16_t mask = String::IsNullOrEmpty(maskText) ? u'*' : maskText->Chars()[0];
        shown = String::FromChar(mask, shown->Length());
    }
    if (Live(textLabel))
        for (;;)
        {
            // The commit must come before the measuring, since the width is read from the
            // renderer's bounds for the text just set. Characters are dropped from the front until
            // the rest fits, so the end being typed stays visible: in a field of width 1 a half
            // width of 0.6 is too wide (1.2) and 0.48 fits (0.96). An empty string ends the loop
            // at any width.
            textLabel->SetText(shown);
            px2dCommitQueue::CommitAll();
            const float w = LabelHalfWidth(textLabel);
            if (!(fieldWidth < 2.0f * w) || shown->Length() == 0)
                break;
            shown = shown->Substring(1);
        }
    // While listening, an empty field keeps its placeholder hidden, so that the text label is
    // active for the first typed character.
    if (shown->Length() != 0 || listening)
        HidePlaceholder();
    else
        ShowPlaceholder();
}

void px2dUITextInput::ShowPlaceholder()
{
    if (placeholderShown)
        return;
    placeholderShown = true;
    if (Live(placeholderLabel))
    {
        placeholderLabel->SetText(placeholderText != nullptr ? placeholderText : String::Empty());
        px2dCommitQueue::CommitAll();
        placeholderLabel->get_gameObject()->SetActive(true);
    }
    if (Live(textLabel))
        textLabel->get_gameObject()->SetActive(false);
}

void px2dUITextInput::HidePlaceholder()
{
    if (!placeholderShown)
        return;
    placeholderShown = false;
    if (Live(placeholderLabel))
        placeholderLabel->get_gameObject()->SetActive(false);
    if (Live(textLabel))
        textLabel->get_gameObject()->SetActive(true);
}

void px2dUITextInput::ShowFocusState()
{
    if (Live(idleStateObject))
        idleStateObject->SetActive(!focused);
    if (Live(focusStateObject))
        focusStateObject->SetActive(focused);
    if (Live(caretObject))
        caretObject->SetActive(focused);
}

// First sets the flag to the opposite of what is wanted, because HidePlaceholder and
// ShowPlaceholder return early when it already agrees. This way the objects are switched whatever
// state they were left in.
void px2dUITextInput::RefreshView()
{
    ShowFocusState();
    if (text->Length() != 0 || listening)
    {
        placeholderShown = true;
        HidePlaceholder();
    }
    else
    {
        placeholderShown = false;
        ShowPlaceholder();
    }
}

void px2dUITextInput::PlaceCaret()
{
    if (!Live(textLabel) || !Live(caretObject))
        return;
    float sign = 1.0f, pad = 0.002f;
    // The remainder tells where the text lies relative to the label's position. With 0 the factor
    // 2 turns the half width into the full one: a half width of 0.3 gives 2 * (0.002 + 0.3) =
    // 0.604. With 1 the factor stays 1 and the offset is 0.302.
    switch (textLabel->GetAnchor() % 3)
    {
    case 0:
        sign = 2.0f;
        break;
    case 2:
        sign = -2.0f;
        pad = 0.012f;
        break;
    default:
        break;
    }
    // The advance of a space at the end is taken from the font and added to the measured width.
    // Half of it goes into pad, matching the half width: an advance of 0.1 at scale 1 adds 0.05,
    // which a factor of 2 turns back into 0.1. Without a glyph for the space, pad stays as it is.
    if (text->EndsWith(String::New(kTrailingSpace)))
    {
        px2dFontData* font = Live(textLabel->GetFont()) ? textLabel->GetFont()->GetResolved() : nullptr;
        px2dGlyph* space = nullptr;
        if (font != nullptr)
        {
            if (font->useGlyphLookup && font->glyphLookup != nullptr)
                font->glyphLookup->TryGetValue(32, &space);
            else if (font->glyphTable != nullptr && font->glyphTable->Length() > 32)
                space = font->glyphTable->Data()[32];
        }
        if (space != nullptr)
            pad += space->stepX * textLabel->GetScale().x * 0.5f;
    }
    TavroEngine::Transform* caret = caretObject->get_transform();
    const Vector3 own = caret->get_localPosition();
    const float x =
        textLabel->get_transform()->get_localPosition().x + sign * (pad + LabelHalfWidth(textLabel));
    caret->set_localPosition(Vector3(x, own.y, own.z));
}

// ---- focus

void px2dUITextInput::SetFocus(bool value)
{
    if (value && !focused)
        Focus();
    else if (!value && focused)
        Unfocus();
}

void px2dUITextInput::Focus()
{
    if (text->Length() == 0)
        HidePlaceholder();
    focused = true;
    if (!listening)
        px2dUIManager::get_Instance()->add_InputProcessed(POLL_HANDLER);
    // Set before the keyboard opens, so that an empty text arriving from it does not bring the
    // placeholder back.
    listening = true;
    ShowFocusState();
    PlaceCaret();
    // With the values 7 and 0 no touch keyboard is opened, and typed input comes from
    // PollTypedText alone.
    const int32_t platform = int32_t(TavroEngine::Application::get_platform());
    if (platform == 7 || platform == 0)
        return;
    using TavroEngine::TouchScreenKeyboard;
    TouchScreenKeyboard::set_hideInput(true);
    // The keyboard starts with the present text, because KeyboardLoop copies the keyboard's text
    // back into the field and an empty start would erase it.
    keyboard = TouchScreenKeyboard::Open(text, TavroEngine::TouchScreenKeyboardType::Default, false, false,
                                         maskCharacters, false);
    // A keyboard is active from its opening on; one that is not was never
    // shown by the platform, and its empty text would wipe the field.
    if (!keyboard->get_active())
    {
        keyboard = nullptr;
        return;
    }
    StartCoroutine(KeyboardLoop());
}

// Undoes Focus. Setting keyboard to null also ends KeyboardLoop at its next test, after which it
// copies no more text.
void px2dUITextInput::Unfocus()
{
    if (text->Length() == 0)
        ShowPlaceholder();
    focused = false;
    if (listening)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(POLL_HANDLER);
    listening = false;
    ShowFocusState();
    if (keyboard != nullptr && !keyboard->get_done())
        keyboard->set_active(false);
    keyboard = nullptr;
}

// Copies the keyboard's text at each resumption while it is open. The copy after the loop picks up
// what was entered since the last one; then the field loses focus, unless Unfocus has already run
// and cleared the keyboard.
pravik::Routine px2dUITextInput::KeyboardLoop()
{
    while (keyboard != nullptr && !keyboard->get_done() && keyboard->get_active())
    {
        set_Text(keyboard->get_text());
        co_yield nullptr;
    }
    if (keyboard != nullptr)
        set_Text(keyboard->get_text());
    if (focused)
        Unfocus();
}

void px2dUITextInput::AnnounceChange()
{
    if (TextChanged != nullptr)
        TextChanged->Invoke(this);
    TavroEngine::GameObject* target = get_MessageTarget();
    if (Live(target) && !String::IsNullOrEmpty(changeMessage))
        target->SendMessage(changeMessage, this, TavroEngine::SendMessageOptions::RequireReceiver);
}

// Runs on each input pass while listening. The typed characters are applied to a copy, and
// set_Text receives the finished result once: with "ab" and an input of one deletion followed by
// "c" it gets "ac".
void px2dUITextInput::PollTypedText()
{
    std::u16string typed(text->View());
    bool changed = false;
    String* input = TavroEngine::Input::get_inputString();
    const int32_t count = input != nullptr ? input->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t c = input->Chars()[i];
        if (c == kDeletion)
        {
            if (!typed.empty())
                typed.pop_back();
            changed = true;
        }
        else if (c == kLineEnd || c == kReturn || c == kTab || c == kEscape)
            continue;
        else
        {
            typed.push_back(c);
            changed = true;
        }
    }
    String* newText = String::NewUtf16(typed.data(), int32_t(typed.size()));
    if (keyboard != nullptr)
    {
        String* shown = keyboard->get_text();
        if (shown == nullptr)
            return;
        // Tells which side changed. If the keyboard shows "abc" while the field holds "ab", the
        // field takes "abc"; if they agree and characters were typed, the typed result is taken;
        // if neither changed, nothing is announced.
        const bool same = String::Equals(shown, text);
        if (same && !changed)
            return;
        set_Text(same ? newText : shown); // the keyboard wins when both changed
        AnnounceChange();
        return;
    }
    // Without a keyboard the typed characters are all the field gets.
    if (!changed)
        return;
    set_Text(newText);
    AnnounceChange();
}

void px2dUITextInput::OnAnyPressBegan()
{
    // A press on the field's own item must not end the focus, or clicking into a focused field
    // would close it; a press elsewhere does.
    if (focused && px2dUIManager::get_Instance()->HeldItem() != inputItem)
        Unfocus();
}

void px2dUITextInput::OnItemClicked()
{
    if (!focused)
        Focus();
}

void px2dUITextInput::OnLayoutReshaped(Vector3 minDelta, Vector3 maxDelta)
{
    // The width changes by the difference of the two edge movements: 1 with deltas of -0.1 and 0.2
    // becomes 1.3.
    fieldWidth += maxDelta.x - minDelta.x;
    String* old = text;
    // Emptied so that set_Text sees a difference and redraws the text trimmed to the new width;
    // old holds the value meanwhile.
    text = String::Empty();
    set_Text(old);
}

// ---- target and layout

TavroEngine::GameObject* px2dUITextInput::get_MessageTarget()
{
    return Live(inputItem) ? inputItem->GetMessageTarget() : nullptr;
}

void px2dUITextInput::set_MessageTarget(TavroEngine::GameObject* value)
{
    if (Live(inputItem) && inputItem->GetMessageTarget() != value)
        inputItem->SetMessageTarget(value);
}

// The old layout is left before the new one is joined; still attached, it would go on adding to
// fieldWidth.
void px2dUITextInput::set_TextLayout(px2dUILayout* value)
{
    if (value == textLayout)
        return;
    if (Live(textLayout))
        textLayout->remove_Reshaped(RESHAPE_HANDLER);
    textLayout = value;
    if (Live(textLayout))
        textLayout->add_Reshaped(RESHAPE_HANDLER);
}

} // namespace game

#undef POLL_HANDLER
#undef ANY_PRESS_HANDLER
#undef CLICK_HANDLER
#undef RESHAPE_HANDLER
