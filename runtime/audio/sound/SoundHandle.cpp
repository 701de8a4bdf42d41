/*
 * Keeps FMOD sounds alive through counted handles, follows their opening and starts voices on
 * them. Handles and the Instance itself share one counted block, so a count of 1 means no handle
 * is left and the sound can go to the manager for disposal. UpdateLoadState polls the kit until a
 * sound is loaded or failed; CreateChannel plays a loaded sound at once and parks the voice on a
 * deferred list otherwise. The closing part, reached through the handle's arrow operator, answers
 * queries and copies samples in and out. Those copies lock the sound, convert between float and
 * its PCM format, and unlock it again.
 */
#include "runtime/audio/sound/SoundHandle.h"

#include <cmath>
#include <cstring>

#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/MainThreadCheck.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
const char* const kSoundManagerFile = "Runtime/Audio/sound/SoundManager";
#define SOUND_HANDLE_REPORT(result, text) ReportKitCall((result), kSoundManagerFile, __LINE__, text)

// Float to a signed integer of bits bits: scaled, clamped into range (a
// full-scale 1.0 becomes the largest value, not the smallest), NaN to 0.
int32_t SoundHandleQuantize(float value, float scale, int32_t maximum)
{
    // Has to come first: every comparison with NaN is false, so it would slip past both limits and
    // reach an integer cast that is undefined for it.
    if (std::isnan(value))
        return 0;
    float scaled = value * scale;
    // With scale 32768 and maximum 32767, 1.0 scales to 32768 and is held at 32767, while -1.0
    // scales to exactly -32768 and takes the lower limit. In between the cast drops the fraction,
    // so 1.6 becomes 1 and -1.6 becomes -1.
    if (scaled >= float(maximum))
        return maximum;
    if (scaled <= -float(maximum) - 1.0f)
        return -maximum - 1;
    return int32_t(scaled);
}
} // namespace

// Handle ---------------------------------------------------------------------

SoundHandle::SoundHandle(Instance* instance) : m_Data(instance != nullptr ? instance->m_SharedData : nullptr)
{
    // An instance whose shared block has already been detached yields an empty handle, so there is
    // nothing to count.
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    MainThreadCheck("SoundHandle &SoundHandle::operator=(const SoundHandle &)");
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    // If this was the last handle to the old sound, it may be disposed of inside this call.
    LetGo();
    m_Data = other.m_Data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    // The thread check applies only to handles that hold something; an empty one may be destroyed
    // on any thread.
    if (m_Data != nullptr)
    {
        MainThreadCheck("SoundHandle::~SoundHandle()");
        LetGo();
    }
}

// Drops this handle's reference and lets the instance decide whether it is still needed. If the
// sound was disposed of earlier the target is null, and only the count on the shared block goes
// down.
void SoundHandle::LetGo()
{
    if (m_Data == nullptr)
        return;
    // Read before Release, which may free the block when this was its last reference. m_Data is
    // cleared before that too, so code reached from here finds the handle already empty.
    Instance* instance = m_Data->GetTarget();
    Instance::SharedData* data = m_Data;
    m_Data = nullptr;
    data->Release();
    // The instance still holds its own reference, so it outlives this call.
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    // An empty handle has nothing to let go on any thread: a clip whose
    // sound was unloaded on the main thread is destroyed on the batch
    // deletion thread after a scene load.
    if (m_Data == nullptr)
        return;
    MainThreadCheck("void SoundHandle::Release()");
    LetGo();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    MainThreadCheck("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    // Passes the handle itself, not a copy: the instance may repoint it to a sibling that was
    // opened to carry this voice.
    return instance->CreateChannel(*this, paused);
}

int SoundHandle::GetLoadState() const
{
    // Works on an empty handle and on one whose sound is gone, giving kLoadStateNone for both. The
    // arrow operator returns null in those cases, so its GetLoadState cannot be used there.
    Instance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : kLoadStateNone;
}

SoundHandleAPI* SoundHandle::operator->() const
{
    MainThreadCheck("SoundHandleAPI *SoundHandle::operator->() const");
    return GetInstance();
}

// Instance -------------------------------------------------------------------

namespace SoundHandleDetail
{
Instance::Instance(FMOD_MODE mode, ISampleClip* clip, int loadState)
    : m_LoadState(loadState), m_Mode(mode), m_Clip(clip)
{
    m_UserData = SoundUserDataGeneric{GetSoundInstanceUserDataTag(), this, GetSoundInstanceUserDataText()};
    // The new block counts the instance's own reference from the start, which is why
    // ReleaseIfNotReferenced compares with 1 and not with 0.
    m_SharedData = SharedData::Create(this, kMemAudio);
}

// Takes the sound apart from the voices inward. Voices go first, because they play m_Sound and
// their end callbacks still look this instance up through their handles. Then handles are cut off,
// the sibling ring is closed and the kit sound is released.
Instance::~Instance()
{
    MainThreadCheck("SoundHandle::Instance::~Instance()");
    // Set before any voice is stopped, so code that reacts to a voice ending and asks for a new
    // one is refused by CreateChannel.
    m_Disposed = true;
    // Takes the first node afresh on each pass, since stopping or deleting a voice removes its
    // node from the list. Each pass gets rid of one voice by one of two routes.
    while (AudioListNode<SoundChannelInstance>* first = m_Channels.First())
    {
        SoundChannelInstance* voice = first->GetData();
        if (!voice->m_StoppedWhileDeferred)
            voice->Stop(); // the end callback deletes it
        // A voice the kit never had (or stopped while it waited) goes directly.
        if (m_Channels.First() == first)
            TavroDelete(voice, kMemAudio);
    }
    if (m_SharedData != nullptr)
    {
        m_SharedData->DetachTarget();
        m_SharedData = nullptr;
    }
    LeaveSiblingRing();
    // A sub-sound belongs to its container, and releasing the container frees it too, so m_Sound
    // is released by itself only when no container is held.
    if (m_FSB != nullptr)
        SOUND_HANDLE_REPORT(m_FSB->release(), "m_FSB->release()");
    else if (m_Sound != nullptr)
        SOUND_HANDLE_REPORT(m_Sound->release(), "m_Sound->release()");
    m_ManagerNode.RemoveFromList();
}

int32_t Instance::ClipInstanceID() const
{
    return m_Clip != nullptr ? m_Clip->GetClipInstanceID() : 0;
}

// Inserts other right after this instance in a circular list. With a ring A, B, calling
// A.LinkSibling(C) gives A, C, B and back to A.
void Instance::LinkSibling(Instance* other)
{
    // Without this, the neighbours in other's former ring would go on pointing at it.
    other->LeaveSiblingRing();
    other->m_SiblingNext = m_SiblingNext;
    other->m_SiblingPrev = this;
    // Must run before the next line overwrites m_SiblingNext, the only way from here to the old
    // neighbour.
    m_SiblingNext->m_SiblingPrev = other;
    m_SiblingNext = other;
}

// Joins the two neighbours and leaves this instance as a ring of one, linked to itself. A second
// call therefore changes nothing, which matters because Dispose and the destructor both make it.
void Instance::LeaveSiblingRing()
{
    m_SiblingPrev->m_SiblingNext = m_SiblingNext;
    m_SiblingNext->m_SiblingPrev = m_SiblingPrev;
    m_SiblingPrev = m_SiblingNext = this;
}

void Instance::Dispose()
{
    MainThreadCheck("void SoundHandle::Instance::Dispose()");
    // Holds an extra reference, so voices that drop their handles during the loop cannot bring the
    // count down to 1 and start a second disposal from within this one.
    SoundHandle self(this);
    for (AudioListNode<SoundChannelInstance>* node = m_Channels.First(); node != nullptr;)
    {
        // Fetched before Stop, because the end callback may delete the voice together with the
        // node it contains.
        AudioListNode<SoundChannelInstance>* next = m_Channels.Next(node);
        node->GetData()->Stop();
        node = next;
    }
    if (m_SharedData != nullptr)
    {
        // From here on every handle to this sound resolves to null. That includes self, whose
        // destructor then no longer reaches this instance after DisposeSound has taken it.
        m_SharedData->DetachTarget();
        m_SharedData = nullptr;
    }
    LeaveSiblingRing();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

void Instance::ReleaseIfNotReferenced()
{
    MainThreadCheck("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    // A null block means disposal is already under way. Any count other than 1 means a handle is
    // still out, whether held by a clip, a voice or other code.
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() != 1)
        return;
    // A sound that is still opening stays even with no handle left; only loaded and failed ones
    // are given up here.
    if (m_LoadState != SoundHandle::kLoadStateLoaded && m_LoadState != SoundHandle::kLoadStateFailed)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// Moves the load state on by at most one step per call. A container goes from opening to its
// sub-sound opening and then to loaded, or straight to loaded if it has no sub-sound to offer; a
// kit error state leads to failed. In any other state the call changes nothing.
void Instance::UpdateLoadState()
{
    MainThreadCheck("void SoundHandle::Instance::UpdateLoadState()");
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    if (m_LoadState == SoundHandle::kLoadStateSoundOpening)
    {
        // A failed query is not taken as a failed load: the state stays as it is and the next call
        // asks again.
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            SOUND_HANDLE_REPORT(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            m_LoadState = SoundHandle::kLoadStateLoaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = SoundHandle::kLoadStateFailed;
    }
    else if (m_LoadState == SoundHandle::kLoadStateContainerOpening)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            // Even if the sub-sound is ready at once, its open state is first looked at on the
            // next call, which also attaches the user data.
            m_Sound = GetFSBSubSound(m_FSB, m_SubSoundIndex);
            if (m_Sound != nullptr)
                m_LoadState = SoundHandle::kLoadStateSoundOpening;
            else
            {
                // The container itself is the sound; it carries the user data
                // from its creation.
                m_Sound = m_FSB;
                // Moves ownership over to m_Sound, so the destructor releases the sound once,
                // through its second branch.
                m_FSB = nullptr;
                m_LoadState = SoundHandle::kLoadStateLoaded;
            }
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = SoundHandle::kLoadStateFailed;
    }
}

// Starts a voice, with three possible outcomes: a voice with a kit channel, a deferred voice
// waiting on this or a sibling instance, or an empty SoundChannel when nothing can be played.
// Callers have to tell them apart, since a deferred voice is not null yet does not report itself
// as playing.
SoundChannel Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    MainThreadCheck("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == SoundHandle::kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorStringObject("Error: Trying to play disposed sound!\n", ClipInstanceID());
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();
    // Such a sound carries one voice at a time. While that voice exists, a further one gets its
    // own instance, opened from the same resource, sub-sound, mode and flags.
    if ((m_Flags & SoundHandle::kFlagOneVoicePerInstance) && !m_Channels.IsEmpty())
    {
        SoundHandle fresh = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip);
        Instance* other = fresh.GetInstance();
        if (other == nullptr)
            return SoundChannel();
        // Puts the new instance into this one's ring before its state is looked at; Dispose takes
        // it out again if opening failed.
        LinkSibling(other);
        if (other->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            other->Dispose();
            return SoundChannel();
        }
        // Switches the caller's handle to the sibling. This instance survives losing that
        // reference, because the voices on m_Channels hold handles of their own and keep the count
        // above 1 while this method is still running.
        handle = fresh;
        if (other->m_LoadState == SoundHandle::kLoadStateLoaded)
            return other->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        other->m_DeferredChannels.PushBack(channel.Get()->m_DeferredNode);
        // A waiting voice goes on this list as well, so the sibling already counts as occupied for
        // the next request and its destructor finds the voice.
        other->m_Channels.PushBack(channel.Get()->m_InstanceNode);
        return channel;
    }
    if (m_LoadState == SoundHandle::kLoadStateLoaded)
    {
        SoundChannel channel = SoundChannel::Create(handle, paused);
        SoundChannelInstance* voice = channel.Get();
        FMOD::Channel* fmodChannel = nullptr;
        // Started paused, so no sample is heard before SetFMODChannel has applied the buffered
        // values; that call then sets the pause state the caller asked for.
        FMOD_RESULT result = manager->GetSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &fmodChannel);
        if (result == FMOD_OK && fmodChannel != nullptr)
        {
            voice->SetFMODChannel(fmodChannel);
            m_Channels.PushBack(voice->m_InstanceNode);
            return channel;
        }
        if (result == FMOD_ERR_CHANNEL_ALLOC)
        {
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", ClipInstanceID());
            // Without a channel there will be no end callback, so the voice has to be deleted
            // here. Its destructor takes it off the manager's list.
            TavroDelete(voice, kMemAudio);
            return SoundChannel();
        }
        if (result == FMOD_ERR_NOTREADY)
        {
            ReportMessageFormat(kLogModeWarningWithPosition, ClipInstanceID(), __LINE__,
                                "Streaming system overload -- deferring playback. FMOD Error: %s",
                                FMOD_ErrorString(result));
            // The voice keeps its buffered parameters and waits on both lists, just like a voice
            // whose sound is still opening.
            m_DeferredChannels.PushBack(voice->m_DeferredNode);
            m_Channels.PushBack(voice->m_InstanceNode);
            return channel;
        }
        ReportMessageFormat(kLogModeError, ClipInstanceID(), __LINE__,
                            "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
        TavroDelete(voice, kMemAudio);
        return SoundChannel();
    }
    // The sound is still opening. The voice exists from now on, so the caller can set volume,
    // position and the rest, and those values wait in its buffer.
    SoundChannel channel = SoundChannel::Create(handle, paused);
    m_DeferredChannels.PushBack(channel.Get()->m_DeferredNode);
    m_Channels.PushBack(channel.Get()->m_InstanceNode);
    return channel;
}
} // namespace SoundHandleDetail

// Query and data face ----------------------------------------------------------

namespace
{
// An unchecked downcast: it holds only for objects that really are an Instance, which is what the
// arrow operator of SoundHandle returns. Null stays null.
const SoundHandle::Instance* AsInstance(const SoundHandleAPI* api)
{
    return static_cast<const SoundHandle::Instance*>(api);
}
} // namespace

int SoundHandleAPI::GetLoadState() const
{
    MainThreadCheck("int SoundHandleAPI::GetLoadState() const");
    return AsInstance(this)->m_LoadState;
}

// Length in sample frames, so one second of 44100 Hz stereo counts 44100, not 88200. It is 0 until
// the sound is loaded, which a caller cannot tell from an empty sound without asking for the load
// state.
unsigned SoundHandleAPI::GetLengthPCM() const
{
    MainThreadCheck("unsigned int SoundHandleAPI::GetLengthPCM() const");
    const SoundHandle::Instance* instance = AsInstance(this);
    unsigned length = 0;
    if (instance->m_LoadState != SoundHandle::kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0;
    SOUND_HANDLE_REPORT(instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM),
                        "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)");
    return length;
}

int SoundHandleAPI::GetNumChannels() const
{
    MainThreadCheck("int SoundHandleAPI::GetNumChannels() const");
    const SoundHandle::Instance* instance = AsInstance(this);
    int channels = 0;
    if (instance->m_LoadState != SoundHandle::kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0;
    SOUND_HANDLE_REPORT(instance->m_Sound->getFormat(nullptr, nullptr, &channels, nullptr),
                        "instance->m_Sound->getFormat(NULL, NULL, &channels, NULL)");
    return channels;
}

// The sound's default playback rate, unaffected by the pitch of its voices. It reads 0 until the
// sound is loaded, so check it before dividing by it.
float SoundHandleAPI::GetFrequency() const
{
    MainThreadCheck("float SoundHandleAPI::GetFrequency() const");
    const SoundHandle::Instance* instance = AsInstance(this);
    float frequency = 0.0f;
    if (instance->m_LoadState != SoundHandle::kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0.0f;
    SOUND_HANDLE_REPORT(instance->m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr),
                        "instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)");
    return frequency;
}

namespace
{
// The shared first steps of GetData and SetData; false when the data cannot
// be reached. Leaves the locked pieces in the out arguments.
struct LockedSamples
{
    // A lock may come back in two pieces when the range wraps past the end of the sound; ptr2
    // stays null when one piece is enough. len1 and len2 are bytes.
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    unsigned len1 = 0, len2 = 0;
    int bytesPerSample = 0;
    int channels = 0;
    // The size asked for, kept so that GetData can compare it with what the lock returned.
    unsigned lengthBytes = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
};

// Count and offset are in frames, and the caller's float array holds count times channels values.
// Count is cut down in place if it exceeds the clip. After true the sound is locked and the caller
// has to unlock it; after false nothing is left locked.
bool LockSoundSamples(const SoundHandle::Instance* instance, unsigned& count, unsigned offset, bool writing,
                      LockedSamples& locked)
{
    if (instance == nullptr || instance->m_Sound == nullptr)
        return false;
    const int32_t clipID = instance->ClipInstanceID();
    // A stream does not hold its whole content in memory, so there is no sample range to lock.
    if (instance->m_Mode & FMOD_CREATESTREAM)
    {
        ErrorStringObject(
            writing
                ? "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create "
                  "and no PCM read callback was provided, the 'stream' argument must be false. For a "
                  "disk-based AudioClip changing the load type to DecompressOnLoad on the AudioClip "
                  "will allow modification of the data."
                : "Cannot get data from streamed samples. If the AudioClip was created via "
                  "AudioClip.Create and no PCM read callback was provided, the 'stream' argument must "
                  "be false. For a disk-based AudioClip changing the load type to DecompressOnLoad on "
                  "the AudioClip will allow modification of the data.",
            clipID);
        return false;
    }
    int bits = 0;
    SOUND_HANDLE_REPORT(instance->m_Sound->getFormat(nullptr, &locked.format, &locked.channels, &bits),
                        "instance->m_Sound->getFormat(NULL, &format, &numChannels, &bitsPerSample)");
    // Lets through just the four formats the converters below handle. Their default case copies
    // four bytes as a float, so 32-bit integer PCM has to be turned away here too.
    if (locked.format != FMOD_SOUND_FORMAT_PCM8 && locked.format != FMOD_SOUND_FORMAT_PCM16 &&
        locked.format != FMOD_SOUND_FORMAT_PCM24 && locked.format != FMOD_SOUND_FORMAT_PCMFLOAT)
    {
        ErrorStringObject(
            writing ? "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on "
                      "the AudioClip will fix this."
                    : "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on "
                      "the AudioClip will fix this.",
            clipID);
        return false;
    }
    unsigned clipSampleCount = 0;
    SOUND_HANDLE_REPORT(instance->m_Sound->getLength(&clipSampleCount, FMOD_TIMEUNIT_PCM),
                        "instance->m_Sound->getLength(&clipSampleCount, FMOD_TIMEUNIT_PCM)");
    const char* name = instance->m_Clip != nullptr ? instance->m_Clip->GetClipName() : "";
    // Compares count with the whole clip and ignores offset. In a clip of 1000 frames, 200 frames
    // from offset 900 pass unchanged; the lock then returns the last 100 frames as one piece and
    // the first 100 as the other.
    if (clipSampleCount < count)
    {
        if (writing)
            ReportMessageFormat(kLogModeWarningWithPosition, clipID, __LINE__,
                                "Data too long to fit the audioclip: %s. %i sample(s) discarded", name,
                                int(count - clipSampleCount));
        else
            ReportMessageFormat(kLogModeWarningWithPosition, clipID, __LINE__,
                                "Data longer than the AudioClip: %s. %i sample(s) copied", name,
                                int(clipSampleCount));
        count = clipSampleCount;
    }
    locked.bytesPerSample = bits / 8;
    // Worked out in 64 bits, since the product can exceed what the kit's unsigned arguments hold:
    // 600,000,000 stereo frames of 4 bytes are 4,800,000,000 bytes, which the check below rejects.
    // An ordinary case: offset 1000 in 16-bit stereo is byte 4000.
    uint64_t offsetBytes = uint64_t(locked.channels) * offset * locked.bytesPerSample;
    uint64_t lengthBytes = uint64_t(locked.channels) * count * locked.bytesPerSample;
    // A sample size of zero is refused as well, because the converters divide by it.
    if (offsetBytes > 0xFFFFFFFFu || lengthBytes > 0xFFFFFFFFu || locked.bytesPerSample == 0)
        return false;
    locked.lengthBytes = unsigned(lengthBytes);
    FMOD_RESULT result = instance->m_Sound->lock(unsigned(offsetBytes), unsigned(lengthBytes), &locked.ptr1,
                                                 &locked.ptr2, &locked.len1, &locked.len2);
    if (result != FMOD_OK)
    {
        SOUND_HANDLE_REPORT(
            result, "result = instance->m_Sound->lock(offsetBytes, lengthBytes, &ptr1, &ptr2, &len1, &len2)");
        return false;
    }
    return true;
}

void ReadSamplePiece(const uint8_t* from, unsigned bytes, int bytesPerSample, FMOD_SOUND_FORMAT format,
                     float* to)
{
    // Counts single samples, not frames: channels are interleaved and pass through in order.
    // Leftover bytes that make no full sample are ignored.
    const unsigned count = bytes / unsigned(bytesPerSample);
    for (unsigned i = 0; i < count; ++i)
    {
        const uint8_t* p = from + size_t(i) * bytesPerSample;
        switch (format)
        {
        case FMOD_SOUND_FORMAT_PCM8:
            // Signed 8-bit: -128 becomes -1.0 and 127 becomes 0.9921875, so full scale is reached
            // only on the negative side.
            to[i] = float(int8_t(p[0])) * 0.0078125f;
            break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            int16_t v;
            std::memcpy(&v, p, 2);
            to[i] = float(v) * (1.0f / 32768.0f);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM24:
        {
            // Places the three little-endian bytes at the top of a 32-bit word, so the shift back
            // down extends the sign. Bytes 00 00 80 form 0x80000000, shift to -8388608 and give
            // -1.0; FF FF FF gives -1.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            to[i] = float(v) * (1.0f / 8388608.0f);
            break;
        }
        default:
            std::memcpy(&to[i], p, 4);
            break;
        }
    }
}

// The reverse of ReadSamplePiece with the same scales, so integer samples that are read and
// written back unchanged keep their exact values. Integer formats clamp out-of-range input, while
// the float format stores it as it is.
void WriteSamplePiece(const float* from, unsigned bytes, int bytesPerSample, FMOD_SOUND_FORMAT format,
                      uint8_t* to)
{
    const unsigned count = bytes / unsigned(bytesPerSample);
    for (unsigned i = 0; i < count; ++i)
    {
        uint8_t* p = to + size_t(i) * bytesPerSample;
        switch (format)
        {
        case FMOD_SOUND_FORMAT_PCM8:
            p[0] = uint8_t(int8_t(SoundHandleQuantize(from[i], 128.0f, 127)));
            break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            int16_t v = int16_t(SoundHandleQuantize(from[i], 32768.0f, 32767));
            std::memcpy(p, &v, 2);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM24:
        {
            int32_t v = SoundHandleQuantize(from[i], 8388608.0f, 8388607);
            // Lowest byte first, the order ReadSamplePiece puts them together in.
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            break;
        }
        default:
            std::memcpy(p, &from[i], 4);
            break;
        }
    }
}
} // namespace

bool SoundHandleAPI::GetData(float* data, unsigned count, unsigned offset) const
{
    MainThreadCheck("bool SoundHandleAPI::GetData(float *, unsigned int, unsigned int) const");
    const SoundHandle::Instance* instance = AsInstance(this);
    LockedSamples locked;
    // Count is this method's own copy, so a request longer than the clip is shortened without the
    // caller learning of it except through the warning. The rest of its array is left untouched.
    if (!LockSoundSamples(instance, count, offset, false, locked))
        return false;
    bool copied = true;
    // Two pieces larger than the request would overrun the caller's array, so nothing is copied;
    // the sound is still unlocked below.
    if (locked.ptr2 != nullptr && locked.len1 + locked.len2 > locked.lengthBytes)
    {
        ReportMessageFormat(kLogModeWarningWithPosition, instance->ClipInstanceID(), __LINE__,
                            "Array can not hold the number of samples (%d)",
                            int(locked.len1 + locked.len2 - locked.lengthBytes));
        copied = false; // nothing was copied, so the read did not succeed
    }
    else
    {
        ReadSamplePiece(static_cast<const uint8_t*>(locked.ptr1), locked.len1, locked.bytesPerSample,
                        locked.format, data);
        // The second piece continues where the first one ended in the float array: 400 bytes of
        // 16-bit samples fill 200 floats, so it starts at data + 200.
        if (locked.ptr2 != nullptr)
            ReadSamplePiece(static_cast<const uint8_t*>(locked.ptr2), locked.len2, locked.bytesPerSample,
                            locked.format, data + locked.len1 / unsigned(locked.bytesPerSample));
    }
    SOUND_HANDLE_REPORT(instance->m_Sound->unlock(locked.ptr1, locked.ptr2, locked.len1, locked.len2),
                        "instance->m_Sound->unlock(ptr1, ptr2, len1, len2)");
    return copied;
}

bool SoundHandleAPI::SetData(const float* data, unsigned count, unsigned offset)
{
    MainThreadCheck("bool SoundHandleAPI::SetData(const float *, unsigned int, unsigned int)");
    const SoundHandle::Instance* instance = AsInstance(this);
    LockedSamples locked;
    if (!LockSoundSamples(instance, count, offset, true, locked))
        return false;
    // How much is written follows from the locked lengths, not from count directly, so samples
    // beyond the clip's length are never read from data.
    WriteSamplePiece(data, locked.len1, locked.bytesPerSample, locked.format,
                     static_cast<uint8_t*>(locked.ptr1));
    if (locked.ptr2 != nullptr)
        WriteSamplePiece(data + locked.len1 / unsigned(locked.bytesPerSample), locked.len2,
                         locked.bytesPerSample, locked.format, static_cast<uint8_t*>(locked.ptr2));
    // Hands the changed bytes back to the kit and ends the lock. Pointers and lengths have to be
    // the ones the lock returned.
    SOUND_HANDLE_REPORT(instance->m_Sound->unlock(locked.ptr1, locked.ptr2, locked.len1, locked.len2),
                        "instance->m_Sound->unlock(ptr1, ptr2, len1, len2)");
    return true;
}
