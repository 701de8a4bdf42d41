#pragma once
// MarkerBehaviour: marks a game object; it has nothing of its own.
#include "game/board/GameBehaviour.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

class MarkerBehaviour : public GameBehaviour
{
    PRAVIK_OBJECT(MarkerBehaviour, GameBehaviour)
public:
    void Ctor() { GameBehaviour::Ctor(); }
};

} // namespace game
