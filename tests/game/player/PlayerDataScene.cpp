/*
 * Gives tests a fresh player data state on top of FlowScene and helpers to reach the stored
 * entries. The vault and the managers' statics are reset before and after each test, so nothing
 * passes from one to the next. A test usually publishes the game data, then starts the user data
 * manager, and reads or writes entries through the vault at the paths the manager itself uses.
 */
#include "tests/game/player/PlayerDataScene.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/flow/GameFlowManager.h"
#include "game/savegame/Vault.h"

namespace
{
void ResetPlayerStatics()
{
    game::UserDataManager::Instance = nullptr;
    game::UserDataManager::s_CurrentStage = nullptr;
    game::UserDataManager::OverrideKey = nullptr;
    game::UserDataManager::OverrideUpgradeLevel = 0;
    game::UserDataManager::OverrideFlag = false;
    game::GameFlowManager::Instance = nullptr;
}
} // namespace

void PlayerDataScene::SetUp()
{
    FlowScene::SetUp();
    game::Vault::ResetForTests();
    ResetPlayerStatics();
}

void PlayerDataScene::TearDown()
{
    // The player's state is dropped while the base scene is still up, the reverse of the order in
    // SetUp.
    ResetPlayerStatics();
    game::Vault::ResetForTests();
    FlowScene::TearDown();
}

void PlayerDataScene::LoadGameData()
{
    Publish();
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
}

game::UserDataManager* PlayerDataScene::Start()
{
    // Without this, get_Instance could return the manager of an earlier Start, and a test could
    // not play a second launch on the same stored data.
    game::UserDataManager::Instance = nullptr;
    return game::UserDataManager::get_Instance();
}

std::string PlayerDataScene::EntryPath(int32_t entry)
{
    return game::UserDataManager::GetEntryPath(entry)->ToUtf8();
}

std::string PlayerDataScene::StoredText(int32_t entry)
{
    System::String* text = game::Vault::Load<System::String*>(game::UserDataManager::GetEntryPath(entry));
    // The marker keeps an entry that loads as null apart from one holding empty text.
    return text ? text->ToUtf8() : "<null>";
}

void PlayerDataScene::StoreText(int32_t entry, const std::string& json)
{
    game::Vault::Save<System::String*>(System::String::New(json), game::UserDataManager::GetEntryPath(entry));
}

std::string PlayerDataScene::EntryFolderListing()
{
    std::vector<std::string> names;
    std::error_code failure;
    // With the error code, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    for (const auto& file :
         std::filesystem::directory_iterator(game::UserDataManager::GetSaveLocation()->ToUtf8(), failure))
        names.push_back(file.path().filename().string());
    // Directory order is unspecified, so the names are sorted to give tests one fixed text to
    // compare.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

void PlayerDataScene::StartStage()
{
    TavroEngine::GameObject* stage = MakeGameObject("Stage");
    game::GameFlowManager::Instance = stage->AddComponent<game::GameFlowManager>();
}
