#pragma once
// TrapPanel: the HUD's panel over a placed trap, as the traps read it:
// whether it is open, and on which trap. Its menu, tiers and buttons come
// with the build interface.
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class Trap;

class TrapPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapPanel, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    bool IsOpen() { return isOpen; }
    Trap* GetTrap() { return trap; }

    bool isOpen;
    Trap* trap;
};

} // namespace game
