/*
 * Wraps GL calls behind m_Cache, a record of what the context has bound and enabled. A typical
 * setter compares the request with the cache, returns early on a match, and otherwise updates the
 * cache and GL together, so GL state changed behind its back leaves the cache wrong. ResetState
 * has to run first on a context: it forces both sides to known values and then marks the cache
 * valid. Delete methods drop cached bindings of the dying object, since GL may hand the same name
 * out again. Changes to vertex input are also signalled through m_AttributeChanges and
 * m_VertexInputDirty, and the draw calls take their primitive mode partly from the cached program.
 */
#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/GLESShell.h"

// The state-cache wrappers: fixed-function state, draws, shaders and programs,
// framebuffers, render buffers, buffers and vertex arrays.

namespace
{
// BindElementArrayBuffer and DeleteBuffer OR this into m_VertexInputDirty when the cached index
// buffer changes, which raises bits 0, 1 and 2 together.
constexpr uint32_t kAllVertexInputDirty = 7;
} // namespace

// Brings GL and the cache to the same starting point without trusting either. Most steps go
// through the ordinary wrappers, which skip their early return while the cache is invalid; state
// with no wrapper here is sent to GL directly. The given framebuffer and vertex array are what the
// context falls back to.
void CallLayerGLES::ResetState(uint32_t defaultFramebuffer, uint32_t defaultVertexArray)
{
    const GraphicsCapabilities& caps = *m_Caps;
    const GraphicsCapsGLES& gles = caps.gles;

    m_Cache.context = GetGLESShell().GetCurrentContext();
    m_Cache.ownerThread = pthread_self();
    // Has to precede the wrapper calls below. With valid still true, Disable would find its bit
    // already clear in the zeroed enabledCaps and return without telling GL, leaving a capability
    // on.
    m_Cache.valid = false;
    ++m_AttributeChanges;
    m_Cache.enabledCaps = 0;

    Disable(kCapDepthTest);
    Disable(kCapBlend);
    Disable(kCapStencilTest);
    Disable(kCapPolygonOffsetFill);
    Disable(kCapScissorTest);
    if (gles.hasSRGBWriteControl)
        Disable(kCapFramebufferSRGB);
    Enable(kCapDither);
    if (IsDesktop() && caps.hasMultiSample)
        Enable(kCapMultisample);
    if (gles.hasSeamlessCubeMap)
        Enable(kCapTextureCubeMapSeamless);

    // GL_NEVER rejects no pixels while the depth test is off, but code that enables the test must
    // also choose a function. The depth mask starts closed too, and glClear obeys it, so depth
    // writes have to be opened before a depth clear has any effect.
    m_GL.glDepthFunc(GL_NEVER);
    m_GL.glDepthMask(GL_FALSE);
    m_GL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_GL.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    m_GL.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        m_GL.glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        m_GL.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    m_GL.glStencilMask(0xFF);
    // GL's stencil state no longer matches any description set before: forget
    // it, so that the next SetStencilState reaches GL even when unchanged.
    m_Cache.stencilState = nullptr;
    // SetStencilState does not look at m_Cache.valid, so these two sentinels, not the flag, are
    // what make its next call go through.
    m_Cache.stencilRef = kUnknownGLName;

    m_Cache.cullMode = kUnknownGLName;
    // Mode 2 culls back faces. Together with the clockwise front face set next, triangles that
    // wind counter-clockwise on screen are dropped.
    SetCullMode(2);
    m_GL.glFrontFace(GL_CW);
    if (gles.hasPolygonMode)
    {
        m_Cache.polygonMode = kUnknownGLName;
        SetPolygonMode(false);
    }

    // The whole array is marked unknown, while the loop below binds only the units in use. Entries
    // past that limit therefore stay unknown instead of claiming that sampler 0 is bound.
    for (uint32_t& sampler : m_Cache.sampler)
        sampler = kUnknownGLName;
    if (gles.hasSamplerObjects)
    {
        int units = std::min(caps.maxTextureUnits, kMaxTextureUnitsGLES);
        for (int unit = 0; unit < units; ++unit)
            BindSampler(unit, 0);
    }

    for (uint32_t& buffer : m_Cache.buffer)
        buffer = kUnknownGLName;
    // Writes the cache and GL directly instead of calling BindBuffer, because BindBuffer may
    // redirect a request to the generic target, and here each binding point itself has to be
    // emptied.
    auto unbind = [&](int target, GLenum glTarget)
    {
        m_Cache.buffer[target] = 0;
        m_GL.glBindBuffer(glTarget, 0);
    };
    unbind(kBufferTargetArray, GL_ARRAY_BUFFER);
    unbind(kBufferTargetElementArray, GL_ELEMENT_ARRAY_BUFFER);
    // The optional targets are guarded by their capability, since a context without the feature
    // rejects the enum with a GL error.
    if (gles.hasQueryBufferObject)
        unbind(kBufferTargetQuery, GL_QUERY_BUFFER);
    if (gles.hasIndirectParameters)
        unbind(kBufferTargetParameter, GL_PARAMETER_BUFFER);
    if (gles.hasDrawIndirect)
        unbind(kBufferTargetDrawIndirect, GL_DRAW_INDIRECT_BUFFER);
    if (gles.hasCopyBuffer)
    {
        unbind(kBufferTargetCopyRead, GL_COPY_READ_BUFFER);
        unbind(kBufferTargetCopyWrite, GL_COPY_WRITE_BUFFER);
    }

    if (gles.hasUniformBuffers)
    {
        for (int slot = 0; slot < gles.maxUniformBufferBindings; ++slot)
        {
            m_Cache.uniformBuffer[slot] = kUnknownGLName;
            BindUniformBuffer(slot, 0);
        }
    }
    m_Cache.patchVertices = kUnknownGLName;
    if (caps.hasGPUSkinning)
    {
        for (int slot = 0; slot < gles.maxTransformFeedbackBuffers; ++slot)
        {
            m_Cache.transformFeedbackBuffer[slot] = kUnknownGLName;
            BindTransformFeedbackBuffer(slot, 0);
        }
    }
    if (caps.hasComputeShaders)
    {
        for (int slot = 0; slot < gles.maxShaderStorageBufferBindings; ++slot)
        {
            m_Cache.storageBuffer[slot] = kUnknownGLName;
            BindShaderStorageBuffer(slot, 0);
        }
        for (int slot = 0; slot < gles.maxAtomicCounterBufferBindings; ++slot)
        {
            m_Cache.atomicCounterBuffer[slot] = kUnknownGLName;
            BindAtomicCounterBuffer(slot, 0);
        }
        unbind(kBufferTargetDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER);
    }

    m_Cache.program = 0;
    // Cleared along with the program, so that DrawMode goes back to using the caller's topology.
    m_Cache.programDrawsPatches = 0;
    m_GL.glUseProgram(0);

    m_Cache.activeTextureUnit = kUnknownGLName;
    // Counts down so that unit 0 is the last one visited.
    for (int unit = std::min(caps.maxTextureUnits, kMaxTextureUnitsGLES) - 1; unit >= 0; --unit)
    {
        m_Cache.texture[unit] = 0;
        BindTextureToUnit(unit, 0, kTexDim2D);
    }

    // Core ES 2.0 has no GL_UNPACK_ROW_LENGTH, so the call depends on the kind of context.
    if (IsDesktop() || (m_Level >= 2 && m_Level <= 4))
        m_GL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // An alignment of 1 means rows follow each other without padding. With GL's default of 4, a
    // row of three RGB8 pixels, 9 bytes, would be read or written as 12.
    m_GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // BindFramebuffer compares names without checking m_Cache.valid, so both entries must hold a
    // value that no real framebuffer has, or the two binds below could be skipped.
    m_Cache.framebuffer[0] = kUnknownGLName;
    m_Cache.framebuffer[1] = kUnknownGLName;
    BindFramebuffer(0, defaultFramebuffer);
    BindFramebuffer(1, 0);

    m_Cache.defaultVertexArray = defaultVertexArray;
    if (gles.bindsDefaultVertexArray)
    {
        m_Cache.vertexArray = kUnknownGLName;
        BindVertexArray(defaultVertexArray);
    }

    // Attribute enables belong to the bound vertex array, so this loop has to follow the bind
    // above; run earlier, it would change whichever array was bound before.
    for (int location = 0; location < gles.maxVertexAttributes; ++location)
        m_GL.glDisableVertexAttribArray(GLuint(location));
    m_Cache.enabledAttributes = 0;
    std::memset(m_Cache.attributes, 0, sizeof(m_Cache.attributes));

    // Set last: from here on the wrappers may trust the cache and skip redundant calls.
    m_Cache.valid = true;
}

void CallLayerGLES::Enable(int cap)
{
    // One bit per capability, so cap must lie between 0 and 63. The 64-bit operand matters:
    // shifting a 32-bit 1 by, say, 35 would be undefined.
    uint64_t bit = uint64_t(1) << cap;
    if (m_Cache.valid && (m_Cache.enabledCaps & bit) != 0)
        return;
    m_Cache.enabledCaps |= bit;
    m_GL.glEnable(TranslationTablesGLES::GetEnableCap(cap));
}

void CallLayerGLES::Disable(int cap)
{
    uint64_t bit = uint64_t(1) << cap;
    if (m_Cache.valid && (m_Cache.enabledCaps & bit) == 0)
        return;
    m_Cache.enabledCaps &= ~bit;
    m_GL.glDisable(TranslationTablesGLES::GetEnableCap(cap));
}

// Mode 0 turns culling off, 1 culls front faces and 2 culls back faces. The face is chosen before
// culling is enabled, and Enable drops the second call when culling is already on, so going from 1
// to 2 costs a single glCullFace.
void CallLayerGLES::SetCullMode(uint32_t mode)
{
    if (m_Cache.valid && m_Cache.cullMode == mode)
        return;
    m_Cache.cullMode = mode;
    switch (mode)
    {
    case 0:
        Disable(kCapCullFace);
        break;
    case 1:
        m_GL.glCullFace(GL_FRONT);
        Enable(kCapCullFace);
        break;
    case 2:
        m_GL.glCullFace(GL_BACK);
        Enable(kCapCullFace);
        break;
    default:
        break;
    }
}

// Does nothing without polygon mode support, which core ES lacks. The line-offset capability
// follows the mode, so that a depth offset can also act on lines while wireframe is on.
void CallLayerGLES::SetPolygonMode(bool wireframe)
{
    if (!m_Caps->gles.hasPolygonMode)
        return;
    uint32_t mode = wireframe ? 1 : 0;
    if (m_Cache.valid && m_Cache.polygonMode == mode)
        return;
    m_Cache.polygonMode = mode;
    if (wireframe)
        Enable(kCapPolygonOffsetLine);
    else
        Disable(kCapPolygonOffsetLine);
    m_GL.glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
}

// Skips the work when both the description's address and the reference value are unchanged. The
// contents are not compared, so a description must not be edited in place after being set: the
// same pointer with the same ref would never reach GL. A null state is ignored and the earlier one
// stays in force.
void CallLayerGLES::SetStencilState(const DepthStencilStateGLES* state, uint32_t ref)
{
    if (state == nullptr || (state == m_Cache.stencilState && ref == m_Cache.stencilRef))
        return;
    m_Cache.stencilState = state;
    m_Cache.stencilRef = ref;
    const StencilStateDesc& desc = state->sourceState;
    if (desc.enabled != 0)
        Enable(kCapStencilTest);
    else
        Disable(kCapStencilTest);
    if (m_Caps->hasStencil)
    {
        m_GL.glStencilFuncSeparate(GL_FRONT, state->frontFunction, GLint(ref), desc.readMask);
        m_GL.glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
        m_GL.glStencilFuncSeparate(GL_BACK, state->backFunction, GLint(ref), desc.readMask);
        m_GL.glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    }
    else
    {
        // The calls without a face argument apply to front and back alike, so on this path the
        // front settings serve both and the back ones go unused.
        m_GL.glStencilFunc(state->frontFunction, GLint(ref), desc.readMask);
        m_GL.glStencilOp(state->frontFail, state->frontDepthFail, state->frontPass);
    }
    m_GL.glStencilMask(desc.writeMask);
}

void CallLayerGLES::SetPatchVertices(uint32_t count)
{
    if (m_Cache.valid && m_Cache.patchVertices == count)
        return;
    m_Cache.patchVertices = count;
    // Contexts without tessellation have no such entry point; the count is still cached, so
    // repeated requests return early.
    if (m_GL.glPatchParameteri != nullptr)
        m_GL.glPatchParameteri(GL_PATCH_VERTICES, GLint(count));
}

// Sets clear values just for the buffers named in glBits, so color may be null when the color bit
// is absent. glClear obeys the scissor test and the color, depth and stencil write masks, which
// the caller must have set as wanted beforehand.
void CallLayerGLES::Clear(uint32_t glBits, const float color[4], float depth, int stencil)
{
    if (glBits == 0)
        return;
    if ((glBits & GL_COLOR_BUFFER_BIT) != 0)
        m_GL.glClearColor(color[0], color[1], color[2], color[3]);
    if ((glBits & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // ES takes the clear depth as a float; desktop GL traditionally takes a double, hence the
        // two entry points.
        if (m_Caps->gles.hasClearDepthf)
            m_GL.glClearDepthf(depth);
        else
            m_GL.glClearDepth(depth);
    }
    if ((glBits & GL_STENCIL_BUFFER_BIT) != 0)
        m_GL.glClearStencil(stencil);
    m_GL.glClear(glBits);
}

// Returns 0 when the entry point is missing, and also when GL rejects pname, since value is then
// left as initialized. Pass only names that yield a single integer: GL_VIEWPORT, for instance,
// writes four and would overrun value.
int CallLayerGLES::GetInteger(uint32_t pname) const
{
    GLint value = 0;
    if (m_GL.glGetIntegerv != nullptr)
        m_GL.glGetIntegerv(pname, &value);
    return value;
}

// Describes the framebuffer bound at the time of the call, so bind the one of interest first.
// Fields whose query is skipped for lack of support stay 0.
FramebufferBitsGLES CallLayerGLES::GetFramebufferBits() const
{
    FramebufferBitsGLES bits = {};
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    if (m_Caps->hasFramebufferColorRead)
        bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (m_Caps->hasMultiSample)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (m_Caps->gles.hasCoverageSample)
    {
        bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}

namespace
{
// A program with tessellation stages accepts nothing but patches, so the flag stored by UseProgram
// overrides the topology the caller passes. The program therefore has to be in use before the
// draw.
GLenum DrawMode(const StateCacheGLES& cache, int topology)
{
    return cache.programDrawsPatches != 0 ? GL_PATCHES : TranslationTablesGLES::GetTopology(topology);
}
} // namespace

// An instance count of 0 or 1 takes the plain call, so 0 still draws once; callers wanting nothing
// drawn must not call.
void CallLayerGLES::DrawArrays(int topology, int first, int count, int instances)
{
    GLenum mode = DrawMode(m_Cache, topology);
    if (instances > 1 && m_Caps->hasInstancing)
        m_GL.glDrawArraysInstanced(mode, first, count, instances);
    else
        m_GL.glDrawArrays(mode, first, count);
}

// Indices are 16-bit and come from the bound element array buffer. The offset counts bytes, not
// indices: to start at index 6, pass 12. baseVertex is added to each index by GL, and takes effect
// only where hasDrawBaseVertex is set.
void CallLayerGLES::DrawElements(int topology, size_t indexByteOffset, int count, int baseVertex,
                                 int instances)
{
    GLenum mode = DrawMode(m_Cache, topology);
    // With an element array buffer bound, GL reads this pointer argument as a byte offset into
    // that buffer.
    const void* indices = reinterpret_cast<const void*>(indexByteOffset);
    bool instanced = instances > 1 && m_Caps->hasInstancing;
    if (baseVertex != 0 && m_Caps->gles.hasDrawBaseVertex)
    {
        if (instanced)
            m_GL.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, instances,
                                                   baseVertex);
        else
            m_GL.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
        return;
    }
    if (instanced)
        m_GL.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    else
        m_GL.glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

// The capture buffers must already be bound through BindTransformFeedbackBuffer, and a program
// with recorded outputs must be in use. GL accepts only points, lines or triangles as the capture
// mode, and it has to agree with what the draw emits.
void CallLayerGLES::DrawCapture(int topology, int count)
{
    m_GL.glBeginTransformFeedback(TranslationTablesGLES::GetTopology(topology));
    DrawArrays(topology, 0, count, 1);
    m_GL.glEndTransformFeedback();
}

// The draw parameters come from the buffer last bound by BindDrawIndirectBuffer, with bufferOffset
// as the byte position of the record in it.
void CallLayerGLES::DrawArraysIndirect(int topology, size_t bufferOffset)
{
    m_GL.glDrawArraysIndirect(DrawMode(m_Cache, topology), reinterpret_cast<const void*>(bufferOffset));
}

// The source must end in a null character, since no length is passed. The compile result is not
// read here; CheckShader does that, and needs the returned name.
uint32_t CallLayerGLES::CreateShader(int stage, const char* source)
{
    GLuint shader = m_GL.glCreateShader(TranslationTablesGLES::GetShaderType(stage));
    m_GL.glShaderSource(shader, 1, &source, nullptr);
    m_GL.glCompileShader(shader);
    return shader;
}

// Reads the compile status, waiting for the driver if it is still compiling. On failure the shader
// is deleted and the caller's variable becomes kUnknownGLName, so a later DeleteShader on it does
// nothing.
bool CallLayerGLES::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    m_GL.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    m_GL.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0)
        ErrorString("GLSL compilation failed, no infolog provided");
    else
    {
        GLint sourceLength = 0;
        m_GL.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength >= 1)
        {
            char* source = static_cast<char*>(TAVRO_MALLOC(kMemTempAlloc, size_t(sourceLength) + 1));
            GLsizei written = 0;
            m_GL.glGetShaderSource(shader, sourceLength + 1, &written, source);
            // Ends the text at the reported length, or makes it empty if that length is out of
            // range. For a sourceLength of 10 the block has 11 bytes, and indices 0 to 10 are
            // accepted.
            source[written >= 0 && written <= sourceLength ? written : 0] = '\0';
            GLint type = 0;
            m_GL.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            ConsolePrintf("-------- Shader compilation failed\n");
            PrintLongTextByLines(source, 1023);
            ConsolePrintf("-------- failed compiling:\n");
            uint32_t stage = TranslationTablesGLES::GetShaderStageFromType(uint32_t(type));
            PrintLongTextByLines(TranslationTablesGLES::GetShaderStageName(int(stage)), 1023);
            TAVRO_FREE(kMemTempAlloc, source);
        }
    }
    m_GL.glDeleteShader(shader);
    shader = kUnknownGLName;
    return false;
}

void CallLayerGLES::DeleteShader(uint32_t& shader)
{
    if (shader == 0 || shader == kUnknownGLName)
        return;
    m_GL.glDeleteShader(shader);
    shader = kUnknownGLName;
}

uint32_t CallLayerGLES::CreateProgram()
{
    return m_GL.glCreateProgram();
}

// Attaches the stages that exist, a 0 entry marking an absent one, and leaves linking to
// LinkProgram. The gap lets a caller set things that take effect only at link time, such as
// attribute locations.
uint32_t CallLayerGLES::CreateGraphicsProgram(const uint32_t shaders[5])
{
    GLuint program = m_GL.glCreateProgram();
    for (int stage = 0; stage < 5; ++stage)
    {
        if (shaders[stage] != 0)
            m_GL.glAttachShader(program, shaders[stage]);
    }
    return program;
}

// Links at once, unlike CreateGraphicsProgram, so the next step is CheckProgram.
uint32_t CallLayerGLES::CreateComputeProgram(uint32_t shader)
{
    GLuint program = m_GL.glCreateProgram();
    m_GL.glAttachShader(program, shader);
    m_GL.glLinkProgram(program);
    return program;
}

void CallLayerGLES::LinkProgram(uint32_t program)
{
    m_GL.glLinkProgram(program);
}

// On failure the driver's log is printed and the program goes through DeleteProgram, which also
// leaves kUnknownGLName in the caller's variable. The name must not be kept elsewhere after a
// false result.
bool CallLayerGLES::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    m_GL.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    m_GL.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        char* log = static_cast<char*>(TAVRO_MALLOC(kMemTempAlloc, size_t(logLength) + 1));
        GLsizei written = 0;
        m_GL.glGetProgramInfoLog(program, logLength + 1, &written, log);
        log[written >= 0 && written <= logLength ? written : 0] = '\0';
        ErrorFormat("-------- GLSL link error: %s\n\n", log);
        TAVRO_FREE(kMemTempAlloc, log);
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

void CallLayerGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kUnknownGLName)
        return;
    // GL puts off deleting a program while it is in use, so it is released first. Clearing the
    // cache also matters if GL reuses the name: UseProgram would otherwise take the new program
    // for the current one and return early.
    if (program == m_Cache.program)
    {
        m_Cache.program = 0;
        m_Cache.programDrawsPatches = 0;
        m_GL.glUseProgram(0);
    }
    m_GL.glDeleteProgram(program);
    program = kUnknownGLName;
}

// The patch flag is stored only when the program changes, so a given program has to be passed with
// the same drawsPatches value each time.
void CallLayerGLES::UseProgram(uint32_t program, bool drawsPatches)
{
    if (m_Cache.valid && m_Cache.program == program)
        return;
    m_Cache.program = program;
    m_Cache.programDrawsPatches = drawsPatches ? 1 : 0;
    m_GL.glUseProgram(program);
}

void CallLayerGLES::SetObjectLabel(int kind, uint32_t object, int length, const char* text)
{
    if (m_Caps->gles.hasDebugLabel && m_GL.glLabelObjectEXT != nullptr)
        m_GL.glLabelObjectEXT(m_Tables->GetLabelNamespace(kind), object, length, text);
}

// Without label support neither length nor text is written, so the caller should initialize both.
void CallLayerGLES::GetObjectLabel(int kind, uint32_t object, int bufferSize, int* length, char* text)
{
    if (m_Caps->gles.hasDebugLabel && m_GL.glGetObjectLabelEXT != nullptr)
        m_GL.glGetObjectLabelEXT(m_Tables->GetLabelNamespace(kind), object, bufferSize, length, text);
}

uint32_t CallLayerGLES::CreateFramebuffer()
{
    GLuint framebuffer = 0;
    m_GL.glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

// Target 0 is the draw binding and 1 the read binding. Where the table maps a target to
// GL_FRAMEBUFFER, GL changes both bindings with one call, so both cache entries have to follow.
void CallLayerGLES::BindFramebuffer(int target, uint32_t framebuffer)
{
    if (m_Cache.framebuffer[target] == framebuffer)
        return;
    GLenum glTarget = m_Tables->GetFramebufferTarget(target);
    if (glTarget == GL_FRAMEBUFFER)
    {
        m_Cache.framebuffer[0] = framebuffer;
        m_Cache.framebuffer[1] = framebuffer;
    }
    else
        m_Cache.framebuffer[target] = framebuffer;
    m_GL.glBindFramebuffer(glTarget, framebuffer);
}

// GL_FRAMEBUFFER means the draw binding in this query, so the framebuffer is bound to target 0 for
// the check and the earlier one is put back afterwards.
bool CallLayerGLES::CheckFramebufferStatus(uint32_t framebuffer)
{
    uint32_t previous = m_Cache.framebuffer[0];
    BindFramebuffer(0, framebuffer);
    GLenum status = m_GL.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    BindFramebuffer(0, previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// Wherever the framebuffer is bound, the replacement takes its place before the deletion, so the
// cache never keeps a dead name. Passing the framebuffer as its own replacement falls back to 0.
void CallLayerGLES::DeleteFramebuffer(uint32_t& framebuffer, uint32_t replacement)
{
    if (framebuffer == 0 || framebuffer == kUnknownGLName)
        return;
    if (replacement == framebuffer)
        replacement = 0;
    for (int target = 0; target < 2; ++target)
    {
        if (m_Cache.framebuffer[target] == framebuffer)
            BindFramebuffer(target, replacement);
    }
    m_GL.glDeleteFramebuffers(1, &framebuffer);
    framebuffer = kUnknownGLName;
}

void CallLayerGLES::SetDrawBuffers(int count, const uint32_t* buffers)
{
    // ES has no glDrawBuffer, so there even a single buffer goes through the array form. On
    // desktop a count of 0 changes nothing.
    if (count > 1 || IsES())
        m_GL.glDrawBuffers(count, buffers);
    else if (count == 1)
        m_GL.glDrawBuffer(buffers[0]);
}

// Copies rectangle s of source to rectangle d of destination, resolving samples if needed, and
// then restores the earlier bindings. The intermediate framebuffer is touched only when a
// multisampled source must also be scaled and the driver cannot do both at once.
void CallLayerGLES::BlitFramebuffer(uint32_t source, int readBuffer, uint32_t destination,
                                    uint32_t intermediate, const RectInt& s, const RectInt& d, int bufferKind)
{
    uint32_t previousRead = m_Cache.framebuffer[1];
    uint32_t previousDraw = m_Cache.framebuffer[0];
    // GL_SAMPLES is reported for the draw framebuffer, so the source is bound there for a moment
    // just to be asked.
    BindFramebuffer(0, source);
    int samples = GetInteger(GL_SAMPLES);
    if (m_Caps->gles.rebindsFramebuffersForBlit)
    {
        BindFramebuffer(1, previousRead);
        BindFramebuffer(0, previousDraw);
    }
    bool sameSize = s.width == d.width && s.height == d.height;
    // Equal sizes need no filtering. For a scaled copy, up to one sample gives GL_LINEAR, while
    // more samples select the scaled-resolve filter, which needs an extension. Going from 100x100
    // to 50x50 with 4 samples picks the latter; if hasBlitScaled is false, the two-step path below
    // uses its own filters instead.
    GLenum filter = sameSize ? GL_NEAREST : samples <= 1 ? GL_LINEAR : GL_SCALED_RESOLVE_FASTEST_EXT;
    GLbitfield mask = TranslationTablesGLES::GetBlitMask(bufferKind);
    // The read buffer is a property of the bound read framebuffer. It is therefore queried before
    // source is bound to target 1, and set again only after previousRead is back.
    GLint previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(1, source);
    // A readBuffer of 1 leaves the source's current selection alone. The default framebuffer, name
    // 0, has no color attachments, so GL_BACK is used for it.
    if (readBuffer != 1)
        m_GL.glReadBuffer(source == 0 ? GL_BACK : TranslationTablesGLES::GetColorBuffer(readBuffer));
    if (sameSize || samples <= 1 || m_Caps->gles.hasBlitScaled)
    {
        BindFramebuffer(0, destination);
        m_GL.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width,
                               d.y + d.height, mask, filter);
    }
    else
    {
        // A scaled resolve without driver support: resolve at size, then scale.
        BindFramebuffer(0, intermediate);
        // Both rectangles are s, because a plain multisample resolve may not scale. The
        // intermediate must reach the far corner of s: for s at (10, 0) sized 100x50, at least
        // 110x50.
        m_GL.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, s.x, s.y, s.x + s.width,
                               s.y + s.height, mask, GL_NEAREST);
        // The resolved, single-sampled copy now becomes the source, which makes linear scaling
        // allowed.
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        m_GL.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width,
                               d.y + d.height, mask, GL_LINEAR);
    }
    BindFramebuffer(1, previousRead);
    if (readBuffer != 1)
        m_GL.glReadBuffer(GLenum(previousReadBuffer));
    BindFramebuffer(0, previousDraw);
}

void CallLayerGLES::BlitFramebufferSimple(uint32_t source, int readBuffer, uint32_t destination, int width,
                                          int height, int bufferKind)
{
    if (!m_Caps->gles.hasBlitFramebuffer)
        return;
    RectInt rect{0, 0, width, height};
    // Passing 0 as intermediate is fine: the same rectangle serves as source and destination, so
    // the two-step path that would use it cannot be reached.
    BlitFramebuffer(source, readBuffer, destination, 0, rect, rect, bufferKind);
}

// The format goes through the table to get GL's internal format. A sample count above 1 falls back
// to single-sampled storage when multisampling is unsupported. The render buffer binding is not
// cached, so it is returned to 0 at the end.
uint32_t CallLayerGLES::CreateRenderbuffer(int samples, uint32_t format, int width, int height)
{
    GLuint renderbuffer = 0;
    m_GL.glGenRenderbuffers(1, &renderbuffer);
    m_GL.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GLenum internalFormat = m_Tables->GetFormatDesc(format).internalFormat;
    if (samples > 1 && m_Caps->hasMultiSample)
        m_GL.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        m_GL.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    m_GL.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void CallLayerGLES::DeleteRenderbuffer(uint32_t& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kUnknownGLName)
        return;
    m_GL.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_GL.glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = kUnknownGLName;
}

// Picks the binding point used for general buffer work: the buffer's own target, or one shared
// target for all buffers, depending on the driver capabilities.
uint32_t CallLayerGLES::GenericTarget(int target) const
{
    if (m_Caps->gles.bindsBuffersToTheirTarget)
        return uint32_t(target);
    return uint32_t(m_Caps->gles.genericBufferTarget);
}

// Returns the GL target that was really used, which can differ from the one asked for when
// GenericTarget redirects. Callers must pass the returned value to the GL call that follows, or
// they would act on another buffer. Targets outside the cached range are bound on each call.
uint32_t CallLayerGLES::BindBuffer(uint32_t buffer, int target)
{
    int used = int(GenericTarget(target));
    GLenum glTarget = m_Tables->GetBufferTarget(used);
    if (used >= 0 && used < kCachedBufferTargetCountGLES)
    {
        if (m_Cache.valid && m_Cache.buffer[used] == buffer)
            return glTarget;
        m_Cache.buffer[used] = buffer;
    }
    m_GL.glBindBuffer(glTarget, buffer);
    return glTarget;
}

// Goes straight to the index target, with no redirection, because indexed draws read that binding
// point. The dirty bits are raised since the vertex input setup has changed.
void CallLayerGLES::BindElementArrayBuffer(uint32_t buffer)
{
    if (m_Cache.valid && m_Cache.buffer[kBufferTargetElementArray] == buffer)
        return;
    m_Cache.buffer[kBufferTargetElementArray] = buffer;
    m_VertexInputDirty |= kAllVertexInputDirty;
    m_GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void CallLayerGLES::BindDrawIndirectBuffer(uint32_t buffer)
{
    if (m_Cache.valid && m_Cache.buffer[kBufferTargetDrawIndirect] == buffer)
        return;
    m_Cache.buffer[kBufferTargetDrawIndirect] = buffer;
    m_GL.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
}

namespace
{
// Shared by the four kinds of numbered slots. N is deduced from the cache array, so the range
// check fits whichever array is passed; a slot outside it is ignored without an error.
template <size_t N>
void BindIndexed(const EntryPointsGLES& gl, bool valid, uint32_t (&slots)[N], int slot, uint32_t buffer,
                 GLenum target)
{
    if (slot < 0 || size_t(slot) >= N || (valid && slots[slot] == buffer))
        return;
    slots[slot] = buffer;
    gl.glBindBufferBase(target, GLuint(slot), buffer);
}
} // namespace

void CallLayerGLES::BindUniformBuffer(int slot, uint32_t buffer)
{
    BindIndexed(m_GL, m_Cache.valid, m_Cache.uniformBuffer, slot, buffer, GL_UNIFORM_BUFFER);
}

void CallLayerGLES::BindTransformFeedbackBuffer(int slot, uint32_t buffer)
{
    BindIndexed(m_GL, m_Cache.valid, m_Cache.transformFeedbackBuffer, slot, buffer,
                GL_TRANSFORM_FEEDBACK_BUFFER);
}

void CallLayerGLES::BindShaderStorageBuffer(int slot, uint32_t buffer)
{
    BindIndexed(m_GL, m_Cache.valid, m_Cache.storageBuffer, slot, buffer, GL_SHADER_STORAGE_BUFFER);
}

void CallLayerGLES::BindAtomicCounterBuffer(int slot, uint32_t buffer)
{
    BindIndexed(m_GL, m_Cache.valid, m_Cache.atomicCounterBuffer, slot, buffer, GL_ATOMIC_COUNTER_BUFFER);
}

// The new name differs from the cached one, so BindBuffer reaches GL, and that first bind is what
// creates the buffer object. The buffer stays bound on return; data may be null to reserve storage
// only.
uint32_t CallLayerGLES::CreateBuffer(int target, size_t size, const void* data, uint32_t usage)
{
    GLuint buffer = 0;
    m_GL.glGenBuffers(1, &buffer);
    GLenum glTarget = BindBuffer(buffer, target);
    m_GL.glBufferData(glTarget, GLsizeiptr(size), data, usage);
    return buffer;
}

// Replaces the whole storage, so the size may change and the old contents are gone. Use
// BufferSubData to update part of a buffer within its existing size.
void CallLayerGLES::BufferData(uint32_t buffer, int target, size_t size, const void* data, uint32_t usage)
{
    GLenum glTarget = BindBuffer(buffer, target);
    m_GL.glBufferData(glTarget, GLsizeiptr(size), data, usage);
}

void CallLayerGLES::BufferSubData(uint32_t buffer, int target, size_t offset, size_t size, const void* data)
{
    GLenum glTarget = BindBuffer(buffer, target);
    m_GL.glBufferSubData(glTarget, GLintptr(offset), GLsizeiptr(size), data);
}

// The result can be null if GL refuses the mapping, so check it before writing. UnmapBuffer must
// be called with the same buffer before GL uses it in ordinary draws.
void* CallLayerGLES::MapBufferRange(uint32_t buffer, int target, size_t offset, size_t size, uint32_t access)
{
    GLenum glTarget = BindBuffer(buffer, target);
    return m_GL.glMapBufferRange(glTarget, GLintptr(offset), GLsizeiptr(size), access);
}

void CallLayerGLES::UnmapBuffer(uint32_t buffer, int target)
{
    GLenum glTarget = BindBuffer(buffer, target);
    m_GL.glUnmapBuffer(glTarget);
}

// The offset counts from the start of the mapped range, not of the buffer: for a mapping that
// begins at 256, a change at byte 300 is flushed with offset 44. GL requires the mapping to have
// been made with GL_MAP_FLUSH_EXPLICIT_BIT.
void CallLayerGLES::FlushMappedBufferRange(uint32_t buffer, int target, size_t offset, size_t size)
{
    GLenum glTarget = BindBuffer(buffer, target);
    m_GL.glFlushMappedBufferRange(glTarget, GLintptr(offset), GLsizeiptr(size));
}

void CallLayerGLES::CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset,
                                      size_t destinationOffset, size_t size)
{
    GLenum writeTarget = BindBuffer(destination, kBufferTargetCopyWrite);
    // The source is bound to the copy-read point directly. If both buffers went through
    // BindBuffer, a shared generic target would give them the same binding point and the second
    // would push out the first.
    if (!m_Cache.valid || m_Cache.buffer[kBufferTargetCopyRead] != source)
    {
        m_Cache.buffer[kBufferTargetCopyRead] = source;
        m_GL.glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    m_GL.glCopyBufferSubData(GL_COPY_READ_BUFFER, writeTarget, GLintptr(sourceOffset),
                             GLintptr(destinationOffset), GLsizeiptr(size));
}

void CallLayerGLES::ClearBuffer(uint32_t buffer, int target)
{
    GLenum glTarget = BindBuffer(buffer, target);
    const uint32_t zero = 0;
    m_GL.glClearBufferData(glTarget, GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

// Zeroes a range with GL's own clear where available, else by mapping it and writing from the CPU;
// with neither, the buffer is left unchanged. Both ways work in 32-bit units, so offset and size
// should be multiples of 4.
void CallLayerGLES::ClearBufferSubData(uint32_t buffer, int target, size_t offset, size_t size)
{
    if (m_Caps->gles.hasClearBufferData)
    {
        GLenum glTarget = BindBuffer(buffer, target);
        const uint32_t zero = 0;
        m_GL.glClearBufferSubData(glTarget, GL_R32UI, GLintptr(offset), GLsizeiptr(size), GL_RED,
                                  GL_UNSIGNED_INT, &zero);
        return;
    }
    if (!m_Caps->gles.hasMapBufferRange)
        return;
    void* mapped =
        MapBufferRange(buffer, target, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // Rounds down to whole words: a size of 10 gives (10 / 4) * 4 = 8 bytes.
    if (mapped != nullptr && size >= 4)
        std::memset(mapped, 0, (size / 4) * 4);
    UnmapBuffer(buffer, target);
}

// Clears each cached binding that holds the buffer before deleting it. If a stale name stayed
// behind and GL gave it to a new buffer, the bind wrappers would see a match and skip a bind that
// is needed. Names 0 and kUnknownGLName are ignored, so deleting twice through the same variable
// does no harm.
void CallLayerGLES::DeleteBuffer(uint32_t& buffer)
{
    if (buffer == 0 || buffer == kUnknownGLName)
        return;
    const GraphicsCapsGLES& gles = m_Caps->gles;
    // The present flag keeps enums of unsupported features away from GL.
    auto unbind = [&](int target, GLenum glTarget, bool present)
    {
        if (present && m_Cache.buffer[target] == buffer)
        {
            m_Cache.buffer[target] = 0;
            m_GL.glBindBuffer(glTarget, 0);
        }
    };
    unbind(kBufferTargetArray, GL_ARRAY_BUFFER, true);
    // Handled apart from the lambda because losing the index buffer must also raise the vertex
    // input dirty bits, as in BindElementArrayBuffer.
    if (m_Cache.buffer[kBufferTargetElementArray] == buffer)
    {
        m_Cache.buffer[kBufferTargetElementArray] = 0;
        m_VertexInputDirty |= kAllVertexInputDirty;
        m_GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    unbind(kBufferTargetQuery, GL_QUERY_BUFFER, gles.hasQueryBufferObject);
    unbind(kBufferTargetParameter, GL_PARAMETER_BUFFER, gles.hasIndirectParameters);
    unbind(kBufferTargetCopyRead, GL_COPY_READ_BUFFER, gles.hasCopyBuffer);
    unbind(kBufferTargetCopyWrite, GL_COPY_WRITE_BUFFER, gles.hasCopyBuffer);
    unbind(kBufferTargetDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER, m_Caps->hasComputeShaders);
    unbind(kBufferTargetDrawIndirect, GL_DRAW_INDIRECT_BUFFER, gles.hasDrawIndirect);
    // Scans the full cache array, as one buffer can sit in several slots at once.
    auto unbindSlots = [&](uint32_t* slots, int count, GLenum target)
    {
        for (int slot = 0; slot < count; ++slot)
        {
            if (slots[slot] == buffer)
            {
                slots[slot] = 0;
                m_GL.glBindBufferBase(target, GLuint(slot), 0);
            }
        }
    };
    unbindSlots(m_Cache.uniformBuffer, kMaxUniformBufferSlotsGLES, GL_UNIFORM_BUFFER);
    unbindSlots(m_Cache.transformFeedbackBuffer, kMaxTransformFeedbackSlotsGLES,
                GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindSlots(m_Cache.storageBuffer, kMaxStorageBufferSlotsGLES, GL_SHADER_STORAGE_BUFFER);
    unbindSlots(m_Cache.atomicCounterBuffer, kMaxAtomicCounterSlotsGLES, GL_ATOMIC_COUNTER_BUFFER);
    // Deleting a buffer detaches it from the attributes that read it.
    ++m_AttributeChanges;
    m_GL.glDeleteBuffers(1, &buffer);
    buffer = kUnknownGLName;
}

uint32_t CallLayerGLES::CreateVertexArray()
{
    GLuint array = 0;
    m_GL.glGenVertexArrays(1, &array);
    return array;
}

// GL goes back to array 0 when the bound one is deleted. The cache is set to unknown, so the next
// BindVertexArray reaches GL whichever array it names. Unlike the other delete methods, this one
// leaves 0 in the caller's variable.
void CallLayerGLES::DeleteVertexArray(uint32_t& array)
{
    m_GL.glDeleteVertexArrays(1, &array);
    if (m_Cache.vertexArray == array)
    {
        m_Cache.vertexArray = kUnknownGLName;
        ++m_AttributeChanges;
    }
    array = 0;
}

void CallLayerGLES::BindVertexArray(uint32_t array)
{
    if (m_Cache.valid && m_Cache.vertexArray == array)
        return;
    m_Cache.vertexArray = array;
    ++m_AttributeChanges;
    m_GL.glBindVertexArray(array);
}

// A name from CreateVertexArray counts as a vertex array only once it has been bound; until then
// GL answers false, as this does when the entry point is missing.
bool CallLayerGLES::IsVertexArray(uint32_t array) const
{
    return m_GL.glIsVertexArray != nullptr && m_GL.glIsVertexArray(array) == GL_TRUE;
}

// Turns the attribute on if needed, then describes its data source, skipping either step when the
// cache already agrees. m_AttributeChanges therefore grows by 0, 1 or 2 per call.
void CallLayerGLES::EnableVertexAttribute(int location, uint32_t buffer, int kind, int components,
                                          int channelFormat, uint32_t stride, uint64_t offset)
{
    // One bit per location in a 32-bit mask: location 3 gives 8. Locations must stay below 32.
    uint32_t bit = 1u << location;
    if (!m_Cache.valid || (m_Cache.enabledAttributes & bit) == 0)
    {
        ++m_AttributeChanges;
        m_GL.glEnableVertexAttribArray(GLuint(location));
        m_Cache.enabledAttributes |= bit;
    }
    VertexAttributeStateGLES state = {};
    state.offset = offset;
    state.stride = stride;
    state.buffer = buffer;
    // Kind, component count and channel format are merged into one byte, so a single comparison of
    // the state covers them along with buffer, stride and offset.
    state.packedFormat = uint8_t(TranslationTablesGLES::GetAttributeKindBits(kind) |
                                 TranslationTablesGLES::GetAttributeDimensionBits(components) |
                                 TranslationTablesGLES::GetAttributeFormatBits(channelFormat));
    if (m_Cache.valid && m_Cache.attributes[location] == state)
        return;
    m_Cache.attributes[location] = state;
    ++m_AttributeChanges;
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that moment,
    // so this bind has to come first. It avoids BindBuffer, which could redirect to another
    // target.
    if (!m_Cache.valid || m_Cache.buffer[kBufferTargetArray] != buffer)
    {
        m_Cache.buffer[kBufferTargetArray] = buffer;
        m_GL.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    GLenum type = m_Tables->GetVertexType(channelFormat);
    const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
    // Kind 2 hands integers to the shader unconverted. The other kinds arrive as floats, and kind
    // 1 is normalized: an unsigned byte of 255 becomes 1.0, where it would otherwise become 255.0.
    if (kind == 2)
        m_GL.glVertexAttribIPointer(GLuint(location), components, type, GLsizei(stride), pointer);
    else
        m_GL.glVertexAttribPointer(GLuint(location), components, type, kind == 1 ? GL_TRUE : GL_FALSE,
                                   GLsizei(stride), pointer);
}

// The cached description of the attribute is kept, so enabling it again with the same data needs
// no new pointer call.
void CallLayerGLES::DisableVertexAttribute(int location)
{
    uint32_t bit = 1u << location;
    if (m_Cache.valid && (m_Cache.enabledAttributes & bit) == 0)
        return;
    m_Cache.enabledAttributes &= ~bit;
    ++m_AttributeChanges;
    m_GL.glDisableVertexAttribArray(GLuint(location));
}
