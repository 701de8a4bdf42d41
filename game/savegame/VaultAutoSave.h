#pragma once
// VaultAutoSave: saves and restores its object's transform, mesh and
// colliders without code: every interval seconds, when the application quits
// (the final save), when it pauses, and loads at start, when it resumes or
// when a level has loaded, each as its flags say. Each property lives under its own
// identifier: the file identifier, "_", the unique id, and the property's
// suffix.
#include "game/savegame/VaultSettings.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class VaultAutoSave final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(VaultAutoSave, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // The engine's messages: start, final save, save, and the two loads.
    void Start();
    void OnApplicationQuit();
    // Pausing saves (save on event); resuming loads (load on event A).
    void OnApplicationPause(bool paused);
    void OnLevelWasLoaded(int32_t level);

    void SaveAll();
    void LoadAll();
    System::String* GetIdentifier(System::String* suffix);
    pravik::Routine SaveEvery();

    bool m_SaveOnEvent;
    bool m_Periodic;
    float m_Interval;
    bool m_LoadOnEventA;
    bool m_LoadAtStart;
    bool m_LoadOnEventB;
    bool m_Disabled;
    System::String* m_UniqueId;
    bool m_SavePosition;
    bool m_SaveRotation;
    bool m_SaveScale;
    bool m_SaveMesh;
    bool m_SaveSphereCollider;
    bool m_SaveBoxCollider;
    bool m_SaveCapsuleCollider;
    bool m_SaveMeshCollider;
    System::String* m_FileIdentifier;
    int32_t m_Location;
    bool m_Encrypt;
    System::String* m_Password;
    System::String* m_ServerUser;
    System::String* m_ServerPassword;
    bool m_Stopped;
    VaultSettings* m_Settings;

    static constexpr const char* kDefaultIdentifier = "autosave.vault";
    static constexpr const char* kSeparator = "_";

private:
    void BuildSettings();
    VaultSettings* Settings();
    // A collider of the type, saved whole or read into the object's own
    // (added when it has none) under the suffix's identifier.
    template <typename T> void SaveCollider(bool enabled, const char* suffix);
    template <typename T> void LoadCollider(bool enabled, const char* suffix);
};

} // namespace game
