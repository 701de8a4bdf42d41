#pragma once
// px2dSpriteAnimator: plays the clips of one animation library on the sprite
// of its game object. The clip clock counts frames (fractional) and advances
// by the clip's rate; the playback mode maps it to a frame, the sprite
// switches only when that frame changes, frame events fire once per frame
// passed, in play order, and a clip that plays once reports its completion
// after its last frame's events.
#include <bit>
#include <cstdint>
#include <limits>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class px2dSpriteAnimator;

class px2dClipFinishedHandler final : public pravik::DelegateOf<void(px2dSpriteAnimator*, px2dAnimClip*)>
{
    PRAVIK_OBJECT(px2dClipFinishedHandler, pravik::DelegateOf<void(px2dSpriteAnimator*, px2dAnimClip*)>)
};

class px2dFrameEventHandler final
    : public pravik::DelegateOf<void(px2dSpriteAnimator*, px2dAnimClip*, int32_t)>
{
    PRAVIK_OBJECT(px2dFrameEventHandler,
                  pravik::DelegateOf<void(px2dSpriteAnimator*, px2dAnimClip*, int32_t)>)
};

class px2dSpriteAnimator : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteAnimator, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kPaused = 2;
    // A rate of 0 or less: the clip's own frame rate.
    static constexpr float DefaultRate = 0;

    void Ctor();

    // The overridable pair: which sprite frames go to, and how one is shown.
    virtual px2dBaseSprite* GetSprite();
    virtual void ApplySprite(px2dSpriteCollectionData* collection, int32_t spriteIndex);

    void PlayClip(px2dAnimClip* clip) { PlayClip(clip, 0, DefaultRate); }
    void PlayClip(px2dAnimClip* clip, float startTime) { PlayClip(clip, startTime, DefaultRate); }
    void PlayClip(px2dAnimClip* clip, float startTime, float rate);
    // The clock starts 0.001 frame past the frame's start.
    void PlayClipFromFrame(px2dAnimClip* clip, int32_t frame);
    void PlayByName(System::String* name) { PlayClip(ResolveClip(name)); }
    void PlayByNameFromFrame(System::String* name, int32_t frame)
    {
        PlayClipFromFrame(ResolveClip(name), frame);
    }
    void PlayByName(System::String* name, float startTime);
    void PlayDefault();
    void PlayDefault(float startTime);
    void PlayDefaultFromFrame(int32_t frame);

    px2dAnimClip* GetDefaultClip() { return ClipByIndex(startClipIndex); }
    px2dAnimClip* ClipByIndex(int32_t index);
    // Logs when there is no library or no clip of the name.
    px2dAnimClip* ResolveClip(System::String* name);
    px2dAnimClip* FindClip(System::String* name);
    int32_t IndexOfClipName(System::String* name);
    px2dSpriteAnimation* GetLibrary() { return library; }
    void SetLibrary(px2dSpriteAnimation* value) { library = value; }
    int32_t GetStartClipIndex() { return startClipIndex; }
    void SetStartClipIndex(int32_t value) { startClipIndex = value; }
    px2dAnimClip* GetActiveClip() { return activeClip; }

    void Stop() { stateBits &= ~kPlaying; }
    void StopAtFirstFrame();
    void Pause() { stateBits |= kPaused; }
    void Resume() { stateBits &= ~kPaused; }
    bool IsPaused() { return (stateBits & kPaused) != 0; }
    void SetPaused(bool paused) { paused ? Pause() : Resume(); }
    static void SetGlobalPause(bool paused) { globalStateBits = paused ? kPaused : 0; }
    static bool GetGlobalPause() { return (globalStateBits & kPaused) != 0; }
    bool IsPlaying() { return (stateBits & kPlaying) != 0; }
    bool IsPlayingClip(System::String* name);
    bool IsPlayingClip(px2dAnimClip* clip);
    float GetRate() { return rateOverride; }
    void SetRate(float value);
    float GetClipSeconds();
    int32_t GetCurrentFrame();

    void ShowFrame(int32_t frame) { ShowFrame(frame, true); }
    void ShowFrame(int32_t frame, bool raiseEvents);
    // Inline up to the test that nothing would change, which is what almost
    // every call of a playing animator finds: the clock still within the
    // whole frame the last full update handled (one subtraction and one
    // compare of its bits, no conversion to an integer), with the shown frame
    // and the clip as that update left them, which holds until something
    // else shows a frame or plays a clip, and that unsettles it. Both ways
    // out (not playing, a change) are laid out of the way.
    void Advance(float deltaTime)
    {
        if ((stateBits | globalStateBits) != kPlaying) [[unlikely]]
            return;
        float clock = clipClock + rateOverride * deltaTime;
        clipClock = clock;
        // Below 1 exactly while settledFrom <= clock < settledFrom + 1 (the
        // subtraction is exact there); negative, not a number or 1 and above
        // compare as larger.
        if (std::bit_cast<uint32_t>(clock - settledFrom) >= std::bit_cast<uint32_t>(1.0f)) [[unlikely]]
            AdvanceToFrame(clock);
    }

    static px2dSpriteAnimator* Attach(TavroEngine::GameObject* gameObject, px2dSpriteAnimation* library,
                                      int32_t clipIndex);

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();

    static constexpr const char* kNoLibraryText = "The sprite animator has no animation library";
    static constexpr const char* kMissingClipPrefix = "The animation library has no clip named \"";
    static constexpr const char* kMissingClipSuffix = "\"";
    static constexpr const char* kNullClipText = "The sprite animator was asked to play no clip";
    static constexpr const char* kNoSpriteText = "The sprite animator found no sprite on its game object";
    static constexpr const char* kUnexpectedModeText = "A clip of this playback has no current frame to read";

    // Stored fields first, then the references an update seldom reads; the
    // fields every update reads (state, clock, rate, frame shown, clip and
    // what the last full update saw) sit together after them, in the clock's
    // own cache line or the next, and not spread over the whole instance.
    px2dSpriteAnimation* library;
    int32_t startClipIndex;
    bool autoPlay;
    px2dClipFinishedHandler* onClipFinished;
    px2dFrameEventHandler* onFrameEvent;
    px2dBaseSprite* cachedSprite;
    static int32_t globalStateBits;
    int32_t stateBits;
    float clipClock;        // frames
    float rateOverride;     // frames per second
    int32_t lastFrameShown; // -1 after completion or a random pick
    px2dAnimClip* activeClip;
    // Run time: the whole frame of the clock the last full update handled,
    // not a number when none holds (nothing handled yet, or a frame shown or
    // a clip played since). activeClip and lastFrameShown are written only
    // by the animator itself, which unsettles on every write outside Advance.
    float settledFrom;

private:
    // The update proper, for the clock's whole frame.
    void AdvanceToFrame(float clock);
    void Unsettle() { settledFrom = std::numeric_limits<float>::quiet_NaN(); }
    void ApplyFrame(int32_t index);
    void JumpToClipTime(px2dAnimClip* clip, float time);
    void RaiseFrameEvents(int32_t last, int32_t next, int32_t step);
    void FinishClip();
    void ReportMissingClip(System::String* name);
    // repeatFrom within the clip's frames.
    static int32_t RepeatMark(px2dAnimClip* clip, int32_t frameCount);
};

} // namespace game
