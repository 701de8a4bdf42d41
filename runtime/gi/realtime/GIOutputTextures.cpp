/*
 * Supplies the GPU texture objects that Enlighten is handed and frees the atlas textures built for
 * its output. A TavroGPUTexture owns its updater, and both live in the kit's memory, so they end
 * through Release and not through delete. Atlas records are separate: they hold instance IDs and a
 * use count that blocks their destruction.
 */
#include "runtime/gi/realtime/GIOutputTextures.h"

#include "platform/gikit/GeoBase.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/gi/realtime/GITextures.h"
#include "runtime/graphics/texture/Cubemap.h"

const char* const kAtlasTextureNames[3] = {"Tavro GI SystemTex RGBM", "Tavro GI SystemTex RGBM",
                                           "Tavro GI SystemTex Directionality"};
// Runs parallel to the names above: the same index picks a texture's name and its type.
const int32_t kAtlasTextureTypes[3] = {3, 3, 4};

TavroGPUTextureUpdater::TavroGPUTextureUpdater(int32_t kind, int32_t rowPitch, void* pixels, int32_t width,
                                               int32_t height, int32_t colorSpace, int32_t constantFive,
                                               int32_t outputIndex)
    : m_Kind(kind), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Pixels(pixels),
      m_ColorSpace(colorSpace), m_ConstantFive(constantFive), m_OutputIndex(outputIndex)
{
}

void TavroGPUTextureUpdater::Release()
{
    Geo::GeoDelete(this);
}

// Returns null without an updater or memory. In the latter case the updater has not been taken
// over and still has to be released by the caller.
TavroGPUTexture* TavroGPUTexture::Create(TavroGPUTextureUpdater* updater)
{
    if (!updater)
        return nullptr;
    void* memory = Geo::GeoAlloc(sizeof(TavroGPUTexture), 16, "TavroGPUTexture");
    return memory ? new (memory) TavroGPUTexture(updater) : nullptr;
}

void TavroGPUTexture::Release()
{
    // The updater goes first, since the object's own memory is gone after the last line.
    if (m_Updater)
        m_Updater->Release();
    m_Updater = nullptr;
    Geo::GeoDelete(this);
}

Enlighten::IGpuTexture* TavroGPUTextureAllocator::CreateDynamicCubemap(int32_t resolution)
{
    // The kit only needs the cube map to exist; it hands back no texture of its own.
    if (!CreateGICubemap(resolution, false))
        ErrorString("Error allocating texture for dynamic cubemap.");
    // Null on success as well, so the result does not tell whether the cube map was made; only the
    // error message does.
    return nullptr;
}

// True means that the record is gone or was null. False means that it is still in use and wholly
// untouched, so the caller must keep the pointer and may try again later.
bool DestroyAtlasTextureRecord(AtlasTextureRecord* record)
{
    if (!record)
        return true;
    if (record->useCount.load(std::memory_order_acquire) > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return false;
    }
    for (int32_t& id : record->textures)
    {
        // A texture that has already been destroyed is simply not found, and its slot is cleared
        // like the others.
        if (id != 0)
            if (Object* texture = FindLiveObjectByInstanceID(id))
                DestroyObjectUnchecked(texture);
        id = 0;
    }
    TavroDelete(record, kMemGI);
    return true;
}
