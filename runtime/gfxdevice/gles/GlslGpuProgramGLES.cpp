/*
 * Builds a linked GL program from one text blob holding the sources of its stages, reflects its
 * parameters, and later decodes packed value buffers into GL state. Construction compiles, links,
 * reflects and then sizes the uniform cache, in that order, since each step needs the one before.
 * ApplyGLESValues reads the sections in a fixed order: loose uniforms, one section per constant
 * buffer, textures, then buffers. It returns the position after them, or null when the data
 * doesn't fit the parameters. Vector uniforms pass through a cache of the values last sent to this
 * program.
 */
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"

namespace
{
const char* ShaderNameOrUnknown(const GpuProgramCreateOutput& output)
{
    return output.shaderName != nullptr ? output.shaderName : "<unknown>";
}

// GL_GEOMETRY_INPUT_TYPE values and the topology draws must then use.
struct GeometryInputGLES
{
    GLint glType;
    int topology;
};
const GeometryInputGLES kGeometryInputs[] = {
    {GL_POINTS, kPrimitivePoints},
    {GL_LINES, kPrimitiveLines},
    {GL_LINE_STRIP, kPrimitiveLineStrip},
    {GL_TRIANGLES, kPrimitiveTriangles},
    {GL_TRIANGLE_STRIP, kPrimitiveTriangleStrip},
};

bool ContainsText(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A value of a constant-buffer section as the block holds it: vectors their
// components, 3x3 matrices three padded columns (std140), others the whole 4x4.
int BlockBytes(const ValueParameter& parameter)
{
    if (parameter.isMatrix == 0 && parameter.arraySize == 1)
        return int(parameter.columns) * 4;
    // The value buffer carries a full 4x4 for this case, and its first 48 bytes are already three
    // columns padded to four floats, so they can be copied without repacking.
    if (parameter.rows == 3 && parameter.columns == 3)
        return 48;
    return 64;
}
} // namespace

UniformValueCacheGLES::~UniformValueCacheGLES()
{
    if (m_Values != nullptr)
        TAVRO_FREE(kMemShader, m_Values);
}

// Sizes the table by the highest location of a single vector, with four 32-bit slots for each
// location. Locations 0, 2 and 5 give a count of 6 and 96 bytes, gaps included. With no such
// parameter the count is 0 and nothing is allocated. A second call drops the old table.
void UniformValueCacheGLES::Build(const GpuProgramParameters& parameters)
{
    int highest = -1;
    for (const ValueParameter& parameter : parameters.GetValues())
    {
        if (parameter.rows == 1 && parameter.arraySize == 1 && parameter.location > highest)
            highest = parameter.location;
    }
    if (m_Values != nullptr)
        TAVRO_FREE(kMemShader, m_Values);
    m_Values = nullptr;
    m_Count = highest + 1;
    if (m_Count == 0)
        return;
    m_Values = static_cast<uint32_t*>(TAVRO_MALLOC(kMemShader, size_t(m_Count) * 16));
    // All-ones bytes are a NaN pattern that ordinary values don't match, so the first Set for a
    // location reaches GL even when the value is zero.
    std::memset(m_Values, 0xFF, size_t(m_Count) * 16);
}

// Sends one vector uniform unless the same bytes went out last time. The program must already be
// in use, because glUniform calls write to the current program, and other code must not set these
// locations behind the cache's back.
void UniformValueCacheGLES::Set(const CallLayerGLES& layer, int location, int type, int components,
                                const float* value)
{
    // Reflection can yield a location of -1 for a uniform that is not active; such values are
    // dropped here, before they could index the table.
    if (components < 1 || components > 4 || location < 0)
        return;
    // A location past the table is still sent, just without caching.
    if (location < m_Count)
    {
        uint32_t* cached = m_Values + size_t(location) * 4;
        // The comparison is by bytes, so 0.0 and -0.0 count as different and cause a harmless
        // resend, while an unchanged NaN counts as equal. Only the components in use are compared
        // and stored.
        if (std::memcmp(cached, value, size_t(components) * 4) == 0)
            return;
        std::memcpy(cached, value, size_t(components) * 4);
    }
    const EntryPointsGLES& gl = layer.GL();
    if (type == kShaderParamFloat)
    {
        switch (components)
        {
        case 1:
            gl.glUniform1fv(location, 1, value);
            break;
        case 2:
            gl.glUniform2fv(location, 1, value);
            break;
        case 3:
            gl.glUniform3fv(location, 1, value);
            break;
        default:
            gl.glUniform4fv(location, 1, value);
            break;
        }
        return;
    }
    // Integer parameters arrive as floats in the value buffer and are cut toward zero: 2.9 becomes
    // 2 and -2.9 becomes -2. The cache holds the float form, so 2.1 after 2.9 is sent again though
    // the integer is the same.
    GLint integers[4] = {};
    for (int i = 0; i < components; ++i)
        integers[i] = GLint(std::trunc(value[i]));
    switch (components)
    {
    case 1:
        gl.glUniform1iv(location, 1, integers);
        break;
    case 2:
        gl.glUniform2iv(location, 1, integers);
        break;
    case 3:
        gl.glUniform3iv(location, 1, integers);
        break;
    default:
        gl.glUniform4iv(location, 1, integers);
        break;
    }
}

GlslGpuProgramGLES::GlslGpuProgramGLES(GfxDeviceGLES& device, const uint8_t* blob, size_t blobSize,
                                       GpuProgramCreateOutput& output)
    : m_Device(device)
{
    m_Stage = kStageLinked;
    // An empty blob leaves an object with no program, and nothing is put into the output.
    if (blob == nullptr || blobSize == 0)
        return;
    // Set ahead of the work and cleared at the very end, so each early return below leaves the
    // program marked unsupported.
    m_NotSupported = true;
    // The bindings and parameters are handed over through the output, and the destructor does not
    // free them. The bindings stay there even if compiling fails. The program keeps its own copy
    // of them on success.
    output.channelBindings = TavroNew<VertexChannelBindings>(kMemShader);
    std::string_view text(reinterpret_cast<const char*>(blob), blobSize);
    if (!CompileFromSource(text, *output.channelBindings))
    {
        ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n",
                      ShaderNameOrUnknown(output));
        return;
    }
    m_ChannelBindings = *output.channelBindings;
    output.parameters = TavroNew<GpuProgramParameters>(kMemShader);
    FillParameters(*output.parameters, output.usedPropertyNames);
    // The cache takes its size from reflected locations, so it has to follow FillParameters.
    m_UniformCache.Build(*output.parameters);
    // Using exactly the maximum is allowed: with 16 units, 16 textures pass and 17 do not. The
    // linked program stays alive until the destructor.
    if (int(output.parameters->GetTextures().size()) > GetGraphicsCapabilities().maxTextureUnits)
    {
        ConsolePrintf(
            "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
            ShaderNameOrUnknown(output));
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    CallLayerGLES& layer = m_Device.GetCallLayer();
    // CompileAndLink leaves the shader objects in m_Shaders on failure as well as success, so this
    // is where they are released.
    for (uint32_t& shader : m_Shaders)
        layer.DeleteShader(shader);
    layer.DeleteProgram(m_Program);
}

bool GlslGpuProgramGLES::CompileFromSource(std::string_view text, VertexChannelBindings& bindings)
{
    GlslStageSourcesGLES sources = SplitGlslProgramText(text);
    return CompileAndLink(sources.vertex, sources.fragment, sources.geometry, sources.hull, sources.domain,
                          bindings);
}

bool GlslGpuProgramGLES::CompileAndLink(std::string_view vertex, std::string_view fragment,
                                        std::string_view geometry, std::string_view hull,
                                        std::string_view domain, VertexChannelBindings& bindings)
{
    CallLayerGLES& layer = m_Device.GetCallLayer();
    const GraphicsCapsGLES& caps = layer.Caps().gles;
    if (!vertex.empty())
    {
        // This is a plain text search, so a longer name such as texture2DLod matches, and so does
        // a mention inside a comment. It fails before any shader object exists.
        if (!caps.hasVertexTextureFetch &&
            (ContainsText(vertex, "texture2D") || ContainsText(vertex, "tex2D")))
        {
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
            return false;
        }
        m_Shaders[kShaderStageVertex] =
            layer.CreateShader(kStageVertexGLES, FixVertexSource(caps, vertex).c_str());
    }
    if (!fragment.empty())
        m_Shaders[kShaderStageFragment] = CompileFragmentShaderGLES(layer, fragment);
    // Optional stages are compiled only where the device supports them; otherwise the handle stays
    // 0, and the check below passes over it.
    if (!geometry.empty() && caps.hasGeometryShaders)
        m_Shaders[kShaderStageGeometry] = layer.CreateShader(kStageGeometryGLES, GlslText(geometry).c_str());
    if (!hull.empty() && caps.hasTessellation)
        m_Shaders[kShaderStageHull] = layer.CreateShader(kStageTessControlGLES, GlslText(hull).c_str());
    if (!domain.empty() && caps.hasTessellation)
        m_Shaders[kShaderStageDomain] =
            layer.CreateShader(kStageTessEvaluationGLES, GlslText(domain).c_str());

    bool compiled = true;
    // The loop carries on after a failure so that each created shader is checked, not just the
    // first bad one.
    for (uint32_t& shader : m_Shaders)
    {
        if (shader != 0 && !layer.CheckShader(shader))
            compiled = false;
    }
    if (!compiled)
        return false;

    const uint32_t attached[5] = {m_Shaders[kShaderStageVertex], m_Shaders[kShaderStageHull],
                                  m_Shaders[kShaderStageDomain], m_Shaders[kShaderStageGeometry],
                                  m_Shaders[kShaderStageFragment]};
    m_Program = layer.CreateGraphicsProgram(attached);
    // GL applies attribute bindings at link time, so this must stand between creating the program
    // and linking it; bound later, they would have no effect until another link.
    BindVertexAttributeLocations(layer, vertex, bindings, m_Program);
    layer.LinkProgram(m_Program);
    if (!layer.CheckProgram(m_Program))
    {
        m_Program = 0;
        return false;
    }

    m_StagePresent[kShaderStageVertex] = true;
    m_StagePresent[kShaderStageFragment] = true;
    m_StagePresent[kShaderStageHull] = !hull.empty();
    m_StagePresent[kShaderStageDomain] = !domain.empty();
    m_StagePresent[kShaderStageGeometry] = !geometry.empty();
    const EntryPointsGLES& gl = layer.GL();
    // The patch size can be read only from a linked program. It is passed to UseProgramGLES along
    // with the program each time.
    if (m_StagePresent[kShaderStageHull])
        gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertices);
    if (m_StagePresent[kShaderStageGeometry])
    {
        GLint inputType = 0;
        gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &inputType);
        const GeometryInputGLES* found = nullptr;
        for (const GeometryInputGLES& entry : kGeometryInputs)
        {
            if (entry.glType == inputType)
                found = &entry;
        }
        // The table has no adjacency types, so a geometry shader taking GL_LINES_ADJACENCY, for
        // example, ends here. The program is deleted and its handle zeroed, so later calls see
        // that there is none.
        if (found == nullptr)
        {
            ReportMessage("GLSL shader program has a geometry shader with unsupported primitive input type",
                          0, "", __LINE__, 0x40001, 0);
            layer.DeleteProgram(m_Program);
            m_Program = 0;
            return false;
        }
        m_GeometryInputTopology = found->topology;
    }
    return true;
}

void GlslGpuProgramGLES::FillParameters(GpuProgramParameters& parameters, dynamic_array<int32_t>* usedNames)
{
    if (m_Program == 0)
        return;
    // Sampler units are set during reflection, on the program in use.
    m_Device.UseProgramGLES(m_Program, DrawsPatches(), m_PatchVertices);
    QueryGlslProgramParameters(m_Device.GetCallLayer(), m_Program, parameters, usedNames);
    // Blocks are registered under the name and size that ApplyGLESValues later uses to form its
    // key, so the two must stay in step.
    for (const ConstantBufferParameter& buffer : parameters.GetConstantBuffers())
        m_Device.RegisterConstantBuffer(buffer.name, buffer.size);
    parameters.PrepareForUse();
}

// Decodes one value buffer for this program. Each section is a run of entries, an index word
// followed by its payload, closed by kValueBufferTerminator. A null return means the buffer could
// not be followed to its end; values decoded before that point have already been applied.
const uint8_t* GlslGpuProgramGLES::ApplyGLESValues(const GpuProgramParameters& parameters,
                                                   const uint8_t* buffer, const uint8_t* end)
{
    if (m_Program == 0 || buffer == nullptr)
        return buffer;
    m_Device.UseProgramGLES(m_Program, DrawsPatches(), m_PatchVertices);
    // The parameters are const to the caller but may need refreshing after a change, and this has
    // to happen before their arrays are read.
    const_cast<GpuProgramParameters&>(parameters).PrepareForUseIfDirty();
    CallLayerGLES& layer = m_Device.GetCallLayer();
    const EntryPointsGLES& gl = layer.GL();
    ValueBufferReader reader(buffer, end);

    const dynamic_array<ValueParameter>& values = parameters.GetValues();
    uint32_t index = 0;
    while (reader.ReadWord(index) && index != kValueBufferTerminator)
    {
        // The payload length depends on the parameter, so an unknown index can't be skipped and
        // decoding has to stop.
        if (index >= values.size())
            return nullptr;
        const ValueParameter& parameter = values[index];
        if (parameter.isMatrix == 0 && parameter.arraySize == 1)
        {
            // A vector takes 16 bytes of payload whatever its width: a two-component value uses
            // the first 8, and the rest is padding.
            const uint8_t* bytes = reader.Take(16);
            if (bytes == nullptr)
                return nullptr;
            float value[4];
            std::memcpy(value, bytes, sizeof(value));
            m_UniformCache.Set(layer, parameter.location, parameter.type, parameter.columns, value);
            continue;
        }
        const uint8_t* bytes = reader.Take(64);
        if (bytes == nullptr)
            return nullptr;
        float matrix[16];
        std::memcpy(matrix, bytes, sizeof(matrix));
        if (parameter.rows == 3 && parameter.columns == 3)
        {
            // glUniformMatrix3fv wants nine packed floats, so the fourth entry of each column is
            // left out: elements 0, 1, 2, 4, 5, 6, 8, 9 and 10 are kept. Matrices bypass the
            // uniform cache and are sent each time.
            float upperLeft[9];
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    upperLeft[column * 3 + row] = matrix[column * 4 + row];
            gl.glUniformMatrix3fv(parameter.location, 1, GL_FALSE, upperLeft);
        }
        else
            gl.glUniformMatrix4fv(parameter.location, 1, GL_FALSE, matrix);
    }
    // The loop ends on the terminator or on a read past the end; this check tells the two apart.
    if (reader.Failed())
        return nullptr;

    // Each constant buffer's section goes into that block's shadow; the device
    // uploads the blocks that changed before the draw.
    for (const ConstantBufferParameter& block : parameters.GetConstantBuffers())
    {
        // Sections carry no block name and are matched by position, so the buffer must be written
        // in the order of this list, with a terminator even for a block that has no values.
        ConstantBufferKey key = MakeConstantBufferKey(block.name, block.size);
        while (reader.ReadWord(index) && index != kValueBufferTerminator)
        {
            if (index >= block.values.size())
                return nullptr;
            const ValueParameter& parameter = block.values[index];
            const uint8_t* bytes = reader.Take(parameter.isMatrix == 0 && parameter.arraySize == 1 ? 16 : 64);
            if (bytes == nullptr)
                return nullptr;
            int size = BlockBytes(parameter);
            if (size > 0)
                m_Device.WriteUniformBlock(key, block.bindIndex, parameter.location, bytes, size);
        }
        if (reader.Failed())
            return nullptr;
    }

    // Texture entries are decoded elsewhere, starting where this reader stopped, so a fresh reader
    // takes over from the position it returns.
    const uint8_t* position = ApplyTextureBindings(reader.Position(), end, m_Device, kShaderStageFragment);
    if (position == nullptr)
        return nullptr;
    ValueBufferReader buffers(position, end);
    uint32_t bufferValue = 0;
    const dynamic_array<BufferParameter>& bufferParameters = parameters.GetBuffers();
    while (buffers.ReadWord(index) && index != kValueBufferTerminator)
    {
        if (!buffers.ReadWord(bufferValue))
            return nullptr;
        // Both words of the entry have been read by now, so an empty or unknown one can be skipped
        // without losing the place, unlike in the value sections above.
        if (bufferValue == 0 || index >= bufferParameters.size())
            continue;
        const BufferParameter& parameter = bufferParameters[index];
        m_Device.BindComputeBufferGLES(ComputeBufferID(bufferValue), parameter.index,
                                       parameter.counterBinding, parameter.counterOffset, false,
                                       kComputeBufferRead);
    }
    return buffers.Failed() ? nullptr : buffers.Position();
}

// The renderer check must come before the cast to GfxDeviceGLES. Null means there is no GLES
// device; a shader that fails to compile still yields an object, marked unsupported.
GpuProgram* MakeGlslGpuProgramGLES(int32_t, const uint8_t* blob, size_t blobSize,
                                   GpuProgramCreateOutput& output)
{
    GfxDevice* device = GetRealGfxDevice();
    if (device == nullptr || !IsGLESRenderer(device->GetRenderer()))
        return nullptr;
    return TavroNew<GlslGpuProgramGLES>(kMemShader, *static_cast<GfxDeviceGLES*>(device), blob, blobSize,
                                        output);
}
