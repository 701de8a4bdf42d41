#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gikit/EnlightenTypes.h"

// The kit's solved outputs go straight into the pixels of engine textures:
// the systems of one atlas share three square textures, each system writing
// its rectangle at its atlas offset.

// One atlas's output textures (GI memory label), shared by its systems.
struct AtlasTextureRecord
{
    // Instance IDs of the realtime lightmap, the directional output and the
    // precomputed image; 0 = not created yet.
    int32_t textures[3] = {0, 0, 0};
    // Each texture's pixels, taken once on the main thread when it was made,
    // so that the kit's worker never touches the texture object.
    uint8_t* pixels[3] = {nullptr, nullptr, nullptr};
    // Texture i must be uploaded; set by the kit's commit on a worker thread,
    // cleared by the main thread once the solve is over.
    std::atomic<bool> changed[3] = {false, false, false};
    // One reference per system output writing into this record.
    std::atomic<int32_t> useCount{1};
};

// The names and GI texture types of the three textures, by index.
extern const char* const kAtlasTextureNames[3];
extern const int32_t kAtlasTextureTypes[3];

// Where the kit writes one output of a system: the system's rectangle in the
// atlas texture, rows of the atlas's pitch.
class TavroGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    TavroGPUTextureUpdater(int32_t kind, int32_t rowPitch, void* pixels, int32_t width, int32_t height,
                           int32_t colorSpace, int32_t constantFive, int32_t outputIndex);
    void Release() override;
    void* GetPixels() override { return m_Pixels; }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetPendingCount() const override { return 0; }
    bool IsWritable() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsKind(int32_t kind) const override { return kind == m_Kind; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

private:
    int32_t m_Kind;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_Pixels;
    int32_t m_ColorSpace;
    int32_t m_ConstantFive;
    int32_t m_OutputIndex;
};

class TavroGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null for a null updater.
    static TavroGPUTexture* Create(TavroGPUTextureUpdater* updater);
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    explicit TavroGPUTexture(TavroGPUTextureUpdater* updater) : m_Updater(updater) {}
    TavroGPUTextureUpdater* m_Updater;
};

// The kit's texture factory: the engine makes the output textures itself, so
// only the dynamic cube map is built here.
class TavroGPUTextureAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateStaticTexture(int32_t, int32_t, int32_t) override { return nullptr; }
    Enlighten::IGpuTexture* CreateVolumeTexture(int32_t, int32_t, int32_t, int32_t) override
    {
        return nullptr;
    }
    Enlighten::IGpuTexture* CreateDynamicCubemap(int32_t resolution) override;
    Enlighten::IGpuTexture* CreateProbeTexture(int32_t, int32_t) override { return nullptr; }
};

// Destroys the record's textures and frees it; a record still in use is
// reported and kept (false), since its systems still write into its pixels.
bool DestroyAtlasTextureRecord(AtlasTextureRecord* record);
