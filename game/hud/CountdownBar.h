#pragma once
// CountdownBar: a bar that empties over a set time of the game clock; no
// time (0) hides it.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dUIProgressBar;

class CountdownBar : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(CountdownBar, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    void SetDuration(float seconds);
    void Update();

    px2dUIProgressBar* bar;
    int32_t id;
    float duration;
    float remaining;
};

} // namespace game
