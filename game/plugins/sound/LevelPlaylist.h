#pragma once
// SoundDeck.LevelPlaylist: the songs of a level (or of any named use), each
// once, with one volume per song, the way the sequencer walks them and the
// pause range between songs.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioClip.h"
#include "platform/pravik/collections/List.h"

namespace SoundDeck
{

// Three walks (in order and wrapping, in order once, shuffled and wrapping)
// times three pauses (none, fixed, random).
enum class PlaylistMode : int32_t
{
    Loop = 0,
    LoopFixedDelay = 1,
    LoopRandomDelay = 2,
    Once = 3,
    OnceFixedDelay = 4,
    OnceRandomDelay = 5,
    Shuffle = 6,
    ShuffleFixedDelay = 7,
    ShuffleRandomDelay = 8,
};
PRAVIK_ENUM(PlaylistMode);

class LevelPlaylist final : public pravik::Object
{
    PRAVIK_OBJECT(LevelPlaylist, pravik::Object)
public:
    using ClipArray = pravik::Array<TavroEngine::AudioClip*>;

    void Ctor(System::String* playlistName, ClipArray* songs);
    // Warns when the mode needs a pause and none is given.
    void Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs);
    void Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs, float delay);
    void Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs, float shortest,
              float longest);

    void MarkCustom() { isCustom = true; }
    // Modes 0, 3 and 6 go from song to song without a pause.
    static bool HasPause(PlaylistMode playMode);

    System::String* name;
    bool isCustom;
    System::Collections::Generic::List<TavroEngine::AudioClip*>* clips;
    System::Collections::Generic::List<float>* clipVolumes;
    PlaylistMode mode;
    float minDelay;
    float maxDelay;
    float averageDelay;

private:
    void Fill(System::String* playlistName, PlaylistMode playMode, ClipArray* songs, float shortest,
              float longest, float average);
};

} // namespace SoundDeck
