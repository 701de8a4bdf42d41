#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/VertexChannels.h"

// The small abstract resources a device hands out besides its buffers
// (GfxBuffer.h); each device derives its own concrete classes.

// The vertex input layout of a draw; owned by the device's declaration cache.
class VertexDeclaration
{
public:
    VertexDeclaration() = default;
    virtual ~VertexDeclaration() = default;
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;
};

// One declaration per distinct channel layout, created on first request and
// kept until Clear (the owning device calls it before it goes away).
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    virtual VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyDeclaration(VertexDeclaration* declaration) = 0;

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout);
    // Destroys every declaration in layout order and empties the cache.
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

private:
    using Map =
        std::map<VertexChannelsLayout, VertexDeclaration*, std::less<VertexChannelsLayout>,
                 LabelAllocator<std::pair<const VertexChannelsLayout, VertexDeclaration*>, kMemGfxDevice>>;
    Map m_Declarations;
};

// Bone matrices for skinning on the GPU.
class GPUSkinPoseBuffer
{
public:
    virtual int GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};

// Surface flags.
enum RenderSurfaceFlags : int32_t
{
    kSurfaceCreateFailed = 0x40,   // the device could not create the API objects
    kSurfaceStereoTexture = 0x400, // for a stereo-rendering device; this system has none
};

// The common part of a device's render-surface record (32 bytes); a device's
// record (GetRenderSurfaceRecordSize bytes) derives from it. Plain data: the
// base device allocates records zeroed and copies them bytewise.
struct RenderSurfaceBase
{
    TextureID textureID; // 0 for back-buffer surfaces
    int32_t width;
    int32_t height;
    int32_t depth; // slices of a volume colour target; 1 for depth
    int32_t samples;
    int32_t flags;
    int32_t dim;        // TextureDimension
    uint8_t loadAction; // set by DiscardContents where load actions exist
    uint8_t storeAction;
    bool colorSurface;
    bool backBuffer; // never destroyed by DestroyRenderSurface
};
static_assert(sizeof(RenderSurfaceBase) == 32, "the common surface part is 32 bytes");

// A recorded command sequence of the threaded client; reference counted.
class GfxDisplayList : public ThreadSharedObject
{
public:
    virtual void Call(const void* parameterValues) = 0;
};
