#include <cstdio>
#include <string>
#include <vector>

#include "tools/soundgen/SoundGen.h"

// tavro_soundgen <output folder> <sounds file>...: one wave file per clip the
// files describe and clips.txt listing them; a fault names the file, line and
// column and ends with status 1.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("usage: tavro_soundgen <output folder> <sounds file>...\n", stderr);
        return 2;
    }
    std::vector<std::string> inputs(argv + 2, argv + argc);
    std::string error;
    if (!soundgen::GenerateSounds(inputs, argv[1], error))
    {
        std::fprintf(stderr, "tavro_soundgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
