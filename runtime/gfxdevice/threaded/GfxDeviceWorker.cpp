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
#include "runtime/gfxdevice/threaded/ThreadedCommandUnits.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/gfxdevice/threaded/ThreadedDynamicVBO.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"
#include "runtime/shaders/ShaderPropertySheet.h"

using namespace gfxstream;
using namespace gfxunits;

namespace
{
std::atomic<int> g_LastCommand{0};

template <class State> const State* RealState(const void* record)
{
    return record != nullptr ? static_cast<const State*>(record) : nullptr;
}

RenderSurface* Real(RenderSurface* client)
{
    return client != nullptr ? AsClientSurface(client)->device : nullptr;
}
} // namespace

bool IsHandledGfxCommand(uint32_t id)
{
    switch (id)
    {
    case 10002:
    case 10071:
    case 10092:
    case 10148:
    case 10154:
    case 10155:
        return false;
    default:
        break;
    }
    if (id >= 10107 && id <= 10112)
        return false;
    if (id >= 10118 && id <= 10126)
        return false;
    return id >= kGfxCmd_First && id <= kGfxCmd_Last;
}

GfxDeviceWorker::GfxDeviceWorker(int levels, CommandStreamBuffer* mainStream)
    : m_Scratch(kMemDynamicArray), m_CurrentStream(mainStream), m_MainStream(mainStream), m_Levels(levels)
{
    m_LevelStreams = new CommandStreamBuffer[size_t(levels)];
    m_Lists = new ThreadedDisplayList*[size_t(levels)]();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(1);
        TavroDelete(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThread();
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

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    if (device->IsThreadable())
        m_ThreadableDevice = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(device);
    if (startThread)
    {
        m_Thread = TavroNew<Thread>(kMemGfxThread);
        m_Thread->SetName("TavroGfxDeviceWorker");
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
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->SetWorkerThreadActive(true);
    worker->RunUntilQuit();
    // The context goes back with the thread's end, so that the device can be
    // destroyed where it is current again.
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::RunUntilQuit()
{
    // The loop decodes in line: a call per command would cost the draw
    // commands more than their own decoding does.
    while (!m_Quit)
        RunOneCommand(*m_CurrentStream);
}

void GfxDeviceWorker::ReportUnhandledCommand(int lastCommand, int command)
{
    ErrorFormat("Gfx command not handled: %d (Last command: %d)", command, lastCommand);
}

void GfxDeviceWorker::WaitForFence(int fence)
{
    while (int32_t(uint32_t(fence) - uint32_t(m_Fences.load(std::memory_order_seq_cst))) > 0)
        m_Fenced.WaitForSignal();
}

void GfxDeviceWorker::GetStatistics(GfxDeviceStats& out)
{
    AutoLock lock(m_StatisticsLock);
    m_Statistics.CopyCountersTo(out);
}

const void* GfxDeviceWorker::ReadPayload(CommandStreamBuffer& stream, uint64_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = ReadAligned<const void*>(stream);
        stream.PublishReadPosition();
        return data;
    }
    if (size <= stream.GetMaxNonStreamedSize() || m_Depth >= 1)
    {
        stream.PublishReadPosition();
        return Take(stream, size, false);
    }
    m_Scratch.resize_uninitialized(size);
    ReadChunked(stream, m_Scratch.data(), size);
    return m_Scratch.data();
}

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    m_Lists[m_Depth] = list;
    m_LevelStreams[m_Depth].CreateReadOnly(list->GetBytes(), list->GetSize());
    m_CurrentStream = &m_LevelStreams[m_Depth];
    ++m_Depth;
}

void GfxDeviceWorker::PopDisplayList()
{
    --m_Depth;
    ThreadedDisplayList* list = m_Lists[m_Depth];
    m_Lists[m_Depth] = nullptr;
    m_CurrentStream = m_Depth > 0 ? &m_LevelStreams[m_Depth - 1] : m_MainStream;
    ThreadSharedObject::Release(list, kMemGfxDevice);
}

void GfxDeviceWorker::CallDisplayListDirect(ThreadedDisplayList* list)
{
    if (list == nullptr || m_Depth >= m_Levels)
        return;
    list->AddRef();
    const int outer = m_Depth;
    PushDisplayList(list);
    while (m_Depth > outer)
        RunCommand(*m_CurrentStream);
}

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
    const BytePairs pairs =
        (BytePairs{0, 0} | ... |
         (BytesAt<BytePairs>(first, Pairs * 16) ^ BytesAt<BytePairs>(second, Pairs * 16)));
    uint64_t difference = pairs[0] | pairs[1];
    constexpr size_t kTail = Size / 16 * 16;
    if constexpr (Size - kTail >= 8)
        difference |= BytesAt<uint64_t>(first, kTail) ^ BytesAt<uint64_t>(second, kTail);
    if constexpr ((Size - kTail) % 8 == 4)
        difference |= BytesAt<uint32_t>(first, Size - 4) ^ BytesAt<uint32_t>(second, Size - 4);
    return difference == 0;
}

template <size_t Size> [[gnu::always_inline]] inline bool SameBytes(const void* first, const void* second)
{
    return SameBytesIn<Size>(first, second, std::make_index_sequence<Size / 16>());
}
} // namespace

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
    case kGfxCmd_SetWorldMatrix:
        m_Device->SetWorldMatrix(*static_cast<const Matrix4x4f*>(Take(stream, sizeof(Matrix4x4f), false)));
        return true;
    case kGfxCmd_SetShaders:
    {
        const auto* unit = static_cast<const DrawStages*>(Take(stream, sizeof(DrawStages), true));
        const uint8_t* values[kShaderStageCount];
        TakeStageValues(stream, unit->programs, values, std::make_integer_sequence<int, kShaderStageCount>());
        if (!SameBytes<sizeof(DrawStages)>(unit, &m_LastDraw.stages))
        {
            m_LastDraw.stages = *unit;
            m_DrawRepeatable = false;
        }
        if (m_ThreadableDevice != nullptr)
            m_ThreadableDevice->SetShaders(unit->programs, unit->parameters, values);
        else
            m_Device->SetShadersMainThread(unit->programs, unit->parameters);
        return true;
    }
    case kGfxCmd_DrawBuffers:
    {
        const auto* unit = static_cast<const DrawBuffersUnit*>(Take(stream, sizeof(DrawBuffersUnit), true));
        const auto* streams = static_cast<const VertexStream*>(
            Take(stream, uint64_t(unit->streamCount) * sizeof(VertexStream), true));
        const auto* ranges = static_cast<const DrawRange*>(
            Take(stream, uint64_t(unit->rangeCount) * sizeof(DrawRange), false));
        // Only the streams the draw has are made: clearing all eight cost
        // more than translating one.
        alignas(VertexStream) unsigned char storage[8 * sizeof(VertexStream)];
        auto* real = reinterpret_cast<VertexStream*>(storage);
        const uint32_t count = unit->streamCount < 8 ? unit->streamCount : 8;
        for (uint32_t i = 0; i < count; ++i)
            new (&real[i]) VertexStream{RealVertexBuffer(streams[i].buffer), streams[i].stride};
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
        stream.PublishReadPosition();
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
    constexpr size_t kCompared = offsetof(DrawBuffersUnit, channelMask) + sizeof(uint32_t);
    const LastDraw& last = m_LastDraw;
    // A draw with more streams than were translated is never told again.
    if (!SameBytes<kCompared>(&unit, &last) || streamCount != unit.streamCount)
        return false;
    for (uint32_t i = 0; i < streamCount; ++i)
        if (streams[i].buffer != last.streams[i].buffer || streams[i].stride != last.streams[i].stride)
            return false;
    if (unit.rangeCount == 1)
        return SameBytes<sizeof(DrawRange)>(ranges, last.ranges);
    return std::memcmp(ranges, last.ranges, size_t(unit.rangeCount) * sizeof(DrawRange)) == 0;
}

// False when the draw cannot be told again: more ranges than are kept, or a
// device without the threadable side.
bool GfxDeviceWorker::RememberDraw(const DrawBuffersUnit& unit, const VertexStream* streams,
                                   uint32_t streamCount, const DrawRange* ranges)
{
    if (m_ThreadableDevice == nullptr || unit.rangeCount > uint32_t(kRepeatedRanges))
        return false;
    LastDraw& last = m_LastDraw;
    last.indexBuffer = unit.indexBuffer;
    last.declaration = unit.declaration;
    last.channelMask = unit.channelMask;
    last.streamCount = streamCount;
    last.rangeCount = unit.rangeCount;
    for (uint32_t i = 0; i < streamCount; ++i)
        last.streams[i] = VertexStream{streams[i].buffer, streams[i].stride};
    std::memcpy(last.ranges, ranges, size_t(unit.rangeCount) * sizeof(DrawRange));
    return true;
}

// Any other command, its id already read; false for an id without a handler
// here.
bool GfxDeviceWorker::Execute(CommandStreamBuffer& stream, uint32_t id)
{
    GfxDevice& device = *m_Device;
    switch (GfxCommand(id))
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        return true;
    case kGfxCmd_SetDeviceIntegerSetting:
        device.SetDeviceIntegerSetting(Read<int32_t>(stream));
        return true;
    case kGfxCmd_Clear:
    {
        ClearUnit unit = Read<ClearUnit>(stream);
        device.Clear(unit.flags, unit.color, unit.depth, unit.stencil);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetUserFrontFaceFlip:
        device.SetUserFrontFaceFlip(Read<uint32_t>(stream) != 0);
        return true;
    case kGfxCmd_SetCullModeOverride:
        device.SetCullModeOverride(Read<int32_t>(stream));
        return true;
    case kGfxCmd_SetInvertProjection:
        device.SetInvertProjection(Read<uint32_t>(stream) != 0);
        return true;
    case kGfxCmd_BlendBarrier:
        device.BlendBarrier();
        return true;
    case kGfxCmd_CreateBlendState:
    {
        auto* record = ReadAligned<ClientBlendState*>(stream);
        record->device = device.CreateBlendState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateDepthState:
    {
        auto* record = ReadAligned<ClientDepthState*>(stream);
        record->device = device.CreateDepthState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateStencilState:
    {
        auto* record = ReadAligned<ClientStencilState*>(stream);
        record->device = device.CreateStencilState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateRasterState:
    {
        auto* record = ReadAligned<ClientRasterState*>(stream);
        record->device = device.CreateRasterState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetBlendState:
    {
        auto* record = ReadAligned<const ClientBlendState*>(stream);
        device.SetBlendState(record != nullptr ? record->device : nullptr);
        return true;
    }
    case kGfxCmd_SetDepthState:
    {
        auto* record = ReadAligned<const ClientDepthState*>(stream);
        device.SetDepthState(record != nullptr ? record->device : nullptr);
        return true;
    }
    case kGfxCmd_SetStencilState:
    {
        auto* record = ReadAligned<const ClientStencilState*>(stream);
        int32_t reference = Read<int32_t>(stream);
        device.SetStencilState(record != nullptr ? record->device : nullptr, reference);
        return true;
    }
    case kGfxCmd_SetRasterState:
    {
        auto* record = ReadAligned<const ClientRasterState*>(stream);
        device.SetRasterState(record != nullptr ? record->device : nullptr);
        return true;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(Read<uint32_t>(stream) != 0);
        return true;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(Read<Matrix4x4f>(stream));
        return true;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(Read<Matrix4x4f>(stream));
        return true;
    case kGfxCmd_SetLODFade:
        device.SetLODFade(Read<float>(stream));
        return true;
    case kGfxCmd_SetNegativeScaleWinding:
    {
        const auto* unit = static_cast<const uint8_t*>(Take(stream, 4, false));
        device.SetNegativeScaleWinding(unit[0] != 0);
        return true;
    }
    case kGfxCmd_SetViewport:
        device.SetViewport(Read<RectInt>(stream));
        return true;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(Read<RectInt>(stream));
        return true;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        return true;
    case kGfxCmd_SetTextures:
    {
        uint32_t head[2];
        std::memcpy(head, Take(stream, 8, false), 8);
        const auto* bindings = static_cast<const TextureBinding*>(
            Take(stream, uint64_t(head[1]) * sizeof(TextureBinding), false));
        device.SetTextures(ShaderStage(head[0]), int(head[1]), bindings);
        return true;
    }
    case kGfxCmd_SetTextureParams:
    {
        TextureParamsUnit unit = Read<TextureParamsUnit>(stream);
        device.SetTextureParams(TextureID(unit.texture), TextureDimension(unit.dimension),
                                TextureFilterMode(unit.filter), TextureWrapMode(unit.wrap), unit.anisoLevel,
                                unit.mipBias, unit.hasMips != 0, ColorSpace(unit.colorSpace));
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ApplyPropertySheetCopy:
    {
        uint64_t size = ReadAligned<uint64_t>(stream);
        auto* block = static_cast<uint8_t*>(const_cast<void*>(Take(stream, size, false)));
        ShaderPropertySheet sheet(kMemTempAlloc);
        if (sheet.AssignFromSerializedBuffer(block, size_t(size)))
            device.ApplyPropertySheetCopy(sheet);
        return true;
    }
    case kGfxCmd_ApplyPropertySheetShared:
    {
        auto* sheet = ReadAligned<ShaderPropertySheet*>(stream);
        device.ApplyPropertySheetShared(sheet);
        ThreadSharedObject::Release(sheet, kMemShader);
        return true;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        CreateProgramUnit unit = ReadAligned<CreateProgramUnit>(stream);
        dynamic_array<uint8_t> source(kMemDynamicArray);
        source.resize_uninitialized(unit.sourceSize);
        if (unit.sourceSize > 0)
            std::memcpy(source.data(), unit.source, unit.sourceSize);
        *unit.result =
            device.CreateGpuProgram(int32_t(unit.programType), source.data(), source.size(), *unit.output);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Acknowledged.Signal();
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_DestroySubProgramData:
        device.DestroySubProgramData(ReadAligned<void*>(stream));
        return true;
    case kGfxCmd_RegisterConstantBuffer:
    {
        int32_t name = Read<int32_t>(stream);
        int32_t size = Read<int32_t>(stream);
        device.RegisterConstantBuffer(name, size);
        return true;
    }
    case kGfxCmd_EndAllGeometryJobs:
        device.EndAllGeometryJobs();
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_EndGeometryJob:
        device.EndGeometryJobAt(Read<uint32_t>(stream));
        return true;
    case kGfxCmd_ScheduleGeometryJobs:
    {
        auto function = ReadAligned<GeometryJobFunc>(stream);
        uint32_t count = Read<uint32_t>(stream);
        auto* jobs = static_cast<GeometryJobData*>(
            const_cast<void*>(Take(stream, uint64_t(count) * sizeof(GeometryJobData), true)));
        for (uint32_t i = 0; i < count; ++i)
        {
            jobs[i].buffers.vertexBuffer = RealVertexBuffer(jobs[i].buffers.vertexBuffer);
            jobs[i].buffers.indexBuffer = RealIndexBuffer(jobs[i].buffers.indexBuffer);
        }
        device.ScheduleGeometryJobs(function, jobs, int(count));
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
    {
        auto function = ReadAligned<GeometryJobFunc>(stream);
        uint32_t count = Read<uint32_t>(stream);
        auto* jobs = static_cast<GeometryJobData*>(
            const_cast<void*>(Take(stream, uint64_t(count) * sizeof(GeometryJobData), true)));
        auto type = GfxPrimitiveType(Read<uint32_t>(stream));
        // The client's handle names the chunk, which the device keeps.
        auto chunk = ReadAligned<DynamicVBOChunkHandle>(stream);
        chunk.vertices = nullptr;
        chunk.indices = nullptr;
        device.ScheduleDynamicVBOGeometryJobs(function, jobs, int(count), type, &chunk);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_BeginDynamicBatch:
    {
        auto unit = ReadAligned<gfxunits::BeginDynamicBatchUnit>(stream);
        device.BeginDynamicBatch(unit.channels, int(unit.stride), ChannelMask(unit.channelMask),
                                 unit.userData, int(int64_t(unit.maxVertices)), int(int64_t(unit.maxIndices)),
                                 GfxPrimitiveType(unit.primitiveType));
        return true;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        auto unit = ReadAligned<gfxunits::DynamicBatchMeshUnit>(stream);
        Matrix4x4f matrix;
        std::memcpy(matrix.GetPtr(), unit.matrix, sizeof(unit.matrix));
        device.DynamicBatchMesh(matrix, unit.vertices, int(unit.firstVertex), int(unit.vertexCount),
                                unit.indices, int(unit.indexCount), unit.flags);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_EndDynamicBatch:
        device.EndDynamicBatch(Read<uint32_t>(stream));
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_AddBatchStats:
    {
        int32_t unit[3];
        std::memcpy(unit, Take(stream, 12, false), 12);
        device.AddBatchStats(unit[0], unit[1], unit[2]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_AddDrawCallStats:
    {
        int32_t unit[3];
        std::memcpy(unit, Take(stream, 12, false), 12);
        device.AddDrawCallStats(unit[0], unit[1], unit[2]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_AddSetPassCall:
        device.AddSetPassCall();
        return true;
    case kGfxCmd_ReleaseSharedObjectLabel14:
        ThreadSharedObject::Release(ReadAligned<ThreadSharedObject*>(stream), kMemVertexData);
        return true;
    case kGfxCmd_ReleaseSharedObjectLabel19:
        ThreadSharedObject::Release(ReadAligned<ThreadSharedObject*>(stream), kMemTexture);
        return true;
    case kGfxCmd_ReleaseSharedObjectLabel2:
        ThreadSharedObject::Release(ReadAligned<ThreadSharedObject*>(stream), kMemTempJobAlloc);
        return true;
    case kGfxCmd_CreateGPUSkinPoseBuffer:
    {
        auto* poses = ReadAligned<ThreadedGPUSkinPoseBuffer*>(stream);
        poses->real = device.CreateGPUSkinPoseBuffer();
        return true;
    }
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        auto* poses = ReadAligned<ThreadedGPUSkinPoseBuffer*>(stream);
        if (poses->real != nullptr)
            device.DeleteGPUSkinPoseBuffer(poses->real);
        TavroDelete(poses, kMemGfxThread);
        return true;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        auto* poses = ReadAligned<ThreadedGPUSkinPoseBuffer*>(stream);
        uint32_t bones = Read<uint32_t>(stream);
        const void* matrices = ReadPayload(stream, uint64_t(bones) * sizeof(Matrix4x4f), false);
        device.UpdateSkinPoseBuffer(poses->real, static_cast<const Matrix4x4f*>(matrices), int(bones));
        return true;
    }
    case kGfxCmd_SkinOnGPU:
    {
        SkinOnGPUUnit unit = ReadAligned<SkinOnGPUUnit>(stream);
        device.SkinOnGPU(unit.source, RealVertexBuffer(unit.skinBuffer),
                         unit.poses != nullptr ? unit.poses->real : nullptr,
                         RealVertexBuffer(unit.destination), int(unit.vertexCount), int(unit.bonesPerVertex),
                         unit.channelMask, unit.lastThisFrame != 0);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateColorSurfacePlatform:
    case kGfxCmd_CreateDepthSurfacePlatform:
    {
        auto* client = ReadAligned<RenderSurface*>(stream);
        uint32_t format = Read<uint32_t>(stream);
        RenderSurface* real = Real(client);
        if (real != nullptr)
        {
            std::memcpy(static_cast<void*>(real), client, sizeof(RenderSurfaceBase));
            bool created = id == kGfxCmd_CreateColorSurfacePlatform
                               ? device.CreateColorSurfacePlatform(real, RenderTextureFormat(format))
                               : device.CreateDepthSurfacePlatform(real, DepthBufferFormat(format));
            if (!created)
            {
                real->flags |= kSurfaceCreateFailed;
                client->flags |= kSurfaceCreateFailed;
            }
        }
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_DestroyRenderSurfacePlatform:
    {
        RenderSurface* real = Real(ReadAligned<RenderSurface*>(stream));
        if (real != nullptr)
            device.DestroyRenderSurfacePlatform(real);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurface* real = Real(ReadAligned<RenderSurface*>(stream));
        if (real != nullptr)
            device.DiscardContents(real);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetRenderTargets:
    {
        RenderTargetSetup setup = ReadAligned<RenderTargetSetup>(stream);
        for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        {
            RenderSurface* real = Real(setup.color[i]);
            setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
        }
        RenderSurface* depth = Real(setup.depth);
        setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
        device.SetRenderTargets(setup);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        RenderSurface* source = Real(ReadAligned<RenderSurface*>(stream));
        RenderSurface* destination = Real(ReadAligned<RenderSurface*>(stream));
        device.ResolveColorSurface(source, destination);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        struct
        {
            RenderSurface* color;
            RenderSurface* depth;
        } unit = ReadAligned<decltype(unit)>(stream);
        device.ResolveDepthIntoTexture(Real(unit.color), Real(unit.depth));
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_UpdateRenderSurfaceFlags:
    {
        struct
        {
            RenderSurface* surface;
            uint32_t setBits;
            uint32_t keepMask;
        } unit = ReadAligned<decltype(unit)>(stream);
        device.UpdateRenderSurfaceFlags(Real(unit.surface), unit.setBits, unit.keepMask);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        struct
        {
            uint32_t texture;
            uint32_t reserved;
            uint64_t native;
            uint32_t dimension;
            uint8_t zero;
            uint8_t unused[3];
        } unit = ReadAligned<decltype(unit)>(stream);
        device.RegisterNativeTexture(TextureID(unit.texture), intptr_t(unit.native),
                                     TextureDimension(unit.dimension));
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(Read<uint32_t>(stream)));
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_UploadTexture2D:
    {
        uint32_t unit[10];
        std::memcpy(unit, Take(stream, sizeof(unit), false), sizeof(unit));
        const void* data = ReadPayload(stream, unit[2], (unit[7] & 1) != 0);
        device.UploadTexture2D(TextureID(unit[0]), TextureDimension(unit[1]),
                               static_cast<const uint8_t*>(data), int(unit[2]), int(unit[3]), int(unit[4]),
                               TextureFormat(unit[5]), int(unit[6]), unit[7], int(unit[8]),
                               ColorSpace(unit[9]));
        stream.PublishReadPosition();
        m_Scratch.clear_dealloc();
        return true;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        uint32_t unit[9];
        std::memcpy(unit, Take(stream, sizeof(unit), false), sizeof(unit));
        const void* data = ReadPayload(stream, unit[1], false);
        device.UploadTextureSubData2D(TextureID(unit[0]), static_cast<const uint8_t*>(data), int(unit[1]),
                                      int(unit[2]), int(unit[3]), int(unit[4]), int(unit[5]), int(unit[6]),
                                      TextureFormat(unit[7]), ColorSpace(unit[8]));
        stream.PublishReadPosition();
        m_Scratch.clear_dealloc();
        return true;
    }
    case kGfxCmd_UploadTextureCube:
    {
        uint32_t unit[8];
        std::memcpy(unit, Take(stream, sizeof(unit), false), sizeof(unit));
        const void* data = ReadPayload(stream, unit[1], (unit[6] & 1) != 0);
        device.UploadTextureCube(TextureID(unit[0]), static_cast<const uint8_t*>(data), int(unit[1]),
                                 int(unit[2]), int(unit[3]), TextureFormat(unit[4]), int(unit[5]), unit[6],
                                 ColorSpace(unit[7]));
        stream.PublishReadPosition();
        m_Scratch.clear_dealloc();
        return true;
    }
    case kGfxCmd_UploadTexture3D:
    {
        uint32_t unit[8];
        std::memcpy(unit, Take(stream, sizeof(unit), false), sizeof(unit));
        const void* data = ReadPayload(stream, unit[1], (unit[7] & 1) != 0);
        device.UploadTexture3D(TextureID(unit[0]), static_cast<const uint8_t*>(data), int(unit[1]),
                               int(unit[2]), int(unit[3]), int(unit[4]), TextureFormat(unit[5]), int(unit[6]),
                               unit[7]);
        stream.PublishReadPosition();
        m_Scratch.clear_dealloc();
        return true;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(TextureID(Read<uint32_t>(stream)));
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_CreateSparseTexture:
    {
        SparseTextureUnit unit = ReadAligned<SparseTextureUnit>(stream);
        *unit.result = device.CreateSparseTexture(TextureID(unit.texture), int(unit.width), int(unit.height),
                                                  TextureFormat(unit.format), int(unit.mipCount),
                                                  ColorSpace(unit.colorSpace));
        stream.PublishReadPosition();
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        uint32_t unit[6];
        std::memcpy(unit, Take(stream, sizeof(unit), false), sizeof(unit));
        const void* data = unit[4] > 0 ? ReadPayload(stream, unit[4], false) : nullptr;
        device.UploadSparseTextureTile(TextureID(unit[0]), int(unit[1]), int(unit[2]), int(unit[3]),
                                       static_cast<const uint8_t*>(data), int(unit[4]), int(unit[5]));
        stream.PublishReadPosition();
        m_Scratch.clear_dealloc();
        return true;
    }
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        return true;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        return true;
    case kGfxCmd_PresentFrame:
    {
        PresentUnit unit = Read<PresentUnit>(stream);
        if (unit.hasRecord != 0)
            device.PresentFrameOnSurface(Real(ReadAligned<RenderSurface*>(stream)));
        else
            device.PresentFrame();
        if (unit.signalWhenPresented != 0 && m_Depth == 0)
            m_Presented.Signal();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_LastPresented.store(int(unit.presentNumber), std::memory_order_seq_cst);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    case kGfxCmd_InsertCPUFence:
        stream.PublishReadPosition();
        m_Fences.fetch_add(1, std::memory_order_seq_cst);
        m_Fenced.Signal();
        return true;
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        float unit[3];
        std::memcpy(unit, Take(stream, 12, false), 12);
        if (id == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(unit[0], unit[1], unit[2]);
        else if (id == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(unit[0], unit[1], unit[2]);
        else
            device.ImmediateTexCoordAll(unit[0], unit[1], unit[2]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateColor:
    {
        float unit[4];
        std::memcpy(unit, Take(stream, 16, false), 16);
        device.ImmediateColor(unit[0], unit[1], unit[2], unit[3]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        struct
        {
            uint32_t unit;
            float x, y, z;
        } values = Read<decltype(values)>(stream);
        device.ImmediateTexCoord(int(values.unit), values.x, values.y, values.z);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateBegin:
    {
        uint32_t head[2];
        std::memcpy(head, Take(stream, 8, false), 8);
        VertexChannelsInfo channels;
        if (head[1] != 0)
            channels = Read<VertexChannelsInfo>(stream);
        device.ImmediateBegin(GfxPrimitiveType(head[0]), head[1] != 0 ? &channels : nullptr);
        return true;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_CaptureScreenshot:
    {
        struct
        {
            int32_t left, bottom, width, height;
            uint8_t* destination;
            bool* result;
        } unit = ReadAligned<decltype(unit)>(stream);
        *unit.result =
            device.CaptureScreenshot(unit.left, unit.bottom, unit.width, unit.height, unit.destination);
        stream.PublishReadPosition();
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_ReadbackImage:
    {
        struct
        {
            ImageReference* image;
            int32_t left, bottom, width, height, destX, destY;
            bool* result;
        } unit = ReadAligned<decltype(unit)>(stream);
        *unit.result = device.ReadbackImage(*unit.image, unit.left, unit.bottom, unit.width, unit.height,
                                            unit.destX, unit.destY);
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        struct
        {
            RenderSurface* color;
            RenderSurface* depth;
            int32_t x, y, width, height;
        } unit = ReadAligned<decltype(unit)>(stream);
        device.GrabIntoRenderTexture(Real(unit.color), Real(unit.depth), unit.x, unit.y, unit.width,
                                     unit.height);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetBackBufferSize:
        device.SetBackBufferSize(ReadAligned<intptr_t>(stream));
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        return true;
    case kGfxCmd_BeginStatsTiming:
        device.BeginStatsTiming();
        return true;
    case kGfxCmd_EndStatsTiming:
        device.EndStatsTiming();
        return true;
    case kGfxCmd_SaveStats:
        device.SaveStats();
        return true;
    case kGfxCmd_RestoreStats:
        device.RestoreStats();
        return true;
    case kGfxCmd_EndStatsFrame:
    {
        AutoLock lock(m_StatisticsLock);
        device.GetFrameStats().CopyCountersTo(m_Statistics);
        return true;
    }
    case kGfxCmd_SetDepthBias:
    {
        float bias = Read<float>(stream);
        float slope = Read<float>(stream);
        device.SetDepthBias(bias, slope);
        return true;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(Read<uint32_t>(stream) != 0);
        return true;
    case kGfxCmd_Quit:
        m_Quit = true;
        m_Acknowledged.Signal();
        return true;
    case kGfxCmd_CreateIndexBuffer:
    {
        ThreadedBuffer* buffer = AsThreadedBuffer(ReadAligned<GfxBuffer*>(stream));
        buffer->real = device.CreateIndexBuffer();
        return true;
    }
    case kGfxCmd_CreateVertexBuffer:
    {
        ThreadedBuffer* buffer = AsThreadedBuffer(ReadAligned<GfxBuffer*>(stream));
        buffer->real = device.CreateVertexBuffer();
        return true;
    }
    case kGfxCmd_DeleteBuffer:
    {
        GfxBuffer* buffer = ReadAligned<GfxBuffer*>(stream);
        device.DeleteBuffer(RealBuffer(buffer));
        DestroyThreadedBuffer(buffer);
        return true;
    }
    case kGfxCmd_UpdateBuffer:
    {
        UpdateBufferUnit unit = ReadAligned<UpdateBufferUnit>(stream);
        const void* data =
            unit.hasData != 0 ? ReadPayload(stream, unit.size, (unit.flags & 1) != 0) : nullptr;
        device.UpdateBuffer(RealBuffer(unit.buffer), int(unit.usage), int(unit.mode), size_t(unit.size),
                            data);
        return true;
    }
    case kGfxCmd_EndBufferWrite:
    {
        EndBufferWriteUnit unit = ReadAligned<EndBufferWriteUnit>(stream);
        const void* data = ReadPayload(stream, unit.bytesWritten, false);
        GfxBuffer* real = RealBuffer(unit.buffer);
        const uint64_t size = real != nullptr ? uint64_t(uint32_t(real->GetSize())) : 0;
        const uint64_t end = unit.offset + unit.bytesWritten;
        if (real == nullptr || end < unit.offset || end > size || unit.offset > size ||
            unit.bytesWritten > size)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            return true;
        }
        void* mapped = device.BeginBufferWrite(real, size_t(unit.offset), size_t(unit.bytesWritten));
        if (mapped != nullptr)
        {
            std::memcpy(mapped, data, size_t(unit.bytesWritten));
            device.EndBufferWrite(real, size_t(unit.bytesWritten));
        }
        return true;
    }
    case kGfxCmd_GetVertexDeclaration:
    {
        auto* entry = ReadAligned<ThreadedVertexDeclaration*>(stream);
        VertexChannelsLayout layout = Read<VertexChannelsLayout>(stream);
        entry->real = device.GetVertexDeclaration(layout);
        return true;
    }
    case kGfxCmd_DynamicVBOReleaseChunk:
        ThreadedDynamicVBO::ExecuteReleaseChunk(device, stream);
        return true;
    case kGfxCmd_DynamicVBODrawChunk:
        ThreadedDynamicVBO::ExecuteDrawChunk(device, stream);
        return true;
    case kGfxCmd_DynamicVBOFrameEnd:
        device.DynamicVBOFrameEnd(uint16_t(Read<uint32_t>(stream)));
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_CallDisplayList:
    {
        auto* list = ReadAligned<ThreadedDisplayList*>(stream);
        list->ReadPatchValues(stream);
        // A call recorded inside a list may replay many times: its reference
        // stays with the outer list, and the replay takes one of its own for
        // the release at the inner list's end.
        if (m_Depth > 0)
            list->AddRef();
        if (m_Depth >= m_Levels)
        {
            ThreadSharedObject::Release(list, kMemGfxDevice);
            return true;
        }
        PushDisplayList(list);
        return true;
    }
    case kGfxCmd_DisplayListEnd:
        if (m_Depth > 0)
            PopDisplayList();
        return true;
    case kGfxCmd_AllocRenderSurface:
    {
        auto* client = ReadAligned<RenderSurface*>(stream);
        const auto* unit = static_cast<const uint8_t*>(Take(stream, 4, false));
        AsClientSurface(client)->device = device.AllocRenderSurface(unit[0] != 0);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CopyRenderSurfaceRecord:
    {
        RenderSurface* destination = Real(ReadAligned<RenderSurface*>(stream));
        RenderSurface* source = Real(ReadAligned<RenderSurface*>(stream));
        if (destination != nullptr && source != nullptr)
            device.CopyRenderSurfaceRecord(destination, source);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_DeallocRenderSurface:
    {
        auto* client = ReadAligned<RenderSurface*>(stream);
        if (Real(client) != nullptr)
            device.DeallocRenderSurface(Real(client));
        TAVRO_FREE(kMemGfxDevice, client);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_AcquireThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThread();
        m_Acknowledged.Signal();
        m_OwnsDevice = true;
        return true;
    case kGfxCmd_ReleaseThreadOwnership:
        device.ReleaseThreadOwnership();
        m_Acknowledged.Signal();
        m_OwnsDevice = false;
        return true;
    case kGfxCmd_IssuePluginEvent:
        device.IssuePluginEvent(Read<int32_t>(stream));
        return true;
    case kGfxCmd_IssuePluginEventCallback:
    {
        auto callback = ReadAligned<GfxPluginRenderEventFunction>(stream);
        device.IssuePluginEventCallback(callback, Read<int32_t>(stream));
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        int32_t index = Read<int32_t>(stream);
        device.SetRandomWriteTargetTexture(index, TextureID(Read<uint32_t>(stream)));
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        int32_t index = Read<int32_t>(stream);
        device.SetRandomWriteTargetBuffer(index, ComputeBufferID(Read<uint32_t>(stream)));
        return true;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;
    case kGfxCmd_SetComputeBufferData:
    {
        auto buffer = ComputeBufferID(Read<uint32_t>(stream));
        auto size = ReadAligned<uint64_t>(stream);
        m_Scratch.resize_uninitialized(size);
        ReadChunked(stream, m_Scratch.data(), size);
        device.SetComputeBufferData(buffer, m_Scratch.data(), size_t(size));
        return true;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        auto buffer = ComputeBufferID(Read<uint32_t>(stream));
        auto size = ReadAligned<uint64_t>(stream);
        void* destination = ReadAligned<void*>(stream);
        device.GetComputeBufferData(buffer, destination, size_t(size));
        std::atomic_thread_fence(std::memory_order_seq_cst);
        stream.PublishReadPosition();
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        auto source = ComputeBufferID(Read<uint32_t>(stream));
        auto destination = ComputeBufferID(Read<uint32_t>(stream));
        device.CopyComputeBufferCount(source, destination, Read<uint32_t>(stream));
        return true;
    }
    case kGfxCmd_CreateComputeProgram:
    {
        auto* cell = static_cast<ClientComputeProgram*>(ReadAligned<ComputeProgramHandle*>(stream));
        auto size = ReadAligned<uint64_t>(stream);
        m_Scratch.resize_uninitialized(size);
        ReadChunked(stream, m_Scratch.data(), size);
        cell->device = device.CreateComputeProgram(m_Scratch.data(), size_t(size));
        return true;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        auto* cell = static_cast<ClientComputeProgram*>(ReadAligned<ComputeProgramHandle*>(stream));
        if (cell->device != nullptr)
            device.DestroyComputeProgram(cell->device);
        TavroDelete(cell, kMemGfxThread);
        return true;
    }
    case kGfxCmd_ResolveComputeProgramResources:
    {
        struct
        {
            ComputeProgramHandle* program;
            uint64_t kernel;
            uint64_t constantBuffers;
            uint64_t resources;
            uint8_t preResolved;
            uint8_t unused[7];
        } unit = ReadAligned<decltype(unit)>(stream);
        device.ResolveComputeProgramResources(
            RealComputeProgram(unit.program), *reinterpret_cast<ComputeKernel*>(uintptr_t(unit.kernel)),
            *reinterpret_cast<ComputeConstantBufferList*>(uintptr_t(unit.constantBuffers)),
            *reinterpret_cast<ComputeResourceList*>(uintptr_t(unit.resources)), unit.preResolved != 0);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        stream.PublishReadPosition();
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        uint32_t count = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* cell = ReadAligned<ConstantBufferHandle*>(stream);
            int32_t size = Read<int32_t>(stream);
            device.CreateComputeConstantBuffers(1, &size, cell);
        }
        return true;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        uint32_t count = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < count; ++i)
            device.DestroyComputeConstantBuffers(1, ReadAligned<ConstantBufferHandle*>(stream));
        return true;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        auto buffer = ComputeBufferID(Read<uint32_t>(stream));
        auto count = ReadAligned<uint64_t>(stream);
        auto stride = ReadAligned<uint64_t>(stream);
        device.CreateComputeBuffer(buffer, size_t(count), size_t(stride), Read<uint32_t>(stream));
        return true;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(ComputeBufferID(Read<uint32_t>(stream)));
        return true;
    case kGfxCmd_UpdateComputeConstantBufferData:
    {
        uint32_t count = Read<uint32_t>(stream);
        uint32_t dirtyMask = Read<uint32_t>(stream);
        // The handles as the caller's cells hold them now (the worker filled
        // them when it made the buffers).
        dynamic_array<ConstantBufferHandle> handles(kMemTempAlloc);
        dynamic_array<int> fields(kMemTempAlloc);
        handles.resize_uninitialized(count);
        fields.resize_uninitialized(size_t(count) * 3);
        for (uint32_t i = 0; i < count; ++i)
        {
            handles[i] = *ReadAligned<ConstantBufferHandle*>(stream);
            for (int field = 0; field < 3; ++field)
                fields[size_t(field) * count + i] = int(Read<uint32_t>(stream));
        }
        auto size = ReadAligned<uint64_t>(stream);
        m_Scratch.resize_uninitialized(size);
        ReadChunked(stream, m_Scratch.data(), size);
        device.UpdateComputeConstantBufferData(int(count), handles.data(), dirtyMask, size_t(size),
                                               m_Scratch.data(), fields.data(), fields.data() + count,
                                               fields.data() + 2 * size_t(count));
        return true;
    }
    case kGfxCmd_ResetComputeProgram:
        device.ResetComputeProgram(RealComputeProgram(ReadAligned<ComputeProgramHandle*>(stream)));
        return true;
    case kGfxCmd_UpdateComputeResources:
    {
        dynamic_array<ComputeTextureBinding> textures(kMemTempAlloc);
        textures.resize_uninitialized(Read<uint32_t>(stream));
        for (ComputeTextureBinding& texture : textures)
        {
            texture.texture = TextureID(Read<uint32_t>(stream));
            texture.unit = Read<int32_t>(stream);
            texture.dimension = Read<int32_t>(stream);
            texture.samplerKind = Read<int32_t>(stream);
        }
        Read<uint32_t>(stream); // no separate samplers
        dynamic_array<ComputeBufferBinding> lists[2] = {dynamic_array<ComputeBufferBinding>(kMemTempAlloc),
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
        bindings.textures = textures.data();
        bindings.textureCount = int(textures.size());
        bindings.buffers = lists[0].data();
        bindings.bufferCount = int(lists[0].size());
        bindings.outputs = lists[1].data();
        bindings.outputCount = int(lists[1].size());
        device.UpdateComputeResources(bindings);
        return true;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        ComputeProgramHandle* program = RealComputeProgram(ReadAligned<ComputeProgramHandle*>(stream));
        uint32_t x = Read<uint32_t>(stream);
        uint32_t y = Read<uint32_t>(stream);
        uint32_t z = Read<uint32_t>(stream);
        device.DispatchComputeProgram(program, int(x), int(y), int(z));
        return true;
    }
    case kGfxCmd_DrawProcedural:
    {
        uint32_t type = Read<uint32_t>(stream);
        int32_t vertices = Read<int32_t>(stream);
        device.DrawProcedural(GfxPrimitiveType(type), vertices, Read<int32_t>(stream));
        return true;
    }
    case kGfxCmd_DrawProceduralIndirect:
    {
        uint32_t type = Read<uint32_t>(stream);
        uint32_t buffer = Read<uint32_t>(stream);
        device.DrawProceduralIndirect(GfxPrimitiveType(type), ComputeBufferID(buffer),
                                      Read<uint32_t>(stream));
        return true;
    }
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(ReadAligned<GpuProgram*>(stream));
        return true;
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(Read<int32_t>(stream));
        return true;
    case kGfxCmd_BeginProfileEvent:
        device.BeginProfileEvent(uintptr_t(ReadAligned<uint64_t>(stream)));
        return true;
    case kGfxCmd_EndProfileEvent:
        device.EndProfileEvent(uintptr_t(ReadAligned<uint64_t>(stream)));
        return true;
    case kGfxCmd_ProfileControl:
        device.ProfileControl(uintptr_t(ReadAligned<uint64_t>(stream)));
        return true;
    case kGfxCmd_SetTextureName:
    {
        uint32_t head[2];
        std::memcpy(head, Take(stream, 8, false), 8);
        const char* text = static_cast<const char*>(Take(stream, head[1], false));
        device.SetTextureName(TextureID(head[0]), text);
        return true;
    }
    case kGfxCmd_SetRenderSurfaceName:
    {
        auto head = ReadAligned<NamedUnit<RenderSurface>>(stream);
        const char* text = static_cast<const char*>(Take(stream, head.count, false));
        device.SetRenderSurfaceName(Real(head.object), text);
        return true;
    }
    case kGfxCmd_SetBufferName:
    {
        auto head = ReadAligned<NamedUnit<GfxBuffer>>(stream);
        const char* text = static_cast<const char*>(Take(stream, head.count, false));
        device.SetBufferName(RealBuffer(head.object), text);
        return true;
    }
    case kGfxCmd_SetGpuProgramName:
    {
        auto head = ReadAligned<NamedUnit<GpuProgram>>(stream);
        const char* text = static_cast<const char*>(Take(stream, head.count, false));
        device.SetGpuProgramName(head.object, text);
        return true;
    }
    case kGfxCmd_SetActiveDisplay:
        device.SetActiveDisplay(Read<int32_t>(stream));
        return true;
    case kGfxCmd_ProcessAsyncUploads:
    {
        int32_t slice = Read<int32_t>(stream);
        device.ProcessAsyncUploads(slice, Read<int32_t>(stream));
        return true;
    }
    case kGfxCmd_WaitForAsyncUpload:
    {
        uint32_t seen = Read<uint32_t>(stream);
        struct
        {
            uint64_t request;
            uint64_t bufferSizeMB;
        } unit = ReadAligned<decltype(unit)>(stream);
        Read<uint32_t>(stream);
        device.WaitForAsyncUpload(reinterpret_cast<const AsyncUploadRequest*>(uintptr_t(unit.request)),
                                  int(seen), int(unit.bufferSizeMB));
        if (m_Depth == 0)
            m_Acknowledged.Signal();
        return true;
    }
    case kGfxCmd_SetBackBufferSurfaces:
    {
        RenderSurface* color = Real(ReadAligned<RenderSurface*>(stream));
        RenderSurface* depth = Real(ReadAligned<RenderSurface*>(stream));
        device.SetBackBufferSurfaces(color, depth);
        return true;
    }
    default:
        return false;
    }
}
