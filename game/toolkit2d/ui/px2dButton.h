#pragma once
// px2dButton: the toolkit's older touch button for a sprite with a
// collider. It casts rays from a camera against its own collider, swaps the
// sprite between its up, down and pressed images, grows while held, plays
// its sounds, sends a message and raises its delegates, all on real time so
// that a paused game does not stop it. Kept for the scenes that use it; new
// UI uses px2dUIItem.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/rendering/Camera.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dButton;
class px2dButtonHandler final : public pravik::DelegateOf<void(px2dButton*)>
{
    PRAVIK_OBJECT(px2dButtonHandler, pravik::DelegateOf<void(px2dButton*)>)
};

class px2dButton final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dButton, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kDefaultDownSprite = "button_down";
    static constexpr const char* kDefaultUpSprite = "button_up";
    static constexpr float kHitReach = 100000000.0f;
    static constexpr float kBlockerMargin = 0.01f;
    static constexpr int32_t kMouseFinger = -1;

    void Ctor();

    void ResolveSpriteIndices();
    void PlaySound(TavroEngine::AudioClip* clip);
    void ReleaseBusy() { busy = false; }

#define PX2D_BUTTON_EVENT(Name)                                                                              \
    void add_##Name(px2dButtonHandler* handler)                                                              \
    {                                                                                                        \
        pravik::EventAdd(Name, handler);                                                                     \
    }                                                                                                        \
    void remove_##Name(px2dButtonHandler* handler)                                                           \
    {                                                                                                        \
        pravik::EventRemove(Name, handler);                                                                  \
    }
    PX2D_BUTTON_EVENT(onPressed)
    PX2D_BUTTON_EVENT(onHeld)
    PX2D_BUTTON_EVENT(onDown)
    PX2D_BUTTON_EVENT(onUp)
#undef PX2D_BUTTON_EVENT

    // Engine messages.
    void Start();
    void Update();
    pravik::Routine PressSequence(int32_t fingerId);

    TavroEngine::Camera* viewCamera;
    System::String* downSpriteName;
    System::String* upSpriteName;
    System::String* pressedSpriteName;
    int32_t downSpriteIndex;
    int32_t upSpriteIndex;
    int32_t pressedSpriteIndex;
    TavroEngine::AudioClip* downSound;
    TavroEngine::AudioClip* upSound;
    TavroEngine::AudioClip* pressedSound;
    TavroEngine::GameObject* messageTarget;
    System::String* messageName;
    px2dBaseSprite* buttonSprite;
    bool busy;
    float heldScale;
    float scaleDuration;
    float pressedHold;
    px2dButtonHandler* onPressed;
    px2dButtonHandler* onHeld;
    px2dButtonHandler* onDown;
    px2dButtonHandler* onUp;

private:
    // The ray through the screen point meets this button first: nothing lies
    // in front of it (closer by more than the margin) on any ray-cast layer.
    bool HitsFirst(TavroEngine::Vector2 screen);
    bool HitsOwnCollider(TavroEngine::Vector2 screen);
    // Where the tracked pointer is; false when its press has ended.
    bool TrackedPoint(int32_t fingerId, TavroEngine::Vector2& point);
    // One step of scaling from a to b started at `start` (real time); true
    // when it is complete.
    bool ScaleStep(float a, float b, float start);
    void ShowSprite(int32_t index);
    void Raise(px2dButtonHandler* handlers);
    void EnterDown();

    TavroEngine::Vector3 baseScale;
};

} // namespace game
