/*
 * Holds the process's device pointers, the table of device creators, the texture and surface maps
 * and the identifier counters. CreateGfxDevice ties them together: it picks a creator by the
 * platform's API, makes the device current and then sets up both maps. The state in g_Setup has no
 * locks; only the two identifier counters are atomic. Lookups and edits on a map that does not
 * exist are harmless, so they may come before creation or after ResetGfxDeviceSetup.
 */
#include "runtime/gfxdevice/GfxDeviceSetup.h"

#include <atomic>
#include <pthread.h>

#include <sparsehash/dense_hash_map>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
// Surface pointers spread over the buckets by one 64-bit multiply.
struct SurfacePointerHash
{
    // The multiplier is odd, so with 64-bit pointers distinct surfaces keep distinct hash values.
    size_t operator()(const RenderSurfaceBase* surface) const
    {
        return size_t(uint64_t(reinterpret_cast<uintptr_t>(surface)) * 0x106689d45497fdb5ull);
    }
};

// Default construction gives the 32 buckets below which the maps never shrink.
using TextureIDMap =
    google::dense_hash_map<TextureID, intptr_t, InstanceIDHash, std::equal_to<TextureID>,
                           LabelAllocator<std::pair<const TextureID, intptr_t>, kMemGfxDevice>>;
using SurfaceRegistry = google::dense_hash_map<
    const RenderSurfaceBase*, RenderTexture*, SurfacePointerHash, std::equal_to<const RenderSurfaceBase*>,
    LabelAllocator<std::pair<const RenderSurfaceBase* const, RenderTexture*>, kMemGfxDevice>>;

// dense_hash_map needs two key values of its own, one marking unused buckets and one marking
// erased ones. Neither can be stored as an entry, so the map functions turn both away.
constexpr TextureID kEmptyTextureKey = -1;
constexpr TextureID kDeletedTextureKey = -2;
// The same two markers as pointers. A cast from integer to pointer is not a constant expression,
// hence const and not constexpr.
const RenderSurfaceBase* const kEmptySurfaceKey = reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-1));
const RenderSurfaceBase* const kDeletedSurfaceKey = reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-2));

// Renderer values index the creator table directly; the highest named one, 17, fits.
constexpr int kMaxRendererTypes = 32;

struct SetupState
{
    GfxDevice* currentDevice = nullptr;
    GfxDevice* realDevice = nullptr;
    // Meaningful only while realDevice is set; IsRealGfxDeviceThread tests that first.
    pthread_t realDeviceThread{};
    int threadingMode = 0;
    TextureIDMap* textureMap = nullptr;
    SurfaceRegistry* surfaceRegistry = nullptr;
    GfxDeviceCreator creators[kMaxRendererTypes] = {};
};
SetupState g_Setup;

// Holds the last identifier given out: from 10, the first NextTextureID returns 11.
std::atomic<int32_t> g_TextureIDCounter{10};
std::atomic<int32_t> g_ComputeBufferIDCounter{0};

// Bounds check for the creator table. Registering or unregistering a value outside 0 to 31 is
// silently ignored.
bool IsKnownRendererSlot(GfxDeviceRenderer renderer)
{
    return renderer >= 0 && renderer < kMaxRendererTypes;
}
} // namespace

GfxDeviceRenderer GetRendererForRenderingApi(int renderingApi)
{
    switch (renderingApi)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES3x;
    case 4:
        return kGfxRendererMetal;
    // Covers the platform's default answer 0 as well. CreateRealGfxDevice refuses the null
    // renderer, so with no API chosen CreateGfxDevice returns null.
    default:
        return kGfxRendererNull;
    }
}

void RegisterGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator creator)
{
    if (IsKnownRendererSlot(renderer))
        g_Setup.creators[renderer] = creator;
}

void UnregisterGfxDeviceCreator(GfxDeviceRenderer renderer)
{
    if (IsKnownRendererSlot(renderer))
        g_Setup.creators[renderer] = nullptr;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer)
{
    // Only the OpenGL ES family and Metal are devices; the null renderer is not.
    bool isDeviceType = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                        renderer == kGfxRendererOpenGLCore || renderer == kGfxRendererMetal;
    // The type test comes first, so the table is indexed only with 8, 11, 16 or 17.
    if (!isDeviceType || g_Setup.creators[renderer] == nullptr)
        return nullptr;
    return g_Setup.creators[renderer](renderer);
}

GfxDevice* CreateGfxDevice(uint32_t flags)
{
    // Runs before the platform is asked for its API, so a callback can still influence that
    // answer. The callbacks have run even when creation then fails.
    GlobalCallbacks::Get().beforeGfxDeviceCreation.Invoke();

    IGfxDevicePlatform& platform = GetGfxDevicePlatform();
    int api = platform.SelectedRenderingApi();
    GfxDevice* device = CreateRealGfxDevice(GetRendererForRenderingApi(api));
    // Leaving here keeps the current device, the capabilities and both maps as they were.
    if (device == nullptr)
        return nullptr;
    if ((flags & kGfxCreateKeepCurrentDevice) == 0)
        SetCurrentGfxDevice(device);

    GetActiveColorSpace();
    CompleteGraphicsCapabilities(GetGraphicsCapabilities(), platform.PhysicalMemoryMB());
    // Both create calls keep an existing map with its entries, so creating another device does not
    // lose registered textures or surfaces.
    CreateTextureIDMap();
    CreateRenderSurfaceRegistry();
    GetGfxDeviceTextures().SetBackBufferActive();
    return device;
}

bool GfxDeviceExists()
{
    return g_Setup.currentDevice != nullptr;
}

// A device must be current, since the pointer is dereferenced without a test. Where there may be
// none, ask GfxDeviceExists or use CurrentGfxDevice.
GfxDevice& GetGfxDevice()
{
    return *g_Setup.currentDevice;
}

GfxDevice* CurrentGfxDevice()
{
    return g_Setup.currentDevice;
}

GfxDevice* CurrentGfxDeviceUnchecked()
{
    return g_Setup.currentDevice;
}

void SetCurrentGfxDevice(GfxDevice* device)
{
    g_Setup.currentDevice = device;
}

GfxDevice* GetRealGfxDevice()
{
    return g_Setup.realDevice != nullptr ? g_Setup.realDevice : g_Setup.currentDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return GetRealGfxDevice();
}

bool IsRealGfxDeviceThread()
{
    if (g_Setup.realDevice == nullptr)
        return true;
    // pthread_t is an opaque type, so POSIX requires pthread_equal for the comparison.
    return pthread_equal(pthread_self(), g_Setup.realDeviceThread) != 0;
}

// Also records the calling thread as the device's thread. When another thread will drive the
// device, that thread must call SetRealGfxDeviceThread itself afterwards.
void SetRealGfxDevice(GfxDevice* device)
{
    g_Setup.realDevice = device;
    SetRealGfxDeviceThread();
}

void SetRealGfxDeviceThread()
{
    g_Setup.realDeviceThread = pthread_self();
}

// Clears only the real device pointer, after which GetRealGfxDevice falls back to the current
// device. The current device pointer is left as it was.
void DestroyRealGfxDevice()
{
    TavroDelete(g_Setup.realDevice, kMemGfxDevice);
    g_Setup.realDevice = nullptr;
}

void SetGfxThreadingMode(int mode)
{
    g_Setup.threadingMode = mode;
}

int GetGfxThreadingMode()
{
    return g_Setup.threadingMode;
}

TextureID NextTextureID()
{
    // fetch_add returns the value before the addition, hence the extra 1. Relaxed order is enough
    // because callers need only distinct numbers, and no other data is published through the
    // counter.
    return g_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

ComputeBufferID NextComputeBufferID()
{
    return g_ComputeBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CreateTextureIDMap()
{
    if (g_Setup.textureMap != nullptr)
        return;
    g_Setup.textureMap = TavroNew<TextureIDMap>(kMemGfxDevice);
    // The empty key must be set before the first insert and the deleted key before the first
    // erase, as dense_hash_map requires.
    g_Setup.textureMap->set_empty_key(kEmptyTextureKey);
    g_Setup.textureMap->set_deleted_key(kDeletedTextureKey);
}

// Frees the map but not what its record values refer to; a device must release its records first,
// by way of TextureIDMapForEach.
void DestroyTextureIDMap()
{
    TavroDelete(g_Setup.textureMap, kMemGfxDevice);
    g_Setup.textureMap = nullptr;
}

bool TextureIDMapExists()
{
    return g_Setup.textureMap != nullptr;
}

void TextureIDMapInsert(TextureID texture, intptr_t record)
{
    if (g_Setup.textureMap == nullptr || texture == kEmptyTextureKey || texture == kDeletedTextureKey)
        return;
    (*g_Setup.textureMap)[texture] = record;
}

void TextureIDMapErase(TextureID texture)
{
    if (g_Setup.textureMap == nullptr || texture == kEmptyTextureKey || texture == kDeletedTextureKey)
        return;
    g_Setup.textureMap->erase(texture);
}

intptr_t TextureIDMapFind(TextureID texture)
{
    if (g_Setup.textureMap == nullptr || texture == kEmptyTextureKey || texture == kDeletedTextureKey)
        return 0;
    TextureIDMap::const_iterator found = g_Setup.textureMap->find(texture);
    // A stored record of 0 cannot be told from a missing entry.
    return found != g_Setup.textureMap->end() ? found->second : 0;
}

void TextureIDMapForEach(void (*visit)(TextureID texture, intptr_t record))
{
    if (g_Setup.textureMap == nullptr)
        return;
    // An insert made by visit could rehash the table and invalidate the iterators of this loop.
    for (const auto& [texture, record] : *g_Setup.textureMap)
        visit(texture, record);
}

// Drops the entries but keeps the map and its two reserved keys, so inserts can follow at once.
void TextureIDMapClear()
{
    if (g_Setup.textureMap != nullptr)
        g_Setup.textureMap->clear();
}

size_t TextureIDMapSize()
{
    return g_Setup.textureMap != nullptr ? g_Setup.textureMap->size() : 0;
}

size_t TextureIDMapBucketCount()
{
    return g_Setup.textureMap != nullptr ? g_Setup.textureMap->bucket_count() : 0;
}

void CreateRenderSurfaceRegistry()
{
    if (g_Setup.surfaceRegistry != nullptr)
        return;
    g_Setup.surfaceRegistry = TavroNew<SurfaceRegistry>(kMemGfxDevice);
    g_Setup.surfaceRegistry->set_empty_key(kEmptySurfaceKey);
    g_Setup.surfaceRegistry->set_deleted_key(kDeletedSurfaceKey);
}

void DestroyRenderSurfaceRegistry()
{
    TavroDelete(g_Setup.surfaceRegistry, kMemGfxDevice);
    g_Setup.surfaceRegistry = nullptr;
}

namespace
{
// One test shared by registering, unregistering and finding: the registry exists and the pointer
// is neither null nor one of the two markers.
bool IsUsableSurfaceKey(const RenderSurfaceBase* surface)
{
    return g_Setup.surfaceRegistry != nullptr && surface != nullptr && surface != kEmptySurfaceKey &&
           surface != kDeletedSurfaceKey;
}
} // namespace

void RegisterRenderSurface(RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (IsUsableSurfaceKey(surface))
        (*g_Setup.surfaceRegistry)[surface] = texture;
}

void UnregisterRenderSurface(RenderSurfaceBase* surface)
{
    if (IsUsableSurfaceKey(surface))
        g_Setup.surfaceRegistry->erase(surface);
}

RenderTexture* FindRenderTextureForSurface(const RenderSurfaceBase* surface)
{
    if (!IsUsableSurfaceKey(surface))
        return nullptr;
    SurfaceRegistry::const_iterator found = g_Setup.surfaceRegistry->find(surface);
    // Null means either an unregistered surface or one registered with a null render texture.
    return found != g_Setup.surfaceRegistry->end() ? found->second : nullptr;
}

size_t RenderSurfaceRegistrySize()
{
    return g_Setup.surfaceRegistry != nullptr ? g_Setup.surfaceRegistry->size() : 0;
}

// The registered creators and both identifier counters stay, so a later CreateGfxDevice can use
// the same creators and new identifiers continue after the old ones.
void ResetGfxDeviceSetup()
{
    DestroyTextureIDMap();
    DestroyRenderSurfaceRegistry();
    g_Setup.currentDevice = nullptr;
    g_Setup.realDevice = nullptr;
    g_Setup.threadingMode = 0;
}
