/*
 * Connects a kit system's outputs to the shared atlas textures: CreateOutputTexture asks the
 * runtime manager for an address inside the atlas pixels and wraps it in an updater, and
 * CommitOutputTextures flags the atlas slot that was written. EnlightenRuntimeManager reads those
 * flags to decide what to upload, and the use count to decide when a record may go.
 */
#include "runtime/gi/realtime/AtlasedSystem.h"

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIOutputTextures.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"

AtlasedSystem::~AtlasedSystem()
{
    for (Enlighten::IGpuTexture*& output : m_Outputs)
    {
        // The kit may remove systems on its worker while the main thread reads
        // the count; the record itself is freed by the main thread at 0.
        if (m_AtlasTextureRecord && output)
            m_AtlasTextureRecord->useCount.fetch_sub(1, std::memory_order_acq_rel);
        if (output)
            output->Release();
        output = nullptr;
    }
}

Enlighten::IGpuTexture* AtlasedSystem::CreateOutputTexture(int32_t outputIndex, int32_t kind, int32_t width,
                                                           int32_t height)
{
    EnlightenRuntimeManager* manager = GetRealtimeGIManager();
    if (!manager)
        return nullptr;
    const Geo::GeoGuid guid = GetSystemGuid();
    const int32_t rowPitch = manager->GetAtlasRowBytes(guid);
    // Success also raises the record's use count by one, which the destructor gives back per held
    // output.
    void* target = manager->GetOutputTextureTarget(guid, m_AtlasTextureRecord, outputIndex);
    if (!target)
        return nullptr;
    TavroGPUTextureUpdater* updater =
        Geo::GeoNew<TavroGPUTextureUpdater>("TavroGPUTextureUpdater", kind, rowPitch, target, width, height,
                                            int32_t(GetActiveColorSpace()), 5, outputIndex);
    return TavroGPUTexture::Create(updater);
}

void AtlasedSystem::CommitOutputTextures(uint32_t writtenMask)
{
    for (int32_t i = 0; i < kOutputCount; ++i)
    {
        if ((writtenMask & (1u << i)) == 0 || !m_Outputs[i])
            continue;
        if (Enlighten::IGpuTextureUpdater* updater = m_Outputs[i]->GetUpdater())
            updater->EndUpdate();
        // Output 1 goes to slot 1 and any other output to slot 0, as in GetOutputTextureTarget.
        // The release store makes the pixels visible before the flag.
        if (m_AtlasTextureRecord)
            m_AtlasTextureRecord->changed[i == 1 ? 1 : 0].store(true, std::memory_order_release);
    }
}
