/*
 * Creates sprites, reads their geometry and assigns them to renderers, all through engine
 * bindings. Both Create overloads end in INTERNAL_CALL_Create, the shorter one by filling in
 * defaults for the longer. Structures cross the engine boundary by reference, so a getter that
 * returns one makes a zeroed local, lets the engine write into it and returns the copy. The
 * DataUtility functions work the same way but go through a registered internal method first. No
 * sprite data is cached, so each read asks the engine again.
 */
#include "managed/engine/rendering/Sprite.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Texture2D.h"

namespace TavroEngine
{

namespace
{
// Creation is static, so there is no receiver. The rectangle, pivot and border are references both
// in the C++ type and in the text, while the scale, extrusion and mesh type go by value.
Binding<Sprite*(Texture2D*, Rect&, Vector2&, float, uint32_t, SpriteMeshType, Vector4&)> s_SpriteCreate(
    "TavroEngine.Sprite::INTERNAL_CALL_Create(TavroEngine.Texture2D,TavroEngine.Rect&,TavroEngine.Vector2&,"
    "System.Single,System.UInt32,TavroEngine.SpriteMeshType,TavroEngine.Vector4&)");
// For instance methods the sprite comes first in the C++ type and is left out of the text; the
// Bounds reference is where the engine writes its answer.
Binding<void(Sprite*, Bounds&)>
    s_SpriteGetBounds("TavroEngine.Sprite::INTERNAL_get_bounds(TavroEngine.Bounds&)");
Binding<void(Sprite*, Rect&)> s_SpriteGetRect("TavroEngine.Sprite::INTERNAL_get_rect(TavroEngine.Rect&)");
Binding<float(Sprite*)> s_GetPixelsPerUnit("TavroEngine.Sprite::get_pixelsPerUnit()");
Binding<Texture2D*(Sprite*)> s_SpriteGetTexture("TavroEngine.Sprite::get_texture()");
Binding<void(Sprite*, Rect&)>
    s_GetTextureRect("TavroEngine.Sprite::INTERNAL_get_textureRect(TavroEngine.Rect&)");
Binding<void(Sprite*, Vector4&)> s_GetBorder("TavroEngine.Sprite::INTERNAL_get_border(TavroEngine.Vector4&)");
Binding<void(SpriteRenderer*, Sprite*)>
    s_SetSprite("TavroEngine.SpriteRenderer::SetSprite_INTERNAL(TavroEngine.Sprite)");
// These DataUtility methods are static, so here the sprite is an ordinary parameter and has to be
// named in the text, unlike in the Sprite getters above.
Binding<void(Sprite*, Vector4&)> s_GetInnerUV(
    "TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(TavroEngine.Sprite,TavroEngine.Vector4&)");
Binding<void(Sprite*, Vector4&)> s_GetOuterUV(
    "TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(TavroEngine.Sprite,TavroEngine.Vector4&)");
Binding<void(Sprite*, Vector4&)> s_GetPadding(
    "TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(TavroEngine.Sprite,TavroEngine.Vector4&)");
Binding<void(Sprite*, Vector2&)> s_GetMinSize(
    "TavroEngine.Sprites.DataUtility::Internal_GetMinSize(TavroEngine.Sprite,TavroEngine.Vector2&)");

const pravik::EnumValue kSpriteMeshTypeNames[] = {{"FullRect", 0}, {"Tight", 1}};

// The casts tell the two Create overloads apart. INTERNAL_CALL_Create is registered too, as a
// private static method, although it is public in the C++ class.
pravik::MethodInfo kSpriteMethods[] = {
    PRAVIK_METHOD_AS("Create", static_cast<Sprite* (*)(Texture2D*, Rect, Vector2, float)>(&Sprite::Create),
                     kStaticMethod),
    PRAVIK_METHOD_AS(
        "Create",
        static_cast<Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType)>(&Sprite::Create),
        kStaticMethod),
    PRAVIK_METHOD(Sprite, get_bounds, kAccessorMethod),
    PRAVIK_METHOD(Sprite, get_rect, kAccessorMethod),
    PRAVIK_METHOD(Sprite, get_pixelsPerUnit, kAccessorMethod),
    PRAVIK_METHOD(Sprite, get_texture, kAccessorMethod),
    PRAVIK_METHOD(Sprite, get_textureRect, kAccessorMethod),
    PRAVIK_METHOD(Sprite, get_border, kAccessorMethod),
    PRAVIK_METHOD(Sprite, INTERNAL_CALL_Create, kPrivateStatic),
};
// The public setter is an inline forwarder in the header; the private method is the one that
// reaches the binding.
pravik::MethodInfo kSpriteRendererMethods[] = {
    PRAVIK_METHOD(SpriteRenderer, set_sprite, kAccessorMethod),
    PRAVIK_METHOD(SpriteRenderer, SetSprite_INTERNAL, pravik::kMethodPrivate),
};
pravik::MethodInfo kDataUtilityMethods[] = {
    PRAVIK_METHOD(Sprites::DataUtility, GetInnerUV, kStaticMethod),
    PRAVIK_METHOD(Sprites::DataUtility, GetOuterUV, kStaticMethod),
    PRAVIK_METHOD(Sprites::DataUtility, GetPadding, kStaticMethod),
    PRAVIK_METHOD(Sprites::DataUtility, GetMinSize, kStaticMethod),
    PRAVIK_METHOD(Sprites::DataUtility, INTERNAL_CALL_GetInnerUV, kPrivateStatic),
    PRAVIK_METHOD(Sprites::DataUtility, INTERNAL_CALL_GetOuterUV, kPrivateStatic),
    PRAVIK_METHOD(Sprites::DataUtility, INTERNAL_CALL_GetPadding, kPrivateStatic),
    PRAVIK_METHOD(Sprites::DataUtility, Internal_GetMinSize, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(SpriteMeshType, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "SpriteMeshType",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kSpriteMeshTypeNames});
PRAVIK_DEFINE_CLASS(Sprite, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Sprite",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kSpriteMethods});
PRAVIK_DEFINE_CLASS(SpriteRenderer, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "SpriteRenderer",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kSpriteRendererMethods});
// Sealed and abstract together are how the runtime's type model expresses a static class: it can
// be neither instantiated nor derived from.
PRAVIK_DEFINE_CLASS(Sprites::DataUtility,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine.Sprites",
                     .name = "DataUtility",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kDataUtilityMethods});

// Supplies extrusion 0 and the Tight mesh type, then leaves the zero border to the longer
// overload, so both forms build their engine call in one place.
Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::Tight);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                       SpriteMeshType meshType)
{
    // The border has to be a named variable, as a non-const reference can't bind to a temporary.
    // The rectangle and pivot are already this function's own copies, so passing them by reference
    // can't touch the caller's values.
    Vector4 border{};
    return INTERNAL_CALL_Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
}

Bounds Sprite::get_bounds()
{
    // Zeroed first, so the structure has defined contents before the engine receives it. The
    // rectangle, texture rectangle and border getters below follow the same pattern.
    Bounds value{};
    s_SpriteGetBounds(this, value);
    return value;
}

Rect Sprite::get_rect()
{
    Rect value{};
    s_SpriteGetRect(this, value);
    return value;
}

float Sprite::get_pixelsPerUnit()
{
    return s_GetPixelsPerUnit(this);
}

// Returns the engine's pointer directly; unlike the structure getters, it needs no local to fill.
Texture2D* Sprite::get_texture()
{
    return s_SpriteGetTexture(this);
}

Rect Sprite::get_textureRect()
{
    Rect value{};
    s_GetTextureRect(this, value);
    return value;
}

Vector4 Sprite::get_border()
{
    Vector4 value{};
    s_GetBorder(this, value);
    return value;
}

// The references are passed straight on, so they must stay valid until the call returns; the
// locals and parameters of Create do.
Sprite* Sprite::INTERNAL_CALL_Create(Texture2D* texture, Rect& rect, Vector2& pivot, float pixelsPerUnit,
                                     uint32_t extrude, SpriteMeshType meshType, Vector4& border)
{
    return s_SpriteCreate(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
}

// The sprite is passed on without a null check, since null is the way to clear the renderer.
void SpriteRenderer::SetSprite_INTERNAL(Sprite* sprite)
{
    s_SetSprite(this, sprite);
}

namespace Sprites
{

// Takes the sprite as an argument instead of being called on it, and returns by value what the
// internal method writes into the local. GetOuterUV and GetPadding differ only in the method they
// call.
Vector4 DataUtility::GetInnerUV(Sprite* sprite)
{
    Vector4 result{};
    INTERNAL_CALL_GetInnerUV(sprite, result);
    return result;
}

Vector4 DataUtility::GetOuterUV(Sprite* sprite)
{
    Vector4 result{};
    INTERNAL_CALL_GetOuterUV(sprite, result);
    return result;
}

Vector4 DataUtility::GetPadding(Sprite* sprite)
{
    Vector4 result{};
    INTERNAL_CALL_GetPadding(sprite, result);
    return result;
}

// The one result here with two components, so both the local and the internal method use Vector2.
Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    Vector2 result{};
    Internal_GetMinSize(sprite, result);
    return result;
}

void DataUtility::INTERNAL_CALL_GetInnerUV(Sprite* sprite, Vector4& result)
{
    s_GetInnerUV(sprite, result);
}

void DataUtility::INTERNAL_CALL_GetOuterUV(Sprite* sprite, Vector4& result)
{
    s_GetOuterUV(sprite, result);
}

void DataUtility::INTERNAL_CALL_GetPadding(Sprite* sprite, Vector4& result)
{
    s_GetPadding(sprite, result);
}

void DataUtility::Internal_GetMinSize(Sprite* sprite, Vector2& result)
{
    s_GetMinSize(sprite, result);
}

} // namespace Sprites

} // namespace TavroEngine
