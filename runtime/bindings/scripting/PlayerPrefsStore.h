#pragma once
// The preference store behind the preference natives; the shell installs its
// user-defaults store. Until then nothing is stored: the setters report
// failure and every getter yields its default.
#include <cstdint>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"

class IPlayerPrefsStore
{
public:
    virtual ~IPlayerPrefsStore() = default;
    // Keys arrive as the script wrote them (UTF-8); the store maps them.
    virtual bool SetInt(std::string_view key, int32_t value);
    virtual bool SetFloat(std::string_view key, float value);
    virtual bool SetString(std::string_view key, std::string_view value);
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue);
    virtual float GetFloat(std::string_view key, float defaultValue);
    virtual EngineString GetString(std::string_view key, std::string_view defaultValue);
    virtual bool HasKey(std::string_view key);
    virtual void DeleteKey(std::string_view key);
    virtual void DeleteAll();
    virtual void Save();
};

// Null restores the defaults; the caller keeps ownership.
void SetPlayerPrefsStore(IPlayerPrefsStore* implementation);
IPlayerPrefsStore& GetPlayerPrefsStore();
