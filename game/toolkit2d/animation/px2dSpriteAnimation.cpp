/*
 * Copies, resets and looks up the records of sprite animation. Copying a clip builds new frame
 * objects through px2dAnimFrame::AssignFrom, which hands the event part to AssignEventFrom, so
 * changing one clip's frames leaves the other's alone. The library scans its clip table by label,
 * by identity or for a usable clip. A clip counts as empty by IsEmpty, a test that ClipAt and
 * FirstUsableClip apply but FindClip does not.
 */
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;

// The numbers must match the values of px2dClipPlayback, since stored clips hold the number.
const pravik::EnumValue kPlaybackNames[] = {
    {"Repeat", 0},     {"RepeatFromMark", 1}, {"PlayOnce", 2},   {"BackAndForth", 3},
    {"RandomPick", 4}, {"RandomRepeat", 5},   {"StillFrame", 6},
};
pravik::FieldInfo kFrameFields[] = {
    PRAVIK_FIELD(px2dAnimFrame, collection, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimFrame, spriteIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimFrame, raisesEvent, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimFrame, eventText, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimFrame, eventNumber, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimFrame, eventValue, pravik::kFieldPublic),
};
pravik::MethodInfo kFrameMethods[] = {
    PRAVIK_CTOR(px2dAnimFrame, kPublicMethod),
    PRAVIK_METHOD(px2dAnimFrame, AssignEventFrom, kPublicMethod),
    PRAVIK_METHOD(px2dAnimFrame, ClearEvent, kPublicMethod),
};
pravik::FieldInfo kClipFields[] = {
    PRAVIK_FIELD(px2dAnimClip, label, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimClip, frameList, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimClip, frameRate, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimClip, repeatFrom, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimClip, playback, pravik::kFieldPublic),
};
pravik::MethodInfo kClipMethods[] = {
    PRAVIK_CTOR(px2dAnimClip, kPublicMethod),
    PRAVIK_METHOD(px2dAnimClip, AssignFrom, kPublicMethod),
    PRAVIK_METHOD(px2dAnimClip, Reset, kPublicMethod),
    PRAVIK_METHOD(px2dAnimClip, IsEmpty, kPublicMethod),
    PRAVIK_METHOD(px2dAnimClip, FrameAt, kPublicMethod),
};
pravik::FieldInfo kLibraryFields[] = {PRAVIK_FIELD(px2dSpriteAnimation, clipTable, pravik::kFieldPublic)};
pravik::MethodInfo kLibraryMethods[] = {
    PRAVIK_CTOR(px2dSpriteAnimation, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimation, FindClip, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimation, ClipAt, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimation, IndexOfClipName, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimation, IndexOfClip, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteAnimation, FirstUsableClip, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(px2dClipPlayback, {.image = kGameImage,
                                      .name = "px2dClipPlayback",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kPlaybackNames});
PRAVIK_DEFINE_CLASS(px2dAnimFrame, {.image = kGameImage,
                                    .name = "px2dAnimFrame",
                                    .flags = kSerializable,
                                    .fields = kFrameFields,
                                    .methods = kFrameMethods});
PRAVIK_DEFINE_CLASS(px2dAnimClip, {.image = kGameImage,
                                   .name = "px2dAnimClip",
                                   .flags = kSerializable,
                                   .fields = kClipFields,
                                   .methods = kClipMethods});
PRAVIK_DEFINE_CLASS(px2dSpriteAnimation, {.image = kGameImage,
                                          .name = "px2dSpriteAnimation",
                                          .fields = kLibraryFields,
                                          .methods = kLibraryMethods});

void px2dAnimFrame::AssignFrom(px2dAnimFrame* source, bool withEvent)
{
    pravik::NotNull(source);
    collection = source->collection;
    spriteIndex = source->spriteIndex;
    // Without withEvent the target keeps the event it had; it is not cleared. The collection is
    // taken over by reference in either case.
    if (withEvent)
        AssignEventFrom(source);
}

void px2dAnimFrame::AssignEventFrom(px2dAnimFrame* source)
{
    pravik::NotNull(source);
    raisesEvent = source->raisesEvent;
    eventText = source->eventText;
    eventNumber = source->eventNumber;
    eventValue = source->eventValue;
}

// Only the event is dropped; the collection and sprite index stay. The text becomes empty rather
// than null, as the constructor leaves it.
void px2dAnimFrame::ClearEvent()
{
    raisesEvent = false;
    eventText = String::Empty();
    eventNumber = 0;
    eventValue = 0.0f;
}

void px2dAnimClip::Ctor()
{
    label = String::New(kDefaultLabel);
    // A new clip has a label but no frames, so IsEmpty holds until frames are given to it.
    frameList = pravik::Array<px2dAnimFrame*>::New(0);
    frameRate = 30.0f;
    repeatFrom = 0;
    playback = px2dClipPlayback::Repeat;
}

void px2dAnimClip::Ctor(px2dAnimClip* source)
{
    Ctor();
    AssignFrom(source);
}

void px2dAnimClip::AssignFrom(px2dAnimClip* source)
{
    pravik::NotNull(source);
    label = source->label;
    // A missing frame list stays missing rather than becoming an empty one; IsEmpty treats both
    // alike.
    if (source->frameList == nullptr)
    {
        frameList = nullptr;
    }
    else
    {
        // The copies go into a new array that replaces frameList only when complete, so assigning
        // a clip to itself still reads the old frames.
        auto* frames = pravik::Array<px2dAnimFrame*>::New(source->frameList->Length());
        for (uint32_t i = 0; i < frames->Length(); ++i)
        {
            px2dAnimFrame* from = source->frameList->Data()[i];
            // A null entry is skipped but its slot is kept, so the frames after it keep their
            // index.
            if (from == nullptr)
                continue;
            auto* copy = pravik::New<px2dAnimFrame>();
            copy->AssignFrom(from, true);
            frames->Data()[i] = copy;
        }
        frameList = frames;
    }
    frameRate = source->frameRate;
    repeatFrom = source->repeatFrom;
    playback = source->playback;
    // This runs on the copied fields, so another clip given as source keeps all its frames. A
    // still-frame source with three frames leaves one here, the copy of its frame 0.
    if (playback == px2dClipPlayback::StillFrame && frameList != nullptr && frameList->Length() >= 2)
    {
        frameList = pravik::Array<px2dAnimFrame*>::New({frameList->Data()[0]});
        TavroEngine::Debug::LogError(
            String::Format("The still-frame clip {0} holds more than one frame; it keeps "
                           "its first.",
                           label));
    }
}

void px2dAnimClip::Reset()
{
    // Unlike the constructor, which sets the default label, Reset leaves the label empty. With the
    // frames gone too, the clip is empty on both counts.
    label = String::Empty();
    frameList = pravik::Array<px2dAnimFrame*>::New(0);
    frameRate = 30.0f;
    repeatFrom = 0;
    playback = px2dClipPlayback::Repeat;
}

bool px2dAnimClip::IsEmpty()
{
    // A clip without a label is empty even when it has frames, so ClipAt and FirstUsableClip pass
    // it over.
    return pravik::NotNull(label)->Length() == 0 || frameList == nullptr || frameList->Length() == 0;
}

px2dAnimFrame* px2dAnimClip::FrameAt(int32_t index)
{
    // The array's own index operator makes the range check that the callers rely on; reading
    // through Data() would lose it.
    return (*pravik::NotNull(frameList))[index];
}

void px2dSpriteAnimation::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    clipTable = pravik::Array<px2dAnimClip*>::New(0);
}

px2dAnimClip* px2dSpriteAnimation::FindClip(String* name)
{
    int32_t index = IndexOfClipName(name);
    // The index comes from a scan of this same table, so it needs no further range check. A clip
    // that has a label but no frames is returned here, while ClipAt would give null for it.
    return index < 0 ? nullptr : clipTable->Data()[index];
}

px2dAnimClip* px2dSpriteAnimation::ClipAt(int32_t index)
{
    // The length is cast to a signed number so that the comparison stays signed; the test for a
    // negative index comes before the table is read.
    if (clipTable == nullptr || index < 0 || index >= static_cast<int32_t>(clipTable->Length()))
        return nullptr;
    px2dAnimClip* clip = clipTable->Data()[index];
    return pravik::NotNull(clip)->IsEmpty() ? nullptr : clip;
}

int32_t px2dSpriteAnimation::IndexOfClipName(String* name)
{
    if (clipTable == nullptr)
        return -1;
    // The entries before the match are read too, so the table must not hold null clips.
    for (uint32_t i = 0; i < clipTable->Length(); ++i)
        if (String::Equals(pravik::NotNull(clipTable->Data()[i])->label, name))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t px2dSpriteAnimation::IndexOfClip(px2dAnimClip* clip)
{
    if (clipTable == nullptr)
        return -1;
    for (uint32_t i = 0; i < clipTable->Length(); ++i)
        if (clipTable->Data()[i] == clip)
            return static_cast<int32_t>(i);
    return -1;
}

px2dAnimClip* px2dSpriteAnimation::FirstUsableClip()
{
    if (clipTable == nullptr)
        return nullptr;
    for (px2dAnimClip* clip : *clipTable)
    {
        if (pravik::NotNull(clip)->IsEmpty())
            continue;
        // IsEmpty has just ruled out a missing or zero-length list, so entry 0 exists, though it
        // may itself be null. Only this frame is examined: a clip whose first frame has sprite
        // index -1 is passed over even if later frames name sprites.
        px2dAnimFrame* first = clip->frameList->Data()[0];
        if (first != nullptr && TavroEngine::Object::op_Implicit(first->collection) &&
            first->spriteIndex != -1)
            return clip;
    }
    return nullptr;
}

} // namespace game
