// Feeds arbitrary bytes to the sound generator as a sounds file and as a wave
// file: each is read or refused with its place, never more. What reads is
// rendered when it is short enough to stay quick.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/soundgen/SoundGen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<soundgen::SoundDef> sounds;
    std::string error;
    if (!soundgen::ParseSounds(text, "fuzz", sounds, error))
    {
        if (error.rfind("fuzz:", 0) != 0 || !sounds.empty())
            abort();
    }
    else
    {
        for (const soundgen::SoundDef& sound : sounds)
        {
            float seconds = sound.length;
            for (const soundgen::Voice& voice : sound.voices)
                seconds += voice.length;
            if (sound.name.empty() || sound.voices.empty() || seconds * float(sound.variants + 1) > 4.0f)
                continue;
            for (const soundgen::Clip& clip : soundgen::Render(sound))
                if (clip.samples.size() > size_t(soundgen::kMaxSeconds * soundgen::kSampleRate) + 1)
                    abort();
        }
    }
    soundgen::WaveFacts facts;
    if (soundgen::ReadWaveFacts(data, size, facts, error) &&
        (facts.channels < 1 || facts.bitsPerSample != 16 || uint64_t(facts.frames) * 2 > size))
        abort();
    return 0;
}
