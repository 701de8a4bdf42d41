/*
 * Shuts a pair of doors over the old scene, loads the next one behind them, then throws hooks at
 * the doors and slides them apart. GoToScene makes a clone that outlives the load; CloseRoutine
 * shuts the doors, clears the statics, loads and calls OpenDoors, whose OpenRoutine launches the
 * hooks, opens the doors and destroys the clone. Each DoorHook then runs by its own Update and
 * Shake, going from flying to landed to idle. The doors and the waits use unscaled time, but a
 * hook's flight and shake use scaled time.
 */
#include "game/screens/SceneTransition.h"

#include <cmath>
#include <string>

#include "game/audio/GameSound.h"
#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/DesignScreen.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/units/Condition.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::GameObject;
using TavroEngine::Mathf;
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Time;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{

// Equals 1 - cos(pi/2 * t/duration): a slow start that is fastest at the end, so half the time
// covers about 0.29 of the way. The duration is a divisor and must be above zero.
float EaseIn(float t, float duration)
{
    return 1.0f - std::sin(-kPi * 0.5f * (t / duration) + 1.5707964f);
}

// The reverse shape: a fast start that slows to a stop, with about 0.71 of the way covered at half
// time.
float EaseOut(float t, float duration)
{
    return std::sin(1.5707964f * (t / duration));
}

// Does not clamp e; the callers keep it within 0..1 by clamping their time first.
Vector3 Lerp3(Vector3 from, Vector3 to, float e)
{
    return Vector3(from.x * (1.0f - e) + to.x * e, from.y * (1.0f - e) + to.y * e,
                   from.z * (1.0f - e) + to.z * e);
}

// Door positions are stored as 2D points, so placing a door this way also sets its local z to 0.
Vector3 Flat(Vector2 point)
{
    return Vector3(point.x, point.y, 0.0f);
}

void PlayAt(const char* name, float volume, float pitch)
{
    GameSound::PlaySfx(String::New(name), volume, pitch);
}
} // namespace

// One row per static reference or counter of the scene being left; a new
// scene-wide static joins this table.
const SceneTransition::ResetStep SceneTransition::kResetSteps[] = {
    {"HUD", [] { HudController::Instance = nullptr; }},
    {"field", [] { FieldManager::Instance = nullptr; }},
    {"decorator", [] { DungeonDecorator::Instance = nullptr; }},
    {"flow", [] { GameFlowManager::Instance = nullptr; }},
    {"markers", [] { MarkerManager::Instance = nullptr; }},
    {"route ids", [] { Route::ResetCounter(); }},
    {"waiting pop-ups", [] { PopupSpawner::ClearWaiting(); }},
    {"achievement counters", [] { AchievementTracker::ResetCounters(); }},
    {"condition ids", [] { Condition::NextId = 0; }},
    {"particle statics", [] { SpriteParticlePool::Reset(); }},
};
// Taken from the table itself, so a new row needs no second edit here.
const int32_t SceneTransition::kResetStepCount = int32_t(std::size(SceneTransition::kResetSteps));

// Defaults in seconds, except bounceDistance, which is in the doors' local units. Closing takes
// 1.0 + 0.3 + 0.3 = 1.6 s with them.
void SceneTransition::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    openDuration = 2.0f;
    hookSettleDelay = 0.3f;
    closeDuration = 1.0f;
    bounceDuration = 0.3f;
    bounceDistance = 0.5f;
}

SceneTransition* SceneTransition::GoToScene(String* scene)
{
    auto* prefab = TavroEngine::Resources::Load<GameObject>(String::New(kPrefabPath));
    GameObject* clone = Object::Instantiate<GameObject>(prefab);
    // CloseRoutine runs on this clone and has to go on after the load to open the doors, so the
    // clone must survive the change of scene.
    Object::DontDestroyOnLoad(clone);
    auto* curtain = pravik::NotNull(clone->GetComponent<SceneTransition>());
    curtain->Begin(scene);
    return curtain;
}

void SceneTransition::Begin(String* scene)
{
    // Stored before CloseDoors because the routine is started by name without an argument and
    // reads the scene from this field.
    sceneName = scene;
    CloseDoors();
}

// Puts both doors at their open places first, so the slide starts there whatever pose the clone
// came with. The doors go through NotNull here; PlaceDoors and CloseRoutine then use them
// directly.
void SceneTransition::CloseDoors()
{
    pravik::NotNull(leftDoor)->get_transform()->set_localPosition(Flat(leftOpenPosition));
    pravik::NotNull(rightDoor)->get_transform()->set_localPosition(Flat(rightOpenPosition));
    StartCoroutine(String::New(kCloseRoutine));
}

// CloseRoutine calls this after the load. OpenRoutine ends by destroying the object, so a curtain
// opens once.
void SceneTransition::OpenDoors()
{
    pravik::NotNull(leftDoor)->get_transform()->set_localPosition(Flat(leftClosedPosition));
    pravik::NotNull(rightDoor)->get_transform()->set_localPosition(Flat(rightClosedPosition));
    StartCoroutine(String::New(kOpenRoutine));
}

// Enlarges the curtain when the screen is taller in proportion than the design; a wider one is
// left alone. Say the design is 640 by 960 and the screen 750 by 1334: cw becomes 1 and ch about
// 1.186, the extra height is 178.3, rounded up to 179 and made even at 180, and the scale is 180 /
// 960 + 1 = 1.1875.
void SceneTransition::FitToScreen()
{
    // The design view is in pixels (at 100 to the unit).
    const float designWidth = float(kDesignScreenWidth), designHeight = float(kDesignScreenHeight);
    float cw = float(TavroEngine::Screen::get_width()) / designWidth;
    float ch = float(TavroEngine::Screen::get_height()) / designHeight;
    // Dividing both ratios by the smaller one removes the resolution and leaves only the
    // difference in shape.
    const float m = std::min(cw, ch);
    if (m <= 0.0f)
        return; // no screen yet: nothing to fit
    cw /= m;
    ch /= m;
    if (ch <= cw)
        return;
    // Rounding up keeps the curtain from falling short of the edge, and an even number splits
    // equally above and below.
    int32_t extra = Mathf::CeilToInt((ch - cw) * designHeight);
    extra += extra % 2;
    if (extra <= 0)
        return;
    const float s = float(extra) / designHeight + 1.0f;
    Transform* transform = get_transform();
    Vector3 scale = transform->get_localScale();
    // Multiplies the present scale, so a second call on the same object would enlarge it again.
    transform->set_localScale(Vector3(scale.x * s, scale.y * s, scale.z));
}

// Runs the table from top to bottom. Both CloseRoutine and the plain fader call this just before
// they load, while the old scene is covered.
void SceneTransition::ResetGameState()
{
    std::string done = kResetLogPrefix;
    for (const ResetStep& step : kResetSteps)
    {
        step.run();
        // Comparing addresses finds the first row, which gets a space in place of a comma: "HUD,
        // field, decorator".
        done += std::string(&step == kResetSteps ? " " : ", ") + step.name;
    }
    TavroEngine::Debug::Log(String::New(done.c_str()));
}

// Only the left door is animated; the right one is its mirror through the origin, so left (-2,
// 0.1) puts right at (2, -0.1). The right door's stored positions should therefore be the left's
// negated, or it jumps when a slide begins.
void SceneTransition::PlaceDoors(Vector3 left)
{
    leftDoor->get_transform()->set_localPosition(left);
    rightDoor->get_transform()->set_localPosition(Vector3(-left.x, -left.y, -left.z));
}

// Takes off the current frame's time before the first yield: 0.04 s at 0.016 s a frame leaves
// 0.024, 0.008, then -0.008, which makes three yields. Zero or less ends without yielding.
pravik::Routine SceneTransition::WaitRealtime(float seconds)
{
    while (seconds > 0.0f)
    {
        seconds -= Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
}

pravik::Routine SceneTransition::CloseRoutine()
{
    // The same sound serves both ways: pitched up to 1.6 for closing and at 1.0 in OpenRoutine.
    PlayAt(kCloseSound, 0.3f, 1.6f);
    // Shut, spring back, spring in: (from, to, duration, eased in).
    const Vector3 closed = Flat(leftClosedPosition);
    // The left door springs back towards negative x and the right one mirrors it, so 0.5 opens a
    // gap of 1.0.
    const Vector3 sprung(closed.x - bounceDistance, closed.y, closed.z);
    struct Slide
    {
        Vector3 to;
        float duration;
        bool easeIn;
    };
    const Slide slides[] = {
        {closed, closeDuration, true}, {sprung, bounceDuration, false}, {closed, bounceDuration, true}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Slide& slide = slides[i];
        // The second slide starts at the moment the doors first meet, which is when the slam
        // belongs.
        if (i == 1)
            PlayAt(kSlamSound, 0.2f, 1.0f);
        const Vector3 from = i == 0 ? Flat(leftOpenPosition)
                                    : (i == 1 ? leftDoor->get_transform()->get_localPosition() : sprung);
        float t = 0.0f;
        for (;;)
        {
            // The clamp makes t land exactly on the duration, so the last placement is the slide's
            // end and the test below is sure to hold. Leaving by the break skips the yield, so the
            // next slide takes its first step in the same frame.
            t = Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, slide.duration);
            const float e = slide.easeIn ? EaseIn(t, slide.duration) : EaseOut(t, slide.duration);
            PlaceDoors(Lerp3(from, slide.to, e));
            if (t >= slide.duration)
                break;
            co_yield nullptr;
        }
    }
    PlayAt(kLatchSound, 0.15f, Random::Range(0.7f, 1.0f));
    // The doors are shut now, so nothing of the old scene shows while its statics are cleared.
    // This must come before the load, or it could wipe references set by the new scene.
    ResetGameState();
    TavroEngine::Application::LoadSceneByName(sceneName);
    // Keeps the doors shut for a while after the load call, even if the game's time scale is zero.
    co_yield StartCoroutine(WaitRealtime(kLoadWait).Get());
    OpenDoors();
}

// Numbers 0 to 3 go to the left door and higher ones to the right.
void SceneTransition::ThrowHook(int32_t number)
{
    GameObject* clone = Object::Instantiate<GameObject>(hookPrefab);
    auto* hook = pravik::NotNull(clone->GetComponent<DoorHook>());
    // Kept inactive so that Update cannot run before Launch has set the path and the state; Launch
    // switches it on again.
    clone->SetActive(false);
    Vector2 start(Random::Range(-3.5f, -3.0f), Random::Range(-1.6f, 1.6f));
    Vector2 end(Random::Range(-0.02f, 0.05f), Random::Range(-1.2f, 1.2f));
    const bool right = number > 3;
    // The ranges describe a left-hand throw, from the outside towards the middle. Negating both
    // axes turns start (-3.2, 1.0) into (3.2, -1.0) for the right door.
    if (right)
    {
        start = Vector2(-start.x, -start.y);
        end = Vector2(-end.x, -end.y);
    }
    // As a child of its door the hook is carried along when the door moves, but in flight and
    // while shaking Update overrides that for the head with world positions.
    hook->get_transform()->set_parent((right ? rightDoor : leftDoor)->get_transform());
    hook->Launch(right, start.x, start.y, end.x, end.y);
}

pravik::Routine SceneTransition::OpenRoutine()
{
    co_yield StartCoroutine(WaitRealtime(kHookDelay).Get());
    for (int32_t n = 0; n < kHookCount; ++n)
    {
        ThrowHook(n);
        // The short random gap makes the hooks go one after another instead of all in one frame.
        co_yield StartCoroutine(WaitRealtime(Random::Range(0.04f, 0.05f)).Get());
    }
    co_yield StartCoroutine(WaitRealtime(hookSettleDelay).Get());
    PlayAt(kCloseSound, 0.3f, 1.0f);
    const Vector3 from = leftDoor->get_transform()->get_localPosition();
    const Vector3 to = Flat(leftOpenPosition);
    float dustTimer = 0.0f;
    float dustInterval = 0.01f;
    float t = 0.0f;
    // An openDuration of zero or less skips the slide and goes straight to the destroy.
    while (t < openDuration)
    {
        const float step = Time::get_unscaledDeltaTime();
        t = Mathf::Clamp(t + step, 0.0f, openDuration);
        const Vector3 left = Lerp3(from, to, EaseIn(t, openDuration));
        PlaceDoors(left);
        dustTimer += step;
        // The timer restarts from zero, so each door gets at most one burst a frame, however long
        // that frame was.
        if (dustTimer > dustInterval)
        {
            dustTimer = 0.0f;
            dustInterval = Random::Range(0.01f, 0.02f);
            // The two bursts mirror each other: with the left door at x = -2 they start at -2.05
            // and 2.05, each with a sideways direction towards the middle.
            DungeonDecorator::EmitDust(Random::Range(1, 3), Vector2(left.x - 0.05f, kDustLine), 3.0f,
                                       Vector2(Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f)));
            DungeonDecorator::EmitDust(Random::Range(1, 3), Vector2(0.05f - left.x, kDustLine), 3.0f,
                                       Vector2(Random::Range(0.0f, -1.0f), Random::Range(0.0f, 1.0f)));
        }
        if (t >= openDuration)
            break;
        co_yield nullptr;
    }
    Object::Destroy(get_gameObject());
}

void DoorHook::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Only a starting value; Launch replaces it with a random one.
    flightTime = 0.3f;
}

// Meant for a fresh clone: elapsed and flipped are not set back here, so a second launch would
// carry over the first one's values.
void DoorHook::Launch(bool flip, float startX, float startY, float endX, float endY)
{
    flightTime = Random::Range(0.2f, 0.35f);
    GameSound::PlaySfx(String::New(kThrowSound), 0.2f, Random::Range(0.7f, 1.6f));
    state = kFlying;
    startPoint = Vector3(startX, startY, kDepth);
    endPoint = Vector3(endX, endY, kDepth);
    Transform* head = pravik::NotNull(hookHead)->get_transform();
    Transform* line = pravik::NotNull(rope)->get_transform();
    head->set_position(startPoint);
    line->set_position(startPoint);
    if (flip)
    {
        flipped = true;
        head->set_localScale(Vector3(-1.0f, 1.0f, 1.0f));
        line->set_localScale(Vector3(-1.0f, 1.0f, 1.0f));
    }
    // Switched on last, so the first Update finds the state, both ends and the mirroring in place.
    get_gameObject()->SetActive(true);
}

// Does one thing per state: moves the head along its path, holds it at the shaken rest place, or
// nothing once idle. As elapsed grows by scaled time, a time scale of zero stops a hook in
// mid-flight while the doors carry on.
void DoorHook::Update()
{
    Transform* head = hookHead->get_transform();
    if (state == kLanded)
    {
        // Built from the fixed rest place each frame, so the shake offsets do not add up.
        head->set_position(
            Vector3(restPosition.x + shakeOffset.x, restPosition.y + shakeOffset.y, restPosition.z));
        return;
    }
    if (state != kFlying)
        return;
    elapsed += Time::get_deltaTime();
    if (elapsed >= flightTime)
    {
        GameSound::PlaySfx(String::New(kImpactSound), 0.3f, Random::Range(0.7f, 1.6f));
        // The rest place is where the last flight frame left the head, not endPoint, so landing
        // causes no jump.
        const Vector3 at = head->get_position();
        // Points from the target back to the start, so the particles fly back along the throw.
        const Vector2 direction =
            Vector2(startPoint.x - endPoint.x, startPoint.y - endPoint.y).get_normalized();
        DungeonDecorator::EmitParticlesA(Random::Range(5, 8), Vector2(at.x, at.y), 3.0f, direction);
        DungeonDecorator::EmitParticlesB(Random::Range(1, 3), 1, Vector2(at.x, at.y), 10.0f,
                                         Vector2(Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f)));
        state = kLanded;
        restPosition = at;
        StartCoroutine(String::New(kShakeRoutine));
        return;
    }
    elapsed = std::min(elapsed, flightTime);
    // Past the end and back: g peaks at 5/7 of the flight and ends at
    // sin(0.7 pi) of the way.
    const float g = std::sin(elapsed / flightTime * kPi * 0.7f);
    // Thrown from x = -3.2 to 0, the head reaches 0 at 5/7 of the flight and is drawn back to
    // about -0.61 by the end.
    const Vector3 at(startPoint.x + (endPoint.x - startPoint.x) * g,
                     startPoint.y + (endPoint.y - startPoint.y) * g,
                     startPoint.z + (endPoint.z - startPoint.z) * g);
    head->set_position(at);
    Transform* line = rope->get_transform();
    // The rope is centred halfway between the start and the head, and its length below is their
    // distance, so it spans both at every step.
    line->set_position(Vector3((at.x + startPoint.x) / 2.0f, (at.y + startPoint.y) / 2.0f, kDepth));
    const float angle = std::atan2(at.y - startPoint.y, at.x - startPoint.x) * 57.29578f;
    // The rope's length is its y size, so it needs a quarter turn to lie along the throw: at angle
    // 0 the rope gets 90 degrees and the head -90.
    line->set_localEulerAngles(Vector3(0.0f, 0.0f, angle + 90.0f));
    head->set_localEulerAngles(Vector3(0.0f, 0.0f, angle - 90.0f));
    const float length = Vector2::Distance(Vector2(at.x, at.y), Vector2(startPoint.x, startPoint.y));
    // Dimensions are in pixels at 100 to the unit, so 3 units give a rope 300 long.
    rope->SetDimensions(Vector2(18.0f, length * 100.0f));
    // Half a turn from the value set above: the rope lies on the same line with its ends swapped,
    // to suit the mirrored scale.
    if (flipped)
        line->set_localEulerAngles(Vector3(0.0f, 0.0f, angle - 90.0f));
}

// Moves shakeOffset between random points in a shrinking square; Update applies it to the head.
pravik::Routine DoorHook::Shake()
{
    float amplitude = 0.05f;
    Vector2 current(0.0f, 0.0f);
    while (amplitude > 0.0f)
    {
        const Vector2 target(Random::Range(-amplitude, amplitude), Random::Range(-amplitude, amplitude));
        const Vector2 d(target.x - current.x, target.y - current.y);
        const float length = 0.005f;
        float s = 0.0f;
        // A frame longer than 0.005 s allows a single pass with s = 0, which shows the previous
        // target; shorter frames glide between the two.
        while (s < length)
        {
            shakeOffset = Vector2(current.x + s / length * d.x, current.y + s / length * d.y);
            s += Time::get_deltaTime();
            co_yield nullptr;
        }
        current = target;
        // Shrinks by one frame's time per round, although a round takes at least two frames. At
        // 0.02 s a frame the amplitude goes 0.05, 0.026, 0.002, then below zero, which ends the
        // shake after three rounds.
        amplitude += Time::get_deltaTime() * -1.1999999f;
        co_yield nullptr;
    }
    shakeOffset = Vector2(0.0f, 0.0f);
    // From here on Update no longer writes the head's position.
    state = kIdle;
}

namespace
{
pravik::FieldInfo kTransitionFields[] = {
    PRAVIK_FIELD(SceneTransition, sceneName, pravik::kFieldPrivate),
    PRAVIK_FIELD(SceneTransition, leftDoor, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, rightDoor, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, leftClosedPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, rightClosedPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, leftOpenPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, rightOpenPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, hookPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, openDuration, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, hookSettleDelay, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, closeDuration, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, bounceDuration, pravik::kFieldPublic),
    PRAVIK_FIELD(SceneTransition, bounceDistance, pravik::kFieldPublic),
};
// PlaceDoors and ThrowHook are not listed; the routines call them directly. CloseRoutine and
// OpenRoutine are started by name, so a rename has to reach the name constants too.
pravik::MethodInfo kTransitionMethods[] = {
    PRAVIK_CTOR(SceneTransition, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, GoToScene, kStaticMethod),
    PRAVIK_METHOD(SceneTransition, Begin, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, CloseDoors, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, OpenDoors, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, FitToScreen, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, ResetGameState, kStaticMethod),
    PRAVIK_METHOD(SceneTransition, OnDoorsOpened, kPublicMethod),
    PRAVIK_METHOD(SceneTransition, Awake, kPrivateMethod),
    PRAVIK_METHOD(SceneTransition, CloseRoutine, kPrivateMethod),
    PRAVIK_METHOD(SceneTransition, OpenRoutine, kPrivateMethod),
    PRAVIK_METHOD(SceneTransition, WaitRealtime, kStaticMethod),
};
pravik::FieldInfo kHookFields[] = {
    PRAVIK_FIELD(DoorHook, hookHead, pravik::kFieldPublic),
    PRAVIK_FIELD(DoorHook, rope, pravik::kFieldPublic),
    PRAVIK_FIELD(DoorHook, flightTime, pravik::kFieldPublic),
    PRAVIK_FIELD(DoorHook, startPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, endPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, restPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, elapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, state, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, shakeOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(DoorHook, flipped, pravik::kFieldPrivate),
};
// Shake is likewise started by name, from Update when the hook lands.
pravik::MethodInfo kHookMethods[] = {
    PRAVIK_CTOR(DoorHook, kPublicMethod),
    PRAVIK_METHOD(DoorHook, Launch, kPublicMethod),
    PRAVIK_METHOD(DoorHook, Update, kPrivateMethod),
    PRAVIK_METHOD(DoorHook, Shake, kPrivateMethod),
    PRAVIK_METHOD(DoorHook, OnRopeBuilt, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SceneTransition, {.image = kGameImage,
                                      .name = "SceneTransition",
                                      .fields = kTransitionFields,
                                      .methods = kTransitionMethods});
PRAVIK_DEFINE_CLASS(
    DoorHook, {.image = kGameImage, .name = "DoorHook", .fields = kHookFields, .methods = kHookMethods});

} // namespace game
