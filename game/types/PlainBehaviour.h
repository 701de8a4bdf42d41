#pragma once
// PlainBehaviour: a script behaviour of the game's image with no operations
// of its own (a scene may carry it as a marker).
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class PlainBehaviour final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PlainBehaviour, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
};

} // namespace game
