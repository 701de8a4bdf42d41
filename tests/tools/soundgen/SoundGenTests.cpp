// The sound generator: sounds files read, rendered into samples and wave
// files, and the faults it names by file, line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/soundgen/SoundGen.h"

namespace
{
using soundgen::Clip;
using soundgen::SoundDef;

// A parse fault is recorded here but does not end the calling test, and the sounds found are
// returned as they are. Callers that index the result without a size check rely on the text being
// well formed.
std::vector<SoundDef> Parse(const std::string& text)
{
    std::vector<SoundDef> sounds;
    std::string error;
    EXPECT_TRUE(soundgen::ParseSounds(text, "fx.sound", sounds, error)) << error;
    return sounds;
}

// Rising crossings of zero: a tone's cycles.
int Cycles(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    // A crossing needs a negative sample right before one that is zero or above, so -5, 0, 5
    // counts once, at the zero. A wave that starts at zero and rises has no negative sample before
    // it, so its first rise goes uncounted; the expected counts therefore carry a tolerance.
    int cycles = 0;
    // Starting at from + 1 keeps samples[i - 1] inside the window. The second bound lets a window
    // reach past a short clip without reading beyond it.
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++cycles;
    return cycles;
}

TEST(SoundGen, ToneLengthPitchAndEnvelopeFollowTheDescription)
{
    // The tone lasts 0.5 s and the length 1.0 s, so the second half of the clip is padding. The
    // text also checks that a comment may fill a line or follow a statement.
    std::vector<SoundDef> sounds = Parse("# a beep and a rest\n"
                                         "sound beep   # the first\n"
                                         "tone square from 441 for 0.5 gain 0.5 attack 0 release 0.1\n"
                                         "length 1.0\n");
    ASSERT_EQ(sounds.size(), 1u);
    std::vector<Clip> clips = soundgen::Render(sounds[0]);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].name, "beep");
    const std::vector<int16_t>& samples = clips[0].samples;
    ASSERT_EQ(samples.size(), size_t(soundgen::kSampleRate));
    // 441 Hz for a fifth of a second: 88 or 89 rising edges.
    const int cycles = Cycles(samples, 0, soundgen::kSampleRate / 5);
    // 441 x 0.2 = 88.2 cycles; the range allows for a crossing lost at either edge of the window.
    EXPECT_GE(cycles, 87);
    EXPECT_LE(cycles, 89);
    // Full level before the release, a square of half the range.
    EXPECT_NEAR(std::abs(samples[1000]), 16384, 2);
    // The release takes it to silence by the voice's end; then the length's rest.
    EXPECT_LT(std::abs(samples[soundgen::kSampleRate / 2 - 2]), 200);
    // The check starts just past the half second, leaving out the sample on the border between
    // voice and rest. The assertion ends the test at the first sound found instead of reporting
    // sample after sample.
    for (size_t i = soundgen::kSampleRate / 2 + 1; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << i;
}

TEST(SoundGen, VariantsArePitchedApartAndNotesFollowTheirSteps)
{
    // "variants 3 12" asks for three clips, each twelve semitones above the one before. The second
    // sound has no variants, so it gives one clip, and its "r" is a rest that takes up a step like
    // a note.
    std::vector<SoundDef> sounds = Parse("sound chime\n"
                                         "variants 3 12\n"
                                         "tone sine from 220 for 0.4\n"
                                         "sound tune\n"
                                         "notes sine at 0.1 step 0.2 hold 1 play A4 r A5\n");
    ASSERT_EQ(sounds.size(), 2u);
    std::vector<Clip> chimes = soundgen::Render(sounds[0]);
    ASSERT_EQ(chimes.size(), 3u);
    // Variants are numbered from 1 and the number is joined to the sound's name; a sound without
    // variants keeps its bare name, as "beep" does above.
    EXPECT_EQ(chimes[0].name, "chime_1");
    EXPECT_EQ(chimes[2].name, "chime_3");
    // An octave a step: 220, 440 and 880 Hz over a quarter of a second.
    const size_t window = soundgen::kSampleRate / 4;
    // Frequency times 0.25 s gives the count: 220 x 0.25 = 55, and each octave doubles it.
    EXPECT_NEAR(Cycles(chimes[0].samples, 0, window), 55, 1);
    EXPECT_NEAR(Cycles(chimes[1].samples, 0, window), 110, 1);
    EXPECT_NEAR(Cycles(chimes[2].samples, 0, window), 220, 1);

    std::vector<Clip> tune = soundgen::Render(sounds[1]);
    ASSERT_EQ(tune.size(), 1u);
    const std::vector<int16_t>& samples = tune[0].samples;
    // The notes start at 0.1 s, one each 0.2 s, the middle one a rest: 0.7 s in all.
    ASSERT_EQ(samples.size(), size_t(std::lround(0.7 * soundgen::kSampleRate)));
    // These offsets drop their fraction while the clip's whole length is rounded, so a window's
    // edge may lie a sample away from where a note really begins.
    const size_t step = size_t(0.2 * soundgen::kSampleRate);
    const size_t first0 = size_t(0.1 * soundgen::kSampleRate);
    for (size_t i = 0; i < first0; ++i)
        ASSERT_EQ(samples[i], 0);
    // A4 is 440 Hz: 440 x 0.2 = 88 cycles in a step. A5, an octave up, gives 176 in the last one.
    EXPECT_NEAR(Cycles(samples, first0, first0 + step), 88, 1);
    // Ten samples are left off at both ends of the rest, so that the edge of a neighbouring note
    // cannot add a crossing to a count that must be exactly zero.
    EXPECT_EQ(Cycles(samples, first0 + step + 10, first0 + 2 * step - 10), 0);
    EXPECT_NEAR(Cycles(samples, first0 + 2 * step, first0 + 3 * step), 176, 1);
}

TEST(SoundGen, RenderingIsTheSameEveryTimeAndNoiseDiffersBetweenVariants)
{
    // The pitch step is 0, so the two variants share one description and only their noise can tell
    // them apart.
    const std::string text = "sound hiss\nvariants 2 0\nnoise for 0.1 tint 0.5\n";
    // The text is parsed and rendered twice from scratch, so equal samples mean that nothing
    // carries over from one rendering to the next. The noise has to be repeatable for the
    // generated files to stay the same between builds.
    std::vector<Clip> once = soundgen::Render(Parse(text)[0]);
    std::vector<Clip> again = soundgen::Render(Parse(text)[0]);
    ASSERT_EQ(once.size(), 2u);
    EXPECT_EQ(once[0].samples, again[0].samples);
    EXPECT_EQ(once[1].samples, again[1].samples);
    EXPECT_NE(once[0].samples, once[1].samples);
}

TEST(SoundGen, FaultsNameTheirFileLineAndColumn)
{
    // Each row pairs a text with its whole error, "file:line:column: message", with lines and
    // columns counted from 1 and leading blanks included: in "  tone buzz" the wave stands at
    // column 8. A bad word is named where it stands, a missing option at its statement, and a
    // missing value at the option that wants it. Faults of a whole sound, such as 59 + 2 = 61
    // seconds, point at the line that opened it.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"tone sine from 440 for 1\n", "fx.sound:1:1: \"tone\" before any sound"},
        {"sound a\n", "fx.sound:1:1: sound \"a\" has no voices"},
        {"sound a b\n", "fx.sound:1:1: sound takes one name"},
        {"sound a/b\n", "fx.sound:1:7: \"a/b\" is not a sound name"},
        {"sound a\ntone sine from 440 for 1\nsound a\n", "fx.sound:3:7: sound \"a\" is named twice"},
        {"sound a\n  tone buzz from 440 for 1\n", "fx.sound:2:8: unknown wave \"buzz\""},
        {"sound a\ntone sine for 1\n", "fx.sound:2:1: tone needs \"from\""},
        {"sound a\ntone sine from 440\n", "fx.sound:2:1: tone needs \"for\""},
        {"sound a\ntone sine from 440 for 1 loud 2\n", "fx.sound:2:26: unknown option \"loud\""},
        {"sound a\ntone sine from 440 for 1 gain\n", "fx.sound:2:30: \"gain\" needs a value"},
        {"sound a\ntone sine from 440 for 1 gain 3\n", "fx.sound:2:31: \"3\" is outside 0 .. 2"},
        {"sound a\ntone sine from 440x for 1\n", "fx.sound:2:16: \"440x\" is not a number"},
        {"sound a\ntone sine from nan for 1\n", "fx.sound:2:16: \"nan\" is not a number"},
        {"sound a\ntone sine from 440 from 220 for 1\n", "fx.sound:2:20: \"from\" is given twice"},
        {"sound a\nnoise for 1 tint 1\n", "fx.sound:2:18: \"1\" is outside 0 .. 0.99"},
        {"sound a\nnotes sine step 0.1 play A4 H4\n", "fx.sound:2:29: \"H4\" is not a note"},
        {"sound a\nnotes sine step 0.1\n", "fx.sound:2:17: notes needs \"play\" and its notes"},
        {"sound a\nnotes sine step 0.1 play\n", "fx.sound:2:21: \"play\" names no notes"},
        {"sound a\nvariants 2.5 1\ntone sine from 440 for 1\n",
         "fx.sound:2:10: a count of variants is whole"},
        {"sound a\nvariants 40 1\n", "fx.sound:2:10: \"40\" is outside 2 .. 32"},
        {"sound a\ntone sine from 440 at 59 for 2\n", "fx.sound:1:1: sound \"a\" is longer than 60 seconds"},
        {"sound a\nwhistle\n", "fx.sound:2:1: unknown statement \"whistle\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<SoundDef> sounds;
        std::string error;
        EXPECT_FALSE(soundgen::ParseSounds(c.text, "fx.sound", sounds, error));
        EXPECT_EQ(error, c.error);
        // A failed parse hands back no sounds at all, even where a complete sound came before the
        // fault, as in the row that names "a" twice.
        EXPECT_TRUE(sounds.empty());
    }
}

TEST(SoundGen, WaveFilesReadBackAndDamagedOnesAreRefused)
{
    // The samples include both ends of the 16-bit range, where a sign or byte-order mistake would
    // show.
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768};
    const std::vector<uint8_t> wave = soundgen::WaveFile(samples, 22050);
    // A 44-byte header, then five samples of two bytes.
    ASSERT_EQ(wave.size(), 44u + 10u);
    soundgen::WaveFacts facts;
    std::string error;
    ASSERT_TRUE(soundgen::ReadWaveFacts(wave.data(), wave.size(), facts, error)) << error;
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.rate, 22050);
    EXPECT_EQ(facts.bitsPerSample, 16);
    EXPECT_EQ(facts.frames, 5u);
    // The fourth sample starts 3 x 2 = 6 bytes into the data; 32767 is 0x7fff, so its low byte
    // 0xff comes first.
    EXPECT_EQ(wave[44 + 6], 0xff); // 32767, little-endian
    EXPECT_EQ(wave[44 + 7], 0x7f);

    // Each row cuts the file to size bytes and then sets one byte. Rows that write 'R' at 0 put
    // back what is there, so only the cut matters. Byte 20 holds the format tag, 34 the bits per
    // sample, and 40 the low byte of the data size, which goes from 10 to 255. Changing byte 12
    // hides the format chunk's name, so the reader meets the data chunk first.
    const struct
    {
        size_t at;
        uint8_t value;
        size_t size;
        const char* error;
    } damage[] = {
        {0, 'X', wave.size(), "not a RIFF wave file"},
        {20, 3, wave.size(), "the format is not PCM"},
        {34, 8, wave.size(), "not 16-bit PCM of 1 to 8 channels"},
        {40, 0xff, wave.size(), "a chunk at byte 36 runs past the end"},
        {0, 'R', 50, "a chunk at byte 36 runs past the end"},
        {0, 'R', 36, "no data chunk"},
        {12, 'x', wave.size(), "the data comes before the format"},
        {0, 'R', 8, "not a RIFF wave file"},
    };
    for (const auto& d : damage)
    {
        SCOPED_TRACE(d.error);
        // Every row damages a fresh copy, so the faults do not add up.
        std::vector<uint8_t> bad(wave.begin(), wave.begin() + std::ptrdiff_t(d.size));
        if (d.at < bad.size())
            bad[d.at] = d.value;
        EXPECT_FALSE(soundgen::ReadWaveFacts(bad.data(), bad.size(), facts, error));
        EXPECT_EQ(error, d.error);
    }
}

TEST(SoundGen, TheToolWritesEachClipAndTheirListAndRefusesAClipMadeTwice)
{
    TemporaryFolder folder;
    // Two variants make coin_1 and coin_2; the second of these is the name that c.sound claims
    // again further down.
    WriteTestFile(folder / "a.sound", "sound coin\nvariants 2 1\ntone sine from 900 for 0.05\n");
    WriteTestFile(folder / "b.sound", "sound gong\ntone sine from 200 for 0.2\n");
    // The output folder comes first on the command line and the sounds files follow it.
    CommandRun run = RunCommand(
        Joined({TAVRO_SOUNDGEN_TOOL, " ", folder.Path(), " ", folder / "a.sound", " ", folder / "b.sound"}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadTestFile(folder / "clips.txt"), "coin_1\ncoin_2\ngong\n");
    const std::string gong = ReadTestFile(folder / "gong.wav");
    soundgen::WaveFacts facts;
    std::string error;
    ASSERT_TRUE(
        soundgen::ReadWaveFacts(reinterpret_cast<const uint8_t*>(gong.data()), gong.size(), facts, error))
        << error;
    EXPECT_EQ(facts.frames, uint32_t(std::lround(0.2 * soundgen::kSampleRate)));

    // coin_2 made again from another file: refused before anything is written.
    TemporaryFolder other;
    WriteTestFile(folder / "c.sound", "sound coin_2\ntone sine from 900 for 0.05\n");
    run = RunCommand(std::string(TAVRO_SOUNDGEN_TOOL) + " " + other.Path() + " " + (folder / "a.sound") +
                     " " + (folder / "c.sound"));
    EXPECT_EQ(run.status, 1);
    // The message places the new clip by line and column, and the first one by file and line only.
    EXPECT_EQ(run.output, "tavro_soundgen: " + (folder / "c.sound") +
                              ":1:1: clip \"coin_2\" is made again (first by " + (folder / "a.sound") +
                              ":1)\n");
    // ReadTestFile gives "<missing>" for a file that is not there. coin_1 clashes with nothing,
    // yet it is not written either: names are checked across all inputs before the first file goes
    // out.
    EXPECT_EQ(ReadTestFile(other / "clips.txt"), "<missing>");
    EXPECT_EQ(ReadTestFile(other / "coin_1.wav"), "<missing>");

    run =
        RunCommand(std::string(TAVRO_SOUNDGEN_TOOL) + " " + other.Path() + " " + (folder / "missing.sound"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot read " + (folder / "missing.sound")), std::string::npos) << run.output;
}
} // namespace
