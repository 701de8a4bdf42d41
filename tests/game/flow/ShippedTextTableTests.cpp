// The localisation table the game ships (content/game/text/localisation.json):
// it reads as the game reads it, English and French hold the same keys, a
// French device gets the French texts, and every text formats with the
// arguments the game gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/menus/TextLocalizer.h"
#include "platform/pravik/Boxing.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/ReportCapture.h"

namespace
{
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
} // namespace
