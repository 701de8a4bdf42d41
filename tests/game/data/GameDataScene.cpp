/*
 * Gives each test the sample JSON documents as text that it can change before the game reads them.
 * SetUp reads them from disk into m_Documents, and Publish turns that map into text assets
 * registered by resource path, so an edit counts once it has been published. File access to the
 * documents folder is led to the test's own folder through a shell that reads s_Documents.
 * TearDown clears the static game state again, so that the next test starts with nothing loaded.
 */
#include "tests/game/data/GameDataScene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/AchievementToastPopup.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/rendering/Material.h"
#include "platform/uikit/UIKitGameServices.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
const char* const kFolders[] = {"data", "levels", "waves"};

// The persistent-data folder of the running test, inside its own folder, so
// that the player data a test saves never reaches the user's.
std::string s_Documents;

// The shell's documents folder is the test's.
class DocumentsShell final : public IFileSystemShell
{
public:
    // The pointer handed out belongs to s_Documents and stays valid until that string is changed,
    // which SetUp does before it installs the shell.
    bool DocumentsFolder(const char*& folder) override
    {
        folder = s_Documents.c_str();
        return true;
    }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

void GameDataScene::SetUp()
{
    GameSceneTest::SetUp();
    m_Documents = SampleDocuments();
    s_Documents = m_Folder / "documents";
    // Static because the shell is registered by address and must still exist after SetUp returns,
    // until TearDown takes it out.
    static DocumentsShell shell;
    SetFileSystemShell(&shell);
    // The device's game services, if a scene starts them, keep no state file:
    // a signed-out account that allows a sign-in.
    std::string unused;
    UIKitGameServicesLoadState("{}", unused);
}

void GameDataScene::TearDown()
{
    // These statics would otherwise lead the next test to objects of this one. Clearing the
    // repository also makes the next get_Instance read the documents again.
    game::DataRepository::Instance = nullptr;
    game::UserDataManager::Instance = nullptr;
    game::GameFlowManager::Instance = nullptr;
    game::FieldManager::Instance = nullptr;
    game::Tile::CurrentTileSet = nullptr;
    // A stage start reads the tutorial's step: the next test reads it afresh.
    game::TutorialController::ResetState();
    // The start-up's platform services and the achievements of this run.
    game::PlatformBinding::s_GameServices = nullptr;
    UIKitSetGameServicesFile(nullptr);
    game::AchievementTracker::Reset();
    game::AchievementToastPopup::Reset();
    SetFileSystemShell(nullptr);
    GameSceneTest::TearDown();
}

// Takes the path as the game writes it, without the extension, such as "data/traps".
std::string GameDataScene::SampleDocument(const std::string& resourcePath)
{
    return ReadFile(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / (resourcePath + ".json"));
}

std::map<std::string, std::string> GameDataScene::SampleDocuments()
{
    std::map<std::string, std::string> documents;
    for (const char* folder : kFolders)
    {
        // With the error code, a folder that cannot be opened is passed over without an exception
        // and adds no documents. Subfolders are not searched.
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / folder, failure))
        {
            if (entry.path().extension() == ".json")
                documents[std::string(folder) + "/" + entry.path().stem().string()] = ReadFile(entry.path());
        }
    }
    return documents;
}

void GameDataScene::Publish()
{
    // Emptied first so that a document erased from m_Documents since the last call is really
    // missing, not found under its old entry.
    m_Resources.byPath.clear();
    for (const auto& [path, text] : m_Documents)
    {
        auto* asset = static_cast<::TextAsset*>(CreateObjectOfClass(::TextAsset::kClassID));
        asset->SetName(path.c_str());
        // The length is passed along, so the text does not depend on a terminating zero.
        asset->SetScript(EngineString(text.data(), text.size()));
        m_Resources.byPath[path] = asset->GetInstanceID();
    }
}

// Makes a collection with one record per name, in the order given. All records share the same
// plain square, so tests can tell them apart by name but not by shape.
game::px2dSpriteCollectionData* GameDataScene::MakeCollection(std::initializer_list<const char*> names)
{
    using TavroEngine::Vector2;
    using TavroEngine::Vector3;
    auto* records = pravik::Array<game::px2dSpriteRecord*>::New(uint32_t(names.size()));
    uint32_t i = 0;
    for (const char* name : names)
    {
        auto* record = pravik::New<game::px2dSpriteRecord>();
        record->spriteName = System::String::New(name);
        // The corners run from lower left to lower right, then upper left and upper right, and the
        // texture coordinates below follow the same order. The square spans -0.1 to 0.1, which
        // matches the 0.2 in the bounds.
        record->vertexPositions =
            pravik::Array<Vector3>::New({Vector3(-0.1f, -0.1f, 0), Vector3(0.1f, -0.1f, 0),
                                         Vector3(-0.1f, 0.1f, 0), Vector3(0.1f, 0.1f, 0)});
        record->vertexUvs =
            pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
        record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
        record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
        record->unitsPerTexel = Vector2(0.01f, 0.01f);
        // Normals, tangents and the collection's materials are empty arrays, not null, so code
        // that reads their length finds 0.
        record->vertexNormals = pravik::Array<Vector3>::New(0);
        record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
        records->Data()[i++] = record;
    }
    auto* collection = MakeGameObject("Collection")->AddComponent<game::px2dSpriteCollectionData>();
    collection->spriteRecords = records;
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("menu art");
    collection->formatVersion = 3;
    return collection;
}
