#pragma once
// A sprite animation library: an ordered table of named clips, each a
// sequence of frames naming a sprite of a collection and maybe carrying an
// event. The animator plays the clips of one library on one sprite; the
// records live in the library's stored data.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

// How a clip's playback wraps; the numbers are stored.
enum class px2dClipPlayback : int32_t
{
    Repeat = 0,
    RepeatFromMark = 1,
    PlayOnce = 2,
    BackAndForth = 3,
    RandomPick = 4,
    RandomRepeat = 5,
    StillFrame = 6,
};
PRAVIK_ENUM(px2dClipPlayback);

class px2dAnimFrame final : public pravik::Object
{
    PRAVIK_OBJECT(px2dAnimFrame, pravik::Object)
public:
    void Ctor() { eventText = System::String::Empty(); }

    void AssignFrom(px2dAnimFrame* source) { AssignFrom(source, true); }
    void AssignFrom(px2dAnimFrame* source, bool withEvent);
    void AssignEventFrom(px2dAnimFrame* source);
    void ClearEvent();

    px2dSpriteCollectionData* collection;
    int32_t spriteIndex; // -1: no sprite
    bool raisesEvent;
    System::String* eventText;
    int32_t eventNumber;
    float eventValue;
};

class px2dAnimClip final : public pravik::Object
{
    PRAVIK_OBJECT(px2dAnimClip, pravik::Object)
public:
    void Ctor();
    // The defaults, then a deep copy of the source.
    void Ctor(px2dAnimClip* source);

    // A deep copy: frames are never shared between clips. A still-frame clip
    // keeps its first frame only (logged when it had more).
    void AssignFrom(px2dAnimClip* source);
    void Reset();
    bool IsEmpty();
    // A frame index outside the list raises IndexOutOfRangeException.
    px2dAnimFrame* FrameAt(int32_t index);

    static constexpr const char* kDefaultLabel = "unnamed";

    System::String* label;
    pravik::Array<px2dAnimFrame*>* frameList;
    float frameRate;
    int32_t repeatFrom;
    px2dClipPlayback playback;
};

class px2dSpriteAnimation final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteAnimation, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // Linear scans from the first clip: the earliest of a shared label wins.
    px2dAnimClip* FindClip(System::String* name);
    // Null outside the table and for an empty clip.
    px2dAnimClip* ClipAt(int32_t index);
    int32_t IndexOfClipName(System::String* name);
    // By identity, not content.
    int32_t IndexOfClip(px2dAnimClip* clip);
    // The first clip that is not empty and whose first frame names a sprite.
    px2dAnimClip* FirstUsableClip();

    pravik::Array<px2dAnimClip*>* clipTable;
};

} // namespace game
