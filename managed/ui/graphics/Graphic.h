#pragma once
// The base of every drawable UI element. A change only marks the graphic
// dirty and queues it; when the rebuild registry runs, the graphic fills the
// shared mesh builder (its own population step, then the mesh modifiers on
// its object) and hands mesh, material and texture to its canvas renderer.
// It also answers hit tests and fades its renderer's colour.
#include <cstdint>

#include "managed/engine/math/Color.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/tween/ColorTween.h"
#include "managed/ui/tween/TweenDriver.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{
class Camera;
class Canvas;
class CanvasRenderer;
class Material;
class Mesh;
class RectTransform;
class Texture;
class Texture2D;
class Transform;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class VertexHelper;

class Graphic : public EventSystems::UIComponentBase, public ICanvasRebuildable
{
    PRAVIK_OBJECT(Graphic, EventSystems::UIComponentBase)
public:
    using DirtyListener = System::Action;

    void Ctor();

    virtual Color get_baseColor() { return m_BaseColor; }
    virtual void set_baseColor(Color value);
    virtual bool get_receivesRaycasts() { return m_ReceivesRaycasts; }
    virtual void set_receivesRaycasts(bool value) { m_ReceivesRaycasts = value; }
    // Marks do nothing while the graphic is not active and enabled.
    virtual void MarkAllDirty();
    virtual void MarkLayoutDirty();
    virtual void MarkGeometryDirty();
    virtual void MarkMaterialDirty();
    virtual Material* get_fallbackMaterial() { return get_sharedUIMaterial(); }
    // The override while it lives, else the fallback.
    virtual Material* get_material();
    virtual void set_material(Material* value);
    // The material after every material modifier on the object.
    virtual Material* get_renderMaterial();
    virtual Texture* get_primaryTexture();
    void RebuildForStage(CanvasRebuildStage stage) override;
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    virtual void ApplyMaterial();
    virtual void ApplyGeometry();
    virtual void FillVertexList(pravik::Object*) {}
    virtual void PopulateMesh(Mesh* mesh);
    // The default quad over the (pixel-snapped) rect in the base colour.
    virtual void PopulateGeometry(VertexHelper* vertices);
    virtual void FitToContent() {}
    virtual bool HitTest(Vector2 screenPoint, Camera* eventCamera);
    virtual void FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    virtual void FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    virtual void FadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override;

    Transform* ElementTransform() override;
    bool IsElementDestroyed() override;

    RectTransform* get_rectTransform();
    Canvas* get_canvas();
    CanvasRenderer* get_canvasRenderer();
    // -1: not drawn.
    int32_t get_canvasDepth();
    bool get_legacyMeshPath() { return m_LegacyMeshPath; }
    void set_legacyMeshPath(bool value) { m_LegacyMeshPath = value; }
    Rect GetPixelSnappedRect();
    Vector2 PixelSnapPoint(Vector2 point);

    void AddLayoutDirtyListener(DirtyListener* listener);
    void RemoveLayoutDirtyListener(DirtyListener* listener);
    void AddGeometryDirtyListener(DirtyListener* listener);
    void RemoveGeometryDirtyListener(DirtyListener* listener);
    void AddMaterialDirtyListener(DirtyListener* listener);
    void RemoveMaterialDirtyListener(DirtyListener* listener);

    static Material* get_sharedUIMaterial();
    static Mesh* get_sharedWorkerMesh();
    static VertexHelper* get_sharedVertexHelper();

    Material* m_MaterialOverride; // may be null: the fallback is used
    Color m_BaseColor;
    bool m_ReceivesRaycasts;
    RectTransform* m_RectTransform;   // found on first use
    CanvasRenderer* m_CanvasRenderer; // found again once destroyed
    Canvas* m_Canvas;
    bool m_GeometryDirty;
    bool m_MaterialDirty;
    DirtyListener* m_OnLayoutDirty;
    DirtyListener* m_OnGeometryDirty;
    DirtyListener* m_OnMaterialDirty;
    TweenDriver<ColorTween>* m_ColorTweens;
    bool m_LegacyMeshPath;

    static inline Material* s_SharedUIMaterial = nullptr;
    static inline Texture2D* s_WhiteTexture = nullptr;
    static inline Mesh* s_SharedWorkerMesh = nullptr;
    static inline VertexHelper* s_SharedVertexHelper = nullptr;

private:
    void CacheCanvas();
};

} // namespace TavroEngine::UI
