#pragma once
// FortuneTrap: a gamble the player works by tapping it. Its animation events
// count toward a roll; each roll picks one of six outcomes, slides the
// outcome's icon into place and carries it out: gold, points, a lightning
// storm on the units in its area, nothing, or the trap's own destruction.
#include "game/traps/Trap.h"

namespace game
{

class px2dBaseSprite;

class FortuneTrap : public Trap
{
    PRAVIK_OBJECT(FortuneTrap, Trap)
public:
    static constexpr int32_t kBust = 0, kStorm = 2, kBigGold = 3, kSmallGold = 4, kPoints = 5, kBlank = 6;
    static constexpr int32_t kBigGoldAmount = 200, kSmallGoldAmount = 50, kPointsAmount = 500;
    static constexpr int32_t kStormLimit = 20;
    static constexpr const char* kSpinClip = "spin";
    static constexpr const char* kRollingClip = "rolling";
    static constexpr const char* kWinClip = "win";
    static constexpr const char* kLoseClip = "lose";
    static constexpr const char* kIconFormat = "fortune_{0}";
    static constexpr const char* kGoldTextFormat = "+{0}";
    static constexpr const char* kPointsTextFormat = "+{0}EXP";
    static constexpr const char* kWinSound = "fortune_win";
    static constexpr const char* kLoseSound = "fortune_lose";
    static constexpr const char* kJackpotSound = "fortune_jackpot";
    static constexpr const char* kStormSoundFormat = "fortune_storm{0}";
    static constexpr int32_t kBustExplosion = 18;
    static constexpr float kRefusedBustRise = 100.0f;
    static constexpr const char* kRevealRoutine = "RevealRoutine";
    static constexpr const char* kResetRoutine = "ResetRoutine";

    void Ctor();

    void OnPositionInput(TavroEngine::Vector2 point) override;
    void AfterPlaced() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void PlaySpin(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame);
    // Counts an event; every `rollAt`-th rolls. False when it did not roll.
    bool CountAndRoll();
    // The outcome of a draw of 0-999; bonus outcomes raise the bust chance.
    static int32_t PickOutcome(int32_t draw, float& bustChance);
    void ApplyOutcome();
    // Bolts on the first units of the area; the units struck.
    int32_t LightningStorm();
    pravik::Routine RevealRoutine();
    pravik::Routine ResetRoutine();

    int32_t outcome;
    px2dBaseSprite* resultIcon;
    float rollAt;
    float resetDelay;
    float bustChance;
    float counter;

private:
    void PlaceIcon(float height);
};

} // namespace game
