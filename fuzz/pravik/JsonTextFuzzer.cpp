// Reads arbitrary bytes as a JSON document into a record, into a map of
// records by enum key, into a key-ordered map by integer key and into a bare
// value: each must read or raise JsonTextException, never crash or raise
// anything else. The first byte picks the type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/platform/pravik/JsonRecords.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_init("PRAVIK Root Domain");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using namespace jsontests;
    pravik::ClassInfo* const types[] = {
        pravik::ClassOf<Record>(),
        pravik::ClassOf<Dictionary<Kind, Record*>>(),
        pravik::ClassOf<SortedDictionary<int32_t, Condition*>>(),
        pravik::ClassOf<List<Cell>>(),
        pravik::ClassOf<pravik::Object>(),
    };
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try
    {
        pravik::JsonText::Deserialize(text, types[data[0] % std::size(types)], "fuzz");
    }
    catch (const pravik::ManagedException& e)
    {
        if (e.As<pravik::JsonTextException>() == nullptr)
            std::abort();
    }
    return 0;
}
