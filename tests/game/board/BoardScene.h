#pragma once
// A scene with a board: a prefab library whose tile prefabs carry each
// kind's walkability, recording trap prefabs, decoration and oriented-piece
// prefabs, the board's parents and its field manager, and the sample data
// loaded. Layouts are written by the test or taken from the sample.
#include <string>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/traps/Trap.h"
#include "tests/game/data/GameDataScene.h"

namespace GameTests
{

// A trap that notes the board's calls.
class RecordingTrap final : public game::Trap
{
    PRAVIK_OBJECT(RecordingTrap, game::Trap)
public:
    void Ctor() { game::Trap::Ctor(); }
    void OnPlaced(game::Tile* placedOn) override;
    void OnDestroy() override;
    void Refresh() override;
    // Without art: ready, with no clip to play.
    void Reload() override { isReady = true; }
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;

    // "placed", "removed", "refresh", "tier 2" in order, as one text.
    System::String* calls;
};

} // namespace GameTests

class BoardScene : public GameDataScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the layout text as the level "test"; false when it is refused.
    bool BuildLayout(const std::string& json);
    // Builds from the board text and one route of markers.
    bool BuildBoard(const std::vector<std::string>& field, const std::string& routes = "[]");
    static std::string Calls(game::Trap* trap);
    int CountNamed(const char* name);

    game::FieldManager* m_Board = nullptr;
    game::PrefabLibrary* m_Library = nullptr;
};
