#pragma once
// BridgePause: holds the game's clock while a native full-screen view of
// the platform covers the game, and gives it back afterwards. Not counted:
// a second Pause while paused does nothing, one Resume ends the pause. Main
// thread only.
#include "game/plugins/GameMetadata.h"

namespace game
{

class BridgePause final : public pravik::Object
{
    PRAVIK_OBJECT(BridgePause, pravik::Object)
public:
    // Keeps the engine's time scale and sets it to 0 (one warning).
    static void Pause();
    // Puts the kept time scale back, whatever was set meanwhile (one warning).
    static void Resume();

    static inline bool IsPaused = false;
    static inline float SavedTimeScale = 1.0f;
};

} // namespace game
