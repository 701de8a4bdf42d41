#pragma once
// px2dUIClock: the UI's own frame time. It keeps running while the game is
// paused by a time scale of zero (menus, tweens and scrolling still move):
// below a scale of 0.001 it is the real time since the last tick, at most a
// fifteenth of a second; otherwise the game's step without the scale.
#include "game/plugins/GameMetadata.h"

namespace game
{

class px2dUIClock final : public pravik::Object
{
    PRAVIK_OBJECT(px2dUIClock, pravik::Object)
public:
    static constexpr float kInitialDeltaTime = 1.0f / 60.0f;
    static constexpr float kLongestPausedStep = 0.06666667f;
    static constexpr float kPausedScale = 0.001f;

    static float DeltaTime() { return deltaTime; }
    // Starts the real-time count now; the next step is the engine's cap.
    static void Reset();
    // Once per frame, by the UI manager.
    static void Tick();

    static float deltaTime;
    static double lastRealTime;
};

} // namespace game
