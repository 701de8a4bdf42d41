#include "game/player/UserProgress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"

namespace game
{

namespace
{
using System::DateTime;
using System::String;

StageProgress* Find(UserProgress::StageMap* map, String* stageKey)
{
    StageProgress* result = nullptr;
    if (stageKey != nullptr && map != nullptr)
        map->TryGetValue(stageKey, &result);
    return result;
}

StageProgress* FindOrAdd(UserProgress::StageMap* map, String* stageKey)
{
    StageProgress* record = Find(map, stageKey);
    if (record == nullptr)
    {
        record = pravik::New<StageProgress>();
        pravik::NotNull(map)->Add(stageKey, record);
    }
    return record;
}

// The steps both records share but the experience.
int32_t RaiseGemsAndRunes(StageProgress* record, int32_t gems, int32_t runes)
{
    int32_t gained = 0;
    const int32_t gemWithRuneBefore = record->gemWithRune;
    if (gems > record->gem)
    {
        gained = gems - record->gem;
        record->gem = gems;
    }
    if (runes > record->clearRuneCount)
        record->clearRuneCount = runes;
    if (runes >= 1 && gems > gemWithRuneBefore)
        record->gemWithRune = gems;
    return gained;
}

bool FlagOn(UserProgress::Map<int32_t, bool>* map, int32_t key)
{
    bool on = false;
    return map != nullptr && map->TryGetValue(key, &on) && on;
}

int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A small cursor over the time texts.
struct TimeText
{
    std::string_view rest;

    bool Number(int& value, size_t minDigits, size_t maxDigits)
    {
        size_t digits = 0;
        while (digits < rest.size() && digits < maxDigits && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits < minDigits)
            return false;
        std::from_chars(rest.data(), rest.data() + digits, value);
        rest.remove_prefix(digits);
        return true;
    }
    bool Take(std::string_view literal)
    {
        if (rest.substr(0, literal.size()) != literal)
            return false;
        rest.remove_prefix(literal.size());
        return true;
    }
};

bool ValidDate(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DateTime::DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

// "yyyy-MM-ddTHH:mm:ss", an optional fraction, then "Z" or nothing.
bool ParseIso(std::string_view text, DateTime* moment)
{
    TimeText t{text};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!(t.Number(year, 4, 4) && t.Take("-") && t.Number(month, 2, 2) && t.Take("-") &&
          t.Number(day, 2, 2) && t.Take("T") && t.Number(hour, 2, 2) && t.Take(":") &&
          t.Number(minute, 2, 2) && t.Take(":") && t.Number(second, 2, 2)))
        return false;
    int64_t fraction = 0;
    if (t.Take("."))
    {
        size_t digits = 0;
        while (digits < t.rest.size() && t.rest[digits] >= '0' && t.rest[digits] <= '9')
        {
            if (digits < 7)
                fraction = fraction * 10 + (t.rest[digits] - '0');
            ++digits;
        }
        if (digits == 0)
            return false;
        for (size_t d = std::min<size_t>(digits, 7); d < 7; ++d)
            fraction *= 10;
        t.rest.remove_prefix(digits);
    }
    t.Take("Z");
    if (!t.rest.empty() || !ValidDate(year, month, day, hour, minute, second))
        return false;
    *moment = DateTime::New(year, month, day, hour, minute, second, 0, System::DateTimeKind::Utc)
                  .AddTicks(fraction);
    return true;
}

// The general date-time text of older saves: "M/d/yyyy H:mm:ss", optionally
// with a 12-hour clock and " AM" or " PM", in the device's local time.
bool ParseGeneral(std::string_view text, DateTime* moment)
{
    TimeText t{text};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!(t.Number(month, 1, 2) && t.Take("/") && t.Number(day, 1, 2) && t.Take("/") &&
          t.Number(year, 4, 4) && t.Take(" ") && t.Number(hour, 1, 2) && t.Take(":") &&
          t.Number(minute, 2, 2) && t.Take(":") && t.Number(second, 2, 2)))
        return false;
    const bool am = t.Take(" AM");
    const bool pm = !am && t.Take(" PM");
    if (!t.rest.empty())
        return false;
    if (am || pm)
    {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!ValidDate(year, month, day, hour, minute, second))
        return false;
    DateTime local = DateTime::New(year, month, day, hour, minute, second, 0, System::DateTimeKind::Local);
    // The smallest moment has no earlier UTC form; it stands for "never".
    *moment =
        local.get_Ticks() == 0 ? DateTime::FromTicks(0, System::DateTimeKind::Utc) : local.ToUniversalTime();
    return true;
}
} // namespace

// AchievementRecord ---------------------------------------------------------------

void AchievementRecord::Ctor()
{
    isUnlocked = false;
    unlockTime = MinimumTime();
}

String* AchievementRecord::MinimumTime()
{
    return FormatTime(DateTime::FromTicks(0, System::DateTimeKind::Utc));
}

String* AchievementRecord::FormatTime(DateTime moment)
{
    DateTime utc = moment.get_Kind() == System::DateTimeKind::Utc ? moment : moment.ToUniversalTime();
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.get_Year(), utc.get_Month(),
                  utc.get_Day(), utc.get_Hour(), utc.get_Minute(), utc.get_Second());
    return String::New(text);
}

bool AchievementRecord::ParseTime(String* text, DateTime* moment)
{
    if (text == nullptr)
        return false;
    const std::string utf8 = text->ToUtf8();
    return ParseIso(utf8, moment) || ParseGeneral(utf8, moment);
}

// UserProgress ----------------------------------------------------------------------

void UserProgress::Ctor()
{
    LastStageKey = String::Empty();
    ShownTutorials = pravik::New<Map<int32_t, bool>>();
    SeenModes = pravik::New<Map<int32_t, bool>>();
    StageResults = pravik::New<StageMap>();
    Achievements = pravik::New<Map<int32_t, AchievementRecord*>>();
    AltStageResults = pravik::New<StageMap>();
}

int32_t UserProgress::GetPlayerLevel()
{
    return DataRepository::GetPlayerLevelForExp(TotalExp);
}

StageProgress* UserProgress::GetStageProgress(String* stageKey)
{
    return Find(StageResults, stageKey);
}

StageProgress* UserProgress::GetAltStageProgress(String* stageKey)
{
    return Find(AltStageResults, stageKey);
}

bool UserProgress::HasClearedStage(String* stageKey)
{
    StageProgress* record = GetStageProgress(stageKey);
    return record != nullptr && record->gem >= 1;
}

StageGain UserProgress::RecordStageResult(String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                          bool endless)
{
    StageProgress* record = FindOrAdd(StageResults, stageKey);
    StageGain gain{0, RaiseGemsAndRunes(record, gems, runes)};
    int32_t& best = endless ? record->maxEndlessEXP : record->maxEXP;
    if (exp > best)
    {
        gain.exp = exp - best;
        best = exp;
    }
    return gain;
}

StageGain UserProgress::RecordAltStageResult(String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                             bool endless)
{
    StageProgress* record = FindOrAdd(AltStageResults, stageKey);
    StageGain gain{0, RaiseGemsAndRunes(record, gems, runes)};
    const int32_t bestOfBoth = std::max(record->maxEXP, record->maxEndlessEXP);
    if (exp > bestOfBoth)
        gain.exp = exp - bestOfBoth;
    int32_t& best = endless ? record->maxEndlessEXP : record->maxEXP;
    best = std::max(best, exp);
    return gain;
}

int32_t UserProgress::GetEarnedGems()
{
    int64_t earned = 0;
    const int32_t level = GetPlayerLevel();
    for (int32_t l = 1; l <= level; ++l)
    {
        // Without the game data there is no level table and no reward.
        if (PlayerLevelInfo* info = DataRepository::GetPlayerLevelInfo(l))
            earned += info->get_GemReward();
    }
    if (auto* stages = DataRepository::GetStageList())
    {
        for (StageInfo* stage : *stages)
        {
            if (stage == nullptr || !stage->released)
                continue;
            StageProgress* record = GetStageProgress(stage->uniqueID);
            if (record != nullptr && record->gem >= 1)
                earned += int64_t(record->gem) + stage->gemBonus;
        }
    }
    return Saturated(earned);
}

int32_t UserProgress::SumClearRuneCounts()
{
    int64_t sum = 0;
    for (auto entry : *StageResults)
        sum += entry.value ? entry.value->clearRuneCount : 0;
    return Saturated(sum);
}

int32_t UserProgress::SumBestExp()
{
    int64_t sum = 0;
    for (auto entry : *StageResults)
        sum += entry.value ? entry.value->maxEXP : 0;
    return Saturated(sum);
}

void UserProgress::UnlockAchievement(int32_t achievement, DateTime moment)
{
    AchievementRecord* record = GetAchievement(achievement);
    if (record == nullptr)
        record = pravik::New<AchievementRecord>();
    if (record->isUnlocked)
        return;
    record->isUnlocked = true;
    record->unlockTime = AchievementRecord::FormatTime(moment);
    Achievements->set_Item(achievement, record);
    if (UserDataManager* manager = UserDataManager::Instance)
        manager->Save();
}

AchievementRecord* UserProgress::GetAchievement(int32_t achievement)
{
    AchievementRecord* record = nullptr;
    if (Achievements != nullptr)
        Achievements->TryGetValue(achievement, &record);
    return record;
}

bool UserProgress::IsTutorialPending(int32_t tutorial)
{
    return !FlagOn(ShownTutorials, tutorial);
}

bool UserProgress::IsModeSeen(int32_t mode)
{
    return FlagOn(SeenModes, mode);
}

namespace
{
pravik::FieldInfo kUserProgressRecordFields[] = {
    PRAVIK_FIELD(AchievementRecord, isUnlocked, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementRecord, unlockTime, pravik::kFieldPublic),
};
pravik::MethodInfo kUserProgressRecordMethods[] = {PRAVIK_CTOR(AchievementRecord, kPublicMethod)};

// In the order of the saved text: the previous total before the total.
pravik::FieldInfo kUserProgressFields[] = {
    PRAVIK_FIELD(UserProgress, PreviousTotalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, TotalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, DataVersion, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, RewardedLevel, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, Gems, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, Reserved, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, TutorialStep, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, LastStageKey, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, ShownTutorials, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, SeenModes, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, StageResults, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, Achievements, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, AltStageResults, pravik::kFieldPublic),
};
pravik::MethodInfo kUserProgressMethods[] = {
    PRAVIK_CTOR(UserProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, get_TotalExp, kAccessorMethod),
    PRAVIK_METHOD(UserProgress, SetTotalExp, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetPlayerLevel, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetStageProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetAltStageProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, HasClearedStage, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetEarnedGems, kPublicMethod),
    PRAVIK_METHOD(UserProgress, SumClearRuneCounts, kPublicMethod),
    PRAVIK_METHOD(UserProgress, SumBestExp, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetAchievement, kPublicMethod),
    PRAVIK_METHOD(UserProgress, IsTutorialPending, kPublicMethod),
    PRAVIK_METHOD(UserProgress, MarkTutorialShown, kPublicMethod),
    PRAVIK_METHOD(UserProgress, IsModeSeen, kPublicMethod),
    PRAVIK_METHOD(UserProgress, MarkModeSeen, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AchievementRecord, {.image = kGameImage,
                                        .name = "AchievementRecord",
                                        .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                        .fields = kUserProgressRecordFields,
                                        .methods = kUserProgressRecordMethods});
PRAVIK_DEFINE_CLASS(UserProgress, {.image = kGameImage,
                                   .name = "UserProgress",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUserProgressFields,
                                   .methods = kUserProgressMethods});

} // namespace game
