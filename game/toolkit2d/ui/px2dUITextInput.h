#pragma once
// px2dUITextInput: a one-line text field of toolkit parts: a clickable
// item, a text mesh for the text and one for a placeholder, idle and
// focused state objects and a caret. A click focuses it: the platform's
// on-screen keyboard opens (none on the desktop platforms 0 and 7) and its
// text is copied each frame, and the frame's typed characters are applied.
// Long text loses leading characters until it fits the field's width;
// characters can be masked; the length is capped; a press elsewhere takes the
// focus away. Typed and keyboard text is outside input: it is cut to
// maxLength, and line ends, tabs and escapes are passed over.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dUITextInput;
using px2dUITextInputHandler = System::ActionOf<px2dUITextInput*>;

class px2dUITextInput final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUITextInput, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kDefaultMask = "*";
    static constexpr char16_t kDeletion = u'\b';
    static constexpr char16_t kLineEnd = u'\n';
    static constexpr char16_t kReturn = u'\r';
    static constexpr char16_t kTab = 9;
    static constexpr char16_t kEscape = 27;
    static constexpr const char* kTrailingSpace = " ";

    void Ctor();

    System::String* get_Text() { return text; }
    // Cut to maxLength; shown clipped (and masked) at once.
    void set_Text(System::String* value);
    bool IsFocused() { return focused; }
    void SetFocus(bool value);
    TavroEngine::GameObject* get_MessageTarget();
    void set_MessageTarget(TavroEngine::GameObject* value);
    px2dUILayout* get_TextLayout() { return textLayout; }
    void set_TextLayout(px2dUILayout* value);

    void Focus();
    void Unfocus();
    // Leading characters are dropped until the label fits fieldWidth.
    void FormatForDisplay(System::String* shown);
    void ShowPlaceholder();
    void HidePlaceholder();
    void ShowFocusState();
    void RefreshView();
    void PlaceCaret();

    void add_TextChanged(px2dUITextInputHandler* handler) { pravik::EventAdd(TextChanged, handler); }
    void remove_TextChanged(px2dUITextInputHandler* handler) { pravik::EventRemove(TextChanged, handler); }

    // Engine messages.
    void Start();
    void OnEnable();
    void OnDisable();
    // Handlers.
    void PollTypedText();
    void OnAnyPressBegan();
    void OnItemClicked();
    void OnLayoutReshaped(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta);
    pravik::Routine KeyboardLoop();

    px2dUIItem* inputItem;
    px2dTextMesh* textLabel;
    px2dTextMesh* placeholderLabel;
    TavroEngine::GameObject* idleStateObject;
    TavroEngine::GameObject* focusStateObject;
    TavroEngine::GameObject* caretObject;
    float fieldWidth;
    int32_t maxLength;
    System::String* placeholderText;
    bool maskCharacters;
    System::String* maskText;
    px2dUILayout* textLayout;
    bool focused;
    bool started;
    bool anyPressHooked;
    TavroEngine::TouchScreenKeyboard* keyboard;
    bool listening;
    bool placeholderShown;
    System::String* changeMessage;
    System::String* text;
    px2dUITextInputHandler* TextChanged;

private:
    float LabelHalfWidth(px2dTextMesh* label);
    void AnnounceChange();
};

} // namespace game
