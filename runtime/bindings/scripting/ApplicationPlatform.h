#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"

// A display mode as the managed Resolution holds it: 12 bytes, in this order.
struct ScreenResolutionRecord
{
    int32_t width;
    int32_t height;
    int32_t refreshRate; // hertz
};
static_assert(sizeof(ScreenResolutionRecord) == 12);

// What the application, resource, screen and device natives need from above
// the scripting bridge: the player's quit flag, screenshots, frame-rate
// target, resources, screen manager and graphics capabilities, and the
// shell's device facts. The player installs its implementation at start-up
// (the shell derives from the player's to add what only it knows); until
// then, and whenever none is installed, these neutral answers stand: nothing
// is requested or opened, the language is unknown (42), the network is not
// reachable, there are no resources, the screen is 0 x 0 and the device can
// render to no texture.
class IApplicationPlatform
{
public:
    static constexpr int32_t kSystemLanguageUnknown = 42;

    virtual ~IApplicationPlatform() = default;

    // Application.
    virtual void RequestQuit() {}
    // The file name is joined to the documents folder; superSize is 0 to 16.
    virtual void RequestScreenshot(const char* fileName, int32_t superSize)
    {
        (void)fileName;
        (void)superSize;
    }
    virtual void SetTargetFrameRate(int32_t rate) { (void)rate; }
    virtual void OpenURL(const char* url) { (void)url; }
    virtual int32_t GetSystemLanguage() { return kSystemLanguageUnknown; }
    // 0 not reachable, 1 through the carrier network, 2 through a local network.
    virtual int32_t GetInternetReachability() { return 0; }

    // Resources: the instance IDs stored under a path ("/" separators), in
    // the resource manager's order, and the loading of one object's recorded
    // dependencies (scripts first).
    virtual void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs)
    {
        (void)path;
        (void)instanceIDs;
    }
    virtual void PreloadResourceDependencies(int32_t instanceID) { (void)instanceID; }
    // Ends every resource load: the procedural materials' queued work is
    // finished first.
    virtual void FinishProceduralMaterials() {}

    // Screen.
    virtual void GetResolutions(dynamic_array<ScreenResolutionRecord>& resolutions) { (void)resolutions; }
    virtual void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
    {
        (void)width;
        (void)height;
        (void)fullScreen;
        (void)refreshRate;
    }
    virtual int32_t GetScreenWidth() { return 0; }
    virtual int32_t GetScreenHeight() { return 0; }
    virtual float GetScreenDPI() { return 0.0f; }
    virtual bool IsFullScreen() { return false; }
    virtual int32_t GetScreenOrientation() { return 0; }
    // Seconds; -1 never sleeps.
    virtual void SetSleepTimeout(int32_t seconds) { (void)seconds; }

    // Device facts.
    virtual EngineString GetOperatingSystem() { return EngineString(); }
    virtual EngineString GetProcessorType() { return EngineString("UNKNOWN"); }
    virtual int32_t GetPhysicalMemoryMB() { return 0; }
    virtual EngineString GetDeviceModel() { return EngineString(); }
    virtual EngineString GetDeviceUniqueIdentifier() { return EngineString(); }

    // Graphics capabilities of the current device.
    virtual int32_t GetGraphicsDeviceType() { return 0; }
    virtual int32_t GetGraphicsShaderLevel() { return 0; }
    virtual bool SupportsRenderTextures() { return false; }
    // 0 none, 1 restricted, 2 full.
    virtual int32_t GetNPOTRenderTextureSupport() { return 0; }
    virtual bool SupportsComputeShaders() { return false; }
    // format is 0 to 21.
    virtual bool SupportsRenderTextureFormat(int32_t format)
    {
        (void)format;
        return false;
    }
};

// Null restores the neutral answers. The caller keeps ownership and must
// uninstall before destroying the implementation. Installing forgets the device facts
// the natives cached.
void SetApplicationPlatform(IApplicationPlatform* implementation);
IApplicationPlatform& GetApplicationPlatform();
// Counts the installations; cached facts belong to one count.
uint32_t GetApplicationPlatformInstallCount();
