// The board and the game data against their peers, each timed beside the
// other in one thread: RecomputePaths on a 40 x 24 board of four routes
// against as many plain breadth-first passes over the same cells as it runs
// distance computations (four routes, ground and flying), and reading the
// twelve game documents into their records against nlohmann's parse of the
// same texts, 10,000 spawn-and-despawn cycles from a preloaded pool
// against as many clones made and destroyed, and TextLocalizer.Get over
// 2,000 keys against std::unordered_map lookups of the same keys. The
// ratios against their goals print after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gc/gc.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/text/TextLocalizer.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::FieldManager;
using GameBenchSupport::Fail;
using GameBenchSupport::TilePrefab;
using TavroEngine::GameObject;

constexpr int kRows = 24;
constexpr int kColumns = 40;
constexpr int kDistancePasses = 8; // four routes, ground and flying

FieldManager* g_Board = nullptr;
std::vector<uint8_t> g_Walkable;         // the board's cells for the plain passes
std::vector<std::vector<int>> g_Targets; // each route's end cells
std::vector<std::string> g_Documents;
game::SpawnReserve* g_Pool = nullptr;
GameObject* g_Goblin = nullptr;
constexpr int kCycles = 10000;
constexpr int kTextKeys = 2000;
std::vector<System::String*> g_TextKeys; // kept alive by the table that holds them
std::vector<std::string> g_PlainKeys;
std::unordered_map<std::string, std::string> g_PlainTable;

// Walls around, a few wall blocks inside, four entrances on the left and
// three exits on the right.
std::vector<std::string> BoardText()
{
    std::vector<std::string> rows(kRows, std::string(kColumns, '0'));
    for (int c = 0; c < kColumns; ++c)
        rows[0][c] = rows[kRows - 1][c] = '1';
    for (int r = 0; r < kRows; ++r)
        rows[r][0] = rows[r][kColumns - 1] = '1';
    for (int block = 0; block < 6; ++block)
    {
        const int c = 6 + block * 5;
        for (int r = 3 + (block % 2) * 6; r < 3 + (block % 2) * 6 + 12; ++r)
            rows[r][c] = '1';
    }
    rows[4][0] = 'a';
    rows[9][0] = 'b';
    rows[14][0] = 'c';
    rows[19][0] = 'd';
    rows[6][kColumns - 1] = '7';
    rows[12][kColumns - 1] = '8';
    rows[18][kColumns - 1] = '9';
    return rows;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void SetUp()
{
    LoadBenchScriptManager("tavro_game_bench", {"Assembly - Game.dll"});
    auto* library = pravik::New<GameObject>(System::String::New("library"));
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    tiles[0] = TilePrefab(0, true, true);
    tiles[1] = TilePrefab(1, false, false);
    tiles[3] = TilePrefab(3, true, true);
    pravik_gchandle_new(library, true);

    std::string json = R"({"route": [["a", "7"], ["b", "7"], ["c", "8"], ["d", "9"]], "field": [)";
    std::vector<std::string> text = BoardText();
    for (size_t i = 0; i < text.size(); ++i)
        json += (i ? ",\"" : "\"") + text[i] + "\"";
    json += "]}";
    auto* layout = pravik::JsonText::Deserialize<game::LevelLayout*>(json, "bench");
    auto* board = pravik::New<GameObject>(System::String::New("board"));
    g_Board = board->AddComponent<FieldManager>();
    pravik_gchandle_new(board, true);
    pravik_gchandle_new(g_Board, true);
    g_Board->Build(layout);
    if (g_Board->get_Rows() != kRows || g_Board->get_Columns() != kColumns ||
        g_Board->get_Routes()->get_Count() != 4)
        Fail("The benchmark's board was not built.");

    // The same cells for the plain passes: row 0 is the last string.
    g_Walkable.assign(kRows * kColumns, 0);
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
            g_Walkable[r * kColumns + c] = text[kRows - 1 - r][c] != '1';
    }
    for (auto entry : *g_Board->get_Routes())
    {
        std::vector<int> targets;
        for (game::Tile* end : *entry.value->endTiles)
            targets.push_back(end->row * kColumns + end->col);
        g_Targets.push_back(targets);
    }

    // The timings leave the collector out: the plain passes allocate
    // nothing. One collection first, so the board is known to survive it.
    pravik_gc_collect();
    GC_disable();

    g_Goblin = pravik::New<GameObject>(System::String::New("goblin"));
    pravik_gchandle_new(g_Goblin, true);
    auto* poolObject = pravik::New<GameObject>(System::String::New("Bench"));
    pravik_gchandle_new(poolObject, true);
    g_Pool = poolObject->AddComponent<game::SpawnReserve>();
    pravik_gchandle_new(g_Pool, true);
    if (g_Pool->get_group() == nullptr)
        Fail("The benchmark's pool did not start.");
    g_Pool->CreatePrefabPool(pravik::New<game::PrefabPool>(g_Goblin->get_transform()));

    // The localiser's table as its load leaves it, and the same texts in a
    // plain map.
    auto* table = pravik::New<game::TextLocalizer::Table>();
    pravik_gchandle_new(table, true);
    for (int i = 0; i < kTextKeys; ++i)
    {
        std::string key = "STAGE_TEXT_" + std::to_string(i * 7919 % 100000);
        std::string text = "A translated text number " + std::to_string(i);
        System::String* managedKey = System::String::New(key);
        table->Add(managedKey, System::String::New(text));
        g_TextKeys.push_back(managedKey);
        g_PlainKeys.push_back(key);
        g_PlainTable.emplace(key, text);
    }
    game::TextLocalizer::loaded = true;
    game::TextLocalizer::currentTable = table;

    for (const char* path : game::DataRepository::kDocumentPaths)
        g_Documents.push_back(
            ReadText(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / (std::string(path) + ".json")));
}

// A first-in, first-out pass over the cells from the targets.
int PlainPass(const std::vector<int>& targets, std::vector<int>& distance, std::vector<int>& open)
{
    distance.assign(kRows * kColumns, 65536);
    open.clear();
    for (int target : targets)
    {
        distance[target] = 0;
        open.push_back(target);
    }
    for (size_t head = 0; head < open.size(); ++head)
    {
        const int cell = open[head], r = cell / kColumns, c = cell % kColumns;
        const int next[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
        for (const auto& n : next)
        {
            if (n[0] < 0 || n[0] >= kRows || n[1] < 0 || n[1] >= kColumns)
                continue;
            const int to = n[0] * kColumns + n[1];
            if (g_Walkable[to] && distance[cell] + 1 < distance[to])
            {
                distance[to] = distance[cell] + 1;
                open.push_back(to);
            }
        }
    }
    return distance[kColumns + 1];
}

void RecomputePathsBesidePlainPasses(benchmark::State& state)
{
    std::vector<int> distance, open;
    int64_t checksum = 0;
    RunBeside(
        state, 1, 1, "plain_passes_ns", [] { g_Board->RecomputePaths(true, true); },
        [&]
        {
            for (int pass = 0; pass < kDistancePasses; ++pass)
                checksum += PlainPass(g_Targets[pass % g_Targets.size()], distance, open);
        });
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(RecomputePathsBesidePlainPasses)->UseManualTime();

template <typename T> void ReadDocument(const std::string& text, const char* name)
{
    benchmark::DoNotOptimize(pravik::JsonText::Deserialize<T>(text, name));
}

// The records are managed objects: the collector runs here, as it does when
// the game loads them, with a collection before every stretch (untimed) so
// that each side starts from a heap the other's garbage has left.
void TwelveDocumentsBesideTheirParse(benchmark::State& state)
{
    using namespace game;
    GC_enable();
    auto collect = [] { pravik_gc_collect(); };
    RunBesidePrepared(
        state, 1, 1, "nlohmann_parse_ns", collect,
        []
        {
            using Map = DataRepository;
            ReadDocument<Map::Map<TrapType, TrapInfo*>*>(g_Documents[0], "traps");
            ReadDocument<Map::Map<SpellType, SpellInfo*>*>(g_Documents[1], "spells");
            ReadDocument<Map::Map<EntityType, EntityInfo*>*>(g_Documents[2], "entities");
            ReadDocument<Map::List<StageInfo*>*>(g_Documents[3], "stages");
            ReadDocument<Map::OrderedMap<TrapType, TrapUpgradeInfo*>*>(g_Documents[4], "trapupgrades");
            ReadDocument<Map::OrderedMap<SpellType, SpellUpgradeInfo*>*>(g_Documents[5], "spellupgrades");
            ReadDocument<Map::OrderedMap<int32_t, PlayerLevelInfo*>*>(g_Documents[6], "playerlevels");
            ReadDocument<Map::Map<System::String*, TilesetInfo*>*>(g_Documents[7], "tilesets");
            ReadDocument<Map::Map<ModeType, ModeInfo*>*>(g_Documents[8], "modes");
            ReadDocument<Map::Map<BonusType, BonusInfo*>*>(g_Documents[9], "bonuses");
            ReadDocument<Map::List<System::String*>*>(g_Documents[10], "tips");
            ReadDocument<Map::Map<AchievementType, AchievementInfo*>*>(g_Documents[11], "achievements");
        },
        collect,
        []
        {
            for (const std::string& text : g_Documents)
                benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
        });
    GC_disable();
}
BENCHMARK(TwelveDocumentsBesideTheirParse)->UseManualTime();

// What the pools save the game: a put-away instance taken into use and put
// away again, against a clone made and destroyed (at once: the peer's end of
// frame destroy has no frame to wait for here). Both sides allocate managed
// objects, so the collector runs here, with a collection before every
// stretch (untimed) so that neither side pays for the other's garbage. An
// iteration is one stretch of 10,000 cycles on each side.
void SpawnDespawnBesideInstantiateDestroy(benchmark::State& state)
{
    using TavroEngine::Object;
    TavroEngine::Transform* prefab = g_Goblin->get_transform();
    GC_enable();
    auto collect = [] { pravik_gc_collect(); };
    RunBesidePrepared(
        state, 1, 1, "instantiate_destroy_ns", collect,
        [prefab]
        {
            for (int i = 0; i < kCycles; ++i)
                g_Pool->Despawn(g_Pool->Spawn(prefab));
        },
        collect,
        [prefab]
        {
            for (int i = 0; i < kCycles; ++i)
                Object::DestroyImmediate(
                    pravik::Cast<TavroEngine::Transform>(Object::Instantiate(prefab))->get_gameObject());
        });
    GC_disable();
}
BENCHMARK(SpawnDespawnBesideInstantiateDestroy)->UseManualTime();

void LocalizedTextsBesideAPlainMap(benchmark::State& state)
{
    size_t lengths = 0;
    RunBeside(
        state, 1, 1, "unordered_map_ns",
        [&]
        {
            for (System::String* key : g_TextKeys)
                lengths += size_t(game::TextLocalizer::Get(key)->get_Length());
        },
        [&]
        {
            for (const std::string& key : g_PlainKeys)
                lengths += g_PlainTable.find(key)->second.size();
        });
    benchmark::DoNotOptimize(lengths);
}
BENCHMARK(LocalizedTextsBesideAPlainMap)->UseManualTime();

const BenchRatio kRatios[] = {
    {"RecomputePaths, 40 x 24, 4 routes vs its 8 distance passes done plainly",
     "RecomputePathsBesidePlainPasses/manual_time", "plain_passes_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"the twelve game documents into their records vs nlohmann's ordered parse",
     "TwelveDocumentsBesideTheirParse/manual_time", "nlohmann_parse_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"spawn and despawn from a preloaded pool vs Instantiate and Destroy of the prefab",
     "SpawnDespawnBesideInstantiateDestroy/manual_time", "instantiate_destroy_ns", 10.0,
     BenchGoal::kAtLeastFaster, BenchTime::kReal, true},
    {"TextLocalizer.Get of 2,000 keys vs std::unordered_map lookups of the same keys",
     "LocalizedTextsBesideAPlainMap/manual_time", "unordered_map_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
    game::PrefabLibrary::Instance = nullptr;
    FieldManager::Instance = nullptr;
    g_Pool = nullptr;
    game::TextLocalizer::ResetForNewRun();
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
