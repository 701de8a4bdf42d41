/*
 * Keeps a recorded run of command bytes and refreshes the shader values inside it when it is
 * called. While the client forwards, Call queues the list's address and freshly looked-up values,
 * and ReadPatchValues later copies those values into the recorded bytes; without forwarding,
 * PatchInPlace writes them there at once. Both routes walk the same five patch tables in the same
 * order, so writer and reader agree on sizes with no counts in the stream.
 */
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"

using namespace gfxstream;

namespace
{
// Bytes per value, indexed by the kind numbers of Table: float, vector, matrix, texture binding,
// buffer. CurrentValue writes exactly this many bytes for its kind, and the packed arrays in the
// stream use it as their stride.
constexpr size_t kValueSizes[5] = {4, 16, 64, 12, 4};

const dynamic_array<GpuProgramValuePatch>& Table(const GpuProgramValuePatches& patches, int kind)
{
    switch (kind)
    {
    case 0:
        return patches.floats;
    case 1:
        return patches.vectors;
    case 2:
        return patches.matrices;
    case 3:
        return patches.textures;
    default:
        return patches.buffers;
    }
}

// The current value of one patch, as it lies in a value buffer.
void CurrentValue(int kind, const GpuProgramValuePatch& patch, const ShaderPropertyLookup* sheet,
                  const BuiltinShaderParamValues& builtins, uint8_t* out)
{
    const int32_t name = int32_t(patch.name);
    uint32_t index = 0;
    switch (kind)
    {
    case 0:
    {
        float value = 0.0f;
        // A built-in name is answered from the built-in table alone: an index past its end gives 0
        // without a look in the sheet.
        if (FastPropertyName::IsBuiltinVector(name))
        {
            int builtin = FastPropertyName::BuiltinIndex(name);
            value = builtin < kBuiltinVectorCount ? builtins.vectors[builtin].x : 0.0f;
        }
        else if (sheet == nullptr || !sheet->FindFloat(name, value, index))
            value = 0.0f;
        std::memcpy(out, &value, 4);
        return;
    }
    case 1:
    {
        Vector4f value;
        if (FastPropertyName::IsBuiltinVector(name))
        {
            int builtin = FastPropertyName::BuiltinIndex(name);
            if (builtin < kBuiltinVectorCount)
                value = builtins.vectors[builtin];
        }
        else if (sheet == nullptr || !sheet->FindVector(name, value, index))
            value = Vector4f();
        std::memcpy(out, &value, 16);
        return;
    }
    case 2:
    {
        Matrix4x4f value = Matrix4x4f::identity;
        if (FastPropertyName::IsBuiltinMatrix(name))
        {
            int builtin = FastPropertyName::BuiltinIndex(name);
            if (builtin < kBuiltinMatrixCount)
                value = builtins.matrices[builtin];
        }
        else if (sheet == nullptr || !sheet->FindMatrix(name, value, index))
            value = Matrix4x4f::identity;
        std::memcpy(out, value.GetPtr(), 64);
        return;
    }
    case 3:
    {
        TextureID texture = 0;
        int32_t dimension = kTexDim2D;
        bool found = false;
        if (FastPropertyName::IsBuiltinTexture(name))
        {
            int builtin = FastPropertyName::BuiltinIndex(name);
            if (builtin < kBuiltinTextureCount)
            {
                texture = builtins.textures[builtin].texture;
                dimension = builtins.textures[builtin].dimension;
                found = true;
            }
        }
        else if (sheet != nullptr)
            found = sheet->FindTexture(name, texture, dimension, index);
        // Not found and found with id 0 differ: the first writes 12 zero bytes, patch indices
        // included, while the second keeps the patch's indices and binds the default texture of
        // the dimension.
        if (!found)
        {
            std::memset(out, 0, 12);
            return;
        }
        if (texture == 0)
            texture = GetDefaultTexture(dimension);
        TextureBinding binding{int32_t(patch.textureIndex), int32_t(patch.samplerIndex), texture};
        std::memcpy(out, &binding, 12);
        return;
    }
    default:
    {
        uint32_t value = 0;
        if (sheet == nullptr || !sheet->FindBuffer(name, value, index))
            value = 0;
        std::memcpy(out, &value, 4);
        return;
    }
    }
}

const ShaderPropertyLookup* LookupOf(const ShaderPropertySheet* properties)
{
    return properties != nullptr ? GetPropertySheetLookup(*properties) : nullptr;
}
} // namespace

// The held lists come over without an AddRef: the reference Call took when it pushed each entry is
// the one the destructor releases, so a list called twice during the recording is held and
// released twice.
ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size, const RecordingLevel& level)
    : m_Bytes(kMemGfxDevice), m_Held(kMemGfxDevice), m_ShadersSet(level.shadersSet),
      m_UserStencilBits(level.userStencilBits)
{
    m_Bytes.resize_uninitialized(size);
    // memcpy with a null source is undefined even for zero bytes, so an empty recording skips it.
    if (size > 0)
        std::memcpy(m_Bytes.data(), bytes, size);
    m_Patches.floats = level.patches.floats;
    m_Patches.vectors = level.patches.vectors;
    m_Patches.matrices = level.patches.matrices;
    m_Patches.textures = level.patches.textures;
    m_Patches.buffers = level.patches.buffers;
    std::memcpy(m_StageActive, level.stageActive, sizeof(m_StageActive));
    m_Held = level.heldLists;
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_Held)
        ThreadSharedObject::Release(list, kMemGfxDevice);
}

void ThreadedDisplayList::Call(const void* parameterValues)
{
    const auto* properties = static_cast<const ShaderPropertySheet*>(parameterValues);
    GfxDeviceClient* client = CurrentGfxDeviceClient();
    if (client == nullptr)
        return;
    if (client->IsForwarding())
    {
        // A call into the live stream holds its reference until the worker
        // has replayed it; a call recorded into another list holds it for
        // that list's life.
        AddRef();
        if (client->GetRecordingDepth() > 0)
            client->GetCurrentLevel().heldLists.push_back(this);
        // ReadPatchValues reads the values alone, so the id and the pointer must be consumed
        // before it runs.
        CommandStreamBuffer& stream = client->GetCurrentStream();
        WriteId(stream, kGfxCmd_CallDisplayList);
        WriteAligned<ThreadedDisplayList*>(stream, this);
        WritePatchValues(stream, properties);
        stream.PublishWritePosition();
    }
    else
    {
        // Has to come before the direct call, which is handed the list but no values.
        PatchInPlace(properties);
        if (GfxDeviceWorker* worker = client->GetWorker())
            worker->CallDisplayListDirect(this);
    }
    // The stage flags saved from the recording go back to the client if the list set shaders; the
    // stencil bits do so regardless.
    if (m_ShadersSet)
        client->RestoreLevelState(m_StageActive);
    client->SetUserStencilBits(int(m_UserStencilBits));
}

void ThreadedDisplayList::WritePatchValues(CommandStreamBuffer& stream, const ShaderPropertySheet* properties)
{
    const ShaderPropertyLookup* sheet = LookupOf(properties);
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    for (int kind = 0; kind < 5; ++kind)
    {
        const dynamic_array<GpuProgramValuePatch>& table = Table(m_Patches, kind);
        if (table.empty())
            continue;
        // One packed unit per non-empty table: 3 textures reserve 3 * 12 = 36 bytes, the last at
        // offset 24. The values are resolved now, so a later change to the sheet does not reach a
        // call already queued.
        auto* unit = static_cast<uint8_t*>(Reserve(stream, table.size() * kValueSizes[kind], false));
        for (uint64_t i = 0; i < table.size(); ++i)
            CurrentValue(kind, table[i], sheet, builtins, unit + i * kValueSizes[kind]);
    }
}

void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* properties)
{
    const ShaderPropertyLookup* sheet = LookupOf(properties);
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    // An entry that would run past the recording is skipped: a matrix at offset 100 needs 164
    // bytes.
    for (int kind = 0; kind < 5; ++kind)
        for (const GpuProgramValuePatch& patch : Table(m_Patches, kind))
            if (patch.offset + kValueSizes[kind] <= m_Bytes.size())
                CurrentValue(kind, patch, sheet, builtins, m_Bytes.data() + patch.offset);
}

void ThreadedDisplayList::ReadPatchValues(CommandStreamBuffer& stream)
{
    for (int kind = 0; kind < 5; ++kind)
    {
        const dynamic_array<GpuProgramValuePatch>& table = Table(m_Patches, kind);
        if (table.empty())
            continue;
        // The whole unit is taken before the bounds checks, so a skipped entry still leaves the
        // stream at the next table. The copy overwrites the previous call's values, so the bytes
        // have to be replayed before the next queued call is read.
        const auto* unit = static_cast<const uint8_t*>(Take(stream, table.size() * kValueSizes[kind], false));
        for (uint64_t i = 0; i < table.size(); ++i)
            if (table[i].offset + kValueSizes[kind] <= m_Bytes.size())
                std::memcpy(m_Bytes.data() + table[i].offset, unit + i * kValueSizes[kind],
                            kValueSizes[kind]);
    }
}
