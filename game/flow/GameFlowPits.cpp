// The flow manager's features beside the stage flow: the sacrificial pits
// and their effects, the route previews of the next wave and of a tapped
// tile, and the debug spawner of the stage scene's debug panel.
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/board/SacrificialPit.h"
#include "game/board/Tile.h"
#include "game/data/LevelLayout.h"
#include "game/data/WaveList.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/RouteTrail.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/plugins/Live.h"
#include "game/text/TextLocalizer.h"
#include "game/units/BeamStrike.h"
#include "game/units/Unit.h"
#include "game/waves/WaveController.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using RouteList = System::Collections::Generic::List<Route*>;

namespace
{
// The route-trail markers of a preview: ground routes, then those of the
// units that take routes of their own.
constexpr int32_t kGroundTrailPrefab = 1, kGroundTrailKind = 1;
constexpr int32_t kFlyingTrailPrefab = 3, kFlyingTrailKind = 3;
// Seconds between two markers of one pass, so that the trails start one after another and not all
// in the same frame.
constexpr float kMarkStep = 0.3f;
// Seconds of rest after a full pass of the wave preview before the same markers are laid again.
constexpr float kPassPause = 3.0f;
// The tile type whose endPointNumber is compared with a route's endMarker when a tile is tapped.
constexpr int32_t kRouteEndTile = 3;

void MarkTile(Tile* tile, int32_t routeId, bool flying)
{
    if (flying)
        RouteTrail::Spawn(kFlyingTrailPrefab, tile, routeId, kFlyingTrailKind, true);
    else
        RouteTrail::Spawn(kGroundTrailPrefab, tile, routeId, kGroundTrailKind, false);
}

void DebugLog(const std::string& text)
{
    TavroEngine::Debug::Log(String::New(text));
}
} // namespace

// Makes one pit for each entry of the board, in the board's order, and hands each its own list
// position as its number. The list itself is made first, so without a board or entries it is empty
// and not null.
void GameFlowManager::CreatePits()
{
    pits = pravik::New<System::Collections::Generic::List<SacrificialPit*>>();
    FieldManager* field = Board();
    System::Collections::Generic::List<SacrificialPitInfo*>* entries =
        field != nullptr ? field->get_SacrificialPits() : nullptr;
    if (entries == nullptr)
        return;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        pits->Add(pravik::New<SacrificialPit>(entries->get_Item(i), i));
}

// Bounds-checked lookup: null before CreatePits has run and for an index outside 0 to count - 1,
// so callers test the result and not the index.
SacrificialPit* GameFlowManager::GetPit(int32_t index)
{
    if (pits == nullptr || index < 0 || index >= pits->get_Count())
        return nullptr;
    return pits->get_Item(index);
}

// Fires the effect of a pit that has nothing left to collect, and refills it for the next round.
// An unknown index, or a pit with some remaining, changes nothing.
void GameFlowManager::TriggerPit(int32_t index)
{
    SacrificialPit* pit = GetPit(index);
    if (pit == nullptr || pit->get_Remaining() > 0)
        return;
    // The refill comes before the effect is chosen, so a pit whose effect type has no case below
    // is refilled as well.
    pit->Refill();
    switch (pit->get_EffectType())
    {
    case SacrificialPit::kGoldEffect:
        ChangeGold(kPitGold, kGoldPit);
        DungeonDecorator::SpawnFloatingText(String::Format(kPitGoldFormat, kPitGold), pit->position.x,
                                            pit->position.y, TavroEngine::Color::get_white());
        break;
    case SacrificialPit::kHiddenStageEffect:
        // The hidden stage is opened by writing a result for its key into the alternate-stage
        // progress: 1 star, score 1, 1 difficulty rune, not endless. Without a progress object
        // this is skipped, while the achievement and the message still follow.
        if (UserProgress* progress = UserDataManager::get_Progress())
            progress->RecordAltStageResult(String::New(kHiddenStageKey), 1, 1, 1, false);
        AchievementTracker::Unlock(kHiddenStageAchievement);
        if (HudController* shown = Hud())
            shown->ShowElement(TextLocalizer::Get(String::New(kHiddenStageOpenKey)), 1,
                               TavroEngine::Color::get_red());
        break;
    case SacrificialPit::kStrikeEffect:
    {
        // The pit's own position is the fallback target; a live boss replaces it, read at the
        // moment of the trigger.
        TavroEngine::Vector2 target = pit->position;
        if (WaveController* waves = Waves())
            if (Unit* boss = waves->get_Boss(); Live(boss))
                target = boss->get_Position();
        StrikeAt(target.x, target.y);
        break;
    }
    default:
        break;
    }
}

// Creates a beam from the striker prefab and fires it from a fixed board tile to the given point.
// Nothing happens when the prefab is not live or the new object yields no live BeamStrike.
void GameFlowManager::StrikeAt(float x, float y)
{
    if (!Live(pitStriker))
        return;
    auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(pitStriker));
    BeamStrike* beam = made != nullptr ? made->GetComponent<BeamStrike>() : nullptr;
    if (!Live(beam))
        return;
    // The tile sizes read below are static data of GameGlobals, so its construction is ensured
    // first.
    GameGlobals::EnsureConstructed();
    // The added half puts the start in the middle of the tile: column 4 with a tile width of 80
    // gives 4.5 * 80 = 360.
    const TavroEngine::Vector2 from((float(kStrikeColumn) + 0.5f) * GameGlobals::tileWidth,
                                    (float(kStrikeRow) + 0.5f) * GameGlobals::tileHeight);
    beam->Fire(from, TavroEngine::Vector2(x, y));
}

// Runs as an endless coroutine that follows previewWave: idle while it is null, collecting routes
// when it changes, then repeating the marker pass until it changes again. Whoever sets previewWave
// needs no further call.
pravik::Routine GameFlowManager::PreviewWaveRoutes()
{
    using RouteMap = System::Collections::Generic::Dictionary<int32_t, Route*>;
    WaveInfo* shown = nullptr;
    auto* ground = pravik::New<RouteMap>();
    auto* flying = pravik::New<RouteMap>();
    while (true)
    {
        if (previewWave == nullptr)
        {
            // Forgetting the last wave makes the same wave count as new when it is previewed
            // again, so its routes are collected afresh.
            shown = nullptr;
            // The idle branch has to yield before it loops, or the coroutine would never give the
            // frame back.
            co_yield nullptr;
            continue;
        }
        if (previewWave != shown)
        {
            ground->Clear();
            flying->Clear();
            FieldManager* field = Board();
            // The route sets are built on first need; a null normalRoutes is the sign that they
            // are still missing. The build must come before both loops below, which read the sets
            // unchecked.
            if (previewWave->normalRoutes == nullptr)
                previewWave->BuildRouteSets();
            if (field != nullptr)
            {
                // Ids the board does not know are left out. Setting by key, not adding, lets a
                // repeated id overwrite its entry.
                for (int32_t id : *previewWave->normalRoutes)
                    if (Route* route = field->GetRoute(id))
                        ground->set_Item(id, route);
                for (int32_t id : *previewWave->type8Routes)
                    if (Route* route = field->GetRoute(id))
                        flying->set_Item(id, route);
            }
            shown = previewWave;
        }
        // The wave is compared only between passes, so a change shows after the running pass and
        // its pause. With 4 start tiles that is up to 4 * 0.3 + 3 = 4.2 seconds. The maps are
        // therefore never cleared while the loops below walk them.
        while (previewWave == shown)
        {
            for (auto entry : *ground)
                for (Tile* tile : *entry.value->startTiles)
                {
                    MarkTile(tile, entry.key, false);
                    co_yield pravik::New<TavroEngine::WaitForSeconds>(kMarkStep);
                }
            for (auto entry : *flying)
                for (Tile* tile : *entry.value->startTiles)
                {
                    MarkTile(tile, entry.key, true);
                    co_yield pravik::New<TavroEngine::WaitForSeconds>(kMarkStep);
                }
            // This wait also keeps the loop yielding when both maps are empty, as they are without
            // a board.
            co_yield pravik::New<TavroEngine::WaitForSeconds>(kPassPause);
        }
        co_yield nullptr;
    }
}

// Collects the routes that touch the tapped tile and that the wave list uses, then marks them once
// through MarkRoutes. A route touches the tile as a start, as an end, or through a matching end
// number.
void GameFlowManager::PreviewUnitRoutes(Tile* tile)
{
    FieldManager* field = Board();
    if (tile == nullptr || field == nullptr || field->get_Routes() == nullptr)
        return;
    WaveController* waves = Waves();
    WaveList* list = waves != nullptr ? waves->get_Waves() : nullptr;
    auto* ground = pravik::New<RouteList>();
    auto* flying = pravik::New<RouteList>();
    for (auto entry : *field->get_Routes())
    {
        Route* route = entry.value;
        // Start points count from 0, so a negative number means the tile is no entrance. These
        // cheap tests spare the list searches for ordinary tiles.
        const bool entrance = tile->startPointNumber >= 0, exit = tile->isRouteEndpoint;
        const bool matches = (entrance && route->startTiles->Contains(tile)) ||
                             (exit && route->endTiles->Contains(tile)) ||
                             (tile->type == kRouteEndTile && route->endMarker == tile->endPointNumber);
        if (!matches || list == nullptr)
            continue;
        // The two sets are tested independently: a route found in both is marked in both styles,
        // one found in neither is not marked.
        if (list->routeSet != nullptr && list->routeSet->Contains(entry.key))
            ground->Add(route);
        if (list->secondRouteSet != nullptr && list->secondRouteSet->Contains(entry.key))
            flying->Add(route);
    }
    StartCoroutine(MarkRoutes(ground, flying));
}

// A single pass over the start tiles, ground routes first. It works on the lists made for this
// tap, so a later tap with its own lists does not disturb it.
pravik::Routine GameFlowManager::MarkRoutes(RouteList* ground, RouteList* flying)
{
    for (Route* route : *pravik::NotNull(ground))
        for (Tile* tile : *route->startTiles)
        {
            MarkTile(tile, route->number, false);
            co_yield pravik::New<TavroEngine::WaitForSeconds>(kMarkStep);
        }
    for (Route* route : *pravik::NotNull(flying))
        for (Tile* tile : *route->startTiles)
        {
            MarkTile(tile, route->number, true);
            co_yield pravik::New<TavroEngine::WaitForSeconds>(kMarkStep);
        }
}

void GameFlowManager::DebugUnitTypeUp()
{
    if (debugUnitType < kDebugHighestType)
    {
        ++debugUnitType;
        DebugLog("Debug spawner: unit type " + std::to_string(debugUnitType));
    }
}

// Goes one step below zero: from 0 it reaches -1 and stays there, whereas the upper end stops at
// kDebugHighestType itself.
void GameFlowManager::DebugUnitTypeDown()
{
    if (debugUnitType >= 0)
    {
        --debugUnitType;
        DebugLog("Debug spawner: unit type " + std::to_string(debugUnitType));
    }
}

void GameFlowManager::DebugIntervalUp()
{
    debugSpawnInterval += 0.5f;
    DebugLog("Debug spawner: every " + std::to_string(debugSpawnInterval) + " s");
}

void GameFlowManager::DebugIntervalDown()
{
    if (debugSpawnInterval > 0.5f)
    {
        debugSpawnInterval -= 0.5f;
        DebugLog("Debug spawner: every " + std::to_string(debugSpawnInterval) + " s");
    }
}

void GameFlowManager::DebugToggleSpawner()
{
    if (debugSpawnOn)
    {
        DebugLog("Debug spawner: off");
        debugSpawnOn = false;
        StopCoroutine(String::New(kDebugSpawnRoutine));
    }
    else
    {
        DebugLog("Debug spawner: on");
        // The flag is set before the start because DebugSpawnLoop runs only as long as it reads
        // true. Start and stop use the same routine name.
        debugSpawnOn = true;
        StartCoroutine(String::New(kDebugSpawnRoutine));
    }
}

void GameFlowManager::DebugToggleHealthBars()
{
    showHealthBars = !showHealthBars;
    DebugLog(showHealthBars ? "Health bars: shown" : "Health bars: hidden");
}

pravik::Routine GameFlowManager::DebugSpawnLoop()
{
    co_yield nullptr;
    float timer = 0.0f;
    while (debugSpawnOn)
    {
        timer += TavroEngine::Time::get_deltaTime();
        if (timer >= debugSpawnInterval)
        {
            if (FieldManager* field = Board())
                field->GetRandomRoutePoint(debugUnitType, 0);
            // Restarting from zero drops the overshoot: with an interval of 0.5 and frames of 0.2
            // seconds the timer fires at 0.6, and the next round again takes 0.6.
            timer = 0.0f;
        }
        co_yield nullptr;
    }
}

} // namespace game
