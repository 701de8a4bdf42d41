#include "runtime/player/PlayerRendering.h"

#include "runtime/graphics/camera/CameraEnvironment.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/player/ScreenManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"

namespace
{
void ScreenSize(int32_t& width, int32_t& height)
{
    ScreenManager* screen = GetScreenManager();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

// The device drives one display, the screen.
bool DisplaySize(int32_t display, int32_t& width, int32_t& height)
{
    if (display != 0)
        return false;
    ScreenSize(width, height);
    return true;
}

// The current quality level, or null before the settings exist.
const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? &quality->GetCurrent() : nullptr;
}

void InstallCameraEnvironment()
{
    CameraEnvironment environment;
    environment.screenSize = &ScreenSize;
    environment.displaySize = &DisplaySize;
    environment.playerRenderingPath = []
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr ? settings->GetMobileRenderingPath() : 1;
    };
    environment.inverseFrameDeltaTime = []
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    };
    environment.shadowDistance = []
    { return CurrentQuality() != nullptr ? CurrentQuality()->shadowDistance : 0.0f; };
    environment.qualityShadows = [] { return CurrentQuality() != nullptr ? CurrentQuality()->shadows : 0; };
    environment.shadowProjection = []
    { return CurrentQuality() != nullptr ? CurrentQuality()->shadowProjection : 0; };
    environment.time = []
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    };
    environment.qualityAntiAliasing = []
    { return CurrentQuality() != nullptr ? CurrentQuality()->antiAliasing : 0; };
    environment.billboardsFaceCameraPosition = []
    { return CurrentQuality() != nullptr && CurrentQuality()->billboardsFaceCameraPosition; };
    SetCameraEnvironment(environment);
}

} // namespace

void InstallPlayerRendering()
{
    InstallCameraEnvironment();
}

void ApplyRendererUpdates()
{
    ProcessPendingRendererUpdates(true);
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->ProcessPendingRemovals();
        scene->UpdateDirtyBounds();
    }
}

void RenderOffscreenCameras()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->EndOfFrameVisibility();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RenderOffscreenCameras();
}

void RenderDisplayCameras(int display)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RenderCameras(display);
}

void ReleaseIntermediateRenderers()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->ClearAllIntermediateRenderers();
}
