// The managed audio classes over recording natives: the checks and the
// order of AudioClip.Create, the callbacks the engine invokes by name, the
// configuration-change notice and the source's convenience overloads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "managed/engine/audio/AudioSource.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/Joined.h"

namespace AudioClassesTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RaisedClass;

std::vector<std::string> g_Calls;
// What Init_Internal does to the clip it sets up: the engine's first read.
pravik::Array<float>* g_ReadOnInit = nullptr;

// %g writes 1.0f as "1", which is the form the expected call texts use.
std::string Num(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

// Hands back a real managed clip, because the caller goes on to set this very object up through
// Init.
pravik::Object* Construct()
{
    g_Calls.push_back("AudioClip::Construct_Internal");
    return pravik::New<AudioClip>();
}
// The stream flag arrives as an integer, so true is logged as 1 and false as 0.
void Init(AudioClip* clip, System::String* name, int32_t length, int32_t channels, int32_t frequency,
          int32_t stream)
{
    g_Calls.push_back("AudioClip::Init_Internal(" + name->ToUtf8() + ", " + std::to_string(length) + ", " +
                      std::to_string(channels) + ", " + std::to_string(frequency) + ", " +
                      std::to_string(stream) + ")");
    // Reading from inside the set-up call shows whether the reader was attached before it. If it
    // were attached afterwards, this call would find no handler and no read would be noted.
    if (g_ReadOnInit != nullptr)
        clip->InvokePCMReaderCallback_Internal(g_ReadOnInit);
}
float ListenerVolume()
{
    g_Calls.push_back("AudioListener::get_volume");
    return 0.25f;
}
void Play(pravik::Object*, uint64_t delay)
{
    // The delay is logged as it arrives, which shows what the overload without arguments fills in.
    g_Calls.push_back("AudioSource::Play(" + std::to_string(delay) + ")");
}
void Pause(pravik::Object* self)
{
    // Tells whether the wrapper passed its own object on, not which object it was.
    g_Calls.push_back(Joined({"AudioSource::INTERNAL_CALL_Pause(", self ? "self" : "null", ")"}));
}
void PlayOneShot(pravik::Object*, pravik::Object* clip, float scale)
{
    g_Calls.push_back(Joined({"AudioSource::PlayOneShot(", clip ? "clip" : "null", ", ", Num(scale), ")"}));
}
void OutputData(pravik::Object*, pravik::Array<float>* samples, int32_t channel)
{
    // Only the array's length is logged. The samples are left untouched, and the array must not be
    // null.
    g_Calls.push_back("AudioSource::GetOutputDataHelper(" + std::to_string(samples->Length()) + ", " +
                      std::to_string(channel) + ")");
}
void SpectrumData(pravik::Object*, pravik::Array<float>* samples, int32_t channel, int32_t window)
{
    g_Calls.push_back("AudioSource::GetSpectrumDataHelper(" + std::to_string(samples->Length()) + ", " +
                      std::to_string(channel) + ", " + std::to_string(window) + ")");
}
// Volume and rolloff are kept in plain globals, whichever source asks. The set-up between tests
// does not reset them, so a test has to write before it reads.
float g_Volume = 0;
void SetVolume(pravik::Object*, float value)
{
    g_Volume = value;
}
float GetVolume(pravik::Object*)
{
    return g_Volume;
}
int32_t g_Rolloff = 0;
void SetRolloff(pravik::Object*, int32_t value)
{
    g_Rolloff = value;
}
int32_t GetRolloff(pravik::Object*)
{
    return g_Rolloff;
}

#define ROW(name, fn)                                                                                        \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&fn)                                                             \
    }
// The names have to equal the ones the wrappers look up; a misspelt row would leave its wrapper
// without this fake.
const managed_tests::NativeRow kRows[] = {
    ROW("TavroEngine.AudioClip::Construct_Internal", Construct),
    ROW("TavroEngine.AudioClip::Init_Internal", Init),
    ROW("TavroEngine.AudioListener::get_volume", ListenerVolume),
    ROW("TavroEngine.AudioSource::Play", Play),
    ROW("TavroEngine.AudioSource::INTERNAL_CALL_Pause", Pause),
    ROW("TavroEngine.AudioSource::PlayOneShot", PlayOneShot),
    ROW("TavroEngine.AudioSource::GetOutputDataHelper", OutputData),
    ROW("TavroEngine.AudioSource::GetSpectrumDataHelper", SpectrumData),
    ROW("TavroEngine.AudioSource::set_volume", SetVolume),
    ROW("TavroEngine.AudioSource::get_volume", GetVolume),
    ROW("TavroEngine.AudioSource::set_rolloffMode", SetRolloff),
    ROW("TavroEngine.AudioSource::get_rolloffMode", GetRolloff),
};
#undef ROW

class AudioClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The set-up runs before every test of this fixture, but the rows may be added only once
        // in a program.
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            managed_tests::AddNativeRows(kRows);
        }
        // The lists are shared by all tests of the fixture, so leftovers from one would show up in
        // the next one's comparisons.
        g_Calls.clear();
        g_ReadOnInit = nullptr;
        s_Reads.clear();
        s_Positions.clear();
    }
    void TearDown() override
    {
        // The handler is a static member of the managed class and would otherwise stay attached
        // for the tests that follow.
        AudioSettings::OnAudioConfigurationChanged = nullptr;
        g_ReadOnInit = nullptr;
    }

    // Notes the length it was given and fills the array, so a test can see both that it ran and
    // that it wrote into the caller's own samples.
    static void Reader(pravik::Array<float>* data)
    {
        s_Reads.push_back(int32_t(data->Length()));
        for (uint32_t i = 0; i < data->Length(); ++i)
            data->Data()[i] = 0.5f;
    }
    // Records -1, which no array length can be, so its place in the list shows when it ran
    // relative to Reader.
    static void SecondReader(pravik::Array<float>*) { s_Reads.push_back(-1); }
    static void SetPosition(int32_t position) { s_Positions.push_back(position); }

    // Static because the delegates are made from static functions, which have no fixture object to
    // store into.
    static std::vector<int32_t> s_Reads;
    static std::vector<int32_t> s_Positions;
};
std::vector<int32_t> AudioClasses::s_Reads;
std::vector<int32_t> AudioClasses::s_Positions;

TEST_F(AudioClasses, CreateChecksItsArgumentsInOrderBeforeMakingAnyClip)
{
    struct Case
    {
        const char* name;
        int32_t length, channels, frequency;
        const char* raised;
    };
    // The first case breaks every argument at once, so its null reference shows that the name is
    // looked at before the numbers. The others break one number each: length 0 and -5, channels 0,
    // frequency 0.
    const Case cases[] = {
        {nullptr, 0, 0, 0, "NullReferenceException"}, {"clip", 0, 1, 44100, "ArgumentException"},
        {"clip", -5, 1, 44100, "ArgumentException"},  {"clip", 10, 0, 44100, "ArgumentException"},
        {"clip", 10, 1, 0, "ArgumentException"},
    };
    for (const Case& c : cases)
    {
        System::String* name = c.name != nullptr ? System::String::New(c.name) : nullptr;
        EXPECT_EQ(RaisedClass([&] { AudioClip::Create(name, c.length, c.channels, c.frequency, false); }),
                  c.raised);
    }
    // Not even the construct call was logged, so a refused request leaves no half-made clip
    // behind.
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(AudioClasses, CreateMakesTheClipThenSetsItUpWithTheReaderAlreadyInPlace)
{
    AudioClip* plain = AudioClip::Create(System::String::New("tone"), 44100, 1, 44100, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"AudioClip::Construct_Internal",
                                                 "AudioClip::Init_Internal(tone, 44100, 1, 44100, 0)"}));
    // Without a reader argument the callback stays null, which the invoking method has to cope
    // with.
    EXPECT_EQ(plain->m_PCMReaderCallback, nullptr);

    g_Calls.clear();
    // Turns on the read during set-up. Eight samples differ from the clip's length of 100, so the
    // 8 noted below can only be this array's length.
    g_ReadOnInit = pravik::Array<float>::New(8);
    using Reader = AudioClip::PCMReaderCallback;
    using Seek = AudioClip::PCMSetPositionCallback;
    AudioClip* fed = AudioClip::Create(System::String::New("fed"), 100, 2, 22050, true,
                                       pravik::NewDelegate<Reader, &AudioClasses::Reader>(),
                                       pravik::NewDelegate<Seek, &AudioClasses::SetPosition>());
    // Only the last call is compared, since the construct call comes before it.
    EXPECT_EQ(g_Calls.back(), "AudioClip::Init_Internal(fed, 100, 2, 22050, 1)");
    EXPECT_EQ(s_Reads, std::vector<int32_t>{8});
    // Index 7 is the last of the eight, so the reader filled the array to its end.
    EXPECT_EQ(g_ReadOnInit->Data()[7], 0.5f);
    // Unlike the reader, the position callback isn't called by the fake set-up, so the test
    // invokes it directly.
    fed->InvokePCMSetPositionCallback_Internal(42);
    EXPECT_EQ(s_Positions, std::vector<int32_t>{42});
}

TEST_F(AudioClasses, TheEngineCallbacksDoNothingWithoutAHandlerAndCallCombinedOnesInOrder)
{
    auto* clip = pravik::New<AudioClip>();
    auto* data = pravik::Array<float>::New(4);
    // A newly made clip has neither callback, so both calls must return quietly and note nothing.
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_TRUE(s_Reads.empty());
    EXPECT_TRUE(s_Positions.empty());
    using Reader = AudioClip::PCMReaderCallback;
    // Combined delegates run in the order they were joined: Reader notes 4, the array's length,
    // then SecondReader notes -1.
    clip->m_PCMReaderCallback = pravik::Combine(pravik::NewDelegate<Reader, &AudioClasses::Reader>(),
                                                pravik::NewDelegate<Reader, &AudioClasses::SecondReader>());
    clip->InvokePCMReaderCallback_Internal(data);
    EXPECT_EQ(s_Reads, (std::vector<int32_t>{4, -1}));

    // No handler is attached yet, so this notice must simply be dropped. The later comparison
    // shows that it isn't kept for a handler that comes afterwards.
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    // Static so that the lambda can use it without a capture. It keeps its contents if the test is
    // repeated, hence the clearing.
    static std::vector<bool> s_Changes;
    s_Changes.clear();
    using Handler = AudioSettings::AudioOutputChangedHandler;
    AudioSettings::OnAudioConfigurationChanged =
        pravik::NewDelegate<Handler>([](bool deviceWasChanged) { s_Changes.push_back(deviceWasChanged); });
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(s_Changes, (std::vector<bool>{true, false}));
}

TEST_F(AudioClasses, TheSourcesOverloadsReachTheirBindings)
{
    auto* source = pravik::New<AudioSource>();
    auto* clip = pravik::New<AudioClip>();
    auto* samples = pravik::Array<float>::New(64);
    source->Play();
    source->Play(44100);
    source->Pause();
    source->PlayOneShot(clip);
    source->PlayOneShot(clip, 1.0f);
    // A null clip isn't stopped in the wrapper; it reaches the native with the default scale of 1.
    source->PlayOneShot(nullptr);
    source->GetOutputData(samples, 1);
    // The window crosses as its number, so Hamming appears as 2 in the expected call.
    source->GetSpectrumData(samples, 0, FFTWindow::Hamming);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{
                           "AudioSource::Play(0)",
                           "AudioSource::Play(44100)",
                           "AudioSource::INTERNAL_CALL_Pause(self)",
                           "AudioSource::PlayOneShot(clip, 1)",
                           "AudioSource::PlayOneShot(clip, 1)",
                           "AudioSource::PlayOneShot(null, 1)",
                           "AudioSource::GetOutputDataHelper(64, 1)",
                           "AudioSource::GetSpectrumDataHelper(64, 0, 2)",
                       }));
    source->set_volume(0.75f);
    // 0.75 is exact in binary, so comparing floats for equality holds.
    EXPECT_EQ(source->get_volume(), 0.75f);
    source->set_rolloffMode(AudioRolloffMode::Custom);
    EXPECT_EQ(source->get_rolloffMode(), AudioRolloffMode::Custom);
    // Looks at the fake's own storage to pin the number that crossed. The round trip alone would
    // pass with any consistent numbering.
    EXPECT_EQ(g_Rolloff, 2);
    EXPECT_EQ(AudioListener::get_volume(), 0.25f);
}
} // namespace
} // namespace AudioClassesTests
