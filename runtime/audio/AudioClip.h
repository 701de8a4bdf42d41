#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/audio/sound/SoundHandle.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/persistence/files/StreamedResource.h"
#include "runtime/scripting/ScriptingTypes.h"

class IAudioDownload;

// The base of sample assets; it stores only its name.
class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject, 271)
    DECLARE_OBJECT_SERIALIZE()
public:
    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;
};

// Where the samples of a clip made at run time come from.
class IAudioQueueProducer
{
public:
    virtual ~IAudioQueueProducer() = default;
};

// The audio asset. A stored clip's data is a kit sound bank in a resource
// file; the clip opens a kit sound from it at load, on demand or on the
// loading thread as its load type asks, and hands out voices of it. Clips
// made at run time take their samples from script readers, from a web
// download or from a queue that a producer fills.
class AudioClip : public SampleClip, public ISampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip, 83)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };
    // The audio types as this engine numbers the kit's sound types.
    enum AudioType : int32_t
    {
        kAudioTypeNone = 0,
        kAudioTypeIT = 10,
        kAudioTypeMOD = 12,
        kAudioTypeMPEG = 13,
        kAudioTypeOggVorbis = 14,
        kAudioTypeRaw = 16,
        kAudioTypeS3M = 17,
        kAudioTypeWAV = 20,
        kAudioTypeXM = 21,
    };

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    void Reset() override;
    void CheckConsistency() override;
    void OnLoadedThreaded() override;
    void OnLoaded(int awakeMode) override;
    void ReleaseOnMainThread() override;

    FMOD_MODE GetFMODMode() const;
    int GetStreamKind() const;
    bool LoadAudioData();
    bool UnloadAudioData() override;
    int GetLoadState() const;
    SoundChannel CreateChannel(bool paused, uint64_t startTick = 0);
    bool InitScriptClip(const char* name, int lengthSamples, int channels, int frequency, bool stream);
    bool InitFromWWW(IAudioDownload* request, IAudioQueueProducer* producer, bool stream, bool compressed,
                     int audioType);
    bool IsReady();
    unsigned GetSampleCount() const;
    int GetChannelCount() const;
    int GetFrequency() const;
    bool GetData(float* data, unsigned count, unsigned offset) const;
    bool SetData(const float* data, unsigned count, unsigned offset);
    bool GetQueuedAudioData(void* buffer, unsigned count);
    // Appends bytes of 16-bit mono PCM for a queue-fed clip (the producer's side).
    void QueueAudioData(const void* bytes, unsigned count);
    // Drops the kit sound and makes it again from the clip's source.
    void Recreate();
    void UnloadSound();

    // A web clip whose download ends without the kit ever reading it.
    bool IsWebClip() const { return m_RuntimeData != nullptr && m_RuntimeData->request != nullptr; }
    bool IsQueueFed() const { return m_RuntimeData != nullptr && m_RuntimeData->producer != nullptr; }
    bool HasRuntimeData() const { return m_RuntimeData != nullptr; }
    IAudioDownload* GetDownload() const
    {
        return m_RuntimeData != nullptr ? m_RuntimeData->request : nullptr;
    }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    // A clip made from a download that failed its cross-domain check is not
    // for scripts to read.
    bool IsReadableByScripts() const { return m_ReadableByScripts; }
    void SetReadableByScripts(bool readable) { m_ReadableByScripts = readable; }
    // Where the managed PCM callbacks of a script clip are invoked.
    void SetScriptInvokers(ScriptingMethodPtr reader, ScriptingMethodPtr setPosition);

    // The kit's callbacks on this clip's sounds (stream threads or the main thread).
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned length);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subSound, unsigned position,
                                                    FMOD_TIMEUNIT unit);
    static FMOD_RESULT QueuePCMReadCallback(FMOD::Sound* sound, void* data, unsigned length);

    // ---- ISampleClip
    int32_t GetClipInstanceID() const override { return GetInstanceID(); }
    const char* GetClipName() const override { return GetName(); }
    int GetCompressionFormat() const override { return m_CompressionFormat; }
    float GetLengthSeconds() const override { return m_Length; }
    int GetClipFrequency() const override { return m_Frequency; }
    void ReleaseClipStreamHandle(const SoundHandleDetail::Instance* instance) override;
    bool GetPreloadAudioData() const override { return m_PreloadAudioData; }
    bool IsClipLoaded() const override { return m_LoadedOnRequest; }
    void ReloadFromStoredData() override;

    // Serialized fields.
    int32_t m_LoadType;
    int32_t m_Channels;
    int32_t m_Frequency;
    int32_t m_BitsPerSample;
    float m_Length;
    bool m_IsTrackerFormat;
    int32_t m_SubsoundIndex;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat;

private:
    struct RuntimeData
    {
        FMOD_SOUND_TYPE suggestedType = FMOD_SOUND_TYPE_UNKNOWN;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        dynamic_array<uint8_t> queue = dynamic_array<uint8_t>(MemLabelId(kMemAudioData));
        bool userPCM = false;
        int lengthSamples = 0;
        bool stream = false;
        IAudioDownload* request = nullptr;
        bool externalSource = false;
        IAudioQueueProducer* producer = nullptr;
        int readiness = 3;
        ScriptingDomainPtr domain = nullptr;
        ScriptingMethodPtr readerInvoker = nullptr;
        ScriptingMethodPtr setPositionInvoker = nullptr;
        bool streamRequested = false;
        bool compressedRequested = false;
    };
    RuntimeData& EnsureRuntimeData();
    bool IsAudioDisabled() const;
    void CreateSoundForResource();
    SoundHandle CreateSound();

    SoundHandle m_Sound;
    bool m_LoadedOnRequest = false;
    bool m_ReadableByScripts = true;
    SoundHandle::Instance* m_WaitingSound = nullptr;
    RuntimeData* m_RuntimeData = nullptr;
};

// The audio type of a lower-case file extension (AudioClip::kAudioTypeNone
// when unknown).
int GetAudioTypeFromExtension(const char* extension);
// The audio type of a file name or URL by its extension, in any case.
int GetAudioTypeOfName(const char* name);
