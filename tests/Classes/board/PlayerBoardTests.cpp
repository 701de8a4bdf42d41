// The stage's board, traps and effects in the booted game (one launch: the
// program holds a single test): stage 1 after its tutorial, on the 480 x 270
// screen. The edge layer's tiles are where the board's edge map says, and a
// screenshot with the layer and one without it differ exactly there; a
// crusher seizes a weak invader with its four streaks and its white chips
// and leaves a husk; an invader that dies marked by a bounty chest pays the
// chest's gold when its coin has flown to the chest; a blast chips the
// goblin it chills, a tar pool slows, a blade at its last tier throws its
// shards with their smoke, a barracks pulses its rally cell and raises a
// guard there; a barricade on the first route sends a trail along the new
// way; the route's zone moves its target when the anchor is cut off, an
// invader walks to it, and the target comes back when the way opens; the
// third stage stands with the crusher and the bounty chest its layout
// places.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "Classes/TavroAppController.h"
#include "game/board/FieldManager.h"
#include "game/board/RouteZone.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/hud/RouteTrail.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/pooling/PickupFlyer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "game/traps/BountyCrusherTraps.h"
#include "game/traps/Projectile.h"
#include "game/traps/Trap.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "platform-ios/ShellClock.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/player/Screenshot.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace PlayerBoardTests
{
namespace
{
using game::FieldManager;
using game::Tile;
using game::TrapType;
using game::Unit;
using TavroEngine::Vector2;

constexpr uint64_t kLoadFrame = 3;
// The view has settled on the board: a picture with the edge layer, the
// layer hidden, a picture without it, the layer shown again.
constexpr uint64_t kShotFrame = 150;
constexpr uint64_t kHideFrame = 153;
constexpr uint64_t kBareShotFrame = 156;
constexpr uint64_t kShowFrame = 159;
constexpr uint64_t kCrushFrame = 170;      // a crusher and a goblin held on it
constexpr uint64_t kBountyFrame = 420;     // a bounty chest and a goblin held beside it
constexpr uint64_t kMarkedFrame = 480;     // the goblin marked, then killed
constexpr uint64_t kBarracksFrame = 560;   // a barracks, its rally cell chosen at once
constexpr uint64_t kEffectsDeadline = 880; // the guard raised, the blade's salvo thrown
constexpr uint64_t kOldWayFrame = 900;     // a trail of the way before the barricade
constexpr uint64_t kBarricadeFrame = 905;
constexpr uint64_t kCutFrame = 920; // the anchor's last way in closed, a goblin sent
constexpr uint64_t kWalkDeadline = 1760;
// The third stage, whose layout puts a crusher and a bounty chest on its
// routes.
constexpr uint64_t kThirdStageFrame = 1770;
constexpr uint64_t kLastFrame = 1800;

// Stage 1's cells the test uses: the crusher on the second route, the bounty
// chest on the first, the two ways into the first route's zone anchor.
constexpr int32_t kCrusherRow = 1, kCrusherCol = 3;
constexpr int32_t kBountyRow = 5, kBountyCol = 5;
constexpr int32_t kNorthRow = 3, kSouthRow = 1, kWayCol = 9;
constexpr int32_t kZone = 1;
// The corner west of the first route's entrance: a blast facing down with a
// goblin before it, a blade at its last tier and a tar pool, each with a
// goblin held on it; the barracks in the pocket south of the middle walls.
constexpr int32_t kBlastRow = 4, kBlastCol = 2;
constexpr int32_t kBladeRow = 3, kBladeCol = 3;
constexpr int32_t kTarRow = 2, kTarCol = 1;
constexpr int32_t kBarracksRow = 2, kBarracksCol = 5, kRallyRow = 1;

struct Streak
{
    Vector2 at;
    std::string sprite;
};

struct Seen
{
    // The edge layer.
    int32_t rows = 0, columns = 0;
    std::vector<int32_t> edgeValues; // the board's, row by row
    std::vector<int32_t> mapValues;  // the tile map's
    int32_t blockMeshes = 0;
    std::vector<Vector2> screenCells; // cell centres on the screen
    float cellPixels = 0;
    std::vector<float> cameraAt; // at both pictures
    std::vector<bool> covered;   // a decoration or trap stands on the cell
    // The crush.
    bool crushed = false;
    Vector2 crushAt;
    Vector2 spots[4];
    std::vector<Streak> streaks;
    int32_t chips = 0, whiteChips = 0;
    int32_t huskKind = -1;
    // The bounty.
    bool marked = false, markedByChest = false;
    int32_t goldAtDeath = -1, goldAfter = -1, reward = -1, earned = -1;
    int32_t trapGoldAtDeath = -1, trapGoldAfter = -1; // the run's account of gold paid by traps
    int32_t flyers = 0;
    bool flyerToChest = false;
    float firstFlyerDistance = -1, lastFlyerDistance = -1;
    int32_t goldBeforeArrival = -1;
    // The blast, the tar pool, the blade and the barracks.
    bool chilled = false;
    int32_t frostChips = 0;
    float tarSlow = 0;
    int32_t shards = 0, smokePuffs = -1;
    bool rallyChosen = false, rallyPulse = false;
    int32_t guards = 0, guardSide = -1;
    float guardFromRally = -1;
    // The barricade's trail.
    std::vector<std::pair<int32_t, int32_t>> oldWay, newWay;
    int32_t newTrails = 0, startCells = 0;
    float newTrailSpeed = 0;
    int32_t edgeRightOfBarricade = -2, edgeBelowBarricade = -2;
    // The zone.
    bool anchorWhileOneWayOpen = false;
    std::pair<int32_t, int32_t> cutTarget{-1, -1};
    bool cutTargetInZone = false;
    bool walkerReachedTarget = false;
    bool anchorAfterReopening = false;
    // The third stage's prebuilt traps.
    std::vector<int32_t> prebuilt;
};

std::pair<int32_t, int32_t> CellOf(Tile* tile)
{
    return tile != nullptr ? std::pair{tile->row, tile->col} : std::pair{-1, -1};
}

std::set<game::RouteTrail*> LiveTrails()
{
    std::set<game::RouteTrail*> trails;
    for (game::RouteTrail* trail : *TavroEngine::Object::FindObjectsOfType<game::RouteTrail>())
        trails.insert(trail);
    return trails;
}

std::vector<std::pair<int32_t, int32_t>> WayOf(game::RouteTrail* trail)
{
    std::vector<std::pair<int32_t, int32_t>> way;
    for (Tile* tile : *trail->pathTiles)
        way.push_back(CellOf(tile));
    return way;
}

std::string SpriteName(game::SpriteParticle* particle)
{
    game::px2dSpriteRecord* record = particle->sprite->GetCurrentRecord();
    return record != nullptr ? System::String::ToUtf8(record->spriteName) : "";
}

Unit* HeldGoblin(FieldManager* board, int32_t route, int32_t row, int32_t col)
{
    const Vector2 at = FieldManager::GetCellCenter(row, col);
    Unit* goblin = board->SpawnObjectAt(0, route, at.x, at.y);
    goblin->Stun(30.0f);
    return goblin;
}

// The screen's picture, RGB, top row first.
struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    static Picture Read(const std::string& path)
    {
        Picture picture;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return picture;
        image.format = PNG_FORMAT_RGB;
        picture.pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
            return Picture();
        picture.width = image.width;
        picture.height = image.height;
        return picture;
    }
    // The brightness at a point of the screen (y up from the bottom).
    int32_t At(float x, float y) const
    {
        const uint32_t px = uint32_t(x), py = height - 1 - uint32_t(y);
        const uint8_t* p = &pixels[(size_t(py) * width + px) * 3];
        return int32_t(p[0]) + int32_t(p[1]) + int32_t(p[2]);
    }
};

void LoadStage(LoadSceneOperation*& load, const char* stage)
{
    using namespace game;
    UserDataManager::set_CurrentStage(DataRepository::GetStageInfo(System::String::New(stage)));
    if (load != nullptr)
        load->Release();
    load = RequestSceneLoad("Stage", -1, kLoadSceneSingle, true);
}

::Camera* BoardCamera()
{
    ::Transform* transform = FindGameObjectWithPath("Main Camera");
    return transform != nullptr ? transform->GetGameObject().QueryComponent<::Camera>() : nullptr;
}
} // namespace

TEST(PlayerBoard, TheBoardDrawsItsEdgesAndItsTrapsCrushPayRerouteAndMoveTheZoneTarget)
{
    TemporaryFolder folder;
    ASSERT_EQ(std::system(
                  (std::string(TAVRO_DATA_BUILDER_PATH) + " " + (folder / "Data") + " > /dev/null").c_str()),
              0);
    setenv("HOME", folder.Path().c_str(), 1);
    UIKitSetMainScreen(480, 270, UIKitMainScreen()->scale);
    const std::string withEdges = folder / "edges.png", withoutEdges = folder / "bare.png";

    ManualShellClock clock;
    SetTimeManagerClock(&RunLoopClockTime());
    PrepareShellLaunch("player_board_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    LoadSceneOperation* load = nullptr;
    Seen seen;
    game::CrusherTrap* crusher = nullptr;
    game::BountyTrap* chest = nullptr;
    Unit* crushed = nullptr;
    Unit* marked = nullptr;
    Unit* walker = nullptr;
    game::PickupFlyer* flyer = nullptr;
    std::set<game::RouteTrail*> trailsBefore;
    Unit* blastGoblin = nullptr;
    Unit* tarGoblin = nullptr;
    game::BarracksTrap* barracks = nullptr;
    Vector2 bladeAt;
    uint32_t shardsBefore = 0;
    bool watchingFlyer = false, walking = false;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            using namespace game;
            if (frame == kLoadFrame)
            {
                DataRepository::get_Instance();
                UserDataManager::get_Instance()->progress->TutorialStep = 17;
                LoadStage(load, "crypt-1");
                return;
            }
            FieldManager* board = FieldManager::Instance;
            GameFlowManager* flow = GameFlowManager::Instance;
            if (board == nullptr || flow == nullptr || frame <= kLoadFrame)
                return;
            ::Camera* camera = BoardCamera();
            if (frame == kShotFrame || frame == kBareShotFrame)
            {
                RequestScreenshotAtPath((frame == kShotFrame ? withEdges : withoutEdges).c_str(), 0);
                if (camera != nullptr)
                    seen.cameraAt.push_back(
                        camera->GetGameObject().QueryComponent<::Transform>()->GetPosition().x);
            }
            if (frame == kShotFrame && camera != nullptr)
            {
                seen.rows = board->get_Rows();
                seen.columns = board->get_Columns();
                const float left = camera->WorldToScreenPoint(Vector3f(0, 0, 0)).x;
                const float right = camera->WorldToScreenPoint(Vector3f(1, 0, 0)).x;
                seen.cellPixels = (right - left) * FieldManager::kCellWidth;
                for (int32_t r = 0; r + 1 < seen.rows; ++r)
                    for (int32_t c = 0; c < seen.columns; ++c)
                    {
                        seen.edgeValues.push_back(board->GetEdgeTile(r, c));
                        seen.mapValues.push_back(board->edgeMap->ReadTile(c, r, 0));
                        const Vector2 centre = FieldManager::GetCellCenter(r, c);
                        const Vector3f screen = camera->WorldToScreenPoint(Vector3f(centre.x, centre.y, 0));
                        seen.screenCells.push_back(Vector2(screen.x, screen.y));
                        Tile* tile = board->GetTile(r, c);
                        // Exit ground shows its own picture over the layers.
                        seen.covered.push_back(tile == nullptr || tile->trap != nullptr ||
                                               tile->type == Tile::kExitGround ||
                                               TavroEngine::Object::op_Implicit(tile->decoration));
                    }
                for (auto* filter :
                     *board->edgeMap->renderRoot->GetComponentsInChildren<TavroEngine::MeshFilter>(true))
                    seen.blockMeshes += TavroEngine::Object::op_Implicit(filter->get_sharedMesh()) ? 1 : 0;
            }
            if (frame == kHideFrame)
                board->edgeMap->renderRoot->SetActive(false);
            if (frame == kShowFrame)
                board->edgeMap->renderRoot->SetActive(true);

            if (frame == kCrushFrame)
            {
                crusher = pravik::As<CrusherTrap>(
                    board->PlaceTrap(kCrusherRow, kCrusherCol, TrapType::Crusher, 0, false));
                crushed = HeldGoblin(board, 1, kCrusherRow, kCrusherCol);
            }
            if (frame > kCrushFrame && !seen.crushed && crushed != nullptr &&
                !TavroEngine::Object::op_Implicit(crushed) && crusher != nullptr)
            {
                seen.crushed = true;
                Unit* husk = crusher->lastSpawn;
                seen.huskKind = TavroEngine::Object::op_Implicit(husk) ? husk->kind : -1;
                seen.crushAt = TavroEngine::Object::op_Implicit(husk) ? husk->get_Position() : Vector2();
                const Vector2 spots[4] = {crusher->spotA, crusher->spotB, crusher->spotC, crusher->spotD};
                for (int32_t i = 0; i < 4; ++i)
                    seen.spots[i] = spots[i];
                for (SpriteParticle* particle : *SpriteParticlePool::liveParticles)
                {
                    if (particle->age > 0.1f)
                        continue;
                    const std::string sprite = SpriteName(particle);
                    if (sprite == DungeonDecorator::kBoltSprite)
                        seen.streaks.push_back({particle->get_Position(), sprite});
                    const Vector2 d = particle->get_Position() - seen.crushAt;
                    if (sprite == DungeonDecorator::kDotSprite && d.get_magnitude() < 0.05f)
                    {
                        ++seen.chips;
                        const TavroEngine::Color colour = particle->sprite->GetColor();
                        seen.whiteChips += colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f ? 1 : 0;
                    }
                }
            }

            if (frame == kCrushFrame)
            {
                board->PlaceTrap(kBlastRow, kBlastCol, TrapType::Blast, 0, false);
                blastGoblin = HeldGoblin(board, 0, kBlastRow - 1, kBlastCol);
                Trap* blade = board->PlaceTrap(kBladeRow, kBladeCol, TrapType::Blade, 0, false);
                blade->SetTier(4);
                bladeAt = blade->get_Position();
                HeldGoblin(board, 0, kBladeRow, kBladeCol);
                board->PlaceTrap(kTarRow, kTarCol, TrapType::SlowField, 0, false);
                tarGoblin = HeldGoblin(board, 1, kTarRow, kTarCol);
                shardsBefore = TavroEngine::Object::FindObjectsOfType<KnockbackProjectile>()->Length();
            }
            if (frame > kCrushFrame && !seen.chilled && TavroEngine::Object::op_Implicit(blastGoblin) &&
                blastGoblin->HasCondition(0))
            {
                seen.chilled = true;
                for (SpriteParticle* particle : *SpriteParticlePool::liveParticles)
                {
                    const TavroEngine::Color colour = particle->sprite->GetColor();
                    const Vector2 d = particle->get_Position() - blastGoblin->get_Position();
                    seen.frostChips += particle->age < 0.05f && d.get_magnitude() < 0.05f &&
                                               colour.r == 0.7f && colour.g == 0.9f && colour.b == 1.0f
                                           ? 1
                                           : 0;
                }
            }
            if (frame > kCrushFrame && seen.tarSlow == 0 && TavroEngine::Object::op_Implicit(tarGoblin))
                if (Condition* slow = tarGoblin->conditions->Data()[1])
                    seen.tarSlow = slow->SpeedFactor;
            if (frame > kCrushFrame && seen.smokePuffs < 0)
            {
                const int32_t made =
                    int32_t(TavroEngine::Object::FindObjectsOfType<KnockbackProjectile>()->Length()) -
                    int32_t(shardsBefore);
                if (made >= 4)
                {
                    seen.shards = made;
                    seen.smokePuffs = 0;
                    for (SpriteParticle* particle : *SpriteParticlePool::liveParticles)
                        seen.smokePuffs += particle->age < 0.05f &&
                                                   SpriteName(particle) == DungeonDecorator::kSmokeSprite &&
                                                   (particle->get_Position() - bladeAt).get_magnitude() < 0.1f
                                               ? 1
                                               : 0;
                }
            }
            if (frame == kBarracksFrame)
            {
                barracks = pravik::As<BarracksTrap>(
                    board->PlaceTrap(kBarracksRow, kBarracksCol, TrapType::Barracks, 0, false));
                barracks->OnPositionInput(FieldManager::GetCellCenter(kRallyRow, kBarracksCol));
                seen.rallyChosen = barracks->rallyTile == board->GetTile(kRallyRow, kBarracksCol);
                const Vector2 rally = FieldManager::GetCellCenter(kRallyRow, kBarracksCol);
                for (SpriteParticle* particle : *SpriteParticlePool::liveParticles)
                    seen.rallyPulse =
                        seen.rallyPulse || (SpriteName(particle) == DungeonDecorator::kTouchMarkerSprite &&
                                            (particle->get_Position() - rally).get_magnitude() < 0.01f);
            }
            if (frame > kBarracksFrame && barracks != nullptr && seen.guards == 0 &&
                barracks->GetUnitCount() > 0)
            {
                Unit* guard = barracks->units->get_Item(0);
                seen.guards = barracks->GetUnitCount();
                seen.guardSide = guard->side;
                seen.guardFromRally =
                    (guard->get_Position() - FieldManager::GetCellCenter(kRallyRow, kBarracksCol))
                        .get_magnitude();
            }
            if (frame == kEffectsDeadline && barracks != nullptr)
                board->RemoveOccupant(kBarracksRow, kBarracksCol);
            // The blade goes too: it keeps throwing shards at the goblin it
            // holds, in directions of their own, and a shard that strikes the
            // invader walking to the zone below knocks it off its way.
            if (frame == kEffectsDeadline)
                board->RemoveOccupant(kBladeRow, kBladeCol);

            if (frame == kBountyFrame)
            {
                chest = pravik::As<BountyTrap>(
                    board->PlaceTrap(kBountyRow, kBountyCol, TrapType::Bounty, 0, false));
                marked = HeldGoblin(board, 0, kBountyRow, kBountyCol + 1);
            }
            if (frame == kMarkedFrame && chest != nullptr && TavroEngine::Object::op_Implicit(marked))
            {
                Condition* mark = marked->conditions->Data()[BountyTrap::kMarkCondition];
                seen.marked = mark != nullptr;
                seen.markedByChest = mark != nullptr && mark->Source == chest;
                marked->TakeDamage(0, 0, -1, 1000.0f);
                seen.goldAtDeath = flow->get_Gold();
                seen.trapGoldAtDeath = flow->GetGoldEntry(GameFlowManager::kGoldTraps);
                watchingFlyer = true;
            }
            if (watchingFlyer && chest != nullptr)
            {
                if (flyer == nullptr)
                    for (PickupFlyer* found : *TavroEngine::Object::FindObjectsOfType<PickupFlyer>())
                        if (found->get_gameObject()->get_activeInHierarchy() && found->target != nullptr)
                        {
                            ++seen.flyers;
                            flyer = found;
                            seen.flyerToChest = found->target == static_cast<IPickupTarget*>(chest);
                        }
                if (flyer != nullptr && flyer->get_gameObject()->get_activeInHierarchy())
                {
                    const TavroEngine::Vector3 at = flyer->get_transform()->get_position();
                    const float distance = (Vector2(at.x, at.y) - chest->get_Position()).get_magnitude();
                    if (seen.firstFlyerDistance < 0)
                        seen.firstFlyerDistance = distance;
                    seen.lastFlyerDistance = distance;
                    seen.goldBeforeArrival = flow->get_Gold();
                }
                else if (flyer != nullptr)
                {
                    watchingFlyer = false;
                    seen.goldAfter = flow->get_Gold();
                    seen.trapGoldAfter = flow->GetGoldEntry(GameFlowManager::kGoldTraps);
                    seen.reward = chest->reward;
                    seen.earned = chest->earned;
                }
            }

            if (frame == kThirdStageFrame)
            {
                LoadStage(load, "crypt-3");
                return;
            }
            if (frame > kThirdStageFrame)
            {
                if (frame == kLastFrame - 1 && board->get_Rows() == 8)
                    for (auto [row, col] : {std::pair{1, 8}, std::pair{6, 8}})
                        if (Trap* standing = board->GetTile(row, col)->trap)
                            seen.prebuilt.push_back(int32_t(standing->kind));
                return;
            }
            Route* first = board->GetRoute(0);
            CheckpointArea* zone = board->GetRouteLink(kZone);
            if (frame == kOldWayFrame)
            {
                trailsBefore = LiveTrails();
                RouteTrail::Spawn(1, first->startTiles->get_Item(0), 0, 1, false);
                for (RouteTrail* trail : LiveTrails())
                    if (trailsBefore.count(trail) == 0)
                        seen.oldWay = WayOf(trail);
            }
            if (frame == kBarricadeFrame)
            {
                trailsBefore = LiveTrails();
                board->PlaceTrap(kNorthRow, kWayCol, TrapType::Barricade, 0, false);
                seen.edgeRightOfBarricade = board->edgeMap->ReadTile(kWayCol + 1, kNorthRow, 0);
                seen.edgeBelowBarricade = board->edgeMap->ReadTile(kWayCol, kNorthRow - 1, 0);
                seen.startCells = first->startTiles->get_Count();
            }
            if (frame == kBarricadeFrame + 3)
            {
                for (RouteTrail* trail : LiveTrails())
                    if (trailsBefore.count(trail) == 0)
                    {
                        ++seen.newTrails;
                        seen.newWay = WayOf(trail);
                        seen.newTrailSpeed = trail->speed;
                    }
                seen.anchorWhileOneWayOpen = zone->target == zone->markTile;
            }
            if (frame == kCutFrame)
            {
                board->PlaceTrap(kSouthRow, kWayCol, TrapType::Barricade, 0, false);
                seen.cutTarget = CellOf(zone->target);
                seen.cutTargetInZone =
                    zone->target != nullptr && zone->Contains(zone->target->row, zone->target->col);
                walker = board->GetRandomRoutePoint(0, 0);
                walking = true;
            }
            if (walking && zone->target != nullptr && TavroEngine::Object::op_Implicit(walker))
            {
                const Vector2 d = walker->get_Position() - zone->target->get_Position();
                if (d.get_magnitude() < 0.1f)
                {
                    seen.walkerReachedTarget = true;
                    walking = false;
                    board->RemoveOccupant(kSouthRow, kWayCol);
                    seen.anchorAfterReopening = zone->target == zone->markTile;
                }
            }
            if (walking && frame == kWalkDeadline)
                walking = false;
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kLastFrame, log));
    WaitForScreenshotWriter();
    ASSERT_NE(load, nullptr);
    load->Release();

    // The edge layer: every cell below the top row holds the board's edge
    // value, shadows stand along the walls, and the layer's blocks have their
    // meshes.
    ASSERT_GT(seen.rows, 0) << log.Console();
    EXPECT_EQ(seen.mapValues, seen.edgeValues);
    int32_t shadows = 0;
    for (int32_t value : seen.edgeValues)
        shadows += value >= 0 && value != 4 ? 1 : 0;
    EXPECT_GT(shadows, 10);
    EXPECT_GT(seen.blockMeshes, 0);
    // The pictures, the view not moved between them: where the edge map puts
    // a shadow the cell's shaded side is darker with the layer than without
    // it, and a cell with no edge tile is the same in both.
    ASSERT_EQ(seen.cameraAt.size(), 2u);
    EXPECT_EQ(seen.cameraAt[0], seen.cameraAt[1]);
    const Picture edges = Picture::Read(withEdges), bare = Picture::Read(withoutEdges);
    ASSERT_EQ(edges.width, 480u);
    ASSERT_EQ(bare.width, 480u);
    const float half = seen.cellPixels * 0.5f, inset = 2.0f;
    int32_t shaded = 0, plain = 0;
    for (size_t i = 0; i < seen.edgeValues.size(); ++i)
    {
        const int32_t value = seen.edgeValues[i];
        const Vector2 c = seen.screenCells[i];
        if (seen.covered[i] || value == 4 || value == 7 || c.x < half || c.x > 480 - half || c.y < half ||
            c.y > 270 - half)
            continue;
        const int32_t row = int32_t(i) / seen.columns, col = int32_t(i) % seen.columns;
        if (value == -1)
        {
            EXPECT_EQ(edges.At(c.x, c.y), bare.At(c.x, c.y)) << "cell " << row << ", " << col;
            ++plain;
            continue;
        }
        // Left shadows (0, 5, 6) lie along the cell's left side, the others
        // along its top.
        const bool left = value == 0 || value == 5 || value == 6;
        const float x = left ? c.x - half + inset : c.x + (value == 1 ? inset - half : 0.0f);
        const float y = left ? c.y : c.y + half - inset;
        EXPECT_LT(edges.At(x, y), bare.At(x, y)) << "cell " << row << ", " << col << " edge " << value;
        ++shaded;
    }
    EXPECT_GT(shaded, 5);
    EXPECT_GT(plain, 5);

    // The crusher seized the goblin (8 hit points at most, below 100): it is
    // gone and a husk (24) stands where it was; four streaks run from the
    // crusher's spots to it (each shows at its middle) and five or six white
    // chips start from it.
    ASSERT_TRUE(seen.crushed) << log.Console();
    EXPECT_EQ(seen.huskKind, 24);
    ASSERT_EQ(seen.streaks.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector2 middle = (seen.spots[i] + seen.crushAt) * 0.5f;
        EXPECT_NEAR(seen.streaks[size_t(i)].at.x, middle.x, 0.01f) << i;
        EXPECT_NEAR(seen.streaks[size_t(i)].at.y, middle.y, 0.01f) << i;
    }
    EXPECT_GE(seen.chips, 5);
    EXPECT_LE(seen.chips, 6);
    EXPECT_EQ(seen.whiteChips, seen.chips);

    // The blast chilled the goblin before it and one frost chip flew off
    // it; the tar pool slowed the goblin in it by its factor; the blade at
    // its last tier threw four shards, each with one or two puffs of smoke
    // from the blade; the barracks took the cell beside it as its rally
    // cell, which pulsed, and raised a guard (a defender) there.
    EXPECT_TRUE(seen.chilled);
    EXPECT_EQ(seen.frostChips, 1);
    EXPECT_FLOAT_EQ(seen.tarSlow, 0.65f);
    EXPECT_EQ(seen.shards, 4);
    EXPECT_GE(seen.smokePuffs, 4);
    EXPECT_LE(seen.smokePuffs, 8);
    EXPECT_TRUE(seen.rallyChosen);
    EXPECT_TRUE(seen.rallyPulse);
    EXPECT_EQ(seen.guards, 1);
    EXPECT_EQ(seen.guardSide, 0);
    EXPECT_GE(seen.guardFromRally, 0.0f);
    EXPECT_LE(seen.guardFromRally, 0.08f * 1.5f);

    // The bounty: the goblin beside the chest wore its mark; its death paid
    // the kill at once, then one coin flew from the body to the chest, and
    // on arrival the chest paid its 5 gold, in the run's account of gold
    // paid by traps, earned them and no more.
    EXPECT_TRUE(seen.marked);
    EXPECT_TRUE(seen.markedByChest);
    EXPECT_EQ(seen.flyers, 1);
    EXPECT_TRUE(seen.flyerToChest);
    EXPECT_GT(seen.firstFlyerDistance, 0.15f);
    EXPECT_LT(seen.lastFlyerDistance, 0.1f);
    EXPECT_EQ(seen.goldBeforeArrival, seen.goldAtDeath);
    EXPECT_EQ(seen.reward, 5);
    EXPECT_EQ(seen.goldAfter, seen.goldAtDeath + seen.reward);
    EXPECT_EQ(seen.trapGoldAfter, seen.trapGoldAtDeath + seen.reward);
    EXPECT_EQ(seen.earned, seen.reward);

    // The barricade north of the anchor: the way before it went through its
    // cell; one fast trail from each start cell of the first route takes the
    // new way, round it and still through the anchor; the edge layer shades
    // the cells right of and below it.
    const std::pair<int32_t, int32_t> north{kNorthRow, kWayCol}, anchor{2, kWayCol};
    auto has = [](const std::vector<std::pair<int32_t, int32_t>>& way, std::pair<int32_t, int32_t> cell)
    { return std::find(way.begin(), way.end(), cell) != way.end(); };
    EXPECT_TRUE(has(seen.oldWay, north));
    EXPECT_EQ(seen.newTrails, seen.startCells);
    EXPECT_GT(seen.newTrails, 0);
    EXPECT_FALSE(has(seen.newWay, north));
    EXPECT_TRUE(has(seen.newWay, anchor));
    EXPECT_EQ(seen.newTrailSpeed, game::RouteTrail::kFastSpeed);
    EXPECT_GE(seen.edgeRightOfBarricade, 0);
    EXPECT_GE(seen.edgeBelowBarricade, 0);

    // The zone: its anchor served while the south way was open; with both
    // closed its target moved to another of its cells, an invader of the
    // route walked there, and opening the way brought the anchor back.
    EXPECT_TRUE(seen.anchorWhileOneWayOpen);
    EXPECT_NE(seen.cutTarget, anchor);
    EXPECT_NE(seen.cutTarget, (std::pair<int32_t, int32_t>{-1, -1}));
    EXPECT_TRUE(seen.cutTargetInZone);
    EXPECT_TRUE(seen.walkerReachedTarget) << log.Console();
    EXPECT_TRUE(seen.anchorAfterReopening);

    // The third stage stands with its crusher and its bounty chest.
    EXPECT_EQ(seen.prebuilt, (std::vector<int32_t>{int32_t(TrapType::Crusher), int32_t(TrapType::Bounty)}));

    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);
}

} // namespace PlayerBoardTests
