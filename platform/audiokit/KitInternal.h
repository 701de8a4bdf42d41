#pragma once

// The kit's inner records. Every public object is one of these; the public
// classes carry no data, so a pointer converts with a static cast.

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audiokit/AudioKit.h"

namespace audiokit
{
struct KitSystem;
struct KitSound;
struct KitChannel;
struct KitGroup;
struct KitDSP;
struct KitConnection;

// Memory through the host's hooks when it gave them.
void* KitAlloc(size_t size, FMOD_MEMORY_TYPE type);
void KitFree(void* ptr, FMOD_MEMORY_TYPE type);
bool KitMemoryLocked(); // true once a system exists: the hooks are fixed
void KitSystemCreated(int delta);

// Trace and fault injection: a non-zero answer is the injected result.
extern std::atomic<bool> g_ControlActive;
FMOD_RESULT EnterCallSlow(const char* operation, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
#define KIT_CALL(operation, ...)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (::audiokit::g_ControlActive.load(std::memory_order_relaxed))                                     \
            if (FMOD_RESULT injected_ = ::audiokit::EnterCallSlow(operation, __VA_ARGS__))                   \
                return injected_;                                                                            \
    } while (0)

int BytesPerSample(FMOD_SOUND_FORMAT format);

// A readable byte source: a host or stdio file (maybe a slice of it), or memory.
class KitFile
{
public:
    virtual ~KitFile() = default;
    // Reads up to size bytes; got is what arrived. FMOD_ERR_FILE_EOF when short.
    virtual FMOD_RESULT Read(void* buffer, uint32_t size, uint32_t* got) = 0;
    virtual FMOD_RESULT Seek(uint32_t position) = 0;
    uint32_t Size() const { return m_Size; }

protected:
    uint32_t m_Size = 0;
};

// The file callbacks a caller handed to System::setFileSystem or to a sound's
// creation info; a null one leaves its operation to the kit's own files.
struct FileCallbacks
{
    FMOD_FILE_OPENCALLBACK open = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
};

FMOD_RESULT OpenKitFile(const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info,
                        const FileCallbacks& systemCallbacks, std::unique_ptr<KitFile>& file);

// Turns encoded frames into PCM of its format, frame by frame.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Up to frames frames into buffer (frames x channels x bytes); got may be
    // short at the end. An error other than EOF means the data is damaged.
    virtual FMOD_RESULT Read(void* buffer, uint32_t frames, uint32_t* got) = 0;
    virtual FMOD_RESULT SeekFrame(uint32_t frame) = 0;

    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int channels = 1;
    int frequency = 48000;
    uint32_t lengthFrames = 0; // 0xFFFFFFFF = unknown
};

// One sub-sound description of an opened bank.
struct BankRecord
{
    FMOD_SOUND_FORMAT format;
    int channels;
    int frequency;
    uint32_t frames;
    uint32_t offset;
    uint32_t size;
};

// Opens the decoder (or, for a bank, the record list) of an opened file.
FMOD_RESULT OpenDecoder(std::unique_ptr<KitFile>& file, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info,
                        KitSound* sound, std::unique_ptr<Decoder>& decoder, std::vector<BankRecord>& bank);
std::unique_ptr<Decoder> MakeRawDecoder(std::unique_ptr<KitFile> file, uint32_t offset, uint32_t size,
                                        FMOD_SOUND_FORMAT format, int channels, int frequency);

struct KitSound : FMOD::Sound
{
    KitSystem* system = nullptr;
    FMOD_MODE mode = 0;
    std::atomic<int> openState{FMOD_OPENSTATE_READY};
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    bool reportCompressed = false; // a codec's data kept as a compressed sample
    int channels = 1;
    float frequency = 48000.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    int priority = 128;
    uint32_t lengthFrames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive
    void* userData = nullptr;

    // A sample: the whole sound in its format.
    uint8_t* data = nullptr;
    uint32_t dataBytes = 0;

    // A stream: its decoder and the float frames decoded ahead of the mixer.
    bool stream = false;
    std::unique_ptr<Decoder> decoder;
    std::mutex ringLock;
    std::vector<float> ring;              // capacity frames x channels
    uint32_t ringRead = 0, ringCount = 0; // in frames
    bool decoderAtEnd = false;
    bool decoderFailed = false;
    uint32_t decodeFrames = 4096;
    KitChannel* streamChannel = nullptr; // the one channel a stream plays on

    KitSound* parent = nullptr;
    std::vector<KitSound*> subSounds;
    FMOD_CREATESOUNDEXINFO info{};
    bool hasInfo = false;
    std::string name; // file name, for the loader thread
    const char* memoryData = nullptr;
    bool released = false;

    uint32_t FrameBytes() const { return uint32_t(channels * BytesPerSample(format)); }
};

struct KitConnection : FMOD::DSPConnection
{
    KitDSP* input = nullptr;
    KitDSP* output = nullptr;
    float mix = 1.0f;
};

struct KitDSP : FMOD::DSP
{
    KitSystem* system = nullptr;
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    void* userData = nullptr;
    bool active = true;
    bool bypass = false;
    KitGroup* group = nullptr; // the head of this group
    bool root = false;
    std::vector<KitConnection*> inputs;
    std::vector<KitConnection*> outputs;
    std::vector<float> in, out;
    uint64_t processedAt = ~0ull;
    KitChannel* playedBy = nullptr; // the channel that plays it as its sound
};

struct KitGroup : FMOD::ChannelGroup
{
    KitSystem* system = nullptr;
    std::string name;
    float volume = 1.0f;
    float pitch = 1.0f;
    float mixGain = 1.0f;
    bool mute = false;
    bool master = false;
    // The latest output, kept once someone asked for it: a ring of frames.
    std::vector<float> history;
    uint32_t historyWrite = 0; // in frames
    bool keepHistory = false;
    KitGroup* parent = nullptr;
    std::vector<KitGroup*> children;
    KitDSP* head = nullptr;
};

enum class ChannelState : uint8_t
{
    kFree,
    kPlaying,
    kEnding, // finished in the mixer; its end callback is due
};

struct KitChannel : FMOD::Channel
{
    KitSystem* system = nullptr;
    int index = 0;
    // Read without the system's lock by getPosition, as is frame below;
    // every other access holds the lock.
    std::atomic<ChannelState> state{ChannelState::kFree};
    KitSound* sound = nullptr;
    KitDSP* dsp = nullptr; // the unit a channel of System::playDSP plays
    KitGroup* group = nullptr;
    void* userData = nullptr;
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    bool paused = false, mute = false, isVirtual = false, loop = false;
    float volume = 1.0f, frequency = 48000.0f, pan = 0.0f;
    int priority = 128;
    FMOD_MODE mode = 0;
    double position = 0.0; // source frames
    // The whole frames of position, published by everything that moves it
    // (the mixer once per block), for reads of the PCM position without the
    // system's lock.
    std::atomic<uint32_t> frame{0};
    void PublishPosition() { frame.store(uint32_t(position), std::memory_order_relaxed); }
    uint32_t delayHi[FMOD_DELAYTYPE_MAX]{}, delayLo[FMOD_DELAYTYPE_MAX]{};
    uint64_t endTick = 0; // from FMOD_DELAYTYPE_END_MS
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    FMOD_VECTOR pos{}, vel{};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float dopplerLevel = 1.0f, panLevel = 1.0f, spread = 0.0f;
    float rolloffGain = 1.0f; // from the rolloff callback, taken in update
    bool virtualReported = false;
    // A stream's interpolation window.
    float current[8]{}, next[8]{};
    double streamFraction = 0.0;
    bool windowPrimed = false;
    bool nextReal = false;
};

struct Listener
{
    FMOD_VECTOR pos{0, 0, 0}, vel{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
};

struct KitSystem : FMOD::System
{
    std::recursive_mutex lock;
    bool initialized = false;
    FMOD_OUTPUTTYPE requestedOutput = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    int sampleRate = 48000;
    FMOD_SOUND_FORMAT softwareFormat = FMOD_SOUND_FORMAT_PCM16;
    int outputChannels = 0; // 0 = from the speaker mode
    int maxInputChannels = 8;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    unsigned int bufferLength = 1024;
    int bufferCount = 4;
    int softwareChannels = 32;
    unsigned int streamBufferSize = 16384;
    FileCallbacks fileCallbacks;
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Listener listener;
    void* userData = nullptr;
    std::atomic<bool> deviceListChanged{false};

    std::atomic<uint64_t> dspClock{0};
    std::vector<KitChannel*> channels;
    KitGroup* masterGroup = nullptr;
    KitDSP* rootDSP = nullptr;
    std::vector<KitGroup*> groups;
    std::vector<KitDSP*> dsps;
    std::vector<KitSound*> sounds;
    std::vector<float> mixBuffer; // one block for the output

    // Threads: mixer (not for the manual output), stream refill, loader.
    std::thread mixerThread, streamThread, loaderThread;
    std::atomic<bool> quit{false};
    std::mutex streamMutex; // held while a stream refill pass runs
    std::mutex threadWake;
    std::condition_variable wakeCondition;
    std::deque<KitSound*> loadQueue;
    KitSound* loading = nullptr;
    std::condition_variable loadDone;
    std::vector<float> manualCarry; // frames mixed but not yet handed out
    uint32_t manualCarryFrames = 0;

    struct Output;
    std::unique_ptr<Output> out;

    int OutputChannels() const;
    void MixBlock(float* destination); // under lock
    void RefillStreams(bool all);
    FMOD_RESULT EndChannel(KitChannel* channel); // delivers its end callback now
    void StopThreads();
};

inline KitSystem* Impl(FMOD::System* p)
{
    return static_cast<KitSystem*>(p);
}
inline KitSound* Impl(FMOD::Sound* p)
{
    return static_cast<KitSound*>(p);
}
inline KitChannel* Impl(FMOD::Channel* p)
{
    return static_cast<KitChannel*>(p);
}
inline KitGroup* Impl(FMOD::ChannelGroup* p)
{
    return static_cast<KitGroup*>(p);
}
inline KitDSP* Impl(FMOD::DSP* p)
{
    return static_cast<KitDSP*>(p);
}
inline KitConnection* Impl(FMOD::DSPConnection* p)
{
    return static_cast<KitConnection*>(p);
}

// Sound creation steps the system and the loader thread share.
FMOD_RESULT LoadSound(KitSound* sound, std::unique_ptr<KitFile> file);
void DestroySound(KitSound* sound);
float ReadSampleFloat(const uint8_t* data, FMOD_SOUND_FORMAT format, size_t index);
} // namespace audiokit
