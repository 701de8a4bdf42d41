// The user data manager on real files in the test's folder: the first start
// and a restart, migration of older saves, level rewards, resets and
// replacements, damaged entries kept aside, and saves that fail part-way.
#include <filesystem>

#include "game/data/DataRepository.h"
#include "game/player/UserDataTexts.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/player/PlayerDataScene.h"

namespace UserDataManagerTests
{
namespace
{
using game::TrapType;
using game::UserDataManager;
using game::UserDataTexts;
using game::UserProgress;
using System::String;

// Loads the game data but does not start a manager, so that a test can first put its own entries
// in the folder.
class ManagerScene : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
    }
    static String* Str(const char* text) { return String::New(text); }
};

TEST_F(ManagerScene, TheFirstStartStoresThreeEntriesAndARestartCreatesNothing)
{
    // No manager exists before the first start, and the static getters answer null instead of
    // creating one.
    EXPECT_EQ(UserDataManager::get_Progress(), nullptr);
    EXPECT_EQ(UserDataManager::get_Unlocks(), nullptr);
    EXPECT_EQ(UserDataManager::get_Upgrades(), nullptr);

    UserDataManager* manager = Start();
    EXPECT_EQ(EntryFolderListing(), "progress.sav unlocks.sav upgrades.sav");
    UserProgress* progress = UserDataManager::get_Progress();
    ASSERT_EQ(progress, manager->progress);
    EXPECT_EQ(progress->DataVersion, 4);
    EXPECT_EQ(progress->RewardedLevel, 1);
    EXPECT_EQ(progress->Gems, 0);
    EXPECT_EQ(manager->unlocks->SlotCount, 2); // the sample's level 1
    // The stored text is compared with a fresh writing of the live objects, which shows that the
    // start saved its final state and not one from before the defaults and rewards were applied.
    EXPECT_EQ(StoredText(0), UserDataTexts::Write(progress)->ToUtf8());
    EXPECT_EQ(StoredText(1), UserDataTexts::Write(manager->unlocks)->ToUtf8());
    EXPECT_EQ(StoredText(2), UserDataTexts::Write(manager->upgrades)->ToUtf8());
    EXPECT_EQ(UserDataManager::get_Instance(), manager);

    // Copied before the restart, which would otherwise be compared with its own output.
    const std::string texts[] = {StoredText(0), StoredText(1), StoredText(2)};
    // Made after the first start, so only messages of the restart are counted.
    LogCatcher log;
    UserDataManager* again = Start();
    EXPECT_NE(again, manager);
    EXPECT_EQ(EntryFolderListing(), "progress.sav unlocks.sav upgrades.sav");
    for (int32_t entry = 0; entry < 3; ++entry)
        EXPECT_EQ(StoredText(entry), texts[entry]) << entry;
    EXPECT_EQ(log.Count("User data"), 0);
}

// Checks the paths and the static state that need no started manager; no test step here calls
// Start.
TEST_F(ManagerScene, LocationsAndTheCurrentStage)
{
    const std::string folder = UserDataManager::get_PersistentDataPath()->ToUtf8();
    EXPECT_EQ(folder, m_Folder / "documents");
    EXPECT_EQ(UserDataManager::GetSaveLocation()->ToUtf8(), folder + "/userdata/");
    EXPECT_EQ(EntryPath(0), folder + "/userdata/progress.sav");
    EXPECT_EQ(EntryPath(2), folder + "/userdata/upgrades.sav");
    // The local locations hang on the process's working directory, not on the test's documents
    // folder.
    const std::string local = (std::filesystem::current_path() / "LocalSave").string();
    EXPECT_EQ(UserDataManager::GetLocalSaveLocation()->ToUtf8(), local + "/userdata/");
    EXPECT_EQ(UserDataManager::GetLocalAltLocation()->ToUtf8(), local + "/userdata-alt/");

    // Without a current stage both names are empty strings, not null.
    EXPECT_EQ(UserDataManager::GetCurrentLevelName()->ToUtf8(), "");
    EXPECT_EQ(UserDataManager::GetCurrentWaveName()->ToUtf8(), "");
    UserDataManager::set_CurrentStage(game::DataRepository::GetStageInfo(Str("crypt-2")));
    EXPECT_EQ(UserDataManager::GetCurrentLevelName()->ToUtf8(), "crypt-2");
    EXPECT_EQ(UserDataManager::GetCurrentWaveName()->ToUtf8(), "crypt-2");

    EXPECT_FALSE(UserDataManager::HasOverrideKey());
    // An empty key counts as no override, the same as one that was not set.
    UserDataManager::set_OverrideKey(Str(""));
    EXPECT_FALSE(UserDataManager::HasOverrideKey());
    UserDataManager::set_OverrideKey(Str("daily"));
    EXPECT_TRUE(UserDataManager::HasOverrideKey());
    UserDataManager::set_OverrideUpgradeLevel(6);
    UserDataManager::set_OverrideFlag(true);
    EXPECT_EQ(UserDataManager::get_OverrideUpgradeLevel(), 6);
    EXPECT_TRUE(UserDataManager::get_OverrideFlag());
}

TEST_F(ManagerScene, AResultRecordedAndSavedComesBackAtTheNextStart)
{
    UserDataManager* manager = Start();
    UserProgress* progress = manager->progress;
    // The gem count expected below adds up as 3 from the stage, 2 added by hand, less 1 for the
    // upgrade, plus 2 for reaching level 2 during the save, which makes 6.
    game::StageGain gain = progress->RecordStageResult(Str("crypt-1"), 3, 2000, 0, false);
    // The total goes from 0 to 2000 through SetTotalExp, and the previous total expected after the
    // restart is the 0 it started from.
    progress->SetTotalExp(progress->TotalExp + gain.exp);
    progress->Gems += gain.gems + 2;
    manager->upgrades->SetTrapLevel(TrapType::Spikes, 2);
    progress->Gems -= 1;
    manager->unlocks->SelectedSpell = 3;
    EXPECT_TRUE(manager->Save());
    // Level 2 at 2000 EXP: its two gems are granted by the save.
    EXPECT_EQ(progress->Gems, 3 + 2 - 1 + 2);
    EXPECT_EQ(progress->RewardedLevel, 2);

    // The new manager has objects of its own, so what is checked from here on comes from the
    // files.
    UserDataManager* again = Start();
    EXPECT_EQ(again->progress->TotalExp, 2000);
    EXPECT_EQ(again->progress->PreviousTotalExp, 0);
    EXPECT_EQ(again->progress->Gems, 6);
    EXPECT_EQ(again->progress->GetStageProgress(Str("crypt-1"))->gem, 3);
    EXPECT_EQ(again->upgrades->GetStoredTrapLevel(TrapType::Spikes), 2);
    EXPECT_EQ(again->unlocks->SelectedSpell, 3);
}

// Values that differ from the defaults are saved in all three entries before one file is removed.
// The upgrade falls back from 5 to 1 while the other two keep what was saved, and the start writes
// the missing file again.
TEST_F(ManagerScene, AMissingEntryAloneStartsFromItsDefaults)
{
    UserDataManager* manager = Start();
    manager->upgrades->SetTrapLevel(TrapType::Spikes, 5);
    manager->unlocks->SelectedSpell = 3;
    manager->progress->TutorialStep = 6;
    manager->Save();
    std::filesystem::remove(EntryPath(2));

    UserDataManager* again = Start();
    EXPECT_EQ(again->upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_EQ(again->unlocks->SelectedSpell, 3);
    EXPECT_EQ(again->progress->TutorialStep, 6);
    EXPECT_EQ(EntryFolderListing(), "progress.sav unlocks.sav upgrades.sav");
}

TEST_F(ManagerScene, LevelRewardsGrantEachLevelOnceAndFollowTheSlotTable)
{
    UserDataManager* manager = Start();
    UserProgress* progress = manager->progress;
    // With level 2 marked as rewarded, reaching level 5 pays for levels 3, 4 and 5, each worth its
    // own number in gems: 12 in all. Level 2 is not paid again.
    progress->RewardedLevel = 2;
    progress->TotalExp = 20000; // level 5
    progress->Gems = 0;
    manager->Save();
    EXPECT_EQ(progress->Gems, 3 + 4 + 5);
    EXPECT_EQ(progress->RewardedLevel, 5);
    EXPECT_EQ(manager->unlocks->SlotCount, 3);
    // The mark now stands at 5, so a second save with the same EXP finds nothing to pay.
    manager->Save();
    EXPECT_EQ(progress->Gems, 12);

    // A lower level lowers the mark and takes nothing back.
    progress->TotalExp = 0;
    // Called directly to check the rule without a save. The slot count follows the level down as
    // well, from 3 to 2.
    manager->ApplyLevelRewards();
    EXPECT_EQ(progress->RewardedLevel, 1);
    EXPECT_EQ(progress->Gems, 12);
    EXPECT_EQ(manager->unlocks->SlotCount, 2);
}

// These versions lose their upgrade levels, and in return the balance is counted anew from levels
// and stage records with nothing deducted. The stored number of gems is not used: the first save
// holds 1 and ends with 8.
TEST_F(ManagerScene, VersionOneAndTwoSavesGiveBackEveryGemSpentOnUpgrades)
{
    StoreText(0, R"({"DataVersion":1,"TotalExp":4500,"RewardedLevel":3,"Gems":1,)"
                 R"("StageResults":{"crypt-1":{"gem":1,"maxEXP":4500}}})");
    StoreText(2, R"({"TrapLevels":{"0":5,"2":4}})");
    UserDataManager* manager = Start();
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Barricade), 1);
    // Levels 2 and 3, crypt-1's gem and bonus; nothing spent.
    EXPECT_EQ(manager->progress->Gems, 2 + 3 + 1 + 2);
    EXPECT_EQ(manager->progress->DataVersion, 4);

    // This save has no total of its own, so the 1200 EXP expected below can only come from the
    // stage record.
    StoreText(0, R"({"DataVersion":2,"StageResults":{"crypt-1":{"gem":2,"maxEXP":1200}}})");
    // Each 21 becomes 24, and both lists are filled up to five places with 24: four entries gain
    // one, and a single entry gains four. The 3 and the 0 stay where they are.
    StoreText(1, R"({"Loadout":[21,3,21,0],"LimitedLoadout":[21]})");
    StoreText(2, R"({"TrapLevels":{"0":5}})");
    manager = Start();
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_EQ(
        UserDataTexts::Write(manager->unlocks)->ToUtf8(),
        R"({"SlotCount":2,"Loadout":[24,3,24,0,24],"LimitedLoadout":[24,24,24,24,24],"SelectedSpell":8,)"
        R"("RetryLayout":null})");
    // 1200 EXP is level 2 (2 gems), the stage's 2 gems and its bonus of 2;
    // the recount grants level 2, so the save does not pay it again.
    EXPECT_EQ(manager->progress->TotalExp, 1200);
    EXPECT_EQ(manager->progress->Gems, 2 + 2 + 2);
    EXPECT_EQ(manager->progress->RewardedLevel, 2);
}

// Unlike versions 1 and 2, this version keeps its upgrades, so their cost is taken off the
// recounted gems.
TEST_F(ManagerScene, AVersionThreeSaveTakesItsTotalFromTheStageRecords)
{
    StoreText(0, R"({"DataVersion":3,"TotalExp":7000,"PreviousTotalExp":6500,"RewardedLevel":3,"Gems":5,)"
                 R"("StageResults":{"crypt-1":{"gem":1,"maxEXP":5000,"maxEndlessEXP":1000},)"
                 R"("crypt-2":{"maxEXP":3000}},"AltStageResults":{"x":{"maxEXP":90000}}})");
    StoreText(2, R"({"TrapLevels":{"0":3}})");
    UserDataManager* manager = Start();
    UserProgress* progress = manager->progress;
    // The best results of the main stages are added up: 5000 and 1000 endless for crypt-1 and 3000
    // for crypt-2. The 90000 under the alternate results is left out.
    EXPECT_EQ(progress->TotalExp, 9000);
    // The stored total of 7000 becomes the previous total, and the stored previous total of 6500
    // is dropped.
    EXPECT_EQ(progress->PreviousTotalExp, 7000);
    EXPECT_EQ(progress->DataVersion, 4);
    // Recounted: levels 2 and 3 (5), crypt-1's gem and bonus (3), less the
    // upgrade of kind 0 to level 3 (3).
    EXPECT_EQ(progress->Gems, 5 + 3 - 3);
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Spikes), 3);

    // Migrated once: a restart changes nothing.
    const std::string text = StoredText(0);
    Start();
    EXPECT_EQ(StoredText(0), text);
}

TEST_F(ManagerScene, AVersionZeroSaveIsRecountedOrRewarded)
{
    // The manager is put together by hand and not started, so MigrateData runs alone, without a
    // load before it or a save after it.
    auto* manager = pravik::New<UserDataManager>();
    UserDataManager::Instance = manager;
    manager->progress->TotalExp = 4500;
    manager->progress->Gems = 40;
    manager->progress->RecordStageResult(Str("crypt-1"), 1, 4500, 0, false);
    manager->MigrateData();
    EXPECT_EQ(manager->progress->RewardedLevel, 3);
    // The 40 gems are replaced by a recount: 2 and 3 for the levels, 1 for the stage's gem and 2
    // for its bonus.
    EXPECT_EQ(manager->progress->Gems, 2 + 3 + 1 + 2);
    EXPECT_EQ(manager->progress->TotalExp, 4500);

    // New progress with no EXP and no stage results leaves nothing to count, so the 40 gems set
    // below end at 0.
    manager->progress = pravik::New<UserProgress>();
    manager->progress->RewardedLevel = 1;
    manager->progress->Gems = 40;
    manager->MigrateData();
    EXPECT_EQ(manager->progress->Gems, 0);
    EXPECT_EQ(manager->progress->DataVersion, 4);
    // Version 4 or later is left alone.
    manager->progress->Gems = 40;
    manager->MigrateData();
    manager->progress->DataVersion = 9;
    manager->MigrateData();
    EXPECT_EQ(manager->progress->Gems, 40);
}

TEST_F(ManagerScene, ANegativeBalanceIsRecountedWithAWarning)
{
    // The version is current, so it is the negative balance and not a migration that sets off the
    // recount. With no stages recorded, levels 2 and 3 give 2 + 3 = 5, although the save marks
    // them as already rewarded.
    StoreText(0, R"({"DataVersion":4,"TotalExp":4500,"RewardedLevel":3,"Gems":-50})");
    LogCatcher log;
    UserDataManager* manager = Start();
    EXPECT_EQ(manager->progress->Gems, 5);
    EXPECT_EQ(log.Count("negative gem balance"), 1);
}

TEST_F(ManagerScene, ResetAllAndReplaceDataStoreWhatTheyPutInPlace)
{
    UserDataManager* manager = Start();
    manager->progress->TotalExp = 4500;
    manager->upgrades->SetTrapLevel(TrapType::Arrow, 4);
    manager->Save();
    manager->ResetAll();
    EXPECT_EQ(manager->progress->TotalExp, 0);
    EXPECT_EQ(manager->progress->RewardedLevel, 1);
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Arrow), 1);
    // ResetAll stores its result itself; no Save is called between the two.
    EXPECT_EQ(StoredText(0), UserDataTexts::Write(manager->progress)->ToUtf8());

    // Any null: nothing changes and nothing is stored.
    std::filesystem::remove(EntryPath(0));
    auto* progress = pravik::New<UserProgress>();
    progress->TotalExp = 1000;
    // Marked as version 4, so that the start at the end loads the data as it stands and does not
    // migrate it.
    progress->DataVersion = 4;
    UserProgress* before = manager->progress;
    manager->ReplaceData(progress, nullptr, pravik::New<game::UserUpgrades>());
    EXPECT_EQ(manager->progress, before);
    EXPECT_FALSE(std::filesystem::exists(EntryPath(0)));

    manager->ReplaceData(progress, pravik::New<game::UserUnlocks>(), pravik::New<game::UserUpgrades>());
    // The manager takes over the very object it was given, which is why the pointers are compared.
    EXPECT_EQ(UserDataManager::get_Progress(), progress);
    EXPECT_EQ(Start()->progress->TotalExp, 1000);
}

// The other two entries get values that differ from their defaults, so that loading them can be
// told apart from starting them afresh.
TEST_F(ManagerScene, ADamagedEntryIsKeptAsideLoggedAndStartsAgainWhileTheOthersLoad)
{
    UserDataManager* manager = Start();
    manager->progress->TotalExp = 4500;
    manager->unlocks->SelectedSpell = 5;
    manager->upgrades->SetTrapLevel(TrapType::Spikes, 4);
    manager->Save();
    // Written straight to the file, past the save plug-in, so the entry as a whole is unreadable
    // and not just the text in it.
    WriteTestFile(EntryPath(0), "this is no save data");

    LogCatcher log;
    UserDataManager* again = Start();
    EXPECT_EQ(EntryFolderListing(), "progress.sav progress.sav.damaged unlocks.sav upgrades.sav");
    EXPECT_EQ(ReadTestFile(EntryPath(0) + ".damaged"), "this is no save data");
    EXPECT_EQ(log.Count("User data entry '" + EntryPath(0) + "' could not be read"), 1);
    // The entry's path is also the beginning of the copy's path, so this count takes in both. One
    // message has to name the damaged entry and the place where it went.
    EXPECT_EQ(log.Count(EntryPath(0)), 1); // one error names the file
    EXPECT_EQ(log.Count(EntryPath(0) + ".damaged"), 1);
    // The reader's reason is a sentence of its own: no second full stop
    // follows it.
    EXPECT_EQ(log.Count("no save data.."), 0);

    EXPECT_EQ(again->progress->TotalExp, 0);
    // The fresh progress has to carry the current version. Taken for a version 1 or 2 save, it
    // would set off the migration that puts the upgrades back to level 1.
    EXPECT_EQ(again->progress->DataVersion, 4);
    EXPECT_EQ(again->unlocks->SelectedSpell, 5);
    EXPECT_EQ(again->upgrades->GetStoredTrapLevel(TrapType::Spikes), 4); // not migrated away
    // Stored anew: the next start loads it without complaint.
    EXPECT_EQ(StoredText(0), UserDataTexts::Write(again->progress)->ToUtf8());
    // A second catcher, so that the error of the start before is not counted again.
    LogCatcher quiet;
    Start();
    EXPECT_EQ(quiet.Count("User data"), 0);
    EXPECT_EQ(EntryFolderListing(), "progress.sav progress.sav.damaged unlocks.sav upgrades.sav");
}

// The first copy takes the plain name and later ones the next free number. The three texts fail in
// different ways: a field of the wrong type, a list where an object belongs, and an object cut
// short.
TEST_F(ManagerScene, DamagedCopiesAreNumberedAndNeverOverwritten)
{
    Start();
    StoreText(1, R"({"Loadout":"broken"})");
    Start();
    StoreText(1, "[]");
    Start();
    // Takes number 2 in advance with a file that no start made. The next copy has to go to number
    // 3 and leave this one as it is.
    WriteTestFile(EntryPath(1) + ".damaged.2", "someone else's");
    StoreText(1, "{");
    Start();
    EXPECT_EQ(EntryFolderListing(), "progress.sav unlocks.sav unlocks.sav.damaged unlocks.sav.damaged.1 "
                                    "unlocks.sav.damaged.2 unlocks.sav.damaged.3 upgrades.sav");
    // Searched for and not compared whole, because the file holds more than the text that was
    // stored in it.
    EXPECT_NE(ReadTestFile(EntryPath(1) + ".damaged").find("broken"), std::string::npos);
    EXPECT_NE(ReadTestFile(EntryPath(1) + ".damaged.1").find("[]"), std::string::npos);
    EXPECT_EQ(ReadTestFile(EntryPath(1) + ".damaged.2"), "someone else's");
    EXPECT_NE(ReadTestFile(EntryPath(1) + ".damaged.3").find("{"), std::string::npos);
}

// Directories stand at every name a copy may take, from .damaged through .damaged.1 upwards to the
// limit. The start then runs with default upgrades in memory, but Save reports failure and keeps
// off the file, since writing would destroy the one remaining copy of the damaged data.
TEST_F(ManagerScene, AnEntryThatCannotBeMovedAsideIsLeftInPlaceAndNotWrittenOver)
{
    Start();
    WriteTestFile(EntryPath(2), "garbage");
    // Every name a copy could take is taken.
    for (int32_t n = 0; n < UserDataManager::kMostDamagedCopies; ++n)
        std::filesystem::create_directory(EntryPath(2) + ".damaged" + (n ? "." + std::to_string(n) : ""));
    LogCatcher log;
    UserDataManager* manager = Start();
    EXPECT_EQ(log.Count("left in place"), 1);
    EXPECT_EQ(manager->upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_FALSE(manager->Save());
    EXPECT_EQ(ReadTestFile(EntryPath(2)), "garbage");
}

// Every way a stored entry can come to harm: cut at any length (emptied at
// 0), a bit flipped anywhere, in the file and in the text it holds. A start
// never fails; the entry either still reads (a flip inside a number) or is
// kept aside byte for byte, and the other two entries always load.
TEST_F(ManagerScene, CutFlippedAndEmptiedEntriesNeverStopAStartNorLoseTheOthers)
{
    // Stages, an achievement with its date, a spell and an upgrade are stored, so that the cuts
    // and flips meet many kinds of content and the other entries can be recognised by their
    // values.
    UserDataManager* manager = Start();
    UserProgress* progress = manager->progress;
    for (int32_t stage = 0; stage < 3; ++stage)
        progress->RecordStageResult(String::New("crypt-" + std::to_string(stage + 1)), 2, 900, 1, false);
    progress->UnlockAchievement(2, System::DateTime::New(2026, 1, 2, 3, 4, 5, 0, System::DateTimeKind::Utc));
    manager->unlocks->SelectedSpell = 4;
    manager->upgrades->SetTrapLevel(TrapType::Spikes, 3);
    manager->Save();
    const std::string file = ReadTestFile(EntryPath(0));
    const std::string text = StoredText(0);
    // The file wraps the text in further bytes, so damage to the file and damage to the text are
    // separate cases.
    ASSERT_GT(file.size(), text.size());

    // True means that the bytes replace the file as they are; false means that they are stored as
    // text through the plug-in, in a sound file.
    std::vector<std::pair<std::string, bool>> variants; // bytes, as a whole file
    // The step spreads about 13 cuts over the file and is at least 1, so the loop ends for any
    // size. For 260 bytes it is 21, giving the cuts 0, 21 and so on up to 252.
    for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 13)
        variants.emplace_back(file.substr(0, cut), true);
    // The smallest cut, which the steps above could miss: just the last byte is gone.
    variants.emplace_back(file.substr(0, file.size() - 1), true);
    for (size_t at = 0; at < file.size(); at += 1 + file.size() / 17)
    {
        std::string flipped = file;
        // The position also chooses the bit, so the flips are not all of the same kind.
        flipped[at] = char(flipped[at] ^ (1 << (at % 8)));
        variants.emplace_back(flipped, true);
    }
    for (size_t cut = 0; cut < text.size(); cut += 1 + text.size() / 11)
        variants.emplace_back(text.substr(0, cut), false);
    for (size_t at = 0; at < text.size(); at += 1 + text.size() / 11)
    {
        std::string flipped = text;
        // Modulo 7 leaves the top bit alone, so plain ASCII text stays ASCII and the damage
        // reaches the reader as a changed character. At position 8 bit 1 flips, and a digit 5
        // would become a 7, which still reads as a number.
        flipped[at] = char(flipped[at] ^ (1 << (at % 7)));
        variants.emplace_back(flipped, false);
    }

    const std::string unlocksFile = ReadTestFile(EntryPath(1));
    const std::string upgradesFile = ReadTestFile(EntryPath(2));
    // Counts the variants that were recognised as damaged, for the check after the loop.
    int32_t keptAside = 0;
    for (const auto& [bytes, asFile] : variants)
    {
        SCOPED_TRACE((asFile ? "file: " : "text: ") + bytes);
        // The sound entries are put back each time, so no variant depends on what the start before
        // it wrote.
        WriteTestFile(EntryPath(1), unlocksFile);
        WriteTestFile(EntryPath(2), upgradesFile);
        if (asFile)
            WriteTestFile(EntryPath(0), bytes);
        else
            StoreText(0, bytes);
        // Read back from the disk, because a text variant passes through the plug-in and the file
        // then differs from the bytes given. The copy kept aside has to match the file.
        const std::string stored = ReadTestFile(EntryPath(0));
        LogCatcher log;
        UserDataManager* again = nullptr;
        ASSERT_NO_THROW(again = Start());
        const std::string aside = EntryPath(0) + ".damaged";
        if (std::filesystem::exists(aside))
        {
            ++keptAside;
            EXPECT_EQ(ReadTestFile(aside), stored);
            EXPECT_EQ(log.Count("User data entry '" + EntryPath(0) + "' could not be read"), 1);
            // No record for a stage that was played shows that the progress began again from its
            // defaults.
            EXPECT_EQ(again->progress->GetStageProgress(String::New("crypt-1")), nullptr);
            EXPECT_EQ(again->unlocks->SelectedSpell, 4);
            EXPECT_EQ(again->upgrades->GetStoredTrapLevel(TrapType::Spikes), 3);
            // Removed so that the next variant's copy gets the plain name again, and finding that
            // name taken tells of that variant alone.
            std::filesystem::remove(aside);
        }
        else
        {
            // A flip inside a name or a number that still reads: loaded as
            // it now stands (a flipped version migrates like an old save).
            EXPECT_EQ(log.Count("could not be read"), 0);
        }
        // What is stored now always reads.
        EXPECT_NE(UserDataTexts::ReadProgress(String::New(StoredText(0)), nullptr), nullptr);
    }
    // Without this the test could pass with hardly any damage recognised, since a variant that
    // still reads is accepted too.
    EXPECT_GT(keptAside, int32_t(variants.size() / 2));
}

TEST_F(ManagerScene, ASaveThatFailsPartWayLeavesTheOldEntry)
{
    UserDataManager* manager = Start();
    manager->progress->TutorialStep = 3;
    ASSERT_TRUE(manager->Save());
    // The whole file is kept for comparison, so even a partly written entry would be noticed.
    const std::string before = ReadTestFile(EntryPath(0));
    // The plug-in's temporary file cannot be made.
    const std::string staging = EntryPath(0) + ".vaultstore";
    // A directory at the temporary file's name keeps the plug-in from creating that file, without
    // touching the entry itself.
    std::filesystem::create_directory(staging);
    manager->progress->TutorialStep = 9;
    manager->upgrades->SetTrapLevel(TrapType::Arrow, 2);
    LogCatcher log;
    // One entry that fails makes the whole save report failure, although the others are still
    // written.
    EXPECT_FALSE(manager->Save());
    EXPECT_EQ(ReadTestFile(EntryPath(0)), before);
    EXPECT_GE(log.Count(EntryPath(0)), 1);
    // The entries after it are still stored.
    EXPECT_EQ(Start()->upgrades->GetStoredTrapLevel(TrapType::Arrow), 2);
    // The 9 was in the earlier manager's memory only. The start just above read the old entry,
    // which still holds 3.
    EXPECT_EQ(UserDataManager::get_Progress()->TutorialStep, 3);

    std::filesystem::remove(staging);
    // Set again on the new manager's progress. With the obstacle removed, the same change goes
    // through, so the failure leaves no lasting effect.
    UserDataManager::get_Progress()->TutorialStep = 9;
    EXPECT_TRUE(UserDataManager::get_Instance()->Save());
    EXPECT_EQ(Start()->progress->TutorialStep, 9);
}

// Counts the flushes of the preference store.
class FlushCounter final : public IPlayerPrefsStore
{
public:
    // Only counts; the preferences themselves are not written anywhere.
    void Save() override { ++flushes; }
    int flushes = 0;
};

TEST_F(ManagerScene, EverySaveFlushesThePreferencesAfterTheEntries)
{
    FlushCounter preferences;
    SetPlayerPrefsStore(&preferences);
    UserDataManager* manager = Start();
    // The first start saves once. Save and ResetAll below each add one flush, and the replacement
    // with nulls adds none, which makes 3.
    EXPECT_EQ(preferences.flushes, 1);
    manager->Save();
    manager->ResetAll();
    manager->ReplaceData(nullptr, nullptr, nullptr);
    EXPECT_EQ(preferences.flushes, 3);
    // The counter is local to this test, so the scene's own store is put back before the counter
    // goes out of scope.
    SetPlayerPrefsStore(&m_Preferences);
}

TEST_F(ManagerScene, WithoutAPersistentFolderNothingIsReadOrWritten)
{
    // A shell that knows no documents folder (installed until the scene's
    // tear-down puts the default back).
    struct NoDocuments final : IFileSystemShell
    {
        // Returning true with an empty folder says that the question was answered and there is no
        // folder.
        bool DocumentsFolder(const char*& folder) override
        {
            folder = "";
            return true;
        }
    };
    // Static because the shell stays installed after the test body has ended, until the tear-down.
    static NoDocuments shell;
    SetFileSystemShell(&shell);
    LogCatcher log;
    UserDataManager* manager = Start();
    EXPECT_EQ(log.Count("no persistent-data folder"), 1);
    // The manager still has usable data of the current version in memory; it just cannot be
    // stored.
    EXPECT_EQ(manager->progress->DataVersion, 4);
    EXPECT_FALSE(manager->Save());
}

TEST_F(ManagerScene, UnlockConditionsNeedTheLevelThenAMainStageClearedWithAGem)
{
    UserDataManager* manager = Start();
    // Builds a condition and evaluates it on the spot against the manager's current progress. A
    // null stage leaves the level as the only demand.
    auto condition = [](int32_t level, const char* stage)
    {
        auto* c = pravik::New<game::UnlockCondition>();
        c->level = level;
        c->stage = stage ? String::New(stage) : nullptr;
        return c->IsMet();
    };
    EXPECT_TRUE(condition(0, nullptr));
    manager->progress->TotalExp = 20000; // level 5
    // Reaching the level is enough: 5 is met at level 5, and 6 is not.
    EXPECT_TRUE(condition(5, nullptr));
    EXPECT_FALSE(condition(6, nullptr));
    // An empty stage name asks for no stage, the same as null.
    EXPECT_TRUE(condition(5, ""));
    manager->progress->RecordStageResult(Str("crypt-1"), 0, 100, 0, false);
    EXPECT_FALSE(condition(1, "crypt-1")); // played, no gem
    manager->progress->RecordAltStageResult(Str("crypt-2"), 3, 100, 0, false);
    EXPECT_FALSE(condition(1, "crypt-2")); // alternate results do not count
    // The better result raises the stage from no gem to one, and the condition that failed above
    // is now met.
    manager->progress->RecordStageResult(Str("crypt-1"), 1, 100, 0, false);
    EXPECT_TRUE(condition(1, "crypt-1"));
    // A cleared stage does not make up for a level that is too low; both have to hold.
    EXPECT_FALSE(condition(6, "crypt-1"));
}

} // namespace
} // namespace UserDataManagerTests
