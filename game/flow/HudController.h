#pragma once
// HudController: the HUD of the running stage as the board objects reach
// it: its single instance (null outside a stage) and its trap panel. The
// HUD's bars, counters and actions come with the in-stage HUD.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"

namespace game
{

class TrapPanel;

class HudController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HudController, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    static constexpr int32_t kMessageLines = 3; // 0 waves and speed, 1 refusals, 2 rewards

    TrapPanel* get_TrapPanel() { return trapPanel; }

    // Nothing while the overlays are hidden; a line outside 0..2 raises the
    // index error.
    void ShowElement(System::String* text, int32_t index, TavroEngine::Color colour);
    // What ShowElement shows on a line.
    virtual void ShowLine(System::String*, int32_t, TavroEngine::Color) {}
    // The build bar's cards light up (a spell became ready); the bar comes
    // with the in-stage HUD.
    virtual void FlashBuildCards() {}
    // The HUD's health-bar toggle.
    virtual bool AreHealthBarsShown() { return false; }

    TrapPanel* trapPanel;

    static HudController* Instance;
};

} // namespace game
