/*
 * Runs a demo board that plays by itself until the first press. Start loads the level, turns the
 * fixed table of cells into entries, draws traps from them and starts the endless unit routine;
 * Update stops that routine and fades to the next scene. The order in Start matters: the entries
 * must exist before traps are drawn, and the board must be loaded before traps or units are put on
 * it. If the board fails to load, Start ends early, but a press still leads on, since Update needs
 * nothing from the board.
 */
#include "game/screens/TrapSpawnTable.h"

#include <string>

#include "game/board/BoardOverlay.h"
#include "game/board/CrowdMap.h"
#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/player/AchievementTracker.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/screens/MenuLinks.h"
#include "game/traps/Trap.h"
#include "game/units/SkillTargeting.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Input.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Random;

// Flattens the pairs into one array, kind at the even and facing at the odd places, which is the
// layout CandidateCount, KindAt and FacingAt count on. {{10, 1}, {0, 0}} becomes 10, 1, 0, 0: two
// candidates, with KindAt(1) reading place 2 and FacingAt(1) place 3. The copy is needed because
// the initializer lists live no longer than the caller's table.
TrapSpawnInfo* TrapSpawnInfo::Make(int32_t row, int32_t col,
                                   std::initializer_list<std::pair<int32_t, int32_t>> traps)
{
    auto* info = pravik::New<TrapSpawnInfo>();
    info->Row = row;
    info->Col = col;
    info->CandidateTraps = pravik::Array<int32_t>::New(traps.size() * 2);
    int32_t i = 0;
    for (const auto& [kind, facing] : traps)
    {
        info->CandidateTraps->Data()[i++] = kind;
        info->CandidateTraps->Data()[i++] = facing;
    }
    return info;
}

void TrapSpawnTable::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // BuildTable adds to this list without creating it, so it has to be made here.
    entries = pravik::New<System::Collections::Generic::List<TrapSpawnInfo*>>();
}

void TrapSpawnTable::Start()
{
    PlayerOptions::Load();
    // Called for its effect, ahead of PlaceRandomTraps, which looks up the trap records through
    // DataRepository::Instance.
    DataRepository::get_Instance();
    UserDataManager::get_Instance();
    SkillTargeting::Init();
    CrowdMap::Reset();
    AchievementTracker::Init();
    if (!PlayerOptions::GetDisplayFlagB())
        PlayerOptions::SetDisplayFlagB(true);

    // The upper end of an integer Range is left out, so look is 0 to 4 and fits the five names of
    // kTileSets.
    const int32_t look = Random::Range(0, 5);
    // Without its board (the fault is logged) the demo has nothing to show.
    if (!pravik::NotNull(fieldManager)
             ->LoadLevelWithTileset(String::New(kDemoLevel), String::New(kTileSets[look])))
        return;
    // The board's size is known only once the level is loaded. The camera wants it in world units,
    // hence the cell sizes; the backdrop further down takes plain cell counts.
    const int32_t columns = fieldManager->get_Columns(), rows = fieldManager->get_Rows();
    pravik::NotNull(fieldCamera)
        ->Setup(float(columns) * FieldManager::kCellWidth, float(rows) * FieldManager::kCellHeight, 0.0f,
                0.0f, 0.0f, 0.0f);
    fieldCamera->Pan(kPanX, kPanY);

    BuildTable();
    PlaceRandomTraps();
    // Started by name, because Update stops it by the same name; both must go on using
    // kUnitRoutine.
    StartCoroutine(String::New(kUnitRoutine));

    if (Object::op_Implicit(backdrop))
    {
        TilesetInfo* tileset = Tile::CurrentTileSet;
        String* first = tileset != nullptr ? tileset->GetBackdropSpriteA() : nullptr;
        // A missing tile set and one without a first sprite both end here with the backdrop
        // hidden. The other branch can use tileset untested, since a non-empty first sprite proves
        // there is one.
        if (String::IsNullOrEmpty(first))
        {
            backdrop->get_gameObject()->SetActive(false);
        }
        else
        {
            backdrop->SetSprites(first, tileset->GetBackdropSpriteB());
            backdrop->get_gameObject()->SetActive(true);
            backdrop->SetSize(float(columns), float(rows));
        }
    }
}

// Appends one entry for each table row, so calling it twice would double every cell's chances.
// Each row reads row, column, then the (kind, facing) pairs: {8, 7, {{20, 3}}} offers kind 20
// facing right at row 8, column 7. The cells 7, 9 and 8, 15 are listed twice and so get two
// separate draws with different candidates.
void TrapSpawnTable::BuildTable()
{
    const struct
    {
        int32_t row, col;
        std::initializer_list<std::pair<int32_t, int32_t>> traps;
    } kTable[] = {
        {7, 9, {{10, 1}, {0, 0}}},
        {8, 4, {{2, 0}}},
        {7, 4, {{2, 0}}},
        {6, 4, {{2, 0}}},
        {5, 4, {{2, 0}}},
        {10, 5, {{10, 2}, {11, 0}, {0, 0}, {7, 0}}},
        {11, 5, {{10, 2}, {11, 0}, {0, 0}, {7, 0}}},
        {12, 5, {{10, 1}, {11, 0}, {0, 0}, {7, 0}}},
        {10, 6, {{10, 2}, {11, 0}, {0, 0}, {7, 0}}},
        {11, 6, {{10, 2}, {11, 0}, {0, 0}, {7, 0}}},
        {12, 6, {{10, 1}, {11, 0}, {0, 0}, {7, 0}}},
        {10, 1, {{8, 0}, {5, 0}, {3, 0}}},
        {9, 1, {{0, 0}, {10, 3}, {4, 0}}},
        {8, 1, {{0, 0}, {10, 3}, {4, 0}}},
        {7, 1, {{0, 0}, {11, 0}, {19, 0}, {4, 0}}},
        {6, 1, {{0, 0}, {19, 0}, {11, 0}, {4, 0}}},
        {5, 1, {{0, 0}, {19, 0}, {11, 0}, {4, 0}}},
        {8, 7, {{20, 3}}},
        {5, 7, {{1, 2}}},
        {5, 8, {{1, 2}}},
        {7, 6, {{20, 3}}},
        {6, 5, {{5, 3}, {8, 3}}},
        {6, 6, {{10, 2}, {0, 0}}},
        {6, 7, {{10, 2}, {0, 0}}},
        {11, 2, {{20, 3}, {8, 3}}},
        {12, 2, {{20, 3}, {8, 3}, {5, 3}}},
        {13, 4, {{9, 2}, {8, 3}, {5, 3}}},
        {13, 5, {{2, 0}, {0, 0}, {4, 0}}},
        {8, 14, {{9, 2}, {5, 2}}},
        {8, 15, {{2, 0}, {7, 0}}},
        {8, 16, {{9, 2}, {1, 2}}},
        {8, 17, {{1, 2}, {8, 2}}},
        {10, 14, {{10, 3}, {19, 2}}},
        {11, 14, {{2, 0}, {19, 2}}},
        {11, 15, {{20, 0}, {8, 0}}},
        {11, 16, {{7, 0}}},
        {11, 17, {{20, 0}, {8, 0}}},
        {12, 18, {{11, 0}, {2, 0}, {0, 0}}},
        {14, 14, {{11, 0}, {10, 0}, {7, 0}, {4, 0}}},
        {15, 14, {{5, 0}, {3, 0}, {8, 0}}},
        {15, 15, {{5, 0}, {3, 0}, {8, 0}}},
        {14, 10, {{11, 0}, {10, 3}, {7, 0}, {4, 0}, {0, 0}}},
        {14, 9, {{11, 0}, {10, 1}, {7, 0}, {4, 0}}},
        {14, 8, {{11, 0}, {10, 1}, {7, 0}, {4, 0}}},
        {14, 7, {{2, 0}, {7, 0}}},
        {8, 15, {{10, 2}, {7, 0}, {4, 0}, {0, 0}}},
        {7, 15, {{10, 2}, {7, 0}, {4, 0}, {0, 0}}},
        {6, 15, {{11, 0}, {10, 2}, {7, 0}, {4, 0}, {0, 0}}},
        {5, 16, {{11, 0}, {10, 3}, {7, 0}, {4, 0}, {0, 0}}},
        {6, 16, {{3, 1}}},
        {6, 12, {{9, 3}, {5, 3}}},
        {5, 18, {{9, 1}, {5, 1}, {23, 1}}},
        {8, 9, {{11, 0}, {10, 2}, {7, 0}, {4, 0}, {0, 0}, {22, 0}}},
        {7, 9, {{11, 0}, {10, 2}, {7, 0}, {4, 0}, {0, 0}, {22, 0}}},
        {8, 5, {{9, 1}, {5, 1}, {23, 1}}},
        {9, 12, {{11, 0}, {7, 0}, {4, 0}, {0, 0}, {22, 0}}},
    };
    for (const auto& entry : kTable)
        entries->Add(TrapSpawnInfo::Make(entry.row, entry.col, entry.traps));
}

namespace
{
// Without a repository or its trap table no kind counts as known, so each drawn cell is logged and
// left empty.
bool HasTrapRecord(TrapType kind)
{
    auto* traps = DataRepository::Instance != nullptr ? DataRepository::Instance->traps : nullptr;
    return traps != nullptr && traps->ContainsKey(kind);
}
} // namespace

void TrapSpawnTable::PlaceRandomTraps()
{
    for (TrapSpawnInfo* entry : *entries)
    {
        // The draw gives 0 to 99: 39 skips the cell and 40 keeps it. Entries without candidates
        // must stop here too, as there would be nothing to pick from.
        if (Random::Range(0, 100) < kSkipBelow || entry->CandidateCount() == 0)
            continue;
        // Each candidate of a cell is equally likely. The one index fetches both kind and facing,
        // so the two always belong to the same pair.
        const int32_t pick = Random::Range(0, entry->CandidateCount());
        const TrapType kind = TrapType(entry->KindAt(pick));
        // A game whose data leaves a kind out shows the cell empty rather
        // than stopping the whole scene on the missing record.
        if (!HasTrapRecord(kind))
        {
            TavroEngine::Debug::LogError(
                String::New("The demo dungeon's trap kind " + std::to_string(int32_t(kind)) +
                            " has no record in the game data; its cell stays empty."));
            continue;
        }
        Trap* trap = fieldManager->PlaceTrap(entry->Row, entry->Col, kind, entry->FacingAt(pick), true);
        // PlaceTrap may return no trap, and that is tested first, so the tier draw is made only
        // for a trap that stands.
        if (!Object::op_Implicit(trap) || Random::Range(0, 100) >= kRaiseBelow)
            continue;
        // The second draw is made only after the first has succeeded: 70 traps in 100 keep their
        // tier, 21 gain one and 9 gain two.
        trap->SetTier(trap->get_Tier() + 1);
        if (Random::Range(0, 100) < kRaiseBelow)
            trap->SetTier(trap->get_Tier() + 1);
    }
}

// The second pick is taken as it comes, with no further test, so the method never draws more than
// twice. Each of the three held-back kinds needs one of them on the first pick and itself on the
// second, 3/16 * 1/16 = 3/256; each of the other thirteen comes up at 1/16 + 3/256 = 19/256.
int32_t TrapSpawnTable::DrawUnitKind()
{
    const int32_t count = int32_t(std::size(kUnitKinds));
    int32_t kind = kUnitKinds[Random::Range(0, count)];
    if (IsSecondPickOnly(kind))
        kind = kUnitKinds[Random::Range(0, count)];
    return kind;
}

// Never ends by itself; StopCoroutine in Update is what stops it. The first unit comes before the
// first wait.
pravik::Routine TrapSpawnTable::SpawnDemoUnits()
{
    for (;;)
    {
        // Drawn in a statement of its own, so the random numbers for the kind are always used up
        // before the one for the route, which is 0 to 3.
        const int32_t kind = DrawUnitKind();
        fieldManager->GetRandomRoutePoint(kind, Random::Range(0, kRouteCount));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kUnitInterval);
    }
}

void TrapSpawnTable::Update()
{
    if (tapped || !TavroEngine::Input::GetMouseButtonDown(0))
        return;
    // Latched before the fade is asked for, so presses in later frames return at the top and the
    // scene change is requested once.
    tapped = true;
    StopCoroutine(String::New(kUnitRoutine));
    MenuLinks::FadeToScene(String::New(kNextScene));
}

namespace
{
pravik::FieldInfo kInfoFields[] = {
    PRAVIK_FIELD(TrapSpawnInfo, Row, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnInfo, Col, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnInfo, CandidateTraps, pravik::kFieldPublic),
};
pravik::MethodInfo kInfoMethods[] = {PRAVIK_CTOR(TrapSpawnInfo, kPublicMethod)};

// The table of entries is registered along with the scene references, although Ctor and BuildTable
// fill it in code.
pravik::FieldInfo kTrapSpawnTableFields[] = {
    PRAVIK_FIELD(TrapSpawnTable, fieldCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnTable, fieldManager, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnTable, backdrop, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnTable, entries, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapSpawnTable, tapped, pravik::kFieldPublic),
};
// SpawnDemoUnits is entered here under the same name that kUnitRoutine hands to StartCoroutine, so
// a rename has to change both.
pravik::MethodInfo kTrapSpawnTableMethods[] = {
    PRAVIK_CTOR(TrapSpawnTable, kPublicMethod),
    PRAVIK_METHOD(TrapSpawnTable, Start, kPrivateMethod),
    PRAVIK_METHOD(TrapSpawnTable, Update, kPrivateMethod),
    PRAVIK_METHOD(TrapSpawnTable, BuildTable, kPublicMethod),
    PRAVIK_METHOD(TrapSpawnTable, PlaceRandomTraps, kPublicMethod),
    PRAVIK_METHOD(TrapSpawnTable, DrawUnitKind, kStaticMethod),
    PRAVIK_METHOD(TrapSpawnTable, SpawnDemoUnits, kPrivateMethod),
};
} // namespace

// The sealed flag matches the final on both C++ classes.
PRAVIK_DEFINE_CLASS(TrapSpawnInfo, {.image = kGameImage,
                                    .name = "TrapSpawnInfo",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kInfoFields,
                                    .methods = kInfoMethods});
PRAVIK_DEFINE_CLASS(TrapSpawnTable, {.image = kGameImage,
                                     .name = "TrapSpawnTable",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kTrapSpawnTableFields,
                                     .methods = kTrapSpawnTableMethods});

} // namespace game
