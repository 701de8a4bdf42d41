// TooltipWindow.Show with auto width over a title and a body of a few
// lines, against the three bounds estimates of the same texts that its
// layout cannot do without (the title, the body at the measuring wrap and
// the body at the final wrap). Both are timed beside each other in one
// thread; the ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::TooltipWindow;
using GameBenchSupport::Fail;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// RunBeside gets this value twice, once for each side, so one Show is weighed against one round of
// three estimates. Unequal values would call for the ratio to be read differently.
constexpr int kStretch = 50;

TooltipWindow* g_Window = nullptr;
System::String* g_Title = nullptr;
System::String* g_Body = nullptr;

// A null parent leaves the object at the root. The filter and renderer go on before the caller
// adds its sprite or text component, so that component finds both already present.
GameObject* Drawn(const char* name, GameObject* parent)
{
    auto* made = pravik::New<GameObject>(System::String::New(name));
    if (parent != nullptr)
        made->get_transform()->set_parent(parent->get_transform());
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    return made;
}

// Builds a collection of one sprite, a flat square reaching from -0.1 to 0.1 on both axes. SetUp
// refers to it by index 0, its place in spriteRecords.
game::px2dSpriteCollectionData* FrameArt()
{
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New("frame");
    // Positions and UVs are parallel arrays: entry i of each describes the same corner, so
    // reordering one means reordering the other.
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-0.1f, -0.1f, 0), Vector3(0.1f, -0.1f, 0), Vector3(-0.1f, 0.1f, 0), Vector3(0.1f, 0.1f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    // Each bounds pair holds a centre and a size, not two corners: the square is centred on the
    // origin and 0.2 wide.
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    record->triangleIndices = game::px2dSpriteRecord::NewQuadIndices();
    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    // The returned handle is dropped, so nothing here can release it and the collection stays held
    // for the whole run.
    pravik_gchandle_new(collection, true);
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({record});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("tooltip art");
    collection->formatVersion = 3;
    return collection;
}

// Every glyph has the same size and advance, so text widths follow from character counts: the ten
// characters of "Spike Trap" advance 10 x 0.06 = 0.6 before any scaling.
game::px2dFontData* Font()
{
    auto* holder = pravik::New<GameObject>(System::String::New("font"));
    pravik_gchandle_new(holder, true);
    auto* font = holder->AddComponent<game::px2dFontData>();
    font->lineAdvance = 0.08f;
    font->pixelUnit = Vector2(0.01f, 0.01f);
    font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
    for (int i = 0; i < 128; ++i)
    {
        auto* glyph = pravik::New<game::px2dGlyph>();
        glyph->cornerB = Vector3(0.06f, 0.08f, 0);
        // Glyph i takes the vertical strip from i/128 to (i+1)/128, so glyph 64 starts at 0.5. The
        // cast to float matters, since integer division would give 0 here for every i.
        glyph->texA = Vector3(float(i) / 128, 0, 0);
        glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
        glyph->stepX = 0.06f;
        font->glyphTable->Data()[i] = glyph;
    }
    return font;
}

game::px2dTextMesh* Text(const char* name, GameObject* parent, game::px2dFontData* font)
{
    auto* text = Drawn(name, parent)->AddComponent<game::px2dTextMesh>();
    text->SetFont(font);
    // The longest text, the body, has 106 characters, well within this limit.
    text->SetCharacterLimit(400);
    return text;
}

// Builds the window, lays it out once and checks the result before any timing starts. The script
// manager is loaded first, ahead of the components that are added below.
void SetUp()
{
    LoadBenchScriptManager("tavro_tooltip_bench", {"Assembly - Game.dll"});
    auto* holder = pravik::New<GameObject>(System::String::New("Tooltip"));
    pravik_gchandle_new(holder, true);
    g_Window = holder->AddComponent<TooltipWindow>();
    game::px2dFontData* font = Font();
    g_Window->frame =
        game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(Drawn("Frame", holder), FrameArt(), 0);
    g_Window->titleText = Text("Title", holder, font);
    g_Window->priceText = Text("Price", holder, font);
    g_Window->bodyText = Text("Body", holder, font);
    g_Window->bodyText->SetWrapEnabled(true);
    g_Window->bodyText->get_transform()->set_localPosition(Vector3(0.0f, -0.2f, 0.0f));
    g_Title = System::String::New("Spike Trap");
    g_Body =
        System::String::New("Spikes rise from the floor when a unit steps on them and hurt every unit on the "
                            "cell.\nPlaced on the floor.");
    // The timed Show passes no texts, so they have to be given to the window here. This first
    // layout also leaves the body with the wrap width that ShowBesideEstimates reads as the final
    // one.
    g_Window->ShowText(g_Title, g_Body, true, 0.0f, 0.0f, 0.0f, 1, 1);
    game::px2dCommitQueue::CommitAll();
    if (g_Window->frame->GetDimensions().x <= 0.0f)
        Fail("The tooltip's frame was not sized.");
    // Collecting first clears the garbage of the set-up, because from the next line on the heap
    // can only grow. With collection off, no pause can land in one side's time and skew the ratio.
    pravik_gc_collect();
    GC_disable();
}

void ShowBesideEstimates(benchmark::State& state)
{
    game::px2dTextMesh* title = g_Window->titleText;
    game::px2dTextMesh* body = g_Window->bodyText;
    // Read before the timed work, because the estimates overwrite the body's wrap width.
    const int32_t finalWrap = body->GetWrapWidth();
    float sink = 0.0f;
    RunBeside(
        state, kStretch, kStretch, "estimates_ns", [] { g_Window->Show(1, 1, 0.0f, 0.0f, 0.0f); },
        [&]
        {
            sink += title->GetEstimatedMeshBoundsForString(g_Title).get_size().x;
            // The body is estimated at the measuring wrap first and at the final wrap second, so
            // each round ends with the width it began with and Show finds the body unchanged.
            body->SetWrapWidth(TooltipWindow::kMeasureWidth);
            sink += body->GetEstimatedMeshBoundsForString(g_Body).get_size().x;
            body->SetWrapWidth(finalWrap);
            sink += body->GetEstimatedMeshBoundsForString(g_Body).get_size().y;
        });
    // Using the sum keeps the compiler from dropping the estimates as unused work.
    benchmark::DoNotOptimize(sink);
}
// The fixed iteration count becomes part of the benchmark's reported name, which kRatios spells
// out, so a change to 400 has to be made in both places.
BENCHMARK(ShowBesideEstimates)->UseManualTime()->Iterations(400);

// The goal is an upper limit: if the three estimates take 1,000 ns, Show may take up to 1,300 ns.
// The counter name must match the one given to RunBeside.
const BenchRatio kRatios[] = {
    {"TooltipWindow.Show with auto width vs three bounds estimates of the same texts",
     "ShowBesideEstimates/iterations:400/manual_time", "estimates_ns", 1.3, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    // Undoes the GC_disable at the end of SetUp; the two calls must stay paired.
    GC_enable();
    g_Window = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
