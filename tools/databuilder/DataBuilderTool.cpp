/*
 * Turns the command line into source folders and one data folder, starts the engine, has
 * BuildSampleData write the files and shuts the engine down again. The exit code tells the stages
 * apart: 2 for arguments that were not understood, 1 for an engine that did not start or a build
 * that failed, 0 for success.
 */
#include <cstdio>
#include <string>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/player/PlayerManagerClasses.h"
#include "tools/databuilder/SampleDataBuilder.h"

// tavro_data_builder [-content <folder>] [-sounds <folder>] <data folder>:
// writes the sample game's data folder, from the game's content and the sound
// generator's clips of this build unless told otherwise.
int main(int argc, char** argv)
{
    SampleDataSources sources = DefaultSampleDataSources();
    const char* dataFolder = nullptr;
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i)
    {
        const std::string argument = argv[i];
        // An option counts only when a value follows it, so a trailing "-content" drops to the
        // last branch and brings up the usage text, as a second plain argument does.
        if (argument == "-content" && i + 1 < argc)
            sources.contentFolder = argv[++i];
        else if (argument == "-sounds" && i + 1 < argc)
            sources.soundFolder = argv[++i];
        else if (dataFolder == nullptr && !argument.empty() && argument[0] != '-')
            dataFolder = argv[i];
        else
            understood = false;
    }
    if (!understood || dataFolder == nullptr)
    {
        std::fputs("usage: tavro_data_builder [-content <folder>] [-sounds <folder>] <data folder>\n",
                   stderr);
        return 2;
    }
    EngineStartUpOptions options;
    options.libraries = PlayerEngineLibraries();
    if (!StartEngine(options))
        return 1;
    std::string error;
    bool built = BuildSampleData(dataFolder, sources, error);
    if (!built)
        std::fprintf(stderr, "tavro_data_builder: %s\n", error.c_str());
    else
        std::printf("tavro_data_builder: wrote %s\n", dataFolder);
    ShutdownEngine();
    return built ? 0 : 1;
}
