// A frame of DebrisSprite.Update for 2,000 pieces from the effects pool, in
// flight over a 40 x 24 board with walls and pits (thrown as the gore
// spawners throw them: gravity, spin, friction, settling, a fade), against
// a flat loop of the same 2.5-D steps over plain arrays: the same fade,
// settling, spin, friction, wall bounce, height, landing and sinking, and
// the sprite's quad (its four corners scaled, its four colours) written
// where the piece's look changed. Both are timed beside each other in one
// thread, relaunched with the same values every 60 frames; the ratio
// against its goal prints after the table, and with it (no goal) the same
// flat steps making the same engine writes as the pieces (transform,
// sprite colour and scale, sorting order): nearly all of a piece's frame is
// those writes.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>
#include <string>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/effects/DebrisSprite.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::DebrisSprite;
using game::FieldManager;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using GameBenchSupport::RunRelaunchingBeside;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kRows = 24;
// With cells of 0.24 the board measures 9.6 by 5.76.
constexpr int kColumns = 40;
constexpr int kPieces = 2000;
// 60 frames of 1/60 make one second, half of the two-second fade, so pieces are still fading in
// every timed frame and go back to full alpha from about 0.5.
constexpr int kRelaunchEvery = 60;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kCell = 0.24f;

FieldManager* g_Board = nullptr;
System::Collections::Generic::List<DebrisSprite*>* g_Pieces = nullptr;
// Pieces the drawing peer writes its results to (their own updates never run).
System::Collections::Generic::List<DebrisSprite*>* g_Drawn = nullptr;
// Time moves only when AdvanceClock adds a step, so each frame has the same length however long it
// really takes.
double g_Now = 0.0;
TimeManager* g_Clock = nullptr;

// One launch, as a gore spawner makes it.
struct Throw
{
    // Position and velocity on the board, the upward speed apart from them, and the spin in
    // degrees per second.
    float x, y, vx, vy, verticalSpeed, spin;
};
// Filled once by SetUp. Index i names the same throw for g_Pieces, g_Drawn and the flat arrays,
// which is what makes the sides comparable.
std::vector<Throw> g_Throws;

double Clock()
{
    return g_Now;
}
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
ClockTime g_ClockTime;

// ground sets walking and flying alike, so a wall or a pit stops both; pit is what tells the two
// apart later.
GameObject* TilePrefab(int32_t kind, bool ground, bool pit)
{
    auto* prefab = pravik::New<GameObject>(System::String::New("tile"));
    game::Tile* tile = prefab->AddComponent<game::Tile>();
    tile->type = kind;
    tile->walkable = ground;
    tile->walkableFlying = ground;
    tile->isPit = pit;
    return prefab;
}

// A hall with walls around, a wall block and a pit every few cells.
std::vector<std::string> BoardRows()
{
    std::vector<std::string> rows(kRows, std::string(kColumns, '0'));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            // The border is tested first, so a cell such as row 0, column 2, which also fits the
            // pit pattern, stays wall. Inside, row 3, column 3 is a wall block and row 6, column 2
            // a pit.
            if (r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1 || (r % 6 == 3 && c % 7 == 3))
                rows[size_t(r)][size_t(c)] = '1';
            else if (r % 6 == 0 && c % 5 == 2)
                rows[size_t(r)][size_t(c)] = '2';
        }
    // Two cells of the side walls become the ends of the route; the letters must match the "a" and
    // "7" in the route that SetUp writes into the JSON.
    rows[6][0] = 'a';
    rows[8][kColumns - 1] = '7';
    return rows;
}

// Linear between from and to, both ends included. It uses std::rand, so the seed in SetUp decides
// the whole set of throws.
float Draw(float from, float to)
{
    return from + (to - from) * float(std::rand()) / float(RAND_MAX);
}

// The gore spawners' template: friction 1, height 1, gravity -25, sliding,
// a spin, and a fade over the last second of a two-second life.
void LaunchPiece(DebrisSprite* piece, const Throw& t)
{
    // The template's values are written after Launch, so they hold whatever Launch itself leaves
    // in those fields. FlatLaunchAll repeats the same numbers, and a change here has to be made
    // there too.
    piece->set_Position(t.x, t.y);
    piece->Launch(Vector2(t.vx, t.vy));
    piece->friction = 1.0f;
    piece->gravity = -25.0f;
    piece->verticalSpeed = t.verticalSpeed;
    piece->SetHeight(1.0f);
    piece->spin = t.spin;
    piece->settling = true;
    piece->FadeOut(2.0f);
}

void LaunchAll()
{
    for (int i = 0; i < kPieces; ++i)
        LaunchPiece(g_Pieces->get_Item(i), g_Throws[size_t(i)]);
}

void AdvanceClock()
{
    // The time is moved before the manager updates; the other way round, the manager would stay
    // one step behind.
    g_Now += kStep;
    g_Clock->Update();
}

// Calls Update directly, so the timed part holds the pieces' own work and the list lookups but no
// dispatch by the engine.
void PieceFrame()
{
    for (int32_t i = 0; i < kPieces; ++i)
        g_Pieces->get_Item(i)->Update();
}

// The flat peer: the same state in plain arrays, the board as flags.
struct Flat
{
    // One entry per piece in each array. SetUp sizes them all, and the frame code indexes them
    // without checks.
    std::vector<float> x, y, vx, vy, height, verticalSpeed, gravity, spin, friction, angle;
    std::vector<float> fadeTimer, fadeDuration, fadeRate, alpha, scale;
    std::vector<int> sorting;
    std::vector<unsigned char> settling, sunk;
    std::vector<float> corners;           // 4 corners x (x, y, z) per piece
    std::vector<float> colours;           // 4 corners x RGBA per piece
    std::vector<unsigned char> wall, pit; // by row * columns + column
} g_Flat;

void FlatLaunchAll()
{
    Flat& f = g_Flat;
    for (size_t i = 0; i < size_t(kPieces); ++i)
    {
        const Throw& t = g_Throws[i];
        f.x[i] = t.x;
        f.y[i] = t.y;
        f.vx[i] = t.vx;
        f.vy[i] = t.vy;
        f.friction[i] = 1.0f;
        f.gravity[i] = -25.0f;
        f.verticalSpeed[i] = t.verticalSpeed;
        f.height[i] = 1.0f;
        // Follows from the height by the rule in setHeight: 1 + 1 = 2. It is written out because
        // setHeight runs only in FlatFrame.
        f.scale[i] = 2.0f;
        f.spin[i] = t.spin;
        f.angle[i] = 0.0f;
        f.settling[i] = 1;
        f.sunk[i] = 0;
        f.alpha[i] = 1.0f;
        f.fadeTimer[i] = 0.0f;
        f.fadeDuration[i] = 2.0f;
        // Full alpha spread over the fade's length: -1 / 2.0 per second.
        f.fadeRate[i] = -0.5f;
        // The order for a height above 0.5, which the starting height of 1 is.
        f.sorting[i] = 11;
    }
}

// Row-major index of the cell under a point, or -1 off the board, which callers must test before
// using it. For x = 1.0, y = 0.5 the column is 4 and the row 2, giving 2 * 40 + 4 = 84.
int FlatCell(float x, float y)
{
    const int r = int(y / kCell), c = int(x / kCell);
    if (r < 0 || c < 0 || r >= kRows || c >= kColumns)
        return -1;
    return r * kColumns + c;
}

// Twelve floats per piece: corner 2 of piece 1 starts at 12 + 6 = 18. At the launch scale of 2 the
// corners lie 0.04 from the middle on each axis.
void WriteCorners(size_t i)
{
    static const float kCorner[4][2] = {{-0.02f, -0.02f}, {0.02f, -0.02f}, {-0.02f, 0.02f}, {0.02f, 0.02f}};
    for (int k = 0; k < 4; ++k)
    {
        g_Flat.corners[i * 12 + size_t(k) * 3] = kCorner[k][0] * g_Flat.scale[i];
        g_Flat.corners[i * 12 + size_t(k) * 3 + 1] = kCorner[k][1] * g_Flat.scale[i];
        g_Flat.corners[i * 12 + size_t(k) * 3 + 2] = 0.0f;
    }
}

void WriteColours(size_t i)
{
    for (int k = 0; k < 4; ++k)
    {
        // Sixteen floats per piece, four per corner. The colour stays white and only alpha follows
        // the fade.
        float* c = &g_Flat.colours[i * 16 + size_t(k) * 4];
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = g_Flat.alpha[i];
    }
}

// The flat steps; with draw set, each result also goes where the piece's
// own update puts it: the sprite's colour and scale, the transform's
// position and turn, the renderer's sorting order.
template <bool draw> void FlatFrame(float dt)
{
    // The steps depend on their order: friction before movement, movement before the landing test,
    // which looks up the cell under the new position. draw is a compile-time constant, so the
    // plain version contains none of the engine calls.
    Flat& f = g_Flat;
    for (size_t i = 0; i < size_t(kPieces); ++i)
    {
        // Null in the plain version, where nothing reads it; each use stands under if constexpr
        // (draw).
        DebrisSprite* out = draw ? g_Drawn->get_Item(int32_t(i)) : nullptr;
        // The timer starts at 0 and needs two seconds to pass the duration, so with a relaunch
        // after one second this branch runs for every piece in every frame.
        if (f.fadeTimer[i] <= f.fadeDuration[i])
        {
            f.fadeTimer[i] += dt;
            f.alpha[i] += f.fadeRate[i] * dt;
            WriteColours(i);
            if constexpr (draw)
                out->sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, f.alpha[i]));
        }
        // Once down, the piece settles by fixed amounts per frame, not scaled by dt: a spin of 300
        // drops to 288 after one frame, and friction rises from 1.0 to 1.1.
        if (f.settling[i] && f.height[i] <= 0.0f)
        {
            f.spin[i] *= 0.96f;
            f.friction[i] += 0.1f;
        }
        // A spin of 1 degree per second or less leaves the angle alone and, when drawing, saves
        // the Rotate call.
        if (f.spin[i] > 1.0f)
        {
            f.angle[i] = std::fmod(f.angle[i] + f.spin[i] * dt, 360.0f);
            if constexpr (draw)
                out->CachedTransform()->Rotate(0.0f, 0.0f, f.spin[i] * dt);
        }
        const float speed = std::sqrt(f.vx[i] * f.vx[i] + f.vy[i] * f.vy[i]);
        // Guards the division by speed below. Anything slower is set to exactly zero, which the
        // resting test further down relies on.
        if (speed > 1e-5f)
        {
            // Friction takes a fixed amount of speed per second and keeps the direction: speed 1.0
            // with friction 1.0 keeps about 0.983 after one frame. The lower clamp stops the piece
            // at zero instead of letting it reverse.
            const float kept = std::clamp(speed - f.friction[i] * dt, 0.0f, 100000.0f) / speed;
            f.vx[i] *= kept;
            f.vy[i] *= kept;
        }
        else
            f.vx[i] = f.vy[i] = 0.0f;
        // The squared form of the 1e-5 speed limit, which needs no second square root. A piece at
        // rest skips the wall test and the position write.
        if (f.vx[i] * f.vx[i] + f.vy[i] * f.vy[i] >= 1e-10f)
        {
            float px = f.x[i] + f.vx[i] * dt, py = f.y[i] + f.vy[i] * dt;
            const int cell = FlatCell(px, py);
            if (cell >= 0 && f.wall[size_t(cell)])
            {
                // The index is split back into column and row to find the cell's centre: cell 123
                // is row 3, column 3, with its centre at 0.84, 0.84.
                const float cx = (float(cell % kColumns) + 0.5f) * kCell;
                const float cy = (float(cell / kColumns) + 0.5f) * kCell;
                // The axis on which the piece lies farther from the centre is taken as the side it
                // came in by; only that axis is corrected and bounced.
                if (std::fabs(cx - px) > std::fabs(cy - py))
                {
                    // 0.52 of a cell is slightly more than half, which puts the piece just outside
                    // the wall. Entering the cell centred on 0.84 at px = 0.75, it goes back to
                    // 0.7152, left of the edge at 0.72, and a speed of 1 becomes -0.2.
                    px = cx + (cx > px ? 1.0f : -1.0f) * kCell * -0.52f;
                    f.vx[i] *= -0.2f;
                }
                else
                {
                    py = cy + (cy > py ? 1.0f : -1.0f) * kCell * -0.52f;
                    f.vy[i] *= -0.2f;
                }
            }
            f.x[i] = px;
            f.y[i] = py;
            if constexpr (draw)
                out->CachedTransform()->set_localPosition(Vector3(px, py, py));
        }
        // Gravity 0 marks a piece that has come to rest, which then skips height, scale and
        // sorting until the next launch.
        if (f.gravity[i] != 0.0f)
        {
            f.verticalSpeed[i] += f.gravity[i] * dt;
            auto setHeight = [&](float h)
            {
                // An unchanged height returns early, so the corners and the sprite's scale are
                // written only when the piece's look changes.
                if (h == f.height[i])
                    return;
                f.height[i] = h;
                // Height shows as size: 1 gives scale 2, the ground gives 1, a piece sunk to -0.4
                // gives 0.6, and the scale is 0 from -1 downwards.
                f.scale[i] = std::clamp(h + 1.0f, 0.0f, 3.0f);
                WriteCorners(i);
                if constexpr (draw)
                    out->sprite->SetScale(Vector3(f.scale[i], f.scale[i], f.scale[i]));
            };
            // The speed is updated first and the height then uses the new value: 4.0 becomes about
            // 3.583, which lifts a height of 1 to about 1.06.
            setHeight(f.height[i] + f.verticalSpeed[i] * dt);
            // sunk lets the pit branch run once per launch. Without it gravity would shrink
            // tenfold in every frame below the ground, not just once from -25 to -2.5.
            if (f.height[i] <= 0.0f && !f.sunk[i])
            {
                const int cell = FlatCell(f.x[i], f.y[i]);
                if (cell >= 0 && f.pit[size_t(cell)])
                {
                    f.sunk[i] = 1;
                    f.gravity[i] *= 0.1f;
                }
                else
                {
                    // On solid ground the height is put back to 0. Gravity stays on while the
                    // piece still slides, so a piece that slides over a pit later can still fall
                    // in.
                    setHeight(0.0f);
                    // Comparing with exact zero works because the friction step produces true
                    // zeros, either through kept = 0 or through its else branch.
                    if (f.vx[i] == 0.0f && f.vy[i] == 0.0f)
                        f.gravity[i] = 0.0f;
                }
            }
            // Pieces above 0.5 sort at 11 and lower ones at 9, from the height as it stands after
            // landing.
            f.sorting[i] = f.height[i] > 0.5f ? 11 : 9;
            if constexpr (draw)
                out->sprite->SetSortingOrder(f.sorting[i]);
        }
    }
}

void SetUp()
{
    LoadBenchScriptManager("tavro_debris_bench", {"Assembly - Game.dll"});
    SetTimeManagerClock(&g_ClockTime);
    g_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Clock);
    // The clock source is already installed, so the reset starts the manager from g_Now = 0.
    g_Clock->ResetTime(true);

    auto* library = pravik::New<GameObject>(System::String::New("library"));
    pravik_gchandle_new(library, true);
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    // The slot equals the tile's kind. Only kind 2 is a pit, and kind 1 is neither ground nor pit,
    // which the wall flags below depend on.
    tiles[0] = TilePrefab(0, true, false);
    tiles[1] = TilePrefab(1, false, false);
    tiles[2] = TilePrefab(2, false, true);
    tiles[3] = TilePrefab(3, true, false);
    const std::vector<std::string> rows = BoardRows();
    // The board's JSON is put together by hand: each row becomes a quoted string, with a comma
    // before every one but the first.
    std::string json = R"({"route": [["a", "7"]], "field": [)";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? ",\"" : "\"") + rows[i] + "\"";
    auto* layout = pravik::JsonText::Deserialize<game::LevelLayout*>(json + "]}", "bench");
    auto* board = pravik::New<GameObject>(System::String::New("board"));
    pravik_gchandle_new(board, true);
    g_Board = board->AddComponent<FieldManager>();
    g_Board->Build(layout);
    if (g_Board->GetTile(1, 1) == nullptr)
        Fail("The benchmark's board was not built.");

    // The effects pool and its piece prefab: a drawn quad with an animator.
    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    pravik_gchandle_new(collection, true);
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({QuadRecord("piece", 0.02f)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("debris art");
    collection->formatVersion = 3;
    auto* prefab = pravik::New<GameObject>(System::String::New("Gib"));
    pravik_gchandle_new(prefab, true);
    prefab->AddComponent<TavroEngine::MeshFilter>();
    prefab->AddComponent<TavroEngine::MeshRenderer>();
    auto* drawn = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(prefab, collection, 0);
    auto* debris = prefab->AddComponent<DebrisSprite>();
    debris->sprite = drawn;
    debris->animator = prefab->AddComponent<game::px2dSpriteAnimator>();
    auto* holder = pravik::New<GameObject>(System::String::New("Effects"));
    pravik_gchandle_new(holder, true);
    // The holder is inactive while the pool component is added, so its name is set before it
    // wakes. Switching the holder on afterwards wakes it as the effects pool.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(DebrisSprite::kEffectsPool);
    holder->SetActive(true);
    auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
    // No pieces are made ahead; the Spawn calls below ask for exactly the two sets needed.
    prefabPool->preloadCount = 0;
    pool->CreatePrefabPool(prefabPool);

    // A fixed seed gives the same throws on each run with the same C library, so results can be
    // compared from run to run.
    std::srand(155);
    g_Pieces = pravik::New<System::Collections::Generic::List<DebrisSprite*>>();
    pravik_gchandle_new(g_Pieces, true);
    g_Drawn = pravik::New<System::Collections::Generic::List<DebrisSprite*>>();
    pravik_gchandle_new(g_Drawn, true);
    for (int i = 0; i < kPieces; ++i)
    {
        TavroEngine::Transform* spawned = pool->Spawn(System::String::New("Gib"));
        if (spawned == nullptr)
            Fail("The effects pool gave no piece.");
        auto* piece = spawned->get_gameObject()->GetComponent<DebrisSprite>();
        // Pointed at the sprite on the spawned object itself, which the piece's updates then draw
        // through.
        piece->sprite = spawned->get_gameObject()->GetComponent<game::px2dBaseSprite>();
        g_Pieces->Add(piece);
        TavroEngine::Transform* drawn = pool->Spawn(System::String::New("Gib"));
        if (drawn == nullptr)
            Fail("The effects pool gave no piece.");
        auto* shown = drawn->get_gameObject()->GetComponent<DebrisSprite>();
        shown->sprite = drawn->get_gameObject()->GetComponent<game::px2dBaseSprite>();
        g_Drawn->Add(shown);
        const float angle = Draw(0.0f, 6.2831853f), speed = Draw(0.5f, 2.5f);
        // Starts keep 0.3 from the board's edge, past the 0.24 of the border wall, though an inner
        // block may still lie under one. A braced list is evaluated left to right, so the draws
        // come in a fixed order.
        g_Throws.push_back({Draw(0.3f, float(kColumns) * kCell - 0.3f),
                            Draw(0.3f, float(kRows) * kCell - 0.3f), std::cos(angle) * speed,
                            std::sin(angle) * speed, Draw(2.0f, 6.0f), Draw(-360.0f, 360.0f)});
    }

    Flat& f = g_Flat;
    // Sizes the float columns with one entry per piece; corners and colours hold several floats
    // per piece and are sized on their own below.
    for (auto* column :
         {&f.x, &f.y, &f.vx, &f.vy, &f.height, &f.verticalSpeed, &f.gravity, &f.spin, &f.friction, &f.angle,
          &f.fadeTimer, &f.fadeDuration, &f.fadeRate, &f.alpha, &f.scale})
        column->assign(size_t(kPieces), 0.0f);
    f.sorting.assign(size_t(kPieces), 0);
    f.settling.assign(size_t(kPieces), 0);
    f.sunk.assign(size_t(kPieces), 0);
    f.corners.assign(size_t(kPieces) * 12, 0.0f);
    f.colours.assign(size_t(kPieces) * 16, 0.0f);
    f.wall.assign(size_t(kRows * kColumns), 0);
    f.pit.assign(size_t(kRows * kColumns), 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            game::Tile* tile = g_Board->GetTile(r, c);
            // Taken from the built board, so both sides meet the same walls. Pits are not walkable
            // either, so without the isPit test pieces would bounce off them and never sink. A
            // missing tile counts as neither.
            f.wall[size_t(r * kColumns + c)] = tile != nullptr && !tile->walkable && !tile->isPit;
            f.pit[size_t(r * kColumns + c)] = tile != nullptr && tile->isPit;
        }

    pravik_gc_collect();
    // Collection stays off through all timed runs, so no pause falls on one side of a comparison;
    // TearDown turns it on again.
    GC_disable();
    AdvanceClock();
    LaunchAll();
    FlatLaunchAll();
}

void UpdateBesideFlat(benchmark::State& state)
{
    // Both sides relaunch from the same throws every 60 frames. The clock has its own step apart
    // from PieceFrame, while the flat side gets the same kStep directly as its dt.
    RunRelaunchingBeside(
        state, "flat_ns", kRelaunchEvery, [] { LaunchAll(); }, [] { AdvanceClock(); }, [] { PieceFrame(); },
        [] { FlatLaunchAll(); }, [] { FlatFrame<false>(kStep); });
    // Counts the pieces still above the ground after the last frame, as a sign that the timed
    // frames really had pieces in flight.
    int airborne = 0;
    for (DebrisSprite* piece : *g_Pieces)
        airborne += piece->get_Height() > 0.0f ? 1 : 0;
    state.counters["airborne"] = airborne;
    // Nothing in the benchmark reads the corners and colours, so this keeps the compiler from
    // dropping the writes that are part of the peer's work.
    benchmark::DoNotOptimize(g_Flat.corners.data());
    benchmark::DoNotOptimize(g_Flat.colours.data());
}
// 600 frames make ten launches of 60. The count is part of the names in kRatios and has to change
// with them.
BENCHMARK(UpdateBesideFlat)->UseManualTime()->Iterations(600);

// The same flat steps writing the same results into the engine (transform,
// sprite colour and scale, sorting order): what is left is the piece's own
// cost over its engine writes.
void UpdateBesideFlatDrawn(benchmark::State& state)
{
    RunRelaunchingBeside(
        state, "drawn_ns", kRelaunchEvery, [] { LaunchAll(); }, [] { AdvanceClock(); }, [] { PieceFrame(); },
        []
        {
            // The drawn pieces relaunch together with the arrays. FlatFrame writes a scale only
            // when the height changes and turns a piece by steps, so sprites left in their old
            // state would not match the arrays.
            FlatLaunchAll();
            for (int i = 0; i < kPieces; ++i)
                LaunchPiece(g_Drawn->get_Item(i), g_Throws[size_t(i)]);
        },
        [] { FlatFrame<true>(kStep); });
    benchmark::DoNotOptimize(g_Flat.corners.data());
}
BENCHMARK(UpdateBesideFlatDrawn)->UseManualTime()->Iterations(600);

const BenchRatio kRatios[] = {
    {"DebrisSprite.Update of 2,000 pooled pieces vs the same 2.5-D steps over plain arrays",
     "UpdateBesideFlat/iterations:600/manual_time", "flat_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"DebrisSprite.Update vs the same flat steps making the same engine writes",
     "UpdateBesideFlatDrawn/iterations:600/manual_time", "drawn_ns", 0.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    // Pairs with the GC_disable at the end of SetUp.
    GC_enable();
    // The shared instances are cleared along with the lists, so nothing that runs later finds this
    // board or its prefabs through them.
    game::PrefabLibrary::Instance = nullptr;
    FieldManager::Instance = nullptr;
    g_Pieces = nullptr;
    g_Drawn = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
