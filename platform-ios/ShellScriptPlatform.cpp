/*
 * Connects the engine's script-facing interfaces for touches, preferences, screen keyboards and
 * application facts to the shell's own functions. The adapters carry no data; the one state kept
 * here is the list of opened URLs, which OpenURL fills and the last two functions read and empty.
 * Two installers register the adapters separately, because the application platform has to replace
 * one that the engine's start-up puts in place.
 */
#include "platform-ios/ShellScriptPlatform.h"

#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/PlayerPrefs.h"
#include "platform-ios/SystemInfo.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitApplication.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/bindings/scripting/ScreenKeyboards.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/player/PlayerApplicationPlatform.h"

// The untyped record in GetTouch is filled as a Touch, so both sides must agree on its size; a
// field added to one alone fails here at build time.
static_assert(sizeof(Touch) == kScriptTouchRecordSize, "scripts receive the shell's touch record unchanged");

namespace
{
class ShellTouchSource final : public ITouchSource
{
public:
    // The global function has the member's name, so the :: is what keeps this from calling itself.
    uint32_t GetTouchCount() override { return ::GetTouchCount(); }
    bool GetTouch(uint32_t index, void* record) override
    {
        return ::GetTouch(index, *static_cast<Touch*>(record));
    }
    bool IsMultiTouchEnabled() override { return ::IsMultiTouchEnabled(); }
};

class ShellPlayerPrefsStore final : public IPlayerPrefsStore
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
    // Saving maps to Sync; the setters above do not call it themselves.
    void Save() override { PlayerPrefs::Sync(); }
};

// Each managed keyboard gets the engine's keyboard object of the shell.
class ShellScreenKeyboards final : public IScreenKeyboards
{
public:
    // The caller gets an opaque handle that it owns and must give back to Destroy; the other
    // methods take the same handle.
    void* Create(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                 const char* text, const char* placeholder) override
    {
        return TavroNew<NativeTouchScreenKeyboard>(kMemDefault, keyboardType, autocorrection, multiline,
                                                   secure, alert, text, placeholder);
    }
    // Uses the label Create allocated with, kMemDefault; the two must be changed together. The
    // cast in Of comes first so that the right destructor runs.
    void Destroy(void* keyboard) override { TavroDelete(Of(keyboard), kMemDefault); }
    EngineString GetText(void* keyboard) override { return Of(keyboard)->GetText(); }
    void SetText(void* keyboard, const EngineString& text) override { Of(keyboard)->SetText(text); }
    bool IsActive(void* keyboard) override { return Of(keyboard)->IsActive(); }
    void SetActive(void* keyboard, bool active) override { Of(keyboard)->SetActive(active); }
    bool IsDone(void* keyboard) override { return Of(keyboard)->IsDone(); }
    bool WasCanceled(void* keyboard) override { return Of(keyboard)->WasCanceled(); }
    // Takes no handle because the setting is a static of the keyboard class and not of one
    // keyboard.
    void SetInputHidden(bool hidden) override { NativeTouchScreenKeyboard::SetInputHidden(hidden); }

private:
    // The cast is unchecked, so a handle must be a pointer that Create returned and Destroy has
    // not yet taken.
    static NativeTouchScreenKeyboard* Of(void* keyboard)
    {
        return static_cast<NativeTouchScreenKeyboard*>(keyboard);
    }
};

// Being a function-local static, the list is built on first use and does not depend on the order
// in which globals are initialised.
ShellOpenedURLList& OpenedURLs()
{
    static ShellOpenedURLList urls;
    return urls;
}

// The player answers everything the engine knows; the device's own facts
// come from the shell's system queries.
class ShellApplicationPlatform final : public PlayerApplicationPlatform
{
public:
    // The URL is recorded before it is handed on. A null one is recorded as an empty string, since
    // a string cannot be built from null, while UIKitOpenURL still receives the original pointer.
    void OpenURL(const char* url) override
    {
        OpenedURLs().emplace_back(url != nullptr ? url : "");
        UIKitOpenURL(url);
    }
    int32_t GetSystemLanguage() override { return ::GetSystemLanguage(); }
    int32_t GetInternetReachability() override { return ::GetInternetReachability(); }
    EngineString GetOperatingSystem() override { return GetOperatingSystemName(); }
    EngineString GetProcessorType() override { return GetProcessorTypeName(); }
    int32_t GetPhysicalMemoryMB() override { return ::GetPhysicalMemoryMB(); }
    EngineString GetDeviceModel() override { return ::GetDeviceModel(); }
    EngineString GetDeviceUniqueIdentifier() override { return ::GetDeviceUniqueIdentifier(); }
};

ShellTouchSource g_TouchHooks;
ShellPlayerPrefsStore g_PrefsHooks;
ShellScreenKeyboards g_KeyboardHooks;
ShellApplicationPlatform g_ApplicationHooks;
} // namespace

void InstallShellScriptPlatform()
{
    SetTouchSource(&g_TouchHooks);
    SetPlayerPrefsStore(&g_PrefsHooks);
    SetScreenKeyboards(&g_KeyboardHooks);
}

void InstallShellApplicationPlatform()
{
    SetApplicationPlatform(&g_ApplicationHooks);
}

// Returns the live list, not a copy: a later OpenURL may move its elements, and
// ClearShellOpenedURLs destroys them.
const ShellOpenedURLList& GetShellOpenedURLs()
{
    return OpenedURLs();
}

void ClearShellOpenedURLs()
{
    OpenedURLs().clear();
}
