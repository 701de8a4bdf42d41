// A thousand texts kept and read back through the cloud feature's device
// variant, against the same calls made on the device's store directly, each
// run timed beside the other in one folder. The ratio against its goal
// prints after the table.
#include "bench/support/BenchMain.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/plugins/cloud_store/CloudServices.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/GCHandle.h"
#include "platform/uikit/LocalCloudStore.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kPairs = 1000;

pravik::Array<System::String*>* g_Keys = nullptr; // keys, then values, kept alive by a GC handle
uint32_t g_Handle = 0;
game::CloudServicesIos* g_Cloud = nullptr;
uint32_t g_CloudHandle = 0;
std::vector<std::string> g_PeerKeys;
std::vector<std::string> g_PeerValues;
std::filesystem::path g_Folder;

void SetUp()
{
    // Each write replaces the store's file; on a disk the file system's
    // write-back of those files swamps both sides' times alike, so the
    // folder is in memory where the machine has such a place.
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", failure)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    g_Folder = base / ("tavro-cloud-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_Folder);
    UIKitSetCloudFolder(g_Folder.c_str());
    g_Keys = pravik::Array<System::String*>::New(2 * kPairs);
    g_Handle = pravik::GCHandleNew(g_Keys, pravik::GCHandleKind::Normal);
    for (int i = 0; i < kPairs; ++i)
    {
        std::string key = "save.slot." + std::to_string(i % 50);
        std::string value =
            R"({"exp":)" + std::to_string(1000 + i) + R"(,"stage":")" + std::to_string(i) + "\"}";
        (*g_Keys)[i] = System::String::New(key);
        (*g_Keys)[kPairs + i] = System::String::New(value);
        g_PeerKeys.push_back(std::move(key));
        g_PeerValues.push_back(std::move(value));
    }
    g_Cloud = pravik::New<game::CloudServicesIos>();
    g_CloudHandle = pravik::GCHandleNew(g_Cloud, pravik::GCHandleKind::Normal);
}

void TearDown()
{
    pravik::GCHandleFree(g_CloudHandle);
    pravik::GCHandleFree(g_Handle);
    UIKitSetCloudFolder(nullptr);
    std::filesystem::remove_all(g_Folder);
}

void KeepAndReadBesideTheStore(benchmark::State& state)
{
    int read = 0;
    RunBeside(
        state, 1, 1, "store_ns",
        [&]
        {
            read = 0;
            for (int i = 0; i < kPairs; ++i)
            {
                g_Cloud->SetString((*g_Keys)[i], (*g_Keys)[kPairs + i]);
                read += g_Cloud->GetString((*g_Keys)[i]) != nullptr ? 1 : 0;
            }
        },
        [&]
        {
            UIKitLocalCloudStore& store = UIKitGetCloudStore();
            size_t bytes = 0;
            std::string value;
            for (int i = 0; i < kPairs; ++i)
            {
                store.SetString(g_PeerKeys[i], g_PeerValues[i]);
                if (store.GetString(g_PeerKeys[i], value))
                    bytes += value.size();
            }
            benchmark::DoNotOptimize(bytes);
        });
    if (read != kPairs)
        state.SkipWithError("a text did not read back");
}
BENCHMARK(KeepAndReadBesideTheStore)->UseManualTime();

const BenchRatio kRatios[] = {
    {"CloudServicesIos keeping and reading 1,000 texts vs the device's store directly",
     "KeepAndReadBesideTheStore/manual_time", "store_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
