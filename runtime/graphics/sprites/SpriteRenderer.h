#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteMaterialSource.h"

class Material;
class ShaderPropertySheet;

// Draws one sprite with a tint and optional mirroring. It owns no mesh: every
// draw writes the sprite's vertices into the device's per-frame dynamic
// buffer, one sprite at a time (Render) or many sprites in one draw
// (RenderMultiple, through geometry jobs on the job workers).
class SpriteRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer, 212)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    void OnLoaded(int awakeMode) override;
    void ResetMaterials() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;

    bool CanBatch() const override { return true; }
    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    // Uses no state of the renderer it is called on.
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels) override;

    // Stores the sprite and refreshes bounds and texture properties when it
    // changes.
    void SetSprite(int32_t spriteInstanceID);
    int32_t GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const { return m_Sprite; }
    // The sprite's shared block with one more reference (release it, label
    // 78); null without a sprite or without vertices or indices.
    SharedSpriteRenderData* AcquireSpriteData() const;
    // The same block without a reference: for a caller that holds one of its
    // own on it for as long as it uses it.
    SharedSpriteRenderData* GetDrawableSpriteData() const;
    void RefreshSpriteProperties();

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

// The texture properties of a sprite: "_MainTex", "_MainTex_TexelSize" and,
// when the sprite has one, "_AlphaTex".
void SetSpriteProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData);

// The tint as every sprite vertex carries it: linear when the colour space is,
// then clamped bytes.
uint32_t ConvertSpriteColor(const ColorRGBAf& color);

// The vertex format of a sprite draw for the channels a pass requests:
// position, colour and uv always, normal and tangent on request (a tangent
// only with a normal). Its stride is 24, 36 or 52 bytes.
ChannelMask GetSpriteChannelMask(ChannelMask requested);
int GetSpriteVertexStride(ChannelMask spriteChannels);

// The default sprite material ("Sprites-Default.mat" of the built-in
// resources): looked up whenever the loaded scenes are replaced.
void LoadDefaultSpriteMaterial();
Material* GetDefaultSpriteMaterial();

// The sprite renderer class's start-up and shutdown.
void SpriteRendererClassInitialize();
void SpriteRendererClassCleanup();
