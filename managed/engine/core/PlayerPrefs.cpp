/*
 * Reads and writes int, float and string preferences by key through engine bindings, and registers
 * PlayerPrefs and its exception with the runtime. Writing has two layers: a Try method returns the
 * engine's success flag, and the public setter turns false into a PlayerPrefsException. Reads, key
 * tests, deletion and Save go straight to their bindings. No value is cached on this side.
 */
#include "managed/engine/core/PlayerPrefs.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;

// The class library's general exception code, which the base constructor of
// every exception sets.
constexpr int32_t kGeneralExceptionHResult = static_cast<int32_t>(0x80131500u);

Binding<bool(String*, int32_t)> s_TrySetInt("TavroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
Binding<bool(String*, float)>
    s_TrySetFloat("TavroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
// The doubled Set is part of the name in the signature string, the method and the metadata entry
// alike, so all three must keep it.
Binding<bool(String*, String*)>
    s_TrySetSetString("TavroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
Binding<int32_t(String*, int32_t)> s_GetInt("TavroEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
Binding<float(String*, float)> s_GetFloat("TavroEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
Binding<String*(String*, String*)>
    s_GetString("TavroEngine.PlayerPrefs::GetString(System.String,System.String)");
Binding<bool(String*)> s_HasKey("TavroEngine.PlayerPrefs::HasKey(System.String)");
Binding<void(String*)> s_DeleteKey("TavroEngine.PlayerPrefs::DeleteKey(System.String)");
Binding<void()> s_DeleteAll("TavroEngine.PlayerPrefs::DeleteAll()");
Binding<void()> s_Save("TavroEngine.PlayerPrefs::Save()");

// Shared by the three setters. The message is the same fixed text each time, so it does not tell
// which key or value type failed; a new exception is built per failure.
[[noreturn]] void ThrowSetFailed()
{
    pravik::ThrowManaged(pravik::New<PlayerPrefsException>(String::New(PlayerPrefs::kSetFailedMessage)));
}

pravik::MethodInfo kExceptionMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &PlayerPrefsException::Ctor, kConstructorMethod),
};
// The getters come in pairs, with and without a default, and each needs a cast to pick its
// overload. The Try methods are listed as private, so the throwing setters are the public way to
// write.
pravik::MethodInfo kPlayerPrefsMethods[] = {
    PRAVIK_METHOD(PlayerPrefs, SetInt, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, SetFloat, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, SetString, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, TrySetInt, kPrivateStatic),
    PRAVIK_METHOD(PlayerPrefs, TrySetFloat, kPrivateStatic),
    PRAVIK_METHOD(PlayerPrefs, TrySetSetString, kPrivateStatic),
    PRAVIK_METHOD_AS("GetInt", static_cast<int32_t (*)(String*, int32_t)>(&PlayerPrefs::GetInt),
                     kStaticMethod),
    PRAVIK_METHOD_AS("GetInt", static_cast<int32_t (*)(String*)>(&PlayerPrefs::GetInt), kStaticMethod),
    PRAVIK_METHOD_AS("GetFloat", static_cast<float (*)(String*, float)>(&PlayerPrefs::GetFloat),
                     kStaticMethod),
    PRAVIK_METHOD_AS("GetFloat", static_cast<float (*)(String*)>(&PlayerPrefs::GetFloat), kStaticMethod),
    PRAVIK_METHOD_AS("GetString", static_cast<String* (*)(String*, String*)>(&PlayerPrefs::GetString),
                     kStaticMethod),
    PRAVIK_METHOD_AS("GetString", static_cast<String* (*)(String*)>(&PlayerPrefs::GetString), kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, HasKey, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, DeleteKey, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, DeleteAll, kStaticMethod),
    PRAVIK_METHOD(PlayerPrefs, Save, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlayerPrefsException, {.image = kEngineImage,
                                           .nameSpace = "TavroEngine",
                                           .name = "PlayerPrefsException",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .methods = kExceptionMethods});
PRAVIK_DEFINE_CLASS(PlayerPrefs, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "PlayerPrefs",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .methods = kPlayerPrefsMethods});

void PlayerPrefsException::Ctor(String* message)
{
    System::Exception::Ctor(message);
    // Assigned after the base constructor, which sets this field too; in the reverse order the
    // base's value would be the one that stays. As a signed number the code is -2146233088.
    m_HResult = kGeneralExceptionHResult;
}

// A normal return means the binding reported success. It does not call Save, which stays a
// separate step for the caller.
void PlayerPrefs::SetInt(String* key, int32_t value)
{
    if (!TrySetInt(key, value))
        ThrowSetFailed();
}

void PlayerPrefs::SetFloat(String* key, float value)
{
    if (!TrySetFloat(key, value))
        ThrowSetFailed();
}

// Neither a null key nor a null value is checked here; both go to the binding, and only a false
// result leads to the exception.
void PlayerPrefs::SetString(String* key, String* value)
{
    if (!TrySetSetString(key, value))
        ThrowSetFailed();
}

// The result is the sole sign of failure at this level, so a direct caller has to test it.
bool PlayerPrefs::TrySetInt(String* key, int32_t value)
{
    return s_TrySetInt(key, value);
}

bool PlayerPrefs::TrySetFloat(String* key, float value)
{
    return s_TrySetFloat(key, value);
}

bool PlayerPrefs::TrySetSetString(String* key, String* value)
{
    return s_TrySetSetString(key, value);
}

int32_t PlayerPrefs::GetInt(String* key, int32_t defaultValue)
{
    return s_GetInt(key, defaultValue);
}

// A result of 0 can be a stored 0 or the default handed over here. Where that matters, ask HasKey
// or pass a default that is never stored.
int32_t PlayerPrefs::GetInt(String* key)
{
    return GetInt(key, 0);
}

float PlayerPrefs::GetFloat(String* key, float defaultValue)
{
    return s_GetFloat(key, defaultValue);
}

float PlayerPrefs::GetFloat(String* key)
{
    return GetFloat(key, 0.0f);
}

String* PlayerPrefs::GetString(String* key, String* defaultValue)
{
    return s_GetString(key, defaultValue);
}

// The default handed over is the empty string object, not null.
String* PlayerPrefs::GetString(String* key)
{
    return GetString(key, String::Empty());
}

bool PlayerPrefs::HasKey(String* key)
{
    return s_HasKey(key);
}

// The binding returns nothing, so unlike the setters this gives the caller no success flag and
// raises no PlayerPrefsException.
void PlayerPrefs::DeleteKey(String* key)
{
    s_DeleteKey(key);
}

void PlayerPrefs::DeleteAll()
{
    s_DeleteAll();
}

void PlayerPrefs::Save()
{
    s_Save();
}

} // namespace TavroEngine
