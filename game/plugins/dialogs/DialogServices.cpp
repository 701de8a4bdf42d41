/*
 * Shows native alerts and prompts and brings each answer back to the delegate that asked for it.
 * On the way out, texts become UTF-8 and button titles a JSON array for the UIKit bridge; on the
 * way back, a JSON message is parsed, the platform class picks out its fields, and the base
 * invokes the callback. Alerts are told apart by a tag that travels with the dialog and returns in
 * its close message, so several can be up at once. Prompts carry no tag: each kind has one
 * callback field, and a newer prompt replaces the older one's callback.
 */
#include "game/plugins/dialogs/DialogServices.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"
#include "platform/uikit/UIKitDialogs.h"

namespace game
{

using System::String;

namespace
{

String* DialogLogTag()
{
    return String::New(BridgeSingletonTexts::kLogTag);
}

// The value under the key when it is a text, else none.
String* DialogTextAt(DialogServices::Dictionary* data, const char* key)
{
    // A missing key and a value of another type both come out as null, so callers cannot tell them
    // apart; a null dictionary is an error instead.
    pravik::Object* value = nullptr;
    if (!pravik::NotNull(data)->TryGetValue(String::New(key), &value))
        return nullptr;
    return pravik::As<String>(value);
}

// Gives null when the message parses to something other than an object, such as a list. The iOS
// parse methods then fail on it in DialogTextAt.
DialogServices::Dictionary* DialogPayloadOf(String* message)
{
    return pravik::As<DialogServices::Dictionary>(PlatformJson::Deserialize(message));
}

// The bridge's texts: none stays none.
struct DialogText
{
    // The initialiser of value reads has, and members are initialised in declaration order, so has
    // must stay declared before value.
    explicit DialogText(String* text) : has(text != nullptr), value(has ? text->ToUtf8() : std::string()) {}
    // The pointer leads into value and lasts only as long as this object. A temporary in an
    // argument list lives until the whole call ends, which covers the bridge call itself but
    // nothing kept after it. An empty text gives "" and not null.
    const char* get() const { return has ? value.c_str() : nullptr; }
    bool has;
    std::string value;
};

// A null array stays null, while an empty one becomes an empty JSON list, so the bridge can see
// the difference. Two titles, Yes and No, become ["Yes","No"] in that order.
DialogText DialogButtonsJson(DialogServices::Buttons* buttons)
{
    if (buttons == nullptr)
        return DialogText(nullptr);
    auto* list = pravik::New<PlatformJson::List>();
    for (uint32_t i = 0; i < buttons->Length(); ++i)
        list->Add(buttons->Data()[i]);
    return DialogText(PlatformJsonExtensions::ToJson(list));
}

} // namespace

void DialogServices::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Made here so that the alert methods can use the map without a null test. The prompt fields
    // start as null and are tested before use.
    alertDialogCallbacks =
        pravik::New<System::Collections::Generic::Dictionary<String*, AlertDialogCompletion*>>();
}

// Wraps the title in an array of one and takes the common path. On iOS a null or empty title is
// replaced later by ApplyDefaultButton.
void DialogServices::ShowAlertDialogWithSingleButton(String* title, String* message, String* button,
                                                     AlertDialogCompletion* callback)
{
    ShowAlertDialogWithMultipleButtons(title, message, Buttons::New({button}), callback);
}

void DialogServices::ShowAlertDialogWithMultipleButtons(String* title, String* message, Buttons* buttons,
                                                        AlertDialogCompletion* callback)
{
    // The callback is stored before the dialog is shown, because the tag has to go out with the
    // dialog for its close message to find the entry.
    String* callerTag = CacheAlertDialogCallback(callback);
    ShowAlertDialog(title, message, buttons, callerTag);
}

// Differs from the secured version only in the flag. Both end in singleFieldPromptCallback, so
// showing one replaces the callback of the other.
void DialogServices::ShowSingleFieldPromptDialogWithPlainText(String* title, String* message,
                                                              String* placeholder, Buttons* buttons,
                                                              SingleFieldPromptCompletion* callback)
{
    ShowSingleFieldPromptDialog(title, message, placeholder, false, buttons, callback);
}

void DialogServices::ShowSingleFieldPromptDialogWithSecuredText(String* title, String* message,
                                                                String* placeholder, Buttons* buttons,
                                                                SingleFieldPromptCompletion* callback)
{
    ShowSingleFieldPromptDialog(title, message, placeholder, true, buttons, callback);
}

void DialogServices::SetPopoverPointAtLastTouchPosition()
{
    float x = 0.0f;
    float y = 0.0f;
    // Touches are read at the moment of the call. With no finger down the count is 0 and the point
    // becomes (0, 0), not some remembered position.
    if (TavroEngine::Input::get_touchCount() > 0)
    {
        const TavroEngine::Vector2 position = TavroEngine::Input::GetTouch(0).get_position();
        x = position.x;
        // Touch positions count y from the bottom and the popover point from the top, so y is
        // flipped: on a screen 2000 high, a touch at 500 becomes 1500.
        y = float(TavroEngine::Screen::get_height()) - position.y;
    }
    SetPopoverPoint(x, y);
}

// The returned tag selects the callback. A missing, empty or unknown tag, or one already used by
// an earlier close message, ends with the log line and no call.
void DialogServices::AlertDialogClosed(String* message)
{
    String* buttonPressed = nullptr;
    String* callerTag = nullptr;
    ParseAlertDialogDismissedData(DialogPayloadOf(message), buttonPressed, callerTag);
    DebugConsole::Log(DialogLogTag(), String::Concat(String::New("An alert closed with "), buttonPressed),
                      nullptr);
    // The entry goes before the call, so the map holds only alerts still up
    // even when the callback throws or shows the next alert.
    if (AlertDialogCompletion* callback = GetAlertDialogCallback(callerTag))
    {
        alertDialogCallbacks->Remove(callerTag);
        // The local variable still refers to the delegate after its entry is gone. The callback
        // gets null when the message names no button.
        callback->Invoke(buttonPressed);
    }
}

void DialogServices::SingleFieldPromptDialogClosed(String* message)
{
    DebugConsole::Log(DialogLogTag(), String::New("A single-field prompt closed."), nullptr);
    // Without a callback the message is not even parsed, so its content does not matter.
    if (singleFieldPromptCallback == nullptr)
        return;
    String* buttonPressed = nullptr;
    String* input = nullptr;
    ParseSingleFieldPromptClosedData(DialogPayloadOf(message), buttonPressed, input);
    // The field is left alone after the call. Clearing it here would lose the new callback when
    // this one shows the next prompt.
    singleFieldPromptCallback->Invoke(buttonPressed, input);
}

// Follows the same steps as the single-field prompt, with its own field. The log line is fixed
// text: the username and password go to the callback and are not logged here. Values absent from
// the message arrive as null.
void DialogServices::LoginPromptDialogClosed(String* message)
{
    DebugConsole::Log(DialogLogTag(), String::New("A login prompt closed."), nullptr);
    if (loginPromptCallback == nullptr)
        return;
    String* buttonPressed = nullptr;
    String* username = nullptr;
    String* password = nullptr;
    ParseLoginPromptClosedData(DialogPayloadOf(message), buttonPressed, username, password);
    loginPromptCallback->Invoke(buttonPressed, username, password);
}

String* DialogServices::CacheAlertDialogCallback(AlertDialogCompletion* callback)
{
    // The empty tag means nobody is waiting: nothing is stored, and GetAlertDialogCallback turns
    // the same tag away when it returns.
    if (callback == nullptr)
        return String::Empty();
    // A new identifier for each alert keeps entries apart even when two open alerts share one
    // delegate.
    String* tag = pravik::NotNull(PlatformBinding::get_Utility())->GetUUID();
    alertDialogCallbacks->set_Item(tag, callback);
    return tag;
}

// Only looks the callback up; AlertDialogClosed removes the entry. The empty test comes first
// because a close message without a tag gives null, which a dictionary does not accept as a key.
AlertDialogCompletion* DialogServices::GetAlertDialogCallback(String* callerTag)
{
    AlertDialogCompletion* callback = nullptr;
    if (String::IsNullOrEmpty(callerTag) || !alertDialogCallbacks->TryGetValue(callerTag, &callback))
        return nullptr;
    return callback;
}

// Makes sure an alert has at least one button and that its first has a title. Later titles are not
// looked at: an empty first title before "No" gives "OK" and "No", while an empty second one stays
// empty.
DialogServices::Buttons* DialogServices::ApplyDefaultButton(Buttons* buttons)
{
    if (buttons == nullptr || buttons->Length() == 0)
        return Buttons::New({String::New(kDefaultButton)});
    // Written into the caller's own array, so the caller sees the new title too. Only a null or
    // empty array is replaced by a new one.
    if (String::IsNullOrEmpty(buttons->Data()[0]))
        buttons->Data()[0] = String::New(kDefaultButton);
    return buttons;
}

// The keys have to match those in the bridge's message; a misspelt one would silently give null.
// The text under "caller" is the tag that ShowAlertDialog sent out.
void DialogServicesIos::ParseAlertDialogDismissedData(Dictionary* data, String*& buttonPressed,
                                                      String*& callerTag)
{
    buttonPressed = DialogTextAt(data, "button-pressed");
    callerTag = DialogTextAt(data, "caller");
}

void DialogServicesIos::ShowAlertDialog(String* title, String* message, Buttons* buttons, String* callerTag)
{
    // After ApplyDefaultButton the array is never null or empty, so an alert always sends a list
    // of buttons. The prompts skip this step and pass on what they were given.
    const DialogText list = DialogButtonsJson(ApplyDefaultButton(buttons));
    UIKitShowAlertDialog(DialogText(title).get(), DialogText(message).get(), list.get(),
                         DialogText(callerTag).get());
}

void DialogServicesIos::ParseSingleFieldPromptClosedData(Dictionary* data, String*& buttonPressed,
                                                         String*& input)
{
    buttonPressed = DialogTextAt(data, "button-pressed");
    input = DialogTextAt(data, "input");
}

// All three outputs are assigned whatever the message holds, so no earlier value is left in them.
void DialogServicesIos::ParseLoginPromptClosedData(Dictionary* data, String*& buttonPressed,
                                                   String*& username, String*& password)
{
    buttonPressed = DialogTextAt(data, "button-pressed");
    username = DialogTextAt(data, "username");
    password = DialogTextAt(data, "password");
}

void DialogServicesIos::ShowSingleFieldPromptDialog(String* title, String* message, String* placeholder,
                                                    bool useSecureText, Buttons* buttons,
                                                    SingleFieldPromptCompletion* callback)
{
    // Set before the bridge call so that it is in place when the prompt closes. A null callback
    // also replaces the old one; this prompt's close is then logged and goes no further.
    singleFieldPromptCallback = callback;
    UIKitShowSingleFieldPromptDialog(DialogText(title).get(), DialogText(message).get(),
                                     DialogText(placeholder).get(), useSecureText,
                                     DialogButtonsJson(buttons).get());
}

void DialogServicesIos::ShowLoginPromptDialog(String* title, String* message, String* usernamePlaceholder,
                                              String* passwordPlaceholder, Buttons* buttons,
                                              LoginPromptCompletion* callback)
{
    // A field separate from the single-field prompt's, so one prompt of each kind can wait without
    // disturbing the other.
    loginPromptCallback = callback;
    UIKitShowLoginPromptDialog(DialogText(title).get(), DialogText(message).get(),
                               DialogText(usernamePlaceholder).get(), DialogText(passwordPlaceholder).get(),
                               DialogButtonsJson(buttons).get());
}

// Both arguments are ignored and nothing is shown; the caller gets no sign of it beyond the log.
void DialogServicesIos::ShowTransientMessage(String*, int32_t)
{
    DebugConsole::LogWarning(DialogLogTag(),
                             String::New("Transient messages are not offered on this device."), nullptr);
}

void DialogServicesIos::SetPopoverPoint(float x, float y)
{
    UIKitSetPopoverPoint(x, y);
}

namespace
{
// For methods that the base class introduces: each opens a new virtual slot. The iOS table uses
// kVirtualMethod without the new-slot flag, because its methods override these.
constexpr uint32_t kDialogSlot = kVirtualMethod | pravik::kMethodNewSlot;
pravik::FieldInfo kDialogFields[] = {
    PRAVIK_FIELD(DialogServices, alertDialogCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServices, singleFieldPromptCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServices, loginPromptCallback, pravik::kFieldPrivate),
};
// ShowAlertDialog alone carries the abstract flag, matching the one pure virtual method; the other
// virtuals have default bodies. Close events arrive by method name, so the three entries ending in
// Closed must keep their spelling.
pravik::MethodInfo kDialogMethods[] = {
    PRAVIK_CTOR(DialogServices, kPublicMethod),
    PRAVIK_METHOD(DialogServices, ParseAlertDialogDismissedData, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ShowAlertDialog, kDialogSlot | pravik::kMethodAbstract),
    PRAVIK_METHOD(DialogServices, ParseSingleFieldPromptClosedData, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ParseLoginPromptClosedData, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ShowSingleFieldPromptDialog, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ShowLoginPromptDialog, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ShowTransientMessage, kDialogSlot),
    PRAVIK_METHOD(DialogServices, SetPopoverPoint, kDialogSlot),
    PRAVIK_METHOD(DialogServices, ShowAlertDialogWithSingleButton, kPublicMethod),
    PRAVIK_METHOD(DialogServices, ShowAlertDialogWithMultipleButtons, kPublicMethod),
    PRAVIK_METHOD(DialogServices, ShowSingleFieldPromptDialogWithPlainText, kPublicMethod),
    PRAVIK_METHOD(DialogServices, ShowSingleFieldPromptDialogWithSecuredText, kPublicMethod),
    PRAVIK_METHOD(DialogServices, SetPopoverPointAtLastTouchPosition, kPublicMethod),
    PRAVIK_METHOD(DialogServices, AlertDialogClosed, kPrivateMethod),
    PRAVIK_METHOD(DialogServices, SingleFieldPromptDialogClosed, kPrivateMethod),
    PRAVIK_METHOD(DialogServices, LoginPromptDialogClosed, kPrivateMethod),
    PRAVIK_METHOD(DialogServices, CacheAlertDialogCallback, kPrivateMethod),
    PRAVIK_METHOD(DialogServices, GetAlertDialogCallback, kPrivateMethod),
    PRAVIK_METHOD(DialogServices, ApplyDefaultButton, pravik::kMethodPrivate | pravik::kMethodStatic),
};
pravik::MethodInfo kDialogServicesIosMethods[] = {
    PRAVIK_CTOR(DialogServicesIos, kPublicMethod),
    PRAVIK_METHOD(DialogServicesIos, ParseAlertDialogDismissedData, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ShowAlertDialog, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ParseSingleFieldPromptClosedData, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ParseLoginPromptClosedData, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ShowSingleFieldPromptDialog, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ShowLoginPromptDialog, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, ShowTransientMessage, kVirtualMethod),
    PRAVIK_METHOD(DialogServicesIos, SetPopoverPoint, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AlertDialogCompletion, {.image = kGameImage,
                                            .name = "AlertDialogCompletion",
                                            .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(SingleFieldPromptCompletion, {.image = kGameImage,
                                                  .name = "SingleFieldPromptCompletion",
                                                  .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(LoginPromptCompletion, {.image = kGameImage,
                                            .name = "LoginPromptCompletion",
                                            .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(DialogServices, {.image = kGameImage,
                                     .name = "DialogServices",
                                     .fields = kDialogFields,
                                     .methods = kDialogMethods});
PRAVIK_DEFINE_CLASS(DialogServicesIos,
                    {.image = kGameImage, .name = "DialogServicesIos", .methods = kDialogServicesIosMethods});

} // namespace game
