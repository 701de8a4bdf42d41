#pragma once
// A scene test of the game data and the board: the sample game's documents
// (content/game) as text assets of the resources, which a test may replace,
// cut or remove before it publishes them, and the game's single instances
// cleared after each test.
#include <initializer_list>
#include <map>
#include <string>

#include "tests/game/support/GameSceneTest.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"

namespace game
{
class px2dSpriteCollectionData;
}

class GameDataScene : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The sample document under its resources path ("data/traps").
    static std::string SampleDocument(const std::string& resourcePath);
    // Every document of the sample's folders, by resources path.
    static std::map<std::string, std::string> SampleDocuments();

    // Stores the documents as text assets under their paths (what an earlier
    // call stored stays unless replaced).
    void Publish();
    // A collection of 0.2-unit square sprites of the names.
    game::px2dSpriteCollectionData* MakeCollection(std::initializer_list<const char*> names);

    std::map<std::string, std::string> m_Documents;
    PathResources m_Resources;
};
