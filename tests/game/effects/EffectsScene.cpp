/*
 * Builds the scene the effects tests run in and gives them ways to ask what was shown. Set-up puts
 * small made-up sprites, clips and prefabs into real pools and starts a decorator on them; the
 * particles are of a type that notes calls made on it in one static list and then runs the real
 * behaviour. Launches() later folds that flat list into launches with the calls that followed
 * each, while live effects and sounds are read from the pools and the sound counter. Much of this
 * state is static, so set-up clears it before use and tear-down detaches it.
 */
#include "tests/game/effects/EffectsScene.h"

#include <cstring>
#include <string>

#include "game/audio/GameSound.h"
#include "game/effects/DebrisSprite.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameGlobals.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PickupFlyer.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/json/JsonText.h"

namespace GameTests
{

// One list for all particles, in the order the calls were made. Launches() depends on that order
// to tell which launch a later call belongs to.
std::vector<ParticleCall> RecordingParticle::s_Calls;
// Emptied together with the particle calls, in SetUp and in ClearCalls.
std::vector<float> FlashingFlow::s_Flashes;

namespace
{
// The op text is the key that Launch::Op and Launch::Count compare with, so it must match the
// tests' spelling exactly. The values keep the order of the method's parameters.
void NoteParticleCall(game::SpriteParticle* p, const char* op, std::vector<float> values)
{
    RecordingParticle::s_Calls.push_back({p, op, std::move(values)});
}
} // namespace

void RecordingParticle::Init(Color c, Vector2 v, float h, float f, float vz, float g, float t)
{
    // The two structures are flattened: the colour fills values 0 to 3 and v fills 4 and 5, then
    // h, f, vz, g and t follow at 6 to 10.
    NoteParticleCall(this, "Init", {c.r, c.g, c.b, c.a, v.x, v.y, h, f, vz, g, t});
    SpriteParticle::Init(c, v, h, f, vz, g, t);
}
void RecordingParticle::InitStill(float t)
{
    // The still launch's own Init is part of it, not a second launch.
    NoteParticleCall(this, "InitStill", {t});
    // Taken after the note above, so that note survives the erase. With 4 calls on record the note
    // makes 5 and the mark is 5; whatever the base call adds from there on is cut off again.
    const size_t mark = s_Calls.size();
    SpriteParticle::InitStill(t);
    s_Calls.erase(s_Calls.begin() + std::ptrdiff_t(mark), s_Calls.end());
    // The erase also takes out any sorting order noted inside the base call, so one is noted here
    // by hand. The 6 is a constant and is not read back from the particle.
    NoteParticleCall(this, "SetSortingOrder", {6.0f});
}
void RecordingParticle::SetSpin(float s)
{
    NoteParticleCall(this, "SetSpin", {s});
    SpriteParticle::SetSpin(s);
}
void RecordingParticle::SetAcceleration(Vector2 a)
{
    NoteParticleCall(this, "SetAcceleration", {a.x, a.y});
    SpriteParticle::SetAcceleration(a);
}
void RecordingParticle::SetSortingOrder(int32_t order)
{
    // The list holds floats only, so the order is converted; whole numbers up to 2^24 come through
    // exactly.
    NoteParticleCall(this, "SetSortingOrder", {float(order)});
    SpriteParticle::SetSortingOrder(order);
}
void RecordingParticle::SetUnscaledTime(bool on)
{
    // A switch is kept as 1 or 0, so turning it off is on record too and differs from never having
    // been set.
    NoteParticleCall(this, "SetUnscaledTime", {on ? 1.0f : 0.0f});
    SpriteParticle::SetUnscaledTime(on);
}
void RecordingParticle::SetBounce(bool on)
{
    NoteParticleCall(this, "SetBounce", {on ? 1.0f : 0.0f});
    SpriteParticle::SetBounce(on);
}
void RecordingParticle::Follow(game::Unit* unit)
{
    // The unit is not recorded: a test can see that the particle was told to follow, but not whom.
    // Since the values are empty, Count() has to be used to find this call, not Op().
    NoteParticleCall(this, "Follow", {});
    SpriteParticle::Follow(unit);
}
void RecordingParticle::GrowTo(float target, float duration)
{
    NoteParticleCall(this, "GrowTo", {target, duration});
    SpriteParticle::GrowTo(target, duration);
}
void RecordingParticle::GrowToAfter(float target, float duration, float delay)
{
    // Nothing is erased after the base call here, unlike in FadeOutFrom, so a recorded method that
    // the base runs in turn would be noted as well.
    NoteParticleCall(this, "GrowToAfter", {target, duration, delay});
    SpriteParticle::GrowToAfter(target, duration, delay);
}
void RecordingParticle::FadeOut(float duration)
{
    NoteParticleCall(this, "FadeOut", {duration});
    SpriteParticle::FadeOut(duration);
}
void RecordingParticle::FadeOutFrom(float duration, float start)
{
    // FadeOutFrom runs FadeOut itself; only the outer call is noted.
    NoteParticleCall(this, "FadeOutFrom", {duration, start});
    // Because the inner call is cut off, Op("FadeOut") finds nothing for a particle faded this
    // way; tests have to ask for "FadeOutFrom".
    const size_t mark = s_Calls.size();
    SpriteParticle::FadeOutFrom(duration, start);
    s_Calls.erase(s_Calls.begin() + std::ptrdiff_t(mark), s_Calls.end());
}

namespace
{
// Only the constructors are entered. The recording overrides are not in the class's method table,
// so a search through that table does not find them.
pravik::MethodInfo kParticleMethods[] = {PRAVIK_CTOR(RecordingParticle, game::kPublicMethod)};
pravik::MethodInfo kFlashingFlowMethods[] = {PRAVIK_CTOR(FlashingFlow, game::kPublicMethod)};
} // namespace
// Both classes are registered in the game's image but under their own namespace, which keeps their
// full names apart from the game's classes.
PRAVIK_DEFINE_CLASS(RecordingParticle, {.image = game::kGameImage,
                                        .nameSpace = "GameTests",
                                        .name = "RecordingParticle",
                                        .methods = kParticleMethods});
PRAVIK_DEFINE_CLASS(FlashingFlow, {.image = game::kGameImage,
                                   .nameSpace = "GameTests",
                                   .name = "FlashingFlow",
                                   .methods = kFlashingFlowMethods});

} // namespace GameTests

namespace
{
using game::DungeonDecorator;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Makes the smallest sprite that can be drawn: one square of four corners centred on the origin.
// All names share this shape, so tests tell sprites apart by name alone.
game::px2dSpriteRecord* Quad(const std::string& name)
{
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = String::New(name);
    // The corners run bottom left, bottom right, top left, top right, and the texture coordinates
    // below follow the same order; the two arrays must stay in step.
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-0.1f, -0.1f, 0), Vector3(0.1f, -0.1f, 0), Vector3(-0.1f, 0.1f, 0), Vector3(0.1f, 0.1f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    // Agrees with the corners: the centre is 0 and the size is 0.1 − (−0.1) = 0.2. At 0.01 units
    // per texel that makes 20 texels a side.
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    // Empty arrays rather than null: the sprite has no normals or tangents, yet the fields can
    // still be asked for their length.
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    return record;
}

// Every sprite the spawners name: plain sprites and each family's numbers.
std::vector<std::string> EffectSpriteNames()
{
    // "blank" has to stay first. The prefabs attach sprite 0 and every clip frame shows index 0,
    // so a name put before it would become the look of them all. The names at the end are those
    // the tests pass in themselves.
    std::vector<std::string> names = {"blank",
                                      DungeonDecorator::kSmokeSprite,
                                      DungeonDecorator::kMistSprite,
                                      DungeonDecorator::kSpraySprite,
                                      DungeonDecorator::kSparkSprite,
                                      DungeonDecorator::kScorchSprite,
                                      DungeonDecorator::kAttachedFlashSprite,
                                      DungeonDecorator::kGoreFlashSprite,
                                      DungeonDecorator::kFadingSprite,
                                      DungeonDecorator::kStuckProjectileSprite,
                                      DungeonDecorator::kBoltSprite,
                                      DungeonDecorator::kTouchMarkerSprite,
                                      DungeonDecorator::kDropletSprite,
                                      DungeonDecorator::kChunkSprite,
                                      DungeonDecorator::kRecoilSprite,
                                      DungeonDecorator::kOverlaySpraySprite,
                                      DungeonDecorator::kOverlayShardSprite,
                                      DungeonDecorator::kBlinkSprite,
                                      "icon",
                                      "P1",
                                      "P2",
                                      "P3"};
    // The number is the last member and is included: a family with 4 gives the prefix followed by
    // 1, 2, 3 and 4. If a spawner comes to draw a higher number, it must be raised here, or the
    // art lacks that name.
    const std::pair<const char*, int> families[] = {
        {DungeonDecorator::kStainFamily, 4},     {DungeonDecorator::kFlashFamily, 3},
        {DungeonDecorator::kRingFamily, 6},      {DungeonDecorator::kGibFamily, 9},
        {DungeonDecorator::kBreakFamily, 4},     {DungeonDecorator::kRubbleFamily, 6},
        {DungeonDecorator::kShardFamily, 3},     {DungeonDecorator::kFleshFamily, 5},
        {DungeonDecorator::kShardBurstFamily, 6}};
    for (const auto& [prefix, last] : families)
        for (int i = 1; i <= last; ++i)
            names.push_back(std::string(prefix) + std::to_string(i));
    // This family's sprite is numbered 0, which the loop above cannot make because it starts at 1.
    names.push_back(std::string(DungeonDecorator::kSplatterFamily) + "0");
    return names;
}

const char* const kEffectClips = R"([
  {"label": "splash", "frameList": [{"spriteIndex": 0}, {"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "bloodsplat", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "splat", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "explosion", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "blast", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "hit_a", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "hit_b", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "impact", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "swipe", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "largesplat", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "splat_v1", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "splat_v2", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "slash1", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "slash2", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "splatter", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2},
  {"label": "heal", "frameList": [{"spriteIndex": 0}], "frameRate": 10, "playback": 2}
])";

// Makes an object with the mesh parts a sprite draws through, ready for AttachSprite. The parent
// is used unchecked and must not be null.
TavroEngine::GameObject* DrawnObject(const char* name, TavroEngine::GameObject* parent)
{
    auto* gameObject = pravik::New<TavroEngine::GameObject>(String::New(name));
    gameObject->get_transform()->set_parent(parent->get_transform());
    gameObject->AddComponent<TavroEngine::MeshFilter>();
    gameObject->AddComponent<TavroEngine::MeshRenderer>();
    return gameObject;
}

game::PrefabPool* RegisterPrefabPool(game::SpawnReserve* pool, TavroEngine::GameObject* prefab)
{
    auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
    // Set before the pool is handed over, so no instances are made ahead and the counts of spawned
    // objects start from zero. The returned pool is what the limits and counts work on.
    prefabPool->preloadCount = 0;
    pool->CreatePrefabPool(prefabPool);
    return prefabPool;
}
} // namespace

// The order matters: static state is cleared first, then come the art and clips, the pools, the
// prefabs that need both, and last the decorator that spawns from them.
void EffectsScene::SetUp()
{
    TrapScene::SetUp();
    // The registry is static, so pools of an earlier scene could still be listed in it.
    game::PoolRegistry::s_Pools = nullptr;
    // Comes before gameOver is written, so that constructing the globals cannot undo the value set
    // here.
    game::GameGlobals::EnsureConstructed();
    game::GameGlobals::gameOver = false;
    game::GameSound::Reset();
    GameTests::RecordingParticle::s_Calls.clear();
    GameTests::FlashingFlow::s_Flashes.clear();
    // Takes the flow manager's place, so screen flashes end up in s_Flashes where tests can count
    // them.
    game::GameFlowManager::Instance =
        MakeGameObject("Flashing flow")->AddComponent<GameTests::FlashingFlow>();

    TavroEngine::GameObject* library = m_Library->get_gameObject();
    auto* art = MakeGameObject("Effect art", library)->AddComponent<game::px2dSpriteCollectionData>();
    // Straight into the managed array: the collector does not look into a
    // std::vector, so records kept there alone may go while more are made.
    const std::vector<std::string> names = EffectSpriteNames();
    art->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New(int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        art->spriteRecords->Data()[i] = Quad(names[i]);
    art->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    art->collectionName = String::New("effect art");
    art->formatVersion = 3;
    // Kept so that a derived fixture can exchange the sprites after this set-up, as long as it
    // also clears the collection's name index.
    m_EffectArt = art;
    auto* clips = MakeGameObject("Effect clips", library)->AddComponent<game::px2dSpriteAnimation>();
    clips->clipTable =
        pravik::JsonText::Deserialize<pravik::Array<game::px2dAnimClip*>*>(kEffectClips, "clips");
    // A frame's collection is an object reference, which the clip text cannot carry, so each frame
    // is linked to the art by hand.
    for (game::px2dAnimClip* clip : *clips->clipTable)
        for (game::px2dAnimFrame* frame : *clip->frameList)
            frame->collection = art;

    m_EffectsPool = MakeGameObject("EffectsPool")->AddComponent<game::SpawnReserve>();
    m_OverlayPool = MakeGameObject("OverlayPool")->AddComponent<game::SpawnReserve>();

    TavroEngine::GameObject* particle = DrawnObject("Particle", library);
    auto* sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(particle, art, 0);
    // The particle must hold its sprite: SpriteOf reads the name through this field without
    // checking it.
    particle->AddComponent<GameTests::RecordingParticle>()->sprite = sprite;
    m_ParticlePool = RegisterPrefabPool(m_EffectsPool, particle);

    TavroEngine::GameObject* overlay = DrawnObject(DungeonDecorator::kOverlayParticlePrefab, library);
    sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(overlay, art, 0);
    auto* overlayParticle = overlay->AddComponent<GameTests::RecordingParticle>();
    overlayParticle->sprite = sprite;
    // Only the overlay particle is given a pool name, because it lives in the overlay reserve and
    // not in the one the plain particles come from.
    overlayParticle->poolName = String::New(DungeonDecorator::kOverlayPool);
    m_OverlayParticles = RegisterPrefabPool(m_OverlayPool, overlay);

    m_AnimatedPrefab = DrawnObject(DungeonDecorator::kAnimatedEffectPrefab, library);
    sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(m_AnimatedPrefab, art, 0);
    auto* animator = m_AnimatedPrefab->AddComponent<game::px2dSpriteAnimator>();
    // The clips go onto the prefab, so one library serves the instances made from it.
    animator->SetLibrary(clips);
    auto* effect = m_AnimatedPrefab->AddComponent<game::DebrisSprite>();
    effect->sprite = sprite;
    effect->animator = animator;
    // Plain particles, animated effects and pickups share this reserve but have a pool each, which
    // is why one can be limited without touching the others.
    m_AnimatedPool = RegisterPrefabPool(m_EffectsPool, m_AnimatedPrefab);

    TavroEngine::GameObject* pickup = DrawnObject(DungeonDecorator::kPickupPrefab, library);
    pickup->AddComponent<game::PickupFlyer>();
    m_PickupPool = RegisterPrefabPool(m_EffectsPool, pickup);

    TavroEngine::GameObject* pools = MakeGameObject("Particle pool");
    pools->AddComponent<game::SpriteParticlePool>();
    // Assigned after the component is added, so nothing it does on being added can replace them.
    game::SpriteParticlePool::particlePool = m_EffectsPool;
    game::SpriteParticlePool::particlePrefab = particle->get_transform();

    m_Root = MakeGameObject("Effects root")->get_transform();
    m_Decorator = MakeGameObject("Decorator")->AddComponent<game::DungeonDecorator>();
    // Set before Initialize, so the decorator already has its root when it starts.
    m_Decorator->effectsRoot = m_Root;
    m_Decorator->Initialize();
    // Has to follow Initialize, which reads the gore level from the player's options and would
    // overwrite it. At 2 every gate is open, so tests only need to lower it.
    SetGore(2);
    // Taken last, so a sound played during set-up does not count towards a test.
    m_SoundsAtStart = game::GameSound::sfxCount;
}

// Static fields outlive the fixture. Those that point into this scene are cleared before the base
// takes it down, so no later test can reach a particle prefab or decorator that is gone.
void EffectsScene::TearDown()
{
    game::SpriteParticlePool::Reset();
    game::SpriteParticlePool::particlePrefab = nullptr;
    game::GameGlobals::gameOver = false;
    game::DungeonDecorator::Instance = nullptr;
    TrapScene::TearDown();
    game::PoolRegistry::s_Pools = nullptr;
}

// Returns the values of the first matching call after the launch; later ones of the same name are
// passed over. An empty result means either no such call or a call noted without values. The
// launch's own Init is not searched, as its values are in the launch itself.
std::vector<float> EffectsScene::Launch::Op(const std::string& op) const
{
    for (const GameTests::ParticleCall& call : after)
        if (call.op == op)
            return call.values;
    return {};
}

// Shows what Op() cannot: repeated calls, and calls that carry no values.
int EffectsScene::Launch::Count(const std::string& op) const
{
    int n = 0;
    for (const GameTests::ParticleCall& call : after)
        n += call.op == op;
    return n;
}

// Gives the sprite the particle shows now, not the one it had at launch, and an empty text when it
// has no current record.
std::string EffectsScene::SpriteOf(game::SpriteParticle* particle)
{
    game::px2dSpriteRecord* record = particle->sprite->GetCurrentRecord();
    return record != nullptr ? String::ToUtf8(record->spriteName) : std::string();
}

// Rebuilds launches from the flat list. For the calls A Init, B Init, A SetSpin, A Init, A FadeOut
// it returns three: A with SetSpin, B with nothing, and A again with FadeOut.
std::vector<EffectsScene::Launch> EffectsScene::Launches()
{
    std::vector<Launch> launches;
    for (const GameTests::ParticleCall& call : GameTests::RecordingParticle::s_Calls)
    {
        if (call.op == "Init" || call.op == "InitStill")
        {
            // The name is read at this moment, so when a full pool has used one particle twice,
            // both of its launches carry the later sprite.
            launches.push_back({call.particle, SpriteOf(call.particle), call.op, call.values, {}});
            continue;
        }
        // The calls of a launch follow it (a particle may be launched again later).
        for (auto it = launches.rbegin(); it != launches.rend(); ++it)
            if (it->particle == call.particle)
            {
                // The search runs from the newest launch back and stops at the first match, so a
                // reused particle's call goes to its latest launch. A call on a particle with no
                // launch on record matches nothing and is dropped.
                it->after.push_back(call);
                break;
            }
    }
    return launches;
}

// Empties the records only. Particles and effects stay spawned and the sound baseline stays where
// it was; fixtures that need those reset do it themselves.
void EffectsScene::ClearCalls()
{
    GameTests::RecordingParticle::s_Calls.clear();
    GameTests::FlashingFlow::s_Flashes.clear();
}

// Counts instances of the plain particle only; overlay particles and animated effects are in other
// pools.
int EffectsScene::LiveParticles()
{
    return m_ParticlePool->get_spawned()->get_Count();
}

void EffectsScene::LimitParticles(int32_t limit)
{
    // The count has no effect by itself, so the switch is set along with it. A limit of 0 refuses
    // every particle, while with 2 a third spawn takes over the oldest.
    m_ParticlePool->limitEnabled = true;
    m_ParticlePool->limitCount = limit;
}

// With 0 a test can make the animated effect unavailable while plain particles still spawn, which
// shows what a spawner does when it gets no effect.
void EffectsScene::LimitAnimated(int32_t limit)
{
    m_AnimatedPool->limitEnabled = true;
    m_AnimatedPool->limitCount = limit;
}

// Works on the overlay reserve's own pool, so LimitParticles does not cover it.
void EffectsScene::LimitOverlay(int32_t limit)
{
    m_OverlayParticles->limitEnabled = true;
    m_OverlayParticles->limitCount = limit;
}

// Lists what is spawned at this moment. An effect that has gone back to its pool is missing here,
// whereas a finished particle's launch stays on record until it is cleared.
std::vector<game::DebrisSprite*> EffectsScene::Animated()
{
    std::vector<game::DebrisSprite*> effects;
    for (TavroEngine::Transform* instance : *m_AnimatedPool->get_spawned())
        effects.push_back(instance->GetComponent<game::DebrisSprite>());
    return effects;
}

// The difference from the baseline, because the game's counter runs on: a count of 9 with a
// baseline of 7 means 2 sounds.
int32_t EffectsScene::Sounds() const
{
    return game::GameSound::sfxCount - m_SoundsAtStart;
}
