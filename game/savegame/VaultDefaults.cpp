/*
 * Holds the process-wide starting values for save settings and the component that fills them. The
 * values live in static fields: they begin with the constants below, Restore puts defaults back,
 * and a component's Awake copies its own fields over them and picks the location by platform.
 * Whichever of the two ran last decides what later code finds. The tables describe both classes
 * and the location enum to the runtime's type system.
 */
#include "game/savegame/VaultDefaults.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Application.h"

namespace game
{

namespace
{
// Names and numbers repeat the VaultLocation enum in the header by hand, so a new location has to
// be added in both places.
const pravik::EnumValue kLocationNames[] = {{"PlayerPrefs", 0}, {"File", 1}, {"Resources", 2}, {"Memory", 3}};
// Lists the static fields of VaultDefaults for the type system. A field added to the class needs
// an entry here as well.
pravik::FieldInfo kDefaultsFields[] = {
    PRAVIK_STATIC_FIELD(VaultDefaults, s_Location, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_BufferMode, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_SecondMode, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_FolderOverrideA, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_FolderOverrideB, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_Encrypt, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_Password, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_ServerUser, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_ServerPassword, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_ServerFileName, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultDefaults, s_BufferSize, pravik::kFieldPublic),
};
pravik::FieldInfo kComponentFields[] = {
    PRAVIK_FIELD(VaultDefaultsComponent, m_BufferMode, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_FolderOverrideA, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_FolderOverrideB, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_Encrypt, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_Password, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_ServerUser, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_ServerPassword, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultDefaultsComponent, m_BufferSize, pravik::kFieldPublic),
};
// Awake is recorded as private here, although the C++ declaration is public.
pravik::MethodInfo kComponentMethods[] = {
    PRAVIK_CTOR(VaultDefaultsComponent, kPublicMethod),
    PRAVIK_METHOD(VaultDefaultsComponent, Awake, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(VaultLocation, {.image = kGameImage,
                                   .name = "VaultLocation",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kLocationNames});
// Sealed and abstract together are how .NET metadata marks a static class, one that is neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(VaultDefaults,
                    {.image = kGameImage,
                     .name = "VaultDefaults",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .fields = kDefaultsFields});
PRAVIK_DEFINE_CLASS(VaultDefaultsComponent, {.image = kGameImage,
                                             .name = "VaultDefaultsComponent",
                                             .flags = pravik::kTypePublic,
                                             .fields = kComponentFields,
                                             .methods = kComponentMethods});

// These are constant initialisers, so the values are in place before any initialiser that runs
// code. The texts stay null until Restore or a component's Awake assigns them.
VaultLocation VaultDefaults::s_Location = VaultLocation::File;
int32_t VaultDefaults::s_BufferMode = 0;
int32_t VaultDefaults::s_SecondMode = 0;
System::String* VaultDefaults::s_FolderOverrideA = nullptr;
System::String* VaultDefaults::s_FolderOverrideB = nullptr;
bool VaultDefaults::s_Encrypt = false;
System::String* VaultDefaults::s_Password = nullptr;
System::String* VaultDefaults::s_ServerUser = nullptr;
System::String* VaultDefaults::s_ServerPassword = nullptr;
System::String* VaultDefaults::s_ServerFileName = nullptr;
int32_t VaultDefaults::s_BufferSize = VaultDefaults::kBufferSize;

// Assigns each static in turn, so a new one has to be added here or it would keep its old value.
// Anything a component set in Awake is lost, the password included, and is not copied again by
// this call.
void VaultDefaults::Restore()
{
    s_Location = VaultLocation::File;
    s_BufferMode = 0;
    s_SecondMode = 0;
    s_FolderOverrideA = System::String::Empty();
    s_FolderOverrideB = System::String::Empty();
    s_Encrypt = false;
    s_Password = System::String::Empty();
    s_ServerUser = System::String::Empty();
    s_ServerPassword = System::String::Empty();
    s_ServerFileName = System::String::Empty();
    s_BufferSize = kBufferSize;
}

void VaultDefaultsComponent::Ctor()
{
    // The base part is constructed first, before the fields of this class are set.
    PravikBehaviour::Ctor();
    m_FolderOverrideA = System::String::Empty();
    m_FolderOverrideB = System::String::Empty();
    m_Password = System::String::Empty();
    m_ServerUser = System::String::Empty();
    m_ServerPassword = System::String::Empty();
    // Starts from the same constant as the static, so a component whose size is never changed
    // leaves the default at 4098.
    m_BufferSize = VaultDefaults::kBufferSize;
}

void VaultDefaultsComponent::Awake()
{
    // Overwrites what was set before; with several components, the last to wake wins. The second
    // mode and the server file name have no field here and keep their values.
    VaultDefaults::s_BufferMode = m_BufferMode;
    VaultDefaults::s_FolderOverrideA = m_FolderOverrideA;
    VaultDefaults::s_FolderOverrideB = m_FolderOverrideB;
    VaultDefaults::s_Encrypt = m_Encrypt;
    // Texts are handed over as references, so the static and the component then point to the same
    // string.
    VaultDefaults::s_Password = m_Password;
    VaultDefaults::s_ServerUser = m_ServerUser;
    VaultDefaults::s_ServerPassword = m_ServerPassword;
    VaultDefaults::s_BufferSize = m_BufferSize;
    // The location is not a field of the component but follows from the platform number: 3 or 5
    // gives PlayerPrefs, and 4, for example, gives File. A location set earlier is replaced.
    int32_t platform = static_cast<int32_t>(TavroEngine::Application::get_platform());
    VaultDefaults::s_Location =
        platform == 3 || platform == 5 ? VaultLocation::PlayerPrefs : VaultLocation::File;
}

} // namespace game
