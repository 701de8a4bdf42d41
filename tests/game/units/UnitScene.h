#pragma once
// A board scene for units: the board and its prefab library, a stage flow
// that records the kill reports, an effects hub that records what it is
// asked to show, real 2-D bodies in a world without gravity, a stepped game
// clock, and fixed frames that run the bodies, the units' updates, the crowd
// swap and the routines in the player loop's order. Random draws come from
// the engine's one source, seeded by each test.
#include <string>
#include <vector>

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/units/Unit.h"
#include "tests/game/board/BoardScene.h"

class Physics2DSettings;
class TagManager;
class TimeManager;

namespace GameTests
{

struct KillReport
{
    int32_t kind, side, reason, pit, combo;
    float x, y;
};

// The stage flow's kill report, recorded.
class RecordingFlow final : public game::GameFlowManager
{
    PRAVIK_OBJECT(RecordingFlow, game::GameFlowManager)
public:
    void Ctor() { game::GameFlowManager::Ctor(); }
    void ReportKill(int32_t kind, int32_t side, int32_t reason, int32_t pit, int32_t combo,
                    TavroEngine::Vector2 position) override;

    static std::vector<KillReport> s_Reports;
};

// The effects hub: every spawner asked for, by name, in order.
class RecordingDecorator final : public game::DungeonDecorator
{
    PRAVIK_OBJECT(RecordingDecorator, game::DungeonDecorator)
public:
    void Ctor() { game::DungeonDecorator::Ctor(); }

    static std::vector<std::string> s_Shown;
    static int Count(const std::string& name);
    static inline Vector2 s_FallDebrisAt; // where the last fall debris went

protected:
    void ShowFloatingText(System::String*, float, float, TavroEngine::Color) override
    {
        s_Shown.push_back("text");
    }
    void ShowBloodSplat(Vector2) override { s_Shown.push_back("splat"); }
    void ShowBloodDrop(Vector2, float) override { s_Shown.push_back("drop"); }
    void ShowBloodPieces(int32_t, Vector2, float, float, float) override { s_Shown.push_back("blood"); }
    void ShowGorePieces(System::String*, int32_t, Vector2, float) override { s_Shown.push_back("gore"); }
    void ShowGoreParticle(Vector2, float) override { s_Shown.push_back("goreParticle"); }
    void ShowBoneBits(int32_t, Vector2) override { s_Shown.push_back("bones"); }
    void ShowFallDebris(System::String* sprite, int32_t count, Vector2 position) override
    {
        s_Shown.push_back("fall " + sprite->ToUtf8() + " " + std::to_string(count));
        s_FallDebrisAt = position;
    }
    void ShowScatter(int32_t, Vector2, float, float, float) override { s_Shown.push_back("scatter"); }
    void ShowDeathBurst(Vector2) override { s_Shown.push_back("burst"); }
    void ShowVanishEffect(float, float) override { s_Shown.push_back("vanish"); }
    void ShowKindEffect(int32_t, Vector2) override { s_Shown.push_back("kind"); }
    void ShowTypeThreeParticle(bool, Vector2) override { s_Shown.push_back("three"); }
    void ShowTypeFourParticle(Vector2) override { s_Shown.push_back("four"); }
    void ShowConditionEffect(game::GameBehaviour*, float, float) override { s_Shown.push_back("bounty"); }
    void ShowExplosion(Vector2 position, int32_t order) override
    {
        s_Shown.push_back("explosion " + std::to_string(order));
        s_ExplosionAt = position;
    }
    void ShowIconPop(TavroEngine::Component*, System::String*, float) override { s_Shown.push_back("icon"); }
    void ShowShieldBreak(Vector2) override { s_Shown.push_back("shield"); }
    void ShowWalkDust(Vector2) override { s_Shown.push_back("dust"); }
    void ShowHeavyHit(Vector2) override { s_Shown.push_back("heavy"); }
    void ShowRageEffect(Vector2) override { s_Shown.push_back("rage"); }
    void ShowBurst(Vector2) override { s_Shown.push_back("beamBurst"); }

public:
    static inline Vector2 s_ExplosionAt; // where the last explosion went
};

} // namespace GameTests

class UnitScene : public BoardScene
{
protected:
    static constexpr float kStep = 0.02f;
    static constexpr float kRadius = 0.06f;

    void SetUp() override;
    void TearDown() override;
    // The board's builds, with the scene's tile set made current: the
    // option on and no gore entry, which a test may set.
    bool BuildLayout(const std::string& json);
    bool BuildBoard(const std::vector<std::string>& field, const std::string& routes = "[]");
    void SetTilesetText(const char* key, const char* text);

    // Unit prefab 0 of the library: a ground invader with a circle body on
    // layer 15. Prefab 1: the same on layer 18 with base height 0.5.
    game::Unit* Prefab(int32_t id);
    // A unit of prefab id on the route at (x, y), started.
    game::Unit* Spawn(float x, float y, int32_t route = 0, int32_t prefab = 0);
    // A unit that is not started yet: the test sets its fields first.
    game::Unit* Place(float x, float y, int32_t route = 0, int32_t prefab = 0);
    // The engine's start of the unit, as its first frame would run it.
    static void Start(game::Unit* unit);
    // One fixed frame: the clock, the bodies, every live unit's update, the
    // crowd swap, the routines and what was destroyed.
    void Frame(float seconds = kStep);
    void Frames(int count, float seconds = kStep);
    // Only the clock moves on: what reads the frame time sees the step.
    void AdvanceClock(float seconds);
    static bool Alive(game::Unit* unit) { return TavroEngine::Object::op_Implicit(unit); }
    static void Seed(uint32_t seed);
    // The native body of a unit.
    static class Rigidbody2D* NativeBody(game::Unit* unit);

    GameTests::RecordingFlow* m_Flow = nullptr;
    GameTests::RecordingDecorator* m_Decorator = nullptr;
    Physics2DSettings* m_Physics = nullptr;
    TimeManager* m_Clock = nullptr;
    TagManager* m_Tags = nullptr;
    game::TilesetInfo* m_Tileset = nullptr;
    bool m_DisplayFlagB = false;
    void SetTimeScale(float scale);
};
