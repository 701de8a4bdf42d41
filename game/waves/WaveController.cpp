/*
 * Runs a stage's waves, either from a wave document or generated without end. LoadWaves or
 * StartEndless binds the board and HUD, fills the wave list and starts the route preview;
 * StartWaves must come after one of them and starts the main coroutine. That coroutine repeats a
 * cycle of countdown, announcement, spawning and pause, waiting on nested coroutines for each
 * part. The parts talk through shared fields: waveIndex is the current wave, countdown the time
 * left before it, and nextWaveGroups switches the preview on when set and off when null. Endless
 * waves are drawn from a generator seeded by the board's title, so the order of the draws matters.
 */
#include "game/waves/WaveController.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/audio/GameSound.h"
#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/data/StageInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/RouteTrail.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/text/TextLocalizer.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::WaitForSeconds;

namespace
{
// Unit kinds the generator may pick, with their ratings, in walking order.
constexpr struct
{
    int32_t kind;
    // On the same scale as GetDifficulty: PickKind compares the two directly. The order of the
    // rows sets the order of its pool, so moving a row changes which kind a given draw picks.
    float rating;
} kRatings[] = {
    {15, 0.0f}, {0, 1.0f},  {1, 1.3f}, {2, 1.5f},  {4, 2.5f},  {5, 2.5f},  {10, 2.3f}, {3, 2.5f},  {9, 3.0f},
    {20, 3.1f}, {23, 3.3f}, {6, 4.0f}, {17, 4.5f}, {21, 5.0f}, {18, 6.0f}, {19, 7.0f}, {22, 8.0f},
};
// Kinds kept out of the mixed groups: they come in special groups alone.
constexpr int32_t kSpecialKinds[] = {6, 9, 18, 23};
// The strong kinds every walked kind adds to the pool from difficulty 10 on.
constexpr int32_t kTopKinds[] = {20, 17, 21, 19, 22};

// To the nearest integer, halves to even (the current rounding mode).
int32_t Nearest(float value)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(value));
}

pravik::Array<int32_t>* ToArray(System::Collections::Generic::List<int32_t>* list)
{
    auto* array = pravik::Array<int32_t>::New(size_t(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
        array->Data()[i] = list->get_Item(i);
    return array;
}
} // namespace

namespace
{
void WaveControllerLogFault(const std::string& message)
{
    TavroEngine::Debug::LogError(String::New(message));
}

// A name that stays inside its folder: not empty, no separator, no "..".
bool WaveControllerIsPlainName(const std::string& name)
{
    // The two dots are refused anywhere in the name, so "a..b" fails as well.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// The text of a custom level's wave file, or false with the fault.
bool ReadExternalWaves(const std::string& folder, const std::string& key, std::string& text,
                       std::string& fault)
{
    const std::string shown = folder + WaveController::kFolderSeparator + key;
    if (!WaveControllerIsPlainName(folder) || !WaveControllerIsPlainName(key) ||
        String::IsNullOrEmpty(FieldManager::GetCustomLevelRoot()))
    {
        fault = "the wave file \"" + shown + "\" is not a plain name under the custom-level folder";
        return false;
    }
    std::error_code failure;
    // Both paths are made canonical before they are compared, so links and relative parts are
    // resolved and the comparison sees the real places.
    const std::filesystem::path root =
        std::filesystem::weakly_canonical(FieldManager::GetCustomLevelRoot()->ToUtf8(), failure);
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(root / folder / (key + WaveController::kFileExtension), failure);
    // Compares whole path components, and the root must be used up completely. A folder "levels2"
    // is therefore not taken as lying in "levels", which a comparison of plain text would allow.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (failure || rootEnd != root.end())
    {
        fault = "the wave file \"" + shown + "\" lies outside the custom-level folder";
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open())
    {
        fault = "the wave file \"" + shown + "\" cannot be opened";
        return false;
    }
    std::stringstream read;
    read << stream.rdbuf();
    text = read.str();
    // Drops a leading UTF-8 byte order mark, so that the parser's input begins with the document
    // itself.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return true;
}

} // namespace

void WaveController::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // The neutral scale until Bind supplies the manager's; a scale of 0 would turn every spawn
    // wait into none.
    intervalScale = 1.0f;
}

// Takes the board, HUD and scale from the manager together. A null manager clears the references
// and puts the scale back to 1.
void WaveController::Bind(GameFlowManager* manager)
{
    flowManager = manager;
    field = manager != nullptr ? manager->board : nullptr;
    hud = manager != nullptr ? manager->hud : nullptr;
    intervalScale = manager != nullptr ? manager->get_IntervalScale() : 1.0f;
}

int32_t WaveController::GetWaveCount()
{
    return waves != nullptr && waves->waves != nullptr ? waves->waves->get_Count() : 0;
}

// Returns the fault as text, or an empty string for a usable list. With a board each route has to
// exist on it; without one any route from 0 up is accepted.
std::string WaveController::CheckWaves(WaveList* list)
{
    if (list == nullptr)
        return "it holds no \"waves\"";
    FieldManager::Map<int32_t, Route*>* routes = field != nullptr ? field->get_Routes() : nullptr;
    return list->FindFault([routes](int32_t route)
                           { return routes != nullptr ? routes->ContainsKey(route) : route >= 0; });
}

// Finds, parses and checks the current stage's wave document. The waves field is written only
// after every check has passed, so a failure leaves it as it was and returns the cause in fault.
bool WaveController::ReadWaves(std::string& fault)
{
    StageInfo* stage = UserDataManager::get_CurrentStage();
    if (stage == nullptr)
    {
        fault = "no stage is current";
        return false;
    }
    const std::string key = String::ToUtf8(stage->wave);
    std::string document = kWavePrefix + key;
    String* text = nullptr;
    // A stage without altKey takes its document from the built-in resources; with one, altKey
    // names the folder of a custom level's file.
    if (String::IsNullOrEmpty(stage->altKey))
    {
        Object* found = TavroEngine::Resources::Load(String::New(document));
        auto* asset = pravik::As<TavroEngine::TextAsset>(found);
        if (!Live(found) || asset == nullptr)
        {
            fault = "the wave document \"" + document + "\" is not a text asset of the resources";
            return false;
        }
        text = asset->get_text();
    }
    else
    {
        std::string bytes;
        document = String::ToUtf8(stage->altKey) + kFolderSeparator + key;
        if (!ReadExternalWaves(String::ToUtf8(stage->altKey), key, bytes, fault))
            return false;
        text = String::New(bytes);
    }
    // A parse failure arrives as a managed exception and is turned into a fault text here, so
    // callers deal with a single kind of failure.
    try
    {
        WaveList* list =
            pravik::JsonText::Deserialize<WaveList*>(pravik::NotNull(text), String::New(document));
        fault = CheckWaves(list);
        if (!fault.empty())
        {
            fault = "the wave document \"" + document + "\": " + fault;
            return false;
        }
        // Collects the route sets before the list is published, so the preview finds them ready.
        list->CollectRouteSets();
        waves = list;
        return true;
    }
    catch (const pravik::ManagedException& failure)
    {
        fault = "the wave document \"" + document +
                "\" cannot be read: " + String::ToUtf8(pravik::NotNull(failure.Get())->get_Message());
        return false;
    }
}

// Bind has to come before ReadWaves, because the check of the routes uses the board. waves is
// cleared first, so after a failure StartWaves finds no list and reports it.
void WaveController::LoadWaves(GameFlowManager* manager)
{
    endless = false;
    Bind(manager);
    waves = nullptr;
    std::string fault;
    if (!ReadWaves(fault))
    {
        // No waves run: the stage stays without a feed rather than waiting
        // on a document it cannot play.
        WaveControllerLogFault("The waves cannot be set up: " + fault + ".");
        return;
    }
    waveCount = GetWaveCount();
    if (Live(hud))
        hud->SetWaves(waves);
    // A value here wakes the preview for the first wave; an empty document leaves it null and the
    // preview idles.
    nextWaveGroups = waveCount > 0 ? waves->waves->get_Item(waveIndex)->spawn : nullptr;
    StartCoroutine(String::New(kPreviewRoutine));
}

// Needs a board with at least one route. A failure leaves waves null, as in LoadWaves.
void WaveController::StartEndless(GameFlowManager* manager)
{
    endless = true;
    Bind(manager);
    waves = nullptr;
    if (field == nullptr || field->get_Routes() == nullptr || field->get_Routes()->get_Count() == 0)
    {
        WaveControllerLogFault("The endless waves cannot be set up: the board has no routes.");
        return;
    }
    waves = pravik::New<WaveList>();
    // The generator must exist before GenerateWaves draws from it. The title as seed ties the
    // drawn waves to the board.
    SeedGenerator(WaveRandom::HashTitle(field != nullptr ? field->get_Title() : nullptr));
    waves->waves = GenerateWaves(kInitialEndlessWaves);
    waves->CollectRouteSets();
    waveCount = GetWaveCount();
    if (Live(hud))
        hud->SetEndlessWaves(waves);
    nextWaveGroups = waves->waves->get_Item(waveIndex)->spawn;
    StartCoroutine(String::New(kPreviewRoutine));
}

void WaveController::StartWaves()
{
    // Set even when there is no wave list, in which case no coroutine follows.
    running = true;
    if (waves == nullptr)
    {
        WaveControllerLogFault("The waves were started without a wave set; none run.");
        return;
    }
    StartCoroutine(String::New(endless ? kRunEndlessRoutine : kRunWavesRoutine));
}

// Ends the route preview along with the waves, since both are coroutines of this object. The waves
// count as done even when they were cut short.
void WaveController::StopWaves()
{
    StopAllCoroutines();
    allWavesDone = true;
    running = false;
}

void WaveController::Update()
{
    // sinceLastSpawn stays between 0 and spawnInterval: it is held at 0 during a countdown or
    // while stopped, and SpawnUnit sets it back to 0.
    if (!running || countdown > 0.0f)
        sinceLastSpawn = 0.0f;
    else
        sinceLastSpawn = std::min(sinceLastSpawn + TavroEngine::Time::get_deltaTime(), spawnInterval);
}

// Marks the moment a wave begins: shows its caption, ends the preview and resets the wave's clock.
// In endless mode it also generates one more wave, so the list stays ahead of the index.
void WaveController::Announce(bool endlessWave)
{
    // Players count from 1 while waveIndex counts from 0, so index 9 shows as wave 10 and brings
    // the tenth-wave message.
    const int32_t number = waveIndex + 1;
    if (endlessWave && number % 10 == 0 && Live(hud))
        hud->ShowElement(String::New(kTenthWaveMessage), 1, TavroEngine::Color::get_cyan());
    // Only a fixed list has a last wave; in endless mode the count keeps growing, so the numbered
    // caption is used throughout.
    String* caption =
        !endlessWave && number == waveCount
            ? TextLocalizer::Get(String::New(kFinalWaveKey))
            : String::Format(kCaptionFormat, TextLocalizer::Get(String::New(kWaveCaptionKey)), number);
    if (Live(hud))
        hud->ShowElement(caption, 0, TavroEngine::Color::get_white());
    // PreviewRoutes leaves its inner loop when it next finds this null.
    nextWaveGroups = nullptr;
    betweenWaves = false;
    if (Live(hud))
        hud->SetBetweenWaves(false);
    ++wavesAnnounced;
    waveElapsed = 0.0f;
    // Releases the hold that FastForwardCountdown leaves behind; without this RunCountdown's loop
    // would not end.
    holdCountdown = false;
    if (!endlessWave)
        return;
    WaveInfo* added = AppendEndlessWave();
    waveCount = GetWaveCount();
    if (Live(hud))
        hud->AddWave(added);
    // The first four waves, index 0 to 3, leave the manager's endless difficulty alone.
    if (waveIndex > 3 && Live(flowManager))
        flowManager->SetEndlessDifficulty(GetDifficulty(waveIndex));
    AchievementTracker::ReportWaveReached(waveIndex, true);
}

// Counts down to the next wave and announces it. Announce is called only from inside the loop, so
// the countdown has to start above 0, or be held, for the announcement to happen.
pravik::Routine WaveController::RunCountdown(bool endlessWave)
{
    while (countdown > 0.0f || holdCountdown)
    {
        // A request for the next wave hands the rest of the countdown to FastForwardCountdown.
        // This coroutine waits for it to finish, so the two never count down together.
        if (requestPending && !fastForwarding)
        {
            if (Live(flowManager))
                flowManager->ShowNextWaveButton(false);
            co_yield StartCoroutine(FastForwardCountdown().Get());
        }
        else
        {
            const float step = TavroEngine::Time::get_deltaTime();
            countdown -= step;
            waveElapsed += step;
        }
        // Sits outside both branches, so a wave begins in the same way after a normal and a
        // shortened countdown.
        if (countdown <= 0.0f)
            Announce(endlessWave);
        co_yield nullptr;
    }
}

// Plays the fixed list once. In each wave the timed groups come first, then the boss with its
// repeated groups, or the repeated groups alone; allWavesDone is set after the last wave.
pravik::Routine WaveController::RunWaves()
{
    co_yield nullptr;
    waveCount = GetWaveCount();
    // Ends the preview of the first wave that LoadWaves began.
    nextWaveGroups = nullptr;
    while (waveIndex < waveCount)
    {
        co_yield StartCoroutine(RunCountdown(false).Get());
        WaveInfo* wave = waves->waves->get_Item(waveIndex);
        // The sign of timeOffset divides the groups: 0 and up means one spawn after a wait, below
        // 0 means a repeated group, run further down. Each wait begins when the one before has
        // ended, so offsets 2 and 3 at scale 1 spawn after 2 and 5 seconds.
        for (SpawnGroupInfo* group : *wave->spawn)
            if (group->timeOffset >= 0.0f)
                co_yield StartCoroutine(RunTimedSpawn(group).Get());
        if (wave->IsBossWave())
        {
            ShowSpawnWarning(wave->boss_route);
            boss = SpawnUnit(wave->boss, wave->boss_route);
            // The wave lasts as long as the boss lives. If no live boss came of the spawn, the
            // repeated groups are skipped.
            if (Live(boss))
                co_yield StartCoroutine(RunBossReinforcements(wave->spawn).Get());
        }
        else
            co_yield StartCoroutine(RunReinforcements(wave->spawn).Get());
        // The pause belongs to the wave just finished but is spent as the countdown of the next
        // one.
        countdown = wave->GetPause();
        ++waveIndex;
        // After the last wave there is nothing to preview, so the between-waves state is not
        // entered.
        if (waveIndex < waveCount)
        {
            betweenWaves = true;
            nextWaveGroups = waves->waves->get_Item(waveIndex)->spawn;
            if (Live(hud))
                hud->SetBetweenWaves(true);
        }
        co_yield nullptr;
    }
    allWavesDone = true;
}

// Like RunWaves, but without timed groups or bosses and with a fixed pause. It has no end of its
// own; StopWaves stops it.
pravik::Routine WaveController::RunEndlessWaves()
{
    co_yield nullptr;
    nextWaveGroups = nullptr;
    while (true)
    {
        co_yield StartCoroutine(RunCountdown(true).Get());
        WaveInfo* wave = waves->waves->get_Item(waveIndex);
        co_yield StartCoroutine(RunReinforcements(wave->spawn).Get());
        countdown = kEndlessPause;
        ++waveIndex;
        betweenWaves = true;
        // The next entry exists because Announce added a wave during the countdown just before.
        nextWaveGroups = waves->waves->get_Item(waveIndex)->spawn;
        if (Live(hud))
            hud->SetBetweenWaves(true);
        co_yield nullptr;
    }
}

// Spawns a single unit; the group's interval and count play no part here.
pravik::Routine WaveController::RunTimedSpawn(SpawnGroupInfo* group)
{
    co_yield pravik::New<WaitForSeconds>(group->timeOffset * intervalScale);
    SpawnUnit(group->type, group->route);
}

// Runs the repeated groups one after another, each starting only when the one before has spent its
// last interval. The time taken, in game time where a manager is there, is kept as
// lastWaveDuration.
pravik::Routine WaveController::RunReinforcements(List<SpawnGroupInfo*>* groups)
{
    const float start = Live(flowManager) ? flowManager->get_GameTime() : TavroEngine::Time::get_time();
    for (SpawnGroupInfo* group : *groups)
        if (group->timeOffset < 0.0f)
            co_yield StartCoroutine(RunGroup(group, false).Get());
    const float end = Live(flowManager) ? flowManager->get_GameTime() : TavroEngine::Time::get_time();
    lastWaveDuration = end - start;
}

// Goes through the repeated groups again and again until the boss is gone.
pravik::Routine WaveController::RunBossReinforcements(List<SpawnGroupInfo*>* groups)
{
    const float start = Live(flowManager) ? flowManager->get_GameTime() : TavroEngine::Time::get_time();
    while (Live(boss))
    {
        bool ran = false;
        for (SpawnGroupInfo* group : *groups)
            if (group->timeOffset < 0.0f)
            {
                ran = true;
                co_yield StartCoroutine(RunGroup(group, true).Get());
            }
        // A boss wave without repeated groups waits a frame a pass: the
        // loop would otherwise hold the main thread while the boss lives.
        if (!ran)
            co_yield nullptr;
    }
    const float end = Live(flowManager) ? flowManager->get_GameTime() : TavroEngine::Time::get_time();
    lastWaveDuration = end - start;
}

// Spawns the group once per tick. A list of types takes precedence, then a list of routes, and the
// single type and route serve when neither is given. An interval is waited after every tick, the
// last included.
pravik::Routine WaveController::RunGroup(SpawnGroupInfo* group, bool stopWithBoss)
{
    const int32_t repeats = group->GetTickCount();
    for (int32_t i = 0; i < repeats; ++i)
    {
        if (group->types != nullptr)
            co_yield StartCoroutine(RunGroupTypes(group).Get());
        else if (group->routes != nullptr)
            for (uint32_t r = 0; r < group->routes->Length(); ++r)
                SpawnUnit(group->type, group->routes->Data()[r]);
        else
            SpawnUnit(group->type, group->route);
        spawnInterval = group->interval * intervalScale;
        co_yield pravik::New<WaitForSeconds>(spawnInterval);
        // Adds the planned wait, not the measured one, so waveElapsed follows the wave's schedule.
        waveElapsed += group->interval * intervalScale;
        // The boss is looked at only after the wait, so the tick during which it dies has already
        // spawned its units.
        if (stopWithBoss && !Live(boss))
            co_return;
    }
}

// One tick of a mixed group: each type appears on all the routes at once, followed by typeInterval
// before the next type. Two types on two routes make four units in two steps.
pravik::Routine WaveController::RunGroupTypes(SpawnGroupInfo* group)
{
    for (uint32_t t = 0; t < group->types->Length(); ++t)
    {
        const int32_t type = group->types->Data()[t];
        if (group->routes != nullptr)
            for (uint32_t r = 0; r < group->routes->Length(); ++r)
            {
                // The warning comes before the spawn and once per route, since it points at that
                // route's start.
                if (type == kWarningKind)
                    ShowSpawnWarning(group->routes->Data()[r]);
                SpawnUnit(type, group->routes->Data()[r]);
            }
        else
            SpawnUnit(type, group->route);
        spawnInterval = group->interval * intervalScale;
        co_yield pravik::New<WaitForSeconds>(group->typeInterval * intervalScale);
        waveElapsed += group->typeInterval * intervalScale;
    }
}

// The board creates the unit and places it; this adds one to the living count and restarts the
// time since the last spawn. The board must be bound.
Unit* WaveController::SpawnUnit(int32_t type, int32_t route)
{
    Unit* unit = pravik::NotNull(field)->GetRandomRoutePoint(type, route);
    if (Live(flowManager))
        flowManager->SetLivingUnits(flowManager->get_LivingUnits() + 1);
    sinceLastSpawn = 0.0f;
    return unit;
}

// Moves the camera to the route's start and changes the music. The tile is looked up before the
// HUD test, so the board is needed even without a HUD.
void WaveController::ShowSpawnWarning(int32_t route)
{
    Tile* tile = pravik::NotNull(field)->GetRouteStartTile(route);
    if (Live(hud))
    {
        hud->PanCameraTo(pravik::NotNull(tile)->get_Position());
        hud->ShowElement(TextLocalizer::Get(String::New(kSpawnWarningKey)), 1, TavroEngine::Color::get_red());
    }
    GameSound::PlayMusic(String::New(kWarningTrack));
}

// Runs the remaining countdown at a growing speed, so a long wait is shortened more than a short
// one.
pravik::Routine WaveController::FastForwardCountdown()
{
    fastForwarding = true;
    holdCountdown = false;
    float speed = 1.0f;
    while (countdown > 0.0f)
    {
        const float step = TavroEngine::Time::get_deltaTime();
        // After t seconds the speed is 1 + t * kFastForwardRate. waveElapsed advances by the same
        // enlarged steps as the countdown, so the two stay in agreement.
        speed += step * kFastForwardRate;
        countdown -= step * speed;
        waveElapsed += step * speed;
        co_yield nullptr;
    }
    // Keeps RunCountdown's loop condition true although the countdown has run out, until Announce
    // clears it.
    holdCountdown = true;
    requestPending = false;
    fastForwarding = false;
}

// Shows trails from the start tiles of the coming wave's routes for as long as nextWaveGroups is
// set, then waits for the next wave. It runs beside the main coroutine and only reads the shared
// fields, apart from building missing route sets.
pravik::Routine WaveController::PreviewRoutes()
{
    GameGlobals::EnsureConstructed();
    // Read once when the coroutine starts: overlays hidden at that moment mean no preview for as
    // long as this controller's coroutine is not started again.
    if (GameGlobals::overlaysHidden)
        co_return;
    using RouteMap = System::Collections::Generic::Dictionary<int32_t, Route*>;
    while (true)
    {
        while (nextWaveGroups == nullptr)
            co_yield nullptr;
        WaveInfo* wave =
            waves != nullptr && waveIndex < GetWaveCount() ? waves->waves->get_Item(waveIndex) : nullptr;
        // Maps keyed by route number, so a route listed twice gets one set of trails. They are new
        // for each wave and nothing else changes them while the loops below are suspended.
        auto* first = pravik::New<RouteMap>();
        auto* second = pravik::New<RouteMap>();
        if (wave != nullptr && field != nullptr)
        {
            // A wave whose sets were not collected beforehand has them built here; both sets are
            // read right after.
            if (wave->normalRoutes == nullptr)
                wave->BuildRouteSets();
            for (int32_t id : *wave->normalRoutes)
                if (Route* route = field->GetRoute(id))
                    first->set_Item(route->number, route);
            for (int32_t id : *wave->type8Routes)
                if (Route* route = field->GetRoute(id))
                    second->set_Item(route->number, route);
        }
        // Tested once per pass, so trails already under way are finished after the wave begins.
        while (nextWaveGroups != nullptr)
        {
            if (first->get_Count() > 0)
            {
                for (auto entry : *first)
                    for (Tile* tile : *entry.value->startTiles)
                    {
                        RouteTrail::Spawn(0, tile, entry.key, 0, false);
                        co_yield pravik::New<WaitForSeconds>(kPreviewStep);
                    }
                co_yield pravik::New<WaitForSeconds>(kPreviewPause);
            }
            if (second->get_Count() > 0)
            {
                for (auto entry : *second)
                    for (Tile* tile : *entry.value->startTiles)
                    {
                        RouteTrail::Spawn(2, tile, entry.key, 2, true);
                        co_yield pravik::New<WaitForSeconds>(kPreviewStep);
                    }
                co_yield pravik::New<WaitForSeconds>(kPreviewPause);
            }
            // Gives up at least one frame per pass; with both maps empty the loop would otherwise
            // never return control.
            co_yield nullptr;
        }
        co_yield nullptr;
    }
}

// Replaces the generator. Each draw advances it, so adding, removing or moving a draw in the code
// below changes the waves drawn after it from the same seed.
void WaveController::SeedGenerator(int32_t seed)
{
    random = pravik::New<WaveRandom>(seed);
}

float WaveController::RandomRange(float min, float max)
{
    return pravik::NotNull(random)->Range(min, max);
}

int32_t WaveController::RandomInt(int32_t min, int32_t max)
{
    return pravik::NotNull(random)->Int(min, max);
}

// Grows faster and faster with the wave number: 1.054 for wave 1, 1.9 for wave 10, 3.6 for wave 20
// and 9.4 for wave 40.
float WaveController::GetDifficulty(int32_t n)
{
    return 1.0f + 0.05f * float(n) + 0.004f * float(n * n);
}

int32_t WaveController::GetRouteCount()
{
    if (field == nullptr || field->get_Routes() == nullptr)
        return 1;
    // Route 0 at least: the draws stay defined (the set-up refuses a board
    // without routes before anything is spawned).
    return std::max(field->get_Routes()->get_Count(), 1);
}

// n counts from 1. The route sets are built once the groups are there, since they are derived from
// them.
WaveInfo* WaveController::GenerateEndlessWave(int32_t n)
{
    auto* wave = pravik::New<WaveInfo>();
    wave->wave = n;
    wave->postDelay = kEndlessPause;
    wave->spawn = GenerateWave(n);
    wave->BuildRouteSets();
    return wave;
}

WaveController::List<WaveInfo*>* WaveController::GenerateWaves(int32_t count)
{
    auto* list = pravik::New<List<WaveInfo*>>();
    for (int32_t n = 1; n <= count; ++n)
        list->Add(GenerateEndlessWave(n));
    return list;
}

// Creates the list when there is none, so it works without StartEndless having filled it. The new
// wave's number is one more than the current count.
WaveInfo* WaveController::AppendEndlessWave()
{
    if (waves == nullptr)
        waves = pravik::New<WaveList>();
    if (waves->waves == nullptr)
        waves->waves = pravik::New<List<WaveInfo*>>();
    WaveInfo* wave = GenerateEndlessWave(waves->waves->get_Count() + 1);
    waves->waves->Add(wave);
    return wave;
}

// Returns the routes for one group. The same route may be drawn more than once, and then counts
// twice when units are shared out.
WaveController::List<int32_t>* WaveController::PickRoutes(int32_t n)
{
    auto* routes = pravik::New<List<int32_t>>();
    // The first three waves use route 0 alone and make no draw.
    if (n <= 3)
    {
        routes->Add(0);
        return routes;
    }
    const int32_t routeCount = GetRouteCount();
    int32_t picks;
    if (n <= 9)
    {
        // Gives 1 or 2 routes: for n = 9 the sum lies between 0.82 and 1.95. A board with fewer
        // routes lowers the number.
        const float base = RandomRange(0.0f, 0.5f) + 1.0f;
        const float spread = float(n) * RandomRange(-0.2f, 0.5f) * 0.1f;
        picks = std::min(Nearest(base + spread), routeCount);
    }
    else
        picks = RandomInt(1, routeCount);
    // The draw stays below routeCount, so this relies on the board numbering its routes from 0
    // without gaps.
    for (int32_t i = 0; i < picks; ++i)
        routes->Add(RandomInt(0, routeCount));
    return routes;
}

// Makes a group of one kind. Its types stay unset, so RunGroup takes the branch that spawns on
// each route per tick.
SpawnGroupInfo* WaveController::MakeSpawnGroup(int32_t type, int32_t total, List<int32_t>* routes,
                                               float interval)
{
    auto* group = pravik::New<SpawnGroupInfo>();
    group->type = type;
    const int32_t routeCount = pravik::NotNull(routes)->get_Count();
    // The total is shared among the routes and the remainder dropped: 7 units on 2 routes give a
    // count of 3, so 6 units come.
    group->count = routeCount > 0 ? total / routeCount : 0;
    group->interval = interval;
    group->routes = ToArray(routes);
    return group;
}

// Draws a kind from a pool in which each kind appears as often as its weight, so kinds rated near
// the difficulty are the likelier ones.
int32_t WaveController::PickKind(float difficulty)
{
    auto* pool = pravik::New<List<int32_t>>();
    for (const auto& entry : kRatings)
    {
        if (std::find(std::begin(kSpecialKinds), std::end(kSpecialKinds), entry.kind) !=
            std::end(kSpecialKinds))
            continue;
        // An exact match weighs 5, and each 0.25 of distance takes off 1. At difficulty 1.9 the
        // kind rated 1.5 gets 3.4, rounded to 3; from a distance of 1.125 on a kind gets nothing.
        int32_t weight = Nearest(5.0f - 4.0f * std::fabs(entry.rating - difficulty));
        if (entry.kind == kFillerKind)
            weight -= 3;
        // The highest rating is 8, so by now the weights have run out and the strong kinds make up
        // the whole pool, each with an equal number of entries.
        if (difficulty >= 10.0f)
            for (int32_t top : kTopKinds)
                pool->Add(top);
        for (int32_t i = 0; i < weight; ++i)
            pool->Add(entry.kind);
    }
    // Happens just below difficulty 10, where even the kind rated 8 is too far off: waves 40 and
    // 41, at 9.4 and about 9.77, have an empty pool.
    if (pool->get_Count() == 0)
        pool->Add(kTopPoolKind);
    // The integer draw never reaches its upper bound, so the pool's last
    // entry is only picked when it is the only one.
    return pool->get_Item(RandomInt(0, pool->get_Count() - 1));
}

// Builds one endless wave: up to four mixed groups, a filler group in the early waves, and special
// groups placed in front by chance.
WaveController::List<SpawnGroupInfo*>* WaveController::GenerateWave(int32_t n)
{
    const float d = GetDifficulty(n);
    auto* groups = pravik::New<List<SpawnGroupInfo*>>();
    // Wave 1 gets 2 or 3 groups; from a difficulty of 2 on, first met in wave 11, there are always
    // 4.
    const int32_t groupCount = std::min(int32_t(std::trunc(RandomRange(2.0f * d, 3.0f * d))), 4);
    for (int32_t g = 0; g < groupCount; ++g)
    {
        const float base = RandomRange(0.0f, 0.9f) + 1.0f;
        const float spread = float(n) * RandomRange(-0.1f, 0.5f) * 0.1f;
        // The spread widens with the wave number: for n = 20 the sum runs from 0.8 to 2.9, so 1 to
        // 3 kinds are possible. The clamp keeps at least one, so the division by typeCount below
        // holds.
        const int32_t typeCount = std::clamp(Nearest(base + spread), 1, 3);
        auto* types = pravik::Array<int32_t>::New(size_t(typeCount));
        for (int32_t t = 0; t < typeCount; ++t)
            types->Data()[t] = PickKind(d);
        List<int32_t>* routes = PickRoutes(n);
        auto* group = pravik::New<SpawnGroupInfo>();
        // Up to a difficulty of about 2.33 the quotient never falls below the cap, so the interval
        // is 0.3 there; beyond that it can get shorter.
        group->interval = std::min(RandomRange(0.7f, 1.0f) / d, 0.3f);
        group->typeInterval = RandomRange(0.3f, 0.5f) / d;
        const float total = std::min(RandomRange(4.0f * d, 5.0f * d), 10.0f);
        // The total is spread over kinds and routes: 10 units with 3 kinds on 2 routes give 1.67,
        // rounded to 2 ticks.
        group->count = Nearest(total / float(typeCount) / float(routes->get_Count()));
        group->types = types;
        group->routes = ToArray(routes);
        groups->Add(group);
    }
    // True for waves 1 to 6, wave 7 being at 1.546. The total shrinks from 9 to 4, so it never
    // reaches 0.
    if (d < 1.5f)
        groups->Add(MakeSpawnGroup(kFillerKind, 10 - n, PickRoutes(n), 1.0f));

    // Each row holds the difficulty to be exceeded, the kind, and the most units of it in one
    // wave.
    const struct
    {
        float above;
        int32_t kind;
        int32_t most;
    } specials[] = {{1.5f, 9, 20}, {2.0f, 23, 10}, {4.0f, 6, 10}, {1.5f, 18, 10}};
    for (const auto& special : specials)
    {
        // The chance grows with the difficulty: at 2.0 the numbers 1 to 19 pass. Below the
        // threshold no number is drawn at all, so the rows and their order are part of the
        // generator's sequence.
        if (!(d > special.above && float(RandomInt(1, 100)) < 10.0f * d))
            continue;
        const int32_t total = std::min(int32_t(std::trunc(2.0f * d)), special.most);
        const float interval = RandomRange(0.2f, 1.0f);
        List<int32_t>* routes = PickRoutes(n);
        // Put at the front, so special groups run before the mixed ones, and the special added
        // last runs first.
        groups->Insert(0, MakeSpawnGroup(special.kind, total, routes, interval));
    }
    return groups;
}

namespace
{
pravik::FieldInfo kWaveControllerFields[] = {
    PRAVIK_FIELD(WaveController, flowManager, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, field, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, hud, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, betweenWaves, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, countdown, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, allWavesDone, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waves, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, nextWaveGroups, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, intervalScale, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, endless, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, wavesAnnounced, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveElapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, sinceLastSpawn, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, spawnInterval, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, running, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, boss, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, requestPending, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, fastForwarding, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, holdCountdown, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, random, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, lastWaveDuration, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveCount, pravik::kFieldPrivate),
};
// The coroutines that are started by name need their entries here; RunCountdown has none, since it
// is only started from its routine object.
pravik::MethodInfo kWaveControllerMethods[] = {
    PRAVIK_CTOR(WaveController, kPublicMethod),
    PRAVIK_METHOD(WaveController, LoadWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartEndless, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StopWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, RequestNextWave, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, get_AllWavesDone, kAccessorMethod),
    PRAVIK_METHOD(WaveController, get_Countdown, kAccessorMethod),
    PRAVIK_METHOD(WaveController, get_WaveIndex, kAccessorMethod),
    PRAVIK_METHOD(WaveController, get_Waves, kAccessorMethod),
    PRAVIK_METHOD(WaveController, get_WavesAnnounced, kAccessorMethod),
    PRAVIK_METHOD(WaveController, get_Boss, kAccessorMethod),
    PRAVIK_METHOD(WaveController, IsBetweenWaves, kPublicMethod),
    PRAVIK_METHOD(WaveController, IsRequestPending, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetWaveCount, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetWaveIndex, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetWaveProgressTime, kPublicMethod),
    PRAVIK_METHOD(WaveController, RandomRange, kPublicMethod),
    PRAVIK_METHOD(WaveController, RandomInt, kPublicMethod),
    PRAVIK_METHOD(WaveController, GenerateWaves, kPublicMethod),
    PRAVIK_METHOD(WaveController, AppendEndlessWave, kPublicMethod),
    PRAVIK_METHOD(WaveController, GenerateWave, kPublicMethod),
    PRAVIK_METHOD(WaveController, PickRoutes, kPublicMethod),
    PRAVIK_METHOD(WaveController, SpawnUnit, kPublicMethod),
    PRAVIK_METHOD(WaveController, ShowSpawnWarning, kPublicMethod),
    PRAVIK_METHOD(WaveController, Update, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunWaves, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunEndlessWaves, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunTimedSpawn, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunReinforcements, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunBossReinforcements, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunGroup, kPrivateMethod),
    PRAVIK_METHOD(WaveController, RunGroupTypes, kPrivateMethod),
    PRAVIK_METHOD(WaveController, FastForwardCountdown, kPrivateMethod),
    PRAVIK_METHOD(WaveController, PreviewRoutes, kPrivateMethod),
    PRAVIK_METHOD(WaveController, GetDifficulty, kStaticMethod),
    PRAVIK_METHOD(WaveController, MakeSpawnGroup, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WaveController, {.image = kGameImage,
                                     .name = "WaveController",
                                     .fields = kWaveControllerFields,
                                     .methods = kWaveControllerMethods});

} // namespace game
