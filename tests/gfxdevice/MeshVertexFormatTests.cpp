/*
 * Checks how vertex layouts become shared format objects and device declarations. A manager turns
 * a channel mask or a full layout into a format, and the format merges a requested mask, an
 * optional second format and the device caps into a declaration layout. The format caches the
 * declaration, and the recording device gives back the layout it was made from.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

TEST(MeshVertexFormat, LayoutsAreInternedOnceWithConsecutiveIds)
{
    MeshVertexFormatManager manager;
    MeshVertexFormat* first = manager.GetOrCreateVertexFormatForMask(0x0B);
    EXPECT_EQ(manager.GetOrCreateVertexFormatForMask(0x0B), first);
    // A copy is changed, because formats are looked up by layout content; one different dimension
    // is enough for a new entry with the next id.
    VertexChannelsLayout wider = first->GetLayout();
    wider.channels[kVertexChannelTexCoord0].dimension = 3;
    MeshVertexFormat* second = manager.GetOrCreateVertexFormat(wider);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetID(), first->GetID() + 1);
    EXPECT_EQ(manager.GetFormatCount(), 2u);
}

TEST(MeshVertexFormat, DeclarationsFillMissingTextureSetsAndRequiredChannels)
{
    ScopedGraphicsCaps caps;
    // Bits 0x02, 0x04 and 0x80. Normal and tangent are requested but absent from the format, so
    // they come from stream 1 at offsets 0 and 4; colour is required too, but stays empty without
    // a request.
    caps->requiredVertexChannels = 0x86;
    RecordingGfxDevice device;
    MeshVertexFormatManager manager;
    MeshVertexFormat* format = manager.GetOrCreateVertexFormatForMask(0x09); // position, first texture set
    ChannelMask requested = 0x01 | 0x08 | 0x10 | 0x02 | 0x80;
    VertexChannelsLayout layout = format->BuildDeclarationLayout(requested, nullptr);
    EXPECT_EQ(layout.channels[kVertexChannelTexCoord1], layout.channels[kVertexChannelTexCoord0]);
    EXPECT_EQ(layout.channels[kVertexChannelNormal], (ChannelInfo{1, 0, kChannelFormatColor, 4}));
    EXPECT_EQ(layout.channels[kVertexChannelTangent], (ChannelInfo{1, 4, kChannelFormatColor, 4}));
    EXPECT_EQ(layout.channels[kVertexChannelColor].dimension, 0); // not requested

    VertexDeclaration* declaration = format->GetVertexDeclaration(requested, nullptr, &device);
    EXPECT_EQ(format->GetVertexDeclaration(requested, nullptr, &device), declaration);
    EXPECT_EQ(format->GetCachedDeclarationCount(), 1u);
    ASSERT_NE(device.DeclarationLayout(declaration), nullptr);
    EXPECT_EQ(*device.DeclarationLayout(declaration), layout);
}

TEST(MeshVertexFormat, AnExtraFormatsStreamsFollowTheFormatsOwn)
{
    MeshVertexFormatManager manager;
    MeshVertexFormat* own = manager.GetOrCreateVertexFormatForMask(0x01);
    MeshVertexFormat* extra = manager.GetOrCreateVertexFormatForMask(0x04);
    // Position keeps stream 0 of the own format, so the extra format's colour moves up to stream
    // 1.
    VertexChannelsLayout layout = own->BuildDeclarationLayout(0x05, extra);
    EXPECT_EQ(layout.channels[kVertexChannelColor].stream, 1);
    EXPECT_EQ(layout.channels[kVertexChannelPosition].stream, 0);
}
