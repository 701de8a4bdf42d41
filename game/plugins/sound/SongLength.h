#pragma once
// What the playlist sequencer asks every frame of a song: whether the song on
// a source has at most a given number of seconds left, read as
// (samples - position) / frequency in floats, 0 without a clip. A clip's
// sample count and rate are fixed once it has them (a clip still loading
// reports 0 and is asked again), so only the source's clip and position are
// read each time; and for one clip and one number of seconds the float test
// is a bound on the samples left, found once, which the frames compare with
// instead of dividing.
#include <cstdint>
#include <limits>

#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/audio/AudioSource.h"

namespace SoundDeck
{

class SongLength
{
public:
    // The float test itself, which AtMost answers as.
    static bool LeftAtMost(int32_t samplesLeft, int32_t frequency, float seconds)
    {
        return float(samplesLeft) / float(frequency) <= seconds;
    }

    // The most samples left for which LeftAtMost holds (it holds for every
    // count up to it: the quotient never falls as the count grows), or false
    // where it holds for none. The rate is above 0.
    static bool LargestLeft(int32_t frequency, float seconds, int32_t& largest)
    {
        constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
        constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
        if (!LeftAtMost(kLeast, frequency, seconds))
            return false;
        if (LeftAtMost(kMost, frequency, seconds))
        {
            largest = kMost;
            return true;
        }
        int64_t holds = kLeast;
        int64_t fails = kMost;
        while (fails - holds > 1)
        {
            const int64_t middle = holds + (fails - holds) / 2;
            if (LeftAtMost(int32_t(middle), frequency, seconds))
                holds = middle;
            else
                fails = middle;
        }
        largest = int32_t(holds);
        return true;
    }

    bool AtMost(TavroEngine::AudioSource* source, float seconds)
    {
        using TavroEngine::Object;
        TavroEngine::AudioClip* clip = Object::op_Implicit(source) ? source->get_clip() : nullptr;
        if (!Object::op_Implicit(clip))
            return 0.0f <= seconds;
        return AtMost(clip, source->get_timeSamples(), seconds);
    }

    // The same of a source whose clip (not null) and position are read already.
    bool AtMost(TavroEngine::AudioClip* clip, int32_t position, float seconds)
    {
        using TavroEngine::Object;
        if (!Object::op_Implicit(clip))
            return 0.0f <= seconds;
        if (clip != m_Clip || m_Samples <= 0 || m_Frequency <= 0)
        {
            m_Clip = clip;
            m_Samples = clip->get_samples();
            m_Frequency = clip->get_frequency();
            m_BoundKnown = false;
        }
        const int32_t left = m_Samples - position;
        if (m_Frequency <= 0)
            return LeftAtMost(left, m_Frequency, seconds);
        // The same bits, the same bound (a NaN never equals itself: found again).
        if (!m_BoundKnown || seconds != m_BoundSeconds)
        {
            m_BoundSeconds = seconds;
            m_AnyLeft = LargestLeft(m_Frequency, seconds, m_LargestLeft);
            m_BoundKnown = true;
        }
        return m_AnyLeft && left <= m_LargestLeft;
    }

private:
    TavroEngine::AudioClip* m_Clip = nullptr; // held by the routine's frame: never a new clip at its address
    int32_t m_Samples = 0;
    int32_t m_Frequency = 0;
    float m_BoundSeconds = 0.0f;
    int32_t m_LargestLeft = 0;
    bool m_AnyLeft = false;
    bool m_BoundKnown = false;
};

} // namespace SoundDeck
