/*
 * Registers the playlist class and its mode enum and builds playlists. The four constructors
 * differ in the mode and the pause values they hand to Fill, which sets the fields and copies the
 * songs without repeats. clips and clipVolumes grow together there, so one index serves both
 * lists.
 */
#include "game/plugins/sound/LevelPlaylist.h"

#include "managed/engine/core/Debug.h"

namespace SoundDeck
{

namespace
{
using ClipArray = LevelPlaylist::ClipArray;
using NameAndClips = void (LevelPlaylist::*)(System::String*, ClipArray*);
using WithMode = void (LevelPlaylist::*)(System::String*, PlaylistMode, ClipArray*);
using WithDelay = void (LevelPlaylist::*)(System::String*, PlaylistMode, ClipArray*, float);
using WithRange = void (LevelPlaylist::*)(System::String*, PlaylistMode, ClipArray*, float, float);

// These numbers repeat the values of PlaylistMode and have to change with them. A mode is its walk
// times 3 plus its pause: ShuffleFixedDelay is 2 * 3 + 1 = 7.
const pravik::EnumValue kModeNames[] = {
    {"Loop", 0},    {"LoopFixedDelay", 1},    {"LoopRandomDelay", 2},
    {"Once", 3},    {"OnceFixedDelay", 4},    {"OnceRandomDelay", 5},
    {"Shuffle", 6}, {"ShuffleFixedDelay", 7}, {"ShuffleRandomDelay", 8},
};
pravik::FieldInfo kPlaylistFields[] = {
    PRAVIK_FIELD(LevelPlaylist, name, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, isCustom, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, clips, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, clipVolumes, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, mode, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, minDelay, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, maxDelay, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelPlaylist, averageDelay, pravik::kFieldPublic),
};
// Each cast selects one of the four Ctor overloads by its parameter list, since they share a
// single name.
pravik::MethodInfo kPlaylistMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<NameAndClips>(&LevelPlaylist::Ctor), game::kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<WithMode>(&LevelPlaylist::Ctor), game::kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<WithDelay>(&LevelPlaylist::Ctor), game::kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<WithRange>(&LevelPlaylist::Ctor), game::kPublicMethod),
    PRAVIK_METHOD(LevelPlaylist, MarkCustom, game::kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(PlaylistMode, {.image = game::kGameImage,
                                  .nameSpace = "SoundDeck",
                                  .name = "PlaylistMode",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kModeNames});
PRAVIK_DEFINE_CLASS(LevelPlaylist, {.image = game::kGameImage,
                                    .nameSpace = "SoundDeck",
                                    .name = "LevelPlaylist",
                                    .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                    .fields = kPlaylistFields,
                                    .methods = kPlaylistMethods});

// Tests for the three modes without a pause, so a value outside the enum also counts as pausing.
// OnceFixedDelay (4) gives true, Once (3) gives false.
bool LevelPlaylist::HasPause(PlaylistMode playMode)
{
    return playMode != PlaylistMode::Loop && playMode != PlaylistMode::Once &&
           playMode != PlaylistMode::Shuffle;
}

void LevelPlaylist::Ctor(System::String* playlistName, ClipArray* songs)
{
    Fill(playlistName, PlaylistMode::Loop, songs, 0.0f, 0.0f, 0.0f);
}

void LevelPlaylist::Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs)
{
    // The warning does not stop the build, and the mode is kept as given: LoopFixedDelay stays
    // mode 1 with all three delays at 0.
    if (HasPause(playMode))
        TavroEngine::Debug::LogWarning(
            System::String::New("A playlist whose mode pauses between songs was made without a pause; it "
                                "pauses for 0 seconds."));
    Fill(playlistName, playMode, songs, 0.0f, 0.0f, 0.0f);
}

void LevelPlaylist::Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs, float delay)
{
    // A fixed pause goes into maxDelay and averageDelay while minDelay stays 0: a delay of 4 is
    // stored as 0, 4 and 4. Read the fixed value from either of the last two, not from minDelay.
    Fill(playlistName, playMode, songs, 0.0f, delay, delay);
}

void LevelPlaylist::Ctor(System::String* playlistName, PlaylistMode playMode, ClipArray* songs,
                         float shortest, float longest)
{
    // The average is the midpoint of the range: 2 and 6 give 4. The two bounds are stored in the
    // order they are given.
    Fill(playlistName, playMode, songs, shortest, longest, (shortest + longest) * 0.5f);
}

void LevelPlaylist::Fill(System::String* playlistName, PlaylistMode playMode, ClipArray* songs,
                         float shortest, float longest, float average)
{
    name = playlistName;
    isCustom = false;
    mode = playMode;
    minDelay = shortest;
    maxDelay = longest;
    averageDelay = average;
    clips = pravik::New<System::Collections::Generic::List<TavroEngine::AudioClip*>>();
    clipVolumes = pravik::New<System::Collections::Generic::List<float>>();
    // A null array is not accepted here, unlike in EffectGroup; an empty one gives a playlist
    // without songs.
    pravik::NotNull(songs);
    for (uint32_t i = 0; i < songs->Length(); ++i)
    {
        TavroEngine::AudioClip* clip = songs->Data()[i];
        // A repeated song is skipped for both lists, which keeps them equally long. The songs A,
        // B, A become the clips A, B with the volumes 1, 1, in the order of first appearance.
        if (clips->Contains(clip))
            continue;
        clips->Add(clip);
        clipVolumes->Add(1.0f);
    }
}

} // namespace SoundDeck
