/*
 * Loads, upgrades and saves the player's progress, unlocks and upgrades as three separate entries.
 * The first get_Instance call runs LoadAll, which reads each entry or falls back to its defaults,
 * then grants level rewards, migrates old data and saves. An entry that cannot be read is renamed
 * out of the way before defaults are written; if that fails, its bit in keptEntries blocks
 * StoreEntry from touching it. Gems and the last rewarded level must change together, because
 * ApplyLevelRewards and RecountGems both rely on that level to avoid paying a reward twice.
 */
#include "game/player/UserDataManager.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/data/DataRepository.h"
#include "game/player/UserDataTexts.h"
#include "game/savegame/Vault.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/io/File.h"

namespace game
{

UserDataManager* UserDataManager::Instance = nullptr;
StageInfo* UserDataManager::s_CurrentStage = nullptr;
// Null means that no override is set; HasOverrideKey treats an empty string the same way.
System::String* UserDataManager::OverrideKey = nullptr;
int32_t UserDataManager::OverrideUpgradeLevel = 0;
bool UserDataManager::OverrideFlag = false;

namespace
{
using System::String;

// One bit per entry: with three entries this is (1 << 3) - 1 = 7, so bits 0, 1 and 2 are set.
constexpr int32_t kAllEntries = (1 << UserDataManager::kEntryCount) - 1;

void UserDataManagerLogError(const std::string& text)
{
    TavroEngine::Debug::LogError(String::New(text));
}

// Adds in 64 bits and clamps, so a balance stops at the limit and does not wrap: 2147483600 + 100
// gives 2147483647.
int32_t SaturatedAdd(int32_t a, int64_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

std::string MessageOf(const pravik::ManagedException& failure)
{
    // The wrapper may carry no exception object, and the log still needs a reason to print.
    System::Exception* exception = failure.Get();
    return exception ? String::ToUtf8(exception->get_Message()) : std::string("unknown fault");
}

// The level's record; null outside the table or without the game data.
PlayerLevelInfo* LevelInfo(int32_t level)
{
    // Levels count from 1 and the last one is included; the check comes first so the repository is
    // never asked for a level outside its table.
    if (level < 1 || level > DataRepository::kPlayerLevelCount)
        return nullptr;
    return DataRepository::GetPlayerLevelInfo(level);
}

// Replaces every match in place. The list keeps its length, so the other traps stay in their
// slots.
void ReplaceKind(UserUnlocks::Loadout* list, TrapType from, TrapType to)
{
    if (list == nullptr)
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        if (list->get_Item(i) == from)
            list->set_Item(i, to);
    }
}

// Picks the reader from the type at compile time. Any type other than the first two goes to
// ReadUpgrades, so a fourth kind of entry needs its own branch.
template <typename T> T* ReadText(String* text, String* document)
{
    if constexpr (std::is_same_v<T, UserProgress>)
        return UserDataTexts::ReadProgress(text, document);
    else if constexpr (std::is_same_v<T, UserUnlocks>)
        return UserDataTexts::ReadUnlocks(text, document);
    else
        return UserDataTexts::ReadUpgrades(text, document);
}
} // namespace

void UserDataManager::Ctor()
{
    progress = pravik::New<UserProgress>();
    unlocks = pravik::New<UserUnlocks>();
    upgrades = pravik::New<UserUpgrades>();
    // No bit set means that every entry may be written.
    keptEntries = 0;
}

UserDataManager* UserDataManager::get_Instance()
{
    if (Instance != nullptr)
        return Instance;
    // The singleton is published before it loads, so a get_Instance call made during the load
    // returns this object and does not start a second load.
    Instance = pravik::New<UserDataManager>();
    try
    {
        Instance->LoadAll();
    }
    catch (const pravik::ManagedException& failure)
    {
        // The game still starts, on what was loaded; nothing stored is
        // written over in this run, so a later start can load it again.
        Instance->keptEntries = kAllEntries;
        UserDataManagerLogError("The user data could not be loaded (" + MessageOf(failure) +
                                "); the stored entries are left as they are.");
    }
    return Instance;
}

// Locations ---------------------------------------------------------------------------

String* UserDataManager::get_PersistentDataPath()
{
    return TavroEngine::Application::get_persistentDataPath();
}

// The result ends in a slash, and GetEntryPath relies on that when it appends the file name
// directly.
String* UserDataManager::GetSaveLocation()
{
    return String::Format(kBasePattern, get_PersistentDataPath());
}

String* UserDataManager::GetLocalSaveLocation()
{
    // With an error code, current_path does not throw; on failure it returns an empty path, and
    // the folder becomes the relative "LocalSave".
    std::error_code failure;
    std::filesystem::path folder = std::filesystem::current_path(failure) / kLocalFolder;
    return String::Format(kBasePattern, String::New(folder.string()));
}

String* UserDataManager::GetLocalAltLocation()
{
    std::error_code failure;
    std::filesystem::path folder = std::filesystem::current_path(failure) / kLocalFolder;
    return String::Format(kAltPattern, String::New(folder.string()));
}

String* UserDataManager::GetEntryPath(int32_t entry)
{
    // Checked before kEntryNames is indexed. With the data folder "/data", entry 1 gives
    // "/data/userdata/unlocks.sav".
    if (entry < 0 || entry >= kEntryCount)
        pravik::ThrowArgumentOutOfRange("entry");
    return String::Concat(GetSaveLocation(), String::New(std::string(kEntryNames[entry]) + kEntrySuffix));
}

// Gives an empty string, never null, both without a stage and for a stage that has no level name.
String* UserDataManager::GetCurrentLevelName()
{
    return s_CurrentStage && s_CurrentStage->level ? s_CurrentStage->level : String::Empty();
}

String* UserDataManager::GetCurrentWaveName()
{
    return s_CurrentStage && s_CurrentStage->wave ? s_CurrentStage->wave : String::Empty();
}

// The load cycle ------------------------------------------------------------------

String* UserDataManager::MoveAside(String* path)
{
    // The first try has no number, so the 100 tries run from ".damaged" and ".damaged.1" up to
    // ".damaged.99".
    for (int32_t n = 0; n < kMostDamagedCopies; ++n)
    {
        std::string name = path->ToUtf8() + kDamagedSuffix;
        if (n > 0)
            name += "." + std::to_string(n);
        String* aside = String::New(name);
        // A folder of that name blocks it just as a file does.
        if (System::IO::File::Exists(aside) || System::IO::Directory::Exists(aside))
            continue;
        try
        {
            // The name was free a moment ago but can be taken before the rename, which is why a
            // failure is sorted out below and does not always end the search.
            Vault::Rename(path, aside);
            return aside;
        }
        catch (const pravik::ManagedException&)
        {
            // Taken meanwhile: try the next number; any other fault ends it.
            if (!System::IO::File::Exists(aside))
                return nullptr;
        }
    }
    // Every name was taken; the caller then protects the entry where it stands.
    return nullptr;
}

// Null has two causes: the entry is missing, which is normal and not logged, or it could not be
// read. LoadAll answers both by calling StoreEntry, which does nothing if the damaged entry had to
// stay in place.
template <typename T> T* UserDataManager::LoadEntry(int32_t entry)
{
    String* path = GetEntryPath(entry);
    if (!Vault::Exists(path))
        return nullptr;
    const std::string where = path->ToUtf8();
    // Collects the cause from all three failures, no text, no object or an exception, so that one
    // error can report it.
    std::string reason;
    T* loaded = nullptr;
    try
    {
        String* text = Vault::Load<String*>(path);
        if (text == nullptr)
            reason = "it holds no text";
        else if ((loaded = ReadText<T>(text, path)) == nullptr)
            reason = "its text holds no object";
    }
    catch (const pravik::ManagedException& failure)
    {
        loaded = nullptr;
        reason = MessageOf(failure);
    }
    if (loaded != nullptr)
    {
        // This runs outside the try block: an exception from the repair does not mark the entry as
        // damaged but travels up to get_Instance, which then protects all three entries.
        UserDataTexts::Repair(loaded, where);
        return loaded;
    }
    // The damaged file has to leave this path before the caller stores defaults, as they are
    // written to the same path and would replace it.
    if (String* aside = MoveAside(path))
    {
        // The reason is a sentence of its own: it goes in brackets.
        UserDataManagerLogError("User data entry '" + where + "' could not be read (" + reason +
                                "); it was kept as '" + aside->ToUtf8() +
                                "', and its data starts again from the defaults.");
    }
    else
    {
        // StoreEntry tests this bit for the rest of the run. Entry 2, for example, sets the value
        // 4.
        keptEntries |= 1 << entry;
        UserDataManagerLogError(
            "User data entry '" + where + "' could not be read (" + reason +
            "); it could not be moved aside either, so it is left in place and not written over; its "
            "data starts from the defaults for this run.");
    }
    return nullptr;
}

// All three objects must be in place before the steps after the loading, because rewards,
// migration and the gem recount read one object and change another.
void UserDataManager::LoadAll()
{
    // An empty folder would turn the base pattern into "/userdata/" at the root of the file
    // system, so no path is built and all entries are blocked from saving.
    if (String::IsNullOrEmpty(get_PersistentDataPath()))
    {
        keptEntries = kAllEntries;
        UserDataManagerLogError(
            "There is no persistent-data folder: the user data is neither loaded nor saved.");
    }
    else
    {
        if (UserProgress* loaded = LoadEntry<UserProgress>(0))
        {
            progress = loaded;
        }
        else
        {
            // Nothing old to migrate: a version-0 object would have the
            // migration reset the upgrade levels of the entries that loaded.
            progress->DataVersion = kDataVersion;
            StoreEntry(0);
        }
        if (UserUnlocks* loaded = LoadEntry<UserUnlocks>(1))
            unlocks = loaded;
        else
            StoreEntry(1);
        if (UserUpgrades* loaded = LoadEntry<UserUpgrades>(2))
            upgrades = loaded;
        else
            StoreEntry(2);
    }
    ApplyLevelRewards();
    // Runs before the final Save, so an upgraded object is stored together with its new version
    // number.
    MigrateData();
    // Both lists hold at least the usable slots, empty ones as 24.
    unlocks->set_Loadout(unlocks->get_Loadout());
    unlocks->set_LimitedLoadout(unlocks->get_LimitedLoadout());
    // A balance below zero is rebuilt from its sources: with 300 gems earned and 120 spent it
    // becomes 180.
    if (progress->Gems < 0)
    {
        TavroEngine::Debug::LogWarning(String::New("User data: a negative gem balance (" +
                                                   std::to_string(progress->Gems) +
                                                   ") was recounted from the gems earned and spent."));
        RecountGems();
    }
    Save();
}

// Saving ----------------------------------------------------------------------------

bool UserDataManager::StoreEntry(int32_t entry)
{
    // A protected entry counts as not stored, so Save returns false for as long as the bit is set.
    if ((keptEntries & (1 << entry)) != 0)
        return false;
    String* text = nullptr;
    if (entry == 0 && progress != nullptr)
        text = UserDataTexts::Write(progress);
    else if (entry == 1 && unlocks != nullptr)
        text = UserDataTexts::Write(unlocks);
    else if (entry == 2 && upgrades != nullptr)
        text = UserDataTexts::Write(upgrades);
    // There was nothing to write, which is not a failure; the entry on disk stays as it was.
    if (text == nullptr)
        return true;
    try
    {
        Vault::Save<String*>(text, GetEntryPath(entry));
        return true;
    }
    catch (const pravik::ManagedException&)
    {
        // The plug-in logged the fault with the file; the old entry stands.
        return false;
    }
}

bool UserDataManager::Save()
{
    // Rewards come first so that the progress text written below already contains the gems and the
    // rewarded level.
    ApplyLevelRewards();
    bool stored = true;
    // The call stands left of the && on purpose: the other way round, one failed entry would keep
    // the later ones from being stored.
    for (int32_t entry = 0; entry < kEntryCount; ++entry)
        stored = StoreEntry(entry) && stored;
    // Flushes the preferences even when an entry failed, since they do not depend on the three
    // entries.
    TavroEngine::PlayerPrefs::Save();
    return stored;
}

// The objects are replaced, not cleared, so pointers fetched earlier still refer to the old data.
// Protected entries remain protected and are not overwritten by the reset.
void UserDataManager::ResetAll()
{
    progress = pravik::New<UserProgress>();
    unlocks = pravik::New<UserUnlocks>();
    upgrades = pravik::New<UserUpgrades>();
    Save();
}

void UserDataManager::ReplaceData(UserProgress* newProgress, UserUnlocks* newUnlocks,
                                  UserUpgrades* newUpgrades)
{
    // All three are checked before the first assignment, so the manager never ends up with a mix
    // of old and new objects.
    if (newProgress == nullptr || newUnlocks == nullptr || newUpgrades == nullptr)
        return;
    // The passed objects become the live ones without being copied, and Save may change them at
    // once by granting rewards.
    progress = newProgress;
    unlocks = newUnlocks;
    upgrades = newUpgrades;
    Save();
}

// Rewards and migration -------------------------------------------------------------

void UserDataManager::ApplyLevelRewards()
{
    // Without the game data there is no level table: the grant waits.
    if (DataRepository::Instance == nullptr || progress == nullptr)
        return;
    const int32_t level = progress->GetPlayerLevel();
    // The slot count follows the current level on every call, even when there is no new level to
    // reward.
    if (PlayerLevelInfo* info = LevelInfo(level); info != nullptr && unlocks != nullptr)
        unlocks->SlotCount = info->get_SlotCount();
    // Each level is marked granted with its gems, so a missing record
    // cannot grant a level twice.
    for (int32_t l = std::max(progress->RewardedLevel, 0) + 1; l <= level; ++l)
    {
        PlayerLevelInfo* info = LevelInfo(l);
        // Stopping here leaves RewardedLevel at the last level paid, so the next call resumes at
        // this one.
        if (info == nullptr)
        {
            UserDataManagerLogError("User data: the game data has no record of player level " +
                                    std::to_string(l) + "; its gem reward waits.");
            return;
        }
        progress->Gems = SaturatedAdd(progress->Gems, info->get_GemReward());
        progress->RewardedLevel = l;
    }
    progress->RewardedLevel = level;
}

void UserDataManager::RecountGems()
{
    // Spent gems are widened before the sign is changed, since negating the smallest int32 would
    // overflow.
    progress->Gems = SaturatedAdd(progress->GetEarnedGems(), -int64_t(upgrades->GetSpentGems()));
    // The earned gems hold the rewards of every level reached: they are
    // granted, or the next reward grant would pay them a second time.
    if (DataRepository::Instance != nullptr)
        progress->RewardedLevel = progress->GetPlayerLevel();
}

// The steps are separate ifs, not an else chain: each one raises the version, and the next picks
// it up in the same call. A version 1 save passes through 2 and 3 to 4, while one already at 4 is
// left alone.
void UserDataManager::MigrateData()
{
    if (progress->DataVersion == 0)
    {
        if (progress->RewardedLevel == 0 && progress->TotalExp != 0)
            ApplyLevelRewards();
        else
            RecountGems();
        progress->DataVersion = 1;
    }
    if (progress->DataVersion == 1)
    {
        // The levels are reset before the recount so that the spent gems are counted from the
        // reset upgrades.
        upgrades->ResetLevels();
        RecountGems();
        progress->DataVersion = 2;
    }
    if (progress->DataVersion == 2)
    {
        upgrades->ResetLevels();
        RecountGems();
        progress->DataVersion = 3;
        // The loadouts are edited in place, so each slot that held Bounty becomes empty and the
        // others do not move.
        ReplaceKind(unlocks->get_Loadout(), TrapType::Bounty, TrapType::None);
        ReplaceKind(unlocks->get_LimitedLoadout(), TrapType::Bounty, TrapType::None);
    }
    if (progress->DataVersion == 3)
    {
        progress->DataVersion = 4;
        // The total is rebuilt from the stage results and summed in 64 bits, then clamped. Stages
        // with 100 + 40 and 60 + 0 give 200. The gems are recounted only after the new total is
        // set.
        int64_t total = 0;
        for (auto entry : *progress->StageResults)
            total += int64_t(entry.value->maxEXP) + entry.value->maxEndlessEXP;
        progress->SetTotalExp(int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
        RecountGems();
    }
}

namespace
{
// These tables name the members directly, so renaming or removing one in the class means changing
// its row too.
pravik::FieldInfo kUserDataManagerFields[] = {
    PRAVIK_FIELD(UserDataManager, progress, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, unlocks, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, upgrades, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, keptEntries, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UserDataManager, Instance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UserDataManager, s_CurrentStage, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UserDataManager, OverrideKey, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UserDataManager, OverrideUpgradeLevel, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UserDataManager, OverrideFlag, pravik::kFieldPrivate),
};
pravik::MethodInfo kUserDataManagerMethods[] = {
    PRAVIK_CTOR(UserDataManager, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_Progress, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_Unlocks, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_Upgrades, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_CurrentStage, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, set_CurrentStage, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, GetCurrentLevelName, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, GetCurrentWaveName, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, get_OverrideKey, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, set_OverrideKey, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_OverrideUpgradeLevel, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, set_OverrideUpgradeLevel, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_OverrideFlag, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, set_OverrideFlag, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, HasOverrideKey, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, GetSaveLocation, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, get_PersistentDataPath, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, GetLocalSaveLocation, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, GetLocalAltLocation, kStaticMethod),
    PRAVIK_METHOD(UserDataManager, Save, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, ResetAll, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, ReplaceData, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, ApplyLevelRewards, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, MigrateData, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UserDataManager, {.image = kGameImage,
                                      .name = "UserDataManager",
                                      .fields = kUserDataManagerFields,
                                      .methods = kUserDataManagerMethods});

} // namespace game
