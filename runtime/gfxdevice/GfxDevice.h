#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/utility/HandleAllocator.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxBuffer.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceStats.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/TextureFormatTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
class ImmediateModeState;
class ShaderPropertySheet;
class ThreadSharedObject;
struct AsyncUploadRequest;
struct ComputeConstantBufferList;
struct ComputeKernel;
struct ComputeProgramHandle;
struct ComputeResourceBindings;
struct ComputeResourceList;
struct ComputeUniformDesc;
struct ConstantBufferHandle;
struct GpuProgramCreateOutput;

using GfxAsyncCallback = void (*)(void* userData);

// What the device knows of a CPU skinning record: where the job writes when
// the device runs it, and the vertex buffer (and its byte count) the device
// maps for that. The record itself belongs to the graphics layer.
struct SkinningJobOutput
{
    void* outputOverride = nullptr;
    VertexBuffer* outputBuffer = nullptr;
    uint32_t outputSize = 0;
};
using SkinningJobFunction = void (*)(SkinningJobOutput* job);

// The one interface through which the engine renders. Its operations are the
// rows of GfxDeviceOperations.inc (declared at the end of the public part), in
// the order every implementation (both API devices and the threaded client)
// implements them; subclasses append theirs after the last one. The base class
// holds the state all devices share (built-in parameters, statistics, matrices,
// dynamic batching, immediate mode, geometry jobs, the dynamic vertex buffer)
// and the default behaviour of the operations that have one.
//
// Operations never throw: failures are logged and a neutral value returned.
// One thread at a time drives a device. A device's destructor ends its
// geometry jobs and calls ReleaseDynamicVBO and ReleaseDeviceResources while
// its own buffer operations still work.
class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- non-virtual helpers ---

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool IsRecording() const { return m_IsRecording; }
    // Whether projections are flipped vertically (SetInvertProjection).
    bool GetInvertProjection() const { return m_InvertProjection; }

    // Created through CreateDynamicVBO on first use.
    DynamicVBO& GetDynamicVBO();
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    ImmediateModeState& GetImmediateModeState() { return *m_Immediate; }

    // Front-facing winding is clockwise exactly when the negative-scale flag
    // equals the user front-face flip.
    bool IsFrontFaceClockwise() const { return m_NegativeScaleWinding == m_UserFrontFaceFlip; }
    int GetCullModeOverride() const { return m_CullModeOverride; }
    bool GetUserFrontFaceFlip() const { return m_UserFrontFaceFlip; }
    int GetUserStencilBits() const { return m_UserStencilBits; }
    float GetDepthBias() const { return m_DepthBias; }
    float GetSlopeDepthBias() const { return m_SlopeDepthBias; }
    // A raster description with the device's depth bias (when either value is
    // not 0) and cull override (when not -1) merged in.
    RasterStateDesc MergeRasterState(const RasterStateDesc& desc) const;

    // Constant streams for required channels a draw lacks: buffer 1 for normal
    // and tangent, buffer 0 for the others, stride 8; created on first use and
    // refilled with the next power of two of entries when it holds fewer than
    // max(vertexCount, 2).
    VertexBuffer* GetDefaultChannelBuffer(int which, int vertexCount);
    // Which of the two default-channel buffers serves a channel.
    static int GetDefaultChannelBufferIndex(int channel)
    {
        return channel == kVertexChannelNormal || channel == kVertexChannelTangent ? 1 : 0;
    }

    // Called by the devices' destructors, while their buffer operations still
    // work: ReleaseDynamicVBO deletes the dynamic vertex buffer and its buffers;
    // ReleaseDeviceResources frees the immediate-mode record and deletes the
    // default-channel buffers.
    void ReleaseDynamicVBO();
    void ReleaseDeviceResources();
    // Flag 4 reloads textures, 2 reports that shaders cannot be reloaded, 1
    // re-creates render textures, in this order.
    void ReloadGraphicsResources(uint32_t flags);

    // Handles for GeometryJobData::handle; live until their job is ended.
    uint32_t AllocateGeometryJobHandle() { return m_GeometryJobHandles.Allocate(); }
    bool IsGeometryJobHandleLive(uint32_t handle) const { return m_GeometryJobHandles.IsValid(handle); }
    const GeometryJobTable& GetGeometryJobTable() const { return m_GeometryJobs; }
    // Ends the jobs of one table entry whatever this device's handles say: the
    // threaded device's worker, whose client keeps the handles, ends them so.
    void EndGeometryJobAt(uint32_t index);

    // Links a new buffer into the list of its kind; DeleteBuffer unlinks it.
    void LinkBuffer(GfxBuffer* buffer);
    static void UnlinkBuffer(GfxBuffer* buffer) { GfxBufferList::Unlink(buffer); }
    const GfxBufferList& GetBufferList(GfxBuffer::Kind kind) const { return m_BufferLists[kind]; }

    // Scratch space into which program parameter values are prepared.
    dynamic_array<uint8_t>& GetParamValueBuffer() { return m_ParamValueBuffer; }

    // The operations, a row each of GfxDeviceOperations.inc (which says what
    // they take and keeps their notes): a pure one every device implements,
    // one with a default body here that a device may keep.
#define GFX_OPERATION(result, name, parameters, arguments, base, threaded)                                   \
    virtual result name parameters GFX_OPERATION_BASE_##base;
#define GFX_OPERATION_BASE_Pure = 0
#define GFX_OPERATION_BASE_Default
#include "runtime/gfxdevice/GfxDeviceOperations.inc"
#undef GFX_OPERATION_BASE_Default
#undef GFX_OPERATION_BASE_Pure
#undef GFX_OPERATION

protected:
    void EndGeometryJobEntry(GeometryJobEntry& entry);
    void EnsureGeometryJobEntry(uint32_t index);

    // Dynamic batching: what BeginDynamicBatch recorded.
    struct DynamicBatchState
    {
        VertexChannelsInfo channels;
        DynamicVBOChunkHandle chunk;
        VertexChannelsLayout layout;
        int64_t startTicks = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        ChannelMask channelMask = 0;
        int32_t stride = 0;
        int32_t maxVertices = 0;
        int32_t maxIndices = 0;
        int32_t vertexCount = 0;
        int32_t indexCount = 0;
        int32_t sourceIndexCount = 0;
        int32_t meshCount = 0;
        GfxPrimitiveType type = kPrimitiveTriangles;
        bool open = false;
        bool hasLayout = false;
        void* userData = nullptr;
    };

    BuiltinShaderParamValues m_BuiltinParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    float m_DepthBias = 0.0f;
    float m_SlopeDepthBias = 0.0f;
    int32_t m_UserStencilBits = 0;
    bool m_InvertProjection = false;
    bool m_UserFrontFaceFlip = false;
    bool m_NegativeScaleWinding = false;
    int32_t m_CullModeOverride = -1;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    int32_t m_IntegerSetting = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeState* m_Immediate = nullptr;
    GeometryJobTable m_GeometryJobs;
    HandleAllocator m_GeometryJobHandles;
    dynamic_array<uint8_t> m_ParamValueBuffer;
    DynamicVBO* m_DynamicVBO = nullptr;
    VertexBuffer* m_DefaultChannelBuffers[2] = {};
    int32_t m_DefaultChannelBufferEntries[2] = {};
    GfxBufferList m_BufferLists[2];
    DynamicBatchState m_DynamicBatch;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewDirty = true;
};

// Devices whose calls may come from the render thread's worker.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice();

    // Refused: programs are bound through SetShaders on these devices.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount]) override;

    virtual void SetWorkerThreadActive(bool onWorker);
    // Binds the programs of every stage and applies their prepared values.
    virtual void SetShaders(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const parameters[kShaderStageCount],
                            const uint8_t* const parameterValues[kShaderStageCount]) = 0;
    // A draw with the index buffer, streams, ranges, declaration and programs
    // of the device's previous draw, nothing having been set since but the
    // world matrix and the programs' values. The render thread knows this
    // from the commands between the two; a device may then keep the vertex
    // inputs it bound for the previous draw. The base draws as DrawBuffers.
    virtual void DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                  const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  ChannelMask channelMask);
};

// Procedural draws on the current device with their capability checks and
// statistics.
void DrawProceduralChecked(GfxPrimitiveType type, int vertexCount, int instanceCount);
void DrawProceduralIndirectChecked(GfxPrimitiveType type, ComputeBufferID argsBuffer, uint32_t argsOffset);
