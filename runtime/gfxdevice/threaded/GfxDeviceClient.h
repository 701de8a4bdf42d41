#pragma once

#include <cstdint>

#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/threaded/GfxCommands.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"

class GfxDeviceWorker;
class ThreadedDisplayList;

// Creation flags of CreateClientGfxDevice.
enum GfxClientFlags : uint32_t
{
    kGfxClientThreaded = 0x1,     // an 8 MiB ring and a render thread
    kGfxClientDeviceOption = 0x2, // handed to the real device's creation
    kGfxClientNoClient = 0x4,     // the real device itself is returned
    kGfxClientNoDevice = 0x8,     // the client stands alone: no real device, no worker
    kGfxClientNoThread = 0x10,    // with kGfxClientThreaded: the worker's thread is not started
    kGfxClientNoWorker = 0x20,    // with kGfxClientNoDevice: no worker, no acknowledgement waits
};

// A recording level: the stream commands go to at that depth (the live ring at
// 0, a growable buffer at 1), the patches of the shader values recorded into
// it, and the per-level state a display list restores when it is called.
struct RecordingLevel
{
    RecordingLevel();
    ~RecordingLevel() = default;
    RecordingLevel(const RecordingLevel&) = delete;
    RecordingLevel& operator=(const RecordingLevel&) = delete;

    void ClearFlags();
    void Reset();

    CommandStreamBuffer stream;
    GpuProgramValuePatches patches;
    bool notReplayable = false;
    bool shadersSet = false;
    bool stageActive[kShaderStageCount] = {};
    uint32_t userStencilBits = 0;
    // Lists called inside the recording: the list made from it holds them.
    dynamic_array<ThreadedDisplayList*> heldLists = dynamic_array<ThreadedDisplayList*>(kMemGfxDevice);
};

// The device the engine talks to when rendering is split between the thread
// that drives the game and a render thread: every operation either calls the
// real device, writes a command into the stream that the worker replays on the
// real device, answers from a mirror kept here, or runs a synchronous exchange
// with the worker. It also records display lists into a growable buffer.
// All of it runs on one thread (the stream has one writer).
class GfxDeviceClient : public GfxThreadableDevice
{
public:
    static constexpr uint32_t kRingSize = 8 * 1024 * 1024;
    static constexpr int kDisplayListLevels = 4;
    static constexpr int kMaxDrawStreams = 8;

    explicit GfxDeviceClient(uint32_t flags);
    ~GfxDeviceClient() override;

    // Makes the client use the device (null: stand alone) and precreates the
    // common render states on it.
    void AttachRealDevice(GfxDevice* device);

    // --- the interface ---
    // The operations of GfxDeviceOperations.inc the client overrides are
    // declared from the table at the end of the class.
    // The values were prepared on this thread (PassApply does it for a
    // threadable device); they travel inline.
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override;

    // --- display-list recording ---
    virtual bool BeginRecording();
    // The recorded list (executed once here), or false and null when it
    // holds a command that cannot be replayed.
    virtual bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties);
    void RestoreLevelState(const bool stageActive[kShaderStageCount]);

    // --- for the client's own objects and tests ---
    GfxDevice* GetRealDevice() const { return m_Device; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsForwarding() const { return m_Forwarding; }
    int GetRecordingDepth() const { return m_RecordingDepth; }
    CommandStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    CommandStreamBuffer& GetRingStream() { return m_Levels[0].stream; }
    RecordingLevel& GetCurrentLevel() { return *m_CurrentLevel; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    const ClientDepthState& GetPrecreatedDepthState(int index) const { return m_DepthTable[index]; }
    const ClientBlendState& GetPrecreatedBlendState(int index) const { return m_BlendTable[index]; }
    const ClientRasterState& GetPrecreatedRasterState(int index) const { return m_RasterTable[index]; }
    size_t GetBlendMapCount() const { return m_BlendMap.GetCount(); }
    size_t GetStencilMapCount() const { return m_StencilMap.GetCount(); }
    size_t GetRasterMapCount() const { return m_RasterMap.GetCount(); }
    // Whether surface usage states follow clears, draws and target changes.
    void SetSurfaceUsageTracking(bool enabled) { m_TrackUsage = enabled; }
    bool IsUsageTrackingEnabled() const { return m_TrackUsage; }

private:
    CommandStreamBuffer& Stream() { return *m_CurrentStream; }
    void Publish() { m_CurrentStream->PublishWritePosition(); }
    // Publishes and waits for the worker's acknowledgement of a synchronous
    // command (nothing to wait for while recording or without a worker).
    void PublishAndWait();
    bool IsRecordingList() const { return m_RecordingDepth > 0; }
    void MarkNotReplayable() { m_CurrentLevel->notReplayable = true; }
    // Runs the real device's operation with the calling thread owning it.
    template <class F> auto WithOwnership(F&& call);
    // A command as its row of GfxCommands.inc says: whether the client writes
    // it now (its written column), its id (and the mark of a list it spoils),
    // its row's units from the values given for them, in order, and what
    // follows it (its writer column); all of it at once; and the record of
    // the command or, when it is not written, the real device's operation of
    // its name with the arguments translated as the worker translates them.
    bool Writes(gfxunits::Written written) const;
    void Begin(GfxCommand id, gfxunits::Lists lists);
    void Finish(gfxunits::Writer writer);
    template <GfxCommand Id> bool Writes() const;
    template <GfxCommand Id> void Begin();
    template <GfxCommand Id, class... Values> void WriteUnits(const Values&... values);
    template <GfxCommand Id> void Finish();
    template <GfxCommand Id, class... Values> void Record(const Values&... values);
    template <GfxCommand Id, class... Arguments> void Forward(Arguments&&... arguments);
    // A name command: the object, the length of the text with its zero byte,
    // then the text.
    template <GfxCommand Id, class Object> void WriteName(Object object, const char* name);
    void ApplyBaseSetProjection(const Matrix4x4f& matrix);
    RenderSurface* RealSurface(RenderSurface* surface) const;
    void PrecreateStates();
    void WriteShaders(GpuProgram* const programs[kShaderStageCount],
                      const GpuProgramParameters* const parameters[kShaderStageCount]);

    uint32_t m_Flags;
    GfxDevice* m_Device = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_Threaded;
    bool m_Forwarding;
    int m_RecordingDepth = 0;
    RecordingLevel m_Levels[2];
    CommandStreamBuffer* m_CurrentStream;
    RecordingLevel* m_CurrentLevel;
    int m_OwnershipDepth = 0;
    uint32_t m_FenceCounter = 0;
    bool m_PresentPending = false;
    uint32_t m_PresentCount = 0;
    uint64_t m_DeviceKey = 0;
    bool m_RandomWriteBound = false;
    bool m_TrackUsage = true;

    // Mirrors, so that getters never wait for the render thread.
    mutable uint32_t m_DirtyBits = 7;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_ScissorState = -1;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    RenderSurface* m_ActiveColor[RenderTargetSetup::kMaxColorSurfaces] = {};
    RenderSurface* m_ActiveDepth = nullptr;
    int m_ActiveCount = 1;
    int32_t m_TargetSetup = -1;

    ClientBlendState m_BlendTable[16];
    ClientDepthState m_DepthTable[18];
    ClientRasterState m_RasterTable[3];
    ClientRenderStateMap<ClientBlendState, 12> m_BlendMap;
    ClientRenderStateMap<ClientDepthState, 2> m_DepthMap;
    ClientRenderStateMap<ClientStencilState, 12> m_StencilMap;
    ClientRenderStateMap<ClientRasterState, 12> m_RasterMap;
    ThreadedVertexDeclarationCache m_Declarations;
    dynamic_array<uint8_t> m_ValueScratch;

public:
    // The operations the client overrides (its column of the table): one sent
    // as the command of its name is made from the two rows
    // (GfxDeviceClient.cpp), the others are the client's own.
#define GFX_OPERATION(result, name, parameters, arguments, base, threaded)                                   \
    GFX_CLIENT_OVERRIDES_##threaded(result name parameters override;)
#define GFX_CLIENT_OVERRIDES_Sent(declaration) declaration
#define GFX_CLIENT_OVERRIDES_Own(declaration) declaration
#define GFX_CLIENT_OVERRIDES_Inherited(declaration)
#include "runtime/gfxdevice/GfxDeviceOperations.inc"
#undef GFX_CLIENT_OVERRIDES_Inherited
#undef GFX_CLIENT_OVERRIDES_Own
#undef GFX_CLIENT_OVERRIDES_Sent
#undef GFX_OPERATION
};

// The device to use for the renderer with the given flags, or null when the
// real device cannot be created.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// The client behind the current device, or null when the current device is
// not one.
GfxDeviceClient* CurrentGfxDeviceClient();
