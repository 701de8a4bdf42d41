// The localisation table the game ships (content/game/text/localisation.json):
// it reads as the game reads it, English and French hold the same keys, a
// French device gets the French texts, every text formats with the
// arguments the game gives it, and every key the game data and the windows
// ask for has a text in both languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/data/GameEnums.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/hud/HudController.h"
#include "game/hud/LoadoutPanel.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/player/CloudSaveManager.h"
#include "game/text/TextLocalizer.h"
#include "game/windows/AchievementRow.h"
#include "game/windows/CloudImportWindow.h"
#include "game/windows/UpgradeWindow.h"
#include "platform/pravik/Boxing.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/ReportCapture.h"

namespace ShippedTextTableTests
{
namespace
{
using game::DataRepository;
using game::GameLanguage;
using game::TextLocalizer;

std::string ShippedTable()
{
    std::ifstream in(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / "text/localisation.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShippedTextTable : public FlowScene
{
};

TEST_F(ShippedTextTable, BothLanguagesHoldTheSameKeysAndAFrenchDeviceReadsFrench)
{
    const std::string text = ShippedTable();
    ASSERT_FALSE(text.empty());
    auto* tables = TextLocalizer::ParseTables(Str(text.c_str()));
    ASSERT_NE(tables, nullptr);
    TextLocalizer::Table* english = nullptr;
    TextLocalizer::Table* french = nullptr;
    ASSERT_TRUE(tables->TryGetValue(GameLanguage::English, &english));
    ASSERT_TRUE(tables->TryGetValue(GameLanguage::French, &french));
    EXPECT_GE(english->get_Count(), 100);
    EXPECT_EQ(english->get_Count(), french->get_Count());
    for (auto entry : *english)
        EXPECT_TRUE(french->ContainsKey(entry.get_Key())) << Utf8(entry.get_Key());

    SetTextTable(text);
    Publish();
    m_Resources.language = 14; // French
    ReportCapture log;
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), int32_t(GameLanguage::French));
    EXPECT_EQ(Utf8(TextLocalizer::Get(Str("$hud.battle_start"))), "La bataille commence !");
    EXPECT_EQ(Utf8(TextLocalizer::Format(Str("$map.level"), pravik::Box(int32_t(3)))), "Niveau 3");
    // Every text formats with two arguments: none names a third.
    for (GameLanguage language : {GameLanguage::English, GameLanguage::French})
    {
        TextLocalizer::SetLanguage(int32_t(language));
        for (auto entry : *english)
            EXPECT_NO_THROW(
                TextLocalizer::Format(entry.get_Key(), pravik::Box(int32_t(1)), pravik::Box(int32_t(2))))
                << Utf8(entry.get_Key());
    }
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

// The stage map has nine caption buttons, each showing its own line.
TEST_F(ShippedTextTable, EveryMapCaptionButtonHasItsOwnTextInBothLanguages)
{
    auto* tables = TextLocalizer::ParseTables(Str(ShippedTable().c_str()));
    ASSERT_NE(tables, nullptr);
    for (GameLanguage language : {GameLanguage::English, GameLanguage::French})
    {
        TextLocalizer::Table* table = nullptr;
        ASSERT_TRUE(tables->TryGetValue(language, &table));
        std::set<std::string> seen;
        for (int i = 1; i <= 9; ++i)
        {
            const std::string key = "$map.caption" + std::to_string(i);
            System::String* text = nullptr;
            ASSERT_TRUE(table->TryGetValue(Str(key.c_str()), &text)) << key;
            EXPECT_FALSE(Utf8(text).empty()) << key;
            EXPECT_TRUE(seen.insert(Utf8(text)).second) << key << " repeats another caption";
        }
    }
}

// Every text key the game data gives its records (stored or filled in by the
// repository's patterns), and every tip. The windows set record texts as
// stored and their text meshes translate only keys with the marker, so a
// key without it, or missing from a table, shows as the key itself.
TEST_F(ShippedTextTable, EveryTextKeyOfTheGameDataHasTheMarkerAndATextInBothLanguages)
{
    auto* tables = TextLocalizer::ParseTables(Str(ShippedTable().c_str()));
    ASSERT_NE(tables, nullptr);
    SetTextTable(ShippedTable());
    Publish();
    ASSERT_NE(DataRepository::get_Instance(), nullptr);
    DataRepository* data = DataRepository::Instance;

    std::vector<std::pair<std::string, System::String*>> keys;
    auto add = [&](const std::string& owner, System::String* key) { keys.emplace_back(owner, key); };
    for (auto trap : *data->traps)
    {
        const std::string owner = "trap " + game::EnumMemberName(trap.key)->ToUtf8();
        add(owner, trap.value->name);
        add(owner, trap.value->desc);
        for (auto tier : *trap.value->tiers)
        {
            add(owner + " tier " + std::to_string(tier.key), tier.value->name);
            add(owner + " tier " + std::to_string(tier.key), tier.value->desc);
        }
    }
    for (auto spell : *data->spells)
    {
        const std::string owner = "spell " + game::EnumMemberName(spell.key)->ToUtf8();
        add(owner, spell.value->name);
        add(owner, spell.value->desc);
        add(owner, spell.value->bonus);
    }
    for (auto unit : *data->entities)
    {
        const std::string owner = "unit " + game::EnumMemberName(unit.key)->ToUtf8();
        for (System::String* name : *unit.value->name)
            add(owner, name);
        add(owner, unit.value->desc);
    }
    for (game::StageInfo* stage : *data->stages)
        add("stage " + stage->uniqueID->ToUtf8(), stage->name);
    for (auto mode : *data->modes)
    {
        add("mode " + game::EnumMemberName(mode.key)->ToUtf8(), mode.value->name);
        add("mode " + game::EnumMemberName(mode.key)->ToUtf8(), mode.value->desc);
    }
    for (auto bonus : *data->bonuses)
    {
        add("bonus " + game::EnumMemberName(bonus.key)->ToUtf8(), bonus.value->name);
        add("bonus " + game::EnumMemberName(bonus.key)->ToUtf8(), bonus.value->desc);
    }
    for (auto achievement : *data->achievements)
    {
        add("achievement " + game::EnumMemberName(achievement.key)->ToUtf8(), achievement.value->name);
        add("achievement " + game::EnumMemberName(achievement.key)->ToUtf8(), achievement.value->desc);
    }
    for (System::String* tip : *data->tips)
        add("tip", tip);
    ASSERT_GT(keys.size(), 100u);

    for (GameLanguage language : {GameLanguage::English, GameLanguage::French})
    {
        TextLocalizer::Table* table = nullptr;
        ASSERT_TRUE(tables->TryGetValue(language, &table));
        for (const auto& [owner, key] : keys)
        {
            ASSERT_NE(key, nullptr) << owner;
            EXPECT_TRUE(key->StartsWith(Str(TextLocalizer::kKeyMarker))) << owner << ": " << Utf8(key);
            EXPECT_TRUE(table->ContainsKey(key)) << owner << ": " << Utf8(key);
        }
    }

    // A shown tip is its text, not its key.
    for (System::String* tip : *data->tips)
        EXPECT_NE(Utf8(TextLocalizer::Translate(tip)), Utf8(tip));
}

// The keys the windows ask for by name: the load-out's level and price, the
// selection panel's lines, the HUD's leave question and route ends, the
// upgrade window's help and reset, the cloud copy and the achievement rows.
TEST_F(ShippedTextTable, EveryKeyTheWindowsAskForHasATextInBothLanguages)
{
    const char* const kWindowKeys[] = {
        game::LoadoutPanel::kLevelKey,
        game::LoadoutPanel::kPricePrefix,
        game::SelectionInfoWindow::kLevelKey,
        game::SelectionInfoWindow::kValueKey,
        game::SelectionInfoWindow::kCooldownKey,
        game::SelectionInfoWindow::kMarkerTitleKey,
        game::SelectionInfoWindow::kMarkerTextKey,
        game::HudController::kConfirmLeaveKey,
        game::HudController::kLeaveLabelKey,
        game::HudController::kStayLabelKey,
        game::HudController::kEntranceTitleKey,
        game::HudController::kExitTitleKey,
        game::UpgradeWindow::kResetMessageKey,
        game::UpgradeWindow::kResetConfirmKey,
        game::UpgradeWindow::kResetCancelKey,
        game::UpgradeWindow::kInfoTitleKey,
        game::UpgradeWindow::kInfoTextKey,
        game::CloudImportWindow::kLocalKey,
        game::CloudImportWindow::kAutoKey,
        game::CloudImportWindow::kAutoEmptyKey,
        game::CloudImportWindow::kManualKey,
        game::CloudImportWindow::kManualEmptyKey,
        game::CloudImportWindow::kConfirmKey,
        game::CloudSaveManager::kUnavailableKey,
        game::CloudSaveManager::kUploadedKey,
        game::AchievementRow::kDateFormatKey,
        game::AchievementRow::kLockedKey,
        game::AchievementRow::kHiddenDescKey,
    };
    auto* tables = TextLocalizer::ParseTables(Str(ShippedTable().c_str()));
    ASSERT_NE(tables, nullptr);
    for (GameLanguage language : {GameLanguage::English, GameLanguage::French})
    {
        TextLocalizer::Table* table = nullptr;
        ASSERT_TRUE(tables->TryGetValue(language, &table));
        for (const char* key : kWindowKeys)
        {
            System::String* text = nullptr;
            ASSERT_TRUE(table->TryGetValue(Str(key), &text)) << key;
            EXPECT_FALSE(Utf8(text).empty()) << key;
        }
    }
}
} // namespace
} // namespace ShippedTextTableTests
