#pragma once
// VaultDefaults: the process-wide starting values of every VaultSettings,
// and VaultDefaultsComponent, the scene component that sets them at start.
//
// The default password and the web service's texts are settings of the
// application: empty until the game sets them (never built in), and never
// written to the log.
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/String.h"

namespace game
{

enum class VaultLocation : int32_t
{
    PlayerPrefs = 0,
    File = 1,
    Resources = 2,
    Memory = 3,
};
PRAVIK_ENUM(VaultLocation);

class VaultDefaults final : public pravik::Object
{
    PRAVIK_OBJECT(VaultDefaults, pravik::Object)
public:
    // Back to the values a fresh process starts with.
    static void Restore();

    static VaultLocation s_Location;
    static int32_t s_BufferMode;
    static int32_t s_SecondMode;
    static System::String* s_FolderOverrideA;
    static System::String* s_FolderOverrideB;
    static bool s_Encrypt;
    static System::String* s_Password;
    static System::String* s_ServerUser;
    static System::String* s_ServerPassword;
    static System::String* s_ServerFileName;
    static int32_t s_BufferSize;

    static constexpr int32_t kBufferSize = 4098;
};

class VaultDefaultsComponent final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(VaultDefaultsComponent, TavroEngine::PravikBehaviour)
public:
    void Ctor();
    // Awake: copies the fields into VaultDefaults; the default location is
    // preferences on the platforms without a file system for saves (3, 5).
    void Awake();

    int32_t m_BufferMode;
    System::String* m_FolderOverrideA;
    System::String* m_FolderOverrideB;
    bool m_Encrypt;
    System::String* m_Password;
    System::String* m_ServerUser;
    System::String* m_ServerPassword;
    int32_t m_BufferSize;
};

} // namespace game
