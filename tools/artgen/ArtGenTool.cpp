/*
 * Looks through the arguments for switches before doing any work, then turns each input file into
 * an atlas in the order given. The first file that fails ends the run with status 1, and whatever
 * earlier files wrote stays in place; a wrong call ends with status 2.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/artgen/ArtGen.h"
#include "tools/artgen/FontGen.h"

namespace
{
const char kUsage[] = "usage: tavro_artgen <output folder> <sprites or font file>...\n"
                      "Draws one PNG atlas and its description per file (a font file ends in \".font\");\n"
                      "a fault names the file and line and ends with status 1.\n"
                      "  -h, --help  print this and exit\n";
} // namespace

int main(int argc, char** argv)
{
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
            std::fprintf(stderr, "tavro_artgen: unknown switch \"%s\"\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The program's name, the output folder and one input file make three.
    if (argc < 3)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
    {
        std::string path = argv[i];
        std::string error;
        // Something must stand before the ending: "a.font" is a font, while a bare ".font" goes to
        // the sprites reader.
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
