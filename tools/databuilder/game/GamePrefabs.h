#pragma once
// The game's prefab file ("prefabs.assets"): the sprite collections of the
// art generator's atlases (each a texture, its material over the toolkit's
// sprite shader and the collection's game object), and the prefabs the game
// loads from the resources by path (the pop-ups, the curtain and its hook,
// the fader, the level-up window, the tutorial's overlay, text box and
// window, the sprite particle, the achievement toast), made by the game's
// own prefab makers and given their art. The levels reach its objects by
// reference.
#include <map>
#include <string>

#include "tools/databuilder/SampleDataBuilder.h"
#include "tools/databuilder/game/LiveFile.h"

namespace game
{
class px2dFontData;
class px2dSpriteCollectionData;
} // namespace game
class PravikManager;
class ScriptMapper;
class Shader;
class Texture2D;
namespace TavroEngine
{
class Material;
}

// While it lives, the script manager lists the engine's and the game's
// assemblies (so that scripts bind the game's classes as the player's will)
// and the script mapper finds the toolkit's sprite shader under its name, a
// stand-in of the global assets' shader.
class GameBuildManagers
{
public:
    GameBuildManagers();
    ~GameBuildManagers();
    GameBuildManagers(const GameBuildManagers&) = delete;
    GameBuildManagers& operator=(const GameBuildManagers&) = delete;

    Shader& SpriteShader() { return *m_SpriteShader; }

private:
    Object* m_PreviousScripts;
    Object* m_PreviousShaders;
    PravikManager* m_Scripts;
    ScriptMapper* m_Shaders;
    Shader* m_SpriteShader;
};

class GamePrefabFile
{
public:
    // The prefab file's externals: the global managers' assets and the
    // engine's default resources.
    static constexpr int32_t kGlobalAssetsFile = 1;
    static constexpr int32_t kDefaultResourcesFile = 2;

    explicit GamePrefabFile(GameBuildManagers& managers);

    // Makes the collections and the prefabs, the platform settings from the
    // content folder's stages and achievements; false with the reason.
    bool Make(const std::string& contentFolder, std::string& error);
    // Writes the file and lists its prefabs in the resources.
    bool Write(const std::string& folder, SampleAssetIndex& assets, std::string& error);

    // The collection of an atlas (its stem), null for none.
    game::px2dSpriteCollectionData* Collection(const std::string& stem) const;
    // The labels' font, null before Make.
    game::px2dFontData* Font() const { return m_Font; }
    // Every object of the file as a level reaches it through its external of the index.
    std::map<int32_t, FileAndPathID> References(int32_t externalIndex) const
    {
        return m_File.ReferencesFrom(externalIndex);
    }

private:
    bool MakeCollection(const std::string& stem, std::string& error);
    bool MakeFont(const std::string& stem, std::string& error);
    // A stored texture of a PNG the art generator drew; null with the reason.
    Texture2D* StoreTexture(const std::string& path, const std::string& name, std::string& error);
    // Stores the material with its texture under the sprite shader's
    // texture property (the stand-in shader has no properties to save it by).
    void StoreMaterial(TavroEngine::Material* material, Texture2D& texture);
    // A prefab the resources list, on the interface layer unless it is a
    // piece of the board's world.
    void AddPrefab(const char* path, TavroEngine::GameObject* root, bool interface = true);
    void GiveSpriteRenderersTheirMaterial(TavroEngine::GameObject* root);
    // A stored object tree the resources do not list (a prefab another one
    // names), on the interface layer.
    void Keep(TavroEngine::GameObject* root);

    GameBuildManagers& m_Managers;
    LiveFile m_File;
    std::map<std::string, game::px2dSpriteCollectionData*> m_Collections;
    game::px2dFontData* m_Font = nullptr;
    std::vector<std::pair<std::string, int64_t>> m_Resources;
};

// The interface atlas's stem, the icons' (cards, the load-out) and the
// battle's (invaders, traps, route ends) and the board tiles'.
inline constexpr const char* kInterfaceAtlas = "interface";
inline constexpr const char* kIconAtlas = "game-icons";
inline constexpr const char* kBattleAtlas = "battle";
inline constexpr const char* kTileAtlas = "tiles";
inline constexpr const char* kEdgeAtlas = "edges";
// A marker's arrow as made; a unit marker takes the view's own sprite.
inline constexpr const char* kMarkerSprite = "marker_attack";

// The layer of everything drawn over a stage's board (windows, covers, the
// HUD): the board's camera leaves it out, the HUD's camera draws and picks
// only it and the second interface layer.
inline constexpr int32_t kInterfaceLayer = 5;
inline constexpr uint32_t kInterfaceLayers = (1u << 5) | (1u << 22);
void SetTreeLayer(TavroEngine::GameObject* root, int32_t layer);
// The mesh filter and renderer a sprite or text draws through (the
// toolkit's pieces expect them beside them), added when missing.
void GiveRenderers(TavroEngine::GameObject* holder);
// Every sprite and text of the tree gets the mesh filter and renderer it
// draws through (the toolkit's pieces expect them beside them).
void GiveDrawnPartsRenderers(TavroEngine::GameObject* root);
// The game's look of the tree's texts and panels, where their makers left
// the toolkit's defaults: texts draw with this font, centred, up to 200
// characters (the toolkit keeps 16); sliced panels sit centred on their
// objects, as every window and frame places them.
inline constexpr int32_t kDefaultCharacterLimit = 16;
inline constexpr int32_t kLabelCharacterLimit = 200;
// A number label's characters: a 32-bit number's sign and ten digits, or a
// score's thousands and its suffix (never the toolkit's 16, which the
// preparation would raise).
inline constexpr int32_t kNumberCharacterLimit = 12;
void PrepareDrawnParts(TavroEngine::GameObject* root, game::px2dFontData* font);
