#pragma once

#include "platform/gikit/EnlightenSystem.h"

struct AtlasTextureRecord;

// The engine's GI system: a CPU system of the kit whose outputs are written
// straight into its rectangle of the atlas textures it shares with the other
// systems of its atlas.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem() : Enlighten::CpuSystem(0) {}
    // Lowers the record's use count once for every output texture it held.
    ~AtlasedSystem() override;

    AtlasTextureRecord* GetAtlasTextureRecord() const { return m_AtlasTextureRecord; }

protected:
    Enlighten::IGpuTexture* CreateOutputTexture(int32_t outputIndex, int32_t kind, int32_t width,
                                                int32_t height) override;
    void CommitOutputTextures(uint32_t writtenMask) override;

private:
    AtlasTextureRecord* m_AtlasTextureRecord = nullptr; // not owned; null until an output is set up
};
