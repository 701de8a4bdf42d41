/*
 * Keeps yes/no and text settings as strings in PlayerPrefs; the match on reading is exact, so
 * "Yes" or a numeric entry gives the caller's default.
 */
#include "platform-ios/Preferences.h"

#include "platform-ios/PlayerPrefs.h"

bool GetBoolPreference(std::string_view key, bool defaultValue)
{
    EngineString value = PlayerPrefs::GetString(key, "");
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetBoolPreference(std::string_view key, bool value)
{
    PlayerPrefs::SetString(key, value ? "yes" : "no");
}

EngineString GetStringPreference(std::string_view key)
{
    return PlayerPrefs::GetString(key, "");
}

void SetStringPreference(std::string_view key, std::string_view value)
{
    PlayerPrefs::SetString(key, value);
}
