#pragma once
// SceneTransition: the animated change of scene. A pair of door halves
// slides shut over the screen, springs back once, the game's static scene
// state is reset and the named scene loads while the doors are shut; eight
// hooks are thrown onto the doors, the doors slide open over the new scene
// and the curtain destroys itself. The curtain object is kept across the
// load, so one object spans both scenes.
//
// Every step runs on unscaled time, waits included: a change started while
// the game is paused (time scale 0) would otherwise stop with the screen
// covered and never load. The hooks alone fly on game time, as part of the
// stage they land on.
#include <cstdint>

#include "game/screens/DesignScreen.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
} // namespace TavroEngine

namespace game
{

class px2dTiledSprite;

class SceneTransition : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SceneTransition, TavroEngine::PravikBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;

    static constexpr const char* kPrefabPath = "ui/scene_transition";
    static constexpr const char* kCloseSound = "door_close"; // the opening plays it too
    static constexpr const char* kSlamSound = "door_slam";
    static constexpr const char* kLatchSound = "door_latch";
    static constexpr const char* kCloseRoutine = "CloseRoutine";
    static constexpr const char* kOpenRoutine = "OpenRoutine";
    static constexpr int32_t kHookCount = 8; // 0-3 on the left door, 4-7 on the right
    static constexpr float kLoadWait = 0.25f;
    static constexpr float kHookDelay = 0.2f;
    // Below the screen centre by half the view's height.
    static constexpr float kDustLine = -0.5f * kDesignViewHeight;

    // The steps of the static-state reset, in the order they run.
    struct ResetStep
    {
        const char* name;
        void (*run)();
    };
    static const ResetStep kResetSteps[];
    static const int32_t kResetStepCount;
    static constexpr const char* kResetLogPrefix = "Scene change: static state reset:";

    void Ctor();

    // A fresh curtain from the resources, kept across loads, closing on its
    // way to the scene.
    static SceneTransition* GoToScene(System::String* scene);
    void Begin(System::String* scene);
    void CloseDoors();
    void OpenDoors();
    // Scales the curtain up on screens relatively taller than 16:9.
    void FitToScreen();
    // Sets to none every static reference into the scene being left and
    // restarts the scene's counters; logs the steps in order.
    static void ResetGameState();

    void Awake() { FitToScreen(); }
    void OnDoorsOpened() {}

    pravik::Routine CloseRoutine();
    pravik::Routine OpenRoutine();
    // Counts the unscaled frame time down to 0.
    static pravik::Routine WaitRealtime(float seconds);

    System::String* sceneName;
    TavroEngine::Component* leftDoor;
    TavroEngine::Component* rightDoor;
    Vector2 leftClosedPosition;
    Vector2 rightClosedPosition;
    Vector2 leftOpenPosition;
    Vector2 rightOpenPosition;
    TavroEngine::GameObject* hookPrefab;
    float openDuration;
    float hookSettleDelay;
    float closeDuration;
    float bounceDuration;
    float bounceDistance;

private:
    // Both doors for one step of a slide: the left at the point, the right
    // mirrored through the centre.
    void PlaceDoors(TavroEngine::Vector3 left);
    void ThrowHook(int32_t number);
};

// DoorHook: a hook and its rope thrown onto a door as it opens: it flies
// from its start to past its end (overshooting), lands, shakes and then
// rides with its door.
class DoorHook : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DoorHook, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kThrowSound = "hook_throw";
    static constexpr const char* kImpactSound = "hook_impact";
    static constexpr const char* kShakeRoutine = "Shake";
    static constexpr float kDepth = -9.9f;
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kFlying = 1;
    static constexpr int32_t kLanded = 2;

    void Ctor();

    void Launch(bool flipped, float startX, float startY, float endX, float endY);
    void Update();
    pravik::Routine Shake();
    void OnRopeBuilt() {}

    TavroEngine::Component* hookHead;
    px2dTiledSprite* rope;
    float flightTime;
    TavroEngine::Vector3 startPoint;
    TavroEngine::Vector3 endPoint;
    TavroEngine::Vector3 restPosition;
    float elapsed;
    int32_t state;
    TavroEngine::Vector2 shakeOffset;
    bool flipped;
};

} // namespace game
