#pragma once
// A scene test of the game flow, the options and the texts: the sample game
// data as resources, a preference store in memory that keeps integers,
// floats and texts apart (a value read as another kind yields the default,
// as the device's store does), and the run-long statics put back to a fresh
// run before and after each test.
#include <map>
#include <string>
#include <variant>

#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "tests/game/data/GameDataScene.h"

class TypedMemoryPreferences final : public IPlayerPrefsStore
{
public:
    using Value = std::variant<int32_t, float, std::string>;

    bool SetInt(std::string_view key, int32_t value) override { return Store(key, value); }
    bool SetFloat(std::string_view key, float value) override { return Store(key, value); }
    bool SetString(std::string_view key, std::string_view value) override
    {
        return Store(key, std::string(value));
    }
    int32_t GetInt(std::string_view key, int32_t defaultValue) override { return Read(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) override { return Read(key, defaultValue); }
    EngineString GetString(std::string_view key, std::string_view defaultValue) override
    {
        return EngineString(Read(key, std::string(defaultValue)));
    }
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) != 0; }
    void DeleteKey(std::string_view key) override { values.erase(std::string(key)); }
    void DeleteAll() override { values.clear(); }
    void Save() override {}

    std::map<std::string, Value> values;

private:
    bool Store(std::string_view key, Value value)
    {
        values[std::string(key)] = std::move(value);
        return true;
    }
    template <typename T> T Read(std::string_view key, T defaultValue)
    {
        auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<T>(found->second))
            return defaultValue;
        return std::get<T>(found->second);
    }
};

class FlowScene : public GameDataScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the text table in the resources (published with the documents).
    void SetTextTable(const std::string& json);

    static System::String* Str(const char* text) { return System::String::New(text); }
    static std::string Utf8(System::String* text) { return System::String::ToUtf8(text); }

    TypedMemoryPreferences m_Preferences;
};
