/*
 * Turns text descriptions of sounds into 16-bit mono wave files. GenerateSounds reads each input,
 * ParseSounds checks it line by line and appends sound definitions, Render mixes a definition's
 * voices into one clip or several pitched variants, and WaveFile wraps the samples for writing.
 * All inputs are parsed and all clips rendered and named before the first file is written, so a
 * faulty description leaves the output folder untouched. Failures return false with a message in
 * the caller's error string. ReadWaveFacts stands apart from this path and reads the format and
 * length back from wave bytes.
 */
#include "tools/soundgen/SoundGen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace soundgen
{
namespace
{
struct Token
{
    std::string text;
    // Counted in bytes from 1, for error messages.
    int column = 0;
};

std::vector<Token> Tokens(const std::string& line)
{
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < line.size())
    {
        // A # opens a comment only where a token would begin. Inside a token it is an ordinary
        // character, which is what lets the note "C#5" through.
        if (line[at] == '#')
            break;
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')
        {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        tokens.push_back({line.substr(at, end - at), int(at) + 1});
        at = end;
    }
    return tokens;
}

// The name becomes part of a file name in GenerateSounds, so path separators, dots and spaces are
// refused.
bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char above
    // 127 can have.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// The parse of one file: where a fault lies and what it is.
class Reader
{
public:
    Reader(const std::string& fileName, std::string& error) : m_File(fileName), m_Error(error) {}

    // Returns false in every case, so that a caller can report a fault and leave in one return
    // statement.
    bool Fail(int line, int column, const std::string& what)
    {
        m_Error = m_File + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return false;
    }

    // A finite number in [low, high] in the whole token.
    bool Number(const Token& token, int line, float low, float high, float& value)
    {
        const char* text = token.text.c_str();
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so an older error would
        // otherwise be taken for one of this number.
        errno = 0;
        double parsed = std::strtod(text, &end);
        // Refuses a token without digits, one with trailing characters such as "1.5x", and the
        // words "inf" and "nan", which strtod itself accepts.
        if (end == text || *end != '\0' || errno != 0 || !std::isfinite(parsed))
            return Fail(line, token.column, "\"" + token.text + "\" is not a number");
        if (parsed < low || parsed > high)
        {
            std::ostringstream range;
            range << "\"" << token.text << "\" is outside " << low << " .. " << high;
            return Fail(line, token.column, range.str());
        }
        value = float(parsed);
        return true;
    }

    const std::string& File() const { return m_File; }

private:
    std::string m_File;
    std::string& m_Error;
};

// Noise is missing from the table because it has a statement of its own: "tone noise" is an
// unknown wave.
bool WaveOfName(const std::string& name, Wave& wave)
{
    static const std::map<std::string, Wave> kWaves = {
        {"sine", Wave::kSine}, {"square", Wave::kSquare}, {"triangle", Wave::kTriangle}, {"saw", Wave::kSaw}};
    auto found = kWaves.find(name);
    if (found == kWaves.end())
        return false;
    wave = found->second;
    return true;
}

// A note name ("A4", "C#5", "Eb3") as its frequency, A4 = 440 Hz.
bool NoteFrequency(const std::string& name, float& frequency)
{
    // Octave numbers change at C, not at A, so A and B are the highest steps of their octave and
    // come first here only because the letter is the index.
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G')
        return false;
    int semitone = kSteps[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b')
    {
        semitone += name[at] == '#' ? 1 : -1;
        ++at;
    }
    // Exactly one octave digit must end the name. "A#" stops here, since the sharp has used up its
    // second character.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        return false;
    const int octave = name[at] - '0';
    // Semitones from A4, where 9 is A's own step. C5 gives 12 + 0 - 9 = 3, about 523.25 Hz; Eb3
    // gives -12 + 3 - 9 = -18, about 155.56 Hz. A flat C or sharp B runs into the neighbouring
    // octave without a special case.
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    frequency = float(440.0 * std::pow(2.0, fromA4 / 12.0));
    return true;
}

// The options of a voice line from token first on: the key names, their
// ranges, and which the voice must have.
struct Option
{
    const char* key;
    float low, high;
    // Points at the caller's variable, which must outlive the option. It keeps its earlier value,
    // the default, when the line does not give the key.
    float* value;
    bool required;
    bool seen = false;
};

// Takes key and value pairs in any order and leaves at on "play" or past the last token. Values
// are stored as they are read, so a line that fails may have set some of them; ReadVoice then
// drops its unfinished voice.
bool ReadOptions(Reader& reader, const std::vector<Token>& tokens, size_t& at, int line,
                 std::vector<Option>& options, bool stopAtPlay)
{
    while (at < tokens.size())
    {
        const Token& key = tokens[at];
        if (stopAtPlay && key.text == "play")
            break;
        auto option = std::find_if(options.begin(), options.end(),
                                   [&](const Option& candidate) { return key.text == candidate.key; });
        if (option == options.end())
            return reader.Fail(line, key.column, "unknown option \"" + key.text + "\"");
        if (option->seen)
            return reader.Fail(line, key.column, "\"" + key.text + "\" is given twice");
        // The column lies just past the key, where the value should have stood.
        if (at + 1 >= tokens.size())
            return reader.Fail(line, key.column + int(key.text.size()), "\"" + key.text + "\" needs a value");
        if (!reader.Number(tokens[at + 1], line, option->low, option->high, *option->value))
            return false;
        option->seen = true;
        at += 2;
    }
    // Only the end of the options shows that a required one is missing, so the fault is placed at
    // the statement's first word.
    for (const Option& option : options)
        if (option.required && !option.seen)
            return reader.Fail(line, tokens[0].column, tokens[0].text + " needs \"" + option.key + "\"");
    return true;
}

// The options all voice statements share. They hold pointers into voice, so it must stay where it
// is until ReadOptions has run.
void AddEnvelope(std::vector<Option>& options, Voice& voice)
{
    options.push_back({"gain", 0.0f, 2.0f, &voice.gain, false});
    options.push_back({"attack", 0.0f, kMaxSeconds, &voice.attack, false});
    options.push_back({"decay", 0.0f, kMaxSeconds, &voice.decay, false});
    options.push_back({"sustain", 0.0f, 1.0f, &voice.sustain, false});
    options.push_back({"release", 0.0f, kMaxSeconds, &voice.release, false});
}

// Limits for a tone's "from" and "to". The lower one must stay above zero, as Mix divides by the
// start frequency.
constexpr float kLowestHz = 20.0f;
constexpr float kHighestHz = 10000.0f;

// Expects the first token to be "tone", "noise" or "notes", which ParseSounds has checked;
// whatever is neither of the first two is handled as notes. A tone or noise line adds one voice, a
// notes line one for each note.
bool ReadVoice(Reader& reader, const std::vector<Token>& tokens, int line, SoundDef& sound)
{
    const std::string& kind = tokens[0].text;
    Voice voice;
    std::vector<Option> options;
    size_t at = 1;
    if (kind == "tone" || kind == "notes")
    {
        if (tokens.size() < 2)
            return reader.Fail(line, tokens[0].column + int(kind.size()), kind + " needs a wave");
        if (!WaveOfName(tokens[1].text, voice.wave))
            return reader.Fail(line, tokens[1].column, "unknown wave \"" + tokens[1].text + "\"");
        at = 2;
    }
    else
        voice.wave = Wave::kNoise;
    options.push_back({"at", 0.0f, kMaxSeconds, &voice.start, false});
    AddEnvelope(options, voice);
    if (kind == "tone")
    {
        options.push_back({"from", kLowestHz, kHighestHz, &voice.from, true});
        options.push_back({"to", kLowestHz, kHighestHz, &voice.to, false});
        options.push_back({"for", 0.001f, kMaxSeconds, &voice.length, true});
        if (!ReadOptions(reader, tokens, at, line, options, false))
            return false;
        // Whether "to" was given is read from its seen flag, not from the value. A tone without it
        // ends on its start frequency and so holds its pitch.
        const bool glides = std::any_of(options.begin(), options.end(),
                                        [](const Option& option)
                                        { return std::strcmp(option.key, "to") == 0 && option.seen; });
        if (!glides)
            voice.to = voice.from;
        sound.voices.push_back(voice);
        return true;
    }
    if (kind == "noise")
    {
        options.push_back({"for", 0.001f, kMaxSeconds, &voice.length, true});
        options.push_back({"tint", 0.0f, 0.99f, &voice.tint, false});
        if (!ReadOptions(reader, tokens, at, line, options, false))
            return false;
        sound.voices.push_back(voice);
        return true;
    }
    // notes
    float step = 0.0f;
    // The share of a step that a note sounds. With a step of 0.2 the default gives notes of 0.18
    // seconds and a short gap; above 1, neighbouring notes overlap.
    float hold = 0.9f;
    options.push_back({"step", 0.01f, kMaxSeconds, &step, true});
    options.push_back({"hold", 0.05f, 4.0f, &hold, false});
    // Reading must stop at "play", or the note names after it would be refused as unknown options.
    if (!ReadOptions(reader, tokens, at, line, options, true))
        return false;
    if (at >= tokens.size())
        return reader.Fail(line, tokens.back().column, "notes needs \"play\" and its notes");
    const int playColumn = tokens[at].column;
    ++at;
    if (at >= tokens.size())
        return reader.Fail(line, playColumn, "\"play\" names no notes");
    const float first = voice.start;
    // The index also moves on for a rest, so "r" leaves one step silent. With "at 1", "step 0.25"
    // and "play C4 r E4" the notes start at 1.0 and 1.5 seconds.
    for (size_t index = 0; at < tokens.size(); ++at, ++index)
    {
        if (tokens[at].text == "r")
            continue;
        float frequency = 0.0f;
        if (!NoteFrequency(tokens[at].text, frequency))
            return reader.Fail(line, tokens[at].column, "\"" + tokens[at].text + "\" is not a note");
        // Each note is a copy of the line's voice, so wave, gain and envelope are common to all
        // and the envelope starts afresh on each note.
        Voice note = voice;
        note.from = note.to = frequency;
        note.start = first + float(index) * step;
        note.length = hold * step;
        if (note.start + note.length > kMaxSeconds)
            return reader.Fail(line, tokens[at].column,
                               "the notes run past " + std::to_string(int(kMaxSeconds)) + " seconds");
        sound.voices.push_back(note);
    }
    return true;
}

float VoiceEnd(const Voice& voice)
{
    return voice.start + voice.length;
}

// A stated length wins over the voices' ends: Mix cuts off what lies beyond a shorter one, and a
// longer one leaves silence at the end. Without it the clip lasts until its last voice stops.
float ClipSeconds(const SoundDef& sound)
{
    if (sound.length > 0.0f)
        return sound.length;
    float end = 0.0f;
    for (const Voice& voice : sound.voices)
        end = std::max(end, VoiceEnd(voice));
    return end;
}

// Runs when the next sound begins and once more after the last line, because "length" may follow
// the voices and the sound can be judged only when complete. A null sound means that none has
// begun. A notes line of rests alone adds no voice and does not satisfy the first check.
bool CloseSound(Reader& reader, SoundDef* sound)
{
    if (sound == nullptr)
        return true;
    if (sound->voices.empty())
        return reader.Fail(sound->line, 1, "sound \"" + sound->name + "\" has no voices");
    if (ClipSeconds(*sound) > kMaxSeconds)
        return reader.Fail(sound->line, 1,
                           "sound \"" + sound->name + "\" is longer than " +
                               std::to_string(int(kMaxSeconds)) + " seconds");
    return true;
}

// A small generator of its own, so that a clip's noise is the same on every
// build and machine.
struct NoiseSource
{
    // Must not be zero: the shifts and xors would keep it there and each sample would be -1. Seed
    // sees to that.
    uint32_t state;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1 .. 1; 0x80000000 becomes 0.
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// An FNV-1a hash of the name, carried on over the variant and the voice's index, so variants and
// voices get noise of their own. Renaming a sound or reordering its voices therefore changes how
// its noise comes out. The cast to uint8_t keeps the hash equal whether char is signed or not.
uint32_t Seed(const std::string& name, int variant, size_t voice)
{
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    hash = (hash ^ uint32_t(variant)) * 16777619u;
    hash = (hash ^ uint32_t(voice)) * 16777619u;
    return hash == 0 ? 1u : hash;
}

// The level at t seconds into the voice: a rise to 1, a fall to sustain, then sustain. With attack
// 0.1, decay 0.2 and sustain 0.5 it is 0.5 at 0.05, 0.75 at 0.2 and 0.5 from 0.3 on. A stage of
// zero length is skipped, which also avoids dividing by zero.
float Envelope(const Voice& voice, float t)
{
    float level = 1.0f;
    if (voice.attack > 0.0f && t < voice.attack)
        level = t / voice.attack;
    else if (voice.decay > 0.0f && t < voice.attack + voice.decay)
        level = 1.0f - (1.0f - voice.sustain) * (t - voice.attack) / voice.decay;
    else
        level = voice.sustain;
    // The release takes up the last part of the voice's length and is not added after it. It
    // scales whatever level the other stages give: a sustain of 0.5 is down to 0.25 halfway
    // through the release.
    const float left = voice.length - t;
    if (voice.release > 0.0f && left < voice.release)
        level *= std::max(0.0f, left / voice.release);
    return level;
}

// Adds the voice to what is already in mix, so voices may overlap. The buffer's size bounds the
// loop, and samples past the clip's end are dropped. Pitch has no effect on noise.
void Mix(const Voice& voice, float pitch, uint32_t seed, std::vector<float>& mix)
{
    const size_t first = size_t(std::lround(double(voice.start) * kSampleRate));
    const size_t count = size_t(std::lround(double(voice.length) * kSampleRate));
    NoiseSource noise{seed};
    double phase = 0.0;
    float dark = 0.0f;
    const double from = double(voice.from) * pitch;
    // Taken from the unpitched values, so a variant moves the whole glide and keeps its interval.
    const double ratio = double(voice.to) / double(voice.from);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i)
    {
        const float t = float(double(i) / kSampleRate);
        float value = 0.0f;
        if (voice.wave == Wave::kNoise)
        {
            // A one-pole low-pass filter. A tint of 0 passes the noise unchanged; at 0.99 each
            // sample moves only a hundredth of the way to the new value, which dulls and quietens
            // the sound.
            dark += (1.0f - voice.tint) * (noise.Next() - dark);
            value = dark;
        }
        else
        {
            // The glide covers equal musical intervals in equal times: from 200 to 800 Hz it is at
            // 400 halfway, not at 500.
            const double frequency = from * std::pow(ratio, double(i) / double(count));
            // The phase is summed sample by sample, so a changing frequency bends the wave without
            // jumps.
            phase += frequency / kSampleRate;
            // Keeps the phase in 0 .. 1, the range that the wave shapes below are written for.
            phase -= std::floor(phase);
            switch (voice.wave)
            {
            case Wave::kSine:
                value = float(std::sin(phase * 6.283185307179586));
                break;
            case Wave::kSquare:
                value = phase < 0.5 ? 1.0f : -1.0f;
                break;
            case Wave::kTriangle:
                // Rises from -1 at phase 0 to 1 at 0.5 and falls back to -1.
                value = float(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
                break;
            // The saw, rising from -1 to 1 over each cycle.
            default:
                value = float(2.0 * phase - 1.0);
                break;
            }
        }
        mix[first + i] += value * voice.gain * Envelope(voice, t);
    }
}

std::vector<int16_t> RenderOne(const SoundDef& sound, int variant)
{
    // Variants 0 and 1 keep the written pitch, and each later one adds the sound's semitones once
    // more. With 2 semitones, variant 3 is 4 higher, a factor of about 1.26.
    const float pitch = variant <= 1 ? 1.0f : float(std::pow(2.0, (variant - 1) * sound.semitones / 12.0));
    std::vector<float> mix(size_t(std::lround(double(ClipSeconds(sound)) * kSampleRate)), 0.0f);
    for (size_t v = 0; v < sound.voices.size(); ++v)
        Mix(sound.voices[v], pitch, Seed(sound.name, variant, v), mix);
    std::vector<int16_t> samples(mix.size());
    // Summed voices and gains of up to 2 can leave -1 .. 1, so the mix is clipped first; unclipped
    // values would not fit 16 bits.
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    return samples;
}

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t Get16(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

// Reads the low half first. The caller makes sure that four bytes are there.
uint32_t Get32(const uint8_t* at)
{
    return Get16(at) | Get16(at + 2) << 16;
}

bool ReadFile(const std::string& path, std::string& text, std::string& error)
{
    // Binary mode leaves the bytes as stored; Tokens treats the carriage return of a Windows line
    // end as a space.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
    // fwrite may only have filled a buffer, so a full disk can show up first at fclose. Its result
    // counts as much as that of the write.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}
} // namespace

// Appends to sounds only once the whole text has passed; on failure the vector is as it was. Names
// are compared within this text only, and clashes between files come out in GenerateSounds.
bool ParseSounds(const std::string& text, const std::string& fileName, std::vector<SoundDef>& sounds,
                 std::string& error)
{
    Reader reader(fileName, error);
    std::vector<SoundDef> parsed;
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // Number reads tokens as C strings and would take a null byte for the token's end,
        // accepting what stands before it.
        if (line.find('\0') != std::string::npos)
            return reader.Fail(number, int(line.find('\0')) + 1, "a null byte");
        std::vector<Token> tokens = Tokens(line);
        if (tokens.empty())
            continue;
        const Token& head = tokens[0];
        // Fetched anew for each line, since adding a sound may move the vector's elements.
        SoundDef* current = parsed.empty() ? nullptr : &parsed.back();
        if (head.text == "sound")
        {
            if (!CloseSound(reader, current))
                return false;
            if (tokens.size() != 2)
                return reader.Fail(number, head.column, "sound takes one name");
            if (!ValidName(tokens[1].text))
                return reader.Fail(number, tokens[1].column,
                                   "\"" + tokens[1].text + "\" is not a sound name");
            if (!names.insert(tokens[1].text).second)
                return reader.Fail(number, tokens[1].column,
                                   "sound \"" + tokens[1].text + "\" is named twice");
            parsed.emplace_back();
            parsed.back().name = tokens[1].text;
            parsed.back().line = number;
            continue;
        }
        if (current == nullptr)
            return reader.Fail(number, head.column, "\"" + head.text + "\" before any sound");
        if (head.text == "variants")
        {
            if (tokens.size() != 3)
                return reader.Fail(number, head.column, "variants takes a count and semitones");
            float count = 0.0f;
            if (!reader.Number(tokens[1], number, 2.0f, 32.0f, count) ||
                !reader.Number(tokens[2], number, -12.0f, 12.0f, current->semitones))
                return false;
            // Number reads floats, so "2.5" passes the range check and has to be caught here.
            if (count != std::floor(count))
                return reader.Fail(number, tokens[1].column, "a count of variants is whole");
            current->variants = int32_t(count);
        }
        else if (head.text == "length")
        {
            if (tokens.size() != 2)
                return reader.Fail(number, head.column, "length takes seconds");
            if (!reader.Number(tokens[1], number, 0.001f, kMaxSeconds, current->length))
                return false;
        }
        else if (head.text == "tone" || head.text == "noise" || head.text == "notes")
        {
            if (!ReadVoice(reader, tokens, number, *current))
                return false;
        }
        else
            return reader.Fail(number, head.column, "unknown statement \"" + head.text + "\"");
    }
    // No further "sound" line closes the last one. A text without sounds is accepted and adds
    // nothing.
    if (!CloseSound(reader, parsed.empty() ? nullptr : &parsed.back()))
        return false;
    sounds.insert(sounds.end(), parsed.begin(), parsed.end());
    return true;
}

// Without variants the clip bears the sound's own name. Three variants of "step" give step_1,
// step_2 and step_3, the first at the written pitch.
std::vector<Clip> Render(const SoundDef& sound)
{
    std::vector<Clip> clips;
    if (sound.variants == 0)
        clips.push_back({sound.name, RenderOne(sound, 0)});
    for (int variant = 1; variant <= sound.variants; ++variant)
        clips.push_back({sound.name + "_" + std::to_string(variant), RenderOne(sound, variant)});
    return clips;
}

// Writes a 44-byte header and the samples, both little-endian. For 100 samples the data size is
// 200, the RIFF size 236 and the whole file 244 bytes.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int32_t rate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own field and the tag before it, hence 36 and not 44.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, uint32_t(rate));
    // Bytes per second, then below it bytes per frame and bits per sample: one channel of two
    // bytes.
    Put32(out, uint32_t(rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int16_t sample : samples)
        Put16(out, uint16_t(sample));
    return out;
}

// Walks the chunks until the first "data" and skips those it does not know. The format chunk must
// come earlier, as the frame count depends on its channels. On failure facts may be partly filled.
bool ReadWaveFacts(const uint8_t* bytes, size_t size, WaveFacts& facts, std::string& error)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF wave file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint32_t chunk = Get32(bytes + at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees that body is within size, so the subtraction cannot wrap,
        // while adding a huge chunk size to body could.
        if (chunk > size - body)
        {
            error = "a chunk at byte " + std::to_string(at) + " runs past the end";
            return false;
        }
        if (std::memcmp(bytes + at, "fmt ", 4) == 0)
        {
            // The fields read below reach 16 bytes into the chunk, so a shorter one is refused
            // first.
            if (chunk < 16 || Get16(bytes + body) != 1)
            {
                error = "the format is not PCM";
                return false;
            }
            facts.channels = int32_t(Get16(bytes + body + 2));
            facts.rate = int32_t(Get32(bytes + body + 4));
            facts.bitsPerSample = int32_t(Get16(bytes + body + 14));
            // A rate too large for int32_t turns negative and fails here as well. The lower bound
            // on channels keeps the division for frames from being by zero.
            if (facts.channels < 1 || facts.channels > 8 || facts.rate < 1 || facts.bitsPerSample != 16)
            {
                error = "not 16-bit PCM of 1 to 8 channels";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(bytes + at, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                error = "the data comes before the format";
                return false;
            }
            // Two bytes per sample and channel: 400 bytes of stereo are 100 frames.
            facts.frames = chunk / uint32_t(facts.channels * 2);
            return true;
        }
        // Chunks start at even offsets, so one of odd size is followed by a pad byte its size does
        // not count: a body of 5 bytes at 20 puts the next chunk at 26.
        at = body + chunk + (chunk & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool GenerateSounds(const std::vector<std::string>& inputPaths, const std::string& outputFolder,
                    std::string& error)
{
    std::vector<SoundDef> sounds;
    std::vector<std::string> files;
    for (const std::string& path : inputPaths)
    {
        std::string text;
        if (!ReadFile(path, text, error))
            return false;
        if (!ParseSounds(text, path, sounds, error))
            return false;
        // Fills in the path for the sounds this file added and leaves earlier entries alone, so
        // files[s] is the source of sounds[s].
        files.resize(sounds.size(), path);
    }
    std::map<std::string, size_t> madeBy;
    std::vector<Clip> clips;
    for (size_t s = 0; s < sounds.size(); ++s)
    {
        for (Clip& clip : Render(sounds[s]))
        {
            // Compares clip names, not sound names: a sound "step" with variants makes "step_1"
            // and collides with a sound of that name, as do equal names in two inputs.
            auto [found, fresh] = madeBy.emplace(clip.name, s);
            if (!fresh)
            {
                const SoundDef& first = sounds[found->second];
                error = files[s] + ":" + std::to_string(sounds[s].line) + ":1: clip \"" + clip.name +
                        "\" is made again (first by " + files[found->second] + ":" +
                        std::to_string(first.line) + ")";
                return false;
            }
            clips.push_back(std::move(clip));
        }
    }
    std::string list;
    for (const Clip& clip : clips)
    {
        const std::vector<uint8_t> wave = WaveFile(clip.samples, kSampleRate);
        // Stops at the first failure and leaves the clips written so far. The folder must already
        // exist, as opening a file does not create it.
        if (!WriteFile(outputFolder + "/" + clip.name + ".wav", wave.data(), wave.size(), error))
            return false;
        list += clip.name + "\n";
    }
    // The list is written last, after all the clips it names, one name per line without the
    // extension.
    return WriteFile(outputFolder + "/clips.txt", list.data(), list.size(), error);
}

} // namespace soundgen
