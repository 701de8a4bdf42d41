// Loads arbitrary bytes as a user-defaults file: damaged lines must be left
// out with a report, never crash the store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/uikit/UIKitReport.h"
#include "platform/uikit/UserDefaults.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitSetReportCallback(&Quiet);
    std::string path = "/tmp/tavro-fuzz-defaults-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        UIKitUserDefaults store(path.c_str());
        UIKitUserDefaults::Value value;
        for (const std::string& key : store.Keys())
            store.Get(key, value);
    }
    unlink(path.c_str());
    unlink((path + ".damaged").c_str());
    return 0;
}
