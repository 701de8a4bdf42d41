#pragma once
// WaveController: feeds a stage with enemies, from the stage's wave file or,
// in endless play, from waves it generates itself, as the flow manager
// drives it: set up, started with the battle, asked whether it is between
// waves or done, told to call the next wave early and to stop. Generated
// waves come from one seeded generator (the level title's hash), so one
// level always gets the same waves; difficulty grows with the wave number
// along one curve.
#include <cstdint>

#include "game/data/board/WaveList.h"
#include "game/menus/WaveRandom.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Collections/List.h"

namespace game
{

class FieldManager;
class GameFlowManager;

class WaveController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(WaveController, TavroEngine::PravikBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr int32_t kInitialEndlessWaves = 11;
    static constexpr float kEndlessPause = 15.0f;
    static constexpr int32_t kFillerKind = 15;
    static constexpr int32_t kTopPoolKind = 22;

    void Ctor();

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

    // The endless generator: seeded once, drawn in a fixed order.
    void SeedGenerator(int32_t seed);
    float RandomRange(float min, float max);
    int32_t RandomInt(int32_t min, int32_t max);
    static float GetDifficulty(int32_t n);
    List<WaveInfo*>* GenerateWaves(int32_t count);
    // Appends the wave after the last one made (and hands it to the HUD once
    // there is one to show it).
    WaveInfo* AppendEndlessWave();
    List<SpawnGroupInfo*>* GenerateWave(int32_t n);
    List<int32_t>* PickRoutes(int32_t n);
    static SpawnGroupInfo* MakeSpawnGroup(int32_t type, int32_t total, List<int32_t>* routes, float interval);
    // The size of the board's route table (1 without a board).
    int32_t GetRouteCount();

    bool endless;
    bool running;
    bool allWavesDone;
    bool betweenWaves;
    bool requestPending;
    float countdown;
    int32_t waveCount;
    int32_t waveIndex;
    FieldManager* field;
    WaveList* waves;
    WaveRandom* random;

private:
    WaveInfo* GenerateEndlessWave(int32_t n);
    int32_t PickKind(float difficulty);
};

} // namespace game
