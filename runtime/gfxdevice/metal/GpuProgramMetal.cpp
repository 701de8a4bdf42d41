// GPU programs from shading-language source, their constant upload into the
// ring and the built-in matrices.
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"

#include <cmath>
#include <cstring>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/color/HalfFloat.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
const char* const kEntryPoint = "xlatMtlMain";

HalfFloatTables g_HalfTables;

void PrintSource(const char* source, size_t length)
{
    std::string text(source, strnlen(source, length));
    PrintLongTextByLines(text.c_str(), 1000);
}

GfxDeviceMetal* CurrentMetalGfxDevice()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal
               ? static_cast<GfxDeviceMetal*>(device)
               : nullptr;
}

// Bytes of one prepared value: matrices (and arrays) 64, the rest 16.
size_t ValueBytes(const ValueParameter& parameter)
{
    return parameter.isMatrix != 0 || parameter.arraySize > 1 ? 64 : 16;
}

// A value buffer reader as the shared one (a null end reads unbounded, a read
// past the end fails), inline: it runs for every value of every draw.
class InlineValueReader
{
public:
    InlineValueReader(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end) {}

    const uint8_t* Take(size_t size)
    {
        if (m_Failed || (m_End != nullptr && size_t(m_End - m_Position) < size))
        {
            m_Failed = true;
            return nullptr;
        }
        const uint8_t* bytes = m_Position;
        m_Position += size;
        return bytes;
    }
    bool ReadWord(uint32_t& word)
    {
        const uint8_t* bytes = Take(sizeof(word));
        if (bytes == nullptr)
            return false;
        std::memcpy(&word, bytes, sizeof(word));
        return true;
    }
    const uint8_t* Position() const { return m_Position; }
    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Failed = false;
};

// Skips one value section of a prepared buffer; false when it runs short.
bool SkipSection(InlineValueReader& reader, const dynamic_array<ValueParameter>& list)
{
    uint32_t index = 0;
    while (reader.ReadWord(index) && index != kValueBufferTerminator)
        if (index >= list.size() || reader.Take(ValueBytes(list[index])) == nullptr)
            return false;
    return !reader.Failed();
}
} // namespace

MetalLibrary* CompileMetalLibrary(const char* source, size_t length)
{
    MetalError error;
    MetalLibrary* library = MetalDeviceNewLibraryWithSource(CurrentMetalDevice(), source, length, &error);
    if (library == nullptr || !error.localizedDescription.empty() || !error.localizedFailureReason.empty())
    {
        ConsolePrintf("%s\n%s\n\n",
                      error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
        if (source != nullptr)
            PrintSource(source, length);
    }
    return library;
}

GpuProgram* GpuProgramMetal::Create(int32_t type, const uint8_t* source, size_t length,
                                    GpuProgramCreateOutput& output)
{
    GpuProgramMetal* program = TavroNew<GpuProgramMetal>(kMemShader);
    const char* text = reinterpret_cast<const char*>(source);
    GfxDeviceMetal* device = CurrentMetalGfxDevice();
    if (device != nullptr && device->IsVerboseLogging())
    {
        ConsolePrintf("CreateFromTintforgeSource %p\n", static_cast<void*>(program));
        if (text != nullptr)
            PrintSource(text, length);
    }
    program->m_Stage = type == kGpuProgramTypeMetalVertex ? kShaderStageVertex : kShaderStageFragment;
    MetalLibrary* library = text != nullptr ? CompileMetalLibrary(text, length) : nullptr;
    if (library != nullptr)
    {
        program->m_Function = MetalLibraryNewFunctionWithName(library, kEntryPoint);
        if (program->m_Function == nullptr)
            ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", kEntryPoint);
    }
    MetalRelease(library);
    if (program->m_Function == nullptr)
        program->m_NotSupported = true;
    if (output.channelBindings != nullptr)
        program->SetBindings(*output.channelBindings);
    return program;
}

GpuProgramMetal::~GpuProgramMetal()
{
    MetalRelease(m_Function);
}

void WriteMetalConstant(uint8_t* dest, int type, bool matrix, int columns, const float* values)
{
    const int count = matrix ? 16 : std::clamp(columns, 1, 4);
    switch (type)
    {
    case 0:
        std::memcpy(dest, values, sizeof(float) * size_t(count));
        break;
    case 2:
        for (int i = 0; i < count; ++i)
            dest[i] = values[i] != 0.0f ? 1 : 0;
        break;
    case 3:
        if (!g_HalfTables.built)
            BuildHalfFloatTables(g_HalfTables);
        for (int i = 0; i < count; ++i)
        {
            const uint16_t half = FloatToHalf(g_HalfTables, values[i]);
            std::memcpy(dest + 2 * i, &half, 2);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i)
        {
            // Vectors keep the low bits of the truncated value; matrices go
            // through an unsigned conversion, so negatives become 0.
            const float v = values[i];
            uint16_t word;
            if (matrix)
                word = uint16_t(v <= 0.0f || std::isnan(v) ? 0u
                                : v >= 4294967295.0f       ? 0xFFFFFFFFu
                                                           : uint32_t(v));
            else
                word = uint16_t(int32_t(std::isnan(v) ? 0.0f : std::clamp(v, -2147483648.0f, 2147483520.0f)));
            std::memcpy(dest + 2 * i, &word, 2);
        }
        break;
    default:
        for (int i = 0; i < count; ++i)
        {
            const float v = values[i];
            const int32_t word = int32_t(std::isnan(v) ? 0.0f : std::clamp(v, -2147483648.0f, 2147483520.0f));
            std::memcpy(dest + 4 * i, &word, 4);
        }
        break;
    }
}

const uint8_t* GpuProgramMetal::ApplyValues(const GpuProgramParameters& parameters, const uint8_t* buffer,
                                            const uint8_t* end)
{
    GfxDeviceMetal* device = CurrentMetalGfxDevice();
    InlineValueReader reader(buffer, end);
    if (!SkipSection(reader, parameters.GetValues()))
        return reader.Position();
    const dynamic_array<ConstantBufferParameter>& constantBuffers = parameters.GetConstantBuffers();
    for (size_t b = 0; b < constantBuffers.size(); ++b)
    {
        const dynamic_array<ValueParameter>& list = constantBuffers[b].values;
        if (b != 0 || device == nullptr)
        {
            if (!SkipSection(reader, list))
                return reader.Position();
            continue;
        }
        uint8_t* constants = device->ConstantRing().StageConstants(m_Stage);
        const size_t space = size_t(constantBuffers[0].size);
        uint32_t index = 0;
        while (reader.ReadWord(index) && index != kValueBufferTerminator)
        {
            if (index >= list.size())
                return reader.Position();
            const ValueParameter& p = list[index];
            const bool wide = ValueBytes(p) == 64;
            const uint8_t* value = reader.Take(wide ? 64 : 16);
            if (value == nullptr)
                return reader.Position();
            const bool matrix = p.rows != 1;
            const int count = matrix ? 16 : std::clamp<int>(p.columns, 1, 4);
            const size_t bytes = size_t(count) * (p.type == 2 ? 1 : p.type == 3 || p.type == 4 ? 2 : 4);
            // A location outside the stage's reserved space writes nothing.
            if (p.location < 0 || size_t(p.location) + bytes > space)
                continue;
            uint8_t* dest = constants + p.location;
            // Floats go in as they are, in copies of fixed size.
            if (p.type == kShaderParamFloat && (wide || !matrix))
            {
                switch (count)
                {
                case 16:
                    std::memcpy(dest, value, 64);
                    break;
                case 4:
                    std::memcpy(dest, value, 16);
                    break;
                case 3:
                    std::memcpy(dest, value, 12);
                    break;
                case 2:
                    std::memcpy(dest, value, 8);
                    break;
                default:
                    std::memcpy(dest, value, 4);
                    break;
                }
                continue;
            }
            float components[16] = {};
            if (wide)
                std::memcpy(components, value, 64);
            else
                std::memcpy(components, value, 16);
            WriteMetalConstant(dest, p.type, matrix, p.columns, components);
        }
    }
    uint32_t count = 0;
    if (!reader.ReadWord(count))
        return reader.Position();
    const uint8_t* bindings = reader.Take(size_t(count) * sizeof(TextureBinding));
    if (bindings == nullptr)
        return reader.Position();
    if (count > 0 && device != nullptr)
    {
        dynamic_array<TextureBinding> list(kMemTempAlloc);
        list.resize_uninitialized(count);
        std::memcpy(list.data(), bindings, size_t(count) * sizeof(TextureBinding));
        device->SetTextures(ShaderStage(m_Stage), int(count), list.data());
    }
    uint32_t word = 0;
    while (reader.ReadWord(word) && word != kValueBufferTerminator)
        reader.Take(sizeof(uint32_t));
    return reader.Position();
}

// ---- the device's program and matrix slots ----

namespace
{
GpuProgram* MakeMetalProgram(int32_t type, const uint8_t* blob, size_t size, GpuProgramCreateOutput& output)
{
    return GpuProgramMetal::Create(type, blob, size, output);
}
} // namespace

void RegisterMetalGpuProgramMaker()
{
    SetMetalGpuProgramMaker(&MakeMetalProgram);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
        static_cast<GpuProgramMetal*>(program)->SetDebugName(name);
}

bool GfxDeviceMetal::IsShaderStageActive(ShaderStage stage) const
{
    return stage > 0 && stage < kShaderStageCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgramData(void* programData)
{
    GfxDevice::DestroySubProgramData(programData);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    TavroDelete(static_cast<GpuProgramMetal*>(program), kMemShader);
}

void GfxDeviceMetal::SetShaders(GpuProgram* const programs[kShaderStageCount],
                                const GpuProgramParameters* const parameters[kShaderStageCount],
                                const uint8_t* const parameterValues[kShaderStageCount])
{
    EnsureRenderPassMetal();
    m_ConstantRing.StartBlock();
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        m_Programs[stage] = static_cast<GpuProgramMetal*>(programs[stage]);
        m_Parameters[stage] = parameters[stage];
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr &&
            !m_Parameters[stage]->GetConstantBuffers().empty())
            m_ConstantRing.ReserveStage(stage, size_t(m_Parameters[stage]->GetConstantBuffers()[0].size));
    }
    m_ConstantRing.FinishReservation();
    for (int stage = 1; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr &&
            parameterValues[stage] != nullptr)
            // The prepared stream has no length of its own; its sections end
            // with terminators the reader stops at.
            m_Programs[stage]->ApplyValues(*m_Parameters[stage], parameterValues[stage], nullptr);
}

void GfxDeviceMetal::ApplyPropertySheetCopy(const ShaderPropertySheet& sheet)
{
    const ShaderPropertyLookup* lookup = GetPropertySheetLookup(sheet);
    if (lookup == nullptr)
        return;
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        dynamic_array<uint8_t> values(kMemTempAlloc);
        m_Parameters[stage]->PrepareSheetValues(*lookup, values);
        m_Programs[stage]->ApplyValues(*m_Parameters[stage], values.data(), values.data() + values.size());
    }
}

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    m_MatrixDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    m_MatrixDirty |= 3;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionPassedIn = matrix;
    GfxDevice::SetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    return GfxDevice::GetWorldViewMatrix();
}

void GfxDeviceMetal::BeforeDrawCall()
{
    const Matrix4x4f& worldView = GfxDevice::GetWorldViewMatrix();
    m_MatrixDirty = 0;
    EnsureRenderPassMetal();
    MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr)
            continue;
        if (const GpuProgramParameters* parameters = m_Parameters[stage])
        {
            const BuiltinMatrixParameter* records = parameters->GetBuiltinMatrices();
            uint8_t* constants = m_ConstantRing.StageConstants(stage);
            const size_t space = parameters->GetConstantBuffers().empty()
                                     ? 0
                                     : size_t(parameters->GetConstantBuffers()[0].size);
            for (int i = 0; i < kBuiltinPerObjectMatrixCount; ++i)
            {
                if (records[i].location < 0 || size_t(records[i].location) + 64 > space)
                    continue;
                Matrix4x4f value;
                switch (i)
                {
                case 0:
                    value = m_ProjectionMatrix * worldView;
                    break;
                case 1:
                    value = worldView;
                    break;
                case 2:
                    value = m_WorldMatrix;
                    break;
                case 3:
                    InvertMatrixAffine(m_WorldMatrix, value); // all zeros when singular
                    break;
                case 4:
                    value = worldView;
                    value.Transpose();
                    break;
                default:
                    InvertMatrixAffine(worldView, value);
                    value.Transpose();
                    break;
                }
                std::memcpy(constants + records[i].location, value.GetPtr(), 64);
            }
        }
        m_ConstantRing.BindStage(stage, encoder);
    }
    m_ConstantRing.CommitBlock();
}
