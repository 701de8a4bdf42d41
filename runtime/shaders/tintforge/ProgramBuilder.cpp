/*
 * Turns the parse tree's program blocks into runtime programs, one stage at a time. BuildProgram
 * walks the sub-programs, skips those the device cannot use and hands the rest to
 * CreateSubProgram, which makes a variant either from a compiled record in the shader's blob or
 * from the source's own code. A record is first read back into a parse-tree sub-program and then
 * sent through CreateSubProgram again, so both routes share one path for keywords, channels and
 * parameters. The caller's usedProperties list travels along with every parameter that is added.
 */
#include "runtime/shaders/tintforge/ProgramBuilder.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/persistence/blobs/ProgramBlob.h"
#include "runtime/persistence/blobs/ProgramParameters.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

namespace Tintforge
{
namespace
{
// The renderer kind whose variants carry no parameters of their own.
constexpr int kRendererWithoutParameters = 15;

const char* ShaderNameForMessages(ShaderObject* shader)
{
    return shader != nullptr ? shader->GetShaderName() : "<unknown shader>";
}

// The format must hold a single %s, which receives the shader's name. A null shader is reported
// with instance ID 0 and a placeholder name, so callers need no check of their own.
void ReportProgramData(const char* format, ShaderObject* shader)
{
    ReportMessageFormat(kLogModeWarningWithPosition, shader != nullptr ? shader->GetShaderInstanceID() : 0,
                        __LINE__, format, ShaderNameForMessages(shader));
}

ShaderKeywordSet KeywordSetOf(const ParserSubProgram& source)
{
    ShaderKeywordSet set;
    for (const EngineString& name : source.keywords)
        set.Enable(ShaderKeywordMap::Create(name.c_str()));
    return set;
}

// Short shares the int kind, and a type not listed here is treated as float rather than refused.
int ParamTypeOf(int dataType)
{
    switch (dataType)
    {
    case kDataInt:
    case kDataShort:
        return kShaderParamInt;
    case kDataBool:
        return kShaderParamBool;
    default:
        return kShaderParamFloat; // float and half
    }
}

// Serves both the loose parameters of a variant and those inside a constant buffer.
// constantBufferIndex is -1 for the loose ones; otherwise it is the buffer's position in the
// sequence of AddConstantBuffer calls, which is not its bind index.
template <class Vectors, class Matrices>
void AddProgramParameters(GpuProgramParameters& parameters, const Matrices& matrices, const Vectors& vectors,
                          int constantBufferIndex, dynamic_array<int32_t>* usedProperties)
{
    for (const ParserVectorParameter& vector : vectors)
        parameters.AddValueParameter(vector.name.c_str(), vector.index, ParamTypeOf(vector.dataType),
                                     vector.components, constantBufferIndex, usedProperties);
    for (const ParserMatrixParameter& matrix : matrices)
        parameters.AddMatrixParameter(matrix.name.c_str(), matrix.index, matrix.rows, 4, constantBufferIndex,
                                      usedProperties);
}

// Appends to the outputs without clearing them. For example, a vector entry with index 0, w6 16
// and extra 3 becomes data type 0 at parameter index 16 with three components.
void CopyNumeric(const dynamic_array<ProgramParameters::NumericParameter*>& vectors,
                 const dynamic_array<ProgramParameters::NumericParameter*>& matrices,
                 ShaderVector<ParserVectorParameter>& vectorsOut,
                 ShaderVector<ParserMatrixParameter>& matricesOut)
{
    // The record reader keeps the data type in `index`, the parameter index
    // in `w6` and the component or row count in `extra`.
    for (const ProgramParameters::NumericParameter* p : vectors)
        vectorsOut.push_back(ParserVectorParameter{p->name, p->index, p->w6, p->extra});
    for (const ProgramParameters::NumericParameter* p : matrices)
        matricesOut.push_back(ParserMatrixParameter{p->name, p->index, p->w6, p->extra});
}
} // namespace

int32_t ReadCompiledSubProgramType(const uint8_t* begin, const uint8_t* end)
{
    return int32_t(GetProgramBlobFormat(begin, end));
}

// The checks that can refuse a record run before the result is allocated, so a refusal has only
// the record to destroy. After that point the function copies field by field and cannot return
// null.
ParserSubProgram* ReadCompiledSubProgram(const uint8_t* begin, const uint8_t* end)
{
    ProgramParameters* record = ParseProgramBlob(begin, end);
    if (record == nullptr)
        return nullptr;
    // A record binding a vertex input past the last slot is damaged: refuse it
    // whole rather than drop the binding and draw with the wrong inputs.
    for (const ProgramParameters::ChannelBinding& binding : record->m_ChannelBindings)
        if (binding.target >= uint32_t(ParserChannelBindings::kTargetCount))
        {
            DestroyProgramParameters(record);
            return nullptr;
        }

    ParserSubProgram* sub = TavroNew<ParserSubProgram>(kMemShader);
    sub->programType = int32_t(record->m_Format);
    // The length is passed explicitly because compiled code is binary and may contain zero bytes,
    // which would cut a plain C string short.
    sub->code.assign(reinterpret_cast<const char*>(record->m_Code.data()), size_t(record->m_Code.size()));
    // A record marks its keywords by index while the parse tree holds names. KeywordSetOf later
    // takes the names back through the same ShaderKeywordMap.
    for (int index = 0; index < kMaxShaderKeywords; ++index)
        if (record->HasKeyword(index))
            sub->keywords.emplace_back(ShaderKeywordMap::GetName(index));
    for (const ProgramParameters::ChannelBinding& binding : record->m_ChannelBindings)
        sub->channels.Bind(int(binding.source), int(binding.target), false, nullptr);
    // Merged with OR so that whatever the mask holds after the Bind calls above is kept.
    sub->channels.sourceMask |= record->m_Flags;
    CopyNumeric(record->m_VectorParams, record->m_MatrixParams, sub->vectors, sub->matrices);
    for (const ProgramParameters::ConstantBuffer* buffer : record->m_ConstantBuffers)
    {
        // The buffer is appended empty and then filled in place. The reference is taken anew in
        // each round because the next emplace_back may move the elements.
        sub->constantBuffers.emplace_back();
        ParserConstantBuffer& out = sub->constantBuffers.back();
        out.name = buffer->name;
        out.size = buffer->size;
        CopyNumeric(buffer->vectorParams, buffer->matrixParams, out.vectors, out.matrices);
    }
    for (const ProgramParameters::Texture* texture : record->m_Textures)
        sub->textures.push_back(
            ParserTextureParameter{texture->name, texture->index, texture->samplerIndex, texture->dimension});
    // Kind-1 resources of a record are its constant-buffer bindings.
    for (const ProgramParameters::Sampler* binding : record->m_Samplers)
        sub->constantBufferBindings.push_back(ParserConstantBufferBinding{binding->name, binding->index});
    for (const ProgramParameters::Buffer* buffer : record->m_Buffers)
        sub->buffers.push_back(ParserBufferParameter{buffer->name, buffer->index});
    DestroyProgramParameters(record);
    return sub;
}

bool CheckProgramTypeSupported(int32_t programType, ShaderObject*)
{
    return IsGpuProgramTypeUnsupported(programType) == 0;
}

// Null means that the program type is unsupported, either the record's or the source's own. Blob
// data that is absent or unreadable is not such a case: it is reported, and the variant is then
// made from the type and code held in `source`.
SubProgram* CreateSubProgram(const ParserSubProgram& source, int rendererKind,
                             dynamic_array<int32_t>* usedProperties, ShaderObject* shader)
{
    // An index of -1 marks a sub-program without a blob entry, which goes straight to its own
    // code.
    if (source.gpuProgramIndex != -1)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (shader != nullptr && shader->GetSubProgramData(source.gpuProgramIndex, data, size))
        {
            int32_t type = ReadCompiledSubProgramType(data, data + size);
            // Type 0 means that the data does not start as a record, so it is not judged as
            // unsupported here; it goes on to the reader, whose failure is reported below. An
            // unsupported type returns without a message.
            if (type != 0 && !CheckProgramTypeSupported(type, shader))
                return nullptr;
            if (ParserSubProgram* record = ReadCompiledSubProgram(data, data + size))
            {
                // The parsed record is only a temporary source for the runtime variant. It is
                // deleted whether or not a variant came out of it.
                SubProgram* made = CreateSubProgram(*record, rendererKind, usedProperties, shader);
                DeleteShaderObject(record);
                return made;
            }
            ReportProgramData("Failed to load GpuProgram from binary shader data in '%s'.", shader);
        }
        else
            ReportProgramData("Failed to find expected binary shader data in '%s'.", shader);
    }
    if (!CheckProgramTypeSupported(source.programType, shader))
        return nullptr;

    SubProgram* sub = TavroNew<SubProgram>(kMemShader, source.programType,
                                           reinterpret_cast<const uint8_t*>(source.code.data()),
                                           size_t(source.code.size()), usedProperties);
    sub->keywords = KeywordSetOf(source);
    sub->shaderName = CurrentShaderName();
    // For this renderer kind the variant keeps its type, code, keywords and shader name; channels
    // and parameters stay as construction left them.
    if (rendererKind == kRendererWithoutParameters)
        return sub;

    // Channels that the variant already has after construction take precedence over those of the
    // source.
    if (!sub->hasChannels)
    {
        for (int target = 0; target < ParserChannelBindings::kTargetCount; ++target)
            sub->channels.sourceForTarget[target] = int8_t(source.channels.source[target]);
        sub->channels.targetMask = source.channels.targetMask;
        sub->channels.sourceMask = ChannelMask(source.channels.sourceMask);
        // A variant that declares no vertex input still gets source 0 bound to target 0.
        if (sub->channels.targetMask == 0)
            sub->channels.Bind(0, 0);
        sub->hasChannels = true;
    }

    GpuProgramParameters& parameters = *sub->parameters;
    AddProgramParameters(parameters, source.matrices, source.vectors, -1, usedProperties);
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    int bufferIndex = 0;
    for (const ParserConstantBuffer& buffer : source.constantBuffers)
    {
        int32_t name = -1;
        FastPropertyName::Init(name, buffer.name.c_str());
        // Rounds up to a multiple of 16 bytes: 20 gives 35 & ~15 = 32, and 32 gives 47 & ~15 = 32.
        // The device and the parameter block receive the same rounded size.
        int32_t size = (buffer.size + 15) & ~15;
        // Stays -1 when no binding carries the buffer's name. If several do, the first one wins.
        int32_t bindIndex = -1;
        for (const ParserConstantBufferBinding& binding : source.constantBufferBindings)
            if (binding.name == buffer.name)
            {
                bindIndex = binding.index;
                break;
            }
        if (device != nullptr)
            device->RegisterConstantBuffer(name, size);
        parameters.AddConstantBuffer(buffer.name.c_str(), size, bindIndex);
        AddProgramParameters(parameters, buffer.matrices, buffer.vectors, bufferIndex, usedProperties);
        ++bufferIndex;
    }
    // Placed after the last numeric parameter and before textures and buffers, so a new vector or
    // matrix parameter belongs above this call.
    parameters.PrepareForUse();
    for (const ParserTextureParameter& texture : source.textures)
        parameters.AddTextureParameter(texture.name.c_str(), texture.index, texture.samplerIndex,
                                       texture.dimension, usedProperties);
    for (const ParserBufferParameter& buffer : source.buffers)
        parameters.AddBufferParameter(buffer.index, buffer.name.c_str(), usedProperties, -1, -1);
    return sub;
}

// A program is returned even when every sub-program was skipped, so callers must expect one
// without variants.
Program* BuildProgram(const ParserProgram& source, int stage, int32_t gpuProgramID, int rendererKind,
                      dynamic_array<int32_t>* usedProperties, ShaderObject* shader)
{
    Program* program = TavroNew<Program>(kMemShader, int(source.subPrograms.size()), stage);
    program->gpuProgramID = gpuProgramID;
    bool nativeShadows = GetGraphicsCapabilities().hasNativeShadowMaps;
    for (size_t i = 0; i < source.subPrograms.size(); ++i)
    {
        const ParserSubProgram& parserSub = *source.subPrograms[i];
        // Without native shadow maps, a variant that lists the native-shadow keyword is left out
        // while its siblings without the keyword stay. The null renderer keeps both kinds.
        if (rendererKind != kRendererNull && !nativeShadows)
        {
            bool native = false;
            for (const EngineString& keyword : parserSub.keywords)
                native = native || keyword == kBuiltinShaderKeywordNames[kKeywordShadowsNative];
            if (native)
                continue;
        }
        SubProgram* sub = CreateSubProgram(parserSub, rendererKind, usedProperties, shader);
        if (sub == nullptr)
            continue;
        // The index counts the source's sub-programs, skipped ones included. Variants at later
        // positions are added without having their GPU program created here.
        if (i == 0)
            sub->CreateGpuProgram();
        program->AddSubProgram(sub);
    }
    return program;
}
} // namespace Tintforge
