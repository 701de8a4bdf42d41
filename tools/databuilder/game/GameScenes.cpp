#include "tools/databuilder/game/GameScenes.h"

#include <map>
#include <memory>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/RouteTrail.h"
#include "game/plugins/sound/SoundManager.h"
#include "game/screens/ExpBar.h"
#include "game/screens/StageButton.h"
#include "game/screens/StageSelectScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUICamera.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/units/Unit.h"
#include "game/waves/WaveController.h"
#include "game/windows/OptionsMenu.h"
#include "game/windows/StageWindow.h"
#include "game/windows/TipPagesPanel.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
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
#include "tools/databuilder/game/GameLevelParts.h"
#include "tools/databuilder/game/GamePrefabs.h"
#include "tools/databuilder/game/LiveFile.h"
#include "tools/databuilder/game/MenuWindows.h"
#include "tools/databuilder/game/SceneParts.h"
#include "tools/databuilder/game/StageScene.h"

namespace
{
const std::vector<std::string> kScenePaths = {"Assets/Scenes/Title.tavro", "Assets/Scenes/StageSelect.tavro",
                                              "Assets/Scenes/Stage.tavro", "Assets/Scenes/Demo.tavro"};

// The title and the map: the 320 x 480 screen at 100 pixels a unit.
constexpr float kMenuHalfHeight = 2.4f;
// The layer of the stage buttons, which the main camera picks (the second
// interface layer: the stage's board camera leaves it out).
constexpr int32_t kMapButtonLayer = 22;
// The map's ground, drawn 96 x 54 and shown ten times that (9.6 x 5.4).
constexpr const char* kMapGroundSprite = "map_ground";
constexpr float kMapGroundScale = 10.0f;
constexpr const char* kMapPathSprite = "map_path";
// The ring on the stage played last: the interface's 12-pixel frame shown
// wider than a stage's stone (24 pixels drawn twice).
constexpr float kCurrentStageScale = 5.0f;

::AudioSource& AddSource(LiveFile& level, GameObject& holder, const SampleAssetIndex& assets,
                         const char* clip)
{
    ::AudioSource& source = level.Add<::AudioSource>(holder);
    source.SetPlayOnAwake(false);
    auto found = assets.clipLocals.find(clip);
    if (found != assets.clipLocals.end())
        source.SetClip(&level.StandIn<::AudioClip>(kLevelGlobalAssetsFile, found->second));
    return source;
}

// The title: a cover of the title's colour over its letters, which fades
// away; the letters of the product's name, each a sprite of the title atlas
// on a 2-D body the tap blows away.
bool WriteTitle(const std::string& path, const SampleAssetIndex& assets, const GamePrefabFile& prefabs,
                std::string& error)
{
    game::px2dSpriteCollectionData* letterArt = prefabs.Collection(kTitleAtlas);
    game::px2dSpriteCollectionData* ui = prefabs.Collection(kInterfaceAtlas);
    if (letterArt == nullptr || ui == nullptr)
    {
        error = std::string("the title needs the \"") + kTitleAtlas + "\" and \"" + kInterfaceAtlas +
                "\" atlases";
        return false;
    }
    LiveFile level(LevelExternals());
    level.ReachOutside(prefabs.References(kLevelPrefabFile));
    AddMainCamera(level, kTitleClearColor, kMenuHalfHeight);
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
    int number = 0;
    for (const TitleLetter& place : TitleLetters())
    {
        const std::string name = "Letter " + std::to_string(++number);
        GameObject& letter = level.NewGameObject(name.c_str(), letters.FindTransform());
        letter.FindTransform()->SetLocalPositionNoNotify(Vector3f(place.x, place.y, 0));
        letter.FindTransform()->CopyLocalRotationAndScaleNoNotify(
            Quaternionf::identity, Vector3f(kTitleLetterScale, kTitleLetterScale, 1));
        auto* managed = LiveFile::Managed<TavroEngine::GameObject>(letter);
        GiveRenderers(managed);
        const std::string sprite = std::string("letter-") + place.capital;
        auto* art = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(managed, letterArt,
                                                                         System::String::New(sprite));
        if (art == nullptr)
        {
            error = path + ": no sprite \"" + sprite + "\" in the \"" + kTitleAtlas + "\" atlas";
            return false;
        }
        Rigidbody2D& body = level.Add<Rigidbody2D>(letter);
        title.pieces->Add(LiveFile::Managed<TavroEngine::Rigidbody2D>(body));
        // The box of the letter's own strokes (32 x 40 of its 37 x 45).
        level.Add<BoxCollider2D>(letter).SetSize(Vector2f(0.32f, 0.4f));
    }
    // The cover: the interface's white stretched past any screen's edges,
    // tinted the title's colour and opaque until the intro fades it.
    GameObject& coverObject = level.NewGameObject("Cover");
    coverObject.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -1));
    coverObject.FindTransform()->CopyLocalRotationAndScaleNoNotify(Quaternionf::identity,
                                                                   Vector3f(125.0f, 125.0f, 1));
    auto* coverHolder = LiveFile::Managed<TavroEngine::GameObject>(coverObject);
    GiveRenderers(coverHolder);
    auto* cover =
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(coverHolder, ui, System::String::New("white"));
    if (cover == nullptr)
    {
        error = path + ": no sprite \"white\" in the \"" + kInterfaceAtlas + "\" atlas";
        return false;
    }
    const ColorRGBAf tint = kTitleClearColor.ToFloat();
    cover->SetColor(TavroEngine::Color(tint.r, tint.g, tint.b, 1.0f));
    title.cover = cover;
    level.Adopt(LiveFile::Managed<TavroEngine::GameObject>(letters));
    level.Adopt(coverHolder);
    level.AddRenderSettings();
    return level.Write(path, error);
}

template <class M> M* ManagedObject(Object& object)
{
    return LiveFile::Managed<M>(object);
}

// The map's interface, drawn over it by its own camera at the scale of the
// stage's HUD (a point of the 480 x 270 layout a pixel of that screen): the level bar and
// its level top left, the menu buttons top right, the caption line along
// the bottom, and the windows the map opens (the stage window, the
// options, the tips). Null with the reason.
TavroEngine::GameObject* MakeMapInterface(const GamePrefabFile& prefabs, game::StageSelectScreen& screen,
                                          TavroEngine::GameObject* self, std::string& error)
{
    SceneParts parts(prefabs.Collection(kInterfaceAtlas), prefabs.Collection(kIconAtlas),
                     prefabs.Collection(kBattleAtlas));
    if (parts.Ui() == nullptr || parts.Icons() == nullptr)
    {
        error = std::string("the map's windows need the \"") + kInterfaceAtlas + "\" and \"" + kIconAtlas +
                "\" atlases";
        return nullptr;
    }
    auto* ui = game::WindowPrefabs::MakeChild(nullptr, "Interface");

    // The level bar: the level, the track its marker runs along, the
    // experience within the level under it.
    TavroEngine::GameObject* bar = SceneParts::Part(ui, "Level Bar");
    auto* expBar = bar->AddComponent<game::ExpBar>();
    TavroEngine::GameObject* body = SceneParts::Part(
        bar, "Body", TavroEngine::Vector3(0, LayoutPoint(0, 252).y - game::ExpBar::kRise, 0));
    expBar->body = body->get_transform();
    const float trackMiddle = game::ExpBar::kMarkerLeft + game::ExpBar::kMarkerSpan * 0.5f;
    parts.Panel(
        SceneParts::Part(body, "Track", TavroEngine::Vector3(trackMiddle, game::ExpBar::kMarkerY, 0.01f)),
        "panel", game::ExpBar::kMarkerSpan * 100.0f, 8);
    TavroEngine::GameObject* knob = SceneParts::Part(body, "Marker");
    parts.Picture<game::px2dSprite>(knob, parts.Ui(), "star");
    expBar->marker = knob->get_transform();
    // The level after its caption, with room for a caption of four letters.
    SceneParts::Caption(body, "LevelCaption", TavroEngine::Vector3(-2.32f, game::ExpBar::kMarkerY, -0.01f),
                        "$map.level_short", kTextMiddleLeft);
    screen.levelText =
        SceneParts::Number(body, "Level", TavroEngine::Vector3(-2.04f, game::ExpBar::kMarkerY, -0.01f), "1");
    screen.levelText->SetAnchor(kTextMiddleLeft);
    expBar->texts = pravik::Array<game::px2dTextMesh*>::New(1);
    expBar->texts->Data()[0] = SceneParts::Label(
        body, "Count", TavroEngine::Vector3(trackMiddle, game::ExpBar::kMarkerY - 0.12f, -0.01f));
    screen.levelBar = expBar;
    TavroEngine::GameObject* gain =
        SceneParts::Part(body, "Gain", TavroEngine::Vector3(-0.45f, game::ExpBar::kMarkerY, -0.01f));
    SceneParts::Caption(gain, "Label", TavroEngine::Vector3(0, 0, 0), "$map.exp_gain", kTextMiddleLeft);
    gain->SetActive(false);
    screen.expPanel = gain;
    TavroEngine::GameObject* tip = SceneParts::Part(
        body, "Level Tip", TavroEngine::Vector3(trackMiddle, game::ExpBar::kMarkerY - 0.26f, -0.01f));
    SceneParts::Caption(tip, "Label", TavroEngine::Vector3(0, 0, 0), "$map.level_tip");
    tip->SetActive(false);
    screen.levelTip = tip;

    // The caption line.
    screen.infoText = SceneParts::Caption(ui, "Caption", LayoutPoint(240, 12, -0.01f), "");

    // The menu buttons and their windows.
    parts.TextButton(ui, "Options Button", LayoutPoint(424, 256, -0.01f), 96, 16, self, "OnMenuButton1",
                     "$map.options");
    parts.TextButton(ui, "Tips Button", LayoutPoint(424, 236, -0.01f), 96, 16, self, "OnMenuButton3",
                     "$map.tips");
    screen.stagePanel = MakeStageWindow(parts, ui);
    screen.menuPanel1 = MakeOptionsMenu(parts, ui);
    screen.menuPanel3 = MakeTipsPanel(parts, ui);
    if (!parts.Missing().empty())
    {
        error = parts.Missing();
        return nullptr;
    }
    PrepareDrawnParts(ui, prefabs.Font());
    SetTreeLayer(ui, kInterfaceLayer);
    return ui;
}

// The stage map: its screen over the game's data and the player's progress,
// on its ground, with a button for each stage it shows (a stone with its
// result's marks and its name) and a path from each to the one before it.
bool WriteStageSelect(const std::string& path, const GamePrefabFile& prefabs, std::string& error)
{
    game::px2dSpriteCollectionData* art = prefabs.Collection(kInterfaceAtlas);
    if (art == nullptr)
    {
        error = std::string("the stage map needs the \"") + kInterfaceAtlas + "\" atlas";
        return false;
    }
    std::string missing;
    auto picture = [&](TavroEngine::GameObject* holder, const char* name) -> game::px2dBaseSprite*
    {
        GiveRenderers(holder);
        game::px2dSprite* sprite =
            game::px2dBaseSprite::AttachSprite<game::px2dSprite>(holder, art, System::String::New(name));
        if (sprite == nullptr && missing.empty())
            missing = std::string("no sprite \"") + name + "\" in the \"" + kInterfaceAtlas + "\" atlas";
        return sprite;
    };
    auto child = [](TavroEngine::GameObject* parent, const char* name, float x, float y, float z)
    {
        TavroEngine::GameObject* made = game::WindowPrefabs::MakeChild(parent, name);
        made->get_transform()->set_localPosition(TavroEngine::Vector3(x, y, z));
        return made;
    };

    LiveFile level(LevelExternals());
    level.ReachOutside(prefabs.References(kLevelPrefabFile));
    // The map and its stage buttons through the main camera; its windows
    // over it through a camera of their own, which picks first: a window
    // hides the stages behind it from taps.
    Camera& camera = AddMainCamera(level, kStageSelectClearColor, kMenuHalfHeight);
    camera.SetCullingMask(~(1u << kInterfaceLayer));
    game::px2dUICamera& mapPicker = level.AddBehaviour<game::px2dUICamera>(camera.GetGameObject());
    mapPicker.raycastMask = TavroEngine::LayerMask{int32_t(1u << kMapButtonLayer)};
    GameObject& uiCameraObject = level.NewGameObject("UI Camera");
    uiCameraObject.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -10));
    Camera& uiCamera = level.Add<Camera>(uiCameraObject);
    uiCamera.SetClearFlags(Camera::kClearDepthOnly);
    uiCamera.SetOrthographic(true);
    uiCamera.SetOrthographicSize(kLayoutHeight * 0.005f);
    uiCamera.SetDepth(1);
    uiCamera.SetCullingMask(1u << kInterfaceLayer);
    game::px2dUICamera& uiPicker = level.AddBehaviour<game::px2dUICamera>(uiCameraObject);
    uiPicker.raycastMask = TavroEngine::LayerMask{int32_t(1u << kInterfaceLayer)};
    GameObject& screenObject = level.NewGameObject("Stage Map");
    GameObject& paths = level.NewGameObject("Paths", screenObject.FindTransform());
    GameObject& buttons = level.NewGameObject("Stage Buttons", screenObject.FindTransform());
    paths.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -0.05f));

    // The ground: drawn at a tenth of its size and shown ten times over,
    // past the edges of either screen shape.
    TavroEngine::GameObject* ground =
        child(ManagedObject<TavroEngine::GameObject>(screenObject), "Ground", 0, 0, 1);
    ground->get_transform()->set_localScale(TavroEngine::Vector3(kMapGroundScale, kMapGroundScale, 1));
    picture(ground, kMapGroundSprite);

    // A stage button: a unit square at its stage's map point that hands a
    // tap to the screen, showing its stone, its marks and its name.
    GameObject& templates = AddTemplateHolder(level, screenObject);
    GameObject& buttonObject = level.NewGameObject("Stage Button", templates.FindTransform());
    buttonObject.SetLayer(kMapButtonLayer);
    level.Add<BoxCollider>(buttonObject);
    game::StageButton& button = level.AddBehaviour<game::StageButton>(buttonObject);
    auto* holder = ManagedObject<TavroEngine::GameObject>(buttonObject);
    auto* tap = holder->AddComponent<game::px2dUIItem>();
    tap->SetMessageTarget(holder);
    tap->clickMessage = System::String::New("OnClick");
    // The art is drawn at twice its pixels, the name (which the button
    // shows at its own label scale) under a holder at three times.
    auto doubled = [&](const char* name, float y, float z, const char* sprite)
    {
        TavroEngine::GameObject* part = child(holder, name, 0, y, z);
        part->get_transform()->set_localScale(TavroEngine::Vector3(2, 2, 1));
        return picture(part, sprite);
    };
    doubled("Stone", 0, 0, "stage_node");
    button.runeMarks = pravik::New<System::Collections::Generic::List<game::px2dBaseSprite*>>();
    button.runeMarks->Add(doubled("Runes", 0, -0.01f, "stage_unplayed_main"));
    button.gemMark = doubled("Gems", -0.32f, -0.01f, "stage_gem_0");
    TavroEngine::GameObject* nameHolder = child(holder, "Label", 0, -0.5f, -0.02f);
    nameHolder->get_transform()->set_localScale(TavroEngine::Vector3(3, 3, 1));
    TavroEngine::GameObject* label = child(nameHolder, "Name", 0, 0, 0);
    GiveRenderers(label);
    button.nameText = label->AddComponent<game::px2dTextMesh>();
    PrepareDrawnParts(holder, prefabs.Font());

    // The path between two stages: a strip the screen stretches and turns.
    auto* templateHolder = ManagedObject<TavroEngine::GameObject>(templates);
    TavroEngine::GameObject* pathHolder = child(templateHolder, "Path", 0, 0, 0);
    GiveRenderers(pathHolder);
    auto* strip = game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(
        pathHolder, art, System::String::New(kMapPathSprite));
    if (strip == nullptr)
    {
        error = path + ": no sprite \"" + kMapPathSprite + "\" in the \"" + kInterfaceAtlas + "\" atlas";
        return false;
    }
    strip->SetAnchor(game::px2dSpriteAnchor::Center);
    strip->SetDimensions(TavroEngine::Vector2(4, 4));
    if (!missing.empty())
    {
        error = path + ": " + missing;
        return false;
    }

    game::StageSelectScreen& screen = level.AddBehaviour<game::StageSelectScreen>(screenObject);
    screen.pathParent = LiveFile::Managed<TavroEngine::Transform>(*paths.FindTransform());
    screen.buttonParent = LiveFile::Managed<TavroEngine::Transform>(*buttons.FindTransform());
    screen.stageButtonPrefab = ManagedObject<TavroEngine::GameObject>(buttonObject);
    screen.pathPrefab = pathHolder;

    // On the map itself: the ring on the stage played last and the
    // tutorial's pointer, which follows the first stage's button.
    auto* buttonsHolder = ManagedObject<TavroEngine::GameObject>(buttons);
    // The ring stands around the stage's stone, in front of it.
    TavroEngine::GameObject* marker = child(buttonsHolder, "Current Stage", 0, 0, -0.2f);
    marker->get_transform()->set_localScale(TavroEngine::Vector3(kCurrentStageScale, kCurrentStageScale, 1));
    picture(marker, "frame");
    marker->SetActive(false);
    screen.currentStageMarker = marker;
    TavroEngine::GameObject* pointer =
        child(ManagedObject<TavroEngine::GameObject>(screenObject), "Tutorial Pointer", 0, 0, -0.3f);
    pointer->get_transform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(0, 0, 90));
    pointer->get_transform()->set_localScale(TavroEngine::Vector3(2, 2, 1));
    picture(pointer, "pointer");
    pointer->SetActive(false);
    screen.tutorialPointer = pointer;

    TavroEngine::GameObject* ui =
        MakeMapInterface(prefabs, screen, ManagedObject<TavroEngine::GameObject>(screenObject), error);
    if (ui == nullptr)
    {
        error = path + ": " + error;
        return false;
    }
    // The stage buttons' unlock throws debris; the stage window's stamps
    // and bursts throw sprites.
    AddEffects(level, {});
    // What was made through the game's objects joins the file with them.
    level.Adopt(ground);
    level.Adopt(templateHolder);
    level.Adopt(marker);
    level.Adopt(pointer);
    level.Adopt(ui);
    level.AddRenderSettings();
    return level.Write(path, error);
}

} // namespace

const std::vector<std::string>& GameScenePaths()
{
    return kScenePaths;
}

bool WriteGameLevels(const std::string& folder, const std::string& contentFolder, SampleAssetIndex& assets,
                     std::string& error)
{
    GameBuildManagers managers;
    GamePrefabFile prefabs(managers);
    if (!prefabs.Make(contentFolder, error) || !prefabs.Write(folder, assets, error))
        return false;
    return WriteTitle(folder + "/level0", assets, prefabs, error) &&
           WriteStageSelect(folder + "/level1", prefabs, error) &&
           WriteStageScene(folder + "/level2", prefabs, error) &&
           WriteDemoScene(folder + "/level3", prefabs, error);
}
