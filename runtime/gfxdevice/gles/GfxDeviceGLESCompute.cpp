/*
 * Turns compute work into GL calls: kernels are linked and their bindings read back, buffers are
 * kept behind engine ids, and resources are bound ahead of a dispatch or draw. Buffers come from a
 * shared pool, and the generation numbers in their records tell the barrier tracker which write a
 * later use must wait for. Binding mostly queues barriers and DispatchComputeProgram issues them,
 * so resources are bound first; readbacks and counter copies issue theirs at once. A counter's
 * live value sits in a slot of one shared atomic counter buffer while its compute buffer owns that
 * slot, and goes back to the buffer's own counter storage when another buffer takes the slot.
 */
#include <climits>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"

// Compute kernels, compute buffers and their hidden counters, random-write
// targets, and the memory barriers that order GPU writes against later uses.
// Without compute shaders every operation here does nothing.

namespace
{
constexpr int kComputeBufferUsageKind = 9;
constexpr int kUniformBufferUsageKind = 8;
constexpr int kAtomicCounterUsageKind = 10;
// A slot is one 32-bit counter, so slot n starts at byte n * 4 of the shared buffer.
constexpr int kAtomicCounterBufferBytes = kAtomicCounterSlotCountGLES * 4;
// A storage binding of this value binds only the buffer's counter.
constexpr int kBindCounterOnly = INT32_MAX;

bool HasCompute()
{
    return GetGraphicsCapabilities().hasComputeShaders;
}

// Types other than float and uint fall through to int, which sends their values through the
// glProgramUniform*iv calls.
ComputeUniformBaseType BaseTypeOf(int32_t parameterType)
{
    switch (parameterType)
    {
    case kShaderParamFloat:
        return kComputeUniformFloat;
    case kShaderParamUInt:
        return kComputeUniformUInt;
    default:
        return kComputeUniformInt;
    }
}

// A reflected value parameter as a kernel uniform: vectors are rows of one
// column, matrices keep their shape. The whole-array entries of reflection
// (no columns) have no uniform of their own.
bool ToComputeUniform(const ValueParameter& value, ComputeUniform& uniform)
{
    if (value.columns == 0)
        return false;
    uniform.name = value.name;
    uniform.desc.baseType = BaseTypeOf(value.type);
    uniform.desc.location = value.location;
    uniform.desc.arraySize = value.arraySize;
    // A vector with 3 columns becomes 3 rows by 1 column and is later set with glProgramUniform3fv
    // if it is float. A matrix with 3 rows and 4 columns stays 3 by 4. Either way rows * columns *
    // arraySize is the number of values that SetComputeUniform expects.
    uniform.desc.rows = value.isMatrix != 0 ? value.rows : value.columns;
    uniform.desc.columns = value.isMatrix != 0 ? value.columns : 1;
    return true;
}

// Appends to whatever out already holds; it neither clears the list nor compares names.
void AppendUniforms(const dynamic_array<ValueParameter>& values, dynamic_array<ComputeUniform>& out)
{
    for (const ValueParameter& value : values)
    {
        ComputeUniform uniform;
        if (ToComputeUniform(value, uniform))
            out.push_back(uniform);
    }
}

// Linear search in which the first match wins. The result points into the array, so it must not be
// kept across a change that can move the entries.
template <class Entry> Entry* FindByName(dynamic_array<Entry>& entries, int32_t name)
{
    for (Entry& entry : entries)
    {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Expects data to hold rows * columns * arraySize floats, which SetComputeUniform checks
// beforehand. A shape without a case sets nothing. The glProgramUniform calls name their program,
// so it need not be the current one.
void SetFloatUniform(const EntryPointsGLES& gl, GLuint program, const ComputeUniformDesc& desc,
                     const void* data)
{
    const GLfloat* values = static_cast<const GLfloat*>(data);
    const GLsizei count = desc.arraySize;
    if (desc.columns == 1)
    {
        switch (desc.rows)
        {
        case 1:
            gl.glProgramUniform1fv(program, desc.location, count, values);
            return;
        case 2:
            gl.glProgramUniform2fv(program, desc.location, count, values);
            return;
        case 3:
            gl.glProgramUniform3fv(program, desc.location, count, values);
            return;
        case 4:
            gl.glProgramUniform4fv(program, desc.location, count, values);
            return;
        }
        return;
    }
    // GL names non-square matrices columns x rows.
    switch (desc.columns * 10 + desc.rows)
    {
    case 22:
        gl.glProgramUniformMatrix2fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 33:
        gl.glProgramUniformMatrix3fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 44:
        gl.glProgramUniformMatrix4fv(program, desc.location, count, GL_FALSE, values);
        return;
    // The tens digit is the column count and the units digit the row count: 2 columns by 3 rows
    // gives 23 and the 2x3 call. GL_FALSE means the values are read column by column.
    case 23:
        gl.glProgramUniformMatrix2x3fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 32:
        gl.glProgramUniformMatrix3x2fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 24:
        gl.glProgramUniformMatrix2x4fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 42:
        gl.glProgramUniformMatrix4x2fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 34:
        gl.glProgramUniformMatrix3x4fv(program, desc.location, count, GL_FALSE, values);
        return;
    case 43:
        gl.glProgramUniformMatrix4x3fv(program, desc.location, count, GL_FALSE, values);
        return;
    }
}

// Only rows picks the call, because GLSL has no integer matrices: an integer uniform is a scalar
// or a vector, stored with one column.
void SetIntUniform(const EntryPointsGLES& gl, GLuint program, const ComputeUniformDesc& desc,
                   const void* data)
{
    const GLint* values = static_cast<const GLint*>(data);
    switch (desc.rows)
    {
    case 1:
        gl.glProgramUniform1iv(program, desc.location, desc.arraySize, values);
        return;
    case 2:
        gl.glProgramUniform2iv(program, desc.location, desc.arraySize, values);
        return;
    case 3:
        gl.glProgramUniform3iv(program, desc.location, desc.arraySize, values);
        return;
    case 4:
        gl.glProgramUniform4iv(program, desc.location, desc.arraySize, values);
        return;
    }
}

void SetUIntUniform(const EntryPointsGLES& gl, GLuint program, const ComputeUniformDesc& desc,
                    const void* data)
{
    const GLuint* values = static_cast<const GLuint*>(data);
    switch (desc.rows)
    {
    case 1:
        gl.glProgramUniform1uiv(program, desc.location, desc.arraySize, values);
        return;
    case 2:
        gl.glProgramUniform2uiv(program, desc.location, desc.arraySize, values);
        return;
    case 3:
        gl.glProgramUniform3uiv(program, desc.location, desc.arraySize, values);
        return;
    case 4:
        gl.glProgramUniform4uiv(program, desc.location, desc.arraySize, values);
        return;
    }
}
} // namespace

// --- programs ---

ComputeProgramHandle* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (!HasCompute() || code == nullptr || size == 0)
        return nullptr;
    // The code need not end in a terminator.
    EngineString text(reinterpret_cast<const char*>(code), size);
    uint32_t shader = m_Layer.CreateShader(kStageComputeGLES, text.c_str());
    if (!m_Layer.CheckShader(shader))
    {
        m_Layer.DeleteShader(shader);
        return nullptr;
    }
    uint32_t program = m_Layer.CreateComputeProgram(shader);
    // The shader object is only input to the link. The program keeps its linked code, so the
    // shader is deleted whether or not the link worked.
    m_Layer.DeleteShader(shader);
    if (!m_Layer.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        m_Layer.DeleteProgram(program);
        return nullptr;
    }
    // The caller owns the handle and gives it back through DestroyComputeProgram, which deletes
    // the GL program and the handle together.
    ComputeProgramHandle* handle = TavroNew<ComputeProgramHandle>(kMemGfxDevice);
    handle->name = program;
    return handle;
}

// Takes the pointer by reference so it can be nulled; a second call with the same variable then
// returns at once.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle*& program)
{
    if (program == nullptr)
        return;
    m_Layer.DeleteProgram(program->name);
    TavroDelete(program, kMemGfxDevice);
    program = nullptr;
}

// Reads the linked program's reflection and writes its binding numbers into the kernel. Without
// preResolved the kernel's lists are rebuilt from reflection. With it, the lists already name
// their entries and the bindings are refreshed by name. Loose uniforms and constant buffers go to
// the caller's lists, which may already hold entries.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel& kernel,
                                                   ComputeConstantBufferList& constantBuffers,
                                                   ComputeResourceList& resources, bool preResolved)
{
    if (!HasCompute() || program == nullptr)
        return;
    if (!preResolved)
    {
        kernel.uniforms.clear();
        kernel.textures.clear();
        kernel.samplers.clear();
        kernel.buffers.clear();
        kernel.images.clear();
    }
    // Cleared in both modes because the loop below appends one bind point per reflected block, in
    // reflection order.
    kernel.constantBufferBindings.clear();

    UseDeviceProgram(program->name);
    GpuProgramParameters parameters;
    QueryGlslProgramParameters(m_Layer, program->name, parameters, nullptr);

    AppendUniforms(parameters.GetValues(), resources.uniforms);
    for (const ConstantBufferParameter& block : parameters.GetConstantBuffers())
    {
        // A block whose name is already listed keeps the size and uniforms it was first added
        // with. Its bind index is still recorded, so two kernels resolved into the same list share
        // one description while each has its own bind point.
        if (FindByName(constantBuffers.buffers, block.name) == nullptr)
        {
            ComputeConstantBuffer& added = constantBuffers.buffers.emplace_back();
            added.name = block.name;
            added.size = block.size;
            AppendUniforms(block.values, added.uniforms);
        }
        kernel.constantBufferBindings.push_back(block.bindIndex);
    }

    for (const BufferParameter& buffer : parameters.GetBuffers())
    {
        if (buffer.name == -1)
            continue; // a binding no storage block uses
        // Without a counter binding the offset becomes -1, a value for which BindComputeBufferGLES
        // skips its counter work.
        ComputeKernelBuffer resolved{buffer.name, buffer.index, buffer.counterBinding,
                                     buffer.counterBinding >= 0 ? buffer.counterOffset : -1};
        if (!preResolved)
            kernel.buffers.push_back(resolved);
        else if (ComputeKernelBuffer* entry = FindByName(kernel.buffers, buffer.name))
            *entry = resolved;
    }

    const dynamic_array<TextureParameter>& textures = parameters.GetTextures();
    if (!preResolved)
    {
        for (const TextureParameter& texture : textures)
            kernel.textures.push_back(
                ComputeKernelTexture{texture.name, texture.index, 4, texture.dimension});
    }
    else
    {
        // Keeps only the textures that the program reports, in the kernel's own order. If the
        // kernel lists A, B, C and reflection reports C at unit 0 and A at unit 1, the result is A
        // at 1 and C at 0. Buffers and images differ: their unmatched entries stay as they are.
        dynamic_array<ComputeKernelTexture> kept(kMemGfxDevice);
        for (ComputeKernelTexture& entry : kernel.textures)
        {
            for (const TextureParameter& texture : textures)
            {
                if (texture.name == entry.name)
                {
                    entry.unit = texture.index;
                    kept.push_back(entry);
                    // One match is enough; going on could add the entry twice if reflection listed
                    // the name again.
                    break;
                }
            }
        }
        kernel.textures.swap(kept);
    }

    for (const ImageParameter& image : parameters.GetImages())
    {
        if (!preResolved)
            kernel.images.push_back(ComputeKernelImage{image.name, image.unit});
        else if (ComputeKernelImage* entry = FindByName(kernel.images, image.name))
            entry->unit = image.unit;
    }
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle* program, const ComputeUniformDesc& uniform,
                                      size_t byteSize, const void* data)
{
    // A description from outside with no elements sets nothing.
    if (!HasCompute() || program == nullptr || data == nullptr || uniform.arraySize < 1 || uniform.rows < 1 ||
        uniform.columns < 1)
        return;
    // Counted in 4-byte values: an array of two 4x4 matrices expects 4 * 4 * 2 = 32 values, or 128
    // bytes. The first factor is widened so the product is not computed in 32 bits.
    const int64_t expected = int64_t(uniform.columns) * uniform.rows * uniform.arraySize;
    // Bytes that do not fill a whole value are dropped, so 18 bytes count as 4 values.
    const int64_t given = int64_t(byteSize / 4);
    // Excess data only warns and the uniform is still set: the setters pass arraySize as the
    // count, so GL reads just the expected values.
    if (given > expected)
        WarningFormat("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                      "The excess data is being discarded.",
                      int(given), int(expected));
    else if (given < expected)
    {
        ErrorFormat(
            "ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not "
            "set uniform.",
            int(given), int(expected));
        // Too little data has to stop here, because GL would read arraySize full elements and run
        // past the end of data.
        return;
    }
    const EntryPointsGLES& gl = m_Layer.GL();
    switch (uniform.baseType)
    {
    case kComputeUniformFloat:
        SetFloatUniform(gl, program->name, uniform, data);
        break;
    case kComputeUniformInt:
        SetIntUniform(gl, program->name, uniform, data);
        break;
    case kComputeUniformUInt:
        SetUIntUniform(gl, program->name, uniform, data);
        break;
    }
}

// --- constant buffers ---

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const int* sizes,
                                                 ConstantBufferHandle* outBuffers)
{
    if (!HasCompute() || sizes == nullptr || outBuffers == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The handle carries an engine id and not a GL name. UpdateComputeConstantBufferData can
        // therefore swap the buffer behind the id while the caller's handle stays valid.
        outBuffers[i].id = CreateComputeBufferID();
        m_Compute.constantBuffers[outBuffers[i].id] =
            DataBufferPoolGLES::Get().Acquire(sizes[i], kUniformBufferUsageKind, false);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers)
{
    if (buffers == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Id 0 marks an empty handle. Ids are zeroed after release, so destroying the same handles
        // twice does nothing the second time.
        if (buffers[i].id == 0)
            continue;
        auto found = m_Compute.constantBuffers.find(buffers[i].id);
        if (found != m_Compute.constantBuffers.end())
        {
            found->second->Release();
            m_Compute.constantBuffers.erase(found);
        }
        buffers[i].id = 0;
    }
}

// Uploads only the blocks marked dirty but binds each block that has a bind point and a known
// buffer, so unchanged blocks are bound again with their old contents.
void GfxDeviceGLES::UpdateComputeConstantBufferData(int count, ConstantBufferHandle* buffers,
                                                    uint32_t dirtyMask, size_t size, const uint8_t* data,
                                                    const int* sizes, const int* offsets,
                                                    const int* bindPoints)
{
    if (!HasCompute() || buffers == nullptr || sizes == nullptr || offsets == nullptr ||
        bindPoints == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Compute.constantBuffers.find(buffers[i].id);
        if (bindPoints[i] < 0 || found == m_Compute.constantBuffers.end())
            continue;
        // A reference into the map: assigning a replacement below also updates the stored entry.
        DataBufferGLES*& buffer = found->second;
        // The index test comes first because shifting a 32-bit value by 32 or more is undefined.
        const bool dirty = i < 32 && (dirtyMask & (1u << i)) != 0;
        // Nothing is read past the given bytes.
        const bool inside = data != nullptr && sizes[i] >= 0 && offsets[i] >= 0 &&
                            size_t(offsets[i]) + size_t(sizes[i]) <= size;
        // With size 96, a block of 32 bytes at offset 64 ends exactly at 96 and is uploaded. With
        // size 80 it does not fit, so the upload is skipped and the previous contents are bound.
        if (dirty && inside)
        {
            if (buffer->IsInFlight())
            {
                // Work already submitted may still read this buffer, so the new contents go into
                // another one from the pool and the old one is handed back.
                buffer->Release();
                buffer = DataBufferPoolGLES::Get().Acquire(sizes[i], kUniformBufferUsageKind, false);
            }
            buffer->Upload(0, size_t(sizes[i]), data + offsets[i]);
        }
        m_Layer.BindUniformBuffer(bindPoints[i], buffer->GetName());
        // Recorded even when nothing was uploaded, because the GPU can read the bound contents
        // either way.
        buffer->MarkUsed();
    }
}

// --- compute buffers ---

ComputeBufferGLES* GfxDeviceGLES::FindComputeBufferRecord(ComputeBufferID buffer) const
{
    auto found = m_Compute.buffers.find(buffer);
    return found != m_Compute.buffers.end() ? found->second : nullptr;
}

const ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID buffer) const
{
    return FindComputeBufferRecord(buffer);
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (!HasCompute() || buffer == 0)
        return;
    // The byte size is passed on as an int, so count * stride must not exceed INT32_MAX. Dividing
    // avoids overflowing the product: with a stride of 16 the largest accepted count is 134217727.
    // A stride of 0 skips the division.
    if (stride != 0 && count > size_t(INT32_MAX) / stride)
    {
        ErrorString("Compute buffer is too large");
        return;
    }
    // An id in use is replaced. The old record has to go before the map entry is overwritten, or
    // it and its pool buffers would leak. A request refused above leaves the existing buffer in
    // place.
    DestroyComputeBuffer(buffer);
    ComputeBufferGLES* record = TavroNew<ComputeBufferGLES>(kMemGfxDevice);
    record->count = count;
    record->stride = stride;
    record->flags = flags;
    record->data = DataBufferPoolGLES::Get().Acquire(int(count * stride), kComputeBufferUsageKind, true);
    // Only append and counter buffers get storage for a 32-bit count. For others counter stays
    // null, which the counter code tests before use.
    if ((flags & (kComputeBufferAppend | kComputeBufferCounter)) != 0)
        record->counter = DataBufferPoolGLES::Get().Acquire(4, kComputeBufferUsageKind, true);
    m_Compute.buffers[buffer] = record;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID buffer)
{
    auto found = m_Compute.buffers.find(buffer);
    if (found == m_Compute.buffers.end())
        return;
    ComputeBufferGLES* record = found->second;
    record->data->Release();
    if (record->counter != nullptr)
        record->counter->Release();
    // The slot is freed only if this record still owns it. A stale owner pointer would make the
    // next bind of that slot copy the count into a deleted record.
    if (record->atomicSlot >= 0 && m_Compute.slotOwners[record->atomicSlot] == record)
        m_Compute.slotOwners[record->atomicSlot] = nullptr;
    TavroDelete(record, kMemGfxDevice);
    m_Compute.buffers.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr || data == nullptr || size > size_t(INT32_MAX))
        return;
    // Storage smaller than the data is replaced as well, since the upload starts at offset 0 and
    // would run past its end.
    if (record->data->IsInFlight() || size_t(record->data->GetSize()) < size)
    {
        // A buffer the GPU may still read is renamed instead of waited for.
        record->data->Release();
        record->data = DataBufferPoolGLES::Get().Acquire(int(size), kComputeBufferUsageKind, false);
    }
    else
        m_Barriers.IssueNow(m_Layer, kBarrierBufferUpdate, record->writeGeneration);
    record->data->Upload(0, size, data);
    // The upload counts as a write. Later binds and readbacks pass this stamp to the barrier
    // tracker when they ask for a barrier.
    record->writeGeneration = m_Barriers.GetCounter();
    m_Barriers.AddPendingUnlessIssuedNow(kBarrierBufferUpdate);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr || destination == nullptr)
        return;
    // A read never passes the end of the buffer.
    if (size > size_t(record->data->GetSize()))
        size = size_t(record->data->GetSize());
    // GL refuses to map a range of zero length.
    if (size == 0)
        return;
    // Shader writes become visible to a mapped read only after a buffer update barrier, so it is
    // issued before Map and not left pending.
    m_Barriers.IssueNow(m_Layer, kBarrierBufferUpdate, record->writeGeneration);
    void* mapped = record->data->Map(0, size, GL_MAP_READ_BIT);
    // If mapping fails, the destination keeps its old contents.
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    record->data->Unmap();
}

// Acquires the shared buffer on first use. ReleaseComputeState nulls the pointer, so a later call
// acquires a new one.
DataBufferGLES& GfxDeviceGLES::AtomicCounters()
{
    if (m_Compute.atomicCounters == nullptr)
        m_Compute.atomicCounters =
            DataBufferPoolGLES::Get().Acquire(kAtomicCounterBufferBytes, kAtomicCounterUsageKind, true);
    return *m_Compute.atomicCounters;
}

// Copies the 32-bit count from buffer to buffer on the GPU, without a readback. A source with no
// counter storage or a negative counter binding leaves the destination untouched.
void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                           uint32_t destinationOffset)
{
    ComputeBufferGLES* from = FindComputeBufferRecord(source);
    ComputeBufferGLES* to = FindComputeBufferRecord(destination);
    if (from == nullptr || to == nullptr || from->counterBinding < 0 || from->counter == nullptr)
        return;
    // The sum is taken in 64 bits because an offset near the top of the 32-bit range would wrap:
    // 4294967295 + 4 would become 3. A 16-byte destination accepts offset 12 and refuses 13.
    if (uint64_t(destinationOffset) + 4 > uint64_t(to->data->GetSize()))
        return;
    m_Barriers.IssueNow(m_Layer, kBarrierBufferUpdate, from->writeGeneration);
    m_Barriers.IssueNow(m_Layer, kBarrierBufferUpdate, to->writeGeneration);
    m_Barriers.IssueNow(m_Layer, kBarrierAtomicCounter, from->counterGeneration);
    // While the source owns a slot, the shared buffer has the live count and the buffer's own
    // counter may be stale. Slot 3 is read from byte 12.
    if (from->atomicSlot >= 0)
        to->data->CopyFrom(AtomicCounters(), size_t(from->atomicSlot) * 4, destinationOffset, 4);
    else
        to->data->CopyFrom(*from->counter, 0, destinationOffset, 4);
}

// Binds the data buffer, tells the barrier tracker how it will be used, then brings the counter
// into its slot of the shared buffer. An unknown id or id 0 changes nothing, so whatever was bound
// before stays bound.
void GfxDeviceGLES::BindComputeBufferGLES(ComputeBufferID buffer, int storageBinding, int counterBinding,
                                          int counterOffset, bool resetCounter, ComputeBufferUseGLES use)
{
    ComputeBufferGLES* record = buffer != 0 ? FindComputeBufferRecord(buffer) : nullptr;
    if (record == nullptr)
        return;
    if (storageBinding != kBindCounterOnly)
    {
        m_Layer.BindShaderStorageBuffer(storageBinding, record->data->GetName());
        if (use == kComputeBufferRead)
            record->data->MarkUsed();
    }
    // A use that reads must see the last write, so its barriers are queued against that write's
    // generation. A write-only use queues none for the data.
    if (use != kComputeBufferWrite)
    {
        m_Barriers.AddPending(kBarrierShaderStorage, record->writeGeneration);
        if ((record->flags & kComputeBufferIndirectArguments) != 0)
            m_Barriers.AddPending(kBarrierCommand, record->writeGeneration);
    }
    // The new generation is taken after the barriers above were queued with the old one. In the
    // other order a read-write use would be compared with its own write and not with the earlier
    // one.
    if (use != kComputeBufferRead)
        record->writeGeneration = m_Barriers.NextWriteGeneration();

    // Counters live in the shared buffer; a buffer without a counter of its
    // own has nothing to bind there.
    const int slot = counterOffset / 4;
    // Offset 12 is slot 3. The offset needs its own sign test because -1 / 4 rounds to slot 0.
    if (counterBinding < 0 || counterOffset < 0 || slot >= kAtomicCounterSlotCountGLES ||
        record->counter == nullptr)
        return;
    record->counterBinding = counterBinding;
    record->counterOffset = counterOffset;
    DataBufferGLES& shared = AtomicCounters();
    const size_t slotOffset = size_t(slot) * 4;
    ComputeBufferGLES* owner = m_Compute.slotOwners[slot];
    if (owner != nullptr && owner != record)
    {
        // The other buffer's live count goes home before the slot is reused.
        m_Barriers.IssueNow(m_Layer, kBarrierAtomicCounter, owner->counterGeneration);
        owner->counter->CopyFrom(shared, slotOffset, 0, 4);
        // From here on the displaced buffer's own counter is the live copy again, which its next
        // bind and CopyComputeBufferCount will read.
        owner->atomicSlot = -1;
        m_Compute.slotOwners[slot] = nullptr;
    }
    // A buffer that already owns the slot has its count in place, so a queued barrier is enough.
    // Otherwise the count is copied in right now, from its previous slot or its own counter, and
    // the barrier must come before that copy.
    if (m_Compute.slotOwners[slot] != record)
    {
        m_Barriers.IssueNow(m_Layer, kBarrierAtomicCounter, record->counterGeneration);
        // The previous slot differs from the new one here, so the two 4-byte ranges do not
        // overlap, as GL requires for a copy within one buffer. Moving from slot 1 to slot 3
        // copies bytes 4-7 to 12-15.
        if (record->atomicSlot >= 0)
            shared.CopyFrom(shared, size_t(record->atomicSlot) * 4, slotOffset, 4);
        else
            shared.CopyFrom(*record->counter, 0, slotOffset, 4);
    }
    else
        m_Barriers.AddPending(kBarrierAtomicCounter, record->counterGeneration);
    // Freed only after the copy has read the count from it. This keeps slotOwners and atomicSlot
    // in step: a record owns at most one slot.
    if (record->atomicSlot >= 0 && record->atomicSlot != slot)
        m_Compute.slotOwners[record->atomicSlot] = nullptr;
    record->atomicSlot = slot;
    m_Compute.slotOwners[slot] = record;
    // Both copies are zeroed, so the count is 0 wherever it is read from next.
    if (resetCounter)
    {
        const uint32_t zero = 0;
        record->counter->Upload(0, 4, &zero);
        shared.Upload(slotOffset, 4, &zero);
    }
    record->counterGeneration = m_Barriers.GetCounter();
    m_Layer.BindAtomicCounterBuffer(counterBinding, shared.GetName());
}

// --- random-write targets ---

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // The unsigned cast turns a negative index into a huge value, so one comparison covers both
    // ends of the range.
    if (unsigned(index) >= unsigned(kRandomWriteTargetCountGLES))
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // An index holds either a texture or a buffer, never both, so setting one clears the other.
    m_Compute.randomWriteTextures[index] = texture;
    m_Compute.randomWriteBuffers[index] = 0;
    if (index > m_Compute.highestRandomWrite)
        m_Compute.highestRandomWrite = index;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (unsigned(index) >= unsigned(kRandomWriteTargetCountGLES))
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_Compute.randomWriteBuffers[index] = buffer;
    m_Compute.randomWriteTextures[index] = 0;
    if (index > m_Compute.highestRandomWrite)
        m_Compute.highestRandomWrite = index;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_Compute.highestRandomWrite; ++i)
    {
        m_Compute.randomWriteTextures[i] = 0;
        m_Compute.randomWriteBuffers[i] = 0;
    }
    // -1 means that no target is set; loops up to the highest index then run zero times.
    m_Compute.highestRandomWrite = -1;
}

void GfxDeviceGLES::BindRandomWriteImage(int unit, TextureID texture)
{
    const int format = GetGfxDeviceTextures().RenderTextureFormatOfTexture(texture);
    TextureRecordGLES* record = FindTextureRecord(texture);
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // A texture that is no render texture (or has no GL texture yet) has no
    // image format: it is refused like an unsupported format.
    if (format < 0 || format >= kRenderTextureFormatSlotCount || !caps.supportsRandomWriteFormat[format] ||
        record == nullptr || record->name == 0)
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    // The image is bound for reading and writing. The barrier is queued against the previous write
    // first, and only then does this use become the latest write.
    m_Barriers.AddPending(kBarrierShaderImageAccess, record->writeGeneration);
    record->writeGeneration = m_Barriers.NextWriteGeneration();
    const TranslationTablesGLES& tables = m_Layer.Tables();
    const uint32_t internalFormat =
        tables.GetFormatDesc(tables.FormatForRenderTextureFormat(format, false)).internalFormat;
    // Binds mip level 0 with all its layers.
    m_Layer.GL().glBindImageTexture(GLuint(unit), record->name, 0, GL_TRUE, 0, GL_READ_WRITE, internalFormat);
}

// A buffer target at index i takes its counter binding from entry i of the current program's
// reflected buffers, so it is skipped when no program parameters are set or the list is shorter.
// Passing true for the reset makes its counter start from 0 at each call.
void GfxDeviceGLES::BindRandomWriteTargetsForDraw()
{
    for (int i = 0; i <= m_Compute.highestRandomWrite; ++i)
    {
        if (m_Compute.randomWriteTextures[i] != 0)
            BindRandomWriteImage(i, m_Compute.randomWriteTextures[i]);
        else if (m_Compute.randomWriteBuffers[i] != 0 && m_CurrentParameters != nullptr &&
                 size_t(i) < m_CurrentParameters->GetBuffers().size())
        {
            const BufferParameter& parameter = m_CurrentParameters->GetBuffers()[i];
            BindComputeBufferGLES(m_Compute.randomWriteBuffers[i], i, parameter.counterBinding,
                                  parameter.counterOffset, true, kComputeBufferReadWrite);
        }
    }
}

// --- dispatches ---

void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& resources)
{
    if (!HasCompute())
        return;
    for (int i = 0; i < resources.textureCount; ++i)
    {
        const ComputeTextureBinding& binding = resources.textures[i];
        // Texture id 0 leaves the unit as it was, whereas an id without a record binds GL texture
        // 0 to it.
        if (binding.texture == 0)
            continue;
        const TextureRecordGLES* record = FindTextureRecord(binding.texture);
        if (record != nullptr)
            m_Barriers.AddPending(kBarrierTextureFetch, record->writeGeneration);
        BindTextureUnit(binding.unit, record != nullptr ? record->name : 0, binding.dimension,
                        binding.samplerKind);
    }
    for (int i = 0; i < resources.bufferCount; ++i)
    {
        const ComputeBufferBinding& binding = resources.buffers[i];
        BindComputeBufferGLES(binding.resource, int(binding.binding), binding.counterBinding,
                              binding.counterOffset, false, kComputeBufferRead);
    }
    // Outputs follow inputs because binding an output gives the buffer a new write generation. A
    // buffer used both ways must have its read compared with the earlier write, not with the one
    // this dispatch is about to make.
    for (int i = 0; i < resources.outputCount; ++i)
    {
        const ComputeBufferBinding& binding = resources.outputs[i];
        // The flag bit marks an image output; the remaining bits are the image unit. Without it
        // the value is a storage buffer binding.
        if ((binding.binding & kComputeImageBinding) != 0)
            BindRandomWriteImage(int(binding.binding & ~kComputeImageBinding), binding.resource);
        else
            BindComputeBufferGLES(binding.resource, int(binding.binding), binding.counterBinding,
                                  binding.counterOffset, false, kComputeBufferWrite);
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z)
{
    if (!HasCompute() || program == nullptr)
        return;
    UseDeviceProgram(program->name);
    // Barriers queued while resources were bound go out here, just ahead of the dispatch that
    // depends on them.
    m_Barriers.SetAllowed(MemoryBarriersGLES::kDispatchBarriers);
    m_Barriers.IssuePending(m_Layer);
    // What the dispatch set did not allow waits for the next draw, which
    // allows the draw set again.
    m_Barriers.SetAllowed(MemoryBarriersGLES::kDrawBarriers);
    m_Layer.GL().glDispatchCompute(GLuint(x), GLuint(y), GLuint(z));
}

void GfxDeviceGLES::DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                           uint32_t argsOffset)
{
    ComputeBufferGLES* record = HasCompute() ? FindComputeBufferRecord(argsBuffer) : nullptr;
    if (record == nullptr)
        return;
    // The arguments a kernel wrote are read as commands.
    m_Barriers.AddPending(kBarrierCommand, record->writeGeneration);
    m_Barriers.SetAllowed(MemoryBarriersGLES::kIndirectDrawBarriers);
    BeforeDrawCall();
    // GL takes the vertex and instance counts from this buffer and not from the CPU, so it has to
    // be bound before the draw.
    m_Layer.BindDrawIndirectBuffer(record->data->GetName());
    m_Layer.DrawArraysIndirect(type, argsOffset);
    // The GPU may read the arguments long after this call returns. SetComputeBufferData asks
    // IsInFlight before it reuses the storage.
    record->data->MarkUsed();
}

void GfxDeviceGLES::ReleaseComputeState()
{
    // Records are released in place and the map is cleared afterwards. Calling
    // DestroyComputeBuffer here would erase the entry the loop is standing on.
    for (auto& [id, record] : m_Compute.buffers)
    {
        record->data->Release();
        if (record->counter != nullptr)
            record->counter->Release();
        TavroDelete(record, kMemGfxDevice);
    }
    m_Compute.buffers.clear();
    for (auto& [id, buffer] : m_Compute.constantBuffers)
        buffer->Release();
    m_Compute.constantBuffers.clear();
    if (m_Compute.atomicCounters != nullptr)
        m_Compute.atomicCounters->Release();
    m_Compute.atomicCounters = nullptr;
    // The owners point at records deleted above, so a later bind must not find them.
    for (ComputeBufferGLES*& owner : m_Compute.slotOwners)
        owner = nullptr;
}
