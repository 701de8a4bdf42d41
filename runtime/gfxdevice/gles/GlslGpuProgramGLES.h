#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/VertexChannels.h"

class CallLayerGLES;
class GfxDeviceGLES;
class GpuProgramParameters;

// For every uniform location the four words last set, so that unchanged values
// cost a comparison instead of a GL call. Values compare bit for bit: 0.0 and
// -0.0 differ.
class UniformValueCacheGLES
{
public:
    UniformValueCacheGLES() = default;
    ~UniformValueCacheGLES();
    UniformValueCacheGLES(const UniformValueCacheGLES&) = delete;
    UniformValueCacheGLES& operator=(const UniformValueCacheGLES&) = delete;

    // Locations 0 .. highest of the plain scalar and vector uniforms.
    void Build(const GpuProgramParameters& parameters);
    // Sets components (1..4) floats at location: glUniform{n}fv for floats,
    // truncated to integers and glUniform{n}iv for every other type.
    void Set(const CallLayerGLES& layer, int location, int type, int components, const float* value);
    int GetCount() const { return m_Count; }

private:
    uint32_t* m_Values = nullptr; // four words per location
    int m_Count = 0;
};

// The GPU program of the OpenGL ES device: one GLSL text holding every stage,
// compiled and linked into one GL program that serves them all.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Compiles, links and reflects the program text; a failure leaves a
    // program that is not supported.
    GlslGpuProgramGLES(GfxDeviceGLES& device, const uint8_t* blob, size_t blobSize,
                       GpuProgramCreateOutput& output);
    ~GlslGpuProgramGLES() override;

    // The device applies GLSL values through ApplyGLESValues.
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
    // Sets the uniforms of the value section, writes each constant-buffer
    // section into its uniform block, binds the textures and buffers. end
    // bounds the reading (null: the buffer is the device's own, unbounded).
    const uint8_t* ApplyGLESValues(const GpuProgramParameters& parameters, const uint8_t* buffer,
                                   const uint8_t* end);

    uint32_t GetProgramName() const { return m_Program; }
    bool HasStage(int stage) const
    {
        return stage >= 0 && stage < kShaderStageCount && m_StagePresent[stage];
    }
    bool DrawsPatches() const
    {
        return m_StagePresent[kShaderStageHull] || m_StagePresent[kShaderStageDomain];
    }
    int GetPatchVertices() const { return m_PatchVertices; }
    // The topology draws must use when a geometry stage is present.
    int GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    const VertexChannelBindings& GetChannelBindings() const { return m_ChannelBindings; }
    const UniformValueCacheGLES& GetUniformCache() const { return m_UniformCache; }

private:
    bool CompileFromSource(std::string_view text, VertexChannelBindings& bindings);
    bool CompileAndLink(std::string_view vertex, std::string_view fragment, std::string_view geometry,
                        std::string_view hull, std::string_view domain, VertexChannelBindings& bindings);
    void FillParameters(GpuProgramParameters& parameters, dynamic_array<int32_t>* usedNames);

    GfxDeviceGLES& m_Device;
    UniformValueCacheGLES m_UniformCache;
    uint32_t m_Shaders[kShaderStageCount] = {};
    bool m_StagePresent[kShaderStageCount] = {};
    uint32_t m_Program = 0;
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertices = 0;
    // Which mesh channel feeds which input: what the draws bind.
    VertexChannelBindings m_ChannelBindings;
};

// The maker CreateGpuProgram uses for GLSL types on the OpenGL ES device.
GpuProgram* MakeGlslGpuProgramGLES(int32_t type, const uint8_t* blob, size_t blobSize,
                                   GpuProgramCreateOutput& output);

// Reflection of a linked program into its parameters: uniform blocks, atomic
// counters, uniforms (sampler units assigned in order), storage blocks.
void QueryGlslProgramParameters(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& parameters,
                                dynamic_array<int32_t>* usedNames);
// The engine name of a GLSL built-in uniform ("_glesLightSource[2].position"
// ...), or of an "hlslcc_zcmp" sampler; empty when none.
std::string_view MapBuiltinUniformName(std::string_view glslName);
// Whether a uniform is an array (a name ending in "[0]" or a size above 1),
// and whether its name ends in "[0]".
bool IsArrayUniformName(std::string_view name, int size, bool* endsWithZeroIndex);
