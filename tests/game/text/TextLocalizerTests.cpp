// The translated texts: the language chosen on a first run and kept, the
// fall-back to English, the key marker, the formats, and a table asset that
// is missing or damaged.
#include <gtest/gtest.h>

#include "game/text/TextLocalizer.h"
#include "managed/engine/core/Application.h"
#include "platform/pravik/Boxing.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/ReportCapture.h"

namespace TextLocalizerTests
{
namespace
{
using game::GameLanguage;
using game::TextLocalizer;
using Value = TypedMemoryPreferences::Value;

// HELLO is in all five tables and the other keys in English alone, which lets the tests tell a
// missing key from a missing language. Japanese and German have no table here although the
// localizer lists them.
constexpr const char* kTable = R"({
  "English": {"HELLO": "Hello", "$TITLE": "The Crypt", "PLAIN": "plain", "GOLD": "{0} gold of {1}",
              "BROKEN": "{0} and {"},
  "French": {"HELLO": "Bonjour"},
  "Chinese": {"HELLO": "Ni hao"},
  "Korean": {"HELLO": "Annyeong"},
  "Russian": {"HELLO": "Privet"}
})";

class LocalizerScene : public FlowScene
{
protected:
    // Loads nothing itself: the localizer reads the table and the device language on the first
    // query, so a test can still look at the state before that.
    void Start(int32_t systemLanguage, const char* table = kTable)
    {
        SetTextTable(table);
        Publish();
        m_Resources.language = systemLanguage;
    }
    static std::string Get(const char* key) { return Utf8(TextLocalizer::Get(Str(key))); }
};

TEST_F(LocalizerScene, AFirstRunMapsTheSystemLanguage)
{
    struct Case
    {
        int32_t system;
        int32_t stored;
    };
    // Korean, French, Chinese, simplified and traditional Chinese, Japanese,
    // German, Russian, English, Spanish.
    const Case cases[] = {{23, 1}, {14, 2}, {6, 3},  {40, 3}, {41, 0},
                          {22, 4}, {15, 5}, {30, 6}, {10, 0}, {34, 0}};
    // Several system values may share one result, as 6 and 40 both give 3, while 41 and the
    // unlisted 34 end at 0, which is English.
    for (Case c : cases)
        EXPECT_EQ(int32_t(TextLocalizer::LanguageForSystem(c.system)), c.stored) << c.system;

    Start(40);
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 3);
    // The first query also writes the choice to the preferences, here 3 for system language 40.
    EXPECT_EQ(m_Preferences.values.at(TextLocalizer::kLanguageKey), Value(3));
    EXPECT_EQ(Get("HELLO"), "Ni hao");
}

TEST_F(LocalizerScene, TheStoredLanguageOutlivesADeviceChange)
{
    Start(23);
    EXPECT_EQ(Get("HELLO"), "Annyeong");
    // Stands for a restart: the localizer's own state goes, but the preferences still hold 1. The
    // device now reports 14, which would map to 2 on a first run, so getting 1 shows that the
    // stored value wins.
    TextLocalizer::ResetForNewRun();
    m_Resources.language = 14;
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 1);
}

TEST_F(LocalizerScene, ALanguageOutsideTheListOrWithoutATableSelectsEnglish)
{
    Start(14);
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 2);
    // The listed languages run from 0 to 6, so 9 is out of range; English replaces it and is
    // stored in place of the earlier 2.
    TextLocalizer::SetLanguage(9);
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 0);
    EXPECT_EQ(m_Preferences.values.at(TextLocalizer::kLanguageKey), Value(0));
    TextLocalizer::SetLanguage(int32_t(GameLanguage::Japanese)); // listed, but no table
    EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 0);
    TextLocalizer::SetLanguage(int32_t(GameLanguage::French));
    EXPECT_EQ(Get("HELLO"), "Bonjour");
    // The fall-back to English is for a whole language, not for single keys: English has "plain"
    // for this key, yet a French lookup gives the key back.
    EXPECT_EQ(Get("PLAIN"), "PLAIN"); // French lacks it
}

TEST_F(LocalizerScene, TheSupportedListAppearsWithTheFirstLoad)
{
    Start(10);
    EXPECT_EQ(TextLocalizer::get_SupportedLanguages(), nullptr);
    // Called for its side effect, the first load, which fills the list that was null just above.
    TextLocalizer::get_CurrentLanguage();
    // This is the list's own order, not numeric. All seven languages appear though the table asset
    // has five, so the list doesn't depend on which tables were loaded.
    const int32_t order[] = {0, 2, 5, 3, 4, 6, 1};
    auto* languages = TextLocalizer::get_SupportedLanguages();
    ASSERT_EQ(languages->get_Count(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(int32_t(languages->get_Item(i)), order[i]);
}

TEST_F(LocalizerScene, OnlyMarkedTextsAreTranslatedAndMissesComeBackAsThemselves)
{
    Start(10);
    // The same key through both calls: Translate leaves a text without the marker alone, while Get
    // looks up whatever key it is given.
    EXPECT_EQ(Utf8(TextLocalizer::Translate(Str("PLAIN"))), "PLAIN");
    EXPECT_EQ(Get("PLAIN"), "plain");
    EXPECT_EQ(Utf8(TextLocalizer::Translate(Str("$TITLE"))), "The Crypt");
    EXPECT_EQ(Utf8(TextLocalizer::Translate(Str("$NOWHERE"))), "$NOWHERE");
    EXPECT_EQ(TextLocalizer::Get(nullptr), nullptr);
}

TEST_F(LocalizerScene, FormatsFillTheTranslationOrTheKeyAndABrokenFormatShowsUnformatted)
{
    Start(10);
    EXPECT_EQ(Utf8(TextLocalizer::Format(Str("GOLD"), pravik::Box<int32_t>(5), Str("ten"))), "5 gold of ten");
    // With no translation the key itself becomes the format string, so its placeholder is still
    // filled.
    EXPECT_EQ(Utf8(TextLocalizer::Format(Str("MISSING {0}"), pravik::Box<int32_t>(7))), "MISSING 7");
    EXPECT_EQ(Utf8(TextLocalizer::Format(Str("NO PLACEHOLDER"), pravik::Box<int32_t>(7))), "NO PLACEHOLDER");
    ReportCapture capture;
    // The translation ends in an unclosed brace, so formatting fails; the caller gets the raw
    // translation and a report instead of an exception.
    EXPECT_EQ(Utf8(TextLocalizer::Format(Str("BROKEN"), pravik::Box<int32_t>(1))), "{0} and {");
    EXPECT_TRUE(capture.Contains("unformatted"));
}

TEST_F(LocalizerScene, AMissingOrDamagedTableIsLoggedAndTextsShowTheirKeys)
{
    const char* damaged[] = {
        nullptr,                               // no asset at all
        R"({"English": {"HELLO": "Hello")",    // cut short
        R"({"Klingon": {"HELLO": "nuqneH"}})", // not a language
        R"({"English": ["Hello"]})",           // not a table
        R"([1, 2, 3])",
    };
    for (const char* table : damaged)
    {
        SCOPED_TRACE(table ? table : "no asset");
        // Each round must begin as a first run. Without the reset and the cleared preferences, the
        // failed load of the round before would count as done and nothing would be logged.
        TextLocalizer::ResetForNewRun();
        m_Preferences.values.clear();
        if (table != nullptr)
            SetTextTable(table);
        else
            m_Documents.erase(TextLocalizer::kTablePath);
        Publish();
        // 23 would select Korean if the table were good, so the 0 below comes from the failed load
        // and not from the device.
        m_Resources.language = 23;
        ReportCapture capture;
        EXPECT_EQ(Get("HELLO"), "HELLO");
        EXPECT_TRUE(capture.Contains(TextLocalizer::kTablePath));
        EXPECT_EQ(TextLocalizer::get_CurrentLanguage(), 0);
        // The forced English is not stored, which leaves a later run with a good table free to
        // choose by device.
        EXPECT_EQ(m_Preferences.values.count(TextLocalizer::kLanguageKey), 0u);
        EXPECT_EQ(Get("HELLO"), "HELLO"); // no second load
        // Three queries have run by now, and a single report shows that the failure is remembered.
        EXPECT_EQ(capture.CountContaining(TextLocalizer::kTablePath), 1);
    }
}

} // namespace
} // namespace TextLocalizerTests
