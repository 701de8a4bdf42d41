// Any bytes as either kind of the disk cache's "__info" file: the cache's
// own and an entry's, with and without its list of names. A list never holds
// more names than the text has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/persistence/assetbundle/CacheInfoFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    uint64_t expiration = 0;
    uint64_t oldest = 0;
    ParseCacheInfo(text, size, expiration, oldest);
    uint64_t time = 0;
    ParseEntryInfo(text, size, time, nullptr);
    EngineStringList names;
    ParseEntryInfo(text, size, time, &names);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    if (names.size() > lines)
        std::abort();
    return 0;
}
