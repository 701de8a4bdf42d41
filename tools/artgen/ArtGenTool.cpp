#include <cstdio>
#include <string>

#include "tools/artgen/ArtGen.h"
#include "tools/artgen/FontGen.h"

// tavro_artgen <output folder> <sprites or font file>...: one PNG atlas and
// its description per file (a font file ends in ".font"); a fault names the
// file and line and ends with status 1.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("usage: tavro_artgen <output folder> <sprites or font file>...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
    {
        std::string path = argv[i];
        std::string error;
        bool font = path.size() > 5 && path.compare(path.size() - 5, 5, ".font") == 0;
        if (!(font ? artgen::GenerateFont(path, argv[1], error)
                   : artgen::GenerateAtlas(path, argv[1], error)))
        {
            std::fprintf(stderr, "tavro_artgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
