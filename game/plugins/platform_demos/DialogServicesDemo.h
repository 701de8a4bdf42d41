#pragma once
// The dialogs' demo: alerts with one or several buttons, text prompts, the
// login prompt and transient messages, each close listed as a result. The
// login prompt's password never shows: its line carries a fixed mask.
#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/platform_demos/FeatureDemo.h"

namespace game
{

class DialogServicesDemo final : public FeatureDemo
{
    PRAVIK_OBJECT(DialogServicesDemo, FeatureDemo)
public:
    void Ctor();
    void DisplayFeatureFunctionalities() override;

    // The dialogs' closes.
    void OnAlertClosed(System::String* buttonPressed);
    void OnPromptClosed(System::String* buttonPressed, System::String* input);
    void OnLoginPromptClosed(System::String* buttonPressed, System::String* username,
                             System::String* password);

    // Shown in place of the password, whatever its length.
    static constexpr const char* kPasswordMask = "********";

    System::String* title;
    System::String* message;
    System::String* firstPlaceholder;
    System::String* secondPlaceholder;
    System::String* singleButtonTitle;
    pravik::Array<System::String*>* buttonTitles;
};

} // namespace game
