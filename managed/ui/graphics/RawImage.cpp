/*
 * Draws a texture as a single quad, showing the part of it that a texture coordinate rectangle
 * selects. The setters compare first and mark the graphic dirty only on a change; the quad is then
 * built in PopulateGeometry when the graphic is rebuilt. Drawing and fitting both ask
 * get_primaryTexture, so they agree on which texture counts.
 */
#include "managed/ui/graphics/RawImage.h"

#include <cmath>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Texture.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
// Data saved under the earlier name "m_Tex" still loads into m_Texture.
const pravik::AttributeDecl kRawTextureAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_Tex")),
};
const pravik::AttributeDecl kRawRectAttributes[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kRawImageAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Raw Image"), 12),
};
pravik::FieldInfo kRawImageFields[] = {
    PRAVIK_FIELD_ATTR(RawImage, m_Texture, pravik::kFieldPrivate, kRawTextureAttributes),
    PRAVIK_FIELD_ATTR(RawImage, m_UVRect, pravik::kFieldPrivate, kRawRectAttributes),
};
pravik::MethodInfo kRawImageMethods[] = {
    PRAVIK_CTOR(RawImage, pravik::kMethodFamily),
    PRAVIK_METHOD(RawImage, get_texture, kUiAccessor),
    PRAVIK_METHOD(RawImage, set_texture, kUiAccessor),
    PRAVIK_METHOD(RawImage, get_textureRect, kUiAccessor),
    PRAVIK_METHOD(RawImage, set_textureRect, kUiAccessor),
    PRAVIK_METHOD(RawImage, get_primaryTexture, kUiVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RawImage, PopulateGeometry, kUiHookMethod),
    PRAVIK_METHOD(RawImage, FitToContent, kUiVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RawImage, {.image = kUiImage,
                               .nameSpace = "TavroEngine.UI",
                               .name = "RawImage",
                               .fields = kRawImageFields,
                               .methods = kRawImageMethods,
                               .attributes = kRawImageAttributes});

// The unit rectangle shows the whole texture once. Turning the legacy mesh path off selects the
// vertex builder form, which PopulateGeometry fills.
void RawImage::Ctor()
{
    m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    ClippableGraphic::Ctor();
    set_legacyMeshPath(false);
}

// Both marks are needed: the material side carries the texture to the renderer, and the geometry
// depends on whether there is a texture at all.
void RawImage::set_texture(Texture* value)
{
    if (TavroEngine::Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    MarkGeometryDirty();
    MarkMaterialDirty();
}

// Only the vertices hold these coordinates, so the material is left alone.
void RawImage::set_textureRect(Rect value)
{
    if (value.get_x() == m_UVRect.get_x() && value.get_y() == m_UVRect.get_y() &&
        value.get_width() == m_UVRect.get_width() && value.get_height() == m_UVRect.get_height())
        return;
    m_UVRect = value;
    MarkGeometryDirty();
}

// Falls back in order: the assigned texture, the main texture of the material, then the base
// class's choice. A destroyed texture counts as missing.
Texture* RawImage::get_primaryTexture()
{
    if (TavroEngine::Object::op_Implicit(m_Texture))
        return m_Texture;
    Material* material = get_material();
    if (TavroEngine::Object::op_Implicit(material) &&
        TavroEngine::Object::op_Implicit(material->get_mainTexture()))
        return material->get_mainTexture();
    return ClippableGraphic::get_primaryTexture();
}

void RawImage::PopulateGeometry(VertexHelper* vertices)
{
    Texture* texture = get_primaryTexture();
    // Cleared before the texture test, because the builder is shared: returning early must leave
    // it empty, not holding another graphic's vertices.
    vertices->Clear();
    if (!TavroEngine::Object::op_Implicit(texture))
        return;
    const Rect r = GetPixelSnappedRect();
    const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_x() + r.get_width(),
                y1 = r.get_y() + r.get_height();
    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    const Rect uv = m_UVRect;
    // Corners go bottom left, top left, top right, bottom right, and the two triangles share the
    // diagonal from 0 to 2. A coordinate rectangle 2 wide spans 0 to 2 across the same quad.
    vertices->AddVertex(Vector3(x0, y0, 0.0f), colour, Vector2(uv.get_xMin(), uv.get_yMin()));
    vertices->AddVertex(Vector3(x0, y1, 0.0f), colour, Vector2(uv.get_xMin(), uv.get_yMax()));
    vertices->AddVertex(Vector3(x1, y1, 0.0f), colour, Vector2(uv.get_xMax(), uv.get_yMax()));
    vertices->AddVertex(Vector3(x1, y0, 0.0f), colour, Vector2(uv.get_xMax(), uv.get_yMin()));
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}

void RawImage::FitToContent()
{
    Texture* texture = get_primaryTexture();
    if (!TavroEngine::Object::op_Implicit(texture))
        return;
    // Size in pixels of the selected part: a texture 256 wide with a rectangle 0.5 wide gives 128.
    // In the default rounding mode halves go to the even number, so 50.5 becomes 50.
    const float w = std::nearbyint(static_cast<float>(texture->get_width()) * m_UVRect.get_width());
    const float h = std::nearbyint(static_cast<float>(texture->get_height()) * m_UVRect.get_height());
    RectTransform* transform = get_rectTransform();
    // With both anchors at one point, the size delta set next is the full size and no longer an
    // offset from the parent's size.
    transform->set_anchorMax(transform->get_anchorMin());
    transform->set_sizeDelta(Vector2(w, h));
}

} // namespace TavroEngine::UI
