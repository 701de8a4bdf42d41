#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/HeadlessDisplay.h"
#include "platform-ios/SendMessage.h"
#include "platform-ios/ShellServices.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/InputManager.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerStartup.h"

// The stand-in shell's entry point until the application shell drives the
// player: it starts the engine in the shell's order, runs frames headless and
// shuts down. "-bundle PATH" names the application folder (its "Data" folder
// holds the game), "-frames N" ends after N frames (without it the player
// runs until the game quits); the engine's own switches pass through.
namespace
{
constexpr int kApiOpenGLES2 = 2;
constexpr int kApiOpenGLES3 = 3;

[[noreturn]] void FailStartUp(const char* what)
{
    ConsolePrintf("   %s\n", what);
    PlayerCleanup(true);
    DestroyHeadlessDisplayDevice();
    RuntimeCleanup();
    std::exit(1);
}

// The build settings' graphics APIs this shell can start, in list order;
// OpenGL ES 2 when none fits.
std::vector<int> PreferredRenderingApis()
{
    std::vector<int> apis;
    if (BuildSettings* build = GetBuildSettingsPtr())
    {
        for (int32_t api : build->m_GraphicsAPIs)
        {
            if (api == 11)
                apis.push_back(kApiOpenGLES3);
            else if (api == 8)
                apis.push_back(kApiOpenGLES2);
        }
    }
    if (apis.empty())
        apis.push_back(kApiOpenGLES2);
    return apis;
}

EngineString ApplicationFolder(const char* programPath)
{
    EngineString bundle = GetCommandLineArgumentValue("bundle");
    return !bundle.empty() ? bundle : PathParentFolder(programPath);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterShellServices();
    if (!RuntimeInitialize(argc, argv))
    {
        std::fputs("Tavro player: the engine did not start.\n", stderr);
        return 1;
    }
    InstallSendMessagePlayerLoopService();

    EngineString bundle = ApplicationFolder(argv[0]);
    EngineString data = PathAppend(bundle.c_str(), "Data");
    EngineString managed = PathAppend(data.c_str(), "Managed");
    if (!StartPlayerScriptingRuntime(managed.c_str()))
        FailStartUp("PRAVIK intialization failed");
    if (!PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()))
        FailStartUp("engine intialization failed");

    std::vector<int> apis = PreferredRenderingApis();
    GfxDevice* device = CreateHeadlessDisplayDevice(apis.data(), int(apis.size()));
    if (device == nullptr)
        FailStartUp("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        FailStartUp("gfx intialization failed");

    if (!PlayerStartFirstScene())
        FailStartUp("first scene load failed");
    device->ResetFrameStats();

    EngineString framesText = GetCommandLineArgumentValue("frames");
    long frames = framesText.empty() ? -1 : std::strtol(framesText.c_str(), nullptr, 10);
    long frame = 0;
    for (; frames < 0 || frame < frames; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr && input->GetQuitRequested())
            break;
    }
    ConsolePrintf("Tavro player: %ld frames run.\n", frame);

    PlayerCleanup(true);
    DestroyHeadlessDisplayDevice();
    RuntimeCleanup();
    return 0;
}
