/*
 * Builds sprites from small RGBA textures and checks the data they hold: mesh, uvs, bounds,
 * borders, shared arrays, physics outlines and stored form. Most tests go through one fixture call
 * that creates the sprite from a texture rectangle and then runs its load step, after which the
 * shared render data can be read. Expected positions are pixels divided by the pixels per unit,
 * measured from the pivot. The stored-form tests write a sprite to bytes, read them into a blank
 * sprite and run the same load step on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoredBytes.h"

namespace
{
// Sprites over RGBA textures the test fills.
class SpriteTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
    }

    // A w x h texture whose pixels inside the disc of radius r around the
    // centre are opaque (r <= 0: all opaque).
    Texture2D* NewTexture(int w, int h, float r = 0.0f, bool keepPixels = true)
    {
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, -1, 0));
        // The texture starts fully opaque, and a positive radius then clears the pixels whose
        // centres lie outside the disc.
        std::vector<ColorRGBA> pixels(size_t(w) * size_t(h), ColorRGBA(255, 255, 255, 255));
        if (r > 0.0f)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    float dx = float(x) + 0.5f - float(w) / 2, dy = float(y) + 0.5f - float(h) / 2;
                    if (dx * dx + dy * dy > r * r)
                        pixels[size_t(y) * size_t(w) + size_t(x)] = ColorRGBA(0, 0, 0, 0);
                }
        EXPECT_TRUE(texture->SetPixels32(0, pixels.data(), int(pixels.size())));
        // The pixels are released only after they have been written. This gives a texture that
        // still has its size but can no longer be read, which some tests need.
        if (!keepPixels)
            texture->ReleaseImageData();
        return texture;
    }

    Sprite* NewSprite()
    {
        Sprite* sprite = static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID));
        m_Objects.push_back(sprite);
        return sprite;
    }

    Sprite* Create(Texture2D* texture, Rectf rect, int meshType, Vector2f pivot = Vector2f(0.5f, 0.5f),
                   bool isPolygon = false, Polygon2D* outline = nullptr)
    {
        Sprite* sprite = NewSprite();
        sprite->CreateFromTexture(texture, rect, pivot, 100.0f, 1, meshType, Vector4f(0, 0, 0, 0), isPolygon,
                                  outline);
        // The load step follows creation because it finishes the render data;
        // ReloadedTexturesMarkEverySpriteForNewUVs shows it writing pending uvs.
        sprite->OnLoaded(0);
        return sprite;
    }

    // The sprite must already have shared data, since the pointer is used unchecked. Creating the
    // sprite again can replace that data, so fetch the reference anew afterwards instead of
    // keeping an old one.
    static const SharedSpriteRenderData& Data(Sprite* sprite)
    {
        return *sprite->AccessRenderData().GetSharedData();
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(SpriteTest, MeshTypeAndSizeDecideBetweenQuadAndTightMesh)
{
    struct Case
    {
        float size;
        int meshType;
        bool readable;
        bool tight;
    };
    // The threshold applies to the sprite's rectangle, not to the texture, which is 64 x 64 in
    // each case. Size 31 and released pixels both fall back to the quad.
    const Case cases[] = {
        {31, 1, true, false}, // too small for a tight mesh, still typed tight
        {32, 1, true, true},
        {64, 0, true, false},
        {64, 1, false, false}, // the pixels are gone
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = NewTexture(64, 64, 20.0f, c.readable);
        Sprite* sprite = Create(texture, Rectf(0, 0, c.size, c.size), c.meshType);
        const SharedSpriteRenderData& data = Data(sprite);
        const uint32_t settings = sprite->GetRenderData().settingsRaw;
        // The setting records the mesh type asked for, so it stays tight even where a quad was
        // built. Code that needs to know the actual shape cannot rely on this bit.
        EXPECT_EQ((settings & kSpriteMeshTight) != 0, c.meshType == 1) << c.size;
        if (c.tight)
        {
            EXPECT_GT(data.vertices.size(), 4u) << c.size;
            EXPECT_LT(sprite->GetRenderData().textureRect.width, 64.0f);
        }
        else
        {
            ASSERT_EQ(data.vertices.size(), 4u) << c.size;
            EXPECT_EQ(sprite->GetRenderData().textureRect, Rectf(0, 0, c.size, c.size));
        }
    }
}

TEST_F(SpriteTest, TheQuadRunsFromTheTopLeftWithThePivotAtTheOrigin)
{
    Texture2D* texture = NewTexture(64, 32);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 32), 0, Vector2f(0.0f, 0.5f));
    const SharedSpriteRenderData& data = Data(sprite);
    ASSERT_EQ(data.vertices.size(), 4u);
    // Two triangles sharing the edge between vertices 1 and 2. Vertex 0 is the top left corner and
    // vertex 3 the bottom right.
    const uint16_t expected[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(data.indices.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data.indices[uint64_t(i)], expected[i]);
    // The offset is the pivot's distance from the rectangle's centre in pixels: (0 - 0.5) * 64 =
    // -32 across and (0.5 - 0.5) * 32 = 0 up. The sprite therefore runs from 0 to 0.64 in x and
    // from -0.16 to 0.16 in y.
    EXPECT_EQ(sprite->GetOffset(), Vector2f(-32, 0));
    EXPECT_EQ(data.vertices[0].pos, Vector3f(0.0f, 0.16f, 0.0f));
    EXPECT_EQ(data.vertices[3].pos, Vector3f(0.64f, -0.16f, 0.0f));
    // The uvs cover the texture: the pivot column maps to u = 0.
    EXPECT_FLOAT_EQ(data.vertices[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(data.vertices[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(data.vertices[3].uv.x, 1.0f);
    EXPECT_FLOAT_EQ(data.vertices[3].uv.y, 0.0f);
}

TEST_F(SpriteTest, BoundsFlipAndKeepTheirDepth)
{
    Texture2D* texture = NewTexture(64, 32);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 32), 0, Vector2f(0.0f, 0.0f));
    // With the pivot at the lower left, the centre is half the size, 0.32 by 0.16. Flipping
    // negates the centre and leaves the extents positive; the vector passed in is simply added.
    // The depth of 0.1 is there although the sprite is flat.
    AABB plain = sprite->GetBounds(Vector2f(0, 0), false, false);
    EXPECT_EQ(plain.m_Center, Vector3f(0.32f, 0.16f, 0.0f));
    EXPECT_EQ(plain.m_Extent, Vector3f(0.32f, 0.16f, 0.1f));
    AABB flipped = sprite->GetBounds(Vector2f(0, 0), true, true);
    EXPECT_EQ(flipped.m_Center, Vector3f(-0.32f, -0.16f, 0.0f));
    EXPECT_EQ(flipped.m_Extent, Vector3f(0.32f, 0.16f, 0.1f));
    AABB moved = sprite->GetBounds(Vector2f(1, 2), false, false);
    EXPECT_FLOAT_EQ(moved.m_Center.x, 1.32f);
    EXPECT_FLOAT_EQ(moved.m_Center.y, 2.16f);
}

TEST_F(SpriteTest, PackingRotationsMirrorTheUVsAndUnknownOnesLeaveThem)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 0);
    SpriteRenderData& rd = sprite->AccessRenderData();
    const Vector2f plain = Data(sprite).vertices[0].uv; // (0, 1)
    struct Case
    {
        uint32_t rotation;
        Vector2f uv;
    };
    // Vertex 0 starts at (0, 1). The uvs are worked out afresh for each rotation and not from the
    // previous result: going from (1, 1) to the second case would otherwise give (1, 0). The
    // unknown value 5 has to come last, since it is expected to leave what 4 wrote.
    const Case cases[] = {{1, Vector2f(1, 1)},
                          {2, Vector2f(0, 0)},
                          {3, Vector2f(1, 0)},
                          {4, Vector2f(1, 0)},
                          {5, Vector2f(1, 0)}}; // 5 keeps the previous uvs
    for (const Case& c : cases)
    {
        // The rotation sits in the bits starting at bit 2. Clearing the field first keeps the
        // previous case's bits from mixing in, and the other settings are left as they were.
        rd.settingsRaw = (rd.settingsRaw & ~kSpritePackingRotationMask) | (c.rotation << 2);
        rd.RefreshUVs(true, sprite->GetPivotOfTextureRect(), sprite->GetRect());
        EXPECT_FLOAT_EQ(Data(sprite).vertices[0].uv.x, c.uv.x) << c.rotation;
        EXPECT_FLOAT_EQ(Data(sprite).vertices[0].uv.y, c.uv.y) << c.rotation;
    }
    EXPECT_EQ(plain, Vector2f(0, 1));
}

TEST_F(SpriteTest, MeasuresFollowTheTextureRectangleAndBorder)
{
    Texture2D* texture = NewTexture(128, 64);
    Sprite* sprite = NewSprite();
    sprite->CreateFromTexture(texture, Rectf(32, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, 0,
                              Vector4f(4, 8, 12, 16), false, nullptr);
    EXPECT_EQ(sprite->GetPadding(), Vector4f(0, 0, 0, 0));
    // Edges divided by the texture size: 32 / 128 = 0.25 and 96 / 128 = 0.75. The border is left,
    // bottom, right, top, so the inner edges are 32 + 4 = 36, 8, 96 - 12 = 84 and 64 - 16 = 48.
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(0.25f, 0.0f, 0.75f, 1.0f));
    EXPECT_EQ(sprite->GetInnerUV(), Vector4f(36.0f / 128, 8.0f / 64, 84.0f / 128, 48.0f / 64));
    // The borders that face each other, added up: 4 + 12 across and 8 + 16 up.
    EXPECT_EQ(sprite->GetMinSize(), Vector2f(16, 24));
    // Without a texture there is no size to divide by, and both uv rectangles become the full 0 to
    // 1.
    sprite->AccessRenderData().texture = PPtr<Texture2D>();
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(sprite->GetInnerUV(), Vector4f(0, 0, 1, 1));
}

TEST_F(SpriteTest, ADrawKeepsTheArraysItHoldsWhileTheSpriteIsRecreated)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 0);
    // This reference stands for a draw still in progress. While it is held, creating the sprite
    // again must put new arrays beside the old ones and not write over them.
    SharedSpriteRenderData* held = sprite->AccessRenderData().AcquireSharedData();
    ASSERT_NE(held, nullptr);
    const Vector3f before = held->vertices[0].pos;
    sprite->CreateFromTexture(texture, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 10.0f, 0, 0,
                              Vector4f(0, 0, 0, 0), false, nullptr);
    sprite->OnLoaded(0);
    EXPECT_NE(sprite->AccessRenderData().GetSharedData(), held);
    EXPECT_EQ(held->vertices[0].pos, before);
    // 32 x 16 pixels at 10 per unit give half sizes of 1.6 and 0.8, and vertex 0 is the top left.
    EXPECT_EQ(Data(sprite).vertices[0].pos, Vector3f(-1.6f, 0.8f, 0.0f));
    // Balances the acquire above; without it the old arrays would never be freed.
    ThreadSharedObject::Release(held, kMemSprites);
}

TEST_F(SpriteTest, AnUnreadablePolygonSpriteReportsAndStaysEmpty)
{
    Texture2D* texture = NewTexture(64, 64, 0.0f, false);
    ReportCapture reports;
    // Unlike an ordinary tight sprite, which falls back to a quad when its pixels are gone, a
    // polygon sprite stays without vertices. Its texture rectangle keeps the origin (8, 4) but has
    // no size.
    Sprite* sprite = Create(texture, Rectf(8, 4, 40, 40), 1, Vector2f(0.5f, 0.5f), true);
    EXPECT_TRUE(reports.Contains("could not read texture pixel data"));
    EXPECT_TRUE(Data(sprite).vertices.empty());
    EXPECT_EQ(sprite->GetRenderData().textureRect, Rectf(8, 4, 0, 0));
}

TEST_F(SpriteTest, APolygonSpritesPhysicsOutlineIsItsMeshBoundary)
{
    Texture2D* texture = NewTexture(64, 64);
    Polygon2D outline;
    Polygon2D::Path square;
    // The outline is in pixels around the pivot, so at 100 per unit its corners lie 0.1 from the
    // centre. The offset of (1, 0) then moves them to x = 0.9 or 1.1, and the absolute differences
    // accept the corners in whatever order they come.
    for (Vector2f p : {Vector2f(-10, -10), Vector2f(10, -10), Vector2f(10, 10), Vector2f(-10, 10)})
        square.push_back(p);
    outline.SetPath(0, square);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 1, Vector2f(0.5f, 0.5f), true, &outline);
    ASSERT_EQ(Data(sprite).vertices.size(), 4u);
    Polygon2D physics;
    physics.GenerateFromSprite(*sprite, Vector2f(1, 0), 200, true, 0.25f);
    ASSERT_EQ(physics.GetPathCount(), 1);
    ASSERT_EQ(physics.GetPath(0).size(), 4u);
    for (const Vector2f& p : physics.GetPath(0))
    {
        EXPECT_NEAR(std::fabs(p.x - 1.0f), 0.1f, 1e-6f);
        EXPECT_NEAR(std::fabs(p.y), 0.1f, 1e-6f);
    }
}

TEST_F(SpriteTest, ATracedPhysicsOutlineIsInUnitsAroundThePivot)
{
    Texture2D* texture = NewTexture(64, 64, 30.0f);
    // The sprite's own mesh is a quad, so the five or more points expected show that the outline
    // came from the pixels. The disc's radius is 30 / 100 = 0.3 units, and the limit of 0.33
    // leaves three pixels for an outline that runs slightly outside it.
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 0);
    Polygon2D physics;
    physics.GenerateFromSprite(*sprite, Vector2f(0, 0), 200, true, 0.25f);
    ASSERT_EQ(physics.GetPathCount(), 1);
    ASSERT_GE(physics.GetPath(0).size(), 5u);
    for (const Vector2f& p : physics.GetPath(0))
    {
        EXPECT_LE(std::fabs(p.x), 0.33f);
        EXPECT_LE(std::fabs(p.y), 0.33f);
    }
}

TEST_F(SpriteTest, StoredFormRoundTripsAndKeepsUnknownSettingBits)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 0);
    // Sets bits 16, 18, 21 and 23. They must come back unchanged, so loading and saving may not
    // rebuild the settings from the fields they know.
    sprite->AccessRenderData().settingsRaw |= 0xA500u << 8;
    StoredBytes bytes = WriteStoredBytes(*sprite);
    Sprite* copy = NewSprite();
    ASSERT_TRUE(ReadStoredBytes(*copy, bytes));
    copy->OnLoaded(0);
    EXPECT_EQ(copy->GetRect(), sprite->GetRect());
    EXPECT_EQ(copy->GetRenderData().settingsRaw, sprite->GetRenderData().settingsRaw);
    ASSERT_EQ(Data(copy).vertices.size(), 4u);
    EXPECT_EQ(Data(copy).vertices[1].pos, Data(sprite).vertices[1].pos);
    EXPECT_EQ(Data(copy).vertices[1].uv, Data(sprite).vertices[1].uv); // recomputed at load
    EXPECT_EQ(Data(copy).indices.size(), 6u);
}

TEST_F(SpriteTest, BadStoredValuesAreMendedOnLoad)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 64), 0);
    SharedSpriteRenderData& shared = sprite->AccessRenderData().AccessSharedData();
    // The quad has vertices 0 to 3. One index out of range spoils the whole mesh: loading reports
    // it once and empties both arrays, rather than dropping a single triangle.
    shared.indices[5] = 9; // past the vertices
    StoredBytes bytes = WriteStoredBytes(*sprite);
    // The pixels-to-units value follows the name, the rectangle, offset and border.
    ReportCapture reports;
    Sprite* copy = NewSprite();
    ASSERT_TRUE(ReadStoredBytes(*copy, bytes));
    copy->OnLoaded(0);
    EXPECT_EQ(reports.CountContaining("do not form triangles"), 1);
    EXPECT_TRUE(Data(copy).vertices.empty());
    EXPECT_TRUE(Data(copy).indices.empty());

    // Zero, a negative value and NaN all load as 100. NaN has to be tried separately because it
    // compares false with everything, so a check for values of zero or less would let it through.
    for (float bad : {0.0f, -3.0f, NAN})
    {
        Sprite* scaled = NewSprite();
        scaled->CreateFromTexture(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), bad, 0, 0,
                                  Vector4f(0, 0, 0, 0), false, nullptr);
        StoredBytes stored = WriteStoredBytes(*scaled);
        Sprite* loaded = NewSprite();
        ASSERT_TRUE(ReadStoredBytes(*loaded, stored));
        loaded->OnLoaded(0);
        EXPECT_EQ(loaded->GetPixelsToUnits(), 100.0f);
    }

    // A truncated stream reads as out of bounds, not as a crash.
    StoredBytes truncated(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    Sprite* cut = NewSprite();
    EXPECT_FALSE(ReadStoredBytes(*cut, truncated));
}

// Textures reloaded (a new mipmap limit) may have other device sizes: every
// sprite writes its uvs again before its next use.
TEST_F(SpriteTest, ReloadedTexturesMarkEverySpriteForNewUVs)
{
    Texture2D* texture = NewTexture(64, 32);
    Sprite* sprite = Create(texture, Rectf(0, 0, 64, 32), 0);
    // The mark must be clear to begin with, or the check after the reload would prove nothing.
    // Reloading only sets the mark, and the uvs are written by the load step that follows.
    ASSERT_FALSE(sprite->GetRenderData().uvUpdatePending);
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_TRUE(sprite->GetRenderData().uvUpdatePending);
    sprite->OnLoaded(0);
    EXPECT_FALSE(sprite->GetRenderData().uvUpdatePending);
}
