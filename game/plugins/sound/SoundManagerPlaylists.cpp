// Level playlists: the registry of playlists by name, what a level load
// does to the music, and the music calls the game makes (playlists by name,
// one clip now, skips, cuts and fades).
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Time.h"

namespace SoundDeck
{

namespace
{
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::Object;

// The start of the names unnamed playlists get.
constexpr const char* kUnnamedPrefix = "Playlist ";

SoundManager* Self()
{
    return pravik::NotNull(SoundManager::get_Instance());
}

void Warn(const char* text)
{
    TavroEngine::Debug::LogWarning(String::New(text));
}

LevelPlaylist* MarkedIfNoLevel(LevelPlaylist* playlist)
{
    if (!TavroEngine::Application::CanStreamedLevelBeLoadedByName(playlist->name))
        playlist->MarkCustom();
    return playlist;
}

pravik::Array<AudioClip*>* OneClip(AudioClip* clip)
{
    return pravik::Array<AudioClip*>::New({clip});
}
} // namespace

LevelPlaylist* SoundManager::CreatePlaylist(String* name, LevelPlaylist::ClipArray* clips)
{
    return MarkedIfNoLevel(pravik::New<LevelPlaylist>(name, PlaylistMode::Loop, clips));
}

LevelPlaylist* SoundManager::CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips)
{
    return MarkedIfNoLevel(pravik::New<LevelPlaylist>(name, mode, clips));
}

LevelPlaylist* SoundManager::CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips,
                                            float delay)
{
    return MarkedIfNoLevel(pravik::New<LevelPlaylist>(name, mode, clips, delay));
}

LevelPlaylist* SoundManager::CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips,
                                            float minDelay, float maxDelay)
{
    return MarkedIfNoLevel(pravik::New<LevelPlaylist>(name, mode, clips, minDelay, maxDelay));
}

int32_t SoundManager::IndexOfPlaylist(String* name)
{
    List<LevelPlaylist*>* playlists = Self()->playlists;
    for (int32_t i = 0; i < playlists->get_Count(); ++i)
    {
        LevelPlaylist* playlist = playlists->get_Item(i);
        if (playlist != nullptr && String::Equals(playlist->name, name))
            return i;
    }
    return -1;
}

void SoundManager::AddPlaylist(LevelPlaylist* playlist)
{
    pravik::NotNull(playlist);
    if (IndexOfPlaylist(playlist->name) != -1)
    {
        Warn("A playlist of that name is registered already; the first one is kept.");
        return;
    }
    Self()->playlists->Add(MarkedIfNoLevel(playlist));
}

void SoundManager::RemovePlaylist(String* name)
{
    int32_t index = IndexOfPlaylist(name);
    if (index == -1)
    {
        Warn("No playlist of that name is registered; nothing was removed.");
        return;
    }
    Self()->playlists->RemoveAt(index);
}

void SoundManager::ReplacePlaylist(LevelPlaylist* playlist)
{
    if (IndexOfPlaylist(pravik::NotNull(playlist)->name) != -1)
        RemovePlaylist(playlist->name);
    AddPlaylist(playlist);
}

LevelPlaylist* SoundManager::GetPlaylist(String* name)
{
    int32_t index = IndexOfPlaylist(name);
    return index == -1 ? nullptr : Self()->playlists->get_Item(index);
}

void SoundManager::OnLevelWasLoaded(int32_t)
{
    if (get_Instance() == this && !ignoreLevelLoad)
        HandleLevelLoaded();
}

void SoundManager::HandleLevelLoaded()
{
    if (paused)
        return;
    float now = TavroEngine::Time::get_realtimeSinceStartup();
    if (now != 0.0f && now == lastLevelLoadTime)
        return;
    lastLevelLoadTime = now;
    String* level = TavroEngine::Application::get_activeSceneName();
    if (showDebug)
        TavroEngine::Debug::Log(String::Format("Sound: level \"{0}\" loaded at {1} s.", level,
                                               pravik::Box(TavroEngine::Time::get_time())));
    int32_t index = IndexOfPlaylist(level);
    LevelPlaylist* playlist = index == -1 ? nullptr : playlists->get_Item(index);
    if (playlist == nullptr || playlist->isCustom)
    {
        levelHasNoMusic = true;
    }
    else
    {
        levelHasNoMusic = false;
        currentLevelName = level;
        currentPlaylist = playlist;
        if (!musicSuspended)
        {
            if (showDebug)
                TavroEngine::Debug::Log(
                    String::Concat(String::New("Sound: the level's playlist starts: "), level));
            StopSequencer();
            StartCoroutine(String::New("SequencePlaylist"), playlist);
            return;
        }
    }
    if (showDebug)
        TavroEngine::Debug::Log(String::New("Sound: the level has no music of its own."));
    currentPlaylist = nullptr;
    musicSources->Data()[0]->set_loop(false);
    musicSources->Data()[1]->set_loop(false);
    currentSourceIndex = PlayingSourceIndex();
    // Only the music's own coroutines: ducks, repeat stoppers and callers'
    // fades run on.
    StopSequencer();
    StopMusicFades();
    if (currentSourceIndex == -1)
    {
        if (showDebug)
            TavroEngine::Debug::Log(String::New("Sound: no music plays."));
        return;
    }
    if (IdleSourceIndex() == -1)
    {
        StartCoroutine(String::New("FadeOutBoth"), pravik::Box(crossfadeDuration));
        return;
    }
    AudioSource* playing = musicSources->Data()[currentSourceIndex];
    if (playing->get_isPlaying())
        StartCoroutine(String::New("FadeOutSource"),
                       pravik::Array<pravik::Object*>::New({playing, pravik::Box(crossfadeDuration)}));
}

void SoundManager::StartPlaylist(LevelPlaylist* playlist)
{
    if (musicSuspended || paused)
        return;
    pravik::NotNull(playlist);
    if (String::IsNullOrEmpty(playlist->name))
    {
        for (int32_t n = 1;; ++n)
        {
            String* name = String::Concat(String::New(kUnnamedPrefix), pravik::Box(n)->ToString());
            if (IndexOfPlaylist(name) == -1)
            {
                playlist->name = name;
                break;
            }
        }
    }
    StopSequencer();
    StartCoroutine(String::New("SequencePlaylist"), playlist);
}

void SoundManager::StartPlaylist(String* name)
{
    if (musicSuspended || paused)
        return;
    int32_t index = IndexOfPlaylist(name);
    if (index == -1)
    {
        TavroEngine::Debug::LogError(String::Concat(String::New("Sound: no playlist is called "), name));
        return;
    }
    StopSequencer();
    StartCoroutine(String::New("SequencePlaylist"), playlists->get_Item(index));
}

namespace
{
template <typename Playlist> void PlayFromPosition(Playlist playlist, bool keepPosition, int32_t skipSongs)
{
    SoundManager* self = Self();
    int32_t position = 0;
    if (keepPosition)
        if (AudioSource* source = SoundManager::GetCurrentMusicSource())
            position = source->get_timeSamples();
    for (int32_t i = 0; i < skipSongs; ++i)
        SoundManager::NextSong();
    self->StartPlaylist(playlist);
    if (!keepPosition)
        return;
    AudioSource* source = SoundManager::GetCurrentMusicSource();
    if (!Object::op_Implicit(source))
        return;
    AudioClip* clip = source->get_clip();
    if (Object::op_Implicit(clip) && clip->get_samples() < position)
    {
        Warn("The song is shorter than the position kept; it starts from the beginning.");
        position = 0;
    }
    source->set_timeSamples(position);
}
} // namespace

void SoundManager::PlayPlaylist(LevelPlaylist* playlist, bool keepPosition, int32_t skipSongs)
{
    PlayFromPosition(playlist, keepPosition, skipSongs);
}

void SoundManager::PlayPlaylist(String* name, bool keepPosition, int32_t skipSongs)
{
    PlayFromPosition(name, keepPosition, skipSongs);
}

void SoundManager::NextSong()
{
    SoundManager* self = Self();
    self->pendingSkip += 1;
    self->skipRequested = true;
}

void SoundManager::PreviousSong()
{
    SoundManager* self = Self();
    self->pendingSkip -= 1;
    self->skipRequested = true;
}

void SoundManager::PlayClipNow(AudioClip* clip, bool loop, SoundCallback* onEnd)
{
    SoundManager* self = Self();
    if (self->songEndCallback != nullptr)
        self->savedSongEndCallback = self->songEndCallback;
    CutMusic();
    self->songEndCallback = onEnd;
    if (self->musicSuspended || self->paused)
        return;
    auto* playlist = pravik::New<LevelPlaylist>(
        String::Empty(), loop ? PlaylistMode::Loop : PlaylistMode::Once, OneClip(clip));
    self->playNowPending = true;
    PlayPlaylist(playlist, false, 0);
}

void SoundManager::PlayClipForLevel(AudioClip* clip, bool loop, SoundCallback* onEnd)
{
    SoundManager* self = Self();
    if (self->musicSuspended || self->paused)
        return;
    if (self->songEndCallback != nullptr)
        self->savedSongEndCallback = self->songEndCallback;
    self->songEndCallback = onEnd;
    auto* playlist =
        pravik::New<LevelPlaylist>(TavroEngine::Application::get_activeSceneName(),
                                   loop ? PlaylistMode::Loop : PlaylistMode::Once, OneClip(clip));
    PlayPlaylist(playlist, false, 0);
}

void SoundManager::CutMusic()
{
    SoundManager* self = Self();
    self->StopSequencer();
    self->StopMusicFades();
    self->StartCoroutine(String::New("FadeOutBoth"), pravik::Box(0.0f));
}

void SoundManager::FadeOutMusic()
{
    SoundManager* self = Self();
    self->StopSequencer();
    self->StopMusicFades();
    self->StartCoroutine(String::New("FadeOutBoth"), pravik::Box(self->crossfadeDuration));
}

void SoundManager::StopAll()
{
    CutMusic();
    StopAllSfx();
}

void SoundManager::SetIgnoreLevelLoad(bool ignore)
{
    Self()->ignoreLevelLoad = ignore;
}

void SoundManager::SetHoldCurrentSong(bool hold)
{
    Self()->holdCurrentSong = hold;
}

void SoundManager::SetMusicSuspended(bool suspended)
{
    Self()->musicSuspended = suspended;
}

float SoundManager::GetCrossfadeDuration()
{
    return Self()->crossfadeDuration;
}

void SoundManager::SetCrossfadeDuration(float seconds)
{
    Self()->crossfadeDuration = seconds;
}

String* SoundManager::GetResourcesPath()
{
    return Self()->resourcesPath;
}

void SoundManager::SetResourcesPath(String* path)
{
    Self()->resourcesPath = path;
}

LevelPlaylist* SoundManager::GetCurrentPlaylist()
{
    return Self()->currentPlaylist;
}

void SoundManager::SetCurrentPlaylist(LevelPlaylist* playlist)
{
    Self()->currentPlaylist = playlist;
}

SoundManager::List<AudioClip*>* SoundManager::GetCurrentSongList()
{
    LevelPlaylist* playlist = Self()->currentPlaylist;
    return playlist == nullptr ? nullptr : playlist->clips;
}

AudioClip* SoundManager::GetCurrentSong()
{
    SoundManager* self = Self();
    if (!self->IsMusicPlaying() || !Object::op_Implicit(self->songSource))
        return nullptr;
    return self->songSource->get_clip();
}

int32_t SoundManager::IndexOfSong(AudioClip* clip)
{
    return pravik::NotNull(GetCurrentSongList())->IndexOf(clip);
}

AudioSource* SoundManager::GetCurrentMusicSource()
{
    return Self()->FindPlayingSource(GetCurrentSong(), true);
}

void SoundManager::PreloadNextSong()
{
    if (currentSongIndex == -1 || currentPlaylist == nullptr || currentPlaylist->clips == nullptr ||
        currentPlaylist->clips->get_Count() == 0)
        return;
    AudioClip* next =
        currentPlaylist->clips->get_Item((currentSongIndex + 1) % currentPlaylist->clips->get_Count());
    int32_t idle = IdleSourceIndex();
    if (idle == -1)
        return;
    AudioSource* source = musicSources->Data()[idle];
    AudioClip* held = source->get_clip();
    if (Object::op_Implicit(held) && Object::op_Inequality(held, next))
        source->set_clip(next);
}

} // namespace SoundDeck
