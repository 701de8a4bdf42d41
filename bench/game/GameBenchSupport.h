#pragma once
// What the game's benchmark programs share: the stop on a set-up that went
// wrong, the native object behind a managed one, a bare tile prefab and the
// walled hall board several of them play on, and the square sprite record
// their sprites draw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/board/Tile.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"

namespace GameBenchSupport
{

// A frame of pooled effects timed beside its flat peer. Each side launches
// its effects afresh every relaunchEvery of its own frames, so that neither
// runs down to a pool of finished ones; the measured side's clock advances
// before each of its frames.
template <class Launch, class Advance, class Frame, class FlatLaunch, class FlatFrame>
void RunRelaunchingBeside(benchmark::State& state, const char* counter, int relaunchEvery, Launch launch,
                          Advance advance, Frame frame, FlatLaunch flatLaunch, FlatFrame flatFrame)
{
    int measuredFrame = 0, flatFrames = 0;
    RunBesidePrepared(
        state, 1, 1, counter,
        [&]
        {
            if (measuredFrame++ % relaunchEvery == 0)
                launch();
            advance();
        },
        frame,
        [&]
        {
            if (flatFrames++ % relaunchEvery == 0)
                flatLaunch();
        },
        flatFrame);
}

// A benchmark whose scene is not what it measures ends the run.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A square sprite record of the given half size centred on its origin, with
// its two triangles unless told otherwise.
inline game::px2dSpriteRecord* QuadRecord(const char* name, float half, bool withIndices = true)
{
    using TavroEngine::Vector2;
    using TavroEngine::Vector3;
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New(name);
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-half, -half, 0), Vector3(half, -half, 0), Vector3(-half, half, 0), Vector3(half, half, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(2 * half, 2 * half, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(2 * half, 2 * half, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    if (withIndices)
        record->triangleIndices = game::px2dSpriteRecord::NewQuadIndices();
    return record;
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
