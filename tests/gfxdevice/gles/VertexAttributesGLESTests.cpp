/*
 * Binds vertex channels to attribute locations and checks the pointer, enable and disable calls
 * that reach the recorded driver. A test pairs a layout, which says where a channel lies in a
 * stream, with bindings, which say which slot reads it, and passes both with the streams to
 * BindVertexAttributesGLES. The call layer remembers what it has set, so what a second bind sends
 * depends on the one before it.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/gles/VertexAttributesGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Both channels are interleaved in stream 0: three floats take bytes 0 to 11 and the four colour
// bytes follow at 12, which gives the 16-byte stride the tests use.
VertexChannelsLayout PositionColorLayout()
{
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    return layout;
}
} // namespace

TEST(VertexAttributesGLES, ChannelsPointAtTheirStreamsAndUnusedLocationsAreDisabled)
{
    RecordedDevice recorded;
    CallLayerGLES& layer = recorded.device->GetCallLayer();
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, 0);
    bindings.Bind(kVertexChannelColor, 1);
    AttributeStreamGLES stream{21, 16};
    // The last three arguments are the first vertex, the number of streams and the number of
    // vertices.
    BindVertexAttributesGLES(layer, *recorded.device, bindings, PositionColorLayout(), &stream, 2, 1, 4);
    std::vector<GLRecorder::Call> pointers = recorded.recorder.Calls("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[0].Int(0), 0);
    EXPECT_EQ(pointers[0].Int(2), GL_FLOAT);
    EXPECT_EQ(pointers[0].Int(5), 32) << "first vertex 2 at stride 16";
    EXPECT_EQ(pointers[1].Int(0), 1);
    EXPECT_EQ(pointers[1].Int(1), 4);
    EXPECT_EQ(pointers[1].Int(2), GL_UNSIGNED_BYTE);
    // The colour is normalized, so a byte of 255 reaches the shader as 1.0.
    EXPECT_EQ(pointers[1].Int(3), GL_TRUE);
    // First vertex 2 at stride 16 is 32, plus the colour's offset 12 makes 44.
    EXPECT_EQ(pointers[1].Int(5), 44);
    // Locations 2 .. maxVertexAttributes - 1 were never enabled: disabling
    // them costs nothing now, as the reset disabled them all.
    EXPECT_EQ(recorded.recorder.Count("glDisableVertexAttribArray"), 0u);

    recorded.recorder.Clear();
    BindVertexAttributesGLES(layer, *recorded.device, bindings, PositionColorLayout(), &stream, 2, 1, 4);
    EXPECT_EQ(recorded.recorder.TotalCount(), 0u) << "the same bindings again make no GL call";

    // Location 1 is still enabled from the colour binding above. Leaving it out must disable that
    // location and no other.
    VertexChannelBindings positionOnly;
    positionOnly.Bind(kVertexChannelPosition, 0);
    BindVertexAttributesGLES(layer, *recorded.device, positionOnly, PositionColorLayout(), &stream, 2, 1, 4);
    std::vector<GLRecorder::Call> disabled = recorded.recorder.Calls("glDisableVertexAttribArray");
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_EQ(disabled[0].Int(0), 1);
}

TEST(VertexAttributesGLES, MissingStreamsComeFromTheConstantBufferUnlessNoVertices)
{
    RecordedDevice recorded;
    CallLayerGLES& layer = recorded.device->GetCallLayer();
    VertexChannelsLayout layout = PositionColorLayout();
    layout.channels[kVertexChannelNormal] = ChannelInfo{1, 0, kChannelFormatByte, 3}; // stream 1: none
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, 0);
    bindings.Bind(kVertexChannelNormal, 2);
    AttributeStreamGLES stream{21, 16};
    // One stream is passed, so stream 1 does not exist for the normal. With a vertex count of 0 no
    // substitute is set up and the position makes the single pointer call.
    BindVertexAttributesGLES(layer, *recorded.device, bindings, layout, &stream, 0, 1, 0);
    EXPECT_EQ(recorded.recorder.Count("glVertexAttribPointer"), 1u)
        << "no vertices: the normal is left unbound";
    // The recorder is not cleared in between, so the list keeps the first position pointer. A
    // total of 2 shows that the unchanged position was not sent again and that the added call is
    // the normal's.
    BindVertexAttributesGLES(layer, *recorded.device, bindings, layout, &stream, 0, 1, 6);
    std::vector<GLRecorder::Call> pointers = recorded.recorder.Calls("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[1].Int(0), 2);
    EXPECT_EQ(pointers[1].Int(4), 8) << "the constant buffer's stride";
    EXPECT_EQ(pointers[1].Int(2), GL_BYTE);
}

TEST(VertexAttributesGLES, SlotsBeyondTheLimitAndTheUnnumberedTexcoordOnlyWarn)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // The limit has to be in the driver before the device is built from it.
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 8;
    RecordedDevice recorded(driver);
    ReportCapture capture;
    VertexChannelsLayout layout = PositionColorLayout();
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, 0);
    bindings.Bind(kVertexChannelTexCoord0, 3);
    bindings.Bind(kVertexChannelColor, 11);
    AttributeStreamGLES stream{21, 16};
    // Both bad bindings are skipped with a warning while the valid one goes through, so the one
    // pointer call left is the position's.
    BindVertexAttributesGLES(recorded.device->GetCallLayer(), *recorded.device, bindings, layout, &stream, 0,
                             1, 4);
    EXPECT_TRUE(capture.ConsoleContains("Warning: unspecified texcoord bound\n"));
    EXPECT_TRUE(capture.ConsoleContains("Warning: Exceeds maximum vertex attributes.\n"));
    EXPECT_EQ(recorded.recorder.Count("glVertexAttribPointer"), 1u);
}

TEST(VertexAttributesGLES, IntegerChannelsUseTheIntegerPointer)
{
    RecordedDevice recorded;
    VertexChannelsLayout layout = {};
    // Four 32-bit integers fill the 16-byte stride.
    layout.channels[kVertexChannelTexCoord1] = ChannelInfo{0, 0, kChannelFormatInt32, 4};
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelTexCoord1, 13);
    AttributeStreamGLES stream{5, 16};
    BindVertexAttributesGLES(recorded.device->GetCallLayer(), *recorded.device, bindings, layout, &stream, 0,
                             1, 1);
    // The integer variant hands the values to the shader unconverted, whereas
    // glVertexAttribPointer would turn them into floats.
    std::vector<GLRecorder::Call> pointers = recorded.recorder.Calls("glVertexAttribIPointer");
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].Int(0), 1) << "slot 13 is location 1";
    EXPECT_EQ(pointers[0].Int(2), GL_UNSIGNED_INT);
}
