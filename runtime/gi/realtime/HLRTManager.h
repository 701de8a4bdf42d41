#pragma once

#include <cstdint>
#include <vector>

#include "platform/gikit/EnlightenUpdateManager.h"

// The engine's GI update manager: the kit's CPU update manager whose system
// factory makes the engine's systems.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    ~HLRTManager() override;
    void Update() override;
    Enlighten::BaseSystem* CreateSystem() override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties, 0)
    {
    }
};

// The system HLRTManager makes until systems are placed in atlases: each
// output is a CPU image of its own, and every commit is recorded.
class RecordingCpuSystem : public Enlighten::CpuSystem
{
public:
    RecordingCpuSystem() : Enlighten::CpuSystem(0) {}

    // Output i's texels (32 bits each, rows of GetOutputWidth), empty when the
    // kit did not set it up.
    const std::vector<uint8_t>& GetOutputPixels(int32_t output) const { return m_Pixels[output]; }
    int32_t GetOutputWidth() const { return m_Width; }
    int32_t GetOutputHeight() const { return m_Height; }
    // Bit i: output i was written, once for every commit.
    const std::vector<uint32_t>& GetCommits() const { return m_Commits; }

protected:
    Enlighten::IGpuTexture* CreateOutputTexture(int32_t outputIndex, int32_t kind, int32_t width,
                                                int32_t height) override;
    void CommitOutputTextures(uint32_t writtenMask) override;

private:
    std::vector<uint8_t> m_Pixels[kOutputCount];
    std::vector<uint32_t> m_Commits;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
