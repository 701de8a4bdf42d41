#pragma once

// The kit's own controls beside its audio calls: the manual output's render,
// which output autodetection picks, a call trace and fault injection by call
// name (for the tests of the kit's users), and the sound-bank writer.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"

namespace audiokit
{
// Mixes frames frames of the manual output into out (frames x output
// channels floats, interleaved) on the calling thread, advancing the DSP
// clock; FMOD_ERR_UNSUPPORTED unless the system was initialised with
// FMOD_OUTPUTTYPE_MANUAL. Frames need not be a multiple of the DSP buffer.
FMOD_RESULT RenderManual(FMOD::System* system, float* out, unsigned int frames);

// What FMOD_OUTPUTTYPE_AUTODETECT picks in systems initialised from now on.
// The environment variable TAVRO_AUDIO_OUTPUT ("manual", "nosound", "wav",
// "openal") sets the initial choice; without it the kit tries OpenAL and falls
// back to no sound.
void SetAutodetectOutput(FMOD_OUTPUTTYPE output);
FMOD_OUTPUTTYPE GetAutodetectOutput();
// The file the wave writer output writes ("tavro-audio.wav" by default).
void SetWaveWriterPath(const std::string& path);

// Call trace: while on, every kit call made through a Channel, Sound,
// ChannelGroup, DSP or System appends "Class::method(arguments)".
void SetTraceEnabled(bool enabled);
std::vector<std::string> TakeTrace();

// The next count calls of the named operation ("Channel::setPosition")
// answer result without doing anything, after the first skip calls passed.
// count < 0 keeps the fault forever.
void InjectFault(const char* operation, FMOD_RESULT result, int count = 1, int skip = 0);
void ClearFaults();

// Delivers a device-list change to the system callback on the next update.
void SignalDeviceListChanged(FMOD::System* system);
// How many drivers the no-sound and manual outputs report (1 by default).
void SetReportedDriverCount(int count);

// One sub-sound of a sound bank: raw interleaved PCM in the given format.
struct BankEntry
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int channels = 1;
    int frequency = 48000;
    std::vector<uint8_t> data;
};
// The bank's bytes: the "TVSB" header, one 32-byte record per entry, the data.
std::vector<uint8_t> WriteSoundBank(const std::vector<BankEntry>& entries);
} // namespace audiokit
