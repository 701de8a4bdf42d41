#pragma once
// TavroEngine.PlayerPrefs: the player's preference store of integers, floats
// and strings that lasts between runs. The engine keeps the values; this
// class adds the setters that throw, the getters' default overloads and the
// exception. Nothing checks a key or a value here: a null key is the empty
// key and a null string is stored as empty, by the engine's rules.
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

class PlayerPrefsException final : public System::Exception
{
    PRAVIK_OBJECT(PlayerPrefsException, System::Exception)
public:
    void Ctor(System::String* message);
};

class PlayerPrefs final : public pravik::Object
{
    PRAVIK_OBJECT(PlayerPrefs, pravik::Object)
public:
    // Throw PlayerPrefsException when the store does not take the value.
    static void SetInt(System::String* key, int32_t value);
    static void SetFloat(System::String* key, float value);
    static void SetString(System::String* key, System::String* value);
    static bool TrySetInt(System::String* key, int32_t value);
    static bool TrySetFloat(System::String* key, float value);
    static bool TrySetSetString(System::String* key, System::String* value);

    // A missing key, or one holding a value of another kind, yields the default.
    static int32_t GetInt(System::String* key, int32_t defaultValue);
    static int32_t GetInt(System::String* key);
    static float GetFloat(System::String* key, float defaultValue);
    static float GetFloat(System::String* key);
    static System::String* GetString(System::String* key, System::String* defaultValue);
    static System::String* GetString(System::String* key); // never null

    static bool HasKey(System::String* key);
    static void DeleteKey(System::String* key);
    static void DeleteAll();
    // Writes the store to disk now (it is also written at pause, resume and shutdown).
    static void Save();

    static constexpr const char* kSetFailedMessage = "The preference could not be stored.";
};

} // namespace TavroEngine
