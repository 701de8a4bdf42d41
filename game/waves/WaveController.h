#pragma once
// WaveController: feeds a stage with enemies, from the stage's wave file or,
// in endless play, from waves it generates itself, as the flow manager
// drives it: set up, started with the battle, asked whether it is between
// waves or done, told to call the next wave early and to stop. A wave is a
// countdown, an announcement, timed single spawns, an optional boss and the
// repeated groups that release units along the board's routes; every wait is
// stretched by the flow manager's interval scale. Generated waves come from
// one seeded generator (the level title's hash), so one level always gets
// the same waves; difficulty grows with the wave number along one curve.
#include <cstdint>

#include "game/data/WaveList.h"
#include "game/waves/WaveRandom.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class FieldManager;
class GameFlowManager;
class HudController;
class Unit;

class WaveController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(WaveController, TavroEngine::PravikBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr int32_t kInitialEndlessWaves = 11;
    static constexpr float kEndlessPause = 15.0f;
    static constexpr int32_t kFillerKind = 15;
    static constexpr int32_t kTopPoolKind = 22;
    static constexpr int32_t kWarningKind = 29;
    static constexpr float kFastForwardRate = 30.0f;
    static constexpr float kPreviewStep = 0.3f;
    static constexpr float kPreviewPause = 3.0f;
    // Wave documents: resources under this prefix, or files of a custom
    // level's folder (the folder, the separator, the key and the extension).
    static constexpr const char* kWavePrefix = "waves/";
    static constexpr const char* kFolderSeparator = "/";
    static constexpr const char* kFileExtension = ".json";
    static constexpr const char* kFinalWaveKey = "#wave_final";
    static constexpr const char* kWaveCaptionKey = "#wave_caption";
    static constexpr const char* kSpawnWarningKey = "#wave_warning";
    static constexpr const char* kCaptionFormat = "{0} {1}";
    static constexpr const char* kWarningTrack = "warning";
    static constexpr const char* kTenthWaveMessage = "Ten more waves held!";
    static constexpr const char* kRunWavesRoutine = "RunWaves";
    static constexpr const char* kRunEndlessRoutine = "RunEndlessWaves";
    static constexpr const char* kPreviewRoutine = "PreviewRoutes";

    void Ctor();

    // Set-up: false (logged, nothing to run) when the stage, its wave
    // document or the document's contents are missing or unusable.
    virtual void LoadWaves(GameFlowManager* manager);
    virtual void StartEndless(GameFlowManager* manager);
    virtual void StartWaves();
    virtual void StopWaves();
    // The next wave now; pending until the countdown has run out.
    virtual void RequestNextWave() { requestPending = true; }

    bool get_AllWavesDone() { return allWavesDone; }
    bool IsBetweenWaves() { return betweenWaves; }
    bool IsRequestPending() { return requestPending; }
    float get_Countdown() { return countdown; } // seconds to the next wave
    int32_t GetWaveCount();
    int32_t GetWaveIndex() { return waveIndex; }
    int32_t get_WaveIndex() { return waveIndex; }
    WaveList* get_Waves() { return waves; }
    int32_t get_WavesAnnounced() { return wavesAnnounced; }
    Unit* get_Boss() { return boss; }
    float GetWaveProgressTime() { return waveElapsed + sinceLastSpawn; }
    void Update();

    // The fault that keeps a wave document from being played, or empty: no
    // waves, a wave without groups list, negative or not-finite times, a
    // route the board does not have.
    std::string CheckWaves(WaveList* list);

    // The endless generator: seeded once, drawn in a fixed order.
    void SeedGenerator(int32_t seed);
    float RandomRange(float min, float max);
    int32_t RandomInt(int32_t min, int32_t max);
    static float GetDifficulty(int32_t n);
    List<WaveInfo*>* GenerateWaves(int32_t count);
    // Appends the wave after the last one made and hands it to the HUD.
    WaveInfo* AppendEndlessWave();
    List<SpawnGroupInfo*>* GenerateWave(int32_t n);
    List<int32_t>* PickRoutes(int32_t n);
    static SpawnGroupInfo* MakeSpawnGroup(int32_t type, int32_t total, List<int32_t>* routes, float interval);
    // The size of the board's route table (at least 1).
    int32_t GetRouteCount();

    // The routines, started by name.
    pravik::Routine RunWaves();
    pravik::Routine RunEndlessWaves();
    pravik::Routine RunTimedSpawn(SpawnGroupInfo* group);
    pravik::Routine RunReinforcements(List<SpawnGroupInfo*>* groups);
    pravik::Routine RunBossReinforcements(List<SpawnGroupInfo*>* groups);
    pravik::Routine RunGroup(SpawnGroupInfo* group, bool stopWithBoss);
    pravik::Routine RunGroupTypes(SpawnGroupInfo* group);
    pravik::Routine FastForwardCountdown();
    // Marks the next wave's routes start tile by start tile while it waits.
    pravik::Routine PreviewRoutes();
    Unit* SpawnUnit(int32_t type, int32_t route);
    void ShowSpawnWarning(int32_t route);

    GameFlowManager* flowManager;
    FieldManager* field;
    HudController* hud;
    bool betweenWaves;
    float countdown;
    int32_t waveIndex;
    bool allWavesDone;
    WaveList* waves;
    List<SpawnGroupInfo*>* nextWaveGroups;
    float intervalScale;
    bool endless; // endless mode
    int32_t wavesAnnounced;
    float waveElapsed;
    float sinceLastSpawn;
    float spawnInterval;
    bool running;
    Unit* boss;
    bool requestPending; // the player asked for the next wave early
    bool fastForwarding;
    bool holdCountdown;
    WaveRandom* random;
    float lastWaveDuration;
    int32_t waveCount;

private:
    void Bind(GameFlowManager* manager);
    bool ReadWaves(std::string& fault);
    void Announce(bool endlessWave);
    pravik::Routine RunCountdown(bool endlessWave);
    WaveInfo* GenerateEndlessWave(int32_t n);
    int32_t PickKind(float difficulty);
};

} // namespace game
