#include "runtime/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/audio/AudioDownload.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioScriptBuffers.h"
#include "runtime/audio/AudioScriptingClasses.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"

namespace
{
const char* const kAudioClipSource = "Runtime/Audio/AudioClip";
#define AUDIO_CLIP_REPORT(result, text) ReportKitCall((result), kAudioClipSource, __LINE__, text)

const char* const kReadSignature =
    "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, "
    "unsigned int)";
const char* const kSetPositionSignature =
    "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND "
    "*, int, unsigned int, FMOD_TIMEUNIT)";
const char* const kQueueReadSignature = "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, "
                                        "unsigned int)";

// The clip a kit sound of a clip was opened for, after its user data's tag
// proved it to be a sound instance's.
AudioClip* ClipOfSound(FMOD::Sound* sound)
{
    if (sound == nullptr)
        return nullptr;
    SoundUserDataGeneric* userData = nullptr;
    if (sound->getUserData(reinterpret_cast<void**>(&userData)) != FMOD_OK || userData == nullptr ||
        userData->tag != GetSoundInstanceUserDataTag() || userData->owner == nullptr)
        return nullptr;
    auto* instance = static_cast<SoundHandle::Instance*>(userData->owner);
    return static_cast<AudioClip*>(instance->m_Clip);
}

// Attaches a kit thread to the managed runtime for the length of one call.
class KitThreadAttach
{
public:
    explicit KitThreadAttach(ScriptingDomainPtr domain)
    {
        if (!CurrentThreadIsMainThread() && domain != nullptr)
            m_Attached = ScriptingAttachThreadCounted(domain) != nullptr;
    }
    ~KitThreadAttach()
    {
        if (m_Attached)
            ScriptingDetachThreadCounted();
    }
    KitThreadAttach(const KitThreadAttach&) = delete;
    KitThreadAttach& operator=(const KitThreadAttach&) = delete;

private:
    bool m_Attached = false;
};

// A download's bytes as a kit file: the cursor of one open.
struct WebCursor
{
    IAudioDownload* request;
    uint32_t position;
    uint32_t size;
};

FMOD_RESULT WebOpen(const char* name, int, unsigned* filesize, void** handle, void**)
{
    auto* request = reinterpret_cast<IAudioDownload*>(const_cast<char*>(name));
    if (request == nullptr || filesize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    request->LockBytes();
    const uint32_t downloaded = request->GetDownloadedCount();
    if (downloaded == 0)
    {
        request->UnlockBytes();
        return FMOD_ERR_NOTREADY;
    }
    // The whole size is a guess from the progress; while the download cannot
    // tell its progress the size is unknown rather than a division by zero.
    const float progress = request->GetProgress();
    uint32_t size = 0xFFFFFFFFu;
    if (progress > 0.0f)
    {
        double estimate = double(downloaded) / double(progress);
        size = estimate >= 4294967295.0 ? 0xFFFFFFFFu : std::max(downloaded, uint32_t(estimate));
    }
    *handle = TavroNew<WebCursor>(kMemAudio, WebCursor{request, 0, size});
    *filesize = size;
    request->UnlockBytes();
    return FMOD_OK;
}

FMOD_RESULT WebClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    TavroDelete(static_cast<WebCursor*>(handle), kMemAudio);
    return FMOD_OK;
}

FMOD_RESULT WebRead(void* handle, void* buffer, unsigned size, unsigned* bytesread, void*)
{
    auto* cursor = static_cast<WebCursor*>(handle);
    if (cursor == nullptr || cursor->request == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    IAudioDownload* request = cursor->request;
    request->LockBytes();
    const uint32_t downloaded = request->GetDownloadedCount();
    if (downloaded < cursor->position)
    {
        request->UnlockBytes();
        return FMOD_ERR_NOTREADY;
    }
    const uint32_t count = std::min(downloaded - cursor->position, uint32_t(size));
    if (count > 0)
        std::memcpy(buffer, request->GetBytes() + cursor->position, count);
    cursor->position += count;
    request->UnlockBytes();
    if (bytesread != nullptr)
        *bytesread = count;
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT WebSeek(void* handle, unsigned position, void*)
{
    auto* cursor = static_cast<WebCursor*>(handle);
    if (cursor == nullptr || cursor->request == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    cursor->request->LockBytes();
    const uint32_t downloaded = cursor->request->GetDownloadedCount();
    cursor->request->UnlockBytes();
    if (position > downloaded || position > cursor->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    cursor->position = position;
    return FMOD_OK;
}

FMOD_SOUND_TYPE KitSoundType(int audioType)
{
    switch (audioType)
    {
    case AudioClip::kAudioTypeIT:
        return FMOD_SOUND_TYPE_IT;
    case AudioClip::kAudioTypeMOD:
        return FMOD_SOUND_TYPE_MOD;
    case AudioClip::kAudioTypeMPEG:
        return FMOD_SOUND_TYPE_MPEG;
    case AudioClip::kAudioTypeOggVorbis:
        return FMOD_SOUND_TYPE_OGGVORBIS;
    case AudioClip::kAudioTypeRaw:
        return FMOD_SOUND_TYPE_RAW;
    case AudioClip::kAudioTypeS3M:
        return FMOD_SOUND_TYPE_S3M;
    case AudioClip::kAudioTypeWAV:
        return FMOD_SOUND_TYPE_WAV;
    case AudioClip::kAudioTypeXM:
        return FMOD_SOUND_TYPE_XM;
    default:
        return FMOD_SOUND_TYPE_UNKNOWN;
    }
}

bool IsTrackerType(int audioType)
{
    return audioType == AudioClip::kAudioTypeIT || audioType == AudioClip::kAudioTypeMOD ||
           audioType == AudioClip::kAudioTypeS3M || audioType == AudioClip::kAudioTypeXM;
}

// The extension of a file name or URL (after the last dot of its last path
// part, before any query), in lower case.
std::string LowerExtension(const char* name)
{
    std::string text = name != nullptr ? name : "";
    size_t query = text.find_first_of("?#");
    if (query != std::string::npos)
        text.resize(query);
    size_t slash = text.find_last_of('/');
    size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = text.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}
} // namespace

int GetAudioTypeFromExtension(const char* extension)
{
    struct Entry
    {
        const char* extension;
        int type;
    };
    static const Entry kTypes[] = {
        {"ogg", AudioClip::kAudioTypeOggVorbis}, {"mp2", AudioClip::kAudioTypeMPEG},
        {"mp3", AudioClip::kAudioTypeMPEG},      {"wav", AudioClip::kAudioTypeWAV},
        {"it", AudioClip::kAudioTypeIT},         {"xm", AudioClip::kAudioTypeXM},
        {"s3m", AudioClip::kAudioTypeS3M},       {"mod", AudioClip::kAudioTypeMOD},
    };
    if (extension == nullptr)
        return AudioClip::kAudioTypeNone;
    for (const Entry& entry : kTypes)
        if (std::strcmp(extension, entry.extension) == 0)
            return entry.type;
    return AudioClip::kAudioTypeNone;
}

int GetAudioTypeOfName(const char* name)
{
    return GetAudioTypeFromExtension(LowerExtension(name).c_str());
}

// SampleClip ---------------------------------------------------------------------

IMPLEMENT_OBJECT_CLASS(SampleClip, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SampleClip)

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
SampleClip::~SampleClip() = default;

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(SampleClip)

// AudioClip ----------------------------------------------------------------------

IMPLEMENT_OBJECT_CLASS(AudioClip, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : SampleClip(label, mode)
{
    Reset();
}

AudioClip::~AudioClip()
{
    if (m_RuntimeData != nullptr)
    {
        if (m_RuntimeData->request != nullptr)
        {
            m_RuntimeData->request->SetAudioClip(nullptr);
            m_RuntimeData->request->Release();
        }
        TavroDelete(m_RuntimeData, kMemAudio);
        m_RuntimeData = nullptr;
    }
    m_Sound.Release();
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(AudioClip)

void AudioClip::Reset()
{
    Super::Reset();
    m_LoadType = kDecompressOnLoad;
    m_Channels = 0;
    m_Frequency = 0;
    m_BitsPerSample = 0;
    m_Length = 0.0f;
    m_IsTrackerFormat = false;
    m_SubsoundIndex = 0;
    m_PreloadAudioData = true;
    m_LoadInBackground = false;
    m_Legacy3D = false;
    m_Resource = StreamedResource();
    m_CompressionFormat = 0;
}

void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    // Values no sound can have, as damaged data brings them, take the defaults.
    if (!std::isfinite(m_Length) || m_Length < 0.0f)
        m_Length = 0.0f;
    if (m_Channels < 0)
        m_Channels = 0;
    if (m_Frequency < 0)
        m_Frequency = 0;
    if (m_BitsPerSample < 0)
        m_BitsPerSample = 0;
    if (m_SubsoundIndex < 0)
        m_SubsoundIndex = 0;
}

bool AudioClip::IsAudioDisabled() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetFMODSystem() == nullptr;
}

AudioClip::RuntimeData& AudioClip::EnsureRuntimeData()
{
    if (m_RuntimeData == nullptr)
        m_RuntimeData = TavroNew<RuntimeData>(kMemAudio);
    return *m_RuntimeData;
}

FMOD_MODE AudioClip::GetFMODMode() const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_3D | (hardware ? FMOD_HARDWARE : FMOD_SOFTWARE);
    if (m_IsTrackerFormat)
    {
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject(
                "At present background loading of tracked music files is not supported and will "
                "therefore block the system. Consider changing the load type of the AudioClip "
                "such that it is loaded when the scene is initialized.",
                GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    int loadType = m_LoadType;
    if (m_Channels < 3)
    {
        if (loadType == kStreaming && m_Length < 0.5f)
            loadType = kCompressedInMemory;
    }
    else if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;
    if (loadType == kStreaming)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == kCompressedInMemory)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == kDecompressOnLoad)
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

int AudioClip::GetStreamKind() const
{
    if ((GetFMODMode() & FMOD_CREATESTREAM) || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory))
        return int(SoundHandle::kFlagOneVoicePerInstance);
    return 0;
}

void AudioClip::CreateSoundForResource()
{
    if (IsAudioDisabled() || (!m_PreloadAudioData && !m_LoadedOnRequest) || m_Resource.m_Source.empty())
        return;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, GetFMODMode(), uint32_t(GetStreamKind()), this);
}

bool AudioClip::LoadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_LoadedOnRequest)
        return false;
    if (m_PreloadAudioData && !(GetFMODMode() & FMOD_CREATESTREAM))
        return false;
    m_LoadedOnRequest = true;
    CreateSoundForResource();
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterModifiedClip(this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData && !(GetFMODMode() & FMOD_CREATESTREAM))
    {
        ErrorStringObject(
            "Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
            GetInstanceID());
        return false;
    }
    if (!m_LoadedOnRequest)
        return false;
    const int state = m_Sound.GetLoadState();
    if (!m_Sound.IsNull() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningStringObject(
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this "
            "message a lot, some scripts may be doing too many dynamic load/unload operations "
            "which will negatively affect performance.",
            GetInstanceID());
    m_LoadedOnRequest = false;
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadClip(this);
    return true;
}

void AudioClip::UnloadSound()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio != nullptr && audio->GetFMODSystem() == nullptr)
        return;
    m_Sound.Release();
    if (!m_Resource.m_Source.empty() && audio != nullptr)
        if (SoundManager* manager = GetSoundManager())
            manager->UnloadClip(this);
}

void AudioClip::ReloadFromStoredData()
{
    m_ModifiedClipNode.RemoveFromList();
    if (m_RuntimeData != nullptr)
    {
        Recreate();
        return;
    }
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(this);
}

void AudioClip::Recreate()
{
    UnloadSound();
    m_Sound = CreateSound();
    if (m_RuntimeData != nullptr && !m_Sound.IsNull())
        m_RuntimeData->readiness = 0;
}

SoundHandle AudioClip::CreateSound()
{
    if (IsAudioDisabled())
        return SoundHandle();
    SoundManager* manager = GetSoundManager();
    AudioManager* audio = GetAudioManagerPtr();
    if (m_RuntimeData == nullptr)
    {
        CreateSoundForResource();
        return m_Sound;
    }
    RuntimeData& data = *m_RuntimeData;
    if (manager == nullptr || audio == nullptr)
        return SoundHandle();
    if (data.externalSource)
    {
        SoundHandle::Instance* instance = nullptr;
        if (data.request != nullptr)
        {
            if (!data.streamRequested && !data.request->IsDone())
                return SoundHandle(); // tried again once the download is complete
            instance =
                audio->CreateFMODSoundFromWWW(data.request, data.streamRequested, data.compressedRequested,
                                              data.suggestedType, data.format, m_Channels, m_Frequency, this);
        }
        else if (data.producer != nullptr)
            instance = audio->CreateFMODSoundFromQueue(this);
        if (instance == nullptr)
            return SoundHandle();
        return manager->GetHandleFromFMODSound(instance, 0, this);
    }
    if (data.userPCM)
    {
        FMOD_CREATESOUNDEXINFO exinfo{};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = unsigned(uint64_t(m_Channels) * uint64_t(data.lengthSamples) * 4u);
        exinfo.numchannels = m_Channels;
        exinfo.defaultfrequency = m_Frequency;
        exinfo.format = data.format;
        exinfo.suggestedsoundtype = data.suggestedType;
        exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
        const FMOD_MODE mode = data.stream ? 0x4D2u : 0x552u;
        SoundHandle handle;
        AUDIO_CLIP_REPORT(
            manager->CreateSoundInternal(GetName(), mode, &exinfo, handle, 0, this),
            "GetSoundManager()->CreateSoundInternal (GetName(), mode, &exinfo, m_Sound, 0, this)");
        return handle;
    }
    CreateSoundForResource();
    return m_Sound;
}

int AudioClip::GetLoadState() const
{
    if (IsAudioDisabled())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTick)
{
    if (IsAudioDisabled())
        return SoundChannel();
    if (m_Sound.IsNull())
        m_Sound = CreateSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (startTick != 0 && !channel.IsNull())
        AUDIO_CLIP_REPORT(
            channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(startTick >> 32), unsigned(startTick)),
            "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Tavro_HiWord(startTime), "
            "Tavro_LoWord(startTime))");
    return channel;
}

bool AudioClip::InitScriptClip(const char* name, int lengthSamples, int channels, int frequency, bool stream)
{
    if (IsAudioDisabled())
        return false;
    RuntimeData& data = EnsureRuntimeData();
    Reset();
    UnloadSound();
    m_Frequency = frequency;
    m_Channels = channels;
    m_BitsPerSample = 32;
    data.userPCM = true;
    data.lengthSamples = lengthSamples;
    data.stream = stream;
    data.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    SetName(name);
    m_Length = frequency > 0 ? float(double(lengthSamples) / double(frequency)) : 0.0f;
    // The invokers are in place before the sound exists: a sample-mode clip
    // is filled through its reader while the kit creates it.
    if (GetCachedScriptingObject() != nullptr)
    {
        data.domain = ScriptingGetDomain();
        if (const AudioScriptingClasses* classes = GetAudioScriptingClasses())
        {
            data.readerInvoker = classes->invokePCMReaderCallback;
            data.setPositionInvoker = classes->invokePCMSetPositionCallback;
        }
    }
    m_Sound = CreateSound();
    return true;
}

void AudioClip::SetScriptInvokers(ScriptingMethodPtr reader, ScriptingMethodPtr setPosition)
{
    RuntimeData& data = EnsureRuntimeData();
    if (GetCachedScriptingObject() == nullptr)
        return;
    data.domain = ScriptingGetDomain();
    data.readerInvoker = reader;
    data.setPositionInvoker = setPosition;
}

bool AudioClip::InitFromWWW(IAudioDownload* request, IAudioQueueProducer* producer, bool stream,
                            bool compressed, int audioType)
{
    RuntimeData& data = EnsureRuntimeData();
    if (request != nullptr)
    {
        const char* url = request->GetURL() != nullptr ? request->GetURL() : "";
        if (audioType == kAudioTypeNone)
            audioType = GetAudioTypeOfName(url);
        if (audioType == kAudioTypeNone)
        {
            ReportMessageFormat(
                kLogModeError, GetInstanceID(), __LINE__,
                "Unable to determine the audio type from the URL (%s) . Please specify the type.", url);
            return false;
        }
        if (stream && IsTrackerType(audioType))
        {
            ErrorStringObject(
                "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                "downloaded before they can play.",
                GetInstanceID());
            return false;
        }
        if (audioType == kAudioTypeOggVorbis)
        {
            std::string extension = LowerExtension(url);
            ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                                "Streaming of '%s' on this platform is not supported",
                                extension.empty() ? "ogg" : extension.c_str());
            return false;
        }
        request->Retain();
        if (data.request != nullptr)
            data.request->Release();
        data.request = request;
        request->SetAudioClip(this);
        data.externalSource = true;
        data.streamRequested = stream;
        data.compressedRequested = compressed;
        data.suggestedType = KitSoundType(audioType);
        {
            AutoLock lock(GetAudioDataMutex());
            data.queue.reserve(65536);
        }
        Recreate();
        return true;
    }
    if (producer != nullptr)
    {
        data.producer = producer;
        data.externalSource = true;
        Recreate();
    }
    return true;
}

bool AudioClip::IsReady()
{
    if (IsAudioDisabled())
        return false;
    if (m_RuntimeData != nullptr)
    {
        RuntimeData& data = *m_RuntimeData;
        if ((data.request == nullptr && data.producer == nullptr) || data.userPCM || data.readiness == 0)
            return true;
        Recreate();
        if (!m_Sound.IsNull())
        {
            data.readiness = 0;
            return true;
        }
        data.readiness = 3;
        return false;
    }
    return !m_Sound.IsNull() && m_Sound.GetLoadState() == SoundHandle::kLoadStateLoaded;
}

unsigned AudioClip::GetSampleCount() const
{
    if (m_RuntimeData != nullptr && !IsAudioDisabled())
    {
        if (m_RuntimeData->producer != nullptr || m_Sound.IsNull())
            return 0;
        return m_Sound->GetLengthPCM();
    }
    const double samples = double(m_Length) * double(m_Frequency);
    return samples > 0.0 && samples < 4294967295.0 ? unsigned(samples) : 0u;
}

int AudioClip::GetChannelCount() const
{
    if (m_RuntimeData != nullptr && !IsAudioDisabled())
        return m_Sound.IsNull() ? 0 : m_Sound->GetNumChannels();
    return m_Channels;
}

int AudioClip::GetFrequency() const
{
    if (m_RuntimeData != nullptr && !IsAudioDisabled())
        return m_Sound.IsNull() ? 0 : int(m_Sound->GetFrequency());
    return m_Frequency;
}

bool AudioClip::GetData(float* data, unsigned count, unsigned offset) const
{
    if (m_Sound.IsNull())
        return false;
    return m_Sound->GetData(data, count, offset);
}

bool AudioClip::SetData(const float* data, unsigned count, unsigned offset)
{
    if (m_Sound.IsNull())
        return false;
    const bool written = m_Sound->SetData(data, count, offset);
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterModifiedClip(this);
    return written;
}

void AudioClip::QueueAudioData(const void* bytes, unsigned count)
{
    if (m_RuntimeData == nullptr || bytes == nullptr)
        return;
    AutoLock lock(GetAudioDataMutex());
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_RuntimeData->queue.insert(m_RuntimeData->queue.end(), from, from + count);
}

bool AudioClip::GetQueuedAudioData(void* buffer, unsigned count)
{
    if (IsAudioDisabled())
        return false;
    if (m_RuntimeData == nullptr)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Trying to call %s on non-legacy AudioClip!",
                            "bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    AutoLock lock(GetAudioDataMutex());
    dynamic_array<uint8_t>& queue = m_RuntimeData->queue;
    if (queue.size() < count)
        return false;
    std::memcpy(buffer, queue.data(), count);
    queue.erase(queue.begin(), queue.begin() + count);
    return true;
}

void AudioClip::ReleaseClipStreamHandle(const SoundHandleDetail::Instance* instance)
{
    if (m_Sound.GetInstance() == instance)
        m_Sound.Release();
}

void AudioClip::OnLoadedThreaded()
{
    Super::OnLoadedThreaded();
    AudioManager* audio = GetAudioManagerPtr();
    if (audio != nullptr && audio->GetFMODSystem() == nullptr)
        return;
    if (!m_PreloadAudioData || (GetFMODMode() & FMOD_CREATESTREAM) || m_Resource.m_Source.empty())
        return;
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSoundInstance(system, &instance, m_Resource.m_Source.c_str(), GetFMODMode(), this,
                                unsigned(m_Resource.m_Size), unsigned(m_Resource.m_Offset),
                                nullptr) == FMOD_OK)
        m_WaitingSound = instance;
}

void AudioClip::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    CheckConsistency();
    if ((awakeMode & 2) != 0 && m_WaitingSound != nullptr)
    {
        if (SoundManager* manager = GetSoundManager())
            m_Sound = manager->IntegrateFMODSound(m_WaitingSound, m_Resource, uint32_t(GetStreamKind()),
                                                  m_SubsoundIndex, SoundHandle::kLoadStateContainerOpening);
        else
            TavroDelete(m_WaitingSound, kMemAudio);
        m_WaitingSound = nullptr;
    }
    else if ((awakeMode & 2) == 0 && m_PreloadAudioData && !(GetFMODMode() & FMOD_CREATESTREAM))
        Recreate();
    else if (m_Sound.IsNull() && m_PreloadAudioData)
        CreateSoundForResource();
}

void AudioClip::ReleaseOnMainThread()
{
    UnloadSound();
    if (m_WaitingSound != nullptr)
    {
        TavroDelete(m_WaitingSound, kMemAudio);
        m_WaitingSound = nullptr;
    }
    if (m_RuntimeData != nullptr && m_RuntimeData->request != nullptr)
    {
        m_RuntimeData->request->SetAudioClip(nullptr);
        m_RuntimeData->request->Release();
        m_RuntimeData->request = nullptr;
    }
    m_ModifiedClipNode.RemoveFromList();
    Super::ReleaseOnMainThread();
}

// The kit's callbacks -------------------------------------------------------------

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned length)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_EOF;
    if (clip->m_RuntimeData == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Trying to call %s on non-legacy AudioClip!",
                            kReadSignature);
        return FMOD_ERR_FILE_EOF;
    }
    const RuntimeData& runtime = *clip->m_RuntimeData;
    const ScriptingObjectPtr wrapper = clip->GetCachedScriptingObject();
    const unsigned count = length / 4;
    KitThreadAttach attach(runtime.domain);
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || wrapper == nullptr || runtime.readerInvoker == nullptr)
    {
        std::memset(data, 0, length);
        return FMOD_OK;
    }
    AudioScriptBuffers& buffers = audio->GetScriptBuffers();
    AutoLock lock(buffers.GetPCMLock());
    ScriptingArrayPtr array = buffers.GetPCMArray(count);
    if (array == nullptr)
    {
        std::memset(data, 0, length);
        return FMOD_OK;
    }
    void* arguments[1] = {array};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvokeMethod(runtime.readerInvoker, wrapper, arguments, &exception);
    if (exception != nullptr)
    {
        // The block is not left with whatever the kit had there before.
        LogScriptingException(exception, clip->GetInstanceID());
        std::memset(data, 0, length);
        return FMOD_OK;
    }
    std::memcpy(data, ScriptingArrayElementPtr(array, 0, sizeof(float)), size_t(count) * sizeof(float));
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, FMOD_TIMEUNIT)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    if (clip->m_RuntimeData == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Trying to call %s on non-legacy AudioClip!",
                            kSetPositionSignature);
        return FMOD_ERR_FILE_COULDNOTSEEK;
    }
    const RuntimeData& runtime = *clip->m_RuntimeData;
    const ScriptingObjectPtr wrapper = clip->GetCachedScriptingObject();
    if (wrapper == nullptr || runtime.setPositionInvoker == nullptr)
        return FMOD_OK;
    KitThreadAttach attach(runtime.domain);
    int32_t value = int32_t(position);
    void* arguments[1] = {&value};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvokeMethod(runtime.setPositionInvoker, wrapper, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, clip->GetInstanceID());
    return FMOD_OK;
}

FMOD_RESULT AudioClip::QueuePCMReadCallback(FMOD::Sound* sound, void* data, unsigned length)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (clip->m_RuntimeData == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Trying to call %s on non-legacy AudioClip!",
                            kQueueReadSignature);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    return clip->GetQueuedAudioData(data, length) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

// The audio manager's sound creation for clips fed from outside -------------------

SoundHandle::Instance* AudioManager::CreateFMODSoundFromWWW(IAudioDownload* request, bool stream,
                                                            bool compressed, int suggestedType, int format,
                                                            int channels, int frequency, ISampleClip* clip)
{
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr || request == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.decodebuffersize = 16384;
    exinfo.format = FMOD_SOUND_FORMAT(format);
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = frequency;
    exinfo.suggestedsoundtype = FMOD_SOUND_TYPE(suggestedType);
    exinfo.useropen = &WebOpen;
    exinfo.userclose = &WebClose;
    exinfo.userread = &WebRead;
    exinfo.userseek = &WebSeek;
    exinfo.userdata = request;
    FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_3D | FMOD_SOFTWARE;
    mode |= stream ? FMOD_CREATESTREAM : compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    mode |= suggestedType == FMOD_SOUND_TYPE_MPEG ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS;
    if (suggestedType == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = CreateFMODSoundInstance(system, &instance, reinterpret_cast<const char*>(request),
                                                 mode, clip, 0, 0, &exinfo, request->GetURL());
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromQueue(ISampleClip* clip)
{
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = 0xFFFFFFFFu;
    exinfo.decodebuffersize = 4096;
    exinfo.format = FMOD_SOUND_FORMAT_PCM16;
    exinfo.defaultfrequency = 22050;
    exinfo.numchannels = 1;
    exinfo.pcmreadcallback = &AudioClip::QueuePCMReadCallback;
    exinfo.userdata = clip;
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = CreateFMODSoundInstance(system, &instance, nullptr, 0x20004D1u, clip, 0, 0, &exinfo);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}
