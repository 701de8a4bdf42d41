/*
 * Opens sounds in the audio kit and keeps their instances on lists that mirror their lifecycle:
 * m_Loading while an open is pending, m_Loaded once playable, m_Disposed while awaiting deletion.
 * The open functions build an instance around a kit sound, and IntegrateFMODSound files it on the
 * right list and returns a counted handle. Update() is the engine: called regularly, it refreshes
 * voices, moves finished loads along, starts voices that waited for them and deletes disposed
 * instances whose load has ended. The lists carry no lock, so the entry points check for the main
 * thread.
 */
#include "runtime/audio/sound/SoundManager.h"

#include <chrono>
#include <cmath>

#include "runtime/audio/sound/AudioCallbacks.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/MainThreadCheck.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/files/StreamedResource.h"

namespace
{
const char* const kSoundManagerSource = "Runtime/Audio/sound/SoundManager";
// A macro rather than a function so that __LINE__ expands where the call is made and the report
// points at that kit call.
#define SOUND_MANAGER_REPORT(result, text) ReportKitCall((result), kSoundManagerSource, __LINE__, text)

SoundManager* g_SoundManager = nullptr;

// Steady clock seconds have an arbitrary origin, so use them for differences alone; the timeouts
// below rely on the value not jumping when the system time is changed.
double SoundManagerSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

SoundManager* GetSoundManager()
{
    return g_SoundManager;
}

// Returns null for a sound without subsounds and for an index the kit rejects, such as -1.
// IntegrateFMODSound reads null as "the opened sound is itself the playable one", so a bad index
// is not reported as an error.
FMOD::Sound* GetFSBSubSound(FMOD::Sound* sound, int index)
{
    int numSubSounds = 0;
    SOUND_MANAGER_REPORT(sound->getNumSubSounds(&numSubSounds), "sound->getNumSubSounds (&numSubSounds)");
    if (numSubSounds < 1)
        return nullptr;
    FMOD::Sound* subSound = nullptr;
    if (sound->getSubSound(index, &subSound) != FMOD_OK)
        return nullptr;
    return subSound;
}

void ApplyCompressedClipLoopPoints(ISampleClip* clip, FMOD::Sound* sound)
{
    if (clip == nullptr || sound == nullptr || clip->GetCompressionFormat() != 7)
        return;
    // Start and end are shifted by the same 2112 frames, so the loop keeps the clip's own length:
    // 1.5 s at 44100 Hz is 66150 frames and gives an end of 68262.
    double end = double(clip->GetLengthSeconds()) * double(clip->GetClipFrequency()) + 2112.0;
    // Converting an out-of-range double to unsigned is undefined, so such a value becomes 0. A NaN
    // fails both comparisons and ends up as 0 too.
    unsigned loopEnd = end > 0.0 && end < 4294967295.0 ? unsigned(end) : 0u;
    sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, loopEnd, FMOD_TIMEUNIT_PCM);
}

// On success the caller owns *out, with the opened sound in m_FSB whether or not it is a
// container; callers sort that out. On failure *out is null and the instance is gone. length and
// fileOffset count only when exinfo is null, and a caller's exinfo is written to: its userdata,
// and its suggested type on a retry.
FMOD_RESULT CreateFMODSoundInstance(FMOD::System* system, SoundHandle::Instance** out, const char* nameOrData,
                                    FMOD_MODE mode, ISampleClip* clip, unsigned length, unsigned fileOffset,
                                    FMOD_CREATESOUNDEXINFO* exinfo, const char* shownName)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CREATESOUNDEXINFO ownInfo{};
    if (exinfo == nullptr)
    {
        ownInfo.cbsize = sizeof(FMOD_CREATESOUNDEXINFO);
        ownInfo.length = length;
        ownInfo.fileoffset = fileOffset;
        if (!(mode & FMOD_NONBLOCKING))
            ownInfo.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        exinfo = &ownInfo;
    }
    // The instance must exist before the sound is opened, because the kit is handed the address of
    // its m_UserData as part of the open.
    SoundHandle::Instance* instance =
        TavroNew<SoundHandle::Instance>(kMemAudio, mode, clip,
                                        (mode & FMOD_NONBLOCKING) ? SoundHandle::kLoadStateContainerOpening
                                                                  : SoundHandle::kLoadStateSoundOpening);
    exinfo->userdata = &instance->m_UserData;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result =
        system != nullptr ? system->createSound(nameOrData, mode, exinfo, &sound) : FMOD_ERR_UNINITIALIZED;
    // The suggested type did not match the data, so try again and let the kit detect the format. A
    // null system yields FMOD_ERR_UNINITIALIZED above and so cannot get here.
    if (result == FMOD_ERR_FORMAT)
    {
        exinfo->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = system->createSound(nameOrData, mode, exinfo, &sound);
    }
    if (result != FMOD_OK)
    {
        // A file name is text; data in memory is not, and is named by its kind.
        if (shownName == nullptr)
            shownName =
                (mode & (FMOD_OPENMEMORY | FMOD_OPENUSER)) || nameOrData == nullptr ? "<memory>" : nameOrData;
        ReportMessageFormat(kLogModeError, clip != nullptr ? clip->GetClipInstanceID() : 0, __LINE__,
                            "Error: Cannot create FMOD::Sound instance for resource %s, (%s)", shownName,
                            FMOD_ErrorString(result));
        TavroDelete(instance, kMemAudio);
        *out = nullptr;
        return result;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return FMOD_OK;
}

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    AudioCallbacks::Get().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
    g_SoundManager = this;
}

// Waits for pending loads, disposes the loaded sounds, then flushes. The callback is unregistered
// first so that leaving play mode cannot reach a dying manager. The flush starts its own clock, so
// a stuck kit can cost the timeout twice. g_SoundManager stays set until the flush is over, so
// GetSoundManager() still answers while instances are torn down.
SoundManager::~SoundManager()
{
    MainThreadCheck("SoundManager::~SoundManager()");
    AudioCallbacks::Get().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    const double start = SoundManagerSeconds();
    while (!m_Loading.IsEmpty())
    {
        Update();
        if (m_System != nullptr)
            m_System->update();
        if (SoundManagerSeconds() - start > kSoundFlushTimeoutSeconds)
        {
            ErrorString(
                "The audio kit did not finish loading its sounds in time; they are released unfinished.");
            // Ends because DisposeSound moves the instance's single list node over to m_Disposed,
            // which brings up a new first entry.
            while (AudioListNode<SoundHandle::Instance>* node = m_Loading.First())
                DisposeSound(node->GetData());
            break;
        }
    }
    while (AudioListNode<SoundHandle::Instance>* node = m_Loaded.First())
        node->GetData()->Dispose();
    FlushDisposedSounds();
    // A manager constructed later has taken over the global, and destroying the older one must not
    // clear it.
    if (g_SoundManager == this)
        g_SoundManager = nullptr;
    m_Channels.Clear();
    m_Loading.Clear();
    m_Loaded.Clear();
    m_Disposed.Clear();
    m_ModifiedClips.Clear();
}

// Opens the byte range of the resource given by its offset and size. With FMOD_NONBLOCKING the
// returned handle refers to a sound still loading; if the open fails outright the handle is null.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode,
                                    uint32_t flags, ISampleClip* clip)
{
    MainThreadCheck("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, "
                    "SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSoundInstance(m_System, &instance, resource.m_Source.c_str(), mode, clip,
                                unsigned(resource.m_Size), unsigned(resource.m_Offset), nullptr) != FMOD_OK)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex,
                              SoundHandle::kLoadStateContainerOpening);
}

// Completes an instance and puts it on m_Loaded or m_Loading according to its final state. The
// state passed in is a starting point: a container opened without FMOD_NONBLOCKING is resolved
// here and becomes kLoadStateLoaded, while a nonblocking one stays as it is until Update() sees it
// finish.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance,
                                             const StreamedResource& resource, uint32_t flags,
                                             int subSoundIndex, int state)
{
    MainThreadCheck(
        "SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, "
        "UInt32, int, SoundHandle::LoadState)");
    if (state == SoundHandle::kLoadStateContainerOpening && !(instance->m_Mode & FMOD_NONBLOCKING))
    {
        // A blocking open has completed already.
        instance->m_Sound =
            instance->m_FSB != nullptr ? GetFSBSubSound(instance->m_FSB, subSoundIndex) : nullptr;
        // There is no subsound to pick, so the opened sound moves from m_FSB to m_Sound. Clearing
        // m_FSB keeps the same sound from being held in both fields.
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    // A subsound is a separate kit object from the container that received the user data at
    // opening, so it needs the pointer set too. In a nonblocking open m_Sound is still null here.
    if (instance->m_Sound != nullptr)
        SOUND_MANAGER_REPORT(instance->m_Sound->setUserData(&instance->m_UserData),
                             "instance->m_Sound->setUserData(&instance->m_UserData)");
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.PushBack(instance->m_ManagerNode);
    else
        m_Loading.PushBack(instance->m_ManagerNode);
    if (instance->m_Clip != nullptr && (instance->m_FSB != nullptr || instance->m_Sound != nullptr))
        ApplyCompressedClipLoopPoints(instance->m_Clip,
                                      instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound);
    return SoundHandle(instance);
}

// If a loaded instance already plays this kit sound, a handle to that one is returned and the
// argument is left unchanged. Otherwise the sound is put back into m_FSB, the state a fresh open
// leaves, so IntegrateFMODSound can treat both alike. The clip is set beforehand because the loop
// points are taken from it.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags,
                                                 ISampleClip* clip)
{
    MainThreadCheck(
        "SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.First(); node != nullptr;
         node = m_Loaded.Next(node))
        if (node->GetData()->m_Sound == sound)
            return SoundHandle(node->GetData());
    instance->m_Clip = clip;
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1,
                              SoundHandle::kLoadStateContainerOpening);
}

// Opens a sound with no subsound lookup: it goes straight into m_Sound and is filed as loaded. On
// failure the handle is reset, dropping whatever it referred to before.
FMOD_RESULT SoundManager::CreateSoundInternal(const char* nameOrData, FMOD_MODE mode,
                                              FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& handle,
                                              uint32_t flags, ISampleClip* clip)
{
    MainThreadCheck(
        "FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, "
        "SoundHandle &, UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = CreateFMODSoundInstance(m_System, &instance, nameOrData, mode, clip, 0, 0, exinfo);
    if (result != FMOD_OK)
    {
        handle = SoundHandle();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

// Queues the instance without deleting it; Update() does that once the load state is loaded or
// failed. The flag makes a repeated call harmless to the queue.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    MainThreadCheck("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    if (instance->m_Disposed)
        return;
    m_Disposed.PushBack(instance->m_ManagerNode);
    instance->m_Disposed = true;
}

void SoundManager::UpdateChannels()
{
    MainThreadCheck("void SoundManager::UpdateChannels()");
    for (AudioListNode<SoundChannelInstance>* node = m_Channels.First(); node != nullptr;)
    {
        // The successor is read first, since updating a voice may take it off the list.
        AudioListNode<SoundChannelInstance>* next = m_Channels.Next(node);
        node->GetData()->Update();
        node = next;
    }
}

// Expects a loaded instance with at least one waiting voice: an empty list leaves offered false
// and would dispose the sound, which is why Update() tests for that case before calling.
void SoundManager::StartDeferredChannels(SoundHandle::Instance* instance)
{
    bool offered = false;
    const int32_t clipID = instance->ClipInstanceID();
    for (AudioListNode<SoundChannelInstance>* node = instance->m_DeferredChannels.First(); node != nullptr;)
    {
        AudioListNode<SoundChannelInstance>* next = instance->m_DeferredChannels.Next(node);
        SoundChannelInstance* voice = node->GetData();
        if (voice->m_StoppedWhileDeferred)
        {
            node->RemoveFromList();
            node = next;
            continue;
        }
        // Set before the attempt, so a sound whose voices fail to start still goes to m_Loaded.
        // Disposal is for the case where the waiting voices had all been stopped.
        offered = true;
        FMOD::Channel* channel = nullptr;
        // Started paused, so that nothing is heard until the parameters buffered during the wait
        // and the volume are applied; UpdatePauseState() comes last for that reason.
        FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, instance->m_Sound, true, &channel);
        if (result == FMOD_OK && channel != nullptr)
        {
            voice->SetFMODChannel(channel);
            voice->ApplyBufferedParameters();
            voice->UpdateVolume();
            voice->UpdatePauseState();
            node->RemoveFromList();
        }
        else if (result == FMOD_ERR_CHANNEL_ALLOC)
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", clipID);
        else if (result == FMOD_ERR_NOTREADY)
            ReportMessageFormat(kLogModeWarningWithPosition, clipID, __LINE__,
                                "Streaming system overload -- deferring playback. FMOD Error: %s",
                                FMOD_ErrorString(result));
        else
            ReportMessageFormat(kLogModeError, clipID, __LINE__, "Sound could not be played. FMOD Error: %s",
                                FMOD_ErrorString(result));
        node = next;
    }
    if (!offered)
    {
        // Every voice that waited was stopped: nobody will hear this sound.
        DisposeSound(instance);
        return;
    }
    m_Loaded.PushBack(instance->m_ManagerNode);
}

// Runs in order: voices, loads, disposals. Because disposals come last, a load that fails in this
// call is queued by DisposeSound and deleted in the same call.
void SoundManager::Update()
{
    MainThreadCheck("void SoundManager::Update()");
    UpdateChannels();
    uint32_t visited = 0;
    for (AudioListNode<SoundHandle::Instance>* node = m_Loading.First(); node != nullptr;)
    {
        // Read before the instance is handled: its node may move to m_Loaded or m_Disposed, and
        // following it afterwards would continue in the wrong list.
        AudioListNode<SoundHandle::Instance>* next = m_Loading.Next(node);
        SoundHandle::Instance* instance = node->GetData();
        ++visited;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            if (instance->m_DeferredChannels.IsEmpty())
                m_Loaded.PushBack(instance->m_ManagerNode);
            else
                StartDeferredChannels(instance);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
        node = next;
    }
    uint32_t disposeVisited = 0, stillLoading = 0;
    for (AudioListNode<SoundHandle::Instance>* node = m_Disposed.First(); node != nullptr;)
    {
        AudioListNode<SoundHandle::Instance>* next = m_Disposed.Next(node);
        SoundHandle::Instance* instance = node->GetData();
        ++disposeVisited;
        // Deletion waits until the load has ended one way or the other; an instance still opening
        // stays queued and is counted.
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded ||
            instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DestroyInstance(instance);
        else
            ++stillLoading;
        node = next;
    }
    // The visit counts describe this pass, not what remains: with three sounds loading, one of
    // which finishes now, m_LoadingCount is 3 although two are left.
    m_LoadingCount = visited;
    m_LoadedCount = uint32_t(m_Loaded.Size());
    m_DisposeVisited = disposeVisited;
    m_DisposeStillLoading = stillLoading;
}

// The memory label must match the one CreateFMODSoundInstance allocated with.
void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    TavroDelete(instance, kMemAudio);
}

// Blocks until m_Disposed is empty or the timeout passes. It does so by running full updates, so
// voices advance and other loads may complete or start their waiting voices meanwhile.
void SoundManager::FlushDisposedSounds()
{
    MainThreadCheck("void SoundManager::FlushDisposedSounds()");
    const double start = SoundManagerSeconds();
    while (!m_Disposed.IsEmpty())
    {
        Update();
        if (m_System != nullptr)
            m_System->update();
        if (m_Disposed.IsEmpty())
            break;
        if (SoundManagerSeconds() - start > kSoundFlushTimeoutSeconds)
        {
            // The kit never finished these loads: stop waiting and release them
            // unfinished rather than hang the main thread.
            ErrorString("The audio kit did not finish loading disposed sounds in time; they are released "
                        "unfinished.");
            // Relies on deletion taking the instance's node off the list; otherwise First() would
            // return a deleted entry.
            while (AudioListNode<SoundHandle::Instance>* node = m_Disposed.First())
                DestroyInstance(node->GetData());
            break;
        }
        // Gives the kit's loading threads time to run instead of spinning.
        Thread::Sleep(0.01);
    }
}

// The list node lives inside the clip, so a clip can appear once at most, and registering needs no
// allocation.
void SoundManager::RegisterModifiedClip(ISampleClip* clip)
{
    MainThreadCheck("void SoundManager::RegisterModifiedClip(SampleClip *)");
    m_ModifiedClips.PushBack(clip->m_ModifiedClipNode);
}

// Instances keep the clip as a raw pointer, so those using it are disposed and flushed before the
// call returns. This can block for as long as FlushDisposedSounds() does. The clip also leaves
// m_ModifiedClips, so OnExitPlayMode() will not visit it.
void SoundManager::UnloadClip(ISampleClip* clip)
{
    MainThreadCheck("void SoundManager::UnloadClip(SampleClip *)");
    for (AudioList<SoundHandle::Instance>* list : {&m_Loading, &m_Loaded})
        for (AudioListNode<SoundHandle::Instance>* node = list->First(); node != nullptr;)
        {
            AudioListNode<SoundHandle::Instance>* next = list->Next(node);
            if (node->GetData()->m_Clip == clip)
                node->GetData()->Dispose();
            node = next;
        }
    FlushDisposedSounds();
    clip->m_ModifiedClipNode.RemoveFromList();
}

// Discards changes made to clips during play. A clip that preloads, or that is not loaded now, is
// reloaded from its stored data; one that is loaded without preloading is just unloaded.
void SoundManager::OnExitPlayMode()
{
    MainThreadCheck("void SoundManager::OnExitPlayMode()");
    for (AudioListNode<ISampleClip>* node = m_ModifiedClips.First(); node != nullptr;)
    {
        AudioListNode<ISampleClip>* next = m_ModifiedClips.Next(node);
        ISampleClip* clip = node->GetData();
        if (clip->GetPreloadAudioData() || !clip->IsClipLoaded())
        {
            // Unlinked before the reload, so that a registration made during the reload would not
            // be undone here.
            node->RemoveFromList();
            clip->ReloadFromStoredData();
        }
        else
            clip->UnloadAudioData();
        node = next;
    }
}

// A static function gives the callback list a plain pointer, the same one for registering and
// unregistering; the manager is found through the global, which may be null.
void SoundManager::OnExitPlayModeStatic()
{
    if (g_SoundManager != nullptr)
        g_SoundManager->OnExitPlayMode();
}
