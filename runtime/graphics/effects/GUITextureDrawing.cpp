/*
 * Draws a texture into a screen rectangle, either as one quad or as a grid of nine cells whose
 * borders keep their size. DrawGUITexture does the work and the other two functions pass it the
 * whole texture. It writes the vertices into the device's shared dynamic buffer, releases the
 * chunk, binds the texture to the caller's or the default material and draws the chunk once per
 * pass. The default material is created on first need and kept for later calls.
 */
#include "runtime/graphics/effects/GUITextureDrawing.h"

#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"

namespace
{
constexpr int kGUIMaterialHideFlags = 61;
constexpr int kUsageModePadded = 6;

PPtr<Material> g_DefaultMaterial;

struct GUIVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "a GUI vertex is 24 bytes");

// Corners run bottom left, bottom right, top left, top right. The two triangles share the edge
// between corners 1 and 2 and wind the same way.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// The offsets mirror GUIVertex: position at 0, colour at 12, texture coordinate at 16. They have
// to follow any change to the struct.
VertexChannelsLayout GUIVertexLayout()
{
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}
constexpr ChannelMask kGUIChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

int32_t MainTexName()
{
    static int32_t name = -1;
    if (name < 0)
        FastPropertyName::Init(name, "_MainTex");
    return name;
}

bool IsPowerOfTwo(int value)
{
    // Subtracting 1 flips the lowest set bit and those below it, so the result is 0 only for a
    // single bit: 64 & 63 is 0, 96 & 95 is 64. Zero and negative sizes are rejected first.
    return value > 0 && (value & (value - 1)) == 0;
}

void BindMainTexture(Material& material, Texture& texture)
{
    const int32_t name = MainTexName();
    material.SetTexture(name, &texture);
    if (!material.HasProperty(name))
        return;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    // An image kept padded inside a power-of-two texture is sampled only where
    // the image lies.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && texture.GetDimension() == kTexDim2D &&
        !texture.IsNonPowerOfTwoUsable() && texture.GetUsageMode() != kUsageModePadded)
    {
        // Skipped mip levels shrink the image and its padded size alike, so both are shifted
        // before they are compared.
        const int skipped = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
        const int paddedWidth = texture.GetGLWidth() >> skipped;
        const int paddedHeight = texture.GetGLHeight() >> skipped;
        // A 100 by 60 image padded to 128 by 64 gets the scale 0.78125 by 0.9375. A padded size
        // shifted down to 0 uses 1 instead of dividing by it.
        const float sx = paddedWidth >= 1 ? float(width >> skipped) / float(paddedWidth) : 1.0f;
        const float sy = paddedHeight >= 1 ? float(height >> skipped) / float(paddedHeight) : 1.0f;
        material.SetTextureScaleAndOffset(name, Vector2f(sx, sy), Vector2f(0, 0));
        return;
    }
    // The material may still carry the scale of a padded texture from an earlier draw, so the full
    // range is written back each time.
    material.SetTextureScaleAndOffset(name, Vector2f(1, 1), Vector2f(0, 0));
}
} // namespace

// Returns null while the shader cannot be found, and looks for it again on the next call. A
// material that has been destroyed no longer resolves and is made anew.
Material* GetDefaultGUITextureMaterial()
{
    if (Material* material = g_DefaultMaterial.Get())
        return material;
    Shader* shader = Shader::FindBuiltinShader("Internal-GUITexture.shader");
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    g_DefaultMaterial = material;
    return material;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA color, Material* material)
{
    Material* fallback = GetDefaultGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!GfxDeviceExists())
        return;
    const float width = float(texture->GetDataWidth());
    const float height = float(texture->GetDataHeight());
    // The edges are rounded, not the size, so rectangles that share an edge still meet after
    // rounding. With x = 10.4 and a width of 5.2 the edges become 10 and 16, and a neighbour
    // starting at 15.6 starts at 16 too.
    const float x0 = std::floor(screenRect.x + 0.5f);
    const float x1 = std::floor(screenRect.x + screenRect.width + 0.5f);
    // Screen y grows downward while v grows upward, so the rectangle's y is the top edge and takes
    // the high v.
    const float yTop = std::floor(screenRect.y + 0.5f);
    const float yBottom = std::floor(screenRect.y + screenRect.height + 0.5f);
    const float u0 = sourceRect.x, u1 = sourceRect.x + sourceRect.width;
    const float vLow = sourceRect.y, vHigh = sourceRect.y + sourceRect.height;
    const uint32_t packed = color.ToUInt32();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const bool bordered = left != 0 || right != 0 || top != 0 || bottom != 0;
    const uint32_t vertexCount = bordered ? 16 : 4;
    const uint32_t indexCount = bordered ? 54 : 6;
    if (!vbo.GetChunk(uint32_t(sizeof(GUIVertex)), vertexCount, indexCount, kPrimitiveTriangles, chunk) ||
        chunk.vertices == nullptr || chunk.indices == nullptr)
        return;
    auto* vertices = static_cast<GUIVertex*>(chunk.vertices);
    uint16_t* indices = chunk.indices;
    if (!bordered)
    {
        vertices[0] = GUIVertex{x0, yBottom, 0, packed, u0, vLow};
        vertices[1] = GUIVertex{x1, yBottom, 0, packed, u1, vLow};
        vertices[2] = GUIVertex{x0, yTop, 0, packed, u0, vHigh};
        vertices[3] = GUIVertex{x1, yTop, 0, packed, u1, vHigh};
        for (int i = 0; i < 6; ++i)
            indices[i] = kQuadIndices[i];
    }
    else
    {
        // A border is as many pixels wide on screen as it is in texels, and only the middle
        // stretches. A 64-wide texture with borders of 16, drawn from 0 to 200, gives xs of 0, 16,
        // 184, 200 and us of 0, 0.25, 0.75, 1.
        const float xs[4] = {x0, x0 + float(left), x1 - float(right), x1};
        const float us[4] = {u0, u0 + float(left) / width, u1 - float(right) / width, u1};
        const float ys[4] = {yBottom, yBottom - float(bottom), yTop + float(top), yTop};
        const float vs[4] = {vLow, vLow + float(bottom) / height, vHigh - float(top) / height, vHigh};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                vertices[4 * row + column] = GUIVertex{xs[column], ys[row], 0, packed, us[column], vs[row]};
        int n = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // The grid has four vertices per row, so i + 4 is the vertex above i. The cell at
                // row 1, column 2 has i = 6 and the indices 6, 10, 7, 7, 10, 11, split like the
                // single quad. Nine cells of six fill the 54 indices.
                const uint16_t i = uint16_t(4 * row + column);
                const uint16_t cell[6] = {
                    i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)};
                for (uint16_t index : cell)
                    indices[n++] = index;
            }
    }
    // The chunk is handed back before the material is checked, so the return below does not leave
    // it open.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    Material* used = material != nullptr ? material : fallback;
    if (used == nullptr)
        return;
    BindMainTexture(*used, *texture);
    VertexDeclaration* declaration = device.GetVertexDeclaration(GUIVertexLayout());
    const int passes = used->GetPassCount();
    // A pass that gives no channels is skipped and the others still draw, all from the same chunk.
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelsInfo* channels = used->SetPass(pass, GetPassApplyContext(), 0))
            vbo.DrawChunk(chunk, *channels, kGUIChannels, declaration, nullptr, 0);
}

void DrawGUITextureFull(const Rectf& screenRect, Texture* texture, ColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int left, int right, int top,
                            int bottom, ColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}
