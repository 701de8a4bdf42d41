// An audio file of the save folder loaded as a clip through a local-file
// request, on the audio kit's silent output.
#include <gtest/gtest.h>

#include "managed/engine/audio/AudioClip.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/game/support/TestAudioOutput.h"
#include "tests/platform/audiokit/KitTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace VaultAudioTests
{
namespace
{
using game::Vault;

class VaultAudio : public VaultTest
{
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        ASSERT_NE(m_Output.Start(), nullptr);
    }
    void TearDown() override
    {
        VaultTest::TearDown();
        m_Output.Stop();
    }

    TestAudioOutput m_Output;
};

TEST_F(VaultAudio, AWaveFileOfTheSaveFolderLoadsAsAClip)
{
    std::vector<uint8_t> wave = kittest::WaveFile(kittest::ConstantPCM16(4800, 1, 1000), 1, 48000, 16);
    WriteTestFile(PathOf("voice note.wav"), std::string(wave.begin(), wave.end()));
    TavroEngine::AudioClip* clip = Vault::LoadAudio(Id("voice note.wav"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->get_loadState(), TavroEngine::AudioClipLoadState::Loaded);
    EXPECT_EQ(clip->get_samples(), 4800);
    EXPECT_EQ(clip->get_channels(), 1);
    TavroEngine::Object::DestroyImmediate(clip);

    // The platform's refused format is logged and loaded all the same.
    ReportCapture reports;
    Vault::LoadAudio(Id("missing.ogg"));
    EXPECT_TRUE(reports.Contains("\".ogg\" audio is not loaded on this platform"));
}

} // namespace
} // namespace VaultAudioTests
