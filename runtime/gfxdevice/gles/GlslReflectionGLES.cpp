/*
 * Fills a GpuProgramParameters from a linked GL program by asking GL what is active in it.
 * QueryGlslProgramParameters first lists the uniform blocks and atomic counter buffers, because
 * the uniforms visited next refer to both by index. The uniform loop looks each type up in
 * kUniformTypes and passes values and matrices to their helpers, while samplers, images and
 * counters are handled in place. Counters are only collected there, and are joined by name to the
 * storage blocks in the last step. Sampler units are written with glUniform1i, which acts on the
 * program in use, so the queried program must be current.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"

namespace
{
// Counts the terminating zero, so a name keeps at most 1023 characters and GL cuts a longer one.
constexpr int kNameBufferSize = 1024;
// Largest element count recorded for one uniform array: indices run from 0 to 98.
constexpr int kMaxArrayElements = 99;

struct BuiltinUniformName
{
    const char* glsl;
    const char* engine;
};
// Names are compared whole, so row order does not matter: gl_ModelViewMatrix cannot catch
// gl_ModelViewMatrixTranspose.
const BuiltinUniformName kGlslBuiltinUniformNames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "tavro_LightColor0"},
    {"_glesLightSource[1].diffuse", "tavro_LightColor1"},
    {"_glesLightSource[2].diffuse", "tavro_LightColor2"},
    {"_glesLightSource[3].diffuse", "tavro_LightColor3"},
    {"_glesLightSource[0].position", "tavro_LightPosition0"},
    {"_glesLightSource[1].position", "tavro_LightPosition1"},
    {"_glesLightSource[2].position", "tavro_LightPosition2"},
    {"_glesLightSource[3].position", "tavro_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "tavro_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "tavro_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "tavro_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "tavro_SpotDirection3"},
    {"_glesLightSource[0].atten", "tavro_LightAtten0"},
    {"_glesLightSource[1].atten", "tavro_LightAtten1"},
    {"_glesLightSource[2].atten", "tavro_LightAtten2"},
    {"_glesLightSource[3].atten", "tavro_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
static_assert(sizeof(kGlslBuiltinUniformNames) / sizeof(kGlslBuiltinUniformNames[0]) == 22,
              "22 built-in uniform names");

// Selects the branch of the switch in QueryGlslProgramParameters, and with it the parameter list a
// uniform ends up in.
enum class UniformKind
{
    Value,
    Matrix,
    Texture,
    Image,
    AtomicCounter,
};

// What a GL uniform type becomes: a value (component type, columns), a
// matrix (rows = columns), a texture (dimension), an image or a counter.
struct UniformTypeGLES
{
    GLenum type;
    UniformKind kind;
    // Read for the Value kind only; the matrix helper is given just the order.
    int valueType;
    int size; // columns, matrix order or texture dimension
};
// A uniform whose type has no row here gets no parameter. Shadow and integer samplers share the
// dimension of the plain sampler, so that difference is lost in the recorded texture.
const UniformTypeGLES kUniformTypes[] = {
    {GL_FLOAT, UniformKind::Value, kShaderParamFloat, 1},
    {GL_FLOAT_VEC2, UniformKind::Value, kShaderParamFloat, 2},
    {GL_FLOAT_VEC3, UniformKind::Value, kShaderParamFloat, 3},
    {GL_FLOAT_VEC4, UniformKind::Value, kShaderParamFloat, 4},
    {GL_INT, UniformKind::Value, kShaderParamInt, 1},
    {GL_INT_VEC2, UniformKind::Value, kShaderParamInt, 2},
    {GL_INT_VEC3, UniformKind::Value, kShaderParamInt, 3},
    {GL_INT_VEC4, UniformKind::Value, kShaderParamInt, 4},
    {GL_UNSIGNED_INT, UniformKind::Value, kShaderParamUInt, 1},
    {GL_UNSIGNED_INT_VEC2, UniformKind::Value, kShaderParamUInt, 2},
    {GL_UNSIGNED_INT_VEC3, UniformKind::Value, kShaderParamUInt, 3},
    {GL_UNSIGNED_INT_VEC4, UniformKind::Value, kShaderParamUInt, 4},
    {GL_BOOL, UniformKind::Value, kShaderParamBool, 1},
    {GL_BOOL_VEC2, UniformKind::Value, kShaderParamBool, 2},
    {GL_BOOL_VEC3, UniformKind::Value, kShaderParamBool, 3},
    {GL_BOOL_VEC4, UniformKind::Value, kShaderParamBool, 4},
    {GL_FLOAT_MAT3, UniformKind::Matrix, kShaderParamFloat, 3},
    {GL_FLOAT_MAT4, UniformKind::Matrix, kShaderParamFloat, 4},
    {GL_SAMPLER_2D, UniformKind::Texture, 0, kTexDim2D},
    {GL_SAMPLER_2D_SHADOW, UniformKind::Texture, 0, kTexDim2D},
    {GL_INT_SAMPLER_2D, UniformKind::Texture, 0, kTexDim2D},
    {GL_UNSIGNED_INT_SAMPLER_2D, UniformKind::Texture, 0, kTexDim2D},
    {GL_SAMPLER_3D, UniformKind::Texture, 0, kTexDim3D},
    {GL_INT_SAMPLER_3D, UniformKind::Texture, 0, kTexDim3D},
    {GL_UNSIGNED_INT_SAMPLER_3D, UniformKind::Texture, 0, kTexDim3D},
    {GL_SAMPLER_CUBE, UniformKind::Texture, 0, kTexDimCube},
    {GL_SAMPLER_CUBE_SHADOW, UniformKind::Texture, 0, kTexDimCube},
    {GL_INT_SAMPLER_CUBE, UniformKind::Texture, 0, kTexDimCube},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, UniformKind::Texture, 0, kTexDimCube},
    {GL_IMAGE_2D, UniformKind::Image, 0, 0},
    {GL_IMAGE_3D, UniformKind::Image, 0, 0},
    {GL_IMAGE_CUBE, UniformKind::Image, 0, 0},
    {GL_IMAGE_2D_ARRAY, UniformKind::Image, 0, 0},
    {GL_INT_IMAGE_2D, UniformKind::Image, 0, 0},
    {GL_INT_IMAGE_3D, UniformKind::Image, 0, 0},
    {GL_INT_IMAGE_CUBE, UniformKind::Image, 0, 0},
    {GL_INT_IMAGE_2D_ARRAY, UniformKind::Image, 0, 0},
    {GL_UNSIGNED_INT_IMAGE_2D, UniformKind::Image, 0, 0},
    {GL_UNSIGNED_INT_IMAGE_3D, UniformKind::Image, 0, 0},
    {GL_UNSIGNED_INT_IMAGE_CUBE, UniformKind::Image, 0, 0},
    {GL_UNSIGNED_INT_IMAGE_2D_ARRAY, UniformKind::Image, 0, 0},
    {GL_UNSIGNED_INT_ATOMIC_COUNTER, UniformKind::AtomicCounter, 0, 0},
};

// Returns a pointer into the static table, or null for a type it does not list.
const UniformTypeGLES* FindUniformType(GLenum type)
{
    for (const UniformTypeGLES& entry : kUniformTypes)
    {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// substr shortens the prefix to what the text holds, so a text shorter than the prefix simply
// compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: without it the subtraction would wrap around for a short text
    // and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A name as GL returned it: at most the buffer, never past GL's length.
GlslText ReturnedName(const char* buffer, GLsizei length)
{
    if (length < 0)
        length = 0;
    // GL's length leaves out the terminating zero, so one less than the buffer is the most it can
    // have written.
    if (length > kNameBufferSize - 1)
        length = kNameBufferSize - 1;
    return GlslText(buffer, size_t(length));
}

// Builds both spellings of an array element. For base "_Arr" and element 2, bracketed gives
// "_Arr[2]", which GL understands, and plain gives "_Arr2", the name the parameter is recorded
// under.
GlslText ElementName(std::string_view base, int element, bool bracketed)
{
    char digits[24];
    std::snprintf(digits, sizeof(digits), bracketed ? "[%d]" : "%d", element);
    GlslText name(base);
    name.append(digits);
    return name;
}

// An atomic counter waiting for its storage block. The name has already lost its "_counter"
// ending, so it can be compared directly with the block's name; binding is -1 when the counter's
// buffer was not found.
struct CounterRecord
{
    GlslText name;
    int binding;
    int offset;
};
using CounterRecords = std::vector<CounterRecord, LabelAllocator<CounterRecord, kMemShader>>;

// One uniform being recorded.
struct UniformGLES
{
    // Used for single values and matrices, textures and images. Array elements are named from
    // glslName instead.
    GlslText engineName;
    GlslText glslName; // with "[0]" turned into "0"
    // Index in glslName of the "0" that replaced "[0]", or the full length if there was none.
    // Cutting glslName here gives the array's base name in both cases.
    size_t elementPosition;
    // The GL location, or the byte offset inside the buffer for block members and atomic counters,
    // which have no location.
    int location;
    int size;
    // Index of the uniform block, or for an atomic counter of its counter buffer; -1 for a plain
    // uniform.
    int block;
};

// Records an array as size + 1 parameters: the base name with 0 columns, standing for the whole
// array, then one per element. A vec4 "_Arr[0]" of size 3 becomes "_Arr", "_Arr0", "_Arr1" and
// "_Arr2".
void AddGlslValueParameters(const EntryPointsGLES& gl, GpuProgramParameters& parameters, int type,
                            uint32_t program, int columns, const UniformGLES& uniform,
                            dynamic_array<int32_t>* usedNames)
{
    if (uniform.size <= 1)
    {
        // A one-element array comes here too, and keeps its digit: "_Arr[0]" is recorded as
        // "_Arr0".
        parameters.AddValueParameter(uniform.engineName.c_str(), uniform.location, type, columns,
                                     uniform.block, usedNames);
        return;
    }
    GlslText base = uniform.glslName.substr(0, uniform.elementPosition);
    // Negative for an array inside a uniform block. That result decides below whether locations
    // are byte offsets or GL locations.
    GLint baseLocation = gl.glGetUniformLocation(program, base.c_str());
    parameters.AddValueParameter(base.c_str(), baseLocation >= 0 ? baseLocation : uniform.location, type, 0,
                                 uniform.block, usedNames);
    for (int k = 0; k < uniform.size; ++k)
    {
        // Block elements are taken to lie 16 bytes apart, the std140 array stride for scalars and
        // vectors alike: with the first at offset 32, element 2 is at 32 + 16 * 2 = 64. Outside a
        // block GL is asked for each element by its bracketed name.
        int location = baseLocation < 0
                           ? uniform.location + 16 * k
                           : gl.glGetUniformLocation(program, ElementName(base, k, true).c_str());
        parameters.AddValueParameter(ElementName(base, k, false).c_str(), location, type, columns,
                                     uniform.block, usedNames);
    }
}

// Unlike the value helper this adds no parameter for the array as a whole, only one per element.
void AddGlslMatrixParameters(const EntryPointsGLES& gl, GpuProgramParameters& parameters, uint32_t program,
                             int order, const UniformGLES& uniform, dynamic_array<int32_t>* usedNames)
{
    if (uniform.size < 2)
    {
        parameters.AddMatrixParameter(uniform.engineName.c_str(), uniform.location, order, order,
                                      uniform.block, usedNames);
        return;
    }
    // The base name serves both uses below: with brackets for the GL query, with a bare digit for
    // the recorded name.
    GlslText base = uniform.glslName.substr(0, uniform.elementPosition);
    for (int k = 0; k < uniform.size; ++k)
    {
        // Elements inside a block have no location of their own: they follow
        // the first at the matrix stride.
        int location = uniform.block >= 0
                           ? uniform.location + 16 * order * k
                           : gl.glGetUniformLocation(program, ElementName(base, k, true).c_str());
        parameters.AddMatrixParameter(ElementName(base, k, false).c_str(), location, order, order,
                                      uniform.block, usedNames);
    }
}

// Reads one integer property of a program resource. GL leaves the output alone when the call
// fails, so the result is then -1, which callers treat as not found.
GLint ResourceInteger(const EntryPointsGLES& gl, uint32_t program, GLenum interface, GLuint index,
                      GLenum property)
{
    GLint value = -1;
    gl.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}

void QueryUniformBlocks(const EntryPointsGLES& gl, uint32_t program, GpuProgramParameters& parameters)
{
    // Emptied first, so that reflecting into the same parameters again does not list the blocks
    // twice.
    parameters.GetConstantBuffers().clear();
    GLint blockCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    char name[kNameBufferSize];
    for (GLint i = 0; i < blockCount; ++i)
    {
        GLsizei length = 0;
        name[0] = '\0';
        gl.glGetActiveUniformBlockName(program, GLuint(i), kNameBufferSize, &length, name);
        GLint size = 0;
        gl.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        parameters.AddConstantBuffer(ReturnedName(name, length).c_str(), size, i);
        // Makes the GL binding point equal to the block index. The index GL reports for a block
        // member, the number recorded with the constant buffer and the binding point are thereby
        // one and the same.
        gl.glUniformBlockBinding(program, GLuint(i), GLuint(i));
    }
}

// The list position is GL's counter buffer index, which is how a counter uniform later finds its
// binding. A failed query therefore still adds its -1, to keep the later entries in place.
void QueryAtomicCounterBuffers(const EntryPointsGLES& gl, uint32_t program, GpuProgramParameters& parameters)
{
    dynamic_array<int32_t>& bindings = parameters.GetAtomicCounterBindings();
    bindings.clear();
    GLint count = 0;
    gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i)
        bindings.push_back(
            ResourceInteger(gl, program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), GL_BUFFER_BINDING));
}

void QueryStorageBlocks(const EntryPointsGLES& gl, uint32_t program, GpuProgramParameters& parameters,
                        dynamic_array<int32_t>* usedNames, CounterRecords& counters)
{
    struct Block
    {
        GlslText name;
        int counterBinding;
        int counterOffset;
    };
    // Keyed by binding, so the buffer parameters are added in ascending binding order whatever
    // order GL lists the blocks in. Of two blocks that report the same binding, the later one
    // stays.
    std::map<int, Block, std::less<int>, LabelAllocator<std::pair<const int, Block>, kMemShader>> byBinding;
    GLint count = 0;
    gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
    char buffer[kNameBufferSize];
    for (GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        buffer[0] = '\0';
        gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kNameBufferSize, &length,
                                    buffer);
        // -1 and 0 remain for a block without a counter.
        Block block{ReturnedName(buffer, length), -1, 0};
        int binding = ResourceInteger(gl, program, GL_SHADER_STORAGE_BLOCK, GLuint(i), GL_BUFFER_BINDING);
        for (auto counter = counters.begin(); counter != counters.end(); ++counter)
        {
            // The uniform "_Buf_counter" was stored as "_Buf", so it meets the storage block
            // "_Buf" here.
            if (counter->name == block.name)
            {
                block.counterBinding = counter->binding;
                block.counterOffset = counter->offset;
                // Erasing invalidates the iterator, so the loop has to end right after. It also
                // means that a counter is given to one block at most.
                counters.erase(counter);
                break;
            }
        }
        byBinding[binding] = block;
    }
    for (const auto& [binding, block] : byBinding)
        parameters.AddBufferParameter(binding, block.name.c_str(), usedNames, block.counterBinding,
                                      block.counterOffset);
    // A counter no storage block claims has no binding of its own, and the
    // buffer list is indexed by binding: it is left out.
}
} // namespace

std::string_view MapBuiltinUniformName(std::string_view glslName)
{
    for (const BuiltinUniformName& entry : kGlslBuiltinUniformNames)
    {
        if (glslName == entry.glsl)
            return entry.engine;
    }
    // The prefix is 11 characters long: "hlslcc_zcmp_ShadowMap" gives "_ShadowMap". The result
    // points into the argument and lives no longer than its text, whereas the table names are
    // static.
    if (StartsWith(glslName, "hlslcc_zcmp"))
        return glslName.substr(11);
    return std::string_view();
}

bool IsArrayUniformName(std::string_view name, int size, bool* endsWithZeroIndex)
{
    // At least four characters are required, so that something is left as base name once "[0]" is
    // cut off.
    bool zeroIndex = name.size() >= 4 && EndsWith(name, "[0]");
    if (endsWithZeroIndex != nullptr)
        *endsWithZeroIndex = zeroIndex;
    // A size above 1 is enough even without "[0]"; the caller then uses the whole name as the
    // base.
    return zeroIndex || size > 1;
}

void QueryGlslProgramParameters(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& parameters,
                                dynamic_array<int32_t>* usedNames)
{
    const EntryPointsGLES& gl = layer.GL();
    const GraphicsCapabilities& caps = layer.Caps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    const bool compute = caps.hasComputeShaders;
    if (uniformBuffers)
        QueryUniformBlocks(gl, program, parameters);
    if (compute)
        QueryAtomicCounterBuffers(gl, program, parameters);

    CounterRecords counters;
    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    char buffer[kNameBufferSize];
    for (GLint i = 0; i < uniformCount; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        buffer[0] = '\0';
        gl.glGetActiveUniform(program, GLuint(i), kNameBufferSize, &length, &size, &type, buffer);
        GlslText glslName = ReturnedName(buffer, length);
        // GLSL reserves this prefix for its own variables, so such uniforms get no parameter.
        if (StartsWith(glslName, "gl_"))
            continue;
        std::string_view mapped = MapBuiltinUniformName(glslName);

        UniformGLES uniform;
        uniform.block = -1;
        uniform.size = size;
        // Has to be asked with the name exactly as GL reported it, before "[0]" is rewritten
        // below.
        uniform.location = gl.glGetUniformLocation(program, glslName.c_str());
        // An active uniform without a location is a uniform block member or an atomic counter. Its
        // byte offset takes the place of the location; without uniform buffer support it stays at
        // -1.
        if (uniform.location == -1 && uniformBuffers)
        {
            GLuint index = GLuint(i);
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &uniform.location);
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &uniform.block);
            // Not in a uniform block either, which leaves an atomic counter: block then holds the
            // index of its counter buffer.
            if (uniform.block < 0 && compute)
                uniform.block =
                    ResourceInteger(gl, program, GL_UNIFORM, index, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }

        bool zeroIndex = false;
        // The default for names without an index, which makes the base name the whole name.
        uniform.elementPosition = glslName.size();
        if (IsArrayUniformName(glslName, size, &zeroIndex))
        {
            if (uniform.size > kMaxArrayElements)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                // Reported but not fatal: the first 99 elements are still recorded and the rest
                // get no parameter.
                uniform.size = kMaxArrayElements;
            }
            if (zeroIndex)
            {
                // "_Arr[0]", 7 characters, becomes "_Arr0", 5 characters, and elementPosition
                // becomes 4, the place of the digit.
                glslName.replace(glslName.size() - 3, 3, "0");
                uniform.elementPosition = glslName.size() - 1;
            }
        }
        uniform.engineName = mapped.empty() ? glslName : GlslText(mapped);
        uniform.glslName = glslName;

        const UniformTypeGLES* kind = FindUniformType(type);
        if (kind == nullptr)
            continue;
        switch (kind->kind)
        {
        case UniformKind::Value:
            AddGlslValueParameters(gl, parameters, kind->valueType, program, kind->size, uniform, usedNames);
            break;
        case UniformKind::Matrix:
            AddGlslMatrixParameters(gl, parameters, program, kind->size, uniform, usedNames);
            break;
        case UniformKind::Texture:
        {
            // The number of textures recorded so far is the next free unit, so the third sampler
            // gets unit 2. This relies on units being handed out nowhere else in the loop.
            int unit = int(parameters.GetTextures().size());
            gl.glUniform1i(uniform.location, unit);
            parameters.AddTextureParameter(uniform.engineName.c_str(), unit, -1, kind->size, usedNames);
            break;
        }
        case UniformKind::Image:
        {
            // OpenGL ES does not allow image units to be set through glUniform1i; they come from
            // the shader's layout, so the unit is read back instead of assigned.
            GLint unit = 0;
            gl.glGetUniformiv(program, uniform.location, &unit);
            parameters.AddImageParameter(uniform.engineName.c_str(), unit);
            break;
        }
        case UniformKind::AtomicCounter:
        {
            const dynamic_array<int32_t>& bindings = parameters.GetAtomicCounterBindings();
            // "_counter" has 8 characters and something must precede it, since the remainder is
            // the storage block's name. Counters named otherwise are dropped.
            if (!compute || !(glslName.size() > 8 && EndsWith(glslName, "_counter")))
                break;
            // The range check covers a counter whose buffer index was not found, which would
            // otherwise index the list with -1.
            int binding = uniform.block >= 0 && uint64_t(uniform.block) < bindings.size()
                              ? bindings[uniform.block]
                              : -1;
            // location holds the counter's byte offset in its buffer here, not a GL location.
            counters.push_back(
                CounterRecord{glslName.substr(0, glslName.size() - 8), binding, uniform.location});
            break;
        }
        }
    }
    // Has to follow the loop: the storage blocks take their counters from the list it filled.
    if (compute)
        QueryStorageBlocks(gl, program, parameters, usedNames, counters);
}
