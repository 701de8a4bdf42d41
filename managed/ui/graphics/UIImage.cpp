/*
 * Draws a sprite in one of four ways: as a plain quad, as a nine-part stretched frame, tiled, or
 * partly filled along a line or an angle. Property setters mark the graphic dirty on a change, and
 * PopulateGeometry later picks the builder for the draw mode. The builders read the shown sprite,
 * which is the override while it lives and else the main one, and work in static scratch arrays
 * shared by all images, so only one image can be built at a time. The class also reports preferred
 * sizes to layout and can refuse hits on pixels that are too transparent.
 */
#include "managed/ui/graphics/UIImage.h"

#include <cmath>
#include <utility>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/TavroException.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/utility/PropertySetter.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::EnumValue kDrawModeNames[] = {{"Plain", 0}, {"NineSlice", 1}, {"Tiled", 2}, {"Filled", 3}};
const pravik::EnumValue kFillKindNames[] = {
    {"LinearX", 0}, {"LinearY", 1}, {"Sweep90", 2}, {"Sweep180", 3}, {"Sweep360", 4}};
// Data saved under the earlier name "m_Frame" still loads into m_Sprite.
const pravik::AttributeDecl kSpriteAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_Frame")),
};
const pravik::AttributeDecl kImageSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// The same 0 to 1 range is enforced in code by set_fillFraction and, for loaded data, by
// OnAfterDeserialize.
const pravik::AttributeDecl kFractionAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 0.0f, 1.0f),
};
const pravik::AttributeDecl kImageAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Image"), 11),
};
const pravik::ClassGetter kImageInterfaces[] = {&pravik::ClassOf<ISerializationCallbackReceiver>,
                                                &pravik::ClassOf<ILayoutSizeSource>,
                                                &pravik::ClassOf<ICanvasHitFilter>};
// The override sprite and the hit threshold are marked as not serialized, so they are not saved
// with the image.
pravik::FieldInfo kImageFields[] = {
    PRAVIK_FIELD_ATTR(UIImage, m_Sprite, pravik::kFieldPrivate, kSpriteAttributes),
    PRAVIK_FIELD(UIImage, m_OverrideSprite, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_DrawMode, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_KeepAspect, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_DrawCentre, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_FillKind, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_FillFraction, pravik::kFieldPrivate, kFractionAttributes),
    PRAVIK_FIELD_ATTR(UIImage, m_FillForward, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD_ATTR(UIImage, m_FillStart, pravik::kFieldPrivate, kImageSerialized),
    PRAVIK_FIELD(UIImage, m_HitAlphaMinimum, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_STATIC_FIELD(UIImage, s_VertScratch, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UIImage, s_UVScratch, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UIImage, s_Xy, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UIImage, s_Uv, pravik::kFieldPrivate),
};
pravik::MethodInfo kImageMethods[] = {
    PRAVIK_CTOR(UIImage, pravik::kMethodFamily),
    PRAVIK_METHOD(UIImage, get_mainSprite, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_mainSprite, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_swapSprite, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_swapSprite, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_shownSprite, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_drawMode, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_drawMode, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_keepAspect, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_keepAspect, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_drawCentre, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_drawCentre, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_fillKind, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_fillKind, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_fillFraction, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_fillFraction, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_fillForward, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_fillForward, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_fillStart, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_fillStart, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_hitAlphaMinimum, kUiAccessor),
    PRAVIK_METHOD(UIImage, set_hitAlphaMinimum, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_spritePixelRatio, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_hasSpriteBorder, kUiAccessor),
    PRAVIK_METHOD(UIImage, get_primaryTexture, kUiVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(UIImage, PopulateGeometry, kUiHookMethod),
    PRAVIK_METHOD(UIImage, FitToContent, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, OnBeforeSerialize, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, OnAfterDeserialize, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, MeasureVerticalInput, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, MinimumWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, PreferredWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, FlexibleWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, MinimumHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, PreferredHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, FlexibleHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, LayoutPriority, kUiVirtualMethod),
    PRAVIK_METHOD(UIImage, IsHitLocationValid, kUiVirtualMethod),
    PRAVIK_METHOD_AS(".cctor", &UIImage::StaticCtor, pravik::kMethodPrivate | pravik::kMethodStatic),
};

// False for null and for an object that has been destroyed while the pointer to it remains; a
// plain null test would miss the second case.
bool IsLiveImagePart(TavroEngine::Object* target)
{
    return TavroEngine::Object::op_Implicit(target);
}

float ImageLerp(float a, float b, float t)
{
    return a + (b - a) * Mathf::Clamp01(t);
}

// Where x lies between a and b, as 0 to 1: 15 between 10 and 30 gives 0.25. An empty span gives 0
// instead of a division by zero.
float ImageInverseLerp(float a, float b, float x)
{
    return a == b ? 0.0f : Mathf::Clamp01((x - a) / (b - a));
}

// Round half to even, as the drawing box measures the sprite.
float RoundHalfEven(float value)
{
    return std::nearbyint(value);
}

// Borders too wide for the rect shrink together on that axis.
Vector4 FitImageBorder(Vector4 border, Rect rect)
{
    // The order is left, bottom, right, top, so the entry two places on is the opposite side of
    // the same axis.
    float b[4] = {border.x, border.y, border.z, border.w};
    const float size[2] = {rect.get_width(), rect.get_height()};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float total = b[axis] + b[axis + 2];
        if (total != 0.0f && size[axis] < total)
        {
            // Both sides keep their proportion and together fill the rect exactly. Borders of 60
            // and 20 in a width of 40 give a ratio of 0.5 and become 30 and 10. Without this the
            // inner grid lines would cross.
            const float ratio = size[axis] / total;
            b[axis] *= ratio;
            b[axis + 2] *= ratio;
        }
    }
    return Vector4(b[0], b[1], b[2], b[3]);
}

void AddImageQuad(VertexHelper* vertices, Vector2 posMin, Vector2 posMax, Color32 colour, Vector2 uvMin,
                  Vector2 uvMax)
{
    // Triangle indices count from the start of the whole builder, so they are offset by what
    // earlier quads have added.
    const int32_t start = vertices->get_vertexCount();
    vertices->AddVertex(Vector3(posMin.x, posMin.y, 0.0f), colour, Vector2(uvMin.x, uvMin.y));
    vertices->AddVertex(Vector3(posMin.x, posMax.y, 0.0f), colour, Vector2(uvMin.x, uvMax.y));
    vertices->AddVertex(Vector3(posMax.x, posMax.y, 0.0f), colour, Vector2(uvMax.x, uvMax.y));
    vertices->AddVertex(Vector3(posMax.x, posMin.y, 0.0f), colour, Vector2(uvMax.x, uvMin.y));
    vertices->AppendTriangle(start, start + 1, start + 2);
    vertices->AppendTriangle(start + 2, start + 3, start);
}

// The form for cut quads, whose four corners need not form a rectangle. Corners must come in the
// same order as above: bottom left, top left, top right, bottom right.
void AddImageQuad(VertexHelper* vertices, const Vector3* positions, Color32 colour, const Vector3* uvs)
{
    const int32_t start = vertices->get_vertexCount();
    for (int32_t i = 0; i < 4; ++i)
        vertices->AddVertex(positions[i], colour, Vector2(uvs[i].x, uvs[i].y));
    vertices->AppendTriangle(start, start + 1, start + 2);
    vertices->AppendTriangle(start + 2, start + 3, start);
}

// Cuts a quad along a ray from the given corner, where c and s are the cosine and sine of the
// ray's angle from the horizontal edge. Uninverted, it keeps the part between that horizontal edge
// and the ray; inverted, the part between the vertical edge and the ray. Corners are moved and
// never added, so a triangle comes out as a quad with two corners in one place.
void CutImagePoints(Vector3* p, float c, float s, bool invert, int32_t corner)
{
    // i0 is the pivot and i2 the corner opposite. For an even corner, i1 is the vertical neighbour
    // and i3 the horizontal one; for an odd corner they change places, which is why the two
    // branches mirror each other.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1)
    {
        // The larger of the two is scaled to 1, so that the ray ends on the box's edge. A steep
        // ray meets the horizontal edge opposite the pivot, a flat one the vertical edge.
        if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                p[i1].x = ImageLerp(p[i0].x, p[i2].x, c);
                p[i2].x = p[i1].x;
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                p[i2].y = ImageLerp(p[i0].y, p[i2].y, s);
                p[i3].y = p[i2].y;
            }
        }
        else
        {
            // At 45 degrees the ray runs through the opposite corner, so both parts are full and
            // no extra corner has to move.
            c = 1.0f;
            s = 1.0f;
        }
        if (!invert)
            p[i3].x = ImageLerp(p[i0].x, p[i2].x, c);
        else
            p[i1].y = ImageLerp(p[i0].y, p[i2].y, s);
    }
    else
    {
        // At 30 degrees c is 0.866 and s is 0.5, so s becomes 0.577. Uninverted, i1 and i2 then
        // both land on the far vertical edge at 57.7 percent of the height, which leaves a
        // triangle.
        if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                p[i1].y = ImageLerp(p[i0].y, p[i2].y, s);
                p[i2].y = p[i1].y;
            }
        }
        else if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                p[i2].x = ImageLerp(p[i0].x, p[i2].x, c);
                p[i3].x = p[i2].x;
            }
        }
        else
        {
            c = 1.0f;
            s = 1.0f;
        }
        if (invert)
            p[i3].y = ImageLerp(p[i0].y, p[i2].y, s);
        else
            p[i1].x = ImageLerp(p[i0].x, p[i2].x, c);
    }
}

// Positions and uvs of a part (fx, fy in 0..1 of the box) of the filled box.
void SetImagePart(Vector3* xy, Vector3* uv, Vector4 v, float tx0, float ty0, float tx1, float ty1, Vector2 fx,
                  Vector2 fy)
{
    // Every x and y of the four corners is written again, so cuts made for an earlier part do not
    // carry over. The box v holds left, bottom, right, top, and the same fractions are applied to
    // the texture coordinates.
    xy[0].x = xy[1].x = ImageLerp(v.x, v.z, fx.x);
    xy[2].x = xy[3].x = ImageLerp(v.x, v.z, fx.y);
    xy[0].y = xy[3].y = ImageLerp(v.y, v.w, fy.x);
    xy[1].y = xy[2].y = ImageLerp(v.y, v.w, fy.y);
    uv[0].x = uv[1].x = ImageLerp(tx0, tx1, fx.x);
    uv[2].x = uv[3].x = ImageLerp(tx0, tx1, fx.y);
    uv[0].y = uv[3].y = ImageLerp(ty0, ty1, fy.x);
    uv[1].y = uv[2].y = ImageLerp(ty0, ty1, fy.y);
}
} // namespace

// Trims a quad to a share of a quarter turn around one of its corners, changing both arrays in
// place. Returns false when there is nothing to draw, so callers add the quad only on true. With
// invert set, the share grows clockwise from the pivot's first edge, and without it
// counterclockwise.
bool RadialCut(Vector3* positions, Vector3* uvs, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // Going clockwise, the sweep starts at the vertical edge for even corners but at the
    // horizontal edge for odd ones. Flipping here keeps the direction the same at all four
    // corners.
    if ((corner & 1) == 1)
        invert = !invert;
    // The quad is whole, so there is nothing to cut.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // The kept part lies on the other side of the ray: an inverted fill of 0.25 puts the ray at
    // 0.75 of a quarter turn, or 67.5 degrees, and keeps the 22.5 degrees beyond it.
    if (invert)
        angle = 1.0f - angle;
    // Half of pi, which turns the share of a quarter turn into radians.
    angle *= 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Positions and texture coordinates are cut with the same values, so the picture stays in
    // place while its edge moves.
    CutImagePoints(positions, c, s, invert, corner);
    CutImagePoints(uvs, c, s, invert, corner);
    return true;
}

PRAVIK_DEFINE_ENUM(ImageDrawMode, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "ImageDrawMode",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kDrawModeNames});
PRAVIK_DEFINE_ENUM(ImageFillKind, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "ImageFillKind",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kFillKindNames});
PRAVIK_DEFINE_CLASS(UIImage, {.image = kUiImage,
                              .nameSpace = "TavroEngine.UI",
                              .name = "UIImage",
                              .interfaces = kImageInterfaces,
                              .fields = kImageFields,
                              .methods = kImageMethods,
                              .attributes = kImageAttributes});

// The arrays hold no state between builds: the builders write all four entries before reading
// them.
void UIImage::StaticCtor()
{
    s_VertScratch = pravik::Array<Vector2>::New(4);
    s_UVScratch = pravik::Array<Vector2>::New(4);
    s_Xy = pravik::Array<Vector3>::New(4);
    s_Uv = pravik::Array<Vector3>::New(4);
}

// A hit threshold of 1 switches the alpha test off, so a new image takes hits over its whole area.
void UIImage::Ctor()
{
    m_DrawMode = ImageDrawMode::Plain;
    m_DrawCentre = true;
    m_FillKind = ImageFillKind::Sweep360;
    m_FillFraction = 1.0f;
    m_FillForward = true;
    m_HitAlphaMinimum = 1.0f;
    ClippableGraphic::Ctor();
    set_legacyMeshPath(false);
    // The first image makes the scratch arrays if they do not exist yet.
    if (s_Xy == nullptr)
        StaticCtor();
}

// A new sprite can change the preferred size, the vertices and the texture, so everything is
// marked and not just the geometry.
void UIImage::set_mainSprite(Sprite* value)
{
    if (PropertySetter::SetReferenceIfChanged(m_Sprite, value))
        MarkAllDirty();
}

void UIImage::set_swapSprite(Sprite* value)
{
    if (PropertySetter::SetReferenceIfChanged(m_OverrideSprite, value))
        MarkAllDirty();
}

// A destroyed override gives way to the main sprite by itself, without the field having to be
// cleared.
Sprite* UIImage::get_shownSprite()
{
    return IsLiveImagePart(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void UIImage::set_drawMode(ImageDrawMode value)
{
    if (PropertySetter::SetValueIfChanged(m_DrawMode, value))
        MarkGeometryDirty();
}

void UIImage::set_keepAspect(bool value)
{
    if (PropertySetter::SetValueIfChanged(m_KeepAspect, value))
        MarkGeometryDirty();
}

void UIImage::set_drawCentre(bool value)
{
    if (PropertySetter::SetValueIfChanged(m_DrawCentre, value))
        MarkGeometryDirty();
}

void UIImage::set_fillKind(ImageFillKind value)
{
    if (!PropertySetter::SetValueIfChanged(m_FillKind, value))
        return;
    MarkGeometryDirty();
    // A start value means something different for each kind: an end of the line for the linear
    // ones, a corner or side for the sweeps. The old value is therefore dropped. Doing this after
    // the mark is fine, as marking only queues the rebuild.
    m_FillStart = 0;
}

void UIImage::set_fillFraction(float value)
{
    // Clamped before comparing, so setting 1.5 on a full image counts as no change and causes no
    // rebuild.
    if (PropertySetter::SetValueIfChanged(m_FillFraction, Mathf::Clamp01(value)))
        MarkGeometryDirty();
}

void UIImage::set_fillForward(bool value)
{
    if (PropertySetter::SetValueIfChanged(m_FillForward, value))
        MarkGeometryDirty();
}

void UIImage::set_fillStart(int32_t value)
{
    if (PropertySetter::SetValueIfChanged(m_FillStart, value))
        MarkGeometryDirty();
}

// Sprite pixels per canvas unit, by which pixel sizes are divided. A sprite of 200 pixels per unit
// on a canvas with a reference of 100 gives 2, so a border of 20 pixels is drawn 10 units wide.
// Without a sprite or a canvas, 100 stands in for the missing figure.
float UIImage::get_spritePixelRatio()
{
    float spritePixels = 100.0f;
    if (IsLiveImagePart(m_Sprite))
        spritePixels = m_Sprite->get_pixelsPerUnit();
    float referencePixels = 100.0f;
    if (Canvas* canvas = get_canvas())
        referencePixels = canvas->get_referencePixelsPerUnit();
    return spritePixels / referencePixels;
}

bool UIImage::get_hasSpriteBorder()
{
    Sprite* sprite = get_shownSprite();
    if (!IsLiveImagePart(sprite))
        return false;
    const Vector4 b = sprite->get_border();
    // The sum of squares is positive as soon as one side is not zero.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// The sprite's texture comes first, then the main texture of the material, then the base class's
// choice.
Texture* UIImage::get_primaryTexture()
{
    Sprite* sprite = get_shownSprite();
    if (IsLiveImagePart(sprite))
        return sprite->get_texture();
    Material* material = get_material();
    if (IsLiveImagePart(material) && IsLiveImagePart(material->get_mainTexture()))
        return material->get_mainTexture();
    return ClippableGraphic::get_primaryTexture();
}

void UIImage::PopulateGeometry(VertexHelper* vertices)
{
    // Without a sprite the image is a plain rectangle in its base colour, whatever the draw mode.
    if (!IsLiveImagePart(get_shownSprite()))
    {
        ClippableGraphic::PopulateGeometry(vertices);
        return;
    }
    switch (m_DrawMode)
    {
    case ImageDrawMode::Plain:
        // Keeping the aspect applies only to the plain and filled modes; sliced and tiled images
        // always cover the rect.
        BuildPlain(vertices, m_KeepAspect);
        break;
    case ImageDrawMode::NineSlice:
        BuildNineSlice(vertices);
        break;
    case ImageDrawMode::Tiled:
        BuildTiled(vertices);
        break;
    case ImageDrawMode::Filled:
        BuildFilled(vertices, m_KeepAspect);
        break;
    default:
        // The builder is shared: what another graphic left in it must not
        // be drawn as this one.
        vertices->Clear();
        break;
    }
}

// A sprite whose rect rounds to zero pixels has no padding to scale by: it
// fills the box instead of dividing by zero.
Vector4 UIImage::DrawingBox(bool keepAspect)
{
    Sprite* sprite = get_shownSprite();
    Vector4 padding(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2 size(0.0f, 0.0f);
    if (IsLiveImagePart(sprite))
    {
        padding = Sprites::DataUtility::GetPadding(sprite);
        const Rect rect = sprite->get_rect();
        size = Vector2(rect.get_width(), rect.get_height());
    }
    Rect r = GetPixelSnappedRect();
    const float w = RoundHalfEven(size.x);
    const float h = RoundHalfEven(size.y);
    // The part of the sprite's rect inside its padding, as fractions: left, bottom, right, top. A
    // sprite 100 wide with a padding of 10 on the left and 20 on the right gives 0.1 and 0.8, so
    // in a rect 300 wide at 0 it is drawn from 30 to 240.
    const Vector4 n(w != 0.0f ? padding.x / w : 0.0f, h != 0.0f ? padding.y / h : 0.0f,
                    w != 0.0f ? (w - padding.z) / w : 1.0f, h != 0.0f ? (h - padding.w) / h : 1.0f);
    if (keepAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.get_width() / r.get_height();
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // A sprite wider in proportion than the rect keeps the width and loses height; any other
        // keeps the height and loses width. A 200 by 100 sprite in a 100 by 100 rect becomes 50
        // high. The spare 50 is shared out by the pivot, so a pivot of 0.5 moves the box up by 25.
        if (spriteRatio > rectRatio)
        {
            const float old = r.get_height();
            r.set_height(r.get_width() / spriteRatio);
            r.set_y(r.get_y() + (old - r.get_height()) * pivot.y);
        }
        else
        {
            const float old = r.get_width();
            r.set_width(r.get_height() * spriteRatio);
            r.set_x(r.get_x() + (old - r.get_width()) * pivot.x);
        }
    }
    // The result is a box given by its edges, left, bottom, right and top, not by a corner and a
    // size.
    return Vector4(r.get_x() + r.get_width() * n.x, r.get_y() + r.get_height() * n.y,
                   r.get_x() + r.get_width() * n.z, r.get_y() + r.get_height() * n.w);
}

void UIImage::BuildPlain(VertexHelper* vertices, bool keepAspect)
{
    const Vector4 v = DrawingBox(keepAspect);
    Sprite* sprite = get_shownSprite();
    // The drawing box already leaves out the padding, so the outer coordinates map straight onto
    // its corners.
    const Vector4 uv =
        IsLiveImagePart(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    vertices->Clear();
    vertices->AddVertex(Vector3(v.x, v.y, 0.0f), colour, Vector2(uv.x, uv.y));
    vertices->AddVertex(Vector3(v.x, v.w, 0.0f), colour, Vector2(uv.x, uv.w));
    vertices->AddVertex(Vector3(v.z, v.w, 0.0f), colour, Vector2(uv.z, uv.w));
    vertices->AddVertex(Vector3(v.z, v.y, 0.0f), colour, Vector2(uv.z, uv.y));
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}

void UIImage::BuildNineSlice(VertexHelper* vertices)
{
    // Without borders there is nothing to slice, and one stretched quad gives the same picture.
    if (!get_hasSpriteBorder())
    {
        BuildPlain(vertices, false);
        return;
    }
    Sprite* sprite = get_shownSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    const Vector4 padding = Sprites::DataUtility::GetPadding(sprite);
    const Vector4 border = sprite->get_border();
    const Rect r = GetPixelSnappedRect();
    const float ratio = get_spritePixelRatio();
    // Borders are brought to canvas units before fitting, because the rect they are compared with
    // is in those units.
    const Vector4 b =
        FitImageBorder(Vector4(border.x / ratio, border.y / ratio, border.z / ratio, border.w / ratio), r);
    const Vector4 p(padding.x / ratio, padding.y / ratio, padding.z / ratio, padding.w / ratio);

    // Four grid lines per axis: the padded outer edges at 0 and 3, the border lines at 1 and 2. A
    // rect 200 wide at -100 with borders of 20 and no padding gives 0, 20, 180, 200, which the
    // shift below turns into -100, -80, 80, 100.
    Vector2* vert = s_VertScratch->Data();
    vert[0] = Vector2(p.x, p.y);
    vert[3] = Vector2(r.get_width() - p.z, r.get_height() - p.w);
    vert[1] = Vector2(b.x, b.y);
    vert[2] = Vector2(r.get_width() - b.z, r.get_height() - b.w);
    for (int32_t i = 0; i < 4; ++i)
        vert[i] = Vector2(vert[i].x + r.get_x(), vert[i].y + r.get_y());
    Vector2* uv = s_UVScratch->Data();
    uv[0] = Vector2(outer.x, outer.y);
    uv[1] = Vector2(inner.x, inner.y);
    uv[2] = Vector2(inner.z, inner.w);
    uv[3] = Vector2(outer.z, outer.w);

    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    vertices->Clear();
    // Each cell takes the texture cell with the same indices. Corners therefore keep their drawn
    // size as the rect grows, edges stretch along one axis and the centre along both.
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            if (!m_DrawCentre && x == 1 && y == 1)
                continue;
            AddImageQuad(vertices, Vector2(vert[x].x, vert[y].y), Vector2(vert[x + 1].x, vert[y + 1].y),
                         colour, Vector2(uv[x].x, uv[y].y), Vector2(uv[x + 1].x, uv[y + 1].y));
        }
}

// Tiles smaller than the area allows (a tiny or negative size from the
// sprite's borders) would ask for more quads than a mesh holds, or for
// endless ones: a size that is not positive tiles once, and tiles grow until
// the centre and its edges fit under the vertex limit.
void UIImage::BuildTiled(VertexHelper* vertices)
{
    Sprite* sprite = get_shownSprite();
    Vector4 outer(0.0f, 0.0f, 0.0f, 0.0f), inner(0.0f, 0.0f, 0.0f, 0.0f), border(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2 size(100.0f, 100.0f);
    if (IsLiveImagePart(sprite))
    {
        outer = Sprites::DataUtility::GetOuterUV(sprite);
        inner = Sprites::DataUtility::GetInnerUV(sprite);
        border = sprite->get_border();
        size = Vector2(sprite->get_rect().get_width(), sprite->get_rect().get_height());
    }
    const Rect r = GetPixelSnappedRect();
    const float ratio = get_spritePixelRatio();
    // A tile is the sprite's centre without its borders, in canvas units. A sprite 64 wide with
    // borders of 8 at a ratio of 1 gives tiles of 48.
    float tileWidth = (size.x - border.x - border.z) / ratio;
    float tileHeight = (size.y - border.y - border.w) / ratio;
    const Vector4 b =
        FitImageBorder(Vector4(border.x / ratio, border.y / ratio, border.z / ratio, border.w / ratio), r);
    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    // The area to tile, measured from the rect's own corner. The rect's position is added only
    // when a quad is written.
    const float xMin = b.x, xMax = r.get_width() - b.z, yMin = b.y, yMax = r.get_height() - b.w;
    vertices->Clear();
    // A tile as large as the area covers it in a single step.
    if (!std::isfinite(tileWidth) || tileWidth <= 0.0f)
        tileWidth = xMax - xMin;
    if (!std::isfinite(tileHeight) || tileHeight <= 0.0f)
        tileHeight = yMax - yMin;
    // A quad takes four vertices of the builder's limit.
    constexpr double kMaxQuads = VertexHelper::kMaxVertexCount / 4;
    for (int32_t attempt = 0;; ++attempt)
    {
        // An area no tile size brings under the limit draws nothing.
        if (attempt == 64)
            return;
        // Counted in doubles, so that a huge number of tiles neither overflows nor loses its
        // meaning before the comparison. An area with no extent counts as 0.
        const double across = xMax > xMin && tileWidth > 0.0f ? std::ceil((xMax - xMin) / tileWidth) : 0.0;
        const double down = yMax > yMin && tileHeight > 0.0f ? std::ceil((yMax - yMin) / tileHeight) : 0.0;
        // Centre tiles, two edge strips per axis and four corners: 3 across and 2 down give 6 + 10
        // + 4 = 20. The borders are counted even if they are not drawn, so the figure is an upper
        // bound.
        const double quads = across * down + 2.0 * (across + down) + 4.0;
        if (quads <= kMaxQuads)
            break;
        // The number of centre tiles falls with the square of the tile size, hence the root. Four
        // times too many quads gives a factor of 2.02. The extra hundredth makes up for rounding
        // and for the edge strips, which shrink more slowly.
        const float grow = static_cast<float>(std::sqrt(quads / kMaxQuads)) * 1.01f;
        tileWidth *= grow;
        tileHeight *= grow;
    }
    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    const Vector2 offset(r.get_x(), r.get_y());
    auto quad = [&](float x1, float y1, float x2, float y2, Vector2 uv1, Vector2 uv2)
    {
        AddImageQuad(vertices, Vector2(x1 + offset.x, y1 + offset.y), Vector2(x2 + offset.x, y2 + offset.y),
                     colour, uv1, uv2);
    };
    // The end of a tile cut by the area's edge, and its texture coordinate.
    auto clipped = [](float start, float& end, float limit, float low, float high)
    {
        if (end <= limit)
            return high;
        // The coordinate is cut in the same proportion as the tile. A tile from 96 to 144 with a
        // limit of 120 keeps half of itself, so coordinates from 0.2 to 0.8 end at 0.5.
        const float value = low + (high - low) * (limit - start) / (end - start);
        // Pulling the end back to the limit also stops the caller's loop, which takes this end as
        // its next start.
        end = limit;
        return value;
    };
    if (m_DrawCentre)
        for (float y1 = yMin; y1 < yMax;)
        {
            float y2 = y1 + tileHeight;
            const float v = clipped(y1, y2, yMax, uvMin.y, uvMax.y);
            for (float x1 = xMin; x1 < xMax;)
            {
                float x2 = x1 + tileWidth;
                const float u = clipped(x1, x2, xMax, uvMin.x, uvMax.x);
                // Each tile starts again at the centre's lower left coordinate, so only the last
                // row and column show a cut picture.
                quad(x1, y1, x2, y2, uvMin, Vector2(u, v));
                x1 = x2;
            }
            y1 = y2;
        }
    // Borders are drawn even when the centre is turned off, but only if the sprite has any.
    if (!get_hasSpriteBorder())
        return;
    // The left and right strips step upward in the same tiles as the centre, so their pattern
    // lines up with it. Across, each takes the whole border between the outer and inner
    // coordinates.
    for (float y1 = yMin; y1 < yMax;)
    {
        float y2 = y1 + tileHeight;
        const float v = clipped(y1, y2, yMax, uvMin.y, uvMax.y);
        quad(0.0f, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, v));
        quad(xMax, y1, r.get_width(), y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, v));
        y1 = y2;
    }
    // The bottom and top strips do the same along the width.
    for (float x1 = xMin; x1 < xMax;)
    {
        float x2 = x1 + tileWidth;
        const float u = clipped(x1, x2, xMax, uvMin.x, uvMax.x);
        quad(x1, 0.0f, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(u, uvMin.y));
        quad(x1, yMax, x2, r.get_height(), Vector2(uvMin.x, uvMax.y), Vector2(u, outer.w));
        x1 = x2;
    }
    // The corners are not repeated: each is one quad between the rect's corner and the tiled area.
    quad(0.0f, 0.0f, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(xMax, 0.0f, r.get_width(), yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(0.0f, yMax, xMin, r.get_height(), Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(xMax, yMax, r.get_width(), r.get_height(), Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

void UIImage::BuildFilled(VertexHelper* vertices, bool keepAspect)
{
    vertices->Clear();
    const float fraction = m_FillFraction;
    // Tested after the clear, so an empty fill leaves the shared builder empty.
    if (fraction < 0.001f)
        return;
    Vector4 v = DrawingBox(keepAspect);
    Sprite* sprite = get_shownSprite();
    const Vector4 outer =
        IsLiveImagePart(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    // The linear kinds shorten the box and its texture coordinates together, so the sprite is
    // uncovered and not squeezed. For a box from 0 to 200 at 0.25, start 0 keeps 0 to 50, and
    // start 1 keeps 150 to 200.
    if (m_FillKind == ImageFillKind::LinearX)
    {
        if (m_FillStart == 1)
        {
            v.x = v.z - (v.z - v.x) * fraction;
            tx0 = tx1 - (tx1 - tx0) * fraction;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * fraction;
            tx1 = tx0 + (tx1 - tx0) * fraction;
        }
    }
    else if (m_FillKind == ImageFillKind::LinearY)
    {
        // The same along the height: start 1 fills down from the top, any other start up from the
        // bottom.
        if (m_FillStart == 1)
        {
            v.y = v.w - (v.w - v.y) * fraction;
            ty0 = ty1 - (ty1 - ty0) * fraction;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * fraction;
            ty1 = ty0 + (ty1 - ty0) * fraction;
        }
    }
    Vector3* xy = s_Xy->Data();
    Vector3* uv = s_Uv->Data();
    // The corner order that both AddImageQuad and the corner numbers in RadialCut rely on: 0
    // bottom left, 1 top left, 2 top right, 3 bottom right.
    xy[0] = Vector3(v.x, v.y, 0.0f);
    xy[1] = Vector3(v.x, v.w, 0.0f);
    xy[2] = Vector3(v.z, v.w, 0.0f);
    xy[3] = Vector3(v.z, v.y, 0.0f);
    uv[0] = Vector3(tx0, ty0, 0.0f);
    uv[1] = Vector3(tx0, ty1, 0.0f);
    uv[2] = Vector3(tx1, ty1, 0.0f);
    uv[3] = Vector3(tx1, ty0, 0.0f);
    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    const bool sweep = m_FillKind != ImageFillKind::LinearX && m_FillKind != ImageFillKind::LinearY;
    // A full sweep needs no cutting and falls through to the single quad at the end, as the linear
    // kinds do.
    if (fraction < 1.0f && sweep)
    {
        if (m_FillKind == ImageFillKind::Sweep90)
        {
            // The whole box is a single quarter turn, with the start value naming the corner it
            // turns around.
            if (RadialCut(xy, uv, fraction, m_FillForward, m_FillStart))
                AddImageQuad(vertices, xy, colour, uv);
        }
        else if (m_FillKind == ImageFillKind::Sweep180)
        {
            // A half turn around the middle of one edge, made of two quarter turns, one per half
            // of the box. The start picks the edge: 0 bottom, 1 left, 2 top, 3 right.
            for (int32_t side = 0; side < 2; ++side)
            {
                // For the top and right edges the halves change places, so that side 0 is still
                // the one a clockwise sweep meets first.
                const int32_t corner = m_FillStart > 1 ? 1 : 0;
                Vector2 fx, fy;
                if (m_FillStart == 0 || m_FillStart == 2)
                {
                    fy = Vector2(0.0f, 1.0f);
                    fx = side == corner ? Vector2(0.0f, 0.5f) : Vector2(0.5f, 1.0f);
                }
                else
                {
                    fx = Vector2(0.0f, 1.0f);
                    fy = side == corner ? Vector2(0.5f, 1.0f) : Vector2(0.0f, 0.5f);
                }
                SetImagePart(xy, uv, v, tx0, ty0, tx1, ty1, fx, fy);
                // Each half covers 0.5 of the fraction. At 0.75 going forward, side 0 gets 1.5,
                // clamped to full, and side 1 gets 0.5. Going backward the two change roles.
                const float value = m_FillForward ? fraction * 2.0f - side : fraction * 2.0f - (1 - side);
                // The last argument is the corner of this half that lies on the pivot. For start 0
                // the left half turns around its corner 3 and the right half around its corner 0,
                // which are both the middle of the bottom edge.
                if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillForward, (side + m_FillStart + 3) % 4))
                    AddImageQuad(vertices, xy, colour, uv);
            }
        }
        else if (m_FillKind == ImageFillKind::Sweep360)
        {
            // A full turn around the centre, made of four quadrants numbered like the corners,
            // which is clockwise from the bottom left.
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                const Vector2 fx = corner < 2 ? Vector2(0.0f, 0.5f) : Vector2(0.5f, 1.0f);
                const Vector2 fy = corner == 0 || corner == 3 ? Vector2(0.0f, 0.5f) : Vector2(0.5f, 1.0f);
                SetImagePart(xy, uv, v, tx0, ty0, tx1, ty1, fx, fy);
                const int32_t k = (corner + m_FillStart) % 4;
                // k is the quadrant's turn in a clockwise sweep, and a backward sweep counts from
                // the other end. At 0.625 going forward from start 0 the values are 2.5, 1.5, 0.5
                // and -0.5: two full quadrants, one half and one that is not drawn.
                const float value = fraction * 4.0f - (m_FillForward ? k : 3 - k);
                // A quadrant's corner at the box centre is the one opposite its own number: the
                // bottom left quadrant turns around its top right corner.
                if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillForward, (corner + 2) % 4))
                    AddImageQuad(vertices, xy, colour, uv);
            }
        }
        // The scratch arrays now hold the last part and not the whole box, so the quad below must
        // not be added.
        return;
    }
    AddImageQuad(vertices, xy, colour, uv);
}

void UIImage::FitToContent()
{
    Sprite* sprite = get_shownSprite();
    if (!IsLiveImagePart(sprite))
        return;
    const float ratio = get_spritePixelRatio();
    const Rect rect = sprite->get_rect();
    RectTransform* transform = get_rectTransform();
    // With both anchors at one point the size delta is the size itself, here the sprite's pixel
    // size in canvas units.
    transform->set_anchorMax(transform->get_anchorMin());
    transform->set_sizeDelta(Vector2(rect.get_width() / ratio, rect.get_height() / ratio));
    MarkAllDirty();
}

// Loaded values bypass the setters, so they are brought into range here. Linear kinds know only
// starts 0 and 1, sweeps 0 to 3, and anything else becomes 0. A start outside the range would
// matter, since Sweep90 uses it as an index into the four corners.
void UIImage::OnAfterDeserialize()
{
    if (m_FillStart < 0)
        m_FillStart = 0;
    else if ((m_FillKind == ImageFillKind::LinearX || m_FillKind == ImageFillKind::LinearY) &&
             m_FillStart > 1)
        m_FillStart = 0;
    else if (m_FillStart > 3)
        m_FillStart = 0;
    m_FillFraction = Mathf::Clamp01(m_FillFraction);
}

// Sliced and tiled images can take any size, so they ask only for the sprite's minimum size; the
// other modes ask for its full width. A sprite 64 pixels wide at a ratio of 2 prefers 32. Without
// a sprite the answer is 0.
float UIImage::PreferredWidth()
{
    Sprite* sprite = get_shownSprite();
    if (!IsLiveImagePart(sprite))
        return 0.0f;
    if (m_DrawMode == ImageDrawMode::NineSlice || m_DrawMode == ImageDrawMode::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).x / get_spritePixelRatio();
    return sprite->get_rect().get_width() / get_spritePixelRatio();
}

// Follows the same rule as PreferredWidth, taking the heights.
float UIImage::PreferredHeight()
{
    Sprite* sprite = get_shownSprite();
    if (!IsLiveImagePart(sprite))
        return 0.0f;
    if (m_DrawMode == ImageDrawMode::NineSlice || m_DrawMode == ImageDrawMode::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).y / get_spritePixelRatio();
    return sprite->get_rect().get_height() / get_spritePixelRatio();
}

// Only a shown sprite that is also the main one, with a texture rect of
// some size, can be sampled; any other image takes the hit.
bool UIImage::IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // At the default threshold of 1 the sprite is not sampled at all and the whole image takes
    // hits.
    if (m_HitAlphaMinimum >= 1.0f)
        return true;
    Sprite* sprite = get_shownSprite();
    if (!IsLiveImagePart(sprite) || !IsLiveImagePart(m_Sprite))
        return true;
    const Rect t = sprite->get_textureRect();
    Texture2D* texture = sprite->get_texture();
    // These sizes are divisors further down, so an empty one has to leave here.
    if (t.get_width() == 0.0f || t.get_height() == 0.0f || !IsLiveImagePart(texture) ||
        texture->get_width() == 0 || texture->get_height() == 0)
        return true;
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera,
                                                             local);
    const Rect r = GetPixelSnappedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The local point is measured from the pivot, while the mapping below counts from the rect's
    // lower left corner. With a width of 100 and a pivot of 0.5, -50 becomes 0.
    local.x += pivot.x * r.get_width();
    local.y += pivot.y * r.get_height();

    const Rect s = m_Sprite->get_rect();
    if (m_DrawMode == ImageDrawMode::Plain || m_DrawMode == ImageDrawMode::Filled)
    {
        // The sprite is stretched over the rect, so the point scales with it: 150 in a rect 300
        // wide falls on pixel 32 of a sprite 64 wide.
        local.x = r.get_width() != 0.0f ? local.x * s.get_width() / r.get_width() : 0.0f;
        local.y = r.get_height() != 0.0f ? local.y * s.get_height() / r.get_height() : 0.0f;
    }
    else
    {
        // The reverse of what the sliced and tiled builders do: border and centre parts are mapped
        // back separately. bb holds the borders as drawn, sb the borders in sprite pixels.
        const Vector4 border = m_Sprite->get_border();
        const float ratio = get_spritePixelRatio();
        const Vector4 b = FitImageBorder(
            Vector4(border.x / ratio, border.y / ratio, border.z / ratio, border.w / ratio), r);
        const float bb[4] = {b.x, b.y, b.z, b.w};
        const float sb[4] = {border.x, border.y, border.z, border.w};
        const float rs[2] = {r.get_width(), r.get_height()};
        const float ss[2] = {s.get_width(), s.get_height()};
        float l[2] = {local.x, local.y};
        // Each axis is mapped on its own. For a rect 200 wide, a sprite of 64 and borders of 8, a
        // sliced image maps 100, the middle of the stretched centre, to pixel 32, the middle of
        // the sprite's centre.
        for (int i = 0; i < 2; ++i)
        {
            // Inside the left or bottom border the distance from that edge is used as it stands.
            if (l[i] <= bb[i])
                continue;
            // Inside the right or top border the distance to the far edge is kept: 190 in a rect
            // of 200 becomes 54 in a sprite of 64, both 10 from the end.
            if (rs[i] - l[i] <= bb[i + 2])
                l[i] -= rs[i] - ss[i];
            else if (m_DrawMode == ImageDrawMode::NineSlice)
                l[i] = ImageLerp(sb[i], ss[i] - sb[i + 2], ImageInverseLerp(bb[i], rs[i] - bb[i + 2], l[i]));
            else
            {
                // Whole tiles are taken off until the point lies in the first one. With a tile of
                // 48 and a border of 8, a point 100 past the border leaves 4 and lands on pixel
                // 12. A sprite without a centre gives the border line itself.
                const float length = ss[i] - sb[i] - sb[i + 2];
                const float x = l[i] - bb[i];
                l[i] = (length > 0.0f ? x - std::floor(x / length) * length : 0.0f) + sb[i];
            }
        }
        local = Vector2(l[0], l[1]);
    }
    // The sprite may be one part of a larger texture, so its pixel is moved into that part and
    // then divided by the full size. Pixel 32 of a part from 128 to 192 in a texture 256 wide
    // gives 160 / 256 = 0.625.
    const float u = ImageLerp(t.get_x(), t.get_xMax(), local.x / t.get_width()) / texture->get_width();
    const float v = ImageLerp(t.get_y(), t.get_yMax(), local.y / t.get_height()) / texture->get_height();
    try
    {
        // An alpha equal to the threshold still counts as a hit.
        return texture->GetPixelBilinear(u, v).a >= m_HitAlphaMinimum;
    }
    catch (const pravik::ManagedException& failure)
    {
        // Only the engine's own exception is turned into a log entry and a hit; any other goes on
        // to the caller unchanged.
        if (pravik::As<TavroException>(failure.Get()) == nullptr)
            throw;
        Debug::LogError(
            System::String::Concat(System::String::New("The image's texture cannot be read for its "
                                                       "hit test: "),
                                   failure.Get()->get_Message(),
                                   System::String::New(" Every point of it counts as a hit.")),
            this);
        return true;
    }
}

} // namespace TavroEngine::UI
