#pragma once

#include <cstdint>

#include "platform/gikit/GeoBase.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/graphics/camera/CameraRendering.h"

class Camera;

// The on-screen inspection of one renderer's GI data: the selected renderer's
// inspection texture in a panel and its bounds in the scene, drawn after a
// camera has rendered. Nothing is selected at start, so nothing is drawn.
struct GIInspectionOverlay
{
    int32_t selectedRenderer = 0; // instance ID; 0 none
    int32_t textureType = 3;
    Geo::GeoGuid systemGuid;
    Hash128 lastVersion;
    int32_t lastTexture = 0; // instance ID of the texture last built; owned
    int32_t filterMode = 0;
    bool autoCycle = false;
    bool paused = false;
    int32_t candidateIndex = 0;
    double cycleInterval = 2.0; // seconds
    double nextCycleTime = 0.0;
};

GIInspectionOverlay& GetGIInspectionOverlay();
// The camera render's realtime-GI step.
void DrawGIInspectionOverlay(Camera& camera);
// The overlay as the cameras' realtime-GI step; the realtime GI module
// installs it while it runs.
class CameraGIInspection final : public ICameraRealtimeGI
{
public:
    void CameraRendered(Camera& camera) override { DrawGIInspectionOverlay(camera); }
};
// Frees the texture the overlay built.
void ResetGIInspectionOverlay();
