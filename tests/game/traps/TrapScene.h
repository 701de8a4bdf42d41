#pragma once
// A scene with a 5 x 5 board and traps that live by their engine messages:
// a stepped game clock (with its time scale), 2-D physics, the flow
// manager, the HUD's trap panel, a recording decorator and projectile, the
// range indicator prefab, and a trap prefab of kind 5 whose animator plays
// a clip library read from JSON. Kind 5's record and research are the
// test's own.
#include <string>
#include <vector>

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/TrapPanel.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/traps/Projectile.h"
#include "game/units/Unit.h"
#include "tests/game/board/BoardScene.h"

class TimeManager;
class Physics2DSettings;

namespace GameTests
{

// Remembers each launch.
class RecordingProjectile final : public game::Projectile
{
    PRAVIK_OBJECT(RecordingProjectile, game::Projectile)
public:
    void Ctor() { game::Projectile::Ctor(); }
    void Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                TavroEngine::Vector2 flight) override;

    int32_t launches;
    TavroEngine::Vector2 launchedFrom;
};

// A unit that only stands where it is put: no start-up, no frame of its own.
class StillUnit final : public game::Unit
{
    PRAVIK_OBJECT(StillUnit, game::Unit)
public:
    void Ctor() { game::Unit::Ctor(); }
    void Start() {}
    void Update() {}
};

// Counts the effects it is asked for.
class TrapEffectsDecorator final : public game::DungeonDecorator
{
    PRAVIK_OBJECT(TrapEffectsDecorator, game::DungeonDecorator)
public:
    void Ctor() { game::DungeonDecorator::Ctor(); }

    int32_t dustCount;
    int32_t disabledCount;

protected:
    void ShowBuildDust(float x, float y) override;
    void ShowDisabledTrap(game::Trap* trap) override;
};

} // namespace GameTests

class TrapScene : public BoardScene
{
protected:
    static constexpr int32_t kProjectileId = 0;

    void SetUp() override;
    void TearDown() override;

    // One frame of the game clock: every trap's update and animator, then
    // the routines due.
    void Frame(double seconds);
    // The Update messages a test's scene takes each frame, after the clock
    // and before the routines.
    virtual void OnFrame() {}
    // Frames of `step` seconds until `seconds` have passed.
    void Run(double seconds, double step = 0.05);
    void SetTimeScale(float scale);
    // The engine's start of the behaviours made since the last frame.
    void StartPending();

    // Kind 5 placed at (row, column) facing the direction, started.
    game::Trap* Place(int32_t row, int32_t col, int32_t direction = 0, bool start = true);
    // Kind 5's prefab with a trap of class T (its art, clips, record kind,
    // cooldown, damage and areas), made the library's kind-5 prefab.
    template <typename T> T* MakeTrapPrefab()
    {
        TavroEngine::GameObject* prefab = DrawnPrefab("Trap5");
        T* trap = prefab->AddComponent<T>();
        FitTrapPrefab(prefab, trap);
        return trap;
    }
    TavroEngine::GameObject* DrawnPrefab(const char* name);
    void FitTrapPrefab(TavroEngine::GameObject* prefab, game::Trap* trap);
    // A unit of the side at the board point, with a small circle collider.
    game::Unit* MakeUnit(float x, float y, int32_t side = 1, int32_t layer = 15);

    std::vector<game::Trap*> m_Traps;
    game::GameFlowManager* m_Flow = nullptr;
    game::TrapPanel* m_Panel = nullptr;
    GameTests::TrapEffectsDecorator* m_Decorator = nullptr;
    game::TrapInfo* m_Info = nullptr;
    TavroEngine::GameObject* m_TrapPrefab = nullptr;
    TavroEngine::GameObject* m_ProjectilePrefab = nullptr;
    TimeManager* m_Clock = nullptr;
    Physics2DSettings* m_Physics = nullptr;
    game::px2dSpriteCollectionData* m_Collection = nullptr;
    game::px2dSpriteAnimation* m_Clips = nullptr;

public:
    static double s_Now;
};
