#pragma once
// TavroEngine.Time: the engine's clocks for scripts, in seconds. Every member
// is a binding of the time manager.
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class Time final : public pravik::Object
{
    PRAVIK_OBJECT(Time, pravik::Object)
public:
    static float get_time();         // game time of the frame
    static float get_deltaTime();    // game-time step of the frame (0 while the scale is 0)
    static float get_unscaledTime(); // the same without the time scale
    static float get_unscaledDeltaTime();
    static float get_maximumDeltaTime(); // the cap on one frame's step
    static float get_timeScale();
    static void set_timeScale(float value);  // 0..100; the engine refuses anything else
    static float get_realtimeSinceStartup(); // real seconds since the player started
};

} // namespace TavroEngine
