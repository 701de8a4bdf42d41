/*
 * Drives compute work through the device and judges it by the GL calls that reach the recorder.
 * ComputeDevice supplies a device with a compiled kernel, and its DispatchWriting leaves a buffer
 * written by the GPU, so that a later draw, dispatch, read-back or count copy has to issue the
 * right barrier or copy. Tests clear the recorder after their set-up, so the compared calls come
 * from the step under test. Pending barriers, counter slots and random-write targets live in the
 * device and are not reset by that clearing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// Compute on the OpenGL ES device over the recorded driver: kernels and their
// uniforms, compute buffers and their hidden counters, random-write targets,
// and which memory barriers reach GL, merged, and where.

namespace
{
const char kKernel[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() {}\n";

// The names of the recorded calls among the given ones, in order.
std::vector<std::string> CallsAmong(const GLRecorder& recorder, const std::vector<std::string>& names)
{
    // Walks the recorded calls once and keeps those with a listed name, so the result has the
    // order of the calls, not of the names. A barrier also gets its bits in decimal, as in
    // "glMemoryBarrier(N)", which lets one comparison check place and bits together.
    std::vector<std::string> found;
    for (const GLRecorder::Call& call : recorder.Calls())
    {
        for (const std::string& name : names)
        {
            if (call.name == name)
            {
                found.push_back(call.name == "glMemoryBarrier"
                                    ? call.name + "(" + std::to_string(call.Int(0)) + ")"
                                    : call.name);
                break;
            }
        }
    }
    return found;
}

// ES 3.2, the level with compute shaders.
GLRecorder::Driver ComputeDriver()
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.selectedApi = 5;
    return driver;
}

// A recorded device with one compiled kernel. The base class is constructed first and destroyed
// last, so the device exists both when the constructor compiles the kernel and when the destructor
// releases it.
struct ComputeDevice : RecordedDevice
{
    ComputeDevice() : RecordedDevice(ComputeDriver())
    {
        // The size leaves out the literal's terminating zero, so only the source text is passed.
        program =
            device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), sizeof(kKernel) - 1);
    }
    ~ComputeDevice() { device->DestroyComputeProgram(program); }

    // Elements are 4 bytes, so a count of 16 makes a buffer of 64 bytes. The flags decide whether
    // the buffer also has a counter or can hold indirect arguments.
    ComputeBufferID MakeBuffer(size_t count, uint32_t flags = 0)
    {
        ComputeBufferID id = device->CreateComputeBufferID();
        device->CreateComputeBuffer(id, count, 4, flags);
        return id;
    }
    // Binds the buffer as the kernel's only output and dispatches one group, after which the
    // device treats the buffer as written. A counter offset is in bytes within the shared counter
    // buffer; with the default of -1 no counter is bound.
    void DispatchWriting(ComputeBufferID buffer, int counterOffset = -1)
    {
        ComputeBufferBinding output{buffer, 0, counterOffset >= 0 ? 0 : -1, counterOffset};
        ComputeResourceBindings bindings;
        bindings.outputs = &output;
        bindings.outputCount = 1;
        device->UpdateComputeResources(bindings);
        device->DispatchComputeProgram(program, 1, 1, 1);
    }
    // Gives the GL name in use at this moment. An update can replace the GL buffer behind the same
    // id, so compare names read before and after and do not keep one across updates. The buffer
    // must exist, and it must have a counter if that is asked for.
    uint32_t Name(ComputeBufferID buffer, bool counter = false) const
    {
        const ComputeBufferGLES* record = device->FindComputeBuffer(buffer);
        return counter ? record->counter->GetName() : record->data->GetName();
    }

    ComputeProgramHandle* program = nullptr;
};

// A graphics program current on the device whose parameters have one storage
// buffer (at binding 2), as a draw reading a compute buffer has.
struct DrawProgram
{
    // Sets the program on the vertex stage only; the other entries of the three arrays stay null.
    // The parameter list is a member because the device is given its address, so this object must
    // stay alive while draws use it. Declare it after the device, since its destructor calls into
    // the device.
    explicit DrawProgram(GfxDeviceGLES& device) : device(device)
    {
        const std::string text =
            "#version 300 es\n"
            "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
            "#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        GpuProgramCreateOutput output;
        program = TavroNew<GlslGpuProgramGLES>(
            kMemShader, device, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
        parameters.AddBufferParameter(2, "_Data", nullptr, -1, -1);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* lists[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        programs[kShaderStageVertex] = program;
        lists[kShaderStageVertex] = &parameters;
        device.SetShaders(programs, lists, values);
    }
    ~DrawProgram() { device.DestroyGpuProgram(program); }

    GfxDeviceGLES& device;
    GlslGpuProgramGLES* program = nullptr;
    GpuProgramParameters parameters;
};
} // namespace

TEST(ComputeGLES, WithoutComputeShadersEveryOperationIsInert)
{
    RecordedDevice recorded(GLRecorder::ES2Driver(), kGfxRendererOpenGLES20);
    GfxDeviceGLES& device = *recorded.device;
    ASSERT_FALSE(GetGraphicsCapabilities().hasComputeShaders);
    // Drops the calls made while the device started, so that the total at the end counts only what
    // the operations below issue.
    recorded.recorder.Clear();
    EXPECT_EQ(device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), sizeof(kKernel) - 1),
              nullptr);
    device.CreateComputeBuffer(5, 16, 4, kComputeBufferAppend);
    EXPECT_EQ(device.FindComputeBuffer(5), nullptr);
    ConstantBufferHandle handle;
    const int size = 64;
    device.CreateComputeConstantBuffers(1, &size, &handle);
    EXPECT_EQ(handle.id, 0);
    // A non-null handle, so that the dispatch is stopped by the lack of compute support and not by
    // a missing program.
    ComputeProgramHandle fake{7};
    device.DispatchComputeProgram(&fake, 1, 1, 1);
    device.DrawProceduralIndirect(kPrimitiveTriangles, 5, 0);
    EXPECT_EQ(recorded.recorder.TotalCount(), 0u);
}

TEST(ComputeGLES, ProgramCompilesAsComputeAndFailuresReturnNull)
{
    ComputeDevice compute;
    ASSERT_NE(compute.program, nullptr);
    EXPECT_NE(compute.program->name, 0u);
    std::vector<GLRecorder::Call> shaders = compute.recorder.Calls("glCreateShader");
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_EQ(shaders[0].Int(0), GL_COMPUTE_SHADER);

    ReportCapture log;
    // The link fails after a successful compile: the result is null and one error is logged.
    compute.recorder.GetDriver().linkStatus = 0;
    EXPECT_EQ(
        compute.device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), sizeof(kKernel) - 1),
        nullptr);
    EXPECT_EQ(log.CountContaining("ERROR: Unable to link compute shader!"), 1);
    // Linking works again before compiling is made to fail, so the next null result can come only
    // from the compile step.
    compute.recorder.GetDriver().linkStatus = 1;
    compute.recorder.GetDriver().compileStatus = 0;
    compute.recorder.Clear();
    EXPECT_EQ(
        compute.device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), sizeof(kKernel) - 1),
        nullptr);
    EXPECT_EQ(compute.recorder.Count("glCreateProgram"), 0u) << "a failed compile links nothing";
    // The shader object is released even though its compile failed.
    EXPECT_EQ(compute.recorder.Count("glDeleteShader"), 1u);
}

TEST(ComputeGLES, TwoDispatchesWritingABufferThenADrawReadingItIssueOneStorageBarrierBeforeTheDraw)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID buffer = compute.MakeBuffer(16);
    DrawProgram draw(device);
    // As random-write target 0 the buffer is also used by the draw, which therefore needs the
    // dispatches' writes to be visible.
    device.SetRandomWriteTargetBuffer(0, buffer);
    compute.recorder.Clear();

    compute.DispatchWriting(buffer);
    compute.DispatchWriting(buffer);
    device.DrawProcedural(kPrimitiveTriangles, 3, 1);
    const std::string barrier = "glMemoryBarrier(" + std::to_string(GL_SHADER_STORAGE_BARRIER_BIT) + ")";
    // No barrier stands between the two writing dispatches. Their needs are collected and go out
    // as one call just before the draw.
    EXPECT_EQ(CallsAmong(compute.recorder,
                         {"glDispatchCompute", "glMemoryBarrier", "glDrawArrays", "glDrawArraysInstanced"}),
              (std::vector<std::string>{"glDispatchCompute", "glDispatchCompute", barrier, "glDrawArrays"}));
    // The barrier covered the writes: a dispatch reading the buffer now waits
    // for nothing but the draw's own write.
    EXPECT_EQ(device.Barriers().GetPending(), 0u);
    EXPECT_EQ(device.Barriers().GetAllowed(), MemoryBarriersGLES::kDrawBarriers);
}

TEST(ComputeGLES, AProgramsValueBufferBindsItsComputeBuffersAndWaitsForTheirWrites)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID buffer = compute.MakeBuffer(16);
    DrawProgram draw(device);
    // The write happens before the recorder is cleared, so its dispatch call is gone from the
    // record while the device still knows that the buffer was written.
    compute.DispatchWriting(buffer);
    compute.recorder.Clear();
    // Values, no textures, then the buffer section: parameter 0 holds the buffer.
    const uint32_t values[] = {kValueBufferTerminator, 0, 0, uint32_t(buffer), 0, 0, kValueBufferTerminator};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    // The return value is the place where reading stopped. Seven words make 28 bytes, and stopping
    // exactly there shows that the zero entry was consumed as well as skipped; stopping elsewhere
    // would make the reader of the following data start in the wrong place.
    EXPECT_EQ(draw.program->ApplyGLESValues(draw.parameters, bytes, bytes + sizeof(values)),
              bytes + sizeof(values))
        << "a zero buffer value binds nothing and the stream stays whole";
    std::vector<GLRecorder::Call> bases = compute.recorder.Calls("glBindBufferBase");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].Int(0), GL_SHADER_STORAGE_BUFFER);
    // 2 is the binding given to the parameter in DrawProgram, not the parameter's index, which is
    // 0.
    EXPECT_EQ(bases[0].Int(1), 2);
    EXPECT_EQ(uint32_t(bases[0].Int(2)), compute.Name(buffer));
    device.DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(
        CallsAmong(compute.recorder, {"glMemoryBarrier"}),
        (std::vector<std::string>{"glMemoryBarrier(" + std::to_string(GL_SHADER_STORAGE_BARRIER_BIT) + ")"}));
}

TEST(ComputeGLES, PendingBarriersOfOneUseMergeIntoOneCallLimitedByTheAllowedSet)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID buffer = compute.MakeBuffer(16, kComputeBufferIndirectArguments);
    compute.DispatchWriting(buffer);
    compute.recorder.Clear();

    // Read as storage by the next dispatch: storage and command barriers are
    // pending; the dispatch set has no command bit, so only storage goes out
    // there and the command barrier waits for the indirect draw.
    ComputeBufferBinding input{buffer, 1, -1, -1};
    ComputeResourceBindings bindings;
    // Listed under buffers and not outputs, the buffer is only read by this dispatch, which still
    // has to wait for the earlier write.
    bindings.buffers = &input;
    bindings.bufferCount = 1;
    device.UpdateComputeResources(bindings);
    device.DispatchComputeProgram(compute.program, 1, 1, 1);
    device.DrawProceduralIndirect(kPrimitiveTriangles, buffer, 0);
    EXPECT_EQ(
        CallsAmong(compute.recorder, {"glMemoryBarrier", "glDispatchCompute", "glDrawArraysIndirect"}),
        (std::vector<std::string>{
            "glMemoryBarrier(" + std::to_string(GL_SHADER_STORAGE_BARRIER_BIT) + ")", "glDispatchCompute",
            "glMemoryBarrier(" + std::to_string(GL_COMMAND_BARRIER_BIT) + ")", "glDrawArraysIndirect"}));
    std::vector<GLRecorder::Call> binds = compute.recorder.Calls("glBindBuffer");
    ASSERT_FALSE(binds.empty());
    // The last bind must be the indirect target, because glDrawArraysIndirect takes its arguments
    // from the buffer bound there.
    EXPECT_EQ(binds.back().Int(0), GL_DRAW_INDIRECT_BUFFER);
    EXPECT_EQ(uint32_t(binds.back().Int(1)), compute.Name(buffer));
}

TEST(ComputeGLES, BufferDataRenamesABufferInFlightAndReadBackWaitsOnlyForItsBarrier)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID buffer = compute.MakeBuffer(4);
    // Kept to compare with the name after the update: the id stays the same while the GL buffer
    // behind it changes.
    const uint32_t first = compute.Name(buffer);
    // Read by a dispatch this frame: the data buffer is in flight.
    ComputeBufferBinding input{buffer, 0, -1, -1};
    ComputeResourceBindings bindings;
    bindings.buffers = &input;
    bindings.bufferCount = 1;
    device.UpdateComputeResources(bindings);
    const uint32_t values[4] = {1, 2, 3, 4};
    // Overwriting a buffer that a dispatch of this frame reads could change that dispatch's input
    // or stall, so the data goes into another GL buffer.
    device.SetComputeBufferData(buffer, values, sizeof(values));
    EXPECT_NE(compute.Name(buffer), first) << "the GPU may still read the old one";

    compute.DispatchWriting(buffer);
    compute.recorder.Clear();
    uint32_t read[8] = {};
    // Asks for 32 bytes of a buffer that holds 4 * 4 = 16, which is why the mapped length below is
    // 16. The dispatch's write needs a buffer-update barrier before the map, and no glFinish is
    // issued.
    device.GetComputeBufferData(buffer, read, sizeof(read));
    EXPECT_EQ(
        CallsAmong(compute.recorder, {"glMemoryBarrier", "glMapBufferRange", "glUnmapBuffer", "glFinish"}),
        (std::vector<std::string>{"glMemoryBarrier(" + std::to_string(GL_BUFFER_UPDATE_BARRIER_BIT) + ")",
                                  "glMapBufferRange", "glUnmapBuffer"}));
    std::vector<GLRecorder::Call> maps = compute.recorder.Calls("glMapBufferRange");
    EXPECT_EQ(maps[0].Int(2), 16) << "a read is clipped to the buffer";

    compute.recorder.GetDriver().mapFails = true;
    // A known byte pattern fills the target first, so an unchanged first word shows that nothing
    // was written to it.
    std::memset(read, 0xAB, sizeof(read));
    device.GetComputeBufferData(buffer, read, sizeof(read));
    EXPECT_EQ(read[0], 0xABABABABu) << "a failed map copies nothing";
}

TEST(ComputeGLES, AppendBuffersSharingACounterOffsetKeepSeparateCounts)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID first = compute.MakeBuffer(8, kComputeBufferAppend);
    ComputeBufferID second = compute.MakeBuffer(8, kComputeBufferAppend);
    compute.recorder.Clear();

    // Byte offset 8 with 4-byte counters is slot 2 of the shared counter buffer. Binding the
    // append buffer there makes it the slot's owner, and its count lives in the slot from then on.
    compute.DispatchWriting(first, 8);
    const uint32_t shared = device.GetComputeState().atomicCounters->GetName();
    EXPECT_EQ(device.GetComputeState().slotOwners[2], device.FindComputeBuffer(first));
    std::vector<GLRecorder::Call> copies = compute.recorder.Calls("glCopyBufferSubData");
    ASSERT_EQ(copies.size(), 1u) << "the first buffer's counter is loaded into slot 2";
    bool sharedBound = false;
    for (const GLRecorder::Call& call : compute.recorder.Calls("glBindBufferBase"))
        sharedBound |= call.Int(0) == GL_ATOMIC_COUNTER_BUFFER && uint32_t(call.Int(2)) == shared;
    EXPECT_TRUE(sharedBound) << "the counter binding holds the shared buffer";

    compute.recorder.Clear();
    // The second buffer wants the slot the first one owns. The live count must be saved before the
    // new one is loaded, or the first buffer's count would be overwritten and lost.
    compute.DispatchWriting(second, 8);
    copies = compute.recorder.Calls("glCopyBufferSubData");
    ASSERT_EQ(copies.size(), 2u);
    // glCopyBufferSubData(read target, write target, read offset, write offset, size):
    // the first's live count goes home, then the second's comes in.
    EXPECT_EQ(copies[0].Int(2), 8);
    EXPECT_EQ(copies[0].Int(3), 0);
    EXPECT_EQ(copies[1].Int(2), 0);
    EXPECT_EQ(copies[1].Int(3), 8);
    EXPECT_EQ(device.GetComputeState().slotOwners[2], device.FindComputeBuffer(second));
    // -1 marks a buffer whose count is back in its own counter buffer; the slot's owner and the
    // buffer's slot number have to change together.
    EXPECT_EQ(device.FindComputeBuffer(first)->atomicSlot, -1);
    EXPECT_EQ(device.FindComputeBuffer(second)->atomicSlot, 2);

    // Counts are copied from wherever they live now.
    ComputeBufferID counts = compute.MakeBuffer(4);
    compute.recorder.Clear();
    // The first buffer was moved out, so its count is read at offset 0 of its own counter. The
    // second still owns slot 2, so its count is read at 2 * 4 = 8 in the shared buffer. The last
    // argument is the byte offset in the destination.
    device.CopyComputeBufferCount(first, counts, 4);
    device.CopyComputeBufferCount(second, counts, 8);
    copies = compute.recorder.Calls("glCopyBufferSubData");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Int(2), 0) << "from the first buffer's own counter";
    EXPECT_EQ(copies[0].Int(3), 4);
    EXPECT_EQ(copies[1].Int(2), 8) << "from the shared slot";
    EXPECT_EQ(copies[1].Int(3), 8);
}

TEST(ComputeGLES, CountCopiesNeedACounterThatWasBoundAndAPlaceInTheDestination)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ComputeBufferID append = compute.MakeBuffer(8, kComputeBufferAppend);
    ComputeBufferID plain = compute.MakeBuffer(8);
    // One element gives 4 bytes, room for a single count at offset 0; a copy to offset 4 would
    // start at the end.
    ComputeBufferID counts = compute.MakeBuffer(1);
    compute.recorder.Clear();
    device.CopyComputeBufferCount(append, counts, 0);
    EXPECT_EQ(compute.recorder.Count("glCopyBufferSubData"), 0u) << "never bound with a counter";
    // A counter offset is passed, but the buffer was made without the append flag, so there is no
    // count to load and slot 0 stays free.
    compute.DispatchWriting(plain, 0);
    EXPECT_EQ(device.GetComputeState().slotOwners[0], nullptr) << "a buffer without a counter takes no slot";
    // Binding the append buffer with a counter gives it a count that can be copied, so the next
    // two refusals are due to the destination alone.
    compute.DispatchWriting(append, 0);
    compute.recorder.Clear();
    device.CopyComputeBufferCount(append, counts, 4);
    device.CopyComputeBufferCount(append, 999, 0);
    EXPECT_EQ(compute.recorder.Count("glCopyBufferSubData"), 0u) << "past the destination, or no destination";
    // The same source copies once offset and destination are valid, which shows that the skipped
    // copies were not caused by the source.
    device.CopyComputeBufferCount(append, counts, 0);
    EXPECT_EQ(compute.recorder.Count("glCopyBufferSubData"), 1u);
}

TEST(ComputeGLES, RandomWriteTargetsAcceptIndicesZeroToSevenAndRefuseTexturesWithoutARenderTexture)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ReportCapture log;
    EXPECT_FALSE(device.HasRandomWriteTargets());
    // 8 and -1 lie just outside the range of 0 to 7. Both are logged and leave the targets as they
    // were.
    device.SetRandomWriteTargetTexture(8, 20);
    device.SetRandomWriteTargetBuffer(-1, 3);
    EXPECT_EQ(log.CountContaining("Random write target index out of bounds"), 2);
    EXPECT_FALSE(device.HasRandomWriteTargets());
    device.SetRandomWriteTargetTexture(7, 20);
    EXPECT_TRUE(device.HasRandomWriteTargets());
    EXPECT_EQ(device.GetComputeState().highestRandomWrite, 7);
    // Putting a buffer on an index that holds a texture clears the texture entry, so one index
    // cannot be bound both as an image and as a storage buffer.
    device.SetRandomWriteTargetBuffer(7, 3);
    EXPECT_EQ(device.GetComputeState().randomWriteTextures[7], 0) << "one kind per index";

    // A texture no render texture owns: a warning, no image binding.
    TextureID texture = device.CreateTextureID();
    // The texture gets a record, so the warning below is about its format and not about an unknown
    // id.
    device.FindOrCreateTextureRecord(texture, kTexDim2D, true);
    device.SetRandomWriteTargetTexture(2, texture);
    compute.recorder.Clear();
    device.DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(
        log.CountContaining("Bad render texture format for random writes: Not supported as GL image unit "
                            "format."),
        1);
    EXPECT_EQ(compute.recorder.Count("glBindImageTexture"), 0u);

    // Owned by a render texture of a random-write format: bound as image 2.
    struct ColorTextures : IGfxDeviceTextures
    {
        int RenderTextureFormatOfTexture(int32_t) override { return int(kRTFormatColor); }
    } colorTextures;
    SetGfxDeviceTextures(&colorTextures);
    compute.recorder.Clear();
    device.DrawProcedural(kPrimitiveTriangles, 3, 1);
    // The registered object is a local of this test, so the pointer is taken back before the
    // object goes out of scope. Returning from the test with it still set would leave the device
    // code a dangling pointer.
    SetGfxDeviceTextures(nullptr);
    std::vector<GLRecorder::Call> images = compute.recorder.Calls("glBindImageTexture");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Int(0), 2);
    EXPECT_EQ(uint32_t(images[0].Int(1)), device.FindTextureRecord(texture)->name);
    // Arguments 3, 5 and 6 of glBindImageTexture are layered, access and format: the whole texture
    // is bound for reading and writing, in the GL format that matches the render texture's.
    EXPECT_EQ(images[0].Int(3), GL_TRUE);
    EXPECT_EQ(images[0].Int(5), GL_READ_WRITE);
    EXPECT_EQ(images[0].Int(6), GL_RGBA8);

    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasRandomWriteTargets());
}

TEST(ComputeGLES, KernelUniformsPickTheirCallByShapeAndRefuseShortData)
{
    struct Case
    {
        // The description holds type, location, array size, rows and columns. The number of values
        // needed is array size * rows * columns, so 1 * 4 * 4 = 16 for the first two rows.
        ComputeUniformDesc desc;
        // Number of 4-byte values passed; integer cases use it too. It is multiplied by 4 to give
        // the byte size.
        size_t floats;
        // The GL function expected, where one column gives a vector call and more give a matrix
        // call. GL puts columns first in matrix names, so 3 rows by 2 columns is Matrix2x3.
        const char* call;
        // One value too many is only reported and the upload still happens, whereas one too few is
        // reported and refused, since the upload would read past the data.
        const char* message; // "" none
    } cases[] = {
        {{kComputeUniformFloat, 3, 1, 4, 4},
         17,
         "glProgramUniformMatrix4fv",
         "whereas only 16 were expected"},
        {{kComputeUniformFloat, 3, 1, 4, 4}, 15, "", "Trying to set uniform with 15 elements whereas 16"},
        {{kComputeUniformFloat, 1, 1, 3, 1}, 3, "glProgramUniform3fv", ""},
        {{kComputeUniformFloat, 1, 2, 1, 1}, 2, "glProgramUniform1fv", ""},
        {{kComputeUniformFloat, 1, 1, 3, 2}, 6, "glProgramUniformMatrix2x3fv", ""},
        {{kComputeUniformFloat, 1, 1, 2, 4}, 8, "glProgramUniformMatrix4x2fv", ""},
        {{kComputeUniformInt, 2, 1, 2, 1}, 2, "glProgramUniform2iv", ""},
        {{kComputeUniformUInt, 2, 3, 4, 1}, 12, "glProgramUniform4uiv", ""},
        {{kComputeUniformFloat, 1, 0, 4, 1}, 4, "", ""}, // no elements: nothing set
    };
    ComputeDevice compute;
    // 17 values cover the largest case, so passing the longer size never makes the device read
    // outside the array.
    const float data[17] = {};
    for (const Case& c : cases)
    {
        ReportCapture log;
        compute.recorder.Clear();
        compute.device->SetComputeUniform(compute.program, c.desc, c.floats * 4, data);
        const std::vector<GLRecorder::Call>& calls = compute.recorder.Calls();
        if (c.call[0] == '\0')
        {
            EXPECT_TRUE(calls.empty()) << c.floats;
        }
        else
        {
            // Exactly one call also means that the program is not made current first; the
            // glProgramUniform functions take it as an argument.
            ASSERT_EQ(calls.size(), 1u) << c.call;
            EXPECT_EQ(calls[0].name, c.call);
            EXPECT_EQ(uint32_t(calls[0].Int(0)), compute.program->name);
            EXPECT_EQ(calls[0].Int(1), c.desc.location);
            // GL's count is the number of array elements, not of single values: 12 unsigned values
            // in vectors of 4 give a count of 3.
            EXPECT_EQ(calls[0].Int(2), c.desc.arraySize);
        }
        if (c.message[0] != '\0')
        {
            EXPECT_EQ(log.CountContaining(c.message), 1) << c.message;
        }
        else
            EXPECT_EQ(log.Count(), 0u) << c.call;
    }
}

TEST(ComputeGLES, ConstantBuffersUploadWhenDirtyRenameInFlightAndAlwaysBind)
{
    ComputeDevice compute;
    GfxDeviceGLES& device = *compute.device;
    ConstantBufferHandle handles[2];
    const int sizes[2] = {16, 32};
    device.CreateComputeConstantBuffers(2, sizes, handles);
    ASSERT_NE(handles[0].id, 0);
    ASSERT_NE(handles[1].id, handles[0].id);
    uint8_t data[48] = {};
    // The two buffers lie one after the other in the data: 16 bytes from offset 0 and 32 from
    // offset 16, which together fill the 48 bytes.
    const int offsets[2] = {0, 16};
    const int bindPoints[2] = {3, -1};
    compute.recorder.Clear();
    // 0x3 marks both buffers as dirty, one bit for each position in the array. The second is
    // neither uploaded nor bound, because its bind point is -1.
    device.UpdateComputeConstantBufferData(2, handles, 0x3, sizeof(data), data, sizes, offsets, bindPoints);
    // The two upload calls are added up because either may carry the data; what matters is that
    // one upload happens.
    EXPECT_EQ(compute.recorder.Count("glBufferSubData") + compute.recorder.Count("glBufferData"), 1u)
        << "a negative bind point skips the buffer";
    std::vector<GLRecorder::Call> bases = compute.recorder.Calls("glBindBufferBase");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].Int(0), GL_UNIFORM_BUFFER);
    EXPECT_EQ(bases[0].Int(1), 3);
    const int64_t firstName = bases[0].Int(2);
    // Used by this frame now, so a dirty update goes into a fresh buffer.
    compute.recorder.Clear();
    // Only bit 0 is dirty now. A changed name at the bind point shows that the earlier contents
    // were left alone for the work that may still use them.
    device.UpdateComputeConstantBufferData(2, handles, 0x1, sizeof(data), data, sizes, offsets, bindPoints);
    bases = compute.recorder.Calls("glBindBufferBase");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_NE(bases[0].Int(2), firstName);
    // Data too short for the offset and size is not read.
    compute.recorder.Clear();
    // The first buffer needs bytes 0 to 16, but only 8 are said to be there, so the dirty bit is
    // not enough to start an upload.
    device.UpdateComputeConstantBufferData(1, handles, 0x1, 8, data, sizes, offsets, bindPoints);
    EXPECT_EQ(compute.recorder.Count("glBufferSubData") + compute.recorder.Count("glBufferData"), 0u);
    // Destroying also sets the caller's handles back to 0, the value that an unsupported creation
    // leaves, so an old id cannot be used by mistake through them.
    device.DestroyComputeConstantBuffers(2, handles);
    EXPECT_EQ(handles[0].id, 0);
    EXPECT_EQ(handles[1].id, 0);
}
