/*
 * Implements the application platform object by passing each request on to the player's managers,
 * its free functions or the graphics device. Nothing is cached: a manager is fetched anew on every
 * call, so its later creation or removal is noticed. Where the target is absent, commands are
 * dropped, lists stay as they were and queries return a fallback. Device capabilities go through
 * one helper that checks for a device first.
 */
#include "runtime/player/PlayerApplicationPlatform.h"

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/Screenshot.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"

namespace
{
// Registered by address, hence a static object and not a local one.
PlayerApplicationPlatform g_ApplicationPlatform;

// Without a device nothing renders to textures.
GraphicsCapabilities* DeviceCapabilities()
{
    // Null stands for no device, and the capability queries below must test it before reading a
    // field.
    return GfxDeviceExists() ? &GetGraphicsCapabilities() : nullptr;
}
} // namespace

void PlayerApplicationPlatform::RequestQuit()
{
    // The quit is only requested here: the flag stays set on the input manager until other code
    // reads or clears it.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

// Method and free function share a name, so the :: is needed to avoid endless recursion.
void PlayerApplicationPlatform::RequestScreenshot(const char* fileName, int32_t superSize)
{
    ::RequestScreenshot(fileName, superSize);
}

// The :: again reaches the free function and not this method.
void PlayerApplicationPlatform::SetTargetFrameRate(int32_t rate)
{
    ::SetTargetFrameRate(rate);
}

void PlayerApplicationPlatform::FindResources(const char* path, dynamic_array<int32_t>& instanceIDs)
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return;
    // An empty range has first equal to second, so the loop adds nothing. The array is not cleared
    // first, and new identifiers follow the existing ones.
    ResourceManager::Range range = resources->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
        instanceIDs.push_back(entry->second.GetInstanceID());
}

void PlayerApplicationPlatform::PreloadResourceDependencies(int32_t instanceID)
{
    // Without a resource manager the preload is skipped silently.
    if (ResourceManager* resources = GetResourceManager())
        resources->PreloadDependencies(instanceID);
}

void PlayerApplicationPlatform::FinishProceduralMaterials()
{
    if (IProceduralMaterialModule* procedural = GetProceduralMaterialModule())
        procedural->WaitForCompletion();
}

void PlayerApplicationPlatform::GetResolutions(dynamic_array<ScreenResolutionRecord>& resolutions)
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    // Modes arrive as Resolution and leave as ScreenResolutionRecord; the temporary list lives
    // only for this conversion. Two modes from the manager add two records.
    dynamic_array<Resolution> modes(kMemTempAlloc);
    screen->GetResolutions(modes);
    for (const Resolution& mode : modes)
        resolutions.push_back(ScreenResolutionRecord{mode.width, mode.height, mode.refreshRate});
}

void PlayerApplicationPlatform::RequestResolution(int32_t width, int32_t height, bool fullScreen,
                                                  int32_t refreshRate)
{
    // Without a screen manager the request is lost, not kept for later.
    if (ScreenManager* screen = GetScreenManager())
        screen->RequestResolution(width, height, fullScreen, refreshRate);
}

int32_t PlayerApplicationPlatform::GetScreenWidth()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t PlayerApplicationPlatform::GetScreenHeight()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float PlayerApplicationPlatform::GetScreenDPI()
{
    ScreenManager* screen = GetScreenManager();
    // Callers that divide by the DPI must allow for 0, the result without a screen manager.
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

bool PlayerApplicationPlatform::IsFullScreen()
{
    ScreenManager* screen = GetScreenManager();
    // A missing manager counts as not full screen.
    return screen != nullptr && screen->IsFullScreen();
}

int32_t PlayerApplicationPlatform::GetScreenOrientation()
{
    ScreenManager* screen = GetScreenManager();
    // The fallback is cast so that both branches give the int32_t that is returned.
    return screen != nullptr ? screen->GetScreenOrientation() : int32_t(kOrientationUnknown);
}

void PlayerApplicationPlatform::SetSleepTimeout(int32_t seconds)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetSleepTimeout(seconds);
}

int32_t PlayerApplicationPlatform::GetGraphicsDeviceType()
{
    // The conditional keeps GetGfxDevice from being called before a device exists.
    return GfxDeviceExists() ? int32_t(GetGfxDevice().GetRenderer()) : 0;
}

int32_t PlayerApplicationPlatform::GetGraphicsShaderLevel()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr ? caps->shaderLevel : 0;
}

bool PlayerApplicationPlatform::SupportsRenderTextures()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr && caps->hasRenderToTexture;
}

int32_t PlayerApplicationPlatform::GetNPOTRenderTextureSupport()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    // 0 covers the case without a device, so callers need no check of their own.
    return caps != nullptr ? caps->npotRenderTextureSupport : 0;
}

bool PlayerApplicationPlatform::SupportsComputeShaders()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr && caps->hasComputeShaders;
}

bool PlayerApplicationPlatform::SupportsRenderTextureFormat(int32_t format)
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    // The checks run left to right: device, lower bound, upper bound, then the table. The last
    // format that can reach the table is kRenderTextureFormatSlotCount - 1, and a zero entry there
    // means unsupported.
    return caps != nullptr && format >= 0 && format < kRenderTextureFormatSlotCount &&
           caps->supportsRenderTextureFormat[format] != 0;
}

// Queries made through the registered platform reach this object only after this call.
void InstallPlayerApplicationPlatform()
{
    SetApplicationPlatform(&g_ApplicationPlatform);
}
