#pragma once

#include "runtime/bindings/scripting/ApplicationPlatform.h"

// The player's answers to the application, resource, screen and device
// natives: the input manager's quit flag, the screenshot request, the frame
// loop's target rate, the resource manager, the screen manager and the
// current graphics device's capabilities. The device facts only the shell
// knows (language, reachability, URLs, the system and the device's names)
// keep their neutral answers here; the shell derives from this class to give
// them. Installed by the player's start-up once every class is initialized.
class PlayerApplicationPlatform : public IApplicationPlatform
{
public:
    void RequestQuit() override;
    void RequestScreenshot(const char* fileName, int32_t superSize) override;
    void SetTargetFrameRate(int32_t rate) override;

    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override;
    void PreloadResourceDependencies(int32_t instanceID) override;
    void FinishProceduralMaterials() override;

    void GetResolutions(dynamic_array<ScreenResolutionRecord>& resolutions) override;
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    int32_t GetScreenWidth() override;
    int32_t GetScreenHeight() override;
    float GetScreenDPI() override;
    bool IsFullScreen() override;
    int32_t GetScreenOrientation() override;
    void SetSleepTimeout(int32_t seconds) override;

    int32_t GetGraphicsDeviceType() override;
    int32_t GetGraphicsShaderLevel() override;
    bool SupportsRenderTextures() override;
    int32_t GetNPOTRenderTextureSupport() override;
    bool SupportsComputeShaders() override;
    bool SupportsRenderTextureFormat(int32_t format) override;
};

// Installs the player's hooks (the shell may install its own in their place).
void InstallPlayerApplicationPlatform();
