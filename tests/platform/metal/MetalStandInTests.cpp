/*
 * Drives the Metal functions declared in MetalDevice.h through a shared fixture and checks them by
 * return values, by bytes read back from textures, by encoder and buffer state, and by counting
 * entries in the call log. The fixture loads the framework before it asks for a device and clears
 * the log last, so the counts a test reads belong to its own calls. Objects are released by hand,
 * and the fixture compares the live object count before and after, which makes a forgotten release
 * fail the test. The bundle, logging and GPU thread switches take no object and so outlast a test;
 * one that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/metal/MetalDevice.h"

namespace
{
// A loaded framework with its device, released at the end; every object the
// test made must be gone by then.
class MetalStandInTest : public ::testing::Test
{
protected:
    // Availability is set before the load and the load comes before the device, as each step
    // builds on the one before. If the load assertion fails, GoogleTest skips the test body but
    // still runs TearDown, with device and queue null.
    void SetUp() override
    {
        // Taken before the device and queue exist, so their release is part of what TearDown
        // checks.
        m_Live = MetalLiveObjectCount();
        MetalSetSystemAvailability(true, true);
        ASSERT_TRUE(MetalBundleLoad("/System/Library/Frameworks/Metal.framework"));
        device = MetalCreateSystemDefaultDevice();
        queue = MetalDeviceNewCommandQueue(device);
        MetalClearCallLog();
    }
    // Undoes SetUp in reverse: the queue goes before the device it came from, and both go before
    // the bundle is unloaded. The count is compared after these releases, so what is left over can
    // only be the test's own.
    void TearDown() override
    {
        MetalRelease(queue);
        MetalRelease(device);
        MetalBundleUnload();
        MetalSetSystemAvailability(false, false);
        EXPECT_EQ(MetalLiveObjectCount(), m_Live);
        MetalClearCallLog();
    }

    // Leaves the texture type, depth and sample count at the descriptor's defaults. The caller
    // owns the result and has to release it before TearDown.
    MetalTexture* Texture(uint32_t format, uint32_t width, uint32_t height, uint32_t mips = 1)
    {
        MetalTextureDescriptor d;
        d.pixelFormat = format;
        d.width = width;
        d.height = height;
        d.mipmapLevelCount = mips;
        return MetalDeviceNewTexture(device, d);
    }

    // Valid from SetUp to TearDown. Tests borrow both and must not release them.
    MetalDevice* device = nullptr;
    MetalCommandQueue* queue = nullptr;

private:
    // The live object count from before SetUp created anything, which TearDown expects to find
    // again.
    int m_Live = 0;
};

// Holds one vertex, one fragment and one kernel function, plus a commented line that looks like
// the start of a fourth, which a search for functions has to pass over. Callers give its length as
// sizeof minus 1 to leave out the terminating zero.
const char kTwoStages[] = "#include <metal_stdlib>\n"
                          "using namespace metal;\n"
                          "// vertex float4 commented(\n"
                          "struct V { float4 p [[position]]; };\n"
                          "vertex V vs_main(uint id [[vertex_id]]) { V v = { float4(0) }; return v; }\n"
                          "fragment half4 fs_main(V in [[stage_in]], texture2d<half> t [[texture(0)]])\n"
                          "{ return half4(1); }\n"
                          "kernel void k_main(uint i [[thread_position_in_grid]]) {}\n";
} // namespace

// An unknown name gives null while the bundle is loaded, and a known name gives null once it is
// not, so a lookup depends on both the name and the load.
TEST_F(MetalStandInTest, DescriptorClassesAreFoundByNameOnlyInTheLoadedBundle)
{
    for (const char* name :
         {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
          "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
          "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
          "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
          "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
          "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"})
        EXPECT_NE(MetalClassNamed(name), nullptr) << name;
    EXPECT_EQ(MetalClassNamed("MTLNoSuchThing"), nullptr);
    MetalBundleUnload();
    EXPECT_EQ(MetalClassNamed("MTLTextureDescriptor"), nullptr);
    // Loaded again so that TearDown releases the device and unloads the bundle from the same state
    // as in the other tests.
    MetalBundleLoad("/System/Library/Frameworks/Metal.framework");
}

// Each case is a full descriptor and whether a texture should come of it. Refusals are checked
// twice, by the null result and by the number logged.
TEST_F(MetalStandInTest, RefusesTexturesTheDeviceCannotMake)
{
    struct Case
    {
        uint32_t type, format, width, height, depth, mips, samples;
        bool made;
    };
    // The level limit follows the largest side, halved down to 1: 4 x 4 has levels of 4, 2 and 1,
    // so 3 pass and 4 do not. The last case is 4 x 4 x 8 with 4 levels, which fits only because
    // the depth of 8 counts too. Four samples need the multisample type, that type needs more than
    // one sample and a single level, and cube faces must be square.
    const Case cases[] = {
        {kMTLTextureType2D, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 3, 1, true},
        {kMTLTextureType2D, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 4, 1, false}, // more levels than the size has
        {kMTLTextureType2D, kMTLPixelFormatRGBA8Unorm, 0, 4, 1, 1, 1, false},
        {kMTLTextureType2D, kMTLPixelFormatInvalid, 4, 4, 1, 1, 1, false},
        {kMTLTextureType2D, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 1, 4, false},
        {kMTLTextureType2DMultisample, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 1, 4, true},
        {kMTLTextureType2DMultisample, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 1, 1, false},
        {kMTLTextureType2DMultisample, kMTLPixelFormatRGBA8Unorm, 4, 4, 1, 2, 4, false},
        {kMTLTextureTypeCube, kMTLPixelFormatRGBA8Unorm, 8, 8, 1, 4, 1, true},
        {kMTLTextureTypeCube, kMTLPixelFormatRGBA8Unorm, 8, 4, 1, 1, 1, false},
        {kMTLTextureType3D, kMTLPixelFormatR8Unorm, 4, 4, 8, 4, 1, true},
    };
    for (const Case& c : cases)
    {
        // Filled by position, so the values must keep the order of the descriptor's members. The
        // fixed 1 belongs to the member between depth and mip count, which no case varies.
        MetalTextureDescriptor d{c.type, c.format, c.width, c.height, c.depth, 1, c.mips, c.samples};
        MetalTexture* texture = MetalDeviceNewTexture(device, d);
        EXPECT_EQ(texture != nullptr, c.made) << "type " << c.type << " " << c.width << "x" << c.height;
        MetalRelease(texture);
    }
    // Matches the seven cases marked false above; a new refused case has to raise it.
    EXPECT_EQ(MetalCountCalls("new texture refused"), 7);
}

// A region is given as origin x, y, z and then width, height, depth. Accepted writes are proved by
// reading back, refused ones by the result and the log.
TEST_F(MetalStandInTest, RegionWritesAndReadsStayInsideTheLevel)
{
    MetalTexture* texture = Texture(kMTLPixelFormatRGBA8Unorm, 4, 4, 3);
    // Two rows of 12 bytes, each with 8 bytes of texels and 4 of padding. Counting values make
    // every byte tell its own position.
    std::vector<uint8_t> rows(2 * 12, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i);
    // Two rows of 2 texels with a 12-byte pitch, at (1, 2).
    ASSERT_TRUE(MetalTextureReplaceRegion(texture, MetalRegion{1, 2, 0, 2, 2, 1}, 0, 0, rows.data(), 12, 0));
    uint8_t read[8] = {};
    // Reads row 3 alone, the second row written, which must hold source bytes 12 to 19. Had the
    // pitch been ignored and the rows taken as packed, bytes 8 to 15 would be there instead.
    ASSERT_TRUE(MetalTextureGetBytes(texture, read, 8, MetalRegion{1, 3, 0, 2, 1, 1}, 0));
    EXPECT_EQ(std::memcmp(read, rows.data() + 12, 8), 0);

    // Columns 3 and 4 are asked for, but a 4-wide level ends at column 3.
    EXPECT_FALSE(MetalTextureReplaceRegion(texture, MetalRegion{3, 0, 0, 2, 1, 1}, 0, 0, rows.data(), 0, 0));
    // The region fits level 1, which is 2 x 2, but a pitch of 4 bytes is too short for a row of
    // two 4-byte texels.
    EXPECT_FALSE(MetalTextureReplaceRegion(texture, MetalRegion{0, 0, 0, 2, 2, 1}, 1, 0, rows.data(), 4, 0));
    // Three levels are numbered 0 to 2, so there is no level 3.
    EXPECT_FALSE(MetalTextureReplaceRegion(texture, MetalRegion{0, 0, 0, 1, 1, 1}, 3, 0, rows.data(), 0, 0));
    // Row 4 is the first one below a level of height 4.
    EXPECT_FALSE(MetalTextureGetBytes(texture, read, 8, MetalRegion{0, 4, 0, 1, 1, 1}, 0));
    EXPECT_EQ(MetalCountCalls("replaceRegion refused"), 3);
    EXPECT_EQ(MetalCountCalls("getBytes refused"), 1);
    MetalRelease(texture);
}

// The pass holds no draw, so the texels read back can only come from the load and store actions.
// The command buffer is never committed either: clear and resolve have to be done by the time
// encoding has ended.
TEST_F(MetalStandInTest, ClearLoadActionsWriteTheClearValuesAndResolvesCopy)
{
    MetalTexture* color = Texture(kMTLPixelFormatBGRA8Unorm, 2, 2);
    MetalTexture* resolve = Texture(kMTLPixelFormatBGRA8Unorm, 2, 2);
    MetalTexture* depth = Texture(kMTLPixelFormatDepth32Float, 2, 2);
    MetalCommandBuffer* buffer = MetalCommandQueueCommandBuffer(queue);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = kMTLLoadActionClear;
    pass.colorAttachments[0].clearColor = MetalClearColor{1.0, 0.5, 0.0, 1.0};
    // The colour texture is an ordinary 2D one, not multisampled, so resolving comes down to
    // copying the cleared texels into the second texture.
    pass.colorAttachments[0].storeAction = kMTLStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolve;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = kMTLLoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    MetalRenderCommandEncoder* encoder = MetalCommandBufferRenderCommandEncoder(buffer, pass);
    ASSERT_NE(encoder, nullptr);
    // Another encoder while this one is open is refused.
    EXPECT_EQ(MetalCommandBufferBlitCommandEncoder(buffer), nullptr);
    MetalRenderEncoderEndEncoding(encoder);
    MetalRelease(encoder);

    uint8_t texel[4] = {};
    // Reads the resolve target rather than the cleared texture, which checks both steps at once.
    // BGRA stores blue first, so the clear colour (1, 0.5, 0, 1) comes back as 0, 128, 255, 255,
    // with 0.5 x 255 = 127.5 rounded up.
    ASSERT_TRUE(MetalTextureGetBytes(resolve, texel, 4, MetalRegion{1, 1, 0, 1, 1, 1}, 0));
    EXPECT_EQ(texel[0], 0);   // blue
    EXPECT_EQ(texel[1], 128); // green
    EXPECT_EQ(texel[2], 255); // red
    EXPECT_EQ(texel[3], 255);
    float depthValue = 0.0f;
    ASSERT_TRUE(MetalTextureGetBytes(depth, &depthValue, 4, MetalRegion{0, 0, 0, 1, 1, 1}, 0));
    EXPECT_FLOAT_EQ(depthValue, 0.25f);
    MetalRelease(buffer);
    for (MetalTexture* t : {color, resolve, depth})
        MetalRelease(t);
}

// Mixes accepted and refused calls on one encoder. A refused call must leave the earlier state
// alone, which the one recorded draw then shows.
TEST_F(MetalStandInTest, DrawsAreRecordedWithTheirStateAndCheckedAgainstTheirBuffers)
{
    MetalTexture* color = Texture(kMTLPixelFormatBGRA8Unorm, 8, 8);
    MetalLibrary* library =
        MetalDeviceNewLibraryWithSource(device, kTwoStages, sizeof(kTwoStages) - 1, nullptr);
    MetalRenderPipelineDescriptor d;
    d.vertexFunction = MetalLibraryNewFunctionWithName(library, "vs_main");
    d.fragmentFunction = MetalLibraryNewFunctionWithName(library, "fs_main");
    d.colorAttachments[0].pixelFormat = kMTLPixelFormatBGRA8Unorm;
    MetalRenderPipelineState* pipeline = MetalDeviceNewRenderPipelineState(device, d, nullptr);
    ASSERT_NE(pipeline, nullptr);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    // Six 16-bit indices make 12 bytes, just enough for one draw of six from offset 0.
    MetalBuffer* indexBuffer = MetalDeviceNewBufferWithBytes(device, indices, sizeof(indices), 0);
    MetalBuffer* vertices = MetalDeviceNewBuffer(device, 64, 0);

    MetalCommandBuffer* buffer = MetalCommandQueueCommandBuffer(queue);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    MetalRenderCommandEncoder* encoder = MetalCommandBufferRenderCommandEncoder(buffer, pass);
    // Refused and not recorded, as no pipeline is set.
    MetalRenderEncoderDrawPrimitives(encoder, kMTLPrimitiveTypeTriangle, 0, 3); // no pipeline yet
    MetalRenderEncoderSetRenderPipelineState(encoder, pipeline);
    MetalRenderEncoderSetVertexBuffer(encoder, vertices, 16, 1);
    // An offset must be below the buffer's length, so 64 in a 64-byte buffer is refused and slot 2
    // stays empty.
    MetalRenderEncoderSetVertexBuffer(encoder, vertices, 64, 2);             // past the end
    // Columns 4 to 11 leave the 8-wide target, so the scissor keeps its full width of 8, which the
    // record shows.
    MetalRenderEncoderSetScissorRect(encoder, MetalScissorRect{4, 4, 8, 1}); // outside the target
    // Offsets move only in a buffer bound at the index, and stay inside it.
    MetalRenderEncoderSetVertexBufferOffset(encoder, 8, 1);
    // Refused for its offset, and the next two because nothing is bound at vertex slot 2 or
    // fragment slot 0. The move back to 16 after them is the offset the draw has to record.
    MetalRenderEncoderSetVertexBufferOffset(encoder, 64, 1);
    MetalRenderEncoderSetVertexBufferOffset(encoder, 0, 2);
    MetalRenderEncoderSetFragmentBufferOffset(encoder, 0, 0);
    MetalRenderEncoderSetVertexBufferOffset(encoder, 16, 1);
    MetalRenderEncoderDrawIndexedPrimitives(encoder, kMTLPrimitiveTypeTriangle, 6, kMTLIndexTypeUInt16,
                                            indexBuffer, 0);
    // Starting at byte 2, the same six indices would end at byte 14 of 12, so this draw is
    // refused.
    MetalRenderEncoderDrawIndexedPrimitives(encoder, kMTLPrimitiveTypeTriangle, 6, kMTLIndexTypeUInt16,
                                            indexBuffer, 2);
    MetalRenderEncoderEndEncoding(encoder);

    ASSERT_EQ(MetalGetDrawLog().size(), 1u);
    // Pipeline and buffers are compared by address, so they are released only after these checks.
    const MetalDrawRecord& draw = MetalGetDrawLog()[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.count, 6u);
    EXPECT_EQ(draw.pipeline, pipeline);
    EXPECT_EQ(draw.vertexBuffers[1], vertices);
    EXPECT_EQ(draw.vertexOffsets[1], 16u);
    EXPECT_EQ(draw.vertexBuffers[2], nullptr);
    EXPECT_EQ(draw.scissor.width, 8u);
    EXPECT_EQ(MetalCountCalls("drawPrimitives refused"), 1);
    EXPECT_EQ(MetalCountCalls("drawIndexedPrimitives refused"), 1);
    EXPECT_EQ(MetalCountCalls("setVertexBuffer refused"), 1);
    EXPECT_EQ(MetalCountCalls("setScissorRect refused"), 1);
    EXPECT_EQ(MetalCountCalls("setVertexBufferOffset refused"), 2);
    EXPECT_EQ(MetalCountCalls("setFragmentBufferOffset refused"), 1);
    EXPECT_EQ(MetalCountCalls("setVertexBufferOffset offset 8 index 1"), 1);

    MetalRelease(encoder);
    MetalRelease(buffer);
    // The list type is spelled out because the objects have different pointer types, from which a
    // plain braced list could not deduce one.
    for (MetalObject* o : std::initializer_list<MetalObject*>{pipeline, d.vertexFunction, d.fragmentFunction,
                                                              library, indexBuffer, vertices, color})
        MetalRelease(o);
}

// With the log off, offset moves and draws take their quick way: they are
// accepted and refused exactly as with the log on, only nothing is logged.
TEST_F(MetalStandInTest, WithTheLogOffOffsetsAndDrawsAreAcceptedAndRefusedAlike)
{
    // Slots are bound while the log is still on; the switch comes after, so the cases below start
    // from vertex slot 1 at offset 16 and fragment slot 0 at offset 0.
    MetalTexture* color = Texture(kMTLPixelFormatBGRA8Unorm, 8, 8);
    MetalLibrary* library =
        MetalDeviceNewLibraryWithSource(device, kTwoStages, sizeof(kTwoStages) - 1, nullptr);
    MetalRenderPipelineDescriptor d;
    d.vertexFunction = MetalLibraryNewFunctionWithName(library, "vs_main");
    d.fragmentFunction = MetalLibraryNewFunctionWithName(library, "fs_main");
    d.colorAttachments[0].pixelFormat = kMTLPixelFormatBGRA8Unorm;
    MetalRenderPipelineState* pipeline = MetalDeviceNewRenderPipelineState(device, d, nullptr);
    ASSERT_NE(pipeline, nullptr);
    MetalBuffer* constants = MetalDeviceNewBuffer(device, 64, 0);
    MetalCommandBuffer* buffer = MetalCommandQueueCommandBuffer(queue);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    MetalRenderCommandEncoder* encoder = MetalCommandBufferRenderCommandEncoder(buffer, pass);
    MetalRenderEncoderSetVertexBuffer(encoder, constants, 16, 1);
    MetalRenderEncoderSetFragmentBuffer(encoder, constants, 0, 0);

    MetalSetLogging(false);
    struct Case
    {
        bool vertex;
        size_t offset;
        uint32_t index;
        bool accepted;
    };
    // Cases run in order on one encoder and build on each other: vertex slot 1 moves to 8, keeps 8
    // when 64 is refused, then takes 63, the last offset inside 64 bytes. The refused ones are an
    // offset at the end, an empty slot, or a high slot number.
    const Case cases[] = {
        {true, 8, 1, true},   {true, 64, 1, false},  {true, 63, 1, true},
        {true, 0, 2, false},  {true, 0, 8, false},   {true, 0, 31, false},
        {false, 32, 0, true}, {false, 64, 0, false}, {false, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        size_t* offsets = c.vertex ? encoder->state.vertexOffsets : encoder->state.fragmentOffsets;
        // With nothing logged, acceptance has to be read from the encoder's state. An index at or
        // past kBufferSlots has no entry there, so it is neither read nor compared, and the call
        // just has to return.
        const size_t before = c.index < uint32_t(MetalDrawRecord::kBufferSlots) ? offsets[c.index] : 0;
        if (c.vertex)
            MetalRenderEncoderSetVertexBufferOffset(encoder, c.offset, c.index);
        else
            MetalRenderEncoderSetFragmentBufferOffset(encoder, c.offset, c.index);
        if (c.index < uint32_t(MetalDrawRecord::kBufferSlots))
        {
            EXPECT_EQ(offsets[c.index], c.accepted ? c.offset : before)
                << (c.vertex ? "vertex" : "fragment") << " offset " << c.offset << " index " << c.index;
        }
    }
    // A buffer bound anew at a slot sets the bounds of its offsets: a
    // shorter one, then none.
    MetalBuffer* shorter = MetalDeviceNewBuffer(device, 32, 0);
    MetalRenderEncoderSetVertexBuffer(encoder, shorter, 0, 1);
    // 40 would fit the 64-byte buffer bound before but not this one of 32 bytes, so a limit kept
    // from the old binding would show up here.
    MetalRenderEncoderSetVertexBufferOffset(encoder, 40, 1);
    EXPECT_EQ(encoder->state.vertexOffsets[1], 0u);
    MetalRenderEncoderSetVertexBufferOffset(encoder, 16, 1);
    EXPECT_EQ(encoder->state.vertexOffsets[1], 16u);
    // Binding null empties the slot yet still stores the offset of 8. The move to 0 that follows
    // is refused, and the 8 has to remain.
    MetalRenderEncoderSetFragmentBuffer(encoder, nullptr, 8, 0);
    MetalRenderEncoderSetFragmentBufferOffset(encoder, 0, 0);
    EXPECT_EQ(encoder->state.fragmentBuffers[0], nullptr);
    EXPECT_EQ(encoder->state.fragmentOffsets[0], 8u);
    // Binding the longer buffer again must raise the limit as well, so 63 is accepted once more.
    MetalRenderEncoderSetVertexBuffer(encoder, constants, 0, 1);
    MetalRenderEncoderSetVertexBufferOffset(encoder, 63, 1);
    EXPECT_EQ(encoder->state.vertexOffsets[1], 63u);
    // A draw counts itself only with a pipeline, a primitive type Metal has
    // and an encoder still open.
    MetalRenderEncoderDrawPrimitives(encoder, kMTLPrimitiveTypeTriangle, 0, 3);
    EXPECT_EQ(encoder->draws, 0);
    MetalRenderEncoderSetRenderPipelineState(encoder, pipeline);
    MetalRenderEncoderDrawPrimitives(encoder, kMTLPrimitiveTypeTriangle, 0, 3);
    // One past the last primitive type, so the count stays at the single good draw before it.
    MetalRenderEncoderDrawPrimitives(encoder, kMTLPrimitiveTypeTriangleStrip + 1, 0, 3);
    EXPECT_EQ(encoder->draws, 1);
    MetalRenderEncoderEndEncoding(encoder);
    // After the end of encoding both the draw and the offset move are refused, which leaves one
    // draw and offset 63.
    MetalRenderEncoderDrawPrimitives(encoder, kMTLPrimitiveTypeTriangle, 0, 3);
    MetalRenderEncoderSetVertexBufferOffset(encoder, 0, 1);
    EXPECT_EQ(encoder->draws, 1);
    EXPECT_EQ(encoder->state.vertexOffsets[1], 63u);
    // A null encoder must be tolerated by both quick paths; there is no state to compare, only
    // that the calls return.
    MetalRenderEncoderDrawPrimitives(nullptr, kMTLPrimitiveTypeTriangle, 0, 3);
    MetalRenderEncoderSetFragmentBufferOffset(nullptr, 0, 0);
    // Turned on again here because TearDown does not do it, and later tests count log entries.
    MetalSetLogging(true);
    EXPECT_TRUE(MetalGetDrawLog().empty());

    MetalRelease(encoder);
    MetalRelease(buffer);
    for (MetalObject* o : std::initializer_list<MetalObject*>{pipeline, d.vertexFunction, d.fragmentFunction,
                                                              library, constants, shorter, color})
        MetalRelease(o);
}

// Functions come back in source order with their kinds, and the one in the comment is not among
// them.
TEST_F(MetalStandInTest, TheFinderListsEachStagesFunctions)
{
    const std::vector<MetalFunctionInfo> found = MetalFindFunctions(kTwoStages, sizeof(kTwoStages) - 1);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "vs_main");
    EXPECT_EQ(found[0].kind, uint32_t(kMetalFunctionVertex));
    EXPECT_EQ(found[1].name, "fs_main");
    EXPECT_EQ(found[1].kind, uint32_t(kMetalFunctionFragment));
    EXPECT_EQ(found[2].kind, uint32_t(kMetalFunctionKernel));

    MetalLibrary* library =
        MetalDeviceNewLibraryWithSource(device, kTwoStages, sizeof(kTwoStages) - 1, nullptr);
    // Looking a function up by name must skip the comment just as the finder does.
    EXPECT_EQ(MetalLibraryNewFunctionWithName(library, "commented"), nullptr);
    MetalRelease(library);
}

// Each bad source must give no library and its own reason.
TEST_F(MetalStandInTest, CompileErrorsComeBackFilledIn)
{
    struct Case
    {
        const char* source;
        const char* reason;
    };
    // In order: nothing at all, a body never closed, a round bracket met by a square one, and a
    // name made of two bytes above 0x7F.
    const Case cases[] = {
        {"", "empty source"},
        {"vertex float4 f() { return float4(0);", "expected '}'"},
        {"vertex float4 f(] {}", "unbalanced brackets"},
        {"vertex float4 \xc3\xa9() {}", "source is not ASCII"},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so a reason left by the previous one cannot pass for this
        // one's.
        MetalError error;
        EXPECT_EQ(MetalDeviceNewLibraryWithSource(device, c.source, std::strlen(c.source), &error), nullptr);
        EXPECT_EQ(error.localizedFailureReason, c.reason) << c.source;
    }
    // Makes the next compile fail although its source is valid.
    MetalInjectCompileError("Compilation failed", "injected");
    MetalError error;
    EXPECT_EQ(MetalDeviceNewLibraryWithSource(device, kTwoStages, sizeof(kTwoStages) - 1, &error), nullptr);
    EXPECT_EQ(error.localizedFailureReason, "injected");
    MetalLibrary* library =
        MetalDeviceNewLibraryWithSource(device, kTwoStages, sizeof(kTwoStages) - 1, &error);
    EXPECT_NE(library, nullptr); // the injection served one compile
    MetalRelease(library);
}

// The four texels average (0 + 100 + 200 + 100) / 4 = 100, which must be the single texel of level
// 1. It can be read once the blit encoder has ended, without a commit.
TEST_F(MetalStandInTest, MipGenerationAveragesByteChannels)
{
    MetalTexture* texture = Texture(kMTLPixelFormatR8Unorm, 2, 2, 2);
    const uint8_t texels[4] = {0, 100, 200, 100};
    ASSERT_TRUE(MetalTextureReplaceRegion(texture, MetalRegion{0, 0, 0, 2, 2, 1}, 0, 0, texels, 2, 0));
    MetalCommandBuffer* buffer = MetalCommandQueueCommandBuffer(queue);
    MetalBlitCommandEncoder* blit = MetalCommandBufferBlitCommandEncoder(buffer);
    MetalBlitEncoderGenerateMipmaps(blit, texture);
    MetalBlitEncoderEndEncoding(blit);
    uint8_t top = 0;
    ASSERT_TRUE(MetalTextureGetBytes(texture, &top, 1, MetalRegion{0, 0, 0, 1, 1, 1}, 1));
    EXPECT_EQ(top, 100);
    MetalRelease(blit);
    MetalRelease(buffer);
    MetalRelease(texture);
}

// With no GPU thread the commit itself completes the buffer and runs its handler, so a plain int
// is enough to count and can be checked straight after.
TEST_F(MetalStandInTest, CommandBuffersCompleteAtCommitWithoutTheGpuThread)
{
    MetalCommandBuffer* buffer = MetalCommandQueueCommandBuffer(queue);
    int completions = 0;
    MetalCommandBufferAddCompletedHandler(buffer, [&](MetalCommandBuffer*) { ++completions; });
    // Has to return rather than block, since nothing has been committed that could complete.
    MetalCommandBufferWaitUntilCompleted(buffer); // before commit: refused
    MetalCommandBufferCommit(buffer);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(buffer->status.load(), uint32_t(kMTLCommandBufferStatusCompleted));
    // A buffer can be committed once; the second try is only logged as refused.
    MetalCommandBufferCommit(buffer);
    EXPECT_EQ(MetalCountCalls("commit refused"), 1);
    EXPECT_EQ(MetalCountCalls("waitUntilCompleted refused"), 1);
    MetalRelease(buffer);
}

// The counter is atomic because the handlers may run on the GPU thread while the test reads it.
TEST_F(MetalStandInTest, MetalGpuThreadHoldsFramesInFlightUntilWaitedFor)
{
    MetalSetGpuThread(true);
    // Held before the first commit; otherwise a buffer could complete before the check that none
    // has.
    MetalGpuHold(true);
    std::atomic<int> completed{0};
    MetalCommandBuffer* buffers[3];
    for (MetalCommandBuffer*& buffer : buffers)
    {
        buffer = MetalCommandQueueCommandBuffer(queue);
        MetalCommandBufferAddCompletedHandler(buffer, [&](MetalCommandBuffer*) { completed.fetch_add(1); });
        MetalCommandBufferCommit(buffer);
    }
    EXPECT_EQ(completed.load(), 0);
    // Waiting for the second lets the first and second through, in order.
    MetalCommandBufferWaitUntilCompleted(buffers[1]);
    EXPECT_EQ(buffers[0]->status.load(), uint32_t(kMTLCommandBufferStatusCompleted));
    EXPECT_EQ(buffers[1]->status.load(), uint32_t(kMTLCommandBufferStatusCompleted));
    // Lets the third buffer through although the hold is still on, so all three handlers have run
    // when the count is read.
    MetalGpuFinish();
    EXPECT_EQ(completed.load(), 3);
    // Both switches go back to off for the tests that expect a commit to complete at once.
    MetalGpuHold(false);
    MetalSetGpuThread(false);
    for (MetalCommandBuffer* buffer : buffers)
        MetalRelease(buffer);
}
