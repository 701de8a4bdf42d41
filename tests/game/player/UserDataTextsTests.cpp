// The three saved texts: their exact form (which freezes the member names
// older saves and cloud copies carry), reading them back, members left out
// or unknown, and the repair of values out of range.
#include "game/board/LayoutEntry.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataTexts.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/player/PlayerDataScene.h"

namespace UserDataTextsTests
{
namespace
{
using game::AchievementRecord;
using game::StageProgress;
using game::TrapType;
using game::UserDataTexts;
using game::UserProgress;
using game::UserUnlocks;
using game::UserUpgrades;
using System::String;

// Compared character for character, so renaming, moving, adding or dropping a saved member fails
// here first. An empty map is written as {} and an empty key as "", neither left out nor written
// as null.
constexpr const char* kFreshProgress =
    R"({"PreviousTotalExp":0,"TotalExp":0,"DataVersion":0,"RewardedLevel":0,"Gems":0,"Reserved":0,)"
    R"("TutorialStep":0,"LastStageKey":"","ShownTutorials":{},"SeenModes":{},"StageResults":{},)"
    R"("Achievements":{},"AltStageResults":{}})";
// A new loadout is saved as an empty list, not as five empty slots, and an unset RetryLayout is
// written as null. The mode switches that UserUnlocks also holds, ActiveModes and StageModes, have
// no member in this text.
constexpr const char* kFreshUnlocks =
    R"({"SlotCount":5,"Loadout":[],"LimitedLoadout":[],"SelectedSpell":8,"RetryLayout":null})";
// Kinds serve as map keys by their number: 24 traps, 8 spells and 2 bonuses, each starting at
// level 1. TrapType::None is 24, one past the last trap key, and so has no level.
constexpr const char* kFreshUpgrades =
    R"({"TrapLevels":{"0":1,"1":1,"2":1,"3":1,"4":1,"5":1,"6":1,"7":1,"8":1,"9":1,"10":1,"11":1,"12":1,)"
    R"("13":1,"14":1,"15":1,"16":1,"17":1,"18":1,"19":1,"20":1,"21":1,"22":1,"23":1},)"
    R"("SpellLevels":{"0":1,"1":1,"2":1,"3":1,"4":1,"5":1,"6":1,"7":1},"BonusLevels":{"0":1,"1":1}})";

// What the next-but-one test builds by hand must come out as exactly this text. The keys hold
// quotes, a backslash and a newline to exercise escaping in map keys as well as in values. The
// last test reuses it as an example of a text that needs no repair.
constexpr const char* kPlayedProgress =
    R"({"PreviousTotalExp":900,"TotalExp":1500,"DataVersion":4,"RewardedLevel":2,"Gems":7,"Reserved":3,)"
    R"("TutorialStep":12,"LastStageKey":"crypt-\"2\"\\","ShownTutorials":{"1":true,"4":false},)"
    R"("SeenModes":{"7":true},"StageResults":{"crypt-1":{"gem":3,"maxEXP":2000,"clearRuneCount":1,)"
    R"("gemWithRune":2,"maxEndlessEXP":0}},"Achievements":{"5":{"isUnlocked":true,)"
    R"("unlockTime":"2026-12-17T09:27:44Z"}},"AltStageResults":{"custom/a\n":{"gem":1,"maxEXP":0,)"
    R"("clearRuneCount":0,"gemWithRune":0,"maxEndlessEXP":4000}}})";

class TextsScene : public PlayerDataScene
{
protected:
    static String* Str(const std::string& text) { return String::New(text); }
    static std::string Utf8(String* text) { return text->ToUtf8(); }
};

TEST_F(TextsScene, FreshObjectsWriteTheirDefaultsInTheFixedOrder)
{
    // Each class has its own overload of Write, and the member order comes from there, so the
    // three are checked apart.
    EXPECT_EQ(Utf8(UserDataTexts::Write(pravik::New<UserProgress>())), kFreshProgress);
    EXPECT_EQ(Utf8(UserDataTexts::Write(pravik::New<UserUnlocks>())), kFreshUnlocks);
    EXPECT_EQ(Utf8(UserDataTexts::Write(pravik::New<UserUpgrades>())), kFreshUpgrades);
}

TEST_F(TextsScene, APlayedProgressWritesAndReadsBackAsItStands)
{
    auto* progress = pravik::New<UserProgress>();
    // Set directly so that the next call has an old total to move: SetTotalExp(1500) puts 900 into
    // PreviousTotalExp, which the text shows as 900 and 1500.
    progress->TotalExp = 900;
    progress->SetTotalExp(1500);
    progress->DataVersion = 4;
    progress->RewardedLevel = 2;
    progress->Gems = 7;
    progress->Reserved = 3;
    progress->TutorialStep = 12;
    progress->LastStageKey = Str("crypt-\"2\"\\");
    progress->MarkTutorialShown(1);
    // A stored false is kept as an entry and written as "4":false, not dropped as if it were
    // missing.
    progress->ShownTutorials->set_Item(4, false);
    progress->MarkModeSeen(7);
    // Two results merge into one record. The first gives gem 2, maxEXP 2000, one rune and
    // gemWithRune 2; the second raises gem to 3 but has no rune, so gemWithRune stays 2, and its 0
    // experience does not lower the 2000.
    progress->RecordStageResult(Str("crypt-1"), 2, 2000, 1, false);
    progress->RecordStageResult(Str("crypt-1"), 3, 0, 0, false);
    // The last argument marks an endless run, so 4000 goes to maxEndlessEXP and maxEXP stays 0.
    progress->RecordAltStageResult(Str("custom/a\n"), 1, 4000, 0, true);
    auto* record = pravik::New<AchievementRecord>();
    record->isUnlocked = true;
    record->unlockTime = Str("2026-12-17T09:27:44Z");
    progress->Achievements->Add(5, record);
    EXPECT_EQ(Utf8(UserDataTexts::Write(progress)), kPlayedProgress);

    UserProgress* read = UserDataTexts::ReadProgress(Str(kPlayedProgress), Str("progress"));
    ASSERT_NE(read, nullptr);
    // Writing the read object again compares every saved member at once; the checks after it make
    // sure that the values are also reachable through the getters, with the escaped keys decoded.
    EXPECT_EQ(Utf8(UserDataTexts::Write(read)), kPlayedProgress);
    EXPECT_EQ(read->PreviousTotalExp, 900);
    EXPECT_EQ(read->TotalExp, 1500);
    EXPECT_EQ(read->GetStageProgress(Str("crypt-1"))->gemWithRune, 2);
    EXPECT_EQ(read->GetAltStageProgress(Str("custom/a\n"))->maxEndlessEXP, 4000);
    EXPECT_TRUE(read->GetAchievement(5)->isUnlocked);
}

TEST_F(TextsScene, UnlocksAndUpgradesWriteAndReadBack)
{
    // The number of slots depends on GameGlobals::progressionLocks, so the globals are set up
    // before the loadout is filled.
    game::GameGlobals::EnsureConstructed();
    auto* unlocks = pravik::New<UserUnlocks>();
    unlocks->SlotCount = 3;
    unlocks->AddToLoadout(TrapType::Spikes);
    unlocks->AddToLoadout(TrapType::Magnet);
    // Added straight to the list, because AddToLoadout would put it into the normal loadout while
    // the limited mode is off.
    unlocks->get_LimitedLoadout()->Add(TrapType::None);
    unlocks->SelectedSpell = 2;
    // RetryLayout is null in a new record, so the list has to be made before an entry can be
    // added.
    unlocks->RetryLayout = pravik::New<System::Collections::Generic::List<game::LayoutEntry*>>();
    auto* entry = pravik::New<game::LayoutEntry>();
    entry->kind = 6;
    entry->row = 3;
    entry->column = 4;
    entry->linkRow = -1;
    entry->linkColumn = -1;
    entry->direction = 2;
    entry->tier = 1;
    unlocks->RetryLayout->Add(entry);
    const std::string unlocksText =
        R"({"SlotCount":3,"Loadout":[0,23],"LimitedLoadout":[24],"SelectedSpell":2,"RetryLayout":[{"kind":6,)"
        R"("row":3,"column":4,"linkRow":-1,"linkColumn":-1,"direction":2,"tier":1}]})";
    // Write does not fill the lists: two kinds for three slots stay [0,23].
    EXPECT_EQ(Utf8(UserDataTexts::Write(unlocks)), unlocksText);
    UserUnlocks* read = UserDataTexts::ReadUnlocks(Str(unlocksText), Str("unlocks"));
    // Read through the setters: the lists are filled to the three slots.
    EXPECT_EQ(
        Utf8(UserDataTexts::Write(read)),
        R"({"SlotCount":3,"Loadout":[0,23,24],"LimitedLoadout":[24,24,24],"SelectedSpell":2,)"
        R"("RetryLayout":[{"kind":6,"row":3,"column":4,"linkRow":-1,"linkColumn":-1,"direction":2,"tier":1}]})");

    auto* upgrades = pravik::New<UserUpgrades>();
    upgrades->SetTrapLevel(TrapType::Arrow, 7);
    upgrades->SetSpellLevel(game::SpellType::Quake, 3);
    upgrades->SetBonusLevel(1, 2);
    std::string upgradesText = Utf8(UserDataTexts::Write(upgrades));
    // Arrow is key 1. The match can only lie in TrapLevels, since no spell or bonus was set to 7,
    // and the neighbour at level 1 shows that the change touched one kind.
    EXPECT_NE(upgradesText.find(R"("1":7,"2":1)"), std::string::npos);
    UserUpgrades* levels = UserDataTexts::ReadUpgrades(Str(upgradesText), Str("upgrades"));
    // Unlike the loadout lists, the level maps come back exactly as written.
    EXPECT_EQ(Utf8(UserDataTexts::Write(levels)), upgradesText);
    EXPECT_EQ(levels->GetStoredSpellLevel(game::SpellType::Quake), 3);
}

TEST_F(TextsScene, MembersLeftOutKeepTheirDefaultsAndUnknownOnesArePassedOver)
{
    // Unknown members stand both inside a stage record ("bonus", "isUnlocked") and at the top
    // ("Level"), as passing over them must work at either depth.
    UserProgress* read = UserDataTexts::ReadProgress(
        Str(R"({"TotalExp":4500,"StageResults":{"s":{"gem":2,"bonus":9,"isUnlocked":true}},"Level":12})"),
        Str("progress"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->TotalExp, 4500);
    // A map missing from the text is empty rather than null, so it can be used without a check.
    EXPECT_EQ(read->AltStageResults->get_Count(), 0);
    EXPECT_EQ(read->LastStageKey->ToUtf8(), "");
    EXPECT_EQ(read->GetStageProgress(Str("s"))->gem, 2);
    // A record writes its five numbers only.
    EXPECT_NE(Utf8(UserDataTexts::Write(read))
                  .find(R"("s":{"gem":2,"maxEXP":0,"clearRuneCount":0,"gemWithRune":0,"maxEndlessEXP":0})"),
              std::string::npos);

    // Filling happens when a list is set from the text. Loadout is given and grows from two to the
    // default five slots, while LimitedLoadout is absent, is not set and stays empty.
    UserUnlocks* unlocks = UserDataTexts::ReadUnlocks(Str(R"({"Loadout":[1,2]})"), Str("unlocks"));
    EXPECT_EQ(
        Utf8(UserDataTexts::Write(unlocks)),
        R"({"SlotCount":5,"Loadout":[1,2,24,24,24],"LimitedLoadout":[],"SelectedSpell":8,"RetryLayout":null})");
    // Member names are matched in any letter case, as the mapper does.
    UserUpgrades* upgrades =
        UserDataTexts::ReadUpgrades(Str(R"({"traplevels":{"Arrow":4}})"), Str("upgrades"));
    // The key here is the name "Arrow", where the written form uses "1"; both lead to the same
    // kind.
    EXPECT_EQ(upgrades->GetStoredTrapLevel(TrapType::Arrow), 4);
    // A map that names some kinds leaves the others at level 1.
    EXPECT_EQ(upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
}

TEST_F(TextsScene, TextsThatDoNotReadAreRefusedWithTheirDocumentNamed)
{
    // In turn: a string for a number, a fraction for an integer, an array for the object, an
    // object left open, a number beyond 32 bits inside a nested record, and bytes that are not
    // valid UTF-8.
    for (const char* text : {R"({"TotalExp":"many"})", R"({"TotalExp":1.5})", R"([1,2])", R"({"Gems":1)",
                             R"({"StageResults":{"s":{"gem":99999999999}}})", "\xff\xfe"})
    {
        try
        {
            UserDataTexts::ReadProgress(Str(text), Str("/saves/progress.sav"));
            // Reached when nothing was thrown. It records the failure without ending the test, so
            // the remaining texts are still tried.
            ADD_FAILURE() << "read: " << text;
        }
        catch (const pravik::ManagedException& e)
        {
            // As gives null for an exception of another type, so a refusal has to be a
            // JsonTextException and not just any managed error.
            auto* refusal = e.As<pravik::JsonTextException>();
            ASSERT_NE(refusal, nullptr) << text;
            EXPECT_NE(refusal->get_Message()->ToUtf8().find("/saves/progress.sav"), std::string::npos);
        }
    }
    // The text null and a blank text are not refused: they give a null object, which a caller has
    // to check before using the result.
    EXPECT_EQ(UserDataTexts::ReadProgress(Str("null"), Str("progress")), nullptr);
    EXPECT_EQ(UserDataTexts::ReadProgress(Str("  "), Str("progress")), nullptr);
}

TEST_F(TextsScene, ValuesOutOfRangeAreRepairedWithOneWarningPerText)
{
    game::GameGlobals::EnsureConstructed();
    LogCatcher log;
    UserUnlocks* unlocks = UserDataTexts::ReadUnlocks(
        Str(R"({"SlotCount":4,"Loadout":null,"LimitedLoadout":[3,-1,99,24],"SelectedSpell":42,)"
            R"("RetryLayout":[null,{"kind":1}]})"),
        Str("unlocks"));
    // The five repairs are the null Loadout, the kinds -1 and 99, spell 42 and the null layout
    // entry. The 24 in LimitedLoadout is the empty slot and counts as valid.
    EXPECT_EQ(UserDataTexts::Repair(unlocks, "/saves/unlocks.sav"), 5);
    // Bad kinds become empty slots in place, so the 3 keeps its position, whereas the null layout
    // entry is removed. The members missing from the remaining entry read as 0.
    EXPECT_EQ(
        Utf8(UserDataTexts::Write(unlocks)),
        R"({"SlotCount":4,"Loadout":[24,24,24,24],"LimitedLoadout":[3,24,24,24],"SelectedSpell":8,)"
        R"("RetryLayout":[{"kind":1,"row":0,"column":0,"linkRow":0,"linkColumn":0,"direction":0,"tier":0}]})");
    // Five repairs still make a single warning, which names the document and carries the details,
    // such as the kind that was replaced.
    EXPECT_EQ(log.Count("/saves/unlocks.sav"), 1);
    EXPECT_EQ(log.Count("kind 99 became 24"), 1);

    // A slot count past reason fills no list past 64 and is put back.
    UserUnlocks* huge =
        UserDataTexts::ReadUnlocks(Str(R"({"SlotCount":2000000000,"Loadout":[]})"), Str("unlocks"));
    EXPECT_EQ(huge->get_Loadout()->get_Count(), UserUnlocks::kMostSlots);
    // One repair, for SlotCount alone: it returns to the default of 5, and the 64 empty slots
    // already filled in do not count.
    EXPECT_EQ(UserDataTexts::Repair(huge, "unlocks"), 1);
    EXPECT_EQ(huge->SlotCount, 5);

    UserUpgrades* upgrades = UserDataTexts::ReadUpgrades(
        Str(R"({"TrapLevels":{"0":0,"1":-7,"2":3},"SpellLevels":null})"), Str("upgrades"));
    // Three repairs: level 0, level -7 and the null spell map. Level 3 is in range and stays.
    EXPECT_EQ(UserDataTexts::Repair(upgrades, "upgrades"), 3);
    EXPECT_EQ(upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_EQ(upgrades->GetStoredTrapLevel(TrapType::Arrow), 1);
    EXPECT_EQ(upgrades->GetStoredTrapLevel(TrapType::Barricade), 3);
    // The null map is replaced by a full one with an entry for each of the 8 spells, not by an
    // empty map.
    EXPECT_EQ(upgrades->SpellLevels->get_Count(), 8);

    UserProgress* progress = UserDataTexts::ReadProgress(
        Str(R"({"LastStageKey":null,"SeenModes":null,"StageResults":{"a":null,"b":{"gem":-2}},)"
            R"("Achievements":{"1":null,"2":{"isUnlocked":true,"unlockTime":"12/17/2026 09:27:44"},)"
            R"("3":{"isUnlocked":true,"unlockTime":"yesterday"},"4":{"isUnlocked":true,"unlockTime":null}}})"),
        Str("progress"));
    // The seven are the null LastStageKey, the null SeenModes, stage "a", the gem of -2,
    // achievement 1 and the times of achievements 3 and 4. Achievement 2 is rewritten but not
    // counted.
    EXPECT_EQ(UserDataTexts::Repair(progress, "progress"), 7);
    EXPECT_EQ(progress->LastStageKey->ToUtf8(), "");
    EXPECT_EQ(progress->SeenModes->get_Count(), 0);
    // A null record is removed, not replaced by an empty one; "b" is kept with its gem raised to
    // 0. Achievements follow the same rule, so three of the four remain.
    EXPECT_EQ(progress->StageResults->get_Count(), 1);
    EXPECT_EQ(progress->GetStageProgress(Str("b"))->gem, 0);
    EXPECT_EQ(progress->Achievements->get_Count(), 3);
    // A time that does not read and a time that is null both become the smallest time, the value a
    // new record starts with.
    EXPECT_EQ(progress->GetAchievement(3)->unlockTime->ToUtf8(), "0001-01-01T00:00:00Z");
    EXPECT_EQ(progress->GetAchievement(4)->unlockTime->ToUtf8(), "0001-01-01T00:00:00Z");
    // The older general form is rewritten in ISO 8601, without a warning.
    System::DateTime old{};
    // The older form is in local time, so its UTC text depends on the device's zone and cannot be
    // spelled out here. Parsing and formatting give the expected text in any zone.
    ASSERT_TRUE(AchievementRecord::ParseTime(Str("12/17/2026 09:27:44"), &old));
    EXPECT_EQ(progress->GetAchievement(2)->unlockTime->ToUtf8(),
              AchievementRecord::FormatTime(old)->ToUtf8());

    // A text in range is left alone, without a warning.
    LogCatcher quiet;
    UserProgress* fine = UserDataTexts::ReadProgress(Str(kPlayedProgress), Str("progress"));
    EXPECT_EQ(UserDataTexts::Repair(fine, "progress"), 0);
    EXPECT_EQ(quiet.Count("User data"), 0);
}

} // namespace
} // namespace UserDataTextsTests
