#pragma once
// TapSparkle: a burst of particles where the player's tap on an interface
// control ends. It runs on frames, not time, so it sparkles over a paused
// game too.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{
class ParticleSystem;
}

namespace game
{

class TapSparkle : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TapSparkle, TavroEngine::PravikBehaviour)
public:
    static constexpr float kRayLength = 20.0f;
    static constexpr int32_t kControlLayers = 0x400020; // layers 5 and 22
    static constexpr int32_t kFewest = 10, kMostBelow = 15;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Start() {}
    void Update();
    // Moves the particles to the point and emits the count; virtual so that
    // a scene can watch the bursts.
    virtual void Burst(TavroEngine::Vector3 at, int32_t count);

    TavroEngine::ParticleSystem* particles;
};

} // namespace game
