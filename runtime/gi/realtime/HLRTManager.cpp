#include "runtime/gi/realtime/HLRTManager.h"

namespace
{
// A kit texture over a byte vector the system owns.
class CpuOutputUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    CpuOutputUpdater(int32_t kind, std::vector<uint8_t>& pixels, int32_t rowPitch)
        : m_Kind(kind), m_Pixels(&pixels), m_RowPitch(rowPitch)
    {
    }
    void Release() override { Geo::GeoDelete(this); }
    void* GetPixels() override { return m_Pixels->data(); }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetPendingCount() const override { return 0; }
    bool IsWritable() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsKind(int32_t kind) const override { return kind == m_Kind; }

private:
    int32_t m_Kind;
    std::vector<uint8_t>* m_Pixels;
    int32_t m_RowPitch;
};

class CpuOutputTexture : public Enlighten::IGpuTexture
{
public:
    explicit CpuOutputTexture(CpuOutputUpdater* updater) : m_Updater(updater) {}
    void Release() override
    {
        m_Updater->Release();
        Geo::GeoDelete(this);
    }
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    CpuOutputUpdater* m_Updater;
};
} // namespace

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlloc(sizeof(HLRTManager), alignof(HLRTManager) < 16 ? 16 : alignof(HLRTManager),
                                 "HLRTManager (properties)");
    return memory ? new (memory) HLRTManager(properties) : nullptr;
}

void HLRTManager::Release()
{
    this->~HLRTManager();
    Geo::GeoFree(this);
}

HLRTManager::~HLRTManager() = default;

void HLRTManager::Update()
{
    Enlighten::MultithreadCpuUpdateManager::Update();
}

Enlighten::BaseSystem* HLRTManager::CreateSystem()
{
    return Geo::GeoNew<RecordingCpuSystem>("AtlasedSystem");
}

Enlighten::IGpuTexture* RecordingCpuSystem::CreateOutputTexture(int32_t outputIndex, int32_t kind,
                                                                int32_t width, int32_t height)
{
    if (outputIndex < 0 || outputIndex >= kOutputCount || width <= 0 || height <= 0)
        return nullptr;
    m_Width = width;
    m_Height = height;
    m_Pixels[outputIndex].assign(size_t(width) * size_t(height) * 4, 0);
    CpuOutputUpdater* updater =
        Geo::GeoNew<CpuOutputUpdater>("TavroGPUTextureUpdater", kind, m_Pixels[outputIndex], width * 4);
    return updater ? Geo::GeoNew<CpuOutputTexture>("TavroGPUTexture", updater) : nullptr;
}

void RecordingCpuSystem::CommitOutputTextures(uint32_t writtenMask)
{
    m_Commits.push_back(writtenMask);
}
