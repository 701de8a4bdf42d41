#pragma once
// The running stage's flow manager as the game data, the board and the traps
// see it: the single instance (null outside a stage), the barricades that may
// still be built for free, the stage clock and whether the battle has
// started. The stage's flow itself comes with the game flow.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class GameFlowManager final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameFlowManager, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    int32_t get_FreeBarricadeCount() { return freeBarricadeCount; }
    void set_FreeBarricadeCount(int32_t count) { freeBarricadeCount = count; }

    float get_GameTime() { return gameTime; }
    bool get_BattleStarted() { return battleStarted; }

    int32_t freeBarricadeCount;
    float gameTime;     // the stage clock, seconds
    bool battleStarted; // false before the first wave

    static GameFlowManager* s_Instance;
};

} // namespace game
