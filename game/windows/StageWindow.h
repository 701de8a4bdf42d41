#pragma once
// StageWindow: the window a picked stage opens on the stage map: the stage's
// name, level preview, gems and best results, the player's rank once the
// leaderboard answers, and one toggle per game mode. It keeps the modes'
// combination rules (mode 0 stands alone but for 12; a locked mode, or mode
// 11 before the stage's runes allow it, cannot stay on), shows the product
// of the selected modes' experience multipliers in a colour that warns of
// large combinations, and stamps newly unlocked modes in once.
//
// Slides run on game time, fades and stamps on the UI's unscaled time. Show
// and Close are ignored while a slide runs.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class StageFieldPreview;
class StageInfo;
class StageProgress;
class TooltipWindow;
class px2dBaseSprite;
class px2dTextMesh;
class px2dUIToggleButton;

class StageWindow final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageWindow, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kModeCount = 13;
    static constexpr int32_t kAloneMode = 0;    // excludes every mode but 12
    static constexpr int32_t kSpecialMode = 11; // needs more than 3 runes
    static constexpr int32_t kFreeMode = 12;    // never counted nor cleared
    static constexpr int32_t kSpecialRunes = 3;
    static constexpr float kDimmerAlpha = 0.6f;
    static constexpr float kDimmerSeconds = 0.3f;
    static constexpr float kOpenPitch = 1.8f;
    static constexpr float kClosePitch = 1.0f;
    // The rank poll: a rank still being fetched is asked for again after
    // this long, doubling up to the cap.
    static constexpr float kFirstRankWait = 0.5f;
    static constexpr float kLongestRankWait = 8.0f;
    static constexpr int32_t kStampParticles = 21;
    static constexpr int32_t kBurstParticles = 16;
    static constexpr int32_t kParticleOrder = 231;
    static constexpr float kParticleScale = 0.7f;

    static constexpr const char* kInfoTitleKey = "$stage.help_title";
    static constexpr const char* kInfoTextKey = "$stage.help_text";
    static constexpr const char* kBestLabelKey = "$stage.best";
    static constexpr const char* kEndlessLabelKey = "$stage.best_endless";
    static constexpr const char* kRankKey = "$stage.rank";
    static constexpr const char* kPercentKey = "$stage.rank_percent";
    static constexpr const char* kProgressFormat = "{0} {1}\n{2} {3}";
    static constexpr const char* kRankFormat = "{0} {1}\n{2} {3}\n{4}";
    static constexpr const char* kMultiplierFormat = "x{0:0.##}";
    static constexpr const char* kNumberFormat = "{0:N0}";
    static constexpr const char* kPlainDot = ".";
    static constexpr const char* kHighlightDot = "o";
    static constexpr const char* kLitChildName = "Glyph";
    static constexpr const char* kDimChildName = "Rim";
    static constexpr const char* kStampSprite = "stamp_flash";
    static constexpr const char* kBurstSprite = "burst_flash";
    static constexpr const char* kOpenSound = "window_open";
    static constexpr const char* kCloseSound = "window_close";
    static constexpr const char* kSlideSound = "whoosh";
    static constexpr const char* kToggleSound = "click";
    static constexpr const char* kWarningSound = "warning";
    static constexpr const char* kStampSound = "stamp";
    static constexpr const char* kBurstSound = "burst";
    static constexpr const char* kConfirmSound = "confirm";
    static constexpr const char* kSecondConfirmSound = "click_soft";
    static constexpr const char* kStageScene = "Stage";
    static constexpr const char* kFadeRoutine = "FadeSprite";
    static constexpr const char* kSlideInRoutine = "SlideIn";
    static constexpr const char* kSlideOutRoutine = "SlideOut";
    static constexpr const char* kFlashRoutine = "Flash";
    static constexpr const char* kRankRoutine = "ShowRank";
    static constexpr const char* kRevealRoutine = "RevealMode";
    static constexpr const char* kBurstRoutine = "Burst";

    // The multiplier text's colours by the number of counted modes.
    static TavroEngine::Color CountColour(int32_t count);
    // The mode a toggle's object name ("prefix_Name") stands for; -1 when it
    // names none.
    static int32_t ModeOfToggleName(System::String* name);

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Show(StageInfo* stage);
    void Close();
    void OnModeToggled(px2dUIToggleButton* toggle);
    void SaveModeSelection();
    void RefreshProgressText(StageInfo* stage);
    void ShowRankText(StageInfo* stage, int32_t rank, int32_t total);
    void RefreshMultiplierText();
    bool IsBusy() { return busy; }

    pravik::Routine FadeSprite(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine SlideIn();
    pravik::Routine SlideOut();
    pravik::Routine Flash();
    pravik::Routine ShowRank(StageInfo* stage);
    pravik::Routine RevealMode(int32_t mode);
    pravik::Routine Stamp(TavroEngine::GameObject* target);
    pravik::Routine Burst(int32_t mode);
    pravik::Routine Shake(float duration, float magnitude);

    TavroEngine::Transform* panel;
    px2dTextMesh* titleText;
    px2dTextMesh* multiplierText;
    px2dTextMesh* progressText;
    px2dBaseSprite* dimmer;
    TooltipWindow* infoTooltip;
    TooltipWindow* stageTooltip;
    StageFieldPreview* levelPreview;
    bool specialModeReady;
    pravik::Array<TavroEngine::GameObject*>* gemIcons;
    px2dBaseSprite* flashSprite;
    bool busy;
    pravik::Array<px2dUIToggleButton*>* modeToggles;    // by mode number
    pravik::Array<TavroEngine::GameObject*>* modeLocks; // by mode number
    int32_t shakesRunning;                              // run time: the shakes under way
    TavroEngine::Vector3 shakeRest;                     // run time: where they return the panel

private:
    px2dUIToggleButton* Toggle(int32_t mode);
    TavroEngine::GameObject* Lock(int32_t mode);
    static StageProgress* ProgressOf(StageInfo* stage);
    System::String* ProgressText(StageInfo* stage, System::String* fifth);
    void FadeDimmer(float alpha);
    void SetSelected(int32_t mode, bool on);
    int32_t CountSelected();
    void SpawnParticles(TavroEngine::Vector3 at, int32_t count, float spread, float slowest, float fastest);
};

} // namespace game
