#pragma once
// The platform's modal dialogs for the bridge: alerts with buttons, a prompt
// with one text field and a login prompt. A dialog shown while another is up
// waits behind it; the first is the one the player sees. When the player
// presses one of its buttons it closes and its close event goes, with its
// JSON payload, to the bridge's host object by name through the event
// callback (the shell's message queue). Nothing is drawn here: the shell
// presents UIKitPresentedDialog and reports the press. Texts are UTF-8.
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

// The name of the bridge's host object, which both sides share: the game
// names its host so, the native side addresses its events to it.
inline constexpr const char* kUIKitBridgeHostName = "PlatformBinding";

struct UIKitDialog
{
    enum class Kind
    {
        Alert,
        SingleFieldPrompt,
        LoginPrompt,
    };
    Kind kind = Kind::Alert;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::string callerTag;   // alerts
    bool secureText = false; // the single field
    // A placeholder only when one was given; a login prompt's password
    // field is always secure.
    std::vector<std::string> placeholders;
    std::vector<bool> hasPlaceholder;
};

// Null texts read as empty; the buttons are a JSON array of texts (null or
// anything else: no buttons).
void UIKitShowAlertDialog(const char* title, const char* message, const char* buttonsJson,
                          const char* callerTag);
void UIKitShowSingleFieldPromptDialog(const char* title, const char* message, const char* placeholder,
                                      bool useSecureText, const char* buttonsJson);
void UIKitShowLoginPromptDialog(const char* title, const char* message, const char* usernamePlaceholder,
                                const char* passwordPlaceholder, const char* buttonsJson);

// In pixels; kept in points (divided by the main screen's scale) as the
// origin of later popovers.
void UIKitSetPopoverPoint(float x, float y);
void UIKitGetPopoverPoint(double& x, double& y);

// The dialog the player sees, null when none is up.
const UIKitDialog* UIKitPresentedDialog();
// The player pressed the button with the fields' texts (one per field, in
// order): the dialog closes and its event is sent. False, and nothing
// happens, for no dialog or no such button.
bool UIKitPressDialogButton(size_t button, const std::vector<std::string>& fieldTexts);

// Receives each close event: the host object's name, the event's name and
// its payload. Answers the callback it replaces; with none the event is lost.
using UIKitDialogEventCallback = void (*)(const char* objectName, const char* eventName, const char* payload);
UIKitDialogEventCallback UIKitSetDialogEventCallback(UIKitDialogEventCallback callback);

// No dialog up or waiting, popover point (0, 0). For tests.
void UIKitResetDialogs();
