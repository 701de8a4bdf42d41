#pragma once
// The sample game's sound generator: clips described as tones, notes and
// noise under envelopes (content/game/sounds/*.sound), rendered into 16-bit
// mono wave files at build time.
//
// A sounds file, one statement a line ("#" at the start of a word starts a
// comment, so that sharp notes such as "C#4" keep theirs):
//
//   sound coin                 a clip of that name (letters, digits, "_", "-")
//   variants 4 2               makes coin_1 .. coin_4 instead, the k-th pitched
//                              (k - 1) x 2 semitones up, each with noise of its own
//   length 0.5                 the clip's length in seconds (else where its
//                              last voice ends)
//   tone square from 880 to 1320 at 0 for 0.12 gain 0.4 attack 0.005 release 0.05
//                              a wave (sine, square, triangle, saw) gliding from
//                              one frequency to another (Hz; "to" is optional)
//   noise at 0 for 0.2 gain 0.3 tint 0.6 release 0.15
//                              white noise, "tint" (0..1) low-passing it
//   notes triangle at 0 step 0.25 gain 0.3 play C4 E4 G4 r C5
//                              one note per step from "at" on ("r" rests);
//                              each note lasts "hold" x step (0.9 by default)
//
// Every voice takes the options "at" (start, s), "for" (length, s; not for
// notes), "gain" (0..2), and an envelope: "attack" and "decay" (s), "sustain"
// (level 0..1 after the decay) and "release" (s, fading at the voice's end).
// Options may come in any order; a voice names the options it needs.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen
{

inline constexpr int32_t kSampleRate = 22050;
// The longest clip a description may make, in seconds.
inline constexpr float kMaxSeconds = 60.0f;

enum class Wave
{
    kSine,
    kSquare,
    kTriangle,
    kSaw,
    kNoise,
};

struct Voice
{
    Wave wave = Wave::kSine;
    float from = 440.0f;
    float to = 440.0f;
    float start = 0.0f;
    float length = 0.0f;
    float gain = 0.5f;
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;
    // Noise only: 0 keeps it white, towards 1 ever darker.
    float tint = 0.0f;
};

struct SoundDef
{
    std::string name;
    int32_t variants = 0;   // 0: one clip of the name itself
    float semitones = 0.0f; // between variants
    float length = 0.0f;    // 0: where the last voice ends
    std::vector<Voice> voices;
    int line = 0;
};

// Reads a sounds file's text; false with "file:line:column: what" in error.
// A name given twice in the file is refused.
bool ParseSounds(const std::string& text, const std::string& fileName, std::vector<SoundDef>& sounds,
                 std::string& error);

struct Clip
{
    std::string name;
    std::vector<int16_t> samples; // mono, kSampleRate
};

// The clips of one description: one, or one per variant ("<name>_<k>").
std::vector<Clip> Render(const SoundDef& sound);

// A RIFF "WAVE" file of 16-bit mono PCM at the given rate.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int32_t rate);

// What a wave file holds, as far as its header says; false with the reason
// when it is not a 16-bit PCM wave file whose data chunk lies within it.
struct WaveFacts
{
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bitsPerSample = 0;
    uint32_t frames = 0;
};
bool ReadWaveFacts(const uint8_t* bytes, size_t size, WaveFacts& facts, std::string& error);

// Every step for a set of sounds files: <output>/<clip>.wav for each clip,
// and <output>/clips.txt naming the clips one a line in the files' order.
// A clip name made twice across the files is refused. Nothing is written
// when a file does not read.
bool GenerateSounds(const std::vector<std::string>& inputPaths, const std::string& outputFolder,
                    std::string& error);

} // namespace soundgen
