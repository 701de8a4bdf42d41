/*
 * Draws sprite renderers on a recording device and examines the draws, index values and vertex
 * bytes that come out. The fixture makes quad sprites and oversized sprites, puts each renderer on
 * a game object of its own, and hands batches of renderers with chosen world matrices to the first
 * renderer in the batch. Batching tests look at how sprites are merged into draws and whether
 * references and job handles are given back. The remaining tests cover defaults, bounds, tint, the
 * animation binding, the stored form and the rect transform added beside a renderer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/graphics/sprites/SpriteRendererAnimationBinding.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
VertexChannelBindings PassChannels(ChannelMask mask)
{
    VertexChannelBindings bindings;
    // Bit n of the mask stands for channel n, and each channel that is set is bound to itself.
    // Channels left unbound are what the layout test uses to vary the vertex format.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((mask & (1u << channel)) != 0)
            bindings.Bind(channel, channel);
    return bindings;
}

constexpr ChannelMask kSpritePass = kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0;

// Sprite renderers on a recording device, each drawing a sprite the test makes.
class SpriteRendererTest : public ::testing::Test
{
protected:
    // Game objects go first, and their renderers with them, so the sprites and textures are
    // destroyed only after the renderers that refer to them.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        for (Object* object : m_Assets)
            DestroyObjectUnchecked(object);
    }

    // A 100 x 100 pixel quad sprite (one unit square) with its pivot at pivot.
    Sprite* NewQuadSprite(Vector2f pivot = Vector2f(0.5f, 0.5f))
    {
        // 100 pixels at 100 pixels per unit make one unit, so with the default pivot the quad
        // spans -0.5 to 0.5 on both axes. The texture is recorded in m_Assets as well as the
        // sprite, since the test owns both.
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        m_Assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, 0, 1, -1, 0));
        Sprite* sprite = static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID));
        m_Assets.push_back(sprite);
        sprite->CreateFromTexture(texture, Rectf(0, 0, 100, 100), pivot, 100.0f, 0, 0, Vector4f(0, 0, 0, 0),
                                  false, nullptr);
        sprite->OnLoaded(0);
        return sprite;
    }

    // A sprite of vertexCount vertices and one triangle.
    Sprite* NewLargeSprite(int vertexCount)
    {
        Sprite* sprite = static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID));
        m_Assets.push_back(sprite);
        // The arrays are filled directly, without a texture or a generated mesh. Every vertex sits
        // at the origin, because only the number of vertices matters to the batch limit. One
        // triangle keeps the index count small, and its three indices need vertexCount to be at
        // least 3.
        SharedSpriteRenderData& data = sprite->AccessRenderData().AccessSharedData();
        data.vertices.resize_initialized(uint64_t(vertexCount),
                                         SpriteVertex{Vector3f(0, 0, 0), Vector2f(0, 0)});
        const uint16_t triangle[3] = {0, 1, 2};
        data.indices.assign(triangle, triangle + 3);
        return sprite;
    }

    SpriteRenderer* NewRenderer(Sprite* sprite, const char* name = "sprite")
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        EngineString error;
        auto* renderer = static_cast<SpriteRenderer*>(
            AddComponentOfClass(*gameObject, SpriteRenderer::kClassID, nullptr, error));
        // An instance ID of 0 means no sprite, which is how the tests make an empty renderer.
        renderer->SetSprite(sprite != nullptr ? sprite->GetInstanceID() : 0);
        return renderer;
    }

    RenderBatchEntry Entry(SpriteRenderer* renderer, float x)
    {
        RenderBatchEntry entry;
        entry.worldMatrix = Matrix4x4f::identity;
        // Element 12 is the x translation of the column-major matrix. The matrix belongs to the
        // batch entry and is independent of the game object's own transform, so a sprite can be
        // placed here without moving its object.
        entry.worldMatrix[12] = x;
        entry.renderer = renderer;
        return entry;
    }

    // The entries must not be empty, because the first renderer draws for all of them. The batch
    // holds a pointer into the vector, which therefore has to stay unchanged during the call.
    // Earlier draws are cleared, so the device afterwards holds this batch's draws alone.
    void DrawBatch(const std::vector<RenderBatchEntry>& entries, ChannelMask pass = kSpritePass)
    {
        VertexChannelBindings channels = PassChannels(pass);
        RenderBatch batch{entries.data(), int(entries.size()), true};
        m_Device.ClearDraws();
        entries[0].renderer->RenderMultiple(batch, &channels);
    }

    static uint32_t DrawnVertices(const RecordingGfxDevice::Draw& draw)
    {
        uint32_t total = 0;
        for (const DrawRange& range : draw.ranges)
            total += range.vertexCount;
        return total;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Declared after m_Device so that it is destroyed before it: the device is still alive when
    // the scope that made it current ends.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(SpriteRendererTest, ChangesTheRendererDefaults)
{
    // Without a sprite the local bounds have no extent, while the renderer still has one material
    // slot.
    SpriteRenderer* renderer = NewRenderer(nullptr);
    EXPECT_EQ(renderer->GetRendererType(), kRendererSprite);
    EXPECT_EQ(renderer->GetCastShadows(), 0);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetReflectionProbeUsage(), 0);
    EXPECT_EQ(renderer->GetLightProbeUsage(), 0u);
    EXPECT_EQ(renderer->GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    AABB bounds;
    renderer->GetLocalAABB(bounds);
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));
}

TEST_F(SpriteRendererTest, SixtyFiveSpritesShareOneDrawAcrossTwoJobs)
{
    Sprite* sprite = NewQuadSprite();
    std::vector<RenderBatchEntry> entries;
    // Sprites are 10 units apart, so each one's position in the vertex data can be told from its
    // x. Together they need 65 * 4 = 260 vertices and 65 * 6 = 390 indices.
    for (int i = 0; i < 65; ++i)
        entries.push_back(Entry(NewRenderer(sprite), float(i) * 10));
    DrawBatch(entries);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].indexCount, 65u * 6);
    std::vector<uint16_t> indices = draw.RangeIndices(0);
    ASSERT_EQ(indices.size(), 65u * 6);
    // The 65th sprite is the second job's first: its indices start after 64 quads.
    EXPECT_EQ(indices[64 * 6 + 0], 256u);
    // A quad's indices are 0 1 2 2 1 3, so the last index of the 65th sprite is 64 * 4 + 3 = 259.
    // A job that started counting at 0 again would leave 3 here.
    EXPECT_EQ(indices[64 * 6 + 5], 259u);
    // Vertices are in world space: the last sprite's first vertex sits at x = 640 - 0.5.
    const std::vector<uint8_t>& bytes = draw.streamBytes[0];
    // Position takes 12 bytes, the packed colour 4 and the uv 8.
    const size_t stride = 24;
    // Indices are relative to the range's base vertex, so the base has to be added before reading
    // the stream. The value is copied out with memcpy because the stream is a plain byte array.
    uint32_t base = draw.ranges[0].baseVertex;
    float x = 0;
    std::memcpy(&x, bytes.data() + (base + 256) * stride, sizeof(float));
    EXPECT_FLOAT_EQ(x, 639.5f);
    // Sprite data references went back.
    EXPECT_EQ(sprite->AccessRenderData().GetSharedData()->GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, DrawsStayBelow32768Vertices)
{
    // Three sprites make 30000 vertices, and a fourth would bring the draw to 40000, so it opens a
    // second one.
    std::vector<RenderBatchEntry> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back(Entry(NewRenderer(NewLargeSprite(10000)), 0));
    DrawBatch(entries);
    ASSERT_EQ(m_Device.Draws().size(), 2u);

    // A sprite too large for any draw is drawn on its own, and the batch ends.
    Sprite* huge = NewLargeSprite(40000);
    Sprite* quad = NewQuadSprite();
    // The oversized sprite sits between two small ones, so the expected three draws are quad,
    // huge, quad: the small sprites may not be joined across it. The quad's data is used twice and
    // must still end with one reference.
    entries = {Entry(NewRenderer(quad), 0), Entry(NewRenderer(huge), 0), Entry(NewRenderer(quad), 1)};
    DrawBatch(entries);
    ASSERT_EQ(m_Device.Draws().size(), 3u);
    EXPECT_EQ(huge->AccessRenderData().GetSharedData()->GetRefCount(), 1);
    EXPECT_EQ(quad->AccessRenderData().GetSharedData()->GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, EmptyGroupsGiveTheirJobHandlesBack)
{
    SpriteRenderer* empty = NewRenderer(nullptr);
    std::vector<RenderBatchEntry> entries = {Entry(empty, 0), Entry(empty, 1)};
    // Taking a handle and ending it at once reveals which slot is free before the batch runs. The
    // comparison afterwards keeps the low 24 bits, which hold the slot, so a difference in the
    // upper bits does not matter.
    const uint32_t first = m_Device.AllocateGeometryJobHandle();
    m_Device.EndGeometryJob(first);
    DrawBatch(entries);
    EXPECT_TRUE(m_Device.Draws().empty());
    // The handle the batch took is free again: the next one reuses its slot.
    const uint32_t next = m_Device.AllocateGeometryJobHandle();
    EXPECT_EQ(next & 0xFFFFFFu, first & 0xFFFFFFu);
    m_Device.EndGeometryJob(next);
}

TEST_F(SpriteRendererTest, ExtraSubsetsWarnAndDrawNothing)
{
    SpriteRenderer* renderer = NewRenderer(NewQuadSprite(), "Hero");
    // The second material creates subset 1, which a sprite has no geometry for. Asking for it must
    // report exactly once and draw nothing, while subset 0 goes on to draw the quad's 4 vertices.
    renderer->SetMaterialCount(2);
    VertexChannelBindings channels = PassChannels(kSpritePass);
    ReportCapture reports;
    m_Device.ClearDraws();
    renderer->Render(1, &channels);
    EXPECT_TRUE(m_Device.Draws().empty());
    EXPECT_EQ(
        reports.CountContaining("Hero has more than 1 material attached to its SpriteRenderer. Use Debug "
                                "Inspector to reset the SpriteRenderer's material list."),
        1);
    renderer->Render(0, &channels);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(DrawnVertices(m_Device.Draws()[0]), 4u);
}

TEST_F(SpriteRendererTest, VertexLayoutFollowsThePassChannels)
{
    struct Case
    {
        ChannelMask pass;
        int stride;
    };
    // Colour and uv are in the vertex even when the pass reads only the position, which gives 24
    // bytes. A normal adds 12, and a tangent 16 more. The stride is checked both from the helper
    // and in the recorded draw, so the two cannot drift apart.
    const Case cases[] = {
        {kChannelMaskPosition, 24},
        {kSpritePass | kChannelMaskNormal, 36},
        {kSpritePass | kChannelMaskNormal | kChannelMaskTangent, 52},
        {kSpritePass | kChannelMaskTangent, 24}, // no tangent without a normal
    };
    SpriteRenderer* renderer = NewRenderer(NewQuadSprite());
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetSpriteVertexStride(GetSpriteChannelMask(c.pass)), c.stride);
        VertexChannelBindings channels = PassChannels(c.pass);
        m_Device.ClearDraws();
        renderer->Render(0, &channels);
        ASSERT_EQ(m_Device.Draws().size(), 1u);
        EXPECT_EQ(m_Device.Draws()[0].streams[0].stride, uint32_t(c.stride));
    }
}

TEST_F(SpriteRendererTest, LinearColourSpaceConvertsTheTint)
{
    {
        // In linear space 0.5 becomes about 0.214, and times 255 that rounds to 55. Alpha is not a
        // colour and stays 0.5, which rounds to 128. The inner block ends the linear setting
        // before the gamma one begins.
        ScopedColorSpace linear(1);
        ColorRGBA bytes = ColorRGBA::FromUInt32(ConvertSpriteColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)));
        EXPECT_EQ(bytes.r, 55);
        EXPECT_EQ(bytes.g, 55);
        EXPECT_EQ(bytes.a, 128);
    }
    ScopedColorSpace gamma(0);
    ColorRGBA bytes = ColorRGBA::FromUInt32(ConvertSpriteColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(bytes.r, 128);
}

TEST_F(SpriteRendererTest, FlipsMirrorTheBoundsAboutTheTransform)
{
    // With the pivot in the middle of the left edge, the sprite covers x from 0 to 1, centre 0.5.
    // Flipping mirrors it about the pivot, giving -1 to 0 and centre -0.5.
    SpriteRenderer* renderer = NewRenderer(NewQuadSprite(Vector2f(0.0f, 0.5f)));
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.5f);
    renderer->SetFlipX(true);
    renderer->GetWorldAABB(bounds);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, -0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
}

TEST_F(SpriteRendererTest, NegativeScaleLeavesTheTransformTypeWithoutMirroring)
{
    SpriteRenderer* renderer = NewRenderer(NewQuadSprite());
    renderer->GetGameObject().FindTransform()->SetLocalScale(Vector3f(-2, 1, 1));
    // The renderer is told of the new scale by hand before its state is read. The scale of -2
    // doubles the half width of 0.5 to 1, and the extent stays positive.
    renderer->OnTransformChanged();
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(renderer->GetTransformType() & 4, 0);
    EXPECT_EQ(renderer->GetTransformType() & 7, 2);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
}

TEST_F(SpriteRendererTest, TheAnimationBindingSwapsSpritesOnly)
{
    SpriteRendererAnimationBinding binding;
    AnimationBindingRecord record;
    // A value other than 0 is set first, so that the later check proves the accepted binding wrote
    // the attribute. Both refusals come before it: the right name with the flag off, and another
    // property with the flag on.
    record.attribute = 7;
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, record));
    EXPECT_FALSE(binding.GenerateBinding("m_Color.r", true, record));
    EXPECT_TRUE(binding.GenerateBinding("m_Sprite", true, record));
    EXPECT_EQ(record.attribute, 0u);
    EXPECT_EQ(binding.GetValueType(), Sprite::kClassID);

    Sprite* a = NewQuadSprite();
    Sprite* b = NewQuadSprite(Vector2f(0, 0));
    SpriteRenderer* renderer = NewRenderer(a);
    BoundAnimationValue bound{renderer, 0};
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), a->GetInstanceID());
    AABB bounds;
    renderer->GetLocalAABB(bounds); // clears the dirty marks
    // Assigning the sprite already shown must leave the bounds clean, and only a different sprite
    // marks them dirty. That is why the marks are cleared just before.
    binding.SetObjectReferenceValue(bound, a->GetInstanceID());
    EXPECT_EQ(renderer->m_BoundsDirty, 0);
    binding.SetObjectReferenceValue(bound, b->GetInstanceID());
    EXPECT_EQ(renderer->m_BoundsDirty, 1);
    EXPECT_EQ(renderer->GetSpriteID(), b->GetInstanceID());
    EXPECT_NE(renderer->GetCustomProperties(), nullptr);
}

TEST_F(SpriteRendererTest, StoredFormKeepsSpriteTintAndFlips)
{
    Sprite* sprite = NewQuadSprite();
    SpriteRenderer* renderer = NewRenderer(sprite);
    renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->SetFlipY(true);
    // The block ends the writer's life before the bytes are read, and EndWriting must have
    // succeeded by then. The copy starts without a sprite and with default colour and flips, so
    // the values found afterwards can only come from the stored bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.SetupWrite(cache);
        renderer->Transfer(transfer);
        ASSERT_TRUE(transfer.EndWriting());
    }
    SpriteRenderer* copy = NewRenderer(nullptr);
    MemoryCacheReader cache(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    copy->Transfer(transfer);
    EXPECT_FALSE(transfer.GetReader().IsOutOfBounds());
    transfer.GetReader().EndRead();
    EXPECT_EQ(copy->GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(copy->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FALSE(copy->GetFlipX());
    EXPECT_TRUE(copy->GetFlipY());
}

// A rect transform added beside a sprite renderer takes the sprite's size in
// units and puts its pivot where the sprite's is; without a sprite it is one
// unit square.
TEST_F(SpriteRendererTest, ARectTransformAddedBesideTakesTheSpritesSizeAndPivot)
{
    // The pivot is off centre and differs between the axes, so a pivot left at its default or with
    // its axes swapped would show. The size is 100 pixels at 100 per unit, or 1. Without a sprite,
    // the expected pivot is the centre.
    SpriteRenderer* renderer = NewRenderer(NewQuadSprite(Vector2f(0.25f, 0.75f)));
    EngineString error;
    auto* rect = static_cast<RectTransform*>(
        AddComponentOfClass(renderer->GetGameObject(), RectTransform::kClassID, nullptr, error));
    ASSERT_NE(rect, nullptr) << error.c_str();
    EXPECT_FLOAT_EQ(rect->GetSizeDelta().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->GetSizeDelta().y, 1.0f);
    EXPECT_FLOAT_EQ(rect->GetPivot().x, 0.25f);
    EXPECT_FLOAT_EQ(rect->GetPivot().y, 0.75f);

    SpriteRenderer* empty = NewRenderer(nullptr, "empty");
    auto* emptyRect = static_cast<RectTransform*>(
        AddComponentOfClass(empty->GetGameObject(), RectTransform::kClassID, nullptr, error));
    ASSERT_NE(emptyRect, nullptr) << error.c_str();
    EXPECT_FLOAT_EQ(emptyRect->GetSizeDelta().x, 1.0f);
    EXPECT_FLOAT_EQ(emptyRect->GetPivot().x, 0.5f);
}
