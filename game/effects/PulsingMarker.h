#pragma once
// PulsingMarker: a board marker whose sprite breathes, its alpha running
// from 0.25 up to 1 and back every 2.5 s of game time.
#include "game/board/GameBehaviour.h"

namespace game
{

class PulsingMarker final : public GameBehaviour
{
    PRAVIK_OBJECT(PulsingMarker, GameBehaviour)
public:
    static constexpr float kPeriod = 2.5f;

    void Ctor() { GameBehaviour::Ctor(); }

    // The local (x, y); the setter keeps the local z (a marker does not
    // sort by its height on the board).
    TavroEngine::Vector2 get_Position() override;
    void set_Position(float x, float y) override;

    void ResetPulse() { pulseTime = 0.0f; }
    // The alpha at a time into the pulse.
    static float AlphaAt(float seconds);

    void Update();

    float pulseTime; // seconds into the current pulse, [0, 2.5)
};

} // namespace game
