#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"

// The engine's persistent key/value store for settings and progress, kept in
// the application's user-defaults store (the single source of truth; nothing
// is cached here). Every "@" of a key is stored as "_", so "a@b" and "a_b"
// name one entry. A value of another kind than asked reads as the default.
class PlayerPrefs
{
public:
    // The setters always succeed.
    static bool SetInt(std::string_view key, int32_t value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);
    // An integer entry, read as its low 32 bits.
    static int32_t GetInt(std::string_view key, int32_t defaultValue);
    // A float or double entry.
    static float GetFloat(std::string_view key, float defaultValue);
    static EngineString GetString(std::string_view key, std::string_view defaultValue);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Removes every key of the store, also those other code wrote.
    static void DeleteAll();
    // Writes the store to disk.
    static void Sync();

    static EngineString MakeKey(std::string_view key);
};
