/*
 * Builds little-endian RIFF waves in memory and plays them through an audio system whose output is
 * pulled by hand, so that a test can look at exact samples. The usual path runs from ConstantPCM16
 * through WaveFile to MemorySound, and Render then mixes whatever the test has started playing.
 * FirstNonZeroFrame tells at which frame of that mix the sound came in.
 */
#pragma once

// Sounds the kit's tests make for themselves, and a manual-output system.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/AudioKitControl.h"

namespace kittest
{
inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A RIFF wave file around the given PCM bytes.
inline std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& pcm, int channels, int rate, int bits,
                                     int tag = 1)
{
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field. The WAVE tag (4), the format chunk (24)
    // and the data chunk's header (8) make 36, so 100 PCM bytes store 136.
    Put(out, uint32_t(36 + pcm.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, uint32_t(tag), 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate * channels * bits / 8), 4);
    Put(out, uint32_t(channels * bits / 8), 2);
    Put(out, uint32_t(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, uint32_t(pcm.size()), 4);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// frames of 16-bit samples, every one equal to value.
inline std::vector<uint8_t> ConstantPCM16(uint32_t frames, int channels, int16_t value)
{
    std::vector<uint8_t> pcm(size_t(frames) * channels * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i)
        std::memcpy(&pcm[i * 2], &value, 2);
    return pcm;
}

inline FMOD_CREATESOUNDEXINFO MemoryInfo(const std::vector<uint8_t>& bytes)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = uint32_t(bytes.size());
    return info;
}

// A system on the manual output at 48 kHz with 1024-frame blocks.
struct ManualSystem
{
    FMOD::System* system = nullptr;
    explicit ManualSystem(int realVoices = 32, int virtualVoices = 64)
    {
        FMOD::System_Create(&system);
        // Output type, format and voice limit have to be set before init, which starts the mixer
        // with them.
        system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
        system->setSoftwareFormat(48000, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR);
        system->setSoftwareChannels(realVoices);
        system->init(virtualVoices, FMOD_INIT_NORMAL, nullptr);
    }
    ~ManualSystem() { system->release(); }
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        audiokit::RenderManual(system, out.data(), frames);
        return out;
    }
    // With FMOD_OPENMEMORY the first argument of createSound is the data itself, not a file name,
    // so info has to carry its length.
    FMOD::Sound* MemorySound(const std::vector<uint8_t>& bytes, FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D)
    {
        FMOD_CREATESOUNDEXINFO info = MemoryInfo(bytes);
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &info,
                            &sound);
        return sound;
    }
};

// Index of the first frame whose left sample is not zero, or -1.
inline long FirstNonZeroFrame(const std::vector<float>& stereo)
{
    // {0, 0, 0, 0.5, 0.5, 0} gives 2: frame 1 sounds only on the right and is passed over.
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f)
            return long(i);
    return -1;
}
} // namespace kittest
