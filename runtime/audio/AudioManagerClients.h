#pragma once

#include <cstdint>

#include "runtime/audio/sound/AudioListNode.h"

// What the audio manager asks of the audio sources and listeners on its
// lists. The audio source and the audio listener implement them; the manager
// links them through the nodes they carry.
class AudioManagedSource
{
public:
    virtual ~AudioManagedSource() = default;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void Update3D() = 0;
    virtual void UpdatePauseState() = 0;
    // Starts the main channel at tick on the DSP clock (a scheduled start).
    virtual void ScheduleStart(uint64_t tick) = 0;
    // The virtualize-effects setting changed.
    virtual void UpdateEffectActivity(bool force) = 0;
    // Before the kit system closes, and after it was built anew.
    virtual void ReleaseForRebuild() = 0;
    virtual void RebuildAfterReinitialize() = 0;

    AudioListNode<AudioManagedSource> m_SourceNode{this};
    AudioListNode<AudioManagedSource> m_PendingStartNode{this};
    double m_PendingStartValue = 0.0;
};

class AudioManagedListener
{
public:
    virtual ~AudioManagedListener() = default;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void ReleaseFilters() = 0;
    virtual void ReattachFilters() = 0;

    AudioListNode<AudioManagedListener> m_ListenerNode{this};
};
