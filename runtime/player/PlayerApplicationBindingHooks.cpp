/*
 * Forwards application requests and queries to the player's managers, its free functions and the
 * graphics device. Managers are looked up on every call and no state is kept here, so a call made
 * before its manager exists does nothing or returns a neutral value. The capability queries share
 * DeviceCapabilities, whose null result they turn into 0 or false. The install function registers
 * the one static object.
 */
#include "runtime/player/PlayerApplicationBindingHooks.h"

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
// Its address is handed out on installation, so it needs static lifetime.
PlayerApplicationBindingHooks g_ApplicationBindingHooks;

// Without a device nothing renders to textures.
GraphicsCapabilities* DeviceCapabilities()
{
    // The capabilities are asked for only once a device exists.
    return GfxDeviceExists() ? &GetGraphicsCapabilities() : nullptr;
}
} // namespace

void PlayerApplicationBindingHooks::RequestQuit()
{
    // Only sets a flag on the input manager and returns; without that manager the request is
    // dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

// The leading :: selects the free function. Without it the name would find this method, which
// would call itself without end.
void PlayerApplicationBindingHooks::RequestScreenshot(const char* fileName, int32_t superSize)
{
    ::RequestScreenshot(fileName, superSize);
}

// Qualified with :: for the same reason as the screenshot request.
void PlayerApplicationBindingHooks::SetTargetFrameRate(int32_t rate)
{
    ::SetTargetFrameRate(rate);
}

void PlayerApplicationBindingHooks::FindResources(const char* path, dynamic_array<int32_t>& instanceIDs)
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return;
    // The range is half-open and can hold several entries for one path. Identifiers are appended,
    // so whatever the caller already has in the array stays.
    ResourceManager::Range range = resources->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
        instanceIDs.push_back(entry->second.GetInstanceID());
}

void PlayerApplicationBindingHooks::PreloadResourceDependencies(int32_t instanceID)
{
    if (ResourceManager* resources = GetResourceManager())
        resources->PreloadDependencies(instanceID);
}

void PlayerApplicationBindingHooks::FinishProceduralMaterials()
{
    // With no procedural material module there is nothing to wait for.
    if (IProceduralMaterialModule* procedural = GetProceduralMaterialModule())
        procedural->WaitForCompletion();
}

void PlayerApplicationBindingHooks::GetResolutions(dynamic_array<ScreenResolutionRecord>& resolutions)
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    // The manager fills its own Resolution type, so a temporary list receives the modes before
    // they are converted and appended to the caller's array.
    dynamic_array<Resolution> modes(kMemTempAlloc);
    screen->GetResolutions(modes);
    for (const Resolution& mode : modes)
        resolutions.push_back(ScreenResolutionRecord{mode.width, mode.height, mode.refreshRate});
}

void PlayerApplicationBindingHooks::RequestResolution(int32_t width, int32_t height, bool fullScreen,
                                                      int32_t refreshRate)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->RequestResolution(width, height, fullScreen, refreshRate);
}

int32_t PlayerApplicationBindingHooks::GetScreenWidth()
{
    ScreenManager* screen = GetScreenManager();
    // A width of 0 tells the caller that there is no screen manager.
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t PlayerApplicationBindingHooks::GetScreenHeight()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float PlayerApplicationBindingHooks::GetScreenDPI()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

bool PlayerApplicationBindingHooks::IsFullScreen()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr && screen->IsFullScreen();
}

int32_t PlayerApplicationBindingHooks::GetScreenOrientation()
{
    ScreenManager* screen = GetScreenManager();
    // A missing manager is reported as the unknown orientation, not as a valid one.
    return screen != nullptr ? screen->GetScreenOrientation() : int32_t(kOrientationUnknown);
}

void PlayerApplicationBindingHooks::SetSleepTimeout(int32_t seconds)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetSleepTimeout(seconds);
}

int32_t PlayerApplicationBindingHooks::GetGraphicsDeviceType()
{
    // GetGfxDevice is dereferenced directly, so existence has to be checked first; 0 is the answer
    // without a device.
    return GfxDeviceExists() ? int32_t(GetGfxDevice().GetRenderer()) : 0;
}

int32_t PlayerApplicationBindingHooks::GetGraphicsShaderLevel()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr ? caps->shaderLevel : 0;
}

bool PlayerApplicationBindingHooks::SupportsRenderTextures()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr && caps->hasRenderToTexture;
}

int32_t PlayerApplicationBindingHooks::GetNPOTRenderTextureSupport()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr ? caps->npotRenderTextureSupport : 0;
}

bool PlayerApplicationBindingHooks::SupportsComputeShaders()
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    return caps != nullptr && caps->hasComputeShaders;
}

bool PlayerApplicationBindingHooks::SupportsRenderTextureFormat(int32_t format)
{
    GraphicsCapabilities* caps = DeviceCapabilities();
    // The order matters: both range tests run before the table is indexed, so -1 or
    // kRenderTextureFormatSlotCount itself gives false instead of reading outside it.
    return caps != nullptr && format >= 0 && format < kRenderTextureFormatSlotCount &&
           caps->supportsRenderTextureFormat[format] != 0;
}

void InstallPlayerApplicationBindingHooks()
{
    SetApplicationBindingHooks(&g_ApplicationBindingHooks);
}
