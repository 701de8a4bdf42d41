// The toolkit's hot paths against their peers, each timed beside the other in
// one thread: the tiled sprite geometry of 64 x 64 tiles against a flat loop
// writing the same arrays, and the sprite lookup by name in a collection of
// 2,000 sprites against std::unordered_map, 1,000 playing animators
// advanced without a frame change against a flat loop over their clocks, and
// the static batcher's merge of 2,000 plain sprites against the mesh builder
// filling one array with them alone. The ratios against their goals print
// after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/batcher/px2dStaticSpriteBatcher.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "platform/pravik/Pravik.h"

namespace
{
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteAnchor;
using game::px2dSpriteCollectionData;
using game::px2dSpriteMeshBuilder;
using game::px2dSpriteRecord;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kTiles = 64;
constexpr int kNames = 2000;
constexpr int kLookups = 512;
constexpr int kAnimators = 1000;
constexpr int kEntries = 2000;

px2dSpriteRecord* g_Tile = nullptr;
pravik::Array<Vector3>* g_Positions = nullptr;
pravik::Array<Vector2>* g_Uvs = nullptr;
px2dSpriteCollectionData* g_Collection = nullptr;
pravik::Array<System::String*>* g_Keys = nullptr;
std::vector<std::string> g_NativeKeys;
std::unordered_map<std::string, int32_t> g_NativeIndex;
pravik::Array<game::px2dSpriteAnimator*>* g_Animators = nullptr;
game::px2dStaticSpriteBatcher* g_Batcher = nullptr;
pravik::Array<Vector3>* g_BatchPositions = nullptr;
pravik::Array<Vector2>* g_BatchUvs = nullptr;
pravik::Array<int32_t>* g_BatchIndices = nullptr;

void SetUp()
{
    g_Tile =
        px2dRuntimeCollectionBuilder::BuildRecord(System::String::New("tile"), false, 256, 256, 0.01f,
                                                  Rect(0, 0, 32, 32), Rect(0, 0, 32, 32), Vector2(16, 16));
    g_Positions = pravik::Array<Vector3>::New(4 * kTiles * kTiles);
    g_Uvs = pravik::Array<Vector2>::New(4 * kTiles * kTiles);
    pravik_gchandle_new(g_Tile, true);
    pravik_gchandle_new(g_Positions, true);
    pravik_gchandle_new(g_Uvs, true);

    // A collection object of its own: its lookups need no engine object.
    g_Collection = pravik::New<px2dSpriteCollectionData>();
    g_Collection->spriteRecords = pravik::Array<px2dSpriteRecord*>::New(kNames);
    g_Keys = pravik::Array<System::String*>::New(kNames);
    for (int i = 0; i < kNames; ++i)
    {
        std::string name = "sprite_" + std::to_string(i * 7919 % 100000);
        auto* record = pravik::New<px2dSpriteRecord>();
        record->spriteName = System::String::New(name);
        g_Collection->spriteRecords->Data()[i] = record;
        g_Keys->Data()[i] = System::String::New(name);
        g_NativeKeys.push_back(name);
        g_NativeIndex.emplace(name, i);
    }
    pravik_gchandle_new(g_Collection, true);
    pravik_gchandle_new(g_Keys, true);

    // Playing animators on a repeating clip of four frames, all on frame 0:
    // advancing them changes no frame, so no sprite is touched.
    auto* clip = pravik::New<game::px2dAnimClip>();
    clip->frameList = pravik::Array<game::px2dAnimFrame*>::New(4);
    for (int k = 0; k < 4; ++k)
        clip->frameList->Data()[k] = pravik::New<game::px2dAnimFrame>();
    clip->frameRate = 10;
    g_Animators = pravik::Array<game::px2dSpriteAnimator*>::New(kAnimators);
    for (int i = 0; i < kAnimators; ++i)
    {
        auto* animator = pravik::New<game::px2dSpriteAnimator>();
        animator->activeClip = clip;
        animator->rateOverride = 10;
        animator->stateBits = game::px2dSpriteAnimator::kPlaying;
        g_Animators->Data()[i] = animator;
    }
    pravik_gchandle_new(g_Animators, true);

    // A batcher object of its own (no engine object, so no mesh to upload):
    // 2,000 plain sprites of the name collection, each placed apart.
    for (int i = 0; i < kNames; ++i)
    {
        px2dSpriteRecord* record = g_Collection->spriteRecords->Data()[i];
        px2dSpriteRecord* quad = px2dRuntimeCollectionBuilder::BuildRecord(
            record->spriteName, false, 256, 256, 0.01f, Rect(0, 0, 32, 32), Rect(0, 0, 32, 32),
            Vector2(16, 16));
        g_Collection->spriteRecords->Data()[i] = quad;
    }
    g_Batcher = pravik::New<game::px2dStaticSpriteBatcher>();
    g_Batcher->formatVersion = game::px2dStaticSpriteBatcher::currentFormatVersion;
    g_Batcher->batchFlags = 0;
    g_Batcher->batchEntries = pravik::Array<game::px2dBatchEntry*>::New(kEntries);
    for (int i = 0; i < kEntries; ++i)
    {
        auto* entry = pravik::New<game::px2dBatchEntry>();
        entry->spriteSource = g_Collection;
        entry->spriteIndex = i;
        // A translation alone, written out: the bench runs without the engine.
        entry->placementMatrix = TavroEngine::Matrix4x4::get_identity();
        entry->placementMatrix.m03 = 0.32f * float(i % 64);
        entry->placementMatrix.m13 = 0.32f * float(i / 64);
        g_Batcher->batchEntries->Data()[i] = entry;
    }
    g_BatchPositions = pravik::Array<Vector3>::New(4 * kEntries);
    g_BatchUvs = pravik::Array<Vector2>::New(4 * kEntries);
    g_BatchIndices = pravik::Array<int32_t>::New(6 * kEntries);
    pravik_gchandle_new(g_Batcher, true);
    pravik_gchandle_new(g_BatchPositions, true);
    pravik_gchandle_new(g_BatchUvs, true);
    pravik_gchandle_new(g_BatchIndices, true);
    for (int i = 0; i < kNames; ++i)
        if (g_Collection->FindSpriteIdByName(g_Keys->Data()[i], -1) != i)
        {
            std::fputs("The collection does not find its own names.\n", stderr);
            std::exit(1);
        }
}

void TiledGeometryBesideAFlatLoop(benchmark::State& state)
{
    Vector2 dimensions(32.0f * kTiles, 32.0f * kTiles);
    Vector3 scale(1, 1, 1);
    RunBeside(
        state, 1, 1, "flat_ns",
        [&]
        {
            Vector3 centre;
            Vector3 extents;
            px2dSpriteMeshBuilder::FillTiledSpriteGeometry(g_Positions, g_Uvs, 0, centre, extents, g_Tile,
                                                           px2dSpriteAnchor::BottomLeft, scale, dimensions, 0,
                                                           0);
            benchmark::DoNotOptimize(g_Positions->Data()[5]);
        },
        [&]
        {
            // The same arrays, each tile's four corners and uvs written from the
            // record's, without the tiling rules.
            Vector3* positions = g_Positions->Data();
            Vector2* uvs = g_Uvs->Data();
            const Vector3* corners = g_Tile->vertexPositions->Data();
            const Vector2* cornerUvs = g_Tile->vertexUvs->Data();
            for (int r = 0; r < kTiles; ++r)
                for (int c = 0; c < kTiles; ++c)
                {
                    Vector3 origin(0.32f * static_cast<float>(c), 0.32f * static_cast<float>(r), 0);
                    for (int k = 0; k < 4; ++k)
                    {
                        *positions++ = origin + corners[k];
                        *uvs++ = cornerUvs[k];
                    }
                }
            benchmark::DoNotOptimize(g_Positions->Data()[5]);
        });
}
BENCHMARK(TiledGeometryBesideAFlatLoop)->UseManualTime();

void SpriteLookupByNameBesideAnUnorderedMap(benchmark::State& state)
{
    int step = 0;
    RunBeside(
        state, 1, 1, "unordered_map_ns",
        [&]
        {
            int32_t sum = 0;
            for (int i = 0; i < kLookups; ++i)
                sum += g_Collection->FindSpriteIdByName(g_Keys->Data()[(i * 37 + step) % kNames], -1);
            benchmark::DoNotOptimize(sum);
        },
        [&]
        {
            int32_t sum = 0;
            for (int i = 0; i < kLookups; ++i)
            {
                auto found = g_NativeIndex.find(g_NativeKeys[(i * 37 + step) % kNames]);
                sum += found != g_NativeIndex.end() ? found->second : -1;
            }
            benchmark::DoNotOptimize(sum);
        });
    ++step;
}
BENCHMARK(SpriteLookupByNameBesideAnUnorderedMap)->UseManualTime();

// Each run advances every animator by 1e-5 s (a ten-thousandth of a frame),
// and the clocks go back to 0 before it, untimed, so that no run ever
// reaches frame 1.
void AnimatorAdvanceBesideAFlatLoop(benchmark::State& state)
{
    RunBesidePrepared(
        state, 1, 1, "flat_ns",
        [&]
        {
            for (game::px2dSpriteAnimator* animator : *g_Animators)
                animator->clipClock = 0;
        },
        [&]
        {
            for (game::px2dSpriteAnimator* animator : *g_Animators)
                animator->Advance(1e-5f);
            benchmark::DoNotOptimize(g_Animators->Data()[7]->clipClock);
        },
        [&]
        {
            for (game::px2dSpriteAnimator* animator : *g_Animators)
                animator->clipClock = 0;
        },
        [&]
        {
            // The clocks alone: the same objects, the same additions.
            for (game::px2dSpriteAnimator* animator : *g_Animators)
                animator->clipClock += animator->rateOverride * 1e-5f;
            benchmark::DoNotOptimize(g_Animators->Data()[7]->clipClock);
        });
}
BENCHMARK(AnimatorAdvanceBesideAFlatLoop)->UseManualTime();

void WriteTheBatch()
{
    g_Batcher->WriteBatchMesh();
    benchmark::DoNotOptimize(g_Batcher->batchEntries->Data()[5]->boxCentre);
}

void BatchMeshBesideTheBuilderAlone(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "builder_ns", [] { WriteTheBatch(); },
        [&]
        {
            // The same geometry into one array, unplaced, with its indices.
            Vector3 unit(1, 1, 1);
            for (int i = 0; i < kEntries; ++i)
            {
                px2dSpriteRecord* record = g_Collection->spriteRecords->Data()[i];
                px2dSpriteMeshBuilder::FillPlainSpriteGeometry(g_BatchPositions, g_BatchUvs, nullptr, nullptr,
                                                               4 * i, record, unit);
                px2dSpriteMeshBuilder::FillPlainSpriteIndices(g_BatchIndices, 6 * i, 4 * i, record);
            }
            benchmark::DoNotOptimize(g_BatchPositions->Data()[5]);
        });
}
BENCHMARK(BatchMeshBesideTheBuilderAlone)->UseManualTime();

// The same merge beside the builder writing what the merge writes (the
// geometry, its indices and its colours) into arrays it allocates, as a
// sprite's own build does: the merge's overhead over the work every mesh
// of these sprites would cost.
void BatchMeshBesideTheBuilderIntoNewArrays(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "builder_ns", [] { WriteTheBatch(); },
        [&]
        {
            auto* positions = pravik::Array<Vector3>::New(4 * kEntries);
            auto* uvs = pravik::Array<Vector2>::New(4 * kEntries);
            auto* colours = pravik::Array<TavroEngine::Color32>::New(4 * kEntries);
            auto* indices = pravik::Array<int32_t>::New(6 * kEntries);
            Vector3 unit(1, 1, 1);
            for (int i = 0; i < kEntries; ++i)
            {
                px2dSpriteRecord* record = g_Collection->spriteRecords->Data()[i];
                px2dSpriteMeshBuilder::FillPlainSpriteGeometry(positions, uvs, nullptr, nullptr, 4 * i,
                                                               record, unit);
                px2dSpriteMeshBuilder::FillPlainSpriteIndices(indices, 6 * i, 4 * i, record);
                px2dSpriteMeshBuilder::FillSpriteColors(colours, 4 * i, 4, TavroEngine::Color(1, 1, 1, 1),
                                                        false);
            }
            benchmark::DoNotOptimize(positions->Data()[5]);
            benchmark::DoNotOptimize(colours->Data()[5]);
            benchmark::DoNotOptimize(indices->Data()[5]);
        });
}
BENCHMARK(BatchMeshBesideTheBuilderIntoNewArrays)->UseManualTime();

const BenchRatio kRatios[] = {
    {"FillTiledSpriteGeometry of 64 x 64 tiles vs a flat loop writing the same arrays",
     "TiledGeometryBesideAFlatLoop/manual_time", "flat_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"FindSpriteIdByName over 2,000 names vs std::unordered_map",
     "SpriteLookupByNameBesideAnUnorderedMap/manual_time", "unordered_map_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"Advance of 1,000 playing animators without a frame change vs a flat loop over their clocks",
     "AnimatorAdvanceBesideAFlatLoop/manual_time", "flat_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"WriteBatchMesh of 2,000 plain entries vs the mesh builder filling one array alone",
     "BatchMeshBesideTheBuilderAlone/manual_time", "builder_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"WriteBatchMesh of 2,000 plain entries vs the builder writing the same into new arrays",
     "BatchMeshBesideTheBuilderIntoNewArrays/manual_time", "builder_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

} // namespace

int main(int argc, char** argv)
{
    pravik_init("PRAVIK Root Domain");
    SetUp();
    int code = RunBenchmarksWithRatios(argc, argv, kRatios);
    pravik_shutdown();
    return code;
}
