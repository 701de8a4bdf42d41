// Feeds arbitrary bytes as a scripted input file: it is read or refused with
// its place, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/uikit/UIKitInputScript.h"

namespace
{
bool AnyShortName(const char* name)
{
    return std::string(name).size() < 24;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitInputScript script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!UIKitParseInputScript("fuzz", text, &AnyShortName, script, error) && error.rfind("fuzz:", 0) != 0)
        abort();
    int64_t frame = 1;
    for (const UIKitScriptEvent& event : script.events)
    {
        if (event.frame < frame)
            abort();
        frame = event.frame;
    }
    return 0;
}
