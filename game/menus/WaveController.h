#pragma once
// WaveController: the stage's feed of enemy waves as the flow manager drives
// it: set up from the stage's wave file or the endless generator, started
// with the battle, asked whether it is between waves or done, told to call
// the next wave early and to stop. The base keeps the state those questions
// read and spawns nothing; the waves themselves come with the wave files.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class GameFlowManager;

class WaveController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(WaveController, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    virtual void LoadWaves(GameFlowManager*) { endless = false; }
    virtual void StartEndless(GameFlowManager*) { endless = true; }
    virtual void StartWaves() { running = true; }
    virtual void StopWaves() { running = false; }
    // The next wave now; pending until the wave has begun.
    virtual void RequestNextWave() { requestPending = true; }

    bool get_AllWavesDone() { return allWavesDone; }
    bool IsBetweenWaves() { return betweenWaves; }
    bool IsRequestPending() { return requestPending; }
    float get_Countdown() { return countdown; } // seconds to the next wave
    int32_t GetWaveCount() { return waveCount; }
    int32_t GetWaveIndex() { return waveIndex; }

    bool endless;
    bool running;
    bool allWavesDone;
    bool betweenWaves;
    bool requestPending;
    float countdown;
    int32_t waveCount;
    int32_t waveIndex;
};

} // namespace game
