#include <cstdio>
#include <string>

#include "tools/artgen/ArtGen.h"

// tavro_artgen <output folder> <sprites file>...: one PNG atlas and its
// description per sprites file; a fault names the file and line and ends
// with status 1.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("usage: tavro_artgen <output folder> <sprites file>...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
    {
        std::string error;
        if (!artgen::GenerateAtlas(argv[i], argv[1], error))
        {
            std::fprintf(stderr, "tavro_artgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
