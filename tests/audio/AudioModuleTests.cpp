/*
 * Checks the audio module without starting an audio manager: which file names it accepts, how the
 * global module pointer is set and cleared, what device calls answer, and in which order
 * broadcasts reach registered video textures. The textures write their calls to one shared list,
 * so the order across textures can be compared as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/audio/VideoTextureRegistry.h"

TEST(AudioModuleTest, OggIsNotASupportedFileButMp3Is)
{
    AudioModule module;
    EXPECT_FALSE(module.IsSupportedAudioFile("music.ogg"));
    EXPECT_TRUE(module.IsSupportedAudioFile("music.mp3"));
    // Only the text after the last dot decides, and case does not matter: the folder's .ogg is
    // ignored and WAV counts as wav.
    EXPECT_TRUE(module.IsSupportedAudioFile("dir.ogg/Sound.WAV"));
    EXPECT_FALSE(module.IsSupportedAudioFile("noextension"));
    EXPECT_FALSE(module.IsSupportedAudioFile("picture.png"));
}

TEST(AudioModuleTest, CreationPublishesAndDestructionClears)
{
    // Kept because DestroyAudioModule leaves the global pointer null; the end of the test puts it
    // back for later tests.
    IAudioModule* before = GetAudioModule();
    CreateAudioModule();
    EXPECT_NE(GetAudioModule(), nullptr);
    EXPECT_NE(GetAudioModule(), before);
    DestroyAudioModule();
    EXPECT_EQ(GetAudioModule(), nullptr);
    SetAudioModule(before);
}

TEST(AudioModuleTest, WithoutAnAudioManagerTheDeviceSlotsAnswerZero)
{
    AudioModule module;
    EXPECT_FALSE(module.SetOutputDevice(nullptr));
    EXPECT_EQ(module.GetNumOutputDrivers(), 0);
    FMOD_GUID id{};
    // The same pointer comes back, not a copy of the identifier.
    EXPECT_EQ(module.SetPreferredOutputDevice(&id), &id);
    module.Update();
    module.FixedUpdate();
}

namespace
{
std::vector<std::string> g_QuitCalls;
struct RecordingTexture : VideoTextureEntry
{
    explicit RecordingTexture(std::string name) : m_Name(std::move(name)) {}
    void OnQuitStop() override { g_QuitCalls.push_back(m_Name + ".stop"); }
    void OnQuitRelease() override { g_QuitCalls.push_back(m_Name + ".release"); }
    void OnQuitDetach() override { g_QuitCalls.push_back(m_Name + ".detach"); }
    void UpdateFrame() override { g_QuitCalls.push_back(m_Name + ".frame"); }
    void OnSceneLoad() override { g_QuitCalls.push_back(m_Name + ".scene"); }
    void OnBroadcastA() override { g_QuitCalls.push_back(m_Name + ".a"); }
    void OnBroadcastB() override { g_QuitCalls.push_back(m_Name + ".b"); }
    std::string m_Name;
};
} // namespace

TEST(VideoTextureRegistryTest, BroadcastsVisitTexturesInOrder)
{
    RecordingTexture first("1"), second("2");
    // The two values differ only in bit 1, and only the first texture gets a frame update. Bit 2
    // is gone from both afterwards: 3 becomes 1 and 2 becomes 0.
    first.m_StateFlags = 3;
    second.m_StateFlags = 2;
    VideoTextureRegistry::Get().Add(&first);
    VideoTextureRegistry::Get().Add(&second);
    AudioModule module;
    g_QuitCalls.clear();
    // Quitting finishes one texture with stop, release and detach before it turns to the next.
    module.OnApplicationQuit();
    module.BeforeRender();
    module.OnSceneLoad();
    module.VideoTextureBroadcastA();
    module.VideoTextureBroadcastB();
    std::vector<std::string> expected = {"1.stop",   "1.release", "1.detach", "2.stop",  "2.release",
                                         "2.detach", "1.frame",   "1.scene",  "2.scene", "1.a",
                                         "2.a",      "1.b",       "2.b"};
    EXPECT_EQ(g_QuitCalls, expected);
    EXPECT_EQ(first.m_StateFlags, 1u);
    EXPECT_EQ(second.m_StateFlags, 0u);
    // The registry is shared and holds pointers to these locals, so both are removed before they
    // go out of scope.
    VideoTextureRegistry::Get().Remove(&first);
    VideoTextureRegistry::Get().Remove(&second);
    EXPECT_EQ(VideoTextureRegistry::Get().Count(), 0u);
}
