#include "game/menus/WaveController.h"

#include "game/flow/GameFlowManager.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
pravik::FieldInfo kWaveFields[] = {
    PRAVIK_FIELD(WaveController, endless, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, running, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, allWavesDone, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, betweenWaves, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, requestPending, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, countdown, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveIndex, pravik::kFieldPrivate),
};
pravik::MethodInfo kWaveMethods[] = {
    PRAVIK_CTOR(WaveController, kPublicMethod),
    PRAVIK_METHOD(WaveController, LoadWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartEndless, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StopWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, RequestNextWave, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, get_AllWavesDone, kAccessorMethod),
    PRAVIK_METHOD(WaveController, IsBetweenWaves, kPublicMethod),
    PRAVIK_METHOD(WaveController, IsRequestPending, kPublicMethod),
    PRAVIK_METHOD(WaveController, get_Countdown, kAccessorMethod),
    PRAVIK_METHOD(WaveController, GetWaveCount, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetWaveIndex, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WaveController, {.image = kGameImage,
                                     .name = "WaveController",
                                     .fields = kWaveFields,
                                     .methods = kWaveMethods});

} // namespace game
