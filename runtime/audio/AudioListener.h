#pragma once

#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioManagerClients.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"

// The ear: an enabled listener feeds the kit's listener with its transform
// and velocity and puts the filters of its game object on the output group
// that every source with listener effects passes through. The listener
// enabled last is the one the sources measure their distances to.
class AudioListener : public AudioBehaviour, public AudioManagedListener
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, 81)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    void ReleaseFilters() override;
    void ReattachFilters() override { AttachFilters(); }

    void AttachFilters();
    void Update3D();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    // The transform's world-to-local matrix as of the last update.
    const Matrix4x4f& GetListenerMatrix() const { return m_ListenerMatrix; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

private:
    void ResolveUpdateMode();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode = kVelocityUpdateAuto;
    Matrix4x4f m_ListenerMatrix;
};
