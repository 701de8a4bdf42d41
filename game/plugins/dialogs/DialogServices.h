#pragma once
// DialogServices: the bridge's native dialogs feature (alerts and prompts),
// on the binding's host, handed out as the binding's UI. The base keeps the
// callbacks and turns the close events into calls; DialogServicesIos shows
// the dialogs over the platform's dialog bridge (platform/uikit). Close
// events arrive by name on the host, in a later frame.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class AlertDialogCompletion final : public pravik::DelegateOf<void(System::String*)>
{
    PRAVIK_OBJECT(AlertDialogCompletion, pravik::DelegateOf<void(System::String*)>)
};

class SingleFieldPromptCompletion final : public pravik::DelegateOf<void(System::String*, System::String*)>
{
    PRAVIK_OBJECT(SingleFieldPromptCompletion, pravik::DelegateOf<void(System::String*, System::String*)>)
};

class LoginPromptCompletion final
    : public pravik::DelegateOf<void(System::String*, System::String*, System::String*)>
{
    PRAVIK_OBJECT(LoginPromptCompletion,
                  pravik::DelegateOf<void(System::String*, System::String*, System::String*)>)
};

class DialogServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DialogServices, TavroEngine::PravikBehaviour)
public:
    using Dictionary = PlatformJson::Dictionary;
    using Buttons = pravik::Array<System::String*>;

    // The title of the button an alert gets when it was given none.
    static constexpr const char* kDefaultButton = "OK";

    void Ctor();

    virtual void ParseAlertDialogDismissedData(Dictionary*, System::String*& buttonPressed,
                                               System::String*& callerTag)
    {
        buttonPressed = nullptr;
        callerTag = nullptr;
    }
    virtual void ShowAlertDialog(System::String* title, System::String* message, Buttons* buttons,
                                 System::String* callerTag) = 0;
    virtual void ParseSingleFieldPromptClosedData(Dictionary*, System::String*& buttonPressed,
                                                  System::String*& input)
    {
        buttonPressed = nullptr;
        input = nullptr;
    }
    virtual void ParseLoginPromptClosedData(Dictionary*, System::String*& buttonPressed,
                                            System::String*& username, System::String*& password)
    {
        buttonPressed = nullptr;
        username = nullptr;
        password = nullptr;
    }
    virtual void ShowSingleFieldPromptDialog(System::String*, System::String*, System::String*, bool,
                                             Buttons*, SingleFieldPromptCompletion* callback)
    {
        singleFieldPromptCallback = callback;
    }
    virtual void ShowLoginPromptDialog(System::String*, System::String*, System::String*, System::String*,
                                       Buttons*, LoginPromptCompletion* callback)
    {
        loginPromptCallback = callback;
    }
    // The duration code is the platform's; not every platform has the
    // message.
    virtual void ShowTransientMessage(System::String*, int32_t) {}
    // In screen pixels, y from the top.
    virtual void SetPopoverPoint(float, float) {}

    void ShowAlertDialogWithSingleButton(System::String* title, System::String* message,
                                         System::String* button, AlertDialogCompletion* callback);
    void ShowAlertDialogWithMultipleButtons(System::String* title, System::String* message, Buttons* buttons,
                                            AlertDialogCompletion* callback);
    void ShowSingleFieldPromptDialogWithPlainText(System::String* title, System::String* message,
                                                  System::String* placeholder, Buttons* buttons,
                                                  SingleFieldPromptCompletion* callback);
    void ShowSingleFieldPromptDialogWithSecuredText(System::String* title, System::String* message,
                                                    System::String* placeholder, Buttons* buttons,
                                                    SingleFieldPromptCompletion* callback);
    // Where the first touch is, else (0, 0).
    void SetPopoverPointAtLastTouchPosition();

    // The bridge's close events, by name.
    void AlertDialogClosed(System::String* message);
    void SingleFieldPromptDialogClosed(System::String* message);
    void LoginPromptDialogClosed(System::String* message);

    // The empty tag for no callback, else a new identifier kept with it.
    System::String* CacheAlertDialogCallback(AlertDialogCompletion* callback);
    AlertDialogCompletion* GetAlertDialogCallback(System::String* callerTag);
    // The default title in place of a missing first one.
    static Buttons* ApplyDefaultButton(Buttons* buttons);

    // One entry per alert shown with a callback and not closed yet.
    System::Collections::Generic::Dictionary<System::String*, AlertDialogCompletion*>* alertDialogCallbacks =
        nullptr;
    // The latest prompt's of each kind.
    SingleFieldPromptCompletion* singleFieldPromptCallback = nullptr;
    LoginPromptCompletion* loginPromptCallback = nullptr;
};

class DialogServicesIos final : public DialogServices
{
    PRAVIK_OBJECT(DialogServicesIos, DialogServices)
public:
    void Ctor() { DialogServices::Ctor(); }

    // A null payload is a null reference.
    void ParseAlertDialogDismissedData(Dictionary* data, System::String*& buttonPressed,
                                       System::String*& callerTag) override;
    void ShowAlertDialog(System::String* title, System::String* message, Buttons* buttons,
                         System::String* callerTag) override;
    void ParseSingleFieldPromptClosedData(Dictionary* data, System::String*& buttonPressed,
                                          System::String*& input) override;
    void ParseLoginPromptClosedData(Dictionary* data, System::String*& buttonPressed,
                                    System::String*& username, System::String*& password) override;
    void ShowSingleFieldPromptDialog(System::String* title, System::String* message,
                                     System::String* placeholder, bool useSecureText, Buttons* buttons,
                                     SingleFieldPromptCompletion* callback) override;
    void ShowLoginPromptDialog(System::String* title, System::String* message,
                               System::String* usernamePlaceholder, System::String* passwordPlaceholder,
                               Buttons* buttons, LoginPromptCompletion* callback) override;
    // Not offered here: one warning.
    void ShowTransientMessage(System::String* message, int32_t duration) override;
    void SetPopoverPoint(float x, float y) override;
};

} // namespace game
