/*
 * Checks the generated GLSL as text and with an external compiler, then runs the program on a
 * recorded device. The text tests need no device: a level and two options go in, a complete shader
 * comes out. The device tests follow the order Build, DrawRect, Destroy, and count the GL calls
 * made on the way. Build does its work only while the program is not built, so Destroy has to come
 * before a rebuild.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/gfxdevice/gles/BlitProgramGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/TemporaryFolder.h"

// The device's blit program: its GLSL texts, one build, and the draw that
// leaves viewport and scissor as it found them.

namespace
{
std::string VertexText(int level)
{
    // The buffer must hold the whole text with its terminating zero, since the tests compare it in
    // full and compile it.
    char text[1024];
    BlitProgramGLES::GetVertexSource(level, text, sizeof(text));
    return text;
}

std::string FragmentText(int level, bool keepAlpha, bool convert)
{
    char text[1024];
    BlitProgramGLES::GetFragmentSource(level, keepAlpha, convert, text, sizeof(text));
    return text;
}
} // namespace

TEST(BlitProgramGLES, TextsFollowTheLevel)
{
    // Level 1 gets no #version line and maps the macros onto the older keywords attribute, varying
    // and gl_FragColor. One vec4 attribute carries both the position (xy) and the texture
    // coordinate (zw).
    EXPECT_EQ(VertexText(1),
              "\n#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT "
              "varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n\n"
              "precision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
              "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, "
              "1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n");
    // Levels 2, 3 and 4 share the ES 3 header, while 13 and 0 get desktop GLSL 1.50. Searching
    // backwards from position 0 can match only at the start, so rfind works as a prefix test.
    for (int level : {2, 3, 4})
        EXPECT_EQ(VertexText(level).rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u) << level;
    EXPECT_EQ(VertexText(13).rfind("#version 150\n", 0), 0u);
    EXPECT_EQ(VertexText(0).rfind("#version 150\n", 0), 0u);

    EXPECT_EQ(
        FragmentText(2, true, false),
        "#version 300 es\n#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define "
        "DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D "
        "texture\n\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    "
        "DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\nvoid main()\n{\n    vec4 c = "
        "SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = c;\n}\n");
    struct Case
    {
        bool keepAlpha, convert;
        const char* output;
    };
    const Case cases[] = {{true, false, "FRAG_COLOR = c;"},
                          {false, false, "FRAG_COLOR = vec4(c.rgb, 1.0);"},
                          {true, true, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"},
                          {false, true, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"}};
    for (const Case& c : cases)
    {
        const std::string text = FragmentText(1, c.keepAlpha, c.convert);
        EXPECT_NE(text.find(c.output), std::string::npos) << text;
        // Both sides are booleans: the conversion function must be present exactly when convert is
        // set, so a leftover function in a plain variant fails as well.
        EXPECT_EQ(
            text.find("vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 "
                      "- vec3(0.055), step(vec3(0.003130), c));\n}\nvoid main()") != std::string::npos,
            c.convert);
    }
}

// glslangValidator checks every text of every level and option as ES 2.0,
// ES 3 and desktop 1.50 GLSL.
TEST(BlitProgramGLES, TextsCompileWithTheReferenceCompiler)
{
    TemporaryFolder folder;
    int index = 0;
    // One level for each kind of header: no #version line, 300 es and 150.
    for (int level : {1, 2, 13})
    {
        std::string texts[5][2] = {{VertexText(level), "vert"},
                                   {FragmentText(level, true, false), "frag"},
                                   {FragmentText(level, false, false), "frag"},
                                   {FragmentText(level, true, true), "frag"},
                                   {FragmentText(level, false, true), "frag"}};
        for (const auto& text : texts)
        {
            // The validator picks the shader stage from the file extension, and the running index
            // keeps the names apart across levels.
            const std::string path = folder.Path() + "/blit" + std::to_string(index++) + "." + text[1];
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before the validator opens it.
            std::ofstream(path) << text[0];
            const std::string command = "glslangValidator " + path + " > /dev/null 2>&1";
            // A shell that cannot find glslangValidator also returns a non-zero status, so the
            // tool must be installed for this test to pass.
            EXPECT_EQ(std::system(command.c_str()), 0) << "level " << level << "\n" << text[0];
        }
    }
}

TEST(BlitProgramGLES, BuildsOnceAndDestroysEverything)
{
    RecordedDevice recorded;
    BlitProgramGLES program;
    ASSERT_TRUE(program.Build(*recorded.device, true, false));
    // Other options on a built program change nothing: Build still returns true, and the counts
    // below stay those of one build, with two shaders compiled, linked once and then deleted.
    ASSERT_TRUE(program.Build(*recorded.device, false, false));
    EXPECT_EQ(recorded.recorder.Count("glCompileShader"), 2u);
    EXPECT_EQ(recorded.recorder.Count("glLinkProgram"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glDeleteShader"), 2u);
    ASSERT_EQ(recorded.recorder.Count("glBindAttribLocation"), 1u);
    EXPECT_EQ(recorded.recorder.Calls("glBindAttribLocation")[0].Int(1), 0);
    // The vertex and index buffers, static, not from the pool.
    const std::vector<GLRecorder::Call> data = recorded.recorder.Calls("glBufferData");
    ASSERT_EQ(data.size(), 2u);
    // Three vertices of four floats take 3 * 4 * 4 = 48 bytes, and three indices of two bytes take
    // 6. DrawRect draws this single triangle.
    EXPECT_EQ(data[0].Int(1), 48);
    EXPECT_EQ(data[1].Int(1), 6);
    EXPECT_EQ(data[1].Int(3), GL_STATIC_DRAW);

    program.Destroy(*recorded.device);
    EXPECT_FALSE(program.IsBuilt());
    EXPECT_EQ(recorded.recorder.Count("glDeleteProgram"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glDeleteBuffers"), 2u);
    ASSERT_TRUE(program.Build(*recorded.device, true, false));
    EXPECT_EQ(recorded.recorder.Count("glLinkProgram"), 2u) << "a destroyed program builds again";
    program.Destroy(*recorded.device);
}

TEST(BlitProgramGLES, DrawRectSetsTheUvRectangleAndRestoresViewportAndScissor)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    BlitProgramGLES program;
    ASSERT_TRUE(program.Build(device, true, false));
    std::vector<float> uv;
    // The values are copied inside the handler, because the pointer given to glUniform4fv need not
    // stay valid after the call.
    recorded.recorder.SetHandler("glUniform4fv",
                                 [&uv](const GLRecorder::Call& call)
                                 {
                                     const float* values = reinterpret_cast<const float*>(call.Int(2));
                                     uv.assign(values, values + 4);
                                     return int64_t(0);
                                 });
    const TextureID texture = device.CreateTextureID();
    device.FindOrCreateTextureRecord(texture, kTexDim2D, true);
    device.BeforeDrawCall();
    device.SetViewport(RectInt{1, 2, 30, 40});
    // The second pass repeats the draw with scissoring on, so that both the disabled and the
    // enabled state are shown to survive it.
    for (bool scissor : {false, true})
    {
        if (scissor)
            device.SetScissorRect(RectInt{3, 4, 5, 6});
        recorded.recorder.Clear();
        // The source rectangle is in pixels of a 64 by 32 texture: the offset is 16 / 64 = 0.25
        // and 0 / 32 = 0, the scale 32 / 64 = 0.5 and 32 / 32 = 1.
        program.DrawRect(device, 64, 32, texture, 16, 0, 32, 32, RectInt{0, 0, 32, 32});
        EXPECT_EQ(uv, (std::vector<float>{0.25f, 0.0f, 0.5f, 1.0f}));
        ASSERT_EQ(recorded.recorder.Count("glDrawElements"), 1u);
        const GLRecorder::Call draw = recorded.recorder.Calls("glDrawElements")[0];
        EXPECT_EQ(draw.Int(0), GL_TRIANGLES);
        EXPECT_EQ(draw.Int(1), 3);
        EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 30, 40}));
        EXPECT_EQ(device.IsScissorEnabled(), scissor);
        if (scissor)
        {
            EXPECT_EQ(device.GetScissorRect(), (RectInt{3, 4, 5, 6}));
        }
        const std::vector<GLRecorder::Call> viewports = recorded.recorder.Calls("glViewport");
        // The first call sets the destination's width of 32, the second puts back the width of 30
        // set before the loop.
        ASSERT_EQ(viewports.size(), 2u);
        EXPECT_EQ(viewports[0].Int(2), 32);
        EXPECT_EQ(viewports[1].Int(2), 30);
    }
    program.Destroy(device);
}
