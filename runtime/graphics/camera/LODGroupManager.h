#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/culling/LODResults.h"

class Camera;

// One level-of-detail group as the manager selects it.
struct LODGroupRecord
{
    static constexpr int kMaxLODLevels = 8;
    Vector3f referencePoint;
    float startDistance = 0.0f;
    float cullDistance = 0.0f;
    int32_t lodCount = 0;
    float lodDistances[kMaxLODLevels] = {};
    // Per level: a positive fade width, -0.0 for a distance fade, or the bit
    // patterns 0x80000001 / 0x80000003 for an animated cross-fade.
    float lodFades[kMaxLODLevels] = {};
    int32_t forcedLODMask = 0;
};

// A camera's last selection.
struct CameraLODState
{
    const Camera* camera = nullptr;
    double time = 0.0;
    dynamic_array<uint8_t> masks = dynamic_array<uint8_t>(kMemRenderer);
    dynamic_array<float> fades = dynamic_array<float>(kMemRenderer);
};

// Chooses per camera which level of each group shows and how far a
// cross-fade has come. This build has no level-of-detail group component: the
// manager only holds its reserved group 0, so every renderer draws at full
// detail; the selection rules still apply to whatever groups are filled in.
class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // A camera's selection, recomputed when more than 1 ms passed since the
    // last one (now in seconds; fadeStep is the frame's delta time).
    LODResultEntry ComputeCameraLODs(const Camera& camera, double now, float fadeStep);
    // Drops every camera state older than the fade duration.
    void DropStaleCameraStates(double now);
    void RemoveCamera(const Camera& camera);

    dynamic_array<LODGroupRecord>& GetGroups() { return m_Groups; }
    int GetCameraStateCount() const { return int(m_CameraStates.size()); }
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    float GetFadeDuration() const { return m_FadeDuration; }

    // The selection of one group from its previous mask and fade (value is
    // the distance measure: factor, times the distance for perspective cameras).
    void SelectGroup(const LODGroupRecord& group, float value, float step, uint8_t& mask, float& fade) const;

private:
    CameraLODState& FindOrCreateState(const Camera& camera);

    dynamic_array<LODGroupRecord> m_Groups = dynamic_array<LODGroupRecord>(kMemRenderer);
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_FadeDuration = 0.5f;
    dynamic_array<CameraLODState*> m_CameraStates = dynamic_array<CameraLODState*>(kMemRenderer);
};

// The process-wide manager (null outside start-up and shutdown).
LODGroupManager* GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
// Every manager drops its state for the camera (camera release).
void RemoveCameraFromLODGroupManagers(const Camera& camera);
