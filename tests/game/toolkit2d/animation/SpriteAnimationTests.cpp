// Sprite animation libraries: clip lookups and the deep copies of clips.
#include <gtest/gtest.h>

#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "platform/pravik/Exception.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SpriteAnimationTests
{
namespace
{
using game::px2dAnimClip;
using game::px2dAnimFrame;
using game::px2dClipPlayback;
using game::px2dSpriteAnimation;
using System::String;

// The frame's collection stays unset. A clip that starts with such a frame does not count as
// usable until a test assigns a live collection to it.
px2dAnimFrame* Frame(int32_t index, bool raisesEvent = false)
{
    auto* frame = pravik::New<px2dAnimFrame>();
    frame->spriteIndex = index;
    frame->raisesEvent = raisesEvent;
    return frame;
}

// The frames go into the array as the same objects the caller passed, null slots included, so
// tests can compare them by pointer. An empty list gives a clip without frames.
px2dAnimClip* Clip(const char* label, std::initializer_list<px2dAnimFrame*> frames,
                   px2dClipPlayback playback = px2dClipPlayback::Repeat)
{
    auto* clip = pravik::New<px2dAnimClip>();
    clip->label = String::New(label);
    clip->frameList = pravik::Array<px2dAnimFrame*>::New(frames);
    clip->playback = playback;
    return clip;
}

class SpriteAnimations : public ToolkitSceneTest
{
protected:
    px2dSpriteAnimation* Library(std::initializer_list<px2dAnimClip*> clips)
    {
        px2dSpriteAnimation* library = MakeGameObject("library")->AddComponent<px2dSpriteAnimation>();
        library->clipTable = pravik::Array<px2dAnimClip*>::New(clips);
        return library;
    }
};

TEST_F(SpriteAnimations, LookupsTakeTheFirstMatchAndClipAtLeavesOutEmptyClips)
{
    // The first two clips share a label, so a name lookup has to choose between them, and it must
    // settle on the lower index.
    px2dAnimClip* walk = Clip("walk", {Frame(0), Frame(1)});
    px2dAnimClip* again = Clip("walk", {Frame(2)});
    px2dAnimClip* unnamed = Clip("", {Frame(3)});
    px2dAnimClip* noFrames = Clip("idle", {});
    px2dSpriteAnimation* library = Library({walk, again, unnamed, noFrames});
    EXPECT_EQ(library->FindClip(String::New("walk")), walk);
    EXPECT_EQ(library->IndexOfClipName(String::New("walk")), 0);
    EXPECT_EQ(library->FindClip(String::New("Walk")), nullptr); // exact, case and all
    EXPECT_EQ(library->IndexOfClipName(String::New("run")), -1);
    EXPECT_EQ(library->FindClip(String::New("idle")), noFrames); // found by name, though empty
    // Slots 3 and 2 are inside the table but still give null: the first holds a clip without
    // frames, the second a clip with a frame but an empty label. The two calls after them cover an
    // index below the table and one just past its end.
    EXPECT_EQ(library->ClipAt(3), nullptr);
    EXPECT_EQ(library->ClipAt(2), nullptr);
    EXPECT_EQ(library->ClipAt(-1), nullptr);
    EXPECT_EQ(library->ClipAt(4), nullptr);
    EXPECT_EQ(library->ClipAt(1), again);
    EXPECT_EQ(library->IndexOfClip(again), 1);
    // The copy has the same label and frames, so only a comparison by identity can tell it from
    // the original.
    EXPECT_EQ(library->IndexOfClip(pravik::New<px2dAnimClip>(walk)), -1); // a copy is another clip
}

TEST_F(SpriteAnimations, TheFirstUsableClipStartsWithASpriteOfALiveCollection)
{
    px2dSpriteAnimation* library = Library({});
    auto* collection = MakeGameObject("atlas")->AddComponent<game::px2dSpriteCollectionData>();
    // This frame has a live collection but a negative sprite index. The clip built from it below
    // also holds a good second frame and is still passed over, so the first frame decides whether
    // a clip is usable.
    px2dAnimFrame* none = Frame(-1);
    none->collection = collection;
    px2dAnimFrame* orphan = Frame(0);
    px2dAnimFrame* good = Frame(2);
    good->collection = collection;
    px2dAnimClip* usable = Clip("usable", {good});
    library->clipTable =
        pravik::Array<px2dAnimClip*>::New({Clip("none", {none, good}), Clip("orphan", {orphan}), usable});
    EXPECT_EQ(library->FirstUsableClip(), usable);
    TavroEngine::Object::DestroyImmediate(collection);
    EXPECT_EQ(library->FirstUsableClip(), nullptr); // a destroyed collection counts as none
}

TEST_F(SpriteAnimations, CopiesAreDeepAndAStillFrameCopyKeepsItsFirstFrameWithOneError)
{
    px2dAnimFrame* first = Frame(4, true);
    first->eventText = String::New("step");
    first->eventNumber = 3;
    first->eventValue = 0.5f;
    // The null slot in the middle has to survive the copy in its place, so that later frames keep
    // their indices.
    px2dAnimClip* source = Clip("hit", {first, nullptr, Frame(5)});
    source->frameRate = 12;
    source->repeatFrom = 1;
    auto* copy = pravik::New<px2dAnimClip>(source);
    ASSERT_EQ(copy->frameList->Length(), 3u);
    EXPECT_NE(copy->FrameAt(0), first);
    EXPECT_EQ(copy->FrameAt(1), nullptr);
    EXPECT_EQ(copy->FrameAt(0)->eventText->ToUtf8(), "step");
    EXPECT_EQ(copy->FrameAt(0)->eventNumber, 3);
    EXPECT_EQ(copy->frameRate, 12.0f);
    EXPECT_EQ(copy->repeatFrom, 1);
    // These writes go to the copied frame only. If the copy shared its frames with the source, the
    // two checks on the source's first frame below would fail.
    copy->FrameAt(0)->spriteIndex = 9;
    copy->FrameAt(0)->ClearEvent();
    EXPECT_EQ(first->spriteIndex, 4);
    EXPECT_TRUE(first->raisesEvent);

    // The source still has three slots, so assigning it as a still-frame clip cuts the copy from
    // three frames to one and logs a single error.
    source->playback = px2dClipPlayback::StillFrame;
    {
        ReportCapture log;
        copy->AssignFrom(source);
        EXPECT_EQ(log.CountContaining("The still-frame clip hit holds more than one frame"), 1);
    }
    ASSERT_EQ(copy->frameList->Length(), 1u);
    EXPECT_EQ(copy->FrameAt(0)->spriteIndex, 4);
    EXPECT_EQ(
        pravik::New<px2dAnimClip>(Clip("one", {Frame(0)}, px2dClipPlayback::StillFrame))->frameList->Length(),
        1u);

    px2dAnimClip* blank = pravik::New<px2dAnimClip>();
    EXPECT_EQ(blank->label->ToUtf8(), px2dAnimClip::kDefaultLabel);
    EXPECT_TRUE(blank->IsEmpty()); // no frames yet
    // A reset does not bring back the state of a new clip: the label becomes empty instead of the
    // default one, and the rate is 30.
    blank->Reset();
    EXPECT_EQ(blank->label->Length(), 0);
    EXPECT_EQ(blank->frameRate, 30.0f);
    EXPECT_THROW(blank->FrameAt(0), pravik::ManagedException);
}

} // namespace
} // namespace SpriteAnimationTests
