/*
 * Exercises immediate mode drawing from ImmediateBegin to ImmediateEnd and inspects the draws that
 * come out of it. Attribute calls change a current vertex, ImmediateVertex emits it with a
 * position, and the collected vertices reach RecordingGfxDevice in chunks of at most 768. The
 * tests read back the recorded ranges, indices and vertex bytes and decode them with VertexAt.
 * Capabilities decide the default bindings and whether quads are drawn through an index buffer, so
 * some tests change them with ScopedGraphicsCaps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/gfxdevice/ImmediateMode.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Copies one vertex out of the raw bytes, as the byte vector holds no ImmediateVertex objects to
// refer to. The index is not checked, so callers first make sure that enough bytes were recorded.
ImmediateVertex VertexAt(const std::vector<uint8_t>& bytes, size_t index)
{
    ImmediateVertex vertex;
    std::memcpy(static_cast<void*>(&vertex), bytes.data() + index * sizeof(ImmediateVertex), sizeof(vertex));
    return vertex;
}

// Emits count vertices whose x is their number, so that each can be told apart.
void EmitNumbered(GfxDevice& device, GfxPrimitiveType type, int count)
{
    device.ImmediateBegin(type, nullptr);
    for (int i = 0; i < count; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
}
} // namespace

TEST(ImmediateMode, LongTriangleStripContinuesInTheNextChunk)
{
    RecordingGfxDevice device;
    EmitNumbered(device, kPrimitiveTriangleStrip, 1000);
    ASSERT_EQ(device.Draws().size(), 2u);
    const RecordingGfxDevice::Draw& first = device.Draws()[0];
    const RecordingGfxDevice::Draw& second = device.Draws()[1];
    EXPECT_EQ(first.ranges[0].vertexCount, 768u);
    // The second chunk repeats the last two vertices of the first, because a strip needs them to
    // form its next triangle: 1000 - 768 + 2 = 234. Without them the two triangles across the
    // boundary would be missing.
    EXPECT_EQ(second.ranges[0].vertexCount, 234u);
    EXPECT_EQ(first.ranges[0].topology, kPrimitiveTriangleStrip);
    // 22 floats of 4 bytes: position 3, normal 3, colour 4 and four texture coordinates of 3.
    EXPECT_EQ(first.streams[0].stride, 88u);
    EXPECT_EQ(first.indexBuffer, nullptr);

    std::vector<uint8_t> firstBytes = first.RangeVertexBytes(0);
    std::vector<uint8_t> secondBytes = second.RangeVertexBytes(0);
    ASSERT_EQ(secondBytes.size(), 234u * 88);
    EXPECT_EQ(VertexAt(firstBytes, 767).position.x, 767.0f);
    // Numbers 766 and 767 appear in both chunks and new vertices start at 768, so the last one is
    // 766 + 233 = 999.
    EXPECT_EQ(VertexAt(secondBytes, 0).position.x, 766.0f);
    EXPECT_EQ(VertexAt(secondBytes, 1).position.x, 767.0f);
    EXPECT_EQ(VertexAt(secondBytes, 2).position.x, 768.0f);
    EXPECT_EQ(VertexAt(secondBytes, 233).position.x, 999.0f);

    // Seven float channels of stream 0; no tangent.
    const ChannelInfo* channels = first.layout.channels;
    EXPECT_EQ(channels[kVertexChannelPosition], (ChannelInfo{0, 0, kChannelFormatFloat, 3}));
    EXPECT_EQ(channels[kVertexChannelNormal], (ChannelInfo{0, 12, kChannelFormatFloat, 3}));
    EXPECT_EQ(channels[kVertexChannelColor], (ChannelInfo{0, 24, kChannelFormatFloat, 4}));
    // Texture coordinates start at byte 40, after the colour, and take 12 bytes each, so the
    // fourth is at 40 + 3 * 12 = 76.
    EXPECT_EQ(channels[kVertexChannelTexCoord3], (ChannelInfo{0, 76, kChannelFormatFloat, 3}));
    EXPECT_FALSE(channels[kVertexChannelTangent].IsValid());
    // A strip of n vertices has n - 2 triangles. The sum is 998, the same as for one unbroken
    // strip of 1000, so the split neither loses nor repeats a triangle.
    EXPECT_EQ(device.GetFrameStats().GetCounters().primitives, 766 + 232);
}

TEST(ImmediateMode, ListsStartANewChunkEvery768Vertices)
{
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        // Expected vertex count of each draw. 768 divides by 2, 3 and 4, so a full chunk never
        // cuts a line, triangle or quad in half. Exactly 768 vertices give one draw with no empty
        // one after it, and 1537 points give 768 + 768 + 1.
        std::vector<uint32_t> draws;
    } cases[] = {
        {kPrimitiveLines, 800, {768, 32}}, {kPrimitiveTriangles, 768, {768}},
        {kPrimitiveTriangles, 2, {}}, // no whole triangle
        {kPrimitiveLineStrip, 1, {}},      {kPrimitivePoints, 1537, {768, 768, 1}},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device;
        EmitNumbered(device, c.type, c.vertices);
        std::vector<uint32_t> draws;
        for (const RecordingGfxDevice::Draw& draw : device.Draws())
            draws.push_back(draw.ranges[0].vertexCount);
        EXPECT_EQ(draws, c.draws) << c.type << " " << c.vertices;
        // The primitive must be closed even when too few vertices came in to draw anything.
        EXPECT_FALSE(device.GetImmediateModeState().IsOpen());
    }
}

TEST(ImmediateMode, AttributesAndTheirResets)
{
    RecordingGfxDevice device;
    // Set before the begin on purpose: ImmediateBegin puts the current colour back to white, so
    // this red never reaches a vertex.
    device.ImmediateColor(1.0f, 0.0f, 0.0f, 0.5f);
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    EXPECT_EQ(device.GetImmediateModeState().GetCurrentVertex().color, ColorRGBAf(1, 1, 1, 1));
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateTexCoordAll(0.25f, 0.5f, 0.75f);
    // Overrides one unit after the call that set them all, so the order of these two matters.
    device.ImmediateTexCoord(2, 9.0f, 9.0f, 9.0f);
    // There are four units, 0 to 3. Unit 4 is ignored, and unit 3 below still holds the shared
    // value.
    device.ImmediateTexCoord(4, 7.0f, 7.0f, 7.0f);
    device.ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Emits the current vertex as it stands, so attributes have to be set before this call.
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    // A second begin is ignored and the first primitive goes on.
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    device.ImmediateVertex(4.0f, 5.0f, 6.0f);
    device.ImmediateEnd();

    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].ranges[0].topology, kPrimitivePoints);
    std::vector<uint8_t> bytes = device.Draws()[0].RangeVertexBytes(0);
    // Both vertices are in one point draw, so the ignored begin neither flushed nor dropped the
    // first.
    ASSERT_EQ(bytes.size(), 2u * 88);
    ImmediateVertex v = VertexAt(bytes, 0);
    EXPECT_EQ(v.position, Vector3f(1, 2, 3));
    EXPECT_EQ(v.normal, Vector3f(0, 1, 0));
    EXPECT_EQ(v.color, ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(v.texCoords[0], Vector3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(v.texCoords[2], Vector3f(9, 9, 9));
    EXPECT_EQ(v.texCoords[3], Vector3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(VertexAt(bytes, 1).position, Vector3f(4, 5, 6));

    // Invalidation resets the current vertex.
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    device.InvalidateState();
    EXPECT_EQ(device.GetImmediateModeState().GetCurrentVertex().color, ColorRGBAf(1, 1, 1, 1));
}

TEST(ImmediateMode, DefaultBindingsFollowTheAttributeScheme)
{
    {
        RecordingGfxDevice device;
        // Maps shader attribute slots to vertex channels. In this scheme colour comes before the
        // normal, at slots 1 and 2.
        VertexChannelBindings bindings = device.GetImmediateModeState().GetDefaultBindings();
        EXPECT_EQ(bindings.GetSourceChannel(0), kVertexChannelPosition);
        EXPECT_EQ(bindings.GetSourceChannel(1), kVertexChannelColor);
        EXPECT_EQ(bindings.GetSourceChannel(2), kVertexChannelNormal);
        EXPECT_EQ(bindings.GetSourceChannel(4), kVertexChannelTexCoord0);
        EXPECT_EQ(bindings.GetSourceChannel(7), kVertexChannelTexCoord3);
    }
    // The device sets the capabilities after it was constructed.
    RecordingGfxDevice device;
    ScopedGraphicsCaps caps;
    caps->bindsGenericVertexAttributes = true;
    // The bindings have to be worked out from the capabilities at this call. Values cached when
    // the device was constructed would still give the scheme tested above.
    VertexChannelBindings bindings = device.GetImmediateModeState().GetDefaultBindings();
    EXPECT_EQ(bindings.GetSourceChannel(12), kVertexChannelPosition);
    EXPECT_EQ(bindings.GetSourceChannel(13), kVertexChannelNormal);
    EXPECT_EQ(bindings.GetSourceChannel(14), kVertexChannelColor);
    EXPECT_EQ(bindings.GetSourceChannel(18), kVertexChannelTexCoord3);
    // -1 marks a slot with no channel. The generic scheme starts at slot 12 and leaves slot 0
    // unused.
    EXPECT_EQ(bindings.GetSourceChannel(0), -1);
}

TEST(ImmediateMode, OwnBufferDrawsQuadsThroughTheQuadIndices)
{
    ScopedGraphicsCaps caps;
    caps->immediateUsesDynamicVBO = false;
    caps->hasNativeQuads = false;
    RecordingGfxDevice device;
    EmitNumbered(device, kPrimitiveQuads, 8);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = device.Draws()[0];
    ASSERT_NE(draw.indexBuffer, nullptr);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.ranges[0].indexCount, 12u);
    // The index buffer covers a full chunk, not just the two quads drawn: 768 / 4 = 192 quads * 6
    // indices * 2 bytes = 2304.
    EXPECT_EQ(draw.indexBytes.size(), 2304u);
    // Each quad becomes two triangles, 1 2 0 and 2 3 0, with 4 added for the second quad.
    EXPECT_EQ(draw.RangeIndices(0), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // Room for a whole chunk: 768 vertices * 88 bytes.
    EXPECT_EQ(RecordingGfxDevice::Memory(draw.streams[0].buffer).bytes.size(), 67584u);
    // Drops the first argument, up to the space, and compares the rest. Only the 8 * 88 = 704
    // bytes in use are reported as written, not the buffer's full size.
    EXPECT_EQ(
        device.LastArguments("EndBufferWrite").substr(device.LastArguments("EndBufferWrite").find(' ') + 1),
        "written=704");

    // Other primitives draw without indices.
    EmitNumbered(device, kPrimitiveLines, 4);
    EXPECT_EQ(device.Draws()[1].indexBuffer, nullptr);
    EXPECT_EQ(device.Draws()[1].ranges[0].vertexCount, 4u);
}

TEST(ImmediateMode, FailedMemoryDropsThePrimitive)
{
    RecordingGfxDevice device;
    device.SetFailBufferMaps(true);
    EmitNumbered(device, kPrimitiveTriangles, 30);
    EXPECT_TRUE(device.Draws().empty());
    // A primitive left open would make the next ImmediateBegin be ignored, so a failed buffer map
    // must still close it.
    EXPECT_FALSE(device.GetImmediateModeState().IsOpen());
}

TEST(ImmediateMode, BuiltInShapes)
{
    RecordingGfxDevice device;
    device.ImmediateShape(kImmediateShapeCube, 1.0f, 2.0f, 3.0f, 0.5f);
    device.ImmediateShape(kImmediateShapeSphere, 0.0f, 0.0f, 0.0f, 2.0f);
    ASSERT_EQ(device.Draws().size(), 2u);

    const RecordingGfxDevice::Draw& cube = device.Draws()[0];
    // Six faces of four corners, with no corners shared between faces.
    EXPECT_EQ(cube.ranges[0].vertexCount, 24u);
    std::vector<uint8_t> cubeBytes = cube.RangeVertexBytes(0);
    for (size_t i = 0; i < 24; ++i)
    {
        Vector3f p = VertexAt(cubeBytes, i).position;
        // The size argument is the distance from the centre to a face, so the edge is twice as
        // long. These coordinates are exact in floating point, which permits an equality check.
        EXPECT_EQ(std::fabs(p.x - 1.0f), 0.5f);
        EXPECT_EQ(std::fabs(p.y - 2.0f), 0.5f);
        EXPECT_EQ(std::fabs(p.z - 3.0f), 0.5f);
        // The shape sets no normals, so the vertices keep the zero normal of a new primitive.
        EXPECT_EQ(VertexAt(cubeBytes, i).normal, Vector3f());
    }

    const RecordingGfxDevice::Draw& sphere = device.Draws()[1];
    EXPECT_EQ(sphere.ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(sphere.ranges[0].vertexCount, 108u);
    std::vector<uint8_t> sphereBytes = sphere.RangeVertexBytes(0);
    for (size_t i = 0; i < 108; ++i)
    {
        Vector3f p = VertexAt(sphereBytes, i).position;
        // The points lie 1.258408 times the size from the centre, about 2.5168 for size 2, so the
        // size argument is not the radius itself.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.258408f * 2.0f, 1e-4f);
    }
    // Each triangle faces outward.
    for (size_t t = 0; t < 36; ++t)
    {
        Vector3f a = VertexAt(sphereBytes, t * 3).position;
        Vector3f b = VertexAt(sphereBytes, t * 3 + 1).position;
        Vector3f c = VertexAt(sphereBytes, t * 3 + 2).position;
        Vector3f e1(b.x - a.x, b.y - a.y, b.z - a.z), e2(c.x - a.x, c.y - a.y, c.z - a.z);
        // Cross product of two edges, which gives the normal for this winding order. As the sphere
        // is centred on the origin, a corner's position points outward, and a positive dot product
        // means the triangle does too.
        Vector3f n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        EXPECT_GT(n.x * a.x + n.y * a.y + n.z * a.z, 0.0f) << t;
    }

    ReportCapture log;
    // 2 is no known shape. It is reported and draws nothing, so the count below stays at the two
    // earlier draws.
    device.ImmediateShape(2, 0, 0, 0, 1);
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_EQ(device.Draws().size(), 2u);
}
