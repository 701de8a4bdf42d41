/*
 * Runs the audio kit (FMOD) for the engine: it creates and configures the system, builds the
 * channel groups that sounds play through, and moves sources and listeners along each frame.
 * OnLoaded leads to ApplySettings, which starts the kit, restarts it when a setting fixed at
 * start-up differs from the active one, or adjusts it in place. A restart goes through CloseFMOD,
 * InitFMOD and then a rebuild of clips, sources, listeners and filters, in that order. Update
 * starts pending sources, updates listeners and sources, ticks the kit and then carries out resets
 * and notices requested meanwhile. The kit calls back for memory, files, rolloff and device
 * changes.
 */
#include "runtime/audio/AudioManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioEffectWrapper.h"
#include "runtime/audio/AudioScriptBuffers.h"
#include "runtime/audio/sound/AudioCallbacks.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/settings/PlayerSettings.h"

namespace
{
const char* const kAudioManagerSource = "Runtime/Audio/AudioManager";
// Evaluates to the result of the kit call, so a call can be reported and tested in one expression,
// as RerouteReverbs does.
#define AUDIO_MANAGER_REPORT(result, text) ReportKitCall((result), kAudioManagerSource, __LINE__, text)

// Written by the mixer through MasterDSPProcessThunk and by InitFMOD and Update, so its fields are
// accessed with atomics.
AudioDSPClockState g_DSPClock{};
IAudioConfigurationChanges g_NoConfigurationChanges;
// Points at the do-nothing object when no handler is set, which lets DispatchConfigurationChanged
// call through it without a null check.
IAudioConfigurationChanges* g_ConfigurationChanges = &g_NoConfigurationChanges;

// Kit memory goes to the engine's memory manager, labelled by the kind of
// block the kit asks for.
MemLabelId AudioKitLabel(FMOD_MEMORY_TYPE type)
{
    // The upper bits of the type are ignored. The low bits must equal one of the cases exactly, so
    // a combination such as 1 | 4 falls to the general label.
    switch (type & 0xFFFF)
    {
    case 1:
    case 2:
        return kMemFMODStream;
    case 4:
        return kMemFMODSample;
    case 8:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* AudioKitAlloc(unsigned size, FMOD_MEMORY_TYPE type)
{
    return LabelledAlloc(AudioKitLabel(type), size, kDefaultMemAlignment, 1, "", __LINE__);
}

// The label is worked out from the type again here and in AudioKitFree, so a block keeps its label
// as long as the kit passes the type it was allocated with.
void* AudioKitRealloc(void* ptr, unsigned size, FMOD_MEMORY_TYPE type)
{
    return LabelledRealloc(AudioKitLabel(type), ptr, size, kDefaultMemAlignment, 1, "", __LINE__);
}

void AudioKitFree(void* ptr, FMOD_MEMORY_TYPE type)
{
    LabelledFree(AudioKitLabel(type), ptr);
}

// The handle given to the kit is a FileAccessor allocated here and owned by the kit until
// AudioKitFileClose deletes it. On failure no handle is written and the accessor is deleted at
// once.
FMOD_RESULT AudioKitFileOpen(const char* name, int, unsigned* filesize, void** handle, void**)
{
    FileAccessor* file = TavroNew<FileAccessor>(kMemAudio);
    if (file == nullptr)
        return FMOD_ERR_MEMORY;
    EngineString path = PathToAbsolute(name);
    if (!file->Open(path.c_str(), kFileOpenRead))
    {
        TavroDelete(file, kMemAudio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // The kit takes a 32-bit size, so a file of 4 GiB or more is reported as 0xFFFFFFFF bytes
    // instead of wrapping round to a small number.
    uint64_t size = file->Size();
    *filesize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT AudioKitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is deleted even if closing fails, so the handle is dead after this call
    // whatever the result.
    bool closed = file->Close();
    TavroDelete(file, kMemAudio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// A short read is not a failure: with 4096 bytes asked for and 1000 left, bytesread becomes 1000
// and the result is FMOD_ERR_FILE_EOF. If the read itself fails, bytesread is left untouched.
FMOD_RESULT AudioKitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesread, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    uint64_t count = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, count))
        return FMOD_ERR_FILE_BAD;
    *bytesread = unsigned(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioKitFileSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    // Widening the unsigned position to 64 bits keeps offsets beyond 2 GiB positive, for example
    // 3000000000.
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kFileSeekBegin) ? FMOD_OK
                                                                                       : FMOD_ERR_FILE_BAD;
}

// The master DSP: counts DSP ticks and passes its input through.
int MasterDSPProcessThunk(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels,
                          int)
{
    // The cast relies on InitFMOD having passed the address of g_DSPClock to Instantiate for this
    // effect.
    auto* clock = static_cast<AudioDSPClockState*>(state->effectData);
    // The clock advances by sample frames, not by single samples: a block of 1024 frames adds 1024
    // whatever the channel count, while the copy below moves 1024 * inChannels floats.
    __atomic_fetch_add(&clock->dspTick, uint64_t(length), __ATOMIC_RELAXED);
    std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
    return 0;
}

// Every live object of the class.
template <class T, class F> void ForEachObjectOfClass(F&& visit)
{
    // The objects are gathered into a temporary array before the first visit, so the visitor does
    // not run in the middle of the search.
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(T::kClassID, objects, false);
    for (Object* object : objects)
        if (T* typed = dynamic_object_cast<T>(object))
            visit(*typed);
}

// Visits just those behaviours that already have a filter; none is created by the walk.
template <class F> void ForEachCustomFilter(F&& visit)
{
    ForEachObjectOfClass<PravikBehaviour>(
        [&](PravikBehaviour& behaviour)
        {
            if (AudioCustomFilter* filter = GetExistingCustomFilter(behaviour))
                visit(behaviour, *filter);
        });
}

// The script buffers follow the managed runtime: made again each time the
// script manager sets its classes up.
void ReallocateScriptBuffers()
{
    // Looks the manager up at call time because the callback stays registered for good, while the
    // manager may not exist when the scripting classes are set up.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AllocateScriptBuffers();
}

bool SameDevice(const FMOD_GUID& a, const FMOD_GUID& b)
{
    return std::memcmp(&a, &b, sizeof(FMOD_GUID)) == 0;
}

// Handed to the kit's init as an untyped pointer, so the order and types of these fields are a
// layout the kit's iOS driver depends on.
struct IosDriverData
{
    int sessionCategory;
    bool forceSpeakerOutput;
    bool forceMixWithOthers;
};
} // namespace

// The same object the mixer counts in, not a copy. Readers should load its fields atomically.
AudioDSPClockState& GetAudioDSPClockState()
{
    return g_DSPClock;
}

Mutex& GetAudioDataMutex()
{
    // Built on the first call, which C++ makes thread-safe, so the mutex can be used from other
    // static initializers too.
    static Mutex mutex;
    return mutex;
}

IMPLEMENT_OBJECT_CLASS(AudioManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

// The kit system, script buffers and effect wrappers are given back in ReleaseOnMainThread, so
// nothing is torn down here.
AudioManager::~AudioManager() = default;

// Needs the manager to be in the table, since the pointer is dereferenced unchecked. Code that may
// run before or after the manager's lifetime should use GetAudioManagerPtr and test for null.
AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GetManagerFromTable(kManagerAudioManager));
}
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromTable(kManagerAudioManager));
}

// Names and order are both part of the stored data, including the names with spaces, so renaming
// or moving a line changes what existing data loads as. The Align calls pad after the string and
// after the two bools and belong to that layout as well.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}

// Sets the stored settings to their defaults and forgets both devices. A running kit and the
// m_Active values are not touched; a changed setting takes effect at the next ApplySettings.
void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin = "";
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_CurrentDevice = FMOD_GUID{};
    m_PreferredDevice = FMOD_GUID{};
}

// Forces loaded settings into the ranges the rest of the code expects; InitOutput calls it again
// before using them. For example, 300 real voices become 255 and a volume of 1.5 becomes 1. Zero
// stays valid for sample rate and buffer size, where it selects the kit's own value.
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    auto clampF = [](float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; };
    auto clampI = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
    m_Volume = clampF(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = clampF(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = clampF(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = clampI(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = clampI(m_SampleRate, 0, 96000);
    m_DSPBufferSize = clampI(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = clampI(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = clampI(m_RealVoiceCount, 1, 255);
}

// Returns true on success, so set-up steps can be chained with || and stop at the first failure. A
// failure is logged, and its code and text are kept in m_LastErrorCode and m_LastErrorString; a
// later success does not clear them.
bool AudioManager::InitCheck(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastErrorCode = result;
    ReportMessageFormat(kLogModeError, 0, __LINE__, "%s%s", message, m_LastErrorString);
    return false;
}

// Used both for the first start and for a restart. On a restart m_FMODSystem still exists, closed
// but not released, so creation is skipped and the rest is built anew.
bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;
    EngineString level = GetCommandLineArgumentValue("fmoddebuglevel");
    // A missing argument gives level 0, and so does text that does not start with a number,
    // because atoi returns 0 for it.
    FMOD::Debug_SetLevel(unsigned(level.empty() ? 0 : std::atoi(level.c_str())));
    if (m_FMODSystem == nullptr)
    {
        // The memory callbacks must be in place before the first kit object exists; otherwise a
        // block could be allocated by one allocator and freed by another. This is why the call
        // sits in the branch that creates the system.
        FMOD::Memory_Initialize(nullptr, 0, AudioKitAlloc, AudioKitRealloc, AudioKitFree, FMOD_MEMORY_ALL);
        if (!InitCheck(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(AudioKitFileOpen, AudioKitFileClose, AudioKitFileRead, AudioKitFileSeek,
                                    nullptr, nullptr, -1);
    }
    unsigned version = 0;
    AUDIO_MANAGER_REPORT(m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    if (!InitOutput())
    {
        // CloseFMOD copes with a system that was only partly set up, because it checks groups,
        // master DSP and sound manager for null. It has to run before release, which ends the life
        // of the system it closes.
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        m_DisableAudio = true; // audio stays off from now on
        return false;
    }
    if (!InitCheck(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES),
                   "FMOD failed to initialize ... ") ||
        !InitCheck(m_FMODSystem->setCallback(SystemCallback), "FMOD failed to setup system callbacks ... ") ||
        !InitCheck(m_FMODSystem->set3DRolloffCallback(RolloffCallback),
                   "FMOD failed to setup channel callbacks ... ") ||
        !InitCheck(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                   "FMOD failed to setup channel groups ... "))
        return false;

    int rate = 0;
    unsigned bufferLength = 0;
    unsigned hi = 0, lo = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
    // The clock comes in two 32-bit halves: hi = 1 and lo = 5 make 4294967301. It is stored before
    // the master DSP joins the graph, because the DSP then keeps adding to this starting value.
    m_FMODSystem->getDSPClock(&hi, &lo);
    __atomic_store_n(&g_DSPClock.sampleRate, uint32_t(rate), __ATOMIC_RELAXED);
    __atomic_store_n(&g_DSPClock.dspBufferLength, uint32_t(bufferLength), __ATOMIC_RELAXED);
    __atomic_store_n(&g_DSPClock.dspTick, uint64_t(hi) << 32 | lo, __ATOMIC_RELAXED);

    // The master DSP is an ordinary native effect built from a definition filled in by hand.
    // Sitting on the master group, it is processed with the final mix and so sees each block once.
    NativeAudioEffectDefinition master{};
    master.structSize = 136;
    master.parameterStructSize = 64;
    std::strcpy(master.name, "MasterDSP");
    master.process = MasterDSPProcessThunk;
    AudioEffectWrapper* wrapper = AudioEffectWrapper::Create(master);
    m_MasterDSP = wrapper->Instantiate(m_FMODSystem, &g_DSPClock, nullptr, nullptr);
    wrapper->Release(); // the DSP's state keeps its own reference
    if (m_MasterDSP != nullptr)
        AUDIO_MANAGER_REPORT(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                             "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    // Builds two branches under the master group, one for sounds with listener effects and one
    // without. In each, the UseVol group is a child of the IgnoreVol group: the global volume set
    // on the child leaves the parent's own sounds alone, while an effect on the parent also covers
    // the child's sounds.
    const char* const kGroupStep = "FMOD failed to setup channel groups ... ";
    if (!InitCheck(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume),
                   kGroupStep) ||
        !InitCheck(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kGroupStep) ||
        !InitCheck(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                   kGroupStep) ||
        !InitCheck(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume),
                   kGroupStep) ||
        !InitCheck(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kGroupStep) ||
        !InitCheck(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kGroupStep) ||
        !InitCheck(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kGroupStep) ||
        !InitCheck(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kGroupStep))
        return false;
    // Has to follow the master DSP and the groups, because it walks the DSP graph they form.
    RerouteReverbs();
    // Records the speaker mode that was asked for, not the one InitOutput may have lowered it to.
    // With a setting of 6 on a driver of mode 2, keeping 2 here would make ApplySettings see a
    // difference and restart the kit each time it ran.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_ActiveVirtualizeEffects = m_VirtualizeEffects;
    m_SoundManager = TavroNew<SoundManager>(kMemAudio, m_FMODSystem);
    return true;
}

// Chooses the output and sets speaker mode, buffers, mix format and voice counts. The kit accepts
// these only before init, which is why init comes last and why changing one of them later takes a
// full restart.
bool AudioManager::InitOutput()
{
    CheckConsistency();
    int drivers = 0;
    if (!InitCheck(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // With no sound device the kit runs on its silent output, so playback logic and the DSP clock
    // still work.
    if (drivers == 0 && !InitCheck(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND),
                                   "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    if (drivers > 0 &&
        !InitCheck(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                   "FMOD failed to get driver capabilities ... "))
        return false;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_ActiveVirtualizeEffects = m_VirtualizeEffects;
    // Lowers the mode to what the driver reports: a setting of 6 on a driver of mode 2 gives 2.
    // Mode 7 is exempt and is passed to the kit as it is.
    if (int(m_DriverSpeakerMode) < m_ActiveSpeakerMode && m_ActiveSpeakerMode != 7)
        m_ActiveSpeakerMode = int(m_DriverSpeakerMode);
    if (m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE(m_ActiveSpeakerMode)) != FMOD_OK)
    {
        WarningString(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
            "stereo.");
        if (!InitCheck(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO),
                       "FMOD failed to set speaker mode ... "))
            return false;
    }
    // Remembers the kit's own buffer length once, before the first setDSPBufferSize replaces it.
    // Without this, going from a setting of 256 back to 0 would pick up 256 as the default.
    if (m_DefaultDSPBufferLength == 0)
        m_FMODSystem->getDSPBufferSize(&m_DefaultDSPBufferLength, nullptr);
    int bufferCount = 0;
    // Just the length is configurable; the number of buffers is read and passed back unchanged.
    if (!InitCheck(m_FMODSystem->getDSPBufferSize(nullptr, &bufferCount),
                   "FMOD failed to get number of DSP buffers"))
        return false;
    unsigned length = m_DSPBufferSize != 0 ? unsigned(m_DSPBufferSize) : m_DefaultDSPBufferLength;
    if (!InitCheck(m_FMODSystem->setDSPBufferSize(length, bufferCount),
                   "FMOD failed to set DSP Buffer size ... "))
        return false;
    int currentRate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    // Format and resampler are read first so that the call below changes the rate without
    // disturbing them. The values set above stand in if the query fails.
    m_FMODSystem->getSoftwareFormat(&currentRate, &format, nullptr, nullptr, &resampler, nullptr);
    FMOD_RESULT result = m_FMODSystem->setSoftwareFormat(
        m_ActiveSampleRate != 0 ? m_ActiveSampleRate : currentRate, format, 0, 8, resampler);
    // A rate the kit rejects is not fatal: the call is repeated with the rate it already had.
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(currentRate, format, 0, 8, resampler);
    if (!InitCheck(result, "FMOD failed to get driver capabilities ... "))
        return false;
    // Real voices are the ones mixed at the same time, while the virtual count given to init
    // limits how many channels may exist. With the defaults, 512 channels can play and 32 of them
    // are mixed.
    if (!InitCheck(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount),
                   "FMOD failed to set software channel count ... "))
        return false;
    // The session category the kit's iOS driver takes: record, solo, ambient.
    PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool recording = settings != nullptr && settings->prepareIosForRecording;
    const bool overrideMusic = settings != nullptr && settings->overrideIPodMusic;
    // Recording takes precedence over the music setting when the category is chosen, but mixing
    // with other apps depends on the music setting alone. Without player settings the result is
    // category 1 with mixing on.
    IosDriverData driverData{recording ? 4 : overrideMusic ? 2 : 1, false, !overrideMusic};
    if (m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, &driverData) != FMOD_OK)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        // A device that cannot be opened leaves the game running silently; the start fails only if
        // the silent output cannot be initialized either.
        m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        if (!InitCheck(m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, &driverData),
                       "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

// Moves the kit's reverb units from beside the master group to a point inside it, so that their
// output passes through the master DSP chain. If a step of the walk fails or finds no unit, the
// graph is left as it is.
void AudioManager::RerouteReverbs()
{
    AUDIO_MANAGER_REPORT(m_FMODSystem->update(), "m_FMODSystem->update()");
    FMOD::DSP *dspMaster = nullptr, *dspMasterParent = nullptr, *dspTarget = nullptr;
    if (AUDIO_MANAGER_REPORT(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster),
                             "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)") != FMOD_OK ||
        dspMaster == nullptr)
        return;
    if (AUDIO_MANAGER_REPORT(dspMaster->getOutput(0, &dspMasterParent, nullptr),
                             "dspMaster->getOutput(0, &dspMasterParent, NULL)") != FMOD_OK ||
        dspMasterParent == nullptr)
        return;
    // The target is found by following the first input twice, starting at the head of the master
    // group. It therefore depends on the order in which DSPs and groups were attached.
    if (AUDIO_MANAGER_REPORT(dspMaster->getInput(0, &dspTarget, nullptr),
                             "dspMaster->getInput(0, &dspTarget, NULL)") != FMOD_OK ||
        dspTarget == nullptr)
        return;
    if (AUDIO_MANAGER_REPORT(dspTarget->getInput(0, &dspTarget, nullptr),
                             "dspTarget->getInput(0, &dspTarget, NULL)") != FMOD_OK ||
        dspTarget == nullptr)
        return;
    int numInputs = 0;
    if (AUDIO_MANAGER_REPORT(dspMasterParent->getNumInputs(&numInputs),
                             "dspMasterParent->getNumInputs(&numInputs)") != FMOD_OK)
        return;
    // Runs from the last input to the first because disconnecting a unit removes it from this
    // list. Going down, the indices still to be visited stay valid: taking out input 2 leaves 0
    // and 1 in place.
    for (int n = numInputs - 1; n >= 0; --n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (AUDIO_MANAGER_REPORT(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr),
                                 "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)") != FMOD_OK)
            continue;
        char namebuf[32] = {};
        AUDIO_MANAGER_REPORT(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr),
                             "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)");
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs but keeps the inputs, so whatever feeds the reverb goes on feeding it
        // at its new place.
        AUDIO_MANAGER_REPORT(dspToBeRerouted->disconnectAll(false, true),
                             "dspToBeRerouted->disconnectAll(false, true)");
        AUDIO_MANAGER_REPORT(dspTarget->addInput(dspToBeRerouted, nullptr),
                             "dspTarget->addInput(dspToBeRerouted, NULL)");
    }
}

// Takes down everything built on the kit but keeps the system object, which ReinitializeFMOD
// reuses and ReleaseOnMainThread releases. The order goes from users to what they use: sources,
// filters, groups, clip sounds, sound manager, then the kit itself.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Bypass flags must be read while the filters still have their DSPs; ReinitializeFMOD puts
    // them back once the kit is up again.
    ForEachCustomFilter([](PravikBehaviour&, AudioCustomFilter& filter) { filter.SaveBypassState(); });
    for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;
         node = m_Sources.Next(node))
        node->GetData()->ReleaseForRebuild();
    for (AudioListNode<AudioManagedListener>* node = m_Listeners.First(); node != nullptr;
         node = m_Listeners.Next(node))
        node->GetData()->ReleaseFilters();
    // The kit frees every DSP it made as it closes; no filter may keep one.
    ForEachCustomFilter([](PravikBehaviour&, AudioCustomFilter& filter) { filter.Release(); });
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                     &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    for (FMOD::ChannelGroup** group : groups)
        if (*group != nullptr)
        {
            (*group)->release();
            *group = nullptr;
        }
    if (m_MasterDSP != nullptr)
    {
        m_MasterDSP->release();
        m_MasterDSP = nullptr;
    }
    // The master group was fetched from the kit, not created here, so the pointer is dropped
    // without a release.
    m_ChannelGroup_FMODMaster = nullptr;
    // Clips give up their sounds before the sound manager is deleted and before the system closes,
    // since both must still exist at that point.
    ForEachObjectOfClass<AudioClip>([](AudioClip& clip) { clip.UnloadSound(); });
    if (m_SoundManager != nullptr)
    {
        TavroDelete(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    m_FMODSystem->close();
}

// Restarts the kit with the current settings and restores what was using it. Without a system it
// does nothing.
void AudioManager::ReinitializeFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD();
    // Clips come first because CloseFMOD unloaded their sounds, which the sources rebuilt next may
    // need. Bypass states are restored last, when sources and listeners have been given their
    // turn.
    ForEachObjectOfClass<AudioClip>([](AudioClip& clip) { clip.ReloadFromStoredData(); });
    for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;
         node = m_Sources.Next(node))
        node->GetData()->RebuildAfterReinitialize();
    for (AudioListNode<AudioManagedListener>* node = m_Listeners.First(); node != nullptr;
         node = m_Listeners.Next(node))
        node->GetData()->ReattachFilters();
    ForEachCustomFilter([](PravikBehaviour&, AudioCustomFilter& filter) { filter.RestoreBypassState(); });
    // The device flag is left alone, so handlers are told of a device change only if one was
    // already waiting to be reported.
    m_ConfigurationChanged = true;
    DispatchConfigurationChanged();
}

void AudioManager::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    ApplySettings();
}

// Brings the kit in line with the settings by the cheapest means that works: a first start, a
// restart, or an update of the sources' effects. Volume, doppler and rolloff can change on a
// running kit and are applied afterwards in each of these cases.
void AudioManager::ApplySettings()
{
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        // Set directly instead of through SetListenerPause, so no paused time is booked for the
        // new system.
        m_ListenerPause = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    else if (m_ActiveSpeakerMode != m_DefaultSpeakerMode || m_ActiveSampleRate != m_SampleRate ||
             m_ActiveDSPBufferSize != m_DSPBufferSize || m_ActiveVirtualVoiceCount != m_VirtualVoiceCount ||
             m_ActiveRealVoiceCount != m_RealVoiceCount)
    {
        ReinitializeFMOD();
        // A restart that could not open an output releases the system, so the pointer has to be
        // tested again.
        if (m_FMODSystem == nullptr)
            return;
    }
    else if (m_ActiveVirtualizeEffects != m_VirtualizeEffects)
    {
        // Needs no restart. It is not checked after one either, because InitFMOD has by then
        // recorded the new value as active.
        for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;
             node = m_Sources.Next(node))
            node->GetData()->UpdateEffectActivity(true);
        m_ActiveVirtualizeEffects = m_VirtualizeEffects;
    }
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        AUDIO_MANAGER_REPORT(m_ChannelGroup_FX_UseVolume->setVolume(m_Volume),
                             "m_ChannelGroup_FX_UseVolume->setVolume(m_Volume)");
    // The volume goes to the two UseVol groups alone; sounds placed directly in the IgnoreVol
    // groups keep their level.
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        AUDIO_MANAGER_REPORT(m_ChannelGroup_NoFX_UseVolume->setVolume(m_Volume),
                             "m_ChannelGroup_NoFX_UseVolume->setVolume(m_Volume)");
    AUDIO_MANAGER_REPORT(m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale),
                         "m_FMODSystem->set3DSettings(m_DopplerFactor, 1, m_RolloffScale)");
}

// Pending starts are dropped first, so none can begin during shutdown. The source and listener
// lists are emptied after CloseFMOD because it walks them to release channels and filters.
void AudioManager::ReleaseOnMainThread()
{
    m_PendingStarts.Clear();
    CloseFMOD();
    m_Sources.Clear();
    m_Listeners.Clear();
    if (m_FMODSystem != nullptr)
    {
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    if (m_ScriptBuffers != nullptr)
    {
        TavroDelete(m_ScriptBuffers, kMemAudio);
        m_ScriptBuffers = nullptr;
    }
    // Drops the reference this manager holds on each wrapper, taken when GetEffectWrappers created
    // it.
    for (AudioEffectWrapper* wrapper : m_EffectWrappers)
        wrapper->Release();
    m_EffectWrappers.clear();
    m_EffectWrapperAlive.clear();
    Super::ReleaseOnMainThread();
}

// Runs once per frame. Starts come first so a new source is updated in the same frame, and
// listeners come before sources so that sources work with this frame's ear position. The kit is
// ticked after both and acts on what they set.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    StartPendingSources();
    for (AudioListNode<AudioManagedListener>* node = m_Listeners.First(); node != nullptr;
         node = m_Listeners.Next(node))
        node->GetData()->Update();
    for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;)
    {
        // The next node is fetched before the call because a source may take itself out of the
        // list while updating, for example when it finishes.
        AudioListNode<AudioManagedSource>* next = m_Sources.Next(node);
        node->GetData()->Update();
        node = next;
    }
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    __atomic_store_n(&g_DSPClock.sampleRate, uint32_t(rate), __ATOMIC_RELAXED);
    uint32_t flags = __atomic_load_n(&g_DSPClock.flags, __ATOMIC_RELAXED);
    // Bit 0 is set on each update, bit 1 follows the player pause, and other bits are kept: flags
    // of 4 become 5, or 7 while the player is paused. A listener pause does not show here.
    flags = (flags | 1u) & ~2u;
    if (m_PlayerPause)
        flags |= 2u;
    __atomic_store_n(&g_DSPClock.flags, flags, __ATOMIC_RELAXED);
    AUDIO_MANAGER_REPORT(m_FMODSystem->update(), "m_FMODSystem->update()");
    // SystemCallback just raises this flag, so the kit is torn down here, after its own update has
    // returned, and not from inside one of its callbacks.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReinitializeFMOD();
    }
    DispatchConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    for (AudioListNode<AudioManagedListener>* node = m_Listeners.First(); node != nullptr;
         node = m_Listeners.Next(node))
        node->GetData()->FixedUpdate();
    for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;
         node = m_Sources.Next(node))
        node->GetData()->FixedUpdate();
}

void AudioManager::StartPendingSources()
{
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Takes the first node until the list is empty; the loop ends because each pass removes the
    // node it took.
    while (AudioListNode<AudioManagedSource>* node = m_PendingStarts.First())
    {
        AudioManagedSource* source = node->GetData();
        const double value = source->m_PendingStartValue;
        // The sign selects the meaning: positive is an absolute time in seconds, negative a delay,
        // and zero starts without a schedule. At 48000 Hz with 24000 paused ticks, 2.0 gives tick
        // 96000 + 24000 = 120000, while -0.5 gives the current clock + 24000.
        if (value != 0.0)
        {
            // Absolute times leave out the paused spans; delays count from now.
            uint64_t tick = value > 0.0 ? uint64_t(value * double(rate)) + m_PausedDSPTicks
                                        : GetDSPClock() + uint64_t(-value * double(rate));
            source->ScheduleStart(tick);
        }
        node->RemoveFromList();
        // From here the source is updated with the others. Its position and pause state are set at
        // once, so it does not play its first block with stale values or run on through a pause.
        m_Sources.PushBack(source->m_SourceNode);
        source->Update3D();
        source->UpdatePauseState();
    }
}

void AudioManager::SetListenerPause(bool pause)
{
    if (m_ListenerPause == pause)
        return;
    m_ListenerPause = pause;
    UpdatePauseBookkeeping();
}

void AudioManager::SetPlayerPause(bool pause)
{
    if (m_PlayerPause == pause)
        return;
    m_PlayerPause = pause;
    UpdatePauseBookkeeping();
}

// A player pause holds every sound; a listener pause spares the sources that ask to ignore it.
bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    return m_PlayerPause || (m_ListenerPause && !ignoreListenerPause);
}

// Measures how long audio has been paused, counting overlapping player and listener pauses as one
// span. If the listener pauses at tick 1000, the player at 1500, and they resume at 2000 and 3000,
// the total grows by 2000. StartPendingSources adds that total to absolute start times.
void AudioManager::UpdatePauseBookkeeping()
{
    if (m_FMODSystem == nullptr)
        return;
    const bool paused = m_PlayerPause || m_ListenerPause;
    // A start tick of zero means that no pause is being timed, so a second kind of pause does not
    // move the start of the span.
    if (paused && m_PauseStartTick == 0)
        m_PauseStartTick = GetDSPClock();
    else if (!paused && m_PauseStartTick != 0)
    {
        m_PausedDSPTicks += GetDSPClock() - m_PauseStartTick;
        m_PauseStartTick = 0;
    }
    for (AudioListNode<AudioManagedSource>* node = m_Sources.First(); node != nullptr;
         node = m_Sources.Next(node))
        node->GetData()->UpdatePauseState();
}

// Reads the kit's own clock, not the tick counted by the master DSP. Returns 0 when there is no
// system.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned hi = 0, lo = 0;
    m_FMODSystem->getDSPClock(&hi, &lo);
    return uint64_t(hi) << 32 | lo;
}

// Writes the kit's listener 0 whoever calls, so with several listeners the latest call stands.
void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                  const Vector3f& up)
{
    if (m_FMODSystem == nullptr)
        return;
    FMOD_VECTOR p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z};
    FMOD_VECTOR f{forward.x, forward.y, forward.z}, u{up.x, up.y, up.z};
    AUDIO_MANAGER_REPORT(m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u),
                         "m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
}

int AudioManager::GetNumOutputDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int numDrivers = 0;
    AUDIO_MANAGER_REPORT(m_FMODSystem->getNumDrivers(&numDrivers),
                         "m_FMODSystem->getNumDrivers (&numDrivers)");
    return numDrivers;
}

// Returns true if the wanted device is in use afterwards. A null identifier selects driver 0 and
// forgets the remembered device, without raising a change notice.
bool AudioManager::SetOutputDevice(const FMOD_GUID* identifier)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (identifier == nullptr)
    {
        m_CurrentDevice = FMOD_GUID{};
        m_FMODSystem->setDriver(0);
        return true;
    }
    int numDrivers = 0, current = 0;
    if (m_FMODSystem->getNumDrivers(&numDrivers) != FMOD_OK || m_FMODSystem->getDriver(&current) != FMOD_OK)
        return false;
    char name[64];
    FMOD_GUID guid{};
    // Already on this device: nothing is switched and the change flags stay as they are, so
    // callers that need a notice raise it themselves.
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), &guid) == FMOD_OK &&
        SameDevice(guid, *identifier))
        return true;
    // Driver indices can shift as devices come and go, so the device is looked up by its GUID each
    // time.
    for (int driver = 0; driver < numDrivers; ++driver)
    {
        if (m_FMODSystem->getDriverInfo(driver, name, sizeof(name), &guid) != FMOD_OK ||
            !SameDevice(guid, *identifier))
            continue;
        FMOD_RESULT result = m_FMODSystem->setDriver(driver);
        if (result == FMOD_OK)
        {
            m_ConfigurationChanged = true;
            m_DeviceWasChanged = true;
            m_CurrentDevice = *identifier;
            return true;
        }
        // The device exists but cannot be opened, so the previous driver is selected again and the
        // search ends. After other errors the loop tries the remaining drivers.
        if (result == FMOD_ERR_OUTPUT_INIT)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::SetPreferredOutputDevice(const FMOD_GUID* identifier)
{
    m_PreferredDevice = identifier != nullptr ? *identifier : FMOD_GUID{};
}

// The list links through a node inside the source and does not own it, so a source must be removed
// before it is destroyed. The same holds for the pending starts and the listeners below.
void AudioManager::AddSource(AudioManagedSource& source)
{
    m_Sources.PushBack(source.m_SourceNode);
}
void AudioManager::RemoveSource(AudioManagedSource& source)
{
    source.m_SourceNode.RemoveFromList();
}
// The source waits here until StartPendingSources, at the next Update, reads the value and moves
// it to m_Sources.
void AudioManager::AddPendingStart(AudioManagedSource& source, double startValue)
{
    source.m_PendingStartValue = startValue;
    m_PendingStarts.PushBack(source.m_PendingStartNode);
}
void AudioManager::RemovePendingStart(AudioManagedSource& source)
{
    source.m_PendingStartNode.RemoveFromList();
}
void AudioManager::AddListener(AudioManagedListener& listener)
{
    m_Listeners.PushBack(listener.m_ListenerNode);
}
void AudioManager::RemoveListener(AudioManagedListener& listener)
{
    listener.m_ListenerNode.RemoveFromList();
}
AudioManagedListener* AudioManager::GetActiveListener() const
{
    // Listeners are appended as they are added, so the last node is the newest one. When it is
    // removed, the one added before it takes over.
    AudioListNode<AudioManagedListener>* last = m_Listeners.Last();
    return last != nullptr ? last->GetData() : nullptr;
}

// The handler is kept by pointer and not owned, so it must outlive its registration. Passing null
// restores the do-nothing object.
void AudioManager::SetConfigurationChangeHandler(IAudioConfigurationChanges* handler)
{
    g_ConfigurationChanges = handler != nullptr ? handler : &g_NoConfigurationChanges;
}

void AudioManager::MarkConfigurationChanged(bool deviceWasChanged)
{
    m_ConfigurationChanged = true;
    // Once a device change is noted it stays noted until the next dispatch, even if later calls
    // pass false.
    m_DeviceWasChanged = m_DeviceWasChanged || deviceWasChanged;
}

void AudioManager::DispatchConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    const bool deviceWasChanged = m_DeviceWasChanged;
    // Both flags are cleared before the handlers run, so a change made by a handler raises them
    // anew instead of being wiped out afterwards.
    m_ConfigurationChanged = false;
    m_DeviceWasChanged = false;
    // A handler that restarts the kit gets back here through ReinitializeFMOD. The outer call sees
    // depth 0 and a nested one depth 1, and both notify; at depth 2 the error is logged instead,
    // which ends the recursion.
    const int depth = m_ConfigurationChangedDepth++;
    if (depth <= 1)
    {
        AudioCallbacks::Get().audioConfigurationChanged.Invoke();
        g_ConfigurationChanges->ConfigurationChanged(deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore "
                    "the calls have "
                    "been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationChangedDepth;
}

FMOD_RESULT AudioManager::SystemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*,
                                         void* data2)
{
    if (int(type) == 7)
        return data2 != nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    int numDrivers = 0;
    FMOD_RESULT result = system->getNumDrivers(&numDrivers);
    if (result != FMOD_OK)
        return result;
    if (numDrivers == 0)
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return FMOD_OK;
    // Looks for the device in use among the changed list. If it cannot be selected, a full reset
    // is requested for the next Update.
    if (manager->SetOutputDevice(&manager->m_CurrentDevice))
    {
        // Needed although SetOutputDevice sets these flags on a switch: it also returns true,
        // without setting them, when the device was already current.
        manager->m_ConfigurationChanged = true;
        manager->m_DeviceWasChanged = true;
    }
    else
    {
        ReportMessageFormat(
            kLogModeWarningWithPosition, 0, __LINE__,
            "Default audio device was changed, but the audio system failed to initialize it (%s). "
            "Attempting to reset sound system.",
            FMOD_ErrorString(result));
        manager->m_ResetRequested = true;
    }
    return FMOD_OK;
}

// Replaces the kit's distance curve: the distance passed in is ignored and the source's own
// attenuation is returned. Channels that cannot be traced to a source, and sources with a
// spatializer, get 1, which is no attenuation.
float AudioManager::RolloffCallback(FMOD::Channel* channel, float)
{
    SoundUserDataGeneric* userData = nullptr;
    // The tag shows that the user data belongs to a SoundChannelInstance; without that check the
    // cast below could misread another kind of owner.
    if (channel->getUserData(reinterpret_cast<void**>(&userData)) != FMOD_OK || userData == nullptr ||
        userData->tag != GetSoundChannelUserDataTag() || userData->owner == nullptr)
        return 1.0f;
    SoundChannelOwner* source = static_cast<SoundChannelInstance*>(userData->owner)->m_Source;
    if (source == nullptr || source->HasSpatializer())
        return 1.0f;
    return source->GetAttenuation();
}

// Brings the wrapper list in line with the effects the plugins currently define and returns it.
// The manager keeps ownership, and a later call may release wrappers or reorder the array. When
// audio is disabled the result is null with a count of 0.
AudioEffectWrapper** AudioManager::GetEffectWrappers(int& count)
{
    count = 0;
    if (m_DisableAudio)
        return nullptr;
    // Room is reserved up front so that the array stays put in memory while it grows to 1024
    // wrappers.
    if (m_EffectWrappers.capacity() < 1024)
        m_EffectWrappers.reserve(1024);
    m_EffectWrapperAlive.assign(m_EffectWrappers.size(), false);
    IAudioPluginDefinitions& plugins = GetAudioPluginDefinitions();
    const int pluginCount = plugins.GetPluginCount();
    for (int plugin = 0; plugin < pluginCount; ++plugin)
    {
        NativeAudioEffectDefinition** definitions = nullptr;
        const int definitionCount = plugins.GetDefinitions(plugin, &definitions);
        for (int d = 0; d < definitionCount; ++d)
        {
            if (definitions == nullptr || definitions[d] == nullptr)
                continue;
            bool known = false;
            // Wrappers are matched by the first 32 characters of the name alone, so two
            // definitions with the same name share one wrapper.
            for (size_t w = 0; w < m_EffectWrappers.size(); ++w)
                if (std::strncmp(m_EffectWrappers[w]->GetName(), definitions[d]->name, 32) == 0)
                {
                    m_EffectWrapperAlive[w] = true;
                    known = true;
                }
            if (!known)
            {
                m_EffectWrappers.push_back(AudioEffectWrapper::Create(*definitions[d]));
                // Both arrays grow together, since the sweep below uses one index for both.
                m_EffectWrapperAlive.push_back(true);
            }
        }
    }
    // Releases wrappers whose definition is gone and fills each gap with the last entry. Going
    // backwards means that the entry moved in has already been checked: with A, B, C and B gone, C
    // is passed first, then takes B's place, leaving A, C.
    for (size_t w = m_EffectWrappers.size(); w-- > 0;)
        if (!m_EffectWrapperAlive[w])
        {
            m_EffectWrappers[w]->Release();
            m_EffectWrappers[w] = m_EffectWrappers.back();
            m_EffectWrapperAlive[w] = m_EffectWrapperAlive.back();
            m_EffectWrappers.pop_back();
            m_EffectWrapperAlive.pop_back();
        }
    count = int(m_EffectWrappers.size());
    return m_EffectWrappers.data();
}

AudioEffectWrapper* AudioManager::FindSpatializerWrapper()
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    int count = 0;
    // Refreshes the list before searching. When audio is disabled the count is 0, so the null
    // array is not read.
    AudioEffectWrapper** wrappers = GetEffectWrappers(count);
    for (int i = 0; i < count; ++i)
        if (wrappers[i]->IsSpatializer() &&
            std::strcmp(wrappers[i]->GetName(), m_SpatializerPlugin.c_str()) == 0)
            return wrappers[i];
    return nullptr;
}

// Creates the buffers on first use. The set-up callback is registered once per process, even if
// the manager is made again, and stays harmless because AllocateScriptBuffers returns when there
// are no buffers.
AudioScriptBuffers& AudioManager::GetScriptBuffers()
{
    if (m_ScriptBuffers == nullptr)
    {
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            RegisterScriptingClassSetupCallbacks(&ReallocateScriptBuffers, nullptr);
        }
        m_ScriptBuffers = TavroNew<AudioScriptBuffers>(kMemAudio);
        AllocateScriptBuffers();
    }
    return *m_ScriptBuffers;
}

void AudioManager::AllocateScriptBuffers()
{
    if (m_ScriptBuffers == nullptr || m_DisableAudio)
        return;
    // The shared filter array fits the kit's largest block: a DSP buffer of
    // the most channels it mixes.
    unsigned length = 1024;
    // Values for when the kit is not running: 1024 frames times the larger of 2 and 8 channels
    // makes 8192 samples.
    int outputs = 2, inputs = 8;
    if (m_FMODSystem != nullptr)
    {
        m_FMODSystem->getDSPBufferSize(&length, nullptr);
        m_FMODSystem->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    }
    m_ScriptBuffers->Allocate(length * unsigned(std::max(std::max(outputs, inputs), 1)));
}

// Returns 1 if the object or one of its ancestors has a Rigidbody, since such an object is moved
// by physics, and 2 otherwise. A null object also gives 2.
int AudioManager::GetAutomaticUpdateMode(GameObject* gameObject)
{
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    for (; transform != nullptr; transform = transform->GetParent())
        if (transform->GetGameObjectPtr() != nullptr &&
            transform->GetGameObject().QueryComponent<Rigidbody>())
            return 1;
    return 2;
}
