#pragma once
// The base of the drawable elements that take part in masking: it works out
// its stencil depth when marked, draws with a stencil-testing copy of its
// material under masks, and answers the rectangle masks' clip and cull
// calls.
#include <cstdint>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Vector3.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "managed/ui/masking/MaskingInterfaces.h"
#include "platform/pravik/Array.h"

namespace TavroEngine::UI
{

class RectMask2D;

// Raised with the new culled state.
class CullChangedEvent final : public ScriptEvent<bool>
{
    PRAVIK_OBJECT(CullChangedEvent, ScriptEvent<bool>)
public:
    void Ctor() { ScriptEvent<bool>::Ctor(); }
};

class ClippableGraphic : public Graphic,
                         public IRenderMaterialModifier,
                         public IRectClippable,
                         public IStencilMaskable
{
    PRAVIK_OBJECT(ClippableGraphic, Graphic)
public:
    void Ctor();

    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    CullChangedEvent* get_cullStateChanged() { return m_CullStateChanged; }
    void set_cullStateChanged(CullChangedEvent* value) { m_CullStateChanged = value; }

    Material* ModifyRenderMaterial(Material* baseMaterial) override;
    // The rectangle mask above may be another one now.
    void RefreshClipping() override { UpdateRectMaskParent(); }
    RectTransform* ClipTargetTransform() override { return get_rectTransform(); }
    // Only a renderer that moved is judged again.
    void UpdateCulling(Rect clipRect, bool clipRectValid) override;
    void ApplyClipRect(Rect clipRect, bool valid) override;
    void RefreshStencil() override;
    void SetCulled(bool culled);
    // The rect in the space of the root canvas of the graphic's canvas.
    Rect get_rectInRootCanvas();
    void ParentMaskStateChanged() {}
    void UpdateRectMaskParent();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    bool m_StencilDirty;
    Material* m_StencilMaterial; // held from the stencil cache
    RectMask2D* m_ParentMask;    // the rectangle mask clipping this
    bool m_Maskable;
    bool m_IncludeForMasking; // obsolete, read by nothing
    CullChangedEvent* m_CullStateChanged;
    bool m_ShouldRecalculate; // obsolete, read by nothing
    int32_t m_StencilValue;
    pravik::Array<Vector3>* m_Corners;
};

} // namespace TavroEngine::UI
