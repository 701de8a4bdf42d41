// Feeds arbitrary bytes to the data builder's content checks: as a level, as
// the tile sets and as another data document, each accepted or refused with
// its file and place; and as a clip list and an atlas description, whose
// names never run over a line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "tools/databuilder/content/GameContent.h"

namespace
{
// A refusal reads "<file>:<line>:<column>: <what>".
bool IsPlaced(const std::string& error, const std::string& file)
{
    if (error.rfind(file + ":", 0) != 0)
        return false;
    size_t at = file.size() + 1;
    for (int number = 0; number < 2; ++number)
    {
        const size_t first = at;
        while (at < error.size() && error[at] >= '0' && error[at] <= '9')
            ++at;
        if (at == first || at >= error.size() || error[at] != ':')
            return false;
        ++at;
    }
    return error.compare(at, 1, " ") == 0;
}

void Check(const char* resourcePath, const std::string& text)
{
    KnownNames known;
    known.clips = {"click", "hit_blunt_1"};
    known.sprites = {"icon-spikes", "floor-plain"};
    known.tilesets = {"dungeon"};
    std::string error;
    if (!CheckGameDocument({resourcePath, "fuzz.json", text}, known, error) && !IsPlaced(error, "fuzz.json"))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check("levels/fuzz", text);
    Check("data/tilesets", text);
    Check("data/fuzz", text);
    for (const std::string& name : ClipListNames(text))
        if (name.empty() || name.find('\n') != std::string::npos)
            abort();
    std::set<std::string> names;
    AddAtlasSpriteNames(text, names);
    for (const std::string& name : names)
        if (name.find('\n') != std::string::npos)
            abort();
    return 0;
}
