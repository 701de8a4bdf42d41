// The effects hub against the art the game ships: the scene's particles draw
// from a collection of the sprites of the interface atlas artgen drew at
// build time (the atlas the stage's particle prefab draws from), and every
// spawner of the decorator, found in its class's own method table, is called
// over and over, so that each number of a family it draws from comes up; so
// is the debris of every tile set's gore that a fall into a pit throws. None
// asks for a sprite the atlas lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/effects/EffectsScene.h"
#include "tests/support/ReportCapture.h"

namespace EffectArtTests
{
namespace
{
using game::DungeonDecorator;
using System::String;

std::string Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each sprite a report says the collection lacks.
std::set<std::string> MissingSprites(const ReportCapture& log)
{
    const std::regex missing("[Ss]prite (not found in the collection: (\\S+)|\"([^\"]+)\" not found)");
    std::set<std::string> names;
    for (const ReportCapture::Report& report : log.Reports())
    {
        std::smatch found;
        if (std::regex_search(report.message, found, missing))
            names.insert(found[2].matched ? found[2].str() : found[3].str());
    }
    return names;
}

std::string Listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

class EffectArt : public EffectsScene
{
protected:
    void SetUp() override
    {
        EffectsScene::SetUp();
        // The scene's effect art takes the names of the built atlas's
        // sprites (its description's "n" lines) in place of its own.
        std::vector<std::string> names;
        std::istringstream lines(Text(std::filesystem::path(TAVRO_GAME_ART_DIR) / "interface.txt"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("n ", 0) == 0)
                names.push_back(line.substr(2));
        ASSERT_GT(names.size(), 20u);
        auto* records = pravik::Array<game::px2dSpriteRecord*>::New(int32_t(names.size()));
        game::px2dSpriteRecord* drawn = m_EffectArt->spriteRecords->Data()[0];
        for (size_t i = 0; i < names.size(); ++i)
        {
            auto* record = pravik::New<game::px2dSpriteRecord>();
            record->spriteName = String::New(names[i]);
            record->vertexPositions = drawn->vertexPositions;
            record->vertexUvs = drawn->vertexUvs;
            record->trimmedBounds = drawn->trimmedBounds;
            record->fullBounds = drawn->fullBounds;
            record->unitsPerTexel = drawn->unitsPerTexel;
            record->vertexNormals = drawn->vertexNormals;
            record->vertexTangents = drawn->vertexTangents;
            records->Data()[i] = record;
        }
        m_EffectArt->spriteRecords = records;
        m_EffectArt->ClearNameIndex();
        // A unit struck (a bolt without its beam deals its damage at once)
        // shows its health bar from the effects pool.
        TavroEngine::GameObject* bar =
            MakeGameObject(game::Unit::kHealthBarPrefab, m_Library->get_gameObject());
        bar->AddComponent<game::px2dUIProgressBar>();
        auto* bars = pravik::New<game::PrefabPool>(bar->get_transform());
        bars->preloadCount = 0;
        m_EffectsPool->CreatePrefabPool(bars);
        m_Unit = MakeUnit(0.6f, 0.6f);
    }
    void Clear()
    {
        ClearCalls();
        m_EffectsPool->DespawnAll();
        m_OverlayPool->DespawnAll();
    }

    game::Unit* m_Unit = nullptr;
};

// A value for each parameter of the spawner, or false when it takes one the
// scene cannot give: a trap, or a sprite or clip its caller names (the
// caller's own names; the tile sets' gore is walked below).
struct Arguments
{
    int32_t count = 3;
    float number = 1.0f;
    bool flag = true;
    TavroEngine::Vector2 point{0.6f, 0.6f};
    TavroEngine::Vector3 place{0.6f, 0.6f, 0.0f};
    TavroEngine::Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    void* unit = nullptr;
    void* none = nullptr;
    std::vector<void*> pointers;

    bool Fill(const pravik::MethodInfo& method)
    {
        pointers.clear();
        for (int32_t i = 0; i < method.paramCount; ++i)
        {
            const std::string type = method.params[i]()->klass->decl.name;
            if (type == "Int32")
                pointers.push_back(&count);
            else if (type == "Single")
                pointers.push_back(&number);
            else if (type == "Boolean")
                pointers.push_back(&flag);
            else if (type == "Vector2")
                pointers.push_back(&point);
            else if (type == "Vector3")
                pointers.push_back(&place);
            else if (type == "Color")
                pointers.push_back(&colour);
            else if (type == "Unit" || type == "GameBehaviour" || type == "Component")
                pointers.push_back(unit);
            else if (type == "Transform")
                pointers.push_back(none);
            else
                return false;
        }
        return true;
    }
};

TEST_F(EffectArt, EverySpawnerAndEveryTileSetsFallDebrisFindTheirSpritesInTheInterfaceAtlas)
{
    ReportCapture log;
    Arguments arguments;
    arguments.unit = m_Unit;
    std::set<std::string> called;
    const pravik::ClassInfo* decorator = pravik::ClassOf<DungeonDecorator>();
    // Enough rounds that every number of a family a spawner draws from comes
    // up (the scene's random state is seeded: the rounds are the same each run).
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round)
    {
        for (const pravik::MethodInfo& method : decorator->decl.methods)
        {
            const std::string name = method.name;
            const bool spawner = name.rfind("Spawn", 0) == 0 || name.rfind("Emit", 0) == 0 ||
                                 name.rfind("Play", 0) == 0 || name.rfind("Show", 0) == 0;
            if (!spawner || (method.flags & pravik::kMethodStatic) == 0 || !arguments.Fill(method))
                continue;
            SCOPED_TRACE(name);
            called.insert(name);
            method.invoker(&method, nullptr, arguments.pointers.data());
        }
        Clear();
    }
    EXPECT_GT(called.size(), 40u);

    // A unit that falls into a pit throws its tile set's gore, numbered.
    const std::string tilesets =
        Text(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / "data" / "tilesets.json");
    const std::regex gore("\"gore\"\\s*:\\s*\"([^\"]+)\"");
    int sets = 0;
    for (std::sregex_iterator it(tilesets.begin(), tilesets.end(), gore), end; it != end; ++it, ++sets)
    {
        DungeonDecorator::SpawnFallDebris(String::New((*it)[1].str()), game::Unit::kFallDebrisPieces,
                                          TavroEngine::Vector2(0.6f, 0.6f));
        Clear();
    }
    EXPECT_GT(sets, 0);

    EXPECT_TRUE(MissingSprites(log).empty()) << "the interface atlas lacks:" << Listed(MissingSprites(log));
}

} // namespace
} // namespace EffectArtTests
