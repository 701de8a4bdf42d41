#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/gfxdevice/GfxDeviceStats.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/threaded/GfxCommands.h"

class GfxDevice;
class GfxThreadableDevice;
class GpuProgram;
class GpuProgramParameters;
namespace gfxunits
{
struct DrawBuffersUnit;
}
class ThreadedDisplayList;

// The render thread's half of the threaded device: it owns the real device,
// reads the client's command stream one command at a time and executes each
// on it, answers the client's synchronous requests through its semaphores,
// keeps a copy of the device statistics for the client, and replays display
// lists (from the stream, or on the calling thread when the client has no
// render thread).
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int levels, CommandStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void ReportUnhandledCommand(int lastCommand, int command);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }
    virtual void RunUntilQuit();

    // Creates the real device for the renderer (null when it cannot be made)
    // and, when asked, starts the render thread "TavroGfxDeviceWorker".
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool startThread);
    // Executes exactly one command of the stream.
    void RunCommand(CommandStreamBuffer& stream);
    // Replays a list on the calling thread (the client does not forward).
    void CallDisplayListDirect(ThreadedDisplayList* list);

    // For the client.
    void WaitForAcknowledgement() { m_Acknowledged.WaitForSignal(); }
    void WaitForPresentSignal() { m_Presented.WaitForSignal(); }
    void WaitForFence(int fence);
    void GetStatistics(GfxDeviceStats& out);

    GfxDevice* GetRealDevice() const { return m_Device; }
    CommandStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    bool HasThread() const { return m_Thread != nullptr; }
    bool IsQuitting() const { return m_Quit; }
    int GetPassedFences() const { return m_Fences.load(std::memory_order_seq_cst); }
    int GetLastPresentedFrame() const { return m_LastPresented.load(std::memory_order_seq_cst); }
    int GetDisplayListDepth() const { return m_Depth; }
    // The id of the command executed last, by any worker.
    static int GetLastCommand();

private:
    static void* ThreadMain(void* self);
    const void* ReadPayload(CommandStreamBuffer& stream, uint64_t size, bool byPointer);
    void PushDisplayList(ThreadedDisplayList* list);
    void PopDisplayList();
    // In line in the render thread's loop (defined beside it).
    inline void RunOneCommand(CommandStreamBuffer& stream);
    inline bool ExecuteDrawCommand(CommandStreamBuffer& stream, uint32_t id);
    bool Execute(CommandStreamBuffer& stream, uint32_t id);
    // A command of the table: what the worker does after it (its reader and
    // writer columns), and one handled with the values of its row's units.
    inline void End(CommandStreamBuffer& stream, gfxunits::Reader reader, gfxunits::Writer writer);
    template <GfxCommand Id, class Handler>
    inline bool Handle(CommandStreamBuffer& stream, Handler&& handler);
    inline bool IsLastDraw(const gfxunits::DrawBuffersUnit& unit, const VertexStream* streams,
                           uint32_t streamCount, const DrawRange* ranges) const;
    bool RememberDraw(const gfxunits::DrawBuffersUnit& unit, const VertexStream* streams,
                      uint32_t streamCount, const DrawRange* ranges);

    // The programs and parameters of every stage, as the stream carries them
    // for SetShaders.
    struct DrawStages
    {
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
    };
    // The inputs of the last draw as the stream carried them, and the programs
    // set for it: a draw with the same ones, only a world matrix and the same
    // programs' values in between, is a draw again for the device.
    static constexpr int kRepeatedRanges = 4;
    struct LastDraw
    {
        IndexBuffer* indexBuffer = nullptr;
        uint32_t streamCount = 0;
        uint32_t rangeCount = 0;
        VertexDeclaration* declaration = nullptr;
        uint32_t channelMask = 0;
        VertexStream streams[8];
        DrawRange ranges[kRepeatedRanges];
        DrawStages stages;
    };
    LastDraw m_LastDraw;
    // Set by a draw whose inputs were remembered, cleared by any command but
    // a world matrix, the same programs and another draw.
    bool m_DrawRepeatable = false;

    dynamic_array<uint8_t> m_Scratch;
    Semaphore m_Presented;
    Semaphore m_Fenced;
    Semaphore m_Acknowledged;
    Mutex m_StatisticsLock;
    GfxDeviceStats m_Statistics;
    GfxDevice* m_Device = nullptr;
    GfxThreadableDevice* m_ThreadableDevice = nullptr;
    Thread* m_Thread = nullptr;
    CommandStreamBuffer* m_CurrentStream;
    CommandStreamBuffer* m_MainStream;
    CommandStreamBuffer* m_LevelStreams;
    ThreadedDisplayList** m_Lists;
    int m_Depth = 0;
    int m_Levels;
    std::atomic<int> m_Fences{0};
    std::atomic<int> m_LastPresented{0};
    bool m_OwnsDevice = true;
    bool m_Quit = false;
};
