#pragma once
// The running stage's flow manager as the game data, the board and the
// units see it: the single instance (null outside a stage), the stage clock,
// the difficulty scale, the player's gold, whether units show health bars,
// the barricades that may still be built for free, and the kill report
// through which units pay their rewards. The stage's flow itself comes with
// the game flow.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class GameFlowManager : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameFlowManager, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    int32_t get_FreeBarricadeCount() { return freeBarricadeCount; }
    void set_FreeBarricadeCount(int32_t count) { freeBarricadeCount = count; }
    float get_GameTime() { return gameTime; }
    float get_DifficultyScale() { return difficultyScale; }
    int32_t get_Gold() { return gold; }
    void set_Gold(int32_t value) { gold = value; }
    bool get_HealthBarsShown() { return healthBarsShown; }
    bool get_BattleStarted() { return battleStarted; }
    // Side-1 units that entered the stage: the spawner's and the summons'.
    int32_t get_SpawnedCount() { return spawnedCount; }
    void set_SpawnedCount(int32_t count) { spawnedCount = count; }
    bool get_UnderAttack() { return underAttack; }
    void set_UnderAttack(bool value) { underAttack = value; }

    // A unit left the battle: its kind and side, the death reason (0-7), the
    // pit it fell into (-1 none), its combo (1-5) and where it was. The only
    // reward path of units; the stage's rules for lives, gold and
    // experience belong to the stage's flow.
    virtual void ReportKill(int32_t kind, int32_t side, int32_t reason, int32_t pitIndex, int32_t combo,
                            TavroEngine::Vector2 position);

    int32_t freeBarricadeCount;
    float gameTime;        // seconds of the stage clock
    float difficultyScale; // 1.0 at first
    int32_t gold;
    bool healthBarsShown;
    bool battleStarted; // false before the first wave
    int32_t spawnedCount;
    bool underAttack; // a defended object was hit

    static GameFlowManager* s_Instance;
};

} // namespace game
