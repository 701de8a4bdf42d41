// Reads arbitrary bytes as a wave document: it must read or raise
// JsonTextException, never crash or raise anything else; a document that
// reads is checked against a board of routes 0-3 and, when it passes, its
// route sets are collected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/data/WaveList.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_init("PRAVIK Root Domain");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        auto* list = pravik::JsonText::Deserialize<game::WaveList*>(text, "waves");
        if (list == nullptr)
            return 0;
        if (list->FindFault([](int32_t route) { return route >= 0 && route < 4; }).empty())
            list->CollectRouteSets();
    }
    catch (const pravik::ManagedException& failure)
    {
        if (failure.As<pravik::JsonTextException>() == nullptr)
            std::abort();
    }
    return 0;
}
