#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "platform-ios/ShellClock.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitHostWindow.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/player/Screenshot.h"
#include "runtime/settings/TimeManager.h"

// The player program: the application shell on the stand-in platform,
// headless by default. Every switch it takes is in kSwitches below, which is
// also its usage text: an unknown one is refused before the engine starts, so
// that a mistyped switch never runs the game with a default in its place.
//
// Headless, a run is the same every time: the run loop, the display link and
// game time read a clock that moves exactly one frame interval a frame and
// never waits, and the audio kit plays into OpenAL's null device. With
// -window the frames follow the real clock and sound the real device.
namespace
{
struct HostOptions
{
    std::string bundle;
    long frames = -1;
    std::string screenshot;
    bool window = false;
    std::string input;
    bool seeded = false;
    uint32_t seed = 0;
    int32_t screenWidth = 0; // 0: the platform's own screen
    int32_t screenHeight = 0;
};

struct Switch
{
    const char* name;
    const char* value; // the value's place-holder, or null for a switch alone
    bool engine;       // read by the engine (any letter case), not by the shell
    const char* meaning;
};
const Switch kSwitches[] = {
    {"-bundle", "DIR", false, "the application folder, whose \"Data\" holds the game (the program's folder)"},
    {"-frames", "N", false, "end after N frames (run until quit or the window closes)"},
    {"-window", nullptr, false, "show the frames in a window when there is a display (headless)"},
    {"-screen", "WxH", false, "the main screen's size in points, 16 to 8192 each (320x480)"},
    {"-screenshot", "FILE", false, "write the last frame as a PNG (needs -frames 2 or more)"},
    {"-input", "FILE", false, "replay a scripted input file (touches, keys, samples, pads, typing)"},
    {"-seed", "N", false, "seed the scripts' random draws, 0 to 4294967295 (the calendar)"},
    {"-batchmode", nullptr, true, "no person at the controls, as scripts/run and the tests run it"},
    {"-automated", nullptr, true, "run under an automated harness"},
    {"-stackTraceLogType", "TYPE", true, "stack traces in the log: None, ScriptOnly or Full"},
    {"-runNativeTests", nullptr, true, "the engine's own test mode (the skybox keeps no device buffer)"},
    {"-no-extensions", nullptr, true, "use no OpenGL ES extension"},
    {"-force-clamped", nullptr, true, "leave out the optional extensions a context may add to its version"},
    {"-force-desktop-glcontext", nullptr, true, "take seamless cube maps as a desktop context has them"},
    {"-fmoddebuglevel", "N", true, "the audio kit's debug level (0)"},
};

void PrintUsage(FILE* to)
{
    std::fputs("usage: tavro-player [switch...]\n"
               "Boots the game in the application folder's Data and runs it, headless unless -window.\n",
               to);
    std::fprintf(to, "  %-28s %s\n", "-h, --help", "print this and exit");
    bool engine = false;
    for (const Switch& entry : kSwitches)
    {
        if (entry.engine && !engine)
            std::fputs("The engine's own switches:\n", to);
        engine = entry.engine;
        std::string name =
            std::string(entry.name) + (entry.value != nullptr ? std::string(" ") + entry.value : "");
        std::fprintf(to, "  %-28s %s\n", name.c_str(), entry.meaning);
    }
}

bool SameSwitch(const Switch& entry, const char* argument)
{
    return entry.engine ? strcasecmp(entry.name, argument) == 0 : std::strcmp(entry.name, argument) == 0;
}

const Switch* FindSwitch(const char* argument)
{
    for (const Switch& entry : kSwitches)
        if (SameSwitch(entry, argument))
            return &entry;
    return nullptr;
}

// --help prints the usage and ends with 0; anything that is no switch of the
// table ends with the usage and 2, before anything else runs. A switch whose
// value is missing (another switch follows it) is left to its own check,
// which says what the value must be.
void CheckCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            PrintUsage(stdout);
            std::exit(0);
        }
        const Switch* entry = FindSwitch(argv[i]);
        if (entry == nullptr)
        {
            std::fprintf(stderr, "Tavro player: unknown argument \"%s\"\n", argv[i]);
            PrintUsage(stderr);
            std::exit(2);
        }
        if (entry->value != nullptr && i + 1 < argc && FindSwitch(argv[i + 1]) == nullptr)
            ++i;
    }
}

// Where the headless clock starts: a whole second, as the monotonic clock
// could read on any machine.
constexpr double kSteppedClockStart = 1000.0;

// The value after a switch, or empty.
std::string SwitchValue(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return argv[i + 1];
    return std::string();
}

bool HasSwitch(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == name)
            return true;
    return false;
}

[[noreturn]] void Refuse(const char* format, const std::string& value)
{
    std::fprintf(stderr, format, value.c_str());
    std::fputc('\n', stderr);
    std::exit(1);
}

HostOptions ReadHostOptions(int argc, char** argv)
{
    HostOptions options;
    options.bundle = SwitchValue(argc, argv, "-bundle");
    if (options.bundle.empty())
    {
        std::string program = argv[0];
        size_t slash = program.rfind('/');
        options.bundle = slash == std::string::npos ? "." : program.substr(0, slash);
    }
    struct stat info;
    if (stat(options.bundle.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        Refuse("Tavro player: -bundle names no folder: \"%s\"", options.bundle);
    // Start-up changes into the data folder and reads the bundle path again
    // from there: a relative one is made absolute while it still means what was typed.
    if (char* absolute = realpath(options.bundle.c_str(), nullptr))
    {
        options.bundle = absolute;
        std::free(absolute);
    }
    if (HasSwitch(argc, argv, "-frames"))
    {
        std::string text = SwitchValue(argc, argv, "-frames");
        char* end = nullptr;
        errno = 0;
        long frames = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || frames < 1 || frames > INT_MAX)
            Refuse("Tavro player: -frames needs a whole number of frames above 0, not \"%s\"", text);
        options.frames = frames;
    }
    if (HasSwitch(argc, argv, "-screenshot"))
    {
        options.screenshot = SwitchValue(argc, argv, "-screenshot");
        if (options.screenshot.empty() || options.screenshot[0] == '-')
            Refuse("Tavro player: -screenshot needs a file name%s", "");
        // The first frame is drawn without being shown: the last shown frame
        // of a run of two or more is the one captured.
        if (options.frames < 2)
            Refuse("Tavro player: -screenshot needs -frames 2 or more%s", "");
        if (options.screenshot[0] != '/')
        {
            char* cwd = getcwd(nullptr, 0);
            if (cwd != nullptr)
            {
                options.screenshot = std::string(cwd) + "/" + options.screenshot;
                std::free(cwd);
            }
        }
    }
    options.window = HasSwitch(argc, argv, "-window");
    if (HasSwitch(argc, argv, "-seed"))
    {
        std::string text = SwitchValue(argc, argv, "-seed");
        char* end = nullptr;
        errno = 0;
        unsigned long seed = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || seed > UINT32_MAX)
            Refuse("Tavro player: -seed needs a whole number from 0 to 4294967295, not \"%s\"", text);
        options.seeded = true;
        options.seed = uint32_t(seed);
    }
    if (HasSwitch(argc, argv, "-screen"))
    {
        const std::string text = SwitchValue(argc, argv, "-screen");
        int width = 0, height = 0, used = 0;
        if (std::sscanf(text.c_str(), "%dx%d%n", &width, &height, &used) != 2 ||
            size_t(used) != text.size() || width < 16 || height < 16 || width > 8192 || height > 8192)
            Refuse("Tavro player: -screen needs a size such as 480x270 (16 to 8192 each), not \"%s\"", text);
        options.screenWidth = width;
        options.screenHeight = height;
    }
    if (HasSwitch(argc, argv, "-input"))
    {
        options.input = SwitchValue(argc, argv, "-input");
        if (options.input.empty() || options.input[0] == '-')
            Refuse("Tavro player: -input needs a file name%s", "");
    }
    return options;
}
} // namespace

int main(int argc, char** argv)
{
    CheckCommandLine(argc, argv);
    TavroShellInit();
    const HostOptions options = ReadHostOptions(argc, argv);
    TavroParseCommandLine(argc, argv);
    // No managed modules are registered statically in this build.
    std::fprintf(stderr, "-> registered pravik modules %p\n",
                 static_cast<const void*>(&kLifeCycleNotificationNames));
    TavroSetBuildFeatures();
    UIKitSetBundlePath(options.bundle.c_str());
    if (options.screenWidth > 0)
        UIKitSetMainScreen(options.screenWidth, options.screenHeight, UIKitMainScreen()->scale);
    if (options.seeded)
        SeedRandomState(GetGlobalRandomState(), options.seed);
    std::unique_ptr<UIKitSteppedClock> stepped;
    if (!options.window)
    {
        stepped = std::make_unique<UIKitSteppedClock>(kSteppedClockStart);
        SetTimeManagerClock(&RunLoopClockTime());
        // OpenAL's own null device; a caller's choice of driver stands.
        setenv("ALSOFT_DRIVERS", "null", 0);
    }

    if (options.window)
    {
        const UIKitScreen* screen = UIKitMainScreen();
        if (!UIKitHostWindowOpen(int32_t(screen->width * screen->scale),
                                 int32_t(screen->height * screen->scale), "Tavro player"))
            std::fprintf(stderr, "Tavro player: no display for -window; running headless\n");
    }

    // A scripted input file is read whole before anything starts: a bad line
    // refuses the run.
    std::unique_ptr<InputScriptDriver> input;
    if (!options.input.empty())
    {
        UIKitInputScript script;
        std::string error;
        if (!LoadInputScript(options.input, script, error))
            Refuse("%s", error);
        input = std::make_unique<InputScriptDriver>(std::move(script));
    }

    TavroAppController controller;
    if (input != nullptr)
        controller.SetFrameStartObserver([&](uint64_t frame) { input->DeliverFrame(frame); });
    // The last frame is captured: the request is made as the frame before it ends.
    controller.SetFrameEndObserver(
        [&](uint64_t framesRun)
        {
            if (!options.screenshot.empty() && options.frames > 0 &&
                framesRun + 1 == uint64_t(options.frames))
                RequestScreenshotAtPath(options.screenshot.c_str(), 0);
        });
    UIKitRunLoop::Main().SetPassObserver(
        [&]
        {
            // Closing the window ends the application as the last frame would.
            if (!UIKitHostWindowPump())
            {
                UIKitApplicationTerminate();
                return;
            }
            if (options.frames > 0 && controller.FramesRun() >= uint64_t(options.frames))
            {
                ConsolePrintf("Tavro player: %lu frames run.\n",
                              static_cast<unsigned long>(controller.FramesRun()));
                UIKitApplicationTerminate();
            }
        });
    UIKitApplicationMain(argc, argv, &controller);
    UIKitHostWindowClose();
    SetTimeManagerClock(nullptr);
    return 0;
}
