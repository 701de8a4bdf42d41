/*
 * Reads and writes typed settings straight through the standard user-defaults store. Calls that
 * take a key run it through MakeKey first, so that writers and readers agree on the stored name.
 * The getters check the kind of what they find, and for numbers the type code too, and fall back
 * to the caller's default on a mismatch.
 */
#include "platform-ios/PlayerPrefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/uikit/UserDefaults.h"

namespace
{
// Type codes a number must have to read as an integer: char, unsigned char,
// int, unsigned int, short, unsigned short, long, unsigned long, long long,
// unsigned long long.
const char kIntegerTypeCodes[] = "cCiIsSlLqQ";

UIKitUserDefaults& Store()
{
    return UIKitUserDefaults::Standard();
}
} // namespace

EngineString PlayerPrefs::MakeKey(std::string_view key)
{
    EngineString made(key);
    for (char& c : made)
        if (c == '@')
            c = '_';
    return made;
}

bool PlayerPrefs::SetInt(std::string_view key, int32_t value)
{
    Store().SetInteger(MakeKey(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(std::string_view key, float value)
{
    Store().SetFloat(MakeKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    Store().SetString(MakeKey(key), value);
    return true;
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue)
{
    UIKitUserDefaults::Value value;
    if (!Store().Get(MakeKey(key), value) || value.kind != UIKitUserDefaults::Value::kNumber)
        return defaultValue;
    // The zero code needs its own test because strchr also finds the string's terminator, so it
    // would otherwise pass as an integer type.
    if (value.typeCode == '\0' || std::strchr(kIntegerTypeCodes, value.typeCode) == nullptr)
        return defaultValue;
    // The unsigned steps keep the low 32 bits: 4294967297 reads as 1 and 4294967295 as -1.
    return int32_t(uint32_t(uint64_t(value.integer)));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    UIKitUserDefaults::Value value;
    if (!Store().Get(MakeKey(key), value) || value.kind != UIKitUserDefaults::Value::kNumber)
        return defaultValue;
    // An entry with an integer type code gives the default; it is not converted.
    if (value.typeCode != 'f' && value.typeCode != 'd')
        return defaultValue;
    return float(value.real);
}

EngineString PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    UIKitUserDefaults::Value value;
    if (!Store().Get(MakeKey(key), value) || value.kind != UIKitUserDefaults::Value::kString)
        return EngineString(defaultValue);
    return EngineString(value.text);
}

// True for an entry of any kind, so a getter may still answer its default for a key that exists.
bool PlayerPrefs::HasKey(std::string_view key)
{
    UIKitUserDefaults::Value value;
    return Store().Get(MakeKey(key), value);
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    Store().Remove(MakeKey(key));
}

void PlayerPrefs::DeleteAll()
{
    // The loop walks its own list of keys, so removals do not disturb it. Keys are passed as
    // stored, without MakeKey, so one that holds an "@" is matched too.
    std::vector<std::string> keys = Store().Keys();
    for (size_t i = 0; i < keys.size(); ++i)
        Store().Remove(keys[i]);
}

void PlayerPrefs::Sync()
{
    Store().Synchronize();
}
