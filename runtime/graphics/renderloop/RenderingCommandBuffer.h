#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"

class RenderTexture;
struct PassApplyContext;
struct RenderLoop;

// The recorded commands, by the number that starts each one.
enum RenderCommandType : uint32_t
{
    kRenderCmd_DrawRenderer = 0,
    kRenderCmd_DrawMesh = 1,
    kRenderCmd_DrawProcedural = 2,
    kRenderCmd_DrawProceduralIndirect = 3,
    kRenderCmd_SetRenderTarget = 4,
    kRenderCmd_SetRenderTargets = 5,
    kRenderCmd_Blit = 6,
    kRenderCmd_ClearTarget = 7,
    kRenderCmd_AcquireTemporaryTexture = 8,
    kRenderCmd_ReleaseTemporaryTexture = 9,
    kRenderCmd_SetGlobalFloat = 10,
    kRenderCmd_SetGlobalVector = 11,
    kRenderCmd_SetGlobalMatrix = 12,
    kRenderCmd_SetGlobalTexture = 13,
    kRenderCmd_SetShadowmapSampling = 14,
    kRenderCmd_IssuePluginEventCallback = 15,
    kRenderCmdCount = 16,
};

// The camera whose render runs a buffer: built-in target 2 is its current
// target texture, the other built-in targets come from its render loop (1 is
// always the active render texture). Null when no camera renders.
struct CommandBufferCamera
{
    const RenderLoop* loop = nullptr;
    RenderTexture* currentTarget = nullptr;
};

// A recorded list of rendering commands that cameras and lights run at their
// events. The bytes are the format the producer writes: each command at the
// next multiple of 4, a u32 type, then its fields; execution trusts none of
// it (a command running past the end stops the buffer). Reference counted:
// every event list holds one reference. Main thread.
class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    struct Temporary
    {
        int32_t nameID;
        RenderTexture* texture;
    };

    explicit RenderingCommandBuffer(const char* name = "");
    ~RenderingCommandBuffer() override;

    static RenderingCommandBuffer* Create(const char* name);
    // Drops one reference; the last one deletes the buffer.
    static void Release(RenderingCommandBuffer* buffer);

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    dynamic_array<uint8_t>& GetCommands() { return m_Commands; }
    const dynamic_array<uint8_t>& GetCommands() const { return m_Commands; }
    const dynamic_array<Temporary>& GetTemporaries() const { return m_Temporaries; }
    dynamic_array<Temporary>& GetTemporaries() { return m_Temporaries; }

    // Runs every command through the current device; the device's matrices,
    // the render targets bound before (when a command changed them) and the
    // pass context's stencil flag are as they were afterwards.
    static void Execute(RenderingCommandBuffer& buffer, PassApplyContext& context,
                        const CommandBufferCamera* camera);
    // out holds the render texture of the target's instance ID on entry; on
    // success it holds the texture the target names (null: the back buffer).
    // A failure is reported once per distinct text.
    static bool ResolveRenderTarget(RenderingCommandBuffer& buffer, const CommandBufferCamera* camera,
                                    int32_t type, int32_t nameID, const char* text, RenderTexture*& out);
    // Every held temporary goes back to the pool; the list is emptied and freed.
    static void ReleaseTemporaries(RenderingCommandBuffer& buffer);

private:
    dynamic_array<uint8_t> m_Commands;
    dynamic_array<Temporary> m_Temporaries;
    EngineString m_Name;
};

// A camera's or a light's command buffers, one list per event, each entry
// holding one reference.
class CameraEventCommandBuffers
{
public:
    explicit CameraEventCommandBuffers(int eventCount);
    ~CameraEventCommandBuffers();
    CameraEventCommandBuffers(const CameraEventCommandBuffers&) = delete;
    CameraEventCommandBuffers& operator=(const CameraEventCommandBuffers&) = delete;

    int GetEventCount() const { return m_EventCount; }
    // Takes a reference; false (nothing taken) for an event outside the lists.
    bool Add(int event, RenderingCommandBuffer* buffer);
    int GetCount(int event) const;
    RenderingCommandBuffer* Get(int event, int index) const;
    // The buffers of the event in list order; an event outside the lists
    // runs nothing.
    void Execute(int event, PassApplyContext& context, const CommandBufferCamera* camera);
    void RemoveAll();
    void ReleaseTemporaries();

private:
    dynamic_array<RenderingCommandBuffer*>* m_Lists = nullptr;
    int m_EventCount = 0;
};
