/*
 * Exercises CallLayerGLES directly, without a device, and compares what it asks of GL with what
 * its cache claims. Setters are repeated to show that the cache swallows the second call, while
 * resets and deletions must make the cache forget, or a later setter would be skipped although GL
 * no longer holds that state. Object wrappers take names by reference and overwrite them with
 * kUnknownGLName once the object is deleted. The remaining tests cover the layer's choices between
 * GL calls for draws, clears, blits and texture storage, steered by editing the driver record.
 */
#include <gtest/gtest.h>

#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// The state cache and the object wrappers of the call layer.

namespace
{
// Brings a fresh layer to a known starting point. ResetState issues GL calls of its own, so the
// recorder is cleared after it and each test counts from zero. The requested level must suit the
// driver: 2 goes with the ES 3 driver, 1 with the ES 2 one.
struct ResetLayer : RecordedLayer
{
    explicit ResetLayer(const GLRecorder::Driver& driver = GLRecorder::ES3Driver(), int requested = 2)
        : RecordedLayer(driver, requested)
    {
        layer.ResetState(0, 0);
        recorder.Clear();
    }
};
} // namespace

TEST(StateCacheGLES, UnchangedStateCostsNoGLCall)
{
    ResetLayer recorded;
    CallLayerGLES& layer = recorded.layer;
    // Each setter runs twice with the same arguments, so every count of 1 below means that the
    // second call was answered from the cache.
    layer.Enable(kCapBlend);
    layer.Enable(kCapBlend);
    layer.SetCullMode(1);
    layer.SetCullMode(1);
    layer.UseProgram(7, false);
    layer.UseProgram(7, false);
    layer.BindBuffer(3, kBufferTargetArray);
    layer.BindBuffer(3, kBufferTargetArray);
    layer.BindTextureToUnit(2, 9, kTexDim2D);
    layer.BindTextureToUnit(2, 9, kTexDim2D);
    layer.BindUniformBuffer(1, 4);
    layer.BindUniformBuffer(1, 4);
    EXPECT_EQ(recorded.recorder.Count("glEnable"), 1u) << "blend; cull face was on since the reset";
    EXPECT_EQ(recorded.recorder.Count("glCullFace"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glUseProgram"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBindBuffer"), 1u);
    // The texture unit is cached apart from the texture bound to it, so the repeated bind saves
    // both the unit switch and the bind.
    EXPECT_EQ(recorded.recorder.Count("glActiveTexture"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBindTexture"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBindBufferBase"), 1u);
    // Buffer updates go to the generic target on this driver.
    EXPECT_EQ(recorded.recorder.Calls("glBindBuffer")[0].Int(0), GL_COPY_WRITE_BUFFER);
}

TEST(StateCacheGLES, ResetForgetsTheStencilStateSoAnUnchangedOneReachesGLAgain)
{
    ResetLayer recorded;
    StencilStateDesc desc;
    desc.enabled = 1;
    DepthStencilStateGLES state = MakeDepthStencilStateGLES(desc);
    recorded.layer.SetStencilState(&state, 3);
    recorded.layer.SetStencilState(&state, 3);
    EXPECT_EQ(recorded.recorder.Count("glStencilFuncSeparate"), 2u) << "front and back, once";
    // The same state and reference value must now reach GL again: the reset has changed GL's side,
    // so a remembered stencil state would wrongly suppress the calls.
    recorded.layer.ResetState(0, 0);
    // Drops the calls made by the reset itself, so that the first glEnable found below comes from
    // SetStencilState.
    recorded.recorder.Clear();
    recorded.layer.SetStencilState(&state, 3);
    EXPECT_EQ(recorded.recorder.Count("glStencilFuncSeparate"), 2u);
    EXPECT_EQ(recorded.recorder.Calls("glEnable").at(0).Int(0), GL_STENCIL_TEST)
        << "GL has stencil off after a reset";
}

TEST(StateCacheGLES, ProgramsKeepTheirPatchesFlagAndDeletionClearsTheCurrentOne)
{
    ResetLayer recorded;
    CallLayerGLES& layer = recorded.layer;
    layer.UseProgram(5, true);
    // The program is already current, so this call changes nothing, not even the patches flag. The
    // flag of the first use therefore stays at 1.
    layer.UseProgram(5, false);
    EXPECT_EQ(layer.Cache().programDrawsPatches, 1u);
    // Triangles are requested, but a program flagged for patches has to be drawn with GL_PATCHES,
    // so the flag overrides the primitive type.
    layer.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
    EXPECT_EQ(recorded.recorder.Calls("glDrawArrays").at(0).Int(0), GL_PATCHES);
    uint32_t program = 5;
    // Deleting the current program first makes 0 current, in GL and in the cache. Otherwise a new
    // program that GL gives the same name would look already bound and never be used.
    layer.DeleteProgram(program);
    EXPECT_EQ(program, kUnknownGLName);
    EXPECT_EQ(layer.Cache().program, 0u);
    EXPECT_EQ(recorded.recorder.Calls("glUseProgram").back().Int(0), 0);
}

TEST(StateCacheGLES, FramebufferBindingsFollowTheTargetsTheContextHas)
{
    ResetLayer es3;
    uint32_t framebuffer = 8;
    es3.layer.BindFramebuffer(0, framebuffer);
    // The second argument names the framebuffer to bind in place of the deleted one. It cannot be
    // the deleted one itself, so the layer falls back to 0.
    es3.layer.DeleteFramebuffer(framebuffer, framebuffer);
    EXPECT_EQ(es3.layer.GetFramebufferBinding(0), 0u) << "itself as replacement binds 0";
    EXPECT_EQ(framebuffer, kUnknownGLName);

    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    ResetLayer es2(driver, 1);
    // Binds through index 1 and reads back through index 0. With a single GL target the two cache
    // entries must move together, or one of them would describe a binding that no longer exists.
    es2.layer.BindFramebuffer(1, 6);
    EXPECT_EQ(es2.layer.GetFramebufferBinding(0), 6u) << "one GL_FRAMEBUFFER target for both";
    EXPECT_EQ(es2.recorder.Calls("glBindFramebuffer").at(0).Int(0), GL_FRAMEBUFFER);
}

TEST(StateCacheGLES, DrawsPickTheirCall)
{
    ResetLayer recorded;
    CallLayerGLES& layer = recorded.layer;
    layer.DrawArrays(kPrimitiveLines, 2, 4, 1);
    layer.DrawArrays(kPrimitiveLines, 2, 4, 3);
    // The 12 is a byte offset into the index buffer and is handed to GL unchanged; with 16-bit
    // indices it starts the draw at index 6.
    layer.DrawElements(kPrimitiveTriangles, 12, 6, 0, 1);
    layer.DrawElements(kPrimitiveTriangles, 12, 6, 5, 1);
    EXPECT_EQ(recorded.recorder.Count("glDrawArrays"), 1u) << "one instance draws without instancing";
    EXPECT_EQ(recorded.recorder.Count("glDrawArraysInstanced"), 1u);
    // Without base-vertex support the base vertex is not passed to GL.
    EXPECT_EQ(recorded.recorder.Count("glDrawElements"), 2u);
    EXPECT_EQ(recorded.recorder.Calls("glDrawElements")[0].Int(2), GL_UNSIGNED_SHORT);
    EXPECT_EQ(recorded.recorder.Calls("glDrawElements")[0].Int(3), 12);
}

TEST(StateCacheGLES, ClearingASmallRangeWithoutClearBufferMapsAndWritesNothing)
{
    ResetLayer recorded;
    uint8_t* written = nullptr;
    recorded.recorder.SetHandler("glMapBufferRange",
                                 [&](const GLRecorder::Call& call) -> int64_t
                                 {
                                     // Static storage keeps the bytes valid after the handler
                                     // returns, for the checks below, and carries their contents
                                     // from the first mapping to the second.
                                     static uint8_t bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
                                     written = bytes;
                                     EXPECT_EQ(call.Int(3), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
                                     return int64_t(reinterpret_cast<intptr_t>(bytes));
                                 });
    // The clear writes whole four-byte words. Two bytes hold none, so the buffer is mapped and
    // unmapped without a write; the six bytes of the next call hold one, so bytes 0 to 3 become 0
    // and byte 4 keeps its 1.
    recorded.layer.ClearBufferSubData(4, kBufferTargetArray, 0, 2);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(recorded.recorder.Count("glUnmapBuffer"), 1u);
    recorded.layer.ClearBufferSubData(4, kBufferTargetArray, 0, 6);
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[3], 0);
    EXPECT_EQ(written[4], 1) << "whole words only";
}

TEST(StateCacheGLES, DeletingABufferUnbindsItWhereverItIsCached)
{
    ResetLayer recorded;
    CallLayerGLES& layer = recorded.layer;
    layer.BindElementArrayBuffer(9);
    layer.BindUniformBuffer(3, 9);
    // Binding the element array buffer may already have marked the vertex input as dirty. Zeroing
    // the flags first makes the 7 below, its three low bits, the work of DeleteBuffer alone.
    layer.VertexInputDirty() = 0;
    recorded.recorder.Clear();
    uint32_t buffer = 9;
    layer.DeleteBuffer(buffer);
    EXPECT_EQ(buffer, kUnknownGLName);
    // GL may hand out a deleted name again. An entry still holding 9 would make the next bind of a
    // new buffer 9 look redundant, so every cached slot with that name has to be cleared.
    EXPECT_EQ(layer.Cache().buffer[kBufferTargetElementArray], 0u);
    EXPECT_EQ(layer.Cache().uniformBuffer[3], 0u);
    EXPECT_EQ(layer.VertexInputDirty(), 7u);
    EXPECT_EQ(recorded.recorder.Count("glDeleteBuffers"), 1u);
}

TEST(StateCacheGLES, ShaderAndLinkFailuresAreReportedAndTheObjectDeleted)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // Makes the recorded driver answer that every compile and link has failed; the calls
    // themselves still go through.
    driver.compileStatus = 0;
    driver.linkStatus = 0;
    ResetLayer recorded(driver);
    ReportCapture capture;
    uint32_t shader = recorded.layer.CreateShader(kStageFragmentGLES, "void main(){}");
    EXPECT_FALSE(recorded.layer.CheckShader(shader));
    EXPECT_EQ(shader, kUnknownGLName);
    EXPECT_TRUE(capture.Contains("GLSL compilation failed, no infolog provided"));
    // The driver record can be edited while the layer is in use. A non-zero log length moves the
    // report from the no-infolog text to the one that carries the driver's log.
    recorded.recorder.GetDriver().infoLogLength = 10;
    // A new shader is needed because the failed check has deleted the first one and overwritten
    // its name.
    shader = recorded.layer.CreateShader(kStageFragmentGLES, "void main(){}");
    EXPECT_FALSE(recorded.layer.CheckShader(shader));
    EXPECT_TRUE(capture.ConsoleContains("-------- Shader compilation failed\n"));
    EXPECT_TRUE(capture.ConsoleContains("fragment evaluation shader"));
    uint32_t program = recorded.layer.CreateProgram();
    EXPECT_FALSE(recorded.layer.CheckProgram(program));
    EXPECT_TRUE(capture.Contains("-------- GLSL link error: driver log"));
    EXPECT_EQ(program, kUnknownGLName);
}

TEST(StateCacheGLES, ScaledMultisampleBlitWithoutScaledResolveGoesThroughTheIntermediate)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // The layer learns from this query that the source has four samples; without them a single
    // scaled blit would do.
    driver.integers[GL_SAMPLES] = 4;
    ResetLayer recorded(driver);
    recorded.layer.BlitFramebuffer(3, 3, 4, 5, RectInt{0, 0, 32, 32}, RectInt{0, 0, 64, 64}, 0);
    // Resolving and scaling are split: 32 x 32 to 32 x 32 with GL_NEAREST, then 32 x 32 to 64 x 64
    // with GL_LINEAR. Argument 6 is the destination's far x and argument 9 the filter.
    std::vector<GLRecorder::Call> blits = recorded.recorder.Calls("glBlitFramebuffer");
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].Int(9), GL_NEAREST);
    EXPECT_EQ(blits[0].Int(6), 32) << "resolve at the source size";
    EXPECT_EQ(blits[1].Int(9), GL_LINEAR);
    EXPECT_EQ(blits[1].Int(6), 64);
}

TEST(StateCacheGLES, TexturesAllocateTheirUsableMipLevelsOnce)
{
    ResetLayer recorded;
    CallLayerGLES& layer = recorded.layer;
    // PVRTC 4-bit stops at 8 x 8: 1024 with 11 levels has 8 usable.
    EXPECT_EQ(layer.AllocateTexture(5, kTexDim2D, 41, 11, 1024, 1024, 1), 8);
    std::vector<GLRecorder::Call> storage = recorded.recorder.Calls("glTexStorage2D");
    ASSERT_EQ(storage.size(), 1u);
    EXPECT_EQ(storage[0].Int(1), 11) << "with a max level, storage holds every requested level";
    bool maxLevelSet = false;
    // Other parameters may be set as well, so the calls are searched for the one that caps the mip
    // chain instead of relying on a position.
    for (const GLRecorder::Call& call : recorded.recorder.Calls("glTexParameteri"))
        maxLevelSet = maxLevelSet || (call.Int(1) == GL_TEXTURE_MAX_LEVEL && call.Int(2) == 7);
    EXPECT_TRUE(maxLevelSet);

    recorded.recorder.Clear();
    // The driver now reports that the texture already has immutable storage. Allocating it again
    // would be a GL error, so the layer only works out the level count, which must equal the first
    // answer.
    recorded.recorder.GetDriver().immutableFormat = 1;
    EXPECT_EQ(layer.AllocateTexture(5, kTexDim2D, 41, 11, 1024, 1024, 1), 8);
    EXPECT_EQ(recorded.recorder.Count("glTexStorage2D"), 0u);
    EXPECT_EQ(recorded.recorder.Count("glTexParameteri"), 0u);
}

TEST(StateCacheGLES, SparseTexturesMustBeWholeTiles)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // With tiles of 256, a width of 1000 is not a whole number of tiles and the texture is
    // refused, although its height of 1024 is exactly four. At 1024 x 1024 both sides fit.
    driver.pageSizeX = driver.pageSizeY = 256;
    driver.sparseLevels = 3;
    ResetLayer recorded(driver);
    ReportCapture capture;
    int tileWidth = 0, tileHeight = 0, tail = 0;
    EXPECT_FALSE(
        recorded.layer.CreateSparseTexture(kTexDim2D, 3, 5, 1000, 1024, &tileWidth, &tileHeight, &tail));
    EXPECT_TRUE(
        capture.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                         "format is 256x256; trying to create texture of size 1000x1024"));
    EXPECT_TRUE(
        recorded.layer.CreateSparseTexture(kTexDim2D, 3, 5, 1024, 1024, &tileWidth, &tileHeight, &tail));
    // Of the five levels requested the driver keeps three as sparse tiles, 0 to 2, so the mip tail
    // begins at level 3.
    EXPECT_EQ(tail, 3);
}
