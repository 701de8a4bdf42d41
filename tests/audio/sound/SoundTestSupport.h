#pragma once

// A manual-output kit with a sound manager, and a clip that records what the
// sound library asks of it.

#include <string>
#include <vector>

#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/SoundManager.h"
#include "tests/platform/audiokit/KitTestSupport.h"
#include "tests/support/TemporaryFolder.h"

struct RecordingClip : ISampleClip
{
    int32_t GetClipInstanceID() const override { return 4242; }
    const char* GetClipName() const override { return "clip"; }
    int GetCompressionFormat() const override { return compression; }
    float GetLengthSeconds() const override { return 1.0f; }
    int GetClipFrequency() const override { return 48000; }
    void ReleaseClipStreamHandle(const SoundHandle::Instance*) override { ++streamReleases; }
    bool GetPreloadAudioData() const override { return true; }
    bool IsClipLoaded() const override { return true; }
    void ReloadFromStoredData() override {}
    bool UnloadAudioData() override { return true; }
    int compression = 0;
    int streamReleases = 0;
};

struct SoundTest : ::testing::Test
{
    // The clip outlives the manager, which may still ask it about its sounds.
    RecordingClip clip;
    kittest::ManualSystem kit;
    SoundManager manager{kit.system};
    TemporaryFolder folder;

    void TearDown() override
    {
        audiokit::ClearFaults();
        audiokit::SetTraceEnabled(false);
        audiokit::TakeTrace();
    }

    StreamedResource WriteSound(const std::vector<uint8_t>& bytes, const std::string& name = "sound.wav")
    {
        std::string path = folder / name;
        WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Offset = 0;
        resource.m_Size = bytes.size();
        return resource;
    }
    StreamedResource OneSecond(int channels = 1)
    {
        return WriteSound(
            kittest::WaveFile(kittest::ConstantPCM16(48000, channels, 8192), channels, 48000, 16));
    }
    // Runs the manager until the instance has left the loading states.
    void UpdateUntilSettled(const SoundHandle& handle)
    {
        while (handle.GetLoadState() == SoundHandle::kLoadStateContainerOpening ||
               handle.GetLoadState() == SoundHandle::kLoadStateSoundOpening)
        {
            manager.Update();
            kit.system->update();
        }
    }
    // The kit calls made on channels since the last look.
    static std::vector<std::string> ChannelCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : audiokit::TakeTrace())
            if (call.rfind("Channel::", 0) == 0)
                calls.push_back(call);
        return calls;
    }
};
