// The stored options and key bindings: the first run's defaults, the flags
// read as 1 only, the frame rate at every start, the key addressing and the
// replacement of damaged stored values.
#include <gtest/gtest.h>

#include "game/audio/GameSound.h"
#include "game/player/KeyBindingSet.h"
#include "game/player/PlayerOptions.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace OptionsTests
{
namespace
{
using game::GameSound;
using game::KeyBindingSet;
using game::PlayerOptions;
using Value = TypedMemoryPreferences::Value;

// A key is addressed by kind and index. Kind 4 has ten slots, the other kinds below
// kFirstSingleKind have two, and the rest have one.
TEST(KeyBindingSet, TheDefaultKeysAndTheirAddressing)
{
    auto* keys = pravik::New<KeyBindingSet>();
    EXPECT_EQ(keys->GetKey(0, 0), 119);
    EXPECT_EQ(keys->GetKey(0, 1), 273);
    EXPECT_EQ(keys->GetKey(2, 1), 276);
    EXPECT_EQ(keys->GetKey(3, 1), 275);
    EXPECT_EQ(keys->GetKey(4, 0), 49);
    EXPECT_EQ(keys->GetKey(4, 9), 48);
    EXPECT_EQ(keys->GetKey(6, 1), 9);
    EXPECT_EQ(keys->GetKey(9, 5), 27); // a single key ignores the index
    EXPECT_EQ(keys->GetKey(13, 0), 114);
    // A kind outside the range, above or below, gives 0 and raises nothing. An index past the end
    // of a valid kind does raise, as the look-up of kind 0 at index 2 shows.
    EXPECT_EQ(keys->GetKey(14, 0), 0);
    EXPECT_EQ(keys->GetKey(-1, 0), 0);
    EXPECT_EQ(managed_tests::RaisedClass([&] { keys->GetKey(0, 2); }), "IndexOutOfRangeException");

    keys->SetKey(14, 0, 5); // changes nothing
    // 0 is what GetKey returns for an unknown kind, so it must not count as a bound key.
    EXPECT_FALSE(keys->IsBound(0));
    EXPECT_FALSE(keys->IsBound(5));
    // The search covers all slots: 48 sits in the last of kind 4's ten.
    EXPECT_TRUE(keys->IsBound(48));
    EXPECT_TRUE(keys->IsBound(291));
    EXPECT_TRUE(keys->IsBound(113));
}

TEST(KeyBindingSet, AChangedCloneLeavesItsOriginAndTheTextRoundTrips)
{
    auto* keys = pravik::New<KeyBindingSet>();
    keys->SetKey(4, 3, 120);
    KeyBindingSet* copy = keys->Clone();
    // The clone needs its own arrays. With a shared one, the origin would read 121 here instead of
    // 120. Kind 8, a single key, is changed as well to cover the other form of storage.
    copy->SetKey(4, 3, 121);
    copy->SetKey(8, 0, 102);
    EXPECT_EQ(keys->GetKey(4, 3), 120);
    EXPECT_EQ(keys->GetKey(8, 0), 101);
    EXPECT_EQ(copy->GetKey(4, 3), 121);

    KeyBindingSet* read = KeyBindingSet::FromJson(copy->ToJson());
    ASSERT_NE(read, nullptr);
    for (int32_t kind = 0; kind < KeyBindingSet::kKindCount; ++kind)
    {
        // Kind 4 is tested first because it also lies below kFirstSingleKind and would otherwise
        // be compared on two of its ten slots.
        const int32_t count = kind == 4 ? 10 : kind < KeyBindingSet::kFirstSingleKind ? 2 : 1;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(read->GetKey(kind, i), copy->GetKey(kind, i)) << kind << " " << i;
    }
}

class OptionsScene : public FlowScene
{
protected:
    // Throws when the key is absent or its value is not text, which fails the test.
    std::string StoredText(const char* key) { return std::get<std::string>(m_Preferences.values.at(key)); }
};

TEST_F(OptionsScene, AFirstRunStoresTheDefaultsAndNothingElse)
{
    PlayerOptions::Load();
    // The exact count catches any extra write. The display flags and the frame rate are not among
    // the seven, although they already have values in use.
    EXPECT_EQ(m_Preferences.values.size(), 7u);
    // The comparison covers the type as well as the number: the muted flags are stored as integers
    // and the volumes as floats.
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kMusicMutedKey), Value(0));
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kMusicVolumeKey), Value(1.0f));
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kSfxMutedKey), Value(0));
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kSfxVolumeKey), Value(1.0f));
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kGoreKey), Value(2));
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kTrayHintKey), Value(1));
    EXPECT_EQ(StoredText(PlayerOptions::kKeyBindingsKey),
              System::String::ToUtf8(pravik::New<KeyBindingSet>()->ToJson()));
    // These defaults apply without being stored, so an absent key is not the same as a stored 0.
    EXPECT_TRUE(PlayerOptions::GetDisplayFlagA());
    EXPECT_TRUE(PlayerOptions::GetDisplayFlagB());
    EXPECT_FALSE(PlayerOptions::GetRunFlag());
    EXPECT_EQ(PlayerOptions::GetBoundKey(4, 9), 48);
    EXPECT_EQ(m_Resources.calls.back(), "frame rate 60");
}

TEST_F(OptionsScene, StoredFlagsCountOnlyAtOneAndLoadRunsOncePerRun)
{
    // Only 1 means true. The 2 reads as false, and Load writes that reading back as 0.
    m_Preferences.values[PlayerOptions::kMusicMutedKey] = 2;
    m_Preferences.values[PlayerOptions::kSfxMutedKey] = 1;
    m_Preferences.values[PlayerOptions::kDisplayFlagAKey] = 0;
    m_Preferences.values[PlayerOptions::kDisplayFlagBKey] = 7;
    m_Preferences.values[PlayerOptions::kMusicVolumeKey] = 0.25f;
    PlayerOptions::Load();
    EXPECT_FALSE(PlayerOptions::IsMusicMuted());
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kMusicMutedKey), Value(0));
    EXPECT_TRUE(PlayerOptions::IsSfxMuted());
    EXPECT_FALSE(PlayerOptions::GetDisplayFlagA());
    EXPECT_FALSE(PlayerOptions::GetDisplayFlagB());
    EXPECT_FLOAT_EQ(GameSound::GetMusicVolume(), 0.25f);

    PlayerOptions::SetGoreLevel(0);
    PlayerOptions::SetDisplayFlagA(true);
    // No ResetForNewRun comes before this call, so it belongs to the same run, and the values just
    // set must still hold after it.
    PlayerOptions::Load();
    EXPECT_EQ(PlayerOptions::GetGoreLevel(), 0);
    EXPECT_TRUE(PlayerOptions::GetDisplayFlagA());
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kDisplayFlagAKey), Value(1));
}

TEST_F(OptionsScene, TheFrameRateIsSixtyAtEveryStart)
{
    PlayerOptions::Load();
    PlayerOptions::SetHighFrameRate(false);
    EXPECT_EQ(m_Resources.calls.back(), "frame rate -1");
    EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kHighFrameRateKey), Value(0));

    // Forgets what was loaded but leaves the preferences alone. The 0 stored above is still there,
    // and the next Load sets 60 regardless.
    PlayerOptions::ResetForNewRun(); // the next run
    PlayerOptions::Load();
    EXPECT_EQ(m_Resources.calls.back(), "frame rate 60");
    EXPECT_TRUE(PlayerOptions::GetHighFrameRate());
}

TEST_F(OptionsScene, KeyBindingsAreEditedOnACopyAndStoredWhenSet)
{
    PlayerOptions::Load();
    // The getter hands out a copy. Editing it changes nothing in play, so kind 7 still gives 32
    // until SetKeyBindings takes the edited set.
    KeyBindingSet* edited = PlayerOptions::GetKeyBindings();
    edited->SetKey(7, 0, 13);
    EXPECT_EQ(PlayerOptions::GetBoundKey(7, 0), 32);
    PlayerOptions::SetKeyBindings(edited);
    EXPECT_EQ(PlayerOptions::GetBoundKey(7, 0), 13);

    // After the reset the 13 can only come from the stored text, which shows that setting the
    // bindings also saved them.
    PlayerOptions::ResetForNewRun();
    PlayerOptions::Load();
    EXPECT_EQ(PlayerOptions::GetBoundKey(7, 0), 13);
}

TEST_F(OptionsScene, DamagedStoredValuesAreLoggedAndReplacedByTheDefaults)
{
    // In turn: JSON cut short, text that is no JSON, a well-formed object whose kind 4 has two
    // keys instead of ten, and two valid documents that are not an object.
    for (const char* damaged : {"{\"keys0\": [119", "not json", "{\"keys4\": [1, 2]}", "null", "[]"})
    {
        SCOPED_TRACE(damaged);
        // Load does its work once per run, so without this reset the second damaged text would
        // never be read.
        PlayerOptions::ResetForNewRun();
        m_Preferences.values.clear();
        m_Preferences.values[PlayerOptions::kKeyBindingsKey] = std::string(damaged);
        // Values of the wrong type: text where a float belongs and, below, a float where an
        // integer belongs. They are not converted, so 1.5 becomes the default 2 and not 1.
        m_Preferences.values[PlayerOptions::kMusicVolumeKey] = std::string("loud");
        m_Preferences.values[PlayerOptions::kGoreKey] = 1.5f;
        // Must exist before Load, whose messages it collects. A new one in each round keeps an
        // earlier round's messages from satisfying the checks.
        ReportCapture capture;
        PlayerOptions::Load();
        EXPECT_TRUE(capture.Contains("key bindings"));
        EXPECT_TRUE(capture.Contains(PlayerOptions::kMusicVolumeKey));
        EXPECT_TRUE(capture.Contains(PlayerOptions::kGoreKey));
        EXPECT_EQ(PlayerOptions::GetBoundKey(4, 9), 48);
        // The defaults are written over the damaged values as well as used, so the next start
        // finds sound ones.
        EXPECT_EQ(StoredText(PlayerOptions::kKeyBindingsKey),
                  System::String::ToUtf8(pravik::New<KeyBindingSet>()->ToJson()));
        EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kMusicVolumeKey), Value(1.0f));
        EXPECT_EQ(PlayerOptions::GetGoreLevel(), 2);
        EXPECT_EQ(m_Preferences.values.at(PlayerOptions::kGoreKey), Value(2));
    }
}

} // namespace
} // namespace OptionsTests
