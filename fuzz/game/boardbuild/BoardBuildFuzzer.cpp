// Reads arbitrary bytes as a custom level file and builds its board, as the
// field manager loads a custom level: the load must succeed or refuse with
// its fault logged, never crash or raise, and a refused load leaves no board.
// A board that builds is then asked what units and trap placement ask of it:
// every route's walking fields at its start cells, the step directions and
// wall pushes of every cell, and whether a cell beside each start may be
// blocked. The board's objects go before the next input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench/support/BenchScriptManager.h"
#include "fuzz/support/QuietManagedEngine.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/data/GameEnums.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace
{
using game::FieldManager;
using game::Tile;
using TavroEngine::GameObject;
using TavroEngine::Object;

constexpr const char* kFolder = "fuzz";
constexpr const char* kName = "level";

std::filesystem::path s_File;

// Kind, walkable for ground units, walkable for flying units: the kinds a
// board text makes.
const struct
{
    int32_t kind;
    bool ground, flying;
} kTileKinds[] = {
    {0, true, true},   {1, false, false}, {2, false, true},  {3, true, true},
    {5, false, false}, {6, true, true},   {7, false, false},
};

GameObject* Kept(const char* name)
{
    auto* made = pravik::New<GameObject>(System::String::New(name));
    pravik_gchandle_new(made, true);
    return made;
}

bool Start()
{
    if (!StartQuietManagedEngine())
        return false;
    LoadBenchScriptManager("tavro_board_build_fuzzer", {"Assembly - Game.dll"});
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tavro-board-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / kFolder);
    s_File = root / kFolder / (std::string(kName) + ".json");
    FieldManager::SetCustomLevelRoot(System::String::New(root.string()));

    auto* library = Kept("library")->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance = library;
    library->tilePrefabs = pravik::Array<GameObject*>::New(10);
    for (const auto& kind : kTileKinds)
    {
        Tile* tile = Kept("tile")->AddComponent<Tile>();
        tile->type = kind.kind;
        tile->walkable = kind.ground;
        tile->walkableFlying = kind.flying;
        tile->isPit = kind.kind == Tile::kAbyss;
        library->tilePrefabs->Data()[kind.kind] = tile->get_gameObject();
    }
    // Prebuilt traps of every kind, barricades among them.
    library->trapPrefabs = pravik::Array<GameObject*>::New(size_t(game::kTrapTypeCount));
    for (int32_t kind = 0; kind < game::kTrapTypeCount - 1; ++kind)
    {
        game::Trap* trap = Kept("trap")->AddComponent<game::Trap>();
        trap->kind = game::TrapType(kind);
        library->trapPrefabs->Data()[kind] = trap->get_gameObject();
    }
    return true;
}

void AskTheBoard(FieldManager* board)
{
    const int32_t rows = board->get_Rows(), columns = board->get_Columns();
    if (rows <= 0 || columns <= 0 || columns >= FieldManager::kMaxColumns)
        std::abort();
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const TavroEngine::Vector2 centre = FieldManager::GetCellCenter(r, c);
            board->GetWallPush(false, centre.x, centre.y);
            board->GetWallPush(true, centre.x, centre.y);
            board->GetStepDirection(r, c, 7);
        }
    }
    for (auto entry : *board->get_Routes())
    {
        game::Route* route = entry.value;
        const int32_t legs = route->checkpoint != -1 ? 2 : 1;
        for (Tile* start : *route->startTiles)
        {
            const float x = start->get_X(), y = start->get_Y();
            for (int32_t leg = 0; leg < legs; ++leg)
            {
                for (bool flying : {false, true})
                {
                    board->GetFlowDirection(route->number, leg, flying, x, y);
                    const TavroEngine::Vector2 target =
                        board->GetFlowTarget(route->number, leg, flying, x, y);
                    if (!(target.x >= 0.0f && target.y >= 0.0f && target.x < float(columns) * 0.24f &&
                          target.y < float(rows) * 0.24f))
                        std::abort();
                }
            }
            if (board->IsInsideGrid(start->row, start->col + 1))
                board->CanBlockCell(start->row, start->col + 1);
        }
    }
}

// Every object the build made, at once: no frame passes between inputs.
void Discard(GameObject* holder, FieldManager* board)
{
    if (board->grid != nullptr)
    {
        for (auto* line : *board->grid)
        {
            for (Tile* tile : *line)
            {
                if (!Object::op_Implicit(tile))
                    continue;
                if (Object::op_Implicit(tile->trap))
                    Object::DestroyImmediate(tile->trap->get_gameObject());
                Object::DestroyImmediate(tile->get_gameObject());
            }
        }
    }
    FieldManager::Instance = nullptr;
    Object::DestroyImmediate(holder);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    {
        std::ofstream file(s_File, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!file)
            std::abort();
    }
    GameObject* holder = pravik::New<GameObject>(System::String::New("board"));
    FieldManager* board = holder->AddComponent<FieldManager>();
    try
    {
        if (board->LoadLevelFromFile(System::String::New(kFolder), System::String::New(kName)))
            AskTheBoard(board);
        else if (board->grid != nullptr || FieldManager::Instance == board)
            std::abort(); // a refused level left a board behind
    }
    catch (const pravik::ManagedException&)
    {
        std::abort();
    }
    Discard(holder, board);
    return 0;
}
