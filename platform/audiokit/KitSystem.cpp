// The system: output set-up, the mixer, the DSP graph walk, the threads and
// the per-frame update that delivers every callback.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/audiokit/AudioKitControl.h"
#include "platform/audiokit/KitInternal.h"

namespace audiokit
{
namespace
{
// Guards the process-wide settings g_Autodetect, g_AutodetectSet and g_WavePath. System::init
// takes it while it holds a system's lock, so code that holds this one must not take a system
// lock.
std::mutex g_SettingsLock;
// Tells "nothing was set" apart from an explicit FMOD_OUTPUTTYPE_AUTODETECT. Once it is true the
// environment is no longer consulted, even if the stored value is AUTODETECT.
bool g_AutodetectSet = false;
FMOD_OUTPUTTYPE g_Autodetect = FMOD_OUTPUTTYPE_AUTODETECT;
std::string g_WavePath = "tavro-audio.wav";
std::atomic<int> g_ReportedDrivers{1};

// The match is exact and case-sensitive. An unset variable and an unknown word both give
// AUTODETECT, so a typing error behaves as if the variable were absent.
FMOD_OUTPUTTYPE AutodetectFromEnvironment()
{
    const char* value = std::getenv("TAVRO_AUDIO_OUTPUT");
    if (value == nullptr)
        return FMOD_OUTPUTTYPE_AUTODETECT;
    std::string text = value;
    if (text == "manual")
        return FMOD_OUTPUTTYPE_MANUAL;
    if (text == "nosound")
        return FMOD_OUTPUTTYPE_NOSOUND;
    if (text == "wav")
        return FMOD_OUTPUTTYPE_WAVWRITER;
    if (text == "openal")
        return FMOD_OUTPUTTYPE_OPENAL;
    return FMOD_OUTPUTTYPE_AUTODETECT;
}

// Indexed by speakerMode, which setSpeakerMode keeps between 0 and FMOD_SPEAKERMODE_MAX - 1. The
// order must follow the enum's values: mode 5, for instance, gives 6 channels.
constexpr int kSpeakerChannels[FMOD_SPEAKERMODE_MAX] = {2, 1, 2, 4, 5, 6, 8, 2};

// OpenAL returns the names back to back, each ended by a zero byte, with an empty name closing the
// list. The loop therefore stops on a zero where a name would begin.
std::vector<std::string> OpenALDevices()
{
    std::vector<std::string> names;
    const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    while (list != nullptr && *list != 0)
    {
        names.emplace_back(list);
        // The extra one steps over the terminator: after a name of 2 characters the pointer moves
        // 3.
        list += names.back().size() + 1;
    }
    return names;
}

// FNV-1a with the seed folded into the starting value, so one text can yield several unrelated
// words. getDriverInfo calls it with seeds 1 to 4 to build a GUID that stays the same for the same
// driver name.
uint32_t HashName(const std::string& text, uint32_t seed)
{
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x1234 in 2 bytes
// goes out as 0x34, 0x12.
void PutLE(FILE* file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xFF), file);
}
} // namespace

void SetAutodetectOutput(FMOD_OUTPUTTYPE output)
{
    std::lock_guard<std::mutex> guard(g_SettingsLock);
    g_Autodetect = output;
    g_AutodetectSet = true;
}

FMOD_OUTPUTTYPE GetAutodetectOutput()
{
    std::lock_guard<std::mutex> guard(g_SettingsLock);
    // The environment is read again on each call until SetAutodetectOutput has been used, so a
    // later change of the variable is still seen.
    return g_AutodetectSet ? g_Autodetect : AutodetectFromEnvironment();
}

void SetWaveWriterPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_SettingsLock);
    g_WavePath = path;
}

void SetReportedDriverCount(int count)
{
    // Zero is a valid count and leaves the made-up driver list empty; negative counts are treated
    // as zero.
    g_ReportedDrivers.store(std::max(0, count));
}

// Only raises a flag, so it calls nothing back itself. The next System::update delivers the
// callback on its own thread, and several signals before that update merge into one.
void SignalDeviceListChanged(FMOD::System* system)
{
    Impl(system)->deviceListChanged.store(true);
}

// Owns the device or file behind a running system. The members start out null or zero and the
// destructor tests each one, so a half-built Output can simply be dropped; init relies on this in
// its early returns.
struct KitSystem::Output
{
    FMOD_OUTPUTTYPE type = FMOD_OUTPUTTYPE_NOSOUND;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<ALuint> buffers;
    FILE* wave = nullptr;
    uint32_t waveBytes = 0;
    std::vector<int16_t> pcm;

    ~Output()
    {
        // The source goes first, because OpenAL refuses to delete buffers that are still queued on
        // one. Source and buffers both need the context to be current, so they must be gone before
        // it is released below.
        if (source != 0)
        {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        if (!buffers.empty())
            alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
        if (context != nullptr)
        {
            // A context should not be destroyed while it is current, and a device can't be closed
            // while it still has contexts, hence the order: detach, destroy, close.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr)
            alcCloseDevice(device);
        if (wave != nullptr)
        {
            // The header's sizes are known only now.
            std::fseek(wave, 4, SEEK_SET);
            // The RIFF size counts all that follows the first 8 bytes: the 44-byte header less 8,
            // plus the data. With 1000 bytes of samples, 1036 goes to offset 4 and 1000 to offset
            // 40.
            PutLE(wave, 36 + waveBytes, 4);
            std::fseek(wave, 40, SEEK_SET);
            PutLE(wave, waveBytes, 4);
            std::fclose(wave);
        }
    }
};

// A channel count from setSoftwareFormat wins; zero means the speaker mode decides. Both setters
// refuse once the system is initialized, so the value is constant while running, and every buffer
// size and stride in the mixer depends on that.
int KitSystem::OutputChannels() const
{
    if (outputChannels > 0)
        return outputChannels;
    return kSpeakerChannels[speakerMode];
}

namespace
{
void Accumulate(float* in, const float* source, size_t count, float mix)
{
    for (size_t i = 0; i < count; ++i)
        in[i] += source[i] * mix;
}

// Gains of one channel toward the front pair: per source channel, to the left
// and to the right output.
void ChannelGains(const KitSystem& system, const KitChannel& channel, int sourceChannels, float gains[2][2])
{
    float volume = channel.mute ? 0.0f : channel.volume;
    float left, right;
    auto panGains = [&](float pan, float& l, float& r)
    {
        pan = std::clamp(pan, -1.0f, 1.0f);
        if (sourceChannels == 1)
        {
            // Equal-power pan: -1 to 1 maps to 0 to a quarter turn, so the squares of the two
            // gains add up to one. Centre gives an angle of 0.785 and 0.707 on each side.
            float angle = (pan + 1.0f) * 0.78539816f;
            l = std::cos(angle);
            r = std::sin(angle);
        }
        else
        {
            // With more than one source channel, pan acts as a balance: it lowers the far side and
            // leaves the near one at full. A pan of 0.5 gives 0.5 left and 1 right.
            l = pan > 0.0f ? 1.0f - pan : 1.0f;
            r = pan < 0.0f ? 1.0f + pan : 1.0f;
        }
    };
    panGains(channel.pan, left, right);
    if (channel.mode & FMOD_3D)
    {
        const Listener& listener = system.listener;
        FMOD_VECTOR d{channel.pos.x - listener.pos.x, channel.pos.y - listener.pos.y,
                      channel.pos.z - listener.pos.z};
        // right = up x forward, the engine's left-handed frame
        FMOD_VECTOR u = listener.up, f = listener.forward;
        // Up (0,1,0) and forward (0,0,1) give right (1,0,0). The vectors are used as stored, so
        // pan3D below is a true cosine only if the host passes perpendicular unit vectors.
        FMOD_VECTOR r{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The cosine of the angle between the source and the listener's right: 1 at the right, -1
        // at the left, 0 ahead or behind. A source on top of the listener has no direction and is
        // centred instead of dividing by zero.
        float pan3D = length > 1e-6f ? (d.x * r.x + d.y * r.y + d.z * r.z) / length : 0.0f;
        // A spread source fills more of the speaker arc: at 180 degrees it is
        // even on both sides, at 360 it is heard mirrored.
        pan3D *= std::cos(std::clamp(channel.spread, 0.0f, 360.0f) * 0.0087266463f);
        float l3, r3;
        panGains(pan3D, l3, r3);
        float level = std::clamp(channel.panLevel, 0.0f, 1.0f);
        float attenuation = channel.rolloffGain;
        // Blends from the 2-D gain at level 0 to the 3-D gain at level 1. Distance attenuation
        // belongs to the 3-D half, so a voice at level 0 ignores distance, and one at level 1
        // ignores channel.pan. From 0.7 toward 0.2 at level 0.5 the result is 0.45.
        left = left + (l3 * attenuation - left) * level;
        right = right + (r3 * attenuation - right) * level;
    }
    if (sourceChannels == 1)
    {
        gains[0][0] = left * volume;
        gains[0][1] = right * volume;
    }
    else
    {
        // Left feeds left and right feeds right, with no cross terms. Just these two rows exist,
        // so AddFrame must not index gains by source channels beyond the second.
        gains[0][0] = left * volume;
        gains[0][1] = 0.0f;
        gains[1][0] = 0.0f;
        gains[1][1] = right * volume;
    }
}

// Adds one source frame to one output frame.
inline void AddFrame(float* out, int outChannels, const float* frame, int sourceChannels,
                     const float gains[2][2])
{
    if (outChannels == 1)
    {
        float sum = 0.0f;
        for (int c = 0; c < sourceChannels; ++c)
            sum += frame[c] * (c < 2 ? gains[c][0] + gains[c][1] : 1.0f) * (sourceChannels > 1 ? 0.5f : 0.5f);
        out[0] += sum;
        return;
    }
    // Mono and stereo sources reach the first two outputs alone; on a surround layout the others
    // receive nothing from them.
    if (sourceChannels <= 2)
    {
        for (int c = 0; c < sourceChannels; ++c)
        {
            out[0] += frame[c] * gains[c][0];
            out[1] += frame[c] * gains[c][1];
        }
        return;
    }
    float volume = gains[0][0] + gains[0][1] > 0.0f ? std::max(gains[0][0], gains[1][1]) : 0.0f;
    // Source channels wrap round the outputs: six channels into two put 0, 2 and 4 on the first
    // output and 1, 3 and 5 on the second.
    for (int c = 0; c < sourceChannels; ++c)
        out[c % outChannels] += frame[c] * volume;
}

// Renders frames of a sample voice into out (null: advance only). Answers
// true when a non-looping sound ran out.
bool RenderSample(KitChannel& channel, float* out, unsigned frames, int outChannels, double step,
                  const float gains[2][2])
{
    KitSound& sound = *channel.sound;
    const int sourceChannels = sound.channels;
    const uint32_t length = sound.lengthFrames;
    // An empty sound reports its end at once. Going on would make length - 1 below wrap to a huge
    // value.
    if (length == 0 || sound.data == nullptr)
        return true;
    const bool loop = channel.loop;
    // loopEnd is inclusive. Clamping it to the last frame and loopStart to loopEnd keeps the loop
    // at least one frame long, so the remainder below never divides by zero. With length 100,
    // loopEnd 200 and loopStart 150, both become 99 and the limit is 100.
    const uint32_t loopEnd = std::min(sound.loopEnd, length - 1);
    const uint32_t loopStart = std::min(sound.loopStart, loopEnd);
    const uint32_t limit = loop ? loopEnd + 1 : length;
    double whole = std::floor(channel.position);
    uint32_t index = uint32_t(whole);
    double fraction = channel.position - whole;
    unsigned done = 0;
    while (done < frames)
    {
        if (index >= limit)
        {
            if (!loop)
            {
                channel.position = double(length);
                return true;
            }
            // Keeps the overshoot, so a fast voice stays in time across the seam: with loopStart
            // 10, limit 20 and index 23, playback goes on at 13.
            index = loopStart + (index - limit) % (limit - loopStart);
        }
        if (step == 1.0 && fraction == 0.0)
        {
            // At exactly one source frame per output frame no interpolation is needed, so a whole
            // run is copied. The run ends at the block's end or the loop's limit, whichever is
            // nearer. Both are still ahead here, so n is at least 1 and the loop progresses.
            unsigned n = std::min<unsigned>(frames - done, limit - index);
            if (out != nullptr && sound.format == FMOD_SOUND_FORMAT_PCM16 && sourceChannels <= 2 &&
                outChannels >= 2)
            {
                // The common case: 16-bit samples at the mixing rate.
                const int16_t* samples =
                    reinterpret_cast<const int16_t*>(sound.data) + size_t(index) * sourceChannels;
                float* o = out + size_t(done) * outChannels;
                if (sourceChannels == 1)
                {
                    // Folding the 16-bit scale into the gain leaves one multiplication per sample;
                    // a sample of -32768 becomes -1 times the gain.
                    const float gl = gains[0][0] * (1.0f / 32768.0f), gr = gains[0][1] * (1.0f / 32768.0f);
                    for (unsigned i = 0; i < n; ++i, o += outChannels)
                    {
                        float s = float(samples[i]);
                        o[0] += s * gl;
                        o[1] += s * gr;
                    }
                }
                else
                {
                    const float gl = gains[0][0] * (1.0f / 32768.0f), gr = gains[1][1] * (1.0f / 32768.0f);
                    for (unsigned i = 0; i < n; ++i, o += outChannels)
                    {
                        o[0] += float(samples[2 * i]) * gl;
                        o[1] += float(samples[2 * i + 1]) * gr;
                    }
                }
            }
            else if (out != nullptr)
            {
                // Room for eight channels, so a sound must not have more. This path serves the
                // other sample formats, mono output and sources with more than two channels.
                float frame[8];
                for (unsigned i = 0; i < n; ++i)
                {
                    for (int c = 0; c < sourceChannels; ++c)
                        frame[c] =
                            ReadSampleFloat(sound.data, sound.format, size_t(index + i) * sourceChannels + c);
                    AddFrame(out + size_t(done + i) * outChannels, outChannels, frame, sourceChannels, gains);
                }
            }
            index += n;
            done += n;
            continue;
        }
        if (out != nullptr)
        {
            // The last frame of a loop is interpolated toward loopStart so the seam doesn't click.
            // The last frame of a one-shot is paired with itself, which avoids reading past the
            // data.
            uint32_t following = index + 1 < limit ? index + 1 : (loop ? loopStart : index);
            float frame[8];
            for (int c = 0; c < sourceChannels; ++c)
            {
                float a = ReadSampleFloat(sound.data, sound.format, size_t(index) * sourceChannels + c);
                float b = ReadSampleFloat(sound.data, sound.format, size_t(following) * sourceChannels + c);
                frame[c] = a + (b - a) * float(fraction);
            }
            AddFrame(out + size_t(done) * outChannels, outChannels, frame, sourceChannels, gains);
        }
        fraction += step;
        // The whole part moves the index and the rest is kept: a fraction of 0.75 plus a step of
        // 1.5 is 2.25, so the index moves 2 and 0.25 remains.
        double advance = std::floor(fraction);
        fraction -= advance;
        index += uint32_t(advance);
        ++done;
    }
    // Wrapped here as well, so the stored position lies inside the loop between blocks. A one-shot
    // that lands on its end exactly as the block fills keeps that position and reports its end on
    // the next call.
    if (index >= limit && loop)
        index = loopStart + (index - limit) % (limit - loopStart);
    channel.position = double(index) + fraction;
    return false;
}

// Takes one frame off a stream's ring (lock held); false when it is empty.
bool PopFrame(KitSound& sound, float* frame)
{
    if (sound.ringCount == 0)
        return false;
    // ringRead, ringCount and capacity count frames, while the vector holds interleaved samples;
    // hence the division here and the multiplication when indexing. RefillStreams writes at
    // ringRead + ringCount under the same convention.
    uint32_t capacity = uint32_t(sound.ring.size() / sound.channels);
    std::memcpy(frame, &sound.ring[size_t(sound.ringRead) * sound.channels], sizeof(float) * sound.channels);
    sound.ringRead = (sound.ringRead + 1) % capacity;
    --sound.ringCount;
    return true;
}

// Plays a stream by linear interpolation between two frames held in the channel, pulling new ones
// off the ring that RefillStreams fills. It holds ringLock for the whole block and answers true
// when the voice has ended. Unlike RenderSample it can't jump: every skipped frame must be popped.
bool RenderStream(KitChannel& channel, float* out, unsigned frames, int outChannels, double step,
                  const float gains[2][2])
{
    KitSound& sound = *channel.sound;
    const int sourceChannels = sound.channels;
    std::lock_guard<std::mutex> guard(sound.ringLock);
    // current is the frame being heard, next the one after it; a next that
    // never arrived from a finished decoder ends the voice once reached.
    auto fill = [&]()
    {
        if (PopFrame(sound, channel.next))
            return true;
        std::memset(channel.next, 0, sizeof(channel.next));
        return !sound.decoderAtEnd; // a starving stream plays silence
    };
    // The first block of a playback fetches two frames. A finished decoder with an empty ring ends
    // the voice at once; a stream with a single frame still plays it, because only nextReal
    // becomes false.
    if (!channel.windowPrimed)
    {
        channel.windowPrimed = true;
        channel.streamFraction = 0.0;
        if (!fill())
            return true;
        std::memcpy(channel.current, channel.next, sizeof(channel.current));
        channel.nextReal = fill();
    }
    for (unsigned done = 0; done < frames; ++done)
    {
        if (out != nullptr)
        {
            float frame[8];
            float f = float(channel.streamFraction);
            for (int c = 0; c < sourceChannels; ++c)
                frame[c] = channel.current[c] + (channel.next[c] - channel.current[c]) * f;
            AddFrame(out + size_t(done) * outChannels, outChannels, frame, sourceChannels, gains);
        }
        channel.streamFraction += step;
        while (channel.streamFraction >= 1.0)
        {
            channel.streamFraction -= 1.0;
            channel.position += 1.0;
            // Keeps the reported position inside the sound while a looping stream runs on. One
            // subtraction is enough because position grows by 1 each time. Lengths of 0 and
            // 0xFFFFFFFF are left out of the wrap.
            if (sound.lengthFrames != 0xFFFFFFFFu && sound.lengthFrames > 0 &&
                channel.position >= sound.lengthFrames)
                channel.position -= sound.lengthFrames;
            // By now the current frame has been heard for its full time and nothing real follows
            // it, so the voice is over.
            if (!channel.nextReal)
                return true;
            std::memcpy(channel.current, channel.next, sizeof(channel.current));
            channel.nextReal = fill();
        }
    }
    return false;
}

// The speed of sound in the engine's units per second.
constexpr float kSpeedOfSound = 340.0f;

// The pitch of the channel's group and of every group above it.
float GroupPitch(const KitChannel& channel)
{
    // Pitches multiply up the parent chain: a group at 2 inside a group at 0.5 plays at normal
    // speed.
    float pitch = 1.0f;
    for (const KitGroup* group = channel.group; group != nullptr; group = group->parent)
        pitch *= group->pitch;
    return pitch;
}

// The frequency factor of a 3-D voice's motion against the listener's, along
// the line between them; a 2-D blend hears less of it.
float DopplerFactor(const KitSystem& system, const KitChannel& channel)
{
    if (!(channel.mode & FMOD_3D))
        return 1.0f;
    const float scale = system.dopplerScale * channel.dopplerLevel;
    const float level = std::clamp(channel.panLevel, 0.0f, 1.0f);
    if (scale <= 0.0f || level <= 0.0f)
        return 1.0f;
    const Listener& listener = system.listener;
    FMOD_VECTOR d{channel.pos.x - listener.pos.x, channel.pos.y - listener.pos.y,
                  channel.pos.z - listener.pos.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negation so that a NaN length is caught too, along with a source at the
    // listener's own position, where no direction exists.
    if (!(length > 1e-6f))
        return 1.0f;
    FMOD_VECTOR u{d.x / length, d.y / length, d.z / length};
    const float c = kSpeedOfSound * system.distanceFactor;
    // Positive when the source moves away, and when the listener moves towards it.
    float away = (channel.vel.x * u.x + channel.vel.y * u.y + channel.vel.z * u.z) * scale;
    float towards = (listener.vel.x * u.x + listener.vel.y * u.y + listener.vel.z * u.z) * scale;
    // A source receding at 34 against a speed of sound of 340 gives 340 / 374, about 0.91;
    // approaching at 34 it gives about 1.11. The floor on the divisor keeps a source that nears or
    // passes the speed of sound from making it zero or negative, and the cap of 16 below bounds
    // the result.
    float factor = std::max(c + towards, 0.0f) / std::max(c + away, c * 1e-3f);
    if (!std::isfinite(factor))
        return 1.0f;
    factor = std::min(factor, 16.0f);
    // Blends toward 1 by panLevel: a factor of 1.2 at level 0.5 becomes 1.1.
    return 1.0f + (factor - 1.0f) * level;
}

// Joins the two halves into a 64-bit tick of the DSP clock, so hi 1 and lo 5 is 4294967301.
// MixChannel takes 0 as "not set" for the end and pause ticks.
uint64_t DelayTick(const KitChannel& channel, int type)
{
    return uint64_t(channel.delayHi[type]) << 32 | channel.delayLo[type];
}

// A played DSP makes its own signal from silence, a block at a time.
void RenderPlayedDSP(KitChannel& channel, float* out, unsigned begin, unsigned stopAt, unsigned length,
                     int outChannels, const float gains[2][2])
{
    KitDSP& dsp = *channel.dsp;
    const size_t count = size_t(length) * size_t(outChannels);
    // The buffers grow and do not shrink, so the mixer allocates just when a larger block than
    // before is needed.
    if (dsp.in.size() < count)
    {
        dsp.in.resize(count);
        dsp.out.resize(count);
    }
    std::fill(dsp.in.begin(), dsp.in.begin() + count, 0.0f);
    // The unit renders the whole block even when only part of it is heard, and even for a virtual
    // voice, so its internal state keeps pace with the clock. An inactive or bypassed unit yields
    // silence, as there is no input to pass on.
    if (dsp.description.read != nullptr && dsp.active && !dsp.bypass)
        dsp.description.read(&dsp.state, dsp.in.data(), dsp.out.data(), length, outChannels, outChannels);
    else
        std::fill(dsp.out.begin(), dsp.out.begin() + count, 0.0f);
    // Counts only the frames inside the audible range. The caller makes sure that stopAt is not
    // below begin; the unsigned difference would wrap otherwise.
    channel.position += double(stopAt - begin);
    if (out == nullptr)
        return;
    for (unsigned frame = begin; frame < stopAt; ++frame)
        AddFrame(out + size_t(frame) * outChannels, outChannels, dsp.out.data() + size_t(frame) * outChannels,
                 std::min(outChannels, 8), gains);
}

// Adds one voice's share of the block from clock to clock + length. It narrows the block to the
// frames between the voice's start, end and pause ticks, then hands that range to the renderer for
// its kind of source. Virtual voices get a null buffer: they advance in time but add no sound.
// Runs under the system's lock.
void MixChannel(KitSystem& system, KitChannel& channel, float* in, unsigned length, uint64_t clock,
                int outChannels)
{
    if (channel.state != ChannelState::kPlaying || (channel.sound == nullptr && channel.dsp == nullptr) ||
        channel.paused)
        return;
    unsigned begin = 0, stopAt = length;
    uint64_t start = DelayTick(channel, FMOD_DELAYTYPE_DSPCLOCK_START);
    // Starts are exact to the frame: at clock 1000 with 256 frames, a start at 1100 leaves the
    // first 100 frames untouched, and a start at 1256 waits for the next block.
    if (start > clock)
    {
        if (start >= clock + length)
            return;
        begin = unsigned(start - clock);
    }
    bool ends = false, pauses = false;
    uint64_t end = DelayTick(channel, FMOD_DELAYTYPE_DSPCLOCK_END);
    if (channel.endTick != 0 && (end == 0 || channel.endTick < end))
        end = channel.endTick;
    // An end tick that has already passed gives stopAt 0, so nothing more is rendered. One that
    // falls exactly on the block's end is handled by the next block.
    if (end != 0 && end < clock + length)
    {
        stopAt = end > clock ? unsigned(end - clock) : 0;
        ends = true;
    }
    uint64_t pause = DelayTick(channel, FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
    // The earlier event wins within a block. With clock 0, an end at 200 and a pause at 150, the
    // voice renders 150 frames and pauses without ending; its end tick stays in force for when it
    // resumes.
    if (pause != 0 && pause < clock + length)
    {
        unsigned at = pause > clock ? unsigned(pause - clock) : 0;
        if (at < stopAt)
        {
            stopAt = at;
            ends = false;
        }
        pauses = true;
    }
    bool ranOut = false;
    if (channel.dsp != nullptr)
    {
        float gains[2][2] = {};
        ChannelGains(system, channel, std::min(outChannels, 8), gains);
        // An end before the start would leave stopAt below begin; taking the larger one turns that
        // into an empty range.
        RenderPlayedDSP(channel, channel.isVirtual ? nullptr : in, begin, std::max(begin, stopAt), length,
                        outChannels, gains);
    }
    else if (stopAt > begin)
    {
        float gains[2][2] = {};
        ChannelGains(system, channel, channel.sound->channels, gains);
        // Source frames per output frame: a 44100 Hz sound in a 48000 Hz mix steps by 0.91875,
        // before group pitch and Doppler are multiplied in.
        double step = double(channel.frequency) * double(GroupPitch(channel)) *
                      double(DopplerFactor(system, channel)) / double(system.sampleRate);
        // The negated test also catches NaN. A negative, NaN or very large step holds the voice on
        // its current frame, so the renderers may convert their advance to an unsigned number.
        if (!(step >= 0.0) || step > 64.0)
            step = 0.0;
        float* out = channel.isVirtual ? nullptr : in + size_t(begin) * outChannels;
        ranOut = channel.sound->stream ? RenderStream(channel, out, stopAt - begin, outChannels, step, gains)
                                       : RenderSample(channel, out, stopAt - begin, outChannels, step, gains);
    }
    if (pauses)
    {
        channel.paused = true;
        // The tick now lies in the past, so if it were kept the voice would pause again as soon as
        // it was resumed.
        channel.delayHi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = channel.delayLo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
    }
    channel.PublishPosition();
    // The mixer only marks the voice. System::update finds the mark and calls EndChannel, so the
    // end callback doesn't run on the mixer thread or under the lock.
    if (ends || ranOut)
        channel.state = ChannelState::kEnding;
}

// Pulls one block through the graph by recursion: it sums the inputs by their mix levels, adds the
// voices if the unit heads a group, then runs the unit's own read callback. The result stays in
// dsp.out, and the pointer returned holds good until the unit is processed again.
float* ProcessDSP(KitSystem& system, KitDSP& dsp, unsigned length, uint64_t clock, int outChannels)
{
    size_t count = size_t(length) * outChannels;
    if (dsp.in.size() < count)
    {
        dsp.in.resize(count);
        dsp.out.resize(count);
    }
    // A unit that feeds several others runs once per block and the rest reuse its output; a second
    // run would advance its voices twice. The mark is set before the inputs are visited, so a
    // cycle can't recurse forever.
    if (dsp.processedAt == clock)
        return dsp.out.data();
    dsp.processedAt = clock;
    float* in = dsp.in.data();
    std::fill(in, in + count, 0.0f);
    for (KitConnection* connection : dsp.inputs)
        Accumulate(in, ProcessDSP(system, *connection->input, length, clock, outChannels), count,
                   connection->mix);
    if (dsp.group != nullptr)
    {
        for (KitChannel* channel : system.channels)
            if (channel->group == dsp.group)
                MixChannel(system, *channel, in, length, clock, outChannels);
        // Applied after the subgroups and voices have been summed, so volumes multiply down the
        // tree: a voice in a 0.5 group under a 0.5 parent is heard at 0.25.
        float volume = dsp.group->mute ? 0.0f : dsp.group->volume * dsp.group->mixGain;
        if (volume != 1.0f)
            for (size_t i = 0; i < count; ++i)
                in[i] *= volume;
        if (dsp.group->keepHistory)
        {
            KitGroup& group = *dsp.group;
            // A ring of past frames, with historyWrite as the next slot to overwrite. It records
            // the signal after the group's volume but before the unit's read callback. keepHistory
            // needs a history of at least one frame.
            const uint32_t frames = uint32_t(group.history.size() / size_t(outChannels));
            for (unsigned frame = 0; frame < length; ++frame)
            {
                std::copy(in + size_t(frame) * outChannels, in + size_t(frame + 1) * outChannels,
                          group.history.begin() + ptrdiff_t(size_t(group.historyWrite) * outChannels));
                group.historyWrite = (group.historyWrite + 1) % frames;
            }
        }
    }
    if (dsp.description.read != nullptr && dsp.active && !dsp.bypass)
        dsp.description.read(&dsp.state, in, dsp.out.data(), length, outChannels, outChannels);
    else
        std::copy(in, in + count, dsp.out.data());
    return dsp.out.data();
}
} // namespace

// Mixes bufferLength frames into destination, which must hold that many times OutputChannels()
// floats. The caller holds the system's lock. The clock moves on only after the mix, so throughout
// the graph it names the block's first frame.
void KitSystem::MixBlock(float* destination)
{
    const int outChannels = OutputChannels();
    const uint64_t clock = dspClock.load(std::memory_order_relaxed);
    float* mixed = ProcessDSP(*this, *rootDSP, bufferLength, clock, outChannels);
    std::copy(mixed, mixed + size_t(bufferLength) * outChannels, destination);
    dspClock.store(clock + bufferLength, std::memory_order_relaxed);
}

// Decodes ahead for every open stream. Holding streamMutex throughout makes the caller the only
// producer for the rings. Locks are taken in the order streamMutex, the system's lock, then a
// ringLock. With all set each ring is filled as far as it goes; otherwise small gaps are left
// until decoding is worthwhile.
void KitSystem::RefillStreams(bool all)
{
    std::lock_guard<std::mutex> streams(streamMutex);
    std::vector<std::pair<KitSound*, bool>> list; // with whether it loops
    {
        // Held only to gather the list, so that decoding doesn't stall the mixer. The loop flag
        // comes from the playing channel if there is one, as it may differ from the sound's own
        // mode.
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (KitSound* sound : sounds)
            if (sound->openState.load() == FMOD_OPENSTATE_READY && sound->stream && sound->decoder != nullptr)
                list.emplace_back(sound, sound->streamChannel != nullptr
                                             ? sound->streamChannel->loop
                                             : (sound->mode & FMOD_LOOP_NORMAL) != 0);
    }
    // Sounds leave the list only under streamMutex, so these stay alive.
    std::vector<uint8_t> raw;
    for (auto [sound, loop] : list)
    {
        const uint32_t capacity = uint32_t(sound->ring.size() / sound->channels);
        const uint32_t frameBytes = uint32_t(sound->channels * BytesPerSample(sound->decoder->format));
        bool seekedToStart = false;
        for (;;)
        {
            uint32_t room;
            {
                std::lock_guard<std::mutex> ring(sound->ringLock);
                if (sound->decoderAtEnd)
                    break;
                // The mixer can only drain the ring meanwhile, so the room measured here still
                // exists when the decoded frames are stored.
                room = capacity - sound->ringCount;
            }
            uint32_t chunk = std::min(room, sound->decodeFrames);
            // Skips a refill unless a full chunk fits or half the ring is free. With capacity 4096
            // and chunks of 1024, room for 1000 waits; with capacity 1600, room for 900 is used,
            // since that is over half.
            if (chunk == 0 || (!all && room < sound->decodeFrames && room < capacity / 2))
                break;
            raw.resize(size_t(chunk) * frameBytes);
            uint32_t got = 0;
            // Decoding runs without ringLock, so the mixer can go on popping frames during a slow
            // read. The lock is taken again just to copy the result.
            FMOD_RESULT result = sound->decoder->Read(raw.data(), chunk, &got);
            std::lock_guard<std::mutex> ring(sound->ringLock);
            for (uint32_t f = 0; f < got; ++f)
            {
                uint32_t slot = (sound->ringRead + sound->ringCount) % capacity;
                for (int c = 0; c < sound->channels; ++c)
                    sound->ring[size_t(slot) * sound->channels + c] =
                        ReadSampleFloat(raw.data(), sound->decoder->format, size_t(f) * sound->channels + c);
                ++sound->ringCount;
            }
            if (got > 0)
                seekedToStart = false;
            if (result == FMOD_OK)
                continue;
            // The first frame is queued right behind the last, so the loop has no gap and the
            // mixer doesn't notice the seam.
            if (result == FMOD_ERR_FILE_EOF && loop && !seekedToStart &&
                sound->decoder->SeekFrame(0) == FMOD_OK)
            {
                seekedToStart = true; // an empty loop must not spin
                continue;
            }
            if (result != FMOD_ERR_FILE_EOF)
                sound->decoderFailed = true;
            // Doesn't silence the voice by itself: RenderStream first drains what the ring still
            // holds and ends when a pop fails.
            sound->decoderAtEnd = true;
            break;
        }
    }
}

// Stops and joins whichever threads exist. The caller must not hold the system's lock, since the
// mixer needs it to finish its block and the join would wait forever.
void KitSystem::StopThreads()
{
    {
        // quit is set under threadWake so that it can't slip between a thread's test of it and its
        // going to sleep, in which case the notification would be missed.
        std::lock_guard<std::mutex> guard(threadWake);
        quit.store(true);
    }
    wakeCondition.notify_all();
    // With manual output the mixer and stream threads were not started, so each join is
    // conditional.
    if (mixerThread.joinable())
        mixerThread.join();
    if (streamThread.joinable())
        streamThread.join();
    if (loaderThread.joinable())
        loaderThread.join();
    // Cleared so that threads started by a later init don't quit at once.
    quit.store(false);
}

// Ends a voice in two steps around its callback, which runs without the lock taken here. Callers
// should not hold the system's lock either, or the callback would run under it. A channel that is
// already free gives FMOD_ERR_INVALID_HANDLE.
FMOD_RESULT KitSystem::EndChannel(KitChannel* channel)
{
    FMOD_CHANNEL_CALLBACK callback;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (channel->state == ChannelState::kFree)
            return FMOD_ERR_INVALID_HANDLE;
        // While the state is kEnding the mixer skips the channel and TakeChannel won't hand it
        // out, so it can't be reused until the callback has returned.
        channel->state = ChannelState::kEnding;
        callback = channel->callback;
        channel->callback = nullptr; // delivered once
    }
    if (callback != nullptr)
        callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    // The sound, the unit and the user data are dropped only now, so the callback could still read
    // them. The back pointers are cleared only if they still name this channel.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (channel->sound != nullptr && channel->sound->streamChannel == channel)
        channel->sound->streamChannel = nullptr;
    channel->state = ChannelState::kFree;
    channel->sound = nullptr;
    if (channel->dsp != nullptr && channel->dsp->playedBy == channel)
        channel->dsp->playedBy = nullptr;
    channel->dsp = nullptr;
    channel->userData = nullptr;
    return FMOD_OK;
}
} // namespace audiokit

using namespace audiokit;

namespace
{
// Drives the mixer until quit is set. With OpenAL the pace comes from the device: one block is
// mixed for each buffer it has finished. Otherwise a steady clock sets the pace, so the DSP clock
// and the voices advance in real time even with no device.
void MixerThreadMain(KitSystem* system)
{
    KitSystem::Output& out = *system->out;
    const int channels = system->OutputChannels();
    std::vector<float> block(size_t(system->bufferLength) * channels);
    auto period = std::chrono::duration<double>(double(system->bufferLength) / system->sampleRate);
    auto deadline = std::chrono::steady_clock::now();
    // The lock covers just the mix, so API calls on other threads are not held up by the
    // conversion, the device or the file.
    auto mixOne = [&]()
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        system->MixBlock(block.data());
    };
    auto toPCM = [&]()
    {
        out.pcm.resize(block.size());
        // Clamped first, since a sum above full scale would not fit in 16 bits. The range -1 to 1
        // maps to -32767 to 32767.
        for (size_t i = 0; i < block.size(); ++i)
            out.pcm[i] = int16_t(std::lrint(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
    };
    while (!system->quit.load())
    {
        if (out.type == FMOD_OUTPUTTYPE_OPENAL)
        {
            ALint processed = 0, state = 0;
            alGetSourcei(out.source, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0)
            {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(out.source, 1, &buffer);
                mixOne();
                toPCM();
                alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, out.pcm.data(),
                             ALsizei(out.pcm.size() * 2), system->sampleRate);
                alSourceQueueBuffers(out.source, 1, &buffer);
            }
            alGetSourcei(out.source, AL_SOURCE_STATE, &state);
            // True on the first pass, because init queues silence without starting the source, and
            // again whenever the queue has run dry, as OpenAL then stops the source.
            if (state != AL_PLAYING)
                alSourcePlay(out.source);
            std::unique_lock<std::mutex> wait(system->threadWake);
            // Polls four times per block: 1024 frames at 48000 Hz last 21.3 ms, so it looks about
            // every 5.3 ms. The predicate ends the wait early when the system closes.
            system->wakeCondition.wait_for(wait, period / 4, [&] { return system->quit.load(); });
            continue;
        }
        mixOne();
        if (out.wave != nullptr)
        {
            toPCM();
            // fwrite returns the number of samples written, so the size that later goes into the
            // header covers what reached the file, not what was mixed.
            out.waveBytes += uint32_t(std::fwrite(out.pcm.data(), 2, out.pcm.size(), out.wave) * 2);
        }
        // The deadline moves by a fixed period, not from the present time, so wake-up delays don't
        // add up. A thread that fell behind finds its deadline passed and mixes without waiting
        // until it has caught up.
        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::unique_lock<std::mutex> wait(system->threadWake);
        system->wakeCondition.wait_until(wait, deadline, [&] { return system->quit.load(); });
    }
}

// Tops up the rings about every 5 ms. Each ring must hold enough frames to last the mixer between
// two passes; if it doesn't, the stream plays silence until the next one.
void StreamThreadMain(KitSystem* system)
{
    auto period = std::chrono::milliseconds(5);
    while (!system->quit.load())
    {
        system->RefillStreams(false);
        std::unique_lock<std::mutex> wait(system->threadWake);
        system->wakeCondition.wait_for(wait, period, [&] { return system->quit.load(); });
    }
}

// Opens queued sounds one at a time, in the order they were queued.
void LoaderThreadMain(KitSystem* system)
{
    for (;;)
    {
        KitSound* sound;
        {
            std::unique_lock<std::mutex> wait(system->threadWake);
            system->wakeCondition.wait(wait,
                                       [&] { return system->quit.load() || !system->loadQueue.empty(); });
            // quit alone doesn't end the thread: jobs still in the queue are finished first, so no
            // sound is left in its loading state.
            if (system->loadQueue.empty())
                return;
            sound = system->loadQueue.front();
            system->loadQueue.pop_front();
            // Set under the same lock that takes the sound off the queue, so at any moment a
            // pending sound is found either in the queue or here.
            system->loading = sound;
        }
        std::unique_ptr<KitFile> file;
        FMOD_RESULT result =
            OpenKitFile(sound->memoryData != nullptr ? sound->memoryData : sound->name.c_str(), sound->mode,
                        sound->hasInfo ? &sound->info : nullptr, system->fileCallbacks, file);
        if (result == FMOD_OK)
            result = LoadSound(sound, std::move(file));
        // The final state is stored before the callback, which may therefore already see the sound
        // as ready. loading still names the sound until the callback has returned, and only then
        // is loadDone signalled.
        sound->openState.store(result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR);
        if (sound->hasInfo && sound->info.nonblockcallback != nullptr)
            sound->info.nonblockcallback(sound, result);
        {
            std::lock_guard<std::mutex> guard(system->threadWake);
            system->loading = nullptr;
        }
        system->loadDone.notify_all();
    }
}

// The channel a play call asked for, or the first free one (lock held).
FMOD_RESULT TakeChannel(KitSystem& system, FMOD_CHANNELINDEX channelid, KitChannel** target)
{
    *target = nullptr;
    // A negative id asks for whichever channel is free, taking the lowest index; others name one
    // exactly.
    if (channelid >= 0)
    {
        if (channelid >= int(system.channels.size()))
            return FMOD_ERR_INVALID_PARAM;
        *target = system.channels[size_t(channelid)];
    }
    else
        for (KitChannel* candidate : system.channels)
            if (candidate->state == ChannelState::kFree)
            {
                *target = candidate;
                break;
            }
    // No voice is pushed out to make room. A channel in kEnding counts as taken until
    // System::update has delivered its end, so a burst of short sounds can use up the pool between
    // updates.
    if (*target == nullptr || (*target)->state != ChannelState::kFree)
        return FMOD_ERR_CHANNEL_ALLOC;
    return FMOD_OK;
}

// A fresh playback on the channel, in the master group, with the kit's defaults.
void StartChannel(KitChannel& c, KitSystem& system, bool paused, float frequency, FMOD_MODE mode)
{
    c.position = 0.0;
    c.PublishPosition();
    // The position is published before this release store, so a reader that acquires the state
    // doesn't see the old playback's position. The source is still null here; the caller sets it
    // before giving up the lock, so the mixer doesn't meet a half-started channel.
    c.state.store(ChannelState::kPlaying, std::memory_order_release);
    c.sound = nullptr;
    c.dsp = nullptr;
    c.group = system.masterGroup;
    c.userData = nullptr;
    c.callback = nullptr;
    c.paused = paused;
    c.mute = false;
    c.volume = 1.0f;
    c.frequency = frequency;
    c.pan = 0.0f;
    c.priority = 128;
    c.mode = mode;
    c.loop = (mode & FMOD_LOOP_NORMAL) != 0;
    c.position = 0.0;
    std::fill(std::begin(c.delayHi), std::end(c.delayHi), 0u);
    std::fill(std::begin(c.delayLo), std::end(c.delayLo), 0u);
    c.endTick = 0;
    c.reverb = FMOD_REVERB_CHANNELPROPERTIES{};
    c.pos = c.vel = FMOD_VECTOR{0, 0, 0};
    c.minDistance = 1.0f;
    c.maxDistance = 10000.0f;
    c.dopplerLevel = c.panLevel = 1.0f;
    c.spread = 0.0f;
    c.rolloffGain = 1.0f;
    // Makes RenderStream fetch its two frames afresh instead of interpolating from the previous
    // playback's.
    c.windowPrimed = false;
}

// Ranks the playing voices, paused ones included, and makes those beyond softwareChannels virtual.
// Voices whose state differs from the one last reported go into changed. With null nothing is
// noted, and the next update still finds the difference.
void AssignVoices(KitSystem& system, std::vector<KitChannel*>* changed)
{
    std::vector<KitChannel*> playing;
    for (KitChannel* channel : system.channels)
        if (channel->state == ChannelState::kPlaying)
            playing.push_back(channel);
    auto audibility = [](const KitChannel* c) { return c->mute ? 0.0f : c->volume * c->rolloffGain; };
    // A lower priority number ranks higher, and the louder voice wins a tie. With two places and
    // priorities 128, 128 and 0, the last is heard along with the louder of the others. The stable
    // sort keeps full ties in channel order, so equal voices don't swap places from frame to
    // frame.
    std::stable_sort(playing.begin(), playing.end(),
                     [&](const KitChannel* a, const KitChannel* b)
                     {
                         if (a->priority != b->priority)
                             return a->priority < b->priority;
                         return audibility(a) > audibility(b);
                     });
    for (size_t i = 0; i < playing.size(); ++i)
    {
        bool isVirtual = int(i) >= system.softwareChannels;
        playing[i]->isVirtual = isVirtual;
        if (changed != nullptr && isVirtual != playing[i]->virtualReported)
        {
            playing[i]->virtualReported = isVirtual;
            changed->push_back(playing[i]);
        }
    }
}

// Inverse distance: with a minimum of 1 and a scale of 1, distance 4 gives 1 / (1 + 3) = 0.25.
// Inside the minimum the gain is 1, and beyond the maximum it stays at its last value. A maximum
// below the minimum is raised to it.
float DefaultRolloff(const KitSystem& system, const KitChannel& channel, float distance)
{
    float minimum = std::max(channel.minDistance, 1e-6f);
    float d = std::clamp(distance, minimum, std::max(minimum, channel.maxDistance));
    return minimum / (minimum + system.rolloffScale * (d - minimum));
}
} // namespace

FMOD_RESULT FMOD::System_Create(System** system)
{
    KIT_CALL("System_Create", "%p", static_cast<void*>(system));
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = new KitSystem();
    KitSystemCreated(1);
    return FMOD_OK;
}

namespace FMOD
{
// Closes first, which does nothing on a system that isn't initialized, then frees the object. The
// pointer must not be used afterwards.
FMOD_RESULT System::release()
{
    KIT_CALL("System::release", "%s", "");
    close();
    delete Impl(this);
    KitSystemCreated(-1);
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    KIT_CALL("System::setOutput", "%d", int(output));
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    // The output was built from these settings, so this and the other format setters refuse until
    // close has been called.
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND &&
        output != FMOD_OUTPUTTYPE_WAVWRITER && output != FMOD_OUTPUTTYPE_MANUAL &&
        output != FMOD_OUTPUTTYPE_OPENAL)
        return FMOD_ERR_INVALID_PARAM;
    s->requestedOutput = output;
    return FMOD_OK;
}

FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    KitSystem* s = Impl(this);
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    *output = s->initialized ? s->output : s->requestedOutput;
    return FMOD_OK;
}

namespace
{
// An explicit request wins over the process-wide setting and the environment. The result may still
// be AUTODETECT, which init then resolves by trying OpenAL.
FMOD_OUTPUTTYPE EffectiveOutput(const KitSystem& s)
{
    if (s.initialized)
        return s.output;
    FMOD_OUTPUTTYPE output = s.requestedOutput;
    if (output == FMOD_OUTPUTTYPE_AUTODETECT)
        output = GetAutodetectOutput();
    return output;
}

// An explicit OpenAL request reports the real devices even if there are none. Autodetect falls
// back to made-up names when no device is found, as do the other outputs: a count of 3 gives "No
// sound", "No sound 2" and "No sound 3".
std::vector<std::string> DriverNames(const KitSystem& s)
{
    FMOD_OUTPUTTYPE output = EffectiveOutput(s);
    if (output == FMOD_OUTPUTTYPE_OPENAL || output == FMOD_OUTPUTTYPE_AUTODETECT)
    {
        std::vector<std::string> names = OpenALDevices();
        if (!names.empty() || output == FMOD_OUTPUTTYPE_OPENAL)
            return names;
    }
    std::vector<std::string> names;
    for (int i = 0; i < g_ReportedDrivers.load(); ++i)
        names.push_back(i == 0 ? "No sound" : "No sound " + std::to_string(i + 1));
    return names;
}
} // namespace

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    KIT_CALL("System::getNumDrivers", "%s", "");
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    *numdrivers = int(DriverNames(*Impl(this)).size());
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    KIT_CALL("System::getDriverInfo", "%d", id);
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    std::vector<std::string> names = DriverNames(*Impl(this));
    if (id < 0 || id >= int(names.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
    {
        // strncpy leaves out the terminator when the name fills the space, so the last byte is set
        // by hand. A longer name is cut, and a namelen of 1 gives an empty string.
        std::strncpy(name, names[id].c_str(), size_t(namelen) - 1);
        name[namelen - 1] = 0;
    }
    if (guid != nullptr)
    {
        uint32_t words[4];
        for (uint32_t i = 0; i < 4; ++i)
            words[i] = HashName(names[id], i + 1);
        std::memcpy(guid, words, sizeof(words));
    }
    return FMOD_OK;
}

// Gives the same fixed answers for every valid id; the device itself is not asked.
FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                                  FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    KIT_CALL("System::getDriverCaps", "%d", id);
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = 0;
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = 48000;
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    KIT_CALL("System::setDriver", "%d", driver);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    int count = int(DriverNames(*s).size());
    // Driver 0 is accepted even with an empty list, so choosing the default works on a machine
    // without devices.
    if (driver < 0 || (driver >= count && !(driver == 0 && count == 0)))
        return FMOD_ERR_INVALID_PARAM;
    s->driver = driver;
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    KIT_CALL("System::getDriver", "%s", "");
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    *driver = Impl(this)->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    KIT_CALL("System::setSoftwareChannels", "%d", numsoftwarechannels);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    // Zero is allowed and makes every voice virtual.
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    s->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                      int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod)
{
    KIT_CALL("System::setSoftwareFormat", "%d, %d, %d, %d", samplerate, int(format), numoutputchannels,
             maxinputchannels);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    // Zero output channels leaves the choice to the speaker mode. The limit of 8 matches the
    // largest frame that the mixer handles.
    if (samplerate < 8000 || samplerate > 192000 || numoutputchannels < 0 || numoutputchannels > 8 ||
        maxinputchannels < 1 || maxinputchannels > 16)
        return FMOD_ERR_INVALID_PARAM;
    s->sampleRate = samplerate;
    s->softwareFormat = format;
    s->outputChannels = numoutputchannels;
    s->maxInputChannels = maxinputchannels;
    s->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                      int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    KIT_CALL("System::getSoftwareFormat", "%s", "");
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (samplerate != nullptr)
        *samplerate = s->sampleRate;
    if (format != nullptr)
        *format = s->softwareFormat;
    if (numoutputchannels != nullptr)
        *numoutputchannels = s->OutputChannels();
    if (maxinputchannels != nullptr)
        *maxinputchannels = s->maxInputChannels;
    if (resamplemethod != nullptr)
        *resamplemethod = s->resampler;
    if (bits != nullptr)
        *bits = BytesPerSample(s->softwareFormat) * 8;
    return FMOD_OK;
}

FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    KIT_CALL("System::setDSPBufferSize", "%u, %d", bufferlength, numbuffers);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    // bufferlength is the mixing block in frames, and numbuffers is how many such blocks init
    // queues on the OpenAL source. Four of 1024 frames at 48000 Hz hold about 85 ms of sound.
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16)
        return FMOD_ERR_INVALID_PARAM;
    s->bufferLength = bufferlength;
    s->bufferCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    KIT_CALL("System::getDSPBufferSize", "%s", "");
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (bufferlength != nullptr)
        *bufferlength = s->bufferLength;
    if (numbuffers != nullptr)
        *numbuffers = s->bufferCount;
    return FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                  FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek,
                                  FMOD_FILE_ASYNCREADCALLBACK, FMOD_FILE_ASYNCCANCELCALLBACK, int blockalign)
{
    KIT_CALL("System::setFileSystem", "%d", blockalign);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    s->fileCallbacks = FileCallbacks{useropen, userclose, userread, userseek};
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE speakermode)
{
    KIT_CALL("System::setSpeakerMode", "%d", int(speakermode));
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (speakermode < 0 || speakermode >= FMOD_SPEAKERMODE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    s->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* speakermode)
{
    if (speakermode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    *speakermode = Impl(this)->speakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    KIT_CALL("System::setCallback", "%s", "");
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    Impl(this)->systemCallback = callback;
    return FMOD_OK;
}

// Opens the output into a local object first and touches the system only when that has succeeded,
// so a failed init leaves it ready for another try. The lock is held to the end, so the new mixer
// thread can't mix before everything is in place.
FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void*)
{
    KIT_CALL("System::init", "%d, %u", maxchannels, flags);
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxchannels < 1 || maxchannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_OUTPUTTYPE output = EffectiveOutput(*s);
    auto out = std::make_unique<KitSystem::Output>();
    const int outChannels = s->OutputChannels();
    if (output == FMOD_OUTPUTTYPE_AUTODETECT || output == FMOD_OUTPUTTYPE_OPENAL)
    {
        std::vector<std::string> names = OpenALDevices();
        // A driver number outside the list passes null, with which OpenAL opens its default
        // device.
        const char* name = s->driver < int(names.size()) ? names[s->driver].c_str() : nullptr;
        out->device = alcOpenDevice(name);
        if (out->device != nullptr)
            out->context = alcCreateContext(out->device, nullptr);
        // Only mono and stereo buffer formats are used, so a layout with more channels can't go to
        // OpenAL.
        if (out->context != nullptr && alcMakeContextCurrent(out->context) && outChannels <= 2)
        {
            output = FMOD_OUTPUTTYPE_OPENAL;
            alGenSources(1, &out->source);
            out->buffers.resize(size_t(s->bufferCount));
            alGenBuffers(ALsizei(out->buffers.size()), out->buffers.data());
            // Fills the queue with silence so that each buffer takes part in the cycle of
            // finished, refilled and queued again. The mixer thread starts the source.
            std::vector<int16_t> silence(size_t(s->bufferLength) * outChannels);
            for (ALuint buffer : out->buffers)
            {
                alBufferData(buffer, outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, silence.data(),
                             ALsizei(silence.size() * 2), s->sampleRate);
                alSourceQueueBuffers(out->source, 1, &buffer);
            }
            if (alGetError() != AL_NO_ERROR)
                return FMOD_ERR_OUTPUT_INIT;
        }
        else if (output == FMOD_OUTPUTTYPE_OPENAL)
            return FMOD_ERR_OUTPUT_INIT;
        else
        {
            // Replacing the object closes a device or context that was opened halfway, so an
            // automatic choice without a usable device goes on silently instead of failing.
            out.reset(new KitSystem::Output());
            output = FMOD_OUTPUTTYPE_NOSOUND;
        }
    }
    if (output == FMOD_OUTPUTTYPE_WAVWRITER)
    {
        std::string path;
        {
            std::lock_guard<std::mutex> settings(g_SettingsLock);
            path = g_WavePath;
        }
        out->wave = std::fopen(path.c_str(), "wb");
        if (out->wave == nullptr)
            return FMOD_ERR_OUTPUT_INIT;
        // The 44-byte PCM header, with both size fields zero until Output's destructor fills them
        // in. Stereo at 48000 Hz has 192000 bytes per second and 4 bytes per frame.
        std::fwrite("RIFF\0\0\0\0WAVEfmt ", 1, 16, out->wave);
        PutLE(out->wave, 16, 4);
        PutLE(out->wave, 1, 2);
        PutLE(out->wave, uint32_t(outChannels), 2);
        PutLE(out->wave, uint32_t(s->sampleRate), 4);
        PutLE(out->wave, uint32_t(s->sampleRate * outChannels * 2), 4);
        PutLE(out->wave, uint32_t(outChannels * 2), 2);
        PutLE(out->wave, 16, 2);
        std::fwrite("data\0\0\0\0", 1, 8, out->wave);
    }
    out->type = output;
    s->output = output;
    s->out = std::move(out);

    s->channels.clear();
    // The whole pool is allocated now and lives until close, so a Channel pointer stays valid
    // between playbacks, though it may come to stand for a different sound.
    for (int i = 0; i < maxchannels; ++i)
    {
        KitChannel* channel = new KitChannel();
        channel->system = s;
        channel->index = i;
        s->channels.push_back(channel);
    }
    // The graph starts as two units: the root, which only sums its inputs, and the master group's
    // head, which feeds it. createChannelGroup hangs further heads below the master's.
    s->rootDSP = new KitDSP();
    s->rootDSP->system = s;
    s->rootDSP->root = true;
    std::strcpy(s->rootDSP->description.name, "Output");
    s->masterGroup = new KitGroup();
    s->masterGroup->system = s;
    s->masterGroup->name = "master";
    s->masterGroup->master = true;
    s->masterGroup->head = new KitDSP();
    s->masterGroup->head->system = s;
    s->masterGroup->head->group = s->masterGroup;
    std::strcpy(s->masterGroup->head->description.name, "ChannelGroup");
    s->rootDSP->addInput(s->masterGroup->head, nullptr);
    s->mixBuffer.assign(size_t(s->bufferLength) * outChannels, 0.0f);
    s->dspClock.store(0);
    s->initialized = true;
    // With manual output RenderManual does the mixing and the stream refills on the caller's
    // thread. The loader runs in either case, because non-blocking opens need it.
    if (output != FMOD_OUTPUTTYPE_MANUAL)
    {
        s->mixerThread = std::thread(MixerThreadMain, s);
        s->streamThread = std::thread(StreamThreadMain, s);
    }
    s->loaderThread = std::thread(LoaderThreadMain, s);
    return FMOD_OK;
}

// Takes the system down in dependency order: sounds, threads, channels, units, groups, and last
// the output. On a system that isn't initialized it does nothing and succeeds.
FMOD_RESULT System::close()
{
    KIT_CALL("System::close", "%s", "");
    KitSystem* s = Impl(this);
    if (!s->initialized)
        return FMOD_OK;
    // Sounds first: their channels end with their callbacks while the graph
    // is still whole.
    for (;;)
    {
        KitSound* sound = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(s->lock);
            if (s->sounds.empty())
                break;
            sound = s->sounds.back();
            // A subsound goes with its parent, so the topmost one is released. Each pass must
            // shrink the list for the loop to end.
            while (sound->parent != nullptr)
                sound = sound->parent;
        }
        sound->release();
    }
    // Called without the lock, which the mixer may be waiting for. Once it returns no thread walks
    // the graph, so the rest can be deleted freely.
    s->StopThreads();
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    for (KitChannel* channel : s->channels)
        delete channel;
    s->channels.clear();
    while (!s->dsps.empty())
        s->dsps.back()->release();
    for (KitGroup* group : s->groups)
    {
        // Each connection also belongs to the feeding unit's outputs. Deleting through the inputs
        // alone frees each one once.
        for (KitConnection* c : group->head->inputs)
            delete c;
        delete group->head;
        delete group;
    }
    s->groups.clear();
    for (KitConnection* c : s->masterGroup->head->inputs)
        delete c;
    delete s->masterGroup->head;
    delete s->masterGroup;
    for (KitConnection* c : s->rootDSP->inputs)
        delete c;
    delete s->rootDSP;
    s->masterGroup = nullptr;
    s->rootDSP = nullptr;
    // Only now, with the mixer thread gone, can the device be closed or the WAV header be
    // completed.
    s->out.reset();
    s->initialized = false;
    return FMOD_OK;
}

// The host's per-frame call, and the place where voice endings and virtual changes are reported.
// It gathers work under the lock, then drops it around each callback so the host may call the API
// from there. New rolloff gains come first because the voice ranking needs them.
FMOD_RESULT System::update()
{
    KIT_CALL("System::update", "%s", "");
    KitSystem* s = Impl(this);
    // The sound is remembered beside the channel so that a channel reused while the lock is
    // dropped can be recognized.
    struct Distance
    {
        KitChannel* channel;
        KitSound* sound;
        float distance;
    };
    std::vector<KitChannel*> ended, virtualChanged;
    std::vector<Distance> distances;
    FMOD_3D_ROLLOFFCALLBACK rolloff;
    {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        if (!s->initialized)
            return FMOD_ERR_UNINITIALIZED;
        rolloff = s->rolloffCallback;
        for (KitChannel* channel : s->channels)
        {
            // Voices that end after this scan wait for the next update.
            if (channel->state == ChannelState::kEnding)
                ended.push_back(channel);
            else if (channel->state == ChannelState::kPlaying && (channel->mode & FMOD_3D))
            {
                const FMOD_VECTOR& l = s->listener.pos;
                float dx = channel->pos.x - l.x, dy = channel->pos.y - l.y, dz = channel->pos.z - l.z;
                float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (rolloff == nullptr)
                    channel->rolloffGain = DefaultRolloff(*s, *channel, distance);
                else
                    distances.push_back({channel, channel->sound, distance});
            }
        }
    }
    // The rolloff hook reads the host's objects, so it runs here on the
    // host's thread and never on the mixer's.
    for (Distance& d : distances)
    {
        float gain = rolloff(d.channel, d.distance);
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        // The voice may have ended or been replaced during the callback, in which case the gain is
        // discarded. A gain that isn't finite becomes silence, so no NaN reaches the mix.
        if (d.channel->state == ChannelState::kPlaying && d.channel->sound == d.sound)
            d.channel->rolloffGain = std::isfinite(gain) ? gain : 0.0f;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        AssignVoices(*s, &virtualChanged);
    }
    for (KitChannel* channel : ended)
        s->EndChannel(channel);
    for (KitChannel* channel : virtualChanged)
    {
        FMOD_CHANNEL_CALLBACK callback;
        bool isVirtual;
        {
            std::lock_guard<std::recursive_mutex> guard(s->lock);
            // An end callback above may have stopped this voice, and a finished voice gets no
            // virtual-voice notice.
            if (channel->state != ChannelState::kPlaying)
                continue;
            callback = channel->callback;
            isVirtual = channel->isVirtual;
        }
        if (callback != nullptr)
            callback(channel, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE,
                     reinterpret_cast<void*>(intptr_t(isVirtual)), nullptr);
    }
    // The flag is cleared before the call, so a signal that arrives during the callback is kept
    // for the next update. It is cleared with no callback set too, and that signal is dropped.
    if (s->deviceListChanged.exchange(false) && s->systemCallback != nullptr)
        s->systemCallback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    KIT_CALL("System::set3DSettings", "%g, %g, %g", double(dopplerscale), double(distancefactor),
             double(rolloffscale));
    // Checked before the ranges, because every comparison with NaN is false and it would pass
    // them. distancefactor must be above zero since it scales the speed of sound that Doppler
    // divides by.
    if (!std::isfinite(dopplerscale) || !std::isfinite(distancefactor) || !std::isfinite(rolloffscale))
        return FMOD_ERR_INVALID_FLOAT;
    if (dopplerscale < 0 || distancefactor <= 0 || rolloffscale < 0)
        return FMOD_ERR_INVALID_PARAM;
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    s->dopplerScale = dopplerscale;
    s->distanceFactor = distancefactor;
    s->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (dopplerscale != nullptr)
        *dopplerscale = s->dopplerScale;
    if (distancefactor != nullptr)
        *distancefactor = s->distanceFactor;
    if (rolloffscale != nullptr)
        *rolloffscale = s->rolloffScale;
    return FMOD_OK;
}

// Null brings back DefaultRolloff from the next update on.
FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    KIT_CALL("System::set3DRolloffCallback", "%s", "");
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    Impl(this)->rolloffCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    KIT_CALL("System::set3DListenerAttributes", "%d", listener);
    // There is one listener. A null vector leaves the stored one as it is, so a host can move the
    // listener without repeating its orientation.
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    KitSystem* s = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (pos != nullptr)
        s->listener.pos = *pos;
    if (vel != nullptr)
        s->listener.vel = *vel;
    if (forward != nullptr)
        s->listener.forward = *forward;
    if (up != nullptr)
        s->listener.up = *up;
    return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    KIT_CALL("System::setStreamBufferSize", "%u, %u", filebuffersize, filebuffersizetype);
    if (filebuffersize == 0 ||
        (filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES && filebuffersizetype != FMOD_TIMEUNIT_PCM &&
         filebuffersizetype != FMOD_TIMEUNIT_MS))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    Impl(this)->streamBufferSize = filebuffersize;
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version)
{
    KIT_CALL("System::getVersion", "%s", "");
    if (version == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *version = FMOD_VERSION;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    KIT_CALL("System::getDSPClock", "%s", "");
    // One atomic load supplies both halves, so they belong to the same moment even while the mixer
    // moves the clock on. No lock is needed.
    uint64_t clock = Impl(this)->dspClock.load(std::memory_order_relaxed);
    if (hi != nullptr)
        *hi = unsigned(clock >> 32);
    if (lo != nullptr)
        *lo = unsigned(clock);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    *channels = 0;
    // Paused and virtual voices count as playing; those waiting for their end callback do not.
    for (KitChannel* channel : Impl(this)->channels)
        *channels += channel->state == ChannelState::kPlaying ? 1 : 0;
    return FMOD_OK;
}

// A new group is linked twice under the master: as a child, which GroupPitch follows upward, and
// as a DSP input, through which its sound flows. The system keeps it in groups and frees it in
// close if it is still there.
FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    KIT_CALL("System::createChannelGroup", "%s", name != nullptr ? name : "");
    KitSystem* s = Impl(this);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    KitGroup* group = new KitGroup();
    group->system = s;
    group->name = name != nullptr ? name : "";
    group->head = new KitDSP();
    group->head->system = s;
    group->head->group = group;
    std::strcpy(group->head->description.name, "ChannelGroup");
    s->groups.push_back(group);
    group->parent = s->masterGroup;
    s->masterGroup->children.push_back(group);
    s->masterGroup->head->addInput(group->head, nullptr);
    *channelgroup = group;
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    KIT_CALL("System::getMasterChannelGroup", "%s", "");
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->lock);
    if (!Impl(this)->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *channelgroup = Impl(this)->masterGroup;
    return FMOD_OK;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    KIT_CALL("System::playSound", "%d, %d", channelid, int(paused));
    KitSystem* s = Impl(this);
    // Cleared before any check, so a failed call doesn't leave the caller with an old handle.
    if (channel != nullptr)
        *channel = nullptr;
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitSound* k = Impl(sound);
    int state = k->openState.load();
    if (state == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    if (state == FMOD_OPENSTATE_ERROR)
        return FMOD_ERR_FILE_BAD;
    KitChannel* previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        if (!s->initialized)
            return FMOD_ERR_UNINITIALIZED;
        // Only read under the lock; the channel is ended after the lock is released because
        // EndChannel calls the host back.
        previous = k->stream ? k->streamChannel : nullptr;
    }
    // A stream plays on one channel at a time: the new playback takes it over.
    if (previous != nullptr)
        s->EndChannel(previous);
    // Naming a channel replaces what plays there, with its end callback delivered first. The
    // result is ignored, since a channel that is already free just answers with an error.
    if (channelid >= 0 && channelid < int(s->channels.size()))
        s->EndChannel(s->channels[size_t(channelid)]);
    // The stream refill lock comes before the kit's lock, as everywhere.
    std::lock_guard<std::mutex> streams(s->streamMutex);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    KitChannel* target = nullptr;
    if (FMOD_RESULT taken = TakeChannel(*s, channelid, &target); taken != FMOD_OK)
        return taken;
    KitChannel& c = *target;
    StartChannel(c, *s, paused, k->frequency, k->mode);
    c.sound = k;
    c.volume = k->volume;
    c.pan = k->pan;
    c.priority = k->priority;
    if (k->stream)
    {
        k->streamChannel = &c;
        std::lock_guard<std::mutex> ring(k->ringLock);
        if (k->decoder != nullptr && (k->ringCount != 0 || k->decoderAtEnd || k->decoderFailed))
        {
            k->decoder->SeekFrame(0);
            k->ringRead = k->ringCount = 0;
            // Both flags must go: RefillStreams skips a sound marked as finished, and RenderStream
            // would end the new voice at once on the empty ring.
            k->decoderAtEnd = k->decoderFailed = false;
        }
    }
    // Ranked at once, so the new voice is heard or virtual from its first block without waiting
    // for an update.
    AssignVoices(*s, nullptr);
    // Starting out virtual is not a change, so the next update doesn't report it. Voices pushed
    // out by this one are reported then.
    c.virtualReported = c.isVirtual;
    if (channel != nullptr)
        *channel = &c;
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    KIT_CALL("System::playDSP", "%d, %d", channelid, int(paused));
    KitSystem* s = Impl(this);
    if (channel != nullptr)
        *channel = nullptr;
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitDSP* unit = Impl(dsp);
    // Also releases the unit if it was playing on this very channel, so the same DSP can be
    // restarted in place without failing the playedBy test below.
    if (channelid >= 0 && channelid < int(s->channels.size()))
        s->EndChannel(s->channels[size_t(channelid)]);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // A unit in the graph is fed by it; one that plays must stand alone.
    if (unit->root || unit->group != nullptr || unit->playedBy != nullptr || !unit->inputs.empty() ||
        !unit->outputs.empty())
        return FMOD_ERR_DSP_CONNECTION;
    KitChannel* target = nullptr;
    if (FMOD_RESULT taken = TakeChannel(*s, channelid, &target); taken != FMOD_OK)
        return taken;
    KitChannel& c = *target;
    // The mixing rate as frequency makes the base speed one frame per frame. A unit has no length,
    // so the voice lasts until it is stopped or reaches an end tick.
    StartChannel(c, *s, paused, float(s->sampleRate), FMOD_SOFTWARE | FMOD_2D | FMOD_LOOP_NORMAL);
    c.dsp = unit;
    unit->playedBy = &c;
    AssignVoices(*s, nullptr);
    c.virtualReported = c.isVirtual;
    if (channel != nullptr)
        *channel = &c;
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userdata)
{
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}
} // namespace FMOD

// Renders any number of frames from fixed blocks, keeping the rest for the next call. With blocks
// of 1024, a request for 1500 mixes two and keeps 548. The leftover is read outside the lock, so
// calls must come from one thread at a time.
FMOD_RESULT audiokit::RenderManual(FMOD::System* system, float* out, unsigned int frames)
{
    KitSystem* s = Impl(system);
    if (!s->initialized || s->output != FMOD_OUTPUTTYPE_MANUAL || out == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    const int channels = s->OutputChannels();
    while (frames > 0)
    {
        if (s->manualCarryFrames == 0)
        {
            // Runs before the lock is taken, to keep the order of streamMutex first. Filling the
            // rings completely here makes the result independent of any thread's timing.
            s->RefillStreams(true);
            std::lock_guard<std::recursive_mutex> guard(s->lock);
            s->manualCarry.resize(size_t(s->bufferLength) * channels);
            s->MixBlock(s->manualCarry.data());
            s->manualCarryFrames = s->bufferLength;
        }
        unsigned n = std::min(frames, s->manualCarryFrames);
        // The unread frames sit at the end of the block: with 548 of 1024 left, copying starts at
        // frame 476.
        const float* from = s->manualCarry.data() + size_t(s->bufferLength - s->manualCarryFrames) * channels;
        std::copy(from, from + size_t(n) * channels, out);
        out += size_t(n) * channels;
        frames -= n;
        s->manualCarryFrames -= n;
    }
    return FMOD_OK;
}
