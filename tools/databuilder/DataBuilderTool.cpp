#include <cstdio>
#include <string>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/player/PlayerManagerClasses.h"
#include "tools/databuilder/SampleDataBuilder.h"

// tavro_data_builder <data folder>: writes the sample game's data folder.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: tavro_data_builder <data folder>\n", stderr);
        return 2;
    }
    EngineStartUpOptions options;
    options.libraries = PlayerEngineLibraries();
    if (!StartEngine(options))
        return 1;
    std::string error;
    bool built = BuildSampleData(argv[1], error);
    if (!built)
        std::fprintf(stderr, "tavro_data_builder: %s\n", error.c_str());
    else
        std::printf("tavro_data_builder: wrote %s\n", argv[1]);
    ShutdownEngine();
    return built ? 0 : 1;
}
