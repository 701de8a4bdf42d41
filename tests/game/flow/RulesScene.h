#pragma once
// A board scene for the battle rules: the unit scene's board, bodies,
// clock and flow, with the effects hub, the HUD and the battle map's markers
// recording what the rules ask of them, still units and unit-like parts as
// static colliders, and the user data the spells read their levels from.
#include <string>
#include <vector>

#include "game/effects/DungeonDecorator.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/units/Unit.h"
#include "tests/game/units/UnitScene.h"

namespace GameTests
{

// The effects hub's spawners the rules call, by name, in order.
class RulesDecorator final : public game::DungeonDecorator
{
    PRAVIK_OBJECT(RulesDecorator, game::DungeonDecorator)
public:
    void Ctor() { game::DungeonDecorator::Ctor(); }
    static int Count(const std::string& name);

    static std::vector<std::string> s_Shown;
    static Vector2 s_LastAt;

protected:
    void ShowFollowingAnimation(game::GameBehaviour*, System::String* name) override;
    void ShowExplosionSmoke(Vector2 at, int32_t count) override;
    void ShowRubble(Vector2, int32_t count) override;
    void ShowSplatAnimation(Vector2) override;
    void ShowSmokeBurst(int32_t count, Vector2, float, float, float, float, float, float, float,
                        TavroEngine::Color, float, float, float, float, float, float, float, float,
                        float) override;
    void ShowExplosion(Vector2, int32_t order) override;
    void ShowIconPop(TavroEngine::Component*, System::String*, float) override;
    void ShowTintedSplash(Vector2) override;
    void ShowImpact(Vector2) override;
    void ShowSplash(Vector2) override;
    void ShowShardBurst(Vector2, float, float, float, int32_t count) override;
    void ShowBolt(Vector2, Vector2) override;
    void ShowDebris(Vector2) override;
    void ShowBloodSplat(Vector2) override;
    void ShowBloodStain(Vector2, float) override;
    void ShowBodyParts(Vector2, float, System::String*, int32_t count) override;
    void ShowTargetMarker(game::Trap*) override;
};

// The HUD's message lines, card flashes and health-bar toggle.
class RulesHud final : public game::HudController
{
    PRAVIK_OBJECT(RulesHud, game::HudController)
public:
    void Ctor() { game::HudController::Ctor(); }
    void FlashBuildCards() override { ++flashes; }
    bool AreHealthBarsShown() override { return barsShown; }
    void ShowLine(System::String* text, int32_t index, TavroEngine::Color colour) override;

    std::vector<std::string> lines; // "index text r g b a"
    int flashes = 0;
    bool barsShown = false;
};

// The battle map's markers: "add type seconds" and "restart id seconds".
class RulesMarkers final : public game::MarkerManager
{
    PRAVIK_OBJECT(RulesMarkers, game::MarkerManager)
public:
    void Ctor() { game::MarkerManager::Ctor(); }
    std::vector<std::string> calls;

protected:
    int32_t Add(int32_t type, TavroEngine::Vector2, float seconds) override;
    void Restart(int32_t id, float seconds) override;
};

// A unit-like board object that is not a Unit; it notes the hits it takes.
class RecordingTarget final : public game::UnitBase
{
    PRAVIK_OBJECT(RecordingTarget, game::UnitBase)
public:
    void Ctor() { game::UnitBase::Ctor(); }
    bool TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount) override;
    bool get_IsDead() override { return dead; }

    int32_t lastType = -1, lastHitKind = -1, lastSource = -1, hits = 0;
    float lastAmount = 0.0f;
    bool dead = false;
};

// A trap kind that notes the damage units' skills do to it and its boosts.
class DamageableTrap final : public game::Trap
{
    PRAVIK_OBJECT(DamageableTrap, game::Trap)
public:
    void Ctor() { game::Trap::Ctor(); }
    void TakeDamage(float amount) override { taken += amount; }
    void SpeedBoost(float scale, float seconds) override
    {
        boostScale = scale;
        boostSeconds = seconds;
    }
    float taken = 0.0f;
    float boostScale = 0.0f, boostSeconds = 0.0f;
};

} // namespace GameTests

class RulesScene : public UnitScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A still unit of the side: a static circle of radius 0.05 on the layer.
    game::Unit* MakeUnit(float x, float y, int32_t side, int32_t layer = 15);
    GameTests::RecordingTarget* MakeTarget(float x, float y, int32_t layer = 23);
    // A wall square of side 0.1 on the layer.
    TavroEngine::GameObject* MakeWall(float x, float y, int32_t layer = 14);
    // A trap of the kind standing on the cell.
    GameTests::DamageableTrap* PutTrap(int row, int col, int32_t kind);
    static TavroEngine::Vector2 Cell(int row, int col)
    {
        return TavroEngine::Vector2((col + 0.5f) * 0.24f, (row + 0.5f) * 0.24f);
    }
    static void SetSpellLevel(int32_t kind, int32_t level);

    GameTests::RulesHud* m_Hud = nullptr;
    GameTests::RulesMarkers* m_Markers = nullptr;
};
