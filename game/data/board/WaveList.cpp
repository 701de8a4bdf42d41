/*
 * Describes the wave document's classes to the runtime: each has a table of fields and a table of
 * methods, which the definitions at the end tie to the class.
 */
#include "game/data/board/WaveList.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{
// Covers each data member the header declares, so a member added there needs an entry here too.
pravik::FieldInfo kSpawnGroupFields[] = {
    PRAVIK_FIELD(SpawnGroupInfo, interval, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, timeOffset, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, type, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, types, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, typeInterval, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, route, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, routes, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, count, kRecordField),
};
// GetTickCount gives 1 for a count of 0 or below, and 5 for 5.
pravik::MethodInfo kSpawnGroupMethods[] = {
    PRAVIK_CTOR(SpawnGroupInfo, kPublicMethod),
    PRAVIK_METHOD(SpawnGroupInfo, GetTickCount, kPublicMethod),
};
pravik::FieldInfo kWaveFields[] = {
    PRAVIK_FIELD(WaveInfo, wave, kRecordField),       PRAVIK_FIELD(WaveInfo, postDelay, kRecordField),
    PRAVIK_FIELD(WaveInfo, spawn, kRecordField),      PRAVIK_FIELD(WaveInfo, boss, kRecordField),
    PRAVIK_FIELD(WaveInfo, boss_route, kRecordField),
};
// GetPause raises a postDelay of 10 to 15 and leaves 20 alone.
pravik::MethodInfo kWaveMethods[] = {
    PRAVIK_CTOR(WaveInfo, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, IsBossWave, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, GetPause, kPublicMethod),
};
pravik::FieldInfo kWaveListFields[] = {PRAVIK_FIELD(WaveList, waves, kRecordField)};
pravik::MethodInfo kWaveListMethods[] = {PRAVIK_CTOR(WaveList, kPublicMethod)};
} // namespace

// The tables have internal linkage, so these definitions must stay in the same source file, below
// them.
GAME_DEFINE_RECORD(SpawnGroupInfo, kSpawnGroupFields, kSpawnGroupMethods);
GAME_DEFINE_RECORD(WaveInfo, kWaveFields, kWaveMethods);
GAME_DEFINE_RECORD(WaveList, kWaveListFields, kWaveListMethods);

} // namespace game
