/*
 * Offers a button for each kind of dialog and lists what the user answered once it closes. Every
 * dialog is shown with the same title and message, prepared in Ctor, and with a delegate bound to
 * this object. The answer arrives through that delegate in one of the three closing handlers, not
 * as a return value of the show call. Each handler starts a new result and appends one line for
 * each answer. Transient messages take no delegate and so leave no result.
 */
#include "game/plugins/platform_demos/DialogServicesDemo.h"

#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/StringUtility.h"

namespace game
{

namespace
{
using System::String;

pravik::FieldInfo kDialogDemoFields[] = {
    PRAVIK_FIELD(DialogServicesDemo, title, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServicesDemo, message, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServicesDemo, firstPlaceholder, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServicesDemo, secondPlaceholder, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServicesDemo, singleButtonTitle, pravik::kFieldPrivate),
    PRAVIK_FIELD(DialogServicesDemo, buttonTitles, pravik::kFieldPrivate),
};
pravik::MethodInfo kDialogDemoMethods[] = {
    PRAVIK_CTOR(DialogServicesDemo, kPublicMethod),
    PRAVIK_METHOD(DialogServicesDemo, OnAlertClosed, kPrivateMethod),
    PRAVIK_METHOD(DialogServicesDemo, OnPromptClosed, kPrivateMethod),
    PRAVIK_METHOD(DialogServicesDemo, OnLoginPromptClosed, kPrivateMethod),
};

// The format must hold one {0}. The value goes through GetPrintableString before it is put in, so
// pressing the first button of two gives "Button: Later".
String* DialogLine(const char* format, String* value)
{
    return String::Format(format, StringUtility::GetPrintableString(value));
}
} // namespace

PRAVIK_DEFINE_CLASS(DialogServicesDemo, {.image = kGameImage,
                                         .name = "DialogServicesDemo",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .fields = kDialogDemoFields,
                                         .methods = kDialogDemoMethods});

void DialogServicesDemo::Ctor()
{
    FeatureDemo::Ctor();
    // The texts are made once here and reused by every dialog, so drawing a pass creates no new
    // ones for them. The first placeholder serves the plain prompt and the login's name field, the
    // second the secure prompt and the login's password field.
    title = String::New("Dungeon notice");
    message = String::New("The invaders gather at the gate.");
    firstPlaceholder = String::New("Keeper's name");
    secondPlaceholder = String::New("Secret word");
    singleButtonTitle = String::New("Ready");
    buttonTitles = pravik::Array<String*>::New(2);
    buttonTitles->Data()[0] = String::New("Later");
    // Shares the string object of the single-button alert, so both alerts report the same text for
    // this button. Both slots must be filled, since the array is passed on as it is.
    buttonTitles->Data()[1] = singleButtonTitle;
}

void DialogServicesDemo::DisplayFeatureFunctionalities()
{
    FeatureDemo::DisplayFeatureFunctionalities();
    DialogServices* dialogs = pravik::NotNull(PlatformBinding::get_UI());
    DrawSectionTitle("Alerts");
    // A button returns true only in the pass that handles its click, so one press asks for one
    // dialog. Both alerts share OnAlertClosed, which tells the buttons apart by their title alone.
    if (DrawFeatureButton("Alert with one button"))
        dialogs->ShowAlertDialogWithSingleButton(
            title, message, singleButtonTitle,
            pravik::NewDelegate<AlertDialogCompletion, &DialogServicesDemo::OnAlertClosed>(this));
    if (DrawFeatureButton("Alert with several buttons"))
        dialogs->ShowAlertDialogWithMultipleButtons(
            title, message, buttonTitles,
            pravik::NewDelegate<AlertDialogCompletion, &DialogServicesDemo::OnAlertClosed>(this));

    DrawSectionTitle("Prompts");
    if (DrawFeatureButton("Plain-text prompt"))
        dialogs->ShowSingleFieldPromptDialogWithPlainText(
            title, message, firstPlaceholder, buttonTitles,
            pravik::NewDelegate<SingleFieldPromptCompletion, &DialogServicesDemo::OnPromptClosed>(this));
    if (DrawFeatureButton("Secure-text prompt"))
        dialogs->ShowSingleFieldPromptDialogWithSecuredText(
            title, message, secondPlaceholder, buttonTitles,
            pravik::NewDelegate<SingleFieldPromptCompletion, &DialogServicesDemo::OnPromptClosed>(this));
    if (DrawFeatureButton("Login prompt"))
        dialogs->ShowLoginPromptDialog(
            title, message, firstPlaceholder, secondPlaceholder, buttonTitles,
            pravik::NewDelegate<LoginPromptCompletion, &DialogServicesDemo::OnLoginPromptClosed>(this));

    DrawSectionTitle("Transient messages");
    // The second argument picks the duration: 0 for the short message and 1 for the long one.
    if (DrawFeatureButton("Short message"))
        dialogs->ShowTransientMessage(message, 0);
    if (DrawFeatureButton("Long message"))
        dialogs->ShowTransientMessage(message, 1);
}

void DialogServicesDemo::OnAlertClosed(String* buttonPressed)
{
    AddNewResult(String::New("The alert closed."));
    AppendResult(DialogLine("Button: {0}", buttonPressed));
}

void DialogServicesDemo::OnPromptClosed(String* buttonPressed, String* input)
{
    AddNewResult(String::New("The prompt closed."));
    AppendResult(DialogLine("Button: {0}", buttonPressed));
    AppendResult(DialogLine("Text: {0}", input));
}

// The password parameter is left unnamed, so the body cannot read it or print it by accident. The
// mask has the same eight characters for any password, which keeps its length from showing as
// well.
void DialogServicesDemo::OnLoginPromptClosed(String* buttonPressed, String* username, String*)
{
    AddNewResult(String::New("The login prompt closed."));
    AppendResult(DialogLine("Button: {0}", buttonPressed));
    AppendResult(DialogLine("User name: {0}", username));
    AppendResult(String::Format("Password: {0}", kPasswordMask));
}

} // namespace game
