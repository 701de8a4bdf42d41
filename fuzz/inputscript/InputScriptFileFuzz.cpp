// Reads arbitrary bytes as a scripted input file from disk, as the player
// reads its -input file: the file reads to the very events its text parses
// to, or is refused with the same place and reason.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/uikit/UIKitInputScript.h"

namespace
{
bool ShortName(const char* name)
{
    return std::string(name).size() < 24;
}

bool SameEvents(const UIKitInputScript& a, const UIKitInputScript& b)
{
    if (a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.events.size(); ++i)
    {
        const UIKitScriptEvent& x = a.events[i];
        const UIKitScriptEvent& y = b.events[i];
        if (x.frame != y.frame || x.line != y.line || x.kind != y.kind || x.identifier != y.identifier ||
            x.phase != y.phase || x.down != y.down || x.element != y.element || x.text != y.text)
            return false;
        for (int v = 0; v < 3; ++v)
            if (x.values[v] != y.values[v] && !(x.values[v] != x.values[v] && y.values[v] != y.values[v]))
                return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/tavro-fuzz-input-" + std::to_string(getpid()) + ".txt";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    UIKitInputScript fromFile, fromText;
    std::string fileError, textError;
    const bool fileRead = UIKitReadInputScript(path, &ShortName, fromFile, fileError);
    unlink(path.c_str());
    const bool textRead = UIKitParseInputScript(path, text, &ShortName, fromText, textError);
    if (fileRead != textRead || fileError != textError || !SameEvents(fromFile, fromText))
        std::abort();
    return 0;
}
