/*
 * Builds the world the trap tests run in and steps it by hand. SetUp puts a game clock and 2-D
 * physics settings in the manager table, fills the singletons and kind-5 records, makes the art
 * and prefabs, and builds the board last. Place asks the board for a trap and keeps it in m_Traps.
 * Frame moves s_Now, which the clock reads, and then updates the kept traps, so a test decides
 * when game time passes. The recording classes at the top count what the traps ask of them, and
 * TearDown takes the two managers out of the table before destroying them.
 */
#include "tests/game/traps/TrapScene.h"

#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/TimeManager.h"

namespace GameTests
{

// The base launch runs first, so the shot really flies. launchedFrom holds the latest start alone:
// a shot launched twice counts 2 but has lost its first start.
void RecordingProjectile::Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                                 TavroEngine::Vector2 flight)
{
    game::Projectile::Launch(mount, source, start, flight);
    ++launches;
    launchedFrom = start;
}

// The base version is not called, so the request is counted and its position dropped.
void TrapEffectsDecorator::ShowBuildDust(float, float)
{
    ++dustCount;
}

void TrapEffectsDecorator::ShowDisabledTrap(game::Trap*)
{
    ++disabledCount;
}

namespace
{
pravik::FieldInfo kProjectileFields[] = {
    PRAVIK_FIELD(RecordingProjectile, launches, pravik::kFieldPublic),
    PRAVIK_FIELD(RecordingProjectile, launchedFrom, pravik::kFieldPublic),
};
pravik::MethodInfo kRecordingProjectileMethods[] = {PRAVIK_CTOR(RecordingProjectile, game::kPublicMethod)};
pravik::FieldInfo kDecoratorFields[] = {
    PRAVIK_FIELD(TrapEffectsDecorator, dustCount, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapEffectsDecorator, disabledCount, pravik::kFieldPublic),
};
pravik::MethodInfo kTrapEffectsDecoratorMethods[] = {PRAVIK_CTOR(TrapEffectsDecorator, game::kPublicMethod)};
// Start and Update have rows although their bodies are empty, so the class registers do-nothing
// versions of its own.
pravik::MethodInfo kStillUnitMethods[] = {
    PRAVIK_CTOR(StillUnit, game::kPublicMethod),
    PRAVIK_METHOD(StillUnit, Start, game::kPrivateMethod),
    PRAVIK_METHOD(StillUnit, Update, game::kPrivateMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(StillUnit, {.image = game::kGameImage,
                                .nameSpace = "GameTests",
                                .name = "StillUnit",
                                .methods = kStillUnitMethods});
PRAVIK_DEFINE_CLASS(RecordingProjectile, {.image = game::kGameImage,
                                          .nameSpace = "GameTests",
                                          .name = "RecordingProjectile",
                                          .fields = kProjectileFields,
                                          .methods = kRecordingProjectileMethods});
PRAVIK_DEFINE_CLASS(TrapEffectsDecorator, {.image = game::kGameImage,
                                           .nameSpace = "GameTests",
                                           .name = "TrapEffectsDecorator",
                                           .fields = kDecoratorFields,
                                           .methods = kTrapEffectsDecoratorMethods});

} // namespace GameTests

// Seconds since the scene began. It is static because the clock object below is a file-level
// global with no scene to ask.
double TrapScene::s_Now = 0.0;

namespace
{
using game::Trap;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

double TrapSceneClock()
{
    return TrapScene::s_Now;
}
class TrapSceneClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TrapSceneClock(); }
};
// Lives as long as the program, so the pointer handed to the time manager stays valid until
// TearDown replaces it with null.
TrapSceneClockTime g_TrapSceneClockTime;

// A square 0.2 wide centred on the origin. Positions and UVs share one corner order (bottom left,
// bottom right, top left, top right) and must keep matching. The bounds agree with the corners:
// from -0.1 to 0.1 is the 0.2 stored as size, and at 0.01 units a texel that is 20 texels a side.
game::px2dSpriteRecord* TrapQuad(const char* name)
{
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = String::New(name);
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-0.1f, -0.1f, 0), Vector3(0.1f, -0.1f, 0), Vector3(-0.1f, 0.1f, 0), Vector3(0.1f, 0.1f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    return record;
}

// Makes an object with the mesh parts a sprite draws through; callers attach the sprite
// afterwards. A null parent leaves it at the scene's root.
TavroEngine::GameObject* TrapDrawn(const char* name, TavroEngine::GameObject* parent)
{
    auto* gameObject = pravik::New<TavroEngine::GameObject>(String::New(name));
    if (parent != nullptr)
        gameObject->get_transform()->set_parent(parent->get_transform());
    gameObject->AddComponent<TavroEngine::MeshFilter>();
    gameObject->AddComponent<TavroEngine::MeshRenderer>();
    return gameObject;
}

// The trap's clips: idle loops; the activation and the reload play once
// (0.3 s and 0.2 s at 10 frames a second); tier 1 has its own set.
const char* const kClipLibrary = R"([
  {"label": "idle", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 0},
  {"label": "activate", "frameList": [{"spriteIndex": 1}, {"spriteIndex": 2, "raisesEvent": true},
                                      {"spriteIndex": 1}], "frameRate": 10, "playback": 2},
  {"label": "reload", "frameList": [{"spriteIndex": 0}, {"spriteIndex": 1}], "frameRate": 10, "playback": 2},
  {"label": "idle_1", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 0},
  {"label": "activate_1", "frameList": [{"spriteIndex": 2}, {"spriteIndex": 1}, {"spriteIndex": 2}],
   "frameRate": 10, "playback": 2},
  {"label": "reload_1", "frameList": [{"spriteIndex": 1}, {"spriteIndex": 0}], "frameRate": 10, "playback": 2}
])";
} // namespace

// The base scene goes first because later steps use m_Library, which this class never assigns. The
// order below matters as well: time before objects that may read it, collection and clips before
// the trap prefab, and prefabs before the board.
void TrapScene::SetUp()
{
    BoardScene::SetUp();
    // The engine seeds its draws from the calendar second; the traps' random
    // cooldown nudges and glow sizes are the same in every run here.
    SeedRandomState(GetGlobalRandomState(), 20261217u);
    // The static still holds the last test's time, so it goes back to zero before the clock source
    // is installed and ResetTime takes its starting point from it.
    s_Now = 0.0;
    SetTimeManagerClock(&g_TrapSceneClockTime);
    m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Clock);
    m_Clock->ResetTime(true);
    m_Time = m_Clock->GetCurTime();
    // The settings are reset and entered in the table before OnLoaded, so a lookup made from there
    // finds this object.
    m_Physics = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    m_Physics->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, m_Physics);
    m_Physics->OnLoaded(0);

    // Sounds at a position (the units' hurt sounds) are placed against the
    // main camera.
    ::GameObject* eye = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    eye->SetTag(5);
    m_Flow = MakeGameObject("Flow")->AddComponent<game::GameFlowManager>();
    game::GameFlowManager::Instance = m_Flow;
    TavroEngine::GameObject* hud = MakeGameObject("Hud");
    game::HudController::Instance = hud->AddComponent<game::HudController>();
    // The trap panel closed, as a stage starts with it.
    TavroEngine::GameObject* panel = MakeGameObject("TrapPanel");
    m_Panel = panel->AddComponent<game::TrapPanel>();
    panel->SetActive(false);
    game::HudController::Instance->trapPanel = m_Panel;
    m_Decorator = MakeGameObject("Decorator")->AddComponent<GameTests::TrapEffectsDecorator>();
    game::DungeonDecorator::Instance = m_Decorator;

    // Kind 5: 300 gold, one tier; research level 3 with cooldown 0.1 and
    // damage 0.5 per level.
    m_Info = pravik::New<game::TrapInfo>();
    m_Info->index = game::TrapType(5);
    m_Info->price = 300;
    // Keyed by tier number. Tiers 2 and 3, which the vortex tests also set, have no entry here.
    m_Info->tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
    auto* tier = pravik::New<game::TrapTierInfo>();
    tier->parentTier = 0;
    tier->price = 100;
    tier->cooldownBonus = 0.5f;
    tier->damageBonus = 2.0f;
    m_Info->tiers->set_Item(1, tier);
    game::DataRepository::Instance->traps->set_Item(game::TrapType(5), m_Info);
    auto* research = pravik::New<game::TrapUpgradeInfo>();
    // Amounts for one level: at the level 3 set below they add up to 3 x 0.1 = 0.3 and 3 x 0.5 =
    // 1.5.
    research->values = pravik::New<System::Collections::Generic::Dictionary<String*, float>>();
    research->values->set_Item(String::New("cooldown"), 0.1f);
    research->values->set_Item(String::New("damage"), 0.5f);
    game::DataRepository::Instance->trapUpgrades->set_Item(game::TrapType(5), research);
    game::UserDataManager::get_Upgrades()->SetTrapLevel(game::TrapType(5), 3);

    TavroEngine::GameObject* library = m_Library->get_gameObject();
    auto* collection = MakeGameObject("Collection", library)->AddComponent<game::px2dSpriteCollectionData>();
    // The order counts: spriteIndex 0, 1 and 2 in the clip library mean a, b and c. No clip shows
    // the two endpoint quads.
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New(
        {TrapQuad("a"), TrapQuad("b"), TrapQuad("c"), TrapQuad("endpoint_2"), TrapQuad("endpoint_3")});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = String::New("trap art");
    collection->formatVersion = 3;
    m_Collection = collection;
    auto* clips = MakeGameObject("Clips", library)->AddComponent<game::px2dSpriteAnimation>();
    clips->clipTable =
        pravik::JsonText::Deserialize<pravik::Array<game::px2dAnimClip*>*>(kClipLibrary, "clips");
    // The JSON frames carry an index but no collection, so each is pointed at the one made above;
    // without it the index would refer to nothing.
    for (game::px2dAnimClip* clip : *clips->clipTable)
        for (game::px2dAnimFrame* frame : *clip->frameList)
            frame->collection = collection;

    m_Clips = clips;
    // FitTrapPrefab reads m_Collection and m_Clips, so both must be set by now. A test that calls
    // MakeTrapPrefab again replaces the library's kind-5 slot, but m_TrapPrefab keeps pointing at
    // this first prefab.
    Trap* trap = MakeTrapPrefab<Trap>();
    m_TrapPrefab = trap->get_gameObject();

    TavroEngine::GameObject* indicator = TrapDrawn("Indicator", library);
    game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(indicator, collection, 0);
    // The marker child is made first, so it is already there when the RangeIndicator is added.
    MakeGameObject(game::RangeIndicator::kMarkerName, indicator);
    indicator->AddComponent<game::RangeIndicator>();
    m_Library->systemPrefabs = pravik::Array<TavroEngine::GameObject*>::New(1);
    m_Library->systemPrefabs->Data()[0] = indicator;

    m_ProjectilePrefab = MakeGameObject("Bolt", library);
    m_ProjectilePrefab->AddComponent<TavroEngine::Rigidbody2D>();
    // A flight that outlasts every test: tests keep the launched shots.
    m_ProjectilePrefab->AddComponent<GameTests::RecordingProjectile>()->lifetime = 1000.0f;
    m_Library->prefabs = pravik::Array<TavroEngine::GameObject*>::New(1);
    // The projectile id is the index into this array. It has one slot, so a second projectile
    // prefab needs a longer array.
    m_Library->prefabs->Data()[kProjectileId] = m_ProjectilePrefab;

    // A failed build leaves SetUp here, and gtest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(BuildBoard({"00000", "00000", "00000", "00000", "00000"}));
    // The clock's first frame after a reset is a fixed step of its own.
    Frame(0.02);
}

// The base teardown comes before the managers go, so scene objects can still reach time and
// physics while they are destroyed. Each manager leaves the table before it is deleted, so no
// lookup can return a dead pointer. The clock source is cleared last, once the manager that read
// it is gone.
void TrapScene::TearDown()
{
    m_Traps.clear();
    game::HudController::Instance = nullptr;
    game::DungeonDecorator::Instance = nullptr;
    BoardScene::TearDown();
    // The pools are static and would otherwise carry this scene's objects into the next test.
    game::PoolRegistry::s_Pools = nullptr;
    SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
    DestroyObjectWithChecks(m_Physics, true);
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(m_Clock);
    SetTimeManagerClock(nullptr);
}

// One frame in a fixed order: clock, OnFrame, routines that are due, traps, end of frame. Routines
// run before the traps, so a trap whose start was still pending is started before its first
// Update. The argument is clock time, before the time scale is applied.
void TrapScene::Frame(double seconds)
{
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    OnFrame();
    m_Calls->Update(kDelayedCallFixedTime);
    for (Trap* trap : m_Traps)
    {
        // A trap taken off the board stays in m_Traps after its object is destroyed; the engine's
        // truth test is false for it and it is passed over.
        if (!TavroEngine::Object::op_Implicit(trap))
            continue;
        // The trap goes before its animator, so a clip it starts in this Update is already current
        // when the animator steps.
        trap->Update();
        trap->animator->Update();
    }
    EndFrame();
}

void TrapScene::Run(double seconds, double step)
{
    const int frames = int(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame(step);
}

// Runs the pending calls as Frame does but leaves the clock alone, so a trap can start without any
// time passing.
void TrapScene::StartPending()
{
    m_Calls->Update(kDelayedCallFixedTime);
}

void TrapScene::SetTimeScale(float scale)
{
    m_Clock->SetTimeScale(scale);
}

// Gives the prefab its sprite before the animator that plays on it. Call it before Place, since
// the board builds kind 5 from the library slot filled at the end.
void TrapScene::FitTrapPrefab(TavroEngine::GameObject* prefab, Trap* trap)
{
    game::px2dBaseSprite::AttachSprite<game::px2dSprite>(prefab, m_Collection, 0);
    auto* animator = prefab->AddComponent<game::px2dSpriteAnimator>();
    animator->SetLibrary(m_Clips);
    trap->kind = game::TrapType(5);
    trap->animator = animator;
    trap->cooldown = 3.0f;
    trap->damageBonus = 10.0f;
    // Authored facing down at twice the size.
    trap->triggerCornerA = Vector2(-0.12f, -1.0f);
    trap->triggerCornerB = Vector2(0.12f, 0.0f);
    // The range is centred on the trap, 2 by 1, while the trigger box above reaches from the
    // trap's own point downwards, 0.24 by 1. At half size they are 1 by 0.5 and 0.12 by 0.5.
    trap->rangeCornerA = Vector2(-1.0f, -0.5f);
    trap->rangeCornerB = Vector2(1.0f, 0.5f);
    m_Library->trapPrefabs->Data()[5] = prefab;
}

TavroEngine::GameObject* TrapScene::DrawnPrefab(const char* name)
{
    return TrapDrawn(name, m_Library->get_gameObject());
}

// Returns null, and records nothing, when the board gives no trap. With start false the trap is
// still recorded, and its start waits for StartPending or the next Frame.
Trap* TrapScene::Place(int32_t row, int32_t col, int32_t direction, bool start)
{
    Trap* trap = m_Board->PlaceTrap(row, col, game::TrapType(5), direction, false);
    if (trap == nullptr)
        return nullptr;
    if (start)
        StartPending();
    m_Traps.push_back(trap);
    return trap;
}

// The collider is added after layer, scale and position, so it is made in its final place: the
// default radius 0.5 times the scale 0.1 is 0.05. The unit has no rigid body; a test that pushes
// it must add one.
game::Unit* TrapScene::MakeUnit(float x, float y, int32_t side, int32_t layer)
{
    TavroEngine::GameObject* made = MakeGameObject("Invader");
    made->set_layer(layer);
    made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f)); // a circle of radius 0.05
    made->get_transform()->set_position(Vector3(x, y, 0.0f));
    game::Unit* unit = made->AddComponent<GameTests::StillUnit>();
    unit->side = side;
    made->AddComponent<TavroEngine::CircleCollider2D>();
    return unit;
}
