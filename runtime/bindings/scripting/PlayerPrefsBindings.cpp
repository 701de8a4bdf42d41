// Natives of the managed TavroEngine.PlayerPrefs: keys and strings turned
// into UTF-8 (a null one reads as empty), everything else done by the store
// the shell installs.
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// An instance of the interface itself is the default store; the method bodies further down supply
// its behaviour.
IPlayerPrefsStore g_DefaultHooks;
// Never null, since SetPlayerPrefsStore replaces null with the default; the natives therefore call
// through it unchecked.
IPlayerPrefsStore* g_Hooks = &g_DefaultHooks;

int32_t PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    // The converted key is a temporary that lives until the end of this statement, while the store
    // sees it only as a view. A store that wants to keep the key must copy it, and the same goes
    // for string values.
    return g_Hooks->SetInt(ScriptingStringToUTF8(&key), value) ? 1 : 0;
}

int32_t PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    return g_Hooks->SetFloat(ScriptingStringToUTF8(&key), value) ? 1 : 0;
}

int32_t PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return g_Hooks->SetString(ScriptingStringToUTF8(&key), ScriptingStringToUTF8(&value)) ? 1 : 0;
}

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return g_Hooks->GetInt(ScriptingStringToUTF8(&key), defaultValue);
}

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return g_Hooks->GetFloat(ScriptingStringToUTF8(&key), defaultValue);
}

ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    // The result owns its characters, which matters because the converted key and default are gone
    // once this statement ends. The default makes the round trip through UTF-8, so a null default
    // comes back as an empty string, not as null.
    EngineString text = g_Hooks->GetString(ScriptingStringToUTF8(&key), ScriptingStringToUTF8(&defaultValue));
    // The length is passed explicitly, so stored text with a zero byte inside comes back whole.
    return ScriptingNewStringFromBytes(text.data(), static_cast<uint32_t>(text.size()));
}

int32_t PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return g_Hooks->HasKey(ScriptingStringToUTF8(&key)) ? 1 : 0;
}

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    g_Hooks->DeleteKey(ScriptingStringToUTF8(&key));
}

void PlayerPrefs_DeleteAll()
{
    g_Hooks->DeleteAll();
}

void PlayerPrefs_Save()
{
    g_Hooks->Save();
}

const ScriptingBindingEntry kPlayerPrefsBindings[] = {
    TAVRO_BINDING(PlayerPrefs, TrySetInt),       TAVRO_BINDING(PlayerPrefs, TrySetFloat),
    TAVRO_BINDING(PlayerPrefs, TrySetSetString), TAVRO_BINDING(PlayerPrefs, GetInt),
    TAVRO_BINDING(PlayerPrefs, GetFloat),        TAVRO_BINDING(PlayerPrefs, GetString),
    TAVRO_BINDING(PlayerPrefs, HasKey),          TAVRO_BINDING(PlayerPrefs, DeleteKey),
    TAVRO_BINDING(PlayerPrefs, DeleteAll),       TAVRO_BINDING(PlayerPrefs, Save),
};
} // namespace

bool IPlayerPrefsStore::SetInt(std::string_view, int32_t)
{
    return false;
}
bool IPlayerPrefsStore::SetFloat(std::string_view, float)
{
    return false;
}
bool IPlayerPrefsStore::SetString(std::string_view, std::string_view)
{
    return false;
}
int32_t IPlayerPrefsStore::GetInt(std::string_view, int32_t defaultValue)
{
    return defaultValue;
}
float IPlayerPrefsStore::GetFloat(std::string_view, float defaultValue)
{
    return defaultValue;
}
EngineString IPlayerPrefsStore::GetString(std::string_view, std::string_view defaultValue)
{
    // Copies the default, since the view points at text owned by the caller.
    return EngineString(defaultValue);
}
bool IPlayerPrefsStore::HasKey(std::string_view)
{
    return false;
}
void IPlayerPrefsStore::DeleteKey(std::string_view) {}
void IPlayerPrefsStore::DeleteAll() {}
void IPlayerPrefsStore::Save() {}

// The store is used by pointer until the next call here, so it must stay alive that long.
void SetPlayerPrefsStore(IPlayerPrefsStore* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}

IPlayerPrefsStore& GetPlayerPrefsStore()
{
    return *g_Hooks;
}

ScriptingBindingTable GetPlayerPrefsBindings()
{
    return {kPlayerPrefsBindings, int(sizeof(kPlayerPrefsBindings) / sizeof(kPlayerPrefsBindings[0]))};
}
