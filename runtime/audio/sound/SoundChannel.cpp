/*
 * Carries one playback from the moment it is asked for until FMOD reports its end, whether or not
 * FMOD has supplied a channel yet. Setters store their value in m_Buffer; without a channel they
 * also raise a pending bit, and SetFMODChannel flushes those bits once a channel arrives. Volume,
 * pitch and pause have no bits: they are recomputed from plain members after the flush. A voice
 * with a channel is deleted by FMODChannelCallback, so Stop merely asks FMOD to end it.
 * SoundChannel, at the bottom, is the weak reference handed to callers, which must expect it to
 * turn null. No lock guards any of this, so the main-thread checks are what keep the state
 * consistent.
 */
#include "runtime/audio/sound/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/MainThreadCheck.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
const char* const kSoundChannelFile = "Runtime/Audio/sound/SoundChannel";

// Passes the FMOD result through, so a setter can report and return in one statement. The result
// argument is usually the kit call itself and must be evaluated just once. __LINE__ expands to the
// line of the use, not of this definition.
#define SOUND_CHANNEL_REPORT(result, text) ReportKitCall((result), kSoundChannelFile, __LINE__, text)
} // namespace

// Parameter buffer -----------------------------------------------------------

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    // One flag covers both pending and pendingDelay. Setters that clear a bit leave it raised, so
    // it can be true with no bits left; the tests below then simply find nothing to send.
    if (!anyPending)
        return;
    anyPending = false;
    if (pending & kMute)
    {
        SOUND_CHANNEL_REPORT(channel->setMute(mute), "channel->setMute(mute)");
        pending &= uint16_t(~kMute);
    }
    if (pending & kLoop)
    {
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        pending &= uint16_t(~kLoop);
    }
    if (pending & kPositionPCM)
    {
        SOUND_CHANNEL_REPORT(channel->setPosition(positionPCM, FMOD_TIMEUNIT_PCM),
                             "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
        pending &= uint16_t(~kPositionPCM);
    }
    if (pending & kChannelGroup)
    {
        SOUND_CHANNEL_REPORT(channel->setChannelGroup(channelGroup), "channel->setChannelGroup(group)");
        pending &= uint16_t(~kChannelGroup);
    }
    if (pending & kPriority)
    {
        SOUND_CHANNEL_REPORT(channel->setPriority(priority), "channel->setPriority(priority)");
        pending &= uint16_t(~kPriority);
    }
    if (pending & kReverb)
    {
        SOUND_CHANNEL_REPORT(channel->setReverbProperties(&reverb),
                             "channel->setReverbProperties(&reverbproperties)");
        pending &= uint16_t(~kReverb);
    }
    // Indexed by delay type in step with the loop below. Slot 0 is null because the loop starts at
    // FMOD_DELAYTYPE_DSPCLOCK_START, so that slot is not read.
    static const char* const kDelayTexts[FMOD_DELAYTYPE_MAX] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
    };
    for (int type = FMOD_DELAYTYPE_DSPCLOCK_START; type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++type)
    {
        // Each type owns two neighbouring bits: type 1 has 0x04 and 0x08, type 2 has 0x10 and
        // 0x20, type 3 has 0x40 and 0x80. Either one sends both words, since the kit takes the
        // high and low half of the clock in a single call.
        const uint16_t bits = uint16_t(DelayHiBit(type) | DelayLoBit(type));
        if (pendingDelay & bits)
        {
            SOUND_CHANNEL_REPORT(channel->setDelay(FMOD_DELAYTYPE(type), delayHi[type], delayLo[type]),
                                 kDelayTexts[type]);
            pendingDelay &= uint16_t(~bits);
        }
    }
    if (pending & kPan)
    {
        SOUND_CHANNEL_REPORT(channel->setPan(pan), "channel->setPan(pan)");
        pending &= uint16_t(~kPan);
    }
    // A velocity waits for a position to travel with.
    if (pending & kPosition3D)
    {
        // The velocity goes along even if its own bit is clear: it is the last one given, or zero
        // from the constructor's fill. That is why both bits are cleared together.
        SOUND_CHANNEL_REPORT(channel->set3DAttributes(&position, &velocity),
                             "channel->set3DAttributes(&pos, &vel)");
        pending &= uint16_t(~(kPosition3D | kVelocity3D));
    }
    if (pending & kDopplerLevel)
    {
        SOUND_CHANNEL_REPORT(channel->set3DDopplerLevel(dopplerLevel),
                             "channel->set3DDopplerLevel(dopplerlevel)");
        pending &= uint16_t(~kDopplerLevel);
    }
    if (pending & (kMinDistance | kMaxDistance))
    {
        // The kit takes the pair in one call, so either bit sends both distances and clears both
        // bits.
        SOUND_CHANNEL_REPORT(channel->set3DMinMaxDistance(minDistance, maxDistance),
                             "channel->set3DMinMaxDistance(minDist, maxDist)");
        pending &= uint16_t(~(kMinDistance | kMaxDistance));
    }
    if (pending & kPanLevel3D)
    {
        SOUND_CHANNEL_REPORT(channel->set3DPanLevel(panLevel), "channel->set3DPanLevel(panlevel)");
        pending &= uint16_t(~kPanLevel3D);
    }
    if (pending & kSpread3D)
    {
        SOUND_CHANNEL_REPORT(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
        pending &= uint16_t(~kSpread3D);
    }
}

// Voice --------------------------------------------------------------------

SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_Handle(handle), m_Paused(paused)
{
    MainThreadCheck("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // ParameterBuffer has no initialisers of its own. The zero fill clears all pending bits and
    // gives the getters defined answers on a fresh voice: GetPositionPCM yields 0 and getDelay
    // yields 0 for both halves.
    std::memset(static_cast<void*>(&m_Buffer), 0, sizeof(m_Buffer));
    // The FMOD channel is later given the address of this member, and the callback finds the voice
    // through its owner field. The voice therefore must not move in memory while a channel refers
    // to it.
    m_UserData = SoundUserDataGeneric{GetSoundChannelUserDataTag(), this, GetSoundChannelUserDataText()};
    // SoundChannel's constructor reads this block through GetSharedData, so it has to exist before
    // any weak reference to the voice is made.
    m_SharedData = SharedData::Create(this, kMemAudio);
    if (SoundManager* manager = GetSoundManager())
        manager->m_Channels.PushBack(m_ManagerNode);
}

// Runs from the end callback, or from a direct delete when the voice has no channel. The source is
// told first, while the voice is still whole, then the voice leaves its three lists, then weak
// references turn null. The handle goes last because letting it go may dispose of the sound, and
// the sound's destructor walks the very list this voice must already have left.
SoundChannelInstance::~SoundChannelInstance()
{
    MainThreadCheck("SoundChannelInstance::~SoundChannelInstance()");
    if (m_Source != nullptr)
    {
        SoundChannelOwner* source = m_Source;
        // Cleared before the call, so if the source stops this voice again from inside
        // OnChannelEnded it is not notified a second time.
        m_Source = nullptr;
        source->OnChannelEnded(this);
    }
    m_InstanceNode.RemoveFromList();
    m_DeferredNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    m_SharedData->DetachTarget();
    m_SharedData = nullptr;
    m_Handle.Release();
}

// The pending rule of every buffered setter: without a channel the value
// waits; with one its bit is cleared and the kit is called.
#define BUFFERED_SET(bit, assign, call, text)                                                                \
    MainThreadCheck(__PRETTY_FUNCTION__);                                                                    \
    assign;                                                                                                  \
    if (m_FMODChannel == nullptr)                                                                            \
    {                                                                                                        \
        m_Buffer.pending |= uint16_t(bit);                                                                   \
        m_Buffer.anyPending = true;                                                                          \
        return FMOD_OK;                                                                                      \
    }                                                                                                        \
    m_Buffer.pending &= uint16_t(~(bit));                                                                    \
    return SOUND_CHANNEL_REPORT(call, text)

// Either pointer may be null, which leaves that half of the buffer unchanged. Only the halves
// given are marked pending or cleared, so a position set earlier survives a later call that
// carries just a velocity.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    MainThreadCheck(
        "FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    uint16_t bits = 0;
    if (pos != nullptr)
    {
        m_Buffer.position = *pos;
        bits |= ParameterBuffer::kPosition3D;
    }
    if (vel != nullptr)
    {
        m_Buffer.velocity = *vel;
        bits |= ParameterBuffer::kVelocity3D;
    }
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= bits;
        // Both pointers may be null, leaving bits at 0; the flag then keeps its earlier value
        // instead of being raised for nothing.
        m_Buffer.anyPending = m_Buffer.anyPending || bits != 0;
        return FMOD_OK;
    }
    // These values supersede anything still waiting for the same halves. The pointers then go to
    // the kit as received, null included.
    m_Buffer.pending &= uint16_t(~bits);
    return SOUND_CHANNEL_REPORT(m_FMODChannel->set3DAttributes(pos, vel),
                                "m_FMODChannel->set3DAttributes(pos, vel)");
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float dopplerlevel)
{
    BUFFERED_SET(ParameterBuffer::kDopplerLevel, m_Buffer.dopplerLevel = dopplerlevel,
                 m_FMODChannel->set3DDopplerLevel(dopplerlevel),
                 "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

// Both distances travel as a pair through the buffer and to the kit, so their two bits are always
// set and cleared together here.
FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    m_Buffer.minDistance = minDist;
    m_Buffer.maxDistance = maxDist;
    const uint16_t bits = ParameterBuffer::kMinDistance | ParameterBuffer::kMaxDistance;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= bits;
        m_Buffer.anyPending = true;
        return FMOD_OK;
    }
    m_Buffer.pending &= uint16_t(~bits);
    // The kit takes no negative or NaN minimum and no maximum below it.
    float minimum = minDist > 0.0f ? minDist : 0.0f;
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN maximum becomes the minimum. Traced: (-1, 5) is sent as (0, 5), (10, 4) as
    // (10, 10), and (2, NaN) as (2, 2).
    float maximum = std::max(minimum, maxDist);
    return SOUND_CHANNEL_REPORT(m_FMODChannel->set3DMinMaxDistance(minimum, maximum),
                                "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float panlevel)
{
    // With a channel the level is held to 0 through 1 on its way to the kit, so 1.5 is sent as 1.
    // m_Buffer keeps the value as it was given.
    BUFFERED_SET(ParameterBuffer::kPanLevel3D, m_Buffer.panLevel = panlevel,
                 m_FMODChannel->set3DPanLevel(std::clamp(panlevel, 0.0f, 1.0f)),
                 "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    // With a channel the angle is held to 0 through 360 degrees, so 400 is sent as 360.
    BUFFERED_SET(ParameterBuffer::kSpread3D, m_Buffer.spread = spread,
                 m_FMODChannel->set3DSpread(std::clamp(spread, 0.0f, 360.0f)),
                 "m_FMODChannel->set3DSpread(spread)");
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    // The buffer keeps the bare pointer and takes no ownership. A group set before the channel
    // exists has to stay valid until SetFMODChannel flushes it.
    BUFFERED_SET(ParameterBuffer::kChannelGroup, m_Buffer.channelGroup = group,
                 m_FMODChannel->setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    // Must come before the stores, because delaytype indexes arrays of FMOD_DELAYTYPE_MAX entries.
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Stored even when a channel takes the value at once, because getDelay answers from these
    // arrays and does not ask the kit.
    m_Buffer.delayHi[delaytype] = delayhi;
    m_Buffer.delayLo[delaytype] = delaylo;
    const uint16_t bits =
        uint16_t(ParameterBuffer::DelayHiBit(delaytype) | ParameterBuffer::DelayLoBit(delaytype));
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pendingDelay |= bits;
        m_Buffer.anyPending = true;
        return FMOD_OK;
    }
    m_Buffer.pendingDelay &= uint16_t(~bits);
    return SOUND_CHANNEL_REPORT(m_FMODChannel->setDelay(delaytype, delayhi, delaylo),
                                "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    BUFFERED_SET(ParameterBuffer::kMute, m_Buffer.mute = mute, m_FMODChannel->setMute(mute),
                 "m_FMODChannel->setMute(mute)");
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    BUFFERED_SET(ParameterBuffer::kPan, m_Buffer.pan = pan, m_FMODChannel->setPan(pan),
                 "m_FMODChannel->setPan(pan)");
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    BUFFERED_SET(ParameterBuffer::kPriority, m_Buffer.priority = priority,
                 m_FMODChannel->setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

// Null leaves the stored properties as they were. Without a channel the bit is raised in either
// case, so the flush sends whatever m_Buffer.reverb holds by then.
FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    MainThreadCheck(
        "FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)");
    if (reverbproperties != nullptr)
        m_Buffer.reverb = *reverbproperties;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= ParameterBuffer::kReverb;
        m_Buffer.anyPending = true;
        return FMOD_OK;
    }
    m_Buffer.pending &= uint16_t(~ParameterBuffer::kReverb);
    return SOUND_CHANNEL_REPORT(m_FMODChannel->setReverbProperties(reverbproperties),
                                "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    BUFFERED_SET(ParameterBuffer::kLoop, m_Buffer.loop = loop,
                 m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF),
                 "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned position_pcm)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    // Kept even with a channel present, because Update reads it from here when the seek has to be
    // repeated.
    m_Buffer.positionPCM = position_pcm;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= ParameterBuffer::kPositionPCM;
        m_Buffer.anyPending = true;
        return FMOD_OK;
    }
    // Drops any older seek still waiting, since this position replaces it. The bit comes back
    // below only for FMOD_ERR_NOTREADY. anyPending stays untouched then, because Update tests the
    // position bit directly.
    m_Buffer.pending &= uint16_t(~ParameterBuffer::kPositionPCM);
    FMOD_RESULT result = m_FMODChannel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM);
    // A stream that cannot seek yet takes the position on a later frame.
    if (result == FMOD_ERR_NOTREADY)
        m_Buffer.pending |= ParameterBuffer::kPositionPCM;
    else
        SOUND_CHANNEL_REPORT(result, "result");
    // Other failures have been reported by now and are not passed on, so callers get FMOD_OK from
    // every path of this method.
    return FMOD_OK;
}

// Answers from the buffer alone, with or without a channel. A type that was never set reads as 0
// and 0, and either output pointer may be null if the caller wants just one half.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo)
{
    MainThreadCheck(
        "FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)");
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = m_Buffer.delayHi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Buffer.delayLo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    // A voice still waiting for its channel counts as not playing. IsDeferred is what separates
    // such a voice from one that has nothing left to do.
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    return SOUND_CHANNEL_REPORT(m_FMODChannel->isPlaying(playing), "m_FMODChannel->isPlaying(playing)");
}

FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::isVirtual(bool *)");
    // Without a channel nothing can be heard, so the voice reports itself virtual, the same answer
    // the kit gives for a channel it has no real voice for.
    if (m_FMODChannel == nullptr)
    {
        *isVirtual = true;
        return FMOD_OK;
    }
    return SOUND_CHANNEL_REPORT(m_FMODChannel->isVirtual(isVirtual), "m_FMODChannel->isVirtual(isVirtual)");
}

FMOD_RESULT SoundChannelInstance::GetPositionPCM(unsigned* position_pcm)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::GetPositionPCM(unsigned int *)");
    // Before a channel exists the answer is the position the voice will start from. With one the
    // kit is asked, so while a seek is still waiting for Update this returns the actual position,
    // not the requested one.
    if (m_FMODChannel == nullptr)
    {
        *position_pcm = m_Buffer.positionPCM;
        return FMOD_OK;
    }
    return SOUND_CHANNEL_REPORT(m_FMODChannel->getPosition(position_pcm, FMOD_TIMEUNIT_PCM),
                                "m_FMODChannel->getPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    MainThreadCheck("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    // The caller's struct is filled from the buffer first. Without a channel that is the whole
    // answer; with one, the kit is then handed the same struct and what it writes there wins.
    if (reverbproperties != nullptr)
        *reverbproperties = m_Buffer.reverb;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return SOUND_CHANNEL_REPORT(m_FMODChannel->getReverbProperties(reverbproperties),
                                "m_FMODChannel->getReverbProperties(reverbproperties)");
}

void SoundChannelInstance::UpdateVolume()
{
    MainThreadCheck("void SoundChannelInstance::UpdateVolume()");
    if (m_FMODChannel == nullptr)
        return;
    // The one-shot scale counts only when bit 0 of m_Flags is set. With m_Volume 0.5 and a scale
    // of 0.4 the kit gets 0.2; with the bit clear it gets 0.5. Code that changes any of the three
    // members has to call this for the change to be heard.
    float mixVolume = m_Volume * ((m_Flags & 1) ? m_OneShotVolumeScale : 1.0f);
    SOUND_CHANNEL_REPORT(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    MainThreadCheck("void SoundChannelInstance::UpdatePitch()");
    if (m_FMODChannel == nullptr)
        return;
    // Pitch is a factor on the rate read from the channel in SetFMODChannel: 44100 Hz at pitch 1.5
    // is sent as 66150. The placeholder rate of 1 never gets here, because the method returns
    // earlier while there is no channel.
    SOUND_CHANNEL_REPORT(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency),
                         "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    MainThreadCheck("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel == nullptr)
        return;
    // Channels are started paused by Instance::CreateChannel, so for a voice with m_Paused false
    // this is the call that lets it sound.
    SOUND_CHANNEL_REPORT(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

// Attaches the voice to its channel, and the order counts. User data goes in before the callback,
// which needs it to find the voice. The base frequency is read before the flush, because
// UpdatePitch multiplies by it and changes the channel's rate. Null only detaches: nothing is
// flushed and the pending bits stay.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* fmodchannel)
{
    MainThreadCheck("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = fmodchannel;
    if (fmodchannel == nullptr)
        return;
    SOUND_CHANNEL_REPORT(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    SOUND_CHANNEL_REPORT(fmodchannel->setCallback(FMODChannelCallback),
                         "fmodchannel->setCallback(FMODChannelCallback)");
    SOUND_CHANNEL_REPORT(fmodchannel->getFrequency(&m_BaseFrequency),
                         "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    MainThreadCheck("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    // The pause state comes last of the four, so the channel already has its position, group,
    // volume and pitch when it is released. Effects are re-evaluated afterwards, against a channel
    // that is fully set up.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    if (m_Source != nullptr)
        m_Source->UpdateEffectActivity();
}

// Ends the voice in one of two ways. A deferred voice notifies its source and is flagged, but
// stays on its lists and is not deleted here. A voice with a channel is stopped in the kit, whose
// end callback deletes it, so neither this method nor its caller may touch the voice afterwards.
void SoundChannelInstance::Stop()
{
    MainThreadCheck("void SoundChannelInstance::Stop()");
    if (m_DeferredNode.IsInList())
    {
        if (m_Source != nullptr)
        {
            SoundChannelOwner* source = m_Source;
            m_Source = nullptr;
            source->OnChannelEnded(this);
        }
        // Instance's destructor reads this flag to skip a second Stop and delete the voice
        // directly.
        m_StoppedWhileDeferred = true;
    }
    // The kit answers with the end callback, which deletes this voice.
    if (m_FMODChannel != nullptr)
        SOUND_CHANNEL_REPORT(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Repeats a seek that a stream was not ready for. Any result other than FMOD_OK keeps the bit, so
// the next call tries again with whatever positionPCM holds by then, and nothing is reported in
// between.
void SoundChannelInstance::Update()
{
    MainThreadCheck("void SoundChannelInstance::Update()");
    if (m_FMODChannel == nullptr || !(m_Buffer.pending & ParameterBuffer::kPositionPCM))
        return;
    if (m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.pending &= uint16_t(~ParameterBuffer::kPositionPCM);
}

// Entry point for FMOD's channel events. Two kinds matter: a switch between real and virtual,
// after which the source looks at its effects again, and the end of the channel, which tears the
// voice down. Everything else is answered with FMOD_OK.
FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                                      void*, void*)
{
    MainThreadCheck("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, "
                    "FMOD_CHANNEL_CALLBACKTYPE, void *, void *)");
    SoundChannelInstance* fmodchannel = nullptr;
    (void)fmodchannel;
    SoundUserDataGeneric* userData = nullptr;
    SOUND_CHANNEL_REPORT(channel->getUserData(reinterpret_cast<void**>(&userData)),
                         "fmodchannel->getUserData ((void**)&userData)");
    // The tag tells a voice's record from other user data before owner is cast. Null is normal
    // too: the end branch below clears the user data, so a later event on that channel stops here.
    if (userData == nullptr || userData->tag != GetSoundChannelUserDataTag() || userData->owner == nullptr)
        return FMOD_OK;
    SoundChannelInstance* voice = static_cast<SoundChannelInstance*>(userData->owner);
    if (type == FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE)
    {
        if (voice->m_Source != nullptr)
            voice->m_Source->UpdateEffectActivity();
        return FMOD_OK;
    }
    if (type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    if (voice->m_Source != nullptr)
        voice->m_Source->UpdateEffectActivity();
    SOUND_CHANNEL_REPORT(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    // Cleared before the delete, so anything the destructor sets off, such as OnChannelEnded,
    // finds a voice without a channel and makes no kit calls on the one that has ended.
    voice->m_FMODChannel = nullptr;
    SoundHandle::Instance* instance = voice->m_Handle.GetInstance();
    // Only for streams. This comes before the delete because the voice's own handle still counts
    // as a reference, which keeps the instance alive while the clip lets its handle go.
    // GetInstance is null if the sound was disposed of earlier.
    if (instance != nullptr && (instance->m_Mode & FMOD_CREATESTREAM) && instance->m_Clip != nullptr)
        instance->m_Clip->ReleaseClipStreamHandle(instance);
    // The destructor notifies the source, unlinks the voice and releases its handle, so voice is
    // invalid from here on.
    TavroDelete(voice, kMemAudio);
    return FMOD_OK;
}

// Weak reference -----------------------------------------------------------

SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Pointer(instance != nullptr ? instance->GetSharedData() : nullptr)
{
}

// The result is a weak reference and does not keep the voice alive. The caller has to attach a
// channel, put the voice on an instance's lists or delete it, as Instance::CreateChannel does on
// its various paths.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    return SoundChannel(TavroNew<SoundChannelInstance>(kMemAudio, handle, paused));
}

// Returns null once the voice has been deleted, so test the reference before using it; a voice can
// end between two calls from the same caller.
SoundChannelInstance* SoundChannel::operator->() const
{
    MainThreadCheck("SoundChannelInstance *SoundChannel::operator->() const");
    return m_Pointer.Get();
}
