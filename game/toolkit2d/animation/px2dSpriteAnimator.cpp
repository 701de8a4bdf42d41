/*
 * Plays the clips of a library on the sprite of the same game object. The play methods end in
 * PlayClip, which picks the clip and rate and shows a first frame through JumpToClipTime; after
 * that Update hands the elapsed time to Advance, and AdvanceToFrame turns the clock into a frame,
 * shows it and raises the events of the frames passed. The clock, clipClock, counts frames and not
 * seconds. lastFrameShown is the frame the next step starts from, with -1 for none. Listeners run
 * in the middle of these calls, so the order of state changes and calls matters.
 */
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"

#include <algorithm>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;

// Among the instance fields library, startClipIndex and autoPlay alone are without
// kFieldNotSerialized: they are the settings, the rest is playback state. A new state field needs
// the flag as well.
pravik::FieldInfo kSpriteAnimatorFields[] = {
    PRAVIK_FIELD(px2dSpriteAnimator, library, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAnimator, startClipIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAnimator, autoPlay, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dSpriteAnimator, activeClip, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, clipClock, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, rateOverride, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, lastFrameShown, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, onClipFinished, pravik::kFieldPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, onFrameEvent, pravik::kFieldPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, stateBits, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dSpriteAnimator, cachedSprite, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_STATIC_FIELD(px2dSpriteAnimator, globalStateBits, pravik::kFieldPrivate),
    PRAVIK_FIELD(px2dSpriteAnimator, settledFrom, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// PlayClip, PlayByName and PlayDefault are overloaded, so a cast picks the overload that is
// registered; the bare name would be ambiguous.
pravik::MethodInfo kSpriteAnimatorMethods[] = {
    PRAVIK_CTOR(px2dSpriteAnimator, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, GetSprite, kVirtualMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, ApplySprite, kVirtualMethod),
    PRAVIK_METHOD_AS(
        "PlayClip",
        static_cast<void (px2dSpriteAnimator::*)(px2dAnimClip*, float, float)>(&px2dSpriteAnimator::PlayClip),
        kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, PlayClipFromFrame, kPublicMethod),
    PRAVIK_METHOD_AS("PlayByName",
                     static_cast<void (px2dSpriteAnimator::*)(String*)>(&px2dSpriteAnimator::PlayByName),
                     kPublicMethod),
    PRAVIK_METHOD_AS("PlayDefault",
                     static_cast<void (px2dSpriteAnimator::*)()>(&px2dSpriteAnimator::PlayDefault),
                     kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, ResolveClip, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, FindClip, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Stop, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, StopAtFirstFrame, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Pause, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Resume, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, IsPlaying, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, GetCurrentFrame, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Advance, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Attach, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dSpriteAnimator, Update, kPrivateMethod),
};

int32_t FrameCount(px2dAnimClip* clip)
{
    // A missing list counts as zero frames, so one test against 0 covers both cases before a frame
    // number is taken modulo the count.
    return clip->frameList != nullptr ? int32_t(clip->frameList->Length()) : 0;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dClipFinishedHandler, {.image = kGameImage, .name = "px2dClipFinishedHandler"});
PRAVIK_DEFINE_CLASS(px2dFrameEventHandler, {.image = kGameImage, .name = "px2dFrameEventHandler"});
PRAVIK_DEFINE_CLASS(px2dSpriteAnimator, {.image = kGameImage,
                                         .name = "px2dSpriteAnimator",
                                         .fields = kSpriteAnimatorFields,
                                         .methods = kSpriteAnimatorMethods});

int32_t px2dSpriteAnimator::globalStateBits = 0;

void px2dSpriteAnimator::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // A rate of zero or less stands for no override; GetClipSeconds then uses the clip's own frame
    // rate.
    rateOverride = -1.0f;
    Unsettle();
}

px2dBaseSprite* px2dSpriteAnimator::GetSprite()
{
    // The cache is tested on each call, so a sprite that no longer passes the engine's object test
    // is looked up again. When there is none, each call logs and returns null.
    if (Object::op_Implicit(cachedSprite))
        return cachedSprite;
    cachedSprite = GetComponent<px2dBaseSprite>();
    if (cachedSprite == nullptr)
        TavroEngine::Debug::LogError(String::New(kNoSpriteText));
    return cachedSprite;
}

void px2dSpriteAnimator::ApplySprite(px2dSpriteCollectionData* collection, int32_t spriteIndex)
{
    pravik::NotNull(GetSprite())->SetSpriteFrom(collection, spriteIndex);
}

// ---- Playing

void px2dSpriteAnimator::PlayClip(px2dAnimClip* clip, float startTime, float rate)
{
    // The settled frame belongs to what was playing before; left in place, it could make Advance
    // stop early for the new clip.
    Unsettle();
    // A clip without frames has no frame to map the clock to: it plays as no
    // clip at all, so that listeners still hear that it is over.
    if (clip == nullptr || FrameCount(clip) == 0)
    {
        TavroEngine::Debug::LogError(String::New(kNullClipText));
        FinishClip();
        stateBits &= ~kPlaying;
        return;
    }
    float fps = rate > 0 ? rate : clip->frameRate;
    // Asking for the clip that already plays, from time 0, only changes its rate: the clock runs
    // on, no frame is shown again and no event is raised. Code may therefore ask for the same clip
    // on every update without restarting it.
    if (startTime == 0 && IsPlaying() && clip == activeClip)
    {
        rateOverride = fps;
        return;
    }
    // Flag, clip and rate are set before JumpToClipTime, because that call may run a frame
    // listener, which then sees the new clip as the playing one.
    stateBits |= kPlaying;
    activeClip = clip;
    rateOverride = fps;
    int32_t count = FrameCount(clip);
    switch (clip->playback)
    {
    case px2dClipPlayback::StillFrame:
        // The one frame is shown and the playing flag dropped at once; onClipFinished is not
        // called.
        JumpToClipTime(clip, 0);
        stateBits &= ~kPlaying;
        break;
    case px2dClipPlayback::RandomPick:
    case px2dClipPlayback::RandomRepeat:
        // The random frame number serves directly as the clock, since the clock counts frames.
        // RandomRepeat then runs on from there like Repeat, while RandomPick stops on the frame.
        JumpToClipTime(activeClip, float(TavroEngine::Random::Range(0, count)));
        if (clip->playback == px2dClipPlayback::RandomPick)
        {
            // With -1 here the next ApplyFrame sets its sprite even if it has the index that was
            // just picked.
            lastFrameShown = -1;
            stateBits &= ~kPlaying;
        }
        break;
    default:
        // A start at or past the end shows the last frame and stops: at 10 frames a second a start
        // time of 0.5 is clock 5, which is the end of a five-frame clip, so frame 4 is shown. That
        // frame's event is raised, but onClipFinished is not.
        if (clip->playback == px2dClipPlayback::PlayOnce && fps * startTime >= float(count))
        {
            JumpToClipTime(clip, float(count - 1));
            stateBits &= ~kPlaying;
            break;
        }
        // Seconds times rate gives the clock in frames: 0.55 seconds at 12 frames a second is 6.6,
        // which shows frame 6.
        JumpToClipTime(clip, fps * startTime);
        clipClock = fps * startTime;
        break;
    }
}

void px2dSpriteAnimator::PlayClipFromFrame(px2dAnimClip* clip, int32_t frame)
{
    if (clip == nullptr)
    {
        // PlayClip handles the missing clip; going on would read the frame rate through a null
        // pointer.
        PlayClip(clip);
        return;
    }
    // The small addition keeps rounding from landing just below the frame: frame 3 at rate 30
    // comes back as about 3.001 and truncates to 3. It also makes the start time nonzero for frame
    // 0, so a clip that is already playing jumps back to its start instead of only taking a new
    // rate.
    PlayClip(clip, (float(frame) + 0.001f) / clip->frameRate);
}

void px2dSpriteAnimator::PlayByName(String* name, float startTime)
{
    px2dAnimClip* clip = Object::op_Implicit(library) ? library->FindClip(name) : nullptr;
    if (clip == nullptr)
    {
        // A missing library is reported like a missing name. The current clip plays on, whereas
        // PlayClip with null ends playback.
        ReportMissingClip(name);
        return;
    }
    PlayClip(clip, startTime);
}

void px2dSpriteAnimator::PlayDefault()
{
    Unsettle();
    // The last clip played stays in activeClip, so it is the one played again; the default clip is
    // taken only when there is none yet.
    if (activeClip == nullptr)
        activeClip = GetDefaultClip();
    PlayClip(activeClip);
}

void px2dSpriteAnimator::PlayDefault(float startTime)
{
    Unsettle();
    if (activeClip == nullptr)
        activeClip = GetDefaultClip();
    PlayClip(activeClip, startTime);
}

void px2dSpriteAnimator::PlayDefaultFromFrame(int32_t frame)
{
    Unsettle();
    if (activeClip == nullptr)
        activeClip = GetDefaultClip();
    PlayClipFromFrame(activeClip, frame);
}

// ---- Clips

px2dAnimClip* px2dSpriteAnimator::ClipByIndex(int32_t index)
{
    return Object::op_Implicit(library) ? library->ClipAt(index) : nullptr;
}

px2dAnimClip* px2dSpriteAnimator::ResolveClip(String* name)
{
    // This look-up logs why it fails, apart for a missing library and an unknown name; FindClip
    // makes the same search silently.
    if (!Object::op_Implicit(library))
    {
        TavroEngine::Debug::LogError(String::New(kNoLibraryText));
        return nullptr;
    }
    px2dAnimClip* clip = library->FindClip(name);
    if (clip == nullptr)
        ReportMissingClip(name);
    return clip;
}

px2dAnimClip* px2dSpriteAnimator::FindClip(String* name)
{
    return Object::op_Implicit(library) ? library->FindClip(name) : nullptr;
}

int32_t px2dSpriteAnimator::IndexOfClipName(String* name)
{
    return Object::op_Implicit(library) ? library->IndexOfClipName(name) : -1;
}

void px2dSpriteAnimator::ReportMissingClip(String* name)
{
    TavroEngine::Debug::LogError(
        String::Concat(String::New(kMissingClipPrefix), name, String::New(kMissingClipSuffix)));
}

// ---- State

void px2dSpriteAnimator::StopAtFirstFrame()
{
    // A clip without frames has nothing to show but is still stopped. The sprite is set directly,
    // so no frame event is raised.
    if (activeClip != nullptr && FrameCount(activeClip) != 0)
    {
        px2dAnimFrame* first = activeClip->FrameAt(0);
        ApplySprite(first->collection, first->spriteIndex);
    }
    stateBits &= ~kPlaying;
}

bool px2dSpriteAnimator::IsPlayingClip(String* name)
{
    // The comparison is by label, so a clip of another library with the same label counts as well;
    // the other overload wants the very same object.
    return IsPlaying() && activeClip != nullptr && String::Equals(activeClip->label, name);
}

bool px2dSpriteAnimator::IsPlayingClip(px2dAnimClip* clip)
{
    return IsPlaying() && activeClip != nullptr && activeClip == clip;
}

void px2dSpriteAnimator::SetRate(float value)
{
    if (activeClip != nullptr)
        rateOverride = value > 0 ? value : activeClip->frameRate;
}

float px2dSpriteAnimator::GetClipSeconds()
{
    // The result depends on the rate now in force: clock 15 is 0.5 seconds at rate 30 but 0.25 at
    // rate 60.
    return clipClock / (rateOverride > 0 ? rateOverride : activeClip->frameRate);
}

int32_t px2dSpriteAnimator::RepeatMark(px2dAnimClip* clip, int32_t frameCount)
{
    // The clamp keeps frameCount minus the mark at 1 or more, so callers can use it as a divisor.
    // A mark of 9 in a five-frame clip becomes 4, which repeats the last frame. The frame count
    // must be at least 1, and both callers return earlier when it is 0.
    return std::clamp(clip->repeatFrom, 0, frameCount - 1);
}

// The frame is worked out from the clock alone, with nothing shown or raised. The formulas are
// those of AdvanceToFrame, so a change to one has to be made in the other.
int32_t px2dSpriteAnimator::GetCurrentFrame()
{
    int32_t n = FrameCount(pravik::NotNull(activeClip));
    if (n == 0)
        return 0;
    int32_t f = int32_t(clipClock);
    switch (activeClip->playback)
    {
    case px2dClipPlayback::RepeatFromMark:
    {
        int32_t m = RepeatMark(activeClip, n);
        // With five frames and mark 2, clocks 0 to 4 show their own frame, clock 5 gives 2 + 3 % 3
        // = 2 and clock 6 gives 3.
        return f < m ? f : m + (f - m) % (n - m);
    }
    case px2dClipPlayback::PlayOnce:
        return std::min(f, n - 1);
    case px2dClipPlayback::BackAndForth:
    {
        // For a single frame the period 2 * n - 2 would be 0, and the modulo below would divide by
        // it.
        if (n < 2)
            return 0;
        // Four frames have a period of 6: clocks 0 to 6 show 0, 1, 2, 3, 2, 1, 0, so the end
        // frames are not shown twice in a row.
        int32_t r = f % (2 * n - 2);
        return r < n ? r : 2 * n - 2 - r;
    }
    case px2dClipPlayback::StillFrame:
        return 0;
    case px2dClipPlayback::Repeat:
    case px2dClipPlayback::RandomRepeat:
        return f % n;
    default:
        TavroEngine::Debug::LogError(String::New(kUnexpectedModeText));
        return f % n;
    }
}

// ---- Frames

void px2dSpriteAnimator::ShowFrame(int32_t frame, bool raiseEvents)
{
    Unsettle();
    if (activeClip == nullptr)
        activeClip = GetDefaultClip();
    if (activeClip == nullptr || FrameCount(activeClip) == 0)
        return;
    // Frame numbers past the end wrap, so 12 in a five-frame clip shows frame 2. The clock itself
    // is not moved.
    int32_t index = frame % FrameCount(activeClip);
    ApplyFrame(index);
    if (raiseEvents && frame >= 0)
        RaiseFrameEvents(index - 1, index, 1);
}

void px2dSpriteAnimator::ApplyFrame(int32_t index)
{
    // The sprite is set only when the frame changes, so updates within one frame cost nothing
    // here. Code that needs the sprite set again puts -1 in lastFrameShown first.
    if (index != lastFrameShown)
    {
        px2dAnimFrame* frame = activeClip->FrameAt(index);
        ApplySprite(frame->collection, frame->spriteIndex);
    }
    lastFrameShown = index;
}

void px2dSpriteAnimator::JumpToClipTime(px2dAnimClip* clip, float time)
{
    // Despite its name the time is a clock in frames. The sprite is set without comparing indexes,
    // because the same index in another clip can be a different sprite. Only the frame landed on
    // raises its event, not those jumped over.
    clipClock = time;
    int32_t index = int32_t(time) % FrameCount(clip);
    px2dAnimFrame* frame = clip->FrameAt(index);
    ApplySprite(frame->collection, frame->spriteIndex);
    if (frame->raisesEvent && onFrameEvent != nullptr)
        onFrameEvent->Invoke(this, clip, index);
    lastFrameShown = index;
}

void px2dSpriteAnimator::RaiseFrameEvents(int32_t last, int32_t next, int32_t step)
{
    if (last == next || onFrameEvent == nullptr)
        return;
    // The loop ends only on reaching next, so a step pointing away from it would run out of the
    // frame list; such a call raises nothing.
    int32_t direction = next - last < 0 ? -1 : 1;
    if (direction != (step < 0 ? -1 : 1))
        return;
    // The last frame is left out, having had its turn, and next is included: from 2 to 5 with step
    // 1 raises 3, 4 and 5. A last of -1 starts at frame 0. Steps must be 1 or -1, or next could be
    // missed.
    for (int32_t k = last + step;; k += step)
    {
        if (activeClip->FrameAt(k)->raisesEvent)
            onFrameEvent->Invoke(this, activeClip, k);
        if (k == next)
            break;
    }
}

void px2dSpriteAnimator::FinishClip()
{
    Unsettle();
    // The reset comes before the call, so a listener that plays another clip keeps the frame which
    // that clip has set.
    lastFrameShown = -1;
    if (onClipFinished != nullptr)
        onClipFinished->Invoke(this, activeClip);
}

// The update is a function of the whole clock, the frame shown and the clip
// alone: with all of them as this update leaves them it would show the same
// frame and raise nothing, so Advance stops before this until the clock
// leaves the whole frame. The frame is settled first, so that a listener
// that shows a frame or plays a clip from here unsettles it. Only clocks
// whose whole frame a float holds exactly (from 0 to 2^24) settle.
void px2dSpriteAnimator::AdvanceToFrame(float clock)
{
    int32_t f = int32_t(clock);
    if (clock >= 0 && clock < 16777216.0f)
        settledFrom = float(f);
    else
        Unsettle();
    int32_t n = FrameCount(activeClip);
    if (n == 0)
        return;
    // The previous frame has to be read here, because ApplyFrame overwrites it before the events
    // are raised.
    int32_t p = lastFrameShown;
    switch (activeClip->playback)
    {
    case px2dClipPlayback::Repeat:
    case px2dClipPlayback::RandomRepeat:
    {
        int32_t i = f % n;
        ApplyFrame(i);
        // A smaller index means the clip has wrapped: from 3 to 1 in five frames raises 4, then 0
        // and 1. Whole laps inside one long update are not counted: from 1 to clock 8 gives frame
        // 3 and raises 2 and 3 only.
        if (i < p)
        {
            RaiseFrameEvents(p, n - 1, 1);
            RaiseFrameEvents(-1, i, 1);
        }
        else
        {
            RaiseFrameEvents(p, i, 1);
        }
        break;
    }
    case px2dClipPlayback::RepeatFromMark:
    {
        int32_t m = RepeatMark(activeClip, n);
        if (f < m)
        {
            ApplyFrame(f);
            RaiseFrameEvents(p, f, 1);
            break;
        }
        int32_t i = m + (f - m) % (n - m);
        ApplyFrame(i);
        // Crossing the mark splits the range in two, which together raise each frame once: with
        // mark 2, from 0 to 3, the first call raises 1 and the second 2 and 3.
        if (p < m)
        {
            RaiseFrameEvents(p, m - 1, 1);
            RaiseFrameEvents(m - 1, i, 1);
        }
        else if (i < p)
        {
            // Here the repeated part has wrapped. Counting resumes at m - 1, so the mark's own
            // frame is raised and the frames before it are not: six frames, mark 2, from 4 to 3
            // raise 5, then 2 and 3.
            RaiseFrameEvents(p, n - 1, 1);
            RaiseFrameEvents(m - 1, i, 1);
        }
        else
        {
            RaiseFrameEvents(p, i, 1);
        }
        break;
    }
    case px2dClipPlayback::PlayOnce:
        // The end comes at clock n and not n - 1, so the last frame gets its full time: in five
        // frames, frame 4 shows from clock 4 until 5.
        if (f >= n)
        {
            ApplyFrame(n - 1);
            // The flag is dropped before FinishClip, so a clip started by an onClipFinished
            // listener stays playing.
            stateBits &= ~kPlaying;
            RaiseFrameEvents(p, n - 1, 1);
            FinishClip();
        }
        else
        {
            ApplyFrame(f);
            RaiseFrameEvents(p, f, 1);
        }
        break;
    case px2dClipPlayback::BackAndForth:
    {
        int32_t r = n < 2 ? 0 : f % (2 * n - 2);
        int32_t i = r;
        int32_t step = 1;
        // Past the last frame the index runs back down: with four frames, 5 becomes 6 - 5 = 1 and
        // the events go downwards.
        if (r >= n)
        {
            i = 2 * n - 2 - r;
            step = -1;
        }
        // The clip may have turned at frame 0 since the last update and be rising again, yet still
        // be below the frame shown before. The step must then point down, or RaiseFrameEvents
        // would reject the range.
        if (i < p)
            step = -1;
        ApplyFrame(i);
        RaiseFrameEvents(p, i, step);
        break;
    }
    // StillFrame and RandomPick get their one frame from PlayClip, so the clock moves nothing
    // here.
    default:
        break;
    }
}

px2dSpriteAnimator* px2dSpriteAnimator::Attach(TavroEngine::GameObject* gameObject,
                                               px2dSpriteAnimation* library, int32_t clipIndex)
{
    px2dSpriteAnimator* animator = gameObject->AddComponent<px2dSpriteAnimator>();
    animator->library = library;
    // The clip index only chooses the sprite to show at once; it is not kept, and no clip is
    // started here. The game object needs a px2dBaseSprite for the sprite to be set on.
    px2dAnimFrame* first = (*library->clipTable)[clipIndex]->FrameAt(0);
    animator->ApplySprite(first->collection, first->spriteIndex);
    return animator;
}

// ---- Engine messages

void px2dSpriteAnimator::OnEnable()
{
    // Without a sprite there is nothing to show frames on, so the component switches itself off;
    // GetSprite has already logged the reason.
    if (GetSprite() == nullptr)
        set_enabled(false);
}

void px2dSpriteAnimator::Start()
{
    if (autoPlay)
        PlayClip(GetDefaultClip());
}

void px2dSpriteAnimator::Update()
{
    Advance(TavroEngine::Time::get_deltaTime());
}

} // namespace game
