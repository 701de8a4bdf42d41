// Arbitrary bytes as the cloud store's file: the store reads them or keeps
// them aside whole, never crashes, and is sound again after one write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/uikit/LocalCloudStore.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
void Quiet(const char*) {}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitSetReportCallback(&Quiet);
    const std::string folder = "/tmp/tavro-fuzz-cloud-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/" + UIKitLocalCloudStore::kStoreFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    {
        UIKitLocalCloudStore store(folder);
        std::string value;
        store.Synchronise();
        store.GetString("save", value);
        store.Synchronise();
        // Whatever was there is either still the store or kept aside whole.
        const bool aside = std::filesystem::exists(file + UIKitLocalCloudStore::kDamagedSuffix);
        if (aside ? ReadFile(file + UIKitLocalCloudStore::kDamagedSuffix) != bytes : ReadFile(file) != bytes)
            std::abort();
        if (!store.SetString("fuzz", "value") || !store.RemoveKey("save"))
            std::abort();
    }
    UIKitLocalCloudStore again(folder);
    std::string value;
    if (!again.GetString("fuzz", value) || value != "value" || again.GetString("save", value))
        std::abort();
    std::filesystem::remove_all(folder);
    return 0;
}
