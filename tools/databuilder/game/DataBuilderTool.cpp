/*
 * Runs one job per process: it reads the arguments, starts the engine and, when needed, the
 * managed runtime, writes either a skin file or a whole data folder, and shuts the engine down.
 * Bad arguments end the run before the engine starts. Once the engine has started, every return
 * passes through ShutdownEngine first. The exit status is 0 for success or help, 1 for a failed
 * start or write, and 2 for arguments that are not understood.
 */
#include <cstdio>
#include <string>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/launch/EngineLibraries.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "tools/databuilder/SampleDataBuilder.h"
#include "tools/databuilder/game/GameScenes.h"
#include "tools/databuilder/game/SkinAsset.h"

// Writes the sample game's data folder, or a GUI skin asset alone; kUsage
// says how. The folder comes from the game's content and the sound
// generator's clips of this build unless told otherwise.
namespace
{
const char kUsage[] =
    "usage: tavro_data_builder [-content <folder>] [-sounds <folder>] [-fixture cube] [-graphics metal] "
    "<data folder>\n"
    "       tavro_data_builder -skin <file>\n"
    "Writes the game's data folder (the player's Data) whole, or leaves the last one as it was.\n"
    "  -content <folder>  the game's content (content/game of this tree)\n"
    "  -sounds <folder>   the generated clips (this build's content/game/sounds)\n"
    "  -fixture cube      one scene of a camera and a cube, for the shell's tests, in place of the game's\n"
    "  -graphics metal    the build settings list Metal first\n"
    "  -skin <file>       write a GUI skin asset alone\n"
    "  -h, --help         print this and exit\n";
} // namespace

int main(int argc, char** argv)
{
    SampleDataSources sources = DefaultSampleDataSources();
    const char* dataFolder = nullptr;
    bool understood = true;
    bool cube = false;
    bool metal = false;
    const char* skinFile = nullptr;
    for (int i = 1; i < argc && understood; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option that lacks its value, or has one other than the fixed word expected, matches
        // no branch and ends in the last else, as does a second data folder. A folder or file
        // value is taken as it stands, even one that begins with a dash.
        if (argument == "-content" && i + 1 < argc)
            sources.contentFolder = argv[++i];
        else if (argument == "-sounds" && i + 1 < argc)
            sources.soundFolder = argv[++i];
        else if (argument == "-fixture" && i + 1 < argc && std::string(argv[i + 1]) == "cube")
        {
            cube = true;
            ++i;
        }
        else if (argument == "-graphics" && i + 1 < argc && std::string(argv[i + 1]) == "metal")
        {
            metal = true;
            ++i;
        }
        else if (argument == "-skin" && i + 1 < argc)
            skinFile = argv[++i];
        else if (dataFolder == nullptr && !argument.empty() && argument[0] != '-')
            dataFolder = argv[i];
        else
            understood = false;
    }
    // Exactly one of the two targets must be given: with neither the comparison is true == true,
    // with both it is false == false, and either way the usage is printed.
    if (!understood || (dataFolder == nullptr) == (skinFile == nullptr))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    EngineStartUpOptions options;
    // The application's list: a skin's styles are written through the GUI's
    // natives, as in the shell.
    options.libraries = EngineLibraries();
    if (!StartEngine(options))
        return 1;
    // The game's behaviours are made and written through the managed runtime.
    const char* arguments[] = {""};
    // A skin run starts the runtime too, since only the cube fixture goes without it.
    if (!cube && !InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments))
    {
        std::fputs("tavro_data_builder: the managed runtime did not start\n", stderr);
        ShutdownEngine();
        return 1;
    }
    std::string error;
    if (skinFile != nullptr)
    {
        const bool written = WriteSkinAsset(skinFile, error);
        if (!written)
            std::fprintf(stderr, "tavro_data_builder: %s\n", error.c_str());
        ShutdownEngine();
        return written ? 0 : 1;
    }
    // The level writer below captures this string by value, so it holds its own folder name and
    // needs nothing from sources.
    const std::string contentFolder = sources.contentFolder;
    SampleLevels levels =
        cube ? CubeFixtureLevels()
             : SampleLevels{
                   GameScenePaths(),
                   [contentFolder](const std::string& folder, SampleAssetIndex& assets, std::string& error)
                   { return WriteGameLevels(folder, contentFolder, assets, error); },
                   true};
    // Set after the choice, so that the cube fixture and the game's levels both take it.
    levels.metalFirst = metal;
    bool built = BuildSampleData(dataFolder, sources, levels, error);
    if (!built)
        std::fprintf(stderr, "tavro_data_builder: %s\n", error.c_str());
    else
        std::printf("tavro_data_builder: wrote %s\n", dataFolder);
    ShutdownEngine();
    return built ? 0 : 1;
}
