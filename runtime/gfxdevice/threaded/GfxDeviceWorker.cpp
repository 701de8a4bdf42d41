/*
 * Replays the graphics command stream on the real device, either on a render thread or on the
 * thread that calls RunCommand or CallDisplayListDirect. One step reads a 32-bit id, offers it to
 * the short draw path and then to the large switch; each handler must consume exactly its
 * command's bytes, because the next id is read where it stops. While a display list runs, commands
 * come from a stack of streams over the lists' bytes, with m_Depth and m_CurrentStream naming the
 * current one. Client objects carry a pointer to their real counterpart, which create commands
 * fill in and later commands look up, so stream order keeps those pointers valid. Results go back
 * through the caller's memory, signals, atomic counters and a locked copy of the statistics.
 * Startup has to succeed before any command runs, since it sets the device.
 */
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/ComputeTypes.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/threaded/GfxCommandForms.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/gfxdevice/threaded/ThreadedDynamicVBO.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"
#include "runtime/shaders/ShaderPropertySheet.h"

using namespace gfxstream;
using namespace gfxunits;

namespace
{
// One value for the whole process, shared by all workers and readable from any thread. Relaxed
// order is enough because it is only a number for reports: no other data is read on the strength
// of it. Zero stands until the first command has run.
std::atomic<int> g_LastCommand{0};

// Null comes back both for no surface and for a client record that has no real one, so callers
// handle the two cases with a single test.
RenderSurface* Real(RenderSurface* client)
{
    return client != nullptr ? AsClientSurface(client)->device : nullptr;
}

// The client record's description goes to the real record first; a surface
// the platform cannot make is marked on both.
template <class Create> void CreatePlatformSurface(RenderSurface* client, Create&& create)
{
    RenderSurface* real = Real(client);
    // Without a real record nothing is created and neither failure flag is set, so the command
    // that allocates the real record has to come earlier in the stream.
    if (real == nullptr)
        return;
    // Only the common base is copied. Whatever the platform's record keeps beyond
    // sizeof(RenderSurfaceBase) bytes stays as the device set it up.
    std::memcpy(static_cast<void*>(real), client, sizeof(RenderSurfaceBase));
    if (!create(real))
    {
        real->flags |= kSurfaceCreateFailed;
        client->flags |= kSurfaceCreateFailed;
    }
}

// A name of count bytes with its zero byte, where it lies.
const char* TakeText(CommandStreamBuffer& stream, uint32_t count)
{
    // Nothing is copied: the pointer is good only until the read position is published past the
    // text. The name commands use it inside their handler, before End publishes.
    return static_cast<const char*>(gfxstream::Take(stream, count, false));
}
} // namespace

bool IsHandledGfxCommand(uint32_t id)
{
    switch (id)
    {
// Each row of the table becomes a bare case label that falls through to the one return below. A
// new row is therefore known here without an edit, and two rows with the same number fail to
// compile as duplicate labels.
#define GFX_COMMAND(name, number, ...) case number:
#include "runtime/gfxdevice/threaded/GfxCommands.inc"
#undef GFX_COMMAND
        return true;
    default:
        return false;
    }
}

// The argument levels is the deepest nesting of display lists. With 4, lists run at indices 0 to
// 3, and a call made while four are running is dropped. The main stream is only borrowed: the
// destructor does not free it, so it must outlive the worker.
GfxDeviceWorker::GfxDeviceWorker(int levels, CommandStreamBuffer* mainStream)
    : m_Scratch(kMemDynamicArray), m_CurrentStream(mainStream), m_MainStream(mainStream), m_Levels(levels)
{
    m_LevelStreams = new CommandStreamBuffer[size_t(levels)];
    // The trailing parentheses set every entry to null; an entry is non-null only while its list
    // is running.
    m_Lists = new ThreadedDisplayList*[size_t(levels)]();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The thread's loop ends only on a Quit command and nothing here sends one, so it must have
    // been written to the stream before the worker is destroyed. The join comes first because the
    // thread uses the device and both arrays freed below.
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(1);
        TavroDelete(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        // ThreadMain gave the ownership up as it ended, so the destroying thread takes it before
        // it touches the device. Without a thread, Startup never released it and there is nothing
        // to take back.
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThread();
        // The two branches exclude each other, so the device is destroyed once, whether or not it
        // is still the registered one.
        if (GetRealGfxDevice() == m_Device)
            DestroyRealGfxDevice();
        else
            TavroDelete(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        m_ThreadableDevice = nullptr;
    }
    delete[] m_LevelStreams;
    delete[] m_Lists;
}

int GfxDeviceWorker::GetLastCommand()
{
    return g_LastCommand.load(std::memory_order_relaxed);
}

// Returns null when the real device cannot be created; the members are then untouched and no
// thread exists. Without startThread the device stays owned by the calling thread, and the
// commands have to be run from outside through RunCommand.
GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    // Found once, so that the draw path needs no check and cast for each command. For any other
    // device the pointer stays null: SetShaders then takes its main-thread form and no draw is
    // ever treated as a repeat.
    if (device->IsThreadable())
        m_ThreadableDevice = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(device);
    if (startThread)
    {
        m_Thread = TavroNew<Thread>(kMemGfxThread);
        m_Thread->SetName("TavroGfxDeviceWorker");
        // The order matters: m_Device is already set, because the new thread reads it at once, and
        // the ownership is given up before Run, because acquiring it is the first thing ThreadMain
        // does.
        device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxDeviceWorker::ThreadMain, this, 0, GetThreadProcessor());
        m_Thread->SetPriority(GetThreadPriority());
    }
    return device;
}

void* GfxDeviceWorker::ThreadMain(void* self)
{
    auto* worker = static_cast<GfxDeviceWorker*>(self);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThread();
    // The device is told of a worker thread only from here, so a worker whose commands are run
    // inline never sets this.
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->SetWorkerThreadActive(true);
    worker->RunUntilQuit();
    // The context goes back with the thread's end, so that the device can be
    // destroyed where it is current again.
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

// The flag is tested between commands, so the Quit command is finished, its acknowledgement
// included, before the loop leaves. m_CurrentStream is looked up again on every pass because the
// command just run may have entered or left a display list.
void GfxDeviceWorker::RunUntilQuit()
{
    // The loop decodes in line: a call per command would cost the draw
    // commands more than their own decoding does.
    while (!m_Quit)
        RunOneCommand(*m_CurrentStream);
}

// The previous id is printed too because, when the writer and the reader of a command disagree on
// its size, it is the next id that reads as nonsense; the command to look at is then the one
// before.
void GfxDeviceWorker::ReportUnhandledCommand(int lastCommand, int command)
{
    ErrorFormat("Gfx command not handled: %d (Last command: %d)", command, lastCommand);
}

void GfxDeviceWorker::WaitForFence(int fence)
{
    // The difference is taken unsigned and then read as signed, so the order survives the
    // counter's wrap. Waiting for 5 with 3 passed gives 2 and waits; at 5 it gives 0 and returns.
    // Waiting for 0x80000000 with 0x7fffffff passed gives 1 and still waits, where a plain signed
    // comparison would return at once. It holds while the two are less than 2^31 apart. The loop
    // is needed because a wake-up can belong to an earlier fence.
    while (int32_t(uint32_t(fence) - uint32_t(m_Fences.load(std::memory_order_seq_cst))) > 0)
        m_Fenced.WaitForSignal();
}

void GfxDeviceWorker::GetStatistics(GfxDeviceStats& out)
{
    // Gives the counters as the last EndStatsFrame command left them, not the device's running
    // ones. The lock pairs with the one in that command, so a reader never sees a half-copied set.
    AutoLock lock(m_StatisticsLock);
    m_Statistics.CopyCountersTo(out);
}

// Returns a command's bulk data in one of three ways: from the caller's memory, in place in the
// stream, or gathered in m_Scratch. The result is for use inside the handler only. Since the
// operands' room is given back here before the data is used, a handler that calls this must take
// its operands by value, not by reference into the stream.
const void* GfxDeviceWorker::ReadPayload(CommandStreamBuffer& stream, uint64_t size, bool byPointer)
{
    if (byPointer)
    {
        // The stream holds just the address, so whoever wrote the command must keep the bytes
        // alive until the device has used them.
        const void* data = ReadAligned<const void*>(stream);
        stream.PublishReadPosition();
        return data;
    }
    // Up to the limit, the data lies in one piece and is used where it is. Inside a display list
    // any size does, because the list's buffer holds all its bytes already. The position is
    // published before the data is taken, so the writer gets the operands' room back while the
    // data itself is still protected.
    if (size <= stream.GetMaxNonStreamedSize() || m_Depth >= 1)
    {
        stream.PublishReadPosition();
        return Take(stream, size, false);
    }
    // Larger data is collected piece by piece into one block, so that the device sees it
    // contiguous. The block is overwritten by the next command that uses m_Scratch.
    m_Scratch.resize_uninitialized(size);
    ReadChunked(stream, m_Scratch.data(), size);
    return m_Scratch.data();
}

// Takes over one reference to the list, which PopDisplayList gives back. The stream made here
// reads the list's own bytes without copying them, so that reference is also what keeps them
// alive. The caller must have checked that m_Depth is below m_Levels, as both arrays are indexed
// with it unchecked.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    m_Lists[m_Depth] = list;
    m_LevelStreams[m_Depth].CreateReadOnly(list->GetBytes(), list->GetSize());
    m_CurrentStream = &m_LevelStreams[m_Depth];
    ++m_Depth;
}

void GfxDeviceWorker::PopDisplayList()
{
    // The depth is lowered first, since it always points one past the running list. From depth 2,
    // the list at index 1 ends and reading goes on in level stream 0; from depth 1 it goes on in
    // the main stream.
    --m_Depth;
    ThreadedDisplayList* list = m_Lists[m_Depth];
    m_Lists[m_Depth] = nullptr;
    m_CurrentStream = m_Depth > 0 ? &m_LevelStreams[m_Depth - 1] : m_MainStream;
    // Released last: this can be the final reference, and by now no member leads to the list's
    // bytes any more.
    ThreadSharedObject::Release(list, kMemGfxDevice);
}

// Runs a whole list before it returns, on the calling thread. Null, or a call beyond the deepest
// level, does nothing. Unlike the CallDisplayList command it reads no patch values, so the list
// runs with those it already has.
void GfxDeviceWorker::CallDisplayListDirect(ThreadedDisplayList* list)
{
    if (list == nullptr || m_Depth >= m_Levels)
        return;
    // Balances the release at the list's end, so the caller's own reference is left as it was.
    list->AddRef();
    const int outer = m_Depth;
    PushDisplayList(list);
    // Nested lists push the depth higher and pop it again, so the loop ends only when this list
    // itself has ended. That takes a DisplayListEnd command as the list's last one: nothing else
    // lowers the depth.
    while (m_Depth > outer)
        RunCommand(*m_CurrentStream);
}

// The callable form of the inlined step, for callers outside the thread's loop, such as
// CallDisplayListDirect.
void GfxDeviceWorker::RunCommand(CommandStreamBuffer& stream)
{
    RunOneCommand(stream);
}

[[gnu::always_inline]] inline void GfxDeviceWorker::RunOneCommand(CommandStreamBuffer& stream)
{
    const uint32_t id = Read<uint32_t>(stream);
    // Neither has a case for an unassigned id, so together they refuse
    // exactly what IsHandledGfxCommand refuses, without a second look at
    // every command. Any command of the second kind may change what the next
    // draw binds.
    if (!ExecuteDrawCommand(stream, id))
    {
        m_DrawRepeatable = false;
        if (!Execute(stream, id))
            ReportUnhandledCommand(g_LastCommand.load(std::memory_order_relaxed), int(id));
    }
    // Stored after the command has run, so a complaint about an unknown id names the command
    // before it. A reader that looks during a command likewise sees the previous one.
    g_LastCommand.store(int(id), std::memory_order_relaxed);
}

namespace
{
// The value blocks of the stages that have a program, in stage order, each a
// length and its bytes. Spelled out stage by stage: a loop's count and jumps
// cost more than the six looks at the programs themselves.
template <int... Stages>
[[gnu::always_inline]] inline void TakeStageValues(CommandStreamBuffer& stream, GpuProgram* const* programs,
                                                   const uint8_t** values,
                                                   std::integer_sequence<int, Stages...>)
{
    // A stage without a program has no block in the stream at all, so the null entries decide how
    // much is read. With programs at stages 0 and 4 only, two blocks follow: the second goes to
    // values[4] and the other four entries become null. The fold over the comma operator runs from
    // left to right, which keeps the reads in stage order.
    const auto take = [&stream](GpuProgram* program) -> const uint8_t*
    {
        if (program == nullptr)
            return nullptr;
        const uint32_t size = Read<uint32_t>(stream);
        return static_cast<const uint8_t*>(Take(stream, size, false));
    };
    ((values[Stages] = take(programs[Stages])), ...);
}

// Whether the first Size bytes of two blocks are equal: every draw compares
// its programs and inputs with the last draw's, and one test of the gathered
// differences, sixteen bytes at a time in vector registers, costs less than a
// compare and a branch for each field or a call to compare the bytes.
using BytePairs = uint64_t __attribute__((vector_size(16)));

// Copying through memcpy makes the read valid at any alignment and for any type the bytes were
// written as; for these fixed sizes compilers turn it into a plain load.
template <class T> [[gnu::always_inline]] inline T BytesAt(const void* block, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof(T));
    return value;
}

template <size_t Size, size_t... Pairs>
[[gnu::always_inline]] inline bool SameBytesIn(const void* first, const void* second,
                                               std::index_sequence<Pairs...>)
{
    static_assert(Size % 4 == 0, "the blocks are whole words");
    // Differences are gathered with XOR and OR: one differing bit leaves a bit set, whatever the
    // other blocks hold. The zero pair that starts the fold is what lets a block shorter than 16
    // bytes work, where the pack is empty.
    const BytePairs pairs =
        (BytePairs{0, 0} | ... |
         (BytesAt<BytePairs>(first, Pairs * 16) ^ BytesAt<BytePairs>(second, Pairs * 16)));
    uint64_t difference = pairs[0] | pairs[1];
    // What remains after the 16-byte steps is 0, 4, 8 or 12 bytes. For a size of 44, kTail is 32:
    // the first test reads bytes 32 to 39 and the second the last four, 40 to 43. For 36 only the
    // second applies, for 40 only the first.
    constexpr size_t kTail = Size / 16 * 16;
    if constexpr (Size - kTail >= 8)
        difference |= BytesAt<uint64_t>(first, kTail) ^ BytesAt<uint64_t>(second, kTail);
    if constexpr ((Size - kTail) % 8 == 4)
        difference |= BytesAt<uint32_t>(first, Size - 4) ^ BytesAt<uint32_t>(second, Size - 4);
    return difference == 0;
}

// Padding counts as content here, so equal fields can still compare as different. The draw path
// can live with that: a difference found in vain costs a full draw, not a wrong one.
template <size_t Size> [[gnu::always_inline]] inline bool SameBytes(const void* first, const void* second)
{
    return SameBytesIn<Size>(first, second, std::make_index_sequence<Size / 16>());
}
} // namespace

// The worker's side of a row of GfxCommands.inc: what it does after a command
// (its reader and writer columns), and a command it handles itself with the
// values of the row's units.
[[gnu::always_inline]] inline void GfxDeviceWorker::End(CommandStreamBuffer& stream, Reader reader,
                                                        Writer writer)
{
    // Comes after the handler, because operands are used where they lie and the writer may
    // overwrite them once the position has moved past. A row that does not free leaves its bytes
    // to the next publish, which covers everything read up to then.
    if (reader == Reader::Frees)
        stream.PublishReadPosition();
    if (writer == Writer::Waits)
    {
        // A caller that waits reads what the command left only after the
        // signal; nobody waits for the commands of a list.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // One signal answers one wait. A signal sent from inside a list would be left over and
        // could let a later wait return before its command has run.
        if (m_Depth == 0)
            m_Acknowledged.Signal();
    }
}

template <GfxCommand Id, class Handler>
[[gnu::always_inline]] inline bool GfxDeviceWorker::Handle(CommandStreamBuffer& stream, Handler&& handler)
{
    using Form = CommandForm<Id>;
    // Reads the fixed operands of the row and passes them to the handler, which reads anything of
    // variable length behind them from the same stream itself. Returning early from a handler
    // leaves just the handler: End still follows.
    Form::Units::Take(stream, handler);
    End(stream, Form::kReader, Form::kWriter);
    return true;
}

// A command the device operation of its name takes, from its row.
#define GFX_CALL_FROM_ROW(name)                                                                              \
    case kGfxCmd_##name:                                                                                     \
    {                                                                                                        \
        using Form = CommandForm<kGfxCmd_##name>;                                                            \
        Form::Units::Call<Form::kOperation>(stream, *m_Device);                                              \
        End(stream, Form::kReader, Form::kWriter);                                                           \
        return true;                                                                                         \
    }

// The commands every draw sends, on the render thread's path to the device
// with nothing the direct device does not also pay but the reads and the look
// at the last draw: each unit is used where it lies in the stream (it stays
// there until the read position is published past it), and the device's
// threadable side was found once. A repeat of the last draw, which the stream
// shows and the direct device cannot know, goes to the device as a draw again,
// which skips the binding of its vertex inputs.
[[gnu::always_inline]] inline bool GfxDeviceWorker::ExecuteDrawCommand(CommandStreamBuffer& stream,
                                                                       uint32_t id)
{
    switch (GfxCommand(id))
    {
// Only rows whose decoder is Draws produce a case here. The other two kinds expand to nothing;
// SetShaders and DrawBuffers are written out below because variable-length data follows their
// units.
#define GFX_COMMAND(name, number, written, writer, reader, lists, decoder, ...) GFX_DRAW_CASE_##decoder(name)
#define GFX_DRAW_CASE_Calls(name)
#define GFX_DRAW_CASE_Draws(name) GFX_CALL_FROM_ROW(name)
#define GFX_DRAW_CASE_Own(name)
#include "runtime/gfxdevice/threaded/GfxCommands.inc"
#undef GFX_COMMAND
#undef GFX_DRAW_CASE_Calls
#undef GFX_DRAW_CASE_Draws
#undef GFX_DRAW_CASE_Own
    case kGfxCmd_SetShaders:
    {
        const auto* unit = static_cast<const DrawStages*>(Take(stream, sizeof(DrawStages), true));
        const uint8_t* values[kShaderStageCount];
        // Read even when the device turns out not to take values, since the stream has to be moved
        // past the blocks.
        TakeStageValues(stream, unit->programs, values, std::make_integer_sequence<int, kShaderStageCount>());
        // Setting the same programs and parameter layouts again leaves the repeat flag alone, so a
        // draw that differs from the last only in its shader values can still be told as a repeat.
        // The values themselves are outside this comparison and go to the device every time.
        if (!SameBytes<sizeof(DrawStages)>(unit, &m_LastDraw.stages))
        {
            m_LastDraw.stages = *unit;
            m_DrawRepeatable = false;
        }
        if (m_ThreadableDevice != nullptr)
            m_ThreadableDevice->SetShaders(unit->programs, unit->parameters, values);
        else
            m_Device->SetShadersMainThread(unit->programs, unit->parameters);
        End(stream, CommandForm<kGfxCmd_SetShaders>::kReader, CommandForm<kGfxCmd_SetShaders>::kWriter);
        return true;
    }
    case kGfxCmd_DrawBuffers:
    {
        const auto* unit = static_cast<const DrawBuffersUnit*>(Take(stream, sizeof(DrawBuffersUnit), true));
        // All the stream records written are taken, even those beyond the eight that are used,
        // because the ranges start behind them. With streamCount 10, ten records are passed over
        // and the first eight are translated.
        const auto* streams = static_cast<const VertexStream*>(
            Take(stream, uint64_t(unit->streamCount) * sizeof(VertexStream), true));
        const auto* ranges = static_cast<const DrawRange*>(
            Take(stream, uint64_t(unit->rangeCount) * sizeof(DrawRange), false));
        // Only the streams the draw has are made: clearing all eight cost
        // more than translating one.
        alignas(VertexStream) unsigned char storage[8 * sizeof(VertexStream)];
        auto* real = reinterpret_cast<VertexStream*>(storage);
        const uint32_t count = unit->streamCount < 8 ? unit->streamCount : 8;
        // The client's buffers are turned into real ones only now, when the commands that created
        // them have already run.
        for (uint32_t i = 0; i < count; ++i)
            new (&real[i]) VertexStream{RealVertexBuffer(streams[i].buffer), streams[i].stride};
        // The flag is set only by RememberDraw, which insists on a threadable device, so the
        // pointer used here is not null. The comparison is on client pointers; that suffices
        // because the commands that give a client buffer another real one go through Execute, and
        // those clear the flag. After a repeat nothing has to be stored, as the record already
        // describes this draw.
        if (m_DrawRepeatable && IsLastDraw(*unit, streams, count, ranges))
            m_ThreadableDevice->DrawBuffersAgain(RealIndexBuffer(unit->indexBuffer), real, int(count), ranges,
                                                 int(unit->rangeCount), RealDeclaration(unit->declaration),
                                                 unit->channelMask);
        else
        {
            m_Device->DrawBuffers(RealIndexBuffer(unit->indexBuffer), real, int(count), ranges,
                                  int(unit->rangeCount), RealDeclaration(unit->declaration),
                                  unit->channelMask);
            m_DrawRepeatable = RememberDraw(*unit, streams, count, ranges);
        }
        End(stream, CommandForm<kGfxCmd_DrawBuffers>::kReader, CommandForm<kGfxCmd_DrawBuffers>::kWriter);
        return true;
    }
    default:
        return false;
    }
}

// The streams compare by their fields: the bytes between them are whatever
// the caller's records held. The unit's reserved bytes take no part.
[[gnu::always_inline]] inline bool GfxDeviceWorker::IsLastDraw(const DrawBuffersUnit& unit,
                                                               const VertexStream* streams,
                                                               uint32_t streamCount,
                                                               const DrawRange* ranges) const
{
    static_assert(offsetof(DrawBuffersUnit, indexBuffer) == offsetof(LastDraw, indexBuffer) &&
                      offsetof(DrawBuffersUnit, streamCount) == offsetof(LastDraw, streamCount) &&
                      offsetof(DrawBuffersUnit, rangeCount) == offsetof(LastDraw, rangeCount) &&
                      offsetof(DrawBuffersUnit, declaration) == offsetof(LastDraw, declaration) &&
                      offsetof(DrawBuffersUnit, channelMask) == offsetof(LastDraw, channelMask),
                  "the last draw keeps the unit's fields where the unit has them");
    // Everything from the unit's first byte to the end of channelMask is compared in one go
    // against the same bytes of the record, which is why the offsets are asserted above. A new
    // field placed after the mask would not be compared unless this length grows with it.
    constexpr size_t kCompared = offsetof(DrawBuffersUnit, channelMask) + sizeof(uint32_t);
    const LastDraw& last = m_LastDraw;
    // A draw with more streams than were translated is never told again.
    if (!SameBytes<kCompared>(&unit, &last) || streamCount != unit.streamCount)
        return false;
    for (uint32_t i = 0; i < streamCount; ++i)
        if (streams[i].buffer != last.streams[i].buffer || streams[i].stride != last.streams[i].stride)
            return false;
    // A single range is compared inline, without a call. Otherwise the count equals the remembered
    // one, which RememberDraw kept within kRepeatedRanges, so the comparison stays inside
    // last.ranges; with no ranges it compares nothing and the draws count as equal.
    if (unit.rangeCount == 1)
        return SameBytes<sizeof(DrawRange)>(ranges, last.ranges);
    return std::memcmp(ranges, last.ranges, size_t(unit.rangeCount) * sizeof(DrawRange)) == 0;
}

// False when the draw cannot be told again: more ranges than are kept, or a
// device without the threadable side.
bool GfxDeviceWorker::RememberDraw(const DrawBuffersUnit& unit, const VertexStream* streams,
                                   uint32_t streamCount, const DrawRange* ranges)
{
    // The old record stays as it is in this case. That does no harm, because the caller stores the
    // false result in m_DrawRepeatable and the record is not consulted until a later draw has
    // replaced it.
    if (m_ThreadableDevice == nullptr || unit.rangeCount > uint32_t(kRepeatedRanges))
        return false;
    LastDraw& last = m_LastDraw;
    last.indexBuffer = unit.indexBuffer;
    last.declaration = unit.declaration;
    last.channelMask = unit.channelMask;
    // The clamped count, not the unit's own. A draw with ten streams is remembered with eight,
    // which is what the device was really given.
    last.streamCount = streamCount;
    last.rangeCount = unit.rangeCount;
    for (uint32_t i = 0; i < streamCount; ++i)
        last.streams[i] = VertexStream{streams[i].buffer, streams[i].stride};
    // Copied, because the bytes in the stream may be overwritten once End has published the read
    // position.
    std::memcpy(last.ranges, ranges, size_t(unit.rangeCount) * sizeof(DrawRange));
    return true;
}

// Any other command, its id already read; false for an id without a handler
// here. Every command of the table has its case (a row without one does not
// compile): those of the rows whose decoder is Calls are made from them.
bool GfxDeviceWorker::Execute(CommandStreamBuffer& stream, uint32_t id)
{
    GfxDevice& device = *m_Device;
    switch (GfxCommand(id))
    {
#define GFX_COMMAND(name, number, written, writer, reader, lists, decoder, ...)                              \
    GFX_WORKER_CASE_##decoder(name)
#define GFX_WORKER_CASE_Calls(name) GFX_CALL_FROM_ROW(name)
// Read on the draw path (ExecuteDrawCommand), never here.
#define GFX_WORKER_CASE_Draws(name)                                                                          \
    case kGfxCmd_##name:                                                                                     \
        return false;
// These rows have their cases written by hand below. The switch deliberately has no default label,
// as one would hide a row that nobody handles from the compiler's check; unknown ids reach the
// return at the end instead.
#define GFX_WORKER_CASE_Own(name)
#include "runtime/gfxdevice/threaded/GfxCommands.inc"
#undef GFX_COMMAND
#undef GFX_WORKER_CASE_Calls
#undef GFX_WORKER_CASE_Draws
#undef GFX_WORKER_CASE_Own
    // Present only to complete the switch: the draw path returns true for both, so they do not get
    // this far.
    case kGfxCmd_SetShaders:
    case kGfxCmd_DrawBuffers:
        return false;

    // ---- render states
    case kGfxCmd_CreateBlendState:
        // The client owns the record and can name it in commands as soon as it has written this
        // one. Its device pointer is filled in here, before any of those later commands is
        // reached. The depth, stencil and raster states work the same way.
        return Handle<kGfxCmd_CreateBlendState>(
            stream,
            [&](ClientBlendState* record) { record->device = device.CreateBlendState(record->sourceState); });
    case kGfxCmd_CreateDepthState:
        return Handle<kGfxCmd_CreateDepthState>(
            stream,
            [&](ClientDepthState* record) { record->device = device.CreateDepthState(record->sourceState); });
    case kGfxCmd_CreateStencilState:
        return Handle<kGfxCmd_CreateStencilState>(
            stream, [&](ClientStencilState* record)
            { record->device = device.CreateStencilState(record->sourceState); });
    case kGfxCmd_CreateRasterState:
        return Handle<kGfxCmd_CreateRasterState>(
            stream, [&](ClientRasterState* record)
            { record->device = device.CreateRasterState(record->sourceState); });

    // ---- textures, property sheets and programs
    case kGfxCmd_SetTextures:
        return Handle<kGfxCmd_SetTextures>(stream,
                                           [&](ShaderStage stage, uint32_t count)
                                           {
                                               // The byte count is formed in 64 bits, so a large
                                               // count cannot wrap to a small size. The other array
                                               // commands do the same.
                                               const auto* bindings = static_cast<const TextureBinding*>(Take(
                                                   stream, uint64_t(count) * sizeof(TextureBinding), false));
                                               device.SetTextures(stage, int(count), bindings);
                                           });
    case kGfxCmd_ApplyPropertySheetCopy:
        return Handle<kGfxCmd_ApplyPropertySheetCopy>(
            stream,
            [&](uint64_t size)
            {
                // The block is taken before its content is looked at, so the stream stays in step
                // even when the sheet cannot be rebuilt from it and nothing is applied.
                auto* block = static_cast<uint8_t*>(const_cast<void*>(Take(stream, size, false)));
                ShaderPropertySheet sheet(kMemTempAlloc);
                if (sheet.AssignFromSerializedBuffer(block, size_t(size)))
                    device.ApplyPropertySheetCopy(sheet);
            });
    case kGfxCmd_ApplyPropertySheetShared:
        return Handle<kGfxCmd_ApplyPropertySheetShared>(stream,
                                                        [&](ShaderPropertySheet* sheet)
                                                        {
                                                            device.ApplyPropertySheetShared(sheet);
                                                            // The command carries one reference to the sheet,
                                                            // which keeps it alive while it waits in the stream
                                                            // and is given back once the device has applied it.
                                                            ThreadSharedObject::Release(sheet, kMemShader);
                                                        });
    case kGfxCmd_CreateGpuProgram:
        // Only the source's address and size travel, and both results are written through pointers
        // into the caller's memory. The caller must therefore keep all three in place until the
        // command has run.
        return Handle<kGfxCmd_CreateGpuProgram>(stream,
                                                [&](int32_t type, const uint8_t* source, uint32_t size,
                                                    GpuProgramCreateOutput* output, GpuProgram** result)
                                                {
                                                    // The caller's bytes, copied before it may go on.
                                                    dynamic_array<uint8_t> copy(kMemDynamicArray);
                                                    copy.resize_uninitialized(size);
                                                    // With no bytes the source may be null, and memcpy
                                                    // must not be given a null pointer even for a length
                                                    // of zero.
                                                    if (size > 0)
                                                        std::memcpy(copy.data(), source, size);
                                                    *result = device.CreateGpuProgram(type, copy.data(),
                                                                                      copy.size(), *output);
                                                });

    // ---- geometry jobs and shared objects
    case kGfxCmd_EndGeometryJob:
        return Handle<kGfxCmd_EndGeometryJob>(stream,
                                              [&](uint32_t index) { device.EndGeometryJobAt(index); });
    case kGfxCmd_ScheduleGeometryJobs:
        return Handle<kGfxCmd_ScheduleGeometryJobs>(
            stream,
            [&](GeometryJobFunc function, uint32_t count)
            {
                auto* jobs = static_cast<GeometryJobData*>(
                    const_cast<void*>(Take(stream, uint64_t(count) * sizeof(GeometryJobData), true)));
                // The client's buffers are replaced by the real ones inside the stream's own
                // bytes, which saves a copy of the array. The same bytes must therefore not be run
                // twice: a second pass would take real buffers for client ones.
                for (uint32_t i = 0; i < count; ++i)
                {
                    jobs[i].buffers.vertexBuffer = RealVertexBuffer(jobs[i].buffers.vertexBuffer);
                    jobs[i].buffers.indexBuffer = RealIndexBuffer(jobs[i].buffers.indexBuffer);
                }
                device.ScheduleGeometryJobs(function, jobs, int(count));
            });
    case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
        return Handle<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(
            stream,
            [&](GeometryJobFunc function, uint32_t count)
            {
                auto* jobs = static_cast<GeometryJobData*>(
                    const_cast<void*>(Take(stream, uint64_t(count) * sizeof(GeometryJobData), true)));
                // The primitive type and the chunk handle lie behind the job array, so they can be
                // read only after it. The handle is a local copy: clearing its two pointers leaves
                // the stream unchanged and makes the device go by the rest of the handle.
                auto type = GfxPrimitiveType(Read<uint32_t>(stream));
                // The client's handle names the chunk, which the device keeps.
                auto chunk = ReadAligned<DynamicVBOChunkHandle>(stream);
                chunk.vertices = nullptr;
                chunk.indices = nullptr;
                device.ScheduleDynamicVBOGeometryJobs(function, jobs, int(count), type, &chunk);
            });
    case kGfxCmd_ReleaseSharedObjectLabel14:
        // Releasing through the stream delays it until the earlier commands that use the object
        // have run. The three commands differ only in the memory label, which has to be the one
        // the object was allocated with, in case this is the last reference.
        return Handle<kGfxCmd_ReleaseSharedObjectLabel14>(
            stream, [](ThreadSharedObject* object) { ThreadSharedObject::Release(object, kMemVertexData); });
    case kGfxCmd_ReleaseSharedObjectLabel19:
        return Handle<kGfxCmd_ReleaseSharedObjectLabel19>(
            stream, [](ThreadSharedObject* object) { ThreadSharedObject::Release(object, kMemTexture); });
    case kGfxCmd_ReleaseSharedObjectLabel2:
        return Handle<kGfxCmd_ReleaseSharedObjectLabel2>(
            stream,
            [](ThreadSharedObject* object) { ThreadSharedObject::Release(object, kMemTempJobAlloc); });

    // ---- skinning
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        return Handle<kGfxCmd_CreateGPUSkinPoseBuffer>(stream, [&](ThreadedGPUSkinPoseBuffer* poses)
                                                       { poses->real = device.CreateGPUSkinPoseBuffer(); });
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
        return Handle<kGfxCmd_DeleteGPUSkinPoseBuffer>(stream,
                                                       [&](ThreadedGPUSkinPoseBuffer* poses)
                                                       {
                                                           // The real buffer is missing when its creation gave
                                                           // null; the client's object is deleted in either
                                                           // case. It is deleted here rather than by the sender
                                                           // because earlier commands in the stream still use
                                                           // it, so the sender must not touch it after writing
                                                           // this command.
                                                           if (poses->real != nullptr)
                                                               device.DeleteGPUSkinPoseBuffer(poses->real);
                                                           TavroDelete(poses, kMemGfxThread);
                                                       });
    case kGfxCmd_UpdateSkinPoseBuffer:
        return Handle<kGfxCmd_UpdateSkinPoseBuffer>(
            stream,
            [&](ThreadedGPUSkinPoseBuffer* poses, uint32_t bones)
            {
                // Large poses go through m_Scratch, which is kept afterwards, unlike in the
                // texture uploads, so that the next pose can reuse its memory.
                const void* matrices = ReadPayload(stream, uint64_t(bones) * sizeof(Matrix4x4f), false);
                device.UpdateSkinPoseBuffer(poses->real, static_cast<const Matrix4x4f*>(matrices),
                                            int(bones));
            });

    // ---- render surfaces
    case kGfxCmd_CreateColorSurfacePlatform:
        return Handle<kGfxCmd_CreateColorSurfacePlatform>(
            stream,
            [&](RenderSurface* client, RenderTextureFormat format)
            {
                CreatePlatformSurface(client, [&](RenderSurface* real)
                                      { return device.CreateColorSurfacePlatform(real, format); });
            });
    case kGfxCmd_CreateDepthSurfacePlatform:
        return Handle<kGfxCmd_CreateDepthSurfacePlatform>(
            stream,
            [&](RenderSurface* client, DepthBufferFormat format)
            {
                CreatePlatformSurface(client, [&](RenderSurface* real)
                                      { return device.CreateDepthSurfacePlatform(real, format); });
            });
    case kGfxCmd_DestroyRenderSurfacePlatform:
        return Handle<kGfxCmd_DestroyRenderSurfacePlatform>(stream,
                                                            [&](RenderSurface* real)
                                                            {
                                                                // The row already gives the real surface here, so no
                                                                // lookup is needed; null means there is nothing to
                                                                // destroy.
                                                                if (real != nullptr)
                                                                    device.DestroyRenderSurfacePlatform(real);
                                                            });
    case kGfxCmd_DiscardContents:
        return Handle<kGfxCmd_DiscardContents>(stream,
                                               [&](RenderSurface* real)
                                               {
                                                   if (real != nullptr)
                                                       device.DiscardContents(real);
                                               });
    case kGfxCmd_SetRenderTargets:
        return Handle<kGfxCmd_SetRenderTargets>(
            stream,
            [&](RenderTargetSetup setup)
            {
                // The setup is a copy, so the recorded bytes keep the client's surfaces and a list
                // can be replayed. The second bound keeps the loop inside the color array whatever
                // colorCount says.
                for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
                {
                    RenderSurface* real = Real(setup.color[i]);
                    // A surface without a real record stands for the back buffer. Color and depth
                    // are decided separately: a null color with a real depth surface gives the
                    // back buffer's color together with that depth.
                    setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
                }
                RenderSurface* depth = Real(setup.depth);
                setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
                device.SetRenderTargets(setup);
            });
    case kGfxCmd_AllocRenderSurface:
        // Has to precede the platform create commands for the same surface: they fill in the
        // record made here and do nothing without it.
        return Handle<kGfxCmd_AllocRenderSurface>(
            stream, [&](RenderSurface* client, bool color)
            { AsClientSurface(client)->device = device.AllocRenderSurface(color); });
    case kGfxCmd_CopyRenderSurfaceRecord:
        return Handle<kGfxCmd_CopyRenderSurfaceRecord>(stream,
                                                       [&](RenderSurface* destination, RenderSurface* source)
                                                       {
                                                           if (destination != nullptr && source != nullptr)
                                                               device.CopyRenderSurfaceRecord(destination,
                                                                                              source);
                                                       });
    case kGfxCmd_DeallocRenderSurface:
        return Handle<kGfxCmd_DeallocRenderSurface>(stream,
                                                    [&](RenderSurface* client)
                                                    {
                                                        // The real record goes first, since the client's is
                                                        // the only way to it. The client's record is freed
                                                        // here and not by the sender, because commands
                                                        // before this one in the stream still read it.
                                                        if (Real(client) != nullptr)
                                                            device.DeallocRenderSurface(Real(client));
                                                        TAVRO_FREE(kMemGfxDevice, client);
                                                    });

    // ---- texture uploads
    case kGfxCmd_UploadTexture2D:
        return Handle<kGfxCmd_UploadTexture2D>(
            stream,
            [&](TextureID texture, TextureDimension dimension, int size, int width, int height,
                TextureFormat format, int mipCount, uint32_t flags, int masterTextureLimit,
                ColorSpace colorSpace)
            {
                // Bit 0 of the flags says that the stream holds the address of the pixels instead
                // of the pixels. The cube, 3D and buffer updates use the same bit.
                const void* data = ReadPayload(stream, uint32_t(size), (flags & 1) != 0);
                device.UploadTexture2D(texture, dimension, static_cast<const uint8_t*>(data), size, width,
                                       height, format, mipCount, flags, masterTextureLimit, colorSpace);
                // An upload can be very large, so the gathering buffer is given back at once
                // instead of being kept at its greatest size. This has to wait until the device
                // call is done, as data may point into it.
                m_Scratch.clear_dealloc();
            });
    case kGfxCmd_UploadTextureSubData2D:
        return Handle<kGfxCmd_UploadTextureSubData2D>(
            stream,
            [&](TextureID texture, int size, int mipLevel, int x, int y, int width, int height,
                TextureFormat format, ColorSpace colorSpace)
            {
                // There is no flags operand here, so the pixels always travel in the stream
                // itself.
                const void* data = ReadPayload(stream, uint32_t(size), false);
                device.UploadTextureSubData2D(texture, static_cast<const uint8_t*>(data), size, mipLevel, x,
                                              y, width, height, format, colorSpace);
                m_Scratch.clear_dealloc();
            });
    case kGfxCmd_UploadTextureCube:
        return Handle<kGfxCmd_UploadTextureCube>(
            stream,
            [&](TextureID texture, int size, int faceDataSize, int faceSize, TextureFormat format,
                int mipCount, uint32_t flags, ColorSpace colorSpace)
            {
                const void* data = ReadPayload(stream, uint32_t(size), (flags & 1) != 0);
                device.UploadTextureCube(texture, static_cast<const uint8_t*>(data), size, faceDataSize,
                                         faceSize, format, mipCount, flags, colorSpace);
                m_Scratch.clear_dealloc();
            });
    case kGfxCmd_UploadTexture3D:
        return Handle<kGfxCmd_UploadTexture3D>(
            stream,
            [&](TextureID texture, int size, int width, int height, int depth, TextureFormat format,
                int mipCount, uint32_t flags)
            {
                const void* data = ReadPayload(stream, uint32_t(size), (flags & 1) != 0);
                device.UploadTexture3D(texture, static_cast<const uint8_t*>(data), size, width, height, depth,
                                       format, mipCount, flags);
                m_Scratch.clear_dealloc();
            });
    case kGfxCmd_CreateSparseTexture:
        // The result goes through a pointer into the caller's memory, which must stay valid until
        // the command has run. The screenshot and read-back commands return theirs the same way.
        return Handle<kGfxCmd_CreateSparseTexture>(
            stream, [&](TextureID texture, int width, int height, TextureFormat format, int mipCount,
                        ColorSpace colorSpace, SparseTextureInfo* result)
            { *result = device.CreateSparseTexture(texture, width, height, format, mipCount, colorSpace); });
    case kGfxCmd_UploadSparseTextureTile:
        return Handle<kGfxCmd_UploadSparseTextureTile>(
            stream,
            [&](TextureID texture, int tileX, int tileY, int mipLevel, uint32_t size, int rowPitch)
            {
                // For a size of zero no data is read at all and the device is given null in place
                // of a tile's content.
                const void* data = size > 0 ? ReadPayload(stream, size, false) : nullptr;
                device.UploadSparseTextureTile(texture, tileX, tileY, mipLevel,
                                               static_cast<const uint8_t*>(data), int(size), rowPitch);
                m_Scratch.clear_dealloc();
            });

    // ---- frames, fences and read-backs
    case kGfxCmd_PresentFrame:
        return Handle<kGfxCmd_PresentFrame>(
            stream,
            [&](bool signalWhenPresented, bool hasRecord, uint32_t presentNumber)
            {
                // The surface's address is in the stream only when the flag says so; reading it
                // regardless would swallow the start of the next command.
                if (hasRecord)
                    device.PresentFrameOnSurface(Real(ReadAligned<RenderSurface*>(stream)));
                else
                    device.PresentFrame();
                if (signalWhenPresented && m_Depth == 0)
                    m_Presented.Signal();
                std::atomic_thread_fence(std::memory_order_seq_cst);
                // Stored after the present call has returned, so whoever reads 7 here knows that
                // the call for present 7 is over.
                m_LastPresented.store(int(presentNumber), std::memory_order_seq_cst);
            });
    case kGfxCmd_InsertCPUFence:
        return Handle<kGfxCmd_InsertCPUFence>(stream,
                                              [&]
                                              {
                                                  // The count goes up before the signal. The other way
                                                  // round, a thread woken in WaitForFence could still
                                                  // see the old count and go back to sleep with no
                                                  // further signal to come.
                                                  m_Fences.fetch_add(1, std::memory_order_seq_cst);
                                                  m_Fenced.Signal();
                                              });
    case kGfxCmd_ImmediateBegin:
        return Handle<kGfxCmd_ImmediateBegin>(stream,
                                              [&](GfxPrimitiveType type, uint32_t hasChannels)
                                              {
                                                  VertexChannelsInfo channels;
                                                  // The channel description follows only when the flag
                                                  // is set; otherwise the device is passed null, not
                                                  // an empty description.
                                                  if (hasChannels != 0)
                                                      channels = Read<VertexChannelsInfo>(stream);
                                                  device.ImmediateBegin(type, hasChannels != 0 ? &channels
                                                                                               : nullptr);
                                              });
    case kGfxCmd_CaptureScreenshot:
        return Handle<kGfxCmd_CaptureScreenshot>(
            stream, [&](int left, int bottom, int width, int height, uint8_t* destination, bool* result)
            { *result = device.CaptureScreenshot(left, bottom, width, height, destination); });
    case kGfxCmd_ReadbackImage:
        return Handle<kGfxCmd_ReadbackImage>(
            stream, [&](ImageReference* image, int left, int bottom, int width, int height, int destX,
                        int destY, bool* result)
            { *result = device.ReadbackImage(*image, left, bottom, width, height, destX, destY); });
    case kGfxCmd_EndStatsFrame:
        return Handle<kGfxCmd_EndStatsFrame>(stream,
                                             [&]
                                             {
                                                 // Holds off GetStatistics, which can be called from
                                                 // another thread, while the counters are being
                                                 // replaced.
                                                 AutoLock lock(m_StatisticsLock);
                                                 device.GetFrameStats().CopyCountersTo(m_Statistics);
                                             });
    case kGfxCmd_Quit:
        return Handle<kGfxCmd_Quit>(stream, [&] { m_Quit = true; });

    // ---- buffers
    case kGfxCmd_CreateIndexBuffer:
        return Handle<kGfxCmd_CreateIndexBuffer>(
            stream, [&](GfxBuffer* buffer) { AsThreadedBuffer(buffer)->real = device.CreateIndexBuffer(); });
    case kGfxCmd_CreateVertexBuffer:
        return Handle<kGfxCmd_CreateVertexBuffer>(
            stream, [&](GfxBuffer* buffer) { AsThreadedBuffer(buffer)->real = device.CreateVertexBuffer(); });
    case kGfxCmd_DeleteBuffer:
        return Handle<kGfxCmd_DeleteBuffer>(stream,
                                            [&](GfxBuffer* buffer)
                                            {
                                                // The real buffer is looked up and deleted before
                                                // the client's object goes, since the object holds
                                                // the only pointer to it here. The sender must not
                                                // use the object once this command is written.
                                                device.DeleteBuffer(RealBuffer(buffer));
                                                DestroyThreadedBuffer(buffer);
                                            });
    case kGfxCmd_UpdateBuffer:
        return Handle<kGfxCmd_UpdateBuffer>(
            stream,
            [&](GfxBuffer* buffer, int usage, int mode, size_t size, uint32_t flags, uint32_t hasData)
            {
                // Without data the device still gets the new size and a null pointer, and nothing
                // more is read from the stream.
                const void* data = hasData != 0 ? ReadPayload(stream, size, (flags & 1) != 0) : nullptr;
                device.UpdateBuffer(RealBuffer(buffer), usage, mode, size, data);
            });
    case kGfxCmd_EndBufferWrite:
        return Handle<kGfxCmd_EndBufferWrite>(
            stream,
            [&](GfxBuffer* buffer, size_t offset, size_t bytesWritten)
            {
                // The bytes are taken before the range is checked, so a refused write still leaves
                // the stream at the next command.
                const void* data = ReadPayload(stream, bytesWritten, false);
                GfxBuffer* real = RealBuffer(buffer);
                const uint64_t size = real != nullptr ? uint64_t(uint32_t(real->GetSize())) : 0;
                const uint64_t end = uint64_t(offset) + bytesWritten;
                // For a buffer of 100 bytes, offset 60 with 50 bytes ends at 110 and is refused.
                // An offset of 2^64 - 16 with 32 bytes wraps to an end of 16, which would pass the
                // size test alone; the end being below the offset gives it away. A missing buffer
                // is refused with the same message.
                if (real == nullptr || end < offset || end > size || offset > size || bytesWritten > size)
                {
                    ErrorString("Illegal offset/size in BeginBufferWrite()");
                    return;
                }
                void* mapped = device.BeginBufferWrite(real, offset, bytesWritten);
                // When the device gives no memory, the write is dropped, and there is no open
                // write to end.
                if (mapped != nullptr)
                {
                    std::memcpy(mapped, data, bytesWritten);
                    device.EndBufferWrite(real, bytesWritten);
                }
            });
    case kGfxCmd_GetVertexDeclaration:
        // The layout is used where it lies in the stream, without a copy; the client's entry
        // receives the real declaration for the draws that follow.
        return Handle<kGfxCmd_GetVertexDeclaration>(
            stream, [&](ThreadedVertexDeclaration* entry, const VertexChannelsLayout& layout)
            { entry->real = device.GetVertexDeclaration(layout); });
    case kGfxCmd_DynamicVBOReleaseChunk:
        // These two rows hand the handler no units: ThreadedDynamicVBO reads the operands itself,
        // next to the code that knows their layout.
        return Handle<kGfxCmd_DynamicVBOReleaseChunk>(
            stream, [&] { ThreadedDynamicVBO::ExecuteReleaseChunk(device, stream); });
    case kGfxCmd_DynamicVBODrawChunk:
        return Handle<kGfxCmd_DynamicVBODrawChunk>(stream, [&]
                                                   { ThreadedDynamicVBO::ExecuteDrawChunk(device, stream); });

    // ---- display lists
    case kGfxCmd_CallDisplayList:
        return Handle<kGfxCmd_CallDisplayList>(stream,
                                               [&](ThreadedDisplayList* list)
                                               {
                                                   // Comes first, even for a call that is dropped
                                                   // below, because the values lie in the caller's
                                                   // stream behind the command. They are also in place
                                                   // before the list's first command runs.
                                                   list->ReadPatchValues(stream);
                                                   // A call recorded inside a list may replay many times: its
                                                   // reference stays with the outer list, and the replay
                                                   // takes one of its own for the release at the inner list's
                                                   // end.
                                                   if (m_Depth > 0)
                                                       list->AddRef();
                                                   // Either way exactly one reference is used up: a
                                                   // list that is pushed gives it back when it ends,
                                                   // and one nested too deeply gives it back now and is
                                                   // skipped. The list's commands are not run here; the
                                                   // loop finds them in m_CurrentStream on its next
                                                   // pass.
                                                   if (m_Depth >= m_Levels)
                                                       ThreadSharedObject::Release(list, kMemGfxDevice);
                                                   else
                                                       PushDisplayList(list);
                                               });
    case kGfxCmd_DisplayListEnd:
        return Handle<kGfxCmd_DisplayListEnd>(stream,
                                              [&]
                                              {
                                                  // At depth 0 there is no list to leave, and popping
                                                  // would index the arrays with -1.
                                                  if (m_Depth > 0)
                                                      PopDisplayList();
                                              });

    // ---- the hand-over of the real device
    case kGfxCmd_AcquireThreadOwnership:
        return Handle<kGfxCmd_AcquireThreadOwnership>(stream,
                                                      [&]
                                                      {
                                                          // The device is acquired before this thread is
                                                          // recorded as its thread, in the same order as at
                                                          // the start of ThreadMain.
                                                          device.AcquireThreadOwnership();
                                                          SetRealGfxDeviceThread();
                                                          m_OwnsDevice = true;
                                                      });
    case kGfxCmd_ReleaseThreadOwnership:
        return Handle<kGfxCmd_ReleaseThreadOwnership>(stream,
                                                      [&]
                                                      {
                                                          // From here to the matching acquire another thread
                                                          // may use the device, so no command that needs it
                                                          // may stand between the two in the stream.
                                                          device.ReleaseThreadOwnership();
                                                          m_OwnsDevice = false;
                                                      });

    // ---- compute
    case kGfxCmd_SetComputeBufferData:
        return Handle<kGfxCmd_SetComputeBufferData>(stream,
                                                    [&](ComputeBufferID buffer, size_t size)
                                                    {
                                                        // Always copied out, whatever the size and even
                                                        // inside a list, whereas ReadPayload would use small
                                                        // data in place.
                                                        m_Scratch.resize_uninitialized(size);
                                                        ReadChunked(stream, m_Scratch.data(), size);
                                                        device.SetComputeBufferData(buffer, m_Scratch.data(),
                                                                                    size);
                                                    });
    case kGfxCmd_GetComputeBufferData:
        return Handle<kGfxCmd_GetComputeBufferData>(
            stream, [&](ComputeBufferID buffer, size_t size, void* destination)
            { device.GetComputeBufferData(buffer, destination, size); });
    case kGfxCmd_CreateComputeProgram:
        return Handle<kGfxCmd_CreateComputeProgram>(stream,
                                                    [&](ComputeProgramHandle* program, size_t size)
                                                    {
                                                        m_Scratch.resize_uninitialized(size);
                                                        ReadChunked(stream, m_Scratch.data(), size);
                                                        static_cast<ClientComputeProgram*>(program)->device =
                                                            device.CreateComputeProgram(m_Scratch.data(),
                                                                                        size);
                                                    });
    case kGfxCmd_DestroyComputeProgram:
        return Handle<kGfxCmd_DestroyComputeProgram>(stream,
                                                     [&](ComputeProgramHandle* program)
                                                     {
                                                         auto* cell =
                                                             static_cast<ClientComputeProgram*>(program);
                                                         // The client's cell is deleted even when no real
                                                         // program was ever made for it.
                                                         if (cell->device != nullptr)
                                                             device.DestroyComputeProgram(cell->device);
                                                         TavroDelete(cell, kMemGfxThread);
                                                     });
    case kGfxCmd_CreateComputeConstantBuffers:
        return Handle<kGfxCmd_CreateComputeConstantBuffers>(
            stream,
            [&](uint32_t count)
            {
                for (uint32_t i = 0; i < count; ++i)
                {
                    // Cell address and size alternate in the stream, while the device takes
                    // separate arrays, so the buffers are made one at a time with arrays of length
                    // one. The device writes each handle straight into the client's cell, where
                    // later commands read it.
                    auto* cell = ReadAligned<ConstantBufferHandle*>(stream);
                    int32_t size = Read<int32_t>(stream);
                    device.CreateComputeConstantBuffers(1, &size, cell);
                }
            });
    case kGfxCmd_DestroyComputeConstantBuffers:
        return Handle<kGfxCmd_DestroyComputeConstantBuffers>(
            stream,
            [&](uint32_t count)
            {
                for (uint32_t i = 0; i < count; ++i)
                    device.DestroyComputeConstantBuffers(1, ReadAligned<ConstantBufferHandle*>(stream));
            });
    case kGfxCmd_UpdateComputeConstantBufferData:
        return Handle<kGfxCmd_UpdateComputeConstantBufferData>(
            stream,
            [&](uint32_t count, uint32_t dirtyMask)
            {
                // The handles as the caller's cells hold them now (the worker
                // filled them when it made the buffers).
                dynamic_array<ConstantBufferHandle> handles(kMemTempAlloc);
                dynamic_array<int> fields(kMemTempAlloc);
                handles.resize_uninitialized(count);
                // The stream holds three numbers per buffer, side by side, but the device wants
                // three separate arrays, so they are sorted into columns of one block. With count
                // 4, the numbers of buffer 1 go to indices 1, 5 and 9, and the arrays passed on
                // start at 0, 4 and 8.
                fields.resize_uninitialized(size_t(count) * 3);
                for (uint32_t i = 0; i < count; ++i)
                {
                    handles[i] = *ReadAligned<ConstantBufferHandle*>(stream);
                    for (int field = 0; field < 3; ++field)
                        fields[size_t(field) * count + i] = int(Read<uint32_t>(stream));
                }
                // One block of data for all the buffers together follows the last record, preceded
                // by its total size.
                auto size = ReadAligned<uint64_t>(stream);
                m_Scratch.resize_uninitialized(size);
                ReadChunked(stream, m_Scratch.data(), size);
                device.UpdateComputeConstantBufferData(int(count), handles.data(), dirtyMask, size_t(size),
                                                       m_Scratch.data(), fields.data(), fields.data() + count,
                                                       fields.data() + 2 * size_t(count));
            });
    case kGfxCmd_UpdateComputeResources:
        return Handle<kGfxCmd_UpdateComputeResources>(
            stream,
            [&]
            {
                dynamic_array<ComputeTextureBinding> textures(kMemTempAlloc);
                // Each list is its count followed by its records, read field by field in the order
                // they were written. The order of these reads is the format: changing one means
                // changing the writer too.
                textures.resize_uninitialized(Read<uint32_t>(stream));
                for (ComputeTextureBinding& texture : textures)
                {
                    texture.texture = TextureID(Read<uint32_t>(stream));
                    texture.unit = Read<int32_t>(stream);
                    texture.dimension = Read<int32_t>(stream);
                    texture.samplerKind = Read<int32_t>(stream);
                }
                // The word is read only to step past it. It has to be zero, as no records are read
                // behind it.
                Read<uint32_t>(stream); // no separate samplers
                // The inputs and the outputs have the same record layout and follow each other in
                // the stream, so one loop reads both: index 0 is bound as buffers, index 1 as
                // outputs.
                dynamic_array<ComputeBufferBinding> lists[2] = {
                    dynamic_array<ComputeBufferBinding>(kMemTempAlloc),
                    dynamic_array<ComputeBufferBinding>(kMemTempAlloc)};
                for (dynamic_array<ComputeBufferBinding>& list : lists)
                {
                    list.resize_uninitialized(Read<uint32_t>(stream));
                    for (ComputeBufferBinding& binding : list)
                    {
                        binding.resource = Read<int32_t>(stream);
                        binding.binding = Read<uint32_t>(stream);
                        binding.counterBinding = Read<int32_t>(stream);
                        binding.counterOffset = Read<int32_t>(stream);
                    }
                }
                ComputeResourceBindings bindings;
                // The bindings only point into the local arrays, which last until the handler
                // returns.
                bindings.textures = textures.data();
                bindings.textureCount = int(textures.size());
                bindings.buffers = lists[0].data();
                bindings.bufferCount = int(lists[0].size());
                bindings.outputs = lists[1].data();
                bindings.outputCount = int(lists[1].size());
                device.UpdateComputeResources(bindings);
            });

    // ---- names and uploads
    case kGfxCmd_SetTextureName:
        return Handle<kGfxCmd_SetTextureName>(stream, [&](TextureID texture, uint32_t count)
                                              { device.SetTextureName(texture, TakeText(stream, count)); });
    case kGfxCmd_SetRenderSurfaceName:
        return Handle<kGfxCmd_SetRenderSurfaceName>(
            stream, [&](RenderSurface* surface, uint32_t count)
            { device.SetRenderSurfaceName(Real(surface), TakeText(stream, count)); });
    case kGfxCmd_SetBufferName:
        return Handle<kGfxCmd_SetBufferName>(
            stream, [&](GfxBuffer* buffer, uint32_t count)
            { device.SetBufferName(RealBuffer(buffer), TakeText(stream, count)); });
    case kGfxCmd_SetGpuProgramName:
        return Handle<kGfxCmd_SetGpuProgramName>(
            stream, [&](GpuProgram* program, uint32_t count)
            { device.SetGpuProgramName(program, TakeText(stream, count)); });
    case kGfxCmd_WaitForAsyncUpload:
        // The stream has the seen count before the request, while the device takes the request
        // first. The last unit is read to keep the stream in step but is not passed on.
        return Handle<kGfxCmd_WaitForAsyncUpload>(
            stream, [&](int seen, const AsyncUploadRequest* request, int bufferSizeMB, uint32_t)
            { device.WaitForAsyncUpload(request, seen, bufferSizeMB); });
    }
    // Reached only for an id without a case. Its operands stay unread, as their length is not
    // known.
    return false;
}

#undef GFX_CALL_FROM_ROW
