/*
 * Copies a texture onto the current target with one GLSL program, whose text is put together for
 * the GL level and the wanted alpha and colour handling. Build compiles it and creates the buffers
 * and states that Draw uses, so it has to succeed before a draw. DrawFull and DrawRect work out
 * the source rectangle, DrawRect also switches the viewport, and both go through Draw. Destroy
 * returns the object to its unbuilt state.
 */
#include "runtime/gfxdevice/gles/BlitProgramGLES.h"

#include <cstdio>

#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
// Takes the version line and then the macros, in that order because GLSL allows nothing but blanks
// and comments before #version.
const char kVertexFormat[] =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 "
    "uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = "
    "vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + "
    "uvOffsetAndScale.xy;\n}\n";
// Takes the version line, the macros, an optional helper function and the output expression, in
// that order; the helper has to stand before main, which calls it.
const char kFragmentFormat[] = "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef "
                               "DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D "
                               "tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    "
                               "FRAG_COLOR = %s;\n}\n";
const char kES2Defines[] = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT "
                           "varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char kModernDefines[] = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT "
                              "out\n#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR "
                              "fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
// The step call picks the branch per component: 0.001 lies below 0.00313 and becomes 0.01292 on
// the linear part, while 1.0 takes the power curve and gives 1.055 - 0.055 = 1.0.
const char kLinearToSRGB[] =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
    "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";

const char* VersionLine(int level)
{
    if (level >= 2 && level <= 4)
        return "#version 300 es";
    // Without a version line GLSL ES takes the text as version 1.00, the language of ES 2.0.
    if (level == 1)
        return "";
    return "#version 150";
}

const char* Defines(int level)
{
    return level == 1 ? kES2Defines : kModernDefines;
}

// One triangle over the whole viewport: (x, y, u, v) per vertex.
const float kTriangle[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
const uint16_t kIndices[3] = {0, 1, 2};
} // namespace

void BlitProgramGLES::GetVertexSource(int level, char* text, int capacity)
{
    std::snprintf(text, size_t(capacity), kVertexFormat, VersionLine(level), Defines(level));
}

void BlitProgramGLES::GetFragmentSource(int level, bool keepAlpha, bool convertToSRGB, char* text,
                                        int capacity)
{
    const char* function = convertToSRGB ? kLinearToSRGB : "";
    const char* output;
    if (convertToSRGB)
        output = keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    else
        output = keepAlpha ? "c" : "vec4(c.rgb, 1.0)";
    std::snprintf(text, size_t(capacity), kFragmentFormat, VersionLine(level), Defines(level), function,
                  output);
}

bool BlitProgramGLES::Build(GfxDeviceGLES& device, bool keepAlpha, bool convertToSRGB)
{
    // The flags count only for the call that makes the program; a later call with other flags
    // keeps the first program until Destroy.
    if (m_Program != 0)
        return true;
    CallLayerGLES& layer = device.GetCallLayer();
    const int level = layer.GetLevel();
    char vertexText[1024];
    char fragmentText[1024];
    GetVertexSource(level, vertexText, sizeof(vertexText));
    GetFragmentSource(level, keepAlpha, convertToSRGB, fragmentText, sizeof(fragmentText));

    // One entry per graphics stage, vertex first and fragment last; the three between stay 0
    // because this program has no such stages.
    uint32_t shaders[5] = {};
    shaders[0] = layer.CreateShader(kStageVertexGLES, vertexText);
    shaders[4] = layer.CreateShader(kStageFragmentGLES, fragmentText);
    // A failed link is not looked at: the program then draws nothing.
    m_Program = layer.CreateGraphicsProgram(shaders);
    // A location bound by name takes effect at the next link, so this comes before LinkProgram;
    // Draw feeds location 0.
    layer.GL().glBindAttribLocation(m_Program, 0, "vertex");
    layer.LinkProgram(m_Program);
    // The linked program no longer needs the shader objects.
    layer.DeleteShader(shaders[0]);
    layer.DeleteShader(shaders[4]);
    // Uniform locations are assigned by the link, so they are asked for after it.
    m_TextureLocation = layer.GL().glGetUniformLocation(m_Program, "tex");
    m_RectangleLocation = layer.GL().glGetUniformLocation(m_Program, "uvOffsetAndScale");
    if (m_Program == 0)
        return false;

    m_VertexBuffer = layer.CreateBuffer(kBufferTargetArray, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    m_IndexBuffer = layer.CreateBuffer(kBufferTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    m_DepthState = device.CreateDepthState(DepthStateDesc{0, {}, 0});
    m_StencilState = device.CreateStencilState(StencilStateDesc());
    m_BlendState = device.CreateBlendState(BlendStateDesc());
    RasterStateDesc raster;
    raster.cullMode = 0;
    m_RasterState = device.CreateRasterState(raster);
    return true;
}

// Names of 0 are skipped, so a call before Build or a second call deletes nothing.
void BlitProgramGLES::Destroy(GfxDeviceGLES& device)
{
    CallLayerGLES& layer = device.GetCallLayer();
    if (m_Program != 0)
        layer.DeleteProgram(m_Program);
    if (m_VertexBuffer != 0)
        layer.DeleteBuffer(m_VertexBuffer);
    if (m_IndexBuffer != 0)
        layer.DeleteBuffer(m_IndexBuffer);
    *this = BlitProgramGLES();
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    CallLayerGLES& layer = device.GetCallLayer();
    // The program has to be current before the uniform calls below, which act on the current
    // program.
    device.UseDeviceProgram(m_Program);
    // A vertex is four floats, so the stride is 16 bytes.
    layer.EnableVertexAttribute(0, m_VertexBuffer, 0, 4, kChannelFormatFloat, 16, 0);
    layer.BindElementArrayBuffer(m_IndexBuffer);

    const TextureRecordGLES* record = device.FindTextureRecord(texture);
    // A texture without a record is drawn as GL name 0.
    device.BindTextureUnit(0, record != nullptr ? record->name : 0, kTexDim2D, 4);
    // The sampler reads unit 0, where the texture was just bound.
    layer.GL().glUniform1i(m_TextureLocation, 0);
    layer.GL().glUniform4fv(m_RectangleLocation, 1, uvOffsetAndScale);

    // These states stay set after the draw; neither this method nor DrawRect puts the earlier ones
    // back.
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    // The second argument is a byte offset into the bound index buffer, so 0 starts at its first
    // index.
    layer.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    layer.BindElementArrayBuffer(0);
}

void BlitProgramGLES::DrawFull(GfxDeviceGLES& device, TextureID texture)
{
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw(device, texture, uv);
}

void BlitProgramGLES::DrawRect(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture,
                               int x, int y, int width, int height, const RectInt& destination)
{
    // For a 200 x 100 source, the part (50, 25, 100, 50) gives offset 0.25, 0.25 and scale 0.5,
    // 0.5, so the viewport spans 0.25 to 0.75 of the texture. Both source sizes must be non-zero.
    const float uv[4] = {float(x) / float(sourceWidth), float(y) / float(sourceHeight),
                         float(width) / float(sourceWidth), float(height) / float(sourceHeight)};
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    // A scissor left on would cut off the copy wherever destination reaches outside its rectangle.
    device.DisableScissor();
    Draw(device, texture, uv);
    device.SetViewport(viewport);
    if (scissorWasOn)
        device.SetScissorRect(scissor);
}
