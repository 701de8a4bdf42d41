#pragma once
// TrapSpawnTable: a living dungeon with no battle to play, shown by a scene
// of its own: the demo level with a randomly chosen tile set, traps scattered
// from a fixed table of candidate cells (each cell used three times in five,
// a placed trap raised a tier three times in ten, a second tier as often
// again), random units walking its four routes every 0.3 s, and the first
// press moving on to the next scene.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class BoardOverlay;
class FieldCamera;
class FieldManager;

// A candidate cell: its row and column and the traps that may stand there,
// as (kind, facing) pairs in a row; facing 0 down, 1 left, 2 up, 3 right.
class TrapSpawnInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapSpawnInfo, pravik::Object)
public:
    void Ctor() {}
    static TrapSpawnInfo* Make(int32_t row, int32_t col,
                               std::initializer_list<std::pair<int32_t, int32_t>> traps);

    int32_t CandidateCount() { return CandidateTraps != nullptr ? int32_t(CandidateTraps->Length() / 2) : 0; }
    int32_t KindAt(int32_t i) { return CandidateTraps->Data()[2 * i]; }
    int32_t FacingAt(int32_t i) { return CandidateTraps->Data()[2 * i + 1]; }

    int32_t Row;
    int32_t Col;
    pravik::Array<int32_t>* CandidateTraps;
};

class TrapSpawnTable final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapSpawnTable, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kDemoLevel = "demo";
    static constexpr const char* kTileSets[5] = {"dungeon", "cavern", "mine", "ossuary", "ember"};
    static constexpr const char* kUnitRoutine = "SpawnDemoUnits";
    static constexpr const char* kNextScene = "Title";
    static constexpr int32_t kUnitKinds[16] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 15, 17, 18, 19, 20, 21, 22};
    static constexpr int32_t kRouteCount = 4;
    static constexpr float kUnitInterval = 0.3f;
    static constexpr float kPanX = -0.7342f * 1.5f;
    static constexpr float kPanY = -1.3202f * 1.5f;
    static constexpr int32_t kSkipBelow = 40;  // a first draw below it skips the cell
    static constexpr int32_t kRaiseBelow = 30; // a draw below it raises the trap a tier

    void Ctor();

    void Start();
    void Update();
    void BuildTable();
    void PlaceRandomTraps();
    // A unit kind as the stream draws it: 3, 19 and 22 only as a second pick.
    static int32_t DrawUnitKind();
    static bool IsSecondPickOnly(int32_t kind) { return kind == 3 || kind == 19 || kind == 22; }
    pravik::Routine SpawnDemoUnits();

    FieldCamera* fieldCamera;
    FieldManager* fieldManager;
    BoardOverlay* backdrop;
    System::Collections::Generic::List<TrapSpawnInfo*>* entries;
    bool tapped;
};

} // namespace game
