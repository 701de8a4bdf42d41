#pragma once
// HudController: the HUD of the running stage as the board objects reach
// it: its single instance (null outside a stage) and its trap panel. The
// HUD's bars, counters and actions come with the in-stage HUD.
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class TrapPanel;

class HudController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HudController, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    TrapPanel* get_TrapPanel() { return trapPanel; }

    TrapPanel* trapPanel;

    static HudController* Instance;
};

} // namespace game
