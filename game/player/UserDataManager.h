#pragma once
// UserDataManager: everything the player keeps from one run to the next:
// the progress, the unlocks and the upgrades, each stored as JSON text in
// an entry of its own through the save plug-in under the persistent-data
// folder, and brought up to the current data version when an older save is
// loaded. Beside them, process state that is never saved: the stage being
// played and a three-field stage override.
//
// The first get_Instance loads (or stores the defaults of) the three
// entries in order, grants the level rewards, migrates and saves. An entry
// that exists but does not load or read is moved aside to
// "<entry>.damaged" (".damaged.1", ".damaged.2", ... when taken, never
// overwritten), reported in one error naming the file and the reason, and
// its object starts from its defaults, stored anew; the other entries load
// as they are. Every save replaces each entry through a flushed temporary
// file renamed over it, so a save that fails part-way leaves the old entry.
#include <cstdint>

#include "game/data/StageInfo.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"

namespace game
{

class UserDataManager final : public pravik::Object
{
    PRAVIK_OBJECT(UserDataManager, pravik::Object)
public:
    static constexpr int32_t kDataVersion = 4;
    static constexpr int32_t kEntryCount = 3;
    // The base location, filled with the persistent-data folder.
    static constexpr const char* kBasePattern = "{0}/userdata/";
    static constexpr const char* kAltPattern = "{0}/userdata-alt/";
    static constexpr const char* kLocalFolder = "LocalSave";
    // progress, unlocks, upgrades
    static constexpr const char* kEntryNames[kEntryCount] = {"progress", "unlocks", "upgrades"};
    static constexpr const char* kEntrySuffix = ".sav";
    static constexpr const char* kDamagedSuffix = ".damaged";
    // Names tried for a damaged entry's copy before it is left in place.
    static constexpr int32_t kMostDamagedCopies = 100;

    // Three fresh objects; nothing is read or stored (get_Instance loads).
    void Ctor();

    // The singleton; the first call makes it and runs the load cycle.
    static UserDataManager* get_Instance();
    // The singleton's objects, or null while there is none (never made here).
    static UserProgress* get_Progress() { return Instance ? Instance->progress : nullptr; }
    static UserUnlocks* get_Unlocks() { return Instance ? Instance->unlocks : nullptr; }
    static UserUpgrades* get_Upgrades() { return Instance ? Instance->upgrades : nullptr; }

    static StageInfo* get_CurrentStage() { return s_CurrentStage; }
    static void set_CurrentStage(StageInfo* stage) { s_CurrentStage = stage; }
    // The current stage's level layout and wave set names; empty without one.
    static System::String* GetCurrentLevelName();
    static System::String* GetCurrentWaveName();

    static System::String* get_OverrideKey() { return OverrideKey; }
    static void set_OverrideKey(System::String* key) { OverrideKey = key; }
    static int32_t get_OverrideUpgradeLevel() { return OverrideUpgradeLevel; }
    static void set_OverrideUpgradeLevel(int32_t level) { OverrideUpgradeLevel = level; }
    static bool get_OverrideFlag() { return OverrideFlag; }
    static void set_OverrideFlag(bool flag) { OverrideFlag = flag; }
    static bool HasOverrideKey() { return !System::String::IsNullOrEmpty(OverrideKey); }

    // The base location of the entries, and the folder it is made from.
    static System::String* GetSaveLocation();
    static System::String* get_PersistentDataPath();
    // The base pattern and the second pattern over the full path of the
    // local folder; the save cycle uses neither.
    static System::String* GetLocalSaveLocation();
    static System::String* GetLocalAltLocation();
    // The full path of an entry (0 progress, 1 unlocks, 2 upgrades).
    static System::String* GetEntryPath(int32_t entry);

    // Grants the level rewards, stores the three texts in order and flushes
    // the preferences. False when an entry could not be stored (the save
    // plug-in logged why; the old entry stays).
    bool Save();
    // Constructor defaults for all three, saved.
    void ResetAll();
    // The three objects replaced and saved; with any null, nothing happens.
    void ReplaceData(UserProgress* newProgress, UserUnlocks* newUnlocks, UserUpgrades* newUpgrades);
    // The slot count of the player level, and the gems of every level
    // reached since the last grant.
    void ApplyLevelRewards();
    // Data versions 0 to 3 lifted one step after another to 4.
    void MigrateData();
    // The balance set to earned minus spent gems; the rewards of the levels
    // reached count as granted.
    void RecountGems();

    UserProgress* progress;
    UserUnlocks* unlocks;
    UserUpgrades* upgrades;
    // Entries left in place because they could not be moved aside: they are
    // not written over (bit per entry).
    int32_t keptEntries;

    static UserDataManager* Instance;
    static StageInfo* s_CurrentStage;
    static System::String* OverrideKey;
    static int32_t OverrideUpgradeLevel;
    static bool OverrideFlag;

private:
    void LoadAll();
    // The entry's object read and repaired, or null when the entry is
    // missing or damaged (then stored anew from defaults).
    template <typename T> T* LoadEntry(int32_t entry);
    bool StoreEntry(int32_t entry);
    // Renames a damaged entry to the first free "<entry>.damaged" name;
    // the new name, or null when it could not be moved.
    static System::String* MoveAside(System::String* path);
};

} // namespace game
