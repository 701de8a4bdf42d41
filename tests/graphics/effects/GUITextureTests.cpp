/*
 * Draws textures through the GUI texture functions on a recording device and checks the vertices,
 * indices and material state that result. The fixture loads a GUI shader on the test's own device
 * and serves it through the built-in shader lookup, where the default material finds it. Tests
 * then take a recorded draw and decode its raw vertex bytes into GUIVertex values. Textures and
 * materials made by the helpers belong to the fixture, which destroys them after the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/effects/GUITextureDrawing.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "tests/graphics/effects/EffectsTestSupport.h"
#include "tests/support/ReportCapture.h"

// Textures drawn into pixel rectangles: the snapped quad, the nine-slice
// grid, the scale of a padded texture, one draw per pass and the default
// material.
namespace
{
// Mirrors the bytes of vertex stream 0: position at 0, packed colour at 12, texture coordinates at
// 16. Vertices() casts recorded bytes to this type, so its layout must follow what the drawing
// code writes.
struct GUIVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "a GUI vertex is 24 bytes");

// The built-in GUI shader of the running test. Its passes' device states are
// made by the device it loads on, and each test has a recording device of its
// own, so each test loads it again (see ~GUITextureTest).
Shader*& BuiltinGUIShader()
{
    static Shader* shader = nullptr;
    return shader;
}

class GUITextureShaderOnly final : public IBuiltinShaders
{
public:
    Shader* FindBuiltinShader(const char* name) override
    {
        // The pointer is read at each lookup, so a request gets the shader of the running test, or
        // null once that test has cleared it. Other names get null.
        return std::string(name) == "Internal-GUITexture.shader" ? BuiltinGUIShader() : nullptr;
    }
};
GUITextureShaderOnly g_GUITextureShaderOnly;

class GUITextureTest : public EffectsTest
{
protected:
    GUITextureTest()
    {
        // Without support for sizes that are not powers of two, a 100x60 texture has to be padded,
        // which the scale test depends on.
        m_Caps.Get().npotSupport = 0;
        const std::vector<uint8_t> record =
            StoredProgramRecord("#version 300 es\nvoid main() {}\n", {}, {"_MainTex"});
        BuiltinGUIShader() = LoadStoredShader(kPlainGUITextureShaderSource, {record, record});
        SetBuiltinShaders(&g_GUITextureShaderOnly);
        m_Texture = MakeTexture(64, 32);
    }
    ~GUITextureTest() override
    {
        // The default material goes with the shader it was made from, so that
        // the next test's draws make it again from that test's shader rather
        // than apply states its device never made.
        DestroyObjectUnchecked(GetDefaultGUITextureMaterial());
        DestroyObjectUnchecked(BuiltinGUIShader());
        BuiltinGUIShader() = nullptr;
        SetBuiltinShaders(nullptr);
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
    }

    Texture2D* MakeTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1, 0);
        m_Objects.push_back(texture);
        return texture;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 61);
        m_Objects.push_back(material);
        return material;
    }
    // Copies out the vertices of the draw's first range, so the result outlives ClearDraws(). The
    // draw must have at least one range.
    std::vector<GUIVertex> Vertices(const RecordingGfxDevice::Draw& draw) const
    {
        const std::vector<uint8_t>& bytes = draw.streamBytes[0];
        const auto* first = reinterpret_cast<const GUIVertex*>(bytes.data());
        // The buffer may hold other vertices before this draw's, so the copy starts at baseVertex
        // and element 0 is the draw's own first vertex.
        const uint32_t base = draw.ranges[0].baseVertex;
        return std::vector<GUIVertex>(first + base, first + base + draw.ranges[0].vertexCount);
    }

    Texture2D* m_Texture = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(GUITextureTest, AQuadSnapsToWholePixelsWithTheSourceBottomAtTheRectanglesFarEdge)
{
    // Edges are rounded, not the size: y runs from 3.2 to 13.6, giving 3 and 14, so a height of
    // 10.4 becomes 11. Halves go up (30.5 to 31), and -0.7 goes to -1, where truncation would give
    // 0.
    const struct
    {
        Rectf rect;
        float x0, x1, yTop, yBottom;
    } cases[] = {
        {Rectf(10.5f, 3.2f, 20.0f, 10.4f), 11, 31, 3, 14},
        {Rectf(-0.7f, -2.6f, 5.0f, 2.0f), -1, 4, -3, -1},
    };
    for (const auto& c : cases)
    {
        m_Device.ClearDraws();
        DrawGUITexture(c.rect, m_Texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                       ColorRGBA(10, 20, 30, 40), nullptr);
        ASSERT_EQ(m_Device.Draws().size(), 1u) << c.rect.x;
        const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
        EXPECT_EQ(draw.RangeIndices(0), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
        const std::vector<GUIVertex> v = Vertices(draw);
        ASSERT_EQ(v.size(), 4u);
        // Vertices run bottom row first, left to right. Screen y grows downwards, so the larger y
        // takes the lower source v: the source spans v 0.5 to 0.75, and yBottom pairs with 0.5.
        const float expected[4][4] = {{c.x0, c.yBottom, 0.25f, 0.5f},
                                      {c.x1, c.yBottom, 0.75f, 0.5f},
                                      {c.x0, c.yTop, 0.25f, 0.75f},
                                      {c.x1, c.yTop, 0.75f, 0.75f}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(v[i].x, expected[i][0]) << c.rect.x << " vertex " << i;
            EXPECT_EQ(v[i].y, expected[i][1]) << c.rect.x << " vertex " << i;
            EXPECT_EQ(v[i].z, 0.0f);
            EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << c.rect.x << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << c.rect.x << " vertex " << i;
            EXPECT_EQ(ColorRGBA::FromUInt32(v[i].color), ColorRGBA(10, 20, 30, 40));
        }
    }
}

TEST_F(GUITextureTest, AnyBorderMakesANineSliceGridWhoseBordersKeepTheirTexels)
{
    DrawGUITextureBordered(Rectf(0, 0, 40, 20), m_Texture, 2, 0, 0, 0, ColorRGBA(255, 255, 255, 255),
                           nullptr);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    const std::vector<uint16_t> indices = draw.RangeIndices(0);
    // Three by three cells of two triangles make 9 * 6 = 54 indices over a 4 by 4 grid of
    // vertices. A cell starting at vertex n uses n, n + 4, n + 1 and n + 5, so the last cell
    // starts at 10.
    ASSERT_EQ(indices.size(), 54u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6),
              (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
    const std::vector<GUIVertex> v = Vertices(draw);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v[1].x, 2.0f);
    EXPECT_FLOAT_EQ(v[1].u, 2.0f / 64.0f);
    // A right border of zero puts the third column on the fourth: the grid keeps its 16 vertices
    // and the last column of cells has no width.
    EXPECT_EQ(v[2].x, 40.0f);
    EXPECT_EQ(v[3].x, 40.0f);

    m_Device.ClearDraws();
    DrawGUITextureBordered(Rectf(0, 0, 40, 20), m_Texture, 4, 8, 2, 6, ColorRGBA(255, 255, 255, 255),
                           nullptr);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const std::vector<GUIVertex> grid = Vertices(m_Device.Draws()[0]);
    ASSERT_EQ(grid.size(), 16u);
    // Borders are left 4, right 8, top 2, bottom 6, in pixels on screen and in texels in the
    // source. The third column is at 40 - 8 = 32 with u 1 - 8/64 = 0.875, and the second row at 20
    // - 6 = 14 with v 6/32 = 0.1875.
    const float xs[4] = {0, 4, 32, 40}, us[4] = {0, 4.0f / 64, 1 - 8.0f / 64, 1};
    const float ys[4] = {20, 14, 2, 0}, vs[4] = {0, 6.0f / 32, 1 - 2.0f / 32, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUIVertex& vertex = grid[size_t(4 * row + column)];
            EXPECT_EQ(vertex.x, xs[column]) << row << "," << column;
            EXPECT_EQ(vertex.y, ys[row]) << row << "," << column;
            EXPECT_FLOAT_EQ(vertex.u, us[column]) << row << "," << column;
            EXPECT_FLOAT_EQ(vertex.v, vs[row]) << row << "," << column;
        }
}

TEST_F(GUITextureTest, APaddedTextureIsSampledOnlyWhereItsImageLies)
{
    int32_t mainTex = -1;
    FastPropertyName::Init(mainTex, "_MainTex");
    Material* material = MakeMaterial(BuiltinGUIShader());
    // 100x60 is padded to 128x64, so the image covers 100/128 = 0.78125 by 60/64 = 0.9375. The
    // 64x32 case comes second on the same material and must put the scale back to 1.
    const struct
    {
        int width, height;
        float sx, sy;
    } cases[] = {{100, 60, 0.78125f, 0.9375f}, {64, 32, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Texture2D* texture = MakeTexture(c.width, c.height);
        DrawGUITextureFull(Rectf(0, 0, 10, 10), texture, ColorRGBA(255, 255, 255, 255), material);
        EXPECT_EQ(material->GetTexture(mainTex), texture);
        const Vector4f scaleOffset = material->GetTextureScaleAndOffset(mainTex);
        EXPECT_FLOAT_EQ(scaleOffset.x, c.sx) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(scaleOffset.y, c.sy) << c.width << "x" << c.height;
        EXPECT_EQ(scaleOffset.z, 0.0f);
        EXPECT_EQ(scaleOffset.w, 0.0f);
    }
}

TEST_F(GUITextureTest, EveryPassOfTheMaterialDrawsTheSameGeometry)
{
    const std::vector<uint8_t> record =
        StoredProgramRecord("#version 300 es\nvoid main() {}\n", {}, {"_MainTex"});
    // Both passes name the same two programs, 0 for vertices and 1 for fragments, so two records
    // serve the four program blocks.
    const char* pass = " Pass { Cull Off Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } } "
                       "Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }";
    const std::string text = std::string("Shader \"Tests/TwoPasses\" { Properties { _MainTex (\"T\", 2D) = "
                                         "\"white\" {} } SubShader {") +
                             pass + pass + " } }";
    Shader* shader = LoadStoredShader(text.c_str(), {record, record});
    m_Objects.push_back(shader);
    Material* material = MakeMaterial(shader);
    ASSERT_EQ(material->GetPassCount(), 2);
    DrawGUITextureFull(Rectf(1, 2, 3, 4), m_Texture, ColorRGBA(255, 255, 255, 255), material);
    ASSERT_EQ(m_Device.Draws().size(), 2u);
    EXPECT_EQ(Vertices(m_Device.Draws()[0]).size(), 4u);
    // Equal offsets show that the second pass reuses the vertices and indices of the first instead
    // of writing them again.
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].baseVertex, m_Device.Draws()[1].ranges[0].baseVertex);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].firstIndexByte, m_Device.Draws()[1].ranges[0].firstIndexByte);
}

TEST_F(GUITextureTest, ANullTextureIsReportedAndDrawsNothingButTheDefaultMaterialIsMade)
{
    ReportCapture reports;
    DrawGUITextureFull(Rectf(0, 0, 10, 10), nullptr, ColorRGBA(255, 255, 255, 255), nullptr);
    EXPECT_EQ(reports.CountContaining("DrawGUITexture: texture is null"), 1);
    EXPECT_TRUE(m_Device.Draws().empty());
    Material* fallback = GetDefaultGUITextureMaterial();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetShader(), BuiltinGUIShader());
    EXPECT_EQ(GetDefaultGUITextureMaterial(), fallback) << "made once";
}
