#pragma once
// Feedback on a UI item, each following its item's events:
// px2dUITweenItem shrinks the object while pressed and grows it back, on
// the UI clock so that it works while the game is paused; px2dUIDragItem
// moves the object with the pointer while pressed; px2dUISoundItem plays a
// clip on press, lift, click and release through px2dUIAudioManager, the one
// audio source UI sounds share; px2dUISpriteAnimator is a sprite animator
// driven by the UI clock.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/audio/AudioSource.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dUITweenItem final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUITweenItem, px2dUIBaseItemControl)
public:
    void Ctor();

    // Read when the item is next enabled.
    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();
    // Handlers.
    void OnPressed();
    void OnLifted();
    pravik::Routine ScaleTween();

    TavroEngine::Vector3 restScale;
    TavroEngine::Vector3 pressedScale;
    float tweenDuration; // seconds of UI time; <= 0 switches at once
    bool holdWhilePressed;
    bool releaseEndsPress;
    bool tweenRunning;
    TavroEngine::Vector3 tweenTarget;
    TavroEngine::Vector3 tweenStart;
    float tweenElapsed;

private:
    void TweenTo(TavroEngine::Vector3 target, TavroEngine::Vector3 from);
};

class px2dUIDragItem final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIDragItem, px2dUIBaseItemControl)
public:
    // Engine messages.
    void OnEnable();
    void OnDisable();
    // Handlers.
    void OnDragPressed();
    void FollowPointer();
    void OnDragReleased();

    TavroEngine::Vector3 grabOffset;
    bool dragging;

private:
    // The pointer on the object's own world plane plus the grab offset; false
    // when no UI camera draws the object (the pass is skipped).
    bool DragPosition(TavroEngine::Vector3& position);
};

class px2dUISoundItem final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUISoundItem, px2dUIBaseItemControl)
public:
    static void PlayClip(TavroEngine::AudioClip* clip);

    // Engine messages.
    void OnEnable();
    void OnDisable();
    // Handlers.
    void OnPressSound() { PlayClip(pressSound); }
    void OnLiftSound() { PlayClip(liftSound); }
    void OnClickSound() { PlayClip(clickSound); }
    void OnReleaseSound() { PlayClip(releaseSound); }

    TavroEngine::AudioClip* pressSound;
    TavroEngine::AudioClip* liftSound;
    TavroEngine::AudioClip* clickSound;
    TavroEngine::AudioClip* releaseSound;
};

class px2dUISpriteAnimator final : public px2dSpriteAnimator
{
    PRAVIK_OBJECT(px2dUISpriteAnimator, px2dSpriteAnimator)
public:
    // Engine message: advances by the UI clock, not the game's scaled time.
    void Update();
};

class px2dUIAudioManager final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIAudioManager, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kObjectName = "px2dUIAudioManager";

    // The stored manager, else one found in the scene, else a new one (not
    // kept across scene loads).
    static px2dUIAudioManager* get_Instance();
    // Once, at the global listener volume.
    void Play(TavroEngine::AudioClip* clip);

    // Engine messages.
    void Awake();

    TavroEngine::AudioSource* audioSource;
    static px2dUIAudioManager* instance;

private:
    void SetupAudioSource();
};

} // namespace game
