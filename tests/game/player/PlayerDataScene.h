#pragma once
// A scene test of the player data: the sample game data as resources (or
// documents a test replaces), preferences in memory, the persistent-data
// folder inside the test's own folder, the save plug-in started afresh, and
// the user data manager's process state cleared before and after each test.
#include <string>

#include "game/player/UserDataManager.h"
#include "tests/game/flow/FlowScene.h"

class PlayerDataScene : public FlowScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Publishes the documents and loads the game data.
    void LoadGameData();
    // A start of the game: a new process's manager and its load cycle.
    game::UserDataManager* Start();

    static std::string EntryPath(int32_t entry);
    // The text an entry holds, read back through the save plug-in.
    static std::string StoredText(int32_t entry);
    // Stores the text in the entry as the game would.
    static void StoreText(int32_t entry, const std::string& json);
    // The names of the files in the entries' folder, sorted.
    static std::string EntryFolderListing();
    // A stage under way: the flow manager's instance exists.
    void StartStage();
};
