#pragma once
// Effects beside a graphic that rewrite its mesh after it was built: a
// tinted, offset copy under it, four of them around it, or each vertex's
// position copied into its second texture coordinate.
#include <cstdint>

#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/rendering/UIVertex.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

class Graphic;

class BaseMeshEffect : public EventSystems::UIComponentBase, public IMeshModifier
{
    PRAVIK_OBJECT(BaseMeshEffect, EventSystems::UIComponentBase)
public:
    void Ctor() { EventSystems::UIComponentBase::Ctor(); }

    Graphic* get_ownerGraphic();
    void ModifyMesh(Mesh* mesh) override;
    void ModifyMesh(VertexHelper* vertices) override = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

    Graphic* m_Graphic;

protected:
    void MarkOwnerGeometryDirty();
};

class Shadow : public BaseMeshEffect
{
    PRAVIK_OBJECT(Shadow, BaseMeshEffect)
public:
    void Ctor();

    Color get_shadowColor() { return m_EffectColor; }
    void set_shadowColor(Color value);
    Vector2 get_shadowOffset() { return m_EffectDistance; }
    void set_shadowOffset(Vector2 value);
    bool get_scaleAlphaByGraphic() { return m_UseGraphicAlpha; }
    void set_scaleAlphaByGraphic(bool value);

    void ModifyMesh(VertexHelper* vertices) override;

    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;

    static constexpr float kMaxOffset = 600.0f;

    // Each record in [start, end) is appended unchanged and replaced by its
    // offset, tinted copy, so the originals draw on top.
    void AppendShadowCopies(System::Collections::Generic::List<UIVertex>* vertices, Color32 colour,
                            int32_t start, int32_t end, float dx, float dy);
};

class Outline final : public Shadow
{
    PRAVIK_OBJECT(Outline, Shadow)
public:
    void Ctor() { Shadow::Ctor(); }
    void ModifyMesh(VertexHelper* vertices) override;
};

class PositionAsUV1 final : public BaseMeshEffect
{
    PRAVIK_OBJECT(PositionAsUV1, BaseMeshEffect)
public:
    void Ctor() { BaseMeshEffect::Ctor(); }
    void ModifyMesh(VertexHelper* vertices) override;
};

// The vertex-list forms of mesh effects, gone since effects work on the mesh
// builder: declared so that old callers are told what to use, never called.
class LegacyVertexEffect : public pravik::Object
{
    PRAVIK_OBJECT(LegacyVertexEffect, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    virtual void ModifyVertexList(System::Collections::Generic::List<UIVertex>* vertices) = 0;
};

class IVertexListModifier
{
    PRAVIK_INTERFACE(IVertexListModifier)
public:
    virtual void ModifyVertexList(System::Collections::Generic::List<UIVertex>* vertices) = 0;
};

} // namespace TavroEngine::UI
