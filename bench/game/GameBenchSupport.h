#pragma once
// What the game's benchmark programs share: the stop on a set-up that went
// wrong, the native object behind a managed one, a bare tile prefab and the
// walled hall board several of them play on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/battle/board/Tile.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"

namespace GameBenchSupport
{

// A benchmark whose scene is not what it measures ends the run.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

template <class T> T* NativeOf(TavroEngine::Object* managed)
{
    return dynamic_object_cast<T>(FindLiveObjectByInstanceID(managed->GetInstanceID()));
}

inline TavroEngine::GameObject* TilePrefab(int32_t kind, bool ground, bool flying)
{
    auto* prefab = pravik::New<TavroEngine::GameObject>(System::String::New("tile"));
    game::Tile* tile = prefab->AddComponent<game::Tile>();
    tile->type = kind;
    tile->walkable = ground;
    tile->walkableFlying = flying;
    return prefab;
}

// An open hall with walls around: two entrances on the left (rows 6 and 17),
// two exits on the right (rows 8 and 15), a route from each entrance.
inline std::string HallBoardJson(int rowCount, int columnCount)
{
    std::vector<std::string> rows(size_t(rowCount), std::string(size_t(columnCount), '0'));
    for (int c = 0; c < columnCount; ++c)
        rows[0][c] = rows[rowCount - 1][c] = '1';
    for (int r = 0; r < rowCount; ++r)
        rows[r][0] = rows[r][columnCount - 1] = '1';
    rows[6][0] = 'a';
    rows[17][0] = 'b';
    rows[8][columnCount - 1] = '7';
    rows[15][columnCount - 1] = '8';
    std::string json = R"({"route": [["a", "7"], ["b", "8"]], "field": [)";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? ",\"" : "\"") + rows[i] + "\"";
    return json + "]}";
}

} // namespace GameBenchSupport
