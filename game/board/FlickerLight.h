#pragma once
// FlickerLight: a light sprite that flickers for as long as it lives: every
// 0.1 s of game time a new size between 0.85 and 1.05 and a new alpha
// between 0.8 and 1.
#include "game/board/GameBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class FlickerLight final : public GameBehaviour
{
    PRAVIK_OBJECT(FlickerLight, GameBehaviour)
public:
    static constexpr float kStep = 0.1f;
    static constexpr const char* kFlickerRoutine = "Flicker";

    void Ctor() { GameBehaviour::Ctor(); }

    void Start();
    pravik::Routine Flicker();
};

} // namespace game
