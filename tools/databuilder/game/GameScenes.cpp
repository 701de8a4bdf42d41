#include "tools/databuilder/game/GameScenes.h"

#include <map>
#include <memory>

#include "game/battle/board/Tile.h"
#include "game/battle/units/Unit.h"
#include "game/data/board/FieldManager.h"
#include "game/flow/GameFlowManager.h"
#include "game/menus/PrefabLibrary.h"
#include "game/menus/RouteTrail.h"
#include "game/menus/StageButton.h"
#include "game/menus/StageSelectScreen.h"
#include "game/menus/TitleScreen.h"
#include "game/menus/WaveController.h"
#include "game/plugins/sound/SoundManager.h"
#include "game/toolkit2d/ui/px2dButton.h"
#include "managed/engine/animation-audio-physics/AudioSource.h"
#include "managed/engine/animation-audio-physics/Physics2DComponents.h"
#include "managed/engine/math/Transform.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Collections/List.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PersistenceHooks.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tools/databuilder/SampleDataBuilder.h"
#include "tools/databuilder/game/GamePrefabs.h"
#include "tools/databuilder/game/LiveFile.h"

namespace
{
std::vector<std::string> LevelExternals()
{
    return {"sharedassets0.assets", "globalgamemanagers.assets", kSamplePrefabFileName};
}

const std::vector<std::string> kScenePaths = {"Assets/Scenes/Title.tavro", "Assets/Scenes/StageSelect.tavro",
                                              "Assets/Scenes/Stage.tavro"};

// A level's external files, by their index in its list (from 1).
constexpr int32_t kSharedAssetsFile = 1;
constexpr int32_t kGlobalAssetsFile = 2;
constexpr int32_t kPrefabFile = 3;
constexpr uint16_t kMainCameraTag = 5;

// An orthographic camera of the 320 x 480 screen at 100 pixels a unit,
// clearing to the colour, with the scene's listener.
void AddCamera(LiveFile& level, const ColorRGBA& clear)
{
    GameObject& cameraObject = level.NewGameObject("Main Camera", nullptr, kMainCameraTag);
    cameraObject.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -10));
    Camera& camera = level.Add<Camera>(cameraObject);
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(clear.ToFloat());
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.4f);
    level.Add<AudioListener>(cameraObject);
}

::AudioSource& AddSource(LiveFile& level, GameObject& holder, const SampleAssetIndex& assets,
                         const char* clip)
{
    ::AudioSource& source = level.Add<::AudioSource>(holder);
    source.SetPlayOnAwake(false);
    auto found = assets.clipLocals.find(clip);
    if (found != assets.clipLocals.end())
        source.SetClip(&level.StandIn<::AudioClip>(kGlobalAssetsFile, found->second));
    return source;
}

// The title: its letters are boxes of the title's colours side by side, each
// a 2-D body the tap blows away.
bool WriteTitle(const std::string& path, const SampleAssetIndex& assets, std::string& error)
{
    LiveFile level(LevelExternals());
    AddCamera(level, kTitleClearColor);
    GameObject& titleObject = level.NewGameObject("Title");
    game::TitleScreen& title = level.AddBehaviour<game::TitleScreen>(titleObject);
    title.introSound =
        LiveFile::Managed<TavroEngine::AudioSource>(AddSource(level, titleObject, assets, kTitleIntroClip));
    title.tapSound =
        LiveFile::Managed<TavroEngine::AudioSource>(AddSource(level, titleObject, assets, kTitleTapClip));
    title.pieces = pravik::New<System::Collections::Generic::List<TavroEngine::Rigidbody2D*>>();

    // The game's sound manager: made once here, it keeps itself across every
    // later load (a second one, made by a scene loaded again, removes itself).
    GameObject& sounds = level.NewGameObject("Sound Manager");
    level.AddBehaviour<SoundDeck::SoundManager>(sounds);

    GameObject& letters = level.NewGameObject("Letters");
    for (int i = 0; i < kTitleLetterCount; ++i)
    {
        const std::string name = "Letter " + std::to_string(i + 1);
        GameObject& letter = level.NewGameObject(name.c_str(), letters.FindTransform());
        const float x = (float(i) - float(kTitleLetterCount - 1) * 0.5f) * kTitleLetterPitch;
        letter.FindTransform()->SetLocalPositionNoNotify(Vector3f(x, kTitleLetterHeight, 0));
        letter.FindTransform()->CopyLocalRotationAndScaleNoNotify(
            Quaternionf::identity, Vector3f(kTitleLetterSize, kTitleLetterSize, 0.1f));
        level.Add<MeshFilter>(letter).SetSharedMeshID(
            int32_t(kSharedAssetsFile * kLiveFileStride + kSampleCubeMeshLocal));
        MeshRenderer& renderer = level.Add<MeshRenderer>(letter);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAt(int32_t(kSharedAssetsFile * kLiveFileStride + kFirstTitleMaterialLocal + i),
                               0);
        Rigidbody2D& body = level.Add<Rigidbody2D>(letter);
        title.pieces->Add(LiveFile::Managed<TavroEngine::Rigidbody2D>(body));
        level.Add<BoxCollider2D>(letter).SetSize(Vector2f(1, 1));
    }
    level.AddRenderSettings();
    return level.Write(path, error);
}

// An inactive holder of a scene's templates: what is cloned from them lives,
// the templates themselves never wake.
GameObject& AddTemplateHolder(LiveFile& level, GameObject& owner)
{
    GameObject& holder = level.NewGameObject("Templates", owner.FindTransform());
    holder.SetActive(false);
    return holder;
}

template <class M> M* ManagedObject(Object& object)
{
    return LiveFile::Managed<M>(object);
}

// The stage map: its screen over the game's data and the player's progress,
// with a tappable button for each stage it shows.
bool WriteStageSelect(const std::string& path, std::string& error)
{
    LiveFile level(LevelExternals());
    AddCamera(level, kStageSelectClearColor);
    GameObject& screenObject = level.NewGameObject("Stage Map");
    GameObject& paths = level.NewGameObject("Paths", screenObject.FindTransform());
    GameObject& buttons = level.NewGameObject("Stage Buttons", screenObject.FindTransform());

    // A stage button: a unit square at its stage's map point that hands a
    // tap to the screen.
    GameObject& templates = AddTemplateHolder(level, screenObject);
    GameObject& buttonObject = level.NewGameObject("Stage Button", templates.FindTransform());
    level.Add<BoxCollider>(buttonObject);
    level.AddBehaviour<game::StageButton>(buttonObject);
    game::px2dButton& tap = level.AddBehaviour<game::px2dButton>(buttonObject);
    tap.messageTarget = ManagedObject<TavroEngine::GameObject>(buttonObject);
    tap.messageName = System::String::New("OnClick");

    game::StageSelectScreen& screen = level.AddBehaviour<game::StageSelectScreen>(screenObject);
    screen.pathParent = LiveFile::Managed<TavroEngine::Transform>(*paths.FindTransform());
    screen.buttonParent = LiveFile::Managed<TavroEngine::Transform>(*buttons.FindTransform());
    screen.stageButtonPrefab = ManagedObject<TavroEngine::GameObject>(buttonObject);
    level.AddRenderSettings();
    return level.Write(path, error);
}

// Tile kinds the board text names, with who may walk them.
struct TileKind
{
    int32_t kind;
    bool ground;
    bool flying;
};
constexpr TileKind kTileKinds[] = {
    {game::Tile::kFloor, true, true},        {game::Tile::kWall, false, false},
    {game::Tile::kAbyss, false, true},       {game::Tile::kExitGround, true, true},
    {game::Tile::kObstacle, false, false},   {game::Tile::kRail, true, true},
    {game::Tile::kSpikedWall, false, false},
};
constexpr int32_t kTileKindCount = 10;

// The invaders of the game's entity table, by kind; the third one flies.
constexpr int32_t kUnitKindCount = 5;
constexpr int32_t kFlyingUnitKind = 2;
constexpr float kUnitRadius = 0.12f;
constexpr int32_t kOrientedPieceWidths = 2;
constexpr int32_t kDecorationTypeCount = 3;

// The stage: the flow manager over the board, the wave controller and the
// prefab library with the board's tiles, the invaders and the route trails.
bool WriteStage(const std::string& path, std::string& error)
{
    using Prefabs = game::PrefabLibrary::Prefabs;
    LiveFile level(LevelExternals());
    AddCamera(level, kStageClearColor);

    GameObject& libraryObject = level.NewGameObject("Prefab Library");
    GameObject& templates = AddTemplateHolder(level, libraryObject);
    auto* tilePrefabs = Prefabs::New(kTileKindCount);
    for (const TileKind& kind : kTileKinds)
    {
        const std::string name = "Tile " + std::to_string(kind.kind);
        GameObject& tileObject = level.NewGameObject(name.c_str(), templates.FindTransform());
        // An exit hides its picture as it starts.
        if (kind.kind == game::Tile::kExitGround)
            level.Add<MeshRenderer>(tileObject);
        game::Tile& tile = level.AddBehaviour<game::Tile>(tileObject);
        tile.type = kind.kind;
        tile.walkable = kind.ground;
        tile.walkableFlying = kind.flying;
        tile.isPit = kind.kind == game::Tile::kAbyss;
        tilePrefabs->Data()[kind.kind] = ManagedObject<TavroEngine::GameObject>(tileObject);
    }
    auto* unitPrefabs = Prefabs::New(kUnitKindCount);
    for (int32_t kind = 0; kind < kUnitKindCount; ++kind)
    {
        const std::string name = "Unit " + std::to_string(kind);
        GameObject& unitObject = level.NewGameObject(name.c_str(), templates.FindTransform());
        // The board is seen from above: nothing falls.
        level.Add<Rigidbody2D>(unitObject).SetGravityScale(0);
        level.Add<CircleCollider2D>(unitObject).SetRadius(kUnitRadius);
        game::Unit& unit = level.AddBehaviour<game::Unit>(unitObject);
        unit.kind = kind;
        unit.side = 1;
        if (kind == kFlyingUnitKind)
            unit.baseHeight = 0.5f;
        unitPrefabs->Data()[kind] = ManagedObject<TavroEngine::GameObject>(unitObject);
    }
    auto* trailPrefabs = Prefabs::New(game::PrefabLibrary::kTrailCount);
    for (int32_t i = 0; i < game::PrefabLibrary::kTrailCount; ++i)
    {
        const std::string name = "Route Trail " + std::to_string(i);
        GameObject& trailObject = level.NewGameObject(name.c_str(), templates.FindTransform());
        level.AddBehaviour<game::RouteTrail>(trailObject);
        trailPrefabs->Data()[i] = ManagedObject<TavroEngine::GameObject>(trailObject);
    }
    // The board's pictures are still to come: the pieces and decorations
    // stand as bare objects where the layout puts them.
    auto bare = [&](const char* name, int32_t count)
    {
        auto* prefabs = Prefabs::New(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string named = name + std::string(" ") + std::to_string(i);
            prefabs->Data()[i] = ManagedObject<TavroEngine::GameObject>(
                level.NewGameObject(named.c_str(), templates.FindTransform()));
        }
        return prefabs;
    };
    auto* piecePrefabs = bare("Piece", kOrientedPieceWidths);
    auto* decorationPrefabs = bare("Decoration", kDecorationTypeCount);
    game::PrefabLibrary& library = level.AddBehaviour<game::PrefabLibrary>(libraryObject);
    library.orientedPiecePrefabs = piecePrefabs;
    library.decorationPrefabs = decorationPrefabs;
    library.tilePrefabs = tilePrefabs;
    library.unitPrefabs = unitPrefabs;
    library.trailPrefabs = trailPrefabs;

    GameObject& boardObject = level.NewGameObject("Board");
    auto part = [&](const char* name)
    {
        GameObject& holder = level.NewGameObject(name, boardObject.FindTransform());
        return ManagedObject<TavroEngine::Transform>(*holder.FindTransform());
    };
    TavroEngine::Transform* tiles = part("Tiles");
    TavroEngine::Transform* traps = part("Traps");
    TavroEngine::Transform* decorations = part("Decorations");
    TavroEngine::Transform* overlays = part("Overlays");
    game::FieldManager& board = level.AddBehaviour<game::FieldManager>(boardObject);
    board.tileParent = tiles;
    board.trapParent = traps;
    board.decorationParent = decorations;
    board.overlayParent = overlays;

    // The wave controller binds itself to the flow manager that starts it.
    GameObject& flowObject = level.NewGameObject("Game Flow");
    game::WaveController& waves = level.AddBehaviour<game::WaveController>(flowObject);
    waves.field = &board;
    game::GameFlowManager& flow = level.AddBehaviour<game::GameFlowManager>(flowObject);
    flow.board = &board;
    flow.waveController = &waves;

    level.AddRenderSettings();
    return level.Write(path, error);
}
} // namespace

const std::vector<std::string>& GameScenePaths()
{
    return kScenePaths;
}

bool WriteGameLevels(const std::string& folder, SampleAssetIndex& assets, std::string& error)
{
    GameBuildManagers managers;
    GamePrefabFile prefabs(managers);
    if (!prefabs.Make(error) || !prefabs.Write(folder, assets, error))
        return false;
    return WriteTitle(folder + "/level0", assets, error) && WriteStageSelect(folder + "/level1", error) &&
           WriteStage(folder + "/level2", error);
}
