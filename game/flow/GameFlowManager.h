#pragma once
// The running stage's flow manager as the game data and the board see it:
// the single instance (null outside a stage) and the barricades that may
// still be built for free. The stage's flow itself comes with the game flow.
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

    int32_t freeBarricadeCount;

    static GameFlowManager* s_Instance;
};

} // namespace game
