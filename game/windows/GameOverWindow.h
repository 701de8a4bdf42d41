#pragma once
// GameOverWindow: the result window of a stage: a victory, a defeat or a
// score. It pops up, counts the earned experience up step by step (base,
// the bonus of each rune switched on, total, gain over the best result),
// stamps the stars, announces what the stage unlocked, one pop-up at a time,
// and stamps in its two buttons. Everything runs on unscaled time, so it
// plays with the game stopped; the HUD's leave buttons wait for IsFinished.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class ModeInfo;
class PopupSpawner;
class px2dBaseSprite;
class px2dSpriteAnimator;
class px2dTextMesh;

class GameOverWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameOverWindow, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kVictorySprite = "title_victory";
    static constexpr const char* kDefeatSprite = "title_defeat";
    static constexpr const char* kVictorySound = "victory";
    static constexpr const char* kCountSound = "count";
    static constexpr const char* kTickSound = "tick";
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kStarSound = "star";
    static constexpr const char* kThreeStarSound = "three_stars";
    static constexpr const char* kStampSound = "stamp";
    static constexpr const char* kCoinSound = "coin";
    static constexpr const char* kUnlockSound = "unlock";
    static constexpr const char* kStampFlash = "stamp_flash";
    static constexpr const char* kMultiplierFormat = "x{0:F2}";
    static constexpr const char* kBonusFormat = "{0} x{1:F2}";
    // A highlight: the toolkit text's colour code for gold, then white again.
    static constexpr const char* kHighlightFormat = "^CF0D040FF{0}^CFFFFFFFF";
    static constexpr const char* kTipPrefix = "- ";
    static constexpr const char* kTipTitleKey = "#tip_title";
    static constexpr const char* kTipSeparator = ": ";
    static constexpr const char* kUnlockTitleKey = "#unlock_title";
    static constexpr const char* kRuneUnlockTitleKey = "#rune_unlock_title";
    static constexpr const char* kGemTextKey = "#first_clear_gems";
    static constexpr const char* kGemLabelKey = "#popup_ok";
    static constexpr int32_t kGemNoticeWidth = 360;
    static constexpr int32_t kGemNoticeHeight = 140;
    static constexpr int32_t kDebrisSprite = 231;
    static constexpr float kStarDelay = 5.66f;
    static constexpr float kThreeStarBonus = 1.1f;
    static constexpr float kCountTime = 0.75f;
    // The routines, started by name.
    static constexpr const char* kResultSequence = "ResultSequence";
    static constexpr const char* kShowStars = "ShowStars";
    static constexpr const char* kStarStamp = "StarStamp";
    static constexpr const char* kStamp = "Stamp";
    static constexpr const char* kPopIn = "PopIn";
    static constexpr const char* kCloseRoutine = "CloseRoutine";
    static constexpr const char* kShake = "Shake";
    static constexpr const char* kShowBonusLabel = "ShowBonusLabel";

    void Ctor();

    void ShowResult(bool win, int32_t stars, int32_t exp, int32_t best, bool firstClear);
    void ShowScoreResult(int32_t score, int32_t best);
    void Close();
    bool IsFinished() { return finished; }
    void OnPopupClosed() { waitingPopup = false; }

    pravik::Routine ResultSequence();
    pravik::Routine ShowStars(float delay);
    pravik::Routine StarStamp(int32_t index);
    pravik::Routine Stamp(TavroEngine::GameObject* target);
    pravik::Routine PopIn(TavroEngine::Component* target, float fromScale);
    pravik::Routine CloseRoutine();
    pravik::Routine Shake(float duration, float magnitude);
    pravik::Routine PopIcon(ModeInfo* rune, int32_t index);
    pravik::Routine ShowBonusLabel(ModeInfo* rune, int32_t index);
    static pravik::Routine WaitRealtime(float seconds);

    TavroEngine::Transform* panel;
    TavroEngine::Transform* defeatPanel;
    px2dBaseSprite* titleSprite;
    TavroEngine::Component* victoryExtras;
    TavroEngine::Component* unusedReference;
    px2dTextMesh* expText;
    px2dTextMesh* multiplierText;
    px2dTextMesh* totalText;
    px2dTextMesh* bestText;
    px2dTextMesh* gainText;
    pravik::Array<px2dBaseSprite*>* starSprites;
    pravik::Array<px2dSpriteAnimator*>* starAnimators;
    TavroEngine::Transform* bonusRow;
    pravik::Array<px2dBaseSprite*>* bonusIcons;
    pravik::Array<px2dTextMesh*>* bonusLabels;
    System::Collections::Generic::List<px2dTextMesh*>* tipTexts;
    TavroEngine::GameObject* firstButton;
    TavroEngine::GameObject* secondButton;
    int32_t stars;
    bool win;
    bool finished;
    int32_t best;
    int32_t exp;
    float multiplier;
    bool scoreMode;
    bool waitingPopup;
    bool firstClear;
    bool starsDone;

private:
    void ResetTexts();
    void ShowBest(int32_t previousBest);
    // Counts the text up from 0 to the value over the count time.
    pravik::Routine CountUp(px2dTextMesh* text, int32_t value);
    // Opens the announcement and waits for it to close.
    void Announce(PopupSpawner* popup, const char* sound);
    pravik::Routine UnlockAnnouncements();
    void ThrowDebris(TavroEngine::Vector3 at, int32_t count, float spread, float speedFrom, float speedTo,
                     float size);
};

} // namespace game
