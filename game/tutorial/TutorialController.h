#pragma once
// TutorialController: the game's tutorial, all static. Numbered steps 1 to 20
// are taken strictly in order over the player's career (1 on the stage map,
// 2-17 a guided first battle, 18-20 windows at later stages); each puts up a
// darkened overlay with holes over the controls to use and a text, or a
// window, and the game reports the player's actions back as completed steps.
// Steps 1, 17, 19 and 20 are saved checkpoints. Three one-time windows by
// kind are recorded in the saved progress. While either runs the HUD and the
// touch input ask it what is allowed; it can also hold the game at speed 0.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Rect.h"
#include "platform/pravik/Object.h"

namespace game
{

class TutorialSpotlight;
class TutorialTextBox;

enum class TutorialKind : int32_t
{
    UpgradeWindow = 0, // the first opening of the upgrade window
    UpgradeLevel = 1,  // a trap reaching upgrade level 5
    BattleView = 2,    // the HUD's first switch to the between-waves view
    None = 3,
};
PRAVIK_ENUM(TutorialKind);

class TutorialController final : public pravik::Object
{
    PRAVIK_OBJECT(TutorialController, pravik::Object)
public:
    static constexpr int32_t kUnread = 21; // the step is not yet read from the saved progress
    static constexpr int32_t kFirstStep = 1;
    static constexpr int32_t kLastStep = 20;
    static constexpr const char* kWindowPrefabPath = "tutorial/window";
    static constexpr const char* kSound = "tutorial";
    static constexpr const char* kSkipTitle = "Skip the tutorial?";
    static constexpr const char* kSkipConfirm = "Skip";
    static constexpr const char* kSkipCancel = "Continue";

    static bool IsActive() { return active; }
    static bool IsSkipDialogOpen() { return skipDialogOpen; }
    static bool IsTrapSelectionRestricted() { return restrictTrapSelection; }
    static TrapType GetAllowedTrap() { return allowedTrap; }
    static bool AreSpellsAllowed() { return allowSpells; }
    static bool IsCameraMoveAllowed() { return allowCameraMove; }

    // Reads the saved step first while it is still unread.
    static int32_t GetCurrentStep();
    // The saved step, unconditionally (after a cloud import).
    static void LoadStepFromProgress();
    // 0: the player's data were erased.
    static void ResetStep();

    // Starts the step only when it is the one after the current step. The
    // overlays go under `parent` (the scene root when null).
    static void StartStep(int32_t step, TavroEngine::Transform* parent = nullptr);
    // Ends the step when it is the current one (true), saving checkpoints,
    // and starts the automatic successor.
    static bool CompleteStep(int32_t step, TavroEngine::Transform* parent = nullptr);
    // Opens the window of the kind unless that kind was shown before.
    static void Begin(TutorialKind kind);
    static bool FinishTutorial(TutorialKind kind, TavroEngine::Transform* parent = nullptr);

    static void ShowSkipDialog();
    static void CloseSkipDialog();
    static void SkipTutorial();

    static void PauseGame();
    static void ResumeGame();

    // The screen rectangle, in overlay layout units, of the 42 x 42 hole
    // centred on a world point.
    static TavroEngine::Rect FocusHole(TavroEngine::Vector3 world);
    // The statics as a new process has them.
    static void ResetState();

    static TavroEngine::Transform* focusTarget; // may be null
    static bool active;
    static bool restrictTrapSelection;
    static TrapType allowedTrap;
    static bool allowSpells;
    static bool allowCameraMove;
    static bool pausedByTutorial;
    static float savedTimeScale;
    static int32_t currentStep;
    static TutorialKind currentKind;
    static TutorialSpotlight* spotlight; // may be null or destroyed
    static TutorialTextBox* textBox;     // may be null or destroyed
    static bool skipDialogOpen;

private:
    static void AdvanceStep(TavroEngine::Transform* parent);
    static void SetUpStep(int32_t step, TavroEngine::Transform* parent);
    static void OpenWindow(int32_t completionStep, TutorialKind kind, bool dim, float delay);
    static void RemoveOverlays();
    static void SaveStep(int32_t step);
    // The step's permissions as a new step or window has them.
    static void ClearPermissions();
};

} // namespace game
