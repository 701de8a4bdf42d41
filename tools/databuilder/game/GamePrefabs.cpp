#include "tools/databuilder/game/GamePrefabs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/MarkerView.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dRuntimeFontBuilder.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialPrefabs.h"
#include "game/tutorial/TutorialSpotlight.h"
#include "game/tutorial/TutorialTextBox.h"
#include "game/tutorial/TutorialWindow.h"
#include "game/windows/AchievementToastPopup.h"
#include "game/windows/LevelUpWindow.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Sprite.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/game/BridgeSettings.h"

namespace
{
using System::String;
using Go = TavroEngine::GameObject;
using TavroEngine::Vector3;

// The sprite shader's texture property, where a collection's atlas goes.
constexpr const char* kAtlasProperty = "_MainTex";

bool ReadFile(const std::string& path, std::string& bytes, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read)
        error = "cannot read " + path;
    return read;
}

// The sprite of the part at the path under the root (the root itself for
// an empty path) shows the named sprite of its collection.
void Art(Go* root, const char* path, const char* sprite)
{
    TavroEngine::Transform* part = root->get_transform();
    if (path[0] != '\0')
        part = part->Find(String::New(path));
    if (part == nullptr)
        return;
    if (auto* shown = part->get_gameObject()->GetComponent<game::px2dBaseSprite>())
        shown->SetSpriteByName(String::New(sprite));
}

// A sliced panel behind a text: as wide and as tall as its wrapped lines,
// with a margin, in layout points (100 a unit); centred on the text, as the
// text's own bounds are.
constexpr float kPanelMargin = 24.0f;
void SizePanelToText(game::px2dSlicedSprite* panel, game::px2dTextMesh* label)
{
    const TavroEngine::Bounds bounds = label->GetEstimatedMeshBoundsForString(label->GetText());
    const TavroEngine::Vector3 centre = bounds.get_center(), extents = bounds.get_extents();
    panel->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
    panel->SetDimensions(
        TavroEngine::Vector2(extents.x * 200.0f + kPanelMargin, extents.y * 200.0f + kPanelMargin));
    // The panel and the text share their parent: the panel stands where the
    // text's lines do.
    const Vector3 text = label->get_transform()->get_localPosition();
    TavroEngine::Transform* back = panel->get_transform();
    back->set_localPosition(Vector3(text.x + centre.x, text.y + centre.y, back->get_localPosition().z));
}

// A pop-up's button plate, in points: room for its longest label.
constexpr float kPopupButtonWidth = 100.0f;
constexpr float kPopupButtonHeight = 16.0f;

// A pop-up's look where its maker leaves it bare: each button on a plate of
// its tap area's size behind its label; the icon pop-up on a panel of the
// plain one's size, its title above the caption and the icon (which is one
// of the game's icons) between them and the button.
void DressPopup(Go* popup, bool icon, game::px2dSpriteCollectionData* ui,
                game::px2dSpriteCollectionData* icons)
{
    auto* spawner = popup->GetComponent<game::PopupSpawner>();
    // The plain pop-up's own panel is cut at the atlas panel's border, as
    // every other panel is: cut inside it, the border's inner edge would
    // be stretched over the whole window.
    if (auto* own = popup->GetComponent<game::px2dSlicedSprite>())
        own->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
    for (uint32_t i = 0; i < spawner->buttons->Length(); ++i)
    {
        Go* button = (*spawner->buttons)[i];
        Go* plate = game::WindowPrefabs::MakeChild(button, "Plate");
        plate->get_transform()->set_localPosition(Vector3(0, 0, 0.005f));
        auto* art = game::WindowPrefabs::AddSprite<game::px2dSlicedSprite>(plate, ui);
        art->SetSpriteByName(String::New("button"));
        art->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
        art->SetDimensions(TavroEngine::Vector2(kPopupButtonWidth, kPopupButtonHeight));
        (*spawner->buttonLabels)[i]->get_transform()->set_localPosition(Vector3(0, 0, -0.005f));
    }
    if (!icon)
        return;
    Go* back = game::WindowPrefabs::MakeChild(popup, "Background");
    back->get_transform()->set_localPosition(Vector3(0, 0, 0.01f));
    auto* panel = game::WindowPrefabs::AddSprite<game::px2dSlicedSprite>(back, ui);
    panel->SetSpriteByName(String::New("panel"));
    panel->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
    panel->SetDimensions(TavroEngine::Vector2(float(game::PopupSpawner::kMinWidth),
                                              float(game::PopupSpawner::kLaidOutHeight) + 40.0f));
    spawner->messageText->get_transform()->set_localPosition(Vector3(0, 0.5f, -0.01f));
    spawner->captionText->get_transform()->set_localPosition(Vector3(0, 0.36f, -0.01f));
    spawner->iconSprite->get_transform()->set_localPosition(Vector3(0, 0.0f, -0.01f));
    spawner->iconSprite->get_transform()->set_localScale(Vector3(1.5f, 1.5f, 1));
    if (icons != nullptr)
        spawner->iconSprite->SetSpriteFrom(icons, 0);
}

// The curtain's doors, each 4.4 units wide and 5 tall: shut, they meet in
// the middle and cover the widest view a scene shows (the map's 8.5 x 4.8
// units on a 16:9 screen, the stage's 4.8 x 2.7); open, each lies wholly
// outside it. They stand before everything of every scene (the HUD's
// windows stand at most 5 before the screen's plane) and behind the hooks,
// which fly at 9.9, just before the cameras at 10: a sprite's bounds lie a
// hundredth of its sorting order nearer still, so the curtain's order stays
// small enough to keep them in view, and above the HUD's own.
constexpr float kDoorWidth = 4.4f;
constexpr float kDoorHeight = 5.0f;
constexpr float kOpenDoorGap = 4.3f;
constexpr float kCurtainDepth = -9.5f;
constexpr int32_t kCurtainOrder = 8;

void DressCurtain(Go* curtain, game::px2dSpriteCollectionData* ui)
{
    auto* transition = curtain->GetComponent<game::SceneTransition>();
    curtain->get_transform()->set_localPosition(Vector3(0, 0, kCurtainDepth));
    transition->leftClosedPosition = TavroEngine::Vector2(-kDoorWidth * 0.5f, 0);
    transition->rightClosedPosition = TavroEngine::Vector2(kDoorWidth * 0.5f, 0);
    transition->leftOpenPosition = TavroEngine::Vector2(-kDoorWidth * 0.5f - kOpenDoorGap, 0);
    transition->rightOpenPosition = TavroEngine::Vector2(kDoorWidth * 0.5f + kOpenDoorGap, 0);
    auto tiled = [&](Go* door, const char* name, const char* sprite, Vector3 at, float width, float height)
    {
        Go* part = game::WindowPrefabs::MakeChild(door, name);
        part->get_transform()->set_localPosition(at);
        GiveRenderers(part);
        auto* art = game::WindowPrefabs::AddSprite<game::px2dTiledSprite>(part, ui);
        art->SetSpriteByName(String::New(sprite));
        art->SetAnchor(game::px2dSpriteAnchor::Center);
        art->SetDimensions(TavroEngine::Vector2(width, height));
        art->SetSortingOrder(kCurtainOrder);
    };
    for (TavroEngine::Component* side : {transition->leftDoor, transition->rightDoor})
    {
        Go* door = side->get_gameObject();
        // The door's own sprite stays unseen: its parts draw it.
        GiveRenderers(door);
        door->GetComponent<TavroEngine::Renderer>()->set_enabled(false);
        // Toward the middle, where the doors meet.
        const float inward = side == transition->leftDoor ? 1.0f : -1.0f;
        const float edge = inward * kDoorWidth * 0.5f;
        tiled(door, "Planks", "door_planks", Vector3(0, 0, 0), kDoorWidth * 100.0f, kDoorHeight * 100.0f);
        tiled(door, "Upper Band", "door_band", Vector3(0, 0.8f, -0.01f), kDoorWidth * 100.0f, 16.0f);
        tiled(door, "Lower Band", "door_band", Vector3(0, -0.8f, -0.01f), kDoorWidth * 100.0f, 16.0f);
        tiled(door, "Edge", "door_edge", Vector3(edge - inward * 0.06f, 0, -0.02f), 12.0f,
              kDoorHeight * 100.0f);
        Go* ring = game::WindowPrefabs::MakeChild(door, "Ring");
        ring->get_transform()->set_localPosition(Vector3(edge - inward * 0.3f, 0, -0.03f));
        GiveRenderers(ring);
        auto* knocker = game::WindowPrefabs::AddSprite<game::px2dSprite>(ring, ui);
        knocker->SetSpriteByName(String::New("door_ring"));
        knocker->SetSortingOrder(kCurtainOrder);
    }
    // The hook's head and its rope, which its flight stretches and turns.
    Go* hook = transition->hookPrefab;
    auto* rope = hook->GetComponent<game::DoorHook>()->rope;
    GiveRenderers(rope->get_gameObject());
    rope->SetSpriteByName(String::New("door_rope"));
    rope->SetAnchor(game::px2dSpriteAnchor::Center);
    rope->SetSortingOrder(kCurtainOrder);
    Go* head = hook->GetComponent<game::DoorHook>()->hookHead->get_gameObject();
    GiveRenderers(head);
    auto* claws = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(head, ui, String::New("door_hook"));
    if (claws != nullptr)
        claws->SetSortingOrder(kCurtainOrder);
}

// Every UI item of the tree is tapped through a box of its size (0.01
// units a layout pixel): the touch interface's picks find colliders.
void AddTapAreas(Go* root, float width, float height)
{
    auto* items = root->GetComponentsInChildren<game::px2dUIItem>(true);
    for (game::px2dUIItem* item : *items)
    {
        Go* holder = item->get_gameObject();
        if (holder->GetComponent<TavroEngine::Collider>() != nullptr)
            continue;
        auto* box = holder->AddComponent<TavroEngine::BoxCollider>();
        box->set_size(Vector3(width, height, 0.1f));
    }
}

// A stored collection's build key names its build. A collection made at run
// time draws one at random; the builder takes it from the atlas's
// description, so that one atlas always stores the same file and a changed
// one still makes a tile map built from the old one build afresh. Within
// the drawn keys' range, 0 to 2147483646.
int32_t BuildKeyOf(const std::string& description)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : description)
        hash = (hash ^ c) * 16777619u;
    hash &= 0x7fffffffu;
    return int32_t(hash == 0x7fffffffu ? hash - 1 : hash);
}
} // namespace

GameBuildManagers::GameBuildManagers()
    : m_PreviousScripts(GetManagerPtrFromTable(kManagerPravikManager)),
      m_PreviousShaders(GetManagerPtrFromTable(kManagerScriptMapper))
{
    m_Scripts = static_cast<PravikManager*>(CreateObjectOfClass(PravikManager::kClassID));
    for (const char* assembly : kSampleScriptAssemblies)
        m_Scripts->GetAssemblyNames().push_back(EngineString(assembly));
    SetManagerPtrInTable(kManagerPravikManager, m_Scripts);
    m_Scripts->OnLoaded(0);
    m_SpriteShader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    m_SpriteShader->SetName(kSampleSpriteShaderName);
    m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    m_Shaders->AddShader(m_SpriteShader, EngineString(kSampleSpriteShaderName));
    SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
}

GameBuildManagers::~GameBuildManagers()
{
    SetManagerPtrInTable(kManagerScriptMapper, m_PreviousShaders);
    SetManagerPtrInTable(kManagerPravikManager, m_PreviousScripts);
    DestroyObjectWithChecks(m_Shaders, true);
    DestroyObjectWithChecks(m_SpriteShader, true);
    DestroyObjectWithChecks(m_Scripts, true);
}

GamePrefabFile::GamePrefabFile(GameBuildManagers& managers)
    : m_Managers(managers), m_File({"globalgamemanagers.assets", kSampleDefaultResourcesPath})
{
    m_File.ReachOutside({{managers.SpriteShader().GetInstanceID(),
                          FileAndPathID{kGlobalAssetsFile, kSampleSpriteShaderLocal}}});
}

game::px2dSpriteCollectionData* GamePrefabFile::Collection(const std::string& stem) const
{
    auto found = m_Collections.find(stem);
    return found != m_Collections.end() ? found->second : nullptr;
}

Texture2D* GamePrefabFile::StoreTexture(const std::string& path, const std::string& name, std::string& error)
{
    std::string picture;
    if (!ReadFile(path, picture, error))
        return nullptr;
    auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    texture->SetName(name.c_str());
    if (!LoadImageIntoTexture(*texture, reinterpret_cast<const uint8_t*>(picture.data()), picture.size(),
                              false, false))
    {
        DestroyObjectWithChecks(texture, true);
        error = path + ": not a picture";
        return nullptr;
    }
    m_File.AdoptObject(*texture);
    return texture;
}

void GamePrefabFile::StoreMaterial(TavroEngine::Material* managed, Texture2D& texture)
{
    auto& material = *static_cast<Material*>(managed->GetCachedPtr().m_value);
    int32_t mainTexture = FastPropertyName::kNotInitialized;
    FastPropertyName::Init(mainTexture, kAtlasProperty);
    TavroTexEnv atlas;
    atlas.m_Texture.SetInstanceID(texture.GetInstanceID());
    material.GetSavedProperties().m_TexEnvs[mainTexture] = atlas;
    m_File.AdoptObject(material);
}

bool GamePrefabFile::MakeCollection(const std::string& stem, std::string& error)
{
    std::string description;
    if (!ReadFile(SampleAtlasPath(stem, ".txt"), description, error))
        return false;
    Texture2D* texture = StoreTexture(SampleAtlasPath(stem, ".png"), stem + " atlas", error);
    if (texture == nullptr)
        return false;
    auto* collection = game::px2dRuntimeCollectionBuilder::BuildFromDescription(
        game::px2dPixelScaleSettings::Default(), String::New(description),
        LiveFile::Managed<TavroEngine::Texture>(*texture));
    if (collection == nullptr)
    {
        error = SampleAtlasPath(stem, ".txt") + ": the sprite collection was refused";
        return false;
    }
    // Stored like an authored collection: nothing of it is made at run time.
    collection->SetCreatedAtRuntime(false);
    collection->buildKey = BuildKeyOf(description);
    collection->collectionName = String::New(stem);
    collection->get_gameObject()->set_name(String::New(stem + " sprites"));
    m_File.Adopt(collection->get_gameObject());
    StoreMaterial(collection->primaryMaterial, *texture);
    m_Collections[stem] = collection;
    return true;
}

bool GamePrefabFile::MakeFont(const std::string& stem, std::string& error)
{
    std::string description;
    if (!ReadFile(SampleFontPath(stem, ".txt"), description, error))
        return false;
    Texture2D* texture = StoreTexture(SampleFontPath(stem, ".png"), stem + " font atlas", error);
    if (texture == nullptr)
        return false;
    // A font pixel is a layout point: 0.01 units, as the sprites' pixels.
    m_Font = game::px2dRuntimeFontBuilder::BuildFromDescription(
        String::New(description), LiveFile::Managed<TavroEngine::Texture>(*texture), 0.01f);
    if (m_Font == nullptr)
    {
        error = SampleFontPath(stem, ".txt") + ": the font was refused";
        return false;
    }
    m_Font->get_gameObject()->set_name(String::New(stem + " font"));
    m_File.Adopt(m_Font->get_gameObject());
    StoreMaterial(m_Font->baseMaterial, *texture);
    return true;
}

void SetTreeLayer(TavroEngine::GameObject* root, int32_t layer)
{
    root->set_layer(layer);
    TavroEngine::Transform* transform = root->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetTreeLayer(transform->GetChild(i)->get_gameObject(), layer);
}

namespace
{
// A tutorial page's text lines break inside the window's panel.
constexpr int32_t kPageWrapWidth = 300;
// In front of every window of the stage's HUD, the tutorial's text boxes (8
// before the screen's plane) included; the HUD camera stands 10 before it.
constexpr float kPopupDepth = -9.0f;
} // namespace

void GiveRenderers(TavroEngine::GameObject* holder)
{
    if (holder->GetComponent<TavroEngine::MeshFilter>() == nullptr)
        holder->AddComponent<TavroEngine::MeshFilter>();
    if (holder->GetComponent<TavroEngine::MeshRenderer>() == nullptr)
        holder->AddComponent<TavroEngine::MeshRenderer>();
}

void PrepareDrawnParts(TavroEngine::GameObject* root, game::px2dFontData* font)
{
    for (game::px2dTextMesh* text : *root->GetComponentsInChildren<game::px2dTextMesh>(true))
    {
        if (font != nullptr && text->GetFont() == nullptr)
            text->SetFont(font);
        if (text->GetCharacterLimit() == kDefaultCharacterLimit)
            text->SetCharacterLimit(kLabelCharacterLimit);
        if (text->GetAnchor() == int32_t(game::px2dSpriteAnchor::TopLeft))
            text->SetAnchor(int32_t(game::px2dSpriteAnchor::Center));
    }
    for (game::px2dSlicedSprite* panel : *root->GetComponentsInChildren<game::px2dSlicedSprite>(true))
        if (panel->GetAnchor() == game::px2dSpriteAnchor::BottomLeft)
            panel->SetAnchor(game::px2dSpriteAnchor::Center);
}

void GiveDrawnPartsRenderers(TavroEngine::GameObject* root)
{
    for (game::px2dBaseSprite* sprite : *root->GetComponentsInChildren<game::px2dBaseSprite>(true))
        GiveRenderers(sprite->get_gameObject());
    for (game::px2dTextMesh* text : *root->GetComponentsInChildren<game::px2dTextMesh>(true))
        GiveRenderers(text->get_gameObject());
}

void GamePrefabFile::GiveSpriteRenderersTheirMaterial(TavroEngine::GameObject* root)
{
    // A sprite renderer added here has no material: it draws through the
    // engine's default sprite material, as one made at run time does.
    for (TavroEngine::SpriteRenderer* drawn :
         *root->GetComponentsInChildren<TavroEngine::SpriteRenderer>(true))
    {
        auto* renderer = static_cast<Renderer*>(drawn->GetCachedPtr().m_value);
        if (renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0).instanceID != 0)
            continue;
        auto& standIn = m_File.StandIn<Material>(kDefaultResourcesFile, kSampleDefaultSpriteMaterialLocal);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAt(standIn.GetInstanceID(), 0);
    }
}

void GamePrefabFile::AddPrefab(const char* path, TavroEngine::GameObject* root, bool interface)
{
    GiveDrawnPartsRenderers(root);
    PrepareDrawnParts(root, m_Font);
    GiveSpriteRenderersTheirMaterial(root);
    if (interface)
        SetTreeLayer(root, kInterfaceLayer);
    m_Resources.emplace_back(path, m_File.Adopt(root));
}

void GamePrefabFile::Keep(TavroEngine::GameObject* root)
{
    GiveDrawnPartsRenderers(root);
    PrepareDrawnParts(root, m_Font);
    GiveSpriteRenderersTheirMaterial(root);
    SetTreeLayer(root, kInterfaceLayer);
    m_File.Adopt(root);
}

bool GamePrefabFile::Make(const std::string& contentFolder, std::string& error)
{
    for (const std::string& stem : SampleAtlasStems())
        if (!MakeCollection(stem, error))
            return false;
    const std::vector<std::string> fonts = SampleFontStems();
    if (fonts.empty())
    {
        error = "no font was drawn for the labels";
        return false;
    }
    if (!MakeFont(fonts.front(), error))
        return false;
    game::px2dSpriteCollectionData* ui = Collection(kInterfaceAtlas);
    if (ui == nullptr)
    {
        error = std::string("no \"") + kInterfaceAtlas + "\" atlas was drawn";
        return false;
    }

    for (bool icon : {false, true})
    {
        Go* popup = game::WindowPrefabs::MakePopup(icon, ui);
        // A pop-up keeps its own place under its parent, or in the world
        // without one: 7 before the plane of the screens, in front of the
        // stage's windows (a result's announcements among them) and of the
        // tutorial's overlay (6 before it), whose skip it asks about.
        popup->get_transform()->set_localPosition(Vector3(0, 0, kPopupDepth));
        Art(popup, "", "panel");
        DressPopup(popup, icon, ui, Collection(kIconAtlas));
        AddTapAreas(popup, kPopupButtonWidth * 0.01f, kPopupButtonHeight * 0.01f);
        AddPrefab(icon ? game::PopupSpawner::kIconPopupPrefabPath : game::PopupSpawner::kPopupPrefabPath,
                  popup);
    }
    Go* curtain = game::WindowPrefabs::MakeSceneTransition(ui);
    DressCurtain(curtain, ui);
    AddPrefab(game::SceneTransition::kPrefabPath, curtain);
    Go* fader = game::WindowPrefabs::MakeSceneFader(ui);
    Art(fader, "Black", "black");
    // The 8-pixel black is stretched past any screen's edges so a fade hides it all.
    fader->get_transform()->Find(String::New("Black"))->set_localScale(Vector3(125.0f, 125.0f, 1.0f));
    AddPrefab(game::SceneFader::kPrefabPath, fader);
    Go* levelUp = game::WindowPrefabs::MakeLevelUpWindow(ui);
    Art(levelUp, "Body/Background", "panel");
    AddTapAreas(levelUp, 0.3f, 0.15f);
    Keep(levelUp->GetComponent<game::LevelUpWindow>()->rowPrefab);
    AddPrefab(game::LevelUpWindow::kPrefabPath, levelUp);

    Go* frame = game::TutorialPrefabs::MakeFrame(ui);
    Art(frame, "", "frame");
    Go* pointer = game::TutorialPrefabs::MakePointer(ui);
    Art(pointer, "", "pointer");
    Keep(frame);
    Keep(pointer);
    AddPrefab(game::TutorialSpotlight::kPrefabPath, game::TutorialPrefabs::MakeSpotlight(frame, pointer));
    Go* box = game::TutorialPrefabs::MakeTextBox(ui);
    Art(box, "Background", "panel");
    AddPrefab(game::TutorialTextBox::kPrefabPath, box);
    // The window's pages, by the window's index: the steps 19, 20 and 18,
    // then the upgrade window, the battle view and the upgrade level.
    static constexpr const char* kPageTexts[game::TutorialWindow::kPageCount] = {
        "Some invaders fly over the traps on the floor: only the traps that shoot reach them.",
        "Between the waves you can sell traps and build others where the invaders pass.",
        "New invaders are coming. Watch their health bars as they cross your traps.",
        "Research makes every trap of a kind stronger: spend your points here.",
        "Between the waves the view pulls back over the whole crypt: plan the next wave.",
        "This trap reached level five: its next tier is open.",
    };
    auto* pages = pravik::Array<Go*>::New(game::TutorialWindow::kPageCount);
    for (int32_t i = 0; i < game::TutorialWindow::kPageCount; ++i)
    {
        Go* page = game::WindowPrefabs::MakeChild(nullptr, ("Page " + std::to_string(i + 1)).c_str());
        page->get_transform()->set_localPosition(Vector3(0, 0.1f, -0.05f));
        // The page's panel lies behind its text and is sized to it once the
        // text has its font: the wrap width and the text's height, with a
        // margin all round.
        Go* back = game::WindowPrefabs::MakeChild(page, "Background");
        back->get_transform()->set_localPosition(Vector3(0, 0, 0.05f));
        auto* panel = game::WindowPrefabs::AddSprite<game::px2dSlicedSprite>(back, ui);
        panel->SetSpriteByName(String::New("panel"));
        // On the page's own point: a child keeps its place in the world as it
        // is parented, and the page has moved.
        Go* text = game::WindowPrefabs::MakeChild(page, "Text");
        text->get_transform()->set_localPosition(Vector3(0, 0, 0));
        GiveRenderers(text);
        // The wrap first: the text is formatted into its lines as it is set.
        auto* label = text->AddComponent<game::px2dTextMesh>();
        label->SetWrapWidth(kPageWrapWidth);
        label->SetWrapEnabled(true);
        label->SetText(String::New(kPageTexts[i]));
        Keep(page);
        SizePanelToText(panel, label);
        pages->Data()[i] = page;
    }
    Go* window = game::TutorialPrefabs::MakeWindow(pages, ui);
    Art(window, "", "panel");
    AddTapAreas(window, 4.8f, 2.7f);
    AddPrefab(game::TutorialController::kWindowPrefabPath, window);

    // A pooled sprite particle: a dot the effects tint.
    Go* particle = game::WindowPrefabs::MakeChild(nullptr, "SpriteParticle");
    auto* dot = game::WindowPrefabs::AddSprite<game::px2dSprite>(particle, ui);
    dot->SetSpriteByName(String::New("dot"));
    particle->AddComponent<game::SpriteParticle>()->sprite = dot;
    AddPrefab(game::SpriteParticlePool::kPrefabPath, particle, false);

    // A battle marker: an arrow at the view's edge toward what it marks;
    // hidden (inactive) until the marker manager shows it.
    Go* marker = game::WindowPrefabs::MakeChild(nullptr, "Marker");
    auto* markerView = marker->AddComponent<game::MarkerView>();
    Go* arrow = game::WindowPrefabs::MakeChild(marker, "Arrow");
    markerView->sprite = game::WindowPrefabs::AddSprite<game::px2dSprite>(arrow, ui);
    markerView->sprite->SetSpriteByName(String::New(kMarkerSprite));
    marker->SetActive(false);
    AddPrefab(game::MarkerManager::kPrefabPath, marker);

    // The achievement toast: a panel that scales in.
    Go* toast = game::WindowPrefabs::MakeChild(nullptr, "AchievementToast");
    auto* toastPanel = toast->AddComponent<game::AchievementToastPopup>();
    toastPanel->animation = game::UIPanelAnimation::Scale;
    toastPanel->body = game::WindowPrefabs::MakeChild(toast, "Body");
    game::WindowPrefabs::AddSprite<game::px2dSprite>(toastPanel->body, ui)
        ->SetSpriteByName(String::New("panel"));
    AddPrefab(game::AchievementToastPopup::kPrefabPath, toast);

    // The platform bridge's settings: the game's identifiers on the device's
    // game services.
    return AddBridgeSettings(m_File, m_Resources, contentFolder, error);
}

bool GamePrefabFile::Write(const std::string& folder, SampleAssetIndex& assets, std::string& error)
{
    if (!m_File.Write(folder + "/" + kSamplePrefabFileName, error))
        return false;
    assets.prefabResources.insert(assets.prefabResources.end(), m_Resources.begin(), m_Resources.end());
    return true;
}
