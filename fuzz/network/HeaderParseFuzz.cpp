// Parses arbitrary bytes as response header text: every byte sequence must
// give a map (possibly empty) whose built text parses back to the same map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/network/web/HeaderMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeaderMap map;
    map.ParseHeaders(reinterpret_cast<const char*>(data), size);
    EngineString built = map.BuildHeaderString();
    HeaderMap again;
    again.ParseHeaders(built.data(), built.size());
    // Names and values that hold line ends or start with blanks cannot come
    // back unchanged; everything else must.
    bool plain = true;
    for (const auto& field : map.GetMap())
    {
        const EngineString& value = field.second;
        plain =
            plain && !field.first.empty() && field.first.find_first_of("\r\n:") == EngineString::npos &&
            value.find_first_of("\r\n") == EngineString::npos &&
            (value.empty() || (value[0] != ' ' && value[0] != '\t' && value[0] != '\v' && value[0] != '\f'));
    }
    if (plain && again.GetMap() != map.GetMap())
        std::abort();
    return 0;
}
