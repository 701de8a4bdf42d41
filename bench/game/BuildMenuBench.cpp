// BuildMenu.Open and Close over a wall cell that takes nine kinds of the
// load-out, its cards reused from the first opening, against the same nine
// ring positions written straight to the cards' transforms, timed beside
// each other in one thread. After the table: the ratio against its goal and
// the managed memory an opening and closing takes once the first opening
// made the cards (goal: none).
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gc/gc.h>
#include <map>
#include <sstream>
#include <string>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/LevelLayout.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/HudController.h"
#include "game/hud/TrapActionButton.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/SpriteFader.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::BuildMenu;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using GameBenchSupport::TilePrefab;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Wall kinds without a direction or a position to pick.
constexpr int32_t kKinds[] = {1, 3, 5, 6, 8, 9, 12, 13, 18};
// Used both as the number of cards the menu must offer and as the number of positions the peer
// writes, so a kind added to kKinds changes both sides together.
constexpr int kKindCount = int(std::size(kKinds));
constexpr int kCyclesForMemory = 200;

// The sample game's documents as text assets of the resources.
class DocumentResources final : public IApplicationPlatform
{
public:
    // Only an exact path matches. An unknown path adds nothing and leaves the caller's array as it
    // was.
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        auto found = byPath.find(path);
        if (found != byPath.end())
            instanceIDs.push_back(found->second);
    }
    // Document path, without the .json ending, to the instance ID of its text asset.
    // PublishDocuments fills it.
    std::map<std::string, int32_t> byPath;
};
DocumentResources g_Resources;

BuildMenu* g_Menu = nullptr;
game::Tile* g_Tile = nullptr;
game::px2dSpriteCollectionData* g_Art = nullptr;
game::px2dFontData* g_Font = nullptr;
// Measured at the end of SetUp, outside the timed runs, and printed by TearDown.
size_t g_BytesPerCycle = 0;

// The stage's clock stands still: every opening is one of the same frame.
double StillClock()
{
    return 0.0;
}
class StillClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return StillClock(); }
};
StillClockTime g_StillClockTime;

// Binary mode keeps the document's bytes as they are on disk, with no line-ending translation. A
// file that cannot be opened leaves the stream failed, which the check after the copy reports.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        Fail("A document of the sample game could not be read.");
    return text.str();
}

// Makes an object with the mesh filter and renderer already on it, ready for Sprite or Text to add
// the drawing component. A null parent leaves it at the root.
GameObject* Drawn(const char* name, GameObject* parent)
{
    auto* made = pravik::New<GameObject>(System::String::New(name));
    if (parent != nullptr)
        made->get_transform()->set_parent(parent->get_transform());
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    return made;
}

game::px2dBaseSprite* Sprite(const char* name, GameObject* parent)
{
    // Starts on record 0 of g_Art, the "plain" quad, so MakeArt must have run first.
    return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(Drawn(name, parent), g_Art, 0);
}

game::px2dTextMesh* Text(const char* name, GameObject* parent)
{
    auto* text = Drawn(name, parent)->AddComponent<game::px2dTextMesh>();
    // g_Font comes from MakeArt as well, so no text can be made before it.
    text->SetFont(g_Font);
    return text;
}

void MakeArt()
{
    auto* holder = pravik::New<GameObject>(System::String::New("art"));
    // The handle keeps the holder alive from here on, and with it the collection and the font that
    // g_Art and g_Font point to.
    pravik_gchandle_new(holder, true);
    g_Art = holder->AddComponent<game::px2dSpriteCollectionData>();
    // The record names matter: "icon" is what PublishDocuments gives each kind as its icon, and
    // "plain" is what MakeMenu gives the card for an empty trap.
    g_Art->spriteRecords =
        pravik::Array<game::px2dSpriteRecord*>::New({QuadRecord("plain", 0.1f), QuadRecord("icon", 0.1f)});
    g_Art->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    g_Art->collectionName = System::String::New("menu art");
    g_Art->formatVersion = 3;
    g_Font = holder->AddComponent<game::px2dFontData>();
    g_Font->lineAdvance = 0.08f;
    g_Font->pixelUnit = Vector2(0.01f, 0.01f);
    g_Font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
    // All glyphs share one size and one step and differ only in their strip of the texture, 1/128
    // wide: glyph 64 runs from 0.5 to 0.5078125.
    for (int i = 0; i < 128; ++i)
    {
        auto* glyph = pravik::New<game::px2dGlyph>();
        glyph->cornerB = Vector3(0.06f, 0.08f, 0);
        glyph->texA = Vector3(float(i) / 128, 0, 0);
        glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
        glyph->stepX = 0.06f;
        g_Font->glyphTable->Data()[i] = glyph;
    }
}

void PublishDocuments()
{
    // The platform goes in before the repository is first asked for below, so that a lookup of a
    // document by path reaches g_Resources.
    SetApplicationPlatform(&g_Resources);
    for (const char* path : game::DataRepository::kDocumentPaths)
    {
        const std::string text =
            ReadText(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / (std::string(path) + ".json"));
        auto* asset = static_cast<::TextAsset*>(CreateObjectOfClass(::TextAsset::kClassID));
        asset->SetName(path);
        asset->SetScript(EngineString(text.data(), text.size()));
        // Registered under the bare path from kDocumentPaths; the .json ending belongs only to the
        // file on disk.
        g_Resources.byPath[path] = asset->GetInstanceID();
    }
    // Asked for only after the loop has registered every document, since an instance made earlier
    // could find some of them absent.
    if (game::DataRepository::get_Instance() == nullptr)
        Fail("The sample game's data did not load.");
    // Every kind of the load-out has a record and a price.
    auto* table = game::DataRepository::GetTrapTable();
    // A kind the documents lack gets a bare record with an empty tier table; one they have is
    // changed in place. The prices follow the kind, from 110 for kind 1 to 280 for kind 18, so the
    // stage's 1000 gold covers each of them.
    for (int32_t kind : kKinds)
    {
        game::TrapInfo* info = nullptr;
        if (!table->TryGetValue(game::TrapType(kind), &info) || info == nullptr)
        {
            info = pravik::New<game::TrapInfo>();
            info->index = game::TrapType(kind);
            info->tiers =
                pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
            table->set_Item(game::TrapType(kind), info);
        }
        info->price = 100 + 10 * kind;
        info->icon = System::String::New("icon");
        // Cleared even on records that came from the documents, so that each kind meets the
        // condition stated at kKinds and none waits on an unlock.
        info->direction = false;
        info->positionInput = false;
        info->unlockCondition = nullptr;
    }
}

void MakeBoard()
{
    auto* library = pravik::New<GameObject>(System::String::New("library"));
    pravik_gchandle_new(library, true);
    // The library and its tile prefabs are in place before Build runs further down. Slots that get
    // no prefab here stay null, so the board's text may use only the kinds filled in.
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    tiles[0] = TilePrefab(0, true, true);
    tiles[1] = TilePrefab(1, false, false);
    tiles[3] = TilePrefab(3, true, true);
    auto* layout =
        pravik::JsonText::Deserialize<game::LevelLayout*>(GameBenchSupport::HallBoardJson(24, 20), "bench");
    auto* boardObject = pravik::New<GameObject>(System::String::New("board"));
    pravik_gchandle_new(boardObject, true);
    game::FieldManager* board = boardObject->AddComponent<game::FieldManager>();
    game::FieldManager::Instance = board;
    // Instance is set before Build, and MakeStage later reads the board's size through it.
    board->Build(layout);
    // A wall of the top row, open floor below it.
    g_Tile = board->GetTile(board->get_Rows() - 1, 5);
    // The offered kinds depend on the cell being a wall, so a change to the hall's layout stops
    // here instead of quietly timing a different menu.
    if (g_Tile == nullptr || g_Tile->type != game::Tile::kWall)
        Fail("The benchmark's board has no wall cell where it expects one.");
}

// Needs the board from MakeBoard, whose size sets up the camera, and the trap records from
// PublishDocuments.
void MakeStage()
{
    auto* data = pravik::New<game::UserDataManager>();
    pravik_gchandle_new(data, true);
    game::UserDataManager::Instance = data;
    auto* loadout = pravik::New<game::UserUnlocks::Loadout>();
    // The load-out holds exactly the kinds of kKinds, which is what lets SetUp expect one card for
    // each.
    for (int32_t kind : kKinds)
        loadout->Add(game::TrapType(kind));
    data->unlocks->SetLoadout(loadout);
    // Static construction is forced first, so that a later first use cannot run it and overwrite
    // the false written on the next line.
    game::GameGlobals::EnsureConstructed();
    game::GameGlobals::progressionLocks = false;

    auto* stage = pravik::New<GameObject>(System::String::New("stage"));
    pravik_gchandle_new(stage, true);
    game::GameFlowManager* flow = stage->AddComponent<game::GameFlowManager>();
    game::GameFlowManager::Instance = flow;
    // The same amount that OpenAndClose passes to Open, so the stage and the menu agree on what
    // the player can pay.
    flow->gold = 1000;
    game::HudController* hud = stage->AddComponent<game::HudController>();
    game::HudController::Instance = hud;
    GameObject* rig = pravik::New<GameObject>(System::String::New("rig"));
    pravik_gchandle_new(rig, true);
    hud->cameraRig = rig->AddComponent<game::FieldCamera>();
    hud->cameraRig->view = pravik::New<GameObject>(System::String::New("view"))->get_transform();
    hud->cameraRig->view->set_parent(rig->get_transform());
    game::FieldManager* board = game::FieldManager::Instance;
    // The board's extent is its cell count times the cell size of 0.24: a side of 24 cells
    // measures 5.76.
    hud->cameraRig->Setup(float(board->get_Columns()) * 0.24f, float(board->get_Rows()) * 0.24f, 0.0f, 0.12f,
                          0.0f, 0.0f);
}

// Builds the menu's hierarchy by hand and fills the references it works through. Sprite and Text
// take their art from MakeArt, so that must come first.
void MakeMenu()
{
    GameObject* root = pravik::New<GameObject>(System::String::New("BuildMenu"));
    pravik_gchandle_new(root, true);
    g_Menu = root->AddComponent<BuildMenu>();
    auto child = [root](const char* name)
    {
        GameObject* made = pravik::New<GameObject>(System::String::New(name));
        made->get_transform()->set_parent(root->get_transform());
        return made;
    };
    g_Menu->anchor = child("Anchor")->get_transform();
    g_Menu->cardRoot = child("Cards")->get_transform();
    g_Menu->arrowRoot = child("Arrows")->get_transform();
    g_Menu->directionArrows = pravik::Array<GameObject*>::New(4);
    for (int i = 0; i < 4; ++i)
    {
        g_Menu->directionArrows->Data()[i] = pravik::New<GameObject>(System::String::New("Arrow"));
        g_Menu->directionArrows->Data()[i]->get_transform()->set_parent(g_Menu->arrowRoot);
    }
    g_Menu->backdrop = Sprite("Backdrop", root);
    g_Menu->ringSprite = Sprite("RingSprite", root);
    game::px2dBaseSprite* shade = Sprite("Fader", root);
    // The fader sits on the shade's own object and is given that same sprite to work on.
    g_Menu->fader = shade->get_gameObject()->AddComponent<game::SpriteFader>();
    g_Menu->fader->sprite = shade;
    GameObject* sell = child("Sell");
    auto* button = sell->AddComponent<game::TrapActionButton>();
    button->icon = Sprite("SellIcon", sell);
    button->secondIcon = Sprite("SellIcon2", sell);
    button->priceText = Text("SellPrice", sell);
    button->secondPriceText = Text("SellPrice2", sell);
    g_Menu->sellOption = button;

    // The card prefab, under a holder that keeps it from waking.
    GameObject* holder = pravik::New<GameObject>(System::String::New("Prefabs"));
    pravik_gchandle_new(holder, true);
    // Switched off before the card is parented and before any component is added to it. With an
    // active holder the prefab's own components would wake, not just those of its copies.
    holder->SetActive(false);
    GameObject* card = pravik::New<GameObject>(System::String::New("card_1"));
    card->get_transform()->set_parent(holder->get_transform());
    auto* shown = card->AddComponent<game::BuildCard>();
    shown->primaryIcon = Sprite("Icon", card);
    shown->secondaryIcon = Sprite("Shadow", card);
    shown->flashSprite = Sprite("Flash", card);
    shown->priceText = Text("Price", card);
    shown->secondPriceText = Text("PriceShadow", card);
    // Must be the name of a record in g_Art; "plain" is its first.
    shown->emptyTrapSpriteName = System::String::New("plain");
    g_Menu->cardPrefab = card;
    // Done last, so the menu's parts were added while their root was still active, and the first
    // Open starts from a hidden menu.
    root->SetActive(false);
}

// One full cycle. The warm-up, the memory count and the timed run all go through it, so they
// measure the same work.
void OpenAndClose()
{
    g_Menu->Open(g_Tile, 1000);
    g_Menu->Close(true);
}

void SetUp()
{
    LoadBenchScriptManager("tavro_build_menu_bench", {"Assembly - Game.dll"});
    // The time manager every stage runs under, so that the menu's clock
    // reads are the game's own.
    SetTimeManagerClock(&g_StillClockTime);
    auto* clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, clock);
    clock->ResetTime(true);
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    // The settings are made from nothing, so Reset gives them their values before the table
    // publishes them and OnLoaded runs.
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);
    // The order is fixed: the menu draws with the art, the stage measures the board, and the trap
    // records must exist before the first opening.
    MakeArt();
    PublishDocuments();
    MakeBoard();
    MakeStage();
    MakeMenu();

    // The first opening makes the cards; it must offer all nine kinds.
    OpenAndClose();
    // Commits what the first opening queued, so that this work does not spill over into the cycles
    // measured later.
    game::px2dCommitQueue::CommitAll();
    // Both counts matter: the offered kinds show that the cell takes the whole load-out, and the
    // cards are what the timed peer indexes from 0 to 8.
    if (g_Menu->offeredKinds->get_Count() != kKindCount || g_Menu->cards->get_Count() != kKindCount)
        Fail("The wall cell does not take the nine kinds of the load-out.");
    if (!TavroEngine::Time::ReadsClocksInPlace())
        Fail("The menu's clock reads do not reach the time manager in place.");
    // A second cycle runs on the reused cards, so anything made only on the first reuse is paid
    // for before the count starts. The collection then clears the garbage of the set-up.
    OpenAndClose();
    game::px2dCommitQueue::CommitAll();
    pravik_gc_collect();

    // With collection off, no collector run falls among the counted cycles. GC_get_total_bytes
    // counts what has been allocated so far and does not drop when memory is freed, so even
    // short-lived garbage shows up in the difference.
    GC_disable();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < kCyclesForMemory; ++i)
        OpenAndClose();
    // Average in whole bytes for one cycle: 3,200 bytes over the 200 cycles would give 16.
    g_BytesPerCycle = (GC_get_total_bytes() - before) / kCyclesForMemory;
    // Pairs with the GC_disable above; the timed runs go on with collection enabled.
    GC_enable();
    pravik_gc_collect();
}

void OpenCloseBesideTransformWrites(benchmark::State& state)
{
    // Transforms and ring positions are looked up before timing starts, so the peer's time holds
    // nothing but the nine writes.
    TavroEngine::Transform* transforms[kKindCount];
    Vector3 positions[kKindCount];
    for (int i = 0; i < kKindCount; ++i)
    {
        transforms[i] = g_Menu->cards->get_Item(i)->get_transform();
        positions[i] = BuildMenu::RingPosition(i, kKindCount);
    }
    RunBeside(
        state, 1, 1, "transform_writes_ns", [] { OpenAndClose(); },
        [&]
        {
            for (int i = 0; i < kKindCount; ++i)
                transforms[i]->set_localPosition(positions[i]);
        });
}
// The fixed iteration count becomes part of the reported name, so a change of 2000 here must also
// be made in the name in kRatios.
BENCHMARK(OpenCloseBesideTransformWrites)->UseManualTime()->Iterations(2000);

const BenchRatio kRatios[] = {
    {"BuildMenu.Open and Close (nine kinds, cards reused) vs the nine ring positions written to transforms",
     "OpenCloseBesideTransformWrites/iterations:2000/manual_time", "transform_writes_ns", 3.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    // Any average of one byte or more prints MISSED. The line only reports and does not stop the
    // run.
    std::printf(
        "  Managed memory per BuildMenu.Open and Close after the first opening: %zu bytes  goal 0  %s\n",
        g_BytesPerCycle, g_BytesPerCycle == 0 ? "MET" : "MISSED");
    // Unhooks g_Resources, so no later lookup goes through it.
    SetApplicationPlatform(nullptr);
    g_Menu = nullptr;
    g_Tile = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), Physics2DStartUp(), Physics2DBindingsStartUp(),
                                 ManagedRuntimeStartUp())
