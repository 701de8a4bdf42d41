// Every operation through the client, on the recording device, in the three
// ways the client can run on one thread: the bytes it writes into the stream
// for each, and the calls the real device gets, against the record kept beside
// this file (StreamGolden.txt). The client's writing and the worker's reading
// are made from the command table's rows: a change to a row, or to how the
// client and the worker are made from them, that moves one byte of a command
// or one value the device gets shows here.
//
// Addresses differ from run to run: an object the script or the device made is
// written by its name, any other address as "@" (what fills the stream around
// it still counts). A run that differs writes what it saw beside the test
// program (StreamGolden.actual.txt), the record to keep when the change is
// meant.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/ComputeTypes.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// The names of the addresses the output may show, and how a run is written.
class Transcript
{
public:
    // Run between modes: addresses of a deleted device may be used again, and a name kept from the
    // last mode would then label the wrong object. The counters restart as well, so each mode
    // numbers its objects from 1.
    void Reset()
    {
        m_Names.clear();
        m_Made.clear();
        m_Text.str("");
        m_Calls.clear();
    }
    void Name(const void* address, const std::string& name)
    {
        // A later name for the same address replaces the earlier one. Null is left out because
        // Address writes zero as "null" before it looks anything up.
        if (address != nullptr)
            m_Names[uint64_t(reinterpret_cast<uintptr_t>(address))] = name;
    }
    // An object the device made, named by the operation that made it.
    void Made(const char* operation, const void* address)
    {
        // Each operation has its own counter, so the first two vertex buffers become
        // CreateVertexBuffer#1 and CreateVertexBuffer#2. A null result takes no number.
        if (address != nullptr)
            Name(address, std::string(operation) + "#" + std::to_string(++m_Made[operation]));
    }
    std::string Address(uint64_t value) const
    {
        if (value == 0)
            return "null";
        const auto found = m_Names.find(value);
        // An unknown address is written as a plain mark rather than a number, which would change
        // from run to run.
        return found != m_Names.end() ? found->second : "@";
    }

    // Bytes as words of four, each 8-aligned eight that hold a named address
    // (or one that looks like an address) written as that.
    std::string Bytes(const uint8_t* bytes, size_t count, uintptr_t at) const
    {
        // The last parameter is the address that alignment is judged by: Step passes where the
        // bytes lie in memory, Describe passes 0 and so goes by the offset within the record.
        std::string out;
        char hex[4];
        for (size_t i = 0; i < count;)
        {
            // With 12 bytes starting at an address that is 4 past a multiple of 8, the first four
            // are written as hex and the last eight are tried as an address. Fewer than eight left
            // are always hex, so the read stays inside the range.
            if ((at + i) % 8 == 0 && i + 8 <= count)
            {
                uint64_t value;
                std::memcpy(&value, bytes + i, 8);
                if (m_Names.count(value) != 0 || LooksLikeAddress(value))
                {
                    out += " " + Address(value);
                    i += 8;
                    continue;
                }
            }
            // Words are counted from the start of the range, in memory order: the 32-bit value 1
            // on a little-endian machine gives " 01000000". Each word brings its own leading
            // space, which Describe cuts off.
            if (i % 4 == 0)
                out += " ";
            std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
            out += hex;
            ++i;
        }
        return out;
    }

    template <class T> std::string Describe(const T& value) const
    {
        // Records with padding field by field: a copy's padding holds
        // whatever its storage held.
        if constexpr (std::is_same_v<T, VertexStream>)
            return "{" + Describe(value.buffer) + " " + Describe(value.stride) + "}";
        else if constexpr (std::is_same_v<T, ComputeResourceBindings>)
            return "{" + Describe(value.textures) + " " + Describe(value.textureCount) + " " +
                   Describe(value.buffers) + " " + Describe(value.bufferCount) + " " +
                   Describe(value.outputs) + " " + Describe(value.outputCount) + "}";
        else if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>)
        {
            // Both char* and const char* are written as text, so they must point at a terminated
            // string. A uint8_t pointer is not a char pointer and falls through to its address.
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>)
                return value != nullptr ? std::string("\"") + value + "\"" : std::string("null");
            else if constexpr (std::is_pointer_v<T>)
                return Address(uint64_t(reinterpret_cast<uintptr_t>(value)));
            else
                return "member";
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            char text[32];
            // Six significant digits at most: 0.1f, which is slightly more than 0.1 as a double,
            // is written as "0.1".
            std::snprintf(text, sizeof(text), "%g", double(value));
            return text;
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return std::to_string((long long)value);
        else if constexpr (IsComplete<T>::value)
        {
            // Every object has at least one byte, so there is always a leading space for substr to
            // drop. A type that cannot be copied as bytes is shown by where it lives.
            if constexpr (std::is_trivially_copyable_v<T>)
                return "[" + Bytes(reinterpret_cast<const uint8_t*>(&value), sizeof(T), 0).substr(1) + "]";
            else
                return "&" + Address(uint64_t(reinterpret_cast<uintptr_t>(&value)));
        }
        else
            return "&" + Address(uint64_t(reinterpret_cast<uintptr_t>(&value)));
    }

    std::ostringstream& Out() { return m_Text; }
    std::string Text() const { return m_Text.str(); }
    // The device's calls wait for the end of the step's bytes.
    void Call(const std::string& line) { m_Calls += line + "\n"; }
    // Emptied after use, so a call shows under one step only.
    void FlushCalls()
    {
        m_Text << m_Calls;
        m_Calls.clear();
    }

private:
    // Chosen when sizeof(T) is ill-formed, that is for a type only declared so far. Such an
    // argument is written by its address, so including the header of its type can change the text
    // of a record.
    template <class T, class = void> struct IsComplete : std::false_type
    {
    };
    template <class T> struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type
    {
    };

    // In user space and in a mapping of the process that is not a sanitizer's
    // shadow (those cover most of the address space).
    static bool LooksLikeAddress(uint64_t value)
    {
        // Cheap test first, as the map file is read again for each value that passes. The profile
        // event value 0x123456789 is above 2^32 and gets that far; small counts and sizes do not.
        if (value < (uint64_t(1) << 32) || value >= (uint64_t(1) << 47))
            return false;
        // Opened anew each time because mappings come and go during a run. If the file cannot be
        // read, no line is found and only named addresses are recognised.
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
        {
            unsigned long long start = 0, end = 0;
            // The end of a mapping is exclusive, and mappings of 1 GiB or more are passed over.
            if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) == 2 && end - start < (1ull << 30) &&
                value >= start && value < end)
                return true;
        }
        return false;
    }

    // Keyed by the address as a number, the form in which Bytes finds it in a stream.
    std::map<uint64_t, std::string> m_Names;
    std::map<std::string, int> m_Made;
    std::ostringstream m_Text;
    std::string m_Calls;
};

// Global because the device reports to it from static functions, while the steps write to it as
// well. It has no lock: both threaded modes run the worker on the calling thread.
Transcript g_Transcript;

// The table gives arguments as a list in parentheses, which becomes this macro's argument list.
// (a, b) turns into ", a, b" behind the name, and () into nothing, so no stray comma is left.
#define GOLDEN_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
// The recording device with every operation of the table written down, and
// each object it makes named.
class TranscribingDevice final : public RecordingGfxDevice
{
public:
    TranscribingDevice() { SetAsyncUploadSlice(&NoSlice); }
// Each row of the table becomes one override. The line is written before the base class runs, so
// it shows the arguments as they arrived, and Keep then names what the call returned. A new row is
// transcribed without any change here.
#define GFX_OPERATION(result, name, parameters, arguments, base, threaded)                                   \
    result name parameters override                                                                          \
    {                                                                                                        \
        Write(#name GOLDEN_ARGUMENTS arguments);                                                             \
        return Keep<result>(#name, [&]() -> result { return RecordingGfxDevice::name arguments; });          \
    }
#include "runtime/gfxdevice/GfxDeviceOperations.inc"
#undef GFX_OPERATION
    // Written by hand because the arguments are arrays by stage, which would show as bare
    // addresses. The entries picked here are the ones the record holds.
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override
    {
        Write("SetShaders", programs[kShaderStageVertex], programs[kShaderStageFragment],
              parameters[kShaderStageVertex], parameterValues[kShaderStageVertex],
              parameterValues[kShaderStageFragment]);
        RecordingGfxDevice::SetShaders(programs, parameters, parameterValues);
    }
    // The first stream and the first range are written by value, so both arrays must hold at least
    // one entry.
    void DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                          const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                          ChannelMask channelMask) override
    {
        Write("DrawBuffersAgain", indexBuffer, streams[0], streamCount, ranges[0], rangeCount, declaration,
              channelMask);
        RecordingGfxDevice::DrawBuffersAgain(indexBuffer, streams, streamCount, ranges, rangeCount,
                                             declaration, channelMask);
    }

private:
    static void NoSlice(int, int) {}
    template <class Result, class Make> static Result Keep(const char* name, Make&& make)
    {
        // Decided at compile time, so an operation that returns void or a number compiles through
        // the other branch. A made object gets its name at once, before any later call can be
        // given it.
        if constexpr (std::is_pointer_v<Result>)
        {
            Result made = make();
            g_Transcript.Made(name, made);
            return made;
        }
        else
            return make();
    }
    template <class... Arguments> static void Write(const char* name, const Arguments&... arguments)
    {
        std::string line = std::string("  -> ") + name;
        ((line += " " + g_Transcript.Describe(arguments)), ...);
        g_Transcript.Call(line);
    }
};

// The creator that Transcribe registers. The renderer asked for makes no difference, and the
// memory label is the one the client is deleted with.
GfxDevice* MakeTranscribingDevice(GfxDeviceRenderer)
{
    return TavroNew<TranscribingDevice>(kMemGfxDevice);
}

// The script's steps: each writes the bytes its operations added to the stream
// the client writes into, then lets the worker (without its thread) run them.
struct Steps
{
    GfxDeviceClient* client = nullptr;
    // The stream the client was writing into at the last Begin, which is the list's own while a
    // display list is recorded.
    CommandStreamBuffer* stream = nullptr;
    uint32_t mark = 0;

    void Drain()
    {
        // Without a worker there is nothing to run.
        if (!client->IsThreaded())
            return;
        CommandStreamBuffer& ring = client->GetRingStream();
        // The loop below compares against the published write position, so what the client has
        // just written must be published first.
        ring.PublishWritePosition();
        GfxDeviceWorker& worker = *client->GetWorker();
        // Both conditions are needed: inside a display list the worker reads the list's stream,
        // and the ring may already be read to its end while commands of the list are left. One
        // command is run at a time, from whichever stream is current.
        while (worker.GetDisplayListDepth() > 0 || ring.GetReadPosition() != ring.GetWritePosition())
            worker.RunCommand(worker.GetCurrentStream());
    }
    void Begin()
    {
        // Fetched again for every step, since recording changes the current stream.
        stream = &client->GetCurrentStream();
        mark = stream->GetWritePosition();
    }
    void Step(const char* what)
    {
        // The difference is taken straight from the positions, 80 - 64 giving 16 bytes, so a step
        // has to lie in one piece between its mark and the end.
        const uint32_t end = stream->GetWritePosition();
        // Asked for after the step's operations, because a stream's buffer may be made only by its
        // first command.
        const auto* bytes = static_cast<const uint8_t*>(stream->GetBuffer());
        g_Transcript.Out() << "== " << what << ": " << (end - mark) << " bytes\n";
        if (end != mark)
            g_Transcript.Out() << " "
                               << g_Transcript.Bytes(bytes + mark, end - mark,
                                                     reinterpret_cast<uintptr_t>(bytes + mark))
                               << "\n";
        // The bytes are written out before the worker runs them, and the calls that result are
        // added after them. Begin then puts the mark at the start of the next step.
        Drain();
        g_Transcript.FlushCalls();
        Begin();
    }
};

// A unit aligned to 8 leaves the bytes before it as the memory held them: the
// part of a stream not yet written is zeroed, so that the record holds only
// what the client wrote.
void ZeroUnwritten(CommandStreamBuffer& stream)
{
    // A stream with no buffer yet or with no room left is passed over. With capacity 4096 and
    // position 64, the 4032 bytes from 64 on are cleared and the written ones stay.
    if (stream.GetBuffer() != nullptr && stream.GetWritePosition() < stream.GetCapacity())
        std::memset(static_cast<uint8_t*>(stream.GetBuffer()) + stream.GetWritePosition(), 0,
                    stream.GetCapacity() - stream.GetWritePosition());
}

template <class T> void Named(const T* object, const char* name)
{
    // An address turns into its name only when it is written out, and for the device's line that
    // can be during the operation itself. So an object is named before the first operation that
    // takes it.
    g_Transcript.Name(object, name);
}

// Does nothing, as the job is there for its scheduling alone.
void GeometryJob(void*) {}

// Every operation of the client once (a few twice, where the second call
// differs), in the order of the table; with sync, also those the client only
// answers after the worker has run them.
void Script(Steps& h, bool sync)
{
    GfxDeviceClient& c = *h.client;
    // A step takes in everything since the one before it, so each operation must be followed by
    // its Step before the next begins. Objects made early are used further down, and a step moved
    // or added changes the record of all three modes.
    h.Begin();
    c.InvalidateState();
    h.Step("InvalidateState");
    c.SetDeviceIntegerSetting(7);
    h.Step("SetDeviceIntegerSetting");
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    Named(color, "color");
    c.Clear(kGfxClearAll, color, 0.5f, 3);
    h.Step("Clear");
    // Sets true, the same value again, and then a different one, so the record shows how a
    // repeated value is treated.
    c.SetInvertProjection(true);
    c.SetInvertProjection(true);
    c.SetInvertProjection(false);
    h.Step("SetInvertProjection");
    c.BlendBarrier();
    h.Step("BlendBarrier");
    BlendStateDesc blend;
    blend.dstColorFactor = 1;
    const DeviceBlendState* bs = c.CreateBlendState(blend);
    Named(bs, "blendState");
    h.Step("CreateBlendState");
    DepthStateDesc depth;
    depth.depthWrite = 1;
    const DeviceDepthState* ds = c.CreateDepthState(depth);
    Named(ds, "depthState");
    h.Step("CreateDepthState");
    StencilStateDesc stencil;
    stencil.enabled = 1;
    const DeviceStencilState* ss = c.CreateStencilState(stencil);
    Named(ss, "stencilState");
    h.Step("CreateStencilState");
    RasterStateDesc raster;
    raster.depthBias = 2;
    const DeviceRasterState* rs = c.CreateRasterState(raster);
    Named(rs, "rasterState");
    h.Step("CreateRasterState");
    c.SetBlendState(bs);
    c.SetBlendState(nullptr);
    h.Step("SetBlendState");
    c.SetRasterState(rs);
    h.Step("SetRasterState");
    c.SetDepthState(ds);
    h.Step("SetDepthState");
    c.SetStencilState(ss, 5);
    h.Step("SetStencilState");
    c.SetUserStencilBits(3);
    h.Step("SetUserStencilBits");
    c.SetSRGBWrite(true);
    h.Step("SetSRGBWrite");
    c.SetUserFrontFaceFlip(true);
    h.Step("SetUserFrontFaceFlip");
    c.SetCullModeOverride(2);
    h.Step("SetCullModeOverride");
    c.SetWireframe(true);
    h.Step("SetWireframe");
    Matrix4x4f m = Matrix4x4f::identity;
    Named(&m, "matrix");
    // Two unequal values off the diagonal make the layout visible: in a transposed copy 1.5 would
    // stand at element 3 and 0.25 at element 4.
    m[12] = 1.5f;
    m[1] = 0.25f;
    c.SetWorldMatrix(m);
    h.Step("SetWorldMatrix");
    c.SetViewMatrix(m);
    h.Step("SetViewMatrix");
    c.SetProjectionMatrix(m);
    h.Step("SetProjectionMatrix");
    c.SetWorldMatrixAndType(m, 4);
    h.Step("SetWorldMatrixAndType");
    c.SetLODFade(0.5f);
    h.Step("SetLODFade");
    c.SetNegativeScaleWinding(true);
    h.Step("SetNegativeScaleWinding");
    c.SetViewport(RectInt{1, 2, 3, 4});
    h.Step("SetViewport");
    c.SetScissorRect(RectInt{5, 6, 7, 8});
    h.Step("SetScissorRect");
    c.DisableScissor();
    h.Step("DisableScissor");
    TextureBinding bindings[2] = {};
    bindings[0].texture = 3;
    bindings[1].texture = 4;
    Named(bindings, "bindings");
    // Covers a count of 2 and a count of -1, with the same array behind both.
    c.SetTextures(kShaderStageFragment, 2, bindings);
    c.SetTextures(kShaderStageVertex, -1, bindings);
    h.Step("SetTextures");
    c.SetTextureParams(7, kTexDim2D, TextureFilterMode(1), TextureWrapMode(1), 4, 0.5f, true, ColorSpace(1));
    h.Step("SetTextureParams");
    ShaderPropertySheet sheet(kMemTempAlloc);
    Named(&sheet, "sheet");
    sheet.SetFloat(11, false, 2.5f);
    c.ApplyPropertySheetCopy(sheet);
    h.Step("ApplyPropertySheetCopy");
    auto* shared = TavroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    Named(shared, "sharedSheet");
    // These references cover the three ReleaseSharedObject calls below and the two releases that
    // end the script. A release added or taken away needs the same change here, or the sheet dies
    // early or is left over.
    shared->AddRef();
    shared->AddRef();
    shared->AddRef();
    shared->AddRef();
    c.ApplyPropertySheetShared(shared);
    c.ApplyPropertySheetShared(nullptr);
    h.Step("ApplyPropertySheetShared");
    static char programData[16];
    Named(programData, "programData");
    c.DestroySubProgramData(programData);
    h.Step("DestroySubProgramData");
    c.RegisterConstantBuffer(12, 64);
    h.Step("RegisterConstantBuffer");

    IndexBuffer* ib = c.CreateIndexBuffer();
    Named(ib, "indexBuffer");
    h.Step("CreateIndexBuffer");
    VertexBuffer* vb = c.CreateVertexBuffer();
    Named(vb, "vertexBuffer");
    h.Step("CreateVertexBuffer");
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Named(triangle, "triangle");
    c.UpdateBuffer(vb, 0, 0, sizeof(triangle), triangle);
    const uint16_t indices[3] = {0, 1, 2};
    Named(indices, "indices");
    c.UpdateBuffer(ib, 1, 2, sizeof(indices), indices);
    // Same buffer, numbers and size of 6 as the call before; only the data is null.
    c.UpdateBuffer(ib, 1, 2, 6, nullptr);
    h.Step("UpdateBuffer");
    void* mapped = c.BeginBufferWrite(vb, 0, 0);
    // The client may give no memory to write to. The 12 bytes are one vertex of three floats, the
    // same count that EndBufferWrite is given.
    if (mapped != nullptr)
        std::memcpy(mapped, triangle, 12);
    h.Step("BeginBufferWrite");
    c.EndBufferWrite(vb, 12);
    h.Step("EndBufferWrite");
    VertexChannelsLayout layout = {};
    Named(&layout, "layout");
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = c.GetVertexDeclaration(layout);
    Named(declaration, "declaration");
    // The same layout a second time, to show whether the client asks the device again.
    c.GetVertexDeclaration(layout);
    h.Step("GetVertexDeclaration");
    // Zeroed whole: the stream copies the padding too.
    VertexStream streams[1];
    std::memset(static_cast<void*>(streams), 0, sizeof(streams));
    Named(streams, "streams");
    streams[0].buffer = vb;
    streams[0].stride = 12;
    DrawRange range{};
    Named(&range, "range");
    range.vertexCount = 3;
    range.indexCount = 3;
    c.DrawBuffers(ib, streams, 1, &range, 1, declaration, 1);
    h.Step("DrawBuffers");
    // Raw aligned storage: no GpuProgram is constructed in it, so these pointers serve as named
    // addresses and must not be called through.
    alignas(8) static char programStorage[2][16];
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    dynamic_array<uint8_t>& scratch = c.GetParamValueBuffer();
    scratch.clear();
    // The 20 bytes are shared by two stages, the vertex values from 0 and the fragment values from
    // 12, which leaves 12 and 8. The pointers are taken after the resize, as a resize can move the
    // storage.
    scratch.resize_initialized(20, 7);
    programs[kShaderStageVertex] = reinterpret_cast<GpuProgram*>(programStorage[0]);
    programs[kShaderStageFragment] = reinterpret_cast<GpuProgram*>(programStorage[1]);
    Named(programStorage[0], "vertexProgram");
    Named(programStorage[1], "fragmentProgram");
    Named(scratch.data(), "values");
    Named(scratch.data() + 12, "fragmentValues");
    values[kShaderStageVertex] = scratch.data();
    values[kShaderStageFragment] = scratch.data() + 12;
    c.SetShaders(programs, parameters, values);
    h.Step("SetShaders");
    // The same draw again with only a matrix and the shaders set in between, so the record shows
    // how a repeated draw is written.
    c.SetWorldMatrix(Matrix4x4f::identity);
    c.SetShaders(programs, parameters, values);
    c.DrawBuffers(ib, streams, 1, &range, 1, declaration, 1);
    h.Step("DrawBuffers again");
    GpuProgram* mainPrograms[kShaderStageCount] = {};
    c.SetShadersMainThread(mainPrograms, parameters);
    h.Step("SetShadersMainThread");

    static GeometryJobOutput jobOutput;
    Named(&jobOutput, "jobOutput");
    GeometryJobData job{};
    Named(&job, "job");
    job.output = &jobOutput;
    // The handle is allocated before the job is scheduled, and the calls that end the job need it
    // again.
    job.handle = c.AllocateGeometryJobHandle();
    c.ScheduleGeometryJobs(&GeometryJob, &job, 1);
    h.Step("ScheduleGeometryJobs");
    c.EndGeometryJob(job.handle);
    // A second end of the same handle, to record what happens for a job that has already been
    // ended.
    c.EndGeometryJob(job.handle);
    h.Step("EndGeometryJob");
    c.EndAllGeometryJobs();
    h.Step("EndAllGeometryJobs");
    c.AddBatchStats(1, 2, 3);
    h.Step("AddBatchStats");
    VertexChannelsInfo channels = {};
    Named(&channels, "channels");
    c.BeginDynamicBatch(channels, 16, 3, nullptr, 16, 12, kPrimitiveTriangles);
    h.Step("BeginDynamicBatch");
    VertexStreamSource source{};
    Named(&source, "source");
    const uint8_t vertexData[64] = {};
    Named(vertexData, "vertexData");
    // The 64 zero bytes for four vertices make 16 bytes a vertex.
    source.data = vertexData;
    source.dataSize = sizeof(vertexData);
    source.vertexCount = 4;
    c.DynamicBatchMesh(m, source, 1, 3, indices, 3, 9);
    h.Step("DynamicBatchMesh");
    c.EndDynamicBatch(4);
    h.Step("EndDynamicBatch");
    c.AddDrawCallStats(4, 5, 6);
    h.Step("AddDrawCallStats");
    c.AddSetPassCall();
    h.Step("AddSetPassCall");
    c.ReleaseSharedObjectLabel14(shared);
    c.ReleaseSharedObjectLabel19(shared);
    c.ReleaseSharedObjectLabel2(shared);
    h.Step("ReleaseSharedObject");
    GPUSkinPoseBuffer* poses = c.CreateGPUSkinPoseBuffer();
    Named(poses, "poses");
    h.Step("CreateGPUSkinPoseBuffer");
    c.UpdateSkinPoseBuffer(poses, &m, 1);
    h.Step("UpdateSkinPoseBuffer");
    c.SkinOnGPU(source, vb, poses, vb, 3, 2, 7, true);
    h.Step("SkinOnGPU");
    c.DeleteGPUSkinPoseBuffer(poses);
    h.Step("DeleteGPUSkinPoseBuffer");

    RenderSurface* colorSurface = c.AllocRenderSurface(true);
    Named(colorSurface, "colorSurface");
    h.Step("AllocRenderSurface color");
    RenderSurface* depthSurface = c.AllocRenderSurface(false);
    Named(depthSurface, "depthSurface");
    h.Step("AllocRenderSurface depth");
    // Set on the record itself before the platform surfaces are made, since those calls are given
    // only the surface and a format.
    colorSurface->width = 16;
    colorSurface->height = 8;
    depthSurface->width = 16;
    depthSurface->height = 8;
    c.CreateColorSurfacePlatform(colorSurface, RenderTextureFormat(0));
    h.Step("CreateColorSurfacePlatform");
    c.CreateDepthSurfacePlatform(depthSurface, DepthBufferFormat(2));
    h.Step("CreateDepthSurfacePlatform");
    RenderTargetSetup setup{};
    Named(&setup, "setup");
    setup.color[0] = colorSurface;
    setup.colorCount = 1;
    setup.depth = depthSurface;
    c.SetRenderTargets(setup);
    h.Step("SetRenderTargets");
    c.ResolveColorSurface(colorSurface, depthSurface);
    h.Step("ResolveColorSurface");
    c.ResolveDepthIntoTexture(colorSurface, depthSurface);
    h.Step("ResolveDepthIntoTexture");
    c.DiscardContents(colorSurface);
    h.Step("DiscardContents");
    c.UpdateRenderSurfaceFlags(colorSurface, 1, 2);
    h.Step("UpdateRenderSurfaceFlags");
    RenderSurface* copy = c.AllocRenderSurface(false);
    Named(copy, "copySurface");
    c.CopyRenderSurfaceRecord(copy, depthSurface);
    h.Step("CopyRenderSurfaceRecord");
    c.SetRenderSurfaceName(colorSurface, "rt");
    c.SetBufferName(vb, "vb");
    c.SetGpuProgramName(programs[0], "program");
    c.SetTextureName(5, "texture");
    // A null name is recorded beside the real ones.
    c.SetTextureName(6, nullptr);
    h.Step("names");
    c.GrabIntoRenderTexture(colorSurface, depthSurface, 1, 2, 3, 4);
    h.Step("GrabIntoRenderTexture");

    c.RegisterNativeTexture(5, 0x1234, kTexDim2D);
    h.Step("RegisterNativeTexture");
    c.UnregisterNativeTexture(5);
    h.Step("UnregisterNativeTexture");
    uint8_t pixels[64];
    Named(pixels, "pixels");
    for (int i = 0; i < 64; ++i)
        pixels[i] = uint8_t(i);
    c.UploadTexture2D(5, kTexDim2D, pixels, 64, 4, 4, TextureFormat(4), 1, 0, 0, ColorSpace(1));
    c.UploadTexture2D(5, kTexDim2D, pixels, 64, 4, 4, TextureFormat(4), 1, 1, 0, ColorSpace(1));
    h.Step("UploadTexture2D");
    c.UploadTextureSubData2D(5, pixels, 16, 0, 1, 1, 2, 2, TextureFormat(4), ColorSpace(1));
    h.Step("UploadTextureSubData2D");
    c.UploadTextureCube(6, pixels, 48, 8, 2, TextureFormat(4), 1, 0, ColorSpace(0));
    h.Step("UploadTextureCube");
    c.UploadTexture3D(7, pixels, 64, 2, 2, 2, TextureFormat(4), 1, 0);
    h.Step("UploadTexture3D");
    c.UploadSparseTextureTile(8, 1, 2, 0, pixels, 16, 4);
    c.UploadSparseTextureTile(8, 1, 2, 0, nullptr, 16, 4);
    h.Step("UploadSparseTextureTile");
    c.DeleteTexture(5);
    h.Step("DeleteTexture");

    c.BeginFrame();
    h.Step("BeginFrame");
    c.EndFrame();
    // Ended twice in one step, to record the second call as well.
    c.EndFrame();
    h.Step("EndFrame");
    c.PresentFrame();
    h.Step("PresentFrame");
    c.PresentFrameOnSurface(colorSurface);
    h.Step("PresentFrameOnSurface");
    c.DynamicVBOFrameEnd(9);
    h.Step("DynamicVBOFrameEnd");
    c.InsertCPUFence();
    h.Step("InsertCPUFence");

    c.ImmediateBegin(kPrimitiveTriangles, nullptr);
    h.Step("ImmediateBegin null");
    c.ImmediateBegin(kPrimitiveLines, &channels);
    h.Step("ImmediateBegin channels");
    // The numbers rise from 1 to 12 through these calls, so swapped arguments or components would
    // show.
    c.ImmediateVertex(1, 2, 3);
    h.Step("ImmediateVertex");
    c.ImmediateNormal(4, 5, 6);
    h.Step("ImmediateNormal");
    c.ImmediateColor(0.1f, 0.2f, 0.3f, 0.4f);
    h.Step("ImmediateColor");
    c.ImmediateTexCoordAll(7, 8, 9);
    h.Step("ImmediateTexCoordAll");
    c.ImmediateTexCoord(1, 10, 11, 12);
    h.Step("ImmediateTexCoord");
    c.ImmediateEnd();
    h.Step("ImmediateEnd");

    c.SetBackBufferSize(0x77);
    h.Step("SetBackBufferSize");
    c.ResetFrameStats();
    h.Step("ResetFrameStats");
    c.BeginStatsTiming();
    h.Step("BeginStatsTiming");
    c.EndStatsTiming();
    h.Step("EndStatsTiming");
    c.SaveStats();
    h.Step("SaveStats");
    c.RestoreStats();
    h.Step("RestoreStats");
    c.EndStatsFrame();
    h.Step("EndStatsFrame");
    c.SetDepthBias(1.5f, 2.5f);
    h.Step("SetDepthBias");
    c.IssuePluginEvent(42);
    h.Step("IssuePluginEvent");
    c.IssuePluginEventCallback(nullptr, 43);
    h.Step("IssuePluginEventCallback");

    // Five bytes with the closing zero, so this payload does not end on a word of four.
    const uint8_t code[5] = {'k', 'e', 'r', 'n', 0};
    Named(code, "code");
    ComputeProgramHandle* program = c.CreateComputeProgram(code, sizeof(code));
    Named(program, "computeProgram");
    h.Step("CreateComputeProgram");
    c.CreateComputeBuffer(7, 12, 4, 4);
    h.Step("CreateComputeBuffer");
    // 48 bytes is 12 times 4, the numbers the buffer was created with, and the read back below
    // asks for the same amount.
    std::vector<uint8_t> bytes(48, 0x5A);
    Named(bytes.data(), "bufferBytes");
    c.SetComputeBufferData(7, bytes.data(), bytes.size());
    h.Step("SetComputeBufferData");
    c.CopyComputeBufferCount(7, 8, 12);
    h.Step("CopyComputeBufferCount");
    c.SetRandomWriteTargetTexture(1, 9);
    h.Step("SetRandomWriteTargetTexture");
    c.SetRandomWriteTargetBuffer(2, 7);
    h.Step("SetRandomWriteTargetBuffer");
    c.ClearRandomWriteTargets();
    h.Step("ClearRandomWriteTargets");
    // Single ints passed by address, as arrays of one element. The size of 16 is also that of the
    // constant values below.
    int size = 16, offset = 0, bindPoint = 2;
    Named(&size, "size");
    Named(&offset, "offset");
    Named(&bindPoint, "bindPoint");
    ConstantBufferHandle constants{};
    Named(&constants, "constants");
    c.CreateComputeConstantBuffers(1, &size, &constants);
    h.Step("CreateComputeConstantBuffers");
    uint8_t constantValues[16] = {1, 2, 3};
    Named(constantValues, "constantValues");
    c.UpdateComputeConstantBufferData(1, &constants, 1, sizeof(constantValues), constantValues, &size,
                                      &offset, &bindPoint);
    h.Step("UpdateComputeConstantBufferData");
    const ComputeBufferBinding output{7, 1, -1, -1};
    const ComputeTextureBinding texture{9, 1, 2, 3};
    Named(&output, "output");
    Named(&texture, "texture");
    ComputeResourceBindings resources{};
    Named(&resources, "resources");
    resources.outputs = &output;
    resources.outputCount = 1;
    resources.textures = &texture;
    resources.textureCount = 1;
    c.UpdateComputeResources(resources);
    h.Step("UpdateComputeResources");
    ComputeKernel kernel;
    ComputeConstantBufferList constantList;
    ComputeResourceList resourceList;
    Named(&kernel, "kernel");
    Named(&constantList, "constantList");
    Named(&resourceList, "resourceList");
    // Each mode resolves the resources once: here without sync, in the block for sync otherwise.
    if (!sync)
    {
        c.ResolveComputeProgramResources(program, kernel, constantList, resourceList, true);
        h.Step("ResolveComputeProgramResources");
    }
    c.ResetComputeProgram(program);
    c.ResetComputeProgram(nullptr);
    h.Step("ResetComputeProgram");
    c.DispatchComputeProgram(program, 2, 3, 4);
    h.Step("DispatchComputeProgram");
    std::vector<uint8_t> readBack(48);
    Named(readBack.data(), "readBack");
    c.GetComputeBufferData(7, readBack.data(), readBack.size());
    h.Step("GetComputeBufferData");
    c.DrawProcedural(kPrimitiveTriangles, 3, 2);
    h.Step("DrawProcedural");
    c.DrawProceduralIndirect(kPrimitiveLines, 7, 16);
    h.Step("DrawProceduralIndirect");
    c.DestroyComputeConstantBuffers(1, &constants);
    h.Step("DestroyComputeConstantBuffers");
    c.DestroyComputeBuffer(7);
    c.DestroyComputeBuffer(0);
    h.Step("DestroyComputeBuffer");
    c.DestroyComputeProgram(program);
    h.Step("DestroyComputeProgram");
    c.SetStereoTarget(1);
    h.Step("SetStereoTarget");
    // Both values need more than 32 bits, so a cut would show: 0x123456789 would become
    // 0x23456789.
    c.BeginProfileEvent(0x123456789);
    c.EndProfileEvent(0x987654321);
    c.ProfileControl(3);
    h.Step("profile");
    c.SetActiveDisplay(2);
    h.Step("SetActiveDisplay");
    c.ProcessAsyncUploads(3, 4);
    h.Step("ProcessAsyncUploads");

    if (sync)
    {
        GpuProgramCreateOutput out;
        Named(&out, "createOutput");
        const uint8_t blob[4] = {1, 2, 3, 4};
        Named(blob, "blob");
        c.CreateGpuProgram(1, blob, 4, out);
        h.Step("CreateGpuProgram");
        c.CreateSparseTexture(9, 64, 32, TextureFormat(4), 2, ColorSpace(1));
        h.Step("CreateSparseTexture");
        uint8_t shot[16];
        Named(shot, "shot");
        c.CaptureScreenshot(0, 1, 2, 2, shot);
        h.Step("CaptureScreenshot");
        c.ResolveComputeProgramResources(program, kernel, constantList, resourceList, true);
        h.Step("ResolveComputeProgramResources");
    }
    c.DestroyGpuProgram(programs[0]);
    h.Step("DestroyGpuProgram");
    c.FinishRendering();
    h.Step("FinishRendering");

    c.DestroyRenderSurfacePlatform(colorSurface);
    h.Step("DestroyRenderSurfacePlatform");
    c.DeallocRenderSurface(copy);
    h.Step("DeallocRenderSurface");
    c.DeleteBuffer(vb);
    c.DeleteBuffer(ib);
    h.Step("DeleteBuffer");
    // In the mode owned by the caller, Transcribe already holds the ownership, so there this pair
    // is nested inside it.
    c.AcquireThreadOwnership();
    h.Step("AcquireThreadOwnership");
    c.ReleaseThreadOwnership();
    h.Step("ReleaseThreadOwnership");

    // a display list with a call, a payload inline
    if (c.BeginRecording())
    {
        // Recording has switched the current stream, so stream and mark are taken again from the
        // list's.
        h.Begin();
        c.SetViewport(RectInt{9, 9, 9, 9});
        // The list's buffer is made by its first command (which fills its
        // unit whole).
        ZeroUnwritten(c.GetCurrentStream());
        c.UpdateBuffer(nullptr, 0, 0, 0, nullptr);
        c.SetTextures(kShaderStageFragment, 1, bindings);
        // Drain works on the ring, so the commands held in the list are not run by this step.
        h.Step("recorded");
        ThreadedDisplayList* list = nullptr;
        c.EndRecording(&list, nullptr);
        // The recording is over, so the steps go back to the client's current stream. The mark is
        // taken at its present end, and the next step therefore shows no bytes, only calls.
        h.stream = &c.GetCurrentStream();
        h.mark = h.stream->GetWritePosition();
        h.Step("EndRecording");
        if (list != nullptr)
        {
            // The step drains the worker until it has left the list, and only then is the
            // reference given up.
            list->Call(nullptr);
            h.Step("CallDisplayList");
            ThreadSharedObject::Release(list, kMemGfxDevice);
        }
    }
    DynamicVBO& vbo = c.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    // Three vertices of 12 bytes make the 36 that the triangle fills. The chunk is filled before
    // it is released and drawn after that; if none is to be had, these steps are left out.
    if (vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle))
    {
        std::memcpy(handle.vertices, triangle, sizeof(triangle));
        h.Step("GetChunk");
        vbo.ReleaseChunk(handle, 3, 0);
        h.Step("ReleaseChunk");
        vbo.DrawChunk(handle, channels, 1, declaration, nullptr, 0);
        h.Step("DrawChunk");
    }
    c.DestroyRenderSurfacePlatform(depthSurface);
    c.DeallocRenderSurface(colorSurface);
    c.DeallocRenderSurface(depthSurface);
    h.Step("end");
    // Everything still pending is finished before the last references to the sheet go.
    c.FinishRendering();
    ThreadSharedObject::Release(shared, kMemShader);
    ThreadSharedObject::Release(shared, kMemShader);
}

// One way of running the client: the script's transcript through it.
void Transcribe(const char* name, uint32_t flags, bool owned, bool sync)
{
    // Registered for this renderer, so that CreateClientGfxDevice puts the transcribing device
    // behind the client.
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES3x, &MakeTranscribingDevice);
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags);
    auto* client = dynamic_cast<GfxDeviceClient*>(device);
    ASSERT_NE(client, nullptr);
    {
        ScopedCurrentGfxDevice current(client);
        Steps steps;
        steps.client = client;
        // Commands written while the client was made are run first, then the rest of the ring is
        // cleared and the transcript emptied, so the record starts with the script.
        steps.Drain();
        ZeroUnwritten(client->GetRingStream());
        g_Transcript.Reset();
        g_Transcript.Out() << "######## " << name << "\n";
        if (owned)
            client->AcquireThreadOwnership();
        Script(steps, sync);
        if (owned)
            client->ReleaseThreadOwnership();
        steps.Drain();
        client->FinishRendering();
    }
    // The client goes first, then the global state is put back, so the next mode can register and
    // create again. Calls made after the last step are held in the transcript and dropped by the
    // next Reset.
    TavroDelete(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    UnregisterGfxDeviceCreator(kGfxRendererOpenGLES3x);
    SetGfxThreadingMode(0);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The line breaks are dropped and a final one adds no empty line, so "a\nb\n" and "a\nb"
    // compare equal.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(StreamGolden, EveryOperationWritesAndCallsAsRecorded)
{
    std::string actual;
    // The modes run in this order and their texts are joined, so the record holds them in the same
    // order. Only the mode without a worker asks for the sync operations.
    const struct
    {
        const char* name;
        uint32_t flags;
        bool owned;
        bool sync;
    } modes[] = {
        {"threaded, the worker on this thread", kGfxClientThreaded | kGfxClientNoThread, false, false},
        {"threaded, owned by the caller", kGfxClientThreaded | kGfxClientNoThread, true, false},
        {"not threaded", 0, false, true},
    };
    for (const auto& mode : modes)
    {
        Transcribe(mode.name, mode.flags, mode.owned, mode.sync);
        actual += g_Transcript.Text();
    }

    std::ifstream file(TAVRO_STREAM_GOLDEN);
    ASSERT_TRUE(file.good()) << "no record at " << TAVRO_STREAM_GOLDEN;
    std::stringstream expected;
    expected << file.rdbuf();
    const std::vector<std::string> want = Lines(expected.str());
    const std::vector<std::string> got = Lines(actual);
    if (want == got)
        return;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the failures are reported.
    std::ofstream(TAVRO_STREAM_GOLDEN_ACTUAL) << actual;
    // The first lines that differ, each under the step it belongs to.
    int shown = 0;
    std::string step;
    // Lines are compared by position with no realignment, so one inserted line can make those
    // after it differ too. The first difference tells the most, and five are shown.
    for (size_t i = 0; i < std::max(want.size(), got.size()) && shown < 5; ++i)
    {
        // The shorter side is filled up with "(end)": with 3 recorded lines and 4 new ones, the
        // fourth pair is "(end)" against the new line. The reference keeps the temporary string
        // alive for the loop's body.
        const std::string& a = i < want.size() ? want[i] : std::string("(end)");
        const std::string& b = i < got.size() ? got[i] : std::string("(end)");
        // A search from the back starting at 0 can only match at the start, so this tests for a
        // prefix. The heading comes from the recorded side.
        if (a.rfind("==", 0) == 0 || a.rfind("####", 0) == 0)
            step = a;
        if (a != b)
        {
            ADD_FAILURE() << "line " << i + 1 << ", in " << step << "\n  recorded: " << a
                          << "\n  now:      " << b;
            ++shown;
        }
    }
    // Reached on every difference, after the single lines, and fails the test for good.
    FAIL() << "the stream or the device's calls changed; what the client does now is in "
           << TAVRO_STREAM_GOLDEN_ACTUAL;
}
} // namespace
