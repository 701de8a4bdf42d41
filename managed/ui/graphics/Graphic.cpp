/*
 * Keeps a rectangular UI element drawn by turning its colour, material and texture into a mesh and
 * renderer settings. Setters and engine hooks do not draw; they mark geometry, material or layout
 * as stale and queue a rebuild, and RebuildForStage later does the marked work. The cached canvas
 * is also what GraphicRegistry files the graphic under, so the hooks withdraw it from the old
 * canvas and add it to the new one. The worker mesh and vertex helper are static and shared by all
 * graphics, so their contents last only until the next geometry is built.
 */
#include "managed/ui/graphics/Graphic.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/Texture2D.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "managed/ui/graphics/GraphicRegistry.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/utility/ComponentQuery.h"
#include "managed/ui/utility/PropertySetter.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
using Serialization::FormerlySerializedAsAttribute;
constexpr uint16_t kVirtual = kUiVirtualMethod;
constexpr uint16_t kVirtualAccessor = kUiVirtualMethod | pravik::kMethodSpecialName;

// Data saved under the older name m_Mat is still read into m_MaterialOverride, so dropping the
// second attribute would lose the material of such data.
const pravik::AttributeDecl kMaterialAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("m_Mat")),
};
const pravik::AttributeDecl kStored[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// get_canvasRenderer and get_rectTransform fetch these two components from the same object, and
// much of the class uses the results without a null check.
const pravik::AttributeDecl kGraphicAttributes[] = {
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<CanvasRenderer>()),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::AttributeDecl kFillVertexListAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Use OnPopulateMesh instead.")),
};
const pravik::AttributeDecl kPopulateMeshAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Use OnPopulateMesh(VertexHelper vh) instead.")),
};
const pravik::ClassGetter kGraphicInterfaces[] = {&pravik::ClassOf<ICanvasRebuildable>};

// The names of the serialized fields are also the keys of saved data, so renaming one needs a
// FormerlySerializedAs entry like the one on the material.
pravik::FieldInfo kGraphicFields[] = {
    PRAVIK_FIELD_ATTR(Graphic, m_MaterialOverride, pravik::kFieldFamily, kMaterialAttributes),
    PRAVIK_FIELD_ATTR(Graphic, m_BaseColor, pravik::kFieldPrivate, kStored),
    PRAVIK_FIELD_ATTR(Graphic, m_ReceivesRaycasts, pravik::kFieldPrivate, kStored),
    PRAVIK_FIELD(Graphic, m_RectTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_CanvasRenderer, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_Canvas, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_GeometryDirty, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_MaterialDirty, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_OnLayoutDirty, pravik::kFieldFamily),
    PRAVIK_FIELD(Graphic, m_OnGeometryDirty, pravik::kFieldFamily),
    PRAVIK_FIELD(Graphic, m_OnMaterialDirty, pravik::kFieldFamily),
    PRAVIK_FIELD(Graphic, m_ColorTweens, pravik::kFieldPrivate),
    PRAVIK_FIELD(Graphic, m_LegacyMeshPath, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Graphic, s_SharedUIMaterial, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Graphic, s_WhiteTexture, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Graphic, s_SharedWorkerMesh, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Graphic, s_SharedVertexHelper, pravik::kFieldPrivate),
};

// The virtual operations in slot order, then the hooks and the rest.
pravik::MethodInfo kGraphicMethods[] = {
    PRAVIK_CTOR(Graphic, pravik::kMethodFamily),
    PRAVIK_METHOD(Graphic, get_baseColor, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, set_baseColor, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, get_receivesRaycasts, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, set_receivesRaycasts, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, MarkAllDirty, kVirtual),
    PRAVIK_METHOD(Graphic, MarkLayoutDirty, kVirtual),
    PRAVIK_METHOD(Graphic, MarkGeometryDirty, kVirtual),
    PRAVIK_METHOD(Graphic, MarkMaterialDirty, kVirtual),
    PRAVIK_METHOD(Graphic, get_fallbackMaterial, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, get_material, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, set_material, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, get_renderMaterial, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, get_primaryTexture, kVirtualAccessor),
    PRAVIK_METHOD(Graphic, RebuildForStage, kVirtual),
    PRAVIK_METHOD(Graphic, LayoutRebuildDone, kVirtual),
    PRAVIK_METHOD(Graphic, GraphicRebuildDone, kVirtual),
    PRAVIK_METHOD(Graphic, ApplyMaterial, kUiHookMethod),
    PRAVIK_METHOD(Graphic, ApplyGeometry, kUiHookMethod),
    PRAVIK_METHOD_ATTR("FillVertexList", &Graphic::FillVertexList, kUiHookMethod, kFillVertexListAttributes),
    PRAVIK_METHOD_ATTR("PopulateMesh", &Graphic::PopulateMesh, kUiHookMethod, kPopulateMeshAttributes),
    PRAVIK_METHOD(Graphic, PopulateGeometry, kUiHookMethod),
    PRAVIK_METHOD(Graphic, FitToContent, kVirtual),
    PRAVIK_METHOD(Graphic, HitTest, kVirtual),
    PRAVIK_METHOD_AS("FadeColor",
                     static_cast<void (Graphic::*)(Color, float, bool, bool)>(&Graphic::FadeColor), kVirtual),
    PRAVIK_METHOD_AS("FadeColor",
                     static_cast<void (Graphic::*)(Color, float, bool, bool, bool)>(&Graphic::FadeColor),
                     kVirtual),
    PRAVIK_METHOD(Graphic, FadeAlpha, kVirtual),
    PRAVIK_METHOD(Graphic, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnBeforeTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnDidApplyAnimationProperties, kUiHookMethod),
    PRAVIK_METHOD(Graphic, OnCanvasHierarchyChanged, kUiHookMethod),
    PRAVIK_METHOD(Graphic, ElementTransform, kVirtual),
    PRAVIK_METHOD(Graphic, IsElementDestroyed, kVirtual),
    PRAVIK_METHOD(Graphic, get_rectTransform, kUiAccessor),
    PRAVIK_METHOD(Graphic, get_canvas, kUiAccessor),
    PRAVIK_METHOD(Graphic, get_canvasRenderer, kUiAccessor),
    PRAVIK_METHOD(Graphic, get_canvasDepth, kUiAccessor),
    PRAVIK_METHOD(Graphic, get_legacyMeshPath, kUiAccessor),
    PRAVIK_METHOD(Graphic, set_legacyMeshPath, kUiAccessor),
    PRAVIK_METHOD(Graphic, GetPixelSnappedRect, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, PixelSnapPoint, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, AddLayoutDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, RemoveLayoutDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, AddGeometryDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, RemoveGeometryDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, AddMaterialDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, RemoveMaterialDirtyListener, kUiPublicMethod),
    PRAVIK_METHOD(Graphic, get_sharedUIMaterial, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Graphic, get_sharedWorkerMesh, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Graphic, get_sharedVertexHelper, kUiStaticMethod | pravik::kMethodSpecialName),
};

// The worker mesh belongs to no scene object, so it is kept hidden and out of saved data.
constexpr HideFlags kWorkerMeshFlags = HideFlags::HideAndDontSave; // 61

// An engine object can lose its native side while the managed pointer stays non-null, so a plain
// comparison with nullptr would not notice that it was destroyed.
bool IsLive(TavroEngine::Object* target)
{
    return TavroEngine::Object::op_Implicit(target);
}

// A canvas that is no behaviour counts as enabled while its object is active.
bool IsActiveAndEnabledCanvas(Canvas* canvas)
{
    if (auto* behaviour = pravik::As<Behaviour>(canvas))
        return behaviour->get_isActiveAndEnabled();
    // Liveness is tested first because the game object is reached through the canvas.
    return IsLive(canvas) && canvas->get_gameObject()->get_activeInHierarchy();
}
} // namespace

PRAVIK_DEFINE_CLASS(Graphic, {.image = kUiImage,
                              .nameSpace = "TavroEngine.UI",
                              .name = "Graphic",
                              .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                              .interfaces = kGraphicInterfaces,
                              .fields = kGraphicFields,
                              .methods = kGraphicMethods,
                              .attributes = kGraphicAttributes});

void Graphic::Ctor()
{
    EventSystems::UIComponentBase::Ctor();
    m_BaseColor = Color::get_white();
    m_ReceivesRaycasts = true;
    // The mesh path is the default; a derived class that wants its modifiers to receive a
    // VertexHelper has to turn this off.
    m_LegacyMeshPath = true;
    // FadeColor uses the driver without a null check, so it must exist and be bound to this
    // graphic from construction on.
    m_ColorTweens = pravik::New<TweenDriver<ColorTween>>();
    m_ColorTweens->BindOwner(this);
}

// The colour is written into the vertices by PopulateGeometry, so a change calls for new geometry
// and leaves the material alone. Setting an equal colour queues nothing.
void Graphic::set_baseColor(Color value)
{
    if (PropertySetter::SetColorIfChanged(m_BaseColor, value))
        MarkGeometryDirty();
}

void Graphic::MarkAllDirty()
{
    MarkLayoutDirty();
    MarkGeometryDirty();
    MarkMaterialDirty();
}

// Nothing is recorded while the graphic is inactive or disabled. Changes made then are not lost,
// because OnEnable marks everything again; the same holds for the geometry and material marks.
void Graphic::MarkLayoutDirty()
{
    if (!IsActiveAndEnabled())
        return;
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
    if (m_OnLayoutDirty != nullptr)
        m_OnLayoutDirty->Invoke();
}

void Graphic::MarkGeometryDirty()
{
    if (!IsActiveAndEnabled())
        return;
    // The mark is what RebuildForStage looks at; being queued without it would do no work.
    // Geometry and material share one queue and are told apart by their marks.
    m_GeometryDirty = true;
    CanvasRebuildRegistry::QueueForGraphicRebuild(this);
    if (m_OnGeometryDirty != nullptr)
        m_OnGeometryDirty->Invoke();
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActiveAndEnabled())
        return;
    m_MaterialDirty = true;
    CanvasRebuildRegistry::QueueForGraphicRebuild(this);
    if (m_OnMaterialDirty != nullptr)
        m_OnMaterialDirty->Invoke();
}

// An override that was never set and one that has since been destroyed both lead to the fallback
// material.
Material* Graphic::get_material()
{
    return IsLive(m_MaterialOverride) ? m_MaterialOverride : get_fallbackMaterial();
}

void Graphic::set_material(Material* value)
{
    if (PropertySetter::SetReferenceIfChanged(m_MaterialOverride, value))
        MarkMaterialDirty();
}

// Passes the material through the modifiers on this object as a chain: each receives what the one
// before returned, so their order matters. With no modifiers the result is simply get_material().
Material* Graphic::get_renderMaterial()
{
    Material* current = get_material();
    PooledList<Component*> modifiers;
    GetComponentsImplementing<IRenderMaterialModifier>(this, modifiers.get());
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        current = pravik::As<IRenderMaterialModifier>(modifiers->get_Item(i))->ModifyRenderMaterial(current);
    return current;
}

Texture* Graphic::get_primaryTexture()
{
    // Filled in by the first OnEnable of any graphic, so it is null until then. Derived classes
    // with an image of their own override this.
    return s_WhiteTexture;
}

// A culled graphic keeps its dirty marks until a rebuild finds it drawn.
void Graphic::RebuildForStage(CanvasRebuildStage stage)
{
    // Other stages leave the marks untouched, so the work waits for BeforeRender, when the layout
    // stages have settled the rectangle the geometry is built from.
    if (get_canvasRenderer()->get_cull() || stage != CanvasRebuildStage::BeforeRender)
        return;
    if (m_GeometryDirty)
    {
        ApplyGeometry();
        m_GeometryDirty = false;
    }
    if (m_MaterialDirty)
    {
        // ApplyMaterial does nothing on a disabled graphic, yet the mark is still dropped;
        // OnEnable sets it again.
        ApplyMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::ApplyMaterial()
{
    if (!IsActiveAndEnabled())
        return;
    CanvasRenderer* renderer = get_canvasRenderer();
    // The slot count comes first so that slot 0 exists when the material is put into it.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_renderMaterial(), 0);
    renderer->SetTexture(get_primaryTexture());
}

// Builds the geometry in the shared worker mesh, lets the modifiers on this object alter it, and
// hands it to the renderer. Depending on m_LegacyMeshPath the modifiers receive either the
// finished mesh or the vertex helper, and in the second case the mesh is written after them.
void Graphic::ApplyGeometry()
{
    RectTransform* rect = get_rectTransform();
    // A width or height of exactly zero still counts as drawable; only a negative one, such as a
    // width of -5 from anchors drawn past each other, gives an empty mesh.
    const bool drawable =
        IsLive(rect) && rect->get_rect().get_width() >= 0.0f && rect->get_rect().get_height() >= 0.0f;
    PooledList<Component*> modifiers;
    GetComponentsImplementing<IMeshModifier>(this, modifiers.get());
    Mesh* mesh = get_sharedWorkerMesh();
    if (m_LegacyMeshPath)
    {
        // The mesh still holds the geometry of whichever graphic used it last, so an undrawable
        // one has to clear it rather than skip the step.
        if (drawable)
            PopulateMesh(mesh);
        else
            mesh->Clear();
        for (int32_t i = 0; i < modifiers->get_Count(); ++i)
            pravik::As<IMeshModifier>(modifiers->get_Item(i))->ModifyMesh(mesh);
    }
    else
    {
        VertexHelper* vertices = get_sharedVertexHelper();
        if (drawable)
            PopulateGeometry(vertices);
        else
            vertices->Clear();
        for (int32_t i = 0; i < modifiers->get_Count(); ++i)
            pravik::As<IMeshModifier>(modifiers->get_Item(i))->ModifyMesh(vertices);
        vertices->WriteToMesh(mesh);
    }
    get_canvasRenderer()->SetMesh(mesh);
}

// Joins the mesh path to the vertex path, so a class that overrides only PopulateGeometry works
// with either setting of m_LegacyMeshPath.
void Graphic::PopulateMesh(Mesh* mesh)
{
    PopulateGeometry(get_sharedVertexHelper());
    get_sharedVertexHelper()->WriteToMesh(mesh);
}

// Makes one quad over the rectangle, with texture coordinates running from 0 to 1 across it. For x
// from -50 to 50 and y from -10 to 10 the corners are (-50,-10), (-50,10), (50,10) and (50,-10),
// and the triangles 0,1,2 and 2,3,0 share the diagonal between corners 0 and 2.
void Graphic::PopulateGeometry(VertexHelper* vertices)
{
    const Rect r = GetPixelSnappedRect();
    const Color32 colour = Color32::op_Implicit(m_BaseColor);
    vertices->Clear();
    vertices->AddVertex(Vector3(r.get_xMin(), r.get_yMin(), 0.0f), colour, Vector2(0.0f, 0.0f));
    vertices->AddVertex(Vector3(r.get_xMin(), r.get_yMax(), 0.0f), colour, Vector2(0.0f, 1.0f));
    vertices->AddVertex(Vector3(r.get_xMax(), r.get_yMax(), 0.0f), colour, Vector2(1.0f, 1.0f));
    vertices->AddVertex(Vector3(r.get_xMax(), r.get_yMin(), 0.0f), colour, Vector2(1.0f, 0.0f));
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}

// Every filter from this object up to the first canvas that sorts on its
// own must let the point through; a group that ignores its parents makes
// the groups above it count as passed.
bool Graphic::HitTest(Vector2 screenPoint, Camera* eventCamera)
{
    if (!IsActiveAndEnabled())
        return false;
    PooledList<Component*> components;
    bool ignoreParentGroups = false;
    for (Transform* level = get_transform(); level != nullptr;)
    {
        level->GetComponents<Component>(components.get());
        bool continueUpwards = true;
        for (int32_t i = 0; i < components->get_Count(); ++i)
        {
            Component* component = components->get_Item(i);
            // Ends the climb after this level, but the remaining components here are still asked.
            if (auto* canvas = pravik::As<Canvas>(component);
                canvas != nullptr && canvas->get_overrideSorting())
                continueUpwards = false;
            if (auto* group = pravik::As<CanvasGroup>(component))
            {
                // From here on groups are passed over, while other hit filters higher up can still
                // refuse the point.
                if (ignoreParentGroups)
                    continue;
                if (!group->AcceptsRaycastAt(screenPoint, eventCamera))
                    return false;
                // The group is asked before its flag counts, so it can still refuse the point
                // itself. If a panel's group accepts and ignores its parents, a blocking group on
                // the window above no longer matters.
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
                // A group is fully dealt with here, so it is not asked a second time as a hit
                // filter below.
                continue;
            }
            auto* filter = pravik::As<ICanvasHitFilter>(component);
            if (filter != nullptr && !filter->IsHitLocationValid(screenPoint, eventCamera))
                return false;
        }
        level = continueUpwards ? level->get_parent() : nullptr;
    }
    return true;
}

void Graphic::FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha)
{
    FadeColor(target, duration, ignoreTimeScale, useAlpha, true);
}

// Fades the colour held by the CanvasRenderer and leaves m_BaseColor alone, so no geometry is
// rebuilt. With both channel switches off, or no live renderer, there is nothing to do.
void Graphic::FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (!IsLive(renderer) || (!useRGB && !useAlpha))
        return;
    // Starting from the colour shown now keeps an interrupted fade smooth: if a fade to alpha 0
    // has reached 0.5, a new one to 1 starts at 0.5.
    const Color current = renderer->GetColor();
    if (current.r == target.r && current.g == target.g && current.b == target.b && current.a == target.a)
        return;
    ColorTween tween{};
    tween.durationSeconds = duration;
    tween.fromColour = current;
    tween.toColour = target;
    // The tween writes straight to the renderer, which is why the renderer had to be live above.
    tween.AddListener(pravik::NewDelegate<ColorTween::Target::Action, &CanvasRenderer::SetColor>(renderer));
    tween.unscaledTime = ignoreTimeScale;
    // Both switches off was ruled out earlier, so the last case can only mean alpha alone.
    tween.channelMode = useRGB && useAlpha ? ColorTweenMode::AllChannels
                        : useRGB           ? ColorTweenMode::ColourOnly
                                           : ColorTweenMode::AlphaOnly;
    m_ColorTweens->StartTween(tween);
}

void Graphic::FadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The black is a placeholder: with useRGB false the tween runs in AlphaOnly mode, so only
    // alpha is meant to change.
    FadeColor(Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true, false);
}

// The canvas has to be found before registering, since the graphic is filed under it. Marking
// comes last and makes up for changes ignored while disabled.
void Graphic::OnEnable()
{
    CacheCanvas();
    GraphicRegistry::AddGraphic(m_Canvas, this);
    if (s_WhiteTexture == nullptr)
        s_WhiteTexture = Texture2D::get_whiteTexture();
    MarkAllDirty();
}

// Undoes OnEnable: the graphic leaves the registry and the rebuild queues, and the renderer is
// emptied so that nothing stays on screen.
void Graphic::OnDisable()
{
    GraphicRegistry::RemoveGraphic(m_Canvas, this);
    CanvasRebuildRegistry::RemoveFromRebuildQueues(this);
    if (IsLive(get_canvasRenderer()))
        get_canvasRenderer()->Clear();
    // Requested directly because MarkLayoutDirty returns early for a component that is not active
    // and enabled, while the surrounding layout must still close the gap.
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    MarkGeometryDirty();
    // A resize caused by a running layout rebuild must not ask for another one; the new size still
    // needs new geometry.
    if (!CanvasRebuildRegistry::IsRebuildingLayout())
        MarkLayoutDirty();
}

// Runs while the old parent is still in place, so m_Canvas is still the canvas the graphic was
// registered under and the layout request concerns the place it is leaving.
void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::RemoveGraphic(m_Canvas, this);
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    // Cleared first because CacheCanvas keeps the present value when it finds canvases but none
    // enabled, which would leave a canvas of the old parent here.
    m_Canvas = nullptr;
    if (!IsActiveAndEnabled())
        return;
    CacheCanvas();
    GraphicRegistry::AddGraphic(m_Canvas, this);
    MarkAllDirty();
}

// Animation writes the fields without going through the setters, so which one changed is unknown
// and everything is marked.
void Graphic::OnDidApplyAnimationProperties()
{
    MarkAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // The old canvas is remembered for the comparison and for taking the graphic out of its
    // registry entry. If the search finds the same canvas again, the registration stays as it is.
    Canvas* old = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActiveAndEnabled())
        return;
    CacheCanvas();
    if (old == m_Canvas)
        return;
    GraphicRegistry::RemoveGraphic(old, this);
    if (IsActiveAndEnabled())
        GraphicRegistry::AddGraphic(m_Canvas, this);
}

Transform* Graphic::ElementTransform()
{
    return get_transform();
}

bool Graphic::IsElementDestroyed()
{
    return !IsLive(this);
}

RectTransform* Graphic::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

// Searches again when the cached canvas is missing or destroyed. The result can still be null, so
// callers such as GetPixelSnappedRect test it.
Canvas* Graphic::get_canvas()
{
    if (!IsLive(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

CanvasRenderer* Graphic::get_canvasRenderer()
{
    if (!IsLive(m_CanvasRenderer))
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

int32_t Graphic::get_canvasDepth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

// Supplies the rectangle for the quad. Only a pixel-perfect canvas has it adjusted to pixels;
// otherwise, or with no canvas, it is the plain local rectangle.
Rect Graphic::GetPixelSnappedRect()
{
    Canvas* canvas = get_canvas();
    if (IsLive(canvas) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
    return get_rectTransform()->get_rect();
}

Vector2 Graphic::PixelSnapPoint(Vector2 point)
{
    Canvas* canvas = get_canvas();
    if (IsLive(canvas) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
    return point;
}

void Graphic::AddLayoutDirtyListener(DirtyListener* listener)
{
    // The combined delegate must be stored back, since combining does not alter the existing one.
    // The field is null while nobody listens, which is why the marking methods test it before
    // invoking.
    m_OnLayoutDirty = pravik::Combine(m_OnLayoutDirty, listener);
}

void Graphic::RemoveLayoutDirtyListener(DirtyListener* listener)
{
    m_OnLayoutDirty = pravik::Remove(m_OnLayoutDirty, listener);
}

void Graphic::AddGeometryDirtyListener(DirtyListener* listener)
{
    m_OnGeometryDirty = pravik::Combine(m_OnGeometryDirty, listener);
}

void Graphic::RemoveGeometryDirtyListener(DirtyListener* listener)
{
    m_OnGeometryDirty = pravik::Remove(m_OnGeometryDirty, listener);
}

void Graphic::AddMaterialDirtyListener(DirtyListener* listener)
{
    m_OnMaterialDirty = pravik::Combine(m_OnMaterialDirty, listener);
}

void Graphic::RemoveMaterialDirtyListener(DirtyListener* listener)
{
    m_OnMaterialDirty = pravik::Remove(m_OnMaterialDirty, listener);
}

// Fetched on first use and fetched again if the material has been destroyed in the meantime.
Material* Graphic::get_sharedUIMaterial()
{
    if (!IsLive(s_SharedUIMaterial))
        s_SharedUIMaterial = Canvas::GetDefaultCanvasMaterial();
    return s_SharedUIMaterial;
}

// One scratch mesh serves every graphic, so code outside a single ApplyGeometry run must not count
// on what it holds.
Mesh* Graphic::get_sharedWorkerMesh()
{
    if (s_SharedWorkerMesh == nullptr)
    {
        s_SharedWorkerMesh = pravik::New<Mesh>();
        s_SharedWorkerMesh->set_name(System::String::New("Shared UI Worker Mesh"));
        s_SharedWorkerMesh->set_hideFlags(kWorkerMeshFlags);
    }
    return s_SharedWorkerMesh;
}

VertexHelper* Graphic::get_sharedVertexHelper()
{
    if (s_SharedVertexHelper == nullptr)
        s_SharedVertexHelper = pravik::New<VertexHelper>();
    return s_SharedVertexHelper;
}

// Nearest first: the nearest canvas that is active and enabled, none when
// there is no canvas above at all, and the old one when none is enabled.
void Graphic::CacheCanvas()
{
    PooledList<Canvas*> canvases;
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases.get());
    if (canvases->get_Count() == 0)
    {
        m_Canvas = nullptr;
        return;
    }
    // Falling out of this loop leaves m_Canvas as it was, so a caller that must not keep the old
    // canvas clears the field first.
    for (int32_t i = 0; i < canvases->get_Count(); ++i)
    {
        if (IsActiveAndEnabledCanvas(canvases->get_Item(i)))
        {
            m_Canvas = canvases->get_Item(i);
            return;
        }
    }
}

} // namespace TavroEngine::UI
