/*
 * Stores the chosen parts of one game object, each under its own identifier, and puts them back.
 * Start, the engine's messages and the SaveEvery coroutine decide when; all of them end in SaveAll
 * or LoadAll. Both go through the same cached settings and the same GetIdentifier, which is what
 * lets a load find what a save wrote. Quitting sets m_Stopped, which ends the coroutine and the
 * saves on pause after one last save.
 */
#include "game/savegame/VaultAutoSave.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/Vault.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"

namespace game
{

namespace
{
using System::String;

// Names the header's data fields in their declaration order. The last two are flagged private here
// although C++ declares them public.
pravik::FieldInfo kVaultAutoSaveFields[] = {
    PRAVIK_FIELD(VaultAutoSave, m_SaveOnEvent, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Periodic, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Interval, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_LoadOnEventA, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_LoadAtStart, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_LoadOnEventB, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Disabled, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_UniqueId, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SavePosition, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveRotation, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveScale, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveMesh, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveSphereCollider, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveBoxCollider, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveCapsuleCollider, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_SaveMeshCollider, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_FileIdentifier, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Location, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Encrypt, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Password, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_ServerUser, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_ServerPassword, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultAutoSave, m_Stopped, pravik::kFieldPrivate),
    PRAVIK_FIELD(VaultAutoSave, m_Settings, pravik::kFieldPrivate),
};
// The four engine messages are flagged private although C++ declares them public. GetIdentifier
// and SaveEvery have no entry.
pravik::MethodInfo kMethods[] = {
    PRAVIK_CTOR(VaultAutoSave, kPublicMethod),
    PRAVIK_METHOD(VaultAutoSave, Start, kPrivateMethod),
    PRAVIK_METHOD(VaultAutoSave, OnApplicationQuit, kPrivateMethod),
    PRAVIK_METHOD(VaultAutoSave, OnApplicationPause, kPrivateMethod),
    PRAVIK_METHOD(VaultAutoSave, OnLevelWasLoaded, kPrivateMethod),
    PRAVIK_METHOD(VaultAutoSave, SaveAll, kPublicMethod),
    PRAVIK_METHOD(VaultAutoSave, LoadAll, kPublicMethod),
};

String* OrEmpty(String* s)
{
    return s ? s : String::Empty();
}
} // namespace

PRAVIK_DEFINE_CLASS(VaultAutoSave, {.image = kGameImage,
                                    .name = "VaultAutoSave",
                                    .flags = pravik::kTypePublic,
                                    .fields = kVaultAutoSaveFields,
                                    .methods = kMethods});

// Sets the defaults of a new component: saving every 20 seconds and on pause, loading on resume.
// It turns on none of the property flags such as m_SavePosition, and with those off SaveAll stores
// nothing.
void VaultAutoSave::Ctor()
{
    PravikBehaviour::Ctor();
    m_SaveOnEvent = true;
    m_Periodic = true;
    m_Interval = 20.0f;
    m_LoadOnEventA = true;
    m_UniqueId = String::Empty();
    m_FileIdentifier = String::New(kDefaultIdentifier);
    // 1 makes BuildSettings ask Vault for the default location instead of naming one.
    m_Location = 1;
    m_Password = OrEmpty(VaultDefaults::s_Password);
    m_ServerUser = OrEmpty(VaultDefaults::s_ServerUser);
    m_ServerPassword = OrEmpty(VaultDefaults::s_ServerPassword);
}

// Takes a snapshot of the component's fields. Changing m_Location, m_Encrypt or a password
// afterwards has no effect on saves until this runs again.
void VaultAutoSave::BuildSettings()
{
    m_Settings = pravik::New<VaultSettings>(m_FileIdentifier);
    // Only 1 is special: it becomes Vault::GetDefaultLocation(), while any other number, say 0, is
    // cast to VaultLocation without a range check.
    m_Settings->m_Location =
        m_Location == 1 ? Vault::GetDefaultLocation() : static_cast<VaultLocation>(m_Location);
    m_Settings->m_Encrypt = m_Encrypt;
    // Null becomes an empty string because VaultCipher raises on a null password.
    m_Settings->m_Password = OrEmpty(m_Password);
    m_Settings->m_ServerUser = OrEmpty(m_ServerUser);
    m_Settings->m_ServerPassword = OrEmpty(m_ServerPassword);
}

// Builds on first need, so SaveAll and LoadAll also work when they are called before Start.
VaultSettings* VaultAutoSave::Settings()
{
    if (!m_Settings)
        BuildSettings();
    return m_Settings;
}

void VaultAutoSave::Start()
{
    // Rebuilt even if Settings() already made one, so values set on the component before Start
    // count.
    BuildSettings();
    if (m_Disabled)
        return;
    // SaveEvery waits before its first save, so the load below reads the stored state before a
    // periodic save can replace it.
    if (m_Periodic)
        StartCoroutine(SaveEvery());
    if (m_LoadAtStart)
        LoadAll();
}

void VaultAutoSave::OnApplicationQuit()
{
    if (m_Disabled)
        return;
    // Set before saving so that neither a later pause nor the waking coroutine saves again.
    // m_SaveOnEvent is not asked: the final save depends on m_Disabled alone.
    m_Stopped = true;
    SaveAll();
}

void VaultAutoSave::OnApplicationPause(bool paused)
{
    if (paused)
    {
        if (!m_Disabled && m_SaveOnEvent && !m_Stopped)
            SaveAll();
    }
    else if (!m_Disabled && m_LoadOnEventA)
    {
        // The object returns to its last stored state. With m_SaveOnEvent off, that state is older
        // than the pause, and changes made since are lost.
        LoadAll();
    }
}

void VaultAutoSave::OnLevelWasLoaded(int32_t)
{
    if (!m_Disabled && m_LoadOnEventB)
        LoadAll();
}

// With the default file identifier, an object named Crate and the suffix "_position", the result
// is "autosave.vault_Crate_position".
String* VaultAutoSave::GetIdentifier(String* suffix)
{
    // The object's name is taken once and kept, so renaming the object later does not move its
    // data. Two objects of the same name get the same identifiers and overwrite each other unless
    // their m_UniqueId differs.
    if (String::IsNullOrEmpty(m_UniqueId))
        m_UniqueId = get_gameObject()->get_name();
    return String::Concat(String::Concat(m_FileIdentifier, pravik::Str(kSeparator)), m_UniqueId, suffix);
}

void VaultAutoSave::SaveAll()
{
    VaultSettings* settings = Settings();
    TavroEngine::Transform* transform = get_transform();
    if (m_SavePosition)
        Vault::Save(transform->get_position(), GetIdentifier(pravik::Str("_position")), settings);
    if (m_SaveRotation)
        Vault::Save(transform->get_rotation(), GetIdentifier(pravik::Str("_rotation")), settings);
    if (m_SaveScale)
        Vault::Save(transform->get_localScale(), GetIdentifier(pravik::Str("_scale")), settings);
    if (m_SaveMesh)
    {
        auto* filter = GetComponent<TavroEngine::MeshFilter>();
        TavroEngine::Mesh* mesh = TavroEngine::Object::op_Implicit(filter) ? filter->get_mesh() : nullptr;
        // Without a filter or a mesh nothing is written, and a mesh stored earlier stays where it
        // is.
        if (TavroEngine::Object::op_Implicit(mesh))
            Vault::Save(mesh, GetIdentifier(pravik::Str("_mesh")), settings);
    }
    SaveCollider<TavroEngine::SphereCollider>(m_SaveSphereCollider, "_spherecollider");
    SaveCollider<TavroEngine::BoxCollider>(m_SaveBoxCollider, "_boxcollider");
    SaveCollider<TavroEngine::CapsuleCollider>(m_SaveCapsuleCollider, "_capsulecollider");
    SaveCollider<TavroEngine::MeshCollider>(m_SaveMeshCollider, "_meshcollider");
}

// Defined in this source file because only SaveAll calls it; use from another file would need the
// definition in the header. LoadCollider is the same.
template <typename T> void VaultAutoSave::SaveCollider(bool enabled, const char* suffix)
{
    if (!enabled)
        return;
    T* collider = GetComponent<T>();
    if (TavroEngine::Object::op_Implicit(collider))
        Vault::Save(collider, GetIdentifier(pravik::Str(suffix)), Settings());
}

template <typename T> void VaultAutoSave::LoadCollider(bool enabled, const char* suffix)
{
    if (!enabled)
        return;
    String* id = GetIdentifier(pravik::Str(suffix));
    VaultSettings* settings = Settings();
    // Checked before the component is touched: an object with nothing stored must not gain a
    // collider.
    if (!Vault::Exists(id, settings))
        return;
    T* collider = GetComponent<T>();
    if (!TavroEngine::Object::op_Implicit(collider))
        collider = get_gameObject()->AddComponent<T>();
    // Fills the collider in place, so a component the object already had stays the same one.
    Vault::LoadInto(id, collider, settings);
}

void VaultAutoSave::LoadAll()
{
    VaultSettings* settings = Settings();
    TavroEngine::Transform* transform = get_transform();
    auto exists = [&](String* id) { return Vault::Exists(id, settings); };
    // The identifier is built even with the flag off, which may fix m_UniqueId, but storage is
    // asked only when the flag is on. Without a stored entry the current value stays.
    if (String* id = GetIdentifier(pravik::Str("_position")); m_SavePosition && exists(id))
        transform->set_position(Vault::Load<TavroEngine::Vector3>(id, settings));
    if (String* id = GetIdentifier(pravik::Str("_rotation")); m_SaveRotation && exists(id))
        transform->set_rotation(Vault::Load<TavroEngine::Quaternion>(id, settings));
    if (String* id = GetIdentifier(pravik::Str("_scale")); m_SaveScale && exists(id))
        transform->set_localScale(Vault::Load<TavroEngine::Vector3>(id, settings));
    if (String* id = GetIdentifier(pravik::Str("_mesh")); m_SaveMesh && exists(id))
    {
        // Reached only when a mesh is stored, so a filter is not added for nothing.
        auto* filter = GetComponent<TavroEngine::MeshFilter>();
        if (!TavroEngine::Object::op_Implicit(filter))
            filter = get_gameObject()->AddComponent<TavroEngine::MeshFilter>();
        TavroEngine::Mesh* old = filter->get_mesh();
        if (TavroEngine::Object::op_Implicit(old))
            TavroEngine::Object::Destroy(old);
        filter->set_mesh(Vault::Load<TavroEngine::Mesh*>(id, settings));
    }
    LoadCollider<TavroEngine::SphereCollider>(m_SaveSphereCollider, "_spherecollider");
    LoadCollider<TavroEngine::BoxCollider>(m_SaveBoxCollider, "_boxcollider");
    LoadCollider<TavroEngine::CapsuleCollider>(m_SaveCapsuleCollider, "_capsulecollider");
    LoadCollider<TavroEngine::MeshCollider>(m_SaveMeshCollider, "_meshcollider");
}

pravik::Routine VaultAutoSave::SaveEvery()
{
    for (;;)
    {
        // The flag is tested on both sides of the wait. With a 20-second interval and a quit at
        // second 50, saves fall near 20 and 40, the quit saves once, and waking near 60 ends the
        // routine. The interval is read anew each round.
        if (m_Stopped)
            co_return;
        co_yield pravik::New<TavroEngine::WaitForSeconds>(m_Interval);
        if (m_Stopped)
            co_return;
        SaveAll();
    }
}

} // namespace game
