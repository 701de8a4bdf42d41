#pragma once
// A stencil mask: its graphic writes the mask's stencil bit where the bits
// of all masks above it are set, everything below it is drawn only there,
// and after its children the bit is cleared again. Up to eight nest.
#include "managed/engine/math/Vector2.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/graphics/GraphicInterfaces.h"

namespace TavroEngine
{
class Camera;
class Material;
class RectTransform;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class Graphic;

class Mask : public EventSystems::UIComponentBase, public ICanvasHitFilter, public IRenderMaterialModifier
{
    PRAVIK_OBJECT(Mask, EventSystems::UIComponentBase)
public:
    void Ctor();

    RectTransform* get_rectTransform();
    bool get_renderMaskGraphic() { return m_RenderMaskGraphic; }
    void set_renderMaskGraphic(bool value);
    // The graphic on the same object; may be none.
    Graphic* get_maskGraphic();
    [[noreturn]] bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled() {}

    void OnEnable() override;
    void OnDisable() override;
    // Outside its rect an enabled mask blocks hits for everything below it.
    bool IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
    Material* ModifyRenderMaterial(Material* baseMaterial) override;

    static constexpr int32_t kMaxDepth = 8;

    RectTransform* m_RectTransform;
    bool m_RenderMaskGraphic;
    Graphic* m_MaskGraphic;
    Material* m_MaskMaterial;
    Material* m_UnmaskMaterial;
};

} // namespace TavroEngine::UI
