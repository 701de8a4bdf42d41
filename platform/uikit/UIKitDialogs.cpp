/*
 * Queues dialogs and turns a button press into a JSON event. The three show functions each build a
 * dialog and append it; the front of the queue is the presented one, and a press removes it,
 * builds the payload its kind calls for and passes that to the callback. The queue, the popover
 * point and the callback are plain globals without locks.
 */
#include "platform/uikit/UIKitDialogs.h"

#include <deque>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIKitReport.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{

std::deque<UIKitDialog> g_Dialogs;
double g_PopoverX = 0.0;
double g_PopoverY = 0.0;
UIKitDialogEventCallback g_EventCallback = nullptr;

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

std::vector<std::string> Buttons(const char* json)
{
    std::vector<std::string> buttons;
    if (json == nullptr)
        return buttons;
    // Parsing is told not to throw: malformed text gives a discarded value, which is no array and
    // so takes the same way out as JSON of the wrong kind.
    const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
    if (!list.is_array())
    {
        UIKitReport("The dialog's buttons are no list of texts: %s", json);
        return buttons;
    }
    // An entry that is no text still becomes a button with an empty title, so that button indices
    // keep matching positions in the list.
    for (const nlohmann::json& title : list)
        buttons.push_back(title.is_string() ? title.get<std::string>() : std::string());
    return buttons;
}

// Both lists grow together, so index i describes the same field in each. The flag tells an absent
// placeholder from one given as empty text, since both are stored as "".
void AddPlaceholder(UIKitDialog& dialog, const char* placeholder)
{
    dialog.placeholders.push_back(Text(placeholder));
    dialog.hasPlaceholder.push_back(placeholder != nullptr);
}

} // namespace

void UIKitShowAlertDialog(const char* title, const char* message, const char* buttonsJson,
                          const char* callerTag)
{
    UIKitDialog dialog;
    dialog.kind = UIKitDialog::Kind::Alert;
    dialog.title = Text(title);
    dialog.message = Text(message);
    dialog.buttons = Buttons(buttonsJson);
    dialog.callerTag = Text(callerTag);
    g_Dialogs.push_back(std::move(dialog));
}

void UIKitShowSingleFieldPromptDialog(const char* title, const char* message, const char* placeholder,
                                      bool useSecureText, const char* buttonsJson)
{
    UIKitDialog dialog;
    dialog.kind = UIKitDialog::Kind::SingleFieldPrompt;
    dialog.title = Text(title);
    dialog.message = Text(message);
    dialog.buttons = Buttons(buttonsJson);
    dialog.secureText = useSecureText;
    AddPlaceholder(dialog, placeholder);
    g_Dialogs.push_back(std::move(dialog));
}

void UIKitShowLoginPromptDialog(const char* title, const char* message, const char* usernamePlaceholder,
                                const char* passwordPlaceholder, const char* buttonsJson)
{
    UIKitDialog dialog;
    dialog.kind = UIKitDialog::Kind::LoginPrompt;
    dialog.title = Text(title);
    dialog.message = Text(message);
    dialog.buttons = Buttons(buttonsJson);
    AddPlaceholder(dialog, usernamePlaceholder);
    AddPlaceholder(dialog, passwordPlaceholder);
    g_Dialogs.push_back(std::move(dialog));
}

void UIKitSetPopoverPoint(float x, float y)
{
    // With a scale of 2, the pixel point (100, 50) is kept as (50, 25).
    const float scale = UIKitMainScreen()->scale;
    g_PopoverX = double(x) / scale;
    g_PopoverY = double(y) / scale;
}

void UIKitGetPopoverPoint(double& x, double& y)
{
    x = g_PopoverX;
    y = g_PopoverY;
}

const UIKitDialog* UIKitPresentedDialog()
{
    // The pointer stays good while further dialogs are appended, since a deque does not move its
    // elements then; a successful press or a reset ends it.
    return g_Dialogs.empty() ? nullptr : &g_Dialogs.front();
}

bool UIKitPressDialogButton(size_t button, const std::vector<std::string>& fieldTexts)
{
    if (g_Dialogs.empty() || button >= g_Dialogs.front().buttons.size())
        return false;
    // The dialog leaves the queue before the callback runs, so a callback that looks at the
    // presented dialog sees the next one and may show another. The local copy keeps the texts the
    // payload needs.
    const UIKitDialog dialog = std::move(g_Dialogs.front());
    g_Dialogs.pop_front();
    nlohmann::json payload = nlohmann::json::object();
    payload["button-pressed"] = dialog.buttons[button];
    const char* event = "AlertDialogClosed";
    switch (dialog.kind)
    {
    case UIKitDialog::Kind::Alert:
        payload["caller"] = dialog.callerTag;
        break;
    case UIKitDialog::Kind::SingleFieldPrompt:
        event = "SingleFieldPromptDialogClosed";
        // A text that was not passed leaves its key out of the payload rather than giving an empty
        // value; the login fields below work the same way.
        if (!fieldTexts.empty())
            payload["input"] = fieldTexts[0];
        break;
    case UIKitDialog::Kind::LoginPrompt:
        event = "LoginPromptDialogClosed";
        if (fieldTexts.size() > 0)
            payload["username"] = fieldTexts[0];
        if (fieldTexts.size() > 1)
            payload["password"] = fieldTexts[1];
        break;
    }
    // Field texts may hold broken UTF-8, on which dump would throw by default; the replace handler
    // writes a replacement character instead. The payload string is a temporary, so its pointer is
    // good only until the callback returns.
    if (g_EventCallback != nullptr)
        g_EventCallback(kUIKitBridgeHostName, event,
                        payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return true;
}

UIKitDialogEventCallback UIKitSetDialogEventCallback(UIKitDialogEventCallback callback)
{
    const UIKitDialogEventCallback previous = g_EventCallback;
    g_EventCallback = callback;
    return previous;
}

// The installed callback stays as it is.
void UIKitResetDialogs()
{
    g_Dialogs.clear();
    g_PopoverX = 0.0;
    g_PopoverY = 0.0;
}
