#pragma once
// The save plug-in's tests: a scene test with a preferences store in memory,
// the plug-in started afresh (its own serialisers, empty defaults), and
// helpers for identifiers under the test's folder and for stored bytes.
#include <map>
#include <string>

#include "game/savegame/Vault.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "tests/game/support/GameSceneTest.h"

class TagManager;

class MemoryPreferences final : public IPlayerPrefsStore
{
public:
    bool SetString(std::string_view key, std::string_view value) override
    {
        m_Strings[std::string(key)] = std::string(value);
        return true;
    }
    EngineString GetString(std::string_view key, std::string_view defaultValue) override
    {
        auto it = m_Strings.find(std::string(key));
        return EngineString(it == m_Strings.end() ? std::string(defaultValue) : it->second);
    }
    bool HasKey(std::string_view key) override { return m_Strings.count(std::string(key)) != 0; }
    void DeleteKey(std::string_view key) override { m_Strings.erase(std::string(key)); }
    void DeleteAll() override { m_Strings.clear(); }

    std::map<std::string, std::string> m_Strings;
};

class VaultTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An absolute identifier of a file under the test's folder, with the
    // parameters after "?" when given.
    System::String* Id(const std::string& file, const std::string& parameters = "") const;
    std::string PathOf(const std::string& file) const { return m_Folder / file; }

public:
    std::string PathOfPublic(const std::string& file) const { return PathOf(file); }

protected:
    static std::string Bytes(pravik::Array<uint8_t>* bytes);
    static pravik::Array<uint8_t>* ArrayOf(const std::string& bytes);
    static System::String* Str(const char* text) { return System::String::New(text); }

    template <typename E, typename F> static bool Raises(F&& f)
    {
        try
        {
            f();
        }
        catch (const pravik::ManagedException& e)
        {
            return e.As<E>() != nullptr;
        }
        return false;
    }

    MemoryPreferences m_Preferences;
    TagManager* m_Tags = nullptr;
};
