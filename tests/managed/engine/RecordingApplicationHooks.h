/*
 * Stands at the platform boundary during a test: the constructor installs the object as the
 * application platform and the destructor takes it out again. Requests such as quit or open URL
 * become lines of text in one shared list, in the order they arrive. Queries are answered from
 * public fields a test may change beforehand, or from fixed values. A few queries and the
 * procedural finish only bump counters, which keeps them out of the list a test compares.
 */
#pragma once
// Application hooks that note every request and answer what a test sets,
// installed while they live, so that the managed classes run through the
// bridge's own natives down to this boundary.
#include <string>
#include <vector>

#include "runtime/bindings/scripting/ApplicationPlatform.h"

namespace managed_tests
{

class RecordingApplicationHooks : public IApplicationPlatform
{
public:
    RecordingApplicationHooks() { SetApplicationPlatform(this); }
    // Leaves no platform installed, whatever was there before, so two instances must not overlap:
    // the first to die would unhook the other.
    ~RecordingApplicationHooks() override { SetApplicationPlatform(nullptr); }
    // The installed pointer is this object's own address, and a copy's destructor would uninstall
    // the original, so copying is barred.
    RecordingApplicationHooks(const RecordingApplicationHooks&) = delete;
    RecordingApplicationHooks& operator=(const RecordingApplicationHooks&) = delete;

    void RequestQuit() override { calls.push_back("quit"); }
    // A call with "a.png" and 2 reads "screenshot a.png 2". The name must not be null, since a
    // std::string is built from it.
    void RequestScreenshot(const char* fileName, int32_t superSize) override
    {
        calls.push_back("screenshot " + std::string(fileName) + " " + std::to_string(superSize));
    }
    void SetTargetFrameRate(int32_t rate) override { calls.push_back("frame rate " + std::to_string(rate)); }
    void OpenURL(const char* url) override { calls.push_back("open " + std::string(url)); }
    int32_t GetSystemLanguage() override { return language; }
    int32_t GetInternetReachability() override { return reachability; }

    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        calls.push_back("find " + std::string(path));
        // Appends to what the caller's array already holds and does not clear it first.
        for (int32_t id : resources)
            instanceIDs.push_back(id);
    }
    void PreloadResourceDependencies(int32_t instanceID) override
    {
        calls.push_back("dependencies " + std::to_string(instanceID));
    }
    // Counted apart: every resource load ends with one.
    void FinishProceduralMaterials() override { ++proceduralFinishes; }

    // 640, 960, true and 60 read "resolution 640x960 full 60".
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        calls.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) +
                        (fullScreen ? " full " : " window ") + std::to_string(refreshRate));
    }
    int32_t GetScreenWidth() override { return 640; }
    int32_t GetScreenHeight() override { return 960; }
    float GetScreenDPI() override { return 326.0f; }
    bool IsFullScreen() override { return true; }
    int32_t GetScreenOrientation() override { return 3; }
    void SetSleepTimeout(int32_t seconds) override { calls.push_back("sleep " + std::to_string(seconds)); }

    EngineString GetOperatingSystem() override { return EngineString("Tavros 9.1"); }
    EngineString GetProcessorType() override { return EngineString(); }
    int32_t GetPhysicalMemoryMB() override
    {
        // Counted so that a test can tell a value fetched once from one fetched on each read.
        ++memoryReads;
        return memoryMB;
    }
    EngineString GetDeviceModel() override
    {
        ++modelReads;
        return EngineString("Phone7,2");
    }
    EngineString GetDeviceUniqueIdentifier() override { return EngineString("device-id"); }

    int32_t GetGraphicsDeviceType() override { return 11; }
    int32_t GetGraphicsShaderLevel() override { return 30; }
    bool SupportsRenderTextures() override { return renderTextures; }
    int32_t GetNPOTRenderTextureSupport() override { return npotRenderTextures; }
    bool SupportsComputeShaders() override { return false; }
    // Formats 0 and 21 answer true and the rest false, so a test can reach both outcomes.
    bool SupportsRenderTextureFormat(int32_t format) override { return format == 21 || format == 0; }

    std::vector<std::string> calls;
    int proceduralFinishes = 0;
    std::vector<int32_t> resources;
    int32_t language = 10;
    int32_t reachability = 2;
    int32_t memoryMB = 2048;
    int memoryReads = 0;
    int modelReads = 0;
    bool renderTextures = true;
    int32_t npotRenderTextures = 1;
};

} // namespace managed_tests
