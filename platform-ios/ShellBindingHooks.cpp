/*
 * Adapts the shell's touch functions and PlayerPrefs to the two hook interfaces of the scripting
 * bridge. The adapters hold no state and forward each call at once, so results and failures are
 * those of the functions behind them. InstallShellBindingHooks hands over their addresses.
 */
#include "platform-ios/ShellBindingHooks.h"

#include "platform-ios/PlayerPrefs.h"
#include "platform-ios/TouchInput.h"
#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "runtime/scripting/bindings/PlayerPrefsBindingHooks.h"

// GetTouch below writes a Touch through an untyped pointer, so a size that differs from the
// script's record must stop the build instead of overrunning or underfilling the caller's memory.
static_assert(sizeof(Touch) == kScriptTouchRecordSize, "scripts receive the shell's touch record unchanged");

namespace
{
class ShellTouchBindingHooks final : public TouchBindingHooks
{
public:
    // The leading :: is needed: without it the name finds this member first, and the call would
    // recurse without end.
    uint32_t GetTouchCount() override { return ::GetTouchCount(); }
    bool GetTouch(uint32_t index, void* record) override
    {
        return ::GetTouch(index, *static_cast<Touch*>(record));
    }
    bool IsMultiTouchEnabled() override { return ::IsMultiTouchEnabled(); }
};

class ShellPlayerPrefsBindingHooks final : public PlayerPrefsBindingHooks
{
public:
    bool SetInt(std::string_view key, int32_t value) override { return PlayerPrefs::SetInt(key, value); }
    bool SetFloat(std::string_view key, float value) override { return PlayerPrefs::SetFloat(key, value); }
    bool SetString(std::string_view key, std::string_view value) override
    {
        return PlayerPrefs::SetString(key, value);
    }
    int32_t GetInt(std::string_view key, int32_t defaultValue) override
    {
        return PlayerPrefs::GetInt(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue) override
    {
        return PlayerPrefs::GetFloat(key, defaultValue);
    }
    EngineString GetString(std::string_view key, std::string_view defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    bool HasKey(std::string_view key) override { return PlayerPrefs::HasKey(key); }
    void DeleteKey(std::string_view key) override { PlayerPrefs::DeleteKey(key); }
    void DeleteAll() override { PlayerPrefs::DeleteAll(); }
    void Save() override { PlayerPrefs::Sync(); }
};

// The bridge is given pointers to these objects, hence static storage and not locals of the
// installer.
ShellTouchBindingHooks g_TouchHooks;
ShellPlayerPrefsBindingHooks g_PrefsHooks;
} // namespace

void InstallShellBindingHooks()
{
    SetTouchBindingHooks(&g_TouchHooks);
    SetPlayerPrefsBindingHooks(&g_PrefsHooks);
}
