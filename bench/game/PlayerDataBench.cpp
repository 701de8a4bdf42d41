// Saving the player data against its peer, timed beside each other in one
// thread: UserDataManager.Save of a progress with 30 stage records and 34
// unlocked achievements, a full loadout and the upgrade levels (three texts,
// each stored through the save plug-in by a flushed temporary file renamed
// over the entry), against nlohmann dumping the same three documents and
// writing each the same way: a temporary file written, flushed to disk and
// renamed over the target. The ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/BenchTemporaryPath.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gc/gc.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserDataTexts.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::UserDataManager;
using GameBenchSupport::Fail;

constexpr int kStageRecords = 30;
constexpr int kAchievements = 34;

std::string g_Folder;    // the benchmark's persistent-data folder
std::string g_Documents; // its documents folder, which the engine reports
UserDataManager* g_Manager = nullptr;
std::vector<nlohmann::ordered_json> g_Peers;
std::vector<std::string> g_PeerPaths;

void SetUp()
{
    LoadBenchScriptManager("tavro_player_data_bench", {"Assembly - Game.dll"});
    std::string folder = BenchTemporaryPath("tavro-player-bench-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr)
        Fail("The benchmark's folder could not be made.");
    g_Folder = folder;
    g_Documents = g_Folder + "/documents";
    struct Documents final : IFileSystemShell
    {
        bool DocumentsFolder(const char*& folder) override
        {
            folder = g_Documents.c_str();
            return true;
        }
    };
    static Documents shell;
    SetFileSystemShell(&shell);

    g_Manager = pravik::New<UserDataManager>();
    pravik_gchandle_new(g_Manager, true);
    UserDataManager::Instance = g_Manager;
    game::UserProgress* progress = g_Manager->progress;
    progress->DataVersion = UserDataManager::kDataVersion;
    for (int stage = 0; stage < kStageRecords; ++stage)
        progress->RecordStageResult(System::String::New("stage-" + std::to_string(stage + 1)), 1 + stage % 3,
                                    1000 + 137 * stage, stage % 4, false);
    for (int achievement = 0; achievement < kAchievements; ++achievement)
    {
        auto* record = pravik::New<game::AchievementRecord>();
        record->isUnlocked = true;
        record->unlockTime = game::AchievementRecord::FormatTime(
            System::DateTime::New(2026, 1 + achievement % 12, 1 + achievement % 28, 12, achievement, 0, 0,
                                  System::DateTimeKind::Utc));
        progress->Achievements->Add(achievement, record);
    }
    progress->TotalExp = progress->SumBestExp();
    for (int kind = 0; kind < 9; ++kind)
        g_Manager->unlocks->get_Loadout()->Add(game::TrapType(kind));
    if (!g_Manager->Save())
        Fail("The player data could not be saved.");

    // The peer's documents: the same three texts as nlohmann documents.
    for (int32_t entry = 0; entry < UserDataManager::kEntryCount; ++entry)
    {
        std::string text;
        if (entry == 0)
            game::UserDataTexts::WriteUtf8(g_Manager->progress, text);
        else if (entry == 1)
            game::UserDataTexts::WriteUtf8(g_Manager->unlocks, text);
        else
            game::UserDataTexts::WriteUtf8(g_Manager->upgrades, text);
        g_Peers.push_back(nlohmann::ordered_json::parse(text));
        g_PeerPaths.push_back(g_Folder + "/peer-" + std::to_string(entry) + ".json");
    }
}

// A temporary file written, flushed to disk, closed and renamed over the
// target, as the save plug-in stores an entry.
void StoreByRename(const std::string& path, const std::string& bytes)
{
    const std::string staging = path + ".tmp";
    const int file = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || ::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(file) != 0)
        Fail("The peer could not write its file.");
    ::close(file);
    if (std::rename(staging.c_str(), path.c_str()) != 0)
        Fail("The peer could not rename its file.");
}

void SaveBesideDumpAndRename(benchmark::State& state)
{
    size_t bytes = 0;
    RunBeside(
        state, 1, 1, "nlohmann_dump_rename_ns",
        []
        {
            if (!g_Manager->Save())
                Fail("The player data could not be saved.");
        },
        [&]
        {
            for (size_t i = 0; i < g_Peers.size(); ++i)
            {
                const std::string text = g_Peers[i].dump();
                bytes += text.size();
                StoreByRename(g_PeerPaths[i], text);
            }
        });
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(SaveBesideDumpAndRename)->UseManualTime();

const BenchRatio kRatios[] = {
    {"UserDataManager.Save (30 stage records, 34 achievements) vs nlohmann dump + temporary file + rename",
     "SaveBesideDumpAndRename/manual_time", "nlohmann_dump_rename_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    UserDataManager::Instance = nullptr;
    SetFileSystemShell(nullptr);
    std::error_code failure;
    std::filesystem::remove_all(g_Folder, failure);
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
