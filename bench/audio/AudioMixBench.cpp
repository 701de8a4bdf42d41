// The kit's manual render of 32 looping 16-bit voices, each with its own
// volume and pan, beside a flat loop that sums the same samples with the same
// gains into a stereo buffer: the mixer's cost over the bare arithmetic.

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/AudioKitControl.h"

namespace
{
// Renders looping voices through the kit's manual output and sums the same samples by hand. The
// setup loop gives each voice its in-memory WAV file, a playing channel, and a decoded copy with
// precomputed left and right gains, so the flat side needs nothing from the kit. Each side moves
// on by one block per call: the kit keeps its own place in the sounds, the flat loop keeps its
// place in position.
constexpr int kVoices = 32;
constexpr unsigned kFrames = 48000;
constexpr unsigned kBlock = 1024;

// Builds a whole mono 16-bit WAV file: 44 bytes of header and 96,000 of samples.
std::vector<uint8_t> VoiceWave(int voice)
{
    std::vector<uint8_t> out;
    // Appends the low n bytes of v, lowest first, as WAV wants them: put(48000, 4) gives 80 BB 00
    // 00 in hex.
    auto put = [&](uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first eight bytes: 36 + 96,000 for a file of 96,044.
    put(36 + kFrames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(48000, 4);
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(kFrames * 2, 4);
    // A sawtooth from -10000 to 9999 whose step is voice + 3, so no two voices are alike. The
    // largest product, 47999 * 34, is far inside int.
    for (unsigned i = 0; i < kFrames; ++i)
        put(uint32_t(int16_t((int(i) * (voice + 3)) % 20000 - 10000)), 2);
    return out;
}

void MixBesideFlatLoop(benchmark::State& state)
{
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // The output rate equals the files' rate, which lets the flat loop step one sample per frame.
    // These settings must precede init.
    system->setSoftwareFormat(48000, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR);
    system->setDSPBufferSize(kBlock, 4);
    system->setSoftwareChannels(kVoices);
    system->init(64, FMOD_INIT_NORMAL, nullptr);

    std::vector<std::vector<uint8_t>> files;
    std::vector<FMOD::Sound*> sounds;
    std::vector<std::vector<int16_t>> samples(kVoices);
    std::vector<float> left(kVoices), right(kVoices);
    for (int v = 0; v < kVoices; ++v)
    {
        // Growing the outer vector moves the inner ones but keeps their buffers, so pointers
        // already given to createSound stay good.
        files.push_back(VoiceWave(v));
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(files.back().size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(files.back().data()),
                            FMOD_OPENMEMORY | FMOD_LOOP_NORMAL | FMOD_2D, &info, &sound);
        sounds.push_back(sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        float volume = 0.5f + 0.01f * float(v), pan = -1.0f + 2.0f * float(v) / float(kVoices - 1);
        channel->setVolume(volume);
        channel->setPan(pan);
        // The same gains as the mixer's constant-power pan of a mono voice.
        float angle = (pan + 1.0f) * 0.78539816f;
        // Voice 0 has pan -1 and angle 0, all left; voice 31 has pan 1 and a quarter turn, all
        // right. The last factor brings 16-bit samples to -1 to 1.
        left[size_t(v)] = std::cos(angle) * volume * (1.0f / 32768.0f);
        right[size_t(v)] = std::sin(angle) * volume * (1.0f / 32768.0f);
        samples[size_t(v)].resize(kFrames);
        std::memcpy(samples[size_t(v)].data(), files.back().data() + 44, kFrames * 2);
    }
    std::vector<float> mixed(kBlock * 2), flat(kBlock * 2);
    unsigned position = 0;
    auto render = [&]
    {
        audiokit::RenderManual(system, mixed.data(), kBlock);
        benchmark::DoNotOptimize(mixed.data());
    };
    auto flatLoop = [&]
    {
        // The voices add into the buffer, so it has to start from silence.
        std::fill(flat.begin(), flat.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const int16_t* s = samples[size_t(v)].data();
            const float gl = left[size_t(v)], gr = right[size_t(v)];
            // Every voice starts at the shared position, which moves only after the last one. The
            // wrap can fall inside a block: the 47th starts at 47,104 and ends at 128.
            unsigned p = position;
            for (unsigned i = 0; i < kBlock; ++i)
            {
                float x = float(s[p]);
                flat[2 * i] += x * gl;
                flat[2 * i + 1] += x * gr;
                if (++p == kFrames)
                    p = 0;
            }
        }
        position = (position + kBlock) % kFrames;
        benchmark::DoNotOptimize(flat.data());
    };
    RunBeside(state, 8, 8, "flat_ns", render, flatLoop);
    state.SetItemsProcessed(state.iterations() * kBlock * 8);
    for (FMOD::Sound* sound : sounds)
        sound->release();
    system->release();
}

const BenchRatio kRatios[] = {
    {"manual render of 32 voices vs flat loop", "MixBesideFlatLoop/manual_time", "flat_ns", 1.5,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(MixBesideFlatLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
