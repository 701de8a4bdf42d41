// The stage end of GameFlowManager: the clear sequence and the settlement of
// the run's rewards into the saved progress, the leaderboards and the HUD.
#include <string>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/player/AchievementTracker.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using System::String;

namespace
{
// Looks up the repository's record for the current stage by its id. Null without a current stage,
// and callers also check the result for a stage the repository may not have.
StageInfo* GameFlowRewardsStageRecord()
{
    StageInfo* stage = UserDataManager::get_CurrentStage();
    return stage != nullptr ? DataRepository::GetStageInfo(stage->uniqueID) : nullptr;
}
} // namespace

// Coroutine for a won stage: waits, completes the score, reads the old result, settles the
// rewards, then shows and reports the outcome. The old result has to be read before SettleRewards
// writes the new one.
pravik::Routine GameFlowManager::StageCleared()
{
    if (HudController* shown = Hud())
        shown->ClosePanelsForResult();
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kClearWaitSeconds);

    // The base score joins exp before the settlement, so the saved result, the log and the result
    // panel all include it.
    if (StageInfo* record = GameFlowRewardsStageRecord())
        exp += record->baseEXP;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    UserProgress* progress = UserDataManager::get_Progress();
    StageProgress* saved = nullptr;
    if (stage != nullptr && progress != nullptr)
        saved = stage->HasAltKey() ? progress->GetAltStageProgress(stage->uniqueID)
                                   : progress->GetStageProgress(stage->uniqueID);
    // A saved entry with gem 0 still counts as not cleared, the same test that SettleRewards uses
    // for the gem bonus.
    const bool firstClear = saved == nullptr || saved->gem == 0;
    const int32_t previousBest = saved != nullptr ? saved->maxEXP : 0;
    SettleRewards();
    LogRunAccount(true);
    const int32_t stars = GameGlobals::GetStars(lives);
    if (HudController* shown = Hud())
        shown->ShowResult(true, stars, exp, previousBest, firstClear);
    GameGlobals::PlaySfx(String::New(kVictorySound));
    GameSound::PlayMusic(String::New(kVictoryMusic));
    // The battle side's two flags: a defended structure was hit (it marks
    // the stage under attack) and a board obstacle was broken (the board
    // changed).
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    AchievementTracker::OnStageCleared(lives, unlocks != nullptr ? unlocks->ActiveModes : nullptr,
                                       barricadeBuilt, achievementFlagB || underAttack,
                                       achievementFlagC || boardChanged, trapsBuilt, spellsCast);
}

// Writes one log line with the run's outcome and its gold by source. A lost run is logged with 0
// stars whatever lives are left.
void GameFlowManager::LogRunAccount(bool cleared)
{
    StageInfo* stage = UserDataManager::get_CurrentStage();
    const std::string name = stage != nullptr && stage->uniqueID != nullptr ? stage->uniqueID->ToUtf8() : "-";
    std::string line = "Run account: stage " + name + (cleared ? " cleared" : " lost") + ", lives " +
                       std::to_string(lives) + ", stars " +
                       std::to_string(cleared ? GameGlobals::GetStars(lives) : 0) + ", score " +
                       std::to_string(exp) + "; gold:";
    // The names are matched to goldLedger by position, so their order must follow the ledger's
    // entry numbers.
    static constexpr const char* kEntryNames[kGoldEntryCount] = {"start", "kills", "combos",  "early calls",
                                                                 "pits",  "traps", "refunds", "prices"};
    for (int32_t entry = 0; entry < kGoldEntryCount; ++entry)
    {
        const int32_t amount = goldLedger[entry];
        // Gains get a plus sign, losses bring their own minus, and the starting gold has no plus:
        // " start 200, kills +150" and so on to "prices -80".
        line += std::string(entry == 0 ? " " : ", ") + kEntryNames[entry] + " " +
                (entry != kGoldStart && amount >= 0 ? "+" : "") + std::to_string(amount);
    }
    line += ", left " + std::to_string(gold);
    TavroEngine::Debug::Log(String::New(line));
}

// Works only once stageEnded is set and with both a stage and a progress object; otherwise nothing
// is recorded or saved.
void GameFlowManager::SettleRewards()
{
    if (!stageEnded)
        return;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    UserProgress* progress = UserDataManager::get_Progress();
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    if (stage == nullptr || progress == nullptr)
        return;

    StageInfo* record = GameFlowRewardsStageRecord();
    StageProgress* mainSaved = progress->GetStageProgress(stage->uniqueID);
    // The bonus is due only while the main progress has no gem for this stage, so it must be
    // worked out before the result is recorded. Only the main-stage branch pays it.
    const int32_t gemBonus =
        record != nullptr && (mainSaved == nullptr || mainSaved->gem == 0) ? record->gemBonus : 0;

    bool endless = false;
    int32_t runeCount = 0;
    if (unlocks != nullptr && unlocks->ActiveModes != nullptr)
        for (auto [rune, on] : *unlocks->ActiveModes)
        {
            // Endless sets its own flag and Casual is never counted. With Casual and two other
            // modes on, runeCount is 2; with Endless on as well, difficultyRunes becomes 0.
            if (rune == int32_t(ModeType::Endless))
                endless = on;
            else if (on && rune != int32_t(ModeType::Casual))
                ++runeCount;
        }
    const int32_t difficultyRunes = endless ? 0 : runeCount;
    const float m = unlocks != nullptr ? unlocks->GetExpMultiplier() : 1.0f;
    const int32_t stars = GameGlobals::GetStars(lives);

    if (stage->HasAltKey())
    {
        // While an override key is set, an alternate stage's result is not recorded; the save at
        // the end still runs.
        if (!UserDataManager::HasOverrideKey())
            progress->RecordAltStageResult(stage->uniqueID, stars, int32_t(float(exp) * m + 0.5f),
                                           difficultyRunes, endless);
    }
    else
    {
        // Three stars outside endless mode add a tenth to the score. Adding 0.5 before the cut
        // rounds to nearest: exp 335 with m 1.5 gives 502.5, times 1.1 is 552.75, stored as 553.
        const float f = !endless && stars == 3 ? 1.1f : 1.0f;
        const int32_t e = int32_t(f * (float(exp) * m) + 0.5f);
        const StageGain gain =
            progress->RecordStageResult(stage->uniqueID, stars, e, difficultyRunes, endless);
        // The total grows by the gain that the record reports, not by the full score e.
        progress->SetTotalExp(progress->get_TotalExp() + gain.exp);
        progress->Gems += gemBonus + gain.gems;
        if (gain.exp > 0)
        {
            // Scores are reported only when the total rose, and after it was updated, so the
            // leaderboard gets the new total.
            LeaderboardManager::ReportTotalScore(progress->get_TotalExp());
            LeaderboardManager::ReportStageScore(stage->uniqueID, e, nullptr);
        }
    }
    if (UserDataManager* data = UserDataManager::Instance)
        data->Save();
}

} // namespace game
