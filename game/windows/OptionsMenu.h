#pragma once
// OptionsMenu: the game's options panel, inside a stage and outside one.
// Four pages on one panel: the options (sound, gore, the two in-stage
// display flags, the run flag, and the ways to the other pages), the
// display (resolution, full screen, frame rate), the languages (one toggle
// per language, a radio group) and the keys (the bindings, edited on a copy
// and stored on request). Every option goes through PlayerOptions; the
// controls raise their events into the handlers here, and a refresh sets
// them through their event-raising setters, so a control whose state
// changes runs its handler.
#include <cstdint>

#include "game/text/TextLocalizer.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class KeyBindingSet;
class px2dTextMesh;
class px2dUIScrollbar;
class px2dUIToggleButton;

// The actions the bindings name; the key page's rows carry these names.
enum class KeyBindingKind : int32_t
{
    PanUp = 0,
    PanDown = 1,
    PanLeft = 2,
    PanRight = 3,
    BuildSlot = 4,
    SpellSlot = 5,
    Pause = 6,
    StartWave = 7,
    Select = 8,
    Back = 9,
    PauseButton = 10,
    Rebuild = 11,
    Mute = 12,
    ResetView = 13,
};
PRAVIK_ENUM(KeyBindingKind);

class OptionsMenu : public UIPanel
{
    PRAVIK_OBJECT(OptionsMenu, UIPanel)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

    static constexpr const char* kClickSound = "click";
    static constexpr const char* kPanelSound = "panel";
    static constexpr const char* kResolutionKey = "#options_resolution";
    static constexpr const char* kResolutionFormat = "{0} x {1}";
    static constexpr const char* kQuickSeparator = " x ";
    static constexpr const char* kLanguageScene = "Title";
    static constexpr const char* kExitScene = "StageSelect";
    static constexpr const char* kRowPrefix = "KeyRow";
    static constexpr const char* kSlotPrefix = "KeySlot";
    // Key codes whose names hold these never bind (the pointer and the pads).
    static constexpr const char* kExcludedKeyA = "Mouse";
    static constexpr const char* kExcludedKeyB = "Pad";
    static constexpr const char* kConfirmFirstKey = "#options_confirm_first";
    static constexpr const char* kConfirmSecondKey = "#options_confirm_second";
    static constexpr const char* kYesKey = "#options_yes";
    static constexpr const char* kNoKey = "#options_no";
    static constexpr const char* kCaptureRoutine = "CaptureKey";
    static constexpr const char* kBlinkRoutine = "BlinkMarker";
    static constexpr float kLanguageX = -0.2f;
    static constexpr float kLanguageTop = 0.7f;
    static constexpr float kLanguageStep = 0.18f;
    static constexpr float kLanguageZ = -1.01f;

    void Ctor();

    // Subscribes the handlers to the controls' events.
    void Awake();
    void OnShow(bool refresh) override;

    // The options page.
    void OnMusicVolumeChanged(px2dUIScrollbar* slider);
    void OnSfxVolumeChanged(px2dUIScrollbar* slider);
    void OnMusicToggle(px2dUIToggleButton* toggle);
    void OnSfxToggle(px2dUIToggleButton* toggle);
    void OnRunFlagToggle(px2dUIToggleButton* toggle);
    void OnGoreToggle(px2dUIToggleButton* toggle);
    void OnDisplayFlagAToggle(px2dUIToggleButton* toggle);
    void OnDisplayFlagBToggle(px2dUIToggleButton* toggle);
    void OnFullScreenToggle(px2dUIToggleButton* toggle);
    void OnHighFrameRateToggle(px2dUIToggleButton* toggle);
    void PlayClick();
    void PlayPanelSound();
    void ConfirmFirst();
    void ConfirmSecond();
    void ExitToScene();
    // What the two confirmations run: leaving for the map, and the key
    // bindings back to their defaults, stored.
    void OnFirstConfirmed();
    void OnSecondConfirmed();

    // The display page.
    void OpenDisplay();
    void ApplyDisplay();
    void CancelDisplay();
    void PreviousResolution();
    void NextResolution();
    void CycleResolutionNow();

    // The language page.
    void OpenLanguage();
    void CancelLanguage();
    void ApplyLanguage();
    void OnLanguageToggle(px2dUIToggleButton* toggle);
    void AddLanguageButton(GameLanguage language);
    void SelectLanguage(GameLanguage language);

    // The key page.
    void OpenKeySetting();
    void RefreshKeyLabels();
    void OnKeySlotPressed(TavroEngine::GameObject* slot);
    void SaveKeySetting();
    void CancelKeySetting();
    void ResetKeySetting();
    pravik::Routine CaptureKey(TavroEngine::GameObject* slot);
    pravik::Routine BlinkMarker(TavroEngine::Vector3 position);

    // The name parts of the key page's rows and slots.
    static int32_t ParseKind(System::String* name);
    static int32_t ParseSlot(System::String* name);
    // The key code's name ("None" for 0; the number when it has none).
    static System::String* KeyName(int32_t code);

    TavroEngine::GameObject* optionsPanel;
    px2dUIScrollbar* musicVolumeSlider;
    px2dUIToggleButton* musicToggle;
    px2dUIScrollbar* sfxVolumeSlider;
    px2dUIToggleButton* sfxToggle;
    TavroEngine::Component* menuOnlyButton;
    px2dUIToggleButton* displayFlagAToggle;
    px2dUIToggleButton* displayFlagBToggle;
    TavroEngine::GameObject* menuOnlyObject;
    TavroEngine::GameObject* displayPanel;
    px2dTextMesh* resolutionLabel;
    px2dTextMesh* pendingResolutionLabel;
    px2dUIToggleButton* fullScreenToggle;
    px2dUIToggleButton* highFrameRateToggle;
    px2dTextMesh* quickResolutionLabel;
    int32_t pendingWidth;
    int32_t pendingHeight;
    bool pendingFullScreen;
    TavroEngine::GameObject* languageButtonPrefab;
    TavroEngine::GameObject* languagePanel;
    Map<GameLanguage, px2dUIToggleButton*>* languageToggles;
    GameLanguage selectedLanguage;
    TavroEngine::GameObject* keyPanel;
    TavroEngine::Component* keyPrompt;
    TavroEngine::Component* keyMarker;
    KeyBindingSet* storedBindings;
    KeyBindingSet* editedBindings;

private:
    // The index of (width, height) in the screen's list, or -1.
    static int32_t FindResolution(int32_t width, int32_t height);
    void StepResolution(int32_t step);
    void ShowPending();
    void Confirm(const char* messageKey, System::Action* action);
};

} // namespace game
