#include "managed/ui/effects/MeshEffects.h"

#include <algorithm>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kEffectSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kShadowAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Effects/Shadow"), 14),
};
const pravik::AttributeDecl kOutlineAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Effects/Outline"), 15),
};
const pravik::AttributeDecl kPositionAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Effects/Position As UV1"), 16),
};
const pravik::ClassGetter kEffectInterfaces[] = {&pravik::ClassOf<IMeshModifier>};
pravik::FieldInfo kBaseEffectFields[] = {
    PRAVIK_FIELD(BaseMeshEffect, m_Graphic, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kBaseEffectMethods[] = {
    PRAVIK_CTOR(BaseMeshEffect, pravik::kMethodFamily),
    PRAVIK_METHOD(BaseMeshEffect, get_ownerGraphic, kUiAccessor),
    PRAVIK_METHOD_AS("ModifyMesh", static_cast<void (BaseMeshEffect::*)(Mesh*)>(&BaseMeshEffect::ModifyMesh),
                     kUiVirtualMethod),
    PRAVIK_METHOD(BaseMeshEffect, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(BaseMeshEffect, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(BaseMeshEffect, OnDidApplyAnimationProperties, kUiHookMethod),
};
pravik::FieldInfo kShadowFields[] = {
    PRAVIK_FIELD_ATTR(Shadow, m_EffectColor, pravik::kFieldPrivate, kEffectSerialized),
    PRAVIK_FIELD_ATTR(Shadow, m_EffectDistance, pravik::kFieldPrivate, kEffectSerialized),
    PRAVIK_FIELD_ATTR(Shadow, m_UseGraphicAlpha, pravik::kFieldPrivate, kEffectSerialized),
};
pravik::MethodInfo kShadowMethods[] = {
    PRAVIK_CTOR(Shadow, pravik::kMethodFamily),
    PRAVIK_METHOD(Shadow, get_shadowColor, kUiAccessor),
    PRAVIK_METHOD(Shadow, set_shadowColor, kUiAccessor),
    PRAVIK_METHOD(Shadow, get_shadowOffset, kUiAccessor),
    PRAVIK_METHOD(Shadow, set_shadowOffset, kUiAccessor),
    PRAVIK_METHOD(Shadow, get_scaleAlphaByGraphic, kUiAccessor),
    PRAVIK_METHOD(Shadow, set_scaleAlphaByGraphic, kUiAccessor),
    PRAVIK_METHOD_AS("ModifyMesh", static_cast<void (Shadow::*)(VertexHelper*)>(&Shadow::ModifyMesh),
                     kUiVirtualMethod),
    PRAVIK_METHOD(Shadow, AppendShadowCopies, pravik::kMethodFamily),
};
pravik::MethodInfo kOutlineMethods[] = {
    PRAVIK_CTOR(Outline, pravik::kMethodFamily),
    PRAVIK_METHOD_AS("ModifyMesh", static_cast<void (Outline::*)(VertexHelper*)>(&Outline::ModifyMesh),
                     kUiVirtualMethod),
};
pravik::MethodInfo kPositionMethods[] = {
    PRAVIK_CTOR(PositionAsUV1, pravik::kMethodFamily),
    PRAVIK_METHOD_AS("ModifyMesh",
                     static_cast<void (PositionAsUV1::*)(VertexHelper*)>(&PositionAsUV1::ModifyMesh),
                     kUiVirtualMethod),
};

const pravik::AttributeDecl kLegacyEffectAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Use BaseMeshEffect instead"), true),
};
const pravik::AttributeDecl kLegacyEffectListAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Use BaseMeshEffect.ModifyMeshes instead"), true),
};
const pravik::AttributeDecl kListModifierAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Use IMeshModifier instead"), true),
};
// Two blanks before the last word: the text as it has always read.
const pravik::AttributeDecl kListModifierListAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("use IMeshModifier.ModifyMesh (VertexHelper verts)  instead"), true),
};
pravik::MethodInfo kLegacyEffectMethods[] = {
    PRAVIK_CTOR(LegacyVertexEffect, pravik::kMethodFamily),
    PRAVIK_METHOD_ATTR("ModifyVertexList", &LegacyVertexEffect::ModifyVertexList, kUiAbstractMethod,
                       kLegacyEffectListAttributes),
};
pravik::MethodInfo kListModifierMethods[] = {
    PRAVIK_METHOD_ATTR("ModifyVertexList", &IVertexListModifier::ModifyVertexList, kUiAbstractMethod,
                       kListModifierListAttributes),
};
} // namespace

PRAVIK_DEFINE_CLASS(LegacyVertexEffect, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "LegacyVertexEffect",
                                         .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                         .methods = kLegacyEffectMethods,
                                         .attributes = kLegacyEffectAttributes});
PRAVIK_DEFINE_CLASS(IVertexListModifier, {.image = kUiImage,
                                          .nameSpace = "TavroEngine.UI",
                                          .name = "IVertexListModifier",
                                          .methods = kListModifierMethods,
                                          .attributes = kListModifierAttributes});
PRAVIK_DEFINE_CLASS(BaseMeshEffect, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "BaseMeshEffect",
                                     .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                     .interfaces = kEffectInterfaces,
                                     .fields = kBaseEffectFields,
                                     .methods = kBaseEffectMethods});
PRAVIK_DEFINE_CLASS(Shadow, {.image = kUiImage,
                             .nameSpace = "TavroEngine.UI",
                             .name = "Shadow",
                             .fields = kShadowFields,
                             .methods = kShadowMethods,
                             .attributes = kShadowAttributes});
PRAVIK_DEFINE_CLASS(Outline, {.image = kUiImage,
                              .nameSpace = "TavroEngine.UI",
                              .name = "Outline",
                              .methods = kOutlineMethods,
                              .attributes = kOutlineAttributes});
PRAVIK_DEFINE_CLASS(PositionAsUV1, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "PositionAsUV1",
                                    .methods = kPositionMethods,
                                    .attributes = kPositionAttributes});

Graphic* BaseMeshEffect::get_ownerGraphic()
{
    if (!TavroEngine::Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::MarkOwnerGeometryDirty()
{
    if (Graphic* graphic = get_ownerGraphic())
        graphic->MarkGeometryDirty();
}

void BaseMeshEffect::OnEnable()
{
    MarkOwnerGeometryDirty();
}

void BaseMeshEffect::OnDisable()
{
    MarkOwnerGeometryDirty();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    MarkOwnerGeometryDirty();
}

void BaseMeshEffect::ModifyMesh(Mesh* mesh)
{
    VertexHelper* vertices = pravik::New<VertexHelper>(mesh);
    try
    {
        ModifyMesh(vertices);
        vertices->WriteToMesh(mesh);
    }
    catch (...)
    {
        vertices->Release();
        throw;
    }
    vertices->Release();
}

void Shadow::Ctor()
{
    BaseMeshEffect::Ctor();
    m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    m_EffectDistance = Vector2(1.0f, -1.0f);
    m_UseGraphicAlpha = true;
}

void Shadow::set_shadowColor(Color value)
{
    m_EffectColor = value;
    MarkOwnerGeometryDirty();
}

void Shadow::set_shadowOffset(Vector2 value)
{
    value.x = std::clamp(value.x, -kMaxOffset, kMaxOffset);
    value.y = std::clamp(value.y, -kMaxOffset, kMaxOffset);
    if (Vector2::op_Equality(value, m_EffectDistance))
        return;
    m_EffectDistance = value;
    MarkOwnerGeometryDirty();
}

void Shadow::set_scaleAlphaByGraphic(bool value)
{
    m_UseGraphicAlpha = value;
    MarkOwnerGeometryDirty();
}

void Shadow::AppendShadowCopies(System::Collections::Generic::List<UIVertex>* vertices, Color32 colour,
                                int32_t start, int32_t end, float dx, float dy)
{
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex v = vertices->get_Item(i);
        vertices->Add(v);
        v.position.x += dx;
        v.position.y += dy;
        Color32 c = colour;
        if (m_UseGraphicAlpha)
            c.a = static_cast<uint8_t>((c.a * vertices->get_Item(i).color.a) / 255);
        v.color = c;
        vertices->set_Item(i, v);
    }
}

void Shadow::ModifyMesh(VertexHelper* vertices)
{
    if (!IsActiveAndEnabled())
        return;
    PooledList<UIVertex> stream;
    vertices->ReadTriangleStream(stream.get());
    AppendShadowCopies(stream.get(), Color32::op_Implicit(m_EffectColor), 0, stream->get_Count(),
                       m_EffectDistance.x, m_EffectDistance.y);
    vertices->Clear();
    vertices->AppendTriangleStream(stream.get());
}

void Outline::ModifyMesh(VertexHelper* vertices)
{
    if (!IsActiveAndEnabled())
        return;
    PooledList<UIVertex> stream;
    vertices->ReadTriangleStream(stream.get());
    const int32_t n = stream->get_Count();
    const float dx = m_EffectDistance.x, dy = m_EffectDistance.y;
    AppendShadowCopies(stream.get(), Color32::op_Implicit(m_EffectColor), 0, n, dx, dy);
    AppendShadowCopies(stream.get(), Color32::op_Implicit(m_EffectColor), n, 2 * n, dx, -dy);
    AppendShadowCopies(stream.get(), Color32::op_Implicit(m_EffectColor), 2 * n, 3 * n, -dx, dy);
    AppendShadowCopies(stream.get(), Color32::op_Implicit(m_EffectColor), 3 * n, 4 * n, -dx, -dy);
    vertices->Clear();
    vertices->AppendTriangleStream(stream.get());
}

void PositionAsUV1::ModifyMesh(VertexHelper* vertices)
{
    UIVertex v;
    for (int32_t i = 0; i < vertices->get_vertexCount(); ++i)
    {
        vertices->ReadVertex(v, i);
        v.uv1 = Vector2(v.position.x, v.position.y);
        vertices->WriteVertex(v, i);
    }
}

} // namespace TavroEngine::UI
