/*
 * Declares the old sprite component, mostly as inline forwards, with the delegate types for its
 * handlers. Playback state lives in the animator, which the instance forwards fetch through
 * GetAnimator; even a query such as IsPlaying can therefore add a component to the game object.
 */
#pragma once
// px2dAnimatedSprite: the old form of an animated sprite, which carried its
// animation settings itself. It keeps them for old scenes and forwards every
// animation operation to a sprite animator on the same game object, made
// from those settings on first use; the animator's two notifications reach
// its old-style handlers.
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"

namespace game
{

// Declared ahead because the delegate signatures below name the class before its definition.
class px2dAnimatedSprite;

// The integer is the clip's index in the animator's library, or -1 when the animator has no live
// library.
class px2dAnimatedClipFinishedHandler final : public pravik::DelegateOf<void(px2dAnimatedSprite*, int32_t)>
{
    PRAVIK_OBJECT(px2dAnimatedClipFinishedHandler, pravik::DelegateOf<void(px2dAnimatedSprite*, int32_t)>)
};

// Passes the sprite, the clip, the frame already looked up, and that frame's index within the
// clip.
class px2dAnimatedFrameEventHandler final
    : public pravik::DelegateOf<void(px2dAnimatedSprite*, px2dAnimClip*, px2dAnimFrame*, int32_t)>
{
    PRAVIK_OBJECT(px2dAnimatedFrameEventHandler,
                  pravik::DelegateOf<void(px2dAnimatedSprite*, px2dAnimClip*, px2dAnimFrame*, int32_t)>)
};

class px2dAnimatedSprite final : public px2dSprite
{
    PRAVIK_OBJECT(px2dAnimatedSprite, px2dSprite)
public:
    void Ctor() { px2dSprite::Ctor(); }

    px2dSpriteAnimator* GetAnimator();

    // This is the animator's library, which can differ from legacyLibrary if the animator was
    // already on the object.
    px2dSpriteAnimation* GetLibrary() { return GetAnimator()->GetLibrary(); }
    void SetLibrary(px2dSpriteAnimation* value) { GetAnimator()->SetLibrary(value); }
    int32_t GetClipIndex() { return GetAnimator()->GetStartClipIndex(); }
    // Sets which clip the Play and PlayFromFrame forms without a name or clip will use;
    // legacyClipIndex keeps its value.
    void SetClipIndex(int32_t value) { GetAnimator()->SetStartClipIndex(value); }
    static bool GetGlobalPause() { return px2dSpriteAnimator::GetGlobalPause(); }
    // Static on the animator class, so it needs no instance and creates no component.
    static void SetGlobalPause(bool value) { px2dSpriteAnimator::SetGlobalPause(value); }
    bool GetPaused() { return GetAnimator()->IsPaused(); }
    void SetPaused(bool value) { GetAnimator()->SetPaused(value); }
    bool GetExtraFlag() { return legacyExtraFlag; }

    void Play();
    // An integer argument converts to float here: Play(2) means start time 2, not frame 2 or clip
    // 2. Frames go through PlayFromFrame.
    void Play(float startTime);
    void PlayFromFrame(int32_t frame);
    void Play(System::String* name);
    void PlayFromFrame(System::String* name, int32_t frame);
    // A bare nullptr as first argument fits both this overload and the clip one below, so such a
    // call does not compile without a cast.
    void Play(System::String* name, float startTime);
    void Play(px2dAnimClip* clip, float startTime);
    void Play(px2dAnimClip* clip, float startTime, float rate);

    px2dAnimClip* CurrentClip() { return GetAnimator()->GetActiveClip(); }
    float ClipTimeSeconds() { return GetAnimator()->GetClipSeconds(); }
    float GetClipFps() { return GetAnimator()->GetRate(); }
    void SetClipFps(float value) { GetAnimator()->SetRate(value); }
    void Stop() { GetAnimator()->Stop(); }
    void StopAndResetFrame() { GetAnimator()->StopAtFirstFrame(); }
    void Pause() { GetAnimator()->Pause(); }
    void Resume() { GetAnimator()->Resume(); }
    bool IsPlaying() { return GetAnimator()->IsPlaying(); }
    bool Playing() { return GetAnimator()->IsPlaying(); }
    bool IsPlaying(System::String* name) { return GetAnimator()->IsPlayingClip(name); }
    bool IsPlaying(px2dAnimClip* clip) { return GetAnimator()->IsPlayingClip(clip); }
    int32_t GetClipIdByName(System::String* name) { return GetAnimator()->IndexOfClipName(name); }
    px2dAnimClip* GetClipByName(System::String* name) { return GetAnimator()->FindClip(name); }
    void SetFrame(int32_t frame) { GetAnimator()->ShowFrame(frame); }
    void SetFrame(int32_t frame, bool raiseEvents) { GetAnimator()->ShowFrame(frame, raiseEvents); }
    void UpdateAnimation(float deltaTime) { GetAnimator()->Advance(deltaTime); }
    static constexpr float DefaultFps = px2dSpriteAnimator::DefaultRate;

    // The bridges from the animator's notifications.
    void OnClipFinished(px2dSpriteAnimator* animator, px2dAnimClip* clip);
    // The parameters must match px2dFrameEventHandler, since OnEnable binds this method to that
    // delegate type.
    void OnFrameEvent(px2dSpriteAnimator* animator, px2dAnimClip* clip, int32_t frameIndex);

    static px2dAnimatedSprite* Attach(TavroEngine::GameObject* gameObject, px2dSpriteAnimation* library,
                                      int32_t clipIndex);

    // Engine messages.
    void Start() { GetAnimator(); }
    void OnEnable();
    void OnDisable();

    // Null until GetAnimator first runs, so code should call that method instead of reading the
    // field.
    px2dSpriteAnimator* animatorCache;
    // This and the next two fields seed an animator that GetAnimator makes; they do not follow its
    // later changes.
    px2dSpriteAnimation* legacyLibrary;
    int32_t legacyClipIndex;
    bool legacyAutoPlay;
    // Not handed to the animator; GetExtraFlag reads it from here.
    bool legacyExtraFlag;
    // May stay null, as may frameEventHandler: the bridges test each before invoking it.
    px2dAnimatedClipFinishedHandler* clipFinishedHandler;
    px2dAnimatedFrameEventHandler* frameEventHandler;
};

} // namespace game
