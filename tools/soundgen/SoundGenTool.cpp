/*
 * Checks the whole command line, then hands all the sounds files to GenerateSounds in one call and
 * turns the outcome into the exit status: 0 when done, 1 on a fault, 2 for misuse.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/soundgen/SoundGen.h"

namespace
{
const char kUsage[] = "usage: tavro_soundgen <output folder> <sounds file>...\n"
                      "Renders one wave file per clip the files describe and clips.txt listing them;\n"
                      "a fault names the file, line and column and ends with status 1.\n"
                      "  -h, --help  print this and exit\n";
} // namespace

int main(int argc, char** argv)
{
    // Runs before any rendering, so a switch after valid paths still stops the tool; the first one
    // met decides, so "-x -h" ends with 2.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // No file or folder of the tool's starts with a dash: such an argument is a mistyped switch.
        if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "tavro_soundgen: unknown switch \"%s\"\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (argc < 3)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // With argc at least 3 this holds one path or more: "out a b" gives argc 4 and two inputs.
    std::vector<std::string> inputs(argv + 2, argv + argc);
    std::string error;
    if (!soundgen::GenerateSounds(inputs, argv[1], error))
    {
        std::fprintf(stderr, "tavro_soundgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
