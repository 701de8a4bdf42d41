#pragma once

#include <cstdint>

#include "runtime/audio/sound/AudioListNode.h"

namespace SoundHandleDetail
{
class Instance;
}

// What sound handles and the sound manager ask of the clip a sound was opened
// for. The audio clip implements it; the sound library only reads through it.
class ISampleClip
{
public:
    virtual ~ISampleClip() = default;
    virtual int32_t GetClipInstanceID() const = 0;
    virtual const char* GetClipName() const = 0;
    // The compression format of the clip's data (7: its loop points skip the
    // decoder's 2112 leading frames).
    virtual int GetCompressionFormat() const = 0;
    virtual float GetLengthSeconds() const = 0;
    virtual int GetClipFrequency() const = 0;
    // A stream voice ended: the clip lets its own handle go when that handle
    // still refers to this same sound instance.
    virtual void ReleaseClipStreamHandle(const SoundHandleDetail::Instance* instance) = 0;
    // Leaving play mode with changed samples.
    virtual bool GetPreloadAudioData() const = 0;
    virtual bool IsClipLoaded() const = 0;
    virtual void ReloadFromStoredData() = 0;
    virtual bool UnloadAudioData() = 0;

    // The sound manager's modified-clip list runs through this link.
    AudioListNode<ISampleClip> m_ModifiedClipNode{this};
};

class SoundChannelInstance;

// What a voice asks of the audio source that plays it. The audio source
// implements it.
class SoundChannelOwner
{
public:
    virtual ~SoundChannelOwner() = default;
    // The voice is ending or was stopped before it got a kit channel.
    virtual void OnChannelEnded(SoundChannelInstance* channel) = 0;
    // Re-evaluates whether the source's effects should run.
    virtual void UpdateEffectActivity() = 0;
    // For the kit's rolloff hook: whether a spatializer attenuates, and the
    // source's own attenuation otherwise.
    virtual bool HasSpatializer() const = 0;
    virtual float GetAttenuation() const = 0;
};
