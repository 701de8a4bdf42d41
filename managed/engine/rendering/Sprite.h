#pragma once
// TavroEngine.Sprite, a rectangle of a texture with a pivot, a pixels-per-unit
// scale and a nine-slice border (left, bottom, right, top, in pixels);
// TavroEngine.SpriteRenderer, which draws one; and
// TavroEngine.Sprites.DataUtility, the texture coordinates, margins and
// minimum size the engine UI builds sliced and tiled images from.
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/Renderer.h"

namespace TavroEngine
{

class Texture2D;

// Only Tight crosses from this interface; the engine sprite decides what the
// values mean for its mesh.
enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};
PRAVIK_ENUM(SpriteMeshType);

class Sprite : public Object
{
    PRAVIK_OBJECT(Sprite, Object)
public:
    // Extrusion 0, mesh type Tight and a zero border. Null for a missing
    // texture; a rectangle past its right or top edge raises.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit);
    // With the extrusion and the mesh type: a full-rectangle mesh spares the
    // outline traced from the texture's alpha.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                          SpriteMeshType meshType);
    Bounds get_bounds();
    Rect get_rect();
    float get_pixelsPerUnit();
    Texture2D* get_texture();
    Rect get_textureRect();
    Vector4 get_border();

    static Sprite* INTERNAL_CALL_Create(Texture2D* texture, Rect& rect, Vector2& pivot, float pixelsPerUnit,
                                        uint32_t extrude, SpriteMeshType meshType, Vector4& border);
};

class SpriteRenderer : public Renderer
{
    PRAVIK_OBJECT(SpriteRenderer, Renderer)
public:
    // Null removes the sprite.
    void set_sprite(Sprite* value) { SetSprite_INTERNAL(value); }
    void SetSprite_INTERNAL(Sprite* sprite);
};

} // namespace TavroEngine

namespace TavroEngine::Sprites
{

class DataUtility : public pravik::Object
{
    PRAVIK_OBJECT(DataUtility, pravik::Object)
public:
    // (x min, y min, x max, y max) in 0..1; (0, 0, 1, 1) without a texture.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    // (left, bottom, right, top) between the rectangle and its packed area.
    static Vector4 GetPadding(Sprite* sprite);
    // (border left + right, border bottom + top).
    static Vector2 GetMinSize(Sprite* sprite);

    static void INTERNAL_CALL_GetInnerUV(Sprite* sprite, Vector4& result);
    static void INTERNAL_CALL_GetOuterUV(Sprite* sprite, Vector4& result);
    static void INTERNAL_CALL_GetPadding(Sprite* sprite, Vector4& result);
    static void Internal_GetMinSize(Sprite* sprite, Vector2& result);
};

} // namespace TavroEngine::Sprites
