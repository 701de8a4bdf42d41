#pragma once
// BuildMenu: the ring of build cards that opens over a tapped board tile,
// one card for every trap kind of the load-out that may stand there, and a
// sell option over a tile that holds a trap. It lives in screen space: each
// frame it puts itself where the tile shows.
#include <cstdint>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class BuildMenu : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BuildMenu, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    bool IsOpen() { return get_gameObject()->get_activeSelf(); }
};

} // namespace game
