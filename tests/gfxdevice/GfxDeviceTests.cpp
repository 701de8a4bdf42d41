/*
 * Tests the common device behaviour through a recording implementation: a test sets state, creates
 * resources or draws, then compares getters, built-in shader parameters, statistics or recorded
 * calls with expected values. Device state starts afresh with the device a test creates, whereas
 * texture and compute buffer identifiers go on counting through the process. Capabilities, the
 * current device and captured reports are shared, so tests reach them through scoped objects.
 * Compile-time checks also pin the sizes of records that are passed around as raw data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/ImmediateMode.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "tests/gfxdevice/FirstIdentifiers.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace GfxDeviceTests
{
// The record shapes other code and the command stream rely on.
static_assert(sizeof(DrawRange) == 28);
// A failure here means that a field was added, removed or padded differently, and that whatever
// depends on the record's size has to change with it.
static_assert(sizeof(VertexStream) == 16);
static_assert(sizeof(TextureBinding) == 12);
static_assert(sizeof(VertexChannelsLayout) == 32);
static_assert(sizeof(RenderTargetSetup) == 112);
static_assert(sizeof(BlendStateDesc) == 12);
static_assert(sizeof(BuiltinShaderParamValues) == 3360);
static_assert(sizeof(RenderSurfaceBase) == 32);
static_assert(sizeof(ImmediateVertex) == 88);
static_assert(sizeof(GeometryJobData) == 80);
static_assert(sizeof(DynamicVBOChunkHandle) == 24);

namespace
{
// Gives each element a value of its own (seed 1 gives 1 to 16), so a swapped or misplaced element
// cannot go unnoticed. Small whole numbers are exact in a float, which lets the tests compare with
// plain equality.
Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = seed + float(i);
    return m;
}

// Matrices are stored column by column, so elements 12 to 14 are the fourth column, which holds
// the offset.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
} // namespace

TEST(GfxPrimitiveType, PrimitiveCounts)
{
    struct Case
    {
        GfxPrimitiveType type;
        int count;
        int primitives;
        // The count when quads are split into two triangles each: 9 vertices hold 2 whole quads,
        // hence 4 triangles. The other types are unaffected.
        int asTriangles;
    } cases[] = {
        {kPrimitiveTriangles, 7, 2, 2},     {kPrimitiveTriangleStrip, 5, 3, 3},
        {kPrimitiveTriangleStrip, 1, 0, 0}, {kPrimitiveTriangleStrip, 0, 0, 0},
        {kPrimitiveQuads, 9, 2, 4},         {kPrimitiveLines, 5, 2, 2},
        {kPrimitiveLineStrip, 4, 3, 3},     {kPrimitiveLineStrip, 0, 0, 0},
        {kPrimitivePoints, 3, 3, 3},        {GfxPrimitiveType(9), 12, 0, 0},
    };
    // Left-over vertices are dropped (7 make 2 triangles), strips too short for one primitive give
    // 0 and not a negative number, and an unknown type gives 0.
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPrimitiveCount(c.type, c.count, false), c.primitives) << c.type << " " << c.count;
        EXPECT_EQ(GetPrimitiveCount(c.type, c.count, true), c.asTriangles) << c.type << " " << c.count;
    }
}

TEST(GfxDevice, BaseStateStartsAsDocumented)
{
    RecordingGfxDevice device;
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        // The eight light positions start with x = 1; every other built-in vector starts as zero.
        bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8;
        EXPECT_EQ(params.vectors[i], Vector4f(lightPosition ? 1.0f : 0.0f, 0, 0, 0)) << i;
    }
    for (const Matrix4x4f& m : params.matrices)
        EXPECT_EQ(m, Matrix4x4f::zero);
    for (const BuiltinTextureParam& t : params.textures)
    {
        EXPECT_EQ(t.texture, 0);
        EXPECT_EQ(t.dimension, 0);
        EXPECT_EQ(t.requiredDimension, 5);
        // -1 is the identifier of a name that has not been assigned.
        EXPECT_EQ(t.defaultName, -1);
    }
    EXPECT_FALSE(device.IsInsideFrame());
    // -1 means that no override is set; 0 is a real cull mode.
    EXPECT_EQ(device.GetCullModeOverride(), -1);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), kRTFormatColor);
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), kRTFormatHalfColor);
    EXPECT_TRUE(device.IsThreadable());
}

TEST(GfxDevice, ViewMatrixResetsWorldAndRecomputesViewProjection)
{
    ScopedGraphicsCaps caps;
    // With this convention the projection reaches the shader parameters unchanged, so it can be
    // compared directly.
    caps->usesOpenGLClipSpace = true;
    RecordingGfxDevice device;
    Matrix4x4f projection = MakeMatrix(1.0f);
    Matrix4x4f view = Translation(1, 2, 3);
    device.SetProjectionMatrix(projection);
    // Set before the view on purpose: SetViewMatrix puts the world matrix back to identity, so
    // callers have to set the view first and the world after it.
    device.SetWorldMatrix(Translation(5, 0, 0));
    device.SetViewMatrix(view);
    EXPECT_EQ(device.GetWorldMatrix(), Matrix4x4f::identity);
    EXPECT_EQ(device.GetViewMatrix(), view);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    EXPECT_EQ(params.matrices[kShaderMatView], view);
    EXPECT_EQ(params.matrices[kShaderMatProj], projection);
    // The view is applied first and stands on the right; the reversed product would be a different
    // matrix.
    EXPECT_EQ(params.matrices[kShaderMatViewProj], projection * view);

    device.SetWorldMatrix(Translation(0, 0, 7));
    EXPECT_EQ(device.GetWorldViewMatrix(), view * Translation(0, 0, 7));
}

TEST(GfxDevice, DeviceProjectionFollowsTheClipConvention)
{
    RecordingGfxDevice device;
    Matrix4x4f m = MakeMatrix(1.0f);

    Matrix4x4f unchanged = m;
    // For the OpenGL convention the matrix is left alone, even though the last flag is set as
    // well.
    device.CalculateDeviceProjection(unchanged, true, true);
    EXPECT_EQ(unchanged, m);

    Matrix4x4f converted = m;
    device.CalculateDeviceProjection(converted, false, true);
    for (int column = 0; column < 4; ++column)
    {
        // Within a column the four elements feed x, y, z and w of the result, so one pass checks a
        // column against all four rules.
        const float* in = &m[column * 4];
        const float* out = &converted[column * 4];
        EXPECT_EQ(out[0], in[0]);
        EXPECT_EQ(out[1], -in[1]);
        // Maps depth from the range -w to w onto 0 to w. The first column 1, 2, 3, 4 becomes 1,
        // -2, 3.5, 4.
        EXPECT_EQ(out[2], (in[2] + in[3]) * 0.5f);
        EXPECT_EQ(out[3], in[3]);
    }

    ScopedGraphicsCaps caps;
    caps->usesOpenGLClipSpace = false;
    device.SetProjectionMatrix(m);
    // The getter returns the matrix as it was set; the converted one is kept separately and has
    // its own getter.
    EXPECT_EQ(device.GetProjectionMatrix(), m);
    Matrix4x4f expected = m;
    device.CalculateDeviceProjection(expected, false, false);
    EXPECT_EQ(device.GetDeviceProjectionMatrix(), expected);
}

TEST(GfxDevice, InvertProjectionActsOnlyOnChangeAndTogglesBack)
{
    ScopedGraphicsCaps caps;
    caps->usesOpenGLClipSpace = true;
    RecordingGfxDevice device;
    Matrix4x4f projection = MakeMatrix(2.0f);
    device.SetProjectionMatrix(projection);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();

    device.SetInvertProjection(false);
    EXPECT_EQ(params.matrices[kShaderMatProj], projection);
    // Still the initial 0 and not 1: asking for the state already in force writes nothing.
    EXPECT_EQ(params.vectors[kShaderVecProjectionParams].x, 0.0f);

    device.SetInvertProjection(true);
    EXPECT_EQ(params.vectors[kShaderVecProjectionParams].x, -1.0f);
    // Elements 5 and 13 belong to the row that produces y, the one that inversion negates; element
    // 0 feeds x and keeps its value.
    EXPECT_EQ(params.matrices[kShaderMatProj][5], -projection[5]);
    EXPECT_EQ(params.matrices[kShaderMatProj][13], -projection[13]);
    EXPECT_EQ(params.matrices[kShaderMatProj][0], projection[0]);
    // Repeating the request must not negate the row a second time, which would undo the inversion.
    device.SetInvertProjection(true);
    EXPECT_EQ(params.matrices[kShaderMatProj][5], -projection[5]);

    device.SetInvertProjection(false);
    EXPECT_EQ(params.vectors[kShaderVecProjectionParams].x, 1.0f);
    // Negating a float loses nothing, so two flips give back the very same matrix and exact
    // equality is fair.
    EXPECT_EQ(params.matrices[kShaderMatProj], projection);

    // A projection set while inverted comes back exactly as well.
    Matrix4x4f other = MakeMatrix(7.0f);
    device.SetInvertProjection(true);
    // The inversion applies to matrices set later too, not just to the one present when it was
    // switched on.
    device.SetProjectionMatrix(other);
    EXPECT_EQ(params.matrices[kShaderMatProj][5], -other[5]);
    device.SetInvertProjection(false);
    EXPECT_EQ(params.matrices[kShaderMatProj], other);
    EXPECT_EQ(device.GetProjectionMatrix(), other);
}

// The vector carries the fade as given in x and its step in y. 0.07 * 16 = 1.12 gives 1/16, while
// 1.0 would be step 16 and is held at 15, so the largest quantized value is 15/16.
TEST(GfxDevice, LODFadeIsQuantizedToSixteenths)
{
    RecordingGfxDevice device;
    struct Case
    {
        float fade, quantized;
    } cases[] = {
        {0.0f, 0.0f}, {0.5f, 0.5f}, {0.99f, 15.0f / 16.0f}, {1.0f, 15.0f / 16.0f}, {0.07f, 1.0f / 16.0f}};
    for (const Case& c : cases)
    {
        device.SetLODFade(c.fade);
        EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecLODFade],
                  Vector4f(c.fade, c.quantized, 0, 0))
            << c.fade;
    }
}

TEST(GfxDevice, WindingCombinesNegativeScaleAndUserFlip)
{
    RecordingGfxDevice device;
    EXPECT_TRUE(device.IsFrontFaceClockwise());
    // Type 4 marks a matrix with negative scale, which mirrors the geometry and turns its winding
    // round.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 4);
    EXPECT_FALSE(device.IsFrontFaceClockwise());
    device.SetUserFrontFaceFlip(true);
    // The two flips cancel each other out: with both or neither in force the front face is
    // clockwise.
    EXPECT_TRUE(device.IsFrontFaceClockwise());
    // The negative scale is gone but the user flip still holds, so the winding is turned once.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 2);
    EXPECT_FALSE(device.IsFrontFaceClockwise());
    // Invalidation forgets the user flip and the cull override.
    device.SetCullModeOverride(1);
    device.InvalidateState();
    EXPECT_TRUE(device.IsFrontFaceClockwise());
    EXPECT_EQ(device.GetCullModeOverride(), -1);
}

TEST(GfxDevice, RasterStatesGetDepthBiasAndCullOverrideMergedIn)
{
    RecordingGfxDevice device;
    RasterStateDesc desc;
    desc.cullMode = 2;
    const DeviceRasterState* state = device.CreateRasterState(desc);
    // An equal description gives back the same object, so states can be compared by pointer.
    EXPECT_EQ(device.CreateRasterState(desc), state);
    device.SetRasterState(state);
    EXPECT_EQ(device.LastArguments("SetRasterState"), "cull=2 bias=0 slope=0");
    device.SetDepthBias(3.0f, 1.5f);
    device.SetCullModeOverride(0);
    // The same state is set again after the bias and override changed: both are merged in at this
    // call, and the shared state object is not altered.
    device.SetRasterState(state);
    // An override of 0 replaces the state's own cull mode 2, so 0 counts as a real override.
    EXPECT_EQ(device.LastArguments("SetRasterState"), "cull=0 bias=3 slope=1.5");
}

TEST(GfxDevice, RenderSurfacesAreCreatedFailedOrSparedAsBackBuffers)
{
    RecordingGfxDevice device;
    RenderSurface* color = device.CreateRenderColorSurface(11, 64, 32, 4, 1, kTexDim2D, kRTFormatColor, 3);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_FALSE(color->backBuffer);
    EXPECT_EQ(color->textureID, 11);
    EXPECT_EQ(color->width, 64);
    EXPECT_EQ(color->height, 32);
    EXPECT_EQ(color->samples, 4);
    EXPECT_EQ(color->flags, 3);
    // The pointer is passed by reference and cleared, so the caller is not left holding a
    // destroyed surface.
    device.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);

    device.SetFailSurfaceCreation(true);
    RenderSurface* depth = device.CreateRenderDepthSurface(12, 16, 16, 8, kTexDim2D, kDepthFormat24, 0);
    EXPECT_FALSE(depth->colorSurface);
    EXPECT_EQ(depth->samples, 1);
    // A failed creation still returns a record, marked by a flag. Callers have to test the flag,
    // not the pointer, and destroy the record as usual.
    EXPECT_EQ(depth->flags & kSurfaceCreateFailed, kSurfaceCreateFailed);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(depth, nullptr);

    // The shell hands over records of the device's own size.
    RenderSurface* record = device.AllocRenderSurface(true);
    record->width = 320;
    device.SetBackBufferSurfaces(record, record);
    // The device has copied the record by now: its back buffer still reports a width of 320 after
    // this one is released.
    device.DeallocRenderSurface(record);
    RenderSurface* backBuffer = device.GetBackBufferColorSurface();
    EXPECT_TRUE(backBuffer->backBuffer);
    EXPECT_EQ(backBuffer->width, 320);
    // Earlier destructions were recorded too, so the list is emptied before counting from zero.
    device.ClearCalls();
    device.DestroyRenderSurface(backBuffer);
    // Destroying a back buffer does nothing: the caller's pointer is not even cleared, and no
    // platform call is made. A null pointer is accepted in the same way.
    EXPECT_EQ(backBuffer, device.GetBackBufferColorSurface());
    RenderSurface* none = nullptr;
    device.DestroyRenderSurface(none);
    EXPECT_EQ(device.CountCalls("DestroyRenderSurfacePlatform"), 0);
}

TEST(GfxDevice, RenderTargetSizeIsBoundedByTheCapabilities)
{
    ScopedGraphicsCaps caps;
    caps->maxRenderTextureSize = 2048;
    RecordingGfxDevice device;
    // The limit itself is allowed, and either side alone can exceed it.
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(2048, 2048));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(2049, 16));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(16, 4096));
}

TEST(GfxDevice, IdentifiersStartAtElevenAndOneAndNeverRepeat)
{
    EXPECT_EQ(g_FirstTextureID, 11);
    EXPECT_EQ(g_FirstComputeBufferID, 1);
    RecordingGfxDevice device;
    TextureID a = device.CreateTextureID();
    TextureID b = device.CreateTextureID();
    // Other tests may have taken identifiers in the meantime, so the distance to the first one is
    // not fixed, just the order.
    EXPECT_GT(a, g_FirstTextureID);
    EXPECT_EQ(b, a + 1);
    ComputeBufferID c = device.CreateComputeBufferID();
    EXPECT_EQ(device.CreateComputeBufferID(), c + 1);
}

TEST(GfxDevice, ShadersCannotBeBoundFromTheMainThreadOnAThreadableDevice)
{
    RecordingGfxDevice device;
    ReportCapture log;
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    // On a threadable device the call is refused with a report, and nothing reaches the shader
    // binding.
    device.SetShadersMainThread(programs, parameters);
    EXPECT_TRUE(
        log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_EQ(device.CountCalls("SetShaders"), 0);
}

TEST(GfxDevice, DefaultChannelStreamsHoldTheirConstantBytes)
{
    ScopedGraphicsCaps caps;
    caps->requiredVertexChannels = 134; // normal, colour, tangent
    RecordingGfxDevice device;
    VertexStream streams[4] = {};
    // One stream is already there and position is the only channel it supplies. Three required
    // channels are missing but just two streams are added: normals get their own, while colour and
    // tangent share the other.
    int count = AddDefaultVertexStreams(device, streams, 1, 5, 0xFF, 1u << kVertexChannelPosition);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(streams[1].stride, 8u);
    EXPECT_EQ(streams[2].stride, 8u);
    const std::vector<uint8_t>& normals = RecordingGfxDevice::Memory(streams[1].buffer).bytes;
    const std::vector<uint8_t>& others = RecordingGfxDevice::Memory(streams[2].buffer).bytes;
    ASSERT_EQ(normals.size(), 8u * 8); // five entries round up to eight
    ASSERT_EQ(others.size(), 8u * 8);
    const uint8_t normalEntry[8] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
    const uint8_t otherEntry[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(std::memcmp(normals.data() + i * 8, normalEntry, 8), 0);
        EXPECT_EQ(std::memcmp(others.data() + i * 8, otherEntry, 8), 0);
    }

    // A layout with every required channel gets nothing; small draws keep the buffer.
    EXPECT_EQ(AddDefaultVertexStreams(device, streams, 1, 5, 0xFF, 0xFF), 1);
    device.ClearCalls();
    // Eight entries are already there and one is asked for, so the same buffer is returned without
    // an upload.
    EXPECT_EQ(device.GetDefaultChannelBuffer(0, 1), streams[2].buffer);
    EXPECT_EQ(device.CountCalls("UpdateBuffer"), 0);
    device.GetDefaultChannelBuffer(0, 9);
    // Nine entries do not fit in eight, so the buffer grows to sixteen. It is refilled in place,
    // and streams that refer to it stay valid.
    EXPECT_EQ(RecordingGfxDevice::Memory(streams[2].buffer).bytes.size(), 16u * 8);
}

TEST(GfxDevice, ProceduralDrawsCheckTheCapabilities)
{
    ScopedGraphicsCaps caps;
    RecordingGfxDevice device;
    // The checked draw functions take no device argument and use the current one.
    ScopedCurrentGfxDevice current(&device);
    ReportCapture log;

    caps->hasInstancing = false;
    DrawProceduralChecked(kPrimitiveTriangles, 6, 2);
    EXPECT_TRUE(log.Contains("Can't do instanced Graphics.DrawProcedural"));
    // A refused draw leaves the statistics untouched.
    EXPECT_EQ(device.GetFrameStats().GetCounters().drawCalls, 0);

    // A single instance needs no instancing support, so the same draw now goes through.
    DrawProceduralChecked(kPrimitiveTriangles, 6, 1);
    EXPECT_EQ(device.GetFrameStats().GetCounters().drawCalls, 1);
    EXPECT_EQ(device.GetFrameStats().GetCounters().vertices, 6);

    caps->hasInstancing = true;
    DrawProceduralChecked(kPrimitivePoints, 4, 3);
    const GfxDeviceStats::DrawCounters& counters = device.GetFrameStats().GetCounters();
    EXPECT_EQ(counters.drawCalls, 2);
    EXPECT_EQ(counters.drawRanges, 2);
    // 6 is the first draw, taken as vertices for that counter's neighbours too; 12 is 4 points
    // times 3 instances.
    EXPECT_EQ(counters.primitives, 6 + 12);
    EXPECT_EQ(counters.primitivesAgain, 6 + 12);
    EXPECT_EQ(counters.vertices, 6 + 12);

    caps->hasComputeShaders = false;
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 3, 0);
    EXPECT_TRUE(log.Contains("Can't do indirect Graphics.DrawProcedural"));
    caps->hasComputeShaders = true;
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 0, 0);
    // 0 is not a valid buffer identifier and is reported even when compute shaders are available.
    EXPECT_TRUE(log.Contains("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_EQ(device.CountCalls("DrawProceduralIndirect"), 0);
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 3, 16);
    EXPECT_EQ(device.CountCalls("DrawProceduralIndirect"), 1);
    EXPECT_EQ(counters.drawCalls, 3);
    // Still 6 + 12: an indirect draw takes its vertex count from a buffer, so it counts as a draw
    // call but adds no vertices.
    EXPECT_EQ(counters.vertices, 18);
}

namespace
{
std::vector<int> g_PluginEvents;
void FirstPlugin(int eventId)
{
    g_PluginEvents.push_back(eventId);
}
// Multiplying by ten tells the two plug-ins apart, so the recorded list shows who ran and in what
// order.
void SecondPlugin(int eventId)
{
    g_PluginEvents.push_back(eventId * 10);
}
} // namespace

TEST(GfxDevice, PluginEventsRunBetweenBeginAndEndWithInvalidation)
{
    RecordingGfxDevice device;
    g_PluginEvents.clear();
    GetPluginRenderEventCallbacks().Register(&FirstPlugin);
    GetPluginRenderEventCallbacks().Register(&SecondPlugin);
    // Any value but -1 will do; the invalidation around the plug-ins has to clear it again.
    device.SetCullModeOverride(2);
    device.ClearCalls();
    device.IssuePluginEvent(7);
    // The callback list belongs to the process, so both functions are taken out before the checks.
    GetPluginRenderEventCallbacks().Unregister(&FirstPlugin);
    GetPluginRenderEventCallbacks().Unregister(&SecondPlugin);

    EXPECT_EQ(g_PluginEvents, (std::vector<int>{7, 70}));
    // Begin and end invalidate around each plug-in.
    EXPECT_EQ(device.CountCalls("InvalidateState"), 4);
    EXPECT_EQ(device.GetCullModeOverride(), -1);

    // This form calls the given function directly: FirstPlugin is no longer registered, yet it
    // still runs.
    device.IssuePluginEventCallback(&FirstPlugin, 3);
    EXPECT_EQ(g_PluginEvents.back(), 3);
}

TEST(GfxDevice, BuffersAreLinkedPerKindUntilDeleted)
{
    RecordingGfxDevice device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    IndexBuffer* ib = device.CreateIndexBuffer();
    VertexBuffer* vb2 = device.CreateVertexBuffer();
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindVertex).Count(), 2);
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindIndex).Count(), 1);
    device.DeleteBuffer(vb);
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindVertex).Count(), 1);
    // Deleting a buffer takes it out of its own list and leaves its neighbour linked.
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindVertex).First(), vb2);
    device.DeleteBuffer(ib);
    device.DeleteBuffer(vb2);
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindVertex).Count(), 0);
    EXPECT_EQ(device.GetBufferList(GfxBuffer::kKindIndex).Count(), 0);
}

TEST(GfxDevice, VertexDeclarationsAreSharedPerLayout)
{
    RecordingGfxDevice device;
    // The empty braces zero the unused channels, so equal layouts are equal in every field.
    VertexChannelsLayout a = {};
    a.channels[0] = {0, 0, kChannelFormatFloat, 3};
    VertexChannelsLayout b = a;
    VertexChannelsLayout c = a;
    // Offset 12 lies right behind the three floats of channel 0.
    c.channels[1] = {0, 12, kChannelFormatFloat, 3};
    // a and b are separate objects, so the sharing goes by content and not by address.
    EXPECT_EQ(device.GetVertexDeclaration(a), device.GetVertexDeclaration(b));
    EXPECT_NE(device.GetVertexDeclaration(a), device.GetVertexDeclaration(c));
}

TEST(GfxDevice, StatisticsAreSavedAndRestoredAroundNestedWork)
{
    RecordingGfxDevice device;
    device.AddDrawCallStats(10, 30, 2);
    device.AddBatchStats(4, 8, 1);
    device.AddSetPassCall();
    device.SaveStats();
    device.AddDrawCallStats(100, 300, 5);
    device.AddSetPassCall();
    // Goes back to the figures saved above, so the nested draw of 100 primitives and the second
    // set-pass call vanish from the counters.
    device.RestoreStats();
    const GfxDeviceStats::DrawCounters& counters = device.GetFrameStats().GetCounters();
    EXPECT_EQ(counters.batchedDrawCalls, 1);
    EXPECT_EQ(counters.batchedDrawMeshes, 2);
    EXPECT_EQ(counters.batchedDrawPrimitives, 10);
    EXPECT_EQ(counters.batchedDrawVertices, 30);
    EXPECT_EQ(counters.batches, 1);
    EXPECT_EQ(counters.setPassCalls, 1);
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetCounters().setPassCalls, 0);
    EXPECT_EQ(device.GetFrameStats().GetScreenBytes(), 49152);
}

TEST(GfxDevice, ReloadingResourcesReportsThatShadersCannotBeReloaded)
{
    RecordingGfxDevice device;
    ReportCapture log;
    device.ReloadGraphicsResources(5);
    EXPECT_FALSE(log.Contains("Cannot reload shaders on this platform"));
    device.RecreateDeviceResources();
    // One capture spans both calls and the first left no such report, so the single one found
    // comes from RecreateDeviceResources.
    EXPECT_EQ(log.CountContaining("Cannot reload shaders on this platform"), 1);
}
} // namespace GfxDeviceTests
